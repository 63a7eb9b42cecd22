import QtQuick
import QtQuick.Controls
import Tesk

// The agent panel's button: a compact rounded button whose label is plain text.
Button {
    id: button

    property color textColor: Tone.textSoft

    implicitHeight: 28
    padding: 5
    font.pixelSize: Tone.px(11)

    contentItem: Text {
        text: button.text
        font: button.font
        textFormat: Text.PlainText
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: button.enabled ? button.textColor : Tone.switchLabelDisabled
    }

    background: Rectangle {
        radius: 6
        color: button.down ? Tone.controlPressed : button.hovered ? Tone.controlRaised : Tone.control
        border.color: Tone.line
    }
}
