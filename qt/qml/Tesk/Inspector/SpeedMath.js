.pragma library

// The speed curve's plot: speeds from 0.1x to 10x on a logarithmic axis, 10x at the top.
var left = 16

function plotWidth(width) {
    return Math.max(1, width - 32)
}

function plotHeight(height) {
    return Math.max(1, height - 35)
}

function ordinate(speed, plotH) {
    var s = Math.min(Math.max(Number(speed), 0.1), 10)
    return 8 + plotH * (1 - Math.log(s / 0.1) / Math.log(100))
}

function nodeX(time, plotW) {
    return left + Number(time) * plotW
}

// A drag of `dy` pixels upwards over the full plot height multiplies a speed by 100.
function dragFactor(pressY, y, plotH) {
    return Math.pow(100, (pressY - y) / plotH)
}

// Which nodes get a time label: the first, the last, and any more than 40 px right of the
// previous one.
function labelled(index, count, times, plotW) {
    if (index === 0 || index === count - 1)
        return true
    return (Number(times[index]) - Number(times[index - 1])) * plotW > 40
}
