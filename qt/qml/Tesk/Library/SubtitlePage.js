.pragma library

// The rules of the library's subtitle page, kept apart from its controls.

// The most vocabulary words a project keeps, and the longest word.
var maxWords = 100
var maxWordLength = 80

// The vocabulary with `word` (trimmed) added at the end, unless it is blank or already there.
function withWord(vocabulary, word) {
    var list = Array.isArray(vocabulary) ? vocabulary.slice() : []
    var trimmed = String(word).trim()
    if (trimmed.length > 0 && list.indexOf(trimmed) < 0)
        list.push(trimmed)
    return list
}

function withoutWord(vocabulary, word) {
    return (Array.isArray(vocabulary) ? vocabulary : []).filter(function(entry) { return entry !== word })
}

// The cards the page shows: every active task in list order, then the first two that ended.
function cards(tasks) {
    var list = Array.isArray(tasks) ? tasks : []
    var active = list.filter(function(task) { return task && task.active === true })
    var ended = list.filter(function(task) { return task && task.active !== true })
    return active.concat(ended.slice(0, 2))
}

// A card's line: the source, the stage and, while it runs with a known progress, the percentage.
function cardText(task) {
    var text = String(task.name || "") + " · " + String(task.stage || "")
    var progress = Number(task.progress)
    if (task.active === true && isFinite(progress) && progress >= 0)
        text += " " + Math.round(progress * 100) + "%"
    return text
}

// The position of `code` among `codes`, or `fallback` when it is not there (or is `skip`).
function position(codes, code, fallback, skip) {
    var index = codes.indexOf(code)
    return index < 0 || (skip !== undefined && code === skip) ? fallback : index
}
