.pragma library

// The editor window's key bindings as data: which binding each key sequence has, when each one
// is live, and what the arrow keys and the clipboard keys do. The window only reads the answers.

// Each binding: its name, its key sequences and whether holding the key repeats it.
var bindings = [
    { name: "removeTransition", keys: ["Delete", "Backspace"], repeat: false },
    { name: "frameBack", keys: ["Left"], repeat: true },
    { name: "frameForward", keys: ["Right"], repeat: true },
    { name: "importMedia", keys: ["Ctrl+I"], repeat: true },
    { name: "openProject", keys: ["Ctrl+O"], repeat: true },
    { name: "save", keys: ["Ctrl+S"], repeat: true },
    { name: "undo", keys: ["Ctrl+Z"], repeat: false },
    { name: "redo", keys: ["Ctrl+Shift+Z"], repeat: false },
    { name: "playback", keys: ["Space"], repeat: true },
    { name: "markIn", keys: ["I"], repeat: true },
    { name: "markOut", keys: ["O"], repeat: true },
    { name: "split", keys: ["Ctrl+B"], repeat: true },
    { name: "copy", keys: ["Ctrl+C"], repeat: true, verb: "copy" },
    { name: "cut", keys: ["Ctrl+X"], repeat: true, verb: "cut" },
    { name: "paste", keys: ["Ctrl+V"], repeat: true, verb: "paste" },
    { name: "copyProperties", keys: ["Ctrl+Shift+C"], repeat: true, verb: "copyProperties" },
    { name: "pasteProperties", keys: ["Ctrl+Shift+V"], repeat: true, verb: "pasteProperties" },
    { name: "detachAudio", keys: ["Ctrl+Shift+S"], repeat: true, verb: "detachAudio" },
    { name: "compound", keys: ["Alt+G"], repeat: true, verb: "compound" },
    { name: "dissolve", keys: ["Alt+Shift+G"], repeat: true, verb: "dissolve" },
    { name: "disable", keys: ["V"], repeat: true, verb: "disable" },
    { name: "clipboardDelete", keys: ["Backspace"], repeat: true, verb: "delete" },
    { name: "deleteSelected", keys: ["Delete"], repeat: true },
    { name: "toolSelect", keys: ["A"], repeat: true, tool: "select" },
    { name: "toolSplit", keys: ["B"], repeat: true, tool: "split" },
    { name: "toolLeft", keys: ["["], repeat: true, tool: "left" },
    { name: "toolRight", keys: ["]"], repeat: true, tool: "right" },
    { name: "trimLeft", keys: ["Q"], repeat: true, action: "trimLeft" },
    { name: "trimRight", keys: ["W"], repeat: true, action: "trimRight" },
    { name: "marker", keys: ["M"], repeat: true, action: "marker" },
    { name: "mainMagnet", keys: ["P"], repeat: true, action: "mainMagnet" },
    { name: "autoSnap", keys: ["N"], repeat: true, action: "autoSnap" },
    { name: "linkage", keys: ["~", "`"], repeat: true, action: "linkage" },
    { name: "previewAxis", keys: ["S"], repeat: true, action: "previewAxis" }
]

// The keyframe menu's own keys, live only while it shows.
var menuBindings = [
    { name: "menuCopy", keys: ["Ctrl+C"] },
    { name: "menuDelete", keys: ["Delete", "Backspace"] }
]

function binding(name) {
    for (var i = 0; i < bindings.length; ++i) {
        if (bindings[i].name === name)
            return bindings[i]
    }
    return null
}

// Arrow keys step a frame unless the keyboard belongs to text entry or to a control that uses
// them itself.
function frameStepEnabled(s) {
    return s.editing === true && !s.busy && !s.recording && !s.editingText && !s.focusOnControl
}

// The clipboard row's guard for one verb.
function clipboardLive(s, verb) {
    if (verb === "delete" && s.transitionSelected)
        return false
    if (s.keyframeMenuVisible || !s.editing || s.busy || s.editingText || s.deletionMenuOpen || s.libraryFocused)
        return false
    if (verb === "paste")
        return s.canPasteClips === true || s.canPasteKeyframes === true
    return s.clipSelected === true || ((verb === "copy" || verb === "delete") && s.keyframeSelected === true)
}

// Whether each binding is live in state `s`: a map from binding name to bool. The menu's own keys
// are included so that a caller can see every binding of one key sequence.
function liveBindings(s) {
    var common = s.editing === true && !s.busy && !s.editingText
    var live = {
        removeTransition: s.transitionSelected === true && s.editing === true && !s.busy && !s.editingText
                          && !s.keyframeMenuVisible && !s.deletionMenuOpen && !s.libraryFocused,
        frameBack: frameStepEnabled(s),
        frameForward: frameStepEnabled(s),
        importMedia: s.editing === true && !s.busy,
        openProject: s.windowVisible === true && !s.busy,
        save: s.editing === true && !s.busy,
        undo: s.editing === true && s.canUndo === true && !s.editingText,
        redo: s.editing === true && s.canRedo === true && !s.editingText,
        playback: s.editing === true && (s.assetPreviewActive === true || s.timelineDuration > 0) && !s.busy
                  && !s.previewMissing && !s.editingText,
        markIn: s.editing === true && s.selectedMusic < 0 && !s.editingText && s.hasSelection === true
                && s.previewReady === true && !s.busy,
        split: s.editing === true && !s.editingText && s.contentDuration > 0 && s.clipSelected === true
               && !s.selectionLocked && !s.busy,
        deleteSelected: !s.transitionSelected && !s.keyframeMenuVisible && s.editing === true
                        && (s.keyframeSelected === true || (s.clipSelected === true && !s.selectionLocked))
                        && !s.busy && !s.editingText && !s.deletionMenuOpen
                        && !(s.libraryFocused && s.librarySelected),
        menuCopy: s.keyframeMenuVisible === true,
        menuDelete: s.keyframeMenuVisible === true
    }
    live.markOut = live.markIn
    for (var i = 0; i < bindings.length; ++i) {
        var b = bindings[i]
        if (b.verb !== undefined)
            live[b.name] = clipboardLive(s, b.verb)
        else if (b.tool !== undefined || b.action !== undefined)
            live[b.name] = common
    }
    return live
}

// The names of the live bindings of one key sequence, the keyframe menu's included.
function liveFor(s, key) {
    var live = liveBindings(s)
    var names = []
    var all = bindings.concat(menuBindings)
    for (var i = 0; i < all.length; ++i) {
        if (all[i].keys.indexOf(key) >= 0 && live[all[i].name])
            names.push(all[i].name)
    }
    return names
}

// Every key sequence any binding uses, each once.
function allKeys() {
    var keys = []
    var all = bindings.concat(menuBindings)
    for (var i = 0; i < all.length; ++i) {
        for (var k = 0; k < all[i].keys.length; ++k) {
            if (keys.indexOf(all[i].keys[k]) < 0)
                keys.push(all[i].keys[k])
        }
    }
    return keys
}

// The playhead one frame on (`direction` +1) or back (−1) from `position` ms. Millisecond
// positions stand for rounded frame boundaries: the half-millisecond tolerance keeps repeated
// steps from drifting or sticking.
function frameStepTarget(position, fps, direction) {
    if (!(fps > 0))
        return Math.max(0, position)
    var frame = direction > 0 ? Math.floor((position + 0.5) * fps / 1000) + 1
                              : Math.ceil((position - 0.5) * fps / 1000) - 1
    return Math.max(0, Math.round(frame * 1000 / fps))
}

// The view's new left edge that keeps the playhead in view, or -1 when it already shows.
function keepInView(position, extent, contentWidth, viewX, viewWidth) {
    var x = position / Math.max(1, extent) * contentWidth
    if (x < viewX)
        return x
    if (x - viewX > viewWidth - 12)
        return Math.max(0, Math.min(contentWidth - viewWidth, x - viewWidth + 12))
    return -1
}

// What a clipboard key does: "keyframe" (the selected keyframe gets the verb), "pasteKeyframes"
// (the copied keyframes go onto the inspected clip at the playhead) or "selection" (the verb
// goes to the selected clips).
function clipboardChoice(verb, keyframeSelected, canPasteKeyframes, inspectedClip) {
    if (keyframeSelected && (verb === "copy" || verb === "delete"))
        return "keyframe"
    if (verb === "paste" && canPasteKeyframes && inspectedClip >= 0)
        return "pasteKeyframes"
    return "selection"
}

// The playhead as a time in a clip's source.
function sourceTimeAt(clip, position) {
    return (clip.inPoint || 0) + position - (clip.start || 0)
}
