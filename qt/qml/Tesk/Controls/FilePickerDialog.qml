import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Qt.labs.folderlistmodel
import Tesk
import "FilePicking.js" as FilePicking

// A dialog that picks several files at once, in the dark panel style. Qt 6.4's own file dialog
// picks a single file wherever no native dialog stands behind it (Linux), whatever its mode. A
// click picks one file, Ctrl+click adds or takes one away, Shift+click picks the run from the
// last click, Ctrl+A every file shown; a double click opens a folder or takes the file alone. The
// path bar takes a typed folder. `accepted` comes with `selectedFiles` set, in list order.
DarkDialog {
    id: picker

    // Name filters as Qt's dialogs take them: "label (*.a *.b)".
    property var nameFilters: []
    property int selectedNameFilterIndex: 0
    // The folder shown. An opening starts where the last file of any dialog was taken
    // (`FileFolders`), else where this one ended, else in the user's videos or home folder.
    property url currentFolder
    property var selectedFiles: []
    // The rows picked, by file url; the anchor of a Shift+click.
    property var picked: ({})
    property int anchorRow: -1

    readonly property alias folderModel: folders

    objectName: "filePickerDialog"
    anchors.centerIn: parent
    modal: true
    width: Math.min(760, parent ? parent.width - 64 : 760)
    height: Math.min(560, parent ? parent.height - 64 : 560)
    standardButtons: Dialog.Open | Dialog.Cancel

    function pickRow(row, modifiers) {
        var rows = []
        for (var i = 0; i < folders.count; ++i)
            rows.push({ url: String(folders.get(i, "fileUrl")), folder: folders.get(i, "fileIsDir") })
        var next = FilePicking.picked(rows, picker.picked, picker.anchorRow, row, modifiers)
        picker.picked = next.picked
        picker.anchorRow = next.anchor
        picker.selectedFiles = next.files
    }

    // A click on the row of `fileUrl`; false when the folder no longer lists it.
    function pickFile(fileUrl, modifiers) {
        for (var i = 0; i < folders.count; ++i) {
            if (String(folders.get(i, "fileUrl")) === String(fileUrl)) {
                pickRow(i, modifiers)
                return true
            }
        }
        return false
    }

    function openFolder(folderUrl) {
        picker.currentFolder = folderUrl
        followFolder()
        clearPicks()
    }

    // The body while it exists, else null.
    function body() {
        var loader = picker.contentItem as FileLoader
        return loader ? loader.item as FilePickerBody : null
    }

    function followFolder() {
        var shown = body()
        if (shown)
            shown.followFolder()
    }

    function clearPicks() {
        picker.picked = ({})
        picker.anchorRow = -1
        picker.selectedFiles = []
    }

    // The button box makes its buttons late; texts and the open rule are set again on showing.
    function labelButtons() {
        var open = picker.standardButton(Dialog.Open)
        if (open) {
            open.text = qsTr("打开")
            open.enabled = Qt.binding(function() { return picker.selectedFiles.length > 0 })
        }
        var cancel = picker.standardButton(Dialog.Cancel)
        if (cancel)
            cancel.text = qsTr("取消")
    }

    onAboutToShow: {
        if (String(FileFolders.last).length > 0 || String(picker.currentFolder).length === 0)
            picker.currentFolder = FileFolders.start()
        clearPicks()
        followFolder()
        labelButtons()
    }
    onOpened: body().focusList()
    onAccepted: FileFolders.rememberFolder(picker.currentFolder)
    Component.onCompleted: labelButtons()

    FolderListModel {
        id: folders
        folder: picker.currentFolder
        showDirs: true
        showDirsFirst: true
        showDotAndDotDot: false
        showHidden: false
        sortCaseSensitive: false
        nameFilters: FilePicking.globs(picker.nameFilters[picker.selectedNameFilterIndex])
    }

    // The body exists only while the picker shows: hidden, its texts would be laid out again at
    // every language switch. The folder, the filter and the picks live in the picker itself.
    contentItem: FileLoader {
        active: picker.visible
        page: Qt.resolvedUrl("FilePickerBody.qml")
        pageProperties: ({ picker: picker })
    }
}
