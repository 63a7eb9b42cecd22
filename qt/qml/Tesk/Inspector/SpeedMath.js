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
function labelled(index, nodes, plotW) {
    if (index === 0 || index === nodes.length - 1)
        return true
    return (Number(nodes[index].time) - Number(nodes[index - 1].time)) * plotW > 40
}

// The nodes and their output times of the editor's speed settings, empty when missing.
function nodesOf(settings) {
    return settings && Array.isArray(settings.nodes) ? settings.nodes : []
}

function nodeTimesOf(settings) {
    return settings && Array.isArray(settings.nodeTimes) ? settings.nodeTimes : []
}

// A node of the curve in control pixels: its x, the heights of its two speeds and of its marker,
// the stroke from the previous node's right speed to its left speed, whether its time is shown
// and the time's text; `from` holds what it was worked out from.
function place(nodes, nodeTimes, i, previous, plotW, plotH, from) {
    var x = nodeX(nodes[i].time, plotW)
    var low = ordinate(nodes[i].left, plotH)
    var high = ordinate(nodes[i].right, plotH)
    return {
        x: x,
        left: low,
        right: high,
        middle: (low + high) / 2,
        stroke: previous ? PlotMath.segment(previous.x, previous.right, x, low) : PlotMath.segment(x, low, x, low),
        labelled: labelled(i, nodes, plotW),
        time: (Number(nodeTimes[i]) / 1000 || 0).toFixed(2) + "s",
        from: from
    }
}

// What a node's place depends on: its own values and time, the previous node's, whether it is
// the last, and the plot's size.
function inputs(nodes, nodeTimes, i, plotW, plotH) {
    var node = nodes[i]
    var before = i > 0 ? nodes[i - 1] : null
    return [Number(node.time), Number(node.left), Number(node.right), Number(nodeTimes[i]),
            before ? Number(before.time) : -1, before ? Number(before.right) : -1, i === nodes.length - 1, plotW, plotH]
}

function sameInputs(a, b) {
    for (var i = 0; i < a.length; ++i) {
        if (a[i] !== b[i])
            return false
    }
    return true
}

// Every node placed, worked out once per change of the settings or the size. A node whose inputs
// did not change keeps its place from `earlier`, the same object, so that what shows it can tell
// at once that nothing moved.
function placed(nodes, nodeTimes, plotW, plotH, earlier) {
    var result = []
    for (var i = 0; i < nodes.length; ++i) {
        var from = inputs(nodes, nodeTimes, i, plotW, plotH)
        var old = earlier && i < earlier.length ? earlier[i] : null
        result.push(old && sameInputs(old.from, from) ? old
                                                     : place(nodes, nodeTimes, i, i > 0 ? result[i - 1] : null, plotW, plotH, from))
    }
    return result
}

// What a node shows before it is first placed.
var unplaced = { x: NaN, left: NaN, right: NaN, middle: NaN, stroke: null, labelled: null, time: null }
