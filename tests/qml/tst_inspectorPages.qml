import QtQuick
import QtQuick.Controls
import QtTest
import Tesk
import "Find.js" as Find
import "InspectorPages.js" as Pages

// The inspector pages that belong to no single clip, over the fake editor and the real
// preferences: the project page, the global settings page, the shared transform page, the
// common volume row and the transition page.
Item {
    id: root
    width: 400
    height: 1000

    Component {
        id: panelComponent

        InspectorPanel {
            width: 360
            height: 980
        }
    }

    Item {
        id: elsewhere
    }

    SignalSpy {
        id: preferencesChanged
        signalName: "changed"
    }

    TestCase {
        id: test
        name: "InspectorPages"
        when: windowShown

        function init() {
            editor.reset()
        }

        function makePanel() {
            var panel = createTemporaryObject(panelComponent, root)
            verify(panel !== null)
            return panel
        }

        function item(panel, name) {
            var found = Find.child(panel, name)
            verify(found !== null, name)
            return found
        }

        function argsOf(name) {
            return editor.callsOf(name).map(function(call) { return call.args })
        }

        // Types into an inspector number or field and leaves it.
        function typeInto(field, text) {
            field.forceActiveFocus()
            field.selectAll()
            for (var i = 0; i < text.length; ++i)
                keyClick(text[i])
            elsewhere.forceActiveFocus()
        }

        // ---- Project page ----

        function test_projectRowsCallThrough() {
            editor.projectInfo = { name: "旅行", folder: "/tmp/旅行", colorSpace: "Rec.709 SDR", floatPipeline: false,
                                   importMode: "保留在原有位置", copyMedia: false, freeLayers: false,
                                   ratioLabel: "16:9", resolutionMode: "auto", timelineDisplayName: "时间线 1" }
            editor.activeTimelineId = "t1"
            var panel = makePanel()
            verify(item(panel, "projectInspector").visible)
            compare(item(panel, "projectColorSpace").text, "Rec.709 SDR  ▾")
            item(panel, "inspectorColorMenu").chosen(3)
            mouseClick(item(panel, "projectFloatPipeline"))
            verify(!item(panel, "projectFloatPipeline").checked, "the switch shows the model, which did not change")
            item(panel, "inspectorImportMenu").chosen(1)
            mouseClick(item(panel, "projectFreeLayers"))
            compare(argsOf("setProjectOption"), [["colorSpace", "Rec.2100 PQ"], ["floatPipeline", true],
                                                 ["importMode", "copy"], ["freeLayers", true]])
            mouseClick(item(panel, "openProjectFolder"))
            compare(editor.callsOf("openProjectFolder").length, 1)
            mouseClick(item(panel, "projectProxyEnabled"))
            compare(argsOf("configureProxy"), [[true, 720]])
            item(panel, "inspectorResolutionMenu").chosen(1)
            item(panel, "timelineFrameRateMenu").chosen(11)
            compare(argsOf("configureTimeline"), [[{ resolutionMode: "custom" }], [{ frameRate: 120 }]])
            typeInto(item(panel, "inspectorTimelineName"), "Main")
            compare(argsOf("manageTimeline"), [["t1", "rename", "Main"]])
            compare(item(panel, "inspectorTimelineName").text, "时间线 1", "the field shows the model again")
        }

        function test_projectRowsGetTheirHelpKeys() {
            var panel = makePanel()
            var keys = ["colorSpace", "floatPipeline", "importMode", "freeLayers", "proxy", "frameRate"]
            for (var i = 0; i < keys.length; ++i) {
                var key = keys[i]
                tryVerify(function() { return Find.child(item(panel, "projectInspector"), "help-" + key) !== null },
                          60000, key)
            }
        }

        function test_aRefusedNameOrSizeSpringsBack() {
            editor.projectInfo = { name: "旅行", resolutionMode: "custom" }
            editor.answer("renameProject", false)
            var panel = makePanel()
            var name = item(panel, "inspectorProjectName")
            typeInto(name, "   ")
            compare(argsOf("renameProject"), [["   "]])
            compare(name.text, "旅行")
            var height = item(panel, "timelineHeight")
            verify(height.visible)
            typeInto(height, "1081")
            compare(argsOf("configureTimeline"), [[{ height: 1081 }]])
            compare(height.text, "1080")
            editor.canvasHeight = 1920
            compare(height.text, "1920", "and follows the canvas afterwards")
        }

        function test_ratioMenu() {
            editor.projectInfo = { ratioLabel: "5.8寸" }
            var panel = makePanel()
            compare(item(panel, "inspectorRatio").text, "5.8寸  ▾")
            var menu = item(panel, "inspectorRatioMenu")
            var labels = []
            for (var i = 0; i < menu.count; ++i) {
                var entry = menu.itemAt(i)
                labels.push(entry.text === undefined ? "—" : entry.text)
            }
            compare(labels, ["适应", "自定义…", "—", "16:9", "4:3", "2.35:1", "2:1", "1.85:1",
                             "—", "9:16", "3:4", "5.8寸", "1:1", "1:2"])
            verify(item(panel, "ratioPortrait-2").checked)
            verify(!item(panel, "ratioPortrait-0").checked)
            item(panel, "ratioPortrait-0").triggered()
            item(panel, "inspectorRatioFit").triggered()
            compare(argsOf("configureTimeline"), [[{ ratio: 9 / 16, ratioLabel: "9:16" }],
                                                  [{ ratio: 0, ratioLabel: "适应" }]])
            verify(item(panel, "ratioPortrait-2").checked, "the ticks follow the stored label")
        }

        function test_frameRatesAreMatchedWithinAThousandth() {
            editor.frameRate = 30000 / 1001
            var panel = makePanel()
            compare(item(panel, "timelineFrameRate").text, "29.97 帧/秒 ▾")
            var menu = item(panel, "timelineFrameRateMenu")
            compare(menu.labels.length, 12)
            compare(menu.labels[3], "29.97 帧/秒")
            compare(menu.labels[10], "119.88 帧/秒")
            compare(menu.checks.map(function(on, i) { return on ? i : -1 }).filter(function(i) { return i >= 0 }), [3])
        }

        function test_proxyStatusLine() {
            var panel = makePanel()
            verify(!item(panel, "projectProxySettings").visible)
            editor.proxyState = { enabled: true, height: 540, busy: true, ready: 1, total: 4, progress: 0.256, error: "" }
            verify(item(panel, "projectProxySettings").visible)
            compare(item(panel, "projectProxyResolution").text, "540p ▾")
            compare(item(panel, "projectProxyStatus").text, "正在生成代理 26%")
            verify(item(panel, "projectProxyProgress").visible)
            editor.proxyState = { enabled: true, height: 540, busy: false, ready: 4, total: 4, progress: 1, error: "" }
            compare(item(panel, "projectProxyStatus").text, "代理已就绪：4 / 4")
            verify(!item(panel, "projectProxyProgress").visible)
            editor.proxyState = { enabled: true, height: 540, busy: false, ready: 0, total: 4, progress: 0,
                                  error: "代理生成失败" }
            compare(item(panel, "projectProxyStatus").text, "代理生成失败")
            item(panel, "projectProxyMenu").chosen(3)
            compare(argsOf("configureProxy"), [[true, 1080]])
        }

        // ---- Global settings page ----

        function test_globalSettingsWriteThroughThePreferences() {
            var prefs = editor.preferences
            var panel = makePanel()
            panel.globalSettings = true
            var page = item(panel, "globalSettingsPanel")
            verify(page.visible)
            verify(!item(panel, "projectInspectorLoader").visible)
            prefs.setValue("timelineZoom", 80)
            compare(item(page, "preference-timelineZoom").value, 100, "80 px/s is shown as 100 %")

            var autosave = Find.child(item(page, "preference-autosaveMinutes"), "scrubNumberInput")
            typeInto(autosave, "12")
            compare(prefs.values.autosaveMinutes, 12)
            var speed = Find.child(item(page, "preference-horizontalScrollSpeed"), "scrubNumberInput")
            typeInto(speed, "2.5")
            compare(prefs.values.horizontalScrollSpeed, 3, "the field rounds to whole numbers")
            page.currentTab = 2
            var limit = Find.child(item(page, "preference-cacheLimitGB"), "scrubNumberInput")
            typeInto(limit, "1500")
            compare(prefs.values.cacheLimitGB, 1024)
            compare(limit.text, "1024", "the field shows what was stored")
            page.currentTab = 0
            var zoom = Find.child(item(page, "preference-timelineZoom"), "scrubNumberInput")
            typeInto(zoom, "600")
            compare(prefs.values.timelineZoom, 480)

            page.currentTab = 2
            var autoClear = item(page, "preference-autoClear")
            prefs.setValue("autoClear", true)
            mouseClick(autoClear)
            compare(prefs.values.autoClear, false)
            verify(!autoClear.checked)
            var days = item(page, "preference-cacheDays")
            verify(!days.parent.enabled, "retention follows the switch")
            prefs.setValue("autoClear", true)
        }

        function test_aRefusedValueSpringsBack() {
            var prefs = editor.preferences
            var panel = makePanel()
            panel.globalSettings = true
            var page = item(panel, "globalSettingsPanel")
            page.currentTab = 1
            var before = String(prefs.values.audioOutput)
            verify(!prefs.setValue("audioOutput", "no-such-device"), "the preferences refuse an unknown device")
            compare(item(page, "audioOutputDevice").text, "跟随系统默认 ▾")
            compare(String(prefs.values.audioOutput), before)
            var menu = item(page, "audioOutputDeviceMenu")
            compare(menu.labels[0], "跟随系统默认")
            compare(menu.checks[0], before === "", "the stored default is ticked")
        }

        function test_cacheButtons() {
            var prefs = editor.preferences
            var panel = makePanel()
            panel.globalSettings = true
            var page = item(panel, "globalSettingsPanel")
            page.currentTab = 2
            var clear = item(page, "clearManagedCache")
            verify(clear.enabled)
            editor.proxyState = { enabled: true, busy: true }
            verify(!clear.enabled, "no clearing while proxies are made")
            editor.proxyState = { enabled: true, busy: false }
            preferencesChanged.target = prefs
            preferencesChanged.clear()
            mouseClick(item(page, "refreshManagedCache"))
            tryVerify(function() { return preferencesChanged.count >= 2 && !prefs.cacheBusy }, 60000,
                      "the sweep starts and ends")
            preferencesChanged.clear()
            mouseClick(clear)
            tryVerify(function() { return preferencesChanged.count >= 2 && !prefs.cacheBusy }, 60000)
            compare(clear.text, "清除闲置缓存")
        }

        function test_layoutChoiceNeedsAWindow() {
            var panel = makePanel()
            panel.globalSettings = true
            var page = item(panel, "globalSettingsPanel")
            page.currentTab = 4
            compare(item(page, "settingsLayoutChoice").text, "默认布局 ▾")
            verify(!item(page, "settingsLayoutChoice").enabled)
            verify(!item(page, "settingsResetLayout").enabled)
            var window = Qt.createQmlObject('import QtQuick; QtObject { property int layoutMode: 2; property var calls: []; '
                                            + 'function applyLayout(mode, reset) { calls = calls.concat([[mode, reset]]) } }',
                                            root)
            panel.workspaceWindow = window
            compare(item(page, "settingsLayoutChoice").text, "竖屏创作（右） ▾")
            item(page, "settingsLayoutMenu").chosen(4)
            mouseClick(item(page, "settingsResetLayout"))
            compare(window.calls, [[4, false], [2, true]])
            panel.workspaceWindow = null
            window.destroy()
        }

        // ---- Shared transform, volume, count ----

        function test_sharedTransformOfTextsAndAVideo() {
            editor.selectionInfo = { count: 3, videoCount: 1, audioCount: 0, textCount: 2, transformSupported: false }
            editor.clipTransform = { scaleX: 1, scaleY: 1, x: 0, y: 0, rotation: 0, opacity: 100, uniform: true, mixed: [] }
            var panel = makePanel()
            var page = item(panel, "sharedTransformInspector")
            verify(page.visible)
            var keys = ["scaleX", "scaleY", "x", "y", "rotation", "opacity"]
            for (var i = 0; i < keys.length; ++i) {
                var number = item(page, "sharedTransform-" + keys[i])
                verify(number.parent.visible, keys[i])
                compare(Find.child(number, "scrubNumberInput").text, "—", keys[i])
            }
            typeInto(Find.child(item(page, "sharedTransform-scaleX"), "scrubNumberInput"), "150")
            var sent = argsOf("setClipTransform").map(function(args) { return args[0].scaleX })
            compare(sent[sent.length - 1], 1.5)
            compare(editor.callsOf("setTextProperties").length, 0)
            verify(item(panel, "selectionCountLabel").visible)
            compare(item(panel, "selectionCountLabel").text, "已选中 3 个素材")
        }

        function test_sharedTransformOfAGraphicAndAText() {
            editor.selectionInfo = { count: 2, videoCount: 0, audioCount: 0, textCount: 2, hasGraphic: true,
                                     graphicOnly: false }
            editor.textStyle = { scaleX: 0.5, scaleY: 0.5, x: 12, y: -4, rotation: 30, uniform: false, mixed: ["x"] }
            var panel = makePanel()
            var page = item(panel, "sharedTransformInspector")
            verify(page.visible)
            compare(Find.child(item(page, "sharedTransform-scaleX"), "scrubNumberInput").text, "50")
            compare(Find.child(item(page, "sharedTransform-x"), "scrubNumberInput").text, "—")
            compare(Find.child(item(page, "sharedTransform-rotation"), "scrubNumberInput").text, "30")
            verify(!item(page, "sharedTransform-opacity").parent.visible, "no opacity row without a video")
            mouseClick(item(page, "sharedUniformScale"))
            item(page, "sharedTransform-rotation").commit(45)
            compare(argsOf("setTextProperties"), [[{ uniform: true }], [{ rotation: 45 }]])
            compare(editor.callsOf("setClipTransform").length, 0)
        }

        function test_volumeRowReachesFourHundredPercent() {
            editor.inspectorPages = Pages.rows(Pages.videos)
            editor.selectionInfo = { count: 2, videoCount: 2, audioCount: 0, textCount: 0, transformSupported: true,
                                     volumeSupported: true, audioParameters: false, volume: 4, mixedVolume: false }
            var panel = makePanel()
            verify(item(panel, "commonAudioInspector").visible)
            var volume = item(panel, "selectionVolume")
            compare(volume.to, 400)
            compare(Find.child(volume, "scrubNumberInput").text, "400")
            mouseClick(Find.child(volume, "scrubNumberUp"))
            compare(editor.callsOf("setSelectionVolume").length, 0, "already at the top")
            volume.commit(250)
            compare(argsOf("setSelectionVolume"), [[2.5]])
            editor.selectionInfo = Object.assign({}, editor.selectionInfo, { mixedVolume: true, locked: true })
            compare(Find.child(volume, "scrubNumberInput").text, "—")
            verify(!item(panel, "commonAudioInspector").enabled)
        }

        // ---- Transition page ----

        function test_transitionDurationIsPreviewedAndSentOnRelease() {
            editor.selectedTransition = { id: "s1", name: "叠化", duration: 1000, maximum: 2400 }
            var panel = makePanel()
            verify(item(panel, "seamInspector").visible)
            verify(!item(panel, "inspectorFrame").visible)
            compare(item(panel, "transitionName").text, "叠化")
            var duration = item(panel, "transitionDuration")
            compare(duration.from, 1)
            compare(duration.to, 24)
            compare(Find.child(duration, "scrubNumberInput").text, "1.0")
            var area = Find.child(duration, "scrubNumberDrag")
            mousePress(area, 10, 14)
            mouseMove(area, 26, 14, -1, Qt.LeftButton)
            compare(panel.transitionDragDurationMs, 1800)
            compare(editor.callsOf("changeTransition").length, 0, "the project waits for the release")
            mouseRelease(area, 26, 14)
            compare(argsOf("changeTransition"), [["s1", 1800]])
            compare(panel.transitionDragDurationMs, 0)
            item(panel, "transitionParameters").actionClicked()
            compare(argsOf("changeTransition")[1], ["s1", 1000])

            editor.selectedTransition = { id: "s2", name: "", duration: 40, maximum: 40 }
            verify(!duration.enabled, "a seam shorter than 100 ms cannot be timed")
            editor.selectedTransition = {}
            verify(!item(panel, "seamInspectorLoader").visible)
        }

        // The seam page is made for each seam shown; the fold of its parameters stays as the
        // user left it.
        function test_transitionParametersStayFolded() {
            editor.selectedTransition = { id: "s1", name: "叠化", duration: 1000, maximum: 2400 }
            var panel = makePanel()
            var parameters = item(panel, "transitionParameters")
            verify(parameters.expanded, "open at first")
            parameters.headerClicked()
            verify(!parameters.expanded)
            editor.selectedTransition = {}
            compare(Find.child(panel, "transitionParameters"), null)
            editor.selectedTransition = { id: "s2", name: "叠化", duration: 1000, maximum: 2400 }
            verify(!item(panel, "transitionParameters").expanded)
            item(panel, "transitionParameters").headerClicked()
            verify(item(panel, "transitionParameters").expanded)
        }
    }
}
