.pragma library

// The rules of the music generation form, kept apart from its controls.

// The vocal languages the service sings in; the empty code leaves the choice to it.
var languageCodes = ["", "ar", "az", "bg", "bn", "ca", "cs", "da", "de", "el", "en", "es", "fa", "fi", "fr", "he",
                     "hi", "hr", "ht", "hu", "id", "is", "it", "ja", "ko", "la", "lt", "ms", "ne", "nl", "no", "pa",
                     "pl", "pt", "ro", "ru", "sa", "sk", "sr", "sv", "sw", "ta", "te", "th", "tl", "tr", "uk", "ur",
                     "vi", "yue", "zh"]

// What the meter choices send, in their order.
var meters = ["", "2", "3", "4", "6"]

// A key such as "C major" or "F# minor": one note letter, an optional sign, the mode.
var keyPattern = /^[A-G][#b♯♭]? (major|minor)$/

function sourceRequired(mode) {
    return mode !== "simple" && mode !== "text2music"
}

function trackMode(mode) {
    return mode === "lego" || mode === "extract" || mode === "complete"
}

function promptMode(mode) {
    return mode === "simple" || mode === "text2music"
}

function lyricsShown(mode, instrumental) {
    return (mode === "text2music" && !instrumental) || mode === "cover" || mode === "repaint" || mode === "lego"
        || mode === "complete"
}

// The native name of a language by its code; the code itself when Qt knows no such locale.
function nativeName(locale, code) {
    if (!locale || locale.name === "C" || !locale.nativeLanguageName)
        return code
    return locale.nativeLanguageName
}

// The last segment of a file URL, percent-decoded where it decodes.
function fileName(url) {
    var text = String(url || "")
    var segment = text.substring(text.lastIndexOf("/") + 1)
    try {
        return decodeURIComponent(segment)
    } catch (error) {
        return segment
    }
}

// `selection` with `id` ticked (appended at the end) or unticked.
function withTrack(selection, id, ticked) {
    var list = (Array.isArray(selection) ? selection : []).filter(function(entry) { return entry !== id })
    if (ticked)
        list.push(id)
    return list
}

// The options sent for what the form holds (`form`: the inputs as plain values). Numbers are
// parsed here; the caller has checked them with their validators already. Answers
// { options } or { error: "key" } when the key text is not a key.
function options(form) {
    var mode = form.mode
    var result = {
        mode: mode,
        caption: mode === "extract" ? "" : form.caption,
        lyrics: lyricsShown(mode, form.instrumental) ? form.lyrics : "",
        instrumental: promptMode(mode) && form.instrumental,
        thinking: form.thinking,
        quality: form.quality === 1 ? "sft" : "turbo"
    }
    if (promptMode(mode)) {
        if (form.duration.trim() !== "")
            result.duration = Number(form.duration)
        if (form.bpm.trim() !== "")
            result.bpm = Number(form.bpm)
        var key = form.key.trim()
        if (key !== "") {
            if (!keyPattern.test(key))
                return { error: "key" }
            result.keyscale = key
        }
        result.timesignature = meters[form.meter] || ""
        result.vocal_language = languageCodes[form.language] || ""
    }
    if (mode === "cover")
        result.strength = form.strength / 100
    if (mode === "repaint") {
        result.start = form.fromTime.trim() === "" ? 0 : Number(form.fromTime)
        result.end = form.toTime.trim() === "" ? 0 : Number(form.toTime)
    }
    if (trackMode(mode))
        result.tracks = mode === "complete" ? form.trackSelection.slice() : (form.track !== "" ? [form.track] : [])
    if (form.seed.trim() !== "")
        result.seed = Number(form.seed)
    return { options: result }
}
