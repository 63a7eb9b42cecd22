import QtQuick
import QtQuick.Controls
import QtTest
import Tesk
import Tesk.Testing
import "Find.js" as Find
import "qrc:/qt/qml/Tesk/Timeline/TextClipItem.js" as TextClip

// The text clip items of the timeline over a fake text list model and the fake editor: what they
// show, how a press resolves the clip under the pointer, the trim edges, the menu and the dialog.
Item {
    id: root
    width: 900
    height: 300

    // For the delegates, whose own properties of these names hide the ids.
    readonly property Item fakeCanvas: canvas
    readonly property Item fakeTimeline: timeline
    readonly property Item fakeGhost: ghost

    // Stands in for the timeline canvas: text lane n's row lies at 40 × n, 30 px high.
    Item {
        id: canvas
        width: 900
        height: 300

        property var clipColors: ({})
        property var defaultClipColors: ({})
        property string clipTheme: "dark"
        property color captionSelectionEdge: "#87edc4"
        property color captionNormalEdge: "#8d7750"
        property TimelineView timelineView: TimelineView {}
        property bool effectPageActive: false
        property var states: ({})

        function rowY(audio, lane) { return 40 * (-100 - lane) }
        function rowHeight(audio, lane) { return 30 }
        function trackState(audio, lane) {
            return states["t:" + (-100 - lane)] || { locked: false, visible: true, audible: true }
        }
        function clipEnabled(id) { return states["clip:" + id] !== false }

        Item {
            id: timeline
            property real contentX: 0
            width: 800
        }

        DragPreview {
            id: ghost
            visible: dragging
        }

        Repeater {
            id: items
            model: rows

            TextClipItem {
                canvas: root.fakeCanvas
                timeline: root.fakeTimeline
                ghost: root.fakeGhost
                timeScale: 100
            }
        }
    }

    FakeClipRows {
        id: rows
        roles: ["clipData", "clipSelected"]
    }

    TestCase {
        name: "TextClipItem"
        when: windowShown

        function init() {
            editor.reset()
            editor.timelineTextModel = rows
            canvas.states = {}
            timeline.contentX = 0
            rows.rows = []
        }

        function cleanup() {
            for (var i = 0; i < items.count; ++i) {
                var item = items.itemAt(i)
                if (item.contextMenu && item.contextMenu.visible)
                    item.contextMenu.close()
                if (item.editDialog && item.editDialog.visible)
                    item.editDialog.close()
            }
            rows.rows = []
            wait(0)
        }

        function clip(extra) {
            return Object.assign({ id: "t1", ids: ["t1"], text: "你好", start: 2000, length: 3000, lane: 0,
                                   graphic: false, enabled: true, aggregated: false, markers: [] }, extra || {})
        }

        function show(clips, selected) {
            rows.rows = clips.map(function(data) {
                return { clipData: data, clipSelected: (selected || []).indexOf(data.id) >= 0 }
            })
            wait(0)
            return items.itemAt(0)
        }

        function named(item, name) {
            return Find.child(item, name)
        }

        function test_geometryAtTinyZooms_data() {
            return [
                { tag: "ordinary", length: 3000, scale: 100, width: 300, label: true },
                { tag: "twoPixelsAtLeast", length: 5, scale: 100, width: 2, label: false },
                { tag: "labelHiddenBelowTwelve", length: 110, scale: 100, width: 11, label: false },
                { tag: "labelAtTwelve", length: 120, scale: 100, width: 12, label: true },
                { tag: "farOut", length: 1000, scale: 0.5, width: 2, label: false }
            ]
        }

        function test_geometryAtTinyZooms(data) {
            var width = TextClip.itemWidth(data.length, data.scale)
            compare(width, data.width)
            compare(TextClip.labelShown(width), data.label)
        }

        function test_labelXFollowsTheViewsLeftEdge_data() {
            return [
                { tag: "clipInView", contentX: 0, x: 200, width: 300, labelX: 5 },
                { tag: "clipStartsLeftOfTheView", contentX: 350, x: 200, width: 300, labelX: 155 },
                { tag: "stopsBeforeTheEnd", contentX: 600, x: 200, width: 300, labelX: 295 }
            ]
        }

        function test_labelXFollowsTheViewsLeftEdge(data) {
            compare(TextClip.labelX(data.contentX, data.x, data.width), data.labelX)
        }

        function test_labelTexts_data() {
            return [
                { tag: "text", operation: null, busy: false, graphic: false, label: "T  你好" },
                { tag: "graphic", operation: null, busy: false, graphic: true, label: "◇  你好" },
                { tag: "busyWithProgress", operation: { operation: "跟踪", progress: 0.426, stage: "分析" },
                  busy: true, graphic: false, label: "跟踪 43%  你好" },
                { tag: "busyWithoutProgress", operation: { operation: "跟踪", progress: -1, stage: "排队" },
                  busy: true, graphic: false, label: "跟踪 排队  你好" },
                { tag: "finishedOperation", operation: { operation: "跟踪", progress: 1, stage: "" },
                  busy: false, graphic: true, label: "◇  你好" }
            ]
        }

        function test_labelTexts(data) {
            compare(TextClip.labelText(data.operation, data.busy, data.graphic, "你好"), data.label)
        }

        function test_trimClamps_data() {
            return [
                { tag: "leftInside", left: true, delta: 500, start: 2500, length: 2500 },
                { tag: "leftPastTheRightStopsOneMsBefore", left: true, delta: 9000, start: 4999, length: 1 },
                { tag: "leftBeforeZero", left: true, delta: -5000, start: 0, length: 5000 },
                { tag: "rightLonger", left: false, delta: 700, start: 2000, length: 3700 },
                { tag: "rightStopsAtOneMs", left: false, delta: -9000, start: 2000, length: 1 }
            ]
        }

        function test_trimClamps(data) {
            var trimmed = data.left ? TextClip.trimLeft(2000, 3000, data.delta) : TextClip.trimRight(2000, 3000, data.delta)
            compare(trimmed.start, data.start)
            compare(trimmed.length, data.length)
        }

        function test_mentionLabel() {
            var many = "字".repeat(100)
            compare(TextClip.mentionLabel({ id: "t1", text: many }), "字".repeat(80))
            compare(TextClip.mentionLabel({ id: "t1", text: "", name: "名字" }), "名字")
            compare(TextClip.mentionLabel({ id: "t1", text: "" }), "t1")
        }

        function test_itemLooksAndLabel() {
            var item = show([clip()], ["t1"])
            compare(item.objectName, "textClip-t1")
            compare(item.x, 200)
            compare(item.y, 0)
            compare(item.width, 300)
            compare(item.border.width, 2)
            compare(named(item, "textClipLabel").text, "T  你好")
            timeline.contentX = 350
            compare(named(item, "textClipLabel").x, 155)

            // Disabled: dimmed; selected while the selection is dragged: hidden, but an aggregated
            // row stays.
            canvas.states = { "clip:t1": false }
            compare(item.opacity, 0.35)
            canvas.states = {}
            compare(item.opacity, 1)
            compare(TextClip.opacity(true, true, false, true), 0)
            compare(TextClip.opacity(true, true, true, true), 1)
            compare(TextClip.opacity(true, false, false, true), 1)
            compare(TextClip.opacity(false, false, false, false), 0.35)
        }

        function test_aPressOnAnAggregatedRowResolvesTheShortClip() {
            var item = show([clip({ id: "t1", ids: ["s1", "s2"], aggregated: true, start: 1000, length: 2000 })])
            editor.answer("textIdAt", "s2")
            compare(named(item, "textLeftTrim").visible, false)
            compare(named(item, "textRightTrim").visible, false)
            mousePress(named(item, "textClipDragArea"), 50, 10)
            var asked = editor.callsOf("textIdAt")
            compare(asked.length, 1)
            compare(asked[0].args, [1500, 0, 10])
            compare(editor.callsOf("selectTextClip")[0].args[0], "s2")
            mouseRelease(named(item, "textClipDragArea"), 50, 10)
            var selections = editor.callsOf("selectTextClip").length

            // Between short clips nothing answers: the press falls through to what lies below.
            editor.answer("textIdAt", "")
            var below = 0
            var catcher = Qt.createQmlObject("import QtQuick; MouseArea { anchors.fill: parent; z: -1 }", canvas)
            catcher.pressedChanged.connect(function() { if (catcher.pressed) ++below })
            mousePress(named(item, "textClipDragArea"), 150, 10)
            mouseRelease(named(item, "textClipDragArea"), 150, 10)
            compare(below, 1)
            compare(editor.callsOf("selectTextClip").length, selections)
            catcher.destroy()
        }

        function test_trimReleaseCommitsOnceAndCancelOnlyReleasesTheHold() {
            var item = show([clip()])
            var edge = named(item, "textRightTrim")
            compare(edge.width, 7)
            mousePress(edge, 3, 10)
            compare(editor.callsOf("setTextDragHold")[0].args, ["t1"])
            mouseMove(edge, 53, 10, -1, Qt.LeftButton)
            compare(item.width, 350)
            compare(editor.callsOf("updateTextClip").length, 0)
            mouseRelease(edge, 3, 10)
            var commits = editor.callsOf("updateTextClip")
            compare(commits.length, 1)
            compare(commits[0].args[0], "t1")
            compare(commits[0].args[1], { start: 2000, length: 3500 })
            compare(editor.callsOf("setTextDragHold")[1].args, [""])
            compare(item.width, 300)

            // A cancelled trim (the editor turns busy) only releases the hold.
            var left = named(item, "textLeftTrim")
            mousePress(left, 3, 10)
            mouseMove(left, -97, 10, -1, Qt.LeftButton)
            compare(item.x, 100)
            compare(item.width, 400)
            left.canceled()
            compare(editor.callsOf("updateTextClip").length, 1)
            compare(editor.callsOf("setTextDragHold").length, 4)
            compare(editor.callsOf("setTextDragHold")[3].args, [""])
            mouseRelease(left, 3, 10)

            // A locked lane: no trims, and the forbidden cursor over the clip.
            compare(left.enabled, true)
            canvas.states = { "t:0": { locked: true, visible: true } }
            compare(left.enabled, false)
            compare(named(item, "textClipDragArea").cursorShape, Qt.ForbiddenCursor)
        }

        function test_aGraphicHasNoTextEntryAndItsDoubleClickOnlySelects() {
            editor.answer("textIdAt", "t1")
            var item = show([clip({ graphic: true })], ["t1"])
            compare(named(item, "textClipLabel").text, "◇  你好")
            mouseDoubleClickSequence(named(item, "textClipDragArea"), 100, 10)
            verify(editor.callsOf("selectTextClip").length > 0)
            compare(item.editDialog, null)
            item.openMenu(10, 10)
            compare(Find.child(item.contextMenu, "editTimelineText").layoutVisible, false)
        }

        function test_theDialogEditsTheSelectedClipsCurrentText() {
            editor.textClips = [{ id: "t1", text: "现在的文字" }]
            editor.selectedText = { id: "t1" }
            editor.answer("textIdAt", "t1")
            var item = show([clip({ text: "旧的" })], ["t1"])
            mouseDoubleClickSequence(named(item, "textClipDragArea"), 100, 10)
            var dialog = item.editDialog
            verify(dialog !== null)
            tryCompare(dialog, "opened", true)
            var input = Find.child(dialog, "timelineTextInput")
            compare(input.text, "现在的文字")
            input.text = "新的文字"
            dialog.accept()
            var commits = editor.callsOf("updateTextClip")
            compare(commits.length, 1)
            compare(commits[0].args, ["t1", { text: "新的文字" }])
        }

        function test_menuEntries() {
            editor.selectionInfo = { count: 2, locked: false, grouped: false }
            var item = show([clip()], ["t1"])
            item.openMenu(10, 10)
            var menu = item.contextMenu
            tryCompare(menu, "opened", true)
            compare(menu.objectName, "textClipContextMenu")
            compare(Find.child(menu, "ungroupTextClips").layoutVisible, false)
            compare(Find.child(menu, "groupTextClips").enabled, true)
            compare(Find.child(menu, "editTimelineText").layoutVisible, true)
            Find.child(menu, "copyTextClips").triggered()
            compare(editor.callsOf("selectionAction")[0].args, ["copy"])
            menu.close()

            editor.selectionInfo = { count: 1, locked: false, grouped: true }
            item.openMenu(10, 10)
            tryCompare(menu, "opened", true)
            compare(Find.child(menu, "ungroupTextClips").layoutVisible, true)
            compare(Find.child(menu, "groupTextClips").enabled, false)
            Find.child(menu, "deleteTextClips").triggered()
            compare(editor.callsOf("deleteSelected").length, 1)
            menu.close()
        }
    }
}
