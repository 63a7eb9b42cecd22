import QtQuick
import Tesk

// The timeline panel: its header above the empty track area until the timeline itself is built.
Item {
    PanelHeader {
        id: header
        width: parent.width
        radius: 0

        Text {
            x: 14
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("时间线")
            color: Tone.color("#bac4cf")
            font.pixelSize: Tone.px(12)
        }
    }

    Rectangle {
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        color: Tone.color("#14171b")
    }
}
