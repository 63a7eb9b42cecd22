import QtQuick
import Tesk

// A button of a row of choices, highlighted while it is the chosen one.
InspectorButton {
    id: toggle

    property bool chosen: false

    leftPadding: 8
    rightPadding: 8

    background: Rectangle {
        radius: 6
        color: toggle.chosen ? Tone.accentSurface : toggle.hovered ? Tone.controlRaised : Tone.control
        border.color: toggle.chosen ? Tone.accentLine : Tone.line
    }
}
