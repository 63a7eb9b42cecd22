/*
 * Keeps one fixed table of method names per target and answers lookups by target name. A name here
 * is necessary but not sufficient: the runner also refuses signals, non-public methods, pointer
 * parameters, long parameter lists and the sign-in methods. commandCatalog and runCommand both
 * compare a method's bare name with its target's allowed set, so the names must be spelled exactly
 * as the class declares them.
 */
#include "editor/Agent/CommandRunner.h"

#include <QHash>
#include <QSet>

namespace tesk::automation {

namespace {

// The methods the agent may call, per target: what the interface calls on the open project. Left
// out on purpose: whatever opens, creates, closes, saves, renames or deletes projects or reaches
// the file manager and the window; deleting the user's own presets and LUTs; making a voice from
// a recording; the account's sign-in, profile, feedback and sign-out; the preferences' settings
// store and cache. A method added for the interface joins the table in the same change.
const QHash<QString, QSet<QByteArray>>& table()
{
    // Built on the first call and shared by later ones. The names carry no parameter list, so one
    // entry covers every overload: "seek" admits each method called seek on the editor, whatever
    // it takes. Order and repeats inside a set do not matter, and a name that matches no method
    // has no effect. When a new entry takes a file, declare the parameter as a QUrl, or give a
    // text parameter a name whose last word is in the list of pathParameter; convertArgument picks
    // the values it confines by those two signs.
    static const QHash<QString, QSet<QByteArray>> names = {
        {QStringLiteral("editor"),
            {"setAudioSettings", "resetAudioSettings", "restoreClipAudio", "toggleAudioKeyframes", "audioKeyframeAt",
                "audioPresetCatalog", "transitionAt", "selectTransition", "changeTransition", "removeTransition",
                "localTextPresets", "saveTextPreset", "libraryDropPlan", "endLibraryPreview", "libraryAction",
                "createCompound", "dissolveCompound", "exportSelection", "exportSelectedAudio",
                "canRecognizeClipSubtitles", "recognizeSubtitles", "undo", "redo", "selectAsset", "beginClipTransform",
                "endClipTransform", "pauseForPropertyEdit", "clipBusy", "cancelSelectedOperations", "setPreviewQuality",
                "togglePlayback", "seekTimeline", "seek", "previewAtAxis", "endAxisPreview", "scrubPlayhead",
                "endPlayheadScrub", "setPreviewAxisAudio", "previewAsset", "seekAssetPreview", "endAssetPreview",
                "setPlayerFullscreen", "selectIndices", "selectClip", "selectMusic", "clearClipSelection",
                "beginTimelineMarquee", "updateTimelineMarquee", "endTimelineMarquee", "setSelectionVolume",
                "setClipTransform", "beginSelectionTransform", "transformSelection", "endSelectionTransform",
                "placementPreview", "placeAssets", "moveSelectionTo", "selectionPlacementPreview", "moveSelectionAt",
                "setMainTrack", "setPrimaryVideoTrack", "liftedMainPreview", "clipEffectCatalog", "clipEffectPlacement",
                "addClipEffect", "editClipEffect", "setClipEffectEnabled", "saveCustomColor", "setColorReference",
                "importGradeLut", "importLibraryLut", "setClipLabelColor", "processVisualEffects", "scopedMaskKey",
                "clipKeyframes", "clipKeyframeAt", "toggleClipKeyframes", "keyframeAction", "moveClipKeyframe",
                "resetClipProperties", "addAdjustmentClip", "adjustmentPresets", "saveAdjustmentPreset",
                "applyAdjustmentPreset", "visualLayers", "selectPlayerLayer", "alignSelectedClips", "addGraphicClip",
                "addGraphicDraftPoint", "cancelGraphicDraft", "setGraphicPoint", "editMaskShape", "moveMaskPoint",
                "appendMatteStroke", "applyCustomCutout", "maskGuide", "cutoutBounds", "matteDraft",
                "startMaskTracking", "separateSelectedAudio", "narrateText", "generateMusic", "cancelMusicGeneration",
                "musicStemOptions", "extractSelectedStem", "setClipGain", "setClipFades", "removeMarker",
                "removeAllMarkers", "moveMarker", "markerDescription", "timelineClipHit", "snapTimelinePosition",
                "snapPointerPosition", "snapPlacement", "editClipMarker", "splitSelection", "trimSelection",
                "previewClipTrim", "previewClipTrimFrame", "endClipTrimFrame", "trimClip", "setToolMode",
                "useTimelineTool", "timelineAction", "addTimeline", "switchTimeline", "manageTimeline", "applyLut",
                "configureProxy", "configureSpeed", "editSpeedNode", "addSpeedNode", "resetSpeedCurve",
                "applySpeedSettings", "detectSpeedBeats", "cancelExportVerification", "exportVideo", "exportTimeline",
                "exportEstimate", "exportOptionTables", "exportDetails", "exportSubtitles", "selectionAction",
                "selectionActionAvailable", "canDropFiles", "dropFiles", "deleteAssets", "deleteLibraryItems",
                "moveLibraryItems", "createFolderFromItems", "updateTextClip", "addTextTrack", "removeTextTrack",
                "moveTextSelection", "textIdAt", "addTextClip", "newManualSubtitle", "selectTextClip", "useTextTool",
                "toggleTextTrack", "setTextDragHold", "setTextViewport", "textFrame", "importSubtitles",
                "setSubtitleOption", "deleteSubtitle", "insertSubtitleAfter", "subtitleAction", "textKeyframeAt",
                "toggleTextKeyframes", "setTextProperties", "resetTextProperties", "toggleFontFavorite",
                "toggleTextCatalogFavorite", "setTextAnimation", "setTextTracking", "startTextTracking",
                "cancelTextTracking", "setRange", "markIn", "markOut", "resetRange", "moveSelected", "setMusic",
                "moveMusic", "deleteMusic", "repeatMusicToEnd", "deleteSelected", "splitAtPlayhead", "addSelectedAsset",
                "appendSource", "insertSource", "setCanvas", "configureTimeline", "setProjectOption",
                "setOriginalVolume", "toggleTrackControl", "importVideos", "importVideo", "analyzePeople",
                "enableBeauty", "beautyCatalog", "selectBeautyObject", "clearBeautySelection", "setBeautyValue",
                "appendBeautyStroke", "beginBeautyStroke", "endBeautyStroke", "makeupStyles", "resetBeauty",
                "libraryMediaPlacement", "addLibraryMedia", "previewLibraryMedia", "useLocalResource", "applyResource",
                "applyTextPreset", "cancelSubtitle"}},
        {QStringLiteral("export"), {"cancel"}},
        {QStringLiteral("language"), {"text"}},
        {QStringLiteral("preferences"),
            {"refreshCache", "help", "themes", "timelineColors", "setTimelineColor", "themedColor", "timelineColor",
                "sectionModified"}},
        {QStringLiteral("resources"),
            {"studioMotion", "sync", "ensurePageSynced", "entries", "categories", "state", "download", "thumbnail",
                "favorite", "importFiles", "imports", "prepareMedia", "media", "preview", "stopPreview",
                "previewVoice"}},
        {QStringLiteral("account"), {"refresh"}},
        {QStringLiteral("codeAnimation"),
            {"selected", "setVisualEditing", "finishEdit", "stageSource", "flushDraft", "setSource", "setProps",
                "setFps", "clearModel3D", "importModel3D", "command", "add"}},
    };
    // The reference stays valid because the table is a static local that lives until the program
    // ends. It is const, so no caller can widen the list while the program runs; a change has to
    // be made in the initializer above.
    return names;
}

} // namespace

// Matches the target name exactly, including case: "export" gives a set holding just "cancel",
// while "Export" gives an empty one. The outer keys therefore have to agree with the names under
// which the targets are registered. Renaming a target without its key would leave it with no
// methods from this table.
QSet<QByteArray> allowedNames(const QString& target)
{
    // For an unknown target, value() returns an empty set and adds nothing to the table, so a
    // target left out of it allows nothing rather than everything. The set is returned by value,
    // but Qt's containers share their data until one copy is changed, so even the long editor set
    // is cheap to hand out, and changing the returned copy leaves the table as it was.
    return table().value(target);
}

} // namespace tesk::automation
