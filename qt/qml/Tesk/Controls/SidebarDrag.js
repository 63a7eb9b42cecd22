.pragma library

// The width a divider drag proposes: the width at the press moved by the pointer's travel,
// within minimum..maximum (a maximum below the minimum gives the minimum).
function proposal(startValue, startX, currentX, minimum, maximum) {
    return Math.min(Math.max(startValue + currentX - startX, minimum), Math.max(minimum, maximum))
}
