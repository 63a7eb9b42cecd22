.pragma library

// The rules of the matte editor, the beauty overlay and the code-animation overlay: brush
// strokes in chunks, mask shape handles and patches, the cut-out box, hit tests of faces and
// bodies, beauty stroke samples and the moves and sizes of code-animation elements.

function clamp(value, low, high) {
    return Math.max(low, Math.min(high, value))
}

function number(value, fallback) {
    return typeof value === "number" && isFinite(value) ? value : fallback
}

// ---- Matte strokes ----

var chunkPoints = 192
var thinningPoints = 4000
var minimumSpacing = 1.5

function smartTool(tool) {
    return tool === "smartBrush" || tool === "smartErase"
}

function eraserTool(tool) {
    return String(tool).toLowerCase().indexOf("erase") >= 0
}

// A stroke point [x, y] in fractions of the frame, clamped to it; on the mask page relative to
// the shape's position (dx, dy).
function xy(x, y, width, height, dx, dy) {
    return [clamp(x / Math.max(1, width) - dx, 0, 1), clamp(y / Math.max(1, height) - dy, 0, 1)]
}

// Every point at an even index and the last one.
function thinned(points) {
    var kept = []
    for (var i = 0; i < points.length; i += 2)
        kept.push(points[i])
    if ((points.length - 1) % 2 !== 0)
        kept.push(points[points.length - 1])
    return kept
}

// One pointer move of a stroke: `chunk` is the part to send first (null when none), `points` the
// stroke kept after the move. A chunk of 192 points goes out before the next point and the next
// chunk starts with its last point; a smart stroke is never chunked, since it is sent whole at
// release. Points closer than 1.5 screen pixels to the last one add nothing, and a stroke of
// 4000 points is halved before it grows.
function strokeMove(points, point, tool, width, height) {
    var kept = points
    var chunk = null
    if (!smartTool(tool) && kept.length >= chunkPoints) {
        chunk = kept
        kept = [kept[kept.length - 1]]
    }
    if (kept.length > 0) {
        var last = kept[kept.length - 1]
        if (Math.hypot((point[0] - last[0]) * width, (point[1] - last[1]) * height) < minimumSpacing)
            return { chunk: chunk, points: kept, added: false }
    }
    if (kept.length >= thinningPoints)
        kept = thinned(kept)
    else
        kept = kept.slice()
    kept.push(point)
    return { chunk: chunk, points: kept, added: true }
}

// ---- Mask shape handles ----

// The roles of a shape's handles: only "move" for drawn shapes, no "size" for a linear one.
function handleRoles(type) {
    if (!type)
        return []
    if (type === "cutout" || type === "pen" || type === "text")
        return ["move"]
    if (type === "linear")
        return ["move", "rotate"]
    return ["move", "size", "rotate"]
}

// A handle's centre: `extent` from the shape's centre along its angle for "size", 24 px further
// and turned back by 90° for "rotate", so at angle 0 the size handle lies to the right and the
// rotate handle above.
function handlePosition(role, centerX, centerY, extent, angle) {
    var distance = role === "size" ? extent : role === "rotate" ? extent + 24 : 0
    var phi = (angle - (role === "rotate" ? 90 : 0)) * Math.PI / 180
    return { x: centerX + distance * Math.cos(phi), y: centerY + distance * Math.sin(phi) }
}

// The patch of a handle drag. `start` holds the press's centre, pointer, size and angle; (px, py)
// is the pointer now; width and height the editor's size.
function shapePatch(role, prefix, start, px, py, width, height) {
    var patch = {}
    if (role === "move") {
        patch[prefix + "x"] = clamp((start.centerX + px - start.pointerX - width / 2) * 100 / Math.max(1, width), -200, 200)
        patch[prefix + "y"] = clamp((start.centerY + py - start.pointerY - height / 2) * 100 / Math.max(1, height), -200,
                                    200)
    } else if (role === "size") {
        var dimension = Math.max(1, Math.min(width, height))
        var now = Math.hypot(px - start.centerX, py - start.centerY)
        var then = Math.hypot(start.pointerX - start.centerX, start.pointerY - start.centerY)
        patch[prefix + "size"] = clamp(start.size + (now - then) * 200 / dimension, 1, 400)
    } else if (role === "rotate") {
        var delta = Math.atan2(py - start.centerY, px - start.centerX) - Math.atan2(start.pointerY - start.centerY,
                                                                                      start.pointerX - start.centerX)
        patch[prefix + "angle"] = rotatedAngle(start.angle, delta * 180 / Math.PI)
    }
    return patch
}

// The start angle turned by `delta` degrees, in [-180, 180).
function rotatedAngle(angle, delta) {
    return (((angle + delta + 540) % 360) + 360) % 360 - 180
}

// ---- Cut-out box ----

// Directions of the eight scale handles: the corners top-left, top-right, bottom-left,
// bottom-right, then the middles of the left, right, top and bottom edges.
var cutoutHandles = [[-1, -1], [1, -1], [-1, 1], [1, 1], [-1, 0], [1, 0], [0, -1], [0, 1]]

// The scale patch of a cut-out handle drag: (dx, dy) the pointer's move, (boxWidth, boxHeight)
// the object's unscaled size on screen. A corner of a uniform object scales both axes by the
// horizontal motion; an edge makes the object non-uniform.
function cutoutScalePatch(handle, startX, startY, dx, dy, boxWidth, boxHeight, uniform) {
    var direction = cutoutHandles[handle]
    var hx = direction[0]
    var hy = direction[1]
    var patch = {}
    if (hx !== 0)
        patch.cutoutScaleX = clamp(startX + dx * hx * 2 / Math.max(1, boxWidth), 0.01, 10)
    if (hy !== 0)
        patch.cutoutScaleY = clamp(startY + dy * hy * 2 / Math.max(1, boxHeight), 0.01, 10)
    if (hx !== 0 && hy !== 0 && uniform)
        patch.cutoutScaleY = patch.cutoutScaleX
    else
        patch.cutoutUniform = false
    return patch
}

function cutoutMovePatch(startX, startY, dx, dy, width, height) {
    return { cutoutX: clamp(startX + dx * 100 / Math.max(1, width), -200, 200),
             cutoutY: clamp(startY + dy * 100 / Math.max(1, height), -200, 200) }
}

// ---- Beauty targets ----

// The even-odd test of (x, y) against a ring of [x, y] points.
function contains(ring, x, y) {
    var inside = false
    if (!ring)
        return false
    for (var i = 0, j = ring.length - 1; i < ring.length; j = i++) {
        var xi = ring[i][0]
        var yi = ring[i][1]
        var xj = ring[j][0]
        var yj = ring[j][1]
        if ((yi > y) !== (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
            inside = !inside
    }
    return inside
}

function boxArea(target) {
    var b = target.bbox || [0, 0, 0, 0]
    return b[2] * b[3]
}

// The target under (px, py) in fractions of the picture: of `kind`, or any when empty; faces
// before bodies, then the smaller box; null when none.
function hitAt(targets, px, py, kind) {
    var candidates = []
    for (var i = 0; i < (targets || []).length; ++i) {
        var target = targets[i]
        if (kind && target.kind !== kind)
            continue
        var rings = (target.regions || {}).outline || []
        for (var r = 0; r < rings.length; ++r) {
            if (contains(rings[r], px, py)) {
                candidates.push(target)
                break
            }
        }
    }
    candidates.sort(function(a, b) {
        var faceA = a.kind === "faces" ? 0 : 1
        var faceB = b.kind === "faces" ? 0 : 1
        if (faceA !== faceB)
            return faceA - faceB
        return boxArea(a) - boxArea(b)
    })
    return candidates.length > 0 ? candidates[0] : null
}

// The smallest box around the outline rings, in fractions; empty at (1, 1) without points.
function outlineBounds(target) {
    var left = 1
    var top = 1
    var right = 0
    var bottom = 0
    var rings = ((target && target.regions) || {}).outline || []
    for (var r = 0; r < rings.length; ++r) {
        for (var i = 0; i < rings[r].length; ++i) {
            left = Math.min(left, rings[r][i][0])
            top = Math.min(top, rings[r][i][1])
            right = Math.max(right, rings[r][i][0])
            bottom = Math.max(bottom, rings[r][i][1])
        }
    }
    return { x: left, y: top, width: Math.max(0, right - left), height: Math.max(0, bottom - top) }
}

function bodyTool(tool) {
    return tool === "stretch" || tool === "bodySlim" || tool === "scale"
}

function toolKind(tool) {
    return bodyTool(tool) ? "bodies" : "faces"
}

function paintingTool(tool) {
    return tool === "smooth" || tool === "blemish"
}

// A stroke sample relative to the target's box: painting tools lay the pointer's position with
// no offset, drag tools keep the press position and send the pointer's offset from it.
function strokeSample(tool, pointerX, pointerY, originX, originY, bbox, width, height) {
    var painting = paintingTool(tool)
    var w = Math.max(1, width)
    var h = Math.max(1, height)
    var bw = Math.max(0.000001, bbox[2])
    var bh = Math.max(0.000001, bbox[3])
    return {
        x: ((painting ? pointerX : originX) / w - bbox[0]) / bw,
        y: ((painting ? pointerY : originY) / h - bbox[1]) / bh,
        dx: painting ? 0 : (pointerX - originX) / (w * bw),
        dy: painting ? 0 : (pointerY - originY) / (h * bh)
    }
}

// ---- Code-animation elements ----

// The number a style value starts with ("12px" is 12); the fallback when there is none.
function leadingNumber(value, fallback) {
    var parsed = parseFloat(value)
    return isFinite(parsed) ? parsed : fallback
}

// A move of the picked element: nothing below 4 px of pointer travel (|dx| + |dy|), else its new
// position; (sx, sy) are screen pixels per canvas pixel.
function codeMove(startLeft, startTop, dx, dy, sx, sy, position) {
    if (Math.abs(dx) + Math.abs(dy) < 4)
        return null
    return { position: position === "absolute" ? "absolute" : "relative",
             left: (startLeft + dx / Math.max(0.0001, sx)) + "px",
             top: (startTop + dy / Math.max(0.0001, sy)) + "px" }
}

// A resize by corner (0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right): the left-hand
// squares grow the width when dragged left, the top ones the height when dragged up.
function codeResize(corner, startWidth, startHeight, dx, dy, sx, sy) {
    var w = dx / Math.max(0.0001, sx) * (corner === 0 || corner === 2 ? -1 : 1)
    var h = dy / Math.max(0.0001, sy) * (corner === 0 || corner === 1 ? -1 : 1)
    return { width: Math.max(1, startWidth + w) + "px", height: Math.max(1, startHeight + h) + "px" }
}
