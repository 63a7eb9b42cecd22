.pragma library

// What each timeline clip item shows of itself: the visible part of the clip, the tiles its
// visual covers, its opacity, colour kind and label. Positions are content pixels.

var tileWidth = 96
var nearBand = 72

function visibleStart(contentX, itemX, itemWidth) {
    return Math.max(0, Math.min(itemWidth, contentX - itemX))
}

// The row lies within 72 px of the visible part of the view.
function nearViewport(rowTop, rowHeight, contentY, viewHeight) {
    return rowTop + rowHeight >= contentY - nearBand && rowTop <= contentY + viewHeight + nearBand
}

function visibleWidth(near, itemX, itemWidth, start, contentX, viewWidth) {
    if (!near)
        return 0
    return Math.max(0, Math.min(itemWidth, contentX + viewWidth - itemX) - start)
}

// The visual snaps to 96 px tiles with one spare tile on each side, so it moves only when
// the visible part crosses a tile boundary.
function tileX(start) {
    return Math.max(0, Math.floor(start / tileWidth) * tileWidth - tileWidth)
}

function tileSpan(start, width, itemWidth) {
    if (width === 0)
        return 0
    var x = tileX(start)
    return Math.max(0, Math.min(itemWidth, Math.ceil((start + width) / tileWidth) * tileWidth + tileWidth) - x)
}

// Hidden while the ghost shows a moved selection; dimmed when disabled.
function opacity(movingDrag, selected, enabled) {
    if (movingDrag && selected)
        return 0
    return enabled ? 1 : 0.35
}

function videoKind(clip) {
    if (clip.codeAnimation)
        return "codeAnimation"
    if (clip.filter)
        return "filter"
    if (clip.adjustment)
        return "adjustment"
    return "video"
}

// The label colour of a clip, else its kind's default colour, else none.
function labelColor(clipColors, defaultColors, id, kind) {
    return shownColor(clipColors ? clipColors[id] : undefined, defaultColors, kind)
}

// A clip's own label colour, else its kind's default colour, else none.
function shownColor(own, defaultColors, kind) {
    if (own)
        return own
    var fallback = defaultColors ? defaultColors[kind] : undefined
    return fallback ? fallback : ""
}

// `missingMark` is the mark of a clip whose media is gone, in the interface language: the
// caller's binding reads it through qsTr, so the label is built again when the language changes.
// The marks of the effects rendered into the media come in source form; `word` words each.
function videoLabel(prefix, clip, missingMark, word) {
    var marks = ""
    var effects = clip.effectMarks || []
    for (var i = 0; i < effects.length; ++i)
        marks += word ? word(effects[i]) : effects[i]
    return prefix + (clip.reversed ? "↶ " : "") + (clip.missing ? missingMark : "") + marks + (clip.name || "")
}

function musicLabel(prefix, clip, missingMark) {
    return prefix + (clip.missing ? missingMark : "♫ ") + (clip.name || "")
}

// Thumbnails come only for clips that have a file of their own to read.
function videoSource(clip, editing) {
    if (!editing || clip.adjustment || clip.codeAnimation || clip.virtualCompound || clip.missing)
        return ""
    return clip.source || ""
}

function sourceDuration(clip) {
    var timing = clip.timing || {}
    return timing.live ? timing.sourceOut : clip.sourceDuration
}

// A compound clip whose parts hold no video shows its sound over the whole strip.
function audioCompound(parts) {
    if (!parts || parts.length === 0)
        return false
    for (var i = 0; i < parts.length; ++i) {
        if (parts[i].video === true)
            return false
    }
    return true
}

// Where a dragged keyframe may land: inside the clip's source span.
function keyframeTarget(sourceTime, liveOffset, pixelsPerSecond, inPoint, length) {
    var target = sourceTime + Math.round(liveOffset / pixelsPerSecond * 1000)
    return Math.max(inPoint, Math.min(inPoint + length - 1, target))
}

// A keyframe diamond's box: 12 × 12 px centred on its time, in the thumbnail band above the
// waveform.
var keyframeSize = 12

function keyframeX(offset, pixelsPerSecond, liveOffset) {
    return offset / 1000 * pixelsPerSecond - keyframeSize / 2 + liveOffset
}

function keyframeY(itemHeight, hasAudio, waveformRatio) {
    var band = (itemHeight - 20) * (1 - (hasAudio ? waveformRatio : 0))
    return 18 + Math.max(12, band) / 2 - keyframeSize / 2
}

function keyframeShown(x, visibleStart, visibleWidth) {
    return x + keyframeSize > visibleStart && x < visibleStart + visibleWidth
}

// The fade lengths the visual draws: the clip's stored fades, "v:" or "a:" + id.
function fadesOf(fades, id, audio) {
    var entry = fades ? fades[(audio ? "a:" : "v:") + id] : undefined
    return entry ? entry : { fadeIn: 0, fadeOut: 0 }
}

// Whether the clip's background operation still runs.
function operationBusy(operations, id) {
    var operation = operations ? operations[id] : undefined
    return operation !== undefined && operation.busy === true
}
