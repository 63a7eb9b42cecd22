.pragma library

// The drag ghost's size, hot spot and segments.

function dragKey(folderIds) {
    return folderIds && folderIds.length > 0 ? "tesk-folder" : "tesk-asset"
}

function grabOffsetX(moving, timeAnchor, timeScale) {
    return moving ? timeAnchor / 1000 * timeScale : 12
}

function grabOffsetY(moving, anchorPixelOffset, localGrabY) {
    return moving ? anchorPixelOffset + localGrabY : 12
}

function shownSegments(plan, moving, sourceSegments) {
    if (plan && plan.valid === true)
        return plan.segments || []
    return moving ? sourceSegments : []
}

function width(onTimeline, moving, segments, origin, timeScale) {
    if (!onTimeline && !moving)
        return 170
    var end = 0
    for (var i = 0; i < segments.length; ++i)
        end = Math.max(end, segments[i].start + segments[i].length - origin)
    return Math.max(4, end / 1000 * timeScale)
}

function height(onTimeline, moving, sourceSegments, pixelOffsets, trackHeight) {
    if (moving) {
        var bottom = 0
        for (var i = 0; i < sourceSegments.length; ++i) {
            var s = sourceSegments[i]
            bottom = Math.max(bottom, (pixelOffsets[s.id] || 0) + (s.height || trackHeight))
        }
        return Math.max(1, bottom)
    }
    return onTimeline ? trackHeight : 34
}

function segmentX(start, origin, timeScale) {
    return (start - origin) / 1000 * timeScale
}

function segmentWidth(length, timeScale) {
    return Math.max(2, length / 1000 * timeScale)
}

function sourcePart(sourceSegments, id) {
    for (var i = 0; i < sourceSegments.length; ++i) {
        if (sourceSegments[i].id === id)
            return sourceSegments[i]
    }
    return null
}
