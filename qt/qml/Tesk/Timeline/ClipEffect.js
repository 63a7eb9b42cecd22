.pragma library

// The range bar of the selected clip effect over its clip. Times are ms from the clip's start.

// One frame, rounded up: the least length of an effect's range.
function frameMs(frameRate) {
    return frameRate > 0 ? Math.ceil(1000 / frameRate) : 1
}

// The entry of `effects` for this clip with the selected id, else null.
function find(effects, clipId, selectedId) {
    if (!selectedId || !effects)
        return null
    for (var i = 0; i < effects.length; ++i) {
        if (effects[i].clipId === clipId && effects[i].id === selectedId)
            return effects[i]
    }
    return null
}

function shown(pageActive, effect) {
    return pageActive === true && effect !== null && effect.enabled !== false
}

function barY(height) {
    return Math.max(18, (height - 20) / 2)
}

function barWidth(liveStart, liveEnd, timeScale) {
    return Math.max(1, (liveEnd - liveStart) / 1000 * timeScale)
}

function gripWidth(width) {
    return Math.min(9, width / 2)
}

// The left grip moves the start between 0 and one frame before the end.
function draggedStart(first, last, delta, frame) {
    return Math.round(Math.max(0, Math.min(last - frame, first + delta)))
}

// The right grip moves the end between one frame after the start and the clip's end.
function draggedEnd(first, last, delta, frame, length) {
    return Math.round(Math.min(length, Math.max(first + frame, last + delta)))
}

// A point of the bar's coordinates on the bar or within 3 px beside it.
function nearBar(x, y, width, height) {
    return x >= -3 && x <= width + 3 && y >= 0 && y <= height
}
