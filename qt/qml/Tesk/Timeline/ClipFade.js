.pragma library

// The fade grips of a clip's sound band: where they sit and how far a drag takes a fade.
// Times are milliseconds, positions pixels inside the whole clip.

var gripInset = 12
var gripGap = 12
var minimumGapPx = 20

// The time of 20 px: the least room between the end of the fade-in and the start of the
// fade-out, at least 1 ms and at most the clip's length less 1 ms.
function gapMs(clipLength, pixelsPerSecond) {
    return Math.min(Math.max(1, clipLength - 1), Math.ceil(minimumGapPx * 1000 / Math.max(0.001, pixelsPerSecond)))
}

function rawLeft(fadeIn, clipLength, totalWidth) {
    return fadeIn / Math.max(1, clipLength) * totalWidth
}

function rawRight(fadeOut, clipLength, totalWidth) {
    return totalWidth - fadeOut / Math.max(1, clipLength) * totalWidth
}

// The grips stay 12 px inside the clip and 12 px apart, also for fades of no length or fades
// that meet; the slopes are drawn at the true places.
function leftPoint(left, right, totalWidth) {
    return Math.max(gripInset, Math.min(totalWidth - 2 * gripInset, left, right - gripGap))
}

function rightPoint(right, left, totalWidth) {
    return Math.min(totalWidth - gripInset, Math.max(right, left + gripGap))
}

function canAdjust(state, totalWidth, height, clipLength) {
    return !state.locked && !state.busy && !state.recording && state.toolMode === "select" && totalWidth >= 40
        && height >= 9 && clipLength > 1
}

// A grip shows while it is held or while its point lies on the visible part of the clip.
function gripShown(adjustable, pressed, point, offsetPixels, width) {
    return adjustable && (pressed || (point >= offsetPixels && point <= offsetPixels + width))
}

// The travel of a grip in ms: the pointer's travel plus the scroll of the clip under it.
function dragDelta(pointerX, pressX, offsetPixels, pressOffsetPixels, pixelsPerSecond) {
    return (pointerX - pressX + offsetPixels - pressOffsetPixels) / pixelsPerSecond * 1000
}

// Until a grip has moved, less than half a pixel of travel is no movement.
function moves(moved, delta, pixelsPerSecond) {
    return moved || Math.abs(delta) * pixelsPerSecond / 1000 >= 0.5
}

// Both fades while the fade-in (`fadeInGrip`) or the fade-out grip is dragged by `delta` from
// `start`: the other fade shrinks to leave room, the dragged one stops where the two fades and
// the gap fill the clip.
function dragged(fadeInGrip, stored, start, delta, clipLength, gap) {
    var room = Math.max(0, clipLength - gap)
    var other = Math.min(fadeInGrip ? stored.fadeOut : stored.fadeIn, room)
    var value = Math.max(0, Math.min(clipLength - other - gap, Math.round(fadeInGrip ? start + delta : start - delta)))
    return fadeInGrip ? { fadeIn: value, fadeOut: other } : { fadeIn: other, fadeOut: value }
}

// The grip's tooltip number: seconds with two decimals.
function seconds(ms) {
    return (ms / 1000).toFixed(2)
}
