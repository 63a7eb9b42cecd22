pragma ComponentBehavior: Bound
import QtQuick
import Tesk
import "TimelineDrop.js" as Drop
import "TimelineGeometry.js" as Geometry

// The one drop target of the timeline. It takes every drag without a key filter, tells the
// sources apart by their properties (Qt 6.4 hands internal drags over with empty keys), asks
// the controller for a plan on every move, draws it, writes it back into the source, scrolls
// near the edges, and commits the plan on drop.
DropArea {
    id: drop

    required property var canvas
    readonly property TimelineView timelineView: canvas.timelineView
    readonly property var view: canvas.view
    readonly property real rulerHeight: 32

    property var sourceItem: null
    property var preview: ({})
    property real pointerX: 0
    property real pointerY: 0
    property var selectionTarget: ({ row: 0, insertion: false })
    property int targetLane: 0
    property int placementLane: 0
    property real targetTime: 0
    property var snapResult: ({ snapped: false, guide: -1 })
    property string effectTarget: ""
    property var libraryRequest: ({})
    property bool externalAudio: false
    property point dwellAnchor: Qt.point(-1000, -1000)
    property double dwellSince: 0
    property bool dwellReady: false

    readonly property bool effectDrag: sourceItem !== null && sourceItem.effectType !== undefined && sourceItem.effectType >= 0
    readonly property bool libraryDrag: sourceItem !== null && sourceItem.libraryItem === true
    readonly property bool movingDrag: sourceItem !== null && sourceItem.moving === true
    readonly property bool planValid: preview.valid === true
    readonly property int textRowCount: Program.editor.textTrackRows.length
    readonly property bool insertingTrack: Drop.insertingTrack({
        hovering: containsDrag, library: libraryDrag, effect: effectDrag, moving: movingDrag,
        selectionInsertion: selectionTarget.insertion, targetLane: targetLane, rowCount: canvas.rows.length,
        hasSource: sourceItem !== null, planValid: planValid, planInserting: preview.insertingTrack
    })
    readonly property real insertionY: canvas.rowsBase
                                       + canvas.rowPrefix(Drop.insertionRow({ library: libraryDrag, moving: movingDrag },
                                                                             preview.row, selectionTarget.row, targetLane,
                                                                             textRowCount, canvas.rows.length))
                                       - canvas.trackGap / 2 - view.contentY
    readonly property bool guideShown: Drop.guideShown(containsDrag, snapResult.snapped === true, sourceItem !== null,
                                                       planValid, preview.start, targetTime)
    readonly property real guideX: canvas.trackOffset + snapResult.guide / 1000 * timelineView.pixelsPerSecond - view.contentX

    objectName: "timelineDropArea"

    // The kind of a drag, first match wins: "library", "media", "resource", "effect", else "asset".
    function kindOf(source) {
        if (!source)
            return "asset"
        if (source.libraryItem === true)
            return "library"
        if (source.mediaLibrary === true)
            return "media"
        var effect = source.effectType !== undefined ? source.effectType : -1
        if (source.resourceId && effect < 0)
            return "resource"
        if (effect >= 0)
            return "effect"
        return "asset"
    }

    function autoSnap() {
        var settings = Program.editor.timelineSettings
        return settings !== undefined && settings !== null && settings.autoSnap === true
    }

    function clipAt(lane, time) {
        return Program.editor.clipRows.clipIdAt(lane, time)
    }

    function hasTextPart(source) {
        var segments = source.sourceSegments || []
        for (var i = 0; i < segments.length; ++i) {
            if (segments[i].text === true)
                return true
        }
        return false
    }

    function writePreview(source, plan) {
        if (source && source.timelinePreview !== undefined)
            source.timelinePreview = plan
    }

    // Library assets, the moved selection and files from outside.
    function update(x, y, source) {
        pointerX = x
        pointerY = y
        sourceItem = source
        var moving = source !== null && source.moving === true
        var indices = source && source.assetIndices ? source.assetIndices : []
        var raw = Drop.timeByExtent(x, canvas.trackOffset, view.contentX, view.contentWidth, timelineView.timelineExtent)
        if (moving)
            raw -= source.timeAnchor || 0
        snapResult = Program.editor.snapPlacement(indices, moving, Math.max(0, Math.round(raw)), timelineView.pixelsPerSecond)
        targetTime = snapResult.start
        targetLane = canvas.magneticLane(x, y, source, canvas.laneAt(y, source, externalAudio))
        placementLane = targetLane
        if (moving) {
            selectionTarget = Drop.selectionTarget(canvas.dropRowAt(y), canvas.rows, targetLane, source.audioSource,
                                                   hasTextPart(source), textRowCount)
            preview = Program.editor.selectionPlacementPreview(targetTime, selectionTarget.row, selectionTarget.insertion,
                                                       source.anchorClipId || "")
        } else if (source) {
            preview = Program.editor.placementPreview(indices, false, targetTime, placementLane)
        } else {
            preview = {}
        }
        if (source) {
            var inserting = moving ? selectionTarget.insertion === true : targetLane >= 200
            writePreview(source, Object.assign({}, preview, { insertingTrack: inserting && preview.valid === true }))
        }
    }

    // Catalogue video and audio, and the user's imports.
    function updateLibrary(x, y, source) {
        pointerX = x
        pointerY = y
        sourceItem = source
        var scale = timelineView.pixelsPerSecond
        var raw = Drop.libraryMediaTime(x, canvas.trackOffset, view.contentX, scale)
        targetLane = canvas.magneticLane(x, y, source, canvas.laneAt(y, source, source.audioSource === true))
        placementLane = targetLane
        preview = x < canvas.trackOffset ? {}
                                         : Program.editor.libraryMediaPlacement(source.resourceId || "", source.localResource === true,
                                                                        raw, targetLane, scale)
        targetTime = preview.start !== undefined ? preview.start : raw
        snapResult = { snapped: preview.snapped === true, guide: preview.guide !== undefined ? preview.guide : -1 }
        writePreview(source, Object.assign({}, preview, { insertingTrack: targetLane >= 200 && preview.valid === true }))
    }

    // Library items placed by a request: text presets, stickers, looks, transitions and the like.
    function updateCatalog(x, y, source) {
        pointerX = x
        pointerY = y
        sourceItem = source
        selectionTarget = canvas.dropRowAt(y)
        var scale = timelineView.pixelsPerSecond
        var times = Drop.catalogTimes(x, canvas.trackOffset, view.contentX, scale)
        var rounded = Math.round(times.raw)
        targetTime = autoSnap() ? Program.editor.snapPointerPosition(rounded, scale) : rounded
        snapResult = { snapped: Math.abs(targetTime - times.raw) > 0.5, guide: targetTime }
        var request = Object.assign({}, source.libraryRequest || {}, {
            action: "commit", time: targetTime, hitTime: times.hit, row: selectionTarget.row,
            insertion: selectionTarget.insertion, seamTolerance: Drop.seamTolerance(scale)
        })
        preview = x < canvas.trackOffset ? {} : Program.editor.libraryDropPlan(request)
        request.target = preview.target || ""
        request.seamLeft = preview.seamLeft || ""
        request.row = preview.row !== undefined ? preview.row : selectionTarget.row
        request.insertion = preview.insertingTrack === true
        libraryRequest = request
        writePreview(source, preview)
    }

    function noteEffectPointer(x, y) {
        pointerX = x
        pointerY = y
        if (Drop.movedFromAnchor(x, y, dwellAnchor.x, dwellAnchor.y)) {
            dwellAnchor = Qt.point(x, y)
            dwellSince = Date.now()
            dwellReady = false
        }
    }

    // Clip effects: the clip (or, for a text animation, the text clip) under the pointer.
    function updateEffect(x, y, source) {
        noteEffectPointer(x, y)
        sourceItem = source
        var scale = timelineView.pixelsPerSecond
        var time = Drop.timeByScale(x, canvas.trackOffset, view.contentX, scale)
        var hit = canvas.dropRowAt(y)
        var row = x >= canvas.trackOffset && !hit.insertion ? canvas.rows[hit.row] : undefined
        var id = ""
        if (row && row.audio !== true) {
            if (row.text === true) {
                if (source.kind === "animation")
                    id = Program.editor.textIdAt(Math.floor(time), row.textLane)
            } else if (row.type !== "adjustment" && row.type !== "filter") {
                id = clipAt(row.lane, time)
            }
        }
        var placement = id ? Program.editor.clipEffectPlacement(id, Math.max(0, Drop.effectProposed(time, scale)),
                                                        Drop.effectSnapDistance(autoSnap(), scale), source.effectType)
                           : {}
        var valid = placement.valid === true
        effectTarget = valid ? id : ""
        targetTime = placement.start !== undefined ? placement.start : 0
        snapResult = { snapped: placement.snapped === true, guide: placement.start !== undefined ? placement.start : 0 }
        if (valid) {
            targetLane = row.lane
            preview = { valid: true, start: placement.start,
                        segments: [Object.assign({}, placement, { name: source.label || "" })] }
            writePreview(source, { valid: true, width: placement.length / 1000 * scale,
                                   height: canvas.rowHeight(false, row.lane) })
        } else {
            preview = {}
            writePreview(source, {})
        }
        if (source.insideTimeline !== undefined)
            source.insideTimeline = true
    }

    // The update of the drag's kind at a point; a plain resource only keeps the pointer.
    function refresh(x, y, source) {
        var kind = kindOf(source)
        if (kind === "library")
            updateCatalog(x, y, source)
        else if (kind === "media")
            updateLibrary(x, y, source)
        else if (kind === "effect")
            updateEffect(x, y, source)
        else if (kind === "resource") {
            pointerX = x
            pointerY = y
        } else
            update(x, y, source)
    }

    function clear() {
        var source = sourceItem
        if (source) {
            writePreview(source, {})
            if (effectDrag && source.insideTimeline !== undefined)
                source.insideTimeline = false
        }
        sourceItem = null
        preview = {}
        externalAudio = false
        effectTarget = ""
        dwellReady = false
        dwellSince = 0
        dwellAnchor = Qt.point(-1000, -1000)
    }

    // One 40 ms step: an effect drag waits until its pointer has rested; then the view scrolls
    // when the pointer is near an edge, and the plan follows.
    function edgeTick() {
        dwellReady = Drop.dwellReady(effectDrag, Date.now(), dwellSince)
        if (!dwellReady)
            return
        var step = Drop.edgeStep(pointerX - canvas.trackOffset, pointerY - rulerHeight, view.width, view.height)
        if (step.dx === 0 && step.dy === 0)
            return
        view.contentX = Geometry.clamp(view.contentX + step.dx, 0, Math.max(0, view.contentWidth - view.width))
        view.contentY = Geometry.clamp(view.contentY + step.dy, 0, Math.max(0, view.contentHeight - view.height))
        refresh(pointerX, pointerY, sourceItem)
    }

    function acceptsAssets(drag, source) {
        if (Program.editor.busy || !(drag.supportedActions & Qt.CopyAction))
            return false
        if (drag.hasUrls)
            return Program.editor.canDropFiles(drag.urls)
        return source !== null && (source.moving === true || source.assetIndices !== undefined)
    }

    onEntered: drag => {
        var source = drag.source || null
        var kind = kindOf(source)
        var accepted = !Program.editor.busy
        if (kind === "media")
            accepted = accepted && Program.editor.resources.media(source.resourceId || "", source.localResource === true).ready === true
        if (kind === "asset") {
            externalAudio = drag.hasUrls && Drop.externalAudio(drag.urls)
            accepted = acceptsAssets(drag, source)
        }
        if (!accepted) {
            drag.accepted = false
            externalAudio = false
            return
        }
        drag.accept(Qt.CopyAction)
        sourceItem = source
        refresh(drag.x, drag.y, source)
    }
    onPositionChanged: drag => refresh(drag.x, drag.y, drag.source || null)
    onExited: clear()
    onDropped: event => {
        var source = event.source || null
        var kind = kindOf(source)
        var scale = timelineView.pixelsPerSecond
        var accept = false
        if (kind === "library") {
            updateCatalog(event.x, event.y, source)
            accept = planValid && Program.editor.libraryAction(libraryRequest)
        } else if (kind === "media") {
            updateLibrary(event.x, event.y, source)
            if (planValid) {
                Program.editor.addLibraryMedia(source.resourceId || "", source.localResource === true, targetTime, placementLane)
                accept = true
            }
        } else if (kind === "resource") {
            Program.editor.applyResource(source.resourceId, "",
                                 Math.max(0, Math.round(Drop.timeByScale(event.x, canvas.trackOffset, view.contentX, scale))))
            accept = true
        } else if (kind === "effect") {
            updateEffect(event.x, event.y, source)
            var start = planValid ? preview.segments[0].start : -1
            if (effectTarget !== "") {
                if (source.resourceId)
                    Program.editor.applyResource(source.resourceId, effectTarget, start)
                else
                    Program.editor.addClipEffect(source.effectType, effectTarget, start)
                accept = true
            }
        } else if (event.supportedActions & Qt.CopyAction) {
            update(event.x, event.y, source)
            var moving = source !== null && source.moving === true
            if (targetLane > -100 || moving) {
                if (event.hasUrls) {
                    // Outside files reach the program only through the controller's checks.
                    accept = Program.editor.dropFiles(event.urls, true, targetTime, placementLane)
                    if (accept)
                        timelineView.filesPlaced()
                } else if (source && planValid) {
                    var indices = (source.assetIndices || []).slice()
                    var time = targetTime
                    var lane = placementLane
                    var row = selectionTarget.row
                    var insertion = selectionTarget.insertion === true
                    var anchor = source.anchorClipId || ""
                    accept = true
                    Qt.callLater(function() {
                        if (moving)
                            Program.editor.moveSelectionAt(time, row, insertion, anchor)
                        else
                            Program.editor.placeAssets(indices, time, lane)
                    })
                }
            }
        }
        if (accept)
            event.accept(Qt.CopyAction)
        else
            event.accepted = false
        clear()
    }

    Timer {
        objectName: "timelineDropScroll"
        interval: 40
        repeat: true
        running: drop.containsDrag
        onTriggered: drop.edgeTick()
    }

    // The plan over the track area.
    Item {
        x: drop.canvas.trackOffset
        y: drop.rulerHeight
        width: drop.view.width
        height: drop.view.height
        clip: true

        Repeater {
            model: drop.planValid && !drop.effectDrag && !drop.insertingTrack ? (drop.preview.segments || []) : []

            PlacementGhost {
                required property var modelData
                objectName: "timelinePlacementPreview"
                segment: modelData
                canvas: drop.canvas
            }
        }

        PlacementGhost {
            readonly property var first: drop.planValid && drop.preview.segments && drop.preview.segments.length > 0
                                         ? drop.preview.segments[0] : ({})
            objectName: "effectPlacementPreview"
            visible: drop.effectDrag && drop.planValid
            segment: first
            canvas: drop.canvas
            placed: first.valid === true
        }

        Rectangle {
            objectName: "trackInsertionIndicator"
            visible: drop.insertingTrack
            z: 2
            width: parent.width
            height: 3
            y: drop.insertionY - height / 2
            radius: 1.5
            color: Tone.accent

            Repeater {
                model: 2

                Rectangle {
                    required property int index
                    width: 7
                    height: 7
                    radius: 3.5
                    x: index === 0 ? 0 : parent.width - width
                    anchors.verticalCenter: parent.verticalCenter
                    color: Tone.accent
                }
            }
        }
    }

    Rectangle {
        objectName: "timelineDropFrame"
        anchors.fill: parent
        visible: drop.containsDrag
        radius: 6
        color: "transparent"
        border.color: drop.planValid || drop.sourceItem === null ? Tone.accent : Tone.color("#d68a85")
    }
}
