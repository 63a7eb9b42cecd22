import QtQuick
import QtQuick.Controls
import Tesk

// The agent panel's single-line field.
TextField {
    id: field

    implicitHeight: 28
    font.pixelSize: Tone.px(11)
    color: Tone.agentField
    placeholderTextColor: Tone.muted
    selectByMouse: true

    background: Rectangle {
        radius: 6
        color: Tone.base
        border.color: field.activeFocus ? Tone.accent : Tone.line
    }
}
