#include "editor/EditorController.h"

#include "agent/EditorAgent.h"
#include "app/UiLanguage.h"
#include "codeanimation/CodeAnimations.h"
#include "codeanimation/RendererFrameSource.h"
#include "editor/EditorItemTypes.h"
#include "editor/Export/ExportOutcome.h"
#include "editor/Operations/OperationTexts.h"
#include "editor/Operations/OperationWorkers.h"
#include "editor/Transport/TimelineAudioGraph.h"
#include "model/VisualLook.h"
#include "services/Account.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMediaDevices>
#include <QQmlEngine>
#include <QTimer>

namespace tesk {

namespace {

// A recording that holds no more than a bare WAV header has no sound.
constexpr qint64 kWavHeaderBytes = 44;

// How long after construction the portrait worker starts.
constexpr int kPortraitWarmUpMs = 750;

} // namespace

EditorController::EditorController(
    QObject* parent, const QString& projectsRoot, std::shared_ptr<AudioOutputRoute> audioRoute)
    : QObject(parent)
    , m_projectLibrary(projectsRoot)
    , m_audioPreview(audioRoute ? std::move(audioRoute) : systemAudioRoute())
{
    // A verification of the last export belongs to the project it was made from.
    connect(this, &EditorController::projectEntered, this, &EditorController::cancelExportVerification);
    setupResources();

    // The timeline thumbnails and the export's bake draw code animations through code hosts.
    const auto animationFrames = std::make_shared<RendererFrameSource>();
    m_timelineMedia.setAnimationFrames(animationFrames);
    m_exportJob.setCodeAnimationFrames(animationFrames);

    // The children that reach back into the controller; connectCore wires them.
    m_codeAnimation.controller = new CodeAnimations(*this, this);
    setupCodeAnimations();
    m_automation.agent.reset(new EditorAgent(*this, this));

    connectCore();
    setupAutomation();

    setupClipExports();
    setupSpeech();
    setupPeopleWorkers();
    setupMonitor();
    setupVisualProcessing();

    // Work that runs under the signed-in session stops before the session ends.
    if (Account* account = Account::instance()) {
        connect(account, &Account::aboutToLogout, this, [this] {
            m_speechServices.cancelSeparation();
            cancelAllSubtitles();
            cancelMusicGeneration();
        });
    }

    // The inspector's audio, speed and effect panels follow the selection and the playhead.
    connect(this, &EditorController::selectionChanged, this, &EditorController::audioSettingsChanged);
    connect(this, &EditorController::playheadChanged, this, &EditorController::audioSettingsChanged);
    connect(this, &EditorController::clipFadesChanged, this, &EditorController::audioSettingsChanged);
    connect(this, &EditorController::selectionChanged, this, &EditorController::speedSettingsChanged);
    connect(this, &EditorController::selectionChanged, this, &EditorController::checkSelectedEffect);
    connect(this, &EditorController::clipEffectsChanged, this, &EditorController::refreshClipEffectRows);
    connect(this, &EditorController::clipsChanged, this, &EditorController::refreshClipEffectRows);
    connect(this, &EditorController::playheadChanged, this, &EditorController::speedSettingsChanged);
    connect(this, &EditorController::changed, this, &EditorController::clipColorsChanged);

    // Text lists, text styles and the player overlay re-read the project on every change;
    // one `changed` fans out to every narrower signal the interface listens to.
    connect(this, &EditorController::changed, this, &EditorController::refreshTextModels);
    connect(this, &EditorController::changed, this, &EditorController::subtitleTasksChanged);
    connect(this, &EditorController::selectionChanged, this, &EditorController::subtitleTasksChanged);
    connect(this, &EditorController::clipOperationsChanged, this, &EditorController::subtitleTasksChanged);
    connect(this, &EditorController::changed, this, &EditorController::updateTextVisibility);
    connect(this, &EditorController::selectionChanged, this, &EditorController::textStyleChanged);
    connect(this, &EditorController::playheadChanged, this, &EditorController::textStyleChanged);
    connect(this, &EditorController::changed, this, &EditorController::textStyleChanged);
    connect(this, &EditorController::selectionChanged, this, &EditorController::clipTransformChanged);
    connect(this, &EditorController::selectionChanged, this, &EditorController::clearSeamTransitionSelection);
    connect(this, &EditorController::previewPositionChanged, this, &EditorController::playerSelectionChanged);
    connect(this, &EditorController::selectionChanged, this, &EditorController::playerSelectionChanged);
    connect(this, &EditorController::visualPropertiesChanged, this, &EditorController::playerSelectionChanged);
    // Canvas clicks test small still pictures, read on worker threads as the stills enter the project.
    connect(this, &EditorController::changed, this, [this] { m_picking.picker.prepareStills(m_doc.project); });
    connect(this, &EditorController::projectEntered, this, [this] { m_picking.picker.prepareStills(m_doc.project); });
    connect(this, &EditorController::playheadChanged, this, &EditorController::refreshMovingClip);
    connect(this, &EditorController::previewPositionChanged, this, &EditorController::refreshMovingText);
    connect(this, &EditorController::previewChanged, this, &EditorController::refreshMovingText);
    connect(this, &EditorController::changed, this, &EditorController::selectionChanged);
    connect(this, &EditorController::changed, this, &EditorController::timelineSettingsChanged);
    connect(this, &EditorController::changed, this, &EditorController::toolModeChanged);
    connect(this, &EditorController::changed, this, &EditorController::historyChanged);
    connect(this, &EditorController::changed, this, &EditorController::playbackStateChanged);
    connect(this, &EditorController::changed, this, &EditorController::clipFadesChanged);
    connect(this, &EditorController::changed, this, &EditorController::statusChanged);
    connect(this, &EditorController::changed, this, &EditorController::transportChanged);
    connect(this, &EditorController::changed, this, &EditorController::taskChanged);
    connect(this, &EditorController::changed, this, &EditorController::previewChanged);
    connect(this, &EditorController::visualPropertiesChanged, this, &EditorController::previewChanged);

    // Background work shows in the task indicator; media pause while the window moves.
    connect(&m_exportJob, &ExportJob::changed, this, &EditorController::taskChanged);
    m_audioPreview.setGraphSource(std::make_shared<TimelineAudioGraph>());
    connect(&m_audioPreview, &AudioPreview::prepared, this, &EditorController::taskChanged);
    connect(&m_audioPreview, &AudioPreview::failed, this, &EditorController::taskChanged);
    connect(this, &EditorController::changed, this,
        [this] { m_timelineMedia.setAnimations(m_doc.editing ? &m_doc.project : nullptr); });
    connect(&m_timelineMedia, &TimelineMedia::workChanged, this, &EditorController::taskChanged);
    connect(
        &m_window.appearance, &WindowAppearance::interactiveMoveChanged, this, &EditorController::onInteractiveMove);
    connect(this, &EditorController::previewPositionChanged, this, &EditorController::updateMediaActivity);
    connect(this, &EditorController::transportChanged, this, &EditorController::updateMediaActivity);

    connect(&m_recording.recorder, &WavRecorder::stopped, this, &EditorController::onRecorderStopped);
    connect(&m_recording.recorder, &WavRecorder::failed, this, &EditorController::onRecorderError);

    registerQmlTypes();
    connect(this, &EditorController::changed, this, &EditorController::refreshLists);
    // Marks that change without the clips reach the clip rows alone.
    connect(this, &EditorController::timelineSelectionChanged, this, [this] {
        m_lists.clips.select(m_selection.lists.clips);
        m_lists.music.select(m_selection.lists.audio);
    });
    connect(this, &EditorController::clipOperationsChanged, this, [this] {
        const QVariantMap operations = clipOperations();
        m_lists.clips.setOperations(operations);
        m_lists.music.setOperations(operations);
    });
    connect(this, &EditorController::clipFadesChanged, this, [this] {
        m_lists.clips.setFades(m_doc.project);
        m_lists.music.setFades(m_doc.project);
    });

    connect(&m_levelMeter, &AudioLevelMeter::levelChanged, this, &EditorController::audioLevelChanged);

    m_autosave.timer.setParent(this);
    m_autosave.timer.setObjectName(QStringLiteral("projectAutoSaveTimer"));
    updateAutosaveInterval();

    connect(&m_preferences, &Preferences::changed, this, &EditorController::updateAutosaveInterval);
    connect(&m_preferences, &Preferences::error, this, &EditorController::error);
    connect(&m_preferences, &Preferences::cacheCleared, this,
        [this] { emit taskCompleted(QStringLiteral("闲置缓存清理完成")); });

    setupProxy();

    // A precise timer: a coarse one may fire early and save before the interval.
    m_autosave.timer.setTimerType(Qt::PreciseTimer);
    connect(&m_autosave.timer, &QTimer::timeout, this, &EditorController::autoSaveIfChanged);
    connect(this, &EditorController::projectEntered, &m_autosave.timer, qOverload<>(&QTimer::start));

    // The start page lists the recent projects before any project opens.
    m_lists.recentProjects = m_projectLibrary.entries();

    // Scrub frames of the previous project are no use in the next.
    connect(this, &EditorController::projectEntered, &m_scrubPreview, &ScrubPreview::clearCache);

    setupTransport();

    connect(&m_exportJob, &ExportJob::failed, this, &EditorController::onExportFailed);
    connect(&m_exportJob, &ExportJob::completed, this, &EditorController::onExportCompleted);
    connect(&m_exportJob, &ExportJob::cancelled, this, &EditorController::onExportCancelled);

    // The portrait model takes a while to load: the program starts its worker early.
    if (QCoreApplication::applicationName() == QLatin1String("Tesk"))
        QTimer::singleShot(kPortraitWarmUpMs, this, &EditorController::warmPortraitWorker);
}

void EditorController::connectCore()
{
    connect(m_automation.agent.get(), &EditorAgent::requestCompleted, this,
        [this] { emit taskCompleted(QStringLiteral("剪辑助手任务完成")); });
    // The agent keeps its conversations in the project folder and lets go of them when it closes.
    connect(this, &EditorController::projectEntered, m_automation.agent.get(), &EditorAgent::projectEntered);
    connect(this, &EditorController::changed, m_automation.agent.get(), &EditorAgent::editorChanged);
    // The mention search reads these lists once per change of them.
    for (const auto signal : {&EditorController::clipsChanged, &EditorController::assetsChanged})
        connect(this, signal, m_automation.agent.get(), &EditorAgent::mentionSourcesChanged);
    for (const auto signal : {&UserLibraries::adjustmentPresetsChanged, &UserLibraries::libraryLutsChanged,
             &UserLibraries::textPresetsChanged})
        connect(&m_userLibraries, signal, m_automation.agent.get(), &EditorAgent::mentionSourcesChanged);
    if (Account* account = Account::instance()) {
        connect(account, &Account::feedbackSent, this, [this] { emit taskCompleted(QStringLiteral("反馈已发送")); });
    }
    connect(this, &EditorController::textTrackingChanged, this, &EditorController::clipOperationsChanged);
    // After a change of language only what reads differently is announced again: the status
    // when its source text does, the project info and timeline tabs when the default timeline
    // names do (the rest of the info is source text the window translates), the inspector's
    // page labels, and the clip operations and the text tracking's notice when their words do.
    // Every reader of a needless announcement would re-read its whole value.
    if (UiLanguage* language = UiLanguage::instance()) {
        connect(language, &UiLanguage::languageChanged, this, [this, language] {
            if (language->readsDifferently(m_statusSource))
                emit statusChanged();
            if (language->readsDifferently(QStringLiteral("主时间线"))
                || language->readsDifferently(QStringLiteral("时间线 %1")))
                emit projectInfoChanged();
            emit inspectorPagesChanged();
            QVariantMap operations = m_text.tracking.view();
            m_operations.registry.addView(&operations, m_doc.project.timelineId);
            // The tracking's announcement carries the clip operations' with it.
            if (language->readsDifferently(m_text.tracking.textTrackingNotice))
                emit textTrackingChanged();
            else if (operationsReadDifferently(operations, *language))
                emit clipOperationsChanged();
        });
    }
    connect(this, &EditorController::selectionChanged, this, &EditorController::inspectorPagesChanged);
    connect(this, &EditorController::changed, this, &EditorController::projectInfoChanged);
    // The cached presentation is stale after any visual change.
    connect(this, &EditorController::presentationChanged, this, [this] { m_canvas.presentationValid = false; });
    connect(this, &EditorController::visualPropertiesChanged, this, &EditorController::presentationChanged);
    connect(this, &EditorController::changed, this, &EditorController::presentationChanged);
    // The cached inspector transform is stale before anyone re-reads it.
    const auto clipTransformStale = [this] { m_selectionGestures.clipTransformValid = false; };
    connect(this, &EditorController::clipTransformChanged, this, clipTransformStale);
    connect(this, &EditorController::selectionChanged, this, clipTransformStale);
    connect(this, &EditorController::visualPropertiesChanged, this, clipTransformStale);
    connect(this, &EditorController::changed, this, clipTransformStale);
    connect(this, &EditorController::playheadChanged, this, &EditorController::previewPositionChanged);
    // Snap points are gathered again on demand.
    connect(this, &EditorController::changed, this, [this] { m_timelineTools.snapCandidates.clear(); });
    connect(this, &EditorController::previewChanged, this, &EditorController::presentationChanged);
    connect(this, &EditorController::previewPositionChanged, this, &EditorController::presentationChanged);
    connect(this, &EditorController::selectionChanged, this, &EditorController::syncTextSelection);
    connect(this, &EditorController::selectionChanged, this, &EditorController::timelineSelectionChanged);
}

void EditorController::registerQmlTypes()
{
    registerEditorItemTypes();
}

EditorController::~EditorController()
{
    // Children that reach into the project and the players go before them.
    delete m_codeAnimation.controller;
    m_codeAnimation.controller = nullptr;
    m_automation.agent.reset();

    cancelTextTracking();

    cancelProxy();
    m_peopleWorkers.stop();
    cancelClipOperations();

    disconnect(&m_recording.recorder, nullptr, this, nullptr);
    m_recording.recorder.stop();

    if (m_importState.mediaProcess) {
        stopWorkerProcess(m_importState.mediaProcess);
    }

    m_autosave.timer.stop();

    disconnect(&m_audioPreview, nullptr, this, nullptr);
    disconnect(&m_scrubPreview, nullptr, this, nullptr);
    // The proxies end after the project: the cache list they ask for as they stop reads it.
    disconnect(&m_proxy.media, nullptr, this, nullptr);
    m_transport.detach();

    m_transport.sourcePlayer().stop();
    m_audioPreview.pause();
    m_transport.activePlayer()->stop();
    m_transport.warmPlayer()->stop();
    // The sinks a player may hold go before it.
    m_transport.activePlayer()->setVideoOutput(nullptr);
    m_transport.warmPlayer()->setVideoOutput(nullptr);
}

void EditorController::stopWorkerProcess(QProcess* process)
{
    tesk::stopWorkerProcess(process, this);
}

QObject* EditorController::codeAnimationsObject() const
{
    return m_codeAnimation.controller;
}

EditorAgent* EditorController::agentObject() const
{
    return m_automation.agent.get();
}

QString EditorController::agentProjectFolder() const
{
    return projectInfo().value(QStringLiteral("folder")).toString();
}

QObject* EditorController::accountObject() const
{
    return Account::instance();
}

// ---- Core handlers ----

void EditorController::onExportFailed(const QString& message)
{
    const ExportNotice notice = exportNotice(ExportOutcome::Failed, m_exportState.clipExportActive, {});
    if (!notice.status)
        return;
    m_statusSource = *notice.status;
    emit changed();
    if (notice.raisesError)
        emit error(message);
}

void EditorController::onExportCompleted(const QString& path)
{
    m_exportState.lastPath = path;
    const ExportNotice notice = exportNotice(ExportOutcome::Completed, m_exportState.clipExportActive, path);
    if (notice.status)
        m_statusSource = *notice.status;
    emit changed();
    if (notice.announcesCompletion)
        emit taskCompleted(QStringLiteral("导出完成"));
}

void EditorController::onExportCancelled()
{
    const ExportNotice notice = exportNotice(ExportOutcome::Cancelled, m_exportState.clipExportActive, {});
    if (notice.status)
        m_statusSource = *notice.status;
    emit changed();
}

void EditorController::onRecorderStopped()
{
    if (!m_recording.active)
        return;
    m_recording.active = false;
    const QString path = m_recording.recorder.path();
    if (QFileInfo(path).size() > kWavHeaderBytes) {
        m_importState.pendingMediaKind = QStringLiteral("record");
        m_importState.pendingMediaPath = path;
        dropFiles({QUrl::fromLocalFile(path)}, false, -1, -1);
    } else if (m_recording.closeAfter) {
        m_recording.closeAfter = false;
        closeEditor();
    }
    emit changed();
}

void EditorController::onRecorderError(const QString& message)
{
    m_recording.closeAfter = false;
    // The recorder's reason is a source text of its own, worded with the sentence around it.
    emit error(SourceText(QStringLiteral("录音失败：%1"), {SourceText(message)}).shown());
    // What a broken-off take got onto the disk is imported as after a stop.
    if (m_recording.active && QFileInfo(m_recording.recorder.path()).size() > kWavHeaderBytes) {
        onRecorderStopped();
        return;
    }
    m_recording.active = false;
    emit changed();
}

void EditorController::onInteractiveMove(QWindow* window, bool moving)
{
    if (!window || window->objectName() != QLatin1String("editorWindow"))
        return;
    setWindowMoving(moving);
}

void EditorController::resumeMediaAfterMove()
{
    if (!m_window.mediaSuspended)
        return;
    m_window.mediaSuspended = false;
    m_timelineMedia.setSuspended(false);
    m_timelineMedia.setPlaybackActive(m_transport.isPlaying());
}

void EditorController::updateMediaActivity()
{
    m_timelineMedia.setPlaybackActive(m_transport.isPlaying() || m_window.mediaSuspended
        || m_transport.isAxisPreviewActive() || m_transport.isScrubbing());
}

void EditorController::refreshTextModels()
{
    m_lists.texts.setClips(m_doc.project.texts);
    m_lists.subtitles.setClips(m_doc.project.texts, m_doc.project.textTracks);
}

void EditorController::syncTextSelection()
{
    emit textTrackingChanged();
    m_text.selectedTextSet = QSet<QString>(m_selection.lists.texts.begin(), m_selection.lists.texts.end());
    // While a marquee runs the text lanes show the set it would select.
    m_lists.texts.setSelection(
        m_selectionGestures.marqueeActive ? m_selectionGestures.marqueeTextSet : m_text.selectedTextSet);
}

void EditorController::clearSeamTransitionSelection()
{
    if (m_resourceState.selectedTransition.isEmpty())
        return;
    m_resourceState.selectedTransition.clear();
    emit transitionSelectionChanged();
}

void EditorController::checkSelectedEffect()
{
    if (!m_effects.selected.isEmpty()) {
        const auto holdsEffect = [this](const QJsonObject& visual) {
            const QJsonArray effects = visual.value(QStringLiteral("clipEffects")).toArray();
            for (const QJsonValue& effect : effects) {
                if (effect.toObject().value(QStringLiteral("id")).toString() == m_effects.selected)
                    return true;
            }
            return false;
        };
        bool found = m_selection.focus.inspectedClip >= 0
            && m_selection.focus.inspectedClip < m_doc.project.clips.size()
            && holdsEffect(m_doc.project.clips.at(m_selection.focus.inspectedClip).transform.visual);
        for (const TextClip& clip : m_doc.project.texts) {
            if (found)
                break;
            if (m_selection.lists.texts.contains(clip.id) && holdsEffect(clip.transform.visual))
                found = true;
        }
        if (!found)
            m_effects.selected.clear();
    }
    emit clipEffectsChanged();
}

void EditorController::updateTextVisibility()
{
    const QStringList visible = visibleTextIds();
    if (visible != m_text.lastVisibleTextIds) {
        m_text.lastVisibleTextIds = visible;
        emit textVisibilityChanged();
    }
    emit textPreviewChanged();
}

void EditorController::refreshMovingText()
{
    const QStringList visible = visibleTextIds();
    if (visible != m_text.lastVisibleTextIds) {
        m_text.lastVisibleTextIds = visible;
        emit textVisibilityChanged();
        emit textPreviewChanged();
        return;
    }
    if (visible.isEmpty())
        return;
    // Only text that changes with time needs a redraw while the time moves.
    const Project& shown = visualProject();
    for (const TextClip& clip : shown.texts) {
        if (!visible.contains(clip.id))
            continue;
        const VisualLook look = visualLook(clip.transform);
        if (look.animated || look.effects) {
            emit textPreviewChanged();
            return;
        }
    }
}

void EditorController::refreshMovingClip()
{
    if (m_transport.isAxisPreviewActive())
        return;
    if (m_transport.isPlaying()) {
        if (!m_transport.paceMovingClip())
            return;
    }
    for (int index : m_selection.lists.clips) {
        if (index < 0 || index >= m_doc.project.clips.size())
            continue;
        if (visualLook(m_doc.project.clips.at(index).transform).animated) {
            emit clipTransformChanged();
            return;
        }
    }
}

void EditorController::updateAutosaveInterval()
{
    // A value from outside the setter's range must never make the timer spin.
    const int minutes = qBound(1, m_preferences.values().value(QStringLiteral("autosaveMinutes")).toInt(), 30);
    if (minutes == m_autosave.appliedMinutes)
        return;
    m_autosave.appliedMinutes = minutes;
    m_autosave.timer.setInterval(minutes * 60000);
}

} // namespace tesk
