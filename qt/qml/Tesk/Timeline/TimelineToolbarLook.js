.pragma library

// The looks of the timeline's tool row and tab strip as base colours and sizes; "" draws no
// background.

function iconTint(enabled, on, danger) {
    if (!enabled)
        return "#626c76"
    if (on)
        return danger ? "#ff7777" : "#87edc4"
    return "#c4d0dc"
}

function buttonBackground(on, pressed, hovered) {
    return on ? "#345346" : pressed ? "#46505b" : hovered ? "#343d47" : ""
}

// The right part of the row is as wide as its buttons, but at most the larger of 78 px and
// 40 % of the bar.
function rightWidth(rowWidth, barWidth) {
    return Math.min(rowWidth, Math.max(78, 0.4 * barWidth))
}

function tabTitle(pinned, name) {
    return (pinned ? "⌖ " : "") + name
}

function tabWidth(titleAdvance) {
    return Math.min(240, Math.max(100, titleAdvance + 48))
}

// The tab menu's limits: a new or duplicated timeline needs room below 16, a deletion leaves one.
var maxTimelines = 16

function canAddTimeline(count) {
    return count < maxTimelines
}

function canDeleteTimeline(count) {
    return count > 1
}

// Whether a window point (mapped into the field) lies outside the field.
function outside(point, width, height) {
    return point.x < 0 || point.y < 0 || point.x >= width || point.y >= height
}
