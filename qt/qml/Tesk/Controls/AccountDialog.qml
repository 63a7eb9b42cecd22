import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tesk

// Signs the user in with an e-mail address and the six-digit code the account service mails.
// Every request and its answer belong to the account object; the dialog shows its notice.
DarkDialog {
    id: dialog

    required property var targetWindow
    property QtObject account: Program.editor.account

    property bool made: false
    readonly property AccountField emailField: body.item ? (body.item as AccountLoginForm).emailField : null
    readonly property AccountField codeField: body.item ? (body.item as AccountLoginForm).codeField : null

    function requestCode() {
        account.requestCode(emailField.text)
    }

    function signIn() {
        account.login(emailField.text, codeField.text)
    }

    objectName: "accountLoginDialog"
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    title: qsTr("登录 TESK")
    width: Math.min(440, targetWindow.width - 36)
    footer: Item { implicitHeight: 0 }

    // The address stays for the next opening; the code does not.
    onAboutToShow: made = true
    onClosed: codeField.clear()

    Connections {
        target: dialog.account
        function onChanged() {
            if (dialog.visible && dialog.account.loggedIn)
                dialog.close()
        }
    }

    // The form is made at the first opening and kept, so the address stays for the next one;
    // before that its texts would be laid out again at every language switch.
    FileLoader {
        id: body
        active: dialog.made
        page: Qt.resolvedUrl("AccountLoginForm.qml")
        pageProperties: ({ dialog: dialog })
    }
}
