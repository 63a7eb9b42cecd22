import QtQuick
import QtQuick.Controls
import QtTest
import Tesk
import "Find.js" as Find
import "qrc:/qt/qml/Tesk/Windows/ProjectLayout.js" as ProjectLayout
import "qrc:/qt/qml/Tesk/Windows/WindowFonts.js" as WindowFonts

Item {
    id: root

    Component {
        id: projectWindowComponent
        ProjectWindow {}
    }

    TestCase {
        name: "ProjectLayout"

        function test_sizeRules_data() {
            return [
                { tag: "wide", width: 1180, height: 780, margin: 32, top: 72, spacing: 20, cardHeight: 180, cell: 254, hint: true },
                { tag: "narrow and low", width: 600, height: 600, margin: 20, top: 60, spacing: 12, cardHeight: 120, cell: 210, hint: false },
                { tag: "narrow, tall", width: 600, height: 780, margin: 20, top: 72, spacing: 20, cardHeight: 180, cell: 210, hint: false },
                { tag: "hint at 750", width: 750, height: 780, margin: 32, top: 72, spacing: 20, cardHeight: 180, cell: 254, hint: true },
                { tag: "no hint at 749", width: 749, height: 780, margin: 32, top: 72, spacing: 20, cardHeight: 180, cell: 254, hint: false },
            ]
        }

        function test_sizeRules(data) {
            compare(ProjectLayout.sideMargin(data.width), data.margin)
            compare(ProjectLayout.topMargin(data.height), data.top)
            compare(ProjectLayout.rowSpacing(data.height), data.spacing)
            compare(ProjectLayout.actionCardHeight(data.height), data.cardHeight)
            compare(ProjectLayout.cellHeight(data.width), data.cell)
            compare(ProjectLayout.showsHint(data.width), data.hint)
        }

        function test_gridColumns_data() {
            return [
                { tag: "1116 holds three", grid: 1116, columns: 3, cell: 372, card: 354 },
                { tag: "narrower than one column keeps one", grid: 200, columns: 1, cell: 200, card: 182 },
                { tag: "exactly two", grid: 560, columns: 2, cell: 280, card: 262 },
            ]
        }

        function test_gridColumns(data) {
            compare(ProjectLayout.columns(data.grid), data.columns)
            compare(ProjectLayout.cellWidth(data.grid), data.cell)
            compare(ProjectLayout.actionCardWidth(1180, 1116, data.grid), data.card)
        }

        function test_narrowActionCardsShareTheContent() {
            compare(ProjectLayout.actionCardWidth(600, 560, 560), 271)
        }

        function test_infoLine_data() {
            return [
                { tag: "moved file", row: { exists: false, modified: "2026/01/02 03:04", clipCount: 3 }, text: "moved" },
                { tag: "present", row: { exists: true, modified: "2026/01/02 03:04", clipCount: 3 }, text: "2026/01/02 03:04 · 3 clips" },
                { tag: "no clips", row: { exists: true, modified: "2026/01/02 03:04", clipCount: 0 }, text: "2026/01/02 03:04 · 0 clips" },
            ]
        }

        function test_infoLine(data) {
            compare(ProjectLayout.infoLine(data.row, "moved", function(count) { return count + " clips" }), data.text)
        }

        function test_fonts_data() {
            return [
                { tag: "Hindi everywhere", language: "hi", os: "linux", family: "Noto Sans Devanagari" },
                { tag: "Chinese off Windows", language: "zh", os: "linux", family: "sans-serif" },
                { tag: "Chinese on Windows", language: "zh", os: "windows", family: "Microsoft YaHei UI" },
                { tag: "Traditional Chinese on Windows", language: "zh-TW", os: "windows", family: "Microsoft JhengHei UI" },
                { tag: "others on Windows", language: "fr", os: "windows", family: "Segoe UI" },
            ]
        }

        function test_fonts(data) {
            compare(WindowFonts.family(data.language, data.os), data.family)
        }
    }

    TestCase {
        name: "ProjectWindow"
        when: windowShown

        property var window: null

        readonly property var rows: [
            { path: "/tmp/p/旅行/旅行.tesk", name: "旅行", thumbnail: "", duration: 83456, exists: true,
              modified: "2026/12/01 10:00", clipCount: 4 },
            { path: "/tmp/p/<b>粗</b>/x.tesk", name: "<b>粗</b>", thumbnail: "", duration: 6000000, exists: false,
              modified: "2026/11/01 09:00", clipCount: 0 }
        ]

        function init() {
            editor.reset()
            editor.editing = false
        }

        function cleanup() {
            if (window) {
                // Destroyed, not closed: a close while nothing is edited would end the program.
                window.destroy()
                window = null
                wait(0)
            }
            if (i18n.language !== "zh")
                i18n.language = "zh"
        }

        function openWindow(width, height) {
            window = projectWindowComponent.createObject(root, { width: width || 1180, height: height || 780 })
            window.show()
            tryCompare(window, "visible", true)
            waitForRendering(window.contentItem)
            return window
        }

        function named(name) {
            return Find.child(window.contentItem, name) || Find.child(window.contentItem.parent, name)
        }

        function test_registersItsCaptionAndRefreshesTheAccount() {
            openWindow()
            var caption = editor.callsOf("windowAppearance.setCaptionItems")
            compare(caption.length, 1)
            compare(caption[0].args[0], window)
            compare(caption[0].args[1].objectName, "projectTitleDragArea")
            compare(caption[0].args[2].objectName, "projectMaximizeButton")
            compare(caption[0].args[3].objectName, "projectMinimizeButton")
            compare(caption[0].args[4].objectName, "projectCloseButton")
            compare(named("projectCloseButton").description, "退出 Tesk")
            compare(editor.callsOf("account.refresh").length, 1)
            compare(window.title, "工程列表 — Tesk")
            verify(named("projectLoginButton").visible)
            compare(named("projectLoginButton").targetWindow, window)
        }

        // The caption is the free span beside the control group, which stands at the right left to
        // right and at the left right to left.
        function test_titleDragAreaIsTheSpanBesideTheControls_data() {
            return [
                { tag: "left to right", language: "zh" },
                { tag: "right to left", language: "ar" },
            ]
        }

        function test_titleDragAreaIsTheSpanBesideTheControls(data) {
            i18n.language = data.language
            openWindow()
            var bar = named("projectTitleBar")
            var drag = named("projectTitleDragArea")
            var group = named("projectTitleControls")
            var groupLeft = group.mapToItem(bar, 0, 0).x
            var groupRight = groupLeft + group.width
            if (data.language === "ar") {
                verify(groupRight < bar.width / 2, "the control group at the left: " + groupRight)
                compare(drag.x, groupRight + 6)
                compare(drag.x + drag.width, bar.width)
            } else {
                compare(drag.x, 0)
                compare(drag.width, groupLeft - 6)
            }
            // Between the control group and the middle of the bar nothing else takes the press.
            mouseDoubleClickSequence(drag, (data.language === "ar" ? (groupRight + bar.width / 2) / 2
                                                                  : (groupLeft + bar.width / 2) / 2) - drag.x, 20)
            tryCompare(named("projectMaximizeButton"), "maximized", true)
            window.toggleMaximized()
            tryCompare(named("projectMaximizeButton"), "maximized", false)
        }

        function test_emptyList() {
            openWindow()
            verify(named("emptyProjectsLabel").visible)
            compare(named("emptyProjectsLabel").text, "暂无已保存的工程")
            compare(named("projectsCount").text, "0 个工程 · 最近编辑优先")
            compare(named("projectStatus").text, "还没有工程，点击“新建工程”开始创作。")
            editor.busy = true
            editor.status = "正在复制素材"
            compare(named("projectStatus").text, "正在复制素材", "busy shows the status")
            verify(!named("projectHome").enabled)
        }

        function test_cardsShowTheirRows() {
            editor.recentProjects = rows
            editor.status = "工程已删除 · 原始素材已保留"
            openWindow()
            verify(!named("emptyProjectsLabel").visible)
            compare(named("projectsCount").text, "2 个工程 · 最近编辑优先")
            compare(named("projectStatus").text, "工程已删除 · 原始素材已保留")
            var first = named("projectCard1")
            var second = named("projectCard2")
            compare(Find.child(first, "projectName").text, "旅行")
            compare(Find.child(first, "projectInfo").text, "2026/12/01 10:00 · 4 个片段")
            compare(Find.child(second, "projectInfo").text, "工程文件已移走或删除")
            compare(Find.child(second, "projectName").textFormat, Text.PlainText)
            verify(Find.children(first, function(object) { return object.text === "01:23.456" }).length === 1)
            verify(Find.children(second, function(object) { return object.text === "100:00.000" }).length === 1)
            verify(Find.child(first, "projectCoverPlaceholder").visible, "no cover: the logo")
        }

        function test_wideWindowSizes() {
            editor.recentProjects = rows
            openWindow(1180, 780)
            var grid = named("projectsGrid")
            compare(grid.width, 1116)
            compare(grid.cellWidth, 372)
            compare(grid.cellHeight, 254)
            compare(named("newProjectCard").width, 354)
            compare(named("newProjectCard").height, 180)
            compare(named("projectCard1").width, 354)
            verify(named("autoSaveHint").visible)
        }

        function test_narrowWindowSizes() {
            openWindow(600, 600)
            var home = named("projectHome")
            compare(home.width, 560)
            compare(named("newProjectCard").width, 271)
            compare(named("openProjectCard").width, 271)
            compare(named("newProjectCard").height, 120)
            compare(named("projectsGrid").cellHeight, 210)
            verify(!named("autoSaveHint").visible)
        }

        function test_cardsAndActions() {
            editor.recentProjects = rows
            openWindow()
            mouseClick(named("projectCard1"), 60, 60)
            compare(editor.callsOf("openRecentProject").length, 1)
            compare(editor.callsOf("openRecentProject")[0].args, ["/tmp/p/旅行/旅行.tesk"])
            mouseClick(named("newProjectCard"))
            compare(editor.callsOf("newProject").length, 1)
        }

        function test_deleteAsksFirst_data() {
            return [
                { tag: "yes deletes the stored path", button: Dialog.Yes, deleted: true },
                { tag: "no keeps it", button: Dialog.No, deleted: false },
            ]
        }

        function test_deleteAsksFirst(data) {
            editor.recentProjects = rows
            openWindow()
            mouseClick(named("deleteProject2"))
            var dialog = window.deleteDialog
            tryCompare(dialog, "opened", true)
            compare(dialog.projectPath, "/tmp/p/<b>粗</b>/x.tesk")
            var question = Find.child(dialog, "deleteQuestion")
            compare(question.textFormat, Text.PlainText)
            compare(question.text, "删除“<b>粗</b>”？\n将删除工程文件，原始视频和音乐素材会保留。此操作无法撤销。")
            compare(editor.callsOf("openRecentProject").length, 0, "the delete button does not open the project")
            mouseClick(dialog.standardButton(data.button))
            tryCompare(dialog, "visible", false)
            compare(editor.callsOf("deleteProject").length, data.deleted ? 1 : 0)
            if (data.deleted)
                compare(editor.callsOf("deleteProject")[0].args, ["/tmp/p/<b>粗</b>/x.tesk"])
        }

        function test_ctrlOWaitsForAnIdleShownWindow() {
            openWindow()
            window.requestActivate()
            tryCompare(window, "active", true)
            editor.busy = true
            keyClick(Qt.Key_O, Qt.ControlModifier)
            verify(!window.openDialog.visible, "busy")
            editor.busy = false
            window.hide()
            tryCompare(window, "visible", false)
            window.openShortcut.activated()
            verify(!window.openDialog.visible, "hidden")
            window.show()
            window.requestActivate()
            tryCompare(window, "active", true)
            keyClick(Qt.Key_O, Qt.ControlModifier)
            tryCompare(window.openDialog, "visible", true)
            window.openDialog.close()
            tryCompare(window.openDialog, "visible", false)
        }

        function test_languageRowSetsTheLanguage() {
            openWindow()
            var button = named("languageButton")
            compare(button.text, "简体中文 ▾")
            mouseClick(button)
            var menu = named("languageMenu")
            tryCompare(menu, "opened", true)
            compare(menu.count, i18n.languages.length)
            var english = Find.child(menu, "languageRow-en")
            verify(english !== null)
            mouseClick(english)
            compare(i18n.language, "en")
            compare(button.text, "English ▾")
        }

        function test_toastsOnlyWhileNotEditing() {
            openWindow()
            editor.error("无法删除工程文件，请检查文件权限。")
            compare(window.topToasts.notices.count, 1)
            editor.taskCompleted("工程已打开")
            compare(window.topToasts.notices.count, 2)
            editor.editing = true
            editor.error("另一条")
            compare(window.topToasts.notices.count, 2, "the editor window shows it")
        }
    }
}
