import QtQuick
import QtQuick.Controls
import QtTest
import Tesk
import "Find.js" as Find

Item {
    id: root

    Component {
        id: editorWindowComponent
        EditorWindow {}
    }

    TestCase {
        name: "EditorWindow"
        when: windowShown

        property var window: null

        function init() {
            editor.reset()
            editor.projectName = "旅行"
        }

        function cleanup() {
            if (window) {
                editor.editing = false
                window.destroy()
                window = null
                wait(0)
            }
            if (i18n.language !== "zh")
                i18n.language = "zh"
        }

        function openWindow(width, height) {
            window = editorWindowComponent.createObject(root, { width: width || 1360, height: height || 920 })
            window.show()
            tryCompare(window, "visible", true)
            waitForRendering(window.contentItem)
            return window
        }

        function named(name) {
            return Find.child(window.contentItem, name) || Find.child(window.contentItem.parent, name)
        }

        // The platform applies a new size a moment later.
        function resize(width, height) {
            window.width = width
            window.height = height
            tryVerify(function() { return window.width === width && window.height === height
                                          && window.narrowWindow === (width < 850 || height < 650) })
            wait(50)
            waitForItemPolished(window.contentItem)
        }

        // A window holds a copy of the palette it is given: a change of theme gives it again,
        // so its popups, tooltips and Qt's dialogs follow the theme.
        function test_themeChangeReachesThePalette() {
            openWindow()
            var dark = editor.preferences.themedColor("#171a1f", editor.preferences.theme)
            verify(Qt.colorEqual(window.palette.window, dark), "" + window.palette.window)
            verify(editor.preferences.setValue("theme", "light"))
            var light = editor.preferences.themedColor("#171a1f", "light")
            verify(!Qt.colorEqual(light, dark))
            tryVerify(function() { return Qt.colorEqual(window.palette.window, light) }, 60000, "" + window.palette.window)
            verify(Qt.colorEqual(window.palette.toolTipBase, editor.preferences.themedColor("#2d333b", "light")))
            verify(editor.preferences.setValue("theme", "tesk"))
        }

        function test_nativeHooksInOrder() {
            openWindow()
            compare(editor.callsOf("watchEditorWindow").length, 1)
            compare(editor.callsOf("watchEditorWindow")[0].args[0], window)
            var caption = editor.callsOf("windowAppearance.setCaptionItems")
            compare(caption.length, 1)
            compare(caption[0].args[0], window)
            compare(caption[0].args[1].objectName, "titleDragArea")
            compare(caption[0].args[2].objectName, "maximizeWindowButton")
            compare(caption[0].args[3].objectName, "minimizeWindowButton")
            compare(caption[0].args[4].objectName, "closeWindowButton")
            compare(editor.callsOf("windowAppearance.setInteractiveTitleItem")[0].args[1].objectName, "projectNameField")
            compare(editor.callsOf("windowAppearance.setInteractiveMenuItem")[0].args[1].objectName, "editorMenus")
            var names = editor.calls.map(function(call) { return call.name })
            verify(names.indexOf("windowAppearance.setCaptionItems") < names.indexOf("windowAppearance.setInteractiveTitleItem"))
            verify(names.indexOf("windowAppearance.setInteractiveTitleItem") < names.indexOf("windowAppearance.setInteractiveMenuItem"))
            compare(editor.callsOf("windowAppearance.attach")[0].args[1], 8)
        }

        function test_titleFollowsNameAndChanges() {
            openWindow()
            compare(window.title, "旅行 — Tesk")
            editor.dirty = true
            compare(window.title, "旅行 * — Tesk")
        }

        function test_drawersAtTheThresholds_data() {
            return [
                { tag: "roomy", width: 1360, height: 920, library: "assetsSlot", inspector: "settingsSlot", assets: false, settings: false },
                { tag: "1100 keeps the inspector", width: 1100, height: 920, library: "assetsSlot", inspector: "settingsSlot", assets: false, settings: false },
                { tag: "1099 sends the inspector", width: 1099, height: 920, library: "assetsSlot", inspector: "settingsDrawer", assets: false, settings: true },
                { tag: "850 keeps the library", width: 850, height: 920, library: "assetsSlot", inspector: "settingsDrawer", assets: false, settings: true },
                { tag: "849 sends the library", width: 849, height: 920, library: "assetsDrawer", inspector: "settingsDrawer", assets: true, settings: true },
                { tag: "low window sends both", width: 1360, height: 649, library: "assetsDrawer", inspector: "settingsDrawer", assets: true, settings: true },
            ]
        }

        function panelHome(panelName) {
            var panel = named(panelName)
            var assetsDrawer = named("assetsDrawer")
            var settingsDrawer = named("settingsDrawer")
            if (panel.parent === assetsDrawer.contentItem)
                return "assetsDrawer"
            if (panel.parent === settingsDrawer.contentItem)
                return "settingsDrawer"
            return panel.parent.objectName
        }

        function test_drawersAtTheThresholds(data) {
            openWindow(data.width, data.height)
            compare(panelHome("assetsPanel"), data.library)
            compare(panelHome("settingsPanel"), data.inspector)
            compare(named("showAssetsButton").visible, data.assets)
            compare(named("showSettingsButton").visible, data.settings)
        }

        function test_growingClosesTheDrawerAndRestoresTheShare() {
            openWindow(1360, 920)
            window.panelFractions = [0.3, 0.45, 0.25]
            resize(800, 920)
            waitForItemPolished(named("showAssetsButton").parent)
            mouseClick(named("showAssetsButton"))
            var drawer = named("assetsDrawer")

            tryCompare(drawer, "opened", true)
            resize(1360, 920)
            tryCompare(drawer, "visible", false)
            compare(panelHome("assetsPanel"), "assetsSlot")
            compare(window.panelFractions, [0.3, 0.45, 0.25])
        }

        function test_customLayoutKeepsPanelsOutOfDrawers() {
            openWindow(800, 600)
            window.applyLayout(3, false)
            compare(window.layoutMode, 3)
            verify(!named("showAssetsButton").visible)
            verify(!named("showSettingsButton").visible)
            compare(panelHome("assetsPanel"), "customAssetsSlot")
            compare(panelHome("settingsPanel"), "customInspectorSlot")
            compare(panelHome("previewPane"), "customPlayerSlot")
            compare(panelHome("timelinePanel"), "customTimelineSlot")
            verify(named("customWorkspace").visible)
            verify(!named("workspaceSplit").visible)
        }

        function test_layoutSwitchAndReset() {
            openWindow()
            var workspace = named("customWorkspace")
            window.applyLayout(2, false)
            compare(workspace.cuts, [0.4, 0.8, 0.6])
            workspace.cuts = [0.5, 0.85, 0.7]
            window.applyLayout(0, false)
            compare(window.layoutMode, 0)
            compare(panelHome("assetsPanel"), "assetsSlot")
            window.applyLayout(2, false)
            compare(workspace.cuts, [0.5, 0.85, 0.7])
            window.applyLayout(2, true)
            compare(workspace.cuts, [0.4, 0.8, 0.6])

            window.applyLayout(0, false)
            window.panelFractions = [0.4, 0.4, 0.2]
            window.timelineFraction = 0.5
            window.applyLayout(0, true)
            compare(window.panelFractions, [0.25, 0.5, 0.25])
            compare(window.timelineFraction, 0.35)
        }

        function test_rememberedProportionsSurviveAResize() {
            openWindow(1360, 920)
            var slot = named("assetsSlot")
            var row = named("previewSplit")
            // What a finished handle drag leaves behind: a fixed width instead of the binding.
            slot.SplitView.preferredWidth = 400
            waitForItemPolished(row)
            window.rememberPanelProportions()
            var fractions = window.panelFractions
            verify(fractions[0] > 0.3)
            resize(1600, 920)
            waitForItemPolished(row)
            fuzzyCompare(slot.width / row.panelSpace, fractions[0] / row.panelWeight, 0.01)
        }

        function test_hiddenInspectorKeepsItsEntry() {
            openWindow(1000, 920)
            window.panelFractions = [0.25, 0.5, 0.2]
            var slot = named("assetsSlot")
            slot.SplitView.preferredWidth = 300
            waitForItemPolished(named("previewSplit"))
            window.rememberPanelProportions()
            compare(window.panelFractions[2], 0.2)
            verify(window.panelFractions[0] !== 0.25)
        }

        function test_agentBounds() {
            openWindow(1200, 920)
            compare(window.agentMaximumWidth, 420)
            window.agentSidebar.expanded = true
            window.agentPreferredWidth = 900
            compare(window.agentSidebar.width, 420)
            window.agentPreferredWidth = 100
            compare(window.agentSidebar.width, 260)
            window.agentSidebar.expanded = false
            compare(window.agentSidebar.width, 26)
        }

        function test_closeWhileBusyAsksFirst() {
            openWindow()
            editor.busy = true
            window.close()
            var dialog = named("closeEditorDialog")
            tryCompare(dialog, "opened", true)
            verify(window.visible)
            compare(editor.callsOf("closeEditor").length, 0)
            var message = Find.child(dialog, "closeMessage")
            compare(message.text, "素材尚未读取完成，关闭将中断导入，已完成的编辑会自动保存。仍然关闭？")
            mouseClick(dialog.footer.standardButton(Dialog.No))
            tryCompare(dialog, "visible", false)
            verify(window.visible)
            verify(editor.editing)
            compare(editor.callsOf("closeEditor").length, 0)

            window.close()
            tryCompare(dialog, "opened", true)
            editor.answer("closeEditor", true)
            mouseClick(dialog.footer.standardButton(Dialog.Yes))
            tryCompare(window, "visible", false)
            compare(editor.callsOf("closeEditor").length, 1)
        }

        function test_aCloseThatCannotSaveAsksBeforeDroppingTheChanges() {
            openWindow()
            editor.answer("closeEditor", false)
            window.close()
            editor.closeSaveFailed("工程所在位置是只读的，修改无法保存到这里。")
            var dialog = named("unsavedCloseDialog")
            tryCompare(dialog, "opened", true)
            var message = Find.child(dialog, "unsavedCloseMessage")
            verify(message.text.indexOf("工程所在位置是只读的") === 0, message.text)
            mouseClick(dialog.footer.standardButton(Dialog.Cancel))
            tryCompare(dialog, "visible", false)
            verify(window.visible)
            compare(editor.callsOf("closeWithoutSaving").length, 0)

            editor.closeSaveFailed("")
            tryCompare(dialog, "opened", true)
            verify(message.text.indexOf("工程保存失败。") === 0, message.text)
            mouseClick(dialog.footer.standardButton(Dialog.Discard))
            compare(editor.callsOf("closeWithoutSaving").length, 1)
            tryCompare(window, "visible", false)
        }

        function test_closeAsksTheControllerWhenIdle_data() {
            return [
                { tag: "refused keeps the window", answer: false, visible: true },
                { tag: "finished closes it", answer: true, visible: false },
            ]
        }

        function test_closeAsksTheControllerWhenIdle(data) {
            openWindow()
            editor.answer("closeEditor", data.answer)
            window.close()
            compare(editor.callsOf("closeEditor").length, 1)
            tryCompare(window, "visible", data.visible)
            verify(!named("closeEditorDialog").visible)
        }

        function typeName(text) {
            var field = named("projectNameField")
            mouseClick(field)
            tryCompare(field, "activeFocus", true)
            field.selectAll()
            for (var i = 0; i < text.length; ++i)
                keyClick(text.charAt(i))
            return field
        }

        function test_nameCommitAndEscape() {
            openWindow()
            var field = named("projectNameField")
            verify(field.visible)
            compare(field.text, "旅行")
            editor.answer("renameProject", true)
            field = typeName("trip")
            keyClick(Qt.Key_Return)
            verify(!field.activeFocus)
            compare(editor.callsOf("renameProject").length, 1)
            compare(editor.callsOf("renameProject")[0].args[0], "trip")
            compare(field.text, "trip")

            editor.answer("renameProject", false)
            field = typeName("   ")
            keyClick(Qt.Key_Return)
            compare(editor.callsOf("renameProject").length, 2)
            compare(field.text, "trip")

            field = typeName("other")
            keyClick(Qt.Key_Escape)
            verify(!field.activeFocus)
            compare(editor.callsOf("renameProject").length, 2)
            compare(field.text, "trip")
        }

        function test_pressElsewhereCommitsTheName() {
            openWindow()
            editor.answer("renameProject", true)
            var field = typeName("press")
            mouseClick(named("previewPane"), 200, 200)
            verify(!field.activeFocus)
            compare(editor.callsOf("renameProject").length, 1)
            compare(editor.projectName, "press")
        }

        // A press on an asset card gives the library the keys: Delete then removes the selected
        // assets and leaves the timeline's clips alone.
        function test_assetCardTakesTheKeys() {
            editor.assets = [{ index: 0, id: "a", name: "a.mp4", folder: "", duration: 1000 }]
            editor.answer("deleteLibraryItems", true)
            openWindow()
            verify(!window.libraryFocused)
            mouseClick(named("assetDrag-0"))
            verify(window.libraryFocused)
            keyClick(Qt.Key_Delete)
            compare(editor.callsOf("deleteLibraryItems").length, 1)
            compare(editor.callsOf("deleteLibraryItems")[0].args, [[0], []])
            compare(editor.callsOf("deleteSelected").length, 0)
        }

        function test_nameFollowsTheControllerUnlessEdited() {
            openWindow()
            var field = named("projectNameField")
            editor.projectName = "新名字"
            editor.changed()
            compare(field.text, "新名字")
        }

        function test_titleRowAtNarrowWidths_data() {
            return [
                { tag: "580", width: 580, label: false, separator: false, name: false, spacing: 4 },
                { tag: "650", width: 650, label: true, separator: false, name: false, spacing: 10 },
                { tag: "1360", width: 1360, label: true, separator: true, name: true, spacing: 10 },
            ]
        }

        function test_titleRowAtNarrowWidths(data) {
            openWindow(data.width, 700)
            var titleBar = named("editorTitleBar")
            var label = Find.children(titleBar, function(object) { return object.text === "TESK" })[0]
            compare(label.visible, data.label)
            compare(titleBar.rowSpacing, data.spacing)
            compare(named("projectNameField").visible, data.name)
        }

        function test_exportButtonOpensTheDialog() {
            openWindow()
            var button = named("exportVideoButton")
            verify(!button.enabled, "an empty timeline")
            editor.timelineDuration = 5000
            verify(button.enabled)
            editor.busy = true
            verify(!button.enabled, "busy")
            editor.busy = false
            editor.exportJob.running = true
            verify(!button.enabled, "an export runs")
            editor.exportJob.running = false
            mouseClick(button)
            tryCompare(window.exportDialog, "opened", true)
            compare(editor.callsOf("endAxisPreview").length, 1)
            compare(window.exportDialog.previewItem.objectName, "previewCanvas")
            window.exportDialog.close()
            tryCompare(window.exportDialog, "visible", false)
        }

        function test_statusBarExportItems_data() {
            return [
                { tag: "no export", running: false, progress: 0, percent: false, cancel: false, reveal: false },
                { tag: "an export at 0.42", running: true, progress: 0.42, percent: "42%", cancel: true, reveal: false },
                { tag: "rounding half up", running: true, progress: 0.995, percent: "100%", cancel: true, reveal: false },
                { tag: "finished", running: false, progress: 1, percent: false, cancel: false, reveal: true },
                { tag: "stopped short", running: false, progress: 0.6, percent: false, cancel: false, reveal: false },
            ]
        }

        function test_statusBarExportItems(data) {
            openWindow()
            editor.exportJob.progress = data.progress
            editor.exportJob.running = data.running
            var percent = named("exportProgressText")
            compare(percent.visible, data.percent !== false)
            if (data.percent !== false) {
                compare(percent.text, data.percent)
                verify(Qt.colorEqual(percent.color, window.accent))
            }
            compare(named("cancelExportButton").visible, data.cancel)
            var reveal = named("revealExportButton")
            compare(reveal.visible, data.reveal)
            if (data.reveal) {
                compare(reveal.text, "打开输出目录")
                tryCompare(reveal, "height", 20)
                mouseClick(reveal)
                compare(editor.callsOf("revealExport").length, 1)
            }
        }

        function test_accountButtonInTheTitleBar() {
            openWindow()
            var login = named("editorLoginButton")
            verify(login.visible)
            compare(login.targetWindow, window)
            compare(login.text, "登录")
            mouseClick(login)
            tryCompare(login.loginDialog, "opened", true)
            login.loginDialog.close()
            tryCompare(login.loginDialog, "visible", false)
        }

        function test_menusSwitchOnHover() {
            openWindow()
            var bar = named("editorMenus")
            var system = Find.child(bar, "editorMenuButton-0")
            var help = Find.child(bar, "editorMenuButton-3")
            mouseClick(system)
            var systemMenu = bar.menus[0]
            var helpMenu = bar.menus[3]
            tryCompare(systemMenu, "opened", true)
            compare(bar.activeMenuIndex, 0)
            var point = help.mapToItem(window.contentItem, 5, 5)
            editor.editorPointerMoved(point.x, point.y)
            tryCompare(helpMenu, "opened", true)
            verify(!systemMenu.visible)
            compare(bar.activeMenuIndex, 3)
            // Its right edge belongs to the next button.
            point = help.mapToItem(window.contentItem, help.width, 5)
            editor.editorPointerMoved(point.x, point.y)
            compare(bar.activeMenuIndex, 3)
            bar.openMenu(3, help)
            tryCompare(helpMenu, "visible", false)
        }

        function test_aClickOnAnotherMenuSwitchesStraightToIt() {
            openWindow()
            var bar = named("editorMenus")
            var system = Find.child(bar, "editorMenuButton-0")
            var edit = Find.child(bar, "editorMenuButton-1")
            var systemMenu = bar.menus[0]
            var editMenu = bar.menus[1]
            mouseClick(system)
            tryCompare(systemMenu, "opened", true)
            // The window reports the pointer on its way to the press first, as it does.
            var point = edit.mapToItem(window.contentItem, 5, 5)
            editor.editorPointerMoved(point.x, point.y)
            mouseClick(edit)
            tryCompare(editMenu, "opened", true)
            wait(50)
            verify(editMenu.visible, "the click keeps what the pointer opened")
            verify(!systemMenu.visible)
            compare(bar.activeMenuIndex, 1)
            // Without the pointer's report: the click alone switches.
            mouseClick(system)
            tryCompare(systemMenu, "opened", true)
            verify(!editMenu.visible)
            // A click on the button of the menu a click opened closes it.
            mouseClick(system)
            tryCompare(systemMenu, "visible", false)
        }

        function test_compactMenuOnNarrowWindows() {
            openWindow(900, 700)
            var bar = named("editorMenus")
            verify(!Find.child(bar, "editorMenuButton-0").visible)
            var compact = Find.child(bar, "compactEditorMenu")
            verify(compact.visible)
            mouseClick(compact)
            var list = Find.child(bar, "compactEditorMenuList")
            tryCompare(list, "opened", true)
            mouseClick(list.itemAt(2))
            tryCompare(bar.menus[2], "opened", true)
            compare(bar.menus[2].parent, bar)
        }

        // Copy, cut, paste and delete follow the selection, its locks and the clip clipboard, and
        // each hands its verb to the controller.
        function test_editMenuFollowsTheSelectionAndTheClipboard() {
            editor.selectionInfo = { count: 2, videoCount: 2, audioCount: 0, locked: false, grouped: false }
            editor.canPasteClips = true
            editor.canUndo = true
            openWindow()
            var editMenu = named("editorMenus").menus[1]
            compare(editMenu.objectName, "editorEditMenu")
            var entries = [editMenu.itemAt(3), editMenu.itemAt(4), editMenu.itemAt(5), editMenu.itemAt(6)]
            verify(editMenu.itemAt(0).enabled, "undo")
            for (var i = 0; i < entries.length; ++i)
                verify(entries[i].enabled, entries[i].text)
            editor.selectionInfo = { count: 2, videoCount: 2, audioCount: 0, locked: true, grouped: false }
            compare([entries[0].enabled, entries[1].enabled, entries[2].enabled, entries[3].enabled],
                    [true, false, true, false], "a locked selection is copied, not cut or deleted")
            editor.selectionInfo = { count: 0, videoCount: 0, audioCount: 0, locked: false, grouped: false }
            editor.canPasteClips = false
            for (i = 0; i < entries.length; ++i)
                verify(!entries[i].enabled, entries[i].text)
            editor.canPasteClips = true
            verify(entries[2].enabled, "paste needs no selection")
            entries[2].triggered()
            compare(editor.callsOf("selectionAction").length, 1)
            compare(editor.callsOf("selectionAction")[0].args[0], "paste")
        }

        function test_layoutEntryTickedAfterOutsideChange() {
            openWindow()
            var bar = named("editorMenus")
            window.applyLayout(4, false)
            var layoutMenu = bar.menus[2].menuAt(0)
            compare(layoutMenu.objectName, "editorLayoutMenu")
            verify(layoutMenu !== null)
            for (var i = 0; i < 6; ++i)
                compare(layoutMenu.itemAt(i).checked, i === 4, "entry " + i)
        }

        function test_toastsOnlyWhileEditing() {
            openWindow()
            editor.error("保存失败")
            editor.taskCompleted("导出完成")
            compare(window.topToasts.notices.count, 2)
            compare(window.topToasts.notices.get(1).success, true)
            editor.editing = false
            editor.error("不显示")
            compare(window.topToasts.notices.count, 2)
        }

        function test_pressesEndPreviews() {
            openWindow()
            editor.editorPointerPressed(300, 300)
            compare(editor.callsOf("endLibraryPreview").length, 1)
            compare(editor.callsOf("endAxisPreview").length, 1)
            compare(editor.callsOf("endAssetPreview").length, 1)
        }

        function test_keyShortcut() {
            openWindow()
            editor.clips = [{ id: "c1", keyframes: [{ sourceTime: 500 }] }]
            verify(!window.keyShortcut("copy"))
            window.selectKey("c1", 500)
            compare(window.keySelectionIndex, 0)
            editor.answer("keyframeAction", true)
            verify(window.keyShortcut("delete"))
            compare(editor.callsOf("keyframeAction")[0].args, [0, 500, "delete"])
            compare(window.keySelectionClip, "")
            compare(window.keySelectionTime, -1)
        }

        function test_preferencesReachTheWindow() {
            openWindow()
            compare(window.pixelsPerSecond, editor.preferences.values.timelineZoom)
            window.pixelsPerSecond = 333
            editor.preferences.setValue("verticalScrollSpeed", 2)
            compare(window.verticalScrollSpeed, 2)
            compare(window.pixelsPerSecond, 333)
            editor.preferences.setValue("verticalScrollSpeed", 1)
        }

        function test_editingGuard() {
            openWindow()
            verify(!window.editingMusicText)
            var field = named("projectNameField")
            mouseClick(field)
            tryCompare(window, "editingMusicText", true)
            keyClick(Qt.Key_Escape)
            verify(!window.editingMusicText)
            window.clipTrimming = true
            verify(window.editingMusicText)
        }

        // The frame layer takes the caption's double-click itself where it is active; either
        // way the window toggles once. Right to left the control group stands at the left and
        // the caption is the free span from it to the right edge.
        function test_titleDoubleClickToggles_data() {
            return [
                { tag: "without the frame layer", native: false, language: "zh" },
                { tag: "with the frame layer", native: true, language: "zh" },
                { tag: "right to left, without the frame layer", native: false, language: "ar" },
                { tag: "right to left, with the frame layer", native: true, language: "ar" },
            ]
        }

        function test_titleDoubleClickToggles(data) {
            if (data.native)
                editor.windowAppearance = nativeWindowAppearance
            i18n.language = data.language
            openWindow()
            var bar = named("editorTitleBar")
            var drag = named("titleDragArea")
            var group = named("titleControls")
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
            var name = named("projectNameField")
            verify(name.visible, "the project name shows: " + name.width)
            var nameLeft = name.mapToItem(bar, 0, 0).x
            // A double click between the name field and the control group.
            var gap = data.language === "ar" ? (groupRight + nameLeft) / 2 : (nameLeft + name.width + groupLeft) / 2
            mouseDoubleClickSequence(drag, gap - drag.x, 20)
            tryCompare(named("maximizeWindowButton"), "maximized", true)
            wait(50)
            verify(named("maximizeWindowButton").maximized)
            window.toggleMaximized()
            tryCompare(named("maximizeWindowButton"), "maximized", false)
        }
    }
}
