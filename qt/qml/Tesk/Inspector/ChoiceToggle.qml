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
        color: toggle.chosen ? Tone.color("#304b40") : toggle.hovered ? Tone.color("#333d47") : Tone.color("#292f37")
        border.color: toggle.chosen ? Tone.color("#608c78") : Tone.color("#424c58")
    }
}
