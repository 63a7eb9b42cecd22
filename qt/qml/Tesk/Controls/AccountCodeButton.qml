import QtQuick
import Tesk

// Asks for an e-mail code; during the account's cooldown it counts the seconds down instead.
// The cooldown is the account's, so both dialogs count together.
AccountDialogButton {
    property QtObject account: Program.editor.account

    text: account.cooldown > 0 ? qsTr("%1 秒后重试").arg(account.cooldown) : qsTr("获取验证码")
}
