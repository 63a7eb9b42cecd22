import QtQuick
import QtQuick.Controls
import Tesk

// The inspector's check box.
CheckBox {
    id: check

    implicitHeight: 26
    padding: 0
    leftPadding: 0
    spacing: 0
    focusPolicy: Qt.NoFocus
    font.pixelSize: Tone.px(11)

    indicator: Rectangle {
        x: 0
        anchors.verticalCenter: parent.verticalCenter
        width: 14
        height: 14
        radius: 3
        color: check.checked ? Tone.accent : Tone.panelDeep
        border.color: Tone.color("#66717d")

        Text {
            anchors.centerIn: parent
            visible: check.checked
            text: "✓"
            color: Tone.color("#153629")
            font.pixelSize: Tone.px(10)
        }
    }

    contentItem: Text {
        leftPadding: 21
        verticalAlignment: Text.AlignVCenter
        text: check.text
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font: check.font
        color: check.enabled ? Tone.switchLabel : Tone.labelDisabled
    }
}
