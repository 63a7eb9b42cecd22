.pragma library

// The export dialog's option map and the rules that keep its audio options consistent.
// `tables` is the editor's exportOptionTables(): the rates, bitrates and formats the export
// itself accepts.

// All keys, sent whole with every request.
function defaults() {
    return {
        video: true,
        videoHeight: 0,
        videoFormat: "mp4",
        frameRate: 30,
        videoBitrate: 0,
        videoCodec: "h264",
        videoAudioBitrate: 192,
        videoAudioRate: 48000,
        audio: false,
        audioFormat: "mp3",
        audioBitrate: 192,
        audioRate: 48000,
        gif: false,
        gifHeight: 480,
        gifFps: 15,
        subtitle: false,
        subtitleFormat: "srt"
    }
}

// Any format the tables do not name is AAC's.
function audioRates(tables, format) {
    var rates = tables.audioRates[format]
    return rates !== undefined ? rates : tables.audioRates.aac
}

function audioBits(tables, format, rate) {
    var byRate = tables.audioBitrates[format]
    var bits = (byRate !== undefined ? byRate : tables.audioBitrates.aac)[String(rate)]
    return bits !== undefined ? bits : []
}

// A copy of `settings` with `key` set and the dependent audio options corrected.
function set(tables, settings, key, value) {
    var copy = {}
    for (var name in settings)
        copy[name] = settings[name]
    copy[key] = value
    if (audioRates(tables, copy.audioFormat).indexOf(copy.audioRate) < 0)
        copy.audioRate = 48000
    var bits = audioBits(tables, copy.audioFormat, copy.audioRate)
    if (bits.indexOf(copy.audioBitrate) < 0)
        copy.audioBitrate = bits[bits.length - 1]
    var videoBits = audioBits(tables, "aac", copy.videoAudioRate)
    if (videoBits.indexOf(copy.videoAudioBitrate) < 0)
        copy.videoAudioBitrate = videoBits[videoBits.length - 1]
    return copy
}

// The offered frame rates: the project rate (30 when missing) among the standard ones.
function frameRates(tables, projectRate) {
    var rate = Number(projectRate)
    if (!(rate > 0))
        rate = 30
    var list = tables.frameRates.slice()
    if (list.indexOf(rate) < 0)
        list.push(rate)
    return list.sort(function(a, b) { return a - b })
}

function pad(value) {
    return value < 10 ? "0" + value : String(value)
}

function formatTime(milliseconds) {
    var s = Math.max(0, Math.floor((Number(milliseconds) || 0) / 1000))
    return pad(Math.floor(s / 3600)) + ":" + pad(Math.floor(s / 60) % 60) + ":" + pad(s % 60)
}

function sizeText(bytes) {
    var n = Number(bytes) || 0
    if (n >= 1073741824)
        return (n / 1073741824).toFixed(2) + " GB"
    return (n / 1048576).toFixed(1) + " MB"
}

// A folder URL as the path the user knows: no scheme, decoded, no slash before a drive letter.
function folderText(url) {
    var text = String(url || "")
    if (text.indexOf("file://") === 0)
        text = text.substring(7)
    try {
        text = decodeURIComponent(text)
    } catch (malformed) {
        // A stray percent sign stays as typed.
    }
    if (/^\/[A-Za-z]:/.test(text))
        text = text.substring(1)
    return text
}

// Option lists as { label, value }; labels with units stay untranslated.
function kiloLabel(value, unit) {
    return String(value / 1000) + unit
}

function rateItems(tables, format) {
    return audioRates(tables, format).map(function(value) { return { label: kiloLabel(value, " kHz"), value: value } })
}

function bitItems(tables, format, rate) {
    return audioBits(tables, format, rate).map(function(value) { return { label: value + " kbps", value: value } })
}

function frameRateItems(tables, projectRate) {
    return frameRates(tables, projectRate).map(function(value) { return { label: value + " fps", value: value } })
}

function gifRateItems(tables) {
    return tables.gifFrameRates.map(function(value) { return { label: value + " fps", value: value } })
}

// The heights offered for "video" or "gif"; 0 keeps the canvas height and reads `originalLabel`.
function heightItems(tables, kind, originalLabel) {
    return tables[kind === "gif" ? "gifHeights" : "videoHeights"].map(function(value) {
        return { label: value === 0 ? originalLabel : value + "p", value: value }
    })
}

function videoBitrateItems(tables, autoLabel) {
    return [{ label: autoLabel, value: 0 }].concat(tables.videoBitrates.map(function(value) {
        return { label: kiloLabel(value, " Mbps"), value: value }
    }))
}

var formatLabels = { mp4: "MP4", mov: "MOV", mkv: "MKV", mp3: "MP3", wav: "WAV", m4a: "AAC / M4A", flac: "FLAC",
                     srt: "SRT", ass: "ASS", vtt: "WebVTT" }

// The formats of one kind ("video", "audio", "subtitle") in the order the export lists them.
function formatItems(tables, kind) {
    return tables.formats[kind].map(function(value) {
        var label = formatLabels[value]
        return { label: label !== undefined ? label : value.toUpperCase(), value: value }
    })
}

// The index of the first item whose value equals `value`, else the first.
function choiceIndex(items, value) {
    for (var i = 0; i < items.length; ++i) {
        if (items[i].value === value)
            return i
    }
    return 0
}

function anySection(settings) {
    return settings.video === true || settings.audio === true || settings.gif === true || settings.subtitle === true
}
