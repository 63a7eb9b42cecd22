import QtQuick
import QtQuick.Controls
import Tesk

// The themed on/off switch with a label, for settings lists.
Switch {
    id: control

    implicitHeight: 30
    padding: 0
    spacing: 8
    font.pixelSize: Tone.px(11)

    indicator: SwitchTrack {
        x: control.leftPadding
        anchors.verticalCenter: parent.verticalCenter
        on: control.checked
    }

    contentItem: Text {
        leftPadding: control.indicator.width + control.spacing
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.Wrap
        text: control.text
        font: control.font
        color: control.enabled ? Tone.switchLabel : Tone.switchLabelDisabled
    }
}
