import QtQuick
import QtTest
import "qrc:/qt/qml/Tesk/Player/PlayerView.js" as PlayerView
import "qrc:/qt/qml/Tesk/Player/LevelMeterScale.js" as LevelMeterScale
import "qrc:/qt/qml/Tesk/Player/PlayerPicture.js" as PlayerPicture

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

    // One row per preview state: which single source is drawn.
    function test_pictureSources_data() {
        var clip = { index: 0, start: 1000, end: 5000, source: "file:///a.mp4", stillImage: false }
        var still = { index: 1, start: 1000, end: 5000, source: "file:///a.png", stillImage: true }
        return [
            { tag: "timeline video inside the clip", media: clip, position: 1000, scrubbing: false, ready: true, shown: "timelineVideo" },
            { tag: "timeline video waits for its frame", media: clip, position: 2000, scrubbing: false, ready: false, shown: "" },
            { tag: "the clip ends before its end time", media: clip, position: 5000, scrubbing: false, ready: true, shown: "" },
            { tag: "a scrub frame replaces the timeline video", media: clip, position: 2000, scrubbing: true, ready: true, shown: "scrubFrame" },
            { tag: "still image inside its clip", media: still, position: 1500, scrubbing: false, ready: false, shown: "stillImage" },
            { tag: "a scrub frame replaces the still", media: still, position: 1500, scrubbing: true, ready: true, shown: "scrubFrame" },
            { tag: "asset video", media: { index: -1, assetPreview: true, stillImage: false, audioOnly: false }, position: 0, scrubbing: false, ready: false, shown: "assetVideo" },
            { tag: "asset still", media: { index: -1, assetPreview: true, stillImage: true, source: "file:///b.png" }, position: 0, scrubbing: false, ready: true, shown: "stillImage" },
            { tag: "audio asset with a cover", media: { index: -1, assetPreview: true, audioOnly: true, cover: "file:///c.jpg" }, position: 0, scrubbing: false, ready: true, shown: "audioCover" },
            { tag: "audio asset without a cover", media: { index: -1, assetPreview: true, audioOnly: true, cover: "" }, position: 0, scrubbing: false, ready: true, shown: "audioGlyph" },
            { tag: "missing clip shows nothing, not even a scrub frame", media: { missing: true, index: 0, start: 0, end: 5000 }, position: 100, scrubbing: true, ready: true, shown: "" },
            { tag: "nothing under the playhead", media: {}, position: 100, scrubbing: true, ready: true, shown: "" },
        ]
    }

    function test_pictureSources(data) {
        var shown = PlayerPicture.sources({ media: data.media, position: data.position, scrubbing: data.scrubbing, ready: data.ready })
        var names = ["timelineVideo", "scrubFrame", "assetVideo", "audioCover", "audioGlyph", "stillImage"]
        for (var i = 0; i < names.length; ++i)
            compare(shown[names[i]], names[i] === data.shown, names[i])
    }

    function test_emptyHint_data() {
        return [
            { tag: "a new project", items: false, duration: 0, ready: false, kind: "newProject" },
            { tag: "ready with nothing on the timeline", items: false, duration: 0, ready: true, kind: "emptyTimeline" },
            { tag: "music that does not count towards the length", items: true, duration: 0, ready: true, kind: "audioOnly" },
            { tag: "items of no length before the project is ready", items: true, duration: 0, ready: false, kind: "audioOnly" },
        ]
    }

    function test_emptyHint(data) {
        compare(PlayerPicture.emptyHint(data.items, data.duration, data.ready), data.kind)
    }

    function test_pictureFit_data() {
        return [
            { tag: "medium of its own size", media: { width: 1000, height: 1000 }, cw: 1920, ch: 1080, w: 800, h: 450, fw: 450, fh: 450 },
            { tag: "no size yet takes the project's", media: { width: 0, height: 0 }, cw: 1920, ch: 1080, w: 800, h: 450, fw: 800, fh: 450 },
            { tag: "wider than the canvas", media: { width: 4000, height: 1000 }, cw: 1920, ch: 1080, w: 800, h: 450, fw: 800, fh: 200 },
        ]
    }

    function test_pictureFit(data) {
        var fit = PlayerPicture.fitSize(data.w, data.h, PlayerPicture.aspect(data.media, data.cw, data.ch))
        fuzzyCompare(fit.width, data.fw, 1e-9)
        fuzzyCompare(fit.height, data.fh, 1e-9)
    }

    function test_transformFillsWhatIsAbsent() {
        var t = PlayerPicture.transformOf({ x: 100, scaleX: 0.5, rotation: 90, mirror: true })
        compare(t.x, 100)
        compare(t.y, 0)
        compare(t.scaleX, 0.5)
        compare(t.scaleY, 1)
        compare(t.rotation, 90)
        compare(t.radius, 0)
        verify(t.mirror)
        compare(PlayerPicture.transformOf(undefined).scaleY, 1)
    }

    // Canvas 1000 × 500 shown at factor 0.5.
    function test_textLayerBox_data() {
        return [
            { tag: "plain text before its raster loads", frame: {}, ratio: 0.06, x: 50, y: 440 - 27, w: 900, h: 54, r: 0 },
            { tag: "plain text at its raster's aspect", frame: { transform: { scaleX: 1, scaleY: 1 } }, ratio: 0.1, x: 50, y: 395, w: 900, h: 90, r: 0 },
            { tag: "scaled and moved text", frame: { transform: { x: 100, y: -40, scaleX: 0.5, scaleY: 2, rotation: 30 } }, ratio: 0.1, x: 275 + 50, y: 440 - 90 - 20, w: 450, h: 180, r: 30 },
            { tag: "graphic at its raster size in the middle", frame: { graphic: true, rasterWidth: 400, rasterHeight: 200 }, ratio: 0.06, x: 400, y: 200, w: 200, h: 100, r: 0 },
        ]
    }

    function test_textLayerBox(data) {
        var box = PlayerPicture.textLayerBox(data.frame, data.ratio, 1000, 500, 0.5)
        fuzzyCompare(box.x, data.x, 1e-9)
        fuzzyCompare(box.y, data.y, 1e-9)
        fuzzyCompare(box.width, data.w, 1e-9)
        fuzzyCompare(box.height, data.h, 1e-9)
        compare(box.rotation, data.r)
    }

    function test_lowerTextLanesDrawAbove() {
        verify(PlayerPicture.textLayerZ(0) > PlayerPicture.textLayerZ(3))
        verify(PlayerPicture.textLayerZ(255) >= 25)
        verify(PlayerPicture.textLayerZ(0) < 26)
    }
}
