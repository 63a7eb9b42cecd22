import QtQuick
import QtQuick.Controls
import Tesk

// The inspector's labelled switch.
Switch {
    id: control

    implicitHeight: 30
    padding: 0
    spacing: 8
    focusPolicy: Qt.NoFocus
    font.pixelSize: Tone.px(11)

    indicator: Rectangle {
        x: control.leftPadding
        anchors.verticalCenter: parent.verticalCenter
        width: 32
        height: 18
        radius: 9
        color: control.checked ? Tone.switchOn : Tone.switchOff
        border.color: control.checked ? Tone.switchOnLine : Tone.switchOffLine

        Rectangle {
            x: control.checked ? 16 : 2
            y: 2
            width: 14
            height: 14
            radius: 7
            color: control.checked ? Tone.switchKnobOn : Tone.switchKnobOff
        }
    }

    contentItem: Text {
        leftPadding: 32 + control.spacing
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.Wrap
        text: control.text
        textFormat: Text.PlainText
        font: control.font
        color: control.enabled ? Tone.switchLabel : Tone.switchLabelDisabled
    }
}
