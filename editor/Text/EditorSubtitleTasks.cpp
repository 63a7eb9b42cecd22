/*
 * Turns the sound of clips, or of the whole timeline, into subtitle cues through a queue of
 * background tasks. A request is checked and the document saved, then each source becomes a task
 * that holds its clip operation and its own copy of the project. A started task hands either the
 * clip's own media or an ffmpeg mix to a SeparationClient, whose signals lead to updateSubtitle,
 * applySubtitle or finishSubtitle. Queued tasks end in finishSubtitle, which clears the active
 * flag the other steps check first, frees what the task holds and schedules the next pump.
 */
#include "editor/EditorController.h"

#include "app/TextPatterns.h"
#include "app/UiLanguage.h"
#include "editor/Lifecycle/LeftoverFiles.h"
#include "editor/Lists/ClipLists.h"
#include "editor/Text/SubtitleTasks.h"
#include "export/AudioGraph.h"
#include "export/ExportJob.h"
#include "model/settings/Speed.h"
#include "platform/AtomicFile.h"
#include "platform/PathIdentity.h"
#include "platform/ProcessPriority.h"
#include "platform/TempFolders.h"
#include "services/Account.h"
#include "services/SeparationClient.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

namespace tesk {

namespace {

// A transcript that arrives during another long task is offered again this often.
constexpr int kBusyRetryMs = 100;
// How long ending a task waits for its killed ffmpeg child.
constexpr int kMixKillWaitMs = 2000;
// The most of ffmpeg's complaint a failed mix shows.
constexpr int kMixErrorTail = 300;

const QString kSubtitleKind = QStringLiteral("subtitle");

} // namespace

// The editor's state is tested before the source itself, so subtitleSourceEligible is asked only
// when a document is open and idle, no recording runs and the clip is not busy.
bool EditorController::canRecognizeClipSubtitles(const QString& id, bool audio) const
{
    if (!m_doc.editing || m_doc.busy || m_recording.active || clipBusy(id))
        return false;
    return subtitleSourceEligible(m_doc.project, id, audio);
}

bool EditorController::canRecognizeTimelineSubtitles() const
{
    // The per-clip check is handed in as a filter, so a busy or unsuitable source does not count.
    // One source that passes is enough for a yes.
    const auto recognisable
        = [this](const SubtitleSource& source) { return canRecognizeClipSubtitles(source.id, source.audio); };
    return !soundingSubtitleSources(m_doc.project, recognisable, true).isEmpty();
}

// With nothing selected the question becomes the one about the whole timeline. Otherwise a single
// suitable clip or music item makes the answer yes, even if the rest of the selection cannot be
// recognised; recognizeSubtitles drops those later.
bool EditorController::canRecognizeSubtitles() const
{
    const QList<int>& clips = m_selection.lists.clips;
    const QList<int>& audio = m_selection.lists.audio;
    if (clips.isEmpty() && audio.isEmpty())
        return canRecognizeTimelineSubtitles();
    // The selection holds positions, not ids, so each one is checked against the list before use:
    // with 3 clips, index 3 is skipped instead of reading past the end.
    const bool clip = std::any_of(clips.cbegin(), clips.cend(), [this](int index) {
        return index >= 0 && index < m_doc.project.clips.size()
            && canRecognizeClipSubtitles(m_doc.project.clips.at(index).id, false);
    });
    return clip || std::any_of(audio.cbegin(), audio.cend(), [this](int index) {
        return index >= 0 && index < m_doc.project.music.size()
            && canRecognizeClipSubtitles(m_doc.project.music.at(index).id, true);
    });
}

QVariantList EditorController::subtitleTasks() const
{
    return m_subtitles.rows(m_doc.path);
}

// A given sourceId wins over wholeTimeline, and wholeTimeline wins over the selection. The check
// and the gathering of sources below must keep this same precedence, or a request could be
// approved for one set and run for another. The result is true when at least one task was queued.
bool EditorController::recognizeSubtitles(bool wholeTimeline, const QString& sourceId, bool audioSource)
{
    Account* account = Account::instance();
    if (!account || !account->requireLogin())
        return false;
    const bool possible = !sourceId.isEmpty() ? canRecognizeClipSubtitles(sourceId, audioSource)
        : wholeTimeline                       ? canRecognizeTimelineSubtitles()
                                              : canRecognizeSubtitles();
    // The save is tried only once something can be recognised, and before enqueueSubtitle copies
    // m_doc.path into the task; applySubtitle later compares that path with the open document's.
    if (!possible || !autoSave())
        return false;
    // Read once for the whole request, so each of its tasks runs with the same options even if the
    // user changes them while tasks wait.
    const QJsonObject options = QJsonObject::fromVariantMap(subtitleOptions());

    const auto recognisable
        = [this](const SubtitleSource& source) { return canRecognizeClipSubtitles(source.id, source.audio); };
    QList<SubtitleSource> sources;
    if (!sourceId.isEmpty()) {
        sources.append({sourceId, audioSource});
    } else if (wholeTimeline || (m_selection.lists.clips.isEmpty() && m_selection.lists.audio.isEmpty())) {
        sources = soundingSubtitleSources(m_doc.project, recognisable);
    } else {
        for (int index : std::as_const(m_selection.lists.clips))
            if (index >= 0 && index < m_doc.project.clips.size())
                sources.append({m_doc.project.clips.at(index).id, false});
        for (int index : std::as_const(m_selection.lists.audio))
            if (index >= 0 && index < m_doc.project.music.size())
                sources.append({m_doc.project.music.at(index).id, true});
        // canRecognizeSubtitles was satisfied by one suitable item, so a mixed selection can still
        // hold others that must be left out here.
        sources.removeIf([&recognisable](const SubtitleSource& source) { return !recognisable(source); });
    }

    bool queued = false;
    // The call stands to the left of the || on purpose: the other way round, the first success
    // would short-circuit the rest and only one source would be queued.
    for (const SubtitleSource& source : std::as_const(sources))
        queued = enqueueSubtitle(source, wholeTimeline, options) || queued;
    m_subtitles.trim();
    emit subtitleTasksChanged();
    pumpSubtitles();
    return queued;
}

// The task keeps its own copy of the project, options, timeline id and path, so edits made while
// it waits do not change the sound a mix is built from. False means no task was added and no
// operation is left open.
bool EditorController::enqueueSubtitle(const SubtitleSource& source, bool wholeTimeline, const QJsonObject& options)
{
    auto task = std::make_shared<SubtitleTask>();
    task->token = newId();
    task->timelineId = m_doc.project.timelineId;
    task->projectPath = m_doc.path;
    task->sourceId = source.id;
    task->wholeTimeline = wholeTimeline;
    task->options = options;
    task->project = m_doc.project;
    task->stage = QStringLiteral("等待提交");

    // From here on the source has a registered operation that must be ended, either by the length
    // check below or by finishSubtitle.
    const std::shared_ptr<ClipOperation> op
        = beginClipOperation(source.id, source.audio, kSubtitleKind, QStringLiteral("识别字幕"));
    if (!op)
        return false;
    task->operations.append(op);
    task->durationMs = op->music ? op->musicSnapshot.length() : op->clipSnapshot.length();
    task->startMs = op->music ? op->musicSnapshot.startMs : op->clipSnapshot.startMs;
    task->name = assetDisplayName(task->project, task->project.asset(op->assetId));
    // The length comes from the operation's snapshot, so it can be checked only after the
    // operation has begun. The operation is therefore finished here with the reason; returning
    // without that would leave it open with no task to end it. Empty sources are refused along
    // with overlong ones.
    if (task->durationMs < 1 || task->durationMs > kMaxSubtitleSourceMs) {
        finishClipOperation(op, QStringLiteral("字幕识别限 30 分钟以内。"), false);
        return false;
    }
    m_subtitles.append(task);
    return true;
}

// The list decides which waiting tasks may start now. This runs after new tasks are queued and
// again after each one ends, so a waiting task needs no timer of its own.
void EditorController::pumpSubtitles()
{
    for (const std::shared_ptr<SubtitleTask>& task : m_subtitles.toStart())
        startSubtitle(task);
}

// The signals are connected before any work is started, so an early failure is not missed. The
// lambdas hold the task by shared pointer, which keeps it alive until finishSubtitle disconnects
// the client.
void EditorController::startSubtitle(const std::shared_ptr<SubtitleTask>& task)
{
    if (!task->active)
        return;
    task->started = true;
    auto* client = new SeparationClient(this);
    task->client = client;
    connect(client, &SeparationClient::message, this, [this, task](const QString& text) {
        updateSubtitle(task, subtitleMessage(text, false), task->client ? task->client->progress() : -1.0);
    });
    // The client pointer is tested because finishSubtitle sets it to null. The stage text is
    // passed back unchanged, so only the progress moves.
    connect(client, &SeparationClient::changed, this, [this, task] {
        if (task->client)
            updateSubtitle(task, task->stage, task->client->progress());
    });
    connect(client, &SeparationClient::failed, this,
        [this, task](const QString& text) { finishSubtitle(task, subtitleMessage(text, true), false); });
    connect(client, &SeparationClient::transcriptCompleted, this,
        [this, task](const QJsonObject& transcript) { applySubtitle(task, transcript); });

    // value(0) yields a null pointer for an empty list, where at(0) would assert.
    const std::shared_ptr<ClipOperation> op = task->operations.value(0);
    if (!op) {
        finishSubtitle(task, QStringLiteral("源片段不存在。"), false);
        return;
    }
    // A compound clip has no media of its own, and under a speed curve the clip's range is no
    // range of its media: both are heard as they sound on the timeline, through the mix.
    const QJsonObject& timing = op->music ? op->musicSnapshot.timing : op->clipSnapshot.timing;
    // The direct route needs one plain clip: no whole-timeline request, no compound asset and no
    // speed curve. It sends the media file with the clip's own range, so inMs 5000 and a length of
    // 3000 ask for 3000 ms from 5000 on. One failed condition is enough to send the task through
    // the mix.
    const bool direct = !task->sourceId.isEmpty() && !task->wholeTimeline && !task->project.virtualAsset(op->assetId)
        && !liveSpeed(timing);
    if (direct) {
        const qint64 inMs = op->music ? op->musicSnapshot.inMs : op->clipSnapshot.inMs;
        const bool reversed = op->music ? op->musicSnapshot.reversed : op->clipSnapshot.reversed;
        client->startTranscript(op->assetSnapshot.path, inMs, task->durationMs, reversed, task->options);
        return;
    }
    startSubtitleMix(task, *op);
}

// Runs in two halves: this call prepares the folder and filter script and starts ffmpeg, and the
// finished handler sends the resulting file on for transcription. Once mixFolder is set, a failure
// at any step leaves the removal of the folder to finishSubtitle.
void EditorController::startSubtitleMix(const std::shared_ptr<SubtitleTask>& task, const ClipOperation& op)
{
    // A fresh folder only its owner may enter, removed when the task ends.
    QTemporaryDir folder(platform::ownedTempFolderStem(kSubtitleMixFolderPrefix) + QStringLiteral("XXXXXX"));
    if (!folder.isValid()) {
        finishSubtitle(task, QStringLiteral("无法创建混音缓存。"), false);
        return;
    }
    // The local object goes out of scope when this method returns, while ffmpeg is still writing
    // into the folder. Automatic removal would delete it under the running process.
    folder.setAutoRemove(false);
    task->mixFolder = folder.path();

    const AudioGraph graph = buildAudioGraph(subtitleMixProject(task->project, op), false, 0);
    if (!graph.audible) {
        finishSubtitle(task, QStringLiteral("时间线没有可识别的声音。"), false);
        return;
    }
    const QString script = task->mixFolder + QStringLiteral("/mix.filters");
    if (!platform::writeFileAtomically(script, subtitleMixScript(graph))) {
        finishSubtitle(task, QStringLiteral("无法保存混音描述。"), false);
        return;
    }
    const QString wav = task->mixFolder + QStringLiteral("/mix.wav");

    auto* process = new QProcess(this);
    task->process = process;
    updateSubtitle(task, QStringLiteral("提取时间线声音"), -1);
    // A process that fails to start emits no finished signal, so this is the only notice of it. A
    // crash is left to the finished handler, which sees it in the exit status.
    connect(process, &QProcess::errorOccurred, this, [this, task](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            finishSubtitle(task, QStringLiteral("无法启动 FFmpeg。"), false);
    });
    connect(process, &QProcess::finished, this, [this, task, process, wav](int code, QProcess::ExitStatus status) {
        if (!task->active)
            return;
        // An exit code means something only after a normal exit, so both are tested. The message
        // keeps the end of ffmpeg's output: of 1000 characters, the last 300 are shown.
        if (code != 0 || status != QProcess::NormalExit) {
            const QString errors = QString::fromUtf8(process->readAllStandardError());
            finishSubtitle(task, QStringLiteral("提取时间线声音失败：%1").arg(errors.right(kMixErrorTail)), false);
            return;
        }
        // The mix is a file of its own, so it is sent from 0 and not reversed, where the direct
        // route passes the clip's inMs and reversed flag.
        if (task->client)
            task->client->startTranscript(wav, 0, task->durationMs, false, task->options);
    });
    platform::endWithEditor(*process);
    // Standard output is discarded so that it does not pile up unread in the QProcess buffer.
    // Standard error stays readable for the failure text.
    process->setStandardOutputFile(QProcess::nullDevice());
    process->start(
        ExportJob::executable(), subtitleMixArguments(graph, script, task->durationMs, wav), QIODevice::ReadWrite);
}

// Passes one stage and progress to both the task and its clip operations, so the task list and the
// clips tell the same story. An ended task is left alone, which keeps a late signal from
// overwriting its final stage.
void EditorController::updateSubtitle(const std::shared_ptr<SubtitleTask>& task, const QString& stage, double progress)
{
    if (!task->active)
        return;
    task->stage = stage;
    task->progress = progress;
    for (const std::shared_ptr<ClipOperation>& op : std::as_const(task->operations))
        updateClipOperation(op, stage, progress);
    emit subtitleTasksChanged();
}

// Ends a task once, whoever asks first. An error text means failure, even if cancelled is set; an
// empty one means cancelled or, with cancelled false, success. Success includes a transcript
// without speech, where cueCount is 0.
void EditorController::finishSubtitle(const std::shared_ptr<SubtitleTask>& task, const QString& error, bool cancelled)
{
    if (!task->active)
        return;
    // Cleared before any cleanup, so a call that comes back to this task from the steps below
    // returns at once.
    task->active = false;
    task->error = error;
    if (!error.isEmpty()) {
        task->stage = QStringLiteral("失败");
        task->progress = -1;
    } else if (cancelled) {
        task->stage = QStringLiteral("已取消");
        task->progress = -1;
    } else {
        task->progress = 1;
        // The caller must have set cueCount before a successful end, as both this label and the
        // completion message read it.
        task->stage = task->cueCount > 0 ? withCount(QStringLiteral("已生成 %n 条字幕"), task->cueCount)
                                         : QStringLiteral("未识别到语音，保留原字幕");
    }

    // Disconnected before cancel, so nothing the client emits while stopping reaches this task. It
    // is deleted later, not at once, because this method can be running inside a slot called by
    // that same client.
    if (SeparationClient* client = task->client) {
        disconnect(client, nullptr, this, nullptr);
        client->cancel();
        client->deleteLater();
        task->client = nullptr;
    }
    if (QProcess* process = task->process) {
        disconnect(process, nullptr, this, nullptr);
        process->kill();
        // The child writes into mixFolder, so it gets up to 2 seconds to go away before the folder
        // is removed below.
        process->waitForFinished(kMixKillWaitMs);
        process->deleteLater();
        task->process = nullptr;
    }
    // The list is emptied before the loop, so the task holds no operations while they are being
    // finished. An operation that is no longer registered was ended elsewhere and must not be
    // finished a second time.
    const QList<std::shared_ptr<ClipOperation>> operations = std::exchange(task->operations, {});
    for (const std::shared_ptr<ClipOperation>& op : operations)
        if (m_operations.registry.registered(op))
            finishClipOperation(op, task->error, false);
    // What remains of an ended task is its labels, so the full project copy is let go here instead
    // of living as long as the task.
    task->project = Project();
    if (!task->mixFolder.isEmpty()) {
        QDir(task->mixFolder).removeRecursively();
        task->mixFolder.clear();
    }

    if (!cancelled && error.isEmpty())
        emit taskCompleted(task->cueCount > 0
                ? translated(QStringLiteral("字幕识别完成，已生成 %n 条字幕"), qint64(task->cueCount))
                : translated(QStringLiteral("字幕识别完成，未检测到可转写的语音")));
    // A failure is told where the user looks, with its reason, in source form: the status line
    // and the toast word it (and the reason inside it) as they show it.
    if (!error.isEmpty()) {
        const QString failure = QStringLiteral("字幕识别失败：%1").arg(error);
        setStatus(failure);
        emit this->error(failure);
    }
    emit subtitleTasksChanged();
    // Deferred to the event loop because a task can fail inside startSubtitle, while pumpSubtitles
    // is still walking its list. A direct call would start a nested pump there.
    QTimer::singleShot(0, this, [this] { pumpSubtitles(); });
}

// An unknown token finds a null pointer and does nothing, and a task that has already ended is
// stopped by the active check in finishSubtitle.
void EditorController::cancelSubtitle(const QString& token)
{
    if (const std::shared_ptr<SubtitleTask> task = m_subtitles.subtitleTasksByToken.value(token))
        finishSubtitle(task, {}, true);
}

void EditorController::cancelAllSubtitles()
{
    for (const std::shared_ptr<SubtitleTask>& task : m_subtitles.active())
        finishSubtitle(task, {}, true);
}

// Lets a cancel that starts from a clip's operation end the whole task that holds it, with its
// client, process and folder. Operations of other kinds are ignored.
void EditorController::cancelSubtitleForOperation(const std::shared_ptr<ClipOperation>& op)
{
    if (!op || op->kind != kSubtitleKind)
        return;
    if (const std::shared_ptr<SubtitleTask> task = m_subtitles.holding(op))
        finishSubtitle(task, {}, true);
}

// Writes the cues into the project as it is now, not into the copy taken at queueing, so edits
// made in the meantime survive. The target carries the place the source had when it was queued.
void EditorController::applySubtitle(const std::shared_ptr<SubtitleTask>& task, const QJsonObject& transcript)
{
    if (!task->active || !m_doc.editing || !platform::samePath(m_doc.path, task->projectPath))
        return;
    // The transcript is kept and offered again after 100 ms. Each retry passes through the checks
    // above, so a task cancelled during the wait writes nothing.
    if (m_doc.busy) {
        updateSubtitle(task, QStringLiteral("等待写入字幕"), -1);
        QTimer::singleShot(kBusyRetryMs, this, [this, task, transcript] { applySubtitle(task, transcript); });
        return;
    }
    const TranscriptTarget target{task->timelineId, task->sourceId, task->startMs, task->durationMs, task->options};
    TranscriptOutcome outcome = applyTranscript(m_doc.project, target, transcript);
    // No error and no cues is a successful end that leaves the project untouched; with an error
    // text the same call reports a failure.
    if (!outcome.error.isEmpty() || outcome.cueCount == 0) {
        finishSubtitle(task, outcome.error, false);
        return;
    }
    if (!outcome.project.valid() || !preservesBusyClips(outcome.project, {})) {
        finishSubtitle(task, QStringLiteral("工程容量或源片段状态发生变化，无法写入字幕。"), false);
        return;
    }
    // Said as the task's end, before anything is reported done.
    if (const QString refusal = unsavableEdit(outcome.project); !refusal.isEmpty()) {
        finishSubtitle(task, refusal, false);
        return;
    }
    // The count is set first because finishSubtitle reads it for the label and the message.
    // Finishing also releases the clip operations before the commit changes the project.
    task->cueCount = outcome.cueCount;
    finishSubtitle(task, {}, false);
    // Writing cues changes nothing that is heard: playback goes on.
    commit(std::move(outcome.project), {}, EditCommit::besidePlayback());
}

} // namespace tesk
