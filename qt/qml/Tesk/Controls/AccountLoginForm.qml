import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tesk
import "AccountRules.js" as AccountRules

// The sign-in dialog's form: the address, the code and its request, the service's notice.
ColumnLayout {
    id: form

    required property AccountDialog dialog
    readonly property alias emailField: emailField
    readonly property alias codeField: codeField

    width: form.dialog.availableWidth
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
            account: form.dialog.account
            placeholderText: "name@example.com"
            inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
            Keys.onReturnPressed: emailEnter()
            Keys.onEnterPressed: emailEnter()

            function emailEnter() {
                if (form.dialog.account.cooldown <= 0)
                    form.dialog.requestCode()
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            AccountField {
                id: codeField
                objectName: "accountCodeInput"
                account: form.dialog.account
                placeholderText: qsTr("6 位验证码")
                maximumLength: AccountRules.codeLength
                inputMethodHints: Qt.ImhDigitsOnly
                validator: RegularExpressionValidator { regularExpression: /[0-9]{0,6}/ }
                Keys.onReturnPressed: codeEnter()
                Keys.onEnterPressed: codeEnter()

                function codeEnter() {
                    if (AccountRules.wholeCode(text))
                        form.dialog.signIn()
                }
            }

            AccountCodeButton {
                objectName: "accountRequestCode"
                account: form.dialog.account
                enabled: AccountRules.canRequestCode(emailField.text, form.dialog.account.cooldown, form.dialog.account.busy)
                onClicked: form.dialog.requestCode()
            }
        }

        Text {
            Layout.fillWidth: true
            text: qsTr("首次使用邮箱登录会自动创建 TESK ID。")
            wrapMode: Text.Wrap
            color: Tone.accountNote
            font.pixelSize: Tone.px(11)
        }

        AccountDialogButton {
            objectName: "accountSubmitLogin"
            Layout.fillWidth: true
            text: form.dialog.account.busy ? qsTr("处理中…") : qsTr("登录")
            enabled: AccountRules.canSignIn(emailField.text, codeField.text, form.dialog.account.busy)
            onClicked: form.dialog.signIn()
        }
    }

    // Service texts: shown as plain text, never as markup.
    Text {
        objectName: "accountNotice"
        Layout.fillWidth: true
        visible: text.length > 0
        text: form.dialog.account.notice
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Tone.color("#efb0a9")
        font.pixelSize: Tone.px(11)
    }

    AccountDialogButton {
        objectName: "accountCancelLogin"
        Layout.alignment: Qt.AlignRight
        text: qsTr("取消")
        onClicked: form.dialog.close()
    }
}
