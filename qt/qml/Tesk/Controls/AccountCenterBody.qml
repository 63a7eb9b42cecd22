pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tesk
import "AccountRules.js" as AccountRules

// The user centre's body: the nickname, the TESK ID and one section per kind of bound identity.
ScrollView {
    id: scroller

    required property AccountCenterDialog dialog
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
            expanded: scroller.dialog.nicknameExpanded
            onHeaderClicked: scroller.dialog.nicknameExpanded = !scroller.dialog.nicknameExpanded

            AccountUserField {
                id: nicknameField
                objectName: "accountNickname"
                account: scroller.dialog.account
                recordValue: scroller.dialog.user.name
                maximumLength: 80
            }

            AccountDialogButton {
                objectName: "saveNickname"
                centreLook: true
                text: qsTr("保存昵称")
                enabled: AccountRules.canSaveNickname(nicknameField.text, scroller.dialog.account.busy)
                onClicked: {
                    scroller.dialog.noticeSection = "name"
                    scroller.dialog.account.updateProfile("name", nicknameField.text)
                }
            }

            AccountNotice {
                objectName: "nicknameNotice"
                dialog: scroller.dialog
                section: "name"
            }
        }

        FoldPanel {
            objectName: "teskIdSection"
            title: qsTr("TESK ID")
            expanded: scroller.dialog.teskIdExpanded
            onHeaderClicked: scroller.dialog.teskIdExpanded = !scroller.dialog.teskIdExpanded

            RowLayout {
                Layout.fillWidth: true
                spacing: 8

                AccountUserField {
                    id: teskIdField
                    objectName: "centerTeskId"
                    account: scroller.dialog.account
                    recordValue: scroller.dialog.user.teskId
                    maximumLength: 20
                }

                AccountDialogButton {
                    objectName: "copyTeskId"
                    centreLook: true
                    text: qsTr("复制 ID")
                    onClicked: scroller.dialog.copyTeskId()
                }
            }

            Text {
                Layout.fillWidth: true
                text: qsTr("6–20 位字母、数字或下划线，字母开头；每 365 天可修改一次。")
                wrapMode: Text.Wrap
                color: Tone.settingLabel
                font.pixelSize: Tone.px(11)
            }

            Text {
                objectName: "nextTeskIdChange"
                Layout.fillWidth: true
                visible: AccountRules.idChangeRefused(scroller.dialog.user)
                text: qsTr("下次可修改：%1").arg(AccountRules.idChangeDate(scroller.dialog.user)
                                                 .toLocaleString(Qt.locale(Program.i18n.language), Locale.ShortFormat))
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Tone.settingLabel
                font.pixelSize: Tone.px(11)
            }

            AccountDialogButton {
                objectName: "saveTeskId"
                centreLook: true
                text: qsTr("保存 TESK ID")
                enabled: AccountRules.canSaveTeskId(scroller.dialog.user, scroller.dialog.account.busy)
                onClicked: {
                    scroller.dialog.noticeSection = "teskId"
                    scroller.dialog.account.updateProfile("teskId", teskIdField.text)
                }
            }

            AccountNotice {
                objectName: "teskIdNotice"
                dialog: scroller.dialog
                section: "teskId"
            }
        }

        // By index, so a change of language retitles the sections instead of making them anew.
        Repeater {
            model: scroller.dialog.bindingKinds.length

            FoldPanel {
                id: section

                required property int index
                readonly property var modelData: scroller.dialog.bindingKinds[index]

                objectName: "bindingSection-" + modelData.key
                title: modelData.title
                actionText: qsTr("更换绑定")
                expanded: scroller.dialog.bindingExpanded[modelData.key] === true
                onHeaderClicked: scroller.dialog.toggleBinding(modelData.key)
                onActionClicked: scroller.dialog.toggleBinding(modelData.key)

                Text {
                    objectName: "bindingValue-" + section.modelData.key
                    Layout.fillWidth: true
                    text: scroller.dialog.bindingText(section.modelData.key)
                    textFormat: Text.PlainText
                    elide: Text.ElideMiddle
                    color: Tone.text
                    font.pixelSize: Tone.px(12)
                }

                FileLoader {
                    Layout.fillWidth: true
                    active: section.modelData.key === "email"
                    visible: active
                    page: Qt.resolvedUrl("AccountEmailBinding.qml")
                    pageProperties: ({ dialog: scroller.dialog })
                }

                // Only the sections not open yet say so.
                Repeater {
                    model: section.modelData.key === "email" ? 0 : 1

                    Text {
                        text: qsTr("暂未开放")
                        color: Tone.accountNote
                        font.pixelSize: Tone.px(11)
                    }
                }
            }
        }

    }
}
