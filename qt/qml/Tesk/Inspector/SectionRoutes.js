.pragma library

// Where a fold section's group leads: which values decide "modified", which calls keyframe and
// reset it, and which background operation's progress its header shows. The group's prefix
// decides: "text:" groups belong to the text style (and "text:tracking" to the tracking state),
// "audio:" groups to the clip audio settings, the three speed groups to the speed settings, and
// every other group to the clip values.

var speedGroups = ["regularSpeed", "curveSpeed", "beatSpeed"]
// Sections whose pages reset them on resetRequested.
var pageResetGroups = ["customCutout", "portrait", "beauty", "body"]
var cancellableGroups = ["stabilize", "motion", "portrait"]

function kind(group) {
    var name = String(group)
    if (name === "text:tracking")
        return "textTracking"
    if (name.indexOf("text:") === 0)
        return "text"
    if (name.indexOf("audio:") === 0)
        return "audio"
    if (speedGroups.indexOf(name) >= 0)
        return "speed"
    return "clip"
}

function isText(group) {
    return String(group).indexOf("text:") === 0
}

function isAudio(group) {
    return String(group).indexOf("audio:") === 0
}

// The audio settings' own name of an "audio:" group.
function audioGroup(group) {
    return String(group).substring(6)
}

function cancellable(group) {
    return cancellableGroups.indexOf(group) >= 0
}

// The map the group's values live in.
function values(group, editor, soundValues, clipValues) {
    switch (kind(group)) {
    case "textTracking":
        return editor.textTracking
    case "text":
        return editor.textStyle
    case "audio":
        return soundValues
    case "speed":
        return editor.speedSettings
    }
    return clipValues
}

function canKeyframe(group, editor, soundValues) {
    if (isText(group))
        return editor.textStyle.canKeyframe === true
    if (isAudio(group))
        return soundValues !== null && soundValues !== undefined && soundValues.canKeyframe === true
    return editor.canAddClipKeyframe === true
}

function keyframeAt(group, editor) {
    if (isText(group))
        return editor.textKeyframeAt(group) === true
    if (isAudio(group))
        return editor.audioKeyframeAt(audioGroup(group)) === true
    return editor.clipKeyframeAt(group) === true
}

function toggleKeyframes(group, editor) {
    if (isText(group))
        return editor.toggleTextKeyframes(group)
    if (isAudio(group))
        return editor.toggleAudioKeyframes(audioGroup(group))
    return editor.toggleClipKeyframes(group)
}

// The section's own reset; the page-reset groups call nothing here.
function reset(group, editor) {
    switch (kind(group)) {
    case "textTracking":
        return editor.setTextTracking({ reset: true })
    case "text":
        return editor.resetTextProperties(group)
    case "audio":
        return editor.resetAudioSettings(audioGroup(group))
    }
    if (pageResetGroups.indexOf(group) >= 0)
        return false
    return editor.resetClipProperties(group)
}

// Whether an operation's stored (Chinese) name is the group's job.
function operationMatches(group, name) {
    var text = String(name || "")
    switch (group) {
    case "stabilize":
        return text.indexOf("防抖") >= 0
    case "motion":
        return text.indexOf("模糊") >= 0
    case "maskTracking":
        return text.indexOf("蒙版跟踪") >= 0
    case "portrait":
        return text.indexOf("智能抠像") >= 0
    case "customCutout":
        return text.indexOf("抠像") >= 0 && text.indexOf("智能抠像") < 0
    }
    return false
}

// The stage and the amount done, as a header shows them; empty unless the operation is the
// group's job.
function progressText(group, operation) {
    if (!operation || !operationMatches(group, operation.operation))
        return ""
    var progress = Number(operation.progress)
    return String(operation.stage || "") + " " + (progress >= 0 ? Math.round(progress * 100) + "%" : "")
}

// The operation registered for the clip the inspector shows, or null.
function inspectedOperation(editor) {
    var index = editor.inspectedClip
    var clips = editor.clips || []
    if (index < 0 || index >= clips.length || !clips[index])
        return null
    return (editor.clipOperations || {})[clips[index].id] || null
}
