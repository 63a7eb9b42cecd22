import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tesk
import "AccountRules.js" as AccountRules

// Signs the user in with an e-mail address and the six-digit code the account service mails.
// Every request and its answer belong to the account object; the dialog shows its notice.
DarkDialog {
    id: dialog

    required property var targetWindow
    property QtObject account: Program.editor.account

    property bool made: false
    readonly property Item emailField: body.item ? body.item.emailField : null
    readonly property Item codeField: body.item ? body.item.codeField : null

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
    Loader {
        id: body
        active: dialog.made
        sourceComponent: ColumnLayout {
            readonly property alias emailField: emailField
            readonly property alias codeField: codeField

            width: dialog.availableWidth
            spacing: 12

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 10

                Text {
                    text: qsTr("使用邮箱验证码登录")
                    color: Tone.color("#d6e0e9")
                    font.pixelSize: Tone.px(12)
                }

                AccountField {
                    id: emailField
                    objectName: "accountEmailInput"
                    account: dialog.account
                    placeholderText: "name@example.com"
                    inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                    Keys.onReturnPressed: emailEnter()
                    Keys.onEnterPressed: emailEnter()

                    function emailEnter() {
                        if (dialog.account.cooldown <= 0)
                            dialog.requestCode()
                    }
                }

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8

                    AccountField {
                        id: codeField
                        objectName: "accountCodeInput"
                        account: dialog.account
                        placeholderText: qsTr("6 位验证码")
                        maximumLength: AccountRules.codeLength
                        inputMethodHints: Qt.ImhDigitsOnly
                        validator: RegularExpressionValidator { regularExpression: /[0-9]{0,6}/ }
                        Keys.onReturnPressed: codeEnter()
                        Keys.onEnterPressed: codeEnter()

                        function codeEnter() {
                            if (AccountRules.wholeCode(text))
                                dialog.signIn()
                        }
                    }

                    AccountCodeButton {
                        objectName: "accountRequestCode"
                        account: dialog.account
                        enabled: AccountRules.canRequestCode(emailField.text, dialog.account.cooldown, dialog.account.busy)
                        onClicked: dialog.requestCode()
                    }
                }

                Text {
                    Layout.fillWidth: true
                    text: qsTr("首次使用邮箱登录会自动创建 TESK ID。")
                    wrapMode: Text.Wrap
                    color: Tone.color("#8b99a9")
                    font.pixelSize: Tone.px(11)
                }

                AccountDialogButton {
                    objectName: "accountSubmitLogin"
                    Layout.fillWidth: true
                    text: dialog.account.busy ? qsTr("处理中…") : qsTr("登录")
                    enabled: AccountRules.canSignIn(emailField.text, codeField.text, dialog.account.busy)
                    onClicked: dialog.signIn()
                }
            }

            // Service texts: shown as plain text, never as markup.
            Text {
                objectName: "accountNotice"
                Layout.fillWidth: true
                visible: text.length > 0
                text: dialog.account.notice
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Tone.color("#efb0a9")
                font.pixelSize: Tone.px(11)
            }

            AccountDialogButton {
                objectName: "accountCancelLogin"
                Layout.alignment: Qt.AlignRight
                text: qsTr("取消")
                onClicked: dialog.close()
            }
        }
    }
}
