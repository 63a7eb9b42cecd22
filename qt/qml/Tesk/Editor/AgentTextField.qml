import QtQuick
import QtQuick.Controls
import Tesk

// The agent panel's single-line field.
TextField {
    id: field

    implicitHeight: 28
    font.pixelSize: Tone.px(11)
    color: Tone.color("#dce2ea")
    placeholderTextColor: Tone.color("#8a95a5")
    selectByMouse: true

    background: Rectangle {
        radius: 6
        color: Tone.color("#151a20")
        border.color: field.activeFocus ? Tone.color("#87edc4") : Tone.color("#424c58")
    }
}
