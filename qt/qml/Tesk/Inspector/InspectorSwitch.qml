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
        color: control.checked ? Tone.color("#598f78") : Tone.color("#171e27")
        border.color: control.checked ? Tone.color("#74a58f") : Tone.color("#536476")

        Rectangle {
            x: control.checked ? 16 : 2
            y: 2
            width: 14
            height: 14
            radius: 7
            color: control.checked ? Tone.color("#dce8e1") : Tone.color("#8694a4")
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
