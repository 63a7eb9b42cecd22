.pragma library
.import "ColorMath.js" as ColorMath

// Colour wheels: a point of the wheel is a hue and a saturation; the grade takes the colour's
// offset from its own grey, so the centre is no change.
function wheelOffset(mx, my, width, height) {
    var x = (mx - width / 2) / (width / 2)
    var y = (my - height / 2) / (height / 2)
    var rho = Math.min(1, Math.sqrt(x * x + y * y))
    var hue = (Math.atan2(y, x) / (2 * Math.PI) + 1) % 1
    var c = ColorMath.rgbOfHsv(hue, rho, 1)
    var m = (c[0] + c[1] + c[2]) / 3
    return [c[0] - m, c[1] - m, c[2] - m]
}

// The top-left corner of the 8 px marker of wheel values [r, g, b].
function wheelMarker(values, width, height) {
    var r = Number(values[0]) || 0
    var g = Number(values[1]) || 0
    var b = Number(values[2]) || 0
    return { x: width / 2 + (r - g) * 0.25 * width - 4, y: height / 2 + (b - (r + g) / 2) * 0.25 * height - 4 }
}

var maximumPoints = 64
var minimumGap = 0.005

function clamp(v, low, high) {
    return Math.min(Math.max(v, low), high)
}

function copy(points) {
    return points.map(function(point) { return [Number(point[0]), Number(point[1])] })
}

// The curve with [x, y] inserted in order, or null when it is full, when x lies beyond the
// last point or when it comes closer than the gap to a neighbour.
function addPoint(points, x, y) {
    if (points.length >= maximumPoints)
        return null
    var at = -1
    for (var i = 1; i < points.length; ++i) {
        if (points[i][0] >= x) {
            at = i
            break
        }
    }
    if (at < 0 || Math.abs(x - points[at - 1][0]) < minimumGap || Math.abs(points[at][0] - x) < minimumGap)
        return null
    var next = copy(points)
    next.splice(at, 0, [x, y])
    return next
}

// The curve with point `index` moved to (x, y): the ends keep their x, the others stay between
// their neighbours.
function movePoint(points, index, x, y) {
    var next = copy(points)
    var last = next.length - 1
    var px = index === 0 ? 0 : index === last ? 1
           : clamp(x, next[index - 1][0] + minimumGap, next[index + 1][0] - minimumGap)
    next[index] = [px, clamp(y, 0, 1)]
    return next
}

// The curve without point `index`, or null for an end point.
function removePoint(points, index) {
    if (index <= 0 || index >= points.length - 1)
        return null
    var next = copy(points)
    next.splice(index, 1)
    return next
}

// The index of the point nearest to (mx, my) within `reach` pixels of a plot of that size, or -1.
function nearestPoint(points, mx, my, width, height, reach) {
    var best = -1
    var bestDistance = reach
    for (var i = 0; i < points.length; ++i) {
        var dx = points[i][0] * width - mx
        var dy = (1 - points[i][1]) * height - my
        var distance = Math.sqrt(dx * dx + dy * dy)
        if (distance <= bestDistance) {
            best = i
            bestDistance = distance
        }
    }
    return best
}
