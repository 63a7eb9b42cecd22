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
    // The folder shown; the next opening starts where this one ended.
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

    function openFolder(folderUrl) {
        picker.currentFolder = folderUrl
        followFolder()
        clearPicks()
    }

    function followFolder() {
        if (body.item)
            body.item.followFolder()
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
        clearPicks()
        followFolder()
        labelButtons()
    }
    onOpened: body.item.focusList()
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
    contentItem: Loader {
        id: body
        active: picker.visible
        sourceComponent: ColumnLayout {
            // The path bar shows the folder again; typing in it had broken the binding.
            function followFolder() {
                pathField.text = Qt.binding(function() { return FilePicking.localPath(String(picker.currentFolder)) })
            }

            function focusList() {
                fileList.forceActiveFocus()
            }

            spacing: 8
            Component.onCompleted: followFolder()

            RowLayout {
                Layout.fillWidth: true
                spacing: 6

                Button {
                    id: upButton
                    objectName: "filePickerUp"
                    text: qsTr("上一级")
                    enabled: FilePicking.parentFolder(String(picker.currentFolder)).length > 0
                    focusPolicy: Qt.NoFocus
                    font.pixelSize: Tone.px(12)
                    onClicked: picker.openFolder(FilePicking.parentFolder(String(picker.currentFolder)))
                }

                TextField {
                    id: pathField
                    objectName: "filePickerPath"
                    Layout.fillWidth: true
                    selectByMouse: true
                    color: Tone.text
                    font.pixelSize: Tone.px(12)
                    background: Rectangle {
                        radius: 6
                        color: Tone.color("#1b1f25")
                        border.color: pathField.activeFocus ? Tone.accent : Tone.lineStrong
                    }
                    onAccepted: picker.openFolder(FilePicking.folderUrl(text))
                }
            }

            Rectangle {
                Layout.fillWidth: true
                Layout.fillHeight: true
                radius: 6
                color: Tone.color("#1b1f25")
                border.color: Tone.color("#3a4450")

                ListView {
                    id: fileList
                    objectName: "filePickerList"
                    anchors.fill: parent
                    anchors.margins: 1
                    clip: true
                    model: folders
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar {}
                    Keys.onPressed: function(event) {
                        if (event.key === Qt.Key_A && (event.modifiers & Qt.ControlModifier)) {
                            picker.pickRow(-1, Qt.ControlModifier)
                            event.accepted = true
                        } else if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
                                   && picker.selectedFiles.length > 0) {
                            picker.accept()
                            event.accepted = true
                        }
                    }

                    delegate: Rectangle {
                        id: row

                        required property int index
                        required property string fileName
                        required property url fileUrl
                        required property bool fileIsDir
                        required property int fileSize
                        readonly property bool chosen: picker.picked[String(fileUrl)] === true

                        objectName: "filePickerRow-" + fileName
                        width: ListView.view.width
                        height: 28
                        color: chosen ? Tone.color("#2f4a40") : rowMouse.containsMouse ? Tone.color("#262d35") : "transparent"

                        Text {
                            x: 10
                            width: 18
                            anchors.verticalCenter: parent.verticalCenter
                            text: row.fileIsDir ? "▸" : "·"
                            color: Tone.muted
                            font.pixelSize: Tone.px(12)
                        }

                        Text {
                            x: 30
                            width: parent.width - 150
                            anchors.verticalCenter: parent.verticalCenter
                            text: row.fileName
                            textFormat: Text.PlainText
                            elide: Text.ElideMiddle
                            color: row.chosen ? Tone.white : Tone.text
                            font.pixelSize: Tone.px(12)
                        }

                        Text {
                            anchors.right: parent.right
                            anchors.rightMargin: 12
                            anchors.verticalCenter: parent.verticalCenter
                            visible: !row.fileIsDir
                            text: FilePicking.sizeText(row.fileSize)
                            color: Tone.muted
                            font.pixelSize: Tone.px(11)
                        }

                        MouseArea {
                            id: rowMouse
                            anchors.fill: parent
                            hoverEnabled: true
                            onClicked: function(mouse) {
                                fileList.forceActiveFocus()
                                picker.pickRow(row.index, mouse.modifiers)
                            }
                            onDoubleClicked: {
                                if (row.fileIsDir) {
                                    picker.openFolder(row.fileUrl)
                                    return
                                }
                                picker.pickRow(row.index, Qt.NoModifier)
                                picker.accept()
                            }
                        }
                    }
                }

                Text {
                    anchors.centerIn: parent
                    visible: folders.status === FolderListModel.Ready && folders.count === 0
                    text: qsTr("此文件夹中没有可导入的文件")
                    color: Tone.muted
                    font.pixelSize: Tone.px(12)
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 8

                Text {
                    Layout.fillWidth: true
                    text: picker.selectedFiles.length > 0 ? qsTr("已选择 %1 个文件").arg(picker.selectedFiles.length)
                                                           : qsTr("Ctrl 或 Shift 单击可选择多个文件")
                    color: Tone.muted
                    font.pixelSize: Tone.px(11)
                    elide: Text.ElideRight
                }

                ComboBox {
                    id: filterBox
                    objectName: "filePickerFilter"
                    Layout.preferredWidth: 260
                    model: picker.nameFilters
                    currentIndex: picker.selectedNameFilterIndex
                    font.pixelSize: Tone.px(12)
                    onActivated: function(index) {
                        picker.selectedNameFilterIndex = index
                        picker.clearPicks()
                    }
                }
            }
        }
    }
}
