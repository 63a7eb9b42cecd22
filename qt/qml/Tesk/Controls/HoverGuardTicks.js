.pragma library

// How many outside ticks close a guarded popup.
var closingTicks = 3

// The guard's count after one tick: back to 0 inside, one more outside, and 0 again once it
// closes the popup.
function next(outsideTicks, inside) {
    if (inside)
        return { ticks: 0, close: false }
    var ticks = outsideTicks + 1
    if (ticks >= closingTicks)
        return { ticks: 0, close: true }
    return { ticks: ticks, close: false }
}
