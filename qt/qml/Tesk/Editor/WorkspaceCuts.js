.pragma library

// The cut positions a, b (horizontal) and v (vertical) of the five custom layouts.
function defaults(mode) {
    switch (mode) {
    case 1: return [0.2, 0.8, 0.5]
    case 2: return [0.4, 0.8, 0.6]
    case 3: return [0.2, 0.6, 0.6]
    default: return [0.3, 0.8, 0.6]
    }
}

function area(x, y, width, height) {
    return { x: x, y: y, width: width, height: height }
}

// The slot areas as fractions, in the order library, player, inspector, timeline.
function rectangles(mode, cuts) {
    var a = cuts[0], b = cuts[1], v = cuts[2]
    switch (mode) {
    case 1: return [area(0, 0, a, v), area(0, v, a, 1 - v), area(b, 0, 1 - b, 1), area(a, 0, b - a, 1)]
    case 2: return [area(0, 0, a, v), area(b, 0, 1 - b, 1), area(a, 0, b - a, v), area(0, v, b, 1 - v)]
    case 3: return [area(a, 0, b - a, v), area(0, 0, a, 1), area(b, 0, 1 - b, v), area(a, v, 1 - a, 1 - v)]
    case 4: return [area(0, 0, a, v), area(a, 0, b - a, v), area(b, 0, 1 - b, 1), area(0, v, b, 1 - v)]
    default: return [area(0, 0, a, 1), area(a, 0, b - a, v), area(b, 0, 1 - b, v), area(a, v, 1 - a, 1 - v)]
    }
}

function handle(cut, position, start, length) {
    return { cut: cut, position: position, start: start, length: length }
}

function handles(mode, cuts) {
    var a = cuts[0], b = cuts[1], v = cuts[2]
    switch (mode) {
    case 1: return [handle(0, a, 0, 1), handle(1, b, 0, 1), handle(2, v, 0, a)]
    case 2:
    case 4: return [handle(0, a, 0, v), handle(1, b, 0, 1), handle(2, v, 0, b)]
    default: return [handle(0, a, 0, 1), handle(1, b, 0, v), handle(2, v, a, 1 - a)]
    }
}

// A slot in pixels: neighbours are one gap apart, the workspace's outer edges carry none.
function slotGeometry(slot, width, height, gap) {
    var half = gap / 2
    var leftGap = slot.x > 0 ? half : 0
    var topGap = slot.y > 0 ? half : 0
    var rightGap = slot.x + slot.width < 0.999 ? half : 0
    var bottomGap = slot.y + slot.height < 0.999 ? half : 0
    return {
        x: slot.x * width + leftGap,
        y: slot.y * height + topGap,
        width: Math.max(0, slot.width * width - leftGap - rightGap),
        height: Math.max(0, slot.height * height - topGap - bottomGap)
    }
}

// Where a slot or handle of `geometry` starts across a workspace `width` wide; mirrored, it is
// placed as far from the right edge as it lies from the left one left to right.
function shownX(geometry, width, mirrored) {
    return mirrored ? width - geometry.x - geometry.width : geometry.x
}

function vertical(handleData) {
    return handleData.cut !== 2
}

function handleGeometry(handleData, width, height, gap) {
    if (vertical(handleData))
        return { x: handleData.position * width - gap / 2, y: handleData.start * height, width: gap, height: handleData.length * height }
    return { x: handleData.start * width, y: handleData.position * height - gap / 2, width: handleData.length * width, height: gap }
}

// The cuts after a handle was dragged to value; a and b stay 0.08 apart and away from the edges.
function dragged(cuts, cut, value) {
    var result = cuts.slice()
    if (cut === 0)
        result[0] = Math.min(Math.max(value, 0.08), cuts[1] - 0.08)
    else if (cut === 1)
        result[1] = Math.min(Math.max(value, cuts[0] + 0.08), 0.92)
    else
        result[2] = Math.min(Math.max(value, 0.08), 0.92)
    return result
}

// The workspace state after choosing a mode: the cuts of the mode left are remembered, the
// chosen mode gets its remembered cuts unless reset.
function configure(state, mode, reset) {
    var memories = Object.assign({}, state.memories)
    if (state.previousMode > 0)
        memories[state.previousMode] = state.cuts.slice()
    var remembered = memories[mode]
    return {
        memories: memories,
        previousMode: mode,
        cuts: !reset && remembered !== undefined ? remembered.slice() : defaults(mode)
    }
}
