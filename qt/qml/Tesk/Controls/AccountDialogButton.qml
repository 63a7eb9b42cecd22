import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tesk

// A button of the account dialogs, in the sign-in dialog's look or the user centre's.
Button {
    id: button

    property bool centreLook: false

    implicitHeight: centreLook ? 30 : 32
    Layout.preferredHeight: implicitHeight
    leftPadding: 12
    rightPadding: 12
    hoverEnabled: true
    font.pixelSize: Tone.px(11)

    contentItem: Text {
        text: button.text
        textFormat: Text.PlainText
        font: button.font
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: button.centreLook ? (button.enabled ? Tone.text : Tone.color("#7a8794"))
                                 : (button.enabled ? Tone.accountText : Tone.color("#8492a0"))
    }

    background: Rectangle {
        radius: 6
        color: button.centreLook ? (button.hovered ? Tone.color("#3a4c43") : Tone.dialogButton)
                                 : (button.hovered ? Tone.dialogButtonDown : Tone.color("#303f47"))
        border.color: Tone.lineStrong
    }
}
