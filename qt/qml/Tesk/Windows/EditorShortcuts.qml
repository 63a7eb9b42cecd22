pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import Tesk
import "EditorKeys.js" as EditorKeys

// The editor window's keyboard: one window-wide shortcut per binding, each live only while its
// condition holds, and the import and open dialogs two of them show. Every condition is read
// again from the controller and the window's focus; nothing is remembered between keys.
Item {
    id: keys

    required property var window
    readonly property alias importDialog: importPicker
    readonly property alias openDialog: projectPicker
    // Everything the conditions read, in one place.
    readonly property var state: ({
        editing: Program.editor.editing,
        busy: Program.editor.busy,
        editingText: window.editingMusicText,
        transitionSelected: window.transitionSelected,
        keyframeMenuVisible: window.keyframeMenu.visible,
        deletionMenuOpen: window.assetBrowser.deletionMenuOpen,
        libraryFocused: window.libraryFocused,
        librarySelected: window.assetBrowser.selectedCount > 0,
        keyframeSelected: window.keySelectionIndex >= 0,
        clipSelected: (Program.editor.selectionInfo.count || 0) > 0,
        selectionLocked: Program.editor.selectionInfo.locked === true,
        canPasteClips: Program.editor.canPasteClips,
        canPasteKeyframes: Program.editor.canPasteKeyframes,
        windowVisible: window.visible,
        canUndo: Program.editor.canUndo,
        canRedo: Program.editor.canRedo,
        assetPreviewActive: Program.editor.assetPreviewActive,
        timelineDuration: Program.editor.timelineDuration,
        previewMissing: Program.editor.previewMedia.missing === true,
        selectedMusic: Program.editor.selectedMusic,
        hasSelection: Program.editor.hasSelection,
        previewReady: Program.editor.previewReady,
        contentDuration: Program.editor.contentDuration,
        recording: Program.editor.recording,
        focusOnControl: keys.usesArrows(window.activeFocusItem)
    })
    readonly property var live: EditorKeys.liveBindings(state)

    function usesArrows(item) {
        return item instanceof Slider || item instanceof ComboBox || item instanceof MenuItem
    }

    // The shortcut object of a binding, by name.
    function shortcut(name) {
        for (var i = 0; i < bound.count; ++i) {
            var object = bound.objectAt(i)
            if (object && object.objectName === "shortcut-" + name)
                return object
        }
        return null
    }

    // While the preview axis shows, its frame becomes the playhead before a cut or a marker.
    function previewAtAxisFirst() {
        var axis = window.timelineCanvas.hoverAxis
        if (!window.exportDialog.visible && axis.visible)
            Program.editor.previewAtAxis(axis.time)
    }

    function clipboard(verb) {
        var choice = EditorKeys.clipboardChoice(verb, window.keySelectionIndex >= 0, Program.editor.canPasteKeyframes,
                                                Program.editor.inspectedClip)
        if (choice === "keyframe")
            return window.keyShortcut(verb)
        if (choice === "pasteKeyframes") {
            var clip = Program.editor.clipRows.clipAt(Program.editor.inspectedClip)
            return Program.editor.keyframeAction(Program.editor.inspectedClip, EditorKeys.sourceTimeAt(clip, Program.editor.timelinePosition),
                                         "paste")
        }
        return Program.editor.selectionAction(verb)
    }

    function activate(name) {
        var b = EditorKeys.binding(name)
        if (b.verb !== undefined)
            return clipboard(b.verb)
        if (b.tool !== undefined)
            return Program.editor.setToolMode(b.tool)
        if (b.action !== undefined) {
            if (b.action === "marker")
                previewAtAxisFirst()
            return Program.editor.timelineAction(b.action)
        }
        switch (name) {
        case "removeTransition":
            return Program.editor.removeTransition(Program.editor.selectedTransition.id)
        case "frameBack":
            return window.stepTimelineFrame(-1)
        case "frameForward":
            return window.stepTimelineFrame(1)
        case "importMedia":
            return importPicker.open()
        case "openProject":
            return projectPicker.open()
        case "save":
            return Program.editor.autoSave()
        case "undo":
            return Program.editor.undo()
        case "redo":
            return Program.editor.redo()
        case "playback":
            return Program.editor.togglePlayback()
        case "markIn":
            return Program.editor.markIn()
        case "markOut":
            return Program.editor.markOut()
        case "split":
            previewAtAxisFirst()
            return Program.editor.timelineAction("split")
        case "deleteSelected":
            if (window.keySelectionIndex >= 0)
                return window.keyShortcut("delete")
            return Program.editor.deleteSelected()
        }
        return false
    }

    Instantiator {
        id: bound
        model: EditorKeys.bindings
        delegate: Shortcut {
            required property var modelData

            objectName: "shortcut-" + modelData.name
            sequences: modelData.keys
            autoRepeat: modelData.repeat
            enabled: keys.live[modelData.name] === true
            onActivated: keys.activate(modelData.name)
        }
    }

    // Ours, not Qt's: Qt's dialog picks a single file where no native dialog stands behind it.
    FilePickerDialog {
        id: importPicker
        objectName: "importDialog"
        parent: keys.window.overlay
        title: qsTr("导入视频或图片")
        // The patterns in parentheses stay as they are in every language.
        nameFilters: [qsTr("媒体文件 (*.mp4 *.mov *.mkv *.webm *.avi *.m4v *.png *.jpg *.jpeg *.bmp *.webp *.mp3 *.wav *.m4a *.aac *.flac *.ogg)"),
                      qsTr("所有文件 (*)")]
        onAccepted: Program.editor.dropFiles(selectedFiles, false)
    }

    DarkFileDialog {
        id: projectPicker
        objectName: "openDialog"
        title: qsTr("打开 Tesk 工程")
        fileMode: FileDialog.OpenFile
        nameFilters: [qsTr("Tesk 工程 (*.tesk)")]
        onAccepted: Program.editor.openProject(selectedFile)
    }
}
