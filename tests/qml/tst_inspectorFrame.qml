import QtQuick
import QtTest
import Tesk
import "Find.js" as Find
import "InspectorPages.js" as Pages

// The inspector frame over the fake editor: the tabs each selection gets, where each page sits,
// what resets the tabs, which pages are built on demand and what the page state does elsewhere.
Item {
    id: root
    width: 400
    height: 900

    Component {
        id: panelComponent

        InspectorPanel {
            width: 360
            height: 860
        }
    }

    TestCase {
        id: test
        name: "InspectorFrame"
        when: windowShown

        readonly property var video: ({ count: 1, videoCount: 1, audioCount: 0, textCount: 0, transformSupported: true,
                                        videoOnly: true })
        readonly property var still: ({ count: 1, videoCount: 1, audioCount: 0, textCount: 0, transformSupported: true,
                                        videoOnly: false })
        readonly property var audio: ({ count: 1, videoCount: 0, audioCount: 1, textCount: 0, volumeSupported: true })
        readonly property var cue: ({ count: 1, videoCount: 0, audioCount: 0, textCount: 1, subtitleOnly: true })
        readonly property var title: ({ count: 1, videoCount: 0, audioCount: 0, textCount: 1 })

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

        // The controller lists the pages with the selection.
        function select(info, pages) {
            editor.inspectorPages = Pages.rows(pages)
            editor.selectionInfo = info
        }

        // The tab bar shows the controller's pages and switches between them by id.
        function test_tabsShowTheControllersPages() {
            var panel = makePanel()
            select(video, Pages.video)
            var tabs = item(panel, "clipInspectorTabs")
            verify(tabs.visible)
            compare(tabs.labels, ["画面", "音频", "变速", "动画", "特效", "调整"])
            compare(panel.pageId, "picture", "the first page opens first")
            panel.openPage("grading")
            compare(tabs.currentIndex, 5)
            verify(panel.colorPageActive)
            panel.openPage("code")
            compare(panel.pageId, "picture", "a page the selection lacks opens the first")

            select({ count: 2, videoCount: 2, transformSupported: true, hasFilter: true, hasAdjustment: true }, [])
            verify(!tabs.visible)
            verify(item(panel, "projectInspectorHeader").visible)
            compare(panel.pageId, "")
        }

        // Each text page sits at its index after the cue's own first tab.
        function test_subtitlePagesFollowTheirTabs() {
            var panel = makePanel()
            select(cue, Pages.cue)
            panel.openPage("subtitle")
            verify(item(panel, "subtitleEditorLoader").item !== null)
            panel.openPage("text")
            verify(item(panel, "textInspector").visible)
            verify(item(panel, "textInspectorSubTabs").visible)
            panel.openPage("animation")
            verify(panel.effectPageActive)
            verify(item(panel, "textEffectsLoader").item !== null)
            panel.openPage("tracking")
            verify(panel.textTrackingPageActive)
            verify(item(panel, "text:trackingSectionHeader") !== null)
            panel.openPage("speech")
            verify(item(panel, "narrationPageLoader").item !== null)
            verify(!item(panel, "inspectorScroll").visible)

            select(title, Pages.title)
            compare(panel.pageId, "text", "leaving the cue starts the tabs again")
            verify(item(panel, "textInspector").visible)
            panel.openPage("tracking")
            verify(panel.textTrackingPageActive)
        }

        // The text and graphic pages are made when a title or a graphic is first inspected and
        // are kept, hidden, while something else is.
        function test_textAndGraphicPagesAreMadeWhenFirstShown() {
            var panel = makePanel()
            select(video, Pages.video)
            var text = item(panel, "textInspector")
            var graphic = item(panel, "graphicInspector")
            compare(text.item, null)
            compare(graphic.item, null)

            select(title, Pages.title)
            verify(text.visible)
            var textPage = text.item
            verify(textPage !== null)
            compare(textPage.objectName, "textEditorPage")
            compare(textPage.width, text.width)
            compare(graphic.item, null)

            select({ count: 1, videoCount: 0, audioCount: 0, textCount: 1, graphicOnly: true }, Pages.graphic)
            verify(graphic.visible)
            verify(!text.visible)
            verify(graphic.item !== null)
            compare(graphic.item.objectName, "graphicEditorPage")

            select(video, Pages.video)
            verify(!text.visible && !graphic.visible)
            select(title, Pages.title)
            compare(text.item, textPage)
        }

        function test_pictureSubTabs_data() {
            var two = { count: 2, videoCount: 2, audioCount: 0, textCount: 0, transformSupported: true, videoOnly: true }
            return [
                { tag: "one video", info: video, pages: Pages.video, labels: ["基础", "抠像", "蒙版", "美颜美体"], mask: 2 },
                { tag: "code clip", info: { count: 1, videoCount: 1, transformSupported: true, codeAnimationOnly: true },
                  pages: Pages.code, labels: ["基础", "抠像", "蒙版"], mask: 2 },
                { tag: "two clips with the same masks", info: Object.assign({ maskCompatible: true }, two),
                  pages: Pages.videos, labels: ["基础", "蒙版"], mask: 1 },
                { tag: "two clips with different masks", info: Object.assign({ maskCompatible: false }, two),
                  pages: Pages.videos, labels: [], mask: 1 },
            ]
        }

        function test_pictureSubTabs(data) {
            var panel = makePanel()
            select(data.info, data.pages)
            var bar = item(panel, "pictureInspectorTabs")
            compare(bar.visible, data.labels.length > 0)
            if (data.labels.length > 0)
                compare(bar.labels, data.labels)
            compare(panel.pictureMaskIndex, data.mask)
            panel.pictureTabIndex = data.mask
            compare(item(panel, "maskPageLoader").item !== null, data.labels.length > 0)
            compare(item(panel, "basicClipInspector").visible, data.labels.length === 0)
        }

        function test_sharedTransformShowsCommonProperties() {
            var panel = makePanel()
            select({ count: 2, videoCount: 1, audioCount: 0, textCount: 1 })
            verify(panel.sharedTransformOnly)
            verify(!item(panel, "clipInspectorTabs").visible)
            compare(item(panel, "selectionSummary").text, "共有属性")
            verify(item(panel, "sharedTransformInspector").visible)
            verify(!item(panel, "textInspector").visible)

            select({ count: 3, videoCount: 0, audioCount: 1, textCount: 2 })
            compare(item(panel, "selectionSummary").text, "已选中 3 个素材")
        }

        function test_nothingSelectedSwitchesProjectAndGlobalPages() {
            var panel = makePanel()
            verify(item(panel, "projectInspector").visible)
            mouseClick(item(panel, "globalSettingsButton"))
            verify(panel.globalSettings)
            verify(item(panel, "globalSettingsPanel").visible)
            verify(!item(panel, "projectInspectorLoader").visible)
            compare(Find.child(panel, "projectInspector"), null, "the hidden project page is let go")
            item(panel, "globalSettingsPanel").currentTab = 2
            mouseClick(item(panel, "projectSettingsButton"))
            verify(!panel.globalSettings)
            verify(item(panel, "projectInspector").visible)
            compare(Find.child(panel, "globalSettingsPanel"), null)
            mouseClick(item(panel, "globalSettingsButton"))
            compare(item(panel, "globalSettingsPanel").currentTab, 2, "made again on the tab it was left on")
        }

        function test_aSeamHidesEverythingElse() {
            var panel = makePanel()
            select(video, Pages.video)
            editor.selectedTransition = { id: "seam-1", duration: 500, maximum: 2000 }
            verify(panel.seamMode)
            verify(!item(panel, "inspectorFrame").visible)
            verify(item(panel, "seamInspector").visible)
            compare(panel.seamSelection.id, "seam-1")
            editor.selectedTransition = {}
            verify(item(panel, "inspectorFrame").visible)
            verify(!item(panel, "seamInspectorLoader").visible)
            compare(Find.child(panel, "seamInspector"), null)
        }

        function test_tabResets() {
            var panel = makePanel()
            select(video, Pages.video)
            panel.openPage("animation")
            select(Object.assign({}, video), Pages.video)
            compare(panel.pageId, "animation", "another video keeps the tab")
            select(still, Pages.still)
            compare(panel.pageId, "picture", "a still image has no audio tab")
            panel.openPage("speed")
            select(audio, Pages.audio)
            compare(panel.pageId, "audio")

            select(cue, Pages.cue)
            panel.openPage("animation")
            panel.textTabIndex = 2
            select(title, Pages.title)
            compare(panel.pageId, "text")
            compare(panel.textTabIndex, 0)

            select(video, Pages.video)
            panel.pictureTabIndex = 2
            select({ count: 2, videoCount: 2, transformSupported: true, videoOnly: true, maskCompatible: true },
                   Pages.videos)
            compare(panel.pictureTabIndex, 0, "a multi-selection starts the picture tabs again")
            panel.pictureTabIndex = 1
            select({ count: 2, videoCount: 2, transformSupported: true, videoOnly: true, maskCompatible: false },
                   Pages.videos)
            compare(panel.pictureTabIndex, 0, "masks no longer shared")

            select({ count: 2, videoCount: 2, transformSupported: true, videoOnly: true, volumeSupported: true,
                     audioParameters: true }, ["picture", "grading", "audio"])
            panel.openPage("audio")
            panel.audioTabIndex = 1
            verify(panel.audioPage)
            select({ count: 2, videoCount: 2, transformSupported: true, videoOnly: true }, Pages.videos)
            compare(panel.pageId, "picture")
            compare(panel.audioTabIndex, 0)
        }

        function test_loadersComeAndGo() {
            var panel = makePanel()
            select(video, Pages.video)
            var cutout = item(panel, "cutoutPageLoader")
            verify(cutout.item === null)
            panel.pictureTabIndex = 1
            verify(cutout.item !== null)
            panel.pictureTabIndex = 3
            verify(cutout.item === null)
            verify(panel.beautyPage)
            verify(item(panel, "beautyPageLoader").item !== null)

            panel.openPage("speed")
            verify(item(panel, "speedPageLoader").item !== null)
            verify(!panel.beautyPage)
            panel.openPage("audio")
            verify(panel.audioPage)
            verify(item(panel, "audioPageLoader").item !== null)
            verify(item(panel, "audioInspectorTabs").visible)
            verify(item(panel, "speedPageLoader").item === null)
            panel.openPage("grading")
            verify(item(panel, "colorInspectorLoader").item !== null)
            panel.openPage("effects")
            verify(item(panel, "clipEffectsLoader").item !== null)
            compare(item(panel, "clipEffectsLoader").kind, "effect")
            verify(item(panel, "colorInspectorLoader").item === null)
        }

        // The window asks the panel whether a press falls on the selected effect's card, and the
        // panel asks the effect page on screen; the colour page's sub-page sets the mask scope.
        function test_theWindowReadsThePagesOnScreen() {
            var panel = makePanel()
            select(video, Pages.video)
            compare(panel.colorPage, -1, "no colour page is made")
            verify(!panel.effectSelectionContains(panel, 5, 5), "no effect page is made")
            editor.appliedClipEffects = [{ id: "a", clipId: "clip1", name: "效果 a", start: 0, end: 1000, length: 2000,
                                           resourceKind: "effect" }]
            panel.openPage("effects")
            editor.selectedEffect = "a"
            var card = item(panel, "addedEffect-a")
            tryVerify(function() { return card.width > 10 && card.height > 10 })
            verify(panel.effectSelectionContains(card, 5, 5))
            verify(!panel.effectSelectionContains(card, 5, -5))
            panel.openPage("grading")
            var colour = item(panel, "colorInspectorLoader").item
            verify(colour !== null)
            compare(panel.colorPage, colour.page)
            verify(!panel.gradingMaskPage)
            colour.page = 4
            compare(panel.colorPage, 4)
            verify(panel.gradingMaskPage)
        }

        // The code page lives while its clip stays selected, across the clip's own tabs.
        function test_theCodePageOutlivesItsTab() {
            var panel = makePanel()
            select({ count: 1, videoCount: 1, transformSupported: true, codeAnimationOnly: true }, Pages.code)
            var code = item(panel, "codeAnimationInspectorLoader")
            verify(code.item === null)
            panel.openPage("code")
            verify(panel.codePage)
            verify(code.item !== null && code.visible)
            verify(!item(panel, "inspectorScroll").visible)
            var page = code.item
            panel.openPage("picture")
            verify(code.item === page && !code.visible)
            select(video, Pages.video)
            verify(code.item === null)
        }

        function test_aTabClickClearsTheSelectedEffect() {
            var panel = makePanel()
            select(video, Pages.video)
            editor.selectedEffect = "fx-1"
            // The strip lays its tabs out on the next polish.
            var speedTab = item(panel, "inspectorTab2")
            tryVerify(function() { return speedTab.x > 0 })
            mouseClick(item(panel, "inspectorTab0"))
            compare(editor.selectedEffect, "fx-1", "the current tab changes nothing")
            mouseClick(speedTab)
            compare(panel.pageId, "speed")
            compare(editor.selectedEffect, "")

            panel.openPage("animation")
            verify(panel.effectPageActive)
            editor.selectedEffect = "fx-2"
            panel.openPage("picture")
            compare(editor.selectedEffect, "", "leaving the effects page drops its selection")
        }

        function test_mattePage_data() {
            return [
                { tag: "cut-out sub-tab", info: video, picture: 1, values: { cutoutEnabled: true }, page: "cutout" },
                { tag: "cut-out off", info: video, picture: 1, values: { cutoutEnabled: false }, page: "" },
                { tag: "mask sub-tab", info: video, picture: 2, values: { maskEnabled: true }, page: "mask" },
                { tag: "code clip cut-out", info: { count: 1, videoCount: 1, transformSupported: true,
                                                    codeAnimationOnly: true }, picture: 1,
                  values: { cutoutEnabled: true }, page: "" },
                { tag: "basic sub-tab", info: video, picture: 0, values: { cutoutEnabled: true, maskEnabled: true }, page: "" },
            ]
        }

        function test_mattePage(data) {
            var panel = makePanel()
            editor.selectedClipIndices = [0]
            editor.clipTransform = data.values
            select(data.info, data.info === video ? Pages.video : Pages.code)
            panel.pictureTabIndex = data.picture
            compare(panel.mattePage, data.page)
        }

        function test_matteStateFollowsTheClip() {
            var panel = makePanel()
            editor.clips = [{ id: "c1" }, { id: "c2" }]
            editor.inspectedClip = 0
            editor.selectedClipIndices = [0]
            editor.clipTransform = { maskEnabled: true, maskShapes: [{ id: "s1", type: "rect" }, { id: "s2", type: "pen" }],
                                     "mask:s2:brushSize": 30 }
            select(video, Pages.video)
            panel.pictureTabIndex = 2
            compare(panel.matteShape.id, "s1")
            panel.maskId = "s2"
            compare(panel.matteShape.type, "pen")
            compare(panel.maskPrefix, "mask:s2:")
            compare(panel.matteBrushSize, 30)
            panel.matteTool = "brush"
            panel.chromaScreen = true
            editor.inspectedClip = 1
            compare(panel.matteClip, "c2")
            compare(panel.maskId, "")
            compare(panel.matteTool, "")
            verify(!panel.chromaScreen)
            compare(panel.matteBrushSize, 12)
        }

        function test_changeShape() {
            var panel = makePanel()
            editor.clipTransform = { maskShapes: [{ id: "s1", type: "rect" }] }
            editor.answer("editMaskShape", "s7")
            panel.matteTool = "brush"
            panel.changeShape("add", "star")
            compare(editor.callsOf("editMaskShape")[0].args, ["add", "s1", "star"])
            compare(panel.maskId, "s7")
            compare(panel.matteTool, "")
            editor.answer("editMaskShape", "")
            panel.matteTool = "brush"
            panel.changeShape("invert")
            compare(editor.callsOf("editMaskShape")[1].args, ["invert", "s1", ""])
            compare(panel.maskId, "s7", "a refusal keeps the shape")
            compare(panel.matteTool, "brush")
        }

        function test_sectionKeysAndShapeLabels() {
            var panel = makePanel()
            compare(panel.sectionKey("mask:a1:@rect"), "maskParameters")
            compare(panel.sectionKey("transform"), "transform")
            panel.setSectionOpen("mask:a1:@rect", true)
            compare(panel.sectionStates.maskParameters, true)
            panel.setSectionOpen("transform", true)
            panel.setSectionOpen("transform", false)
            compare(panel.sectionStates, { maskParameters: true, transform: false })
            compare(panel.shapeOptions[0].length + panel.shapeOptions[1].length, 24)
            compare(panel.shapeLabel("heart"), "爱心")
            compare(panel.shapeLabel("arch"), "拱形")
            compare(panel.shapeLabel("nothing"), "")
            compare(panel.defaultColorPresets.length, 48)
        }

        function test_chromaScreenPick() {
            var panel = makePanel()
            editor.screenColorPicked("#10ff20")
            compare(editor.callsOf("setClipTransform").length, 0, "no pick was asked for")
            panel.chromaScreen = true
            editor.screenColorPicked("#10ff20")
            verify(!panel.chromaScreen)
            compare(editor.callsOf("setClipTransform")[0].args[0], { chromaColor: 0x10ff20 })
            panel.chromaScreen = true
            editor.screenColorPicked("")
            verify(!panel.chromaScreen)
            compare(editor.callsOf("setClipTransform").length, 1, "a cancelled pick sets nothing")
        }

        // The controller's summary says whether a selected item is busy; the pages follow it.
        function test_operationBusy() {
            var panel = makePanel()
            select(audio, Pages.audio)
            verify(!panel.operationBusy)
            verify(item(panel, "audioPageLoader").item !== null)
            select(Object.assign({ processing: true, locked: true }, audio), Pages.audio)
            verify(panel.operationBusy)
        }

        function test_soundValuesOnlyOnTheAudioPage() {
            var panel = makePanel()
            editor.audioSettings = { available: true, canKeyframe: true, volumeDb: 3 }
            select(video, Pages.video)
            compare(panel.soundValues, { available: false, canKeyframe: false })
            panel.openPage("audio")
            compare(panel.soundValues.volumeDb, 3)
        }

        function test_beautyToolEndsWithThePage() {
            var panel = makePanel()
            select(video, Pages.video)
            panel.pictureTabIndex = 3
            editor.beautyTargets = [{ kind: "faces", selected: true }]
            verify(panel.hasFaceSelection)
            panel.beautyTool = "smooth"
            editor.beautyTargets = [{ kind: "faces", selected: false }]
            compare(panel.beautyTool, "", "no face is picked")
            panel.beautyTool = "slim"
            panel.pictureTabIndex = 0
            compare(panel.beautyTool, "")
            compare(panel.beautyTargets, [])
        }

        function test_editingTextFollowsTheKeyboard() {
            var panel = makePanel()
            var outside = createTemporaryQmlObject("import QtQuick; TextInput { }", root)
            panel.focusItem = outside
            verify(!panel.editingText)
            var inside = createTemporaryQmlObject("import QtQuick; TextInput { }", panel)
            panel.focusItem = inside
            verify(panel.editingText)
            panel.focusItem = null
            verify(!panel.editingText)
        }
    }
}
