#include "editor/EditorController.h"

#include "app/UiLanguage.h"
#include "editor/Speech/SpeechClients.h"
#include "media/MediaProbe.h"
#include "model/settings/Speed.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <cmath>

namespace tesk {

namespace {

const QString kWaitingStage = QStringLiteral("等待处理");

// Nearest integer, halves away from zero.
qint64 nearest(double value)
{
    return qint64(std::llround(value));
}

// The last object of the array whose "id" is `id`.
QJsonObject objectWithId(const QJsonArray& array, const QString& id)
{
    QJsonObject found;
    for (const QJsonValue& value : array) {
        const QJsonObject object = value.toObject();
        if (object.value(QStringLiteral("id")).toString() == id)
            found = object;
    }
    return found;
}

bool alive(const QPointer<QThread>& thread)
{
    return thread && thread->isRunning();
}

// Tells a vision worker to drop the job with this token.
void sendCancel(QProcess* worker, const QString& token)
{
    if (!worker || worker->state() != QProcess::Running)
        return;
    const QJsonObject line{{QStringLiteral("action"), QStringLiteral("cancel")}, {QStringLiteral("token"), token}};
    worker->write(QJsonDocument(line).toJson(QJsonDocument::Compact) + "\n");
}

} // namespace

std::shared_ptr<EditorController::ClipOperation> EditorController::beginClipOperation(
    const QString& clipId, bool music, const QString& kind, const QString& name)
{
    if (clipBusy(clipId))
        return nullptr;

    auto op = std::make_shared<ClipOperation>();
    op->clipId = clipId;
    op->music = music;
    op->timelineId = m_project.timelineId;
    op->projectPath = m_projectPath;
    op->kind = kind;
    op->name = name;
    op->stage = kWaitingStage;
    op->key = op->timelineId + QLatin1Char(':') + clipId;
    op->token = newId();

    QJsonObject timing;
    if (music) {
        for (const MusicClip& clip : m_project.music) {
            if (clip.id != clipId)
                continue;
            op->musicSnapshot = clip;
            op->assetId = clip.assetId;
            op->inMs = clip.inMs;
            op->outMs = clip.outMs;
            op->reversed = clip.reversed;
            timing = clip.timing;
        }
    } else {
        for (int i = 0; i < m_project.clips.size(); ++i) {
            const Clip& clip = m_project.clips.at(i);
            if (clip.id != clipId)
                continue;
            op->clipSnapshot = clip;
            op->clipSnapshot.startMs = m_project.startOf(i);
            op->assetId = clip.assetId;
            op->inMs = clip.inMs;
            op->outMs = clip.outMs;
            op->reversed = clip.reversed;
            timing = clip.timing;
        }
    }

    const Asset* asset = m_project.asset(op->assetId);
    if (!asset)
        return nullptr;
    op->assetSnapshot = *asset;
    op->sourceIn = op->inMs;
    op->sourceOut = op->outMs;
    op->sourceReversed = op->reversed;

    if (liveSpeed(timing)) {
        const qint64 sourceStart = timing.value(QStringLiteral("sourceIn")).toInteger(0);
        const qint64 sourceEnd = timing.value(QStringLiteral("sourceOut")).toInteger(0);
        const qint64 length = sourceEnd - sourceStart;
        const bool reversedRange = timing.value(QStringLiteral("sourceReversed")).toBool(false);
        const double a = speedSourceTime(length, timing, double(op->inMs));
        const double b = speedSourceTime(length, timing, double(op->outMs));
        const double lo = reversedRange ? double(sourceEnd) - b : double(sourceStart) + a;
        const double hi = reversedRange ? double(sourceEnd) - a : double(sourceStart) + b;
        const qint64 durationMs = asset->durationMs;
        op->sourceIn = std::min(durationMs - 1, std::max<qint64>(0, nearest(lo)));
        op->sourceOut = std::min(durationMs, std::max(op->sourceIn + 1, nearest(hi)));
        op->sourceReversed = reversedRange != op->reversed;
    }

    const QJsonObject timeline = m_project.captureTimeline();
    op->clipJson
        = objectWithId(timeline.value(music ? QStringLiteral("music") : QStringLiteral("clips")).toArray(), clipId);

    m_operations.insert(op->key, op);
    m_failedOperations.remove(op->key);

    emit clipOperationsChanged();
    emit selectionChanged();
    emit historyChanged();
    return op;
}

void EditorController::updateClipOperation(
    const std::shared_ptr<ClipOperation>& op, const QString& stage, double progress)
{
    if (!op || m_operations.value(op->key) != op)
        return;
    static const QList<QPair<QString, QString>> labels{
        {QStringLiteral("提取"), QStringLiteral("提取音频")},
        {QStringLiteral("上传"), QStringLiteral("上传")},
        {QStringLiteral("下载"), QStringLiteral("下载")},
        {QStringLiteral("BS-RoFormer"), QStringLiteral("分离中")},
    };
    op->stage = stage;
    for (const auto& [marker, label] : labels) {
        if (stage.contains(marker)) {
            op->stage = label;
            break;
        }
    }
    op->progress = progress;
    emit clipOperationsChanged();
}

void EditorController::finishClipOperation(
    const std::shared_ptr<ClipOperation>& op, const QString& message, bool keepOutputs)
{
    if (!op || m_operations.value(op->key) != op)
        return;

    if (QThread* thread = op->thread.data()) {
        if (thread->isRunning()) {
            // The job's own end handler deletes it.
            thread->requestInterruption();
        } else {
            thread->deleteLater();
            op->thread.clear();
        }
    }

    if (op->kind == QLatin1String("portraitMatting")) {
        sendCancel(m_people.portraitWorker.data(), op->token);
        if (m_people.portraitOperation == op)
            m_people.portraitOperation.reset();
    }
    if (op->kind == QLatin1String("peopleAnalysis")) {
        sendCancel(m_people.peopleWorker.data(), op->token);
        if (m_people.peopleOperation == op)
            m_people.peopleOperation.reset();
    }

    cancelSubtitleForOperation(op);
    if (m_operations.value(op->key) != op)
        return;

    op->start = nullptr;
    m_operations.remove(op->key);

    if (NarrationClient* narration = op->narration.data()) {
        disconnect(narration, nullptr, this, nullptr);
        narration->cancel();
        narration->deleteLater();
    }
    if (SeparationClient* separation = op->separation.data()) {
        disconnect(separation, nullptr, this, nullptr);
        separation->cancel();
        separation->deleteLater();
    }
    if (QProcess* process = op->process.data()) {
        disconnect(process, nullptr, this, nullptr);
        process->kill();
        process->waitForFinished(2000);
        for (const QString& partial : std::as_const(op->partialFiles)) {
            if (!partial.isEmpty())
                QFile::remove(partial);
        }
        process->deleteLater();
    }
    if (MediaProbe* probe = op->probe.data()) {
        disconnect(probe, nullptr, this, nullptr);
        probe->cancel();
        probe->deleteLater();
    }

    if (!keepOutputs && !message.contains(QStringLiteral("保存在"))) {
        for (const QString& output : std::as_const(op->outputs))
            QFile::remove(output);
    }

    if (!message.isEmpty()) {
        m_failedOperations.insert(op->key,
            QVariantMap{{QStringLiteral("busy"), false}, {QStringLiteral("operation"), op->name},
                {QStringLiteral("stage"), QStringLiteral("失败")}, {QStringLiteral("progress"), -1},
                {QStringLiteral("error"), message}, {QStringLiteral("token"), op->token}});
    }

    emit clipOperationsChanged();
    emit selectionChanged();
    emit historyChanged();
    QTimer::singleShot(0, this, [this] { pumpSeparationQueue(); });
}

void EditorController::completeClipOperation(const std::shared_ptr<ClipOperation>& op, bool keepOutputs)
{
    if (!op || m_operations.value(op->key) != op)
        return;
    const QString name = op->name;
    finishClipOperation(op, {}, keepOutputs);
    emit taskCompleted(translated(QStringLiteral("%1完成"), {name}));
}

bool EditorController::clipBusy(const QString& id) const
{
    if (m_text.textTrackingThread && id == m_text.trackedTextId)
        return true;
    return m_operations.contains(m_project.timelineId + QLatin1Char(':') + id);
}

bool EditorController::selectionBusy() const
{
    for (const QString& id : m_selectedTextIds) {
        if (clipBusy(id))
            return true;
    }
    for (int index : m_selectedClipIndices) {
        if (index >= 0 && index < m_project.clips.size() && clipBusy(m_project.clips.at(index).id))
            return true;
    }
    for (int index : m_selectedAudioIndices) {
        if (index >= 0 && index < m_project.music.size() && clipBusy(m_project.music.at(index).id))
            return true;
    }
    return false;
}

bool EditorController::fromTimeline(const Project& candidate, const QString& timelineId, const QString& array,
    const QString& clipId, const QJsonObject& expected)
{
    for (const QJsonObject& snapshot : candidate.otherTimelines) {
        if (snapshot.value(QStringLiteral("timelineId")).toString() != timelineId)
            continue;
        for (const QJsonValue& value : snapshot.value(array).toArray()) {
            const QJsonObject object = value.toObject();
            if (object.value(QStringLiteral("id")).toString() == clipId && object == expected)
                return true;
        }
        return false;
    }
    return false;
}

bool EditorController::preservesBusyClips(const Project& candidate, const QString& exemptKey) const
{
    if (m_text.textTrackingThread) {
        const TextClip* tracked = nullptr;
        for (const TextClip& clip : m_project.texts) {
            if (clip.id == m_text.trackedTextId) {
                tracked = &clip;
                break;
            }
        }
        if (!tracked)
            return false;
        const bool kept = std::any_of(candidate.texts.cbegin(), candidate.texts.cend(),
            [tracked](const TextClip& clip) { return clip.id == tracked->id && clip == *tracked; });
        if (!kept)
            return false;
    }

    for (const std::shared_ptr<ClipOperation>& op : m_operations) {
        if (op->key == exemptKey)
            continue;
        const bool current = op->timelineId == candidate.timelineId;
        if (op->textClip) {
            if (current) {
                const bool kept = std::any_of(candidate.texts.cbegin(), candidate.texts.cend(),
                    [&op](const TextClip& clip) { return clip.id == op->clipId && clip == op->textSnapshot; });
                if (!kept)
                    return false;
            } else if (!fromTimeline(candidate, op->timelineId, QStringLiteral("texts"), op->clipId, op->clipJson)) {
                return false;
            }
            continue;
        }

        const Asset* asset = candidate.asset(op->assetId);
        if (!asset || !(*asset == op->assetSnapshot))
            return false;
        if (!current) {
            const QString array = op->music ? QStringLiteral("music") : QStringLiteral("clips");
            if (!fromTimeline(candidate, op->timelineId, array, op->clipId, op->clipJson))
                return false;
            continue;
        }
        bool found = false;
        if (op->music) {
            for (const MusicClip& clip : candidate.music) {
                if (clip.id != op->clipId)
                    continue;
                if (!(clip == op->musicSnapshot))
                    return false;
                found = true;
            }
        } else {
            for (int i = 0; i < candidate.clips.size(); ++i) {
                if (candidate.clips.at(i).id != op->clipId)
                    continue;
                Clip placed = candidate.clips.at(i);
                placed.startMs = candidate.startOf(i);
                if (!(placed == op->clipSnapshot))
                    return false;
                found = true;
            }
        }
        if (!found)
            return false;
    }
    return true;
}

QVariantMap EditorController::clipOperations() const
{
    QVariantMap view;
    if (m_text.textTrackingThread) {
        view.insert(m_text.trackedTextId,
            QVariantMap{{QStringLiteral("busy"), true}, {QStringLiteral("operation"), QStringLiteral("文字跟踪")},
                {QStringLiteral("stage"), QStringLiteral("跟踪画面")},
                {QStringLiteral("progress"), m_text.textTrackingProgress}});
    }
    for (const std::shared_ptr<ClipOperation>& op : m_operations) {
        if (op->timelineId != m_project.timelineId)
            continue;
        view.insert(op->clipId,
            QVariantMap{{QStringLiteral("busy"), true}, {QStringLiteral("kind"), op->kind},
                {QStringLiteral("operation"), op->name}, {QStringLiteral("stage"), op->stage},
                {QStringLiteral("progress"), op->progress}});
    }
    const QString prefix = m_project.timelineId + QLatin1Char(':');
    for (auto it = m_failedOperations.cbegin(); it != m_failedOperations.cend(); ++it) {
        if (!it.key().startsWith(prefix))
            continue;
        const QString clipId = it.key().mid(prefix.size());
        if (!view.contains(clipId))
            view.insert(clipId, it.value());
    }
    return view;
}

// ---- Scheduler ----

void EditorController::pumpSeparationQueue()
{
    const auto runStart = [](const std::shared_ptr<ClipOperation>& op) {
        std::function<void()> start = std::move(op->start);
        op->start = nullptr;
        start();
    };
    const auto registered
        = [this](const std::shared_ptr<ClipOperation>& op) { return m_operations.value(op->key) == op; };
    const auto waiting
        = [&registered](const std::shared_ptr<ClipOperation>& op) { return registered(op) && bool(op->start); };
    const auto countIf = [this](const auto& running) {
        int count = 0;
        for (const std::shared_ptr<ClipOperation>& op : std::as_const(m_operations)) {
            if (running(op))
                ++count;
        }
        return count;
    };
    // Runs the waiting operations of one group in key order, up to the limit.
    const auto runGroup = [&](const QSet<QString>& kinds, int running, int limit) {
        const QList<std::shared_ptr<ClipOperation>> queue = m_operations.values();
        for (const std::shared_ptr<ClipOperation>& op : queue) {
            if (!kinds.contains(op->kind) || !waiting(op))
                continue;
            if (running >= limit)
                continue;
            runStart(op);
            ++running;
        }
    };

    // 1: stem extraction.
    runGroup({QStringLiteral("extractStem")}, countIf([](const std::shared_ptr<ClipOperation>& op) {
        return op->kind == QLatin1String("extractStem") && (op->process || op->narration);
    }),
        2);

    // 2: narration, limited by the narration clients held.
    runGroup({QStringLiteral("tts")},
        countIf([](const std::shared_ptr<ClipOperation>& op) { return bool(op->narration); }), 2);

    // 3: beat curves wait for their own timeline.
    {
        bool elsewhere = false;
        const QList<std::shared_ptr<ClipOperation>> queue = m_operations.values();
        for (const std::shared_ptr<ClipOperation>& op : queue) {
            if (op->kind != QLatin1String("beatReady") || !waiting(op))
                continue;
            if (op->timelineId == m_project.timelineId)
                runStart(op);
            else
                elsewhere = true;
        }
        if (elsewhere && !m_beatApplyPoll) {
            m_beatApplyPoll = true;
            QTimer::singleShot(250, this, [this] {
                m_beatApplyPoll = false;
                pumpSeparationQueue();
            });
        }
    }

    // 4: the vision workers share one slot.
    runGroup({QStringLiteral("portraitMatting"), QStringLiteral("peopleAnalysis"), QStringLiteral("smartCutout"),
                 QStringLiteral("cutoutTracking"), QStringLiteral("maskTracking")},
        countIf([this](const std::shared_ptr<ClipOperation>& op) {
            const QString& kind = op->kind;
            if (kind == QLatin1String("smartCutout") || kind == QLatin1String("cutoutTracking")
                || kind == QLatin1String("maskTracking"))
                return alive(op->thread);
            if (kind == QLatin1String("peopleAnalysis"))
                return bool(op->process) || m_people.peopleOperation == op;
            if (kind == QLatin1String("portraitMatting"))
                return m_people.portraitOperation == op;
            return false;
        }),
        1);

    // 5: one re-rendering ffmpeg pass at a time.
    runGroup({QStringLiteral("visualProcessing")}, countIf([](const std::shared_ptr<ClipOperation>& op) {
        return op->kind == QLatin1String("visualProcessing") && op->process;
    }),
        1);

    // 6: separations, limited by the speech-service clients held.
    {
        int running = countIf([](const std::shared_ptr<ClipOperation>& op) { return bool(op->separation); });
        const QList<std::shared_ptr<ClipOperation>> queue = m_operations.values();
        for (const std::shared_ptr<ClipOperation>& op : queue) {
            if (op->kind != QLatin1String("vocals") && op->kind != QLatin1String("instrumental"))
                continue;
            if (!registered(op) || op->separation)
                continue;
            if (running >= 2)
                continue;
            startSeparation(op);
            ++running;
        }
    }
}

void EditorController::cancelClipOperations()
{
    cancelTextTracking();
    cancelAllSubtitles();
    if (m_exportState.clipExportActive && m_exportJob.running())
        m_exportJob.cancel();
    const QList<std::shared_ptr<ClipOperation>> all = m_operations.values();
    for (const std::shared_ptr<ClipOperation>& op : all)
        finishClipOperation(op, {}, false);
    m_failedOperations.clear();
    emit clipOperationsChanged();
}

void EditorController::cancelSelectedOperations()
{
    if (m_text.textTrackingThread && m_selectedTextIds.contains(m_text.trackedTextId))
        cancelTextTracking();

    QSet<QString> ids;
    for (int index : std::as_const(m_selectedClipIndices)) {
        if (index >= 0 && index < m_project.clips.size())
            ids.insert(m_project.clips.at(index).id);
    }
    for (int index : std::as_const(m_selectedAudioIndices)) {
        if (index >= 0 && index < m_project.music.size())
            ids.insert(m_project.music.at(index).id);
    }

    const QList<std::shared_ptr<ClipOperation>> all = m_operations.values();
    for (const std::shared_ptr<ClipOperation>& op : all) {
        if (op->timelineId != m_project.timelineId || !ids.contains(op->clipId))
            continue;
        if (op->kind == QLatin1String("export") && m_exportJob.running())
            m_exportJob.cancel();
        else
            finishClipOperation(op, {}, false);
    }
    for (const QString& id : std::as_const(ids))
        m_failedOperations.remove(m_project.timelineId + QLatin1Char(':') + id);
    emit clipOperationsChanged();
}

} // namespace tesk
