import QtQuick
import Tesk.Testing
import "qrc:/qt/qml/Tesk/Editor/EditorText.js" as EditorText

// The `editor` context object of the QML tests: the real preferences, plain state a test may
// set, and functions that record their calls and answer what a test has set. Every test file
// gets a fresh one; `reset()` brings it back to its resting state between test cases.
QtObject {
    id: fake

    // Set by the test setup to the real Preferences object.
    property QtObject preferences: null

    property bool editing: true
    property bool busy: false
    property bool dirty: false
    property string status: ""
    property string autoSaveTime: ""
    property string projectName: ""
    property bool taskActive: false
    property real taskProgress: -1
    property real timelineDuration: 0
    property real timelineLimit: 600000
    property bool canUndo: false
    property bool canRedo: false
    property bool canPasteClips: false
    property bool assetPreviewActive: false
    property bool libraryPreviewActive: false
    property bool playing: false
    property real previewPosition: 0
    property real picturePosition: previewPosition
    property int canvasWidth: 1920
    property int canvasHeight: 1080
    property real audioLevelLeft: -60
    property real audioLevelRight: -60
    property string selectedEffect: ""
    property bool canAddClipKeyframe: false
    property var playerSelection: ({})
    property var selectionBounds: ({})
    property bool axisPreviewActive: false
    property bool deformationEditing: false
    property bool graphicEditing: false
    property bool graphicDrawing: false
    property var graphicDraft: []
    property var clips: []
    property var musicClips: []
    property var textTrackRows: []
    // The text lanes' rows (roles clipData and clipSelected); a test sets its own model.
    property QtObject timelineTextModel: null
    property var selectionInfo: ({ count: 0, videoCount: 0, audioCount: 0, locked: false, grouped: false })
    // The inspector's pages as {id, label} rows; a test sets those of its selection.
    property var inspectorPages: []
    property var selectedTransition: ({})
    property var clipOperations: ({})
    property var selectedClipIndices: []
    property var selectedAudioIndices: []
    property real timelinePosition: 0
    property bool exportVerifying: false
    property var timelineTracks: []
    property var mainTrack: ({ kind: "video", lane: 0 })
    property int primaryVideoLane: 0
    property real contentDuration: 0
    property var assets: []
    property var libraryFolders: []
    property var textClips: []
    property var timelineSettings: ({ mainMagnet: true, autoSnap: false, previewAxis: true })
    property var playbackStates: ({})
    property var clipLabelColors: ({})
    property var customColors: []
    property var importedLuts: []
    property var clipFades: ({})
    property var markers: []
    property var markerDescriptions: ({})
    property var clipHits: []
    property real pointerSnapStep: 0
    property real frameRate: 30
    property bool recording: false
    property var seamTransitions: []
    // The rows of `seamTransitions` and of `markers`, as the controller's models hold them.
    property QtObject seamRows: FakeClipRows {
        roles: ["seamId", "time", "lane", "duration", "maximum", "name", "start", "length"]
        rows: fake.seamTransitions.map(function(seam) {
            return {
                seamId: seam.id, time: seam.time, lane: seam.lane, duration: seam.duration, maximum: seam.maximum,
                name: seam.name || "", start: seam.time - Math.floor(seam.duration / 2), length: seam.duration
            }
        })
    }
    property QtObject markerRows: FakeClipRows {
        roles: ["time", "number", "start", "length"]
        rows: fake.markers.map(function(time, i) { return { time: time, number: i + 1, start: time, length: 0 } })
    }
    property var compoundPreviews: ({})
    property var recentProjects: []
    // The audio page's map: with nothing selected, the defaults shown as unavailable.
    property var audioSettings: ({ available: false, canKeyframe: false, detached: false, length: 0, mixed: [] })
    property var speedSettings: ({ available: false, editable: false, nodes: [], inClip: false })
    // The clip handles and the clip menu.
    property bool canPasteProperties: false
    property var appliedClipEffects: []
    // `appliedClipEffects` as the controller's model of them holds it: rows moved, inserted and
    // removed by effect id, a changed value set on its own role only.
    property QtObject clipEffectRows: ListModel {
        id: effectRowsStandIn

        function rowOf(entry) {
            var kind = entry.resourceKind
            return {
                effectId: String(entry.id), clipId: String(entry.clipId),
                effectName: entry.name === undefined || entry.name === null ? "" : String(entry.name),
                start: Math.round(Number(entry.start) || 0), end: Math.round(Number(entry.end) || 0),
                length: Math.round(Number(entry.length) || 0), effectEnabled: entry.enabled !== false,
                rangeModified: entry.rangeModified === true,
                resourceKind: kind === undefined || kind === null || kind === "" ? "animation" : String(kind)
            }
        }

        function sync(entries) {
            var rows = (entries || []).map(rowOf)
            var ids = rows.map(function(row) { return row.effectId })
            for (var i = count - 1; i >= 0; --i) {
                if (ids.indexOf(get(i).effectId) < 0)
                    remove(i)
            }
            for (var r = 0; r < rows.length; ++r) {
                var at = -1
                for (var k = r; k < count && at < 0; ++k) {
                    if (get(k).effectId === rows[r].effectId)
                        at = k
                }
                if (at < 0) {
                    insert(r, rows[r])
                    continue
                }
                if (at !== r)
                    move(at, r, 1)
                var held = get(r)
                for (var role in rows[r]) {
                    if (held[role] !== rows[r][role])
                        setProperty(r, role, rows[r][role])
                }
            }
            if (count > rows.length)
                remove(rows.length, count - rows.length)
        }
    }
    property bool canRecognizeSubtitles: false
    // Subtitle recognition and music generation: no task, nothing to recognise, no job.
    property bool canRecognizeTimelineSubtitles: false
    property var subtitleTasks: []
    property var musicGeneration: ({})
    property bool canSeparateSelection: false
    // The rows of `clips` with their marks, as the controller's clip model holds them.
    onAppliedClipEffectsChanged: effectRowsStandIn.sync(appliedClipEffects)
    property QtObject clipRows: FakeClipRows {
        roles: ["clip", "row", "start", "length", "clipId", "selected", "fades", "labelColor", "operationPrefix",
                "compoundParts"]
        rows: fake.clips.map(function(clip, i) {
            return {
                clip: clip, row: i, start: clip.start, length: clip.length, clipId: clip.id,
                selected: fake.selectedClipIndices.indexOf(i) >= 0,
                fades: (fake.clipFades || {})["v:" + clip.id] || { fadeIn: 0, fadeOut: 0 },
                labelColor: (fake.clipLabelColors || {})[clip.id] || "",
                operationPrefix: EditorText.operationPrefix((fake.clipOperations || {})[clip.id]),
                compoundParts: clip.virtualCompound === true ? ((fake.compoundPreviews || {})[clip.id] || []) : []
            }
        })
    }
    // The rows of `musicClips` with their marks, as the controller's music model holds them.
    property QtObject musicRows: FakeClipRows {
        roles: ["clip", "row", "start", "length", "clipId", "selected", "fades", "labelColor", "operationPrefix"]
        rows: fake.musicClips.map(function(clip, i) {
            return {
                clip: clip, row: i, start: clip.start, length: clip.length, clipId: clip.id,
                selected: fake.selectedAudioIndices.indexOf(i) >= 0,
                fades: (fake.clipFades || {})["a:" + clip.id] || { fadeIn: 0, fadeOut: 0 },
                labelColor: (fake.clipLabelColors || {})[clip.id] || "",
                operationPrefix: EditorText.operationPrefix((fake.clipOperations || {})[clip.id])
            }
        })
    }
    property string toolMode: "select"
    property var selectedTextIds: []
    // The timeline's tool row and tabs.
    property var toolCapabilities: ({})
    property var timelines: []
    property string activeTimelineId: ""
    // The player's picture: what is shown, how, and the players that draw it.
    property bool ready: false
    property var previewMedia: ({})
    property bool presentationActive: false
    property var previewTransform: ({ x: 0, y: 0, rotation: 0, scaleX: 1, scaleY: 1, radius: 0, uniform: true, mirror: false })
    property bool previewReady: false
    property bool hasSelection: false
    property bool canPasteKeyframes: false
    property int selectedMusic: -1
    property bool scrubPreviewActive: false
    property QtObject scrubPreview: null
    property url upcomingStillImage: ""
    property var projectInfo: ({})
    // The project page's proxy status.
    property var proxyState: ({ enabled: false, height: 720, busy: false, ready: 0, total: 0, progress: 0, error: "" })
    property var renderedTextIds: []
    property var renderedTextClips: []
    property var subtitleCorrections: []
    property var subtitleOptions: ({ sourceLanguage: "auto", targetLanguage: "en", vocabulary: [] })
    property var selectedText: ({})
    // The text pages: nothing selected, no fonts, no favourites, no animations.
    property var textStyle: ({ available: false, canKeyframe: false })
    property var systemFonts: []
    property var fontFavorites: []
    property var textCatalogFavorites: ({ animation: [], voice: [], template: [] })
    property var textAnimations: ({ "in": { type: 0, duration: 500 }, out: { type: 0, duration: 500 },
                                    loop: { type: 0, duration: 500 } })
    // Text frames by id, as `textFrame` answers them.
    property var textFrames: ({})
    // The inspector: the inspected clip's values, the grade-mask scope, text tracking and beauty.
    property var clipTransform: ({})
    property bool gradingMask: false
    property int inspectedClip: -1
    property var textTracking: ({ available: false, enabled: false, busy: false, progress: 0, notice: "" })
    property var beautyTargets: []
    property var beautyValues: ({})
    property var beautyPresets: []
    property var bodyPresets: []
    readonly property QtObject player: QtObject {
        property QtObject videoOutput: null
    }
    readonly property QtObject sourcePlayer: QtObject {
        property QtObject videoOutput: null
        property real duration: 0
        property real position: 0
        property bool seekable: false
    }

    signal changed
    signal historyChanged
    signal projectEntered
    signal editorPointerMoved(real x, real y)
    signal editorPointerPressed(real x, real y)
    signal error(string message)
    signal taskCompleted(string message)
    signal closeSaveFailed(string reason)
    signal previewChanged
    signal playheadChanged
    signal timelineExportStarted
    signal exportVerificationChanged
    signal textPreviewChanged
    signal screenColorPicked(string color)
    signal selectionChanged

    // A refused rename or close changes nothing, as in the controller.
    function renameProject(name) {
        var accepted = record("renameProject", arguments) === true
        if (accepted) {
            projectName = name.trim()
            changed()
        }
        return accepted
    }
    function closeEditor() {
        var closed = record("closeEditor", arguments) === true
        if (closed) {
            editing = false
            changed()
        }
        return closed
    }
    function closeWithoutSaving() {
        record("closeWithoutSaving", arguments)
        editing = false
        changed()
        return true
    }
    function newProject() { return record("newProject", arguments) }
    function openProject(url) { return record("openProject", arguments) }
    function openRecentProject(path) { return record("openRecentProject", arguments) }
    function deleteProject(path) { return record("deleteProject", arguments) }
    function watchEditorWindow(window) { return record("watchEditorWindow", arguments) }
    function endAxisPreview() { return record("endAxisPreview", arguments) }
    function endLibraryPreview() { return record("endLibraryPreview", arguments) }
    function endAssetPreview() { return record("endAssetPreview", arguments) }
    function setPlayerFullscreen(on) { return record("setPlayerFullscreen", arguments) }
    function keyframeAction(clipIndex, sourceTime, action) { return record("keyframeAction", arguments) === true }
    function selectionAction(verb, value) { return record("selectionAction", arguments) === true }
    // Read inside bindings, so it answers without recording: no verb unless a test answers true.
    function selectionActionAvailable(verb) { return answers.selectionActionAvailable === true }
    function undo() { return record("undo", arguments) }
    function autoSave() { return record("autoSave", arguments) === true }
    function markIn() { return record("markIn", arguments) }
    function markOut() { return record("markOut", arguments) }
    function redo() { return record("redo", arguments) }
    function revealExport() { return record("revealExport", arguments) }
    function seekTimeline(position) { return record("seekTimeline", arguments) }
    function setPreviewQuality(quality) { return record("setPreviewQuality", arguments) }
    function configureTimeline(options) { return record("configureTimeline", arguments) === true }
    function setProjectOption(key, value) { return record("setProjectOption", arguments) === true }
    function configureProxy(enabled, height) { return record("configureProxy", arguments) === true }
    function openProjectFolder() { return record("openProjectFolder", arguments) }
    function setSelectionVolume(volume) { return record("setSelectionVolume", arguments) === true }
    // Playback flips as in the controller, so a test sees the pause and the resume.
    function togglePlayback() {
        record("togglePlayback", arguments)
        playing = !playing
    }
    function seekAssetPreview(position) { return record("seekAssetPreview", arguments) }
    function selectPlayerLayer(x, y, cycle, additive) {
        var index = record("selectPlayerLayer", arguments)
        return index === undefined ? -1 : index
    }
    function clearBeautySelection() { return record("clearBeautySelection", arguments) }
    // Selection as the controller keeps it: the key toggles with `additive`, else it is the only one.
    function selectBeautyObject(id, additive, kind) {
        record("selectBeautyObject", arguments)
        var found = beautyTargets.some(function(target) { return target.id === id && target.kind === kind })
        if (found) {
            beautyTargets = beautyTargets.map(function(target) {
                var mine = target.id === id && target.kind === kind
                var copy = Object.assign({}, target)
                copy.selected = additive ? (mine ? target.selected !== true : target.selected === true) : mine
                return copy
            })
        }
        return found
    }
    function beginBeautyStroke() { return record("beginBeautyStroke", arguments) }
    function appendBeautyStroke(tool, x, y, dx, dy, size, strength, protect) {
        return record("appendBeautyStroke", arguments) === true
    }
    function endBeautyStroke() { return record("endBeautyStroke", arguments) }
    function appendMatteStroke(target, tool, points, size, restart) { return record("appendMatteStroke", arguments) === true }
    function moveMaskPoint(shapeId, index, x, y) { return record("moveMaskPoint", arguments) === true }
    // Read inside bindings, so these answer without recording: a test's answer, else nothing.
    function matteDraft(target) { return answers.matteDraft || "" }
    function maskGuide(shape, values, width, height) { return answers.maskGuide || [] }
    function cutoutBounds() { return answers.cutoutBounds || {} }
    function textFrame(id) { return textFrames[id] || {} }

    // Export: answers fall back to a small project; an accepted request starts a pending check.
    function exportDetails() {
        var details = record("exportDetails", arguments)
        return details !== undefined ? details : { timeline: "时间线 1", name: "作品", folder: "file:///tmp/TESK/作品",
                                                   duration: 5000, width: 1920, height: 1080, fps: 30, subtitles: false }
    }
    function exportEstimate(options) {
        var estimate = record("exportEstimate", arguments)
        return estimate !== undefined ? estimate : {}
    }
    // The export's real option tables, which the test setup hands over as `testExportOptionTables`;
    // read inside bindings, so it answers without recording.
    function exportOptionTables() { return testExportOptionTables }
    // The real settings schema, handed over by the test setup as `testSettingSchema`; read inside
    // bindings, so it answers without recording.
    function settingSchema() { return testSettingSchema }
    function exportTimeline(folder, name, options) {
        var accepted = record("exportTimeline", arguments) === true
        if (accepted) {
            exportVerifying = true
            exportVerificationChanged()
        }
        return accepted
    }
    function cancelExportVerification() {
        record("cancelExportVerification", arguments)
        if (exportVerifying) {
            exportVerifying = false
            exportVerificationChanged()
        }
    }
    function setTextViewport(start, end, scale, firstLane, lastLane) { return record("setTextViewport", arguments) }
    // Read inside bindings, so these answer without recording: a clip lies under a time of a
    // lane when a test lists it in `clipHits` as { time range, audio, lane }.
    function timelineClipHit(time, audio, lane) {
        return clipHits.some(function(hit) {
            return hit.audio === audio && hit.lane === lane && time >= hit.start && time < hit.end
        })
    }
    function markerDescription(time) { return markerDescriptions[time] || "" }
    // Selection as the controller keeps it: additive toggles, otherwise the clip alone.
    function toggled(list, index, additive) {
        if (!additive)
            return [index]
        var at = list.indexOf(index)
        return at >= 0 ? list.filter(function(value) { return value !== index }) : list.concat([index])
    }
    function selectClip(index, additive) {
        selectedClipIndices = toggled(selectedClipIndices, index, additive === true)
        if (additive !== true)
            selectedAudioIndices = []
        return record("selectClip", arguments)
    }
    function selectMusic(index, additive) {
        selectedAudioIndices = toggled(selectedAudioIndices, index, additive === true)
        if (additive !== true)
            selectedClipIndices = []
        return record("selectMusic", arguments)
    }
    function useTimelineTool(index, audio, time) { return record("useTimelineTool", arguments) }
    function moveClipKeyframe(index, from, to) { return record("moveClipKeyframe", arguments) === true }
    // Read inside bindings, so it answers without recording.
    function clipKeyframeAt(group) {
        var answer = answers.clipKeyframeAt
        return answer === true || (Array.isArray(answer) && answer.indexOf(group) >= 0)
    }
    function toggleClipKeyframes(group) { return record("toggleClipKeyframes", arguments) === true }
    function resetClipProperties(group) { return record("resetClipProperties", arguments) === true }
    function addAdjustmentClip(start) { return record("addAdjustmentClip", arguments) === true }
    function alignSelectedClips(action) { return record("alignSelectedClips", arguments) === true }
    function addGraphicClip(kind, path, start) { return record("addGraphicClip", arguments) === true }
    function addGraphicDraftPoint(x, y, close) { return record("addGraphicDraftPoint", arguments) === true }
    function cancelGraphicDraft() { return record("cancelGraphicDraft", arguments) }
    function setGraphicPoint(index, x, y, finish) { return record("setGraphicPoint", arguments) === true }
    function beginSelectionTransform() { return record("beginSelectionTransform", arguments) === true }
    function transformSelection(scale, rotation, dx, dy) { return record("transformSelection", arguments) === true }
    function endSelectionTransform() { return record("endSelectionTransform", arguments) }
    // Read inside bindings, so it answers without recording: a test's list, else none.
    function adjustmentPresets() { return answers.adjustmentPresets || [] }
    function saveAdjustmentPreset(name) { return record("saveAdjustmentPreset", arguments) }
    function deleteAdjustmentPreset(id) { return record("deleteAdjustmentPreset", arguments) === true }
    function applyAdjustmentPreset(id) { return record("applyAdjustmentPreset", arguments) === true }
    function selectTextClip(id, additive) {
        selectedTextIds = additive === true ? toggledText(selectedTextIds, id) : [id]
        return record("selectTextClip", arguments)
    }
    function toggledText(list, id) {
        return list.indexOf(id) >= 0 ? list.filter(function(value) { return value !== id }) : list.concat([id])
    }
    function setTextDragHold(id) { return record("setTextDragHold", arguments) }
    function deleteSelected() { return record("deleteSelected", arguments) }
    function useTextTool(id, time, additive) { return record("useTextTool", arguments) }
    // Planners of the drop area: a test's answer, else no plan; snapping keeps the time.
    function answerOr(name, args, fallback) {
        var answer = record(name, args)
        return answer !== undefined ? answer : fallback
    }
    function snapPlacement(assets, moving, time, scale) {
        return answerOr("snapPlacement", arguments, { start: time, snapped: false, guide: time })
    }
    // Read inside bindings: snaps to multiples of `pointerSnapStep` when it is set.
    function snapPointerPosition(time, scale) {
        return pointerSnapStep > 0 ? Math.round(time / pointerSnapStep) * pointerSnapStep : time
    }
    function moveMarker(from, to) { return record("moveMarker", arguments) === true }
    function removeMarker(time) { return record("removeMarker", arguments) === true }
    function removeAllMarkers() { return record("removeAllMarkers", arguments) === true }
    function scrubPlayhead(time) { return record("scrubPlayhead", arguments) }
    function endPlayheadScrub() { return record("endPlayheadScrub", arguments) }
    function previewAtAxis(time) { return record("previewAtAxis", arguments) }
    function beginTimelineMarquee(additive) { return record("beginTimelineMarquee", arguments) }
    function updateTimelineMarquee(first, last, rows) { return record("updateTimelineMarquee", arguments) }
    function endTimelineMarquee(commit) { return record("endTimelineMarquee", arguments) }
    function clearClipSelection() { return record("clearClipSelection", arguments) }
    function selectTransition(id) { return record("selectTransition", arguments) }
    function removeTransition(id) { return record("removeTransition", arguments) === true }
    function changeTransition(id, duration) { return record("changeTransition", arguments) === true }
    function transitionAt(lane, time, tolerance) { return answerOr("transitionAt", arguments, {}) }
    function localTextPresets() { return answers.localTextPresets || [] }
    function saveTextPreset(name) { return record("saveTextPreset", arguments) }
    function deleteTextPreset(id) { return record("deleteTextPreset", arguments) }
    function placementPreview(assets, moving, position, lane) { return answerOr("placementPreview", arguments, {}) }
    function selectionPlacementPreview(position, row, insertion, anchor) {
        return answerOr("selectionPlacementPreview", arguments, {})
    }
    function placeAssets(assets, position, lane) { return record("placeAssets", arguments) === true }
    function moveSelectionAt(position, row, insertion, anchor) { return record("moveSelectionAt", arguments) === true }
    function canDropFiles(urls) { return record("canDropFiles", arguments) === true }
    function dropFiles(urls, toTimeline, position, lane) { return record("dropFiles", arguments) === true }
    function libraryMediaPlacement(id, local, time, lane, scale) {
        return answerOr("libraryMediaPlacement", arguments, {})
    }
    function addLibraryMedia(id, local, time, lane) { return record("addLibraryMedia", arguments) }
    function previewLibraryMedia(id, local) { return record("previewLibraryMedia", arguments) }
    function cloneVoice(file, language, audio, consent) { return record("cloneVoice", arguments) === true }
    function libraryDropPlan(request) { return answerOr("libraryDropPlan", arguments, {}) }
    // The library's verbs (action, indices, value, parentFolder), and the resource library's
    // one-map form (request) under the same name.
    function libraryAction(action, indices, value, parentFolder) {
        return record("libraryAction", arguments) === true
    }
    function deleteAssets(indices) { return record("deleteAssets", arguments) === true }
    function deleteLibraryItems(assets, folders) { return record("deleteLibraryItems", arguments) === true }
    function selectAsset(index) { return record("selectAsset", arguments) }
    function previewAsset(index) { return record("previewAsset", arguments) }
    function moveLibraryItems(assets, folders, target) { return record("moveLibraryItems", arguments) === true }
    function createFolderFromItems(assets, folders, parent) {
        return record("createFolderFromItems", arguments) === true
    }
    function applyResource(id, target, time) { return record("applyResource", arguments) }
    function cancelResourceDownload(id) { return record("cancelResourceDownload", arguments) }
    function textIdAt(time, lane, tolerance) { return answerOr("textIdAt", arguments, "") }
    function updateTextClip(id, values, finish) { return record("updateTextClip", arguments) === true }
    function addTextTrack() { return record("addTextTrack", arguments) === true }
    function removeTextTrack(lane) { return record("removeTextTrack", arguments) === true }
    function moveTextSelection(delta, lane) { return record("moveTextSelection", arguments) === true }
    function addTextClip(text, start, lane) { return record("addTextClip", arguments) === true }
    function newManualSubtitle() { return record("newManualSubtitle", arguments) === true }
    function toggleTextTrack(lane, control) { return record("toggleTextTrack", arguments) === true }
    function importSubtitles(path) { return record("importSubtitles", arguments) === true }
    function exportSubtitles(url) { return record("exportSubtitles", arguments) === true }
    function cancelSubtitle(token) { return record("cancelSubtitle", arguments) }
    function generateMusic(options, source, reference) { return record("generateMusic", arguments) === true }
    function cancelMusicGeneration() { return record("cancelMusicGeneration", arguments) }
    function setSubtitleOption(key, value) { return record("setSubtitleOption", arguments) === true }
    function deleteSubtitle(id) { return record("deleteSubtitle", arguments) === true }
    function insertSubtitleAfter(id) { return record("insertSubtitleAfter", arguments) === true }
    function subtitleAction(action, query, value) { return answerOr("subtitleAction", arguments, 0) }
    function clipEffectPlacement(clipId, time, snapDistance, type) {
        return answerOr("clipEffectPlacement", arguments, {})
    }
    function addClipEffect(type, clipId, time) { return record("addClipEffect", arguments) === true }
    function clipEffectCatalog() { return answerOr("clipEffectCatalog", arguments, []) }
    function setClipEffectEnabled(clipId, effectId, enabled) {
        return record("setClipEffectEnabled", arguments) === true
    }
    function setAudioSettings(values) { return record("setAudioSettings", arguments) === true }
    function resetAudioSettings(group) { return record("resetAudioSettings", arguments) === true }
    function restoreClipAudio() { return record("restoreClipAudio", arguments) === true }
    function toggleAudioKeyframes(group) { return record("toggleAudioKeyframes", arguments) === true }
    // Read inside bindings, so these answer without recording: true, or a list of keyed groups.
    function audioKeyframeAt(group) {
        var answer = answers.audioKeyframeAt
        return answer === true || (Array.isArray(answer) && answer.indexOf(group) >= 0)
    }
    function textKeyframeAt(group) {
        var answer = answers.textKeyframeAt
        return answer === true || (Array.isArray(answer) && answer.indexOf(group) >= 0)
    }
    function toggleTextKeyframes(group) { return record("toggleTextKeyframes", arguments) === true }
    function setTextProperties(values) { return record("setTextProperties", arguments) === true }
    function resetTextProperties(group) { return record("resetTextProperties", arguments) === true }
    function toggleFontFavorite(family) { return record("toggleFontFavorite", arguments) === true }
    function toggleTextCatalogFavorite(kind, id) { return record("toggleTextCatalogFavorite", arguments) === true }
    function setTextAnimation(phase, type, duration) { return record("setTextAnimation", arguments) === true }
    function audioPresetCatalog(kind) { return answerOr("audioPresetCatalog", arguments, []) }
    function configureSpeed(values) { return record("configureSpeed", arguments) === true }
    function editSpeedNode(index, time, left, right) { return record("editSpeedNode", arguments) === true }
    function addSpeedNode() { return record("addSpeedNode", arguments) === true }
    function resetSpeedCurve() { return record("resetSpeedCurve", arguments) === true }
    function applySpeedSettings() { return record("applySpeedSettings", arguments) === true }
    function detectSpeedBeats() { return record("detectSpeedBeats", arguments) === true }
    // Track headers, the tool row and the tabs: calls are recorded and change nothing, as a
    // refused call does; a test sets the state it wants.
    function setMainTrack(kind, lane) { return record("setMainTrack", arguments) === true }
    function toggleTrackControl(audio, control, lane) { return record("toggleTrackControl", arguments) }
    function setPreviewAxisAudio(audio) { return record("setPreviewAxisAudio", arguments) === true }
    function setToolMode(mode) { return record("setToolMode", arguments) }
    function timelineAction(action) { return record("timelineAction", arguments) === true }
    function addTimeline() { return record("addTimeline", arguments) === true }
    function switchTimeline(id) { return record("switchTimeline", arguments) === true }
    function manageTimeline(id, action, name) { return record("manageTimeline", arguments) === true }

    // Trims: a test's plan, else the plan of the clip with that id moved to the edge, valid while
    // it keeps at least 1 ms.
    function previewClipTrim(id, audio, left, edge) {
        var answer = record("previewClipTrim", arguments)
        if (answer !== undefined)
            return answer
        var list = audio ? musicClips : clips
        for (var i = 0; i < list.length; ++i) {
            if (list[i].id !== id)
                continue
            var end = list[i].start + list[i].length
            var start = left ? edge : list[i].start
            var length = left ? end - edge : edge - list[i].start
            return { valid: length >= 1, id: id, audio: audio, left: left, edge: edge, lane: list[i].lane,
                     start: start, length: length }
        }
        return { valid: false }
    }
    function previewClipTrimFrame(plan) { return record("previewClipTrimFrame", arguments) }
    function trimClip(id, audio, left, edge) { return record("trimClip", arguments) === true }
    function endClipTrimFrame() { return record("endClipTrimFrame", arguments) }
    function setClipFades(id, audio, fadeIn, fadeOut) { return record("setClipFades", arguments) === true }
    function setClipGain(id, audio, decibels) { return record("setClipGain", arguments) === true }
    function editClipMarker(id, action, offset, target) { return record("editClipMarker", arguments) === true }
    function cancelSelectedOperations() { return record("cancelSelectedOperations", arguments) }
    function beginClipTransform() { return record("beginClipTransform", arguments) }
    function pauseForPropertyEdit() { return record("pauseForPropertyEdit", arguments) }
    function setClipTransform(values) { return record("setClipTransform", arguments) === true }
    function setTextTracking(values) { return record("setTextTracking", arguments) === true }
    function startTextTracking() { return record("startTextTracking", arguments) === true }
    function cancelTextTracking() { return record("cancelTextTracking", arguments) }
    function editMaskShape(action, id, value) { return answerOr("editMaskShape", arguments, "") }
    function endClipTransform() { return record("endClipTransform", arguments) }
    function editClipEffect(clipId, effectId, start, end) { return record("editClipEffect", arguments) === true }
    function setClipLabelColor(id, color) { return record("setClipLabelColor", arguments) === true }
    function pickScreenColor() { return record("pickScreenColor", arguments) }
    // The cut-out, mask and beauty pages.
    function applyCustomCutout() { return record("applyCustomCutout", arguments) === true }
    function startMaskTracking(id, direction) { return record("startMaskTracking", arguments) === true }
    function analyzePeople(fine, portrait) { return record("analyzePeople", arguments) === true }
    function enableBeauty(kind, on) { return record("enableBeauty", arguments) === true }
    function resetBeauty(kind) { return record("resetBeauty", arguments) === true }
    function setBeautyValue(key, value) { return record("setBeautyValue", arguments) === true }
    function manageBeautyPreset(name, action, kind) { return record("manageBeautyPreset", arguments) === true }
    // A small catalogue in the real one's shape: groups of fields with their ranges.
    function beautyCatalog() {
        return [
            { id: "skin", label: "皮肤", fields: [{ id: "smooth", label: "磨皮", min: 0, max: 100 },
                                                 { id: "white", label: "美白", min: 0, max: 100 }] },
            { id: "face", label: "脸型", fields: [{ id: "slimFace", label: "瘦脸", min: -100, max: 100 }] },
            { id: "eyes", label: "眼睛", fields: [{ id: "eyeSize", label: "大眼", min: 0, max: 100 }] },
            { id: "nose", label: "鼻子", fields: [{ id: "noseSlim", label: "瘦鼻", min: -100, max: 100 }] },
            { id: "body", label: "智能美体", fields: [{ id: "waist", label: "细腰", min: -100, max: 100 }] }
        ]
    }
    function makeupStyles(category) {
        var names = ["自然", "珊瑚", "豆沙", "暖棕", "蜜桃", "冷调", "复古", "玫瑰"]
        return names.map(function(name, i) { return { id: i + 1, name: name, image: "", category: category } })
    }
    function saveCustomColor(color, remove) { return record("saveCustomColor", arguments) }
    function setColorReference(reference) { return record("setColorReference", arguments) === true }
    function importGradeLut(url) { return record("importGradeLut", arguments) === true }
    function importLibraryLut(url) { return record("importLibraryLut", arguments) === true }
    function deleteLibraryLut(id) { return record("deleteLibraryLut", arguments) }
    function applyLut(indices, lut, timeline) { return record("applyLut", arguments) === true }
    function createCompound(name) { return record("createCompound", arguments) === true }
    function dissolveCompound() { return record("dissolveCompound", arguments) === true }
    function openCompound() { return record("openCompound", arguments) === true }
    function exportSelection(url) { return record("exportSelection", arguments) === true }
    function exportSelectedAudio(url) { return record("exportSelectedAudio", arguments) === true }
    function recognizeSubtitles(wholeTimeline, sourceId, audioSource) {
        return record("recognizeSubtitles", arguments) === true
    }
    function separateSelectedAudio(stem) { return record("separateSelectedAudio", arguments) === true }
    function narrateText(voiceId, language) { return record("narrateText", arguments) === true }
    function extractSelectedStem(stem) { return record("extractSelectedStem", arguments) === true }
    // Read inside bindings, so these answer without recording: a test's answer, else unavailable.
    function canRecognizeClipSubtitles(id, audio) { return answers.canRecognizeClipSubtitles === true }
    function musicStemOptions() { return answers.musicStemOptions || [] }

    // The agent: a test sets its state; calls are recorded, and an answer that is a function
    // plays the agent's part (it may change the state) and gives the call's result.
    readonly property QtObject agent: QtObject {
        property string provider: "Codex"
        property string executable: ""
        property var reasoningEfforts: []
        property string reasoningEffort: ""
        property string model: ""
        property string status: ""
        property bool connected: false
        property bool connecting: false
        property bool running: false
        property var messages: []
        // A test that sets `messages` whole leaves this at 0: every message counts as changed.
        property int messagesChangedFrom: 0
        property var sessions: []
        property string activeSession: ""
        property var models: []
        property bool fastMode: false
        property var references: []
        property var remainingUsage: []
        signal mentionRequested(string token)
        function connectAgent() { return fake.script("agent.connectAgent", arguments) }
        function send(text) { return fake.script("agent.send", arguments) === true }
        function cancel() { return fake.script("agent.cancel", arguments) }
        function newSession() { return fake.script("agent.newSession", arguments) }
        function switchSession(id) { return fake.script("agent.switchSession", arguments) }
        function deleteSession(id) { return fake.script("agent.deleteSession", arguments) === true }
        function detectExecutable() { return fake.script("agent.detectExecutable", arguments) }
        function addReference(url) { return fake.script("agent.addReference", arguments) === true }
        function removeReference(index) { return fake.script("agent.removeReference", arguments) }
        function mention(kind, id, label) { return fake.script("agent.mention", arguments) }
        function withdrawLastRequest() { return fake.script("agent.withdrawLastRequest", arguments) === true }
        // Empty when replaced, else the reason; unanswered, the agent has nothing to replace.
        function replaceRequest(index, sentAt, text, keepProjectEdits) {
            var answer = fake.script("agent.replaceRequest", arguments)
            return answer === undefined ? "unavailable" : answer
        }
        function messagesFrom(index) { return messages.slice(Math.max(0, index)) }
        // Read while typing: answers without recording, a test's list or a function of the query.
        function mentionCandidates(query) {
            var answer = fake.answers["agent.mentionCandidates"]
            return typeof answer === "function" ? answer(query) : (answer || [])
        }
    }
    readonly property var agentResting: ({
        provider: "Codex", executable: "", reasoningEfforts: [], reasoningEffort: "", model: "", status: "",
        connected: false, connecting: false, running: false, messagesChangedFrom: 0, messages: [], sessions: [],
        activeSession: "", models: [], fastMode: false, references: [], remainingUsage: []
    })

    // The code-animation side: a test sets the edited clip's state and the element's rectangle.
    readonly property QtObject codeAnimations: QtObject {
        property var state: ({})
        property var selectionRect: ({})
        signal changed
        signal rectChanged
        function command(values) { return fake.record("codeAnimations.command", arguments) === true }
        function finishEdit() { return fake.record("codeAnimations.finishEdit", arguments) }
        function stageSource(document) { return fake.record("codeAnimations.stageSource", arguments) }
        function flushDraft() { return fake.record("codeAnimations.flushDraft", arguments) }
        function setSource(document) { return fake.record("codeAnimations.setSource", arguments) === true }
        function setProps(values) { return fake.record("codeAnimations.setProps", arguments) === true }
        function setFps(fps) { return fake.record("codeAnimations.setFps", arguments) === true }
        function importModel3D(file) { return fake.answerOr("codeAnimations.importModel3D", arguments, "") }
        function clearModel3D() { return fake.record("codeAnimations.clearModel3D", arguments) === true }
        function setVisualEditing(visual) { return fake.record("codeAnimations.setVisualEditing", arguments) }
    }

    // What the resource client below lists and answers: catalogue rows (each with `kind`), import
    // rows, and per-id state maps for `state` and `media`.
    property var resourceCatalogue: []
    property var resourceImports: []
    property var resourceStates: ({})
    property var resourceMedia: ({})
    readonly property var musicMoods: [
        { id: "warm", name: "温暖" }, { id: "calm", name: "舒缓" }, { id: "cheerful", name: "欢快" },
        { id: "healing", name: "治愈" }, { id: "romantic", name: "浪漫" }, { id: "sad", name: "忧伤" },
        { id: "tense", name: "紧张" }, { id: "suspense", name: "悬疑" }, { id: "epic", name: "史诗" },
        { id: "energetic", name: "热血" }
    ]
    // The resource client: a test sets the lists above and emits its signals.
    readonly property QtObject resources: QtObject {
        property bool syncing: false
        signal catalogChanged
        signal resourceStateChanged(string id)
        function media(id, local) {
            var known = fake.resourceMedia[id]
            return known !== undefined ? known : fake.answerOr("resources.media", arguments, {})
        }
        property string notice: ""
        function entries(kind, subtype, category, search, favorites) {
            fake.record("resources.entries", arguments)
            var needle = String(search || "").toLowerCase()
            return fake.resourceCatalogue.filter(function(row) {
                return row.kind === kind && (!subtype || row.subtype === subtype)
                    && (!category || category === "all" || row.category === category
                        || (row.styles || []).indexOf(category) >= 0)
                    && (!needle || String(row.title).toLowerCase().indexOf(needle) >= 0
                        || String(row.id).toLowerCase().indexOf(needle) >= 0)
                    && (!favorites || row.favorite === true)
            })
        }
        // As the client: the categories of the catalogue's rows in first-seen order, for audio
        // their styles, with the ten fixed moods leading the music.
        function categories(kind, subtype) {
            fake.record("resources.categories", arguments)
            var list = kind === "audio" && subtype === "music" ? fake.musicMoods.slice() : []
            fake.resourceCatalogue.forEach(function(row) {
                if (row.kind !== kind || (subtype && row.subtype !== subtype))
                    return
                var ids = kind === "audio" ? (row.styles || []) : row.category ? [row.category] : []
                ids.forEach(function(id) {
                    if (!list.some(function(known) { return known.id === id }))
                        list.push({ id: id, name: kind === "audio" ? id : String(row.categoryName || id) })
                })
            })
            return list
        }
        function imports(kind, search) {
            fake.record("resources.imports", arguments)
            var needle = String(search || "").toLowerCase()
            return fake.resourceImports.filter(function(row) {
                return row.kind === kind && (!needle || String(row.name).toLowerCase().indexOf(needle) >= 0)
            })
        }
        function importFiles(paths, kind) { return fake.record("resources.importFiles", arguments) }
        function state(id) { return fake.resourceStates[id] || {} }
        function ensurePageSynced(page) { return fake.record("resources.ensurePageSynced", arguments) }
        function thumbnail(id) { return fake.record("resources.thumbnail", arguments) }
        function prepareMedia(id, local) { return fake.record("resources.prepareMedia", arguments) }
        function download(id, version) { return fake.record("resources.download", arguments) }
        function favorite(id) { return fake.record("resources.favorite", arguments) }
        function previewVoice(id, active) { return fake.record("resources.previewVoice", arguments) }
        function removeImport(id) { return fake.record("resources.removeImport", arguments) }
        function studioMotion(type, frame) { return { x: 0, y: 0, sx: 1, sy: 1, angle: 0, opacity: 1 } }
    }

    // Read inside bindings, so it answers without recording.
    property var liftedMain: []
    function liftedMainPreview() { return liftedMain }

    // Set by the test setup to a real TimelineMedia, the type the clip visuals take.
    property QtObject timelineMedia: null
    // Set by the test setup to a real subtitle list model, which `testSubtitles` fills.
    property QtObject subtitleListModel: null

    readonly property QtObject exportJob: QtObject {
        property bool running: false
        property real progress: 0
        function cancel() { return fake.record("exportJob.cancel", arguments) }
    }

    // A test sets the account's state and then emits `changed`, as the account object does.
    readonly property QtObject account: QtObject {
        property string feedbackNotice: ""
        property bool feedbackBusy: false
        property bool loggedIn: false
        property bool busy: false
        property string notice: ""
        property bool noticeSucceeded: false
        property int cooldown: 0
        property var user: ({})
        signal changed
        signal loginRequested
        function sendFeedback(content) { return fake.record("account.sendFeedback", arguments) }
        function requestCode(email) { return fake.record("account.requestCode", arguments) }
        function login(email, code) { return fake.record("account.login", arguments) }
        function logout() { return fake.record("account.logout", arguments) }
        function refresh() { return fake.record("account.refresh", arguments) }
        function updateProfile(field, value) { return fake.record("account.updateProfile", arguments) }
        function requestBindingEmail(email) { return fake.record("account.requestBindingEmail", arguments) }
        function verifyBindingEmail(email, code) { return fake.record("account.verifyBindingEmail", arguments) }
    }

    // Every recorded call as { name, args }, oldest first.
    property var calls: []
    // What a recorded function answers, by name; functions without an answer give undefined.
    property var answers: ({})

    readonly property var resting: ({
        editing: true,
        busy: false,
        dirty: false,
        status: "",
        autoSaveTime: "",
        projectName: "",
        taskActive: false,
        taskProgress: -1,
        timelineDuration: 0,
        timelineLimit: 600000,
        canUndo: false,
        canRedo: false,
        canPasteClips: false,
        assetPreviewActive: false,
        libraryPreviewActive: false,
        playing: false,
        previewPosition: 0,
        canvasWidth: 1920,
        canvasHeight: 1080,
        audioLevelLeft: -60,
        audioLevelRight: -60,
        selectedEffect: "",
        canAddClipKeyframe: false,
        playerSelection: {},
        selectionBounds: {},
        axisPreviewActive: false,
        deformationEditing: false,
        graphicEditing: false,
        graphicDrawing: false,
        graphicDraft: [],
        clips: [],
        musicClips: [],
        textTrackRows: [],
        timelineTextModel: null,
        selectionInfo: { count: 0, videoCount: 0, audioCount: 0, locked: false, grouped: false },
        inspectorPages: [],
        selectedTransition: {},
        clipOperations: {},
        selectedClipIndices: [],
        selectedAudioIndices: [],
        timelinePosition: 0,
        exportVerifying: false,
        timelineTracks: [],
        mainTrack: { kind: "video", lane: 0 },
        primaryVideoLane: 0,
        contentDuration: 0,
        assets: [],
        libraryFolders: [],
        textClips: [],
        timelineSettings: { mainMagnet: true, autoSnap: false, previewAxis: true },
        playbackStates: {},
        clipLabelColors: {},
        customColors: [],
        importedLuts: [],
        clipFades: {},
        markers: [],
        markerDescriptions: {},
        clipHits: [],
        pointerSnapStep: 0,
        frameRate: 30,
        recording: false,
        seamTransitions: [],
        compoundPreviews: {},
        recentProjects: [],
        audioSettings: { available: false, canKeyframe: false, detached: false, length: 0, mixed: [] },
        speedSettings: { available: false, editable: false, nodes: [], inClip: false },
        canPasteProperties: false,
        appliedClipEffects: [],
        canRecognizeSubtitles: false,
        canRecognizeTimelineSubtitles: false,
        subtitleTasks: [],
        musicGeneration: {},
        canSeparateSelection: false,
        toolMode: "select",
        selectedTextIds: [],
        toolCapabilities: {},
        timelines: [],
        activeTimelineId: "",
        liftedMain: [],
        ready: false,
        previewMedia: {},
        presentationActive: false,
        previewTransform: { x: 0, y: 0, rotation: 0, scaleX: 1, scaleY: 1, radius: 0, uniform: true, mirror: false },
        previewReady: false,
        hasSelection: false,
        canPasteKeyframes: false,
        selectedMusic: -1,
        scrubPreviewActive: false,
        upcomingStillImage: "",
        projectInfo: {},
        proxyState: { enabled: false, height: 720, busy: false, ready: 0, total: 0, progress: 0, error: "" },
        renderedTextIds: [],
        renderedTextClips: [],
        subtitleCorrections: [],
        selectedText: {},
        textStyle: { available: false, canKeyframe: false },
        systemFonts: [],
        fontFavorites: [],
        textCatalogFavorites: { animation: [], voice: [], template: [] },
        textAnimations: { "in": { type: 0, duration: 500 }, out: { type: 0, duration: 500 },
                          loop: { type: 0, duration: 500 } },
        textFrames: {},
        clipTransform: {},
        gradingMask: false,
        inspectedClip: -1,
        textTracking: { available: false, enabled: false, busy: false, progress: 0, notice: "" },
        beautyTargets: [],
        beautyValues: {},
        beautyPresets: [],
        bodyPresets: []
    })

    function reset() {
        for (var name in resting)
            fake[name] = resting[name]
        exportJob.running = false
        exportJob.progress = 0
        sourcePlayer.duration = 0
        sourcePlayer.position = 0
        sourcePlayer.seekable = false
        codeAnimations.state = {}
        resources.syncing = false
        resources.notice = ""
        resourceCatalogue = []
        resourceImports = []
        resourceStates = {}
        resourceMedia = {}
        codeAnimations.selectionRect = {}
        timelineMedia.interacting = false
        account.feedbackNotice = ""
        account.feedbackBusy = false
        account.loggedIn = false
        account.busy = false
        account.notice = ""
        account.noticeSucceeded = false
        account.cooldown = 0
        account.user = {}
        for (var state in agentResting)
            agent[state] = agentResting[state]
        calls = []
        answers = {}
        windowAppearance = recordingWindowAppearance
    }

    // Plays the agent's announcement of its messages changed from `from` on: the messages before
    // it stay, `tail` follows them.
    function publishMessages(from, tail) {
        agent.messagesChangedFrom = from
        agent.messages = agent.messages.slice(0, from).concat(tail)
        agent.messagesChangedFrom = 0
    }

    function record(name, args) {
        var list = calls.slice()
        list.push({ name: name, args: Array.prototype.slice.call(args) })
        calls = list
        return answers[name]
    }

    // Records a call; an answer that is a function is called with the call's arguments.
    function script(name, args) {
        var answer = record(name, args)
        return typeof answer === "function" ? answer.apply(null, Array.prototype.slice.call(args)) : answer
    }

    function callsOf(name) {
        return calls.filter(function(call) { return call.name === name })
    }

    function answer(name, value) {
        var map = Object.assign({}, answers)
        map[name] = value
        answers = map
    }

    // The native frame layer; a test may put the real one (`nativeWindowAppearance`) here.
    property QtObject windowAppearance: recordingWindowAppearance

    readonly property QtObject recordingWindowAppearance: QtObject {
        signal interactiveMoveChanged(var window, bool moving)

        function attach(window, radius) { return fake.record("windowAppearance.attach", arguments) }
        function setCaptionItems(window, drag, maximize, minimize, close) {
            return fake.record("windowAppearance.setCaptionItems", arguments)
        }
        function setInteractiveTitleItem(window, item) {
            return fake.record("windowAppearance.setInteractiveTitleItem", arguments)
        }
        function setInteractiveMenuItem(window, item) {
            return fake.record("windowAppearance.setInteractiveMenuItem", arguments)
        }
        function startTitleDrag(window, pressPosition) {
            return fake.record("windowAppearance.startTitleDrag", arguments)
        }
        function restoreForDrag(window, pressPosition, globalPosition) {
            return fake.record("windowAppearance.restoreForDrag", arguments)
        }
        function centreOnScreenOf(window, reference) {
            return fake.record("windowAppearance.centreOnScreenOf", arguments)
        }
    }
}
