import QtQuick
import Tesk

// The 40 px strip a panel opens with; only its top corners are rounded.
Rectangle {
    id: header

    implicitHeight: 40
    radius: 7
    color: Tone.panelHeader

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: header.radius
        color: header.color
    }
}
