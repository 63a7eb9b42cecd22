.pragma library

// Brings a ListModel of section rows ({ sectionId, ... }) in line with `rows`, moving, inserting
// and updating rows in place, so that the sections which stay keep what they made (their
// galleries, their scroll position) when a category list changes around them.
function sync(model, rows) {
    for (var i = 0; i < rows.length; ++i) {
        var row = rows[i]
        var at = -1
        for (var j = i; j < model.count; ++j) {
            if (model.get(j).sectionId === row.sectionId) {
                at = j
                break
            }
        }
        if (at < 0) {
            model.insert(i, row)
            continue
        }
        if (at !== i)
            model.move(at, i, 1)
        var known = model.get(i)
        for (var key in row) {
            if (known[key] !== row[key])
                model.setProperty(i, key, row[key])
        }
    }
    if (model.count > rows.length)
        model.remove(rows.length, model.count - rows.length)
}

// Category rows {id, name} of the resource client as section rows.
function fromCategories(categories) {
    return (categories || []).map(function(row) {
        return { sectionId: String(row.id), sectionName: String(row.name === undefined || row.name === null ? row.id : row.name) }
    })
}
