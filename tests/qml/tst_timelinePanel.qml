import QtQuick
import QtQuick.Controls
import QtTest
import Tesk
import "Find.js" as Find
import "qrc:/qt/qml/Tesk/Timeline/TimelineRows.js" as Rows

Item {
    id: root
    width: 400
    height: 200

    Component {
        id: editorWindowComponent
        EditorWindow {}
    }

    SignalSpy {
        id: preferenceSpy
        signalName: "changed"
    }

    TestCase {
        name: "TimelinePanel"
        when: windowShown

        property var window: null

        readonly property var oneTrack: [
            { audio: false, lane: 0, occupied: true, type: "video", state: { locked: false, visible: true } }
        ]
        readonly property var someClips: [
            { id: "c1", lane: 0, start: 0, length: 20000 }
        ]

        function init() {
            editor.reset()
            editor.projectName = "片子"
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

        function withContent() {
            editor.clips = someClips
            editor.timelineTracks = oneTrack
            editor.contentDuration = 20000
        }

        function test_emptyTimelineLayout() {
            openWindow()
            var canvas = window.timelineCanvas
            var view = canvas.view
            compare(canvas.trackOffset, 0)
            verify(!named("trackHeaders").visible)
            verify(!named("trackHeaderDivider").visible)
            compare(named("timelineRuler").width, canvas.width)
            compare(view.x, 0)
            compare(view.width, canvas.width)
            compare(view.contentHeight, view.height)
            verify(named("emptyTimelineHint").visible)
        }

        function test_layoutWithRows() {
            withContent()
            openWindow()
            var canvas = window.timelineCanvas
            compare(canvas.trackOffset, 153)
            verify(named("trackHeaders").visible)
            compare(named("timelineRuler").width, canvas.width - 153)
            compare(canvas.view.x, 153)
            var background = named("trackRowBackground-video-0")
            verify(background !== null)
            compare(background.height, 84)
            compare(background.y, canvas.rowY(false, 0))
            verify(!named("emptyTimelineHint").visible)
        }

        function test_zoomPreferenceWrittenOnceAfterBurst() {
            openWindow()
            var canvas = window.timelineCanvas
            preferenceSpy.target = editor.preferences
            preferenceSpy.clear()
            canvas.zoomTo(100, 0)
            canvas.zoomTo(120, 0)
            canvas.zoomTo(150, 0)
            compare(editor.timelineMedia.interacting, true)
            compare(preferenceSpy.count, 0)
            tryVerify(function() { return editor.preferences.values.timelineZoom === 150 })
            compare(preferenceSpy.count, 1)
            tryCompare(editor.timelineMedia, "interacting", false, 60000)
        }

        function test_zoomClampsAndKeepsAnchor() {
            withContent()
            openWindow()
            var canvas = window.timelineCanvas
            var view = canvas.view
            window.pixelsPerSecond = 80
            wait(0)
            view.contentX = 1000
            var timeBefore = (view.contentX + 300) / view.contentWidth * window.timelineExtent
            canvas.zoomTo(80 * 1.44, 300)
            wait(0)
            fuzzyCompare(window.pixelsPerSecond, 115.2, 1e-9)
            fuzzyCompare((view.contentX + 300) / view.contentWidth * window.timelineExtent, timeBefore, 1e-6)
            canvas.zoomTo(100000, 0)
            compare(window.pixelsPerSecond, 480)
            canvas.zoomTo(0.0001, 0)
            fuzzyCompare(window.pixelsPerSecond, canvas.minimumScale, 1e-9)
        }

        function test_fitAll() {
            withContent()
            editor.contentDuration = 400
            openWindow(600, 700)
            var canvas = window.timelineCanvas
            verify(canvas.view.width > 0 && canvas.view.width < 480)
            canvas.view.contentX = 500
            canvas.fitAll()
            // Under a second is fitted as one second: the view's width in pixels per second.
            fuzzyCompare(window.pixelsPerSecond, canvas.view.width, 1e-9)
            compare(canvas.view.contentX, 0)
        }

        function test_wheel_data() {
            return [
                { tag: "Ctrl notch zooms by 1.2 around the view's left edge", modifiers: Qt.ControlModifier, dx: 0, dy: 120, zoom: 96, x: 0, y: 0, at: 153 },
                { tag: "Shift notch scrolls 800 px across", modifiers: Qt.ShiftModifier, dx: 0, dy: -120, zoom: 80, x: 800, y: 0 },
                { tag: "Alt notch scrolls across too", modifiers: Qt.AltModifier, dx: 0, dy: -120, zoom: 80, x: 800, y: 0 },
                { tag: "plain notch scrolls 80 px down", modifiers: Qt.NoModifier, dx: 0, dy: -120, zoom: 80, x: 0, y: 80 },
                { tag: "plain notch over the scroll bar scrolls across", modifiers: Qt.NoModifier, dx: 0, dy: -120, zoom: 80, x: 800, y: 0, overBar: true },
            ]
        }

        function test_wheel(data) {
            withContent()
            window = openWindow(1360, 920)
            window.trackHeightScale = 1.8
            var canvas = window.timelineCanvas
            var view = canvas.view
            editor.timelineTracks = oneTrack.concat([{ audio: false, lane: 1, occupied: true, type: "video" },
                                                     { audio: true, lane: 0, occupied: true, type: "audio" },
                                                     { audio: true, lane: 1, occupied: true, type: "audio" }])
            wait(0)
            window.pixelsPerSecond = 80
            view.contentX = 0
            view.contentY = 0
            wait(0)
            verify(view.contentHeight > view.height + 80)
            var at = Qt.point(data.at !== undefined ? data.at : 400, 120)
            if (data.overBar) {
                var bar = named("timelineHorizontalScrollBar")
                at = bar.mapToItem(canvas, bar.width / 2, bar.height / 2)
            }
            mouseWheel(canvas, at.x, at.y, data.dx, data.dy, Qt.NoButton, data.modifiers)
            wait(0)
            fuzzyCompare(window.pixelsPerSecond, data.zoom, 1e-9)
            compare(view.contentX, data.x)
            compare(view.contentY, data.y)
        }

        function test_wheelSwallowedWhileTrimming() {
            withContent()
            openWindow()
            var canvas = window.timelineCanvas
            window.clipTrimming = true
            mouseWheel(canvas, 400, 120, 0, 120, Qt.NoButton, Qt.ControlModifier)
            mouseWheel(canvas, 400, 120, 0, -120, Qt.NoButton, Qt.ShiftModifier)
            compare(window.pixelsPerSecond, 80)
            compare(canvas.view.contentX, 0)
        }

        function test_trackOptionsAboveButtonNearBottom() {
            openWindow()
            var button = named("trackOptionsButton")
            mouseClick(button)
            var popup = window.trackOptions
            tryCompare(popup, "opened", true)
            verify(popup.y < 0, "the popup opens above its button")
            fuzzyCompare(popup.x + popup.width, button.width, 1e-6)
            verify(window.editingMusicText)
            mouseClick(button)
            tryCompare(popup, "visible", false)
        }

        function test_trackWidthSliderEnds() {
            withContent()
            openWindow()
            window.trackOptions.toggleAt(named("trackOptionsButton"))
            tryCompare(window.trackOptions, "opened", true)
            var slider = Find.child(window.trackOptions.contentItem, "trackWidthSlider")
            slider.value = 0
            slider.moved()
            fuzzyCompare(window.pixelsPerSecond, window.timelineCanvas.minimumScale, 1e-9)
            slider.value = 100
            slider.moved()
            fuzzyCompare(window.pixelsPerSecond, 480, 1e-9)
        }

        function test_resetTrackDisplay() {
            openWindow()
            window.trackHeightScale = 1.5
            window.horizontalScrollSpeed = 3
            window.pixelsPerSecond = 200
            compare(editor.preferences.values.trackHeightScale, 1.5)
            window.trackOptions.toggleAt(named("trackOptionsButton"))
            tryCompare(window.trackOptions, "opened", true)
            mouseClick(Find.child(window.trackOptions.contentItem, "resetTrackDisplay"))
            compare(window.trackHeightScale, 1)
            compare(window.horizontalScrollSpeed, 10)
            compare(window.pixelsPerSecond, 80)
            compare(editor.preferences.values.trackHeightScale, 1)
        }

        function test_firstTrackCentredUntilWheel() {
            openWindow(1360, 640)
            window.trackHeightScale = 1.8
            var canvas = window.timelineCanvas
            var view = canvas.view
            editor.timelineTracks = oneTrack
            editor.clips = someClips
            verify(canvas.autoCenterFirstTrack)
            tryVerify(function() { return view.contentHeight > view.height })
            var centred = Rows.centredScrollY(canvas.firstOccupiedTop, canvas.firstOccupiedHeight, view.height, view.contentHeight)
            verify(centred > 0)
            tryCompare(view, "contentY", centred)
            mouseWheel(canvas, 400, 60, 0, 120, Qt.NoButton, Qt.NoModifier)
            verify(!canvas.autoCenterFirstTrack)
            editor.timelineTracks = oneTrack.concat([{ audio: true, lane: 0, occupied: true, type: "audio" }])
            verify(!canvas.autoCenterFirstTrack)
        }

        function test_projectEnteredWithoutContent() {
            openWindow()
            window.pixelsPerSecond = 200
            window.timelineCanvas.view.contentX = 300
            editor.projectEntered()
            wait(0)
            compare(window.pixelsPerSecond, 80)
            compare(window.timelineCanvas.view.contentX, 0)
            verify(!window.initialFitPending)
        }

        function test_visibleRangeReport() {
            withContent()
            editor.textTrackRows = [{ text: true, audio: false, lane: -100, textLane: 0, type: "text", occupied: true,
                                      state: { locked: false, visible: true } }]
            openWindow()
            editor.calls = []
            window.timelineCanvas.view.contentX = 160
            tryVerify(function() { return editor.callsOf("setTextViewport").length > 0 })
            var args = editor.callsOf("setTextViewport").pop().args
            var scale = window.pixelsPerSecond
            compare(args[0], Math.floor(160 / scale * 1000))
            compare(args[2], scale)
            compare(args[3], 0)
            compare(args[4], 0)
        }

        function test_pointerFromWindowReports() {
            openWindow()
            var wheel = named("timelineWheelArea")
            verify(!wheel.hasTrackedPointer)
            window.keyboardSeeking = true
            var inside = wheel.mapToItem(window.contentItem, 20, 20)
            editor.editorPointerMoved(inside.x, inside.y)
            verify(wheel.hasTrackedPointer)
            verify(wheel.containsMouse)
            verify(!window.keyboardSeeking)
            editor.editorPointerMoved(-100000, -100000)
            verify(!wheel.containsMouse)
            editor.toolMode = "split"
            compare(wheel.cursorShape, Qt.CrossCursor)
        }
    
        function test_clipItems() {
            editor.timelineTracks = oneTrack.concat([{ audio: true, lane: 0, occupied: true, type: "audio" }])
            editor.clips = [{ id: "c1", lane: 0, start: 2000, length: 5000, name: "<b>a</b>.mp4", missing: true },
                            { id: "c2", lane: 0, start: 8000, length: 1000, name: "b.mp4" }]
            editor.musicClips = [{ id: "m1", lane: 0, start: 0, length: 4000, name: "s.mp3" }]
            editor.playbackStates = { "clip:c2": false }
            editor.selectedClipIndices = [0]
            openWindow()
            window.pixelsPerSecond = 100
            wait(0)
            var canvas = window.timelineCanvas
            var first = named("videoClip-0")
            fuzzyCompare(first.x, 200, 1e-6)
            fuzzyCompare(first.width, 500, 1e-6)
            compare(first.height, 84)
            compare(first.border.width, 2)
            compare(named("videoClip-1").opacity, 0.35)
            var name = named("videoClipName-0")
            compare(name.text, "[媒体丢失] <b>a</b>.mp4")
            compare(name.textFormat, Text.PlainText)
            compare(named("videoClipDuration-0").text, "00:05.000")
            var music = named("musicClip-0")
            compare(music.y + named("audioTrack").y, canvas.rowY(true, 0))
            compare(named("audioClipName-0").text, "♫ s.mp3")
            canvas.drop.preview = { valid: true, displaced: [{ audio: false, id: "c2", start: 12000 }] }
            fuzzyCompare(named("videoClip-1").x, 1200, 1e-6)
        }
    
        function clipWindow() {
            editor.timelineTracks = oneTrack.concat([{ audio: true, lane: 0, occupied: true, type: "audio" }])
            editor.clips = [{ id: "c1", lane: 0, start: 2000, length: 5000, name: "a.mp4" },
                            { id: "c2", lane: 0, start: 8000, length: 3000, name: "b.mp4" }]
            editor.musicClips = [{ id: "m1", lane: 0, start: 0, length: 4000, name: "s.mp3" }]
            openWindow()
            window.pixelsPerSecond = 100
            wait(0)
            window.timelineCanvas.view.contentX = 0
            wait(0)
        }

        // The playhead gives way to a clip's trim zone under the pointer, on video and music rows.
        function test_trimEdgeNearThePlayhead_data() {
            return [
                { tag: "a music clip's end", playhead: 4000, pointer: 4000, audio: true, edge: true },
                { tag: "inside a video clip without sound", playhead: 4000, pointer: 4000, audio: false, edge: false },
                { tag: "a video clip's end", playhead: 7000, pointer: 7000, audio: false, edge: true },
                { tag: "no music there", playhead: 7000, pointer: 7000, audio: true, edge: false },
                { tag: "an edge away from the playhead", playhead: 4000, pointer: 2000, audio: false, edge: false }
            ]
        }

        function test_trimEdgeNearThePlayhead(data) {
            clipWindow()
            editor.timelinePosition = data.playhead
            var canvas = window.timelineCanvas
            var wheel = named("timelineWheelArea")
            var x = canvas.trackOffset + data.pointer / 1000 * window.pixelsPerSecond - canvas.view.contentX
            var y = 32 + canvas.rowY(data.audio, 0) - canvas.view.contentY + canvas.rowHeight(data.audio, 0) / 2
            var at = wheel.mapToItem(window.contentItem, x, y)
            editor.editorPointerMoved(at.x, at.y)
            verify(wheel.containsMouse)
            compare(canvas.pointerOnTrimEdge(), data.edge)
        }

        function test_pressSelection_data() {
            return [
                { tag: "press selects the clip alone", selected: [], modifiers: Qt.NoModifier, button: Qt.LeftButton, call: [1, false], after: [1] },
                { tag: "Ctrl press adds to the selection", selected: [0], modifiers: Qt.ControlModifier, button: Qt.LeftButton, call: [1, true], after: [0, 1] },
                { tag: "Ctrl press on a selected clip takes it out", selected: [0, 1], modifiers: Qt.ControlModifier, button: Qt.LeftButton, call: [1, true], after: [0] },
                { tag: "press on a selected clip keeps the selection", selected: [0, 1], modifiers: Qt.NoModifier, button: Qt.LeftButton, call: null, after: [0, 1] },
                { tag: "right press selects an unselected clip", selected: [0], modifiers: Qt.NoModifier, button: Qt.RightButton, call: [1, false], after: [1] },
                { tag: "right press keeps a selection holding the clip", selected: [0, 1], modifiers: Qt.NoModifier, button: Qt.RightButton, call: null, after: [0, 1] },
            ]
        }

        function test_pressSelection(data) {
            clipWindow()
            editor.selectedClipIndices = data.selected
            editor.calls = []
            var area = named("videoClipDrag-1")
            mousePress(area, 20, 20, data.button, data.modifiers)
            var calls = editor.callsOf("selectClip")
            if (data.call === null)
                compare(calls.length, 0)
            else
                compare(calls[0].args, data.call)
            compare(editor.selectedClipIndices, data.after)
            mouseRelease(area, 20, 20, data.button, data.modifiers)
            verify(!window.clipGhost.dragging)
        }

        function test_clickLeavesOneSelected() {
            clipWindow()
            editor.selectedClipIndices = [0, 1]
            mouseClick(named("videoClipDrag-1"), 20, 20)
            compare(editor.selectedClipIndices, [1])
        }

        function test_dragFillsGhost() {
            clipWindow()
            editor.selectedClipIndices = [0]
            editor.selectedAudioIndices = [0]
            editor.selectionInfo = { count: 2, videoCount: 1, audioCount: 1, locked: false, grouped: false }
            var area = named("videoClipDrag-0")
            var ghost = window.clipGhost
            mousePress(area, 50, 10)
            verify(!ghost.dragging)
            compare(ghost.anchorClipId, "c1")
            compare(ghost.sourceSegments.length, 2)
            compare(ghost.label, "移动所选素材 · 2")
            // The music clip starts first: the grab lies 2 s after it plus 50 px at 100 px/s.
            compare(ghost.timeAnchor, 2500)
            mouseMove(area, 52, 11, -1, Qt.LeftButton)
            verify(!ghost.dragging, "3 px is not a drag yet")
            mouseMove(area, 60, 14, -1, Qt.LeftButton)
            verify(ghost.dragging)
            compare(ghost.Drag.keys, ["tesk-asset"])
            verify(ghost.visible)
            compare(named("videoClip-0").opacity, 0)
            editor.liftedMain = [{ audio: false, id: "c2", start: 6000 }]
            ghost.dragging = false
            ghost.dragging = true
            fuzzyCompare(named("videoClip-1").x, 600, 1e-6)
            compare(Find.children(ghost, function(o) { return o.objectName === "dragPreviewSegment" }).length, 2)
            mouseRelease(area, 60, 14)
            verify(!ghost.dragging)
            compare(editor.selectedClipIndices, [0])
            compare(named("videoClip-0").opacity, 1)
        }

        function test_splitToolClickTime() {
            clipWindow()
            editor.toolMode = "split"
            editor.calls = []
            mouseClick(named("videoClipDrag-0"), 50, 20)
            compare(editor.callsOf("selectClip").length, 0)
            var calls = editor.callsOf("useTimelineTool")
            compare(calls.length, 1)
            compare(calls[0].args[0], 0)
            compare(calls[0].args[1], false)
            fuzzyCompare(calls[0].args[2], 2500, 1e-6)
        }
    }
}
