.pragma library

// The asset browser's rules as plain functions of the editor's lists, so the component only
// binds them and the tests check them without pointers.

var sortKeys = ["imported", "created", "name", "fileType", "duration"]
var allKinds = ["video", "audio", "image", "folder"]
// Deeper chains are cut off so a damaged folder list cannot hang the tree.
var maximumDepth = 128

function kindOf(row) {
    return row.audioOnly === true ? "audio" : row.stillImage === true ? "image" : "video"
}

function query(text) {
    return String(text || "").trim().toLocaleLowerCase()
}

function matches(name, wanted) {
    return wanted === "" || String(name || "").toLocaleLowerCase().indexOf(wanted) >= 0
}

function sortValue(row, key) {
    var value = row[key]
    return value === undefined || value === null || value === "" || value === 0 ? 0 : value
}

// Folders tie under every key but the name, so the asset index decides, reversed with the order.
function compareRows(a, b, key, descending) {
    var x = sortValue(a, key)
    var y = sortValue(b, key)
    var order = typeof x === "string" ? x.localeCompare(String(y), "zh-CN", { numeric: true }) : x - y
    if (order === 0 || isNaN(order))
        order = a.index - b.index
    return descending ? -order : order
}

function folderCard(folder) {
    return {
        folderCard: true, folderId: String(folder.id), name: String(folder.name || ""), index: -1, duration: 0,
        audioOnly: false, thumbnail: "", added: false, fileType: "", created: 0, imported: 0
    }
}

// The grid of the open folder: its sub-folders first, then its assets, both filtered and sorted.
function rows(assets, folders, folderId, kinds, searchText, sortKey, descending) {
    var wanted = query(searchText)
    var key = sortKeys[sortKey] || sortKeys[0]
    var open = String(folderId || "")
    var order = function(a, b) { return compareRows(a, b, key, descending) }
    var shown = (assets || []).filter(function(row) {
        return row.internalGenerated !== true && String(row.folder || "") === open
            && kinds.indexOf(kindOf(row)) >= 0 && matches(row.name, wanted)
    }).sort(order)
    if (kinds.indexOf("folder") < 0)
        return shown
    var cards = (folders || []).filter(function(folder) {
        return String(folder.parent || "") === open && matches(folder.name, wanted)
    }).map(folderCard).sort(order)
    return cards.concat(shown)
}

function hasChildren(folders, id) {
    return folders.some(function(folder) { return String(folder.parent || "") === id })
}

// The root row, then every folder below an expanded one, depth first; each folder once.
function treeRows(folders, expanded, rootName) {
    var list = folders || []
    var open = expanded || {}
    var result = [{ id: "", name: rootName, depth: 0, children: hasChildren(list, "") }]
    var listed = {}
    function visit(parent, depth) {
        if (depth > maximumDepth || open[parent] !== true)
            return
        for (var i = 0; i < list.length; ++i) {
            var id = String(list[i].id)
            if (String(list[i].parent || "") !== parent || listed[id] === true)
                continue
            listed[id] = true
            result.push({ id: id, name: String(list[i].name || ""), depth: depth, children: hasChildren(list, id) })
            visit(id, depth + 1)
        }
    }
    visit("", 1)
    return result
}

function parentOf(folders, id) {
    for (var i = 0; i < folders.length; ++i) {
        if (String(folders[i].id) === id)
            return String(folders[i].parent || "")
    }
    return null
}

function folderExists(folders, id) {
    return parentOf(folders || [], String(id)) !== null
}

// A folder may go to the root, to unrelated folders and to its own parent, never into itself or
// below itself; a timeline move never lands in a folder.
function canDropFolder(source, target, folders) {
    if (!source || source.moving === true)
        return false
    var carried = source.folderIds || []
    if ((source.assetIndices || []).length === 0 && carried.length === 0)
        return false
    var list = folders || []
    var at = String(target || "")
    for (var steps = 0; at !== ""; ++steps) {
        if (carried.indexOf(at) >= 0 || steps > list.length)
            return false
        var parent = parentOf(list, at)
        at = parent === null ? "" : parent
    }
    return true
}

// The remembered selection plus every card the marquee overlaps (touching edges do not count).
function marqueeSelection(gridRows, columns, cellWidth, cellHeight, box, indices, folderIds) {
    var chosen = indices.slice()
    var folders = folderIds.slice()
    var width = cellWidth - 8
    var height = width * 9 / 16
    for (var i = 0; i < gridRows.length; ++i) {
        var x = (i % columns) * cellWidth + 4
        var y = Math.floor(i / columns) * cellHeight
        if (!(x < box.right && x + width > box.left && y < box.bottom && y + height > box.top))
            continue
        var row = gridRows[i]
        if (row.folderCard === true) {
            if (folders.indexOf(row.folderId) < 0)
                folders.push(row.folderId)
        } else if (chosen.indexOf(row.index) < 0) {
            chosen.push(row.index)
        }
    }
    return { indices: chosen, folderIds: folders }
}

// The row whose asset thumbnail lies under a point of the grid's content, or null.
function assetAt(gridRows, columns, cellWidth, x, y, cellHeight) {
    if (x < 0 || y < 0)
        return null
    var column = Math.floor(x / cellWidth)
    var line = Math.floor(y / cellHeight)
    if (column >= columns)
        return null
    var row = gridRows[line * columns + column]
    var insideX = x - column * cellWidth
    var insideY = y - line * cellHeight
    if (!row || row.folderCard === true || insideX < 4 || insideX > cellWidth - 4 || insideY >= (cellWidth - 8) * 9 / 16)
        return null
    return row
}

function twoDigits(value) {
    return value < 10 ? "0" + value : String(value)
}

// Minutes and seconds; minutes go on past an hour.
function durationText(ms) {
    var seconds = Math.floor(Math.max(0, Number(ms) || 0) / 1000)
    return twoDigits(Math.floor(seconds / 60)) + ":" + twoDigits(seconds % 60)
}

function sameList(a, b) {
    return a.length === b.length && a.every(function(value, i) { return value === b[i] })
}

function toggled(list, value) {
    return list.indexOf(value) >= 0 ? list.filter(function(entry) { return entry !== value }) : list.concat([value])
}

// The type filter's "all" entry: clears when every kind is shown, else shows every kind.
function toggledAll(kinds) {
    return allKinds.every(function(kind) { return kinds.indexOf(kind) >= 0 }) ? [] : allKinds.slice()
}

function showsAll(kinds) {
    return allKinds.every(function(kind) { return kinds.indexOf(kind) >= 0 })
}

// Selected folders that still exist in the open folder.
function prunedFolders(selected, folders, folderId) {
    var open = String(folderId || "")
    return selected.filter(function(id) { return parentOf(folders || [], id) === open })
}

function prunedIndices(selected, count) {
    return selected.filter(function(index) { return index >= 0 && index < count })
}

// The assets that came from an import of these URLs, already known ones included.
function importedIndices(assets, urls) {
    var wanted = urls.map(function(url) { return String(url) })
    return (assets || []).filter(function(row) { return wanted.indexOf(String(row.source)) >= 0 })
        .map(function(row) { return row.index })
}

function treeWidth(preferred, browserWidth) {
    return Math.max(72, Math.min(preferred, Math.max(72, browserWidth - 110)))
}
