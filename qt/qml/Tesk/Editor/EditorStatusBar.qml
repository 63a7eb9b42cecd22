import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tesk

// The strip under the workspace: the task progress line, the status text with the autosave
// time, the export's progress with its cancelling, the finished export's folder and the version.
Item {
    id: statusBar

    objectName: "editorStatusBar"
    Layout.minimumHeight: 21
    Layout.preferredHeight: 21
    Layout.maximumHeight: 21
    Layout.fillWidth: true

    TaskProgressBar {
        id: progressBar
        objectName: "taskProgressBar"
        width: parent.width
        z: 2
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        anchors.topMargin: progressBar.visible ? 3 : 0
        spacing: 12

        Rectangle {
            Layout.preferredWidth: 6
            Layout.preferredHeight: 6
            radius: 3
            color: Tone.accent
        }

        Item {
            id: messageArea
            Layout.fillWidth: true
            Layout.preferredHeight: 16
            clip: true

            Text {
                id: statusText
                objectName: "editorStatusText"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, messageArea.width - (autoSaveLabel.visible ? autoSaveLabel.implicitWidth + 8 : 0))
                text: Program.editor.status
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                color: Tone.muted
                font.pixelSize: Tone.px(11)
            }

            Text {
                id: autoSaveLabel
                objectName: "autoSaveTimeLabel"
                x: statusText.width + 8
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(0, messageArea.width - x)
                visible: Program.editor.autoSaveTime.length > 0
                // Words of a hidden label or button wait until it shows, so a change of language skips them.
                text: visible ? qsTr("自动保存 %1").arg(Program.editor.autoSaveTime) : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Tone.positive
                font.pixelSize: Tone.px(11)
            }
        }

        Text {
            objectName: "exportProgressText"
            visible: Program.editor.exportJob.running
            text: Math.round(Program.editor.exportJob.progress * 100) + "%"
            color: Tone.accent
            font.pixelSize: Tone.px(11)
        }

        Button {
            objectName: "cancelExportButton"
            visible: Program.editor.exportJob.running
            text: visible ? qsTr("取消导出") : ""
            font.pixelSize: Tone.px(11)
            topPadding: 0
            bottomPadding: 0
            Layout.preferredHeight: 20
            onClicked: Program.editor.exportJob.cancel()
        }

        Button {
            objectName: "revealExportButton"
            visible: !Program.editor.exportJob.running && Program.editor.exportJob.progress === 1
            text: visible ? qsTr("打开输出目录") : ""
            font.pixelSize: Tone.px(11)
            topPadding: 0
            bottomPadding: 0
            Layout.preferredHeight: 20
            onClicked: Program.editor.revealExport()
        }

        Text {
            visible: Window.width >= 800
            text: "TESK  " + Qt.application.version
            color: Tone.color("#526072")
            font.pixelSize: Tone.px(10)
            font.letterSpacing: 1
        }
    }
}
