.pragma library

// The timeline drop area's arithmetic: what an outside drag carries, times from pointer
// positions, the new-track line, and the scrolling near the edges. Times are ms, positions px.

var audioExtensions = [".mp3", ".wav", ".aac", ".flac", ".m4a", ".ogg", ".opus", ".wma"]
// Library ghosts carry their hot spot 40 px from their left edge.
var ghostLead = 40
var edgeZone = 24
var scrollStepX = 24
var scrollStepY = 14
var dwellPixels = 3
var dwellMs = 1500

// The name part of a URL: without a query or a fragment.
function urlPath(url) {
    var text = String(url)
    var cut = text.length
    var query = text.indexOf("?")
    var fragment = text.indexOf("#")
    if (query >= 0)
        cut = Math.min(cut, query)
    if (fragment >= 0)
        cut = Math.min(cut, fragment)
    return text.substring(0, cut).toLowerCase()
}

// Every URL (at least one) names an audio file.
function externalAudio(urls) {
    if (!urls || urls.length === 0)
        return false
    for (var i = 0; i < urls.length; ++i) {
        var path = urlPath(urls[i])
        var audio = false
        for (var e = 0; e < audioExtensions.length && !audio; ++e)
            audio = path.length >= audioExtensions[e].length
                    && path.lastIndexOf(audioExtensions[e]) === path.length - audioExtensions[e].length
        if (!audio)
            return false
    }
    return true
}

// Library assets and the moved selection map the pointer through the extent.
function timeByExtent(x, trackOffset, contentX, contentWidth, extent) {
    return contentWidth > 0 ? (x - trackOffset + contentX) / contentWidth * extent : 0
}

// Effects, library media, library items and resources map it through the zoom.
function timeByScale(x, trackOffset, contentX, pixelsPerSecond) {
    return (x - trackOffset + contentX) / pixelsPerSecond * 1000
}

// Library media start 40 px left of the pointer.
function libraryMediaTime(x, trackOffset, contentX, pixelsPerSecond) {
    return Math.max(0, Math.round(timeByScale(x - ghostLead, trackOffset, contentX, pixelsPerSecond)))
}

// Library items: the time under the pointer and the requested start 40 px earlier.
function catalogTimes(x, trackOffset, contentX, pixelsPerSecond) {
    var hit = Math.max(0, Math.round(timeByScale(x, trackOffset, contentX, pixelsPerSecond)))
    return { hit: hit, raw: Math.max(0, hit - ghostLead * 1000 / pixelsPerSecond) }
}

function effectProposed(time, pixelsPerSecond) {
    return Math.round(time - ghostLead / pixelsPerSecond * 1000)
}

// 16 px in ms, at least 1.
function seamTolerance(pixelsPerSecond) {
    return Math.max(1, Math.round(16 / pixelsPerSecond * 1000))
}

// 8 px in ms with automatic snapping, else none.
function effectSnapDistance(autoSnap, pixelsPerSecond) {
    return autoSnap ? 8 / pixelsPerSecond * 1000 : 0
}

// Whether the drop would make a new track. `state`: { hovering, library, effect, moving,
// selectionInsertion, targetLane, rowCount, hasSource, planValid, planInserting }.
function insertingTrack(state) {
    if (!state.hovering)
        return false
    if (state.library)
        return state.planInserting === true
    if (state.effect)
        return false
    var inserting = state.moving ? state.selectionInsertion === true
                                 : state.targetLane >= 200 && state.targetLane <= 200 + state.rowCount
    return inserting && (!state.hasSource || state.planValid)
}

// The row whose upper gap holds the insertion line, clamped to the rows.
function insertionRow(state, planRow, selectionRow, targetLane, textRows, rowCount) {
    var k = state.library ? (planRow !== undefined ? planRow : 0)
          : state.moving ? selectionRow
          : targetLane - 200 + textRows
    return Math.max(0, Math.min(rowCount, k))
}

// One scrolling step for a pointer at (x, y) inside a view of `width` × `height`.
function edgeStep(x, y, width, height) {
    return {
        dx: x < edgeZone ? -scrollStepX : x > width - edgeZone ? scrollStepX : 0,
        dy: y < edgeZone ? -scrollStepY : y > height - edgeZone ? scrollStepY : 0
    }
}

function movedFromAnchor(x, y, anchorX, anchorY) {
    var dx = x - anchorX
    var dy = y - anchorY
    return Math.sqrt(dx * dx + dy * dy) > dwellPixels
}

function dwellReady(effect, now, since) {
    return !effect || now - since >= dwellMs
}

// The moved selection's target row: over a track row of its own kind that row, over a gap a
// new track there; text parts leave it to the hit row.
function selectionTarget(hit, rows, targetLane, audioSource, hasText, textRows) {
    if (hasText)
        return hit
    if (targetLane >= 0 && targetLane < 200) {
        for (var i = 0; i < rows.length; ++i) {
            if ((rows[i].audio === true) === (audioSource === true) && rows[i].lane === targetLane)
                return { row: i, insertion: false }
        }
        return hit
    }
    if (targetLane >= 200)
        return { row: targetLane - 200 + textRows, insertion: true }
    return hit
}

// The snap guide shows for a snapped time whose plan (if any) starts at it.
function guideShown(hovering, snapped, hasSource, planValid, planStart, targetTime) {
    if (!hovering || !snapped)
        return false
    return !hasSource || (planValid && Math.abs(planStart - targetTime) < 1)
}
