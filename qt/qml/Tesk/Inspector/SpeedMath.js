.pragma library
.import "PlotMath.js" as PlotMath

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

// A node of the curve in control pixels: its x, the heights of its two speeds and of its marker,
// the stroke from the previous node's right speed to its left speed, whether its time is shown
// and the time's text.
var unplaced = { x: left, left: 0, right: 0, middle: 0, stroke: PlotMath.segment(0, 0, 0, 0), labelled: false, time: "" }

// Every node placed, worked out once per change of the settings or the size.
function placed(nodes, nodeTimes, plotW, plotH) {
    var times = nodes.map(function(node) { return node.time })
    var result = []
    for (var i = 0; i < nodes.length; ++i) {
        var x = nodeX(nodes[i].time, plotW)
        var low = ordinate(nodes[i].left, plotH)
        var high = ordinate(nodes[i].right, plotH)
        var previous = i > 0 ? result[i - 1] : null
        result.push({
            x: x,
            left: low,
            right: high,
            middle: (low + high) / 2,
            stroke: previous ? PlotMath.segment(previous.x, previous.right, x, low) : PlotMath.segment(x, low, x, low),
            labelled: labelled(i, nodes.length, times, plotW),
            time: (Number(nodeTimes[i]) / 1000 || 0).toFixed(2) + "s"
        })
    }
    return result
}
