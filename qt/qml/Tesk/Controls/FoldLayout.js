.pragma library

var headerHeight = 34

// A closed panel is its header alone; an open one adds the body and 10 px above and below it.
function panelHeight(expanded, bodyImplicitHeight) {
    return expanded ? headerHeight + bodyImplicitHeight + 20 : headerHeight
}

function titleMaximumWidth(panelWidth) {
    return Math.max(60, panelWidth - 100)
}

// The fold arrow before a section's title: down while open, else towards the reading direction,
// so a right-to-left window points it to the left.
function arrow(expanded, mirrored) {
    return expanded ? "▾" : mirrored ? "◂" : "▸"
}

// A title after its fold arrow and two spaces. Right to left, a right-to-left mark first makes
// the line read from the right whatever script the title is in, so the arrow stays at the
// title's right end, on its leading side.
function arrowTitle(expanded, mirrored, title) {
    return (mirrored ? "\u200f" : "") + arrow(expanded, mirrored) + "  " + title
}
