.pragma library

var headerHeight = 34

// A closed panel is its header alone; an open one adds the body and 10 px above and below it.
function panelHeight(expanded, bodyImplicitHeight) {
    return expanded ? headerHeight + bodyImplicitHeight + 20 : headerHeight
}

function titleMaximumWidth(panelWidth) {
    return Math.max(60, panelWidth - 100)
}
