.pragma library

// A drag of `dy` pixels upwards over the full plot height multiplies a speed by 100.
function dragFactor(pressY, y, plotH) {
    return Math.pow(100, (pressY - y) / plotH)
}

// The nodes of the editor's speed settings, empty when missing.
function nodesOf(settings) {
    return settings && Array.isArray(settings.nodes) ? settings.nodes : []
}
