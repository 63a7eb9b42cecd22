.pragma library

// Finds objects by objectName below a root: through items' children and resources, through
// popups' background, content item and content children, and into a menu entry's submenu.
function nextLevel(object) {
    var found = []
    function add(list) {
        if (!list)
            return
        for (var i = 0; i < list.length; ++i) {
            if (list[i] && found.indexOf(list[i]) < 0)
                found.push(list[i])
        }
    }
    add(object.data)
    add(object.children)
    add(object.contentData)
    add(object.contentChildren)
    if (object.background)
        add([object.background])
    if (object.contentItem)
        add([object.contentItem])
    if (object.subMenu)
        add([object.subMenu])
    return found
}

function visit(root, test, results, seen) {
    if (!root || seen.indexOf(root) >= 0)
        return
    seen.push(root)
    if (test(root))
        results.push(root)
    var next = nextLevel(root)
    for (var i = 0; i < next.length; ++i)
        visit(next[i], test, results, seen)
}

// The first object with that objectName, or null.
function child(root, name) {
    var all = children(root, function(object) { return object.objectName === name })
    return all.length > 0 ? all[0] : null
}

// Every object for which `test` is true, the root included.
function children(root, test) {
    var results = []
    visit(root, test, results, [])
    return results
}

function byPrefix(root, prefix) {
    return children(root, function(object) {
        return typeof object.objectName === "string" && object.objectName.indexOf(prefix) === 0
    })
}
