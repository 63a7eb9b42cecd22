/*
 * Generates music and extracts stems, both through NarrationClient::startMusic. Only one
 * generation runs at a time: its client sits in m_state.music, and on completion
 * cancelMusicGeneration frees that slot before musicGenerated adds the file to the library and to
 * the timeline it was requested from. Stems are clip operations instead: extractSelectedStem
 * queues them, startStemExtraction decodes the clip's range with FFmpeg, stemSourceReady sends the
 * result to the service and applyExtractedStem places what comes back. Results arrive long after
 * the request, so project and operation are checked again before anything is placed.
 */
#include "editor/Speech/SpeechServices.h"

#include "app/UiLanguage.h"
#include "editor/Canvas/AdjustmentLayers.h"
#include "editor/Operations/ClipJobTimeline.h"
#include "editor/Operations/ClipOperationRegistry.h"
#include "editor/Selection/SelectionModel.h"
#include "editor/Speech/SpeechRules.h"
#include "export/ExportJob.h"
#include "model/settings/MediaRange.h"
#include "platform/AtomicFile.h"
#include "platform/LocalFiles.h"
#include "platform/PathIdentity.h"
#include "platform/ProcessPriority.h"
#include "services/NarrationClient.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>

namespace tesk {

namespace {

// A stem that arrives during another long task is offered again this often.
constexpr int kBusyRetryMs = 100;
// A source file of no more than a WAV header holds no sound.
constexpr qint64 kWavHeaderBytes = 44;

} // namespace

QVariantMap SpeechServices::musicGeneration() const
{
    // musicShown turns true with the first progress report. Until then the map is empty although a
    // generation already holds the slot.
    if (!m_state.music || !m_state.musicShown)
        return {};
    return {{QStringLiteral("active"), true}, {QStringLiteral("stage"), translated(m_state.musicStage)},
        {QStringLiteral("progress"), m_state.musicProgress}};
}

// A wrong editor state or a generation already running is refused silently; the later refusals
// emit an error. The save comes before the folder is worked out, because the folder derives from
// the project's path.
bool SpeechServices::generateMusic(const QVariantMap& options, const QUrl& source, const QUrl& reference)
{
    if (!m_host.speechEditing() || m_host.speechBusy() || m_state.music)
        return false;
    const QString refusal = speech::musicRequestRefusal(options, source, reference);
    if (!refusal.isEmpty()) {
        emit error(refusal);
        return false;
    }
    if (!m_host.speechSignIn()) {
        emit error(QStringLiteral("请先登录"));
        return false;
    }
    if (!m_host.speechSave()) {
        emit error(QStringLiteral("请先保存工程"));
        return false;
    }
    const QString folder = speech::generatedMusicFolder(m_host.speechProjectPath());
    if (folder.isEmpty()) {
        emit error(QStringLiteral("无法保存生成的音乐"));
        return false;
    }

    // Fixes where the piece belongs at the time of the request. Music asked for with the playhead
    // at 12000 ms lands at 12000 ms, even if the user has since moved the playhead or opened
    // another timeline.
    MusicContext context;
    context.projectPath = m_host.speechProjectPath();
    context.timelineId = project().timelineId;
    context.playheadMs = m_host.speechPlayhead();
    context.caption = options.value(QStringLiteral("caption")).toString().trimmed();
    const QString output = folder + QLatin1Char('/') + newId() + QStringLiteral(".wav");

    auto* client = new NarrationClient(this);
    // The slot is filled before startMusic runs, because the handlers below compare their client
    // with it and a second generateMusic is refused while it is taken.
    m_state.music = client;
    m_state.musicShown = false;
    connect(client, &NarrationClient::progress, this, [this, client](const QString& stage, double progress) {
        if (m_state.music != client)
            return;
        m_state.musicStage = speech::musicStage(stage, QStringLiteral("正在准备音乐生成"));
        m_state.musicProgress = progress;
        m_state.musicShown = true;
        emit musicGenerationChanged();
    });
    connect(client, &NarrationClient::failed, this, [this, client](const QString& message) {
        const QString text = translated(speech::musicFailure(message, QStringLiteral("音乐生成失败，请稍后重试")));
        // The slot is freed before the error goes out, so a listener that starts again at once is
        // not refused as already running.
        if (m_state.music == client)
            cancelMusicGeneration();
        emit error(text);
    });
    connect(client, &NarrationClient::completed, this, [this, client, context](const QString& path, qint64 duration) {
        // cancelMusicGeneration disconnects the connection that holds this lambda, so the context
        // is copied to the stack first and does not depend on the capture.
        const MusicContext kept = context;
        if (m_state.music == client)
            cancelMusicGeneration();
        musicGenerated(kept, path, duration);
    });
    const QString mode = options.value(QStringLiteral("mode")).toString();
    // A source is passed on only for modes that need one, so a file left chosen from another mode
    // is ignored. The reference is optional in any mode.
    const QString sourcePath = speech::musicModeNeedsSource(mode) ? speech::usableAudioFile(source) : QString();
    const QString referencePath = reference.isEmpty() ? QString() : speech::usableAudioFile(reference);
    return client->startMusic(options, sourcePath, referencePath, output);
}

// The file is already on disk here, so an ending that cannot use it tells the user its path. There
// is also a halfway result: when no lane can take the clip, the asset still enters the library and
// the message says so.
void SpeechServices::musicGenerated(const MusicContext& context, const QString& path, qint64 durationMs)
{
    const QString notPlaced = translated(QStringLiteral("音乐已下载，但无法加入原时间线。文件保存在 %1"), {path});
    // The project may have been closed or replaced during the generation. The asset count is
    // tested with >=, which leaves room for the one asset added below.
    if (!m_host.speechEditing() || !platform::samePath(m_host.speechProjectPath(), context.projectPath)
        || project().assets.size() >= kMaxProjectAssets) {
        emit error(notPlaced);
        return;
    }
    Project withAsset = project();
    const Asset asset = speech::generatedAsset(path, durationMs);
    withAsset.assets.append(asset);
    withAsset.library.insert(
        asset.id, QJsonObject{{QStringLiteral("name"), speech::generatedMusicName(context.caption)}});

    // The timeline is looked up in the copy that already has the asset, so the clip placed on it
    // can refer to that asset.
    std::optional<Project> timeline = speech::jobTimeline(withAsset, context.timelineId);
    if (!timeline) {
        emit error(notPlaced);
        return;
    }
    // Starts as the version with only the library entry and is replaced only if placing succeeds.
    Project result = withAsset;
    Project placedTimeline = *timeline;
    // False when no lane could be added and also when the timeline with the clip is not valid. In
    // both cases the changed timeline is dropped.
    bool placed
        = speech::placeOnNewLane(placedTimeline, speech::generatedClip(asset.id, context.playheadMs, durationMs))
        && placedTimeline.valid();
    // A timeline that is not the open one is folded back into the project, so the user stays where
    // they are and the clip appears in the timeline that asked for it.
    if (placed)
        result = context.timelineId == withAsset.timelineId ? placedTimeline
                                                            : foldClipJobTimeline(withAsset, placedTimeline);
    if (!m_host.speechCommit(std::move(result), {})) {
        emit error(notPlaced);
        return;
    }
    m_host.speechSaveIfChanged();
    if (placed) {
        const QString done = translated(QStringLiteral("生成音乐已加入素材库和时间线"));
        m_host.speechStatus(done);
        emit taskCompleted(done);
    } else {
        emit error(QStringLiteral("音乐已加入素材库，时间线无法再添加轨道"));
    }
}

// Serves the user's cancel and is also the clean-up after a completed or failed generation.
// Calling it with an empty slot changes nothing and emits nothing.
void SpeechServices::cancelMusicGeneration()
{
    NarrationClient* client = m_state.music.data();
    if (!client)
        return;
    // Disconnected first, so nothing that cancel() emits comes back into this object. The deletion
    // is deferred because this may run inside one of the client's own signals.
    disconnect(client, nullptr, this, nullptr);
    client->cancel();
    client->deleteLater();
    m_state.music.clear();
    m_state.musicShown = false;
    emit musicGenerationChanged();
}

QVariantList SpeechServices::stemOptionRows()
{
    QVariantList list;
    for (const speech::StemOption& option : speech::stemOptions())
        list.append(QVariant(QVariantList{option.id, translated(option.label)}));
    return list;
}

// Returns true when at least one clip was queued. Clips whose file is gone or for which no
// operation could be begun are passed over without a message.
bool SpeechServices::extractSelectedStem(const QString& stem)
{
    const std::optional<speech::StemOption> option = speech::stemOption(stem);
    if (!option || !canSeparateSelection())
        return false;
    if (!m_host.speechSignIn() || !m_host.speechSave())
        return false;

    // The job's name stays in source form, so the clip shows it in the language of the moment.
    const SourceText name(QStringLiteral("提取声部 · %1"), {SourceText(option->label)});
    bool queued = false;
    // Runs only within this call, so name and queued can be captured by reference. The start
    // closure runs later and therefore holds its own copy of stem.
    const auto queue = [this, &name, &stem, &queued](const QString& clipId, bool music, const QString& assetId) {
        const Asset* asset = project().asset(assetId);
        if (!asset || platform::regularLocalFile(asset->path).isEmpty())
            return;
        const std::shared_ptr<ClipOperation> op
            = m_host.speechBeginOperation(clipId, music, QStringLiteral("extractStem"), name);
        if (!op)
            return;
        // The closure is stored in the operation itself. A shared pointer in it would form a cycle
        // and the operation would never be freed.
        const std::weak_ptr<ClipOperation> weak = op;
        op->start = [this, weak, stem] {
            if (const std::shared_ptr<ClipOperation> waiting = weak.lock())
                startStemExtraction(waiting, stem);
        };
        queued = true;
    };
    for (int index : m_host.speechSelection().clips) {
        if (speech::separableClip(project(), index))
            queue(project().clips.at(index).id, false, project().clips.at(index).assetId);
    }
    for (int index : m_host.speechSelection().audio) {
        if (speech::separableMusic(project(), index, true))
            queue(project().music.at(index).id, true, project().music.at(index).assetId);
    }
    if (!queued) {
        emit error(QStringLiteral("没有可提取声部的音频"));
        return false;
    }
    // The queue is pumped once, after the whole selection has been added.
    m_host.speechPumpOperations();
    return true;
}

// Runs when the queue reaches the operation, which may have been cancelled while it waited; hence
// the registry check first.
void SpeechServices::startStemExtraction(const std::shared_ptr<ClipOperation>& op, const QString& stem)
{
    if (!m_host.speechOperations().registered(op))
        return;
    const qint64 span = op->outMs - op->inMs;
    // A span of exactly the limit still passes.
    if (span > speech::kStemSourceMaxMs) {
        m_host.speechFinishOperation(op, QStringLiteral("源音频最长为 10 分钟"), false);
        return;
    }
    const QString folder = speech::generatedMusicFolder(op->projectPath);
    if (folder.isEmpty()) {
        m_host.speechFinishOperation(op, QStringLiteral("无法创建声部文件夹"), false);
        return;
    }
    // The operation's token keeps the files of parallel jobs apart. For a token abc they are
    // abc.source.wav (the decoded clip), abc.wav (the stem) and abc.filter (the FFmpeg filter
    // script).
    const QString source = folder + QLatin1Char('/') + op->token + QStringLiteral(".source.wav");
    const QString output = folder + QLatin1Char('/') + op->token + QStringLiteral(".wav");
    const QString script = folder + QLatin1Char('/') + op->token + QStringLiteral(".filter");
    op->outputs << source << output << script;

    // Timing comes from the operation's snapshot rather than the live project, so it matches the
    // inMs, outMs and reversed values kept in the same operation.
    const QJsonObject& timing = op->music ? op->musicSnapshot.timing : op->clipSnapshot.timing;
    const MediaRange range = mediaRange(op->inMs, op->outMs, op->reversed, timing);
    const QString asset = platform::regularLocalFile(op->assetSnapshot.path);
    // The script is written only if the asset file exists, since the test stops at the first
    // failure.
    if (asset.isEmpty()
        || !platform::writeFileAtomically(
            script, speech::stemSourceFilter(range.reversed, range.audioFilter, span).toUtf8())) {
        m_host.speechFinishOperation(op, QStringLiteral("无法读取片段音频"), false);
        return;
    }

    auto* process = new QProcess(this);
    platform::endWithEditor(*process);
    process->setProcessChannelMode(QProcess::SeparateChannels);
    op->process = process;
    op->partialFiles = {source, script};
    m_host.speechUpdateOperation(op, QStringLiteral("准备源音频"), -1);
    connect(process, &QProcess::errorOccurred, this, [this, op, process, script](QProcess::ProcessError error) {
        // FailedToStart is the one error after which QProcess emits no finished signal, so it is
        // handled here. A crash also arrives at the finished handler, and acting on it in both
        // places would finish the operation twice.
        if (error != QProcess::FailedToStart || !m_host.speechOperations().registered(op) || op->process != process)
            return;
        op->process.clear();
        process->deleteLater();
        QFile::remove(script);
        m_host.speechFinishOperation(op, QStringLiteral("无法启动 FFmpeg"), false);
    });
    connect(process, &QProcess::finished, this, [this, op, process, stem, source, output, script] {
        // FFmpeg has ended and no longer needs the script, so it goes whatever the outcome, even
        // if the operation was cancelled.
        QFile::remove(script);
        stemSourceReady(op, process, stem, source, output);
    });
    process->start(ExportJob::executable(),
        speech::stemSourceArguments(range.startMs, range.durationMs, asset, script, source), QIODevice::ReadWrite);
}

void SpeechServices::stemSourceReady(const std::shared_ptr<ClipOperation>& op, QProcess* process, const QString& stem,
    const QString& source, const QString& output)
{
    // Released before the checks, so a process whose operation is gone is freed too. The deletion
    // waits for the event loop, so its exit status can still be read below.
    process->deleteLater();
    if (!m_host.speechOperations().registered(op) || op->process != process)
        return;
    op->process.clear();
    // A missing file has size 0 and fails here as well. A file of exactly 44 bytes is a header
    // without samples; from 45 bytes on it is sent.
    if (process->exitStatus() != QProcess::NormalExit || process->exitCode() != 0
        || QFileInfo(source).size() <= kWavHeaderBytes) {
        m_host.speechFinishOperation(op, QStringLiteral("无法读取片段音频"), false);
        return;
    }
    auto* client = new NarrationClient(this);
    op->narration = client;
    connect(client, &NarrationClient::progress, this, [this, op](const QString& stage, double progress) {
        m_host.speechUpdateOperation(op, speech::musicStage(stage, QStringLiteral("正在准备处理")), progress);
    });
    connect(client, &NarrationClient::failed, this, [this, op](const QString& message) {
        m_host.speechFinishOperation(op, speech::musicFailure(message, QStringLiteral("声部提取失败")), false);
    });
    connect(client, &NarrationClient::completed, this, [this, op, source](const QString& path, qint64 duration) {
        // The decoded clip was only the service's input, so it is removed as soon as the stem
        // exists.
        QFile::remove(source);
        applyExtractedStem(op, path, duration);
    });
    const QVariantMap options{
        {QStringLiteral("mode"), QStringLiteral("extract")}, {QStringLiteral("tracks"), QStringList{stem}}};
    client->startMusic(options, source, {}, output);
}

void SpeechServices::applyExtractedStem(
    const std::shared_ptr<ClipOperation>& op, const QString& path, qint64 durationMs)
{
    if (!m_host.speechOperations().registered(op))
        return;
    // A commit must not land in the middle of another long task. The retry begins again at the
    // registry check, so cancelling the operation also ends the waiting.
    if (m_host.speechBusy()) {
        m_host.speechUpdateOperation(op, QStringLiteral("等待应用"), -1);
        QTimer::singleShot(
            kBusyRetryMs, this, [this, op, path, durationMs] { applyExtractedStem(op, path, durationMs); });
        return;
    }
    const QString notPlaced = QStringLiteral("声部无法加入时间线，已保存在 %1").arg(path);
    std::optional<Project> target = speech::jobTimeline(project(), op->timelineId);
    if (!target || target->assets.size() >= kMaxProjectAssets) {
        // The true keeps the finished stem on disk, since the message names its path.
        m_host.speechFinishOperation(op, notPlaced, true);
        return;
    }
    Project& edited = *target;
    const QJsonValue sourceName = edited.library.value(op->assetId).toObject().value(QStringLiteral("name"));
    // Without a library name the file's name serves, minus its last extension: talk.take1.mp4
    // gives "talk.take1".
    const QString base
        = sourceName.isString() ? sourceName.toString() : QFileInfo(op->assetSnapshot.path).completeBaseName();
    const Asset asset = speech::generatedAsset(path, durationMs);
    edited.assets.append(asset);
    // The stem is named once, as it lands, in the language of that moment: a name the user may
    // keep or change, which a later change of language leaves alone.
    edited.library.insert(
        asset.id, QJsonObject{{QStringLiteral("name"), base + QStringLiteral(" · ") + op->name.shown()}});
    // The stem starts where the clip stood when the operation was made, and is no longer than the
    // range that was read: for a range of 5000 ms, a stem of 5200 ms is cut to 5000 and one of
    // 4800 stays 4800.
    const qint64 start = op->music ? op->musicSnapshot.startMs : op->clipSnapshot.startMs;
    if (!speech::placeOnNewLane(
            edited, speech::generatedClip(asset.id, start, std::min(durationMs, op->outMs - op->inMs)))) {
        m_host.speechFinishOperation(op, notPlaced, true);
        return;
    }
    // Decided before edited is moved from; after that move target must not be used again.
    const bool onCurrent = op->timelineId == project().timelineId;
    Project result = onCurrent ? std::move(edited) : foldClipJobTimeline(project(), edited);
    // This operation is still registered, so its own clip counts as busy. Passing its key exempts
    // that clip, and only other operations can block the result.
    if (!result.valid() || !m_host.speechPreservesBusyClips(result, op->key)) {
        m_host.speechFinishOperation(op, notPlaced, true);
        return;
    }
    m_host.speechCompleteOperation(op, true);
    m_host.speechCommit(std::move(result), {});
    m_host.speechSaveIfChanged();
}

} // namespace tesk
