.pragma library

// The export dialog's option map and the rules that keep its audio options consistent.

var bitRates = [64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 448, 512]
var standardFrameRates = [24, 25, 29.97, 30, 50, 59.94, 60, 120]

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

function audioRates(format) {
    if (format === "mp3")
        return [32000, 44100, 48000]
    if (format === "wav" || format === "flac")
        return [22050, 24000, 32000, 44100, 48000, 64000, 88200, 96000, 176400, 192000]
    return [22050, 24000, 32000, 44100, 48000, 64000, 88200, 96000]
}

function audioBits(format, rate) {
    var limit = format === "mp3" ? 320 : rate * 12 / 1000
    return bitRates.filter(function(value) { return value <= limit })
}

// A copy of `settings` with `key` set and the dependent audio options corrected.
function set(settings, key, value) {
    var copy = {}
    for (var name in settings)
        copy[name] = settings[name]
    copy[key] = value
    if (audioRates(copy.audioFormat).indexOf(copy.audioRate) < 0)
        copy.audioRate = 48000
    var bits = audioBits(copy.audioFormat, copy.audioRate)
    if (bits.indexOf(copy.audioBitrate) < 0)
        copy.audioBitrate = bits[bits.length - 1]
    var videoBits = audioBits("aac", copy.videoAudioRate)
    if (videoBits.indexOf(copy.videoAudioBitrate) < 0)
        copy.videoAudioBitrate = videoBits[videoBits.length - 1]
    return copy
}

// The offered frame rates: the project rate (30 when missing) among the standard ones.
function frameRates(projectRate) {
    var rate = Number(projectRate)
    if (!(rate > 0))
        rate = 30
    var list = standardFrameRates.slice()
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

function rateItems(format) {
    return audioRates(format).map(function(value) { return { label: kiloLabel(value, " kHz"), value: value } })
}

function bitItems(format, rate) {
    return audioBits(format, rate).map(function(value) { return { label: value + " kbps", value: value } })
}

function frameRateItems(projectRate) {
    return frameRates(projectRate).map(function(value) { return { label: value + " fps", value: value } })
}

var videoBitrates = [500, 1000, 1500, 2000, 3000, 4000, 5000, 6000, 8000, 10000, 12000, 15000, 16000, 20000, 25000,
                     30000, 35000, 40000, 50000, 60000, 80000, 100000, 120000, 150000, 200000]

function videoBitrateItems(autoLabel) {
    return [{ label: autoLabel, value: 0 }].concat(videoBitrates.map(function(value) {
        return { label: kiloLabel(value, " Mbps"), value: value }
    }))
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
