import QtQuick
import Tesk

// The player pane: its header above an empty canvas area until the player itself is built.
Item {
    PanelHeader {
        id: header
        width: parent.width

        Text {
            x: 14
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("播放器")
            color: Tone.color("#bac4cf")
            font.pixelSize: Tone.px(12)
        }
    }

    Rectangle {
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 8
        color: Tone.color("#0c0e11")
        radius: 6
    }
}
