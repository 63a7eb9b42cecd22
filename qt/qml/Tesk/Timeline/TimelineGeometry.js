.pragma library

// Time, zoom and scrolling of the timeline view, shared by the canvas, its popup and the
// items placed on it. Times are milliseconds, positions pixels.

var maximumScale = 480
var defaultScale = 80
var notchPixels = 80

function clamp(value, low, high) {
    return Math.max(low, Math.min(high, value))
}

function contentWidth(viewWidth, extent, pixelsPerSecond) {
    return Math.max(viewWidth, extent / 1000 * pixelsPerSecond)
}

// The zoom at which the whole extent fits the view.
function minimumScale(viewWidth, extent) {
    return extent > 0 ? Math.max(0, viewWidth) * 1000 / extent : 0
}

function timeToX(time, extent, width) {
    return extent > 0 ? time / extent * width : 0
}

function xToTime(x, extent, width) {
    return width > 0 ? x / width * extent : 0
}

function clampScale(scale, minimum) {
    return Math.max(minimum, Math.min(maximumScale, scale))
}

// Where the content sits after a zoom that keeps the time under view x `localX` in place.
function anchorFraction(scrollX, localX, width) {
    return (scrollX + localX) / Math.max(1, width)
}

function anchoredScrollX(fraction, newWidth, localX, viewWidth) {
    return clamp(fraction * newWidth - localX, 0, Math.max(0, newWidth - viewWidth))
}

// Content shorter than one second is fitted as one second; an empty timeline gets the default.
function fitScale(viewWidth, contentDuration) {
    return contentDuration > 0 ? viewWidth * 1000 / Math.max(1000, contentDuration) : defaultScale
}

// `wheel`: { touchpad, scrollPhase (bool: a phase other than none), mouse (the device is a
// mouse), pixelX, pixelY, angleX, angleY }.
function isPixelGesture(wheel) {
    return wheel.touchpad || (wheel.scrollPhase && !wheel.mouse)
}

function wheelAxis(pixel, angle, pixelGesture) {
    if (pixelGesture && pixel !== 0)
        return pixel
    if (angle !== 0)
        return angle / 120 * notchPixels
    return pixel
}

function wheelDeltas(wheel) {
    var pixelGesture = isPixelGesture(wheel)
    return { dx: wheelAxis(wheel.pixelX, wheel.angleX, pixelGesture), dy: wheelAxis(wheel.pixelY, wheel.angleY, pixelGesture) }
}

function zoomSteps(wheel) {
    if (wheel.angleY !== 0 || wheel.angleX !== 0)
        return (wheel.angleY !== 0 ? wheel.angleY : wheel.angleX) / 120
    return (wheel.pixelY !== 0 ? wheel.pixelY : wheel.pixelX) / notchPixels
}

function zoomedScale(pixelsPerSecond, steps) {
    return pixelsPerSecond * Math.pow(1.2, steps)
}

// New scroll positions of a plain (not zooming) wheel event. `view`: { x, y, contentWidth,
// contentHeight, width, height }.
function wheelScroll(view, deltas, horizontal, horizontalSpeed, verticalSpeed) {
    var along = horizontal ? (deltas.dy !== 0 ? deltas.dy : deltas.dx) : deltas.dx
    return {
        x: clamp(view.x - along * horizontalSpeed, 0, Math.max(0, view.contentWidth - view.width)),
        y: clamp(view.y - (horizontal ? 0 : deltas.dy) * verticalSpeed, 0, Math.max(0, view.contentHeight - view.height))
    }
}

// The track width slider: 0..100 on a logarithmic scale from the minimum scale to 480.
function trackWidthValue(pixelsPerSecond, minimum) {
    var m = Math.max(0.0001, minimum)
    if (m >= maximumScale)
        return 100
    return 100 * Math.log(pixelsPerSecond / m) / Math.log(maximumScale / m)
}

function trackWidthScale(value, minimum) {
    var m = Math.max(0.0001, minimum)
    return m * Math.pow(maximumScale / m, value / 100)
}

function trackWidthPercent(pixelsPerSecond) {
    return Math.max(1, Math.round(pixelsPerSecond / defaultScale * 100))
}

// The track options popup, right-aligned with its button, below it when it fits, else above;
// `origin` and `end` are the button's corners in overlay coordinates.
function popupPlacement(origin, end, width, height, overlayWidth, overlayHeight) {
    var below = end.y + 6
    var top = below + height <= overlayHeight - 8 ? below : origin.y - height - 6
    return {
        x: clamp(end.x - width, 8, overlayWidth - width - 8),
        y: clamp(top, 8, overlayHeight - height - 8)
    }
}
