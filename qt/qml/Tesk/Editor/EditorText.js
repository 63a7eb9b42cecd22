.pragma library

function pad(value, digits) {
    var text = String(value)
    while (text.length < digits)
        text = "0" + text
    return text
}

// mm:ss.zzz; minutes take more digits when needed, negative times show as zero.
function time(ms) {
    var value = Math.max(0, Math.floor(Number(ms) || 0))
    var minutes = Math.floor(value / 60000)
    var seconds = Math.floor(value / 1000) % 60
    return pad(minutes, 2) + ":" + pad(seconds, 2) + "." + pad(value % 1000, 3)
}

// "[operation · stage 46%] " for a clip with a background operation, else empty.
function operationPrefix(operation) {
    if (!operation)
        return ""
    var text = "[" + operation.operation + " · " + operation.stage
    if (operation.progress >= 0)
        text += " " + Math.round(operation.progress * 100) + "%"
    return text + "] "
}

// What the clip's title tells while hovered: a failed operation's error, else its prefix.
function operationDetail(operation) {
    if (operation && operation.error)
        return String(operation.error)
    return operationPrefix(operation)
}

// Whether any selected clip or music clip has a background operation.
function selectedOperationHint(operations, clips, musicClips, clipIndices, musicIndices) {
    function busy(list, indices) {
        for (var i = 0; i < indices.length; ++i) {
            var clip = list[indices[i]]
            if (clip && operations[clip.id] !== undefined)
                return true
        }
        return false
    }
    return busy(clips || [], clipIndices || []) || busy(musicClips || [], musicIndices || [])
}

// Whether a clip still has a keyframe at `sourceTime`.
function hasKeyframeAt(clip, sourceTime) {
    var keys = (clip && clip.keyframes) || []
    for (var k = 0; k < keys.length; ++k) {
        if (keys[k].sourceTime === sourceTime)
            return true
    }
    return false
}

// The index of the clip whose selected keyframe still exists, else -1.
function keySelectionIndex(clips, clipId, sourceTime) {
    if (!clipId)
        return -1
    for (var i = 0; i < clips.length; ++i) {
        if (clips[i].id === clipId)
            return hasKeyframeAt(clips[i], sourceTime) ? i : -1
    }
    return -1
}
