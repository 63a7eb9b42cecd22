import QtQuick
import QtTest
import "qrc:/qt/qml/Tesk/Player/PlayerView.js" as PlayerView
import "qrc:/qt/qml/Tesk/Player/LevelMeterScale.js" as LevelMeterScale

// The player pane's pure rules, one row per case.
TestCase {
    name: "PlayerLogic"

    function test_canvasGeometry_data() {
        return [
            { tag: "wide viewport fits the height", vw: 1000, vh: 450, cw: 1920, ch: 1080, zoom: 1, width: 800, height: 450, factor: 800 / 1920 },
            { tag: "tall viewport fits the width", vw: 400, vh: 900, cw: 1920, ch: 1080, zoom: 1, width: 400, height: 225, factor: 400 / 1920 },
            { tag: "portrait project", vw: 1000, vh: 640, cw: 1080, ch: 1920, zoom: 1, width: 360, height: 640, factor: 360 / 1080 },
            { tag: "zoom 2 doubles", vw: 400, vh: 900, cw: 1920, ch: 1080, zoom: 2, width: 800, height: 450, factor: 800 / 1920 },
            { tag: "empty viewport", vw: 0, vh: 0, cw: 1920, ch: 1080, zoom: 1, width: 0, height: 0, factor: 0 },
        ]
    }

    function test_canvasGeometry(data) {
        var size = PlayerView.canvasSize(data.vw, data.vh, data.cw, data.ch, data.zoom)
        fuzzyCompare(size.width, data.width, 1e-9)
        fuzzyCompare(size.height, data.height, 1e-9)
        fuzzyCompare(PlayerView.factor(size.width, data.cw), data.factor, 1e-9)
    }

    function test_renderSize_data() {
        return [
            { tag: "full quality renders as shown", w: 900, h: 506, quality: 0, rw: 900, rh: 506 },
            { tag: "quality 1 keeps a canvas under 720", w: 900, h: 506, quality: 1, rw: 900, rh: 506 },
            { tag: "quality 2 at 480", w: 900, h: 506, quality: 2, rw: 854, rh: 480 },
            { tag: "quality 3 at 240", w: 1920, h: 1080, quality: 3, rw: 427, rh: 240 },
            { tag: "never below 2 × 2", w: 0.5, h: 0.2, quality: 3, rw: 2, rh: 2 },
        ]
    }

    function test_renderSize(data) {
        var size = PlayerView.qualityRenderSize(data.w, data.h, data.quality)
        compare(size.width, data.rw)
        compare(size.height, data.rh)
    }

    function test_rulerStep_data() {
        return [
            { tag: "1920 shown at 960 steps 100", extent: 960, resolution: 1920, step: 100 },
            { tag: "1920 shown at 1920 steps 50", extent: 1920, resolution: 1920, step: 50 },
            { tag: "tiny canvas steps by a power of ten", extent: 100, resolution: 1000, step: 500 },
            { tag: "large view steps 5", extent: 4000, resolution: 400, step: 5 },
            { tag: "step 2", extent: 1000, resolution: 40, step: 2 },
        ]
    }

    function test_rulerStep(data) {
        var step = PlayerView.rulerStep(data.extent, data.resolution)
        fuzzyCompare(step, data.step, 1e-9)
        verify(step * data.extent / data.resolution >= 50 - 1e-9)
    }

    function test_rulerTicks() {
        compare(PlayerView.rulerTicks(0, 960, 1920, 960), [0, 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1100,
                                                           1200, 1300, 1400, 1500, 1600, 1700, 1800, 1900])
        // A canvas panned left starts at the first tick inside the ruler.
        compare(PlayerView.rulerTicks(-120, 960, 1920, 200)[0], 300)
    }

    function test_wheelZoom_data() {
        return [
            { tag: "one notch up", zoom: 1, angle: 120, pixel: 0, result: 1.1 },
            { tag: "one notch down", zoom: 1, angle: -120, pixel: 0, result: 1 / 1.1 },
            { tag: "small touchpad delta snaps to 1", zoom: 0.97, angle: 0, pixel: 3, result: 1 },
            { tag: "never above 3", zoom: 2.9, angle: 1200, pixel: 0, result: 3 },
            { tag: "never below 0.1", zoom: 0.12, angle: -1200, pixel: 0, result: 0.1 },
        ]
    }

    function test_wheelZoom(data) {
        fuzzyCompare(PlayerView.wheelZoom(data.zoom, data.angle, data.pixel), data.result, 1e-9)
    }

    function test_sliderZoom_data() {
        return [
            { tag: "inside the snap", value: 1.03, zoom: 1 },
            { tag: "at the snap edge", value: 1.035, zoom: 1 },
            { tag: "outside", value: 1.2, zoom: 1.2 },
        ]
    }

    function test_sliderZoom(data) {
        fuzzyCompare(PlayerView.sliderZoom(data.value), data.zoom, 1e-9)
    }

    function test_wheelPan_data() {
        return [
            { tag: "vertical by angle", angle: Qt.point(0, -120), pixel: Qt.point(0, 0), sideways: false, horizontal: false, amount: -80 },
            { tag: "vertical by pixels", angle: Qt.point(0, -120), pixel: Qt.point(0, 7), sideways: false, horizontal: false, amount: 7 },
            { tag: "shift turns it sideways", angle: Qt.point(0, 120), pixel: Qt.point(0, 0), sideways: true, horizontal: true, amount: 80 },
            { tag: "horizontal angle wins", angle: Qt.point(90, 30), pixel: Qt.point(0, 0), sideways: false, horizontal: true, amount: 60 },
            { tag: "horizontal pixels first", angle: Qt.point(90, 0), pixel: Qt.point(4, 2), sideways: false, horizontal: true, amount: 4 },
        ]
    }

    function test_wheelPan(data) {
        var pan = PlayerView.wheelPan(data.angle, data.pixel, data.sideways)
        compare(pan.horizontal, data.horizontal)
        fuzzyCompare(pan.amount, data.amount, 1e-9)
    }

    function test_panClamp_data() {
        return [
            { tag: "zoom 2 limits to half the excess", x: 500, y: 0, zoom: 2, cw: 800, ch: 450, vw: 426, vh: 476, rl: 26, rt: 26,
              rx: 200, ry: 0 },
            { tag: "other side", x: -500, y: -10, zoom: 2, cw: 800, ch: 450, vw: 426, vh: 476, rl: 26, rt: 26, rx: -200, ry: 0 },
            { tag: "zoom 1 resets", x: 50, y: 50, zoom: 1, cw: 800, ch: 450, vw: 426, vh: 476, rl: 26, rt: 26, rx: 0, ry: 0 },
            { tag: "within range stays", x: 30, y: 20, zoom: 3, cw: 1200, ch: 675, vw: 426, vh: 476, rl: 26, rt: 26, rx: 30, ry: 20 },
        ]
    }

    function test_panClamp(data) {
        var pan = PlayerView.clampPan(data.x, data.y, data.zoom, data.cw, data.ch, data.vw, data.vh, data.rl, data.rt)
        compare(pan.x, data.rx)
        compare(pan.y, data.ry)
    }

    function test_menuPlacement_data() {
        return [
            { tag: "below the button", bx: 100, by: 500, bh: 28, pw: 210, ph: 80, ww: 1360, wh: 920, fs: false, x: 0, y: 28 },
            { tag: "pushed left near the right edge", bx: 1300, by: 500, bh: 28, pw: 210, ph: 80, ww: 1360, wh: 920, fs: false, x: -158, y: 28 },
            { tag: "lifted near the bottom", bx: 100, by: 880, bh: 28, pw: 210, ph: 80, ww: 1360, wh: 920, fs: false, x: 0, y: -48 },
            { tag: "kept off the left edge", bx: 2, by: 100, bh: 28, pw: 210, ph: 80, ww: 1360, wh: 920, fs: false, x: 6, y: 28 },
            { tag: "above in full screen", bx: 100, by: 500, bh: 28, pw: 210, ph: 80, ww: 1360, wh: 920, fs: true, x: 0, y: -86 },
        ]
    }

    function test_menuPlacement(data) {
        var place = PlayerView.menuPlacement(data.bx, data.by, data.bh, data.pw, data.ph, data.ww, data.wh, data.fs)
        compare(place.x, data.x)
        compare(place.y, data.y)
    }

    function test_meterSegments_data() {
        return [
            { tag: "floor lights nothing", level: -60, lit: 0 },
            { tag: "just above the floor lights the bottom", level: -59.9, lit: 1 },
            { tag: "-6 exactly leaves the top dark", level: -6, lit: 9 },
            { tag: "full scale lights all", level: 0, lit: 10 },
            { tag: "above full scale lights all", level: 4, lit: 10 },
        ]
    }

    function test_meterSegments(data) {
        var lit = 0
        for (var k = 0; k < LevelMeterScale.segments; ++k)
            lit += LevelMeterScale.lit(data.level, k) ? 1 : 0
        compare(lit, data.lit)
        if (data.lit === 1)
            verify(LevelMeterScale.lit(data.level, 9))
    }

    function test_meterReadout_data() {
        return [
            { tag: "floor", level: -60, text: "\u2212\u221e" },
            { tag: "below the floor", level: -80, text: "\u2212\u221e" },
            { tag: "just above the floor", level: -59.9, text: "-60" },
            { tag: "halves round upward", level: -12.5, text: "-12" },
            { tag: "zero", level: 0, text: "0" },
        ]
    }

    function test_meterReadout(data) {
        compare(LevelMeterScale.readout(data.level), data.text)
    }

    function test_meterColours() {
        compare(LevelMeterScale.litColour(0), "#ed7474")
        compare(LevelMeterScale.litColour(3), "#e8c26f")
        compare(LevelMeterScale.litColour(9), "#87edc4")
    }
}
