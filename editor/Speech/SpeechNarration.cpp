/*
 * Reads text clips aloud and converts a clip to the voice of a reference recording.
 * submitNarration queues an operation for each selected text that can be read, startNarration
 * sends it to the service and placeNarration puts the returned file on an audio lane. cloneVoice
 * first decodes the reference in a process of its own; referenceDecoded then checks that the
 * project, timeline and selection still match, and passes the sound to submitNarration for texts
 * or to startCloneSpeech for a clip. m_state.readingReference admits one decoding at a time, and
 * an operation that has left the registry is ignored by the later steps.
 */
#include "editor/Speech/SpeechServices.h"

#include "app/UiLanguage.h"
#include "editor/Operations/ClipJobTimeline.h"
#include "editor/Operations/ClipOperationRegistry.h"
#include "editor/Selection/SelectionModel.h"
#include "editor/Speech/SpeechRules.h"
#include "export/ExportJob.h"
#include "model/settings/GraphicStyle.h"
#include "platform/LocalFiles.h"
#include "platform/PathIdentity.h"
#include "platform/ProcessPriority.h"
#include "services/NarrationClient.h"
#include "services/SeparationClient.h"

#include <QJsonArray>
#include <QTimer>

namespace tesk {

namespace {

// A reference recording that takes longer to decode than this is given up.
constexpr int kReferenceDecodeMs = 30000;
// A conversion reports at most this much progress while the service still works; the merge follows.
constexpr double kConversionShare = 0.9;

// The conversion mode that goes with the user's own reference; startCloneSpeech refuses it without
// decoded sound.
const QString kPersonalMode = QStringLiteral("vc-personal");

// The object of `timeline`'s text clip `id`, as a snapshot of the timeline holds it.
QJsonObject textObject(const QJsonObject& timeline, const QString& id)
{
    for (const QJsonValue& value : timeline.value(QStringLiteral("texts")).toArray()) {
        const QJsonObject object = value.toObject();
        if (object.value(QStringLiteral("id")).toString() == id)
            return object;
    }
    return {};
}

} // namespace

// Returns true when at least one text was queued. Graphics, texts on locked lanes and busy texts
// are skipped without a message: of four selected texts, one a graphic and one busy, two are
// queued. An empty referencePcm selects the catalogue voice path; referenceDecoded calls with the
// decoded recording instead.
bool SpeechServices::submitNarration(const QString& voiceId, const QString& language, const QByteArray& referencePcm)
{
    if (!m_host.speechEditing() || m_host.speechBusy() || m_host.speechSelection().texts.isEmpty())
        return false;
    if (!m_host.speechSignIn() || !m_host.speechSave())
        return false;

    const QJsonObject voice = m_host.speechVoice(voiceId);
    // A cloned voice speaks every language; a catalogue voice must be downloaded and list it.
    if (referencePcm.isEmpty()) {
        if (voice.value(QStringLiteral("kind")).toString() != QLatin1String("voice")
            || !m_host.speechVoiceReady(voiceId)) {
            emit error(QStringLiteral("请先下载所选音色"));
            return false;
        }
        const QJsonArray languages
            = voice.value(QStringLiteral("metadata")).toObject().value(QStringLiteral("languages")).toArray();
        // The match is exact, so a voice that lists only "en-US" does not accept "en".
        if (!languages.contains(QJsonValue(language))) {
            emit error(QStringLiteral("此音色不支持所选语种"));
            return false;
        }
    }
    const QString media = clipJobMediaFolder(m_host.speechProjectPath());
    if (media.isEmpty())
        return false;

    // Captured once before the loop, so the texts of one request are recorded from the same state
    // of the timeline.
    const QJsonObject timeline = project().captureTimeline();
    bool queued = false;
    for (const TextClip& clip : std::as_const(project().texts)) {
        if (!m_host.speechSelection().texts.contains(clip.id) || isGraphic(clip) || project().textLaneLocked(clip.lane)
            || m_host.speechClipBusy(clip.id))
            continue;
        // Filled in by hand, because speechBeginOperation serves only clips and music clips. The
        // key joins timeline and clip id, which lets the registry find the text as busy.
        auto op = std::make_shared<ClipOperation>();
        op->key = ClipOperationRegistry::keyOf(project().timelineId, clip.id);
        op->clipId = clip.id;
        op->textClip = true;
        op->kind = QStringLiteral("tts");
        op->name = QStringLiteral("文字朗读");
        op->token = newId();
        op->stage = QStringLiteral("等待处理");
        op->timelineId = project().timelineId;
        op->projectPath = m_host.speechProjectPath();
        op->textSnapshot = clip;
        op->clipJson = textObject(timeline, clip.id);
        op->voiceId = voiceId;

        NarrationRequest request;
        request.text = clip.text;
        request.voiceId = voiceId;
        // Goes through QVariant because toString() on a JSON number gives an empty string; this
        // way the versions 3 and "3" both become "3".
        request.voiceVersion = voice.value(QStringLiteral("version")).toVariant().toString();
        request.language = language;
        // A fresh id per request, so reading the same text again does not overwrite the earlier
        // file.
        request.path = media + QLatin1Char('/') + newId() + QStringLiteral("_narration.wav");
        request.referencePcm = referencePcm;
        op->outputs = {request.path};
        // Weak, because the operation owns this closure and a shared pointer would keep it alive
        // for good. The request is copied, since the closure runs after this call has returned.
        const std::weak_ptr<ClipOperation> weak = op;
        op->start = [this, weak, request] {
            if (const std::shared_ptr<ClipOperation> waiting = weak.lock())
                startNarration(waiting, request);
        };
        m_host.speechOperations().add(op);
        queued = true;
    }
    m_host.speechPumpOperations();
    // The operations went straight into the registry, so the views that show busy clips, the
    // selection and undo are told here.
    emit clipOperationsChanged();
    emit selectionChanged();
    emit historyChanged();
    return queued;
}

void SpeechServices::startNarration(const std::shared_ptr<ClipOperation>& op, const NarrationRequest& request)
{
    // The second test keeps an operation to one client, should it be started twice.
    if (!m_host.speechOperations().registered(op) || op->narration)
        return;
    auto* client = new NarrationClient(this);
    op->narration = client;
    connect(client, &NarrationClient::progress, this,
        [this, op](const QString& stage, double progress) { m_host.speechUpdateOperation(op, stage, progress); });
    connect(client, &NarrationClient::failed, this,
        [this, op](const QString& message) { m_host.speechFinishOperation(op, message, false); });
    connect(client, &NarrationClient::completed, this,
        [this, op](const QString& path, qint64 durationMs) { placeNarration(op, path, durationMs); });
    client->start(
        request.text, request.voiceId, request.voiceVersion, request.language, request.path, request.referencePcm);
}

// Works on a copy of the project and commits only once the whole result has passed its checks, so
// an early ending leaves the project as it was.
void SpeechServices::placeNarration(const std::shared_ptr<ClipOperation>& op, const QString& path, qint64 durationMs)
{
    if (!m_host.speechOperations().registered(op))
        return;
    // Every ending here keeps the file and names it.
    const auto keep = [this, op, path](const char* pattern) {
        m_host.speechFinishOperation(op, SourceText::filled(QString::fromUtf8(pattern), {path}), true);
    };
    // The project may have been closed or another one opened while the service worked. The open
    // timeline, by contrast, may differ, which is handled below.
    if (!m_host.speechEditing() || !platform::samePath(m_host.speechProjectPath(), op->projectPath)) {
        keep("朗读已保存在 %1，请切回来源时间线后导入");
        return;
    }
    std::optional<Project> target = speech::jobTimeline(project(), op->timelineId);
    if (!target) {
        keep("朗读已保存在 %1");
        return;
    }
    Project& edited = *target;
    edited.makeExplicit();
    const TextClip& text = op->textSnapshot;
    // Compares the whole text clip with the snapshot, not just the id. A text that was reworded or
    // moved in the meantime no longer matches, and its outdated narration is not placed.
    if (!edited.texts.contains(text)) {
        keep("来源文字已变化；朗读保存在 %1");
        return;
    }

    const Asset asset = speech::generatedAsset(path, durationMs);
    edited.assets.append(asset);
    edited.library.insert(asset.id,
        QJsonObject{
            {QStringLiteral("name"), speech::narrationName(text.text)}, {QStringLiteral("voiceId"), op->voiceId}});

    // Gives an existing lane with room for the narration, or the lane count itself when a new lane
    // is to be added. With three lanes, 0 to 2 are existing ones and 3 asks for a new one; no
    // value means that no lane can take it.
    const std::optional<int> lane = speech::narrationLane(edited, text.startMs, durationMs);
    if (!lane) {
        keep("音频轨道已满；朗读保存在 %1");
        return;
    }
    MusicClip clip = speech::generatedClip(asset.id, text.startMs, durationMs);
    // A new lane is created only now, when it is certain to be used.
    clip.lane = *lane == edited.audioLaneCount ? speech::addAudioLane(edited) : *lane;
    edited.music.append(clip);
    if (!edited.valid()) {
        keep("无法加入朗读；音频保存在 %1");
        return;
    }
    const bool onCurrent = op->timelineId == project().timelineId;
    Project result = onCurrent ? std::move(edited) : foldClipJobTimeline(project(), edited);
    // Checked again after folding, because the joined project is a different one from the timeline
    // tested above. The key exempts the text being narrated, which is still busy.
    if (!result.valid() || !m_host.speechPreservesBusyClips(result, op->key)) {
        keep("朗读已保存在 %1");
        return;
    }
    m_host.speechCompleteOperation(op, true);
    m_host.speechCommit(std::move(result), {});
}

// With audio set, converts the one selected clip; otherwise reads the selected texts in the cloned
// voice. True means only that decoding has begun: later failures arrive through error or the
// operation's message.
bool SpeechServices::cloneVoice(const QUrl& file, const QString& language, bool audio, bool consent)
{
    // A URL that is not a local file gives an empty path and is refused like a missing file.
    const QString reference = file.isLocalFile() ? platform::regularLocalFile(file.toLocalFile()) : QString();
    if (!consent || reference.isEmpty()) {
        emit error(QStringLiteral("请选择参考音频并确认声音使用授权"));
        return false;
    }
    if (!m_host.speechEditing() || m_host.speechBusy())
        return false;
    if (!m_host.speechSignIn() || !m_host.speechSave())
        return false;
    if (m_state.readingReference) {
        emit error(QStringLiteral("正在读取参考音频"));
        return false;
    }

    // Records what the request was made for, because the user can go on editing while the
    // reference is decoded.
    ReferenceContext context;
    context.textIds = m_host.speechSelection().texts;
    context.language = language;
    context.projectPath = m_host.speechProjectPath();
    context.timelineId = project().timelineId;
    if (audio) {
        // Exactly one item in total: one video clip plus one audio clip makes two and is refused.
        if (!canSeparateSelection()
            || m_host.speechSelection().clips.size() + m_host.speechSelection().audio.size() != 1) {
            emit error(QStringLiteral("请单独选择一个包含人声的音频或视频片段"));
            return false;
        }
        // Tells which list targetId belongs to. The id is kept rather than the index, which an
        // edit can shift.
        context.targetMusic = !m_host.speechSelection().audio.isEmpty();
        context.targetId = context.targetMusic ? project().music.at(m_host.speechSelection().audio.first()).id
                                               : project().clips.at(m_host.speechSelection().clips.first()).id;
    } else if (context.textIds.isEmpty()) {
        return false;
    }

    auto* process = new QProcess(this);
    platform::endWithEditor(*process);
    process->setProcessChannelMode(QProcess::SeparateChannels);
    // Set before the start and cleared on either way out: in the handler for a failed start or in
    // referenceDecoded.
    m_state.readingReference = true;
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        // Other errors are followed by finished, which does the clean-up; handling them here too
        // would report the failure twice.
        if (error != QProcess::FailedToStart)
            return;
        m_state.readingReference = false;
        process->deleteLater();
        // The lambda's parameter hides the signal of the same name, hence this->.
        emit this->error(QStringLiteral("无法启动音频解码器"));
    });
    connect(process, &QProcess::finished, this, [this, process, context] { referenceDecoded(process, context); });
    // A decoder that hangs is ended, which fails the decoding.
    QTimer::singleShot(kReferenceDecodeMs, process, [process] {
        // The timer is bound to the process and lapses if that is deleted first. A killed process
        // ends with an abnormal exit status, which referenceDecoded rejects.
        if (process->state() != QProcess::NotRunning)
            process->kill();
    });
    process->start(ExportJob::executable(), speech::referenceArguments(reference), QIODevice::ReadWrite);
    return true;
}

void SpeechServices::referenceDecoded(QProcess* process, const ReferenceContext& context)
{
    // Cleared before any return, or an early exit would block later references for good.
    m_state.readingReference = false;
    process->deleteLater();
    // With the project or timeline changed or the user signed out, the request has lost its
    // purpose and ends without a message.
    if (!m_host.speechEditing() || !platform::samePath(m_host.speechProjectPath(), context.projectPath)
        || project().timelineId != context.timelineId || !m_host.speechSignedIn())
        return;
    const QByteArray pcm = process->readAllStandardOutput();
    // The sound comes raw on standard output, so its length is judged by byte count; both limits
    // themselves are accepted.
    if (process->exitStatus() != QProcess::NormalExit || process->exitCode() != 0
        || pcm.size() < speech::kReferenceMinBytes || pcm.size() > speech::kReferenceMaxBytes) {
        emit error(QStringLiteral("无法读取参考音频，请使用至少 3 秒的清晰人声"));
        return;
    }
    // cloneVoice leaves targetId empty only for texts, so this separates the two uses.
    if (context.targetId.isEmpty()) {
        if (m_host.speechSelection().texts != context.textIds) {
            emit error(QStringLiteral("选择已变化，请重新开始朗读"));
            return;
        }
        submitNarration(QStringLiteral("personal"), context.language, pcm);
        return;
    }
    const QList<int>& clips = m_host.speechSelection().clips;
    const QList<int>& audio = m_host.speechSelection().audio;
    bool same = canSeparateSelection() && !m_host.speechClipBusy(context.targetId) && clips.size() + audio.size() == 1;
    // A count of one does not say which kind is selected. If the target was an audio clip and one
    // video clip is selected now, audio is empty and the answer is false; the isEmpty test also
    // guards first().
    if (same && context.targetMusic)
        same = !audio.isEmpty() && project().music.at(audio.first()).id == context.targetId;
    else if (same)
        same = !clips.isEmpty() && project().clips.at(clips.first()).id == context.targetId;
    if (!same) {
        emit error(QStringLiteral("选择已变化，请重新换音色"));
        return;
    }
    // No operation comes back if it cannot be begun, and then nothing starts. The conversion
    // starts directly instead of waiting for the queue.
    if (const std::shared_ptr<ClipOperation> op = m_host.speechBeginOperation(
            context.targetId, context.targetMusic, QStringLiteral("clone"), QStringLiteral("克隆音色")))
        startCloneSpeech(op, kPersonalMode, pcm);
}

void SpeechServices::startCloneSpeech(
    const std::shared_ptr<ClipOperation>& op, const QString& mode, const QByteArray& pcm)
{
    if (!m_host.speechOperations().registered(op) || op->separation)
        return;
    // The service is told the user consented only when the user's own decoded reference goes with it.
    if (mode == kPersonalMode && pcm.isEmpty()) {
        m_host.speechFinishOperation(op, QStringLiteral("请选择参考音频并确认声音使用授权"), false);
        return;
    }
    const QString stage = QStringLiteral("转换音色");
    auto* client = new SeparationClient(this);
    op->separation = client;
    // The reference is handed over before start, which sends the source and mode.
    client->setReference(pcm);
    m_host.speechUpdateOperation(op, stage, 0);
    connect(client, &SeparationClient::failed, this,
        [this, op](const QString& text) { m_host.speechFinishOperation(op, text, false); });
    connect(client, &SeparationClient::changed, this, [this, op, client, stage] {
        const double progress = client->progress();
        // Leaves the last tenth for the merge: a client progress of 0.5 shows as 0.45 and 1.0 as
        // 0.9. Negative values are passed on as -1, unscaled.
        m_host.speechUpdateOperation(op, stage, progress < 0 ? -1.0 : kConversionShare * progress);
    });
    connect(client, &SeparationClient::completed, this,
        [this, op](const QString& path) { applySpeechAudio(op, path, op->sourceOut - op->sourceIn); });

    const QString media = clipJobMediaFolder(op->projectPath);
    // An operation that names a voiceBase is converted from that asset. Without one, or when the
    // project no longer has it, the asset from the snapshot is used.
    const Asset* base = op->voiceBase.isEmpty() ? nullptr : project().asset(op->voiceBase);
    const QString source = platform::regularLocalFile(base ? base->path : op->assetSnapshot.path);
    if (media.isEmpty() || source.isEmpty()) {
        m_host.speechFinishOperation(op, QStringLiteral("素材文件不存在"), false);
        return;
    }
    const QString output = media + QLatin1Char('/') + newId() + QStringLiteral("_clone.wav");
    // The third argument is a length, not an end: a range from 2000 to 7000 ms is sent as 2000 and
    // 5000.
    client->start(source, op->sourceIn, op->sourceOut - op->sourceIn, op->sourceReversed, mode, output);
}

} // namespace tesk
