.pragma library

var minimumZoom = 0.1
var maximumZoom = 3
// Zooms this close to 1 snap to exactly 1.
var zoomSnap = 0.035
var qualityHeights = [0, 720, 480, 240]

// The canvas: the largest rectangle of the project's aspect inside the picture viewport,
// times the zoom.
function canvasSize(viewportWidth, viewportHeight, canvasWidth, canvasHeight, zoom) {
    var aspect = canvasWidth / Math.max(1, canvasHeight)
    var width = Math.max(0, Math.min(viewportWidth, viewportHeight * aspect) * zoom)
    return { width: width, height: width / Math.max(0.000001, aspect) }
}

// Screen pixels per canvas pixel.
function factor(shownWidth, canvasWidth) {
    return shownWidth / Math.max(1, canvasWidth)
}

// The size the canvas is rendered at for a quality: at most that many pixels high, aspect
// kept, never larger than shown, never below 2 × 2.
function qualityRenderSize(width, height, quality) {
    var limit = qualityHeights[quality] || 0
    if (limit <= 0)
        return { width: Math.max(2, Math.round(width)), height: Math.max(2, Math.round(height)) }
    return {
        width: Math.max(2, Math.round(width * Math.min(1, limit / Math.max(1, height)))),
        height: Math.max(2, Math.round(Math.min(height, limit)))
    }
}

function snapZoom(zoom) {
    var clamped = Math.min(maximumZoom, Math.max(minimumZoom, zoom))
    return Math.abs(clamped - 1) < zoomSnap ? 1 : clamped
}

// Ctrl+wheel: 1.1 per notch of 120.
function wheelZoom(zoom, angleDeltaY, pixelDeltaY) {
    var delta = angleDeltaY !== 0 ? angleDeltaY : 3 * pixelDeltaY
    return snapZoom(zoom * Math.pow(1.1, delta / 120))
}

// The slider's value as the zoom: within the snap of 1 (inclusive) it is exactly 1.
function sliderZoom(value) {
    return Math.abs(value - 1) <= zoomSnap ? 1 : value
}

// How a wheel event without Ctrl pans a zoomed canvas: { horizontal, amount }.
function wheelPan(angleDelta, pixelDelta, sideways) {
    var horizontal = sideways || Math.abs(angleDelta.x) > Math.abs(angleDelta.y)
    var amount
    if (horizontal) {
        var candidates = [pixelDelta.x, pixelDelta.y, angleDelta.x * 2 / 3, angleDelta.y * 2 / 3]
        amount = 0
        for (var i = 0; i < candidates.length; ++i) {
            if (candidates[i] !== 0) {
                amount = candidates[i]
                break
            }
        }
    } else {
        amount = pixelDelta.y !== 0 ? pixelDelta.y : angleDelta.y * 2 / 3
    }
    return { horizontal: horizontal, amount: amount }
}

// The pan kept within half of what the canvas exceeds the picture viewport by; none at zoom 1
// or below.
function clampPan(panX, panY, zoom, canvasWidth, canvasHeight, viewportWidth, viewportHeight, rulerLeft, rulerTop) {
    if (zoom <= 1)
        return { x: 0, y: 0 }
    var maxX = Math.max(0, (canvasWidth - viewportWidth + rulerLeft) / 2)
    var maxY = Math.max(0, (canvasHeight - viewportHeight + rulerTop) / 2)
    return { x: Math.min(maxX, Math.max(-maxX, panX)), y: Math.min(maxY, Math.max(-maxY, panY)) }
}

// Ruler ticks at least 50 screen pixels apart, 1, 2 or 5 times a power of ten.
function rulerStep(extent, resolution) {
    var scale = extent / Math.max(1, resolution)
    var desired = 50 / Math.max(0.00001, scale)
    var base = Math.pow(10, Math.floor(Math.log(desired) / Math.LN10))
    var multiples = [1, 2, 5, 10]
    for (var i = 0; i < multiples.length; ++i) {
        if (base * multiples[i] >= desired)
            return base * multiples[i]
    }
    return base * 10
}

// The canvas-pixel values of the ticks that fall on a ruler of that size.
function rulerTicks(origin, extent, resolution, size) {
    var scale = extent / Math.max(1, resolution)
    var step = rulerStep(extent, resolution)
    var first = Math.max(0, Math.ceil(-origin / step / scale) * step)
    var last = Math.min(resolution, (size - origin) / Math.max(0.00001, scale))
    var ticks = []
    for (var n = first; n <= last && ticks.length < 10000; n += step)
        ticks.push(n)
    return ticks
}

// A display menu at its button, kept 8 px inside the window: below the button, or above it in
// full screen. Coordinates relative to the button.
function menuPlacement(buttonX, buttonY, buttonHeight, popupWidth, popupHeight, windowWidth, windowHeight, fullscreen) {
    return {
        x: Math.max(8 - buttonX, Math.min(0, windowWidth - popupWidth - 8 - buttonX)),
        y: fullscreen ? -(popupHeight + 6) : Math.min(buttonHeight, windowHeight - popupHeight - 8 - buttonY)
    }
}
