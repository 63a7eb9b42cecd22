/*
 * Queues vocal or accompaniment separation for the selected clips and puts the sound that comes
 * back, or a converted voice, into the project. startSeparation runs the service client of a
 * registered operation, applySpeechAudio takes the delivered file, mergeSpeechAudio lays it into a
 * copy of the clip's media where that is needed, and applySeparatedResult commits an edited copy
 * of the project. The steps run asynchronously and share the host's operation registry: an
 * operation that has left it is over, so late results are checked against it before they change
 * the project.
 */
#include "editor/Speech/SpeechServices.h"

#include "app/UiLanguage.h"
#include "editor/Canvas/AdjustmentLayers.h"
#include "editor/Operations/ClipJobTimeline.h"
#include "editor/Operations/ClipOperationRegistry.h"
#include "editor/Operations/OperationWorkers.h"
#include "editor/Selection/SelectionModel.h"
#include "editor/Speech/SpeechRules.h"
#include "editor/Timeline/ClipFades.h"
#include "export/ExportJob.h"
#include "model/settings/Speed.h"
#include "platform/LocalFiles.h"
#include "platform/ProcessPriority.h"
#include "services/NarrationClient.h"
#include "services/SeparationClient.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>

namespace tesk {

namespace {

// A result that arrives during another long task is offered again this often.
constexpr int kBusyRetryMs = 100;

const QString kVocals = QStringLiteral("vocals");
const QString kInstrumental = QStringLiteral("instrumental");
const QString kClone = QStringLiteral("clone");
const QString kSeparationSource = QStringLiteral("separationSourceAsset");

// Voice conversions are left out, so neither the pending count nor cancelSeparation touches them.
bool isSeparation(const ClipOperation& op)
{
    return op.kind == kVocals || op.kind == kInstrumental;
}

// The timing document the operation found on its clip.
const QJsonObject& operationTiming(const ClipOperation& op)
{
    // The reference points into the operation, so it is good only as long as the operation lives.
    return op.music ? op.musicSnapshot.timing : op.clipSnapshot.timing;
}

// The asset whose sound a separation of a separated clip starts again from.
QString separationSource(const ClipOperation& op)
{
    // A clip on asset A whose vocals went into a new asset B keeps A under this key. Asking for
    // the instrumental later reads A again; starting from B would search for accompaniment in a
    // file that holds only the vocals. Music clips carry no such note and start from their own
    // asset.
    const QString named = op.music ? QString() : op.clipSnapshot.audioSettings.value(kSeparationSource).toString();
    return named.isEmpty() ? op.assetId : named;
}

// The clip as the operation found it: its id, media and range; start and lane may have moved.
template <typename AnyClip> bool sameClip(const AnyClip& clip, const ClipOperation& op)
{
    // These fields decide what sound the job was given. A clip trimmed or given other media
    // meanwhile no longer matches, and the result is not put into it.
    return clip.id == op.clipId && clip.assetId == op.assetId && clip.inMs == op.inMs && clip.outMs == op.outMs
        && clip.reversed == op.reversed;
}

bool clipUnchanged(const Project& project, const ClipOperation& op)
{
    if (op.music)
        return std::any_of(
            project.music.cbegin(), project.music.cend(), [&op](const MusicClip& clip) { return sameClip(clip, op); });
    return std::any_of(
        project.clips.cbegin(), project.clips.cend(), [&op](const Clip& clip) { return sameClip(clip, op); });
}

// Points the clips the operation worked on at the new asset; answers how many changed.
int swapResult(Project& project, const ClipOperation& op, const QString& assetId, bool videoMerged, bool fullLength)
{
    // Tracks are only looked up here, so they are read through a const view while the loops change
    // the clips.
    const Project& lanes = project;
    const QString sourceAsset = separationSource(op);
    int changed = 0;
    if (!op.music) {
        // A bare sound file must not take the place of a clip's picture. The 0 makes the caller
        // drop the result.
        if (!videoMerged)
            return 0;
        for (Clip& clip : project.clips) {
            // Clips on a locked lane stay as they are. If no other clip matches, the count stays 0
            // and nothing is committed.
            if (!sameClip(clip, op) || lanes.track(false, clip.lane).locked)
                continue;
            clip.assetId = assetId;
            // Timing with a live speed names its source asset itself, so that name has to move
            // together with the clip's.
            if (liveSpeed(clip.timing))
                clip.timing.insert(QStringLiteral("sourceAsset"), assetId);
            if (op.kind == kClone) {
                // A converted voice is no stem. If the source note stayed, a later separation
                // would go back to the sound from before the conversion.
                clip.audioSettings.remove(QStringLiteral("separationStem"));
                clip.audioSettings.remove(QStringLiteral("separationEnabled"));
                clip.audioSettings.remove(kSeparationSource);
            } else {
                // Notes the asset the separation started from, not the one just replaced, so
                // repeated separations keep leading back to the same sound.
                clip.audioSettings.insert(kSeparationSource, sourceAsset);
                clip.audioSettings.insert(QStringLiteral("separationEnabled"), true);
                clip.audioSettings.insert(QStringLiteral("separationStem"), op.kind);
            }
            ++changed;
        }
        return changed;
    }
    for (MusicClip& clip : project.music) {
        if (!sameClip(clip, op) || lanes.track(true, clip.lane).locked)
            continue;
        clip.assetId = assetId;
        // A merged file runs as long as the whole asset, so in and out points and direction still
        // fit and only the asset name changes.
        if (fullLength) {
            if (liveSpeed(clip.timing))
                clip.timing.insert(QStringLiteral("sourceAsset"), assetId);
        } else {
            // The stem holds exactly what the clip played, forwards.
            clip.reversed = false;
            // The range restarts at the stem's beginning: a source range of 2000 to 5000 ms
            // becomes 0 to 3000. The fades are clamped afterwards because they depend on the new
            // length.
            clip.inMs = 0;
            clip.outMs = op.sourceOut - op.sourceIn;
            clampClipFades(clip);
        }
        ++changed;
    }
    return changed;
}

// A converted voice remembers which catalogue voice made it and what the clip played before.
void noteVoiceConversion(Project& project, const ClipOperation& op, const QString& assetId)
{
    // Qt's JSON values are copies, so the changed member has to be written back into the
    // resources, and those into the library.
    QJsonObject resources = project.library.value(QStringLiteral("audioResources")).toObject();
    QJsonObject member = resources.value(op.clipId).toObject();
    // Without a catalogue voice, entries of an earlier conversion are removed so they don't
    // describe the new sound.
    if (op.voiceId.isEmpty()) {
        member.remove(QStringLiteral("voice"));
        member.remove(QStringLiteral("voiceResult"));
        member.remove(QStringLiteral("voiceBase"));
    } else {
        member.insert(QStringLiteral("voice"), op.voiceId);
        member.insert(QStringLiteral("voiceResult"), assetId);
        member.insert(QStringLiteral("voiceBase"), op.voiceBase);
    }
    resources.insert(op.clipId, member);
    project.library.insert(QStringLiteral("audioResources"), resources);
    for (MusicClip& clip : project.music) {
        // Matches by id alone: swapResult has already given the clip its new asset, so sameClip
        // would no longer find it.
        if (clip.id == op.clipId)
            clip.audioSettings.insert(QStringLiteral("voice"), QStringLiteral("none"));
    }
    for (Clip& clip : project.clips) {
        if (clip.id == op.clipId)
            clip.audioSettings.insert(QStringLiteral("voice"), QStringLiteral("none"));
    }
}

} // namespace

SpeechServices::SpeechServices(SpeechHost& host, QObject* parent)
    : QObject(parent)
    , m_host(host)
{
    // The music generation's stage is kept in source form; a change of language announces it
    // again only when it reads differently.
    if (UiLanguage* language = UiLanguage::instance()) {
        connect(language, &UiLanguage::languageChanged, this, [this, language] {
            if (m_state.music && m_state.musicShown && language->readsDifferently(m_state.musicStage))
                emit musicGenerationChanged();
        });
    }
}

bool SpeechServices::separationActive() const
{
    // Waiting operations count as well as running ones, since the registry holds both.
    return std::any_of(m_host.speechOperations().begin(), m_host.speechOperations().end(),
        [](const std::shared_ptr<ClipOperation>& op) { return isSeparation(*op); });
}

bool SpeechServices::canSeparateSelection() const
{
    if (!m_host.speechEditing() || m_host.speechBusy() || m_host.speechRecording())
        return false;
    // One eligible clip that no other operation holds is enough; the rest of the selection may be
    // unsuitable.
    for (int index : m_host.speechSelection().clips) {
        if (speech::separableClip(project(), index) && !m_host.speechClipBusy(project().clips.at(index).id))
            return true;
    }
    for (int index : m_host.speechSelection().audio) {
        if (speech::separableMusic(project(), index, false) && !m_host.speechClipBusy(project().music.at(index).id))
            return true;
    }
    return false;
}

bool SpeechServices::separateSelectedAudio(const QString& stem)
{
    // The sign-in comes first, so it may be asked for even when the selection then offers nothing
    // to separate.
    if (!m_host.speechSignIn() || !canSeparateSelection())
        return false;
    // The stem is checked before saving, so an unknown name causes no write.
    if ((stem != kVocals && stem != kInstrumental) || !m_host.speechSave())
        return false;

    // All targets are gathered before the first operation begins, so the limit below is tested for
    // the whole batch and a refusal leaves nothing half queued.
    QList<QPair<QString, bool>> targets;
    for (int index : m_host.speechSelection().clips) {
        if (speech::separableClip(project(), index) && !m_host.speechClipBusy(project().clips.at(index).id))
            targets.append({project().clips.at(index).id, false});
    }
    for (int index : m_host.speechSelection().audio) {
        if (speech::separableMusic(project(), index, true) && !m_host.speechClipBusy(project().music.at(index).id))
            targets.append({project().music.at(index).id, true});
    }
    // Every separation waiting or running brings one asset more.
    const qsizetype pending = std::count_if(m_host.speechOperations().begin(), m_host.speechOperations().end(),
        [](const std::shared_ptr<ClipOperation>& op) { return isSeparation(*op); });
    // A replaced asset stays in the project, so each result takes one more place. With 10 assets,
    // 2 separations pending and 3 targets, 15 is held against the limit.
    if (project().assets.size() + pending + targets.size() > kMaxProjectAssets) {
        emit error(QStringLiteral("工程素材数量已达上限，请先移除未使用素材再分离。"));
        return false;
    }
    const QString name = stem == kVocals ? QStringLiteral("分离人声") : QStringLiteral("分离伴奏");
    bool queued = false;
    // A clip whose operation can't begin doesn't stop the others; the answer is true when at least
    // one was queued.
    for (const auto& [clipId, music] : std::as_const(targets)) {
        if (m_host.speechBeginOperation(clipId, music, stem, name))
            queued = true;
    }
    m_host.speechPumpOperations();
    emit taskChanged();
    return queued;
}

void SpeechServices::startSeparation(const std::shared_ptr<ClipOperation>& op)
{
    // An operation that already has a client is left alone, so a repeated call can't start the
    // same separation twice.
    if (!op || !m_host.speechOperations().registered(op) || op->separation)
        return;
    auto* client = new SeparationClient(this);
    op->separation = client;
    // The handlers hold the operation by shared pointer, so it stays alive after leaving the
    // registry. That is why membership is tested here and not the pointer. They are connected
    // before the start so that no early report is lost.
    connect(client, &SeparationClient::changed, this, [this, op, client] {
        if (m_host.speechOperations().registered(op))
            m_host.speechUpdateOperation(op, op->stage, client->progress());
    });
    connect(client, &SeparationClient::message, this,
        [this, op](const QString& text) { m_host.speechUpdateOperation(op, text, op->progress); });
    connect(client, &SeparationClient::failed, this,
        [this, op](const QString& text) { m_host.speechFinishOperation(op, text, false); });
    // The 0 stands for no generated length: only a converted voice may differ in length from its
    // segment.
    connect(
        client, &SeparationClient::completed, this, [this, op](const QString& path) { applySpeechAudio(op, path, 0); });

    const QString media = clipJobMediaFolder(op->projectPath);
    if (media.isEmpty()) {
        m_host.speechFinishOperation(op, QStringLiteral("无法创建音频临时目录。"), false);
        return;
    }
    // The fresh id keeps results of several separations in the same folder apart.
    const QString output = media + QLatin1Char('/') + newId() + QLatin1Char('_') + op->kind + QStringLiteral(".wav");
    // When the noted source is no longer in the open project, the asset as the operation found it
    // is used instead.
    const Asset* named = op->music ? nullptr : project().asset(separationSource(*op));
    const QString source = platform::regularLocalFile(named ? named->path : op->assetSnapshot.path);
    if (source.isEmpty()) {
        m_host.speechFinishOperation(op, QStringLiteral("素材文件不存在"), false);
        return;
    }
    // The client takes a start and a length, not an end: a range of 2000 to 5000 goes out as 2000
    // and 3000.
    client->start(source, op->sourceIn, op->sourceOut - op->sourceIn, op->sourceReversed, op->kind, output);
}

// Chooses between three ways: apply the file as it is, only report where it lies, or merge it
// first. An operation cancelled during the download is dropped at once.
void SpeechServices::applySpeechAudio(const std::shared_ptr<ClipOperation>& op, const QString& path, qint64 generatedMs)
{
    if (!m_host.speechOperations().registered(op))
        return;
    // Noted before the ways part, so the operation knows of the file whichever is taken.
    op->outputs.append(path);
    // The stem of a plain music clip covers exactly what the clip plays.
    if (op->kind != kClone && op->music && !liveSpeed(operationTiming(*op))) {
        applySeparatedResult(op, path, false, false);
        return;
    }
    // With no project being edited there is nothing to put the result into, so the file is kept
    // and its path reported.
    if (!m_host.speechEditing()) {
        m_host.speechFinishOperation(op, SourceText::filled(QStringLiteral("分离结果已保存至：%1"), {path}), true);
        return;
    }
    // The open project can only vouch for clips of its own timeline; for another one the
    // comparison waits until swapResult. A clip already changed spares the merge, and
    // applySeparatedResult then ends the operation.
    if (op->timelineId == project().timelineId && !clipUnchanged(project(), *op)) {
        applySeparatedResult(op, path, false, false);
        return;
    }
    mergeSpeechAudio(op, path, generatedMs);
}

void SpeechServices::mergeSpeechAudio(const std::shared_ptr<ClipOperation>& op, const QString& path, qint64 generatedMs)
{
    const qint64 segment = op->sourceOut - op->sourceIn;
    speech::MergeJob job;
    // A converted voice has to fill the segment exactly or it would drift from the picture. Speech
    // of 4000 ms for a 5000 ms segment must run at 0.8 of its pace. Where no tempo filter can do
    // this, the operation ends.
    if (op->kind == kClone && generatedMs != segment) {
        const std::optional<QString> chain = speech::tempoChain(generatedMs, segment);
        if (!chain || op->sourceIn >= op->sourceOut) {
            m_host.speechFinishOperation(op, QStringLiteral("生成的语音时长无效"), false);
            return;
        }
        job.stemPrefix = *chain;
    }
    // The service was given the sound in playing order. The clip stays reversed after a merge, so
    // the stem is turned back into the asset's own direction, or it would be heard backwards.
    if (op->sourceReversed)
        job.stemPrefix += QStringLiteral("areverse,");

    // All names derive from the stem's: x_vocals.wav in an mp4 container gives
    // x_vocals_partial.mp4 while writing and x_vocals_video.mp4 when done.
    const QString container = speech::mergeContainer(op->assetSnapshot.path, op->music);
    const QFileInfo stem(path);
    const QString base = stem.absolutePath() + QLatin1Char('/') + stem.completeBaseName();
    const QString merged = base + (op->music ? QStringLiteral("_source.") : QStringLiteral("_video.")) + container;
    job.assetPath = platform::regularLocalFile(op->assetSnapshot.path);
    job.stemPath = platform::regularLocalFile(path);
    job.partialPath = base + QStringLiteral("_partial.") + container;
    job.assetMs = op->assetSnapshot.durationMs;
    job.sourceIn = op->sourceIn;
    job.sourceOut = op->sourceOut;
    job.codec = speech::mergeCodec(container, op->music);
    job.video = !op->music;
    if (job.assetPath.isEmpty() || job.stemPath.isEmpty()) {
        m_host.speechFinishOperation(
            op, SourceText(QStringLiteral("替换音轨失败：%1"), {SourceText(QStringLiteral("素材文件不存在"))}), false);
        return;
    }

    auto* process = new QProcess(this);
    platform::endWithEditor(*process);
    process->setProcessChannelMode(QProcess::SeparateChannels);
    // This link tells the handlers below whether the process still belongs to the operation.
    op->process = process;
    op->partialFiles = {job.partialPath, path};
    // Unparsed text left from an earlier process would mix with this one's progress.
    op->pendingOutput.clear();
    const auto ours
        = [this, op, process] { return m_host.speechOperations().registered(op) && op->process == process; };
    const std::shared_ptr<QByteArray> errors = keepErrorTail(process, this);
    connect(process, &QProcess::readyReadStandardOutput, this, [this, op, ours, process, job] {
        // Read even when the operation is over, so that output doesn't pile up in the process
        // object.
        const QByteArray chunk = process->readAllStandardOutput();
        if (!ours())
            return;
        // A chunk can end in the middle of a line, so text is gathered on the operation and the
        // parser works on the gathered buffer.
        op->pendingOutput.append(chunk);
        if (const std::optional<double> progress = speech::takeMergeProgress(&op->pendingOutput, job.assetMs))
            m_host.speechUpdateOperation(op, QStringLiteral("替换音轨"), *progress);
    });
    connect(process, &QProcess::errorOccurred, this, [this, op, ours, process, job](QProcess::ProcessError error) {
        // Qt emits no finished() for a process that failed to start. Other errors, such as a
        // crash, are followed by finished() and handled there.
        if (error != QProcess::FailedToStart || !ours())
            return;
        op->process.clear();
        process->deleteLater();
        QFile::remove(job.partialPath);
        emit clipOperationsChanged();
        m_host.speechFinishOperation(op, QStringLiteral("无法启动音轨替换程序。"), false);
    });
    connect(process, &QProcess::finished, this,
        [this, op, ours, process, job, merged, path, errors](int code, QProcess::ExitStatus status) {
            if (!ours()) {
                process->deleteLater();
                return;
            }
            // The link is cut before the operation goes on, and the process is deleted later
            // because its own signal is still being delivered.
            op->process.clear();
            process->deleteLater();
            emit clipOperationsChanged();
            // The final name is given only after a clean exit, so a file under it is never half
            // written.
            if (code == 0 && status == QProcess::NormalExit && QFile::rename(job.partialPath, merged)) {
                op->outputs.append(merged);
                applySeparatedResult(op, merged, job.video, true);
                // The stem can go even if applying was put off by a busy editor, since later tries
                // read only the merged file.
                QFile::remove(path);
                return;
            }
            QFile::remove(job.partialPath);
            // Error text still unread is added first, so the message shows the real end of the
            // output.
            errors->append(process->readAllStandardError());
            m_host.speechFinishOperation(
                op, SourceText(QStringLiteral("替换音轨失败：%1"), {errorTail(*errors, code)}), false);
        });
    m_host.speechUpdateOperation(op, QStringLiteral("替换音轨"), 0);
    process->start(ExportJob::executable(), speech::mergeArguments(job), QIODevice::ReadWrite);
}

// Edits a copy throughout, so each early return leaves the open project untouched.
void SpeechServices::applySeparatedResult(
    const std::shared_ptr<ClipOperation>& op, const QString& path, bool videoMerged, bool fullLength)
{
    if (!m_host.speechOperations().registered(op) || !m_host.speechEditing())
        return;
    // The state is checked anew at each try, so cancelling also ends the waiting. The timer is
    // bound to this object and dies with it.
    if (m_host.speechBusy()) {
        m_host.speechUpdateOperation(op, QStringLiteral("等待应用"), -1);
        QTimer::singleShot(kBusyRetryMs, this,
            [this, op, path, videoMerged, fullLength] { applySeparatedResult(op, path, videoMerged, fullLength); });
        return;
    }
    std::optional<Project> target = speech::jobTimeline(project(), op->timelineId);
    if (!target) {
        m_host.speechFinishOperation(
            op, SourceText::filled(QStringLiteral("原时间线已不存在，结果保存在：%1"), {path}), true);
        return;
    }
    Project& edited = *target;
    const QString assetId = newId();
    const Asset* old = edited.asset(op->assetId);
    Asset asset;
    // A merged file is the old asset with other sound, so it takes over all its properties. A bare
    // stem, or a result whose asset is gone, is described afresh as sound as long as the source
    // range.
    if ((videoMerged || fullLength) && old) {
        asset = *old;
    } else {
        asset.durationMs = op->sourceOut - op->sourceIn;
        asset.hasAudio = true;
        asset.audioOnly = true;
        asset.frameRate = edited.canvasFrameRate;
    }
    // Must follow the copy above, or two assets would share one id.
    asset.id = assetId;
    asset.path = path;
    asset.internalGenerated = false;
    const QJsonObject entry = speech::resultLibraryEntry(
        edited.library.value(op->assetId).toObject(), old, separationSource(*op), op->kind);
    // Appending can move the list's elements, so `old` must not be used from here on.
    edited.assets.append(asset);
    edited.library.insert(assetId, entry);

    // Giving up here also discards the asset and library entry just added, as they exist only in
    // the copy.
    if (swapResult(edited, *op, assetId, videoMerged, fullLength) == 0) {
        m_host.speechFinishOperation(op, QStringLiteral("素材已变化，换声或分离结果未应用"), false);
        return;
    }
    if (op->kind == kClone)
        noteVoiceConversion(edited, *op, assetId);

    const bool onCurrent = op->timelineId == project().timelineId;
    // `edited` may be moved from here, so only `result` is used below. A background timeline is
    // folded into the project as it is now, leaving the open one in place.
    Project result = onCurrent ? std::move(edited) : foldClipJobTimeline(project(), edited);
    if (!result.valid()) {
        m_host.speechFinishOperation(op,
            SourceText::filled(result.assets.size() <= kMaxProjectAssets
                    ? QStringLiteral("分离结果的片段参数校验失败，结果保存在：%1")
                    : QStringLiteral("工程素材数量已达上限，结果保存在：%1"),
                {path}),
            true);
        return;
    }
    // The operation's own key is exempt, since its clip has just been changed on purpose.
    if (!m_host.speechPreservesBusyClips(result, op->key)) {
        m_host.speechFinishOperation(op, QStringLiteral("其他素材正在处理中，请稍后重试。"), false);
        return;
    }
    // The operation is completed whether or not the commit is then accepted; a refusal only holds
    // back the signal below.
    m_host.speechCompleteOperation(op, true);
    // A result for a timeline in the background lets playback go on.
    const EditCommit how
        = onCurrent ? EditCommit() : EditCommit().keepPlaying().refreshing(EditCommit::Refresh::Nothing);
    if (m_host.speechCommit(std::move(result), how) && onCurrent)
        emit audioSettingsChanged();
}

void SpeechServices::cancelSeparation()
{
    // Finishing an operation may take it out of the registry, so the loop runs over a separate
    // list.
    const QList<std::shared_ptr<ClipOperation>> all = m_host.speechOperations().values();
    for (const std::shared_ptr<ClipOperation>& op : all) {
        if (isSeparation(*op))
            m_host.speechFinishOperation(op, {}, false);
    }
}

} // namespace tesk
