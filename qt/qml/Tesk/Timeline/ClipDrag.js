.pragma library

// The clip drag: when a press becomes a drag, and what the ghost carries for a moved selection.

var dragStart = 6

// A drag starts after 6 px, measured as |dx| + |dy|.
function startsDrag(pressX, pressY, x, y) {
    return Math.abs(x - pressX) + Math.abs(y - pressY) >= dragStart
}

function rowOf(rows, audio, lane) {
    for (var i = 0; i < rows.length; ++i) {
        if ((rows[i].audio === true) === audio && rows[i].lane === lane)
            return i
    }
    return -1
}

function kindOf(segment) {
    if (segment.audio)
        return "audio"
    if (segment.text)
        return segment.graphic ? "graphic" : "text"
    if (segment.codeAnimation)
        return "codeAnimation"
    if (segment.adjustment)
        return "adjustment"
    return "video"
}

// The selected clips as ghost segments. `input`: { clips, music, textClips, selectedClips,
// selectedMusic, selectedTexts, rows, geometry (audio, lane → {y, height}) or null, trackHeight,
// trackGap, color (kind, segment → drag colour) }. Returns the segments (starts relative to
// the earliest), pixel and row offsets by id, the origin and the first row.
function collect(input) {
    var segments = []
    var i
    for (i = 0; i < input.clips.length; ++i) {
        if (input.selectedClips.indexOf(i) >= 0)
            segments.push(Object.assign({}, input.clips[i], { audio: false, text: false }))
    }
    for (i = 0; i < input.music.length; ++i) {
        if (input.selectedMusic.indexOf(i) >= 0)
            segments.push(Object.assign({}, input.music[i], { audio: true, text: false }))
    }
    for (i = 0; i < input.textClips.length; ++i) {
        var t = input.textClips[i]
        if (input.selectedTexts.indexOf(t.id) >= 0)
            segments.push(Object.assign({}, t, { audio: false, text: true, name: t.text, lane: -100 - t.lane }))
    }
    var origin = Infinity
    var firstRow = Infinity
    var top = Infinity
    for (i = 0; i < segments.length; ++i) {
        var s = segments[i]
        s.row = rowOf(input.rows, s.audio, s.lane)
        origin = Math.min(origin, s.start)
        firstRow = Math.min(firstRow, s.row)
        var g = input.geometry ? input.geometry(s.audio, s.lane)
                               : { y: s.row * (input.trackHeight + input.trackGap), height: input.trackHeight }
        s.sourceY = g.y
        s.height = g.height
        top = Math.min(top, g.y)
    }
    var pixelOffsets = {}
    var rowOffsets = {}
    for (i = 0; i < segments.length; ++i) {
        var segment = segments[i]
        pixelOffsets[segment.id] = segment.sourceY - top
        rowOffsets[segment.id] = segment.row - firstRow
        segment.dragColor = input.color(kindOf(segment), segment)
    }
    var relative = segments.map(function(segment) {
        return Object.assign({}, segment, { start: segment.start - origin })
    })
    return {
        segments: relative,
        pixelOffsets: pixelOffsets,
        rowOffsets: rowOffsets,
        origin: segments.length > 0 ? origin : 0,
        firstRow: segments.length > 0 ? firstRow : 0
    }
}

// Time from the earliest dragged start to the grab point.
function timeAnchor(contentStart, clipStart, origin, pressX, timeScale) {
    var start = typeof contentStart === "number" && isFinite(contentStart) ? contentStart : clipStart
    return start - origin + pressX / timeScale * 1000
}
