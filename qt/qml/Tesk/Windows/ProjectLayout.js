.pragma library

// The size rules of the project window: a compact layout below 650 px in either direction.
var titleBarHeight = 44
var cardGap = 18
var compactSize = 650
var hintWidth = 750
var columnWidth = 280

function narrow(width) {
    return width < compactSize
}

function low(height) {
    return height < compactSize
}

function sideMargin(width) {
    return narrow(width) ? 20 : 32
}

function topMargin(height) {
    return titleBarHeight + (low(height) ? 16 : 28)
}

function rowSpacing(height) {
    return low(height) ? 12 : 20
}

function columns(gridWidth) {
    return Math.max(1, Math.floor(gridWidth / columnWidth))
}

function cellWidth(gridWidth) {
    return gridWidth / columns(gridWidth)
}

function cellHeight(width) {
    return narrow(width) ? 210 : 254
}

// Side by side across the content in a narrow window, else as wide as a project card.
function actionCardWidth(width, contentWidth, gridWidth) {
    return narrow(width) ? (contentWidth - cardGap) / 2 : cellWidth(gridWidth) - cardGap
}

function actionCardHeight(height) {
    return low(height) ? 120 : 180
}

function showsHint(width) {
    return width >= hintWidth
}

// The line under a project's name: the translated texts come from the caller, the clips worded
// by `clipsText` for their count.
function infoLine(row, movedText, clipsText) {
    if (!row || row.exists === false)
        return movedText
    return String(row.modified || "") + " · " + clipsText(Number(row.clipCount) || 0)
}

// The language entry of a code, or null when the list has none.
function languageEntry(languages, code) {
    var list = languages || []
    for (var i = 0; i < list.length; ++i) {
        if (list[i].code === code)
            return list[i]
    }
    return null
}
