/*
 * Runs beat detection for the selected clip as one clip operation, from decoding the music to
 * applying the new speed curve. The stages follow each other through signals: an ffmpeg process
 * delivers samples, a worker thread analyses them, and the finished curve waits in the operation
 * until its start action is run. The operation can end between any two stages, so each one first
 * checks that it is still registered. Settings and timing are captured at the beginning and passed
 * along, so the worker never reads the project.
 */
#include "app/UiLanguage.h"
#include "editor/EditorController.h"
#include "editor/Operations/OperationWorkers.h"
#include "editor/Speed/BeatAnalysis.h"
#include "editor/Speed/BeatSource.h"
#include "model/settings/Speed.h"
#include "platform/LocalFiles.h"
#include "platform/ProcessPriority.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>

namespace tesk {

namespace {

constexpr qint64 kMinBeatOverlapMs = 200;
constexpr int kErrorTail = 300;

// The view's settings, only the keys the defaults have.
QJsonObject settingsSnapshot(const QJsonObject& view)
{
    // Going through the defaults' keys leaves out whatever else the view carries; a default key
    // missing from the view stays missing.
    const QJsonObject defaults = speedDefaults();
    QJsonObject snapshot;
    for (auto it = defaults.constBegin(); it != defaults.constEnd(); ++it) {
        if (view.contains(it.key()))
            snapshot.insert(it.key(), view.value(it.key()));
    }
    return snapshot;
}

} // namespace

bool EditorController::detectSpeedBeats()
{
    const std::optional<speed::SpeedView> view = currentSpeedView();
    if (!view || !view->editable)
        return false;
    const speed::SpeedClip clip = *speed::speedClip(m_doc.project, m_selection.lists);
    const qint64 clipLength
        = clip.music ? m_doc.project.music.at(clip.index).length() : m_doc.project.clips.at(clip.index).length();
    // A new detection replaces the operation already registered for this clip, which is ended
    // silently before another begins.
    if (const std::shared_ptr<ClipOperation> running = speedOperation(clip.id))
        finishClipOperation(running, QString(), false);
    const std::optional<int> musicIndex = speed::beatMusicIndex(
        m_doc.project, view->settings.value(QStringLiteral("beatSource")).toString(), clip.startMs, clipLength);
    if (!musicIndex) {
        emit error(QStringLiteral("请先在时间线上添加可用音乐"));
        return false;
    }
    // A copy, so the later steps do not depend on the list element staying in place while
    // listeners run.
    const MusicClip music = m_doc.project.music.at(*musicIndex);
    const Asset* asset = m_doc.project.asset(music.assetId);
    const QString path = asset ? platform::regularLocalFile(asset->path) : QString();
    if (path.isEmpty())
        return false;
    const qint64 overlapStart = std::max(clip.startMs, music.startMs);
    const qint64 overlapEnd = std::min(clip.startMs + clipLength, music.startMs + music.length());
    // A clip at 1000 to 5000 and music at 3000 to 9000 overlap for 2000 ms. A source chosen by
    // name may not overlap at all; the difference is then zero or negative and is turned down here
    // as well.
    if (overlapEnd - overlapStart < kMinBeatOverlapMs) {
        emit error(QStringLiteral("音乐与当前片段没有足够的重叠区间"));
        return false;
    }
    const QJsonObject snapshot = settingsSnapshot(view->settings);
    const speed::BeatTiming timing{overlapStart, clip.startMs, clipLength, view->sourceLength};
    const std::shared_ptr<ClipOperation> op
        = beginClipOperation(clip.id, clip.music, QStringLiteral("beatAnalysis"), QStringLiteral("节拍识别"));
    if (!op)
        return false;
    auto* process = new QProcess(this);
    // Set before the first stage update, so that ending the operation from a listener can reach
    // the process.
    op->process = process;
    updateClipOperation(op, QStringLiteral("读取音乐波形"), 0.0);
    // A listener of the stage may have ended the operation; its process was disposed of then.
    if (!m_operations.registry.registered(op))
        return false;
    const speed::BeatDecode decode = speed::beatDecode(music, overlapStart, overlapEnd - overlapStart);
    // A speed-mapped music clip's filter can be far longer than one argument may be.
    QString scriptPath;
    // Both process handlers capture this pointer, which keeps the temporary directory and the
    // script in it alive while ffmpeg may still read it.
    std::shared_ptr<QTemporaryDir> script;
    if (!decode.filter.isEmpty()) {
        script = writeFilterScript(QStringLiteral("tesk-beats"), decode.filter, &scriptPath);
        if (!script) {
            finishClipOperation(op, QStringLiteral("无法启动音乐分析"), false);
            return true;
        }
    }
    connect(process, &QProcess::errorOccurred, this, [this, op, script](QProcess::ProcessError failure) {
        // Only a failed start is handled here, because QProcess then never emits finished. A crash
        // does emit finished and is reported from there.
        if (failure == QProcess::FailedToStart)
            finishClipOperation(op, QStringLiteral("无法启动音乐分析"), false);
    });
    connect(process, &QProcess::finished, this,
        [this, op, process, snapshot, timing, script](int exitCode, QProcess::ExitStatus status) {
            onBeatDecodeFinished(op, process, exitCode == 0 && status == QProcess::NormalExit, snapshot, timing);
        });
    platform::endWithEditor(*process);
    process->start(ExportJob::executable(), speed::beatDecodeArguments(decode, path, scriptPath), QIODevice::ReadWrite);
    return true;
}

void EditorController::onBeatDecodeFinished(const std::shared_ptr<ClipOperation>& op, QProcess* process, bool clean,
    const QJsonObject& snapshot, const speed::BeatTiming& timing)
{
    if (!m_operations.registry.registered(op))
        return;
    // The operation lets go of the process before it is scheduled for deletion, while the local
    // pointer still serves to read its output.
    op->process.clear();
    const QByteArray pcm = process->readAllStandardOutput();
    // Only the last 300 characters of the error output go into the message.
    const QString errors = QString::fromUtf8(process->readAllStandardError()).right(kErrorTail);
    process->deleteLater();
    if (!clean) {
        finishClipOperation(op, SourceText::filled(QStringLiteral("无法读取音乐：%1"), {errors}), false);
        return;
    }
    auto result = std::make_shared<speed::Result>();
    updateClipOperation(op, QStringLiteral("识别强拍"), 0.5);
    if (!m_operations.registry.registered(op))
        return;
    // The thread's lambda holds its own copy of this input; only the result is shared, so
    // handOverBeats can read what the worker wrote.
    const speed::BeatAnalysisInput input{pcm, snapshot, timing, result};
    QThread* thread = QThread::create(
        [input] { speed::analyseBeats(input, [] { return QThread::currentThread()->isInterruptionRequested(); }); });
    // The operation knows the thread before it starts; the worker polls the thread's interruption
    // flag to learn that it should stop.
    op->thread = thread;
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    // Using the controller as context queues this call to its own thread, so the result is read
    // only after the worker has finished writing it.
    connect(thread, &QThread::finished, this, [this, op, result, snapshot] { handOverBeats(op, result, snapshot); });
    thread->start(QThread::InheritPriority);
}

void EditorController::handOverBeats(
    const std::shared_ptr<ClipOperation>& op, const std::shared_ptr<speed::Result>& result, const QJsonObject& snapshot)
{
    if (!m_operations.registry.registered(op))
        return;
    op->thread.clear();
    // An interrupted run leaves both message and nodes empty, so it ends here without a text.
    if (!result->message.isEmpty() || result->nodes.isEmpty()) {
        finishClipOperation(op, result->message, false);
        return;
    }
    // With this kind the operation no longer counts as a running analysis: configureSpeedSettings
    // ends only "beatAnalysis" operations when the curve is edited.
    op->kind = QStringLiteral("beatReady");
    // The action lives in the operation, so it holds the operation only weakly.
    const std::weak_ptr<ClipOperation> weak = op;
    op->start = [this, weak, result, snapshot] {
        if (const std::shared_ptr<ClipOperation> ready = weak.lock())
            applyBeatCurve(ready, *result, snapshot);
    };
    updateClipOperation(op, QStringLiteral("等待应用节拍曲线"), 0.95);
    // The queue is pumped from the event loop, after this handler has returned, not from inside
    // it.
    QTimer::singleShot(0, this, &EditorController::pumpSeparationQueue);
}

void EditorController::applyBeatCurve(
    const std::shared_ptr<ClipOperation>& op, const speed::Result& result, const QJsonObject& snapshot)
{
    if (!m_operations.registry.registered(op))
        return;
    // Edits made during the analysis stay pending because the operation blocks applying them. For
    // the same clip they are the base, so the new curve does not discard them; the snapshot serves
    // when nothing is pending.
    const bool sameClip = m_speed.pending.clipId == op->clipId && m_speed.pending.timelineId == op->timelineId;
    QJsonObject base = sameClip ? m_speed.pending.settings : snapshot;
    if (base.isEmpty())
        base = snapshot;
    // The curve from before the beats is saved only when no beats are stored yet. A second
    // detection therefore keeps the first saved curve instead of saving a beat curve over it.
    if (base.value(QStringLiteral("beats")).toArray().isEmpty()) {
        QJsonObject before;
        for (const QString& key : {QStringLiteral("rate"), QStringLiteral("preset"), QStringLiteral("nodes")}) {
            if (base.contains(key))
                before.insert(key, base.value(key));
        }
        base.insert(QStringLiteral("beatBase"), before);
    }
    base.insert(QStringLiteral("rate"), 1);
    base.insert(QStringLiteral("preset"), QStringLiteral("custom"));
    base.insert(QStringLiteral("nodes"), result.nodes);
    base.insert(QStringLiteral("beats"), result.beats);
    // Checked before anything pending is touched, so a curve that is refused leaves the pending
    // settings as they were.
    if (!validSpeedSettings(base)) {
        finishClipOperation(op, QStringLiteral("节拍过密，无法生成有效变速曲线"), false);
        return;
    }
    const speed::PendingSpeed remembered = m_speed.pending;
    const bool gesture = m_canvas.transformDragActive;
    const QString clipId = op->clipId;
    const QString timelineId = op->timelineId;
    // The operation must end before applySpeedSettings, which refuses a clip that has one. The ids
    // and the pending settings are copied beforehand, as they are needed afterwards.
    finishClipOperation(op, QString(), false);
    m_speed.pending = {base, clipId, timelineId};
    // The curve is an undo step of its own, even inside a drag.
    m_canvas.transformDragActive = false;
    const bool applied = applySpeedSettings();
    m_canvas.transformDragActive = gesture;
    if (applied)
        emit taskCompleted(QStringLiteral("节拍识别完成"));
    // Pending settings of another clip are put back. For the same clip they were merged into the
    // base, and restoring them would undo that.
    if (!sameClip)
        m_speed.pending = remembered;
    emit speedSettingsChanged();
}

} // namespace tesk
