import QtQuick
import QtQuick.Controls
import Tesk

// The agent panel's button: a compact rounded button whose label is plain text.
Button {
    id: button

    property color textColor: Tone.color("#d6dde6")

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
        color: button.enabled ? button.textColor : Tone.color("#647180")
    }

    background: Rectangle {
        radius: 6
        color: button.down ? Tone.color("#3a4651") : button.hovered ? Tone.color("#333d47") : Tone.color("#292f37")
        border.color: Tone.color("#424c58")
    }
}
