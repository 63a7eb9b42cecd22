.pragma library

var floorDb = -60
var segments = 10

// Segment k (0 at the top) lights above -6 × (k + 1) dB.
function lit(level, segment) {
    return level > -6 * (segment + 1)
}

// Red near full scale, amber below it, green for the rest.
function litColour(segment) {
    return segment < 2 ? "#ed7474" : segment < 4 ? "#e8c26f" : "#87edc4"
}

// "−∞" at the floor, else the level rounded with the script engine's rounding.
function readout(level) {
    return level <= floorDb ? "\u2212\u221e" : String(Math.round(level))
}
