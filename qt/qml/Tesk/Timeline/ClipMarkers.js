.pragma library
.import "../Editor/EditorText.js" as EditorText

// The markers of one clip along its top edge: offsets in ms from the clip's start.

var markerWidth = 14

// Minutes (not padded), seconds and milliseconds: 61.234 s reads 1:01.234.
function stamp(ms) {
    var value = Math.max(0, Number(ms) || 0)
    var s = Math.floor(value / 1000)
    return Math.floor(s / 60) + ":" + EditorText.pad(s % 60, 2) + "." + EditorText.pad(Math.floor(value % 1000), 3)
}

// A marker's box, centred on its time but never outside the strip.
function markerX(offset, timeScale, stripWidth) {
    return Math.max(0, Math.min(stripWidth - markerWidth, offset * timeScale / 1000 - markerWidth / 2))
}

// Where a dragged marker lands: inside the clip, on a whole millisecond.
function draggedOffset(offset, pressX, x, timeScale, length) {
    return Math.max(0, Math.min(length - 1, Math.round(offset + (x - pressX) * 1000 / timeScale)))
}
