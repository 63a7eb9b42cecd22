import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tesk
import "AccountRules.js" as AccountRules

// The user centre: nickname, TESK ID and the bound identities of the signed-in user. The
// record is read again on every opening; the service decides what it accepts.
DarkDialog {
    id: dialog

    required property var targetWindow
    property QtObject account: Program.editor.account
    readonly property var user: account.user || ({})

    // One section per kind of identity, in this order.
    readonly property var bindingKinds: [
        { key: "email", title: qsTr("邮箱") },
        { key: "phone", title: qsTr("手机") },
        { key: "wechat", title: qsTr("微信") },
        { key: "weibo", title: qsTr("微博") },
        { key: "qq", title: qsTr("QQ") }
    ]
    // The section whose request the account's notice answers: "name", "teskId" or "email".
    // Its notice shows next to that section's fields, and only after a request made here.
    property string noticeSection: ""
    property bool nicknameExpanded: true
    property bool teskIdExpanded: false
    property var bindingExpanded: ({})
    property bool made: false

    function bindingText(key) {
        var bindings = user.bindings || {}
        var shown = bindings[key]
        return typeof shown === "string" && shown.length > 0 ? shown : qsTr("未绑定")
    }

    function toggleBinding(key) {
        var expanded = Object.assign({}, bindingExpanded)
        expanded[key] = !expanded[key]
        bindingExpanded = expanded
    }

    function copyTeskId() {
        var field = body.item.teskIdField
        field.selectAll()
        field.copy()
        field.deselect()
    }

    objectName: "accountCenterDialog"
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    title: qsTr("用户中心")
    width: Math.min(530, targetWindow.width - 32)
    height: Math.min(670, targetWindow.height - 32)
    standardButtons: Dialog.Close

    // Each opening starts from the record, which the refresh then brings up to date.
    onAboutToShow: {
        noticeSection = ""
        made = true
        body.item.nicknameField.reload()
        body.item.teskIdField.reload()
        account.refresh()
    }

    Connections {
        target: dialog.account
        function onChanged() {
            if (dialog.visible && !dialog.account.loggedIn)
                dialog.close()
        }
    }

    // The body is made at the first opening: before that its texts would be laid out again at
    // every language switch for a dialog nobody has seen.
    Loader {
        id: body
        anchors.fill: parent
        active: dialog.made
        sourceComponent: ScrollView {
            id: scroller

            readonly property alias nicknameField: nicknameField
            readonly property alias teskIdField: teskIdField

            objectName: "accountCenterScroll"
            clip: true
            contentWidth: availableWidth

            ColumnLayout {
                width: scroller.availableWidth
                spacing: 12

                FoldPanel {
                    objectName: "nicknameSection"
                    title: qsTr("昵称")
                    expanded: dialog.nicknameExpanded
                    onHeaderClicked: dialog.nicknameExpanded = !dialog.nicknameExpanded

                    AccountUserField {
                        id: nicknameField
                        objectName: "accountNickname"
                        account: dialog.account
                        recordValue: dialog.user.name
                        maximumLength: 80
                    }

                    AccountDialogButton {
                        objectName: "saveNickname"
                        centreLook: true
                        text: qsTr("保存昵称")
                        enabled: AccountRules.canSaveNickname(nicknameField.text, dialog.account.busy)
                        onClicked: {
                            dialog.noticeSection = "name"
                            dialog.account.updateProfile("name", nicknameField.text)
                        }
                    }

                    SectionNotice {
                        objectName: "nicknameNotice"
                        section: "name"
                    }
                }

                FoldPanel {
                    objectName: "teskIdSection"
                    title: qsTr("TESK ID")
                    expanded: dialog.teskIdExpanded
                    onHeaderClicked: dialog.teskIdExpanded = !dialog.teskIdExpanded

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 8

                        AccountUserField {
                            id: teskIdField
                            objectName: "centerTeskId"
                            account: dialog.account
                            recordValue: dialog.user.teskId
                            maximumLength: 20
                        }

                        AccountDialogButton {
                            objectName: "copyTeskId"
                            centreLook: true
                            text: qsTr("复制 ID")
                            onClicked: dialog.copyTeskId()
                        }
                    }

                    Text {
                        Layout.fillWidth: true
                        text: qsTr("6–20 位字母、数字或下划线，字母开头；每 365 天可修改一次。")
                        wrapMode: Text.Wrap
                        color: Tone.color("#aebbc8")
                        font.pixelSize: Tone.px(11)
                    }

                    Text {
                        objectName: "nextTeskIdChange"
                        Layout.fillWidth: true
                        visible: AccountRules.idChangeRefused(dialog.user)
                        text: qsTr("下次可修改：%1").arg(AccountRules.idChangeDate(dialog.user)
                                                         .toLocaleString(Qt.locale(Program.i18n.language), Locale.ShortFormat))
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: Tone.color("#aebbc8")
                        font.pixelSize: Tone.px(11)
                    }

                    AccountDialogButton {
                        objectName: "saveTeskId"
                        centreLook: true
                        text: qsTr("保存 TESK ID")
                        enabled: AccountRules.canSaveTeskId(dialog.user, dialog.account.busy)
                        onClicked: {
                            dialog.noticeSection = "teskId"
                            dialog.account.updateProfile("teskId", teskIdField.text)
                        }
                    }

                    SectionNotice {
                        objectName: "teskIdNotice"
                        section: "teskId"
                    }
                }

                // By index, so a change of language retitles the sections instead of making them anew.
                Repeater {
                    model: dialog.bindingKinds.length

                    FoldPanel {
                        id: section

                        required property int index
                        readonly property var modelData: dialog.bindingKinds[index]

                        objectName: "bindingSection-" + modelData.key
                        title: modelData.title
                        actionText: qsTr("更换绑定")
                        expanded: dialog.bindingExpanded[modelData.key] === true
                        onHeaderClicked: dialog.toggleBinding(modelData.key)
                        onActionClicked: dialog.toggleBinding(modelData.key)

                        Text {
                            objectName: "bindingValue-" + section.modelData.key
                            Layout.fillWidth: true
                            text: dialog.bindingText(section.modelData.key)
                            textFormat: Text.PlainText
                            elide: Text.ElideMiddle
                            color: Tone.text
                            font.pixelSize: Tone.px(12)
                        }

                        Loader {
                            Layout.fillWidth: true
                            sourceComponent: section.modelData.key === "email" ? emailBinding : notOpen
                        }
                    }
                }

            }
        }
    }

    // Service texts: shown as plain text, never as markup; a success in green, a refusal in the
    // warning colour.
    component SectionNotice: Text {
        required property string section

        Layout.fillWidth: true
        visible: dialog.noticeSection === section && text.length > 0
        text: dialog.account.notice
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: dialog.account.noticeSucceeded ? Tone.color("#80bda4") : Tone.color("#e4bda4")
        font.pixelSize: Tone.px(11)
    }

    Component {
        id: emailBinding

        ColumnLayout {
            spacing: 8

            AccountField {
                id: bindingEmail
                objectName: "centerBindingEmail"
                account: dialog.account
                centreLook: true
                placeholderText: qsTr("请输入需要绑定的邮箱")
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 8

                AccountField {
                    id: bindingCode
                    objectName: "centerBindingCode"
                    account: dialog.account
                    centreLook: true
                    placeholderText: qsTr("6 位验证码")
                    maximumLength: AccountRules.codeLength
                }

                AccountCodeButton {
                    objectName: "centerBindingRequestCode"
                    account: dialog.account
                    centreLook: true
                    enabled: AccountRules.canRequestBindingCode(dialog.account.cooldown, dialog.account.busy)
                    onClicked: {
                        dialog.noticeSection = "email"
                        dialog.account.requestBindingEmail(bindingEmail.text)
                    }
                }
            }

            AccountDialogButton {
                objectName: "confirmBindingEmail"
                centreLook: true
                text: qsTr("确认绑定邮箱")
                enabled: AccountRules.canConfirmBinding(bindingCode.text, dialog.account.busy)
                onClicked: {
                    dialog.noticeSection = "email"
                    dialog.account.verifyBindingEmail(bindingEmail.text, bindingCode.text)
                }
            }

            SectionNotice {
                objectName: "accountCenterNotice"
                section: "email"
            }
        }
    }

    Component {
        id: notOpen

        Text {
            text: qsTr("暂未开放")
            color: Tone.color("#8b99a9")
            font.pixelSize: Tone.px(11)
        }
    }
}
