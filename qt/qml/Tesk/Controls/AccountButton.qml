import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tesk
import "AccountRules.js" as AccountRules

// The account's place in a title bar: signed out a "登录" button that opens the sign-in
// dialog, signed in a badge with the user's initial whose menu opens on a click or when the
// pointer rests on it.
Button {
    id: button

    required property var targetWindow
    property QtObject account: Program.editor.account
    readonly property bool signedIn: account.loggedIn
    readonly property string displayName: AccountRules.displayName(account.user)

    readonly property alias loginDialog: loginDialog
    readonly property alias centerDialog: centerDialog
    readonly property alias menu: accountMenu
    readonly property alias openTimer: openTimer
    readonly property alias closeTimer: closeTimer
    readonly property bool menuHovered: menuHover.hovered

    // A click opened the open menu: the next click closes it. A menu the resting pointer opened
    // stays open on the click that usually follows, so hover and click never cancel each other.
    property bool menuClicked: false

    function showMenu() {
        if (!accountMenu.visible)
            accountMenu.toggleFrom(button, button.width - accountMenu.width, button.height)
    }

    // Signed out, wide enough for its label in every language.
    implicitWidth: signedIn ? 28 : Math.max(targetWindow.width < 600 ? 44 : 54, contentItem.implicitWidth + 12)
    implicitHeight: 28
    Layout.preferredWidth: implicitWidth
    Layout.preferredHeight: implicitHeight
    Layout.alignment: Qt.AlignVCenter
    padding: 0
    hoverEnabled: true
    focusPolicy: Qt.NoFocus
    text: signedIn ? AccountRules.badgeInitial(displayName) : qsTr("登录")
    font.pixelSize: signedIn ? Tone.px(14) : Tone.px(11)
    font.bold: signedIn

    contentItem: Text {
        text: button.text
        textFormat: Text.PlainText
        font: button.font
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: button.signedIn ? Tone.color("#c2f5df") : Tone.text
    }

    background: Rectangle {
        radius: button.signedIn ? button.height / 2 : 6
        color: button.signedIn ? Tone.color("#315b4b")
                               : button.down ? Tone.controlPressed
                                             : button.hovered ? Tone.controlRaised : Tone.control
        border.color: button.signedIn ? Tone.color("#6b9e88") : Tone.sidebarLine
    }

    onClicked: {
        openTimer.stop()
        closeTimer.stop()
        if (!signedIn) {
            loginDialog.open()
        } else if (accountMenu.visible && button.menuClicked) {
            accountMenu.close()
        } else {
            showMenu()
            button.menuClicked = true
        }
    }

    onHoveredChanged: {
        if (hovered && signedIn) {
            closeTimer.stop()
            if (!accountMenu.visible)
                openTimer.restart()
        } else {
            openTimer.stop()
            closeTimer.restart()
        }
    }

    Timer {
        id: openTimer
        interval: 120
        onTriggered: {
            if (button.signedIn && button.hovered && !accountMenu.visible) {
                button.account.refresh()
                button.showMenu()
            }
        }
    }

    Timer {
        id: closeTimer
        interval: 250
        onTriggered: {
            if (!button.hovered && !menuHover.hovered)
                accountMenu.close()
        }
    }

    Connections {
        target: button.account
        // Only the shown window answers, so one sign-in dialog opens.
        function onLoginRequested() {
            if (button.targetWindow.visible)
                loginDialog.open()
        }
        function onChanged() {
            if (!button.account.loggedIn)
                accountMenu.close()
        }
    }

    DarkMenu {
        id: accountMenu

        objectName: "accountMenu"
        width: 270
        onClosed: button.menuClicked = false

        Item {
            objectName: "accountMenuHeader"
            implicitWidth: accountMenu.width - 12
            // Without an ID the block holds the name alone, not an empty line under it.
            implicitHeight: menuTeskId.visible ? 88 : headerColumn.implicitHeight + 18
            width: implicitWidth
            height: implicitHeight

            HoverHandler {
                id: menuHover
                // The whole menu counts: its header block and its entries.
                parent: accountMenu.contentItem
                onHoveredChanged: {
                    if (hovered)
                        closeTimer.stop()
                    else
                        closeTimer.restart()
                }
            }

            Column {
                id: headerColumn
                anchors.fill: parent
                anchors.margins: 9
                spacing: 5

                Text {
                    objectName: "accountMenuName"
                    width: parent.width
                    text: button.displayName
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Tone.text
                    font.pixelSize: Tone.px(12)
                }

                Text {
                    id: menuTeskId
                    objectName: "accountMenuTeskId"
                    visible: text.length > 0
                    width: parent.width
                    text: typeof button.account.user.teskId === "string" ? button.account.user.teskId : ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Tone.color("#9eafa9")
                    font.pixelSize: Tone.px(11)
                }
            }
        }

        Rectangle {
            implicitWidth: accountMenu.width - 12
            implicitHeight: 1
            color: Tone.color("#45515d")
        }

        DarkMenuItem {
            objectName: "openAccountCenter"
            text: qsTr("用户中心")
            onTriggered: centerDialog.open()
        }

        DarkMenuItem {
            objectName: "logoutAccount"
            text: qsTr("退出账户")
            onTriggered: button.account.logout()
        }
    }

    AccountDialog {
        id: loginDialog
        targetWindow: button.targetWindow
        account: button.account
    }

    AccountCenterDialog {
        id: centerDialog
        targetWindow: button.targetWindow
        account: button.account
    }
}
