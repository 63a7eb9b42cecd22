import QtQuick
import QtTest
import "qrc:/qt/qml/Tesk/Timeline/TimelineGeometry.js" as Geometry
import "qrc:/qt/qml/Tesk/Timeline/TimelineRows.js" as Rows
import "qrc:/qt/qml/Tesk/Timeline/TimelineClips.js" as Clips
import "qrc:/qt/qml/Tesk/Timeline/ClipDrag.js" as ClipDrag
import "qrc:/qt/qml/Tesk/Timeline/DragGhost.js" as DragGhost
import "qrc:/qt/qml/Tesk/Timeline/TimelineDrop.js" as Drop
import "qrc:/qt/qml/Tesk/Timeline/TimelineTime.js" as Time

// The timeline's pure rules, one row per case.
TestCase {
    name: "TimelineLogic"

    // A text row, the main video lane and an audio lane at scale 1: heights 34, 84 and 60,
    // base 63 (one padding row), rows at 63, 100 and 187.
    readonly property var sampleRows: [
        { text: true, audio: false, lane: -100, textLane: 0, type: "text", occupied: true },
        { audio: false, lane: 0, type: "video", occupied: true },
        { audio: true, lane: 0, type: "audio", occupied: true }
    ]
    readonly property var sampleHeights: [34, 84, 60]
    readonly property var samplePrefix: Rows.rowMetrics(sampleRows, sampleHeights).prefix

    function test_timePixels_data() {
        return [
            { tag: "start", time: 0, extent: 600000, width: 48000, x: 0 },
            { tag: "one minute at 80 px/s", time: 60000, extent: 600000, width: 48000, x: 4800 },
            { tag: "the extent's end is the content's end", time: 600000, extent: 600000, width: 48000, x: 48000 },
            { tag: "fractions survive", time: 1250, extent: 10000, width: 800, x: 100 },
        ]
    }

    function test_timePixels(data) {
        fuzzyCompare(Geometry.timeToX(data.time, data.extent, data.width), data.x, 1e-9)
        fuzzyCompare(Geometry.xToTime(data.x, data.extent, data.width), data.time, 1e-9)
    }

    function test_contentWidth_data() {
        return [
            { tag: "zoomed in, wider than the view", view: 800, extent: 600000, pps: 80, width: 48000 },
            { tag: "never narrower than the view", view: 800, extent: 5000, pps: 80, width: 800 },
            { tag: "at the minimum scale exactly the view", view: 800, extent: 600000, pps: 800 * 1000 / 600000, width: 800 },
        ]
    }

    function test_contentWidth(data) {
        fuzzyCompare(Geometry.contentWidth(data.view, data.extent, data.pps), data.width, 1e-9)
    }

    function test_zoomKeepsAnchor_data() {
        return [
            { tag: "Ctrl notch ×1.2 around x 200", scrollX: 100, localX: 200, pps: 80, steps: 1, view: 800 },
            { tag: "two notches ×1.44 around x 500", scrollX: 4000, localX: 500, pps: 80, steps: 2, view: 800 },
            { tag: "zooming out around the left edge", scrollX: 2400, localX: 0, pps: 80, steps: -1, view: 800 },
        ]
    }

    function test_zoomKeepsAnchor(data) {
        var extent = 600000
        var width = Geometry.contentWidth(data.view, extent, data.pps)
        var timeBefore = Geometry.xToTime(data.scrollX + data.localX, extent, width)
        var fraction = Geometry.anchorFraction(data.scrollX, data.localX, width)
        var scale = Geometry.clampScale(Geometry.zoomedScale(data.pps, data.steps), Geometry.minimumScale(data.view, extent))
        var newWidth = Geometry.contentWidth(data.view, extent, scale)
        var scroll = Geometry.anchoredScrollX(fraction, newWidth, data.localX, data.view)
        fuzzyCompare(Geometry.xToTime(scroll + data.localX, extent, newWidth), timeBefore, 1e-6)
        fuzzyCompare(scale, data.pps * Math.pow(1.2, data.steps), 1e-9)
    }

    function test_anchoredScrollClamps() {
        compare(Geometry.anchoredScrollX(0, 48000, 300, 800), 0)
        compare(Geometry.anchoredScrollX(1, 48000, 0, 800), 47200)
    }

    function test_scaleClamp_data() {
        return [
            { tag: "above 480 becomes 480", scale: 600, minimum: 1, result: 480 },
            { tag: "below the minimum becomes the minimum", scale: 0.5, minimum: 1.3, result: 1.3 },
            { tag: "inside stays", scale: 96, minimum: 1.3, result: 96 },
        ]
    }

    function test_scaleClamp(data) {
        compare(Geometry.clampScale(data.scale, data.minimum), data.result)
    }

    function test_minimumScale() {
        fuzzyCompare(Geometry.minimumScale(960, 600000), 1.6, 1e-9)
        compare(Geometry.minimumScale(960, 0), 0)
    }

    function test_fitScale_data() {
        return [
            { tag: "400 ms fits as one second", view: 900, duration: 400, scale: 900 },
            { tag: "twenty seconds", view: 900, duration: 20000, scale: 45 },
            { tag: "no content takes the default", view: 900, duration: 0, scale: 80 },
        ]
    }

    function test_fitScale(data) {
        compare(Geometry.fitScale(data.view, data.duration), data.scale)
    }

    function test_wheelDeltas_data() {
        return [
            { tag: "mouse notch is 80 px", touchpad: false, phase: false, mouse: true, px: 0, py: 0, ax: 0, ay: -120, dx: 0, dy: -80 },
            { tag: "touchpad pixels as they come", touchpad: true, phase: true, mouse: false, px: 3, py: -17, ax: 24, ay: -136, dx: 3, dy: -17 },
            { tag: "phased gesture of an unknown device", touchpad: false, phase: true, mouse: false, px: 0, py: 12, ax: 0, ay: 90, dx: 0, dy: 12 },
            { tag: "mouse with pixels uses the angle", touchpad: false, phase: true, mouse: true, px: 0, py: 12, ax: 0, ay: 120, dx: 0, dy: 80 },
            { tag: "pixel delta when the angle is zero", touchpad: false, phase: false, mouse: true, px: 5, py: 7, ax: 0, ay: 0, dx: 5, dy: 7 },
        ]
    }

    function test_wheelDeltas(data) {
        var deltas = Geometry.wheelDeltas({ touchpad: data.touchpad, scrollPhase: data.phase, mouse: data.mouse,
                                            pixelX: data.px, pixelY: data.py, angleX: data.ax, angleY: data.ay })
        compare(deltas.dx, data.dx)
        compare(deltas.dy, data.dy)
    }

    function test_zoomSteps_data() {
        return [
            { tag: "one notch", px: 0, py: 0, ax: 0, ay: 120, steps: 1 },
            { tag: "two notches back", px: 0, py: 0, ax: 0, ay: -240, steps: -2 },
            { tag: "horizontal angle when y is zero", px: 0, py: 0, ax: 120, ay: 0, steps: 1 },
            { tag: "80 pixels without angles", px: 0, py: 80, ax: 0, ay: 0, steps: 1 },
            { tag: "pixel x when pixel y is zero", px: -40, py: 0, ax: 0, ay: 0, steps: -0.5 },
            { tag: "nothing", px: 0, py: 0, ax: 0, ay: 0, steps: 0 },
        ]
    }

    function test_zoomSteps(data) {
        compare(Geometry.zoomSteps({ pixelX: data.px, pixelY: data.py, angleX: data.ax, angleY: data.ay }), data.steps)
        fuzzyCompare(Geometry.zoomedScale(80, data.steps), 80 * Math.pow(1.2, data.steps), 1e-9)
    }

    function test_wheelScroll_data() {
        var view = { x: 1000, y: 100, contentWidth: 48000, contentHeight: 600, width: 800, height: 300 }
        return [
            { tag: "vertical notch at speed 1", view: view, dx: 0, dy: -80, horizontal: false, x: 1000, y: 180 },
            { tag: "Shift turns the vertical delta horizontal", view: view, dx: 0, dy: -80, horizontal: true, x: 1800, y: 100 },
            { tag: "horizontal uses dx when dy is zero", view: view, dx: 40, dy: 0, horizontal: true, x: 600, y: 100 },
            { tag: "clamped at the start", view: view, dx: 0, dy: 80, horizontal: true, x: 200, y: 100 },
            { tag: "clamped at the bottom", view: view, dx: 0, dy: -8000, horizontal: false, x: 1000, y: 300 },
        ]
    }

    function test_wheelScroll(data) {
        var next = Geometry.wheelScroll(data.view, { dx: data.dx, dy: data.dy }, data.horizontal, 10, 1)
        compare(next.x, data.x)
        compare(next.y, data.y)
    }

    function test_trackWidthSlider_data() {
        return [
            { tag: "0 is the minimum scale", value: 0, minimum: 1.6, scale: 1.6 },
            { tag: "100 is 480", value: 100, minimum: 1.6, scale: 480 },
            { tag: "a tiny minimum is floored", value: 0, minimum: 0, scale: 0.0001 },
        ]
    }

    function test_trackWidthSlider(data) {
        fuzzyCompare(Geometry.trackWidthScale(data.value, data.minimum), data.scale, 1e-9)
        fuzzyCompare(Geometry.trackWidthValue(data.scale, data.minimum), data.value, 1e-9)
    }

    function test_trackWidthPercent() {
        compare(Geometry.trackWidthPercent(80), 100)
        compare(Geometry.trackWidthPercent(0.2), 1)
        compare(Geometry.trackWidthPercent(480), 600)
    }

    function test_popupPlacement_data() {
        return [
            { tag: "below when it fits", oy: 100, ey: 128, ex: 900, h: 300, x: 620, y: 134 },
            { tag: "above near the bottom", oy: 700, ey: 728, ex: 900, h: 300, x: 620, y: 394 },
            { tag: "kept inside at the left", oy: 100, ey: 128, ex: 100, h: 300, x: 8, y: 134 },
            { tag: "taller than the room is kept 8 px from the top", oy: 300, ey: 328, ex: 900, h: 760, x: 620, y: 8 },
        ]
    }

    function test_popupPlacement(data) {
        var place = Geometry.popupPlacement(Qt.point(data.ex - 34, data.oy), Qt.point(data.ex, data.ey), 280, data.h, 1000, 800)
        compare(place.x, data.x)
        compare(place.y, data.y)
    }

    function test_rowHeights_data() {
        return [
            { tag: "ordinary row at 1", scale: 1, audio: false, lane: 1, main: { kind: "video", lane: 0 }, compact: [], height: 60 },
            { tag: "main track at 1", scale: 1, audio: false, lane: 0, main: { kind: "video", lane: 0 }, compact: [], height: 84 },
            { tag: "text row at 1", scale: 1, audio: false, lane: -100, main: { kind: "video", lane: 0 }, compact: [], height: 34 },
            { tag: "text row at 0.75 is floored at 26", scale: 0.75, audio: false, lane: -101, main: { kind: "video", lane: 0 }, compact: [], height: 26 },
            { tag: "ordinary row at 0.75", scale: 0.75, audio: false, lane: 1, main: { kind: "video", lane: 0 }, compact: [], height: 45 },
            { tag: "main track at 0.75", scale: 0.75, audio: false, lane: 0, main: { kind: "video", lane: 0 }, compact: [], height: 63 },
            { tag: "ordinary row at 1.8", scale: 1.8, audio: true, lane: 0, main: { kind: "video", lane: 0 }, compact: [], height: 108 },
            { tag: "main track at 1.8", scale: 1.8, audio: false, lane: 0, main: { kind: "video", lane: 0 }, compact: [], height: 151.2 },
            { tag: "compact lane at 1.8", scale: 1.8, audio: false, lane: 2, main: { kind: "video", lane: 0 }, compact: [2], height: 61.2 },
            { tag: "main adjustment lane is not compact", scale: 1, audio: false, lane: 2, main: { kind: "adjustment", lane: 2 }, compact: [2], height: 84 },
            { tag: "audio lane 0 is not the video main track", scale: 1, audio: true, lane: 0, main: { kind: "video", lane: 0 }, compact: [], height: 60 },
            { tag: "main audio lane", scale: 1, audio: true, lane: 0, main: { kind: "audio", lane: 0 }, compact: [], height: 84 },
            { tag: "main text lane", scale: 1, audio: false, lane: -101, main: { kind: "text", lane: 1 }, compact: [], height: 84 },
            { tag: "a compact audio lane number stays ordinary", scale: 1, audio: true, lane: 2, main: { kind: "video", lane: 0 }, compact: [2], height: 60 },
        ]
    }

    function test_rowHeights(data) {
        fuzzyCompare(Rows.rowHeight(data.audio, data.lane, data.main, data.compact, data.scale), data.height, 1e-9)
    }

    function test_rowMetrics() {
        compare(samplePrefix, [0, 37, 124, 187])
        var keys = Rows.rowMetrics(sampleRows, sampleHeights).keys
        compare(keys["v:-100"], 0)
        compare(keys["v:0"], 37)
        compare(keys["a:0"], 124)
        compare(Rows.rowPrefix(samplePrefix, 9), 187)
        compare(Rows.rowPrefix(samplePrefix, -2), 0)
    }

    function test_rowsBase_data() {
        return [
            { tag: "a short stack is centred", view: 400, stacked: 187, count: 3, base: (400 - 184) / 2 },
            { tag: "a tall stack starts one padding row down", view: 150, stacked: 187, count: 3, base: 63 },
            { tag: "no rows", view: 400, stacked: 0, count: 0, base: 200 },
        ]
    }

    function test_rowsBase(data) {
        compare(Rows.rowsBase(63, data.view, data.stacked, data.count), data.base)
    }

    function test_contentHeight() {
        compare(Rows.contentHeight(150, 63, 187, 3, 63), 63 + 184 + 63)
        compare(Rows.contentHeight(400, 108, 187, 3, 63), 400)
        compare(Rows.contentHeight(300, 150, 0, 0, 63), 300)
    }

    function test_dropRowAt_data() {
        return [
            { tag: "above the stack", y: 10, row: 0, insertion: true },
            { tag: "inside the text row", y: 63, row: 0, insertion: false },
            { tag: "gap after the text row", y: 98, row: 1, insertion: true },
            { tag: "top of the main row", y: 100, row: 1, insertion: false },
            { tag: "gap after the main row", y: 185, row: 2, insertion: true },
            { tag: "inside the audio row", y: 200, row: 2, insertion: false },
            { tag: "the last gap", y: 248, row: 3, insertion: true },
            { tag: "below the stack", y: 400, row: 3, insertion: true },
        ]
    }

    function test_dropRowAt(data) {
        var result = Rows.dropRowAt(data.y, 63, samplePrefix, sampleHeights)
        compare(result.row, data.row)
        compare(result.insertion, data.insertion)
    }

    function test_laneAt_data() {
        var unknown = { known: false, audio: false }
        var video = { known: true, audio: false }
        var audio = { known: true, audio: true }
        return [
            { tag: "no rows answer 0", y: 500, rows: [], kind: unknown, lane: 0 },
            { tag: "above the stack inserts first", y: 10, kind: unknown, lane: 200 },
            { tag: "a text row is no lane", y: 70, kind: unknown, lane: -1000 },
            { tag: "gap after the text row inserts before track row 0", y: 98, kind: unknown, lane: 200 },
            { tag: "video row, unknown kind", y: 150, kind: unknown, lane: 0 },
            { tag: "video row, video drag", y: 150, kind: video, lane: 0 },
            { tag: "video row, audio drag is the wrong kind", y: 150, kind: audio, lane: -1000 },
            { tag: "audio row, video drag is the wrong kind", y: 200, kind: video, lane: -1000 },
            { tag: "audio row, unknown kind", y: 200, kind: unknown, lane: 0 },
            { tag: "gap between the tracks", y: 185, kind: unknown, lane: 201 },
            { tag: "below the stack after every track", y: 400, kind: unknown, lane: 202 },
        ]
    }

    function test_laneAt(data) {
        var rows = data.rows !== undefined ? data.rows : sampleRows
        compare(Rows.laneAt(data.y, 63, rows, samplePrefix, sampleHeights, data.kind, 2), data.lane)
    }

    function test_wantedKind_data() {
        var assets = [{ audioOnly: true }, { audioOnly: false }]
        return [
            { tag: "no source, hint audio", source: null, hint: true, known: true, audio: true },
            { tag: "no source, no hint", source: null, hint: undefined, known: false, audio: false },
            { tag: "moving clips tell their kind", source: { moving: true, audioSource: true }, known: true, audio: true },
            { tag: "library media tells its kind", source: { mediaLibrary: true, audioSource: false }, known: true, audio: false },
            { tag: "an audio asset", source: { assetIndices: [0] }, known: true, audio: true },
            { tag: "a missing asset is unknown", source: { assetIndices: [7] }, known: false, audio: false },
        ]
    }

    function test_wantedKind(data) {
        var kind = Rows.wantedKind(data.source, data.hint, [{ audioOnly: true }, { audioOnly: false }])
        compare(kind.known, data.known)
        compare(kind.audio, data.audio)
    }

    function test_textLaneAt() {
        compare(Rows.textLaneAt(70, 63, sampleRows, samplePrefix, sampleHeights), 0)
        compare(Rows.textLaneAt(150, 63, sampleRows, samplePrefix, sampleHeights), -1)
        compare(Rows.textLaneAt(98, 63, sampleRows, samplePrefix, sampleHeights), -1)
    }

    function test_magnet_data() {
        return [
            { tag: "10 px from the end at 80 px/s", pps: 80, pixels: 10, near: true },
            { tag: "15 px from the end at 80 px/s", pps: 80, pixels: 15, near: false },
            { tag: "10 px from the end at 480 px/s", pps: 480, pixels: 10, near: true },
            { tag: "14 px is still caught", pps: 2, pixels: 14, near: true },
            { tag: "15 px at 2 px/s", pps: 2, pixels: 15, near: false },
        ]
    }

    function test_magnet(data) {
        var clips = [{ lane: 0, start: 1000, length: 2000 }, { lane: 1, start: 100000, length: 1000 }]
        var time = 3000 + data.pixels / data.pps * 1000
        compare(Rows.nearMainEdit(time, Rows.magnetThreshold(data.pps), clips, 0, null), data.near)
    }

    function test_magnetSkipsMovedClips() {
        var clips = [{ lane: 0, start: 1000, length: 2000 }]
        verify(!Rows.nearMainEdit(3000, 175, clips, 0, function(c, i) { return i === 0 }))
        verify(!Rows.nearMainEdit(3000, 175, clips, 1, null))
    }

    function test_previewRowY_data() {
        return [
            { tag: "one row above the first", index: -1, y: 63 - 63 },
            { tag: "the first row", index: 0, y: 63 },
            { tag: "the audio row", index: 2, y: 63 + 124 },
            { tag: "right after the stack", index: 3, y: 63 + 187 },
            { tag: "two past the stack", index: 4, y: 63 + 187 + 63 },
        ]
    }

    function test_previewRowY(data) {
        compare(Rows.previewRowY(data.index, 63, samplePrefix, 3, 63), data.y)
    }

    function test_layoutOffset() {
        var heightOf = function(row) { return row.audio ? 60 : 84 }
        var layout = [{ audio: false, lane: 9, occupied: false }, { audio: false, lane: 0, occupied: true },
                      { audio: true, lane: 0, occupied: true }]
        compare(Rows.layoutOffset(layout, true, 0, heightOf), 87)
        compare(Rows.layoutOffset(layout, false, 0, heightOf), 0)
        compare(Rows.layoutOffset(layout, true, 3, heightOf), null)
    }

    function test_occupiedRange() {
        var list = [{ lane: 0, occupied: false }, { lane: 1, occupied: true }, { lane: 2, occupied: false },
                    { lane: 3, occupied: true }, { lane: 4, occupied: false }]
        compare(Rows.occupiedRange(list).map(function(row) { return row.lane }), [1, 2, 3])
        compare(Rows.occupiedRange([{ occupied: false }]).length, 0)
        compare(Rows.occupiedRange(undefined).length, 0)
    }

    function test_states() {
        var states = { "v:1": { locked: true, visible: false }, "a:1": { locked: false, visible: true, muted: true },
                       "t:2": { locked: true, visible: true }, "clip:c7": false }
        compare(Rows.stateOf(states, false, 1).locked, true)
        compare(Rows.stateOf(states, true, 1).muted, true)
        compare(Rows.stateOf(states, false, -102).locked, true)
        compare(Rows.stateOf(states, false, 5), { locked: false, visible: true, audible: true })
        compare(Rows.stateOf(undefined, true, 0).audible, true)
        verify(!Rows.clipEnabled(states, "c7"))
        verify(Rows.clipEnabled(states, "c8"))
        verify(Rows.clipEnabled(undefined, "c7"))
    }

    function test_displayClip() {
        var displaced = Rows.displacedMap([{ audio: false, id: "v1", start: 4000 }, { audio: true, id: "v1", start: 9000 }])
        var clip = { id: "v1", start: 1000, length: 2000 }
        compare(Rows.displayClip(clip, false, displaced, {}).start, 4000)
        compare(Rows.displayClip(clip, true, displaced, {}).start, 9000)
        var trimmed = Rows.displayClip(clip, false, displaced, { valid: true, id: "v1", length: 500 })
        compare(trimmed.start, 4000)
        compare(trimmed.length, 500)
        compare(Rows.displayClip(clip, false, {}, { valid: false, id: "v1", length: 500 }).length, 2000)
        compare(clip.start, 1000)
    }

    function test_centredScrollY() {
        compare(Rows.centredScrollY(63, 84, 100, 210), 55)
        compare(Rows.centredScrollY(63, 84, 300, 300), 0)
    }

    function test_visibleSpan_data() {
        return [
            { tag: "clip starting in view", contentX: 0, itemX: 100, itemWidth: 500, viewWidth: 800, start: 0, width: 500 },
            { tag: "clip scrolled half out on the left", contentX: 300, itemX: 100, itemWidth: 500, viewWidth: 800, start: 200, width: 300 },
            { tag: "clip past the right edge", contentX: 0, itemX: 600, itemWidth: 500, viewWidth: 800, start: 0, width: 200 },
            { tag: "clip wholly left of the view", contentX: 2000, itemX: 100, itemWidth: 500, viewWidth: 800, start: 500, width: 0 },
            { tag: "clip wider than the view", contentX: 1000, itemX: 0, itemWidth: 5000, viewWidth: 800, start: 1000, width: 800 },
        ]
    }

    function test_visibleSpan(data) {
        var start = Clips.visibleStart(data.contentX, data.itemX, data.itemWidth)
        compare(start, data.start)
        compare(Clips.visibleWidth(true, data.itemX, data.itemWidth, start, data.contentX, data.viewWidth), data.width)
        compare(Clips.visibleWidth(false, data.itemX, data.itemWidth, start, data.contentX, data.viewWidth), 0)
    }

    function test_tiles_data() {
        return [
            { tag: "start of the clip has no spare tile before", start: 0, width: 500, itemWidth: 5000, x: 0, span: 672 },
            { tag: "inside a tile snaps down with one spare", start: 250, width: 300, itemWidth: 5000, x: 96, span: 576 },
            { tag: "a tile boundary", start: 192, width: 96, itemWidth: 5000, x: 96, span: 288 },
            { tag: "bounded by the clip's end", start: 0, width: 100, itemWidth: 150, x: 0, span: 150 },
            { tag: "nothing visible", start: 300, width: 0, itemWidth: 5000, x: 192, span: 0 },
        ]
    }

    function test_tiles(data) {
        compare(Clips.tileX(data.start), data.x)
        compare(Clips.tileSpan(data.start, data.width, data.itemWidth), data.span)
    }

    function test_nearViewport_data() {
        return [
            { tag: "inside the view", top: 100, height: 60, near: true },
            { tag: "72 px below the view", top: 300 + 72, height: 60, near: true },
            { tag: "73 px below the view", top: 300 + 73, height: 60, near: false },
            { tag: "ending 72 px above", top: -132, height: 60, near: true },
            { tag: "ending 73 px above", top: -133, height: 60, near: false },
        ]
    }

    function test_nearViewport(data) {
        compare(Clips.nearViewport(data.top, data.height, 0, 300), data.near)
    }

    function test_opacity_data() {
        return [
            { tag: "selected while a move is dragged", moving: true, selected: true, enabled: true, opacity: 0 },
            { tag: "unselected while a move is dragged", moving: true, selected: false, enabled: true, opacity: 1 },
            { tag: "disabled", moving: false, selected: true, enabled: false, opacity: 0.35 },
            { tag: "disabled and moved is hidden", moving: true, selected: true, enabled: false, opacity: 0 },
            { tag: "plain", moving: false, selected: false, enabled: true, opacity: 1 },
        ]
    }

    function test_opacity(data) {
        compare(Clips.opacity(data.moving, data.selected, data.enabled), data.opacity)
    }

    function test_colourKind_data() {
        return [
            { tag: "code animation first", clip: { codeAnimation: true, filter: true, adjustment: true }, kind: "codeAnimation" },
            { tag: "filter before adjustment", clip: { filter: true, adjustment: true }, kind: "filter" },
            { tag: "adjustment", clip: { adjustment: true }, kind: "adjustment" },
            { tag: "plain video", clip: {}, kind: "video" },
        ]
    }

    function test_colourKind(data) {
        compare(Clips.videoKind(data.clip), data.kind)
    }

    function test_labelColor() {
        compare(Clips.labelColor({ c1: "#ff0000" }, { video: "#00ff00" }, "c1", "video"), "#ff0000")
        compare(Clips.labelColor({}, { video: "#00ff00" }, "c1", "video"), "#00ff00")
        compare(Clips.labelColor(undefined, undefined, "c1", "video"), "")
    }

    function test_labels() {
        compare(Clips.videoLabel("[转码 · 1] ", { name: "a.mp4", reversed: true, missing: true }, "[gone] "), "[转码 · 1] ↶ [gone] a.mp4")
        compare(Clips.videoLabel("", { name: "a.mp4" }, "[gone] "), "a.mp4")
        compare(Clips.videoLabel("[转码 · 1] ", { name: "a.mp4", missing: true, effectMarks: ["[防抖] ", "[运动模糊] "] },
                                 "[gone] ", function(mark) { return mark === "[防抖] " ? "[steady] " : "[blur] " }),
                "[转码 · 1] [gone] [steady] [blur] a.mp4")
        compare(Clips.musicLabel("", { name: "s.mp3" }, "[gone] "), "♫ s.mp3")
        compare(Clips.musicLabel("", { name: "s.mp3", missing: true }, "[gone] "), "[gone] s.mp3")
    }

    function test_visualSource() {
        compare(Clips.videoSource({ source: "/m/a.mp4" }, true), "/m/a.mp4")
        compare(Clips.videoSource({ source: "/m/a.mp4" }, false), "")
        compare(Clips.videoSource({ source: "/m/a.mp4", missing: true }, true), "")
        compare(Clips.videoSource({ source: "/m/a.mp4", virtualCompound: true }, true), "")
        compare(Clips.sourceDuration({ sourceDuration: 5000, timing: { live: true, sourceOut: 9000 } }), 9000)
        compare(Clips.sourceDuration({ sourceDuration: 5000, timing: {} }), 5000)
        verify(Clips.audioCompound([{ video: false, audio: true }]))
        verify(!Clips.audioCompound([{ video: false, audio: true }, { video: true }]))
        verify(!Clips.audioCompound([]))
    }

    function test_keyframeClamp_data() {
        return [
            { tag: "inside moves by the dragged time", time: 2000, offset: 40, target: 2500 },
            { tag: "past the end stops at the last millisecond", time: 2000, offset: 8000, target: 1000 + 3000 - 1 },
            { tag: "before the start stops at the in point", time: 2000, offset: -8000, target: 1000 },
        ]
    }

    function test_keyframeClamp(data) {
        compare(Clips.keyframeTarget(data.time, data.offset, 80, 1000, 3000), data.target)
    }

    function test_externalAudio_data() {
        return [
            { tag: "one mp3", urls: ["file:///a/song.mp3"], audio: true },
            { tag: "letter case does not matter", urls: ["file:///a/SONG.WaV", "file:///b.FlAc"], audio: true },
            { tag: "a query after the name", urls: ["file:///a/x.m4a?version=2"], audio: true },
            { tag: "a fragment after the name", urls: ["file:///a/x.opus#start"], audio: true },
            { tag: "a mixed list counts as video", urls: ["file:///a/x.ogg", "file:///a/clip.mp4"], audio: false },
            { tag: "a video alone", urls: ["file:///a/clip.mp4"], audio: false },
            { tag: "an extension only inside the query", urls: ["file:///a/clip.mp4?as=.mp3"], audio: false },
            { tag: "no URL at all", urls: [], audio: false },
            { tag: "every listed extension", urls: ["a.mp3", "a.wav", "a.aac", "a.flac", "a.m4a", "a.ogg", "a.opus", "a.wma"], audio: true },
        ]
    }

    function test_externalAudio(data) {
        compare(Drop.externalAudio(data.urls), data.audio)
    }

    function test_dropTimes_data() {
        return [
            { tag: "by extent while the content fills the view", x: 353, offset: 153, scroll: 0, width: 48000, extent: 600000, scale: 80, extentTime: 2500, scaleTime: 2500 },
            { tag: "by extent with a view wider than the content", x: 253, offset: 153, scroll: 0, width: 2000, extent: 10000, scale: 80, extentTime: 500, scaleTime: 1250 },
            { tag: "scrolled content", x: 153, offset: 153, scroll: 800, width: 48000, extent: 600000, scale: 80, extentTime: 10000, scaleTime: 10000 },
        ]
    }

    function test_dropTimes(data) {
        fuzzyCompare(Drop.timeByExtent(data.x, data.offset, data.scroll, data.width, data.extent), data.extentTime, 1e-9)
        fuzzyCompare(Drop.timeByScale(data.x, data.offset, data.scroll, data.scale), data.scaleTime, 1e-9)
    }

    function test_fortyPixelOffsets_data() {
        return [
            { tag: "library media start 40 px left of the pointer", x: 253, scale: 100, media: 600, hit: 1000, raw: 600 },
            { tag: "near the start they stop at 0", x: 173, scale: 100, media: 0, hit: 200, raw: 0 },
            { tag: "at 80 px/s 40 px are 500 ms", x: 233, scale: 80, media: 500, hit: 1000, raw: 500 },
        ]
    }

    function test_fortyPixelOffsets(data) {
        compare(Drop.libraryMediaTime(data.x, 153, 0, data.scale), data.media)
        var times = Drop.catalogTimes(data.x, 153, 0, data.scale)
        compare(times.hit, data.hit)
        fuzzyCompare(times.raw, data.raw, 1e-9)
        compare(Drop.effectProposed(times.hit, data.scale), Math.round(data.hit - 40000 / data.scale))
    }

    function test_insertingTrack_data() {
        var base = { hovering: true, library: false, effect: false, moving: false, selectionInsertion: false,
                     targetLane: 0, rowCount: 3, hasSource: true, planValid: true, planInserting: false }
        function made(values) { return Object.assign({}, base, values) }
        return [
            { tag: "an asset over a lane", state: made({}), inserting: false, row: 0 },
            { tag: "an asset over a gap", state: made({ targetLane: 201 }), inserting: true, row: 2 },
            { tag: "an asset past the last gap", state: made({ targetLane: 204 }), inserting: false, row: 3 },
            { tag: "an asset with an invalid plan", state: made({ targetLane: 201, planValid: false }), inserting: false, row: 2 },
            { tag: "outside files have no plan", state: made({ targetLane: 200, hasSource: false, planValid: false }), inserting: true, row: 1 },
            { tag: "a move takes its target's flag", state: made({ moving: true, selectionInsertion: true, targetLane: 0 }), inserting: true, row: 2 },
            { tag: "a library item takes its plan's flag", state: made({ library: true, planInserting: true }), inserting: true, row: 3 },
            { tag: "an effect never inserts", state: made({ effect: true, targetLane: 201 }), inserting: false, row: 2 },
            { tag: "nothing hovers", state: made({ hovering: false, targetLane: 201 }), inserting: false, row: 2 },
        ]
    }

    function test_insertingTrack(data) {
        compare(Drop.insertingTrack(data.state), data.inserting)
        // Plan row 3 for library items, target row 2 for moves, else the lane's row after one text row.
        compare(Drop.insertionRow(data.state, 3, 2, data.state.targetLane, 1, 3), data.row)
    }

    function test_edgeSteps_data() {
        return [
            { tag: "left edge", x: 10, y: 100, dx: -24, dy: 0 },
            { tag: "right edge", x: 790, y: 100, dx: 24, dy: 0 },
            { tag: "top edge", x: 400, y: 23, dx: 0, dy: -14 },
            { tag: "bottom edge", x: 400, y: 290, dx: 0, dy: 14 },
            { tag: "a corner scrolls both ways", x: 5, y: 295, dx: -24, dy: 14 },
            { tag: "the middle stays", x: 400, y: 150, dx: 0, dy: 0 },
        ]
    }

    function test_edgeSteps(data) {
        compare(Drop.edgeStep(data.x, data.y, 800, 300), { dx: data.dx, dy: data.dy })
    }

    function test_dwell() {
        verify(!Drop.movedFromAnchor(102, 102, 100, 100))
        verify(Drop.movedFromAnchor(103, 103, 100, 100))
        verify(Drop.dwellReady(false, 0, 0), "only effect drags wait")
        verify(!Drop.dwellReady(true, 1499, 0))
        verify(Drop.dwellReady(true, 1500, 0))
    }

    function test_selectionTarget_data() {
        var rows = [{ text: true, lane: -100 }, { audio: false, lane: 0 }, { audio: true, lane: 0 }]
        var hit = { row: 2, insertion: false }
        return [
            { tag: "a lane of its own kind", rows: rows, lane: 0, audio: true, text: false, target: { row: 2, insertion: false } },
            { tag: "a video lane for video", rows: rows, lane: 0, audio: false, text: false, target: { row: 1, insertion: false } },
            { tag: "a gap inserts after the text rows", rows: rows, lane: 201, audio: false, text: false, target: { row: 2, insertion: true } },
            { tag: "a text part keeps the hit row", rows: rows, lane: 201, audio: false, text: true, target: hit },
            { tag: "no lane keeps the hit row", rows: rows, lane: -1000, audio: false, text: false, target: hit },
        ]
    }

    function test_selectionTarget(data) {
        compare(Drop.selectionTarget({ row: 2, insertion: false }, data.rows, data.lane, data.audio, data.text, 1), data.target)
    }

    function test_guideShown_data() {
        return [
            { tag: "a snapped plan at its time", snapped: true, source: true, valid: true, start: 1000, time: 1000.4, shown: true },
            { tag: "a plan away from the snapped time", snapped: true, source: true, valid: true, start: 1200, time: 1000, shown: false },
            { tag: "an invalid plan", snapped: true, source: true, valid: false, start: 1000, time: 1000, shown: false },
            { tag: "outside files whenever snapped", snapped: true, source: false, valid: false, start: 0, time: 1000, shown: true },
            { tag: "nothing snapped", snapped: false, source: false, valid: false, start: 0, time: 1000, shown: false },
        ]
    }

    function test_guideShown(data) {
        compare(Drop.guideShown(true, data.snapped, data.source, data.valid, data.start, data.time), data.shown)
    }

    function test_dropTolerances() {
        compare(Drop.seamTolerance(80), 200)
        compare(Drop.seamTolerance(480), 33)
        compare(Drop.seamTolerance(100000), 1)
        compare(Drop.effectSnapDistance(true, 80), 100)
        compare(Drop.effectSnapDistance(false, 80), 0)
    }

    function test_rulerSteps_data() {
        return [
            { tag: "80 px/s labels every 2 s", scale: 80, step: 2, spacing: 32 },
            { tag: "480 px/s labels every 0.2 s", scale: 480, step: 0.2, spacing: 19.2 },
            { tag: "85 px over an hour and a half takes two hours", scale: 85 / 5400, step: 7200, spacing: 7200 * 85 / 5400 / 5 },
            { tag: "85 px over 50 minutes take an hour", scale: 85 / 3000, step: 3600, spacing: 3600 * 85 / 3000 / 5 },
        ]
    }

    function test_rulerSteps(data) {
        compare(Time.majorStep(data.scale), data.step)
        fuzzyCompare(Time.ticks(data.scale, 0, 800).spacing, data.spacing, 1e-9)
    }

    function test_rulerTicks_data() {
        return [
            { tag: "at the start", scroll: 0, width: 800, first: 0, count: 27 },
            { tag: "a scrolled ruler starts at the tick before its left edge", scroll: 1000, width: 800, first: 31, count: 27 },
            { tag: "a ruler without width has no ticks", scroll: 0, width: 0, first: 0, count: 0 },
        ]
    }

    function test_rulerTicks(data) {
        var ticks = Time.ticks(80, data.scroll, data.width)
        compare(ticks.first, data.first)
        compare(ticks.count, data.count)
    }

    function test_markerFrames_data() {
        return [
            { tag: "snaps to the nearest frame", initial: 1000, dx: 41, fps: 30, time: 1400 },
            { tag: "at 25 fps frames are 40 ms", initial: 1000, dx: 13, fps: 25, time: 1120 },
            { tag: "not before the start", initial: 1000, dx: -500, fps: 30, time: 0 },
            { tag: "not past the limit", initial: 1000, dx: 5000, fps: 30, time: 20000 },
            { tag: "no move keeps the time", initial: 1000, dx: 0, fps: 30, time: 1000 },
        ]
    }

    function test_markerFrames(data) {
        fuzzyCompare(Time.markerTime(data.initial, data.dx, 100, data.fps, 20000), data.time, 1e-6)
    }

    function test_playheadX_data() {
        return [
            { tag: "inside the content", position: 5000, x: 153 + 400 },
            { tag: "at the end it stays 2 px inside", position: 10000, x: 153 + 798 },
            { tag: "past the end likewise", position: 15000, x: 153 + 798 },
        ]
    }

    function test_playheadX(data) {
        compare(Time.playheadX(153, data.position, 10000, 800, 0), data.x)
    }

    function test_edgeScrollSteps_data() {
        return [
            { tag: "inside the view nothing", x: 300, step: 0 },
            { tag: "right at the right edge 5 px", x: 600, step: 5 },
            { tag: "beyond it 0.15 px more per pixel", x: 700, step: 20 },
            { tag: "at most 40 px", x: 2000, step: 40 },
            { tag: "at the left edge back", x: 0, step: -5 },
            { tag: "beyond the left edge", x: -100, step: -20 },
        ]
    }

    function test_edgeScrollSteps(data) {
        fuzzyCompare(Time.edgeScrollStep(data.x, 600), data.step, 1e-9)
    }

    function test_pointerTime_data() {
        return [
            { tag: "by the extent", x: 353, time: 2500 },
            { tag: "left of the tracks at 0", x: 100, time: 0 },
            { tag: "rounded to whole ms", x: 153.06, time: 1 },
        ]
    }

    function test_pointerTime(data) {
        compare(Time.pointerTime(data.x, 153, 0, 48000, 600000), data.time)
    }

    function test_followPlayback_data() {
        return [
            { tag: "crossing the right edge pages", x: 1000, last: 990, scroll: 200, next: 1000 },
            { tag: "already beyond it after a scroll stays", x: 1010, last: 1000, scroll: 200, next: null },
            { tag: "inside the view stays", x: 500, last: 490, scroll: 200, next: null },
            { tag: "paging stops at the end of the content", x: 4900, last: 4650, scroll: 3900, next: 4200 },
            { tag: "the end of the timeline stays in view with the playhead", x: 1000, last: 990, scroll: 200,
              end: 1300, next: 540 },
            { tag: "a playhead at the end of the timeline keeps the clips before it", x: 1300, last: 1290,
              scroll: 500, end: 1300, next: 540 },
        ]
    }

    function test_followPlayback(data) {
        compare(Time.followScroll(data.x, data.last, data.scroll, 800, 5000, data.end === undefined ? 5000 : data.end),
                data.next)
    }

    function test_trimEdge_data() {
        var clip = { start: 100, end: 300, top: 0, height: 60, audio: false, hasAudio: true, waveformRatio: 0.4,
                     fadeIn: 0, fadeOut: 0, locked: false }
        function made(values) { return Object.assign({}, clip, values) }
        var idle = { playing: false, recording: false }
        return [
            { tag: "inside the 7 px left zone", x: 106, y: 10, clip: clip, state: idle, hit: true },
            { tag: "inside the 7 px right zone", x: 294, y: 10, clip: clip, state: idle, hit: true },
            { tag: "the middle of the clip", x: 200, y: 10, clip: clip, state: idle, hit: false },
            { tag: "another row", x: 106, y: 70, clip: clip, state: idle, hit: false },
            { tag: "a locked lane", x: 106, y: 10, clip: made({ locked: true }), state: idle, hit: false },
            { tag: "no trim zones while playing", x: 106, y: 10, clip: clip, state: { playing: true, recording: false }, hit: false },
            { tag: "the fade-in grip at 12 px", x: 113, y: 60 - 2 - 16 + 2, clip: clip, state: idle, hit: true },
            { tag: "the fade-out grip at 12 px from the end", x: 287, y: 60 - 2 - 16 + 2, clip: clip, state: idle, hit: true },
            { tag: "below the grips' 9 px", x: 113, y: 60 - 2 - 16 + 12, clip: clip, state: idle, hit: false },
            { tag: "no grips while recording", x: 113, y: 60 - 2 - 16 + 2, clip: clip, state: { playing: false, recording: true }, hit: false },
            { tag: "no grips without sound", x: 113, y: 60 - 2 - 16 + 2, clip: made({ hasAudio: false }), state: idle, hit: false },
            { tag: "a music clip's band fills its body", x: 150, y: 20, clip: made({ audio: true, waveformRatio: 1, fadeIn: 50 }), state: idle, hit: true },
        ]
    }

    function test_trimEdge(data) {
        compare(Time.onClipHandle(data.x, data.y, data.clip, data.state), data.hit)
    }

    function test_overMarker() {
        verify(Time.overMarker(105, 12, [100]))
        verify(!Time.overMarker(110, 12, [100]))
        verify(!Time.overMarker(100, 8, [100]))
        verify(!Time.overMarker(100, 12, []))
    }

    function test_marqueeBounds_data() {
        return [
            { tag: "rounded outwards", a: Qt.point(150.07, 10), b: Qt.point(50.05, 40), first: 500, last: 1501 },
            { tag: "either drag direction", a: Qt.point(50, 40), b: Qt.point(150, 10), first: 500, last: 1500 },
        ]
    }

    function test_marqueeBounds(data) {
        var b = Time.marqueeBounds(data.a, data.b, 100)
        compare(b.first, data.first)
        compare(b.last, data.last)
        compare(b.top, 10)
        compare(b.bottom, 40)
    }

    function test_marqueeRowsAndThreshold() {
        var rows = [{ lane: 0, y: 0, bottom: 60 }, { lane: 1, y: 63, bottom: 123 }, { lane: 2, y: 126, bottom: 186 }]
        compare(Time.marqueeRows(rows, 50, 70).map(function(r) { return r.lane }), [0, 1])
        compare(Time.marqueeRows(rows, 124, 125).length, 0)
        verify(!Time.marqueeStarted(Qt.point(0, 0), Qt.point(2, 2)), "4 px is a click")
        verify(Time.marqueeStarted(Qt.point(0, 0), Qt.point(3, 2)))
    }

    function test_seamLengths_data() {
        return [
            { tag: "a right edge 10 px right at 100 px/s adds 200 ms", initial: 1000, dx: 10, side: 1, length: 1200 },
            { tag: "a left edge moved left lengthens too", initial: 1000, dx: -10, side: -1, length: 1200 },
            { tag: "never past the maximum", initial: 1000, dx: 500, side: 1, length: 4000 },
            { tag: "never under 2 ms", initial: 1000, dx: -500, side: 1, length: 2 },
        ]
    }

    function test_seamLengths(data) {
        compare(Time.seamDragLength(data.initial, data.dx, data.side, 100, 4000), data.length)
    }

    function test_seamShown() {
        compare(Time.seamShownLength(1500, 900, true, 1000), 1500)
        compare(Time.seamShownLength(0, 900, true, 1000), 900)
        compare(Time.seamShownLength(0, 900, false, 1000), 1000)
        compare(Time.seamShownLength(0, 0, true, 1000), 1000)
        compare(Time.seamWidth(50, 100), 14)
        compare(Time.seamWidth(1000, 100), 100)
    }

    function test_keyframePlacement_data() {
        return [
            { tag: "at 100 px/s a key 500 ms in sits 6 px before 50 px", offset: 500, live: 0, x: 44 },
            { tag: "a drag adds its live offset", offset: 500, live: 30, x: 74 },
            { tag: "a key at the start hangs 6 px over the edge", offset: 0, live: 0, x: -6 },
        ]
    }

    function test_keyframePlacement(data) {
        compare(Clips.keyframeX(data.offset, 100, data.live), data.x)
    }

    function test_keyframeBand_data() {
        return [
            { tag: "with sound the thumbnail band above the waveform", height: 84, audio: true, y: 18 + 64 * 0.6 / 2 - 6 },
            { tag: "without sound the whole body", height: 84, audio: false, y: 18 + 64 / 2 - 6 },
            { tag: "a low clip keeps a 12 px band", height: 26, audio: true, y: 18 },
        ]
    }

    function test_keyframeBand(data) {
        fuzzyCompare(Clips.keyframeY(data.height, data.audio, 0.4), data.y, 1e-9)
    }

    function test_keyframeShown_data() {
        return [
            { tag: "inside the visible part", x: 100, shown: true },
            { tag: "overlapping its left edge", x: 45, shown: true },
            { tag: "wholly left of it", x: 38, shown: false },
            { tag: "at its right end", x: 250, shown: false },
        ]
    }

    function test_keyframeShown(data) {
        compare(Clips.keyframeShown(data.x, 50, 200), data.shown)
    }

    function test_fadesOf() {
        var fades = { "v:c": { fadeIn: 10, fadeOut: 20 }, "a:c": { fadeIn: 1, fadeOut: 2 } }
        compare(Clips.fadesOf(fades, "c", false), { fadeIn: 10, fadeOut: 20 })
        compare(Clips.fadesOf(fades, "c", true), { fadeIn: 1, fadeOut: 2 })
        compare(Clips.fadesOf(fades, "x", false), { fadeIn: 0, fadeOut: 0 })
        compare(Clips.fadesOf(undefined, "c", false), { fadeIn: 0, fadeOut: 0 })
    }

    function test_dragThreshold_data() {
        return [
            { tag: "5 px is still a click", dx: 3, dy: 2, drag: false },
            { tag: "6 px across starts", dx: 6, dy: 0, drag: true },
            { tag: "diagonal counts both axes", dx: -3, dy: 3, drag: true },
            { tag: "no movement", dx: 0, dy: 0, drag: false },
        ]
    }

    function test_dragThreshold(data) {
        compare(ClipDrag.startsDrag(100, 50, 100 + data.dx, 50 + data.dy), data.drag)
    }

    function test_collectSegments() {
        var rows = [{ text: true, audio: false, lane: -100 }, { audio: false, lane: 0 }, { audio: false, lane: 1 },
                    { audio: true, lane: 0 }]
        var drag = ClipDrag.collect({
            clips: [{ id: "v0", lane: 0, start: 5000, length: 1000 }, { id: "v1", lane: 1, start: 3000, length: 500 },
                    { id: "v2", lane: 0, start: 1000, length: 500, adjustment: true }],
            music: [{ id: "m0", lane: 0, start: 4000, length: 2000 }],
            textClips: [{ id: "t0", lane: 0, start: 6000, length: 1000, text: "字幕", graphic: false }],
            selectedClips: [0, 1], selectedMusic: [0], selectedTexts: ["t0"], rows: rows,
            geometry: function(audio, lane) {
                var index = ClipDrag.rowOf(rows, audio, lane)
                return { y: 100 + index * 70, height: 60 }
            },
            trackHeight: 60, trackGap: 3,
            color: function(kind, segment) { return kind + ":" + segment.id }
        })
        compare(drag.segments.map(function(s) { return s.id }), ["v0", "v1", "m0", "t0"])
        compare(drag.origin, 3000)
        compare(drag.firstRow, 0)
        compare(drag.segments.map(function(s) { return s.start }), [2000, 0, 1000, 3000])
        compare(drag.segments.map(function(s) { return s.row }), [1, 2, 3, 0])
        compare(drag.pixelOffsets, { v0: 70, v1: 140, m0: 210, t0: 0 })
        compare(drag.rowOffsets, { v0: 1, v1: 2, m0: 3, t0: 0 })
        compare(drag.segments[3].name, "字幕")
        compare(drag.segments[3].lane, -100)
        compare(drag.segments.map(function(s) { return s.dragColor }), ["video:v0", "video:v1", "audio:m0", "text:t0"])
    }

    function test_collectWithoutGeometry() {
        var drag = ClipDrag.collect({
            clips: [{ id: "v0", lane: 1, start: 500, length: 1000 }], music: [], textClips: [],
            selectedClips: [0], selectedMusic: [], selectedTexts: [],
            rows: [{ audio: false, lane: 0 }, { audio: false, lane: 1 }], geometry: null,
            trackHeight: 60, trackGap: 3, color: function() { return "" }
        })
        compare(drag.segments[0].sourceY, 63)
        compare(drag.segments[0].height, 60)
        compare(drag.pixelOffsets.v0, 0)
        compare(drag.rowOffsets.v0, 0)
    }

    function test_timeAnchor() {
        compare(ClipDrag.timeAnchor(NaN, 5000, 3000, 40, 80), 2500)
        compare(ClipDrag.timeAnchor(7000, 5000, 3000, 0, 80), 4000)
    }

    function test_ghost_data() {
        var segments = [{ id: "a", start: 0, length: 1000, height: 60 }, { id: "b", start: 500, length: 2000, height: 34 }]
        return [
            { tag: "card away from the timeline", onTimeline: false, moving: false, width: 170, height: 34 },
            { tag: "moved selection in its rows", onTimeline: false, moving: true, width: 200, height: 70 + 34 },
            { tag: "plan on the timeline in one row", onTimeline: true, moving: false, width: 200, height: 60 },
        ]
    }

    function test_ghost(data) {
        var segments = [{ id: "a", start: 0, length: 1000, height: 60 }, { id: "b", start: 500, length: 2000, height: 34 }]
        compare(DragGhost.width(data.onTimeline, data.moving, segments, 0, 80), data.width)
        compare(DragGhost.height(data.onTimeline, data.moving, segments, { a: 0, b: 70 }, 60), data.height)
    }

    function test_ghostDetails() {
        compare(DragGhost.dragKey([]), "tesk-asset")
        compare(DragGhost.dragKey(["f1"]), "tesk-folder")
        compare(DragGhost.grabOffsetX(true, 2500, 80), 200)
        compare(DragGhost.grabOffsetX(false, 2500, 80), 12)
        compare(DragGhost.grabOffsetY(true, 70, 20), 90)
        compare(DragGhost.grabOffsetY(false, 70, 20), 12)
        compare(DragGhost.segmentWidth(1, 80), 2)
        compare(DragGhost.width(false, true, [], 0, 80), 4)
        compare(DragGhost.shownSegments({ valid: true, segments: [1] }, true, [2]), [1])
        compare(DragGhost.shownSegments({}, true, [2]), [2])
        compare(DragGhost.shownSegments({}, false, [2]), [])
    }
}
