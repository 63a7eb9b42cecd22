pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Qt.labs.folderlistmodel
import Tesk
import "FilePicking.js" as FilePicking

// The file picker's body: the path bar, the folder's files and the filter. The folder, the
// filter and the picks live in the picker.
ColumnLayout {
    id: pickerBody

    required property FilePickerDialog picker

    // The path bar shows the folder again; typing in it had broken the binding.
    function followFolder() {
        pathField.text = Qt.binding(function() { return FilePicking.localPath(String(pickerBody.picker.currentFolder)) })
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
            enabled: FilePicking.parentFolder(String(pickerBody.picker.currentFolder)).length > 0
            focusPolicy: Qt.NoFocus
            font.pixelSize: Tone.px(12)
            onClicked: pickerBody.picker.openFolder(FilePicking.parentFolder(String(pickerBody.picker.currentFolder)))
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
            onAccepted: pickerBody.picker.openFolder(FilePicking.folderUrl(text, FileFolders.home))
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
            model: pickerBody.picker.folderModel
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            Keys.onPressed: function(event) {
                if (event.key === Qt.Key_A && (event.modifiers & Qt.ControlModifier)) {
                    pickerBody.picker.pickRow(-1, Qt.ControlModifier)
                    event.accepted = true
                } else if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
                           && pickerBody.picker.selectedFiles.length > 0) {
                    pickerBody.picker.accept()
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
                readonly property bool chosen: pickerBody.picker.picked[String(fileUrl)] === true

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
                    // The file is found by its url: the folder may be read again (and sorted
                    // anew) between a press and the next, leaving this row's index stale.
                    onClicked: function(mouse) {
                        fileList.forceActiveFocus()
                        pickerBody.picker.pickFile(row.fileUrl, mouse.modifiers)
                    }
                    onDoubleClicked: {
                        if (row.fileIsDir) {
                            pickerBody.picker.openFolder(row.fileUrl)
                            return
                        }
                        if (pickerBody.picker.pickFile(row.fileUrl, Qt.NoModifier))
                            pickerBody.picker.accept()
                    }
                }
            }
        }

        Text {
            anchors.centerIn: parent
            visible: pickerBody.picker.folderModel.status === FolderListModel.Ready && pickerBody.picker.folderModel.count === 0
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
            text: pickerBody.picker.selectedFiles.length > 0 ? qsTr("已选择 %n 个文件", "", pickerBody.picker.selectedFiles.length)
                                                   : qsTr("Ctrl 或 Shift 单击可选择多个文件")
            color: Tone.muted
            font.pixelSize: Tone.px(11)
            elide: Text.ElideRight
        }

        ComboBox {
            id: filterBox
            objectName: "filePickerFilter"
            Layout.preferredWidth: 260
            model: pickerBody.picker.nameFilters
            currentIndex: pickerBody.picker.selectedNameFilterIndex
            font.pixelSize: Tone.px(12)
            onActivated: function(index) {
                pickerBody.picker.selectedNameFilterIndex = index
                pickerBody.picker.clearPicks()
            }
        }
    }
}
