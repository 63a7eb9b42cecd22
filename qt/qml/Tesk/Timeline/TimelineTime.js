.pragma library

// The timeline's instruments of time: ruler steps and ticks, marker frames, the playhead's
// place and scrolling, the preview axis time, the pointer tests near the playhead, the
// marquee and the transition seams. Times are ms, positions px.

var majorSteps = [0.1, 0.2, 0.5, 1, 2, 5, 10, 20, 30, 60, 120, 300, 600, 1800, 3600]
var labelPixels = 85
var trimZone = 7
var playheadReach = 22
var fadeGrip = 4

// Seconds between labelled ticks: the first step that leaves 85 px between labels, else
// whole hours.
function majorStep(timeScale) {
    var target = labelPixels / Math.max(0.000001, timeScale)
    for (var i = 0; i < majorSteps.length; ++i) {
        if (majorSteps[i] >= target)
            return majorSteps[i]
    }
    return 3600 * Math.ceil(target / 3600)
}

// The ticks over the visible ruler, five intervals per labelled step: { spacing, first, count }.
function ticks(timeScale, contentX, rulerWidth) {
    var spacing = majorStep(timeScale) * timeScale / 5
    return {
        spacing: spacing,
        first: Math.max(0, Math.floor(contentX / spacing)),
        count: rulerWidth > 0 ? Math.ceil(rulerWidth / spacing) + 2 : 0
    }
}

// A dragged marker's time, snapped to whole frames and kept on the timeline.
function markerTime(initial, dx, pixelsPerSecond, frameRate, limit) {
    var dragged = initial + dx / pixelsPerSecond * 1000
    var frames = Math.round(dragged * frameRate / 1000)
    return Math.max(0, Math.min(limit, frames * 1000 / frameRate))
}

// The playhead line's canvas x; it stays 2 px inside the end of the content.
function playheadX(trackOffset, position, extent, contentWidth, contentX) {
    return trackOffset + Math.min(contentWidth - 2, position / extent * contentWidth) - contentX
}

// One 16 ms scrolling step while the playhead is dragged past an edge; 0 inside the view.
function edgeScrollStep(x, viewWidth) {
    if (x <= 0)
        return -Math.min(40, 5 + -x * 0.15)
    if (x >= viewWidth)
        return Math.min(40, 5 + (x - viewWidth) * 0.15)
    return 0
}

// The content time under a canvas x, by the extent, at least 0 and whole.
function pointerTime(x, trackOffset, contentX, contentWidth, extent) {
    return Math.max(0, Math.round((x - trackOffset + contentX) / Math.max(1, contentWidth) * extent))
}

// Room kept after the end of the timeline when paging reaches it, so the playhead stays in view.
var followEndMargin = 40

// Pages the view during playback: the new contentX when the playhead has just crossed the
// right edge, else null. A page never scrolls past the end of the timeline (`endX`), so the
// clips stay in view when playback reaches it.
function followScroll(x, lastX, contentX, viewWidth, contentWidth, endX) {
    var edge = contentX + viewWidth
    if (x >= edge && lastX < edge)
        return Math.max(0, Math.min(x, contentWidth - viewWidth, endX + followEndMargin - viewWidth))
    return null
}

// The fade grips' places within a clip of `width` px.
function fadeGrips(width, fadeInPx, fadeOutPx) {
    var rightRaw = width - fadeOutPx
    var left = Math.max(12, Math.min(width - 24, fadeInPx, rightRaw - 12))
    var right = Math.min(width - 12, Math.max(rightRaw, left + 12))
    return { left: left, right: right }
}

// Whether content point (x, y) lies on a clip's 7 px trim zone or on a fade grip.
// `clip`: { start, end (px), top, height (row), audio, hasAudio, waveformRatio, fadeIn, fadeOut (px),
// locked }; `state`: { playing, recording }.
function onClipHandle(x, y, clip, state) {
    if (clip.locked || y < clip.top || y >= clip.top + clip.height)
        return false
    if (x < clip.start || x > clip.end)
        return false
    if (!state.playing && (x <= Math.min(clip.end, clip.start + trimZone) || x >= Math.max(clip.start, clip.end - trimZone)))
        return true
    var width = clip.end - clip.start
    if ((!clip.audio && !clip.hasAudio) || width < 40 || state.recording)
        return false
    var band = (clip.height - 20) * clip.waveformRatio
    var bandTop = clip.top + clip.height - 2 - band
    if (band < 9 || y < bandTop || y > bandTop + 9)
        return false
    var grips = fadeGrips(width, clip.fadeIn, clip.fadeOut)
    return Math.abs(x - (clip.start + grips.left)) <= fadeGrip || Math.abs(x - (clip.start + grips.right)) <= fadeGrip
}

// Whether a pointer over the ruler is on a marker diamond.
function overMarker(px, py, markerXs) {
    if (py < 9)
        return false
    for (var i = 0; i < markerXs.length; ++i) {
        if (Math.abs(px - markerXs[i]) <= 9)
            return true
    }
    return false
}

// The marquee's rectangle and its time range, rounded outwards to whole ms.
function marqueeBounds(start, end, pixelsPerSecond) {
    var left = Math.min(start.x, end.x)
    var right = Math.max(start.x, end.x)
    var top = Math.min(start.y, end.y)
    var bottom = Math.max(start.y, end.y)
    return {
        left: left, right: right, top: top, bottom: bottom,
        first: Math.floor(left / pixelsPerSecond * 1000),
        last: Math.ceil(right / pixelsPerSecond * 1000)
    }
}

// The rows captured at press time that the rectangle touches.
function marqueeRows(geometry, top, bottom) {
    return geometry.filter(function(row) { return row.y <= bottom && row.bottom >= top })
}

// A press turns into a marquee after 5 px, measured as |dx| + |dy|.
function marqueeStarted(start, point) {
    return Math.abs(point.x - start.x) + Math.abs(point.y - start.y) >= 5
}

// The length a seam shows: its edge drag, else the inspector's drag of this seam, else its own.
function seamShownLength(dragLength, inspectorMs, inspectorOwnsSeam, duration) {
    if (dragLength !== 0)
        return dragLength
    if (inspectorOwnsSeam && inspectorMs !== 0)
        return inspectorMs
    return duration
}

// A seam edge dragged by dx px; both edges move, so the length changes twice as much.
function seamDragLength(initial, dx, side, pixelsPerSecond, maximum) {
    return Math.max(2, Math.min(maximum, initial + dx * side * 2000 / pixelsPerSecond))
}

function seamWidth(length, pixelsPerSecond) {
    return Math.max(14, length / 1000 * pixelsPerSecond)
}
