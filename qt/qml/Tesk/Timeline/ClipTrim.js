.pragma library

// The two trim edges of a clip: their width, the edge time under the pointer and the scroll
// near the view's edges. Positions are pixels, times milliseconds.

var edgeMaxWidth = 7
var scrollMargin = 24
var scrollStepPx = 20

// At most 7 px, and a third of a narrow clip so that its middle stays for the drag.
function edgeWidth(clipWidth) {
    return Math.max(0, Math.min(edgeMaxWidth, clipWidth / 3))
}

// The edge's new time: where it was at the press, moved by the pointer's travel in the view's
// content, so that a scroll since the press counts as travel.
function edgeTime(originalEdge, contentX, pressContentX, pixelsPerSecond) {
    return Math.round(originalEdge + (contentX - pressContentX) / pixelsPerSecond * 1000)
}

// How far the view scrolls on one tick while the pointer is near or beyond one of its edges.
function scrollStep(x, viewWidth) {
    if (x < scrollMargin)
        return -scrollStepPx
    if (x > viewWidth - scrollMargin)
        return scrollStepPx
    return 0
}

function scrolledX(contentX, dx, contentWidth, viewWidth) {
    return Math.max(0, Math.min(Math.max(0, contentWidth - viewWidth), contentX + dx))
}

// The plan's edge, in the form `trimClip` takes, or null when nothing may be committed.
function commitOf(plan) {
    if (!plan || plan.valid !== true)
        return null
    return { id: plan.id, audio: plan.audio === true, left: plan.left === true, edge: plan.edge }
}
