import QtQuick
import QtQuick.Controls
import QtTest
import Tesk
import "Find.js" as Find
import "../../qt/qml/Tesk/Windows/EditorKeys.js" as EditorKeys

Item {
    id: root

    Component {
        id: editorWindowComponent
        EditorWindow {}
    }

    // A state in which every binding is possible: an open project with a clip selected.
    function openState(changes) {
        var s = {
            editing: true, busy: false, editingText: false, transitionSelected: false, keyframeMenuVisible: false,
            deletionMenuOpen: false, libraryFocused: false, librarySelected: false, keyframeSelected: false,
            clipSelected: true, selectionLocked: false, canPasteClips: true, canPasteKeyframes: true,
            windowVisible: true, canUndo: true, canRedo: true, assetPreviewActive: false, timelineDuration: 5000,
            previewMissing: false, selectedMusic: -1, hasSelection: true, previewReady: true, contentDuration: 5000,
            recording: false, focusOnControl: false
        }
        for (var key in changes)
            s[key] = changes[key]
        return s
    }

    TestCase {
        name: "EditorKeyRules"

        function test_frameStep_data() {
            return [
                { tag: "30 fps on from 0", fps: 30, from: 0, direction: 1, to: 33 },
                { tag: "30 fps on from 33", fps: 30, from: 33, direction: 1, to: 67 },
                { tag: "30 fps on from 67", fps: 30, from: 67, direction: 1, to: 100 },
                { tag: "30 fps back from 100", fps: 30, from: 100, direction: -1, to: 67 },
                { tag: "30 fps on between frames", fps: 30, from: 50, direction: 1, to: 67 },
                { tag: "30 fps back between frames", fps: 30, from: 50, direction: -1, to: 33 },
                { tag: "29.97 fps on from 0", fps: 29.97, from: 0, direction: 1, to: 33 },
                { tag: "29.97 fps on from 33", fps: 29.97, from: 33, direction: 1, to: 67 },
                { tag: "29.97 fps on from 100", fps: 29.97, from: 100, direction: 1, to: 133 },
                { tag: "29.97 fps back from 100", fps: 29.97, from: 100, direction: -1, to: 67 },
                { tag: "29.97 fps back between frames", fps: 29.97, from: 50, direction: -1, to: 33 },
                { tag: "back at 0 stays", fps: 30, from: 0, direction: -1, to: 0 },
                { tag: "29.97 fps back at 0 stays", fps: 29.97, from: 0, direction: -1, to: 0 }
            ]
        }

        function test_frameStep(data) {
            compare(EditorKeys.frameStepTarget(data.from, data.fps, data.direction), data.to)
        }

        // Repeated steps land on every frame in turn, neither drifting nor sticking.
        function test_repeatedStepsVisitEveryFrame() {
            var fpsList = [30, 29.97, 25, 23.976, 60]
            for (var f = 0; f < fpsList.length; ++f) {
                var fps = fpsList[f]
                var p = 0
                for (var i = 1; i <= 300; ++i) {
                    p = EditorKeys.frameStepTarget(p, fps, 1)
                    compare(p, Math.round(i * 1000 / fps), fps + " fps, frame " + i)
                }
                for (var j = 299; j >= 0; --j) {
                    p = EditorKeys.frameStepTarget(p, fps, -1)
                    compare(p, Math.round(j * 1000 / fps), fps + " fps, back to frame " + j)
                }
            }
        }

        function test_keepInView_data() {
            // Extent 10 s over 1000 px of content: a millisecond is 0.1 px.
            return [
                { tag: "inside", position: 5000, viewX: 300, viewWidth: 400, left: -1 },
                { tag: "left of the view", position: 2000, viewX: 300, viewWidth: 400, left: 200 },
                { tag: "within the right margin", position: 6950, viewX: 300, viewWidth: 400, left: 307 },
                { tag: "right of the view", position: 9000, viewX: 300, viewWidth: 400, left: 512 },
                { tag: "past the end clamps", position: 10000, viewX: 0, viewWidth: 400, left: 600 }
            ]
        }

        function test_keepInView(data) {
            compare(EditorKeys.keepInView(data.position, 10000, 1000, data.viewX, data.viewWidth), data.left)
        }

        function test_clipboardChoice_data() {
            return [
                { tag: "keyframe copy", verb: "copy", key: true, paste: false, inspected: -1, choice: "keyframe" },
                { tag: "keyframe delete", verb: "delete", key: true, paste: false, inspected: 0, choice: "keyframe" },
                { tag: "cut ignores the keyframe", verb: "cut", key: true, paste: false, inspected: 0, choice: "selection" },
                { tag: "keyframes pasted first", verb: "paste", key: false, paste: true, inspected: 2,
                  choice: "pasteKeyframes" },
                { tag: "no inspected clip pastes clips", verb: "paste", key: false, paste: true, inspected: -1,
                  choice: "selection" },
                { tag: "clips pasted", verb: "paste", key: false, paste: false, inspected: 2, choice: "selection" },
                { tag: "copy without keyframe", verb: "copy", key: false, paste: true, inspected: 2, choice: "selection" }
            ]
        }

        function test_clipboardChoice(data) {
            compare(EditorKeys.clipboardChoice(data.verb, data.key, data.paste, data.inspected), data.choice)
        }

        function test_atMostOneBindingPerKey_data() {
            return [
                { tag: "clip selected", state: {} },
                { tag: "transition selected", state: { transitionSelected: true } },
                { tag: "keyframe selected", state: { keyframeSelected: true, clipSelected: false } },
                { tag: "keyframe and clip selected", state: { keyframeSelected: true } },
                { tag: "keyframe menu open", state: { keyframeMenuVisible: true, keyframeSelected: true } },
                { tag: "keyframe menu open with a transition", state: { keyframeMenuVisible: true,
                                                                        transitionSelected: true } },
                { tag: "text field focused", state: { editingText: true, transitionSelected: true } },
                { tag: "library focused", state: { libraryFocused: true, librarySelected: true } },
                { tag: "library focused with a transition", state: { libraryFocused: true, transitionSelected: true } }
            ]
        }

        function test_atMostOneBindingPerKey(data) {
            var s = root.openState(data.state)
            var keys = EditorKeys.allKeys()
            for (var i = 0; i < keys.length; ++i) {
                var names = EditorKeys.liveFor(s, keys[i])
                verify(names.length <= 1, keys[i] + ": " + names.join(", "))
            }
        }

        function test_whoTakesDeleteAndBackspace_data() {
            return [
                { tag: "transition", state: { transitionSelected: true }, del: "removeTransition",
                  back: "removeTransition" },
                { tag: "clips", state: {}, del: "deleteSelected", back: "clipboardDelete" },
                { tag: "keyframe menu", state: { keyframeMenuVisible: true, transitionSelected: true },
                  del: "menuDelete", back: "menuDelete" },
                { tag: "text field", state: { editingText: true }, del: "", back: "" },
                { tag: "locked clips", state: { selectionLocked: true }, del: "", back: "clipboardDelete" },
                { tag: "keyframe only", state: { keyframeSelected: true, clipSelected: false }, del: "deleteSelected",
                  back: "clipboardDelete" },
                { tag: "library focused", state: { libraryFocused: true }, del: "deleteSelected", back: "" },
                { tag: "library focused with items", state: { libraryFocused: true, librarySelected: true }, del: "",
                  back: "" }
            ]
        }

        function test_whoTakesDeleteAndBackspace(data) {
            var s = root.openState(data.state)
            compare(EditorKeys.liveFor(s, "Delete").join(), data.del)
            compare(EditorKeys.liveFor(s, "Backspace").join(), data.back)
        }

        function test_conditions_data() {
            return [
                { tag: "closed project: only open", state: { editing: false }, live: ["openProject"],
                  dead: ["importMedia", "save", "undo", "playback", "toolSelect", "frameForward"] },
                { tag: "busy", state: { busy: true }, live: ["undo", "redo"],
                  dead: ["openProject", "importMedia", "save", "playback", "split", "frameBack", "marker"] },
                { tag: "text entry", state: { editingText: true }, live: ["openProject", "save", "importMedia"],
                  dead: ["undo", "redo", "playback", "disable", "toolSplit", "marker", "frameBack", "markIn"] },
                { tag: "recording stops frame steps", state: { recording: true }, live: ["playback"],
                  dead: ["frameBack", "frameForward"] },
                { tag: "a slider keeps the arrows", state: { focusOnControl: true }, live: ["playback"],
                  dead: ["frameBack", "frameForward"] },
                { tag: "missing media", state: { previewMissing: true }, live: ["split"], dead: ["playback"] },
                { tag: "empty timeline plays an asset preview", state: { timelineDuration: 0,
                                                                         assetPreviewActive: true },
                  live: ["playback"], dead: [] },
                { tag: "empty timeline", state: { timelineDuration: 0, contentDuration: 0 }, live: [],
                  dead: ["playback", "split"] },
                { tag: "music selected", state: { selectedMusic: 0 }, live: ["split"], dead: ["markIn", "markOut"] },
                { tag: "locked selection", state: { selectionLocked: true }, live: ["copy", "disable"],
                  dead: ["split", "deleteSelected"] },
                { tag: "nothing selected", state: { clipSelected: false, hasSelection: false },
                  live: ["paste", "toolSelect"], dead: ["copy", "cut", "disable", "compound", "split", "markIn"] },
                { tag: "nothing to paste", state: { canPasteClips: false, canPasteKeyframes: false },
                  live: ["copy"], dead: ["paste"] },
                { tag: "keyframes to paste", state: { canPasteClips: false, canPasteKeyframes: true },
                  live: ["paste"], dead: [] },
                { tag: "keyframe only: copy, not cut", state: { clipSelected: false, keyframeSelected: true },
                  live: ["copy", "clipboardDelete", "deleteSelected"], dead: ["cut", "disable", "copyProperties"] },
                { tag: "nothing to undo", state: { canUndo: false }, live: ["redo"], dead: ["undo"] }
            ]
        }

        function test_conditions(data) {
            var live = EditorKeys.liveBindings(root.openState(data.state))
            for (var i = 0; i < data.live.length; ++i)
                verify(live[data.live[i]] === true, data.live[i] + " should be live")
            for (var j = 0; j < data.dead.length; ++j)
                verify(live[data.dead[j]] === false, data.dead[j] + " should be dead")
        }

        function test_undoAndRedoDoNotRepeat() {
            verify(!EditorKeys.binding("undo").repeat)
            verify(!EditorKeys.binding("redo").repeat)
            verify(!EditorKeys.binding("removeTransition").repeat)
            verify(EditorKeys.binding("frameForward").repeat)
        }
    }

    TestCase {
        name: "EditorShortcuts"
        when: windowShown

        property var window: null

        function init() {
            editor.reset()
            editor.projectName = "旅行"
        }

        function cleanup() {
            if (window) {
                if (window.openDialog.visible)
                    window.openDialog.close()
                if (window.importDialog.visible)
                    window.importDialog.close()
                editor.editing = false
                window.destroy()
                window = null
                wait(0)
            }
        }

        function named(name) {
            return Find.child(window.contentItem, name) || Find.child(window.contentItem.parent, name)
        }

        function openWindow() {
            editor.timelineTracks = [{ audio: false, lane: 0, occupied: true, type: "video" }]
            editor.clips = [{ id: "c1", lane: 0, start: 2000, length: 5000, inPoint: 300, name: "a.mp4" }]
            editor.timelineDuration = 7000
            editor.contentDuration = 7000
            editor.selectionInfo = { count: 1, videoCount: 1, audioCount: 0, locked: false, grouped: false }
            editor.selectedClipIndices = [0]
            editor.hasSelection = true
            editor.previewReady = true
            window = editorWindowComponent.createObject(root, { width: 1360, height: 920 })
            window.show()
            tryCompare(window, "visible", true)
            window.requestActivate()
            tryCompare(window, "active", true)
            waitForRendering(window.contentItem)
            window.contentItem.forceActiveFocus()
            editor.calls = []
            return window
        }

        function callNames() {
            var names = []
            for (var i = 0; i < editor.calls.length; ++i)
                names.push(editor.calls[i].name)
            return names
        }

        // Every binding of the window has its own shortcut, following the rules.
        function test_everyBindingIsBound() {
            openWindow()
            for (var i = 0; i < EditorKeys.bindings.length; ++i) {
                var b = EditorKeys.bindings[i]
                var shortcut = window.shortcuts.shortcut(b.name)
                verify(shortcut !== null, b.name)
                compare(shortcut.autoRepeat, b.repeat, b.name)
                compare(shortcut.enabled, window.shortcuts.live[b.name] === true, b.name)
            }
        }

        function test_typingInTheNameFieldOnlyTypes() {
            openWindow()
            editor.timelineDuration = 7000
            var field = named("projectNameField")
            mouseClick(field)
            tryCompare(window, "editingMusicText", true)
            field.cursorPosition = field.text.length
            var before = field.text
            editor.calls = []
            keyClick(Qt.Key_V)
            keyClick(Qt.Key_A)
            keyClick(Qt.Key_M)
            keyClick(Qt.Key_Space)
            compare(field.text, before + "vam ")
            compare(editor.callsOf("selectionAction").length, 0)
            compare(editor.callsOf("setToolMode").length, 0)
            compare(editor.callsOf("timelineAction").length, 0)
            compare(editor.callsOf("togglePlayback").length, 0)
            keyClick(Qt.Key_Escape)
        }

        function test_keysReachTheController_data() {
            return [
                { tag: "V disables", key: Qt.Key_V, modifiers: Qt.NoModifier, call: "selectionAction", args: ["disable"] },
                { tag: "A selects", key: Qt.Key_A, modifiers: Qt.NoModifier, call: "setToolMode", args: ["select"] },
                { tag: "] trims right", key: Qt.Key_BracketRight, modifiers: Qt.NoModifier, call: "setToolMode",
                  args: ["right"] },
                { tag: "N snaps", key: Qt.Key_N, modifiers: Qt.NoModifier, call: "timelineAction", args: ["autoSnap"] },
                { tag: "I marks in", key: Qt.Key_I, modifiers: Qt.NoModifier, call: "markIn", args: [] },
                { tag: "O marks out", key: Qt.Key_O, modifiers: Qt.NoModifier, call: "markOut", args: [] },
                { tag: "Space plays", key: Qt.Key_Space, modifiers: Qt.NoModifier, call: "togglePlayback", args: [] },
                { tag: "Ctrl+S saves", key: Qt.Key_S, modifiers: Qt.ControlModifier, call: "autoSave", args: [] },
                { tag: "Ctrl+Shift+S detaches", key: Qt.Key_S, modifiers: Qt.ControlModifier | Qt.ShiftModifier,
                  call: "selectionAction", args: ["detachAudio"] },
                { tag: "Alt+G compounds", key: Qt.Key_G, modifiers: Qt.AltModifier, call: "selectionAction",
                  args: ["compound"] },
                { tag: "Backspace deletes the clips", key: Qt.Key_Backspace, modifiers: Qt.NoModifier,
                  call: "selectionAction", args: ["delete"] },
                { tag: "Delete deletes the clips", key: Qt.Key_Delete, modifiers: Qt.NoModifier,
                  call: "deleteSelected", args: [] }
            ]
        }

        function test_keysReachTheController(data) {
            openWindow()
            keyClick(data.key, data.modifiers)
            var calls = editor.callsOf(data.call)
            compare(calls.length, 1, callNames().join())
            for (var i = 0; i < data.args.length; ++i)
                compare(calls[0].args[i], data.args[i])
        }

        function test_aSelectedTransitionTakesDeleteAndBackspace() {
            openWindow()
            editor.selectedTransition = { id: "t7", duration: 500 }
            verify(window.transitionSelected)
            keyClick(Qt.Key_Delete)
            keyClick(Qt.Key_Backspace)
            var removals = editor.callsOf("removeTransition")
            compare(removals.length, 2)
            compare(removals[0].args[0], "t7")
            compare(removals[1].args[0], "t7")
            compare(editor.callsOf("deleteSelected").length, 0)
            compare(editor.callsOf("selectionAction").length, 0)
        }

        function test_theKeyframeMenuTakesItsKeys() {
            openWindow()
            editor.clips = [{ id: "c1", lane: 0, start: 2000, length: 5000, inPoint: 300, keyframes: [{ sourceTime: 500 }] }]
            window.selectKey("c1", 500)
            window.keyframeMenu.clipIndex = 0
            window.keyframeMenu.at = 500
            window.keyframeMenu.popup(window.contentItem, 100, 100)
            tryCompare(window.keyframeMenu, "visible", true)
            keyClick(Qt.Key_C, Qt.ControlModifier)
            compare(editor.callsOf("keyframeAction").length, 1)
            compare(editor.callsOf("keyframeAction")[0].args[2], "copy")
            compare(editor.callsOf("selectionAction").length, 0)
            window.keyframeMenu.close()
        }

        function test_keyframeCopyAndDelete() {
            openWindow()
            editor.selectionInfo = { count: 0, videoCount: 0, audioCount: 0, locked: false, grouped: false }
            editor.clips = [{ id: "c1", lane: 0, start: 2000, length: 5000, inPoint: 300, keyframes: [{ sourceTime: 500 }] }]
            window.selectKey("c1", 500)
            compare(window.keySelectionIndex, 0)
            editor.answer("keyframeAction", true)
            keyClick(Qt.Key_X, Qt.ControlModifier)
            compare(editor.callsOf("keyframeAction").length, 0)
            compare(editor.callsOf("selectionAction").length, 0)
            keyClick(Qt.Key_C, Qt.ControlModifier)
            compare(editor.callsOf("keyframeAction")[0].args, [0, 500, "copy"])
            keyClick(Qt.Key_Delete)
            compare(editor.callsOf("keyframeAction")[1].args, [0, 500, "delete"])
            compare(window.keySelectionIndex, -1)
            compare(editor.callsOf("deleteSelected").length, 0)
        }

        function test_copiedKeyframesPasteOntoTheInspectedClip() {
            openWindow()
            editor.canPasteClips = true
            editor.canPasteKeyframes = true
            editor.inspectedClip = 0
            editor.timelinePosition = 2500
            keyClick(Qt.Key_V, Qt.ControlModifier)
            var pastes = editor.callsOf("keyframeAction")
            compare(pastes.length, 1)
            // In the source: the in point plus the playhead's distance from the clip's start.
            compare(pastes[0].args, [0, 800, "paste"])
            compare(editor.callsOf("selectionAction").length, 0)
        }

        function test_arrowsStepFramesAndNeverRepeatUndo() {
            openWindow()
            editor.frameRate = 30
            editor.timelinePosition = 100
            keyClick(Qt.Key_Right)
            compare(editor.callsOf("seekTimeline")[0].args[0], 133)
            verify(window.keyboardSeeking)
            keyClick(Qt.Key_Left)
            compare(editor.callsOf("seekTimeline")[1].args[0], 67)
            compare(window.shortcuts.shortcut("undo").autoRepeat, false)
            compare(window.shortcuts.shortcut("frameForward").autoRepeat, true)
        }

        function test_undoNeedsSomethingToUndo() {
            openWindow()
            keyClick(Qt.Key_Z, Qt.ControlModifier)
            compare(editor.callsOf("undo").length, 0)
            editor.canUndo = true
            keyClick(Qt.Key_Z, Qt.ControlModifier)
            compare(editor.callsOf("undo").length, 1)
            editor.canRedo = true
            keyClick(Qt.Key_Z, Qt.ControlModifier | Qt.ShiftModifier)
            compare(editor.callsOf("redo").length, 1)
        }

        function test_openNeedsOnlyAVisibleIdleWindow() {
            openWindow()
            editor.editing = false
            verify(!window.shortcuts.shortcut("importMedia").enabled)
            verify(window.shortcuts.shortcut("openProject").enabled)
            keyClick(Qt.Key_O, Qt.ControlModifier)
            tryCompare(window.openDialog, "visible", true)
            window.openDialog.close()
            editor.busy = true
            verify(!window.shortcuts.shortcut("openProject").enabled)
        }

        function test_dialogsCallTheController() {
            openWindow()
            compare(window.importDialog.title, "导入视频或图片")
            compare(window.importDialog.nameFilters.length, 2)
            verify(window.importDialog.nameFilters[0].indexOf("(*.mp4 *.mov") > 0)
            compare(window.openDialog.nameFilters, ["Tesk 工程 (*.tesk)"])
            keyClick(Qt.Key_I, Qt.ControlModifier)
            tryCompare(window.importDialog, "visible", true)
            window.importDialog.close()
        }

        function test_cutAndMarkerPreviewTheAxisFirst_data() {
            return [
                { tag: "Ctrl+B", key: Qt.Key_B, modifiers: Qt.ControlModifier, action: "split" },
                { tag: "M", key: Qt.Key_M, modifiers: Qt.NoModifier, action: "marker" }
            ]
        }

        function test_cutAndMarkerPreviewTheAxisFirst(data) {
            openWindow()
            var canvas = window.timelineCanvas
            window.pixelsPerSecond = 100
            canvas.view.contentX = 0
            wait(0)
            var y = canvas.rowY(false, 0) + canvas.rowHeight(false, 0) / 2 - canvas.view.contentY + 32
            var p = canvas.mapToItem(window.contentItem, canvas.trackOffset + 300, y)
            editor.editorPointerMoved(p.x, p.y)
            tryVerify(function() { return canvas.hoverAxis.visible })
            editor.calls = []
            keyClick(data.key, data.modifiers)
            var names = callNames()
            var preview = names.indexOf("previewAtAxis")
            var action = names.indexOf("timelineAction")
            verify(preview >= 0 && action > preview, names.join())
            compare(editor.callsOf("previewAtAxis")[0].args[0], canvas.hoverAxis.time)
            compare(editor.callsOf("timelineAction")[0].args[0], data.action)
        }
    }
}
