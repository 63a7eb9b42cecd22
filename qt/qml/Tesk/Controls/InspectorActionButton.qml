import QtQuick
import QtQuick.Controls
import Tesk

// The small push button of the inspector, the library and the dialogs.
Button {
    id: button

    implicitHeight: 28
    padding: 6
    font.pixelSize: Tone.px(11)

    contentItem: Text {
        text: button.text
        font: button.font
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        color: button.enabled ? Tone.labelSoft : Tone.disabledLabel
    }

    background: Rectangle {
        radius: 6
        color: button.checked ? Tone.accentSurface
                              : button.down ? Tone.controlPressed : button.hovered ? Tone.controlRaised : Tone.control
        border.color: button.checked ? Tone.color("#86d9b7") : Tone.line
    }
}
