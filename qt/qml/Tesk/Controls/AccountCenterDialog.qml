import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tesk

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
        var field = (body.item as AccountCenterBody).teskIdField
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
        var form = body.item as AccountCenterBody
        form.nicknameField.reload()
        form.teskIdField.reload()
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
    FileLoader {
        id: body
        anchors.fill: parent
        active: dialog.made
        page: Qt.resolvedUrl("AccountCenterBody.qml")
        pageProperties: ({ dialog: dialog })
    }
}
