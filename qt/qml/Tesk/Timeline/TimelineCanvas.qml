import QtQuick
import QtQuick.Controls
import Tesk
import Tesk.Media
import "TimelineGeometry.js" as Geometry
import "TimelineRows.js" as Rows
import "TimelineTime.js" as Time

// The track area of the timeline: header column, ruler slot, the scrolling view with one row
// per lane, and the pointer tracker above everything. The geometry of rows and lanes lives
// here so that clip items, the drop area and the drag ghost all share it.
Item {
    id: canvas

    required property TimelineView timelineView
    readonly property bool empty: timelineView.emptyTimeline
    readonly property real trackOffset: empty ? 0 : 153
    readonly property bool effectPageActive: timelineView.effectPageActive
    readonly property real minimumScale: Geometry.minimumScale(view.width, timelineView.timelineExtent)
    readonly property alias view: view
    readonly property alias wheelArea: wheel
    readonly property alias trackHeaders: headerColumn
    readonly property alias ruler: rulerSlot
    readonly property alias drop: timelineDrop
    readonly property alias playhead: playhead
    readonly property alias hoverAxis: hoverAxis
    readonly property alias marqueeArea: marquee

    // Rows: text lanes first, then the tracks without unoccupied ends.
    readonly property var rows: Program.editor.textTrackRows.concat(occupiedRange(Program.editor.timelineTracks))
    readonly property var controlStates: Program.editor.playbackStates
    readonly property var clipColors: Program.editor.clipLabelColors
    readonly property var defaultClipColors: Program.editor.preferences.timelineColors
    readonly property string clipTheme: Program.editor.preferences.theme
    readonly property color captionSelectionEdge: Tone.accent
    readonly property color captionNormalEdge: Tone.color("#8d7750")
    readonly property real videoHeight: Rows.videoHeight(timelineView.trackHeightScale)
    readonly property real trackGap: Rows.trackGap
    readonly property int reservedTrackCount: 1
    readonly property real verticalPadding: reservedTrackCount * (videoHeight + trackGap)
    readonly property var mainRow: Program.editor.mainTrack
    readonly property var compactLanes: Rows.compactLanes(rows)
    readonly property var rowHeights: rows.map(function(row) { return rowHeight(row.audio === true, row.lane) })
    readonly property var rowMetrics: Rows.rowMetrics(rows, rowHeights)
    readonly property real stackedHeight: rowPrefix(rows.length)
    readonly property real rowsBase: Rows.rowsBase(verticalPadding, view.height, stackedHeight, rows.length)
    readonly property real firstOccupiedTop: rows.length > 0 ? rowsBase + rowPrefix(0) : 0
    readonly property real firstOccupiedHeight: rows.length > 0 ? rowHeights[0] : videoHeight

    // The drop area's plan while a drag hovers it.
    readonly property var dropPreview: timelineDrop.preview
    readonly property bool dropHovered: timelineDrop.containsDrag
    readonly property bool ghostMoving: timelineView.clipGhost.dragging && timelineView.clipGhost.moving
    readonly property var dragPositions: dropPreview.valid === true ? (dropPreview.displaced || [])
                                       : ghostMoving ? Program.editor.liftedMainPreview() : []
    readonly property var displacedById: Rows.displacedMap(dragPositions)
    // Clip items (and the seams' and markers' items) are made for what lies within one view's
    // width of the visible part, and for the clips a drag or a trim shows there.
    readonly property real clipRangeFromMs: Geometry.xToTime(view.contentX - view.width, timelineView.timelineExtent,
                                                             view.contentWidth)
    readonly property real clipRangeToMs: Geometry.xToTime(view.contentX + 2 * view.width, timelineView.timelineExtent,
                                                           view.contentWidth)
    readonly property var shownPlaces: Rows.shownPlaces(dragPositions, timelineView.clipTrimPreview, false)
    readonly property var shownMusicPlaces: Rows.shownPlaces(dragPositions, timelineView.clipTrimPreview, true)

    property bool autoCenterFirstTrack: false
    property bool hadOccupiedRows: false
    property real previousRowsBase: 0
    property bool rowsBaseInitialized: false
    property var pendingZoom: null

    objectName: "timelineCanvas"
    clip: true

    function occupiedRange(layout) {
        return Rows.occupiedRange(layout)
    }

    function rowHeight(audio, lane) {
        return Rows.rowHeight(audio, lane, mainRow, compactLanes, timelineView.trackHeightScale)
    }

    function rowPrefix(index) {
        return Rows.rowPrefix(rowMetrics.prefix, index)
    }

    function rowY(audio, lane) {
        var y = rowMetrics.keys[Rows.rowKey(audio === true && lane > Rows.textBase, lane)]
        return rowsBase + (y !== undefined ? y : stackedHeight)
    }

    function trackState(audio, lane) {
        return Rows.stateOf(controlStates, audio, lane)
    }

    function clipEnabled(id) {
        return Rows.clipEnabled(controlStates, id)
    }

    function localY(y) {
        return y - 32 + view.contentY
    }

    function dropRowAt(y) {
        return Rows.dropRowAt(localY(y), rowsBase, rowMetrics.prefix, rowHeights)
    }

    function laneAt(y, source, audioHint) {
        var kind = Rows.wantedKind(source, audioHint, Program.editor.assets)
        return Rows.laneAt(localY(y), rowsBase, rows, rowMetrics.prefix, rowHeights, kind, Program.editor.timelineTracks.length)
    }

    function textLaneAt(y) {
        return Rows.textLaneAt(localY(y), rowsBase, rows, rowMetrics.prefix, rowHeights)
    }

    // Draws a video drop onto the main lane when it lands near one of the main lane's edit points.
    function magneticLane(x, y, source, fallback) {
        if (fallback < 0 || fallback >= Rows.insertBase || !source || source.audioSource === true)
            return fallback
        var settings = Program.editor.timelineSettings
        if (!settings || settings.mainMagnet !== true)
            return fallback
        var segments = source.sourceSegments || []
        for (var s = 0; s < segments.length; ++s) {
            if (segments[s].text === true)
                return fallback
        }
        var main = Program.editor.primaryVideoLane
        var index = Rows.rowIndex(rows, false, main)
        if (index < 0)
            return fallback
        var top = rowsBase + rowPrefix(index)
        var local = localY(y)
        if (local < top - 12 || local > top + rowHeights[index])
            return fallback
        var time = (x - trackOffset + view.contentX) / timelineView.pixelsPerSecond * 1000
        if (source.moving)
            time -= source.timeAnchor || 0
        var skip = source.moving ? Program.editor.selectedClipIndices : []
        return Program.editor.clipRows.nearEdge(time, Rows.magnetThreshold(timelineView.pixelsPerSecond), main, skip) ? main : fallback
    }

    function previewHeight(segment) {
        if (segment.previewRow !== undefined && segment.previewRow >= 0 && segment.previewRow < rows.length)
            return rowHeights[segment.previewRow]
        if (segment.previewLane !== undefined) {
            var index = Rows.rowIndex(rows, segment.audio, segment.previewLane)
            if (index >= 0)
                return rowHeights[index]
        }
        return rowHeight(segment.audio === true, segment.lane)
    }

    function previewY(segment) {
        if (segment.previewRow !== undefined)
            return Rows.previewRowY(segment.previewRow, rowsBase, rowMetrics.prefix, rows.length, videoHeight + trackGap)
        if (segment.previewLane !== undefined) {
            var index = Rows.rowIndex(rows, segment.audio, segment.previewLane)
            if (index >= 0)
                return rowsBase + rowPrefix(index)
        }
        var layout = dropPreview.layout !== undefined ? dropPreview.layout : rows
        var offset = Rows.layoutOffset(layout, segment.audio, segment.lane, function(row) {
            return rowHeight(row.audio === true, row.lane)
        })
        var y = offset === null ? 0 : offset
        if (rows.length === 0)
            return view.contentY + Math.max(0, (view.height - rowHeight(segment.audio === true, segment.lane)) / 2) + y
        return rowsBase + y
    }

    function displayClip(c, audio) {
        return Rows.displayClip(c, audio, displacedById, timelineView.clipTrimPreview)
    }

    // Seeks to the time under a canvas x, snapped.
    function seekAtX(x) {
        var local = Geometry.clamp(x - trackOffset, 0, view.width)
        var time = Math.round((local + view.contentX) / view.contentWidth * timelineView.timelineExtent)
        Program.editor.seekTimeline(Program.editor.snapPointerPosition(time, timelineView.pixelsPerSecond))
    }

    function trackLocked(audio, lane) {
        var tracks = Program.editor.timelineTracks
        for (var i = 0; i < tracks.length; ++i) {
            if ((tracks[i].audio === true) === audio && tracks[i].lane === lane)
                return tracks[i].state !== undefined && tracks[i].state.locked === true
        }
        return false
    }

    // Whether the pointer near the playhead is on a clip's trim zone or fade grip, which then
    // take the press instead of the playhead.
    function pointerOnTrimEdge() {
        if (Program.editor.toolMode !== "select" || !wheel.containsMouse)
            return false
        var p = wheel.pointer
        if (p.y < 32 || p.x < trackOffset || Math.abs(p.x - playhead.lineX) > Time.playheadReach)
            return false
        var x = p.x - trackOffset + view.contentX
        var y = p.y - 32 + view.contentY
        var pixelsPerMs = view.contentWidth / timelineView.timelineExtent
        var state = { playing: Program.editor.playing, recording: Program.editor.recording }
        // Only the clips with items can be under the pointer: those near the view.
        var repeaters = [videoClips, musicClips]
        for (var l = 0; l < repeaters.length; ++l) {
            for (var i = 0; i < repeaters[l].count; ++i) {
                var item = repeaters[l].itemAt(i)
                if (!item)
                    continue
                var audio = item.audioClip
                var c = Rows.displayClip(item.modelData, audio, {}, timelineView.clipTrimPreview)
                var compoundAudio = !audio && c.virtualCompound === true && item.audioCompound
                var hit = Time.onClipHandle(x, y, {
                    start: c.start * pixelsPerMs, end: (c.start + c.length) * pixelsPerMs,
                    top: rowY(audio, c.lane), height: rowHeight(audio, c.lane), audio: audio,
                    hasAudio: c.hasAudio === true, waveformRatio: audio || compoundAudio ? 1 : timelineView.waveformRatio,
                    fadeIn: item.fades.fadeIn * pixelsPerMs, fadeOut: item.fades.fadeOut * pixelsPerMs,
                    locked: trackLocked(audio, c.lane)
                }, state)
                if (hit)
                    return true
            }
        }
        return false
    }

    // Whether the pointer is over a marker on the ruler or a clip below it.
    function pointerOverClip() {
        var p = wheel.pointer
        var scale = timelineView.pixelsPerSecond
        if (p.y < 32) {
            var xs = Program.editor.markers.map(function(time) { return trackOffset + time / 1000 * scale - view.contentX })
            return Time.overMarker(p.x, p.y, xs)
        }
        var y = p.y - 32 + view.contentY
        for (var i = 0; i < rows.length; ++i) {
            var top = rowsBase + rowPrefix(i)
            if (y >= top && y < top + rowHeights[i]) {
                var time = (p.x - trackOffset + view.contentX) / scale * 1000
                return Program.editor.timelineClipHit(Math.round(time), rows[i].audio === true, rows[i].lane)
            }
        }
        return false
    }

    function applyInitialFit() {
        if (!timelineView.initialFitPending || !timelineView.windowShown || Program.editor.busy || view.width <= 0)
            return
        timelineView.initialFitPending = false
        fitAll()
        Qt.callLater(scrollToFirstRow)
    }

    function scrollToFirstRow() {
        view.contentY = Math.max(0, Math.min(view.contentHeight - view.height, firstOccupiedTop))
    }

    function centerFirstTrack() {
        if (!autoCenterFirstTrack || timelineView.initialFitPending || view.height <= 0)
            return
        view.contentY = Rows.centredScrollY(firstOccupiedTop, firstOccupiedHeight, view.height, view.contentHeight)
    }

    // The anchored scroll runs one turn later, once the content has its new width; a newer zoom
    // replaces it.
    function zoomTo(scale, localX) {
        var fraction = Geometry.anchorFraction(view.contentX, localX, view.contentWidth)
        var next = Geometry.clampScale(scale, minimumScale)
        timelineView.pixelsPerSecond = next
        pendingZoom = { scale: next, fraction: fraction, localX: localX }
        Qt.callLater(finishZoom)
    }

    function finishZoom() {
        var zoom = pendingZoom
        pendingZoom = null
        if (!zoom || timelineView.pixelsPerSecond !== zoom.scale)
            return
        view.contentX = Geometry.anchoredScrollX(zoom.fraction, view.contentWidth, zoom.localX, view.width)
    }

    function fitAll() {
        view.contentX = 0
        zoomTo(Geometry.fitScale(view.width, Program.editor.contentDuration), 0)
    }

    function constrainView() {
        if (timelineView.pixelsPerSecond < minimumScale)
            timelineView.pixelsPerSecond = minimumScale
        view.contentX = Geometry.clamp(view.contentX, 0, Math.max(0, view.contentWidth - view.width))
    }

    function clampVertical() {
        view.contentY = Geometry.clamp(view.contentY, 0, Math.max(0, view.contentHeight - view.height))
    }

    // Tells the text-clip model which time range and text lanes are near the visible band.
    function reportVisibleRange() {
        if (timelineView.initialFitPending) {
            applyInitialFit()
            if (timelineView.initialFitPending && timelineView.windowShown)
                textViewportUpdate.start()
        }
        var first = 256
        var last = -1
        for (var i = 0; i < rows.length; ++i) {
            if (rows[i].text !== true)
                continue
            var top = rowsBase + rowPrefix(i)
            if (top + rowHeights[i] >= view.contentY - 50 && top <= view.contentY + view.height + 50) {
                first = Math.min(first, rows[i].textLane)
                last = Math.max(last, rows[i].textLane)
            }
        }
        var scale = timelineView.pixelsPerSecond
        Program.editor.setTextViewport(Math.floor(view.contentX / scale * 1000), Math.ceil((view.contentX + view.width) / scale * 1000),
                               scale, first, last)
    }

    function requestVisibleRange() {
        if (!textViewportUpdate.running)
            textViewportUpdate.start()
    }

    function trackPointer(x, y) {
        wheel.trackedPointer = wheel.mapFromItem(timelineView.sceneItem, x, y)
        wheel.hasTrackedPointer = true
    }

    onRowsChanged: {
        if (rows.length > 0 && !hadOccupiedRows && !timelineView.initialFitPending) {
            autoCenterFirstTrack = true
            Qt.callLater(centerFirstTrack)
        }
        if (rows.length !== 1)
            autoCenterFirstTrack = false
        hadOccupiedRows = rows.length > 0
    }
    onRowsBaseChanged: {
        var delta = rowsBase - previousRowsBase
        if (autoCenterFirstTrack)
            Qt.callLater(centerFirstTrack)
        else if (rowsBaseInitialized && rows.length > 0)
            view.contentY = Geometry.clamp(view.contentY + delta, 0, Math.max(0, view.contentHeight - view.height))
        previousRowsBase = rowsBase
        rowsBaseInitialized = true
    }
    onMinimumScaleChanged: Qt.callLater(constrainView)

    Timer {
        id: textViewportUpdate
        objectName: "textViewportUpdate"
        interval: 16
        onTriggered: canvas.reportVisibleRange()
    }

    Connections {
        target: Program.editor
        function onChanged() {
            canvas.requestVisibleRange()
        }
    }

    Connections {
        target: canvas.timelineView
        function onPixelsPerSecondChanged() {
            canvas.requestVisibleRange()
        }
    }

    // One header per row, at the row's place in the view; the column itself does not scroll.
    Item {
        id: headerColumn
        objectName: "trackHeaders"
        y: 32
        z: 20
        width: 152
        height: Math.max(0, canvas.height - 32)
        visible: !canvas.empty
        clip: true

        Repeater {
            model: canvas.rows

            TrackHeader {
                required property var modelData
                required property int index

                objectName: "trackHeader-" + (audioTrack ? "audio-" : "video-") + lane
                textTrack: modelData.text === true
                audioTrack: modelData.audio === true
                lane: modelData.lane
                occupied: modelData.occupied !== false
                trackState: canvas.trackState(audioTrack, lane)
                y: canvas.rowsBase + canvas.rowPrefix(index) - view.contentY
                width: 152
                height: canvas.rowHeights[index] || 0
            }
        }
    }

    Rectangle {
        objectName: "trackHeaderDivider"
        x: 152
        z: 20
        width: 1
        height: canvas.height
        visible: !canvas.empty
        color: Tone.color("#3c4651")
    }

    TimelineRuler {
        id: rulerSlot
        canvas: canvas
        x: canvas.trackOffset
        z: 10
        width: Math.max(0, canvas.width - canvas.trackOffset)
        height: 32
    }

    Flickable {
        id: view

        property real lastPlayheadX: 0

        objectName: "timelineView"
        x: canvas.trackOffset
        y: 32
        width: Math.max(0, canvas.width - canvas.trackOffset)
        height: Math.max(0, canvas.height - 32)
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        contentWidth: Geometry.contentWidth(width, canvas.timelineView.timelineExtent, canvas.timelineView.pixelsPerSecond)
        contentHeight: canvas.empty ? height
                                    : Rows.contentHeight(height, canvas.rowsBase, canvas.stackedHeight, canvas.rows.length,
                                                         canvas.verticalPadding)

        onContentXChanged: {
            canvas.requestVisibleRange()
            canvas.timelineView.holdTimelineWork()
        }
        onContentYChanged: {
            canvas.requestVisibleRange()
            canvas.timelineView.holdTimelineWork()
        }
        onWidthChanged: {
            canvas.requestVisibleRange()
            if (canvas.timelineView.initialFitPending)
                Qt.callLater(canvas.applyInitialFit)
        }
        onContentHeightChanged: {
            canvas.requestVisibleRange()
            Qt.callLater(canvas.clampVertical)
        }
        onHeightChanged: {
            Qt.callLater(canvas.clampVertical)
            Qt.callLater(canvas.centerFirstTrack)
        }
        Component.onCompleted: canvas.requestVisibleRange()

        ScrollBar.horizontal: ScrollBar {
            id: horizontalBar
            objectName: "timelineHorizontalScrollBar"
            policy: ScrollBar.AlwaysOn
            z: 100

            WheelHandler {
                acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
                acceptedModifiers: Qt.KeyboardModifierMask
                target: null
                onWheel: event => {
                    var x = horizontalBar.mapToItem(wheel, event.x, event.y).x
                    wheel.handleWheel(event, x, true)
                }
            }
        }
        ScrollBar.vertical: ScrollBar {
            objectName: "timelineVerticalScrollBar"
            policy: ScrollBar.AsNeeded
        }

        TimelineMarquee {
            id: marquee
            canvas: canvas
            width: view.contentWidth
            height: view.contentHeight
        }

        Rectangle {
            objectName: "timelineSelectionRectangle"
            z: 35
            visible: marquee.selecting
            x: marquee.bounds.left
            y: marquee.bounds.top
            width: marquee.bounds.right - marquee.bounds.left
            height: marquee.bounds.bottom - marquee.bounds.top
            color: Tone.color("#2087edc4")
            border.color: Tone.accent
        }

        Repeater {
            model: canvas.rows

            Rectangle {
                required property var modelData
                required property int index
                readonly property bool audioRow: modelData.audio === true

                objectName: "trackRowBackground-" + (audioRow ? "audio-" : "video-") + modelData.lane
                y: canvas.rowsBase + canvas.rowPrefix(index)
                width: view.contentWidth
                height: canvas.rowHeights[index] || 0
                visible: modelData.occupied !== false
                radius: 4
                color: Tone.color("#252a31")

                Rectangle {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    height: 1
                    color: Tone.color("#303740")
                }
            }
        }

        // Veils hidden rows and hatches locked ones above the clips; each covers the visible part
        // of its row only and follows the scroll position.
        Repeater {
            model: canvas.rows

            TrackStateOverlay {
                required property var modelData
                required property int index
                readonly property bool audioRow: modelData.audio === true
                readonly property var rowState: canvas.trackState(audioRow, modelData.lane)

                objectName: "trackOverlay-" + (audioRow ? "audio-" : "video-") + modelData.lane
                x: view.contentX
                y: canvas.rowsBase + canvas.rowPrefix(index)
                z: 25
                width: view.width
                height: canvas.rowHeights[index] || 0
                locked: rowState.locked === true
                hidden: !audioRow && rowState.visible === false
            }
        }

        Item {
            id: videoTrack
            objectName: "videoTrack"

            // The clip items' own `canvas` property hides the id inside their declaration.
            readonly property Item owner: canvas
            y: canvas.rowY(false, 0)
            z: 5
            width: view.contentWidth
            visible: Program.editor.clipRows.count > 0

            Repeater {
                id: videoClips

                model: TimelineRowWindow {
                    rows: Program.editor.clipRows
                    fromMs: canvas.clipRangeFromMs
                    toMs: canvas.clipRangeToMs
                    shownPlaces: canvas.shownPlaces
                }

                TimelineClipItem {
                    required property var model

                    canvas: videoTrack.owner
                    audioClip: false
                    trackY: videoTrack.y
                    modelData: model.clip
                    index: model.row
                    selected: model.selected
                    fades: model.fades
                    labelColor: model.labelColor
                    prefix: model.operationPrefix
                    compositionParts: model.compoundParts
                }
            }
        }

        // The text lanes' rows, as the text list model loads them around the view.
        Item {
            id: textTrack
            objectName: "textTrack"

            // The clip items' own `canvas` property hides the id inside their declaration.
            readonly property Item owner: canvas
            z: 5
            width: view.contentWidth

            Repeater {
                model: Program.editor.timelineTextModel

                TextClipItem {
                    canvas: textTrack.owner
                    timeline: view
                    ghost: textTrack.owner.timelineView.clipGhost
                    timeScale: textTrack.owner.timelineView.pixelsPerSecond
                }
            }
        }

        Item {
            id: audioTrack
            objectName: "audioTrack"

            // The clip items' own `canvas` property hides the id inside their declaration.
            readonly property Item owner: canvas
            y: canvas.rowY(true, 0)
            z: 5
            width: view.contentWidth
            visible: Program.editor.musicRows.count > 0

            Repeater {
                id: musicClips

                model: TimelineRowWindow {
                    rows: Program.editor.musicRows
                    fromMs: canvas.clipRangeFromMs
                    toMs: canvas.clipRangeToMs
                    shownPlaces: canvas.shownMusicPlaces
                }

                TimelineClipItem {
                    required property var model

                    canvas: audioTrack.owner
                    audioClip: true
                    trackY: audioTrack.y
                    modelData: model.clip
                    index: model.row
                    selected: model.selected
                    fades: model.fades
                    labelColor: model.labelColor
                    prefix: model.operationPrefix
                }
            }
        }
    }

    Text {
        objectName: "emptyTimelineHint"
        y: 32
        width: canvas.width
        height: Math.max(0, canvas.height - 32)
        visible: canvas.empty && !canvas.dropHovered
        text: qsTr("将素材拖动到时间线")
        color: Tone.muted
        font.pixelSize: Tone.px(14)
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    TimelineSeams {
        canvas: canvas
        z: 42
    }

    TimelineHoverAxis {
        id: hoverAxis
        canvas: canvas
        z: 45
    }

    TimelinePlayhead {
        id: playhead
        canvas: canvas
        z: 50
    }

    TimelineDropArea {
        id: timelineDrop
        canvas: canvas
        anchors.fill: parent
        z: 40
    }

    // Spans the ruler too, so it is the canvas's own.
    Rectangle {
        objectName: "timelineSnapGuide"
        z: 60
        x: timelineDrop.guideX
        width: 2
        height: canvas.height
        visible: timelineDrop.guideShown && x >= canvas.trackOffset && x < canvas.width
        color: Tone.color("#469cff")
    }

    HoverHandler {
        id: canvasHover
    }

    // Shows the tracker's cursor only when it is not the arrow, so items below keep theirs.
    HoverHandler {
        enabled: wheel.cursorShape !== Qt.ArrowCursor
        blocking: false
        cursorShape: wheel.cursorShape
    }

    TimelineWheelArea {
        id: wheel
        canvas: canvas
        hover: canvasHover
        anchors.fill: parent
        z: 90
    }
}
