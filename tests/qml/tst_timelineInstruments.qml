import QtQuick
import QtQuick.Controls
import QtTest
import Tesk
import "Find.js" as Find

// The ruler, markers, playhead, preview axis, marquee and seams of the editor window's timeline.
Item {
    id: root
    width: 400
    height: 200

    Component {
        id: editorWindowComponent
        EditorWindow {}
    }

    TestCase {
        name: "TimelineInstruments"
        when: windowShown

        property var window: null

        function init() {
            editor.reset()
            editor.preferences.setValue("timelineZoom", 80)
            editor.preferences.setValue("trackHeightScale", 1)
        }

        function cleanup() {
            if (window) {
                editor.editing = false
                window.destroy()
                window = null
                wait(0)
            }
        }

        function named(name) {
            return Find.child(window.contentItem, name) || Find.child(window.contentItem.parent, name)
        }

        function openWindow() {
            editor.timelineTracks = [{ audio: false, lane: 0, occupied: true, type: "video" },
                                     { audio: true, lane: 0, occupied: true, type: "audio" }]
            editor.clips = [{ id: "c1", lane: 0, start: 2000, length: 5000, name: "a.mp4" }]
            editor.musicClips = [{ id: "m1", lane: 0, start: 0, length: 4000, name: "s.mp3" }]
            window = editorWindowComponent.createObject(root, { width: 1360, height: 920 })
            window.show()
            tryCompare(window, "visible", true)
            waitForRendering(window.contentItem)
            window.pixelsPerSecond = 100
            wait(0)
            canvas().view.contentX = 0
            canvas().view.contentY = 0
            wait(0)
            editor.calls = []
            return window
        }

        function canvas() {
            return window.timelineCanvas
        }

        // Reports a pointer move at a canvas point, as the controller does in window coordinates.
        function pointAt(x, y) {
            var p = canvas().mapToItem(window.contentItem, x, y)
            editor.editorPointerMoved(p.x, p.y)
        }

        function rowMiddle(audio, lane) {
            var c = canvas()
            return c.rowY(audio, lane) + c.rowHeight(audio, lane) / 2 - c.view.contentY + 32
        }

        function test_burstOfMovesPreviewsOnce() {
            openWindow()
            var y = rowMiddle(false, 0)
            for (var i = 0; i < 6; ++i)
                pointAt(canvas().trackOffset + 300 + i * 10, y)
            verify(canvas().hoverAxis.visible)
            tryVerify(function() { return editor.callsOf("previewAtAxis").length > 0 })
            wait(30)
            var calls = editor.callsOf("previewAtAxis")
            compare(calls.length, 1)
            compare(calls[0].args[0], 3500)
        }

        function test_hidingEndsThePreview() {
            openWindow()
            pointAt(canvas().trackOffset + 300, rowMiddle(false, 0))
            verify(canvas().hoverAxis.visible)
            editor.calls = []
            editor.editorPointerMoved(-100000, -100000)
            verify(!canvas().hoverAxis.visible)
            tryVerify(function() { return editor.callsOf("endAxisPreview").length === 1 })
        }

        function test_axisHiddenWhileAnyTermHolds_data() {
            return [
                { tag: "playing", set: function(w) { editor.playing = true } },
                { tag: "busy", set: function(w) { editor.busy = true } },
                { tag: "setting off", set: function(w) { editor.timelineSettings = { previewAxis: false } } },
                { tag: "keyboard seeking", set: function(w) { w.keyboardSeeking = true } },
                { tag: "trimming", set: function(w) { w.clipTrimming = true } },
                { tag: "asset preview", set: function(w) { editor.assetPreviewActive = true } },
            ]
        }

        function test_axisHiddenWhileAnyTermHolds(data) {
            openWindow()
            pointAt(canvas().trackOffset + 300, rowMiddle(false, 0))
            verify(canvas().hoverAxis.visible)
            data.set(window)
            verify(!canvas().hoverAxis.visible)
        }

        function test_axisSnapsWhenAutoSnapIsOn() {
            openWindow()
            editor.timelineSettings = { previewAxis: true, autoSnap: true }
            editor.pointerSnapStep = 1000
            pointAt(canvas().trackOffset + 330, rowMiddle(false, 0))
            compare(canvas().hoverAxis.time, 3000)
            fuzzyCompare(canvas().hoverAxis.x, canvas().trackOffset + 300, 1e-6)
        }

        function blank() {
            return named("timelineBlankSeekArea")
        }

        function test_shortDragIsAClickThatSeeks() {
            openWindow()
            var area = blank()
            var y = canvas().rowY(false, 0) + 20
            mousePress(area, 900, y)
            mouseMove(area, 902, y + 2, -1, Qt.LeftButton)
            mouseRelease(area, 902, y + 2)
            compare(editor.callsOf("beginTimelineMarquee")[0].args, [false])
            compare(editor.callsOf("endTimelineMarquee")[0].args, [false])
            compare(editor.callsOf("updateTimelineMarquee").length, 0)
            compare(editor.callsOf("selectTransition")[0].args, [""])
            compare(editor.callsOf("clearClipSelection").length, 1)
            var seeks = editor.callsOf("seekTimeline")
            compare(seeks.length, 1)
            compare(seeks[0].args[0], Math.round(902 / canvas().view.contentWidth * window.timelineExtent))
        }

        function test_controlMarqueeAdds() {
            openWindow()
            var area = blank()
            var y = canvas().rowY(false, 0) + 20
            mousePress(area, 900, y, Qt.LeftButton, Qt.ControlModifier)
            mouseMove(area, 600, y + 90, -1, Qt.LeftButton, Qt.ControlModifier)
            verify(named("timelineSelectionRectangle").visible)
            mouseRelease(area, 600, y + 90, Qt.LeftButton, Qt.ControlModifier)
            compare(editor.callsOf("beginTimelineMarquee")[0].args, [true])
            var updates = editor.callsOf("updateTimelineMarquee")
            verify(updates.length >= 1)
            var last = updates[updates.length - 1].args
            compare(last[0], 6000)
            compare(last[1], 9000)
            compare(last[2].length, 2, "both rows lie under the rectangle")
            compare(editor.callsOf("endTimelineMarquee")[0].args, [true])
            compare(editor.callsOf("seekTimeline").length, 0)
            verify(!named("timelineSelectionRectangle").visible)
        }

        function test_splitToolOnBlankSpace() {
            openWindow()
            editor.toolMode = "split"
            var y = canvas().rowY(false, 0) + 20
            mouseClick(blank(), 900, y)
            var calls = editor.callsOf("useTimelineTool")
            compare(calls.length, 1)
            compare(calls[0].args[0], -1)
            compare(calls[0].args[1], false)
            compare(calls[0].args[2], Math.round(900 / canvas().view.contentWidth * window.timelineExtent))
            compare(editor.callsOf("seekTimeline").length, 0)
        }

        function test_seamEdgeCommitsOnceOnRelease() {
            editor.seamTransitions = [{ id: "s1", name: "叠化", time: 5000, lane: 0, duration: 1000, maximum: 4000 }]
            openWindow()
            var seam = named("timelineTransition-s1")
            verify(seam !== null)
            compare(seam.width, 100)
            // Pointer positions in the overlay, which stays put while the seam grows.
            var edge = Find.child(seam, "timelineTransitionEdge-right")
            var overlay = named("seamOverlay")
            var start = edge.mapToItem(overlay, 4, 10)
            mousePress(overlay, start.x, start.y)
            mouseMove(overlay, start.x + 5, start.y, -1, Qt.LeftButton)
            mouseMove(overlay, start.x + 10, start.y, -1, Qt.LeftButton)
            compare(seam.dragLength, 1200)
            compare(editor.callsOf("changeTransition").length, 0)
            mouseRelease(overlay, start.x + 10, start.y)
            var calls = editor.callsOf("changeTransition")
            compare(calls.length, 1)
            compare(calls[0].args, ["s1", 1200])
            compare(seam.dragLength, 0)
        }

        function test_rulerClickSeeksSnapped() {
            openWindow()
            editor.pointerSnapStep = 100
            mouseClick(named("timelineRulerSeekArea"), 333, 16)
            var seeks = editor.callsOf("seekTimeline")
            compare(seeks.length, 1)
            compare(seeks[0].args[0], 3300)
        }

        function test_markerDragSnapsToFrames() {
            editor.markers = [1000]
            openWindow()
            var marker = named("timelineMarker")
            var area = Find.child(marker, "timelineMarkerDrag")
            var ruler = named("timelineRuler")
            var start = area.mapToItem(ruler, 7, 7)
            mousePress(ruler, start.x, start.y)
            mouseMove(ruler, start.x + 20, start.y, -1, Qt.LeftButton)
            mouseMove(ruler, start.x + 41, start.y, -1, Qt.LeftButton)
            // 410 ms at 30 fps: frame 42 of 1.41 s, at 1400 ms.
            compare(marker.temporaryTime, 1400)
            mouseRelease(ruler, start.x + 41, start.y)
            compare(editor.callsOf("moveMarker")[0].args, [1000, 1400])
        }

        // Music clips, seams and markers get items only near the visible stretch, as video clips
        // do, and scrolling there makes them.
        function test_farRowsWaitForTheView() {
            editor.timelineLimit = 1200000
            editor.markers = [1000, 900000]
            editor.seamTransitions = [{ id: "s1", name: "叠化", time: 5000, lane: 0, duration: 1000, maximum: 4000 },
                                      { id: "s2", name: "叠化", time: 900000, lane: 0, duration: 1000, maximum: 4000 }]
            openWindow()
            editor.musicClips = [{ id: "m1", lane: 0, start: 0, length: 4000, name: "s.mp3" },
                                 { id: "m2", lane: 0, start: 900000, length: 4000, name: "t.mp3" }]
            function markerTimes() {
                return Find.children(window.contentItem.parent, function(object) {
                    return object.objectName === "timelineMarker"
                }).map(function(marker) { return marker.time })
            }
            tryVerify(function() { return named("musicClip-0") !== null })
            compare(named("musicClip-1"), null)
            verify(named("timelineTransition-s1") !== null)
            compare(named("timelineTransition-s2"), null)
            compare(markerTimes(), [1000])

            canvas().view.contentX = 900000 / 1000 * 100 - 200
            tryVerify(function() { return named("musicClip-1") !== null })
            compare(named("musicClip-0"), null)
            verify(named("timelineTransition-s2") !== null)
            compare(named("timelineTransition-s1"), null)
            compare(markerTimes(), [900000])
        }

        function test_playheadScrubsAndEnds() {
            openWindow()
            var area = canvas().playhead.dragArea
            verify(area.enabled)
            mousePress(area, 10, 40)
            mouseMove(area, 60, 40, -1, Qt.LeftButton)
            mouseRelease(area, 60, 40)
            var scrubs = editor.callsOf("scrubPlayhead")
            verify(scrubs.length >= 2)
            compare(editor.callsOf("endPlayheadScrub").length, 1)
        }

        function test_playheadYieldsToClipsAndMarkers() {
            editor.markers = [0]
            openWindow()
            var c = canvas()
            editor.clipHits = [{ audio: false, lane: 0, start: 0, end: 7000 }]
            pointAt(c.trackOffset + 5, rowMiddle(false, 0))
            verify(c.pointerOverClip())
            verify(!c.playhead.dragArea.enabled)
            pointAt(c.trackOffset + 5, 20)
            verify(c.pointerOverClip(), "over the marker at 0 on the ruler")
            pointAt(c.trackOffset + 5, 5)
            verify(!c.pointerOverClip(), "above the diamonds")
            verify(c.playhead.dragArea.enabled)
        }
    }
}
