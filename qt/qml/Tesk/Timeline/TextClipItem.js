.pragma library

// What a text clip item on a text lane shows and how its edges trim: pure functions over the
// row's values. Positions are content pixels, times milliseconds.

var minimumWidth = 2
var labelMinimumItemWidth = 12
var labelInset = 5
var mentionLength = 80

// The text lane's row in the timeline's rows.
function rowLane(lane) {
    return -100 - lane
}

function itemX(start, timeScale) {
    return start * timeScale / 1000
}

function itemWidth(length, timeScale) {
    return Math.max(minimumWidth, length * timeScale / 1000)
}

function labelShown(width) {
    return width >= labelMinimumItemWidth
}

// The label sticks to the visible left edge of a clip that starts left of the view.
function labelX(contentX, x, width) {
    return Math.max(labelInset, Math.min(width - labelInset, contentX - x + labelInset))
}

function labelWidth(width, viewWidth) {
    return Math.max(0, Math.min(width - 2 * labelInset, viewWidth - 2 * labelInset))
}

// The running operation with its progress or stage, else the kind's mark, then the text.
function labelText(operation, busy, graphic, text) {
    var body = text || ""
    if (busy && operation) {
        var progress = Number(operation.progress)
        var detail = progress >= 0 ? Math.round(progress * 100) + "%  " : (operation.stage || "") + "  "
        return (operation.operation || "") + " " + detail + body
    }
    return (graphic ? "◇  " : "T  ") + body
}

// Hidden while the drag ghost carries the selected row (an aggregated row stays); dimmed when
// disabled.
function opacity(ghostDragging, selected, aggregated, enabled) {
    if (ghostDragging && selected && !aggregated)
        return 0
    return enabled ? 1 : 0.35
}

// The time under a press at x, and the tolerance of one pixel for the short clips of an
// aggregated row.
function pressTime(start, x, timeScale) {
    return Math.floor(start + x / timeScale * 1000)
}

function pressTolerance(aggregated, timeScale) {
    return aggregated ? Math.ceil(1000 / timeScale) : 0
}

function trimDelta(pointerX, pressX, timeScale) {
    return Math.round((pointerX - pressX) / timeScale * 1000)
}

// The left edge moves the start and keeps the end, leaving at least 1 ms.
function trimLeft(start, length, delta) {
    var moved = Math.max(0, Math.min(start + length - 1, start + delta))
    return { start: moved, length: length + start - moved }
}

// The right edge moves the end, leaving at least 1 ms.
function trimRight(start, length, delta) {
    return { start: start, length: Math.max(1, length + delta) }
}

// The values a trim commits: whole milliseconds.
function trimCommit(start, length) {
    return { start: Math.round(start), length: Math.round(length) }
}

// The label the editing assistant shows for the clip: the first 80 characters of its text,
// else of its name, else of its id.
function mentionLabel(clip) {
    var source = clip.text || clip.name || clip.id || ""
    return String(source).substring(0, mentionLength)
}

// The text the edit dialog starts from: the clip's current text in the controller's list,
// else the row's.
function currentText(textClips, id, fallback) {
    var clips = textClips || []
    for (var i = 0; i < clips.length; ++i) {
        if (clips[i].id === id)
            return clips[i].text || ""
    }
    return fallback || ""
}
