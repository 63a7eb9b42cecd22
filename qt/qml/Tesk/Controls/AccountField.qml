import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tesk

// A text field of the account dialogs: fills its row, follows the account's busy state.
TextField {
    id: field

    property QtObject account: Program.editor.account
    // The user centre draws its fields a shade lighter than the sign-in dialog.
    property bool centreLook: false

    implicitHeight: 32
    Layout.fillWidth: true
    Layout.preferredHeight: 32
    leftPadding: 10
    rightPadding: 10
    maximumLength: 254
    selectByMouse: true
    enabled: !account.busy
    color: centreLook ? Tone.text : Tone.accountText
    placeholderTextColor: Tone.color("#7b8c9b")
    font.pixelSize: Tone.px(12)
    background: Rectangle {
        radius: 6
        color: Tone.color("#18212a")
        border.color: field.activeFocus ? Tone.accent : Tone.lineStrong
    }
}
