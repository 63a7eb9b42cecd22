import QtQuick
import QtTest
import "qrc:/qt/qml/Tesk/Player/CanvasGizmo.js" as CanvasGizmo

// The rules of the handles over the player canvas, one row per case.
TestCase {
    name: "CanvasGizmoLogic"

    function test_cornerScale_data() {
        return [
            { tag: "a corner across the centre keeps a positive scale", dx: -300, dy: -100, rotation: 0, w: 1920, h: 1080, sx: 600 / 1920, sy: 200 / 1080 },
            { tag: "the centre itself stops at 0.01", dx: 0, dy: 0, rotation: 0, w: 1920, h: 1080, sx: 0.01, sy: 0.01 },
            { tag: "a 1920 × 1080 layer stops at 8192 / 1920", dx: 50000, dy: 50000, rotation: 0, w: 1920, h: 1080, sx: 8192 / 1920, sy: 8192 / 1920 },
            { tag: "a 400 × 300 layer stops at 10", dx: 50000, dy: 50000, rotation: 0, w: 400, h: 300, sx: 10, sy: 10 },
            { tag: "measured along the turned axes", dx: 0, dy: 480, rotation: 90, w: 1920, h: 1080, sx: 0.5, sy: 0.01 },
            { tag: "uniform takes the larger on both axes", dx: 480, dy: 0, rotation: 0, w: 1920, h: 1080, uniform: true, sx: 0.5, sy: 0.5 },
        ]
    }

    function test_cornerScale(data) {
        var scale = CanvasGizmo.absoluteScale(data.dx, data.dy, data.rotation, data.w, data.h, data.uniform === true)
        fuzzyCompare(scale.scaleX, data.sx, 1e-9)
        fuzzyCompare(scale.scaleY, data.sy, 1e-9)
    }

    function test_rotation_data() {
        return [
            { tag: "170° turned by 20° wraps to -170°", start: 170, from: 0, to: 20, rotation: -170 },
            { tag: "-170° turned back by 20° wraps to 170°", start: -170, from: 0, to: -20, rotation: 170 },
            { tag: "180° is -180°", start: 90, from: 0, to: 90, rotation: -180 },
        ]
    }

    function test_rotation(data) {
        fuzzyCompare(CanvasGizmo.dragRotation(data.start, data.from, data.to), data.rotation, 1e-9)
    }

    function test_groupScale_data() {
        return [
            { tag: "closer than 1 % of the press distance stops at 0.01", distance: 0.5, press: 100, scale: 0.01 },
            { tag: "farther than ten times stops at 10", distance: 2000, press: 100, scale: 10 },
            { tag: "in between it is the ratio", distance: 150, press: 100, scale: 1.5 },
            { tag: "a press on the centre counts as 1 px", distance: 3, press: 0, scale: 3 },
        ]
    }

    function test_groupScale(data) {
        fuzzyCompare(CanvasGizmo.groupScale(data.distance, data.press), data.scale, 1e-9)
    }

    // The group's turn is relative to the press and never wrapped; the pointer's angle jumping
    // from 180° to -180° behind the centre does not spin the group.
    function test_groupAngle_data() {
        return [
            { tag: "a plain turn", previous: 0, start: 10, angle: 40, turn: 30 },
            { tag: "across the back of the centre", previous: 15, start: 170, angle: -170, turn: 20 },
            { tag: "past a whole turn", previous: 350, start: 0, angle: 10, turn: 370 },
            { tag: "backwards past half a turn", previous: -175, start: 0, angle: 170, turn: -190 },
        ]
    }

    function test_groupAngle(data) {
        fuzzyCompare(CanvasGizmo.groupAngle(data.previous, data.start, data.angle), data.turn, 1e-9)
    }

    function test_deformation_data() {
        return [
            { tag: "right edge at scale 2 and factor 0.5", handle: 5, dx: 10, dy: 0, factor: 0.5, scale: 2,
              patch: { deformTRX: 10, deformTRY: 0, deformBRX: 10, deformBRY: 0 } },
            { tag: "a mirrored clip's right-hand handle is its left edge", handle: 7, dx: 10, dy: 0, factor: 0.5, scale: 2, mirror: true,
              patch: { deformTLX: -10, deformTLY: 0, deformBLX: -10, deformBLY: 0 } },
            { tag: "one pixel at factor 0.25 is four", handle: 0, dx: 1, dy: -1, factor: 0.25, scale: 1,
              patch: { deformTLX: 4, deformTLY: -4 } },
            { tag: "rounded to whole pixels, from the offsets at the press", handle: 3, dx: 1, dy: 2, factor: 0.3, scale: 1,
              initial: { deformBRX: 5, deformBRY: -2 }, patch: { deformBRX: 8, deformBRY: 5 } },
        ]
    }

    function test_deformation(data) {
        compare(CanvasGizmo.deformPatch(data.initial || {}, data.handle, data.dx, data.dy, data.factor, data.scale, data.scale,
                                        data.mirror === true), data.patch)
    }

    function test_deformPoint() {
        var values = { deformTRX: 10, deformTRY: -4 }
        compare(CanvasGizmo.deformPoint(values, "TR", 200, 100, 0.5, 2, 1), { x: 210, y: -2 })
        compare(CanvasGizmo.deformPoint(values, "BL", 200, 100, 0.5, 2, 1), { x: 0, y: 100 })
    }

    // The shape box of 100 × 50 sits in the middle of a 120 × 80 raster shown at 240 × 160.
    function test_vertexMapping_data() {
        return [
            { tag: "the box's top-left corner", px: 0, py: 0, x: 20, y: 30 },
            { tag: "the box's centre is the layer's", px: 0.5, py: 0.5, x: 120, y: 80 },
            { tag: "a point outside the box", px: 1.2, py: -0.1, x: 260, y: 20 },
        ]
    }

    function test_vertexMapping(data) {
        var at = CanvasGizmo.vertexPosition(data.px, data.py, 120, 80, 100, 50, 240, 160)
        fuzzyCompare(at.x, data.x, 1e-9)
        fuzzyCompare(at.y, data.y, 1e-9)
        var back = CanvasGizmo.vertexPoint(at.x, at.y, 120, 80, 100, 50, 240, 160)
        fuzzyCompare(back.x, data.px, 1e-9)
        fuzzyCompare(back.y, data.py, 1e-9)
    }

    function test_penClose_data() {
        var three = [[0.5, 0.5], [0.6, 0.5], [0.6, 0.6]]
        return [
            { tag: "11 px from the first of three closes", draft: three, x: 211, y: 100, close: true },
            { tag: "12 px away adds a point", draft: three, x: 212, y: 100, close: false },
            { tag: "two points never close", draft: [[0.5, 0.5], [0.6, 0.5]], x: 200, y: 100, close: false },
        ]
    }

    function test_penClose(data) {
        compare(CanvasGizmo.penCloses(data.draft, data.x, data.y, 400, 200), data.close)
    }

    function test_trackingRect_data() {
        return [
            { tag: "spanned either way", first: { x: 300, y: 150 }, last: { x: 100, y: 50 }, rect: { x: 0.25, y: 0.25, width: 0.5, height: 0.5 } },
            { tag: "0.5 % of the width is refused", first: { x: 100, y: 50 }, last: { x: 102, y: 150 }, rect: null },
            { tag: "below 1 % of the height is refused", first: { x: 100, y: 50 }, last: { x: 300, y: 51 }, rect: null },
        ]
    }

    function test_trackingRect(data) {
        compare(CanvasGizmo.trackingRect(data.first, data.last, 400, 200), data.rect)
    }

    function test_trackingPointsStayOnTheCanvas() {
        compare(CanvasGizmo.clampPoint(-20, 260, 400, 200), { x: 0, y: 200 })
        compare(CanvasGizmo.clampPoint(420, -1, 400, 200), { x: 400, y: 0 })
        compare(CanvasGizmo.trackingRegion(null), { x: 0.35, y: 0.35, width: 0.3, height: 0.3 })
    }
}
