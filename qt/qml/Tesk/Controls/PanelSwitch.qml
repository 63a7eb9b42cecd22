import QtQuick
import QtQuick.Controls
import Tesk

// The themed on/off switch with a label, for settings lists. Right to left the track stands at
// the right, the label at its left.
Switch {
    id: control

    implicitHeight: 30
    padding: 0
    spacing: 8
    font.pixelSize: Tone.px(11)

    indicator: SwitchTrack {
        x: control.mirrored ? control.width - width - control.rightPadding : control.leftPadding
        anchors.verticalCenter: parent.verticalCenter
        on: control.checked
    }

    contentItem: Text {
        leftPadding: control.mirrored ? 0 : control.indicator.width + control.spacing
        rightPadding: control.mirrored ? control.indicator.width + control.spacing : 0
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.Wrap
        text: control.text
        font: control.font
        color: control.enabled ? Tone.switchLabel : Tone.switchLabelDisabled
    }
}
