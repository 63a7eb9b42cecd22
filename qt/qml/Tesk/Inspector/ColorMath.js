.pragma library

// Colours of the clip values and text styles are 24-bit integers 0xRRGGBB.

function hexOf(value) {
    var n = Math.max(0, Math.min(0xffffff, Math.round(Number(value) || 0)))
    return "#" + ("000000" + n.toString(16)).slice(-6)
}

// "#" and six hexadecimal digits, or a colour object with components 0..1; -1 for anything else.
function integerOf(colour) {
    if (typeof colour === "string") {
        return /^#[0-9a-fA-F]{6}$/.test(colour) ? parseInt(colour.slice(1), 16) : -1
    }
    if (colour === null || colour === undefined || colour.r === undefined)
        return -1
    return (Math.round(colour.r * 255) << 16) | (Math.round(colour.g * 255) << 8) | Math.round(colour.b * 255)
}

function channels(value) {
    var n = Math.max(0, Math.round(Number(value) || 0))
    return { r: ((n >> 16) & 255) / 255, g: ((n >> 8) & 255) / 255, b: (n & 255) / 255 }
}

// Dark text on light colours.
function lightColour(value) {
    var c = channels(value)
    return 0.3 * c.r + 0.59 * c.g + 0.11 * c.b > 0.55
}

// Hue, saturation and value, each 0..1; greys have hue 0.
function hsvOf(value) {
    var c = channels(value)
    var max = Math.max(c.r, c.g, c.b)
    var min = Math.min(c.r, c.g, c.b)
    var d = max - min
    var h = 0
    if (d > 0) {
        if (max === c.r)
            h = ((c.g - c.b) / d + 6) % 6
        else if (max === c.g)
            h = (c.b - c.r) / d + 2
        else
            h = (c.r - c.g) / d + 4
        h /= 6
    }
    return { h: h, s: max > 0 ? d / max : 0, v: max }
}

// Red, green and blue, each 0..1, of a hue (turns), saturation and value.
function rgbOfHsv(h, s, v) {
    var hue = ((Number(h) % 1) + 1) % 1 * 6
    var i = Math.floor(hue)
    var f = hue - i
    var p = v * (1 - s)
    var q = v * (1 - s * f)
    var t = v * (1 - s * (1 - f))
    return [[v, t, p], [q, v, p], [p, v, t], [p, q, v], [t, p, v], [v, p, q]][i % 6]
}

function fromHsv(h, s, v) {
    var rgb = rgbOfHsv(h, s, v)
    return (Math.round(rgb[0] * 255) << 16) | (Math.round(rgb[1] * 255) << 8) | Math.round(rgb[2] * 255)
}

// The hue (turns, 0 for greys) of a colour string "#rrggbb".
function hueOfText(text) {
    var value = integerOf(text)
    return value < 0 ? 0 : hsvOf(value).h
}

function clamp01(x) {
    return Math.min(Math.max(Number(x), 0), 1)
}
