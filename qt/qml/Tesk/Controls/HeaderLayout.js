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
