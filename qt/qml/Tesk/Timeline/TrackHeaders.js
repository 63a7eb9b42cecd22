.pragma library

// The look of one track header from its inputs: the lane's kind, its icon, names and
// descriptions, and the four state cells. Colours are base colours; the header maps the ones
// that follow the theme.

var textBase = -100
var stateKeys = ["locked", "visible", "muted", "solo"]

// The entry of `rows` (text lane rows or track rows) with this lane code, or null.
function rowOf(rows, lane) {
    for (var i = 0; i < (rows ? rows.length : 0); ++i) {
        if (rows[i].lane === lane)
            return rows[i]
    }
    return null
}

// The lane's kind, from the header's inputs and the controller's rows: "text", "audio",
// "filter", "adjustment" or "video", and whether a text lane holds graphics.
function laneKind(textTrack, audioTrack, lane, textRows, trackRows) {
    if (textTrack) {
        var textRow = rowOf(textRows, lane)
        return { kind: "text", graphic: textRow !== null && textRow.graphic === true }
    }
    if (audioTrack)
        return { kind: "audio", graphic: false }
    var row = null
    for (var i = 0; i < (trackRows ? trackRows.length : 0); ++i) {
        if (trackRows[i].audio !== true && trackRows[i].lane === lane) {
            row = trackRows[i]
            break
        }
    }
    var type = row !== null ? row.type : ""
    return { kind: type === "filter" || type === "adjustment" ? type : "video", graphic: false }
}

// The plain lane index: text lane n for the lane code −100 − n, else the lane itself.
function laneIndex(textTrack, lane) {
    return textTrack ? textBase - lane : lane
}

function isPrimary(occupied, mainTrack, kind, index) {
    return occupied === true && mainTrack !== null && mainTrack !== undefined && mainTrack.kind === kind
           && mainTrack.lane === index
}

function namePrefix(textTrack, audioTrack) {
    return textTrack ? "text" : audioTrack ? "audio" : "video"
}

function iconKind(kind, graphic) {
    return graphic ? "graphic" : kind
}

function iconTint(audioTrack, primary) {
    return audioTrack ? "#c3a8e8" : primary ? "#ffffff" : "#9bcdb8"
}

// The kind icon's accessible name (Chinese source texts, translated by the caller).
function iconName(kind, graphic, primary) {
    if (kind === "filter")
        return "滤镜轨道"
    if (kind === "adjustment")
        return "调整轨道"
    if (graphic)
        return "图形轨道"
    if (kind === "text")
        return "文字轨道"
    if (kind === "audio")
        return "音频轨道"
    return primary ? "视频主轨道" : "视频轨道，点击设置为主轨道"
}

function iconHint(primary) {
    return primary ? "主轨道" : "点击设置为主轨道"
}

// Cells without a button: an audio lane has no visibility, and text, adjustment and filter lanes
// have no sound of their own.
function isSpacer(key, kind) {
    if (key === "visible")
        return kind === "audio"
    if (key === "muted" || key === "solo")
        return kind === "text" || kind === "adjustment" || kind === "filter"
    return false
}

var descriptions = {
    locked: ["锁定轨道", "解锁轨道"],
    visible: ["显示轨道", "隐藏轨道"],
    muted: ["静音轨道", "取消静音"],
    solo: ["独奏轨道", "取消独奏"]
}

// One state cell: what it shows and names. `state` is the lane's flags; a missing flag is off.
function cell(key, header) {
    var value = header.state !== null && header.state !== undefined && header.state[key] === true
    var spacer = isSpacer(key, header.kind)
    var hidden = !(header.state !== null && header.state !== undefined && header.state.visible === true)
    var disabledByHiding = !header.audioTrack && hidden && (key === "muted" || key === "solo")
    var enabled = !spacer && !disabledByHiding
    var toggled = key === "visible" ? !value : value
    var description = descriptions[key][value ? 1 : 0]
    var suffix = header.lane > 0 || header.textTrack ? "-" + header.lane : ""
    return {
        key: key,
        value: value,
        spacer: spacer,
        disabledByHiding: disabledByHiding,
        enabled: enabled,
        toggled: toggled,
        description: description,
        objectName: namePrefix(header.textTrack, header.audioTrack) + (spacer ? "TrackSpacer-" : "Track-") + key + suffix,
        iconActive: key === "muted" ? !value : value,
        tint: !enabled ? "#5c6772" : toggled ? "#a1f1c9" : "#a6b2c0"
    }
}

// A state button's background: "" draws none.
function cellBackground(toggled, hovered) {
    return toggled ? "#34594a" : hovered ? "#303841" : ""
}
