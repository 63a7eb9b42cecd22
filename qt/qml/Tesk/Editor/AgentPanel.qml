import QtQuick
import Tesk

// The agent dock at rest: collapsed to its strip until the agent panel itself is built.
Rectangle {
    property bool expanded: false

    radius: 10
    color: Tone.color("#191c21")

    Text {
        anchors.centerIn: parent
        rotation: 90
        text: "AI"
        color: Tone.color("#8a95a5")
        font.pixelSize: Tone.px(11)
    }
}
