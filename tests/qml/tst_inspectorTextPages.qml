import QtQuick
import QtQuick.Controls
import QtTest
import Tesk
import "Find.js" as Find
import "InspectorPages.js" as Pages

// The text, graphic, template, tracking and subtitle pages of the inspector over the fake editor
// and the real subtitle list model: the calls each control makes and what the pages show.
Item {
    id: root
    width: 420
    height: 1600

    Component {
        id: panelComponent

        InspectorPanel {
            width: 380
            height: 1580
        }
    }

    Item {
        id: elsewhere
    }

    TestCase {
        name: "InspectorTextPages"
        when: windowShown

        readonly property var title: ({ count: 1, videoCount: 0, audioCount: 0, textCount: 1 })
        readonly property var shape: ({ count: 1, videoCount: 0, audioCount: 0, textCount: 1, graphicOnly: true })
        readonly property var cue: ({ count: 1, videoCount: 0, audioCount: 0, textCount: 1, subtitleOnly: true })

        function init() {
            editor.reset()
            testSubtitles.fill([])
            mouseMove(root, root.width - 2, root.height - 2)
        }

        function makePanel(info, pages) {
            editor.inspectorPages = Pages.rows(pages || (info === cue ? Pages.cue : Pages.title))
            editor.selectionInfo = info
            var panel = createTemporaryObject(panelComponent, root)
            verify(panel !== null)
            waitForRendering(panel)
            return panel
        }

        function item(parent, name) {
            var found = Find.child(parent, name)
            verify(found !== null, name)
            return found
        }

        function args(name) {
            return editor.callsOf(name).map(function(call) { return call.args })
        }

        // ---- Text page ----

        function test_typingIsOneLiveEditUntilFocusGoes() {
            editor.selectedText = { id: "t1", text: "hi" }
            editor.selectedTextIds = ["t1"]
            var panel = makePanel(title)
            var content = item(panel, "inspectorTextContent")
            content.forceActiveFocus()
            content.cursorPosition = content.length
            keyClick("a")
            keyClick("b")
            elsewhere.forceActiveFocus()
            compare(args("updateTextClip"), [["t1", { text: "hia" }, false], ["t1", { text: "hiab" }, false],
                                             ["t1", { text: "hiab" }]])
            editor.selectedText = { id: "t1", text: "stored" }
            compare(content.text, "stored", "the area follows the model again")
        }

        function test_presetLooksAreOneCallAndOpenTheirSections_data() {
            return [
                { tag: "note", index: 5, opened: ["text:background"], closed: ["text:stroke", "text:glow", "text:shadow"] },
                { tag: "black box", index: 1, opened: ["text:stroke", "text:background"], closed: ["text:glow"] },
                { tag: "neon", index: 4, opened: ["text:stroke", "text:glow"], closed: ["text:background"] }
            ]
        }

        function test_presetLooksAreOneCallAndOpenTheirSections(data) {
            var panel = makePanel(title)
            mouseClick(item(panel, "textPreset-" + data.index))
            var calls = args("setTextProperties")
            compare(calls.length, 1)
            compare(calls[0][0].textFontSize !== undefined, true, "the base look travels with the preset")
            for (var i = 0; i < data.opened.length; ++i)
                compare(panel.sectionStates[data.opened[i]], true, data.opened[i])
            for (var j = 0; j < data.closed.length; ++j)
                verify(panel.sectionStates[data.closed[j]] !== true, data.closed[j])
        }

        function test_fontSearchIgnoresCaseAndStarsToggle() {
            editor.systemFonts = ["Noto Sans", "SimSun", "Songti SC", "Arial"]
            editor.textStyle = { available: true, textFont: "Arial" }
            var panel = makePanel(title)
            mouseClick(item(panel, "textFontButton"))
            var popup = item(panel, "textFontPopup")
            tryVerify(function() { return popup.opened })
            compare(popup.families, ["Noto Sans", "SimSun", "Songti SC", "Arial"], "opens on the installed families")
            var searchField = item(popup.contentItem, "textFontSearch")
            searchField.forceActiveFocus()
            keyClick("S")
            keyClick("O")
            keyClick("N")
            keyClick("G")
            compare(popup.families, ["Songti SC"])
            // Each keystroke gives the list a new model: the rows of the last one may still be on
            // their way out, so click the star of the row that shows the family in the window.
            var star = null
            tryVerify(function() {
                var rows = Find.children(popup.contentItem, function(object) {
                    return object.objectName === "fontRow-0" && object.modelData === "Songti SC"
                        && object.visible && object.Window.window !== null
                })
                star = rows.length === 1 ? Find.child(rows[0], "fontStar-0") : null
                return star !== null
            })
            waitForRendering(panel)
            mouseClick(star)
            compare(args("toggleFontFavorite"), [["Songti SC"]])
        }

        function test_bubbleRowsFollowTheBubbleType_data() {
            return [{ tag: "35", type: 35, outline: true, tail: true }, { tag: "25", type: 25, outline: true, tail: false },
                    { tag: "5", type: 5, outline: false, tail: false }]
        }

        function test_bubbleRowsFollowTheBubbleType(data) {
            editor.textStyle = { available: true, textBackgroundEnabled: true, textBubbleType: data.type }
            var panel = makePanel(title)
            compare(item(panel, "textBubbleOutlineRow").visible || !item(panel, "textSection-background").expanded, true)
            panel.setSectionOpen("text:background", true)
            waitForRendering(panel)
            compare(item(panel, "textBubbleOutlineRow").visible, data.outline)
            compare(item(panel, "textBubbleAccentColorRow").visible, data.outline)
            compare(item(panel, "textBubbleTailRow").visible, data.tail)
        }

        // ---- Graphic page ----

        function test_theVertexButtonOnlyForOneCustomGraphic_data() {
            return [
                { tag: "custom", info: { count: 1, textCount: 1, graphicOnly: true }, pages: Pages.graphic, kind: "custom",
                  shown: true },
                { tag: "built in", info: { count: 1, textCount: 1, graphicOnly: true }, pages: Pages.graphic, kind: "star",
                  shown: false },
                { tag: "two graphics", info: { count: 2, textCount: 2, graphicOnly: true }, pages: ["graphic"],
                  kind: "custom", shown: false }
            ]
        }

        function test_theVertexButtonOnlyForOneCustomGraphic(data) {
            editor.selectedText = { id: "g1", subtitle: { graphic: { kind: data.kind } } }
            var panel = makePanel(Object.assign({ videoCount: 0, audioCount: 0 }, data.info), data.pages)
            panel.setSectionOpen("text:shapeBasic", true)
            waitForRendering(panel)
            var button = item(panel, "graphicVertexEditing")
            compare(button.visible, data.shown)
            if (!data.shown)
                return
            compare(button.text, "编辑顶点")
            mouseClick(button)
            verify(editor.graphicEditing)
            compare(button.text, "完成形状编辑")
        }

        // ---- Tracking ----

        function trackingPanel(tracking, text, position) {
            editor.textTracking = Object.assign({ available: true, enabled: true, busy: false, progress: 0, notice: "",
                                                  mode: 1, direction: 0, scale: false, distance: false }, tracking)
            editor.selectedText = Object.assign({ id: "t1", start: 1000, length: 2000 }, text || {})
            editor.timelinePosition = position === undefined ? 1500 : position
            var panel = makePanel(title)
            panel.openPage("tracking")
            panel.setSectionOpen("text:tracking", true)
            waitForRendering(panel)
            return panel
        }

        function test_trackingControlsAndStart() {
            var panel = trackingPanel({ mode: 0 })
            verify(!item(panel, "textTrackingMotionControls").visible, "mode 0 hides every other control")
            editor.textTracking = Object.assign({}, editor.textTracking, { mode: 1 })
            verify(item(panel, "textTrackingMotionControls").visible)
            panel.textTrackingPicking = true
            mouseClick(item(panel, "startTextTracking"))
            verify(!panel.textTrackingPicking, "starting ends the pick")
            compare(editor.callsOf("startTextTracking").length, 1)
            item(panel, "textTrackingDirectionMenu").chosen(2)
            compare(args("setTextTracking"), [[{ direction: 2 }]])
        }

        function test_startNeedsThePlayheadInsideAndNoRun_data() {
            return [{ tag: "at the clip's end", position: 3000, busy: false, enabled: false },
                    { tag: "inside", position: 2999, busy: false, enabled: true },
                    { tag: "while busy", position: 1500, busy: true, enabled: false }]
        }

        function test_startNeedsThePlayheadInsideAndNoRun(data) {
            var panel = trackingPanel({ busy: data.busy }, {}, data.position)
            compare(item(panel, "startTextTracking").enabled, data.enabled)
            compare(item(panel, "cancelTextTracking").visible, data.busy)
            if (data.busy) {
                mouseClick(item(panel, "cancelTextTracking"))
                compare(editor.callsOf("cancelTextTracking").length, 1)
            }
        }

        // ---- Templates ----

        function test_aTemplateAppliesAndOpensItsSections() {
            editor.answer("setTextProperties", true)
            var panel = makePanel(title)
            panel.textTabIndex = 1
            panel.setSectionOpen("template:title", true)
            panel.setSectionOpen("template:basic", true)
            waitForRendering(panel)
            mouseClick(item(panel, "textTemplate-title-3"))
            compare(args("setTextProperties")[0][0].textGlowColor, 10908395)
            verify(panel.sectionStates["text:glow"])
            verify(panel.sectionStates["text:stroke"] !== true, "the neon look turns the stroke off")
            mouseClick(item(panel, "textTemplateStar-basic-4"))
            compare(args("toggleTextCatalogFavorite"), [["template", "4"]])
            verify(Find.child(panel, "textTemplate-favorites-4") === null)
            editor.textCatalogFavorites = { animation: [], voice: [], template: ["4"] }
            verify(Find.child(panel, "textTemplate-favorites-4") !== null, "a starred look shows among the favourites")
        }

        // ---- Subtitle editor ----

        function subtitlePanel(cues, locked) {
            testSubtitles.fill(cues, locked || [])
            var panel = makePanel(cue)
            var page = item(panel, "subtitleEditorPanel")
            waitForRendering(page)
            return page
        }

        function threeCues() {
            return [{ id: "c1", text: "hello world", start: 0, length: 1000 },
                    { id: "c2", text: "second", start: 1000, length: 1000 },
                    { id: "c3", text: "Hello again", start: 2000, length: 1000, lane: 1 }]
        }

        function test_searchKeepsCueNumbersAndClearsOnClose() {
            var page = subtitlePanel(threeCues())
            var searchField = item(page, "subtitleSearch")
            searchField.forceActiveFocus()
            keyClick("a")
            keyClick("g")
            compare(editor.subtitleListModel.search, "ag")
            tryVerify(function() { return item(page, "subtitleEditorList").count === 1 })
            editor.answer("subtitleAction", 1)
            mouseClick(item(page, "subtitleHighlightButton"))
            compare(args("subtitleAction"), [["highlight", "ag", ""]])
            compare(item(page, "subtitleNotice").text, "已更新 1 条字幕")
            editor.answer("subtitleAction", 0)
            mouseClick(item(page, "subtitleFillersButton"))
            compare(item(page, "subtitleNotice").text, "没有可修改的字幕，请检查搜索条件、原文和轨道锁定状态。")
            editor.inspectorPages = Pages.rows(Pages.title)
            editor.selectionInfo = title
            tryVerify(function() { return editor.subtitleListModel.search === "" }, 60000, "closing the page clears the filter")
        }

        function test_findAndReplaceFollowsTheSearchUntilItsOwnFieldIsEdited() {
            var page = subtitlePanel(threeCues())
            item(page, "subtitleSearch").forceActiveFocus()
            keyClick("a")
            keyClick("g")
            mouseClick(item(page, "subtitleReplaceButton"))
            var popup = item(page, "subtitleReplacePopup")
            tryVerify(function() { return popup.opened })
            var find = item(popup, "subtitleFindField")
            compare(find.text, "ag", "the find field starts from the list's search")
            item(popup, "subtitleReplaceField").forceActiveFocus()
            keyClick("X")
            editor.answer("subtitleAction", 2)
            mouseClick(item(popup, "subtitleReplaceAll"))
            compare(args("subtitleAction"), [["replace", "ag", "X"]])
            compare(item(page, "subtitleNotice").text, "已更新 2 条字幕")

            find.forceActiveFocus()
            find.selectAll()
            keyClick("h")
            item(page, "subtitleSearch").forceActiveFocus()
            keyClick("z")
            compare(find.text, "h", "once edited, the find field no longer follows the search")
            find.selectAll()
            find.remove(0, find.length)
            verify(!item(popup, "subtitleReplaceSelected").enabled, "nothing to find, nothing to replace")
            find.insert(0, "e")
            mouseClick(item(popup, "subtitleReplaceSelected"))
            compare(args("subtitleAction"), [["replace", "ag", "X"], ["replaceSelected", "e", "X"]])
        }

        function test_rowsInsertDeleteAndLocks() {
            editor.renderedTextIds = ["c2"]
            var page = subtitlePanel(threeCues(), [1])
            mouseClick(item(page, "insertSubtitle-c1"))
            mouseClick(item(page, "deleteSubtitle-c2"))
            compare(args("insertSubtitleAfter"), [["c1"]])
            compare(args("deleteSubtitle"), [["c2"]])
            verify(item(page, "subtitleEditor-c3").readOnly, "a cue on a locked lane is read-only")
            verify(!item(page, "deleteSubtitle-c3").enabled)
            verify(!item(page, "subtitleEditor-c1").readOnly)
            compare(String(item(page, "subtitleEditor-c2").parent.color), String(Tone.color("#2b463c")), "the cue on screen is marked")
        }

        function test_editingACue() {
            editor.timelinePosition = 1000
            var page = subtitlePanel(threeCues())
            var box = item(page, "subtitleEditor-c1")
            box.forceActiveFocus()
            compare(args("selectTextClip"), [["c1"]])
            compare(args("seekTimeline"), [[0]], "the playhead at the cue's end moves to its start")
            box.cursorPosition = box.length
            keyClick("!")
            keyClick(Qt.Key_Return, Qt.ShiftModifier)
            verify(box.activeFocus, "Shift+Enter stays in the cue")
            compare(box.text, "hello world!\n")
            keyClick(Qt.Key_Return)
            verify(!box.activeFocus, "Enter ends the edit")
            var calls = args("updateTextClip")
            compare(calls[0], ["c1", { text: "hello world!" }, false])
            compare(calls[calls.length - 1], ["c1", { text: "hello world!\n" }])
        }
    }
}
