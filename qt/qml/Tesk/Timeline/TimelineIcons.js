.pragma library

// The small line icons of the timeline: the kind and state icons of the track headers and the
// icons of the tool row. Each is drawn into a 20 × 20 box of a 2D context in one colour, so the
// drawing can be checked by kind against a recording context.

function begin(ctx, tint) {
    ctx.reset()
    ctx.strokeStyle = tint
    ctx.fillStyle = tint
    ctx.lineWidth = 1.5
    ctx.lineCap = "round"
    ctx.lineJoin = "round"
}

function line(ctx, x1, y1, x2, y2) {
    ctx.beginPath()
    ctx.moveTo(x1, y1)
    ctx.lineTo(x2, y2)
    ctx.stroke()
}

// Points as a flat list x0, y0, x1, y1, ...; `closed` closes the path before stroking, `filled`
// closes and fills it instead.
function path(ctx, points, closed, filled) {
    ctx.beginPath()
    ctx.moveTo(points[0], points[1])
    for (var i = 2; i < points.length; i += 2)
        ctx.lineTo(points[i], points[i + 1])
    if (closed || filled)
        ctx.closePath()
    if (filled)
        ctx.fill()
    else
        ctx.stroke()
}

function arc(ctx, x, y, radius, from, to, anticlockwise) {
    ctx.beginPath()
    ctx.arc(x, y, radius, from, to, anticlockwise === true)
    ctx.stroke()
}

function text(ctx, font, value, x, y, align) {
    ctx.font = font
    ctx.textAlign = align || "start"
    ctx.fillText(value, x, y)
}

// Draws the other half of a symmetric pair: the box flipped left to right.
function mirrored(ctx, draw) {
    ctx.save()
    ctx.translate(20, 0)
    ctx.scale(-1, 1)
    draw()
    ctx.restore()
}

function turned(ctx, angle, draw) {
    ctx.save()
    ctx.translate(10, 10)
    ctx.rotate(angle)
    draw()
    ctx.restore()
}

// The icons of a lane's kind ("video", "audio", "codeAnimation", "filter", "adjustment",
// "graphic", "text") and of its state buttons ("locked", "visible", "muted"; anything else is
// the solo "S"). `active` picks the state's variant: a closed padlock, an open eye, a sounding
// speaker.
function paintTrackIcon(ctx, kind, active, tint) {
    begin(ctx, tint)
    switch (kind) {
    case "video":
        ctx.strokeRect(2, 5, 11, 10)
        path(ctx, [13, 8, 18, 5, 18, 15, 13, 12])
        break
    case "audio":
        path(ctx, [8, 14, 8, 4, 17, 2, 17, 12])
        ctx.beginPath()
        ctx.ellipse(2, 12, 6, 5)
        ctx.fill()
        ctx.beginPath()
        ctx.ellipse(11, 10, 6, 5)
        ctx.fill()
        break
    case "codeAnimation":
        text(ctx, "bold 12px monospace", "</>", 1, 14)
        break
    case "filter":
        path(ctx, [3, 4, 17, 4, 12, 10, 12, 16, 8, 18, 8, 10], true)
        break
    case "adjustment":
        var knobs = [[4, 7], [10, 13], [16, 7]]
        for (var i = 0; i < knobs.length; ++i) {
            var y = knobs[i][0]
            var knob = knobs[i][1]
            line(ctx, 2, y, knob - 2, y)
            line(ctx, knob + 2, y, 18, y)
            line(ctx, knob, y - 2, knob, y + 2)
        }
        break
    case "graphic":
        path(ctx, [10, 2, 18, 10, 10, 18, 2, 10], true)
        break
    case "text":
        line(ctx, 3, 4, 17, 4)
        line(ctx, 10, 4, 10, 17)
        line(ctx, 6, 17, 14, 17)
        break
    case "locked":
        ctx.strokeRect(4, 9, 12, 9)
        if (active)
            arc(ctx, 10, 8, 4, Math.PI, 0)
        else
            arc(ctx, 13, 8, 4, Math.PI, -Math.PI / 2)
        line(ctx, 10, 12, 10, 15)
        break
    case "visible":
        ctx.beginPath()
        ctx.moveTo(1, 10)
        ctx.quadraticCurveTo(10, -1, 19, 10)
        ctx.quadraticCurveTo(10, 21, 1, 10)
        ctx.stroke()
        arc(ctx, 10, 10, 3, 0, 2 * Math.PI)
        if (!active)
            line(ctx, 3, 18, 17, 2)
        break
    case "muted":
        if (active) {
            path(ctx, [2, 7, 6, 7, 11, 3, 11, 17, 6, 13, 2, 13], true)
            arc(ctx, 10, 10, 6, -0.8, 0.8)
            arc(ctx, 10, 10, 9, -0.7, 0.7)
        } else {
            // Silenced: a solid speaker under a large cross, told apart at a glance.
            path(ctx, [2, 7, 6, 7, 11, 3, 11, 17, 6, 13, 2, 13], false, true)
            line(ctx, 13, 6, 19, 14)
            line(ctx, 19, 6, 13, 14)
        }
        break
    default:
        text(ctx, "bold 16px sans-serif", "S", 10, 16, "center")
        break
    }
}

function pointer(ctx) {
    path(ctx, [4, 3, 4, 16, 8, 12, 12, 17, 14, 16, 10, 11, 16, 10])
}

function undoArrow(ctx) {
    arc(ctx, 10, 11, 6, Math.PI, 2.2 * Math.PI)
    path(ctx, [3, 3, 3, 10, 9, 10])
}

function trimArrow(ctx) {
    line(ctx, 5, 3, 5, 17)
    line(ctx, 8, 10, 17, 10)
    path(ctx, [12, 6, 8, 10, 12, 14])
}

// The icons of the timeline's tool row, by name; an unknown name draws nothing.
function paintToolIcon(ctx, name, tint) {
    begin(ctx, tint)
    switch (name) {
    case "add":
        line(ctx, 10, 3, 10, 17)
        line(ctx, 3, 10, 17, 10)
        break
    case "select":
        pointer(ctx)
        break
    case "left":
        pointer(ctx)
        line(ctx, 1, 3, 1, 17)
        break
    case "right":
        pointer(ctx)
        line(ctx, 18, 3, 18, 17)
        break
    case "split":
        line(ctx, 10, 2, 10, 18)
        path(ctx, [3, 5, 7, 5, 7, 15, 3, 15])
        path(ctx, [17, 5, 13, 5, 13, 15, 17, 15])
        break
    case "undo":
        undoArrow(ctx)
        break
    case "redo":
        mirrored(ctx, function() { undoArrow(ctx) })
        break
    case "trimLeft":
        trimArrow(ctx)
        break
    case "trimRight":
        mirrored(ctx, function() { trimArrow(ctx) })
        break
    case "delete":
        line(ctx, 4, 5, 16, 5)
        line(ctx, 8, 2, 12, 2)
        path(ctx, [5, 7, 6, 17, 14, 17, 15, 7])
        line(ctx, 9, 8, 9, 14)
        line(ctx, 12, 8, 12, 14)
        break
    case "marker":
        path(ctx, [6, 3, 14, 3, 14, 16, 10, 12, 6, 16, 6, 3])
        break
    case "freeze":
        for (var i = 0; i < 3; ++i) {
            turned(ctx, i * Math.PI / 3, function() {
                line(ctx, 0, -8, 0, 8)
                path(ctx, [-3, -5, 0, -3, 3, -5])
                path(ctx, [-3, 5, 0, 3, 3, 5])
            })
        }
        break
    case "reverse":
        path(ctx, [9, 5, 3, 10, 9, 15], false, true)
        path(ctx, [17, 5, 11, 10, 17, 15], false, true)
        break
    case "mirror":
        line(ctx, 10, 2, 10, 18)
        path(ctx, [7, 5, 3, 15, 7, 15, 7, 5])
        path(ctx, [13, 5, 17, 15, 13, 15, 13, 5])
        break
    case "rotate":
        arc(ctx, 10, 11, 6, 0.1, 1.6 * Math.PI)
        path(ctx, [10, 2, 13, 5, 8, 6])
        break
    case "record":
        ctx.strokeRect(7, 2, 6, 10)
        arc(ctx, 10, 10, 6, 0, Math.PI)
        line(ctx, 10, 16, 10, 19)
        line(ctx, 6, 19, 14, 19)
        break
    case "mainMagnet":
        path(ctx, [4, 3, 4, 11, 5, 15, 10, 17, 15, 15, 16, 11, 16, 3, 12, 3, 12, 11, 10, 13, 8, 11, 8, 3, 4, 3])
        line(ctx, 4, 7, 8, 7)
        line(ctx, 12, 7, 16, 7)
        break
    case "autoSnap":
        line(ctx, 10, 2, 10, 18)
        path(ctx, [2, 6, 6, 10, 2, 14])
        path(ctx, [18, 6, 14, 10, 18, 14])
        break
    case "linkage":
        turned(ctx, -Math.PI / 4, function() {
            ctx.strokeRect(-3, -8, 6, 8)
            ctx.strokeRect(-3, 0, 6, 8)
            line(ctx, 0, -3, 0, 3)
        })
        break
    case "previewAxis":
        line(ctx, 10, 5, 10, 18)
        path(ctx, [6, 2, 14, 2, 10, 6])
        line(ctx, 3, 10, 6, 10)
        line(ctx, 14, 10, 17, 10)
        break
    default:
        break
    }
}
