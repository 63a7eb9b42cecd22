import QtQuick
import QtTest
import "qrc:/qt/qml/Tesk/Player/CanvasOverlays.js" as Overlays

// The rules of the matte editor, the beauty overlay and the code-animation overlay, one row per
// case.
TestCase {
    name: "CanvasOverlayLogic"

    // A stroke of `count` points 2 px apart on a 1000 × 1000 frame, as the editor builds it:
    // the chunks sent while drawing and the points left for the release.
    function drawn(tool, count) {
        var points = [[0, 0.5]]
        var chunks = []
        var longest = 0
        for (var i = 1; i < count; ++i) {
            var step = Overlays.strokeMove(points, [i * 0.002 % 1, 0.5 + Math.floor(i / 500) * 0.01], tool, 1000, 1000)
            if (step.chunk)
                chunks.push(step.chunk)
            points = step.points
            longest = Math.max(longest, points.length)
        }
        return { chunks: chunks, rest: points, longest: longest }
    }

    function test_brushStrokeGoesInChunks() {
        var stroke = drawn("brush", 500)
        compare(stroke.chunks.length, 2)
        compare(stroke.chunks[0].length, 192)
        compare(stroke.chunks[1].length, 192)
        compare(stroke.rest.length, 118)
        // Each chunk after the first continues from the last point of the one before.
        compare(stroke.chunks[1][0], stroke.chunks[0][191])
        compare(stroke.rest[0], stroke.chunks[1][191])
        compare(stroke.chunks[0][0], [0, 0.5])
    }

    function test_smartStrokeIsSentOnce() {
        var stroke = drawn("smartBrush", 500)
        compare(stroke.chunks.length, 0)
        compare(stroke.rest.length, 500)
    }

    function test_spacing_data() {
        return [
            { tag: "1 px adds nothing", to: [0.101, 0.5], added: false, length: 1 },
            { tag: "1.4 px adds nothing", to: [0.1014, 0.5], added: false, length: 1 },
            { tag: "1.6 px adds the point", to: [0.1016, 0.5], added: true, length: 2 },
            { tag: "measured on screen, the height counts", to: [0.1, 0.504], added: true, length: 2 },
        ]
    }

    function test_spacing(data) {
        var step = Overlays.strokeMove([[0.1, 0.5]], data.to, "brush", 1000, 500)
        compare(step.added, data.added)
        compare(step.points.length, data.length)
        verify(step.chunk === null)
    }

    // A smart stroke is halved at 4000 points and keeps growing, so no stroke sent reaches 4096.
    function test_thinningKeepsStrokesUnderTheLimit() {
        var stroke = drawn("smartErase", 9000)
        compare(stroke.chunks.length, 0)
        compare(stroke.longest, 4000)
        verify(stroke.rest.length < 4000)
        var halved = Overlays.thinned(drawn("smartBrush", 4000).rest)
        compare(halved.length, 2001)
    }

    function test_thinning_data() {
        return [
            { tag: "an odd last index is kept", points: [[0], [1], [2], [3]], kept: [[0], [2], [3]] },
            { tag: "an even last index is not doubled", points: [[0], [1], [2]], kept: [[0], [2]] },
        ]
    }

    function test_thinning(data) {
        compare(Overlays.thinned(data.points), data.kept)
    }

    function test_xy_data() {
        return [
            { tag: "fractions of the frame", x: 100, y: 75, dx: 0, dy: 0, point: [0.25, 0.25] },
            { tag: "relative to the shape on the mask page", x: 200, y: 150, dx: 0.1, dy: -0.2, point: [0.4, 0.7] },
            { tag: "clamped to the frame", x: -10, y: 400, dx: 0, dy: 0, point: [0, 1] },
        ]
    }

    function test_xy(data) {
        var point = Overlays.xy(data.x, data.y, 400, 300, data.dx, data.dy)
        fuzzyCompare(point[0], data.point[0], 1e-9)
        fuzzyCompare(point[1], data.point[1], 1e-9)
    }

    function test_handleRoles() {
        compare(Overlays.handleRoles("rect"), ["move", "size", "rotate"])
        compare(Overlays.handleRoles("linear"), ["move", "rotate"])
        compare(Overlays.handleRoles("pen"), ["move"])
        compare(Overlays.handleRoles(""), [])
    }

    function test_handlePositions_data() {
        return [
            { tag: "move on the centre", role: "move", angle: 0, x: 100, y: 80 },
            { tag: "size to the right at angle 0", role: "size", angle: 0, x: 150, y: 80 },
            { tag: "rotate above at angle 0", role: "rotate", angle: 0, x: 100, y: 6 },
            { tag: "size below at angle 90", role: "size", angle: 90, x: 100, y: 130 },
        ]
    }

    function test_handlePositions(data) {
        var at = Overlays.handlePosition(data.role, 100, 80, 50, data.angle)
        fuzzyCompare(at.x, data.x, 1e-9)
        fuzzyCompare(at.y, data.y, 1e-9)
    }

    function test_shapePatches_data() {
        var start = { centerX: 200, centerY: 150, pointerX: 200, pointerY: 150, size: 50, angle: 0 }
        return [
            { tag: "move by a tenth of the frame", role: "move", start: start, px: 240, py: 120, patch: { "mask:s:x": 10, "mask:s:y": -10 } },
            { tag: "move clamped to 200 %", role: "move", start: start, px: 5000, py: 150, patch: { "mask:s:x": 200, "mask:s:y": 0 } },
            { tag: "size grows with the distance", role: "size", start: { centerX: 200, centerY: 150, pointerX: 275, pointerY: 150, size: 50, angle: 0 },
              px: 305, py: 150, patch: { "mask:s:size": 70 } },
            { tag: "size stops at 1", role: "size", start: { centerX: 200, centerY: 150, pointerX: 275, pointerY: 150, size: 50, angle: 0 },
              px: 200, py: 150, patch: { "mask:s:size": 1 } },
            { tag: "-170° turned by -20° wraps to 170°", role: "rotate",
              start: { centerX: 0, centerY: 0, pointerX: 100 * Math.cos(0.3), pointerY: 100 * Math.sin(0.3), size: 50, angle: -170 },
              px: 100 * Math.cos(0.3 - 20 * Math.PI / 180), py: 100 * Math.sin(0.3 - 20 * Math.PI / 180), patch: { "mask:s:angle": 170 } },
        ]
    }

    function test_shapePatches(data) {
        var patch = Overlays.shapePatch(data.role, "mask:s:", data.start, data.px, data.py, 400, 300)
        compare(Object.keys(patch).sort(), Object.keys(data.patch).sort())
        for (var key in data.patch)
            fuzzyCompare(patch[key], data.patch[key], 1e-6)
    }

    function test_cutoutScale_data() {
        return [
            { tag: "an edge handle turns uniform off", handle: 5, dx: 20, dy: 7, uniform: true,
              patch: { cutoutScaleX: 1.4, cutoutUniform: false } },
            { tag: "the top edge scales the height", handle: 6, dx: 5, dy: -10, uniform: true,
              patch: { cutoutScaleY: 1.4, cutoutUniform: false } },
            { tag: "a uniform corner follows the horizontal motion", handle: 3, dx: 20, dy: -50, uniform: true,
              patch: { cutoutScaleX: 1.4, cutoutScaleY: 1.4 } },
            { tag: "a free corner scales each axis", handle: 0, dx: 10, dy: 10, uniform: false,
              patch: { cutoutScaleX: 0.8, cutoutScaleY: 0.6, cutoutUniform: false } },
            { tag: "clamped to 0.01", handle: 1, dx: -500, dy: 0, uniform: false,
              patch: { cutoutScaleX: 0.01, cutoutScaleY: 1, cutoutUniform: false } },
        ]
    }

    function test_cutoutScale(data) {
        var patch = Overlays.cutoutScalePatch(data.handle, 1, 1, data.dx, data.dy, 100, 50, data.uniform)
        compare(Object.keys(patch).sort(), Object.keys(data.patch).sort())
        for (var key in data.patch) {
            if (typeof data.patch[key] === "number")
                fuzzyCompare(patch[key], data.patch[key], 1e-9)
            else
                compare(patch[key], data.patch[key])
        }
    }

    function test_pointInRing_data() {
        var square = [[0.2, 0.2], [0.6, 0.2], [0.6, 0.6], [0.2, 0.6]]
        var notch = [[0, 0], [1, 0], [1, 1], [0.5, 0.3], [0, 1]]
        return [
            { tag: "inside", ring: square, x: 0.4, y: 0.4, inside: true },
            { tag: "outside", ring: square, x: 0.7, y: 0.4, inside: false },
            { tag: "in the notch of a concave ring", ring: notch, x: 0.5, y: 0.6, inside: false },
            { tag: "beside the notch", ring: notch, x: 0.2, y: 0.4, inside: true },
        ]
    }

    function test_pointInRing(data) {
        compare(Overlays.contains(data.ring, data.x, data.y), data.inside)
    }

    function box(x, y, w, h) {
        return [[x, y], [x + w, y], [x + w, y + h], [x, y + h]]
    }

    function target(id, kind, x, y, w, h) {
        return { id: id, kind: kind, bbox: [x, y, w, h], regions: { outline: [box(x, y, w, h)] }, selected: false }
    }

    function test_hitOrder_data() {
        var body = target("b", "bodies", 0.1, 0.1, 0.6, 0.8)
        var face = target("f", "faces", 0.3, 0.15, 0.2, 0.2)
        var big = target("f1", "faces", 0.2, 0.2, 0.4, 0.4)
        var small = target("f2", "faces", 0.3, 0.3, 0.2, 0.2)
        return [
            { tag: "a face inside a body wins", targets: [body, face], x: 0.4, y: 0.2, kind: "", hit: "f" },
            { tag: "the body around the face", targets: [body, face], x: 0.4, y: 0.6, kind: "", hit: "b" },
            { tag: "of two overlapping faces the smaller", targets: [big, small], x: 0.4, y: 0.4, kind: "", hit: "f2" },
            { tag: "only the kind asked for", targets: [body, face], x: 0.4, y: 0.2, kind: "bodies", hit: "b" },
            { tag: "nothing under the point", targets: [body, face], x: 0.9, y: 0.95, kind: "", hit: "" },
        ]
    }

    function test_hitOrder(data) {
        var hit = Overlays.hitAt(data.targets, data.x, data.y, data.kind)
        compare(hit ? hit.id : "", data.hit)
    }

    function test_outlineBounds() {
        compare(Overlays.outlineBounds(target("f", "faces", 0.25, 0.5, 0.25, 0.125)), { x: 0.25, y: 0.5, width: 0.25, height: 0.125 })
        compare(Overlays.outlineBounds({ regions: {} }), { x: 1, y: 1, width: 0, height: 0 })
    }

    // The box spans (0.2, 0.2) to (0.6, 0.6) of a 400 × 200 overlay: 160 × 80 pixels from (80, 40).
    function test_strokeSamples_data() {
        return [
            { tag: "slim keeps the press and sends the offset", tool: "slim", px: 176, py: 80, ox: 160, oy: 80,
              sample: { x: 0.5, y: 0.5, dx: 0.1, dy: 0 } },
            { tag: "stretch offsets on both axes", tool: "stretch", px: 120, py: 100, ox: 160, oy: 80,
              sample: { x: 0.5, y: 0.5, dx: -0.25, dy: 0.25 } },
            { tag: "smooth lays the pointer's position", tool: "smooth", px: 120, py: 100, ox: 160, oy: 80,
              sample: { x: 0.25, y: 0.75, dx: 0, dy: 0 } },
            { tag: "blemish as well", tool: "blemish", px: 80, py: 40, ox: 160, oy: 80,
              sample: { x: 0, y: 0, dx: 0, dy: 0 } },
        ]
    }

    function test_strokeSamples(data) {
        var sample = Overlays.strokeSample(data.tool, data.px, data.py, data.ox, data.oy, [0.2, 0.2, 0.4, 0.4], 400, 200)
        for (var key in data.sample)
            fuzzyCompare(sample[key], data.sample[key], 1e-9)
    }

    function test_toolKinds() {
        compare(Overlays.toolKind("slim"), "faces")
        compare(Overlays.toolKind("bodySlim"), "bodies")
        compare(Overlays.toolKind("scale"), "bodies")
        verify(Overlays.eraserTool("smartErase"))
        verify(!Overlays.eraserTool("brush"))
    }

    function test_codeMoves_data() {
        return [
            { tag: "3 px in all moves nothing", dx: 2, dy: 1, move: null },
            { tag: "4 px moves, in canvas pixels", dx: 3, dy: 1, position: "absolute",
              move: { position: "absolute", left: "16px", top: "22px" } },
            { tag: "anything else is relative", dx: -10, dy: 0, position: "static",
              move: { position: "relative", left: "-10px", top: "20px" } },
        ]
    }

    function test_codeMoves(data) {
        compare(Overlays.codeMove(10, 20, data.dx, data.dy, 0.5, 0.5, data.position), data.move)
    }

    function test_codeResize_data() {
        return [
            { tag: "the top-left square dragged left grows the width", corner: 0, dx: -10, dy: 0, size: { width: "120px", height: "50px" } },
            { tag: "the bottom-right square grows both ways", corner: 3, dx: 10, dy: 5, size: { width: "120px", height: "60px" } },
            { tag: "the top-right square dragged down shrinks the height", corner: 1, dx: 0, dy: 10, size: { width: "100px", height: "30px" } },
            { tag: "never below 1 px", corner: 2, dx: 500, dy: -500, size: { width: "1px", height: "1px" } },
        ]
    }

    function test_codeResize(data) {
        compare(Overlays.codeResize(data.corner, 100, 50, data.dx, data.dy, 0.5, 0.5), data.size)
    }

    function test_leadingNumber() {
        compare(Overlays.leadingNumber("12.5px", 0), 12.5)
        compare(Overlays.leadingNumber("auto", 7), 7)
        compare(Overlays.leadingNumber(undefined, 3), 3)
    }
}
