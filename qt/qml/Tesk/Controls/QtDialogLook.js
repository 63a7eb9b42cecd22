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

// The same for a dialog shown over `window`, searched from the window's root item, which holds
// both the content and the overlay. The window's own palette gives the colour where it has one.
function darkenDialogOf(window, fallback) {
    if (!window || !window.contentItem)
        return false
    var root = window.contentItem
    while (root.parent)
        root = root.parent
    var colour = window.palette ? window.palette.base : fallback
    return darkenPathBar(root, colour)
}
