.pragma library

// The message up to its first line break; the toast is as wide as this line needs.
function firstLine(message) {
    var text = String(message)
    var end = text.search(/\r\n|\n|\r|\u2028|\u2029/)
    return end < 0 ? text : text.substring(0, end)
}

function toastWidth(stackWidth, firstLineAdvance) {
    return Math.min(stackWidth, Math.max(160, firstLineAdvance + 28))
}

// Missing, empty and blank messages show nothing.
function shows(message) {
    return message !== undefined && message !== null && String(message).trim().length > 0
}
