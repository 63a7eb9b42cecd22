#pragma once

#include "agent/AgentHost.h"
#include "app/Preferences.h"
#include "app/UserLibraries.h"
#include "app/WindowAppearance.h"
#include "codeanimation/CodeAnimationHost.h"
#include "editor/Agent/AutomationState.h"
#include "editor/ClipOperation.h"
#include "editor/History/EditCommit.h"
#include "editor/History/HistoryEntry.h"
#include "editor/Text/TextListModels.h"
#include "export/ExportJob.h"
#include "media/MediaProbe.h"
#include "media/ProxyMedia.h"
#include "media/audio/AudioLevelMeter.h"
#include "media/audio/AudioOutputRoute.h"
#include "media/audio/AudioPreview.h"
#include "media/audio/WavRecorder.h"
#include "media/monitor/MonitorHost.h"
#include "media/scrub/ScrubPreview.h"
#include "media/strip/TimelineMedia.h"
#include "model/Project.h"
#include "model/ProjectLibrary.h"
#include "platform/FileManager.h"
#include "services/ResourceClient.h"

#include "editor/Canvas/AppliedEffectsModel.h"
#include "editor/Canvas/CanvasPicking.h"
#include "editor/Canvas/CanvasState.h"
#include "editor/Canvas/EffectsState.h"
#include "editor/Canvas/GraphicShapes.h"
#include "editor/Canvas/PlayerPick.h"
#include "editor/Canvas/VisualLooks.h"
#include "editor/CodeAnimation/CodeAnimationLink.h"
#include "editor/Export/ExportState.h"
#include "editor/History/UndoHistory.h"
#include "editor/Import/ImportState.h"
#include "editor/Import/RecordingState.h"
#include "editor/Lifecycle/AutosaveState.h"
#include "editor/Lists/ListState.h"
#include "editor/Media/ProxyState.h"
#include "editor/Monitor/MonitorLayers.h"
#include "editor/Operations/ClipJobTimeline.h"
#include "editor/Operations/ClipOperationRegistry.h"
#include "editor/Operations/OperationScheduler.h"
#include "editor/Operations/OperationsState.h"
#include "editor/People/PeopleState.h"
#include "editor/People/PeopleWorkers.h"
#include "editor/People/VisionWorkers.h"
#include "editor/Preview/PreviewProject.h"
#include "editor/Project/ProjectState.h"
#include "editor/Resources/ResourceState.h"
#include "editor/Selection/PlacementPlan.h"
#include "editor/Selection/SelectionModel.h"
#include "editor/Selection/SelectionState.h"
#include "editor/Speech/SpeechServices.h"
#include "editor/Speed/SpeedState.h"
#include "editor/Text/SubtitleTasks.h"
#include "editor/Text/TextState.h"
#include "editor/Timeline/TimelineToolsState.h"
#include "editor/Transport/Transport.h"
#include "editor/Window/WindowPointerWatch.h"
#include "editor/Window/WindowState.h"

#include <QAudioOutput>
#include <QCache>
#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QObject>
#include <QProcess>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>
#include <QVideoSink>
#include <functional>
#include <memory>
#include <optional>

namespace tesk {

namespace speed {
struct BeatTiming;
struct Result;
} // namespace speed
namespace tracking {
struct Result;
} // namespace tracking

class Account;
class CodeAnimations;
class EditorAgent;
struct LibraryLutBakeRun;
struct PlacementContext;
struct ToolCapabilities;
struct RelinkRequest;
struct SelectionSummary;
struct TaskState;

// The one object through which the QML interface drives the editor: its calls
// check, forward and announce; the rules live in the feature folders. One shape
// for every feature: a section headed `// ---- Feature ----` in each part of the
// class that it needs, in this order: properties, public calls, private handlers,
// members. Owned QObjects stay in one list, in construction order, since their
// order is their destruction order too.
class EditorController : public QObject,
                         private AgentHost,
                         private CodeAnimationHost,
                         private MonitorHost,
                         private PeopleWorkersHost,
                         private SpeechHost,
                         private TransportHost {
    Q_OBJECT
    Q_INTERFACES(tesk::MonitorHost)

    // ---- Owned objects the interface reaches ----
    Q_PROPERTY(QObject* codeAnimations READ codeAnimationsObject CONSTANT)
    Q_PROPERTY(tesk::Preferences* preferences READ preferencesObject CONSTANT)
    Q_PROPERTY(tesk::ResourceClient* resources READ resourcesObject CONSTANT)
    Q_PROPERTY(tesk::EditorAgent* agent READ agentObject CONSTANT)
    Q_MOC_INCLUDE("agent/EditorAgent.h")
    Q_PROPERTY(tesk::TimelineMedia* timelineMedia READ timelineMediaObject CONSTANT)
    Q_PROPERTY(tesk::WindowAppearance* windowAppearance READ windowAppearanceObject CONSTANT)
    Q_PROPERTY(QMediaPlayer* sourcePlayer READ sourcePlayerObject CONSTANT)
    Q_PROPERTY(tesk::ScrubPreview* scrubPreview READ scrubPreviewObject CONSTANT)
    Q_PROPERTY(tesk::ExportJob* exportJob READ exportJobObject CONSTANT)
    Q_PROPERTY(tesk::TimelineTextModel* timelineTextModel READ timelineTextModelObject CONSTANT)
    Q_PROPERTY(tesk::SubtitleListModel* subtitleListModel READ subtitleListModelObject CONSTANT)
    Q_PROPERTY(QObject* account READ accountObject CONSTANT)

    // ---- Core state ----
    Q_PROPERTY(bool editing READ isEditing NOTIFY changed)
    Q_PROPERTY(bool busy READ isBusy NOTIFY changed)
    Q_PROPERTY(bool ready READ isReady NOTIFY changed)
    Q_PROPERTY(bool recording READ isRecording NOTIFY changed)
    Q_PROPERTY(bool dirty READ isDirty NOTIFY historyChanged)
    Q_PROPERTY(bool canUndo READ canUndo NOTIFY historyChanged)
    Q_PROPERTY(bool canRedo READ canRedo NOTIFY historyChanged)
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString autoSaveTime READ autoSaveTime NOTIFY changed)
    Q_PROPERTY(QVariantList recentProjects READ recentProjectList NOTIFY changed)
    Q_PROPERTY(int inspectedClip READ inspectedClipIndex NOTIFY selectionChanged)
    Q_PROPERTY(int selectedClip READ selectedClipIndex NOTIFY selectionChanged)
    Q_PROPERTY(int selectedMusic READ selectedMusicIndex NOTIFY selectionChanged)
    Q_PROPERTY(int selectedAsset READ selectedAssetIndex NOTIFY selectionChanged)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY selectionChanged)
    Q_PROPERTY(qint64 inPoint READ inPoint NOTIFY selectionChanged)
    Q_PROPERTY(qint64 outPoint READ outPoint NOTIFY selectionChanged)
    Q_PROPERTY(QVariantList selectedClipIndices READ selectedClipVariants NOTIFY timelineSelectionChanged)
    Q_PROPERTY(QVariantList selectedAudioIndices READ selectedAudioVariants NOTIFY timelineSelectionChanged)
    Q_PROPERTY(QStringList selectedTextIds READ selectedTextIdList NOTIFY timelineSelectionChanged)
    Q_PROPERTY(qint64 timelinePosition READ playhead NOTIFY playheadChanged)
    Q_PROPERTY(qint64 previewPosition READ previewPosition NOTIFY previewPositionChanged)
    Q_PROPERTY(qint64 picturePosition READ picturePosition NOTIFY previewPositionChanged)
    Q_PROPERTY(bool playing READ isPlaying NOTIFY playheadChanged)
    Q_PROPERTY(bool previewReady READ isPreviewReady NOTIFY previewChanged)
    Q_PROPERTY(bool axisPreviewActive READ isAxisPreviewActive NOTIFY previewChanged)
    Q_PROPERTY(bool libraryPreviewActive READ isLibraryPreviewActive NOTIFY previewChanged)
    Q_PROPERTY(bool assetPreviewActive READ isAssetPreviewActive NOTIFY previewChanged)
    Q_PROPERTY(bool scrubPreviewActive READ isScrubPreviewActive NOTIFY previewChanged)
    Q_PROPERTY(bool audioPreparing READ isAudioPreparing NOTIFY transportChanged)
    Q_PROPERTY(QMediaPlayer* player READ player NOTIFY videoPlayerChanged)
    Q_PROPERTY(qint64 timelineDuration READ timelineDuration NOTIFY changed)
    Q_PROPERTY(int canvasWidth READ canvasWidth NOTIFY changed)
    Q_PROPERTY(int canvasHeight READ canvasHeight NOTIFY changed)
    Q_PROPERTY(double frameRate READ frameRate NOTIFY changed)
    Q_PROPERTY(double originalVolume READ originalVolume NOTIFY changed)
    Q_PROPERTY(QString activeTimelineId READ activeTimelineId NOTIFY changed)
    Q_PROPERTY(int primaryVideoLane READ primaryVideoLane NOTIFY changed)
    Q_PROPERTY(QVariantMap mainTrack READ mainTrack NOTIFY changed)
    Q_PROPERTY(bool primaryTrackAudio READ primaryTrackAudio NOTIFY changed)
    Q_PROPERTY(QString toolMode READ currentToolMode NOTIFY toolModeChanged)
    Q_PROPERTY(bool canPasteClips READ canPasteClips NOTIFY changed)
    Q_PROPERTY(double audioLevelLeft READ audioLevelLeft NOTIFY audioLevelChanged)
    Q_PROPERTY(double audioLevelRight READ audioLevelRight NOTIFY audioLevelChanged)
    Q_PROPERTY(double audioLevelDb READ audioLevelDb NOTIFY audioLevelChanged)
    Q_PROPERTY(bool exportVerifying READ isExportVerifying NOTIFY exportVerificationChanged)

    // ---- Playback transport ----
    Q_PROPERTY(QVariantMap previewMedia READ previewMedia NOTIFY previewChanged)

    // ---- Small queries ----
    Q_PROPERTY(qint64 duration READ duration NOTIFY selectionChanged)
    Q_PROPERTY(QString projectName READ projectName NOTIFY changed)
    Q_PROPERTY(qint64 timelineLimit READ timelineLimit NOTIFY changed)

    // ---- Clip operations ----
    Q_PROPERTY(QVariantMap clipOperations READ clipOperations NOTIFY clipOperationsChanged)

    // ---- Canvas editing and looks ----
    Q_PROPERTY(QString selectedEffect READ selectedEffectId WRITE setSelectedEffect NOTIFY clipEffectsChanged)
    Q_PROPERTY(QVariantList appliedClipEffects READ appliedClipEffects NOTIFY clipEffectsChanged)
    Q_PROPERTY(QAbstractListModel* clipEffectRows READ clipEffectRows CONSTANT)
    Q_PROPERTY(QStringList customColors READ customColors NOTIFY customColorsChanged)
    Q_PROPERTY(QVariantList importedLuts READ importedLuts NOTIFY textCatalogFavoritesChanged)
    Q_PROPERTY(QVariantMap clipLabelColors READ clipLabelColors NOTIFY clipColorsChanged)
    Q_PROPERTY(bool canPasteKeyframes READ canPasteKeyframes NOTIFY selectionChanged)
    Q_PROPERTY(bool canAddClipKeyframe READ canAddClipKeyframe NOTIFY playerSelectionChanged)
    Q_PROPERTY(
        bool deformationEditing READ isDeformationEditing WRITE setDeformationEditing NOTIFY deformationEditingChanged)
    Q_PROPERTY(bool presentationActive READ isPresentationActive NOTIFY presentationChanged)
    Q_PROPERTY(QVariantMap previewTransform READ previewTransform NOTIFY previewChanged)
    Q_PROPERTY(QVariantMap playerSelection READ playerSelection NOTIFY playerSelectionChanged)
    Q_PROPERTY(bool graphicEditing READ isGraphicEditing WRITE setGraphicEditing NOTIFY selectionChanged)
    Q_PROPERTY(bool graphicDrawing READ isGraphicDrawing WRITE setGraphicDrawing NOTIFY selectionChanged)
    Q_PROPERTY(QVariantList graphicDraft READ graphicDraft WRITE setGraphicDraft NOTIFY selectionChanged)

    // ---- Selection and main track ----
    Q_PROPERTY(QVariantMap selectionInfo READ selectionInfo NOTIFY selectionChanged)
    // The inspector's pages for the selection as {id, label} rows, in tab order.
    Q_PROPERTY(QVariantList inspectorPages READ inspectorPages NOTIFY inspectorPagesChanged)
    Q_PROPERTY(qlonglong contentDuration READ contentDuration NOTIFY changed)
    Q_PROPERTY(bool gradingMask READ gradingMask WRITE setGradingMask NOTIFY selectionChanged)
    Q_PROPERTY(QVariantList timelineTracks READ timelineTracks NOTIFY changed)
    Q_PROPERTY(QVariantMap clipTransform READ clipTransform NOTIFY clipTransformChanged)
    Q_PROPERTY(QVariantMap selectionBounds READ selectionBounds NOTIFY playerSelectionChanged)

    // ---- Timeline tools ----
    Q_PROPERTY(QVariantMap playbackStates READ playbackStates NOTIFY playbackStateChanged)
    Q_PROPERTY(QVariantMap clipFades READ clipFades NOTIFY clipFadesChanged)
    Q_PROPERTY(QVariantList markers READ markers NOTIFY changed)
    // The rows of `markers` as a model ("time", "number", "start", "length"), for a ruler that
    // makes items only for the markers near its view.
    Q_PROPERTY(QAbstractListModel* markerRows READ markerRows CONSTANT)
    Q_PROPERTY(bool taskActive READ taskActive NOTIFY taskChanged)
    Q_PROPERTY(double taskProgress READ taskProgress NOTIFY taskChanged)
    Q_PROPERTY(QVariantMap toolCapabilities READ toolCapabilities NOTIFY selectionChanged)
    Q_PROPERTY(QVariantMap timelineSettings READ timelineSettings NOTIFY timelineSettingsChanged)
    Q_PROPERTY(QVariantList timelines READ timelines NOTIFY projectInfoChanged)

    // ---- Import and context actions ----
    Q_PROPERTY(bool canPasteProperties READ canPasteProperties NOTIFY changed)

    // ---- Library actions and asset deletion ----
    // The library's folder records ({id, name, parent}), in creation order.
    Q_PROPERTY(QVariantList libraryFolders READ libraryFolders NOTIFY changed)

    // ---- Preview project ----
    Q_PROPERTY(QUrl upcomingStillImage READ upcomingStillImage NOTIFY previewChanged)
    Q_PROPERTY(QVariantMap compoundPreviews READ compoundPreviews NOTIFY changed)

    // ---- Lists and summaries for the interface ----
    Q_PROPERTY(QVariantList clips READ clips NOTIFY clipsChanged)
    // The rows of `clips` as a model, with each row's selection, fades, label colour, operation
    // prefix and compound parts as roles: the timeline's clip items are a view over it.
    Q_PROPERTY(QAbstractListModel* clipRows READ clipRows CONSTANT)
    Q_PROPERTY(QVariantList musicClips READ musicClips NOTIFY changed)
    // The rows of `musicClips` as a model, with each row's selection, fades, label colour and
    // operation prefix as roles.
    Q_PROPERTY(QAbstractListModel* musicRows READ musicRows CONSTANT)
    Q_PROPERTY(QVariantList assets READ assets NOTIFY assetsChanged)
    Q_PROPERTY(QVariantMap projectInfo READ projectInfo NOTIFY projectInfoChanged)
    Q_PROPERTY(QVariantMap musicSettings READ musicSettings NOTIFY selectionChanged)
    Q_PROPERTY(QVariantMap videoTrack READ videoTrack NOTIFY playbackStateChanged)
    Q_PROPERTY(QVariantMap audioTrack READ audioTrack NOTIFY playbackStateChanged)
    Q_PROPERTY(QString sourceName READ sourceName NOTIFY selectionChanged)

    // ---- Timeline media and proxies ----
    Q_PROPERTY(QVariantMap proxyState READ proxyState NOTIFY proxyChanged)

    // ---- Clip audio settings ----
    Q_PROPERTY(QVariantMap audioSettings READ audioSettings NOTIFY audioSettingsChanged)

    // ---- Clip audio and speed ----
    // The speed page of the one selected clip; four keys saying it is unavailable otherwise.
    Q_PROPERTY(QVariantMap speedSettings READ speedSettings NOTIFY speedSettingsChanged)

    // ---- Text and subtitles ----
    Q_PROPERTY(QVariantList textClips READ textClips NOTIFY changed)
    Q_PROPERTY(QVariantList subtitleCorrections READ subtitleCorrections NOTIFY changed)
    Q_PROPERTY(QVariantList textTrackRows READ textTrackRows NOTIFY changed)
    Q_PROPERTY(QStringList renderedTextIds READ visibleTextIds NOTIFY textVisibilityChanged)
    Q_PROPERTY(QVariantList renderedTextClips READ renderedTextClips NOTIFY textPreviewChanged)
    Q_PROPERTY(QVariantMap selectedText READ selectedText NOTIFY selectionChanged)
    // Subtitle import and recognition options.
    Q_PROPERTY(QVariantMap subtitleOptions READ subtitleOptions NOTIFY changed)
    // The text pages: the style of the selected text clips at the playhead, the installed fonts,
    // the favourite fonts and catalogue entries, and the animations of the one selected clip.
    Q_PROPERTY(QVariantMap textStyle READ textStyle NOTIFY textStyleChanged)
    Q_PROPERTY(QStringList systemFonts READ systemFonts NOTIFY fontCatalogChanged)
    Q_PROPERTY(QStringList fontFavorites READ fontFavorites NOTIFY fontCatalogChanged)
    Q_PROPERTY(QVariantMap textCatalogFavorites READ textCatalogFavorites NOTIFY textCatalogFavoritesChanged)
    Q_PROPERTY(QVariantMap textAnimations READ textAnimations NOTIFY selectionChanged)
    // The motion tracking of the one selected text clip: its options, and the run's state.
    Q_PROPERTY(QVariantMap textTracking READ textTracking NOTIFY textTrackingChanged)

public:
    using HistoryEntry = tesk::HistoryEntry;
    using ClipOperation = tesk::ClipOperation;
    using SubtitleTask = tesk::SubtitleTask;

    // How far the playhead may go past the end of the timeline.
    static constexpr qint64 kTimelineSlackMs = 600000;

    // Timeline sound plays on `audioRoute`, by default the output the preferences choose.
    explicit EditorController(
        QObject* parent, const QString& projectsRoot, std::shared_ptr<AudioOutputRoute> audioRoute = {});
    ~EditorController() override;

    EditorController(const EditorController&) = delete;
    EditorController& operator=(const EditorController&) = delete;

    // ---- Owned objects ----
    QObject* codeAnimationsObject() const;
    Preferences* preferencesObject();
    ResourceClient* resourcesObject();
    EditorAgent* agentObject() const;
    TimelineMedia* timelineMediaObject();
    WindowAppearance* windowAppearanceObject();
    QMediaPlayer* sourcePlayerObject();
    ScrubPreview* scrubPreviewObject();
    ExportJob* exportJobObject();
    TimelineTextModel* timelineTextModelObject();
    SubtitleListModel* subtitleListModelObject();
    QObject* accountObject() const;

    // ---- Core state ----
    bool isEditing() const;
    bool isBusy() const;
    bool isReady() const;
    bool isRecording() const;
    bool isDirty() const;
    QString status() const;
    QString autoSaveTime() const;
    QVariantList recentProjectList() const;
    int inspectedClipIndex() const;
    int selectedClipIndex() const;
    int selectedMusicIndex() const;
    int selectedAssetIndex() const;
    bool hasSelection() const;
    qint64 inPoint() const;
    qint64 outPoint() const;
    QList<int> selectedClipIndexList() const;
    QList<int> selectedAudioIndexList() const;
    QStringList selectedTextIdList() const;
    qint64 playhead() const;
    qint64 previewPosition() const;
    // The time whose picture the monitor shows: the preview position, the last frame at the end.
    qint64 picturePosition() const;
    bool isPlaying() const;
    bool isPreviewReady() const;
    bool isAxisPreviewActive() const;
    bool isLibraryPreviewActive() const;
    bool isAssetPreviewActive() const;
    bool isScrubPreviewActive() const;
    bool isAudioPreparing() const;
    qint64 timelineDuration() const;
    int canvasWidth() const;
    int canvasHeight() const;
    double frameRate() const;
    double originalVolume() const;
    QString activeTimelineId() const;
    int primaryVideoLane() const;
    QVariantMap mainTrack() const;
    bool primaryTrackAudio() const;
    QString currentToolMode() const;
    bool canPasteClips() const;
    double audioLevelLeft() const;
    double audioLevelRight() const;
    double audioLevelDb() const;
    bool isExportVerifying() const;

    // Sets the status line from its Chinese source text; it is translated
    // whenever `status` is read.
    void setStatus(const QString& source);
    const QString& statusText() const;
    // Re-derives the selection and the playhead after the clip lists changed.
    void restoreSelection();

    // ---- Clip audio settings ----
    // The audio page's view of the selection at the playhead.
    QVariantMap audioSettings() const;
    // Whether the selection has a clip whose sound the audio page shows, and which one; `music`
    // and `index` name the candidate even when it has no usable sound.
    bool selectedAudioTarget(bool& music, int& index) const;
    // Merges a patch of audio settings into every selected clip; keyframed values become
    // keyframes at the playhead. One undo point per call, or per gesture.
    Q_INVOKABLE bool setAudioSettings(const QVariantMap& values);
    // Puts an audio section back to its defaults, its keyframes gone; "separation" plays the
    // assets from before separation again, as one step.
    Q_INVOKABLE bool resetAudioSettings(const QString& group);
    // Gives the one selected clip whose sound was moved to an audio lane its sound back.
    Q_INVOKABLE bool restoreClipAudio();
    // Adds keyframes of a section at the playhead, or removes them when all are there.
    Q_INVOKABLE bool toggleAudioKeyframes(const QString& group);
    Q_INVOKABLE bool audioKeyframeAt(const QString& group) const;
    // The voice ("voice") or effect (any other kind) presets, "none" first.
    Q_INVOKABLE QVariantList audioPresetCatalog(const QString& kind) const;

    // ---- Editor window ----
    // Reports the window's pointer moves and presses as editorPointerMoved / editorPointerPressed.
    Q_INVOKABLE void watchEditorWindow(QWindow* window);

    // ---- Resource library: seam transitions, personal text presets, drop plans ----
    // (bodies in editor/Resources/)
    // The transitions on the seams of the timeline, in clip order, and the selected one; a
    // selected transition and selected clips exclude each other.
    Q_PROPERTY(QVariantList seamTransitions READ seamTransitions NOTIFY seamTransitionsChanged)
    // The rows of `seamTransitions` as a model (see `seamRowRoles`), known by seam id.
    Q_PROPERTY(QAbstractListModel* seamRows READ seamRows CONSTANT)
    Q_PROPERTY(QVariantMap selectedTransition READ selectedTransition NOTIFY transitionSelectionChanged)
    QVariantList seamTransitions() const;
    QAbstractListModel* seamRows();
    QVariantMap selectedTransition() const;
    // The seam on `lane` nearest to `time`, at most `tolerance` away; empty when there is none.
    Q_INVOKABLE QVariantMap transitionAt(int lane, qlonglong time, qlonglong tolerance) const;
    // Selects the transition `id` (clearing the clip selection), or none for an empty id.
    Q_INVOKABLE void selectTransition(const QString& id);
    // Sets the duration of transition `id`, clamped to what its seam allows; below 1 removes it.
    // One undo step, none when nothing changes.
    Q_INVOKABLE bool changeTransition(const QString& id, qlonglong duration);
    Q_INVOKABLE bool removeTransition(const QString& id);
    // Puts the transition resource (its manifest) on the seam where clip `clipId` starts, as one
    // undo step, and selects it.
    bool applyTransitionResource(const QJsonObject& resource, const QString& clipId);
    // The personal text presets, and saving the one selected text clip's look as one or deleting
    // one; both announce textCatalogFavoritesChanged.
    Q_INVOKABLE QVariantList localTextPresets() const;
    Q_INVOKABLE void saveTextPreset(const QString& name);
    Q_INVOKABLE void deleteTextPreset(const QString& id);
    // Where a library item dragged over the timeline would land; reads only.
    Q_INVOKABLE QVariantMap libraryDropPlan(const QVariantMap& request) const;
    // Ends the library item shown in the monitor; every call outdates earlier preview requests.
    Q_INVOKABLE void endLibraryPreview();
    quint64 libraryPreviewGeneration() const;
    // Media-library items (catalogue video and audio, or the user's imports when `local`): placed
    // on the timeline once the resource client has them ready (a negative time or lane -1 picks
    // the place), played in the source monitor, or planned under a drag with snapping at
    // `pixelsPerSecond`.
    Q_INVOKABLE void addLibraryMedia(const QString& id, bool local = false, qlonglong time = -1, int lane = -1);
    Q_INVOKABLE void previewLibraryMedia(const QString& id, bool local = false);
    Q_INVOKABLE QVariantMap libraryMediaPlacement(
        const QString& id, bool local, qlonglong time, int lane, double pixelsPerSecond) const;
    // A file from the user's disk: video and audio through the user imports, anything else copied
    // into the project folder (a sticker then placed at the playhead).
    Q_INVOKABLE void useLocalResource(const QString& path, const QString& kind);
    // One library item previewed in the monitor (`action` "preview", history untouched) or
    // committed as one undo step: a new clip, or a look laid over `target` or every clip of
    // `targets`. Catalogue items still to download are queued and replayed once ready. False
    // when refused; nothing is told.
    Q_INVOKABLE bool libraryAction(const QVariantMap& request);
    // The project as the request would leave it, and the clip (a text clip when `text`) to select
    // after a commit; writes only the canvas pictures of layers. False when refused.
    bool buildLibraryCandidate(const QVariantMap& request, Project& candidate, QString& selectId, bool& text) const;
    // A personal text preset on the selected text clips, or as a new text at the playhead.
    Q_INVOKABLE void applyTextPreset(const QString& id);
    Q_INVOKABLE void deleteAdjustmentPreset(const QString& id);
    // A catalogue resource applied by the kind its manifest names (a negative time means the
    // playhead): downloaded first when needed, then put on `target`, the selection or the
    // timeline.
    Q_INVOKABLE void applyResource(const QString& id, const QString& target = {}, qlonglong time = -1);
    // Stops a resource's download at the user's word, with everything that waited for it: a later
    // download of the same resource applies nothing asked before the cancel.
    Q_INVOKABLE void cancelResourceDownload(const QString& id);
    // A resource the client reported ready, with every file of its manifest in the cache.
    void applyDownloadedResource(const QString& id, const QString& target, qint64 time);
    void applyPreparedResource(
        const QJsonObject& manifest, const QString& target, qint64 time, const QMap<QString, QString>& paths);

    // ---- Compound clips and selection exports ----
    // Compound clips: the selection packed into one clip of a timeline of its own, and such a
    // clip replaced by what it shows.
    Q_INVOKABLE bool createCompound(const QString& name = {});
    Q_INVOKABLE bool dissolveCompound();
    // Opens the selected compound clip's own timeline for editing, as a tab of its own.
    Q_INVOKABLE bool openCompound();
    // Exports of the selected clips as a video, or of the one selected audio clip as a sound
    // file, after the session check; the exported clips stay busy while the export runs.
    Q_INVOKABLE bool exportSelection(const QUrl& url);
    Q_INVOKABLE bool exportSelectedAudio(const QUrl& url);
    // The running export serves one of the two above.
    bool clipExportActive() const;
    // Shows the export job's progress on the clips a selection export holds, and lets them go
    // when it ends.
    void setupClipExports();

    // ---- Subtitle recognition ----
    // One task per source clip, two running at a time, each keeping its clip busy until its cues
    // are written or it ends. The properties are re-read after every
    // edit, selection change and operation change.
    Q_PROPERTY(bool canRecognizeSubtitles READ canRecognizeSubtitles NOTIFY subtitleTasksChanged)
    Q_PROPERTY(bool canRecognizeTimelineSubtitles READ canRecognizeTimelineSubtitles NOTIFY subtitleTasksChanged)
    Q_PROPERTY(QVariantList subtitleTasks READ subtitleTasks NOTIFY subtitleTasksChanged)
    // The selected clips, or the whole timeline when nothing is selected, hold a clip to recognise.
    bool canRecognizeSubtitles() const;
    // A clip that sounds on the timeline can be recognised.
    bool canRecognizeTimelineSubtitles() const;
    // The open project's tasks, newest first.
    QVariantList subtitleTasks() const;
    Q_INVOKABLE bool canRecognizeClipSubtitles(const QString& id, bool audio) const;
    // After the sign-in check and a save: one clip, the sounding clips of the whole timeline, or
    // the selected clips; true when a task was queued.
    Q_INVOKABLE bool recognizeSubtitles(
        bool wholeTimeline = false, const QString& sourceId = {}, bool audioSource = false);
    Q_INVOKABLE void cancelSubtitle(const QString& token);
    void cancelAllSubtitles();
    // Cancelling a clip operation of kind "subtitle" cancels its task.
    void cancelSubtitleForOperation(const std::shared_ptr<ClipOperation>& op);

    // ---- Undo and redo ----
    bool canUndo() const;
    bool canRedo() const;
    HistoryEntry captureHistory() const;
    // The agent's reading of the open project and its atomic batch edit.
    QJsonObject automationSnapshot() const override;
    QJsonObject automationApply(const QJsonObject& request) override;
    // The agent's catalogue of scriptable commands and one command of it, on the allowed methods.
    QJsonObject automationCommands() const override;
    QJsonObject automationCommand(const QJsonObject& request) override;
    // Stops playback, then records the present state.
    void remember();
    Q_INVOKABLE void undo();
    Q_INVOKABLE void redo();

    // ---- Small queries and drag grouping ----
    const Asset* selectedSource() const;
    int assetIndex(const QString& id) const;
    qint64 duration() const;
    QString projectName() const;
    qint64 timelineLimit() const;
    Q_INVOKABLE void selectAsset(int index);
    Q_INVOKABLE void beginClipTransform();
    Q_INVOKABLE void endClipTransform();
    // Typing into an inspector number field: playback stops so the edit lands where it is seen.
    Q_INVOKABLE void pauseForPropertyEdit();
    Q_INVOKABLE void setWindowMoving(bool moving);
    Q_INVOKABLE void revealExport();

    // ---- Clip operation registry and scheduler ----
    std::shared_ptr<ClipOperation> beginClipOperation(
        const QString& clipId, bool music, const QString& kind, const SourceText& name);
    void updateClipOperation(const std::shared_ptr<ClipOperation>& op, const QString& stage, double progress);
    void finishClipOperation(const std::shared_ptr<ClipOperation>& op, const SourceText& message, bool keepOutputs);
    void completeClipOperation(const std::shared_ptr<ClipOperation>& op, bool keepOutputs);
    Q_INVOKABLE bool clipBusy(const QString& id) const;
    bool selectionBusy() const;
    // The selection summary's `locked` alone, without building the summary.
    bool selectedItemsLocked() const;
    bool preservesBusyClips(const Project& candidate, const QString& exemptKey) const;
    QVariantMap clipOperations() const;
    void pumpSeparationQueue();
    void cancelClipOperations();
    Q_INVOKABLE void cancelSelectedOperations();

    // ---- Preview project ----
    // The project every preview draws from: the library preview's, the current project, or the
    // cached flattened copy with the trim preview applied and preview media paths.
    const Project& visualProject() const;
    QUrl upcomingStillImage() const;
    QVariantMap compoundPreviews() const;

    // ---- Playback transport ----
    // Decode size of the scrub preview, 0 (full) to 3; outside values are clamped.
    Q_INVOKABLE void setPreviewQuality(int quality);
    // Plays or pauses the timeline, or the asset preview while one is shown.
    Q_INVOKABLE void togglePlayback();
    // Moves the playhead; with nothing selected the clip under it becomes current.
    Q_INVOKABLE void seekTimeline(qlonglong position);
    // Shows a source time of the inspected clip.
    Q_INVOKABLE void seek(qlonglong position);
    // What the audio output has done, for the self-test.
    qint64 audioBytesWritten() const;
    int audioOutputStarts() const;
    // Playback is on but the mix or its output has not started yet.
    bool waitingForAudioOutput() const;

    // ---- Timeline video player ----
    // The active player; the monitor's video output is attached to it.
    QMediaPlayer* player() const;
    QVariantMap previewMedia() const;

    // ---- Hover, scrub and asset previews ----
    Q_INVOKABLE void previewAtAxis(qlonglong position);
    Q_INVOKABLE void endAxisPreview();
    Q_INVOKABLE void scrubPlayhead(qlonglong position);
    Q_INVOKABLE void endPlayheadScrub();
    // Turns the hover axis on, with or without sound, as an undoable setting.
    Q_INVOKABLE bool setPreviewAxisAudio(bool audio);
    // Plays a library asset in the source player.
    Q_INVOKABLE void previewAsset(int index);
    Q_INVOKABLE void seekAssetPreview(qlonglong position);
    Q_INVOKABLE void endAssetPreview();
    // Whether the player fills the window; entering ends the hover preview.
    Q_INVOKABLE void setPlayerFullscreen(bool on);

    // ---- Selection ----
    Q_INVOKABLE void selectIndices(const QVariantList& videos, const QVariantList& audio, const QVariantList& texts);
    Q_INVOKABLE void selectIndices(const QVariantList& videos, const QVariantList& audio);
    Q_INVOKABLE void selectClip(int index, bool additive);
    Q_INVOKABLE void selectClip(int index);
    Q_INVOKABLE void selectMusic(int index, bool additive);
    Q_INVOKABLE void selectMusic(int index);
    Q_INVOKABLE void clearClipSelection();
    QVariantList selectedClipVariants() const;
    QVariantList selectedAudioVariants() const;
    // The rubber band over the timeline; while it runs the selection lists
    // report what it selects.
    Q_INVOKABLE void beginTimelineMarquee(bool additive);
    Q_INVOKABLE void updateTimelineMarquee(qlonglong first, qlonglong last, const QVariantList& rows);
    Q_INVOKABLE void endTimelineMarquee(bool commit);
    qint64 contentDuration() const;
    // The interface's form of `selectionSummary()`.
    QVariantMap selectionInfo() const;
    QVariantList inspectorPages() const;
    SelectionSummary selectionSummary() const;
    Q_INVOKABLE bool setSelectionVolume(double volume);

    // ---- Clip transform editing ----
    QVariantMap clipTransform() const;
    Q_INVOKABLE bool setClipTransform(const QVariantMap& values);

    // ---- Group transform ----
    QVariantMap selectionBounds() const;
    Q_INVOKABLE bool beginSelectionTransform();
    Q_INVOKABLE bool transformSelection(double scale, double rotation, double dx, double dy);
    Q_INVOKABLE void endSelectionTransform();

    // ---- Placement planners ----
    PlacementPlan planPlacement(
        Project* target, const QVariantList& assets, bool moving, qint64 position, int lane, bool commit) const;
    Q_INVOKABLE QVariantMap placementPreview(
        const QVariantList& assets, bool moving, qlonglong position, int lane) const;
    Q_INVOKABLE bool placeAssets(const QVariantList& assets, qlonglong position, int lane);
    Q_INVOKABLE bool moveSelectionTo(qlonglong position, int lane);
    PlacementPlan planSelectionPlacement(
        Project* target, qint64 position, int row, bool insertion, const QString& anchor, bool commit) const;
    Q_INVOKABLE QVariantMap selectionPlacementPreview(
        qlonglong position, int row, bool insertion, const QString& anchor) const;
    Q_INVOKABLE bool moveSelectionAt(qlonglong position, int row, bool insertion, const QString& anchor);

    // ---- Main track and magnet ----
    Q_INVOKABLE bool setMainTrack(const QString& kind, int lane);
    Q_INVOKABLE bool setPrimaryVideoTrack(int lane);
    QVariantList timelineTracks() const;
    Q_INVOKABLE QVariantList liftedMainPreview() const;

    // ---- Canvas editing and looks ----
    // Clip effects, on a clip of a video track or a text clip. The effects library's rows: the
    // catalogue's animations, then its effects, each with its effect `type` and `name`.
    Q_INVOKABLE QVariantList clipEffectCatalog() const;
    // Where an effect of `type` dropped on owner `clipId` at timeline time `position` (-1: the
    // playhead or the owner's start) goes: {valid, start, length, lane, previewLane, audio, text,
    // clipId, snapped}; empty when it cannot go there.
    Q_INVOKABLE QVariantMap clipEffectPlacement(
        const QString& clipId, qlonglong position = -1, double snapDistance = 0, int type = -1) const;
    // Adds an effect to `clipId`, or to every selected clip and text clip, as one undo step; the
    // newest entry becomes the selected effect.
    Q_INVOKABLE bool addClipEffect(int type, const QString& clipId = {}, qlonglong position = -1);
    // Gives an effect the range [start, end) of offsets from its owner's visible start, or removes
    // it; inside a transform gesture the whole drag is one undo step.
    Q_INVOKABLE bool editClipEffect(
        const QString& clipId, const QString& effectId, qlonglong start, qlonglong end, bool remove = false);
    Q_INVOKABLE bool setClipEffectEnabled(const QString& clipId, const QString& effectId, bool enabled);
    // The effects of the inspected clip or the one selected text clip, cut to it.
    QVariantList appliedClipEffects() const;
    // The same entries as rows of a model, brought up to date on every change of them.
    QAbstractListModel* clipEffectRows();
    // Colours and LUTs. A pick freezes every screen and answers with `screenColorPicked`.
    Q_INVOKABLE void pickScreenColor();
    // The user's palette of "#rrggbb" colours, and adding a colour to it or removing one.
    QStringList customColors() const;
    Q_INVOKABLE void saveCustomColor(const QString& color, bool remove = false);
    // The colour-matching target of the selected clips: the statistics of a picture file, or,
    // with an empty url, of the frame under the playhead, analysed in the background.
    Q_INVOKABLE bool setColorReference(const QUrl& reference);
    // Copies a .cube file into the project and makes it the grade LUT of the selected clips.
    Q_INVOKABLE bool importGradeLut(const QUrl& url);
    // The user's LUT library, kept across projects: one copy per content.
    QVariantList importedLuts() const;
    Q_INVOKABLE bool importLibraryLut(const QUrl& url);
    Q_INVOKABLE void deleteLibraryLut(const QString& id);
    // Clip id to the "#rrggbb" label colour the user gave a clip, an audio clip or a text clip.
    QVariantMap clipLabelColors() const;
    // Sets the label colour of one item, or clears it with an empty colour.
    Q_INVOKABLE bool setClipLabelColor(const QString& id, const QString& color);
    // Stabilisation and motion blur: queues a job for every clip whose looks have no matching
    // file yet and puts clips with both looks off back on their source. Runs by itself shortly
    // after each change; true when it queued a job.
    Q_INVOKABLE bool processVisualEffects();
    QString selectedEffectId() const;
    // The interface selects an effect or clears it with an empty id; the same id again does nothing.
    void setSelectedEffect(const QString& id);
    bool canPasteKeyframes() const;
    bool isDeformationEditing() const;
    // The picture page's toggle: the monitor shows the corner-pin handles while it is on.
    void setDeformationEditing(bool on);
    bool gradingMask() const;
    void setGradingMask(bool on);
    Q_INVOKABLE QString scopedMaskKey(const QString& key) const;
    // One map {sourceTime, offset} per distinct keyframe time of main clip `index`.
    Q_INVOKABLE QVariantList clipKeyframes(int index) const;
    // Keyframe buttons of the inspector sections (`group` a section name) and the diamonds of
    // the timeline; times of the diamond commands are clip source times.
    bool canAddClipKeyframe() const;
    Q_INVOKABLE bool clipKeyframeAt(const QString& group) const;
    Q_INVOKABLE bool toggleClipKeyframes(const QString& group);
    // "copy", "paste" or "delete" of the keyframes of clip `index` at `time`.
    Q_INVOKABLE bool keyframeAction(int index, qlonglong time, const QString& action);
    Q_INVOKABLE bool moveClipKeyframe(int index, qlonglong from, qlonglong to);
    // The reset button of an inspector section, on every selected clip.
    Q_INVOKABLE bool resetClipProperties(const QString& group);
    // Every settings key the picture, matte and grade pages show, with its type, default,
    // bounds, whether it keyframes and its section: the pages take their ranges from it.
    Q_INVOKABLE QVariantMap settingSchema() const;
    // Adjustment layers and the colour presets of the adjustment library.
    Q_INVOKABLE bool addAdjustmentClip(qlonglong start = -1);
    Q_INVOKABLE QVariantList adjustmentPresets() const;
    Q_INVOKABLE void saveAdjustmentPreset(const QString& name = QString());
    Q_INVOKABLE bool applyAdjustmentPreset(const QString& id);
    // The monitor's layer descriptions at the preview position, bottom first; empty while the
    // plain player shows the frame or an asset is previewed.
    Q_INVOKABLE QVariantList visualLayers() const;
    // Whether the monitor composes; cached until presentationChanged.
    bool isPresentationActive() const;
    // The plain picture's placement at the preview position.
    QVariantMap previewTransform() const;
    // A click on the canvas at (x, y) canvas pixels selects the clip whose picture is under it,
    // looking through transparent parts; `cycle` steps on to the clip beneath the one selected,
    // `additive` adds to the selection. The selected index, or -1 when nothing was hit.
    Q_INVOKABLE int selectPlayerLayer(double x, double y, bool cycle = false, bool additive = false);
    // The gizmo's box of the first selected clip at the preview position; empty when it is not shown.
    QVariantMap playerSelection() const;
    // Moves the selected layers to a canvas edge or centre, or spreads three or more clips evenly
    // ("left", "centerX", "right", "top", "centerY", "bottom", "distributeX", "distributeY").
    Q_INVOKABLE bool alignSelectedClips(const QString& action);
    // Shapes and stickers as graphic clips on the text lanes; "custom" starts the pen tool.
    Q_INVOKABLE bool addGraphicClip(const QString& kind, const QUrl& path = QUrl(), qlonglong start = -1);
    // A pen click at (x, y) canvas fractions, or with `close` the polygon finished from the points so far.
    Q_INVOKABLE bool addGraphicDraftPoint(double x, double y, bool close = false);
    Q_INVOKABLE void cancelGraphicDraft();
    // Moves vertex `index` of the one selected free polygon; a drag ends with `finish`, one undo step.
    Q_INVOKABLE bool setGraphicPoint(int index, double x, double y, bool finish = true);
    bool isGraphicEditing() const;
    void setGraphicEditing(bool on);
    bool isGraphicDrawing() const;
    void setGraphicDrawing(bool on);
    QVariantList graphicDraft() const;
    void setGraphicDraft(const QVariantList& points);

    // ---- Mask shapes, matte strokes and the matte overlay ----
    // Edits the mask shapes of every selected clip ("enable", "add", "remove", "type", "invert",
    // "resetDrawing") as one undo step; the id of the shape to show as current, empty when refused.
    Q_INVOKABLE QString editMaskShape(const QString& action, const QString& id, const QString& value);
    // Moves point `index` of pen shape `id` of the one selected clip.
    Q_INVOKABLE bool moveMaskPoint(const QString& id, int index, double x, double y);
    // Adds drawn points to the cut-out ("cutout") or to mask shape `target` of the one selected
    // clip: a brush or erase stroke, or pen points; `restart` continues the last stroke (or, for
    // the pen, starts the path anew).
    Q_INVOKABLE bool appendMatteStroke(
        const QString& target, const QString& tool, const QVariantList& points, double size, bool restart = false);
    // Applies the drawn cut-out of the one selected clip.
    Q_INVOKABLE bool applyCustomCutout();
    // The outline of a shape with its evaluated parameters, as polygons in pixels of width × height.
    Q_INVOKABLE QVariantList maskGuide(
        const QVariantMap& shape, const QVariantMap& values, int width, int height) const;
    // The box of what the cut-out covers, in fractions of the picture; empty without one clip.
    Q_INVOKABLE QVariantMap cutoutBounds() const;
    // The translucent preview of what the strokes of `target` cover, as a PNG data URL.
    Q_INVOKABLE QString matteDraft(const QString& target) const;
    // The overlay's cache, for tests.
    const MatteOverlay& matteOverlay() const;

    // ---- Mask tracking and cut-out following ----
    // Makes mask shape `id` of the one selected video clip follow the picture, from the playhead
    // both ways (0), back to the clip's start (1) or on to its end (2), in the background.
    Q_INVOKABLE bool startMaskTracking(const QString& id, int direction);
    // Makes the cut-out strokes of the one selected video clip follow their object over the clip,
    // in the background; with tracking of the same inputs already held it only applies the cut-out.
    bool followCutoutSelection();
    // Finds the object under a smart stroke (`request` a stroke record) or under every smart
    // stroke of the cut-out still without one ({"upgrade": true}), in the background; the strokes
    // then go into the cut-out or into mask shape `target`.
    bool identifyMatteStroke(const QString& target, const QJsonObject& request);
    // Applies the cut-out of clip `clipId` once its smart strokes were identified, when that clip
    // is still the selected video.
    void followIdentifiedCutout(const QString& clipId);

    // ---- Speech and music services ----
    // (the jobs live in editor/Speech/SpeechServices; these forward)
    Q_PROPERTY(bool separationActive READ separationActive NOTIFY taskChanged)
    Q_PROPERTY(bool canSeparateSelection READ canSeparateSelection NOTIFY selectionChanged)
    bool separationActive() const;
    bool canSeparateSelection() const;
    // Vocal separation: one operation per eligible selected clip, "vocals" or "instrumental".
    Q_INVOKABLE bool separateSelectedAudio(const QString& stem);
    // Narration of the selected text clips with a downloaded catalogue voice.
    Q_INVOKABLE bool narrateText(const QString& voiceId, const QString& language);
    // Decodes the reference recording; then narrates the selected texts in that voice, or with
    // `audio` converts the voice of the one selected clip. True when the decoding started.
    Q_INVOKABLE bool cloneVoice(const QUrl& file, const QString& language, bool audio, bool consent);
    // Music generation: at most one at a time; `musicGeneration` holds {active, stage, progress}
    // while it runs and is empty otherwise.
    Q_PROPERTY(QVariantMap musicGeneration READ musicGeneration NOTIFY musicGenerationChanged)
    QVariantMap musicGeneration() const;
    Q_INVOKABLE bool generateMusic(const QVariantMap& options, const QUrl& source, const QUrl& reference);
    Q_INVOKABLE void cancelMusicGeneration();
    Q_INVOKABLE void openProjectFolder();
    // Stem extraction: the 12 stems as [id, label], and one operation per eligible selected clip.
    Q_INVOKABLE QVariantList musicStemOptions() const;
    Q_INVOKABLE bool extractSelectedStem(const QString& stem);
    // The speech and music jobs themselves, for the calls that are no invokable.
    SpeechServices& speech();

    // ---- Timeline tools ----
    // Playback states, gain and fades.
    QVariantMap playbackStates() const;
    QVariantMap clipFades() const;
    Q_INVOKABLE bool setClipGain(const QString& id, bool audio, double decibels);
    Q_INVOKABLE bool setClipFades(const QString& id, bool audio, qlonglong fadeIn, qlonglong fadeOut);
    // After a change of track flags, clip flags or fades: brings the sounding
    // mix and the monitor up to date (what was heard, what was seen).
    void applyPlaybackStateChange(bool audio, bool visual);
    // Timeline markers and the task bar.
    QVariantList markers() const;
    QAbstractListModel* markerRows();
    Q_INVOKABLE bool removeMarker(qlonglong time);
    Q_INVOKABLE bool removeAllMarkers();
    Q_INVOKABLE bool moveMarker(qlonglong from, qlonglong to);
    Q_INVOKABLE QString markerDescription(qlonglong time) const;
    bool taskActive() const;
    double taskProgress() const;
    // Whether a clip covers `time` on a timeline row (text rows from -100 down).
    Q_INVOKABLE bool timelineClipHit(qlonglong time, bool audio, int lane) const;
    // Snapping.
    Q_INVOKABLE qlonglong snapTimelinePosition(qlonglong time, double pixelsPerSecond, bool moving) const;
    Q_INVOKABLE qlonglong snapPointerPosition(qlonglong time, double scale) const;
    Q_INVOKABLE QVariantMap snapPlacement(const QVariantList& assets, bool moving, qlonglong time, double scale) const;
    // Clip markers.
    Q_INVOKABLE bool editClipMarker(const QString& id, const QString& action, qlonglong offset, qlonglong target);
    Q_INVOKABLE bool editClipMarker(const QString& id, const QString& action, qlonglong offset);
    Q_INVOKABLE bool editClipMarker(const QString& id, const QString& action);
    bool markSelectedClips(qint64 time);
    // Split and trim to the playhead, edge trim.
    Q_INVOKABLE bool splitSelection(qlonglong time, int index, bool audio);
    Q_INVOKABLE bool trimSelection(bool left);
    Q_INVOKABLE QVariantMap previewClipTrim(const QString& id, bool audio, bool left, qlonglong edge) const;
    TrimPlan clipTrimPlan(const QString& id, bool audio, bool left, qint64 edge) const;
    Q_INVOKABLE void previewClipTrimFrame(const QVariantMap& plan);
    Q_INVOKABLE void endClipTrimFrame();
    Q_INVOKABLE bool trimClip(const QString& id, bool audio, bool left, qlonglong edge);
    // Tool modes and timeline actions.
    Q_INVOKABLE void setToolMode(const QString& mode);
    Q_INVOKABLE void useTimelineTool(int index, bool audio, qlonglong time);
    QVariantMap toolCapabilities() const;
    ToolCapabilities capabilities() const;
    Q_INVOKABLE bool timelineAction(const QString& action);
    QVariantMap timelineSettings() const;
    // Multiple timelines.
    QVariantList timelines() const;
    Q_INVOKABLE bool addTimeline();
    Q_INVOKABLE bool switchTimeline(const QString& id);
    Q_INVOKABLE bool manageTimeline(const QString& id, const QString& action, const QString& name);
    Q_INVOKABLE bool manageTimeline(const QString& id, const QString& action);

    // ---- LUT baking ----
    // Bakes the .cube table `lut` into the media of the one library asset at `indices`, or with
    // an empty `lut` gives it its first source back; with `timeline`, a table goes to the
    // selected clip's own bake and an empty one points that clip back at its source. A bake is
    // true once ffmpeg started; the editor is busy until its result is in.
    Q_INVOKABLE bool applyLut(const QVariantList& indices, const QUrl& lut, bool timeline);

    // ---- Freeze frame and LUT bake ----
    // Background ffmpeg jobs on the one selected clip; true when the job started. A freeze holds
    // the frame at the playhead for 3 s there; a bake re-points the clip at its media with the
    // .cube table `lut` applied.
    bool generateClipFreeze();
    bool applyClipLut(const QUrl& lut);

    // ---- Timeline media and proxies ----
    Q_INVOKABLE bool configureProxy(bool enabled, int height);
    Q_INVOKABLE bool configureProxy(bool enabled);
    QVariantMap proxyState() const;
    // The file preview code opens for an asset: its ready proxy, else its own path.
    QString previewAssetPath(const Asset& asset) const;

    // ---- Clip audio and speed ----
    QVariantMap speedSettings() const;
    // Merges `values` (keys of the speed settings) into the selected clip's settings and
    // applies them; true once they are stored, whether or not the apply committed them.
    Q_INVOKABLE bool configureSpeed(const QVariantMap& values);
    Q_INVOKABLE bool editSpeedNode(int index, double time, double left, double right);
    // A curve node at the playhead, at the speed the curve has there.
    Q_INVOKABLE bool addSpeedNode();
    // The built-in curve of the current preset.
    Q_INVOKABLE bool resetSpeedCurve();
    // Retimes the clip of the pending settings; with nothing pending, whether the page is usable.
    Q_INVOKABLE bool applySpeedSettings();
    // Finds the beats of the music under the selected clip and gives the clip a curve that runs
    // fast on each; true once the music's decoding was asked to start.
    Q_INVOKABLE bool detectSpeedBeats();

    // ---- Export ----
    Q_INVOKABLE void cancelExportVerification();
    // One MP4 at the canvas size and frame rate, to a local file.
    Q_INVOKABLE void exportVideo(const QUrl& url);
    // The export dialog's batch; true when the session check started.
    Q_INVOKABLE bool exportTimeline(const QUrl& folder, const QString& baseName, const QVariantMap& options);
    Q_INVOKABLE QVariantMap exportEstimate(const QVariantMap& settings) const;
    // The rates, bitrates and formats the dialog offers, from the export's own tables.
    Q_INVOKABLE QVariantMap exportOptionTables() const;
    Q_INVOKABLE QVariantMap exportDetails() const;
    // Saves the cues as SRT once the session check confirms; true when the check started.
    Q_INVOKABLE bool exportSubtitles(const QUrl& url);

    // ---- Import, drop and context actions ----
    bool canPasteProperties() const;
    // The verbs of the timeline's menus and shortcuts on the selection ("copy", "cut", "paste",
    // "copyProperties", "pasteProperties", "delete", "disable", "group", "ungroup",
    // "detachAudio", "replace" with an asset index, "reveal", "relink" with a file URL, "compound"
    // with a name, "dissolve"); true when carried out, false when refused or nothing changed.
    Q_INVOKABLE bool selectionAction(const QString& action, const QString& value);
    Q_INVOKABLE bool selectionAction(const QString& action);
    // Whether `action` is a selection verb the controller carries out; the compound verbs wait
    // for compound clips.
    Q_INVOKABLE bool selectionActionAvailable(const QString& action) const;
    // The selected items as a project of their own, the earliest starting at 0.
    Project selectionProject() const;
    Q_INVOKABLE bool canDropFiles(const QList<QUrl>& urls) const;
    Q_INVOKABLE bool dropFiles(const QList<QUrl>& urls, bool toTimeline, qint64 position = -1, int lane = -1);
    // Starts a microphone recording into the project's recordings folder, or stops it.
    void toggleRecording();
    bool generateMedia(const QString& kind);

    // ---- Library actions and asset deletion ----
    // Removes the assets at `indices` with every asset made from them and every clip and music
    // clip that uses one, on every timeline and inside compounds, as one undo step. Their files
    // stay where they are.
    Q_INVOKABLE bool deleteAssets(const QVariantList& indices);
    // The library's verbs on the assets at `indices`; the missing texts of the shorter forms are
    // empty. The one-map form, declared with the resource library, is the resource library's.
    Q_INVOKABLE bool libraryAction(
        const QString& action, const QVariantList& indices, const QString& value, const QString& parentFolder);
    Q_INVOKABLE bool libraryAction(const QString& action, const QVariantList& indices, const QString& value);
    Q_INVOKABLE bool libraryAction(const QString& action, const QVariantList& indices);
    // The file manager "reveal" shows files in: the desktop's, unless one is handed in first.
    void useFileManager(std::unique_ptr<platform::FileManager> manager);
    // Paths of the media that left the project while it was open, for the clean-up on close.
    const QStringList& discardedMedia() const;
    QVariantList libraryFolders() const;
    // Deletes the assets at `assets` and the folders `folders` with everything inside, as one
    // undo step; nothing at all when a part is refused.
    Q_INVOKABLE bool deleteLibraryItems(const QVariantList& assets, const QStringList& folders);
    // Moves assets and folders into the folder `target` ("" is the root) as one undo step; a move
    // that changes nothing is refused.
    Q_INVOKABLE bool moveLibraryItems(const QVariantList& assets, const QStringList& folders, const QString& target);
    // A new folder under `parent` holding the assets and folders, as one undo step.
    Q_INVOKABLE bool createFolderFromItems(
        const QVariantList& assets, const QStringList& folders, const QString& parent);

    // ---- Project lifecycle and autosave ----
    // The whole close: waits for a recording, stops media jobs, finalises; the editor stays
    // open when that fails.
    Q_INVOKABLE bool closeEditor();
    // Closes after the user agreed to, when a close could not save (a read-only or full disk,
    // announced by closeSaveFailed): the changes since the last save are dropped, nothing else.
    Q_INVOKABLE bool closeWithoutSaving();
    // The periodic save: writes only when the project changed since the last save.
    Q_INVOKABLE bool autoSaveIfChanged();

    // ---- Lists and summaries for the interface ----
    // The clip list published after the last `changed`.
    QVariantList clips() const;
    QAbstractListModel* clipRows();
    QVariantList musicClips() const;
    QAbstractListModel* musicRows();
    QVariantList assets() const;
    QVariantMap projectInfo() const;
    QVariantMap musicSettings() const;
    QVariantMap videoTrack() const;
    QVariantMap audioTrack() const;
    QString sourceName() const;

    // ---- Text and subtitles ----
    // The commit of every text command: refuses (false, nothing recorded) a candidate that is not
    // valid, changes nothing or changes a busy clip; else records the undo point, makes it the
    // project and announces `changed`.
    bool commitTextProject(Project candidate);
    // Edits text clip `id` field by field. While typing or dragging (`finish` false) the first
    // change records the one undo point of the live edit; a finishing call closes it. Edits of
    // style and placement alone announce only the text signals, not `changed`.
    Q_INVOKABLE bool updateTextClip(const QString& id, const QVariantMap& values, bool finish = true);
    Q_INVOKABLE bool addTextTrack();
    Q_INVOKABLE bool removeTextTrack(int lane);
    // Moves the selected text clips by `delta` and so that the topmost lands on text lane `lane`.
    Q_INVOKABLE bool moveTextSelection(qlonglong delta, int lane);
    Q_INVOKABLE QString textIdAt(qlonglong time, int lane, qlonglong tolerance = 0) const;
    // Adds a text clip of 3 s at `start` (the playhead when negative) on `lane`, or on the first
    // free unlocked lane or a new one when negative, and selects it alone.
    Q_INVOKABLE bool addTextClip(const QString& text = QStringLiteral("新建文字"), qlonglong start = -1, int lane = -1);
    // Adds a text clip as a subtitle cue made by hand; one undo step.
    Q_INVOKABLE bool newManualSubtitle();
    Q_INVOKABLE void selectTextClip(const QString& id, bool additive = false);
    // A press on a text clip at `time`, as the timeline's tool mode takes it.
    Q_INVOKABLE void useTextTool(const QString& id, qlonglong time, bool additive = false);
    // Toggles text lane `lane`'s "locked" or "visible" flag: an undo point, playback goes on, and
    // only the playback states are announced.
    Q_INVOKABLE bool toggleTextTrack(int lane, const QString& control);
    // The text clip being dragged or trimmed on the timeline keeps its row in view; empty when none.
    Q_INVOKABLE void setTextDragHold(const QString& id);
    // The time span, zoom and text lanes the timeline shows.
    Q_INVOKABLE void setTextViewport(
        qlonglong start, qlonglong end, double scale = 0, int firstLane = 0, int lastLane = 255);
    // The single selected text clip for the inspector; empty unless exactly one is selected.
    QVariantMap selectedText() const;
    bool liveTextEdit() const;
    // The interface's text clips, subtitle cues (in start order) and text lane rows, served from
    // caches that rebuild only when the project's lists differ.
    QVariantList textClips() const;
    QVariantList subtitleCorrections() const;
    QVariantList textTrackRows() const;
    // The indices of `project`'s text clips shown at `time`, in list order.
    QList<int> activeCaptionIndices(const Project& project, qint64 time) const;
    // The ids of the text clips the player shows at the preview position.
    QStringList visibleTextIds() const;
    // The player's frame of text clip `id` at the preview position; empty when it is not shown.
    Q_INVOKABLE QVariantMap textFrame(const QString& id) const;
    QVariantList renderedTextClips() const;
    // Subtitle import and recognition options. The import reads a local subtitle file (SRT, LRC
    // or ASS, at most 8 MiB) and adds its cues on free text lanes as one undo step; a document
    // that does not parse gets `error`.
    Q_INVOKABLE bool importSubtitles(const QUrl& path);
    QVariantMap subtitleOptions() const;
    Q_INVOKABLE bool setSubtitleOption(const QString& key, const QVariant& value);
    // The subtitle editor's edits, each one undo step: removing cue `id` (lanes left empty go,
    // the nearest cue is selected), a new cue after it (selected, the playhead at its start), and
    // the batch `action` ("highlight", "clearHighlights", "fillers", "bilingual", "replace",
    // "replaceSelected") over the cues whose text holds `query`, answering how many changed.
    // Cues on locked lanes and the cue being tracked are never touched.
    Q_INVOKABLE bool deleteSubtitle(const QString& id);
    Q_INVOKABLE bool insertSubtitleAfter(const QString& id);
    Q_INVOKABLE int subtitleAction(const QString& action, const QString& query = {}, const QString& value = {});
    // The text pages' style of the selected text clips at the playhead (see TextStyleCache);
    // {available: false, canKeyframe: false} when none is found.
    QVariantMap textStyle() const;
    // Whether every selected text clip has a keyframe of each key of `group` at the playhead.
    Q_INVOKABLE bool textKeyframeAt(const QString& group) const;
    // Adds keyframes of `group` at the playhead, or removes them when all are there; one step.
    Q_INVOKABLE bool toggleTextKeyframes(const QString& group);
    // Writes style, shape and transform values into the selected text clips, keyframed ones at
    // the playhead; inside a gesture one undo point, with `changed` held back until its end.
    Q_INVOKABLE bool setTextProperties(const QVariantMap& values);
    // Puts `group` of the selected text clips back to its defaults, its keyframes gone; one step.
    Q_INVOKABLE bool resetTextProperties(const QString& group);
    QStringList systemFonts() const;
    QStringList fontFavorites() const;
    Q_INVOKABLE bool toggleFontFavorite(const QString& family);
    QVariantMap textCatalogFavorites() const;
    Q_INVOKABLE bool toggleTextCatalogFavorite(const QString& kind, const QString& id);
    QVariantMap textAnimations() const;
    // Sets or (type 0) removes one animation phase of the selected text clips; one step.
    Q_INVOKABLE bool setTextAnimation(const QString& phase, int type, int duration = 500);
    // Motion tracking of the one selected text clip: its options over their defaults, "busy",
    // "progress", "notice" and "available".
    QVariantMap textTracking() const;
    // Edits the tracking options of the one selected text clip; one undo step. "enabled" false
    // also ends a running analysis, even when the rest of the edit is refused.
    Q_INVOKABLE bool setTextTracking(const QVariantMap& values);
    // Follows the chosen region of the video under the selected text clip from the playhead, on a
    // worker thread; its samples are stored on the clip as one undo step when it ends.
    Q_INVOKABLE bool startTextTracking();
    // Ends a running analysis, waiting for its worker; nothing is written.
    Q_INVOKABLE void cancelTextTracking();

    // ---- Clip range, order and music edits ----
    Q_INVOKABLE void setRange(qint64 in, qint64 out);
    Q_INVOKABLE void markIn();
    Q_INVOKABLE void markOut();
    Q_INVOKABLE void resetRange();
    Q_INVOKABLE void moveSelected(int direction);
    Q_INVOKABLE void setMusic(qint64 start, qint64 in, qint64 out, double volume, qint64 fadeIn, qint64 fadeOut);
    Q_INVOKABLE void moveMusic(int index, qint64 start);
    Q_INVOKABLE void deleteMusic();
    Q_INVOKABLE void repeatMusicToEnd();

    // ---- Delete, split and add-asset edits ----
    Q_INVOKABLE void deleteSelected();
    Q_INVOKABLE void splitAtPlayhead();
    Q_INVOKABLE void addSelectedAsset(bool insert);
    Q_INVOKABLE void appendSource();
    Q_INVOKABLE void insertSource();

    // ---- Canvas, timeline and track settings ----
    Q_INVOKABLE void setCanvas(int width, int height, double fps);
    Q_INVOKABLE bool configureTimeline(const QVariantMap& options);
    Q_INVOKABLE bool setProjectOption(const QString& key, const QVariant& value);
    Q_INVOKABLE void setOriginalVolume(double volume);
    Q_INVOKABLE void toggleTrackControl(bool audio, const QString& control, int lane = 0);

    // ---- Import batches ----
    Q_INVOKABLE void importVideos(const QList<QUrl>& urls);
    Q_INVOKABLE void importVideo(const QUrl& url);
    // Thumbnails of the current project's assets, by asset id.
    const QMap<QString, QString>& assetThumbnails() const;

    // ---- Project lifecycle ----
    Q_INVOKABLE void newProject();
    Q_INVOKABLE void openProject(const QUrl& url);
    Q_INVOKABLE void openRecentProject(const QString& path);
    Q_INVOKABLE void saveProject(const QUrl& url);
    Q_INVOKABLE bool renameProject(const QString& name);
    Q_INVOKABLE void deleteProject(const QString& path);
    Q_INVOKABLE bool returnToProjects();
    Q_INVOKABLE bool prepareToClose();
    Q_INVOKABLE bool autoSave();
    const QString& openProjectPath() const;

    // ---- People, mattes and tracking ----
    // Start the portrait worker of the vision service unless one is starting or running; without
    // the service's interpreter or its model an exited worker stays in place and nothing starts.
    // The people worker starts with its first job or track request.
    void warmPortraitWorker();
    // Starts or reuses a people analysis (`portrait` false) or portrait matting of the one
    // selected clip; true when a result folder was set on the clip or a job was registered.
    Q_INVOKABLE bool analyzePeople(bool fine = true, bool portrait = false);
    // Writes a finished job's result folder into its clip, on the timeline the job started on.
    void applyPeopleAnalysis(const std::shared_ptr<ClipOperation>& op, const QString& directory, bool portrait);
    // Switches face ("beauty"), body ("body") or portrait ("portrait") retouching of the
    // selected clip on or off; switching on asks for the analysis it needs.
    Q_INVOKABLE bool enableBeauty(const QString& kind, bool on);
    // (the workers live in editor/People/PeopleWorkers; these forward)
    int beautyTrackingRevision() const;
    const QMap<QString, QString>& portraitPreviews() const;

    // ---- Beauty retouching ----
    // The faces and bodies of the selected clip's people analysis at the playhead, with their
    // boxes, regions and whether they are selected; the selection's values.
    Q_PROPERTY(QVariantList beautyTargets READ beautyTargets NOTIFY playerSelectionChanged)
    Q_PROPERTY(QVariantMap beautyValues READ beautyValues NOTIFY playerSelectionChanged)
    // The names of the saved face and body preset cards, in card order.
    Q_PROPERTY(QStringList beautyPresets READ beautyPresets NOTIFY beautyPresetsChanged)
    Q_PROPERTY(QStringList bodyPresets READ bodyPresets NOTIFY beautyPresetsChanged)
    Q_INVOKABLE QVariantList beautyCatalog() const;
    QVariantList beautyTargets() const;
    QVariantMap beautyValues() const;
    // Selects the target `id` of `kind` ("faces" or "bodies"); `additive` (Ctrl) adds it or
    // takes it out again. False when no such target is at the playhead.
    Q_INVOKABLE bool selectBeautyObject(
        const QString& id, bool additive = false, const QString& kind = QStringLiteral("faces"));
    Q_INVOKABLE void clearBeautySelection();
    // The selected targets of `kind` at the playhead, in list order.
    QStringList selectedBeautyIds(const QString& kind) const;
    // Sets a face or body value (the key's kind decides) on every selected target of that kind.
    Q_INVOKABLE bool setBeautyValue(const QString& key, double value);
    // Adds a retouching stroke to every selected target of the tool's kind; between the
    // brackets a warping drag keeps one stroke with its latest displacement, and the whole drag
    // is one undo point.
    Q_INVOKABLE bool appendBeautyStroke(
        const QString& tool, double x, double y, double dx, double dy, double size, double strength, bool protect);
    Q_INVOKABLE void beginBeautyStroke();
    Q_INVOKABLE void endBeautyStroke();
    // The 8 style cards of a makeup category.
    Q_INVOKABLE QVariantList makeupStyles(const QString& category) const;
    // Puts the face ("beauty") or body ("body") retouching of every target, or the portrait
    // matte's settings ("portrait"), back to their defaults.
    Q_INVOKABLE bool resetBeauty(const QString& kind);
    QStringList beautyPresets() const;
    QStringList bodyPresets() const;
    // Adds a card from the first selected target, applies a card to the selected targets, or
    // removes one; `kind` is "beauty" (faces) or "body".
    Q_INVOKABLE bool manageBeautyPreset(
        const QString& name, const QString& action, const QString& kind = QStringLiteral("beauty"));

signals:
    void proxyChanged();
    void clipEffectsChanged();
    void audioSettingsChanged();
    void speedSettingsChanged();
    void subtitleTasksChanged();
    void textVisibilityChanged();
    void textTrackingChanged();
    void textCatalogFavoritesChanged();
    void textStyleChanged();
    void fontCatalogChanged();
    void textPreviewChanged();
    void visualPropertiesChanged();
    void presentationChanged();
    void deformationEditingChanged();
    void customColorsChanged();
    // "#rrggbb", or empty for a cancelled pick.
    void screenColorPicked(const QString& color);
    void clipOperationsChanged();
    void videoPlayerChanged();
    void previewChanged();
    void taskChanged();
    void musicGenerationChanged();
    void exportVerificationChanged();
    void timelineExportStarted();
    void audioLevelChanged();
    void projectEntered();
    void editorPointerMoved(double x, double y);
    void editorPointerPressed(double x, double y);
    void selectionChanged();
    // The selection or the interface's language changed.
    void inspectorPagesChanged();
    void transitionSelectionChanged();
    void seamTransitionsChanged();
    void timelineSelectionChanged();
    void timelineSettingsChanged();
    void toolModeChanged();
    void historyChanged();
    void playbackStateChanged();
    void clipFadesChanged();
    void statusChanged();
    void transportChanged();
    void projectInfoChanged();
    void clipColorsChanged();
    void changed();
    void clipsChanged();
    void assetsChanged();
    void playheadChanged();
    void previewPositionChanged();
    void clipTransformChanged();
    void beautyPresetsChanged();
    void playerSelectionChanged();
    void error(const QString& message);
    void taskCompleted(const QString& message);
    // A close stopped because the project could not be saved; `reason` says why.
    void closeSaveFailed(const QString& reason);

private:
    // ---- Construction and core handlers ----
    void registerQmlTypes();
    void connectCore();
    void onExportFailed(const QString& message);
    void onExportCompleted(const QString& path);
    void onExportCancelled();
    void onRecorderStopped();
    void onRecorderError(const QString& message);
    void onInteractiveMove(QWindow* window, bool moving);
    // A press after a window move whose end was missed resumes the timeline media.
    void resumeMediaAfterMove();
    void updateMediaActivity();
    void refreshTextModels();
    void syncTextSelection();
    void clearSeamTransitionSelection();
    void checkSelectedEffect();
    void refreshClipEffectRows();
    void updateTextVisibility();
    void refreshMovingText();

    // ---- Clip transform editing ----
    bool setScopedClipTransform(const QVariantMap& values);
    bool setCombinedTransform(const QVariantMap& values);
    // Records the gesture's one undo point, or one per call outside a gesture.
    void rememberTransformChange();
    void refreshMovingClip();
    void refreshLists();
    void updateAutosaveInterval();
    void stopWorkerProcess(QProcess* process);
    qint64 limitOf(const Project& target) const;

    // ---- Canvas editing and looks ----
    void setupMonitor();
    MonitorLayers monitorLayers() const override;
    QMediaPlayer* monitorPlayer() const override;
    ScrubPreview* monitorScrubPreview() override;
    bool monitorPlaying() const override;
    bool monitorScrubbing() const override;
    QSize monitorCanvas() const override;
    QImage monitorCodeAnimationFrame(const QString& clipId) const override;
    void keepLayerEffect(const QString& key, const QImage& image, const std::optional<CanvasReveal>& reveal) override;
    MonitorSignals& monitorSignals() override;
    // The monitor's processed picture of a layer, by "id|path"; null when none is kept.
    const QImage* layerEffect(const QString& key) const;
    void setupVisualProcessing();
    // Runs one ffmpeg pass of a look job as a child attached to its operation.
    void runLookPass(const LookJob& job, const LookPass& pass);
    void startLookAnalysis(const LookJob& job);
    void startLookRender(const LookJob& job);
    void finishLookRender(const LookJob& job);
    // The property keys of a section, as the grade mask scopes them while it is edited.
    QStringList sectionKeys(const QString& group) const;
    // The end of a frame analysis for the colour reference.
    void finishColorReference(
        const std::shared_ptr<ClipOperation>& op, QProcess* process, int exitCode, QProcess::ExitStatus status);

    // ---- Code animations ----
    // Forwards the editor's announcements and the renderers' frames; bodies in
    // editor/CodeAnimation/EditorCodeAnimations.cpp.
    void setupCodeAnimations();
    bool animationEditing() const override;
    bool animationBusy() const override;
    const Project& animationProject() const override;
    QString animationProjectPath() const override;
    QString animationSoleSelectedClip() const override;
    bool animationPlaying() const override;
    void animationStopPlayback() override;
    qint64 animationPlayhead() const override;
    qint64 animationPreviewPosition() const override;
    const Project& animationVisualProject() const override;
    bool animationCommit(const Project& candidate, bool newUndoPoint) override;
    bool animationLibraryAction(const QVariantMap& request) override;
    CodeAnimationSignals& animationSignals() override;

    // ---- Editing agent ----
    bool agentEditing() const override;
    QString agentProjectFolder() const override;
    QVariantList agentClips() const override;
    QVariantList agentMusicClips() const override;
    const QList<TextClip>& agentTextClips() const override;
    QVariantList agentAssets() const override;
    QVariantList agentImportedLuts() const override;
    QVariantList agentTextPresets() const override;
    QVariantList agentAdjustmentPresets() const override;
    QString agentTimelineId() const override;
    ResourceClient& agentResources() override;
    const Project& agentProject() const override;
    std::shared_ptr<const AgentUndoPoint> agentUndoPoint() const override;
    void agentRestore(const AgentUndoPoint& point) override;
    bool agentBusy() const override;
    void setupAutomation();

    // ---- Playback transport ----
    // Connects the transport and re-announces what it reports.
    void setupTransport();
    void publishPreview();
    void refreshPlayhead();
    // Ends playback and every transient preview; the playhead keeps the heard position.
    void stopPlayback();
    // What the transport asks of the editor.
    const Project& editedProject() const override;
    const Project& shownProject() const override;
    QString playedPath(const Asset& asset) const override;
    bool projectOpen() const override;
    bool projectBusy() const override;
    bool recordingSound() const override;
    bool monitorFullscreen() const override;
    bool transformDragging() const override;
    qint64 playheadLimit() const override;
    QString openedProjectPath() const override;
    bool libraryPreviewShown() const override;
    void dropLibraryPreview() override;
    void followPlayheadClip(int clip) override;
    void setTransportStatus(const QString& source) override;
    QString transportStatus() const override;

    // ---- Placement planners ----
    // What the placement planner reads of the selection; a move also checks the selection is free.
    PlacementContext placementContext(bool moving) const;

    // ---- Export ----
    void answerExportVerification(quint64 ticket, int outcome, const std::function<void()>& action);
    // Checks the session online first; `action` runs at most once, on the GUI thread, when the
    // check confirms it. True when the check started.
    bool authorizeExport(std::function<void()> action);
    // The last-moment guard of the export actions; false with an `error`.
    bool canStartTimelineExport();

    // ---- Clip range ----
    // The source time the monitor shows for the selected clip, when marking can use it.
    std::optional<qint64> markedSourceTime() const;

    // ---- Timeline tools ----
    TaskState currentTaskState() const;
    bool toggleTimelineSwitch(const QString& verb);
    bool toggleMarkerAt(qint64 time);
    // The time `split` and `marker` act at: the hover axis while it shows, else the playhead.
    qint64 actionTime() const;
    // Makes `candidate`, whose current timeline is another one, the project.
    bool enterTimeline(const Project& candidate);
    // Switches `from` (the project, or the project with a timeline added) to timeline `id`.
    bool switchTimelineOf(const Project& from, const QString& id);

    // ---- LUT baking ----
    bool startLibraryLutBake(const Asset& asset, const QUrl& lut);
    void finishLibraryLutBake(
        QProcess* process, const LibraryLutBakeRun& run, QByteArray errors, int code, QProcess::ExitStatus status);
    void commitLibraryLutBake(
        MediaProbe* probe, const LibraryLutBakeRun& run, const Asset& probed, const QString& thumbnail);

    // ---- Freeze frame and LUT bake ----
    // What one ffmpeg run of a clip job needs: it writes `output`, which is then probed.
    struct ClipJobRun {
        QStringList arguments;
        QString workingDirectory;
        QString output;
        QString startFailure;
        QString probeStage;
        // Each chunk of standard output; may be empty.
        std::function<void(const QByteArray&)> onOutput;
        // The probed output, while the job is still the registered one.
        std::function<void(const Asset&, const QString&, MediaProbe*)> probed;
    };
    void runClipJob(const std::shared_ptr<ClipOperation>& op, const ClipJobRun& run);
    // Applies a clip job's probed result once the editor is idle, to the timeline the job
    // started on: one undo point, `refusal` when the result would not be valid or would change
    // another busy clip.
    void applyClipJobResult(const std::shared_ptr<ClipOperation>& op, const QPointer<MediaProbe>& probe,
        const Asset& asset, const QString& thumbnail, const QString& refusal, const ClipJobEditor& edit);

    // ---- Import batches ----
    void connectBatchProbe();
    void nextProbe();
    void scheduleNextProbe();
    void onBatchProbeCompleted(const tesk::Asset& asset, const QString& thumbnail);
    void onBatchProbeFailed(const QString& message);
    void finishBatch();
    // The steps of a finished batch: its media placed and stamped (the reason a timeline drop
    // could not be placed, else empty), an opened project entered (false when it cannot be
    // remembered), the imported media selected, a clip asked for selected, the outcome announced.
    QString placeBatchMedia(bool dropped, bool opening);
    bool enterOpenedBatch();
    void selectImportedMedia();
    void selectPendingClip();
    void announceBatch(bool opening, const QString& dropFailure);
    void failBatch();
    void placeImportedMedia();

    // ---- Project lifecycle ----
    bool saveTo(const QString& path, bool announce);
    bool saveCanonical(bool announce, bool followName);
    void leaveEditor();
    bool copyProjectMedia(Project* target);
    void installNewProject(const QString& path);
    // Tidies, copies (copy mode), saves and cleans the project folder.
    bool finalizeProject();

    // ---- Import, drop and context actions ----
    // Places the files of the last drop into `target`; false with the reason.
    bool appendDropped(Project* target, QString* reason) const;
    // Places the editor-made file an import batch has just brought in.
    void finishGeneratedMedia(Project* target);
    // Rebuilds the compound clips made from the timeline being left and commits
    // `candidate`; false when no compound clip uses that timeline.
    bool refreshCompound(Project candidate, const QJsonObject& left);

    // ---- Selection actions and the clipboards ----
    bool pasteClips();
    bool copySelectionProperties();
    bool disableSelection();
    // Whether deleting the selection removed anything.
    bool deleteSelectionChanged();
    // The commit of the selection verbs: an invalid result is refused with `error`.
    bool commitSelectionEdit(Project working);

    // ---- Library actions and asset deletion ----
    // Removes the assets `ids` (with nothing added to them) as one undo step.
    bool removeAssets(const QSet<QString>& ids);
    // Shows the file of asset `index` in the file manager.
    bool revealAsset(int index);
    // A new timeline holding the assets at `indices`; rolled back whole when they do not fit.
    bool addTimelineFromAssets(const QList<int>& indices);
    // Probes the file `value` names for asset `index`; true when the probe started.
    bool startRelink(int index, const QString& value, bool restoreSource);
    void finishRelink(MediaProbe* probe, const RelinkRequest& request, const Asset& probed, const QString& thumbnail);
    // Forgets the clip the monitor showed and the load in flight, so the next seek loads afresh.
    void abandonPreviewLoad();
    // The folder verbs; `assets` null for a plain new folder.
    bool addLibraryFolder(const QString& name, const QString& parent, const QList<int>* assets);
    bool moveAssetsByVerb(const QList<int>& assets, const QString& folder);
    bool renameLibraryFolder(const QString& id, const QString& name);
    bool deleteLibraryFolder(const QString& id);
    // Puts back what a composite library operation had changed: the project and selection as
    // captured, both history lists and the discarded media paths.
    void rollBack(const HistoryEntry& captured, const UndoHistory& history, const QStringList& discarded);

    // ---- Main track and magnet ----
    void applyMainMagnet(Project* target) const;

    // ---- Clip audio and speed ----
    // The speed page of the selected clip; without `lengths` only its settings and flags, for an
    // edit that reads nothing else (the lengths read the curve's every node).
    std::optional<speed::SpeedView> currentSpeedView(bool lengths = true) const;
    std::shared_ptr<ClipOperation> speedOperation(const QString& clipId) const;
    bool configureSpeedSettings(const QJsonObject& values);
    // The same with the settings `values` make of the view's, or nothing to refuse; `view`, when
    // given, is the view as it stands.
    bool configureSpeedSettings(const QJsonObject& values,
        const std::function<std::optional<QJsonObject>(const QJsonObject& settings)>& merge,
        std::optional<speed::SpeedView> view);
    // Seeks the playhead again shortly, once for any number of calls before then.
    void refreshPreviewSoon();
    // The timeline a waiting speed edit belongs to, when one waits.
    std::optional<QString> pendingSpeedTimeline() const;
    void onBeatDecodeFinished(const std::shared_ptr<ClipOperation>& op, QProcess* process, bool clean,
        const QJsonObject& snapshot, const speed::BeatTiming& timing);
    void handOverBeats(const std::shared_ptr<ClipOperation>& op, const std::shared_ptr<speed::Result>& result,
        const QJsonObject& snapshot);
    void applyBeatCurve(
        const std::shared_ptr<ClipOperation>& op, const speed::Result& result, const QJsonObject& snapshot);
    // A closed or replaced project leaves no speed edit waiting.
    void dropPendingSpeedSettings();

    // ---- Text and subtitles ----
    // The end of tracking run `thread` on the GUI thread: stores its samples on `text` when the
    // video clip and the text clip are as they were when it started.
    void finishTextTracking(QThread* thread, const std::shared_ptr<tracking::Result>& result,
        const QVariantMap& options, const TextClip& text, const Clip& video, qint64 videoStart,
        const QString& timelineId);
    // After an edit of `previous` that changed only styles, placements and keyframes: the text
    // lists and the shown set hold for the new list; announces the text signals, not `changed`.
    void announceTextStyleEdit(const QList<TextClip>& previous);
    // Closes a running text or vertex edit, so the next edit records its own undo point.
    void endLiveTextEdit();

    // Subtitle recognition tasks: queueing one source, starting waiting tasks, running one
    // (directly from its media, or from an ffmpeg mix of the clip as it sounds), reporting and
    // ending; and the transcript written into the project as one undo step.
    bool enqueueSubtitle(const SubtitleSource& source, bool wholeTimeline, const QJsonObject& options);
    void pumpSubtitles();
    void startSubtitle(const std::shared_ptr<SubtitleTask>& task);
    void startSubtitleMix(const std::shared_ptr<SubtitleTask>& task, const ClipOperation& op);
    void updateSubtitle(const std::shared_ptr<SubtitleTask>& task, const QString& stage, double progress);
    void finishSubtitle(const std::shared_ptr<SubtitleTask>& task, const QString& error, bool cancelled);
    void applySubtitle(const std::shared_ptr<SubtitleTask>& task, const QJsonObject& transcript);

    // ---- Speech and music services ----
    // What the speech and music jobs ask of the editor (bodies in editor/Speech/EditorSpeech.cpp).
    const Project& speechProject() const override;
    QString speechProjectPath() const override;
    bool speechEditing() const override;
    bool speechBusy() const override;
    bool speechRecording() const override;
    qint64 speechPlayhead() const override;
    const SelectionLists& speechSelection() const override;
    ClipOperationRegistry& speechOperations() override;
    const ClipOperationRegistry& speechOperations() const override;
    std::shared_ptr<ClipOperation> speechBeginOperation(
        const QString& clipId, bool music, const QString& kind, const SourceText& name) override;
    void speechUpdateOperation(
        const std::shared_ptr<ClipOperation>& op, const QString& stage, double progress) override;
    void speechFinishOperation(const std::shared_ptr<ClipOperation>& op, const SourceText& message, bool keep) override;
    void speechCompleteOperation(const std::shared_ptr<ClipOperation>& op, bool keep) override;
    bool speechClipBusy(const QString& clipId) const override;
    bool speechPreservesBusyClips(const Project& candidate, const QString& exemptKey) const override;
    void speechPumpOperations() override;
    bool speechCommit(Project candidate, const EditCommit& how) override;
    bool speechSave() override;
    void speechSaveIfChanged() override;
    bool speechSignIn() override;
    bool speechSignedIn() const override;
    QJsonObject speechVoice(const QString& voiceId) const override;
    bool speechVoiceReady(const QString& voiceId) const override;
    void speechStatus(const QString& source) override;
    // Re-announces what the speech and music jobs report.
    void setupSpeech();

    // ---- Timeline media and proxies ----
    void cancelProxy();
    // Marks the media-cache files that cache sweeps keep for a rebuild: every edit and proxy
    // change calls it, and the list is built again only when a sweep (or a test) reads it.
    void protectLibraryCache();
    QStringList libraryCacheInUse();

    // ---- Resource library: media-library requests ----
    // (bodies in editor/Resources/EditorLibraryMedia.cpp)
    // A project without a file, or loose in the projects home, is saved to its own folder first;
    // false when that save fails.
    bool saveBeforeLibraryUse();
    // The display name of a media-library item.
    QString libraryItemName(const QString& id, bool local) const;
    void libraryMediaReady(const QString& id, bool local);
    void libraryMediaFailed(const QString& id, bool local, const QString& message);
    void finishLibraryMedia(const LibraryUse& use);
    // (bodies in editor/Resources/EditorLibraryRequests.cpp)
    bool applyLibraryTargets(const QString& kind, const QString& id, const QStringList& targets);
    bool commitLibraryTransition(const QVariantMap& request);
    // A prepared catalogue resource of one kind applied: a sticker at `time`, a clip effect on
    // `target`, a text look or decoration on `target` or a new text. False when refused.
    bool applyStickerResource(const QJsonObject& manifest, qint64 time, const QMap<QString, QString>& paths);
    bool applyClipEffectResource(const QJsonObject& manifest, const QString& target, qint64 time);
    bool applyTextResource(const QJsonObject& manifest, const QString& target, qint64 time);
    // False when a library request is stale: made for another project or timeline, or a preview
    // of an earlier generation; a fresh preview ends the one shown and takes the generation.
    bool libraryRequestCurrent(QVariantMap& request, bool preview);
    // Shows a library candidate in the monitor without touching the history.
    void showLibraryPreview(const Project& candidate);
    // Tells the monitor and the text layers that the library preview came or went.
    void announceLibraryPreview();
    // (bodies in editor/Resources/EditorResourceApplication.cpp)
    void resourceReady(const QString& id);
    void resourceFailed(const QString& id, const QString& message);
    bool applySoundPreset(const QJsonObject& manifest, const QString& target);
    void applyCatalogueVoice(const QJsonObject& manifest, const QString& target, const QString& mode);
    void recordResource(const QJsonObject& manifest, const QMap<QString, QString>& paths);
    void setupProxy();
    // Plans proxies again when anything they depend on changed; runs after every change.
    void syncProxies();

    // ---- Undo and redo ----
    // Records an entry without touching playback.
    void pushHistory(const HistoryEntry& entry);
    void restoreHistory(const HistoryEntry& entry);
    // The one edit commit: refuses a candidate that is not valid or that changes a busy clip
    // (false, nothing recorded), and one that would make the project unsavable (false, the
    // reason through `error`); else records the undo point, makes it the project, refreshes as
    // `how` says and announces: the status line when `status` is given, else `changed`.
    bool commit(Project candidate, const QString& status = {}, const EditCommit& how = {});
    // Why `candidate` may not become the project, in the interface's words: its file would be
    // larger than a project file may be, and larger than the current project's. Empty when it may.
    QString unsavableEdit(const Project& candidate);

    // ---- Resource library ----
    void setupResources();

    // ---- People, mattes and tracking ----
    // Exactly one main clip is selected and inspected.
    bool singleClipSelected() const;
    // The inspected clip's visual settings as the mask editors read them: the grade's mask keys
    // under their plain names while it is edited.
    QJsonObject scopedMatteView() const;
    void startPeopleJob(const std::shared_ptr<ClipOperation>& op, const vision::VisionJob& job, bool portrait);
    // What the vision workers and matte jobs ask of the editor (bodies in
    // editor/People/EditorVisionWorkers.cpp).
    const Project& peopleProject() const override;
    std::shared_ptr<ClipOperation> peopleBeginOperation(
        const QString& clipId, const QString& kind, const QString& name) override;
    bool peopleOperationRegistered(const std::shared_ptr<ClipOperation>& op) const override;
    void peopleUpdateOperation(
        const std::shared_ptr<ClipOperation>& op, const QString& stage, double progress) override;
    void peopleFinishOperation(const std::shared_ptr<ClipOperation>& op, const QString& message, bool keep) override;
    void peopleCompleteOperation(const std::shared_ptr<ClipOperation>& op, bool keep) override;
    void peoplePumpOperations() override;
    bool peoplePreservesBusyClips(const Project& candidate, const QString& exemptKey) const override;
    bool peopleCommit(Project candidate, const EditCommit& how) override;
    std::optional<MatteOverlayInputs> peopleMatteInputs(const QString& target) const override;
    void peopleAnalysisDone(const std::shared_ptr<ClipOperation>& op, const QString& directory, bool portrait) override;
    bool peopleTrackingShown(const QString& directory) const override;
    // Re-announces what the vision workers report.
    void setupPeopleWorkers();
    // The selected clip's index when exactly one clip is selected, else -1.
    int beautyClipIndex() const;
    // The beauty selection when it belongs to the selected clip.
    QStringList beautySelectionHere() const;
    QJsonObject selectedBeautyObjects() const;
    bool setBeautyObjects(const QJsonObject& objects);

    // ---- Owned members, in construction order ----
    ResourceClient m_resources;
    Preferences m_preferences;
    // Presets, LUTs, colours, favourites and export folders kept between sessions.
    UserLibraries m_userLibraries;
    EffectsState m_effects;
    ProxyState m_proxy;
    AutosaveState m_autosave;
    TimelineMedia m_timelineMedia;
    WindowState m_window;
    WindowPointerWatch m_editorWindowWatch{[this](double x, double y) { emit editorPointerMoved(x, y); },
        [this](double x, double y) { emit editorPointerPressed(x, y); }, [this] { resumeMediaAfterMove(); }};
    ProjectLibrary m_projectLibrary;
    ListState m_lists;
    // What is selected on the active timeline and the single indices that follow it.
    Selection m_selection;
    // Subtitle recognition tasks of every project opened since start.
    SubtitleTaskList m_subtitles;
    mutable PreviewCache m_preview;
    AutomationState m_automation;
    ProjectState m_doc;
    RecordingState m_recording;
    AudioPreview m_audioPreview;
    ScrubPreview m_scrubPreview;
    // The players, the previews' timers and the mix clock.
    Transport m_transport;
    AudioLevelMeter m_levelMeter;
    ExportJob m_exportJob;
    MediaProbe m_mediaProbe;
    QString m_statusSource = QStringLiteral("选择工程继续编辑，或新建工程开始创作。");

    OperationsState m_operations;

    // ---- Feature state ----
    TextState m_text;
    PeopleState m_people;
    PeopleWorkers m_peopleWorkers{*this};
    CanvasState m_canvas;
    // The running group transform and marquee gestures, and the inspector's cached transform.
    SelectionState m_selectionGestures;
    ImportState m_importState;
    ExportState m_exportState;
    ResourceState m_resourceState;
    TimelineToolsState m_timelineTools;
    SpeedState m_speed;
    SpeechServices m_speechServices{*this};
    // Made on the first "reveal": nothing reaches the desktop before.
    std::unique_ptr<platform::FileManager> m_fileManager;
    CanvasPicking m_picking;
    VisualLookState m_visualLooks;
    // The monitor's layers, prepared once per change of the shown project.
    mutable MonitorLayerCache m_monitorLayers;
    CodeAnimationLink m_codeAnimation;
    // Destroyed first of all members, so the monitor lets go before anything else goes.
    MonitorSignals m_monitorFeed;
};

} // namespace tesk
