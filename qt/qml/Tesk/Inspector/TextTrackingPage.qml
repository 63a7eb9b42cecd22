import QtQuick
import QtQuick.Layouts
import Tesk

// The text clip's tracking page: the tracking section with its controls, the cancel button while
// a run goes on, and the run's notice.
ColumnLayout {
    id: page

    required property InspectorHost host

    spacing: 8

    FoldSection {
        host: page.host
        title: qsTr("跟踪")
        group: "text:tracking"
        showKeys: false
        sectionEnabled: Program.editor.textTracking.enabled === true
        controlsAvailable: Program.editor.textTracking.available === true && Program.editor.textTracking.busy !== true
        progressText: Program.editor.textTracking.busy === true
                      ? qsTr("跟踪画面") + " " + Math.round(Number(Program.editor.textTracking.progress) * 100) + "%" : ""
        onToggled: value => Program.editor.setTextTracking({ enabled: value })

        TextTrackingControls {
            host: page.host
        }
    }

    InspectorButton {
        objectName: "cancelTextTracking"
        visible: Program.editor.textTracking.busy === true
        Layout.fillWidth: true
        text: qsTr("取消跟踪")
        onClicked: Program.editor.cancelTextTracking()
    }

    Text {
        objectName: "textTrackingNotice"
        visible: text !== ""
        text: Program.editor.textTracking.notice || ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: page.host.muted
        font.pixelSize: Tone.px(11)
        Layout.fillWidth: true
    }
}
