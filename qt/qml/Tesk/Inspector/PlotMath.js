.pragma library

// A straight stroke from (x1, y1) to (x2, y2) drawn as a thin item turned about its left end:
// where that end sits, how long it is and its angle in degrees.
function segment(x1, y1, x2, y2) {
    var dx = x2 - x1
    var dy = y2 - y1
    return { x: x1, y: y1, length: Math.sqrt(dx * dx + dy * dy), angle: Math.atan2(dy, dx) * 180 / Math.PI }
}
