import QtQuick
import Tesk

// The background of one side-list row; the user sets `hovered` from its own hover detection.
Rectangle {
    property bool selected: false
    property bool hovered: false

    implicitHeight: 30
    height: 30
    radius: 5
    color: selected ? Tone.accentSurface : hovered ? Tone.rowHover : "transparent"
    border.color: selected ? Tone.color("#527c69") : "transparent"
}
