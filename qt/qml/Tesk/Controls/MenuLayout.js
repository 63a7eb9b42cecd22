.pragma library

// A menu row's width for its text: room for the check mark, the sub-menu arrow and the swatch.
function itemWidth(textAdvance, checkable, subMenu, swatch) {
    return textAdvance + (checkable ? 42 : 26) + (subMenu ? 16 : 0) + (swatch ? 20 : 0)
}

// Where the row's text starts inside its text area.
function textIndent(checkable, swatch) {
    return (checkable ? 22 : 6) + (swatch ? 20 : 0)
}

// A row counts unless it says it is hidden; rows without the flag (a plain separator) count.
function counts(row) {
    return row !== null && row !== undefined && row.layoutVisible !== false
}

// The menu's size over its shown rows: [{ implicitWidth, implicitHeight, layoutVisible }].
function size(rows, horizontalPadding, verticalPadding) {
    var widest = 0
    var height = 0
    for (var i = 0; i < rows.length; ++i) {
        if (!counts(rows[i]))
            continue
        widest = Math.max(widest, rows[i].implicitWidth)
        height += rows[i].implicitHeight
    }
    return { width: Math.ceil(widest) + horizontalPadding, height: height + verticalPadding }
}
