.pragma library

// The preferences the window mirrors in its own view properties, and the property each sets.
var keys = ["trackHeightScale", "timelineZoom", "previewQuality", "waveformRatio", "horizontalScrollSpeed", "verticalScrollSpeed"]
var properties = {
    trackHeightScale: "trackHeightScale",
    timelineZoom: "pixelsPerSecond",
    previewQuality: "playerQuality",
    waveformRatio: "waveformRatio",
    horizontalScrollSpeed: "horizontalScrollSpeed",
    verticalScrollSpeed: "verticalScrollSpeed"
}

// Only values that changed since the last copy are pushed, so an unrelated preference change
// does not overwrite what the user just set in the window. Returns the window property
// assignments and the new snapshot.
function changes(previous, values) {
    var assignments = []
    var snapshot = {}
    for (var i = 0; i < keys.length; ++i) {
        var key = keys[i]
        var value = values[key]
        snapshot[key] = value
        if (value === undefined || (previous && previous[key] === value))
            continue
        assignments.push({ property: properties[key], value: key === "waveformRatio" ? value / 100 : value })
    }
    return { assignments: assignments, snapshot: snapshot }
}
