import QtQuick
import QtQuick.Controls
import Tesk

// The push button of the inspector's pages.
Button {
    id: button

    implicitHeight: 28
    padding: 4
    focusPolicy: Qt.NoFocus
    hoverEnabled: true
    font.pixelSize: Tone.px(11)

    contentItem: Text {
        text: button.text
        font: button.font
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        color: button.enabled ? Tone.textSoft : Tone.labelDisabled
    }

    background: Rectangle {
        radius: 6
        color: button.pressed ? Tone.controlPressed : button.hovered ? Tone.controlRaised : Tone.control
        border.color: Tone.line
    }
}
