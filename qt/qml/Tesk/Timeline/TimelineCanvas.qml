pragma ComponentBehavior: Bound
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
    id: timelineCanvas

    required property TimelineView timelineView
    readonly property bool empty: timelineView.emptyTimeline
    readonly property real trackOffset: empty ? 0 : 153
    readonly property bool effectPageActive: timelineView.effectPageActive
    readonly property real minimumScale: Geometry.minimumScale(clipView.width, timelineView.timelineExtent)
    readonly property alias view: clipView
    readonly property alias wheelArea: wheelTracker
    readonly property alias trackHeaders: headerColumn
    readonly property alias ruler: rulerSlot
    readonly property alias drop: timelineDrop
    readonly property alias playhead: playheadLine
    readonly property alias hoverAxis: hoverLine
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
    readonly property real rowsBase: Rows.rowsBase(verticalPadding, clipView.height, stackedHeight, rows.length)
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
    readonly property real clipRangeFromMs: Geometry.xToTime(clipView.contentX - clipView.width, timelineView.timelineExtent,
                                                             clipView.contentWidth)
    readonly property real clipRangeToMs: Geometry.xToTime(clipView.contentX + 2 * clipView.width, timelineView.timelineExtent,
                                                           clipView.contentWidth)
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
        return y - 32 + clipView.contentY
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
        var time = (x - trackOffset + clipView.contentX) / timelineView.pixelsPerSecond * 1000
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
            return clipView.contentY + Math.max(0, (clipView.height - rowHeight(segment.audio === true, segment.lane)) / 2) + y
        return rowsBase + y
    }

    function displayClip(c, audio) {
        return Rows.displayClip(c, audio, displacedById, timelineView.clipTrimPreview)
    }

    // Seeks to the time under a canvas x, snapped.
    function seekAtX(x) {
        var local = Geometry.clamp(x - trackOffset, 0, clipView.width)
        var time = Math.round((local + clipView.contentX) / clipView.contentWidth * timelineView.timelineExtent)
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
        if (Program.editor.toolMode !== "select" || !wheelTracker.containsMouse)
            return false
        var p = wheelTracker.pointer
        if (p.y < 32 || p.x < trackOffset || Math.abs(p.x - playheadLine.lineX) > Time.playheadReach)
            return false
        var x = p.x - trackOffset + clipView.contentX
        var y = p.y - 32 + clipView.contentY
        var pixelsPerMs = clipView.contentWidth / timelineView.timelineExtent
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
        var p = wheelTracker.pointer
        var scale = timelineView.pixelsPerSecond
        if (p.y < 32) {
            var xs = Program.editor.markers.map(function(time) { return trackOffset + time / 1000 * scale - clipView.contentX })
            return Time.overMarker(p.x, p.y, xs)
        }
        var y = p.y - 32 + clipView.contentY
        for (var i = 0; i < rows.length; ++i) {
            var top = rowsBase + rowPrefix(i)
            if (y >= top && y < top + rowHeights[i]) {
                var time = (p.x - trackOffset + clipView.contentX) / scale * 1000
                return Program.editor.timelineClipHit(Math.round(time), rows[i].audio === true, rows[i].lane)
            }
        }
        return false
    }

    function applyInitialFit() {
        if (!timelineView.initialFitPending || !timelineView.windowShown || Program.editor.busy || clipView.width <= 0)
            return
        timelineView.initialFitPending = false
        fitAll()
        Qt.callLater(scrollToFirstRow)
    }

    function scrollToFirstRow() {
        clipView.contentY = Math.max(0, Math.min(clipView.contentHeight - clipView.height, firstOccupiedTop))
    }

    function centerFirstTrack() {
        if (!autoCenterFirstTrack || timelineView.initialFitPending || clipView.height <= 0)
            return
        clipView.contentY = Rows.centredScrollY(firstOccupiedTop, firstOccupiedHeight, clipView.height, clipView.contentHeight)
    }

    // The anchored scroll runs one turn later, once the content has its new width; a newer zoom
    // replaces it.
    function zoomTo(scale, localX) {
        var fraction = Geometry.anchorFraction(clipView.contentX, localX, clipView.contentWidth)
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
        clipView.contentX = Geometry.anchoredScrollX(zoom.fraction, clipView.contentWidth, zoom.localX, clipView.width)
    }

    function fitAll() {
        clipView.contentX = 0
        zoomTo(Geometry.fitScale(clipView.width, Program.editor.contentDuration), 0)
    }

    function constrainView() {
        if (timelineView.pixelsPerSecond < minimumScale)
            timelineView.pixelsPerSecond = minimumScale
        clipView.contentX = Geometry.clamp(clipView.contentX, 0, Math.max(0, clipView.contentWidth - clipView.width))
    }

    function clampVertical() {
        clipView.contentY = Geometry.clamp(clipView.contentY, 0, Math.max(0, clipView.contentHeight - clipView.height))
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
            if (top + rowHeights[i] >= clipView.contentY - 50 && top <= clipView.contentY + clipView.height + 50) {
                first = Math.min(first, rows[i].textLane)
                last = Math.max(last, rows[i].textLane)
            }
        }
        var scale = timelineView.pixelsPerSecond
        Program.editor.setTextViewport(Math.floor(clipView.contentX / scale * 1000), Math.ceil((clipView.contentX + clipView.width) / scale * 1000),
                               scale, first, last)
    }

    function requestVisibleRange() {
        if (!textViewportUpdate.running)
            textViewportUpdate.start()
    }

    function trackPointer(x, y) {
        wheelTracker.trackedPointer = wheelTracker.mapFromItem(timelineView.sceneItem, x, y)
        wheelTracker.hasTrackedPointer = true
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
            clipView.contentY = Geometry.clamp(clipView.contentY + delta, 0, Math.max(0, clipView.contentHeight - clipView.height))
        previousRowsBase = rowsBase
        rowsBaseInitialized = true
    }
    onMinimumScaleChanged: Qt.callLater(constrainView)

    Timer {
        id: textViewportUpdate
        objectName: "textViewportUpdate"
        interval: 16
        onTriggered: timelineCanvas.reportVisibleRange()
    }

    Connections {
        target: Program.editor
        function onChanged() {
            timelineCanvas.requestVisibleRange()
        }
    }

    Connections {
        target: timelineCanvas.timelineView
        function onPixelsPerSecondChanged() {
            timelineCanvas.requestVisibleRange()
        }
    }

    // One header per row, at the row's place in the view; the column itself does not scroll.
    Item {
        id: headerColumn
        objectName: "trackHeaders"
        y: 32
        z: 20
        width: 152
        height: Math.max(0, timelineCanvas.height - 32)
        visible: !timelineCanvas.empty
        clip: true

        Repeater {
            model: timelineCanvas.rows

            TrackHeader {
                required property var modelData
                required property int index

                objectName: "trackHeader-" + (audioTrack ? "audio-" : "video-") + lane
                textTrack: modelData.text === true
                audioTrack: modelData.audio === true
                lane: modelData.lane
                occupied: modelData.occupied !== false
                trackState: timelineCanvas.trackState(audioTrack, lane)
                y: timelineCanvas.rowsBase + timelineCanvas.rowPrefix(index) - clipView.contentY
                width: 152
                height: timelineCanvas.rowHeights[index] || 0
            }
        }
    }

    Rectangle {
        objectName: "trackHeaderDivider"
        x: 152
        z: 20
        width: 1
        height: timelineCanvas.height
        visible: !timelineCanvas.empty
        color: Tone.color("#3c4651")
    }

    TimelineRuler {
        id: rulerSlot
        canvas: timelineCanvas
        x: timelineCanvas.trackOffset
        z: 10
        width: Math.max(0, timelineCanvas.width - timelineCanvas.trackOffset)
        height: 32
    }

    Flickable {
        id: clipView

        property real lastPlayheadX: 0

        objectName: "timelineView"
        x: timelineCanvas.trackOffset
        y: 32
        width: Math.max(0, timelineCanvas.width - timelineCanvas.trackOffset)
        height: Math.max(0, timelineCanvas.height - 32)
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        contentWidth: Geometry.contentWidth(width, timelineCanvas.timelineView.timelineExtent, timelineCanvas.timelineView.pixelsPerSecond)
        contentHeight: timelineCanvas.empty ? height
                                    : Rows.contentHeight(height, timelineCanvas.rowsBase, timelineCanvas.stackedHeight, timelineCanvas.rows.length,
                                                         timelineCanvas.verticalPadding)

        onContentXChanged: {
            timelineCanvas.requestVisibleRange()
            timelineCanvas.timelineView.holdTimelineWork()
        }
        onContentYChanged: {
            timelineCanvas.requestVisibleRange()
            timelineCanvas.timelineView.holdTimelineWork()
        }
        onWidthChanged: {
            timelineCanvas.requestVisibleRange()
            if (timelineCanvas.timelineView.initialFitPending)
                Qt.callLater(timelineCanvas.applyInitialFit)
        }
        onContentHeightChanged: {
            timelineCanvas.requestVisibleRange()
            Qt.callLater(timelineCanvas.clampVertical)
        }
        onHeightChanged: {
            Qt.callLater(timelineCanvas.clampVertical)
            Qt.callLater(timelineCanvas.centerFirstTrack)
        }
        Component.onCompleted: timelineCanvas.requestVisibleRange()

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
                    var x = horizontalBar.mapToItem(wheelTracker, event.x, event.y).x
                    wheelTracker.handleWheel(event, x, true)
                }
            }
        }
        ScrollBar.vertical: ScrollBar {
            objectName: "timelineVerticalScrollBar"
            policy: ScrollBar.AsNeeded
        }

        TimelineMarquee {
            id: marquee
            canvas: timelineCanvas
            width: clipView.contentWidth
            height: clipView.contentHeight
        }

        Rectangle {
            objectName: "timelineSelectionRectangle"
            z: 35
            visible: marquee.selecting
            x: marquee.bounds.left
            y: marquee.bounds.top
            width: marquee.bounds.right - marquee.bounds.left
            height: marquee.bounds.bottom - marquee.bounds.top
            color: Tone.accentWash
            border.color: Tone.accent
        }

        Repeater {
            model: timelineCanvas.rows

            Rectangle {
                required property var modelData
                required property int index
                readonly property bool audioRow: modelData.audio === true

                objectName: "trackRowBackground-" + (audioRow ? "audio-" : "video-") + modelData.lane
                y: timelineCanvas.rowsBase + timelineCanvas.rowPrefix(index)
                width: clipView.contentWidth
                height: timelineCanvas.rowHeights[index] || 0
                visible: modelData.occupied !== false
                radius: 4
                color: Tone.trackRow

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
            model: timelineCanvas.rows

            TrackStateOverlay {
                required property var modelData
                required property int index
                readonly property bool audioRow: modelData.audio === true
                readonly property var rowState: timelineCanvas.trackState(audioRow, modelData.lane)

                objectName: "trackOverlay-" + (audioRow ? "audio-" : "video-") + modelData.lane
                x: clipView.contentX
                y: timelineCanvas.rowsBase + timelineCanvas.rowPrefix(index)
                z: 25
                width: clipView.width
                height: timelineCanvas.rowHeights[index] || 0
                locked: rowState.locked === true
                hidden: !audioRow && rowState.visible === false
            }
        }

        Item {
            id: videoTrack
            objectName: "videoTrack"

            y: timelineCanvas.rowY(false, 0)
            z: 5
            width: clipView.contentWidth
            visible: Program.editor.clipRows.count > 0

            Repeater {
                id: videoClips

                model: TimelineRowWindow {
                    rows: Program.editor.clipRows
                    fromMs: timelineCanvas.clipRangeFromMs
                    toMs: timelineCanvas.clipRangeToMs
                    shownPlaces: timelineCanvas.shownPlaces
                }

                TimelineClipItem {
                    required property var model

                    canvas: timelineCanvas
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
            id: textLanes
            objectName: "textTrack"

            z: 5
            width: clipView.contentWidth

            Repeater {
                model: Program.editor.timelineTextModel

                TextClipItem {
                    canvas: timelineCanvas
                    timeline: clipView
                    ghost: timelineCanvas.timelineView.clipGhost
                    timeScale: timelineCanvas.timelineView.pixelsPerSecond
                }
            }
        }

        Item {
            id: audioLanes
            objectName: "audioTrack"

            y: timelineCanvas.rowY(true, 0)
            z: 5
            width: clipView.contentWidth
            visible: Program.editor.musicRows.count > 0

            Repeater {
                id: musicClips

                model: TimelineRowWindow {
                    rows: Program.editor.musicRows
                    fromMs: timelineCanvas.clipRangeFromMs
                    toMs: timelineCanvas.clipRangeToMs
                    shownPlaces: timelineCanvas.shownMusicPlaces
                }

                TimelineClipItem {
                    required property var model

                    canvas: timelineCanvas
                    audioClip: true
                    trackY: audioLanes.y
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
        width: timelineCanvas.width
        height: Math.max(0, timelineCanvas.height - 32)
        visible: timelineCanvas.empty && !timelineCanvas.dropHovered
        text: qsTr("将素材拖动到时间线")
        color: Tone.muted
        font.pixelSize: Tone.px(14)
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    TimelineSeams {
        canvas: timelineCanvas
        z: 42
    }

    TimelineHoverAxis {
        id: hoverLine
        canvas: timelineCanvas
        z: 45
    }

    TimelinePlayhead {
        id: playheadLine
        canvas: timelineCanvas
        z: 50
    }

    TimelineDropArea {
        id: timelineDrop
        canvas: timelineCanvas
        anchors.fill: parent
        z: 40
    }

    // Spans the ruler too, so it is the canvas's own.
    Rectangle {
        objectName: "timelineSnapGuide"
        z: 60
        x: timelineDrop.guideX
        width: 2
        height: timelineCanvas.height
        visible: timelineDrop.guideShown && x >= timelineCanvas.trackOffset && x < timelineCanvas.width
        color: Tone.color("#469cff")
    }

    HoverHandler {
        id: canvasHover
    }

    // Shows the tracker's cursor only when it is not the arrow, so items below keep theirs.
    HoverHandler {
        enabled: wheelTracker.cursorShape !== Qt.ArrowCursor
        blocking: false
        cursorShape: wheelTracker.cursorShape
    }

    TimelineWheelArea {
        id: wheelTracker
        canvas: timelineCanvas
        hover: canvasHover
        anchors.fill: parent
        z: 90
    }
}
