.pragma library

// A tab is at least 32 px and its label plus 10 px wide; tabs share the strip while they fit.
function tabWidth(labelAdvance, stripWidth, count) {
    return Math.max(32, labelAdvance + 10, stripWidth / Math.max(1, count))
}

// The strip's position after a wheel event: half the angle delta, vertical first, kept
// within the content.
function wheelContentX(contentX, angleDeltaX, angleDeltaY, contentWidth, stripWidth) {
    var delta = angleDeltaY !== 0 ? angleDeltaY : angleDeltaX
    return Math.min(Math.max(contentX - delta / 2, 0), Math.max(0, contentWidth - stripWidth))
}

// The strip's position after an arrow press: most of a strip's width towards `direction` (-1
// left, 1 right), so the tab cut at the edge shows again whole, kept within the content.
function pagedContentX(contentX, direction, contentWidth, stripWidth) {
    var step = Math.max(stripWidth * 0.75, 1)
    return Math.min(Math.max(contentX + direction * step, 0), Math.max(0, contentWidth - stripWidth))
}

// The least move of the strip that shows a tab at `tabX` of `tabWidth` whole.
function revealContentX(contentX, tabX, tabWidth, contentWidth, stripWidth) {
    var target = contentX
    if (tabX < contentX)
        target = tabX
    else if (tabX + tabWidth > contentX + stripWidth)
        target = tabX + tabWidth - stripWidth
    return Math.min(Math.max(target, 0), Math.max(0, contentWidth - stripWidth))
}
