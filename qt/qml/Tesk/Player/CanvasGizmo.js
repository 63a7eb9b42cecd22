.pragma library

// The geometry of the handles drawn over the player canvas: transform frames, the group frame,
// the deformation corners, the vertices of custom shapes, the pen and the tracking target.

function clamp(value, low, high) {
    return Math.max(low, Math.min(high, value))
}

// Degrees into [-180, 180).
function wrapDegrees(degrees) {
    return ((degrees + 180) % 360 + 360) % 360 - 180
}

// The pointer's angle about a centre, in degrees.
function angleAbout(centerX, centerY, x, y) {
    return Math.atan2(y - centerY, x - centerX) * 180 / Math.PI
}

// No layer grows past 8192 canvas pixels on either side, nor past ten times its size.
function maximumScale(baseWidth, baseHeight) {
    return Math.min(10, 8192 / Math.max(1, baseWidth), 8192 / Math.max(1, baseHeight))
}

// The absolute scale of a corner drag: the pointer's distance from the centre (dx, dy in canvas
// pixels), measured along the layer's own rotated axes, becomes half the scaled size. A uniform
// layer takes the larger of the two on both axes.
function absoluteScale(dx, dy, rotation, baseWidth, baseHeight, uniform) {
    var a = rotation * Math.PI / 180
    var top = maximumScale(baseWidth, baseHeight)
    var along = dx * Math.cos(a) + dy * Math.sin(a)
    var across = -dx * Math.sin(a) + dy * Math.cos(a)
    var sx = clamp(Math.abs(along) * 2 / Math.max(0.0001, baseWidth), 0.01, top)
    var sy = clamp(Math.abs(across) * 2 / Math.max(0.0001, baseHeight), 0.01, top)
    if (uniform === true) {
        var both = Math.max(sx, sy)
        return { scaleX: both, scaleY: both }
    }
    return { scaleX: sx, scaleY: sy }
}

// The rotation a rotate drag gives: the start rotation turned by the pointer's turn about the
// centre, wrapped.
function dragRotation(startRotation, startAngle, angle) {
    return wrapDegrees(startRotation + angle - startAngle)
}

// The group's uniform scale relative to the pointer's distance from the centre at the press.
function groupScale(distance, pressDistance) {
    return clamp(distance / Math.max(1, pressDistance), 0.01, 10)
}

// The group's turn since the press, not wrapped: the raw difference of pointer angles jumps by
// 360° where the pointer crosses the left of the centre, so each step is taken as the turn
// nearest to the previous one.
function groupAngle(previous, startAngle, angle) {
    var raw = angle - startAngle
    return raw + 360 * Math.round((previous - raw) / 360)
}

// Corner keys of the deformation handles, by handle index: four corners, then the top, right,
// bottom and left edges.
var deformCorners = [["TL"], ["TR"], ["BL"], ["BR"], ["TL", "TR"], ["TR", "BR"], ["BL", "BR"], ["TL", "BL"]]

function deformOffset(values, corner, axis) {
    var value = values ? values["deform" + corner + axis] : undefined
    return typeof value === "number" && isFinite(value) ? value : 0
}

// A corner's position inside the selection frame, in screen pixels.
function deformPoint(values, corner, width, height, factor, scaleX, scaleY) {
    return {
        x: (corner.charAt(1) === "R" ? width : 0) + deformOffset(values, corner, "X") * factor * scaleX,
        y: (corner.charAt(0) === "B" ? height : 0) + deformOffset(values, corner, "Y") * factor * scaleY
    }
}

// The keys a deformation drag sends: the handle's corners moved by the pointer's move (dx, dy in
// screen pixels along the frame's axes), in whole canvas pixels of the unscaled clip. The handles
// are mirrored with a mirrored clip, so there a move to the right moves the corners to the left.
function deformPatch(initial, handle, dx, dy, factor, scaleX, scaleY, mirror) {
    var along = mirror === true ? -dx : dx
    var patch = {}
    var corners = deformCorners[handle] || []
    for (var i = 0; i < corners.length; ++i) {
        var corner = corners[i]
        patch["deform" + corner + "X"] = Math.round(deformOffset(initial, corner, "X")
                                                    + along / Math.max(0.0001, factor * scaleX))
        patch["deform" + corner + "Y"] = Math.round(deformOffset(initial, corner, "Y")
                                                    + dy / Math.max(0.0001, factor * scaleY))
    }
    return patch
}

// A vertex of a custom shape (px, py in fractions of the shape box) in the layer: the shape box
// of sw × sh is centred inside the raster of rw × rh, which fills the layer.
function vertexPosition(px, py, rw, rh, sw, sh, layerWidth, layerHeight) {
    return {
        x: ((rw - sw) / 2 + px * sw) / Math.max(0.0001, rw) * layerWidth,
        y: ((rh - sh) / 2 + py * sh) / Math.max(0.0001, rh) * layerHeight
    }
}

// The inverse: a position in the layer back to fractions of the shape box.
function vertexPoint(x, y, rw, rh, sw, sh, layerWidth, layerHeight) {
    return {
        x: (x / Math.max(0.0001, layerWidth) * rw - (rw - sw) / 2) / Math.max(0.0001, sw),
        y: (y / Math.max(0.0001, layerHeight) * rh - (rh - sh) / 2) / Math.max(0.0001, sh)
    }
}

// A pen click closes the shape when the draft has three points or more and the click lies
// within 12 screen pixels of the first one.
function penCloses(draft, x, y, canvasWidth, canvasHeight) {
    if (!draft || draft.length < 3)
        return false
    var first = draft[0]
    return Math.hypot(x - first[0] * canvasWidth, y - first[1] * canvasHeight) < 12
}

function clampPoint(x, y, width, height) {
    return { x: clamp(x, 0, width), y: clamp(y, 0, height) }
}

// The tracking target spanned by two points of the canvas, in fractions of it; null when it is
// less than 1 % of the canvas in either direction.
function trackingRect(first, last, width, height) {
    var w = Math.abs(last.x - first.x) / Math.max(1, width)
    var h = Math.abs(last.y - first.y) / Math.max(1, height)
    if (w < 0.01 || h < 0.01)
        return null
    return { x: Math.min(first.x, last.x) / Math.max(1, width), y: Math.min(first.y, last.y) / Math.max(1, height),
             width: w, height: h }
}

// The stored tracking target, or the centre square when none is stored.
function trackingRegion(rect) {
    if (rect && rect.width > 0 && rect.height > 0)
        return rect
    return { x: 0.35, y: 0.35, width: 0.3, height: 0.3 }
}
