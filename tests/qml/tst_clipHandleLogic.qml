import QtQuick
import QtTest
import "qrc:/qt/qml/Tesk/Timeline/ClipTrim.js" as Trim
import "qrc:/qt/qml/Tesk/Timeline/ClipFade.js" as Fade
import "qrc:/qt/qml/Tesk/Timeline/ClipGain.js" as Gain
import "qrc:/qt/qml/Tesk/Timeline/ClipMarkers.js" as Markers
import "qrc:/qt/qml/Tesk/Timeline/ClipEffect.js" as Effects
import "qrc:/qt/qml/Tesk/Editor/EditorText.js" as EditorText

// The arithmetic of the clip handles: trim edges, fades, gain, markers and effect ranges.
TestCase {
    name: "ClipHandleLogic"

    function test_trimEdges_data() {
        return [
            { tag: "a 15 px clip has edges of a third", width: 15, edge: 5 },
            { tag: "a wide clip has 7 px edges", width: 300, edge: 7 },
            { tag: "exactly 21 px", width: 21, edge: 7 },
            { tag: "no width", width: 0, edge: 0 }
        ]
    }

    function test_trimEdges(data) {
        compare(Trim.edgeWidth(data.width), data.edge)
    }

    function test_edgeTime_data() {
        return [
            { tag: "no travel", original: 2000, content: 300, press: 300, scale: 100, time: 2000 },
            { tag: "10 px right at 100 px/s", original: 2000, content: 310, press: 300, scale: 100, time: 2100 },
            { tag: "scrolled 20 px left at 80 px/s", original: 2000, content: 280, press: 300, scale: 80, time: 1750 },
            { tag: "halves round up", original: 0, content: 0.05, press: 0, scale: 100, time: 1 }
        ]
    }

    function test_edgeTime(data) {
        compare(Trim.edgeTime(data.original, data.content, data.press, data.scale), data.time)
    }

    function test_scrollSteps_data() {
        return [
            { tag: "left of the margin", x: 10, step: -20 },
            { tag: "beyond the left edge", x: -40, step: -20 },
            { tag: "at the left margin", x: 24, step: 0 },
            { tag: "in the middle", x: 400, step: 0 },
            { tag: "at the right margin", x: 776, step: 0 },
            { tag: "10 px beyond the right edge", x: 810, step: 20 }
        ]
    }

    function test_scrollSteps(data) {
        compare(Trim.scrollStep(data.x, 800), data.step)
    }

    function test_scrollStaysInTheContent() {
        compare(Trim.scrolledX(10, -20, 2000, 800), 0)
        compare(Trim.scrolledX(1190, 20, 2000, 800), 1200)
        compare(Trim.scrolledX(500, 20, 600, 800), 0, "content narrower than the view")
    }

    function test_onlyAValidPlanCommits() {
        compare(Trim.commitOf({ valid: false, id: "c1" }), null)
        compare(Trim.commitOf({}), null)
        compare(Trim.commitOf(null), null)
        compare(Trim.commitOf({ valid: true, id: "c1", audio: true, left: false, edge: 4200 }),
                { id: "c1", audio: true, left: false, edge: 4200 })
    }

    function test_gap_data() {
        return [
            { tag: "20 px at 100 px/s", length: 2000, scale: 100, gap: 200 },
            { tag: "at 10 px/s capped to the length less 1 ms", length: 2000, scale: 10, gap: 1999 },
            { tag: "low zoom caps a short clip", length: 500, scale: 1, gap: 499 },
            { tag: "at least 1 ms", length: 1, scale: 100, gap: 1 },
            { tag: "rounded up", length: 10000, scale: 30, gap: 667 }
        ]
    }

    function test_gap(data) {
        compare(Fade.gapMs(data.length, data.scale), data.gap)
    }

    function test_grips_data() {
        return [
            { tag: "both fades 0 sit 12 px inside", fadeIn: 0, fadeOut: 0, length: 2000, width: 200, left: 12, right: 188 },
            { tag: "fades at their ends", fadeIn: 500, fadeOut: 500, length: 2000, width: 200, left: 50, right: 150 },
            { tag: "meeting fades stay 12 px apart", fadeIn: 1000, fadeOut: 1000, length: 2000, width: 200,
              left: 88, right: 100 },
            { tag: "a fade-in over the whole clip", fadeIn: 2000, fadeOut: 0, length: 2000, width: 200,
              left: 176, right: 200 - 12 },
            { tag: "a narrow clip", fadeIn: 0, fadeOut: 0, length: 400, width: 40, left: 12, right: 28 }
        ]
    }

    function test_grips(data) {
        var rawLeft = Fade.rawLeft(data.fadeIn, data.length, data.width)
        var rawRight = Fade.rawRight(data.fadeOut, data.length, data.width)
        var left = Fade.leftPoint(rawLeft, rawRight, data.width)
        compare(left, data.left)
        compare(Fade.rightPoint(rawRight, left, data.width), data.right)
    }

    function test_fadeAdjustable_data() {
        var ready = { locked: false, busy: false, recording: false, toolMode: "select" }
        return [
            { tag: "ready", state: ready, width: 200, height: 20, length: 2000, can: true },
            { tag: "narrower than 40 px", state: ready, width: 39, height: 20, length: 2000, can: false },
            { tag: "a band lower than 9 px", state: ready, width: 200, height: 8, length: 2000, can: false },
            { tag: "a clip of 1 ms", state: ready, width: 200, height: 20, length: 1, can: false },
            { tag: "locked", state: Object.assign({}, ready, { locked: true }), width: 200, height: 20, length: 2000,
              can: false },
            { tag: "recording", state: Object.assign({}, ready, { recording: true }), width: 200, height: 20,
              length: 2000, can: false },
            { tag: "the split tool", state: Object.assign({}, ready, { toolMode: "split" }), width: 200, height: 20,
              length: 2000, can: false }
        ]
    }

    function test_fadeAdjustable(data) {
        compare(Fade.canAdjust(data.state, data.width, data.height, data.length), data.can)
    }

    function test_fadeDrags_data() {
        return [
            { tag: "fade-in right", inGrip: true, stored: { fadeIn: 0, fadeOut: 0 }, start: 0, delta: 300.4,
              length: 2000, gap: 200, fades: { fadeIn: 300, fadeOut: 0 } },
            { tag: "fade-in past the fade-out stops at the gap", inGrip: true, stored: { fadeIn: 0, fadeOut: 500 },
              start: 0, delta: 5000, length: 2000, gap: 200, fades: { fadeIn: 1300, fadeOut: 500 } },
            { tag: "fade-in left of the clip stops at 0", inGrip: true, stored: { fadeIn: 300, fadeOut: 0 }, start: 300,
              delta: -900, length: 2000, gap: 200, fades: { fadeIn: 0, fadeOut: 0 } },
            { tag: "a stored fade-out too long for the room shrinks", inGrip: true,
              stored: { fadeIn: 0, fadeOut: 1950 }, start: 0, delta: 0, length: 2000, gap: 200,
              fades: { fadeIn: 0, fadeOut: 1800 } },
            { tag: "the fade-out grip right shortens the fade-out", inGrip: false, stored: { fadeIn: 0, fadeOut: 600 },
              start: 600, delta: 250, length: 2000, gap: 200, fades: { fadeIn: 0, fadeOut: 350 } },
            { tag: "the fade-out grip left stops at the gap", inGrip: false, stored: { fadeIn: 400, fadeOut: 0 },
              start: 0, delta: -9000, length: 2000, gap: 200, fades: { fadeIn: 400, fadeOut: 1400 } },
            { tag: "low zoom leaves 1 ms", inGrip: true, stored: { fadeIn: 0, fadeOut: 0 }, start: 0, delta: 9000,
              length: 2000, gap: Fade.gapMs(2000, 10), fades: { fadeIn: 1, fadeOut: 0 } }
        ]
    }

    function test_fadeDrags(data) {
        compare(Fade.dragged(data.inGrip, data.stored, data.start, data.delta, data.length, data.gap), data.fades)
    }

    function test_halfAPixelIsNoMovement() {
        verify(!Fade.moves(false, 4.9, 100), "0.49 px")
        verify(Fade.moves(false, 5, 100), "0.5 px")
        verify(Fade.moves(true, 0, 100), "once moved, any travel counts")
        compare(Fade.dragDelta(130, 100, 40, 20, 100), 500, "the clip's scroll counts as travel")
    }

    function test_gainLine_data() {
        return [
            { tag: "0 dB in the middle", db: 0, y: 50 },
            { tag: "+12 dB 2 px below the top", db: 12, y: 2 },
            { tag: "-60 dB 2 px above the bottom", db: -60, y: 98 },
            { tag: "+6 dB halfway up", db: 6, y: 26 },
            { tag: "-30 dB halfway down", db: -30, y: 74 },
            { tag: "volume 0", db: Gain.storedDb(0), y: 98 },
            { tag: "volume 1", db: Gain.storedDb(1), y: 50 }
        ]
    }

    function test_gainLine(data) {
        fuzzyCompare(Gain.lineY(data.db, 100), data.y, 1e-9)
    }

    function test_gainDrag() {
        compare(Gain.dragDb(0, 200, 152), 12, "48 px up from 0 dB")
        compare(Gain.dragDb(0, 200, 100), 12, "further up stays at +12")
        compare(Gain.dragDb(0, 200, 192), 2, "8 px up")
        compare(Gain.dragDb(0, 200, 1000), -60)
        fuzzyCompare(Gain.storedDb(0.5), -6.0206, 0.0001)
        compare(Gain.volumeOf(-60), 0)
        compare(Gain.volumeOf(0), 1)
    }

    function test_gainText_data() {
        return [
            { tag: "silence", db: -60, text: "−∞ dB" },
            { tag: "below silence", db: -75, text: "−∞ dB" },
            { tag: "negative, an ordinary minus", db: -6, text: "-6.0 dB" },
            { tag: "positive with a sign", db: 3.5, text: "+3.5 dB" },
            { tag: "zero", db: 0, text: "0.0 dB" },
            { tag: "one decimal", db: -6.0206, text: "-6.0 dB" },
            { tag: "a quarter rounds up", db: 0.25, text: "+0.3 dB" },
            { tag: "almost zero below", db: -0.04, text: "0.0 dB" },
            { tag: "the ceiling", db: 12, text: "+12.0 dB" }
        ]
    }

    function test_gainText(data) {
        compare(Gain.text(data.db), data.text)
    }

    function test_markerPlaces_data() {
        return [
            { tag: "offset 0 at x 0", offset: 0, x: 0 },
            { tag: "in the middle, centred", offset: 1000, x: 93 },
            { tag: "at the clip's end 14 px left of the edge", offset: 2000, x: 186 }
        ]
    }

    function test_markerPlaces(data) {
        compare(Markers.markerX(data.offset, 100, 200), data.x)
    }

    function test_markerDrags_data() {
        return [
            { tag: "20 px right at 100 px/s", offset: 500, pressX: 50, x: 70, offset2: 700 },
            { tag: "past the end stops at length - 1", offset: 500, pressX: 50, x: 900, offset2: 1999 },
            { tag: "before the start stops at 0", offset: 500, pressX: 50, x: -400, offset2: 0 },
            { tag: "rounded to a whole ms", offset: 500, pressX: 50, x: 50.06, offset2: 501 }
        ]
    }

    function test_markerDrags(data) {
        compare(Markers.draggedOffset(data.offset, data.pressX, data.x, 100, 2000), data.offset2)
    }

    function test_stamps_data() {
        return [
            { tag: "61.234 s", ms: 61234, text: "1:01.234" },
            { tag: "one minute five seconds 432 ms", ms: 65432, text: "1:05.432" },
            { tag: "under a minute", ms: 5432, text: "0:05.432" },
            { tag: "zero", ms: 0, text: "0:00.000" },
            { tag: "an hour and more is still minutes", ms: 3723004, text: "62:03.004" }
        ]
    }

    function test_stamps(data) {
        compare(Markers.stamp(data.ms), data.text)
    }

    function test_effectRanges_data() {
        var frame = Effects.frameMs(30)
        return [
            { tag: "one frame at 30 fps is 34 ms", value: frame, expected: 34 },
            { tag: "left grip stops one frame before the end", value: Effects.draggedStart(0, 1000, 5000, frame),
              expected: 966 },
            { tag: "left grip stops at 0", value: Effects.draggedStart(200, 1000, -900, frame), expected: 0 },
            { tag: "left grip follows", value: Effects.draggedStart(200, 1000, 150.4, frame), expected: 350 },
            { tag: "right grip stops one frame after the start",
              value: Effects.draggedEnd(200, 1000, -5000, frame, 3000), expected: 234 },
            { tag: "right grip stops at the clip's length", value: Effects.draggedEnd(200, 1000, 9000, frame, 3000),
              expected: 3000 },
            { tag: "no frame rate gives 1 ms", value: Effects.frameMs(0), expected: 1 }
        ]
    }

    function test_effectRanges(data) {
        compare(data.value, data.expected)
    }

    function test_effectOfTheClip() {
        var effects = [{ id: "e1", clipId: "c1", start: 0, end: 500 }, { id: "e2", clipId: "c2", start: 0, end: 500 },
                       { id: "e1", clipId: "c2", start: 100, end: 400, enabled: false }]
        compare(Effects.find(effects, "c2", "e1").start, 100)
        compare(Effects.find(effects, "c1", "e2"), null)
        compare(Effects.find(effects, "c1", ""), null)
        verify(Effects.shown(true, Effects.find(effects, "c1", "e1")))
        verify(!Effects.shown(true, Effects.find(effects, "c2", "e1")), "a disabled effect")
        verify(!Effects.shown(false, Effects.find(effects, "c1", "e1")), "the effects page is closed")
        verify(Effects.nearBar(-3, 0, 100, 22))
        verify(!Effects.nearBar(-3.5, 0, 100, 22))
        verify(Effects.nearBar(103, 22, 100, 22))
        verify(!Effects.nearBar(50, 23, 100, 22))
    }

    function test_operationDetail() {
        compare(EditorText.operationDetail(undefined), "")
        compare(EditorText.operationDetail({ operation: "导出", stage: "渲染", progress: 0.5 }), "[导出 · 渲染 50%] ")
        compare(EditorText.operationDetail({ operation: "导出", stage: "失败", progress: -1, error: "磁盘已满。" }),
                "磁盘已满。", "a failed operation tells its error, not its prefix")
    }
}
