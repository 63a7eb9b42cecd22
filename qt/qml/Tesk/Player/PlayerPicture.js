.pragma library

var identity = { x: 0, y: 0, rotation: 0, scaleX: 1, scaleY: 1, radius: 0, uniform: true, mirror: false }

// The transform of the shown clip, every key present.
function transformOf(values) {
    var result = {}
    for (var key in identity)
        result[key] = identity[key]
    if (values) {
        for (var name in result) {
            if (values[name] !== undefined && values[name] !== null)
                result[name] = values[name]
        }
    }
    return result
}

// Width over height of what is shown: the medium's when it has a size, else the project's.
function aspect(media, canvasWidth, canvasHeight) {
    if (media && media.height > 0 && media.width > 0)
        return media.width / media.height
    return canvasWidth / Math.max(1, canvasHeight)
}

// The largest rectangle of that aspect inside the canvas.
function fitSize(width, height, aspectRatio) {
    var fitWidth = Math.min(width, height * aspectRatio)
    return { width: fitWidth, height: fitWidth / Math.max(0.0001, aspectRatio) }
}

function covers(media, position) {
    return media.index >= 0 && media.start <= position && position < media.end
}

// Which single source shows, for the preview state:
// { media, position, scrubbing (a scrub frame is shown), ready (the timeline frame is ready) }.
// A missing file shows none of them, the scrub frame included.
function sources(state) {
    var media = state.media || {}
    var none = { timelineVideo: false, scrubFrame: false, assetVideo: false, audioCover: false,
                 audioGlyph: false, stillImage: false }
    if (media.missing === true)
        return none
    var asset = media.assetPreview === true
    var still = media.stillImage === true
    var audioOnly = media.audioOnly === true
    var index = media.index === undefined ? -1 : media.index
    var shown = { index: index, start: media.start, end: media.end }
    return {
        timelineVideo: !state.scrubbing && !asset && !still && state.ready === true && covers(shown, state.position),
        scrubFrame: state.scrubbing === true && index >= 0,
        assetVideo: asset && !still && !audioOnly,
        audioCover: asset && audioOnly && Boolean(media.cover),
        audioGlyph: asset && audioOnly && !media.cover,
        stillImage: !state.scrubbing && still && (asset || covers(shown, state.position))
    }
}

// Which hint an empty player shows: "audioOnly" (the timeline holds items but no length),
// "emptyTimeline" (ready, nothing on the timeline) or "newProject".
function emptyHint(hasItems, duration, ready) {
    if (hasItems && duration <= 0)
        return "audioOnly"
    return ready ? "emptyTimeline" : "newProject"
}

// The box of a text or graphic layer on the canvas, in screen pixels. A plain text spans 90 % of
// the canvas width at its raster's aspect, centred at 88 % of the height; a graphic is centred
// on the canvas at its raster size.
function textLayerBox(frame, rasterRatio, canvasWidth, canvasHeight, factor) {
    var t = transformOf(frame ? frame.transform : null)
    var graphic = frame && frame.graphic === true
    var width = (graphic ? (frame.rasterWidth || 0) * factor : canvasWidth * 0.9) * t.scaleX
    var height = (graphic ? (frame.rasterHeight || 0) * factor : canvasWidth * 0.9 * rasterRatio) * t.scaleY
    return {
        x: (canvasWidth - width) / 2 + t.x * factor,
        y: canvasHeight * (graphic ? 0.5 : 0.88) - height / 2 + t.y * factor,
        width: width,
        height: height,
        rotation: t.rotation
    }
}

// Lower lanes draw above higher ones, every text layer above the selection frame.
function textLayerZ(lane) {
    return 25 + (255 - (lane || 0)) / 1024
}
