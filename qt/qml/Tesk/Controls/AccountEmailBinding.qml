import QtQuick
import QtQuick.Layouts
import Tesk
import "AccountRules.js" as AccountRules

// The user centre's e-mail binding: the new address, its code and the request for it.
ColumnLayout {
    id: binding

    required property AccountCenterDialog dialog

    spacing: 8

    AccountField {
        id: bindingEmail
        objectName: "centerBindingEmail"
        account: binding.dialog.account
        centreLook: true
        placeholderText: qsTr("请输入需要绑定的邮箱")
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 8

        AccountField {
            id: bindingCode
            objectName: "centerBindingCode"
            account: binding.dialog.account
            centreLook: true
            placeholderText: qsTr("6 位验证码")
            maximumLength: AccountRules.codeLength
        }

        AccountCodeButton {
            objectName: "centerBindingRequestCode"
            account: binding.dialog.account
            centreLook: true
            enabled: AccountRules.canRequestBindingCode(binding.dialog.account.cooldown, binding.dialog.account.busy)
            onClicked: {
                binding.dialog.noticeSection = "email"
                binding.dialog.account.requestBindingEmail(bindingEmail.text)
            }
        }
    }

    AccountDialogButton {
        objectName: "confirmBindingEmail"
        centreLook: true
        text: qsTr("确认绑定邮箱")
        enabled: AccountRules.canConfirmBinding(bindingCode.text, binding.dialog.account.busy)
        onClicked: {
            binding.dialog.noticeSection = "email"
            binding.dialog.account.verifyBindingEmail(bindingEmail.text, bindingCode.text)
        }
    }

    AccountNotice {
        objectName: "accountCenterNotice"
        dialog: binding.dialog
        section: "email"
    }
}
