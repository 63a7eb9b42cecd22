.pragma library

// The number a commit keeps: rounded to the step, cut to the kept decimals (so the noise of a
// sum such as 0.1 + 0.2 goes) and held within the bounds.
function committed(value, step, decimals, from, to) {
    var v = Number(value)
    if (step > 0)
        v = Math.round(v / step) * step
    v = Number(v.toFixed(Math.min(Math.max(decimals, 0), 20)))
    return Math.min(Math.max(v, from), to)
}

// The number as the field shows it; a value that rounds to zero shows no minus sign.
function shown(value, decimals) {
    var text = Number(value).toFixed(Math.min(Math.max(decimals, 0), 20))
    return Number(text) === 0 && text.charAt(0) === "-" ? text.substring(1) : text
}

// A typed text worth committing: not the mixed mark, not blank, a finite number.
function typedNumber(text) {
    var trimmed = String(text).trim()
    if (trimmed === "" || trimmed === "—")
        return NaN
    var v = Number(trimmed)
    return isFinite(v) ? v : NaN
}

// Scrubbing: moving right or up increases.
function scrubDelta(pressX, pressY, x, y) {
    return (x - pressX) + (pressY - y)
}

var deadZone = 4

// One step per 2 pixels from the value at the press.
function scrubbedValue(startValue, delta, step) {
    return startValue + Math.round(delta / 2) * step
}

// The unit written after a clip setting's number: opacities and motion amounts are per cent,
// angles degrees.
function unitOf(key) {
    if (key.endsWith("Opacity") || key.indexOf("motion") === 0)
        return "%"
    return key.endsWith("Angle") ? "°" : ""
}
