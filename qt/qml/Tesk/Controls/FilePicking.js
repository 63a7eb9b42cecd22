.pragma library
.import "../Editor/ExportOptions.js" as ExportOptions

// The rules of the file picker's list: which files a click picks, the globs of a name filter and
// the path bar's text. Plain functions, so tests read them without a dialog.

var ctrl = 0x04000000 // Qt.ControlModifier
var shift = 0x02000000 // Qt.ShiftModifier

// The picks after a click on `row` (-1 with Ctrl: every file) of `rows` ({ url, folder }), from
// `picked` (url → true) and the anchor row. Folders are never picked. Answers { picked, anchor,
// files }, files in list order. A row the list no longer holds (a row on its way out while the
// folder is read again answers -1) changes nothing.
function picked(rows, before, anchor, row, modifiers) {
    var next = {}
    var add = (modifiers & ctrl) !== 0
    if ((row < 0 && !add) || row >= rows.length)
        return { picked: before, anchor: anchor, files: listed(rows, before) }
    var range = (modifiers & shift) !== 0 && anchor >= 0 && anchor < rows.length
    if (add || range) {
        for (var key in before)
            next[key] = before[key]
    }
    if (row < 0) {
        for (var a = 0; a < rows.length; ++a) {
            if (!rows[a].folder)
                next[rows[a].url] = true
        }
    } else {
        if (range) {
            if (!add)
                next = {}
            var from = Math.min(anchor, row)
            var to = Math.max(anchor, row)
            for (var r = from; r <= to; ++r) {
                if (!rows[r].folder)
                    next[rows[r].url] = true
            }
        } else if (!rows[row].folder) {
            if (add && next[rows[row].url] === true)
                delete next[rows[row].url]
            else
                next[rows[row].url] = true
        }
        if (!range)
            anchor = row
    }
    return { picked: next, anchor: anchor, files: listed(rows, next) }
}

// The picked urls in list order.
function listed(rows, picks) {
    var files = []
    for (var i = 0; i < rows.length; ++i) {
        if (picks[rows[i].url] === true)
            files.push(rows[i].url)
    }
    return files
}

// The globs in a filter's parentheses: "媒体 (*.mp4 *.png)" → ["*.mp4", "*.png"]; every file
// without parentheses.
function globs(filter) {
    var match = /\(([^)]*)\)\s*$/.exec(String(filter || ""))
    if (!match)
        return ["*"]
    var parts = match[1].split(/\s+/).filter(function(part) { return part.length > 0 })
    return parts.length > 0 ? parts : ["*"]
}

// A folder url as the path the user knows.
function localPath(url) {
    return ExportOptions.folderText(url)
}

// A typed path as a folder url; a url stays as it is. A leading "~" stands for `home` (a folder
// url) as in a shell, so "~" and "~/Videos" open where the user expects.
function folderUrl(path, home) {
    var text = String(path || "").trim()
    if (/^file:/.test(text))
        return text
    if (home && /^~(\/|\\|$)/.test(text))
        text = localPath(home).replace(/\/+$/, "") + text.substring(1)
    text = text.replace(/\\/g, "/")
    if (/^[A-Za-z]:/.test(text))
        text = "/" + text
    return "file://" + encodeURI(text).replace(/#/g, "%23").replace(/\?/g, "%3F")
}

// The folder above a folder url; empty at a root ("file:///" or a drive).
function parentFolder(url) {
    var text = String(url || "").replace(/\/+$/, "")
    var cut = text.lastIndexOf("/")
    if (cut < 0 || text.length <= "file://".length || /^file:\/\/\/[A-Za-z]:$/.test(text))
        return ""
    var parent = text.substring(0, cut)
    return parent === "file://" ? "file:///" : parent
}

// A listed file's size: KB below one MB, so a small picture does not read "0.0 MB".
function sizeText(bytes) {
    var n = Number(bytes) || 0
    if (n < 1048576)
        return Math.max(n > 0 ? 1 : 0, Math.round(n / 1024)) + " KB"
    return ExportOptions.sizeText(n)
}
