.pragma library

// Qt's own file and folder dialogs draw their path bar on a white rectangle of fixed colour,
// whatever the palette, under texts in the palette's light window text. Once such a dialog
// shows, its path bar takes `colour` like the rest of the dialog. The bar is the title label's
// sibling in the dialog's header. The dialogs live in their window's overlay, beside its content:
// `item` is an item both lie in (or the popup's parent).
function darkenPathBar(item, colour) {
    if (!item)
        return false
    if (item.objectName === "dialogTitleBarLabel" && item.parent) {
        var siblings = item.parent.children
        for (var i = 0; i < siblings.length; ++i) {
            if (siblings[i] !== item && siblings[i].background)
                siblings[i].background.color = colour
        }
        return true
    }
    var children = item.children
    for (var j = 0; j < children.length; ++j) {
        if (darkenPathBar(children[j], colour))
            return true
    }
    return false
}

// Every dialog title label under `item`.
function titleLabels(item, found) {
    if (!item)
        return found
    if (item.objectName === "dialogTitleBarLabel")
        found.push(item)
    var children = item.children
    for (var i = 0; i < children.length; ++i)
        titleLabels(children[i], found)
    return found
}

// The dialog's own item that holds `item`: the popup's item, a child of the window's overlay.
function dialogItemOf(item) {
    var dialog = item
    while (dialog && dialog.parent && String(dialog.parent).indexOf("QQuickOverlay") !== 0)
        dialog = dialog.parent
    return dialog && dialog.parent ? dialog : null
}

// The same for a dialog shown over `window`, searched from the window's root item, which holds
// both the content and the overlay. The window's own palette gives the colour where it has one.
// The dialogs draw their chosen row in a faint wash of the highlight under the highlighted-text
// colour, which in the windows' palette is the dark ink for the bright highlight: inside Qt's
// dialogs the highlight is `selection.highlight` and the highlighted text `selection.text`, so a
// chosen row (and a selection in a name field) reads light on dark.
function darkenDialogOf(window, fallback, selection) {
    if (!window || !window.contentItem)
        return false
    var root = window.contentItem
    while (root.parent)
        root = root.parent
    var colour = window.palette ? window.palette.base : fallback
    if (!darkenPathBar(root, colour))
        return false
    var labels = selection ? titleLabels(root, []) : []
    for (var i = 0; i < labels.length; ++i) {
        var dialog = dialogItemOf(labels[i])
        if (dialog && dialog.palette) {
            dialog.palette.highlight = selection.highlight
            dialog.palette.highlightedText = selection.text
        }
    }
    return true
}
