import QtQuick
import QtQuick.Controls
import QtTest
import Tesk
import "Find.js" as Find
import "qrc:/qt/qml/Tesk/Controls/AccountRules.js" as AccountRules

Item {
    id: root
    width: 1200
    height: 800

    // Stand-ins for the two top-level windows: only the shown one answers sign-in requests.
    QtObject {
        id: shownWindow
        property real width: 1200
        property real height: 800
        property bool visible: true
    }

    QtObject {
        id: hiddenWindow
        property real width: 1200
        property real height: 800
        property bool visible: false
    }

    QtObject {
        id: narrowWindow
        property real width: 580
        property real height: 500
        property bool visible: false
    }

    AccountButton {
        id: button
        x: 900
        y: 10
        targetWindow: shownWindow
    }

    AccountButton {
        id: hiddenButton
        x: 400
        y: 10
        targetWindow: hiddenWindow
    }

    AccountButton {
        id: narrowButton
        x: 200
        y: 10
        targetWindow: narrowWindow
    }

    TestCase {
        name: "AccountRules"

        function test_codeRequest_data() {
            return [
                { tag: "an address", email: "ada@example.com", cooldown: 0, busy: false, enabled: true },
                { tag: "the at sign second", email: "a@b", cooldown: 0, busy: false, enabled: true },
                { tag: "starting with the at sign", email: "@example.com", cooldown: 0, busy: false, enabled: false },
                { tag: "no at sign", email: "ada.example.com", cooldown: 0, busy: false, enabled: false },
                { tag: "empty", email: "", cooldown: 0, busy: false, enabled: false },
                { tag: "cooldown above 0", email: "ada@example.com", cooldown: 1, busy: false, enabled: false },
                { tag: "busy", email: "ada@example.com", cooldown: 0, busy: true, enabled: false },
            ]
        }

        function test_codeRequest(data) {
            compare(AccountRules.canRequestCode(data.email, data.cooldown, data.busy), data.enabled)
        }

        function test_signIn_data() {
            return [
                { tag: "address and 6 digits", email: "ada@example.com", code: "123456", busy: false, enabled: true },
                { tag: "a 5-digit code", email: "ada@example.com", code: "12345", busy: false, enabled: false },
                { tag: "7 digits", email: "ada@example.com", code: "1234567", busy: false, enabled: false },
                { tag: "a letter in the code", email: "ada@example.com", code: "12a456", busy: false, enabled: false },
                { tag: "starting with the at sign", email: "@example.com", code: "123456", busy: false, enabled: false },
                { tag: "busy", email: "ada@example.com", code: "123456", busy: true, enabled: false },
            ]
        }

        function test_signIn(data) {
            compare(AccountRules.canSignIn(data.email, data.code, data.busy), data.enabled)
        }

        function test_badgeInitial_data() {
            return [
                { tag: "lower-case first letter", user: { name: "ada", email: "x@example.com" }, initial: "A" },
                { tag: "no name: the e-mail", user: { email: "bob@example.com" }, initial: "B" },
                { tag: "a blank name counts as none", user: { name: "  ", email: "cy@example.com" }, initial: "C" },
                { tag: "no name and no e-mail", user: {}, initial: "T" },
                { tag: "no record", user: undefined, initial: "T" },
                { tag: "accented letter", user: { name: "émile" }, initial: "É" },
                { tag: "Chinese name", user: { name: "张三" }, initial: "张" },
                { tag: "a character beyond the basic plane stays whole", user: { name: "😀ok" }, initial: "😀" },
            ]
        }

        function test_badgeInitial(data) {
            compare(AccountRules.badgeInitial(AccountRules.displayName(data.user)), data.initial)
        }

        function test_centreRules_data() {
            return [
                { tag: "nickname with a letter", rule: "nickname", text: " a ", busy: false, enabled: true },
                { tag: "nickname of spaces", rule: "nickname", text: "   ", busy: false, enabled: false },
                { tag: "nickname while busy", rule: "nickname", text: "Ada", busy: true, enabled: false },
                { tag: "ID change refused", rule: "teskId", user: { canChangeId: false }, busy: false, enabled: false },
                { tag: "ID change flag missing", rule: "teskId", user: {}, busy: false, enabled: true },
                { tag: "ID change allowed", rule: "teskId", user: { canChangeId: true }, busy: false, enabled: true },
                { tag: "ID while busy", rule: "teskId", user: {}, busy: true, enabled: false },
                { tag: "binding code of 6", rule: "binding", text: "12ab56", busy: false, enabled: true },
                { tag: "binding code of 5", rule: "binding", text: "12345", busy: false, enabled: false },
                { tag: "binding code while busy", rule: "binding", text: "123456", busy: true, enabled: false },
            ]
        }

        function test_centreRules(data) {
            var enabled = data.rule === "nickname" ? AccountRules.canSaveNickname(data.text, data.busy)
                : data.rule === "teskId" ? AccountRules.canSaveTeskId(data.user, data.busy)
                : AccountRules.canConfirmBinding(data.text, data.busy)
            compare(enabled, data.enabled)
        }
    }

    TestCase {
        name: "AccountButton"
        when: windowShown

        function init() {
            editor.reset()
        }

        function cleanup() {
            for (var shown of [button, hiddenButton, narrowButton]) {
                shown.menu.close()
                shown.loginDialog.close()
                shown.centerDialog.close()
                tryCompare(shown.loginDialog, "visible", false)
                tryCompare(shown.centerDialog, "visible", false)
                tryCompare(shown.menu, "visible", false)
            }
            pointAt(root, 20, 700)
            editor.account.loggedIn = false
            editor.account.user = {}
            editor.account.changed()
        }

        // Moves the pointer as a person would: the items see the move, the hover guard the cursor.
        function pointAt(item, x, y) {
            testCursor.moveTo(item.mapToGlobal(x, y))
            mouseMove(item, x, y)
        }

        function signIn(user) {
            editor.account.user = user
            editor.account.loggedIn = true
            editor.account.changed()
        }

        function openDialog(dialog) {
            dialog.open()
            tryCompare(dialog, "opened", true)
        }

        function test_signedOutAndSignedInLooks() {
            compare(button.text, "登录")
            compare(button.width, 54)
            compare(button.height, 28)
            compare(narrowButton.width, 44, "a window narrower than 600")
            signIn({ name: "ada", email: "ada@example.com" })
            compare(button.text, "A")
            compare(button.width, 28)
            compare(button.background.radius, 14)
            verify(button.font.bold)
            editor.account.loggedIn = false
            editor.account.changed()
            compare(button.text, "登录")
        }

        function test_clickSignedOutOpensTheSignIn() {
            mouseClick(button)
            tryCompare(button.loginDialog, "opened", true)
            verify(!button.menu.visible)
        }

        function test_clickSignedInTogglesTheMenuWithItsHeader() {
            signIn({ name: "Ada Lovelace", teskId: "ada_1815" })
            mouseClick(button)
            tryCompare(button.menu, "opened", true)
            compare(button.menu.width, 270)
            compare(Find.child(button.menu, "accountMenuName").text, "Ada Lovelace")
            compare(Find.child(button.menu, "accountMenuTeskId").text, "ada_1815")
            compare(Find.child(button.menu, "accountMenuName").textFormat, Text.PlainText)
            verify(!button.openTimer.running && !button.closeTimer.running, "a click stops both timers")
            mouseClick(button)
            tryCompare(button.menu, "visible", false)
        }

        function test_aClickAfterTheRestingPointerOpenedTheMenuKeepsItOpen() {
            signIn({ name: "Ada" })
            pointAt(button, 14, 14)
            tryCompare(button.menu, "opened", true)
            mouseClick(button, 14, 14)
            wait(50)
            verify(button.menu.visible, "the click that follows a hover does not close what the hover opened")
            mouseClick(button, 14, 14)
            tryCompare(button.menu, "visible", false)
            mouseClick(button, 14, 14)
            tryCompare(button.menu, "opened", true)
            verify(!button.openTimer.running, "a click that opened the menu leaves no opening pending")
        }

        function test_aUserWithoutAnIdHasNoEmptyLineInTheMenu() {
            signIn({ name: "Ada" })
            button.showMenu()
            tryCompare(button.menu, "opened", true)
            var header = Find.child(button.menu, "accountMenuHeader")
            verify(!Find.child(button.menu, "accountMenuTeskId").visible)
            verify(header.height < 40, "the header holds only the name: " + header.height)
            button.menu.close()
            tryCompare(button.menu, "visible", false)
            signIn({ name: "Ada", teskId: "ada_1815" })
            button.showMenu()
            tryCompare(button.menu, "opened", true)
            compare(header.height, 88)
        }

        function test_menuEntries() {
            signIn({ name: "Ada" })
            button.showMenu()
            tryCompare(button.menu, "opened", true)
            mouseClick(Find.child(button.menu, "openAccountCenter"))
            tryCompare(button.centerDialog, "opened", true)
            tryCompare(button.menu, "visible", false)
            button.centerDialog.close()
            tryCompare(button.centerDialog, "visible", false)
            button.showMenu()
            tryCompare(button.menu, "opened", true)
            mouseClick(Find.child(button.menu, "logoutAccount"))
            compare(editor.callsOf("account.logout").length, 1)
        }

        function test_briefHoverOpensNothing() {
            signIn({ name: "Ada" })
            pointAt(button, 14, 14)
            verify(button.hovered)
            verify(button.openTimer.running)
            pointAt(root, 20, 700)
            verify(!button.openTimer.running, "leaving stops the opening timer")
            tryCompare(button.closeTimer, "running", false)
            verify(!button.menu.visible)
            compare(editor.callsOf("account.refresh").length, 0)
        }

        function test_restingHoverRefreshesAndOpens() {
            signIn({ name: "Ada" })
            pointAt(button, 14, 14)
            tryCompare(button.menu, "opened", true)
            compare(editor.callsOf("account.refresh").length, 1)
        }

        function test_hoverSignedOutOpensNothing() {
            pointAt(button, 14, 14)
            verify(!button.openTimer.running)
            tryCompare(button.closeTimer, "running", false)
            verify(!button.menu.visible && !button.loginDialog.visible)
        }

        function test_leavingBadgeAndMenuCloses() {
            signIn({ name: "Ada" })
            pointAt(button, 14, 14)
            tryCompare(button.menu, "opened", true)
            pointAt(root, 20, 700)
            tryCompare(button.menu, "visible", false)
        }

        function test_movingIntoTheMenuKeepsItOpen() {
            signIn({ name: "Ada" })
            pointAt(button, 14, 14)
            tryCompare(button.menu, "opened", true)
            pointAt(button.menu.contentItem, 40, 20)
            tryVerify(function() { return button.menuHovered })
            tryCompare(button.closeTimer, "running", false)
            // Long enough for the closing timer and several hover-guard ticks.
            wait(400)
            verify(button.menu.visible)
            pointAt(root, 20, 700)
            tryCompare(button.menu, "visible", false)
        }

        function test_signingOutClosesTheMenu() {
            signIn({ name: "Ada" })
            button.showMenu()
            tryCompare(button.menu, "opened", true)
            editor.account.loggedIn = false
            editor.account.user = {}
            editor.account.changed()
            tryCompare(button.menu, "visible", false)
            compare(button.text, "登录")
        }

        function test_loginRequestOpensOnlyTheShownWindowsDialog() {
            editor.account.loginRequested()
            tryCompare(button.loginDialog, "opened", true)
            verify(!hiddenButton.loginDialog.visible)
            verify(!narrowButton.loginDialog.visible)
        }
    }

    TestCase {
        name: "AccountDialog"
        when: windowShown

        readonly property var dialog: button.loginDialog

        function init() {
            editor.reset()
            // The form is made at the dialog's first opening.
            if (dialog.emailField)
                dialog.emailField.text = ""
        }

        function cleanup() {
            dialog.close()
            tryCompare(dialog, "visible", false)
            editor.account.loggedIn = false
            editor.account.changed()
        }

        function named(name) {
            return Find.child(dialog, name)
        }

        function openDialog() {
            dialog.open()
            tryCompare(dialog, "opened", true)
        }

        function typeInto(field, text) {
            field.forceActiveFocus()
            for (var i = 0; i < text.length; ++i)
                keyClick(text[i])
        }

        function test_layout() {
            openDialog()
            compare(dialog.objectName, "accountLoginDialog")
            compare(dialog.title, "登录 TESK")
            compare(dialog.width, 440)
            compare(dialog.footer.height, 0)
            compare(named("accountCodeInput").maximumLength, 6)
            compare(named("accountEmailInput").maximumLength, 254)
            compare(named("accountSubmitLogin").width, named("accountEmailInput").width)
            verify(!named("accountNotice").visible, "no notice")
        }

        function test_onlyDigitsReachTheCode() {
            openDialog()
            typeInto(named("accountCodeInput"), "1a2b34x5")
            compare(named("accountCodeInput").text, "12345")
            typeInto(named("accountCodeInput"), "67")
            compare(named("accountCodeInput").text, "123456", "at most six")
        }

        function test_signInButtonFollowsTheRules() {
            openDialog()
            var submit = named("accountSubmitLogin")
            typeInto(named("accountEmailInput"), "ada@example.com")
            typeInto(named("accountCodeInput"), "12345")
            verify(!submit.enabled, "a 5-digit code")
            typeInto(named("accountCodeInput"), "6")
            verify(submit.enabled)
            compare(submit.text, "登录")
            editor.account.busy = true
            verify(!submit.enabled)
            compare(submit.text, "处理中…")
            verify(!named("accountEmailInput").enabled && !named("accountCodeInput").enabled)
            editor.account.busy = false
            named("accountEmailInput").text = "@example.com"
            verify(!submit.enabled, "an address starting with the at sign")
            verify(!named("accountRequestCode").enabled)
        }

        function test_codeButtonDuringACooldown_data() {
            return [
                { tag: "no cooldown", cooldown: 0, text: "获取验证码", enabled: true },
                { tag: "60 seconds", cooldown: 60, text: "60 秒后重试", enabled: false },
                { tag: "59 seconds", cooldown: 59, text: "59 秒后重试", enabled: false },
                { tag: "last second", cooldown: 1, text: "1 秒后重试", enabled: false },
            ]
        }

        // The cooldown is the account's: the user centre's code button counts with this one.
        function test_codeButtonDuringACooldown(data) {
            openDialog()
            named("accountEmailInput").text = "ada@example.com"
            editor.account.cooldown = data.cooldown
            compare(named("accountRequestCode").text, data.text)
            compare(named("accountRequestCode").enabled, data.enabled)
            dialog.close()
            tryCompare(dialog, "visible", false)
            editor.account.loggedIn = true
            var centre = button.centerDialog
            centre.open()
            tryCompare(centre, "opened", true)
            var bindingButton = Find.child(centre, "centerBindingRequestCode")
            compare(bindingButton.text, data.text)
            compare(bindingButton.enabled, data.enabled)
            centre.close()
            tryCompare(centre, "visible", false)
        }

        function test_clicksAndEnterCallTheAccount() {
            openDialog()
            typeInto(named("accountEmailInput"), "ada@example.com")
            keyClick(Qt.Key_Return)
            compare(editor.callsOf("account.requestCode").length, 1)
            compare(editor.callsOf("account.requestCode")[0].args, ["ada@example.com"])
            editor.account.cooldown = 30
            keyClick(Qt.Key_Enter)
            compare(editor.callsOf("account.requestCode").length, 1, "no Enter request during a cooldown")
            editor.account.cooldown = 0
            mouseClick(named("accountRequestCode"))
            compare(editor.callsOf("account.requestCode").length, 2)

            typeInto(named("accountCodeInput"), "12345")
            keyClick(Qt.Key_Return)
            compare(editor.callsOf("account.login").length, 0, "Enter waits for six digits")
            typeInto(named("accountCodeInput"), "6")
            keyClick(Qt.Key_Return)
            compare(editor.callsOf("account.login").length, 1)
            mouseClick(named("accountSubmitLogin"))
            compare(editor.callsOf("account.login").length, 2)
            compare(editor.callsOf("account.login")[1].args, ["ada@example.com", "123456"])
        }

        function test_noticeIsPlainText() {
            openDialog()
            editor.account.notice = "<b>请先获取该邮箱的验证码</b>"
            editor.account.changed()
            var notice = named("accountNotice")
            verify(notice.visible)
            compare(notice.textFormat, Text.PlainText)
            compare(notice.text, "<b>请先获取该邮箱的验证码</b>")
        }

        function test_signingInClosesAndClearsTheCode() {
            openDialog()
            typeInto(named("accountEmailInput"), "ada@example.com")
            typeInto(named("accountCodeInput"), "123456")
            mouseClick(named("accountSubmitLogin"))
            editor.account.user = { name: "Ada" }
            editor.account.loggedIn = true
            editor.account.changed()
            tryCompare(dialog, "visible", false)
            compare(named("accountCodeInput").text, "")
            compare(named("accountEmailInput").text, "ada@example.com", "the address stays")
        }

        function test_cancelClearsTheCode() {
            openDialog()
            typeInto(named("accountCodeInput"), "1234")
            mouseClick(named("accountCancelLogin"))
            tryCompare(dialog, "visible", false)
            compare(named("accountCodeInput").text, "")
        }
    }

    TestCase {
        name: "AccountCenterDialog"
        when: windowShown

        readonly property var dialog: button.centerDialog

        function init() {
            editor.reset()
            editor.account.loggedIn = true
        }

        function cleanup() {
            dialog.close()
            tryCompare(dialog, "visible", false)
            dialog.nicknameExpanded = true
            dialog.teskIdExpanded = false
            dialog.bindingExpanded = {}
            editor.account.loggedIn = false
            editor.account.user = {}
            editor.account.changed()
        }

        function named(name) {
            return Find.child(dialog, name)
        }

        // Scrolls the centre as a person would, so the item is on screen to be clicked.
        function reveal(item) {
            var view = named("accountCenterScroll").contentItem
            waitForRendering(view)
            var top = item.mapToItem(view.contentItem, 0, 0).y
            view.contentY = Math.max(0, Math.min(top - 20, view.contentHeight - view.height))
            waitForRendering(view)
            return item
        }

        function openWith(user) {
            editor.account.user = user
            editor.account.changed()
            dialog.open()
            tryCompare(dialog, "opened", true)
        }

        function test_openingRefreshesAndSignOutCloses() {
            openWith({ name: "Ada" })
            compare(editor.callsOf("account.refresh").length, 1)
            compare(dialog.width, 530)
            compare(dialog.height, 670)
            editor.account.loggedIn = false
            editor.account.changed()
            tryCompare(dialog, "visible", false)
        }

        function test_idChangeRule_data() {
            return [
                { tag: "change refused", user: { teskId: "ada_1815", canChangeId: false, idChangeAvailableAt: 1800000000 },
                  enabled: false, dateShown: true },
                { tag: "flag missing", user: { teskId: "ada_1815" }, enabled: true, dateShown: false },
                { tag: "change allowed", user: { teskId: "ada_1815", canChangeId: true }, enabled: true, dateShown: false },
            ]
        }

        function test_idChangeRule(data) {
            openWith(data.user)
            dialog.teskIdExpanded = true
            compare(named("saveTeskId").enabled, data.enabled)
            var line = named("nextTeskIdChange")
            compare(line.visible, data.dateShown)
            if (data.dateShown) {
                var shown = new Date(1800000000 * 1000).toLocaleString(Qt.locale(i18n.language), Locale.ShortFormat)
                compare(line.text, "下次可修改：" + shown)
            }
            compare(named("centerTeskId").text, "ada_1815")
        }

        function test_savesCallTheAccount() {
            openWith({ name: "Ada", teskId: "ada_1815" })
            var nickname = named("accountNickname")
            compare(nickname.text, "Ada")
            compare(nickname.maximumLength, 80)
            compare(named("centerTeskId").maximumLength, 20)
            nickname.text = "   "
            verify(!named("saveNickname").enabled)
            nickname.text = "Ada L"
            mouseClick(named("saveNickname"))
            compare(editor.callsOf("account.updateProfile")[0].args, ["name", "Ada L"])
            dialog.teskIdExpanded = true
            mouseClick(reveal(named("saveTeskId")))
            compare(editor.callsOf("account.updateProfile")[1].args, ["teskId", "ada_1815"])
        }

        function test_fieldsFollowTheRecordUntilTyped() {
            openWith({ name: "Ada" })
            var nickname = named("accountNickname")
            editor.account.user = { name: "Ada 2" }
            editor.account.changed()
            compare(nickname.text, "Ada 2")
            nickname.forceActiveFocus()
            nickname.cursorPosition = nickname.text.length
            keyClick("x")
            compare(nickname.text, "Ada 2x")
            editor.account.user = { name: "Ada 3" }
            editor.account.changed()
            compare(nickname.text, "Ada 2x", "typed text stays")
            dialog.close()
            tryCompare(dialog, "visible", false)
            dialog.open()
            tryCompare(dialog, "opened", true)
            compare(nickname.text, "Ada 3", "a new opening starts from the record")
            editor.account.user = { name: "Ada 4" }
            editor.account.changed()
            compare(nickname.text, "Ada 4")
        }

        function test_bindingSections() {
            openWith({ name: "Ada", bindings: { email: "ada@example.com" } })
            var keys = ["email", "phone", "wechat", "weibo", "qq"]
            var titles = ["邮箱", "手机", "微信", "微博", "QQ"]
            var sections = Find.byPrefix(dialog.contentItem, "bindingSection-").filter(function(object) {
                return object.title !== undefined
            })
            compare(sections.map(function(section) { return section.objectName }),
                    keys.map(function(key) { return "bindingSection-" + key }))
            compare(sections.map(function(section) { return section.title }), titles)
            for (var i = 0; i < sections.length; ++i) {
                verify(!sections[i].expanded, keys[i] + " starts collapsed")
                compare(sections[i].actionText, "更换绑定")
            }
            compare(named("bindingValue-email").text, "ada@example.com")
            compare(named("bindingValue-phone").text, "未绑定")
            compare(named("bindingValue-phone").textFormat, Text.PlainText)
            verify(Find.children(sections[1], function(object) { return object.text === "暂未开放" }).length === 1)
            verify(Find.children(sections[0], function(object) { return object.text === "暂未开放" }).length === 0)

            mouseClick(reveal(Find.child(sections[1], "bindingSection-phoneHeader")), 20, 10)
            verify(sections[1].expanded)
            mouseClick(Find.child(sections[1], "bindingSection-phoneHeader"), 20, 10)
            verify(!sections[1].expanded)
        }

        function test_emailBinding() {
            openWith({ name: "Ada" })
            dialog.toggleBinding("email")
            var email = named("centerBindingEmail")
            var code = named("centerBindingCode")
            var confirm = named("confirmBindingEmail")
            email.text = "new@example.com"
            mouseClick(reveal(named("centerBindingRequestCode")))
            compare(editor.callsOf("account.requestBindingEmail")[0].args, ["new@example.com"])
            code.text = "12345"
            verify(!confirm.enabled)
            code.text = "123456"
            verify(confirm.enabled)
            mouseClick(reveal(confirm))
            compare(editor.callsOf("account.verifyBindingEmail")[0].args, ["new@example.com", "123456"])
        }

        function test_noticeIsPlainText() {
            openWith({ name: "Ada" })
            dialog.bindingExpanded = { email: true }
            var notice = named("accountCenterNotice")
            verify(!notice.visible)
            editor.account.notice = "<b>验证码已发送，600 秒内有效，请查看邮箱</b>"
            editor.account.changed()
            verify(!notice.visible, "a notice of no request made here is not shown")
            named("centerBindingEmail").text = "new@example.com"
            mouseClick(reveal(named("centerBindingRequestCode")))
            verify(notice.visible)
            compare(notice.textFormat, Text.PlainText)
        }

        function test_aRequestsAnswerShowsNextToItsFieldInItsColour() {
            openWith({ name: "Ada" })
            var nickname = named("nicknameNotice")
            var teskId = named("teskIdNotice")
            named("accountNickname").text = "Ada L"
            mouseClick(reveal(named("saveNickname")))
            compare(editor.callsOf("account.updateProfile")[0].args, ["name", "Ada L"])
            editor.account.notice = "账户操作失败，请稍后重试"
            editor.account.noticeSucceeded = false
            editor.account.changed()
            verify(nickname.visible, "the answer shows under the nickname")
            verify(!teskId.visible)
            var refused = String(nickname.color)
            editor.account.notice = "账户资料已更新"
            editor.account.noticeSucceeded = true
            editor.account.changed()
            verify(nickname.visible)
            verify(String(nickname.color) !== refused, "success and refusal differ in colour")
            dialog.close()
            tryCompare(dialog, "visible", false)
            openWith({ name: "Ada L" })
            verify(!nickname.visible, "a new opening starts without an old answer")
        }
    }
}
