import QtQuick
import QtQuick.Controls
import QtTest
import Tesk
import "Find.js" as Find

// The timeline drop area with fake drag sources of each kind and the fake `editor`.
Item {
    id: root
    width: 400
    height: 200

    Component {
        id: editorWindowComponent
        EditorWindow {}
    }

    // A drag source: only the properties a test gives it, and the two the drop area writes.
    Component {
        id: assetSource
        Item {
            property var assetIndices: [0]
            property bool audioSource: false
            property var timelinePreview: ({})
            width: 10
            height: 10
            Drag.hotSpot.x: 0
            Drag.hotSpot.y: 0
            Drag.supportedActions: Qt.CopyAction
            Drag.proposedAction: Qt.CopyAction
        }
    }

    Component {
        id: movingSource
        Item {
            property bool moving: true
            property bool audioSource: false
            property real timeAnchor: 500
            property string anchorClipId: "c1"
            property var sourceSegments: [{ id: "c1", start: 0, length: 1000, audio: false, text: false }]
            property var assetIndices: []
            property var timelinePreview: ({})
            width: 10
            height: 10
            Drag.supportedActions: Qt.CopyAction
            Drag.proposedAction: Qt.CopyAction
        }
    }

    Component {
        id: effectSource
        Item {
            property int effectType: 3
            property string kind: ""
            property string label: "闪光"
            property string resourceId: ""
            property bool insideTimeline: false
            property var timelinePreview: ({})
            width: 10
            height: 10
            Drag.supportedActions: Qt.CopyAction
            Drag.proposedAction: Qt.CopyAction
        }
    }

    Component {
        id: librarySource
        Item {
            property bool libraryItem: true
            property var libraryRequest: ({ kind: "textpreset", id: "p1", name: "标题" })
            property var timelinePreview: ({})
            width: 10
            height: 10
            Drag.supportedActions: Qt.CopyAction
            Drag.proposedAction: Qt.CopyAction
        }
    }

    Component {
        id: mediaSource
        Item {
            property bool mediaLibrary: true
            property string resourceId: "r1"
            property bool localResource: false
            property bool audioSource: false
            property var timelinePreview: ({})
            width: 10
            height: 10
            Drag.supportedActions: Qt.CopyAction
            Drag.proposedAction: Qt.CopyAction
        }
    }

    TestCase {
        name: "TimelineDrop"
        when: windowShown

        property var window: null
        property var source: null

        readonly property var textRow: { "text": true, "type": "text", "audio": false, "lane": -100, "textLane": 0,
                                         "occupied": true, "state": { "locked": false, "visible": true } }
        readonly property var tracks: [
            { audio: false, lane: 0, occupied: true, type: "video" },
            { audio: false, lane: 1, occupied: true, type: "adjustment" },
            { audio: true, lane: 0, occupied: true, type: "audio" }
        ]

        function init() {
            editor.reset()
            editor.preferences.setValue("timelineZoom", 80)
            editor.preferences.setValue("trackHeightScale", 1)
        }

        function cleanup() {
            if (source) {
                source.Drag.active = false
                source.destroy()
                source = null
            }
            if (window) {
                editor.editing = false
                window.destroy()
                window = null
                wait(0)
            }
        }

        function openWindow() {
            editor.textTrackRows = [textRow]
            editor.timelineTracks = tracks
            editor.clips = [{ id: "c1", lane: 0, start: 2000, length: 5000, name: "a.mp4" },
                            { id: "c2", lane: 1, start: 0, length: 4000, name: "调节", adjustment: true }]
            editor.musicClips = [{ id: "m1", lane: 0, start: 0, length: 4000, name: "s.mp3" }]
            editor.textClips = [{ id: "t1", lane: 0, start: 0, length: 3000, text: "字" }]
            window = editorWindowComponent.createObject(root, { width: 1360, height: 920 })
            window.show()
            tryCompare(window, "visible", true)
            waitForRendering(window.contentItem)
            window.pixelsPerSecond = 100
            wait(0)
            canvas().view.contentX = 0
            wait(0)
            return window
        }

        function canvas() {
            return window.timelineCanvas
        }

        function drop() {
            return canvas().drop
        }

        // Canvas point of a time on a row.
        function pointOf(time, audio, lane) {
            var c = canvas()
            return Qt.point(c.trackOffset + time / 1000 * window.pixelsPerSecond - c.view.contentX,
                            c.rowY(audio, lane) + c.rowHeight(audio, lane) / 2 - c.view.contentY + 32)
        }

        function start(component, properties) {
            source = component.createObject(window.contentItem, properties || {})
            return source
        }

        // Moves the source's hot spot to a canvas point, starting the drag on the first call.
        function moveTo(point) {
            var p = canvas().mapToItem(window.contentItem, point.x, point.y)
            source.x = p.x
            source.y = p.y
            if (!source.Drag.active)
                source.Drag.active = true
            wait(0)
        }

        function test_refusedWhileBusy() {
            openWindow()
            editor.busy = true
            start(assetSource)
            moveTo(pointOf(3000, false, 0))
            verify(!drop().containsDrag)
            compare(editor.callsOf("snapPlacement").length, 0)
            compare(editor.callsOf("placementPreview").length, 0)
        }

        function test_assetPlanDrawnAndPlacedAfterTheDrop() {
            openWindow()
            editor.answer("placementPreview", { valid: true, start: 3000, segments: [
                { start: 3000, length: 2000, name: "b.mp4", audio: false, lane: 0 }] })
            start(assetSource)
            moveTo(pointOf(3000, false, 0))
            verify(drop().containsDrag)
            var plan = editor.callsOf("placementPreview")
            verify(plan.length > 0)
            compare(plan[plan.length - 1].args[0], [0])
            compare(plan[plan.length - 1].args[3], 0)
            compare(source.timelinePreview.valid, true)
            compare(source.timelinePreview.insertingTrack, false)
            var ghosts = Find.byPrefix(canvas(), "timelinePlacementPreview")
            compare(ghosts.length, 1)
            fuzzyCompare(ghosts[0].x, 300, 1e-6)
            compare(ghosts[0].width, 200)
            verify(Find.child(canvas(), "timelineDropFrame").visible)
            source.Drag.drop()
            compare(editor.callsOf("placeAssets").length, 0, "the commit waits for the end of the drop event")
            tryVerify(function() { return editor.callsOf("placeAssets").length === 1 })
            var placed = editor.callsOf("placeAssets")[0].args
            compare(placed[0], [0])
            compare(placed[2], 0)
            compare(source.timelinePreview, {}, "the drop clears the source's plan")
        }

        function test_moveTargetsItsRowAndCommitsOnce() {
            openWindow()
            editor.answer("selectionPlacementPreview", { valid: true, start: 2500, segments: [
                { id: "c1", start: 2500, length: 1000, name: "a.mp4", audio: false, lane: 0 }] })
            start(movingSource)
            moveTo(pointOf(3000, false, 0))
            var calls = editor.callsOf("selectionPlacementPreview")
            var last = calls[calls.length - 1].args
            // The text row comes first, so video lane 0 is row 1; the grab lies 500 ms in.
            compare(last[1], 1)
            compare(last[2], false)
            compare(last[3], "c1")
            var snap = editor.callsOf("snapPlacement")
            compare(snap[snap.length - 1].args[1], true)
            compare(snap[snap.length - 1].args[2], 2500)
            source.Drag.drop()
            wait(0)
            wait(0)
            var moves = editor.callsOf("moveSelectionAt")
            compare(moves.length, 1)
            compare(moves[0].args, [2500, 1, false, "c1"])
        }

        function test_assetOnTextRowRefused() {
            openWindow()
            editor.answer("placementPreview", { valid: true, start: 1000, segments: [] })
            start(assetSource)
            moveTo(pointOf(1000, false, -100))
            compare(drop().targetLane, -1000)
            source.Drag.drop()
            wait(0)
            wait(0)
            compare(editor.callsOf("placeAssets").length, 0)
        }

        function test_effectTargets_data() {
            return [
                { tag: "a video clip under the pointer", audio: false, lane: 0, time: 3000, kind: "", target: "c1", text: false },
                { tag: "an audio row has none", audio: true, lane: 0, time: 1000, kind: "", target: "", text: false },
                { tag: "an adjustment row has none", audio: false, lane: 1, time: 1000, kind: "", target: "", text: false },
                { tag: "a gap on a video row has none", audio: false, lane: 0, time: 1000, kind: "", target: "", text: false },
                { tag: "a text row for an animation", audio: false, lane: -100, time: 1000, kind: "animation", target: "t1", text: true },
                { tag: "a text row for other effects", audio: false, lane: -100, time: 1000, kind: "", target: "", text: false },
            ]
        }

        function test_effectTargets(data) {
            openWindow()
            editor.answer("textIdAt", "t1")
            editor.answer("clipEffectPlacement", { valid: true, start: 2600, length: 1000, lane: 0, clipId: data.target })
            start(effectSource, { kind: data.kind })
            moveTo(pointOf(data.time, data.audio, data.lane))
            compare(editor.callsOf("textIdAt").length > 0, data.text)
            var asked = editor.callsOf("clipEffectPlacement")
            compare(asked.length > 0, data.target !== "")
            if (data.target !== "") {
                compare(asked[asked.length - 1].args[0], data.target)
                // Proposed 40 px (400 ms) before the pointer.
                compare(asked[asked.length - 1].args[1], data.time - 400)
                compare(asked[asked.length - 1].args[3], 3)
            }
            compare(drop().effectTarget, data.target)
            compare(source.insideTimeline, true)
            compare(Find.child(canvas(), "effectPlacementPreview").visible, data.target !== "")
            source.Drag.drop()
            compare(editor.callsOf("addClipEffect").length, data.target !== "" ? 1 : 0)
            compare(source.insideTimeline, false)
        }

        function test_edgeScrollSteps() {
            openWindow()
            var view = canvas().view
            view.contentX = 100
            // The test takes the 40 ms ticks itself.
            Find.child(drop(), "timelineDropScroll").interval = 3600000
            start(assetSource)
            moveTo(Qt.point(canvas().trackOffset + 10, pointOf(0, false, 0).y))
            drop().edgeTick()
            compare(view.contentX, 76)
            drop().edgeTick()
            compare(view.contentX, 52)
            moveTo(Qt.point(canvas().trackOffset + view.width / 2, pointOf(0, false, 0).y))
            drop().edgeTick()
            compare(view.contentX, 52, "away from the edges nothing scrolls")
            moveTo(Qt.point(canvas().trackOffset + view.width - 10, pointOf(0, false, 0).y))
            drop().edgeTick()
            compare(view.contentX, 76)
        }

        function test_effectDragWaitsForTheDwell() {
            openWindow()
            var view = canvas().view
            view.contentX = 100
            // The test takes the 40 ms ticks itself.
            Find.child(drop(), "timelineDropScroll").interval = 3600000
            start(effectSource)
            moveTo(Qt.point(canvas().trackOffset + 10, pointOf(0, false, 0).y))
            drop().edgeTick()
            compare(view.contentX, 100, "the pointer has not rested yet")
            drop().dwellSince = Date.now() - 1600
            drop().edgeTick()
            compare(view.contentX, 76)
            moveTo(Qt.point(canvas().trackOffset + 14, pointOf(0, false, 0).y))
            drop().edgeTick()
            compare(view.contentX, 76, "a move of more than 3 px restarts the wait")
        }

        function test_exitClearsTheSource() {
            openWindow()
            editor.answer("placementPreview", { valid: true, start: 3000, segments: [] })
            start(effectSource)
            editor.answer("clipEffectPlacement", { valid: true, start: 2600, length: 1000, lane: 0 })
            moveTo(pointOf(3000, false, 0))
            compare(source.insideTimeline, true)
            compare(source.timelinePreview.valid, true)
            source.Drag.active = false
            wait(0)
            compare(source.timelinePreview, {})
            compare(source.insideTimeline, false)
            compare(drop().sourceItem, null)
            compare(drop().preview, {})
        }

        function test_libraryItemRequestsFortyPixelsEarlier() {
            openWindow()
            editor.answer("libraryDropPlan", { valid: true, start: 600, target: "c1", row: 1, segments: [] })
            editor.answer("libraryAction", true)
            start(librarySource)
            moveTo(Qt.point(canvas().trackOffset + 100, pointOf(0, false, 0).y))
            var plans = editor.callsOf("libraryDropPlan")
            var request = plans[plans.length - 1].args[0]
            compare(request.time, 600)
            compare(request.hitTime, 1000)
            compare(request.action, "commit")
            compare(request.seamTolerance, 160)
            compare(request.kind, "textpreset")
            source.Drag.drop()
            var actions = editor.callsOf("libraryAction")
            compare(actions.length, 1)
            compare(actions[0].args[0].target, "c1")
            compare(actions[0].args[0].row, 1)
        }

        function test_libraryMediaNotReadyRefused() {
            openWindow()
            start(mediaSource)
            moveTo(pointOf(3000, false, 0))
            verify(!drop().containsDrag)
            compare(editor.callsOf("libraryMediaPlacement").length, 0)
        }

        function test_emptyHintHidesWhileADragHovers() {
            window = editorWindowComponent.createObject(root, { width: 1360, height: 920 })
            window.show()
            tryCompare(window, "visible", true)
            waitForRendering(window.contentItem)
            var hint = Find.child(window.contentItem, "emptyTimelineHint")
            verify(hint.visible)
            start(assetSource)
            moveTo(Qt.point(canvas().width / 2, canvas().height / 2))
            verify(drop().containsDrag)
            verify(!hint.visible)
        }

        function test_insertionLineBetweenRows() {
            openWindow()
            editor.answer("placementPreview", { valid: true, start: 0, segments: [{ start: 0, length: 1000, lane: 0 }] })
            start(assetSource)
            var c = canvas()
            // The gap below the video row asks for a track before the adjustment row.
            var y = c.rowY(false, 0) + c.rowHeight(false, 0) + 1 - c.view.contentY + 32
            moveTo(Qt.point(c.trackOffset + 50, y))
            compare(drop().targetLane, 201)
            verify(drop().insertingTrack)
            compare(source.timelinePreview.insertingTrack, true)
            var line = Find.child(c, "trackInsertionIndicator")
            verify(line.visible)
            fuzzyCompare(line.y + line.height / 2, c.rowsBase + c.rowPrefix(2) - 1.5 - c.view.contentY, 1e-6)
            compare(Find.byPrefix(c, "timelinePlacementPreview").length, 0)
        }
    }
}
