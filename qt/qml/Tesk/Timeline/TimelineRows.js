.pragma library

// The rows of the timeline: their order, heights and places in the view's content, the lane
// codes that name a row or a place between rows, and the hit tests over them. A row entry is
// a map with `audio`, `lane` (−100 − n for text lane n), `text`, `type`, `occupied`, `state`.

var noLane = -1000
var insertBase = 200
var textBase = -100
var trackGap = 3
var magnetPixels = 14

function videoHeight(scale) {
    return Math.max(44, 60 * scale)
}

function compactHeight(scale) {
    return Math.max(26, 34 * scale)
}

// The lanes of adjustment and filter rows, which are drawn low.
function compactLanes(rows) {
    var lanes = []
    for (var i = 0; i < rows.length; ++i) {
        if (rows[i].type === "adjustment" || rows[i].type === "filter")
            lanes.push(rows[i].lane)
    }
    return lanes
}

function rowHeight(audio, lane, mainRow, lanes, scale) {
    var text = lane <= textBase
    var own = text ? textBase - lane : lane
    var kind = mainRow ? mainRow.kind : undefined
    var fits = text ? kind === "text" : audio ? kind === "audio" : (kind !== undefined && kind !== "text" && kind !== "audio")
    if (fits && mainRow.lane === own)
        return videoHeight(scale) * 1.4
    if (text || (!audio && lanes.indexOf(lane) >= 0))
        return compactHeight(scale)
    return videoHeight(scale)
}

function rowKey(audio, lane) {
    return (audio ? "a:" : "v:") + lane
}

// Leading and trailing unoccupied entries removed.
function occupiedRange(layout) {
    var list = layout || []
    var first = 0
    var last = list.length - 1
    while (first <= last && list[first].occupied === false)
        ++first
    while (last >= first && list[last].occupied === false)
        --last
    return list.slice(first, last + 1)
}

// `heights[i]` of each row → { keys: row key → running y, prefix: y before each row and after the last }.
function rowMetrics(rows, heights) {
    var keys = {}
    var prefix = [0]
    var y = 0
    for (var i = 0; i < rows.length; ++i) {
        keys[rowKey(rows[i].audio === true, rows[i].lane)] = y
        y += heights[i] + trackGap
        prefix.push(y)
    }
    return { keys: keys, prefix: prefix }
}

function rowPrefix(prefix, index) {
    var i = clampIndex(index, prefix.length - 1)
    return prefix[i] !== undefined ? prefix[i] : 0
}

function clampIndex(index, count) {
    return Math.max(0, Math.min(count, index))
}

// The stack is centred when it fits and starts one padding row below the content top otherwise.
function rowsBase(padding, viewHeight, stacked, count) {
    return Math.max(padding, (viewHeight - (count > 0 ? stacked - trackGap : 0)) / 2)
}

function contentHeight(viewHeight, base, stacked, count, padding) {
    if (count === 0)
        return viewHeight
    return Math.max(viewHeight, base + stacked - trackGap + padding)
}

// `localY` is a content y; `base` the rows' base, `prefix` and `heights` as from rowMetrics.
function dropRowAt(localY, base, prefix, heights) {
    if (localY < base)
        return { row: 0, insertion: true }
    for (var i = 0; i < heights.length; ++i) {
        var top = base + prefix[i]
        if (localY < top + heights[i])
            return { row: i, insertion: localY < top }
        if (localY < top + heights[i] + trackGap)
            return { row: i + 1, insertion: true }
    }
    return { row: heights.length, insertion: true }
}

// The kind a drag source wants: { known, audio }.
function wantedKind(source, audioHint, assets) {
    if (!source)
        return audioHint === undefined || audioHint === null ? { known: false, audio: false } : { known: true, audio: audioHint === true }
    if (source.moving || source.mediaLibrary)
        return { known: true, audio: source.audioSource === true }
    var indices = source.assetIndices
    if (indices && indices.length > 0 && assets && assets[indices[0]])
        return { known: true, audio: assets[indices[0]].audioOnly === true }
    return { known: false, audio: false }
}

function textRowCount(rows) {
    var count = 0
    for (var i = 0; i < rows.length; ++i) {
        if (rows[i].text === true)
            ++count
    }
    return count
}

function laneAt(localY, base, rows, prefix, heights, kind, trackCount) {
    if (rows.length === 0)
        return 0
    if (localY < base)
        return insertBase
    var texts = textRowCount(rows)
    for (var i = 0; i < rows.length; ++i) {
        var top = base + prefix[i]
        if (localY < top)
            break
        if (localY < top + heights[i]) {
            if (rows[i].text === true)
                return noLane
            return !kind.known || kind.audio === (rows[i].audio === true) ? rows[i].lane : noLane
        }
        if (localY < top + heights[i] + trackGap)
            return insertBase + Math.max(0, i + 1 - texts)
    }
    return insertBase + trackCount
}

function textLaneAt(localY, base, rows, prefix, heights) {
    for (var i = 0; i < rows.length; ++i) {
        var top = base + prefix[i]
        if (rows[i].text === true && localY >= top && localY < top + heights[i])
            return rows[i].textLane !== undefined ? rows[i].textLane : textBase - rows[i].lane
    }
    return -1
}

function rowIndex(rows, audio, lane) {
    for (var i = 0; i < rows.length; ++i) {
        if ((rows[i].audio === true) === (audio === true) && rows[i].lane === lane)
            return i
    }
    return -1
}

// True when `time` lies within `threshold` of an edit point of a main-lane clip. `clips` are
// the video clips, `skip` tells whether a clip is left out (the selection being moved).
function nearMainEdit(time, threshold, clips, mainLane, skip) {
    for (var i = 0; i < clips.length; ++i) {
        var c = clips[i]
        if (c.lane !== mainLane || (skip && skip(c, i)))
            continue
        if (Math.abs(time - c.start) <= threshold || Math.abs(time - (c.start + c.length)) <= threshold)
            return true
    }
    return false
}

function magnetThreshold(pixelsPerSecond) {
    return magnetPixels / pixelsPerSecond * 1000
}

// A drop segment's content y offset within a row layout (the drop preview's, or the rows),
// counted from the rows' base; null when no row of that kind and lane exists.
function layoutOffset(layout, audio, lane, heightOf) {
    var rows = occupiedRange(layout)
    var found = -1
    for (var i = 0; i < rows.length; ++i) {
        if ((rows[i].audio === true) === (audio === true) && rows[i].lane === lane)
            found = i
    }
    if (found < 0)
        return null
    var y = 0
    for (var j = 0; j < found; ++j)
        y += heightOf(rows[j]) + trackGap
    return y
}

// Content y of a preview row index: negative indices stack above the first row, indices past
// the last below the stack, one ordinary row each.
function previewRowY(index, base, prefix, count, rowStep) {
    if (index < 0)
        return base + index * rowStep
    if (index >= count)
        return base + prefix[count] + (index - count) * rowStep
    return base + prefix[index]
}

function stateOf(states, audio, lane) {
    var map = states || {}
    var key = lane <= textBase ? "t:" + (textBase - lane) : rowKey(audio, lane)
    var entry = map[key]
    return entry !== undefined && entry !== null ? entry : { locked: false, visible: true, audible: true }
}

function clipEnabled(states, id) {
    return !states || states["clip:" + id] !== false
}

// ("a" for audio, else "v") + id → displaced entry.
function displacedMap(list) {
    var map = {}
    var entries = list || []
    for (var i = 0; i < entries.length; ++i)
        map[(entries[i].audio ? "a" : "v") + entries[i].id] = entries[i]
    return map
}

// Clip id → {start[, length]} of the video clips a drag or a trim shows away from their place.
function shownPlaces(displaced, trimPreview, audio) {
    var places = {}
    var entries = displaced || []
    for (var i = 0; i < entries.length; ++i) {
        if ((entries[i].audio === true) === audio)
            places[entries[i].id] = { start: entries[i].start }
    }
    if (trimPreview && trimPreview.valid === true && (trimPreview.audio === true) === audio)
        places[trimPreview.id] = { start: trimPreview.start, length: trimPreview.length }
    return places
}

function displayClip(clip, audio, displaced, trimPreview) {
    var shown = clip
    var moved = displaced[(audio ? "a" : "v") + clip.id]
    if (moved !== undefined) {
        shown = Object.assign({}, clip)
        shown.start = moved.start
    }
    if (trimPreview && trimPreview.valid === true && trimPreview.id === clip.id)
        shown = Object.assign({}, shown, trimPreview)
    return shown
}

// Scroll y that puts the first row in the middle of the view.
function centredScrollY(firstTop, firstHeight, viewHeight, contentHeight) {
    return Math.max(0, Math.min(contentHeight - viewHeight, firstTop - (viewHeight - firstHeight) / 2))
}
