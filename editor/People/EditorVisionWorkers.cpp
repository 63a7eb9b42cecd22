#include "editor/EditorController.h"

#include "editor/Operations/OperationWorkers.h"
#include "editor/People/VisionWorkers.h"
#include "platform/LocalFiles.h"
#include "platform/VisionInterpreter.h"

#include <QFileInfo>
#include <utility>

namespace tesk {

void EditorController::warmPeopleWorker()
{
    startVisionWorker(false);
}

void EditorController::warmPortraitWorker()
{
    startVisionWorker(true);
}

void EditorController::startVisionWorker(bool portrait)
{
    QPointer<QProcess>& worker = portrait ? m_people.portraitWorker : m_people.peopleWorker;
    if (vision::workerAvailable(worker.data()))
        return;
    const QString root = vision::visionRoot();
    const QString interpreter = platform::visionInterpreter(root);
    if (!platform::fileStatus(interpreter).regularFile
        || (portrait && !platform::fileStatus(vision::portraitModel(root)).regularFile))
        return;
    // Deferred: the exited worker's own handler may be what asked for its successor.
    if (worker)
        worker->deleteLater();
    auto* process = new QProcess(this);
    worker = process;
    (portrait ? m_people.portraitOutput : m_people.peopleOutput).clear();
    (portrait ? m_people.portraitErrors : m_people.peopleErrors) = keepErrorTail(process, this);
    connect(process, &QProcess::readyReadStandardOutput, this,
        [this, process, portrait] { readVisionWorker(process, portrait); });
    connect(process, &QProcess::finished, this, [this, process, portrait] { visionWorkerFinished(process, portrait); });
    connect(process, &QProcess::errorOccurred, this, [this, process, portrait](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            visionWorkerFailedToStart(process, portrait);
    });
    const QString script = portrait ? vision::portraitScript(root) : vision::peopleScript(root);
    process->start(interpreter, {QStringLiteral("-X"), QStringLiteral("utf8"), script, QStringLiteral("--worker")},
        QIODevice::ReadWrite);
}

void EditorController::readVisionWorker(QProcess* process, bool portrait)
{
    // A replaced worker's last words no longer concern any job.
    if (process != (portrait ? m_people.portraitWorker.data() : m_people.peopleWorker.data()))
        return;
    QByteArray& buffer = portrait ? m_people.portraitOutput : m_people.peopleOutput;
    buffer.append(process->readAllStandardOutput());
    for (const QJsonObject& line : vision::takeReplyLines(buffer)) {
        const vision::WorkerReply reply = vision::readReply(line, portrait);
        if (portrait)
            dispatchPortraitReply(reply);
        else
            dispatchPeopleReply(reply);
    }
}

void EditorController::dispatchPeopleReply(const vision::WorkerReply& reply)
{
    using Kind = vision::WorkerReply::Kind;
    if (reply.kind == Kind::Tracking) {
        // Tracking concerns whatever clip shows that folder, also after a track request of no job.
        const int index = m_selected.focus.selectedClip;
        if (isPlaying() || m_selected.lists.clips.size() != 1 || index < 0 || index >= m_project.clips.size())
            return;
        if (reply.directory != m_project.clips.at(index).transform.visual.value(QStringLiteral("visionData")))
            return;
        ++m_people.beautyTrackingRevision;
        emit visualPropertiesChanged();
        emit clipTransformChanged();
        return;
    }
    const std::shared_ptr<ClipOperation> op = m_people.peopleOperation;
    if (!op || reply.token != op->token || !m_operations.registered(op))
        return;
    switch (reply.kind) {
    case Kind::Done:
        m_people.peopleOperation.reset();
        applyPeopleAnalysis(op, reply.directory.toString(), false);
        break;
    case Kind::Failed:
        m_people.peopleOperation.reset();
        finishClipOperation(op, reply.message, false);
        break;
    default:
        updateClipOperation(op, reply.stage, reply.progress);
        break;
    }
}

void EditorController::dispatchPortraitReply(const vision::WorkerReply& reply)
{
    using Kind = vision::WorkerReply::Kind;
    const std::shared_ptr<ClipOperation> op = m_people.portraitOperation;
    if (!op || reply.token != op->token || !m_operations.registered(op))
        return;
    switch (reply.kind) {
    case Kind::Preview:
        m_people.portraitPreviews.insert(op->key, reply.directory.toString());
        emit visualPropertiesChanged();
        break;
    case Kind::Done:
        m_people.portraitOperation.reset();
        applyPeopleAnalysis(op, reply.directory.toString(), true);
        break;
    case Kind::Failed:
        m_people.portraitOperation.reset();
        finishClipOperation(op, reply.message, false);
        break;
    default:
        updateClipOperation(op, reply.stage, reply.progress);
        // The preview is drawn again as it is refined.
        if (m_people.portraitPreviews.contains(op->key))
            emit visualPropertiesChanged();
        break;
    }
}

void EditorController::visionWorkerFinished(QProcess* process, bool portrait)
{
    if (process != (portrait ? m_people.portraitWorker.data() : m_people.peopleWorker.data()))
        return;
    const std::shared_ptr<ClipOperation> op
        = std::exchange(portrait ? m_people.portraitOperation : m_people.peopleOperation, nullptr);
    if (!op)
        return;
    const std::shared_ptr<QByteArray>& errors = portrait ? m_people.portraitErrors : m_people.peopleErrors;
    finishClipOperation(op, vision::workerStoppedMessage(portrait, errors ? *errors : QByteArray()), false);
}

void EditorController::visionWorkerFailedToStart(QProcess* process, bool portrait)
{
    QPointer<QProcess>& worker = portrait ? m_people.portraitWorker : m_people.peopleWorker;
    if (process != worker.data())
        return;
    worker.clear();
    process->deleteLater();
    const std::shared_ptr<ClipOperation> op
        = std::exchange(portrait ? m_people.portraitOperation : m_people.peopleOperation, nullptr);
    if (op) {
        finishClipOperation(op,
            (portrait ? QStringLiteral("无法启动智能抠像进程：") : QStringLiteral("无法启动人物识别进程："))
                + process->errorString(),
            false);
    }
}

} // namespace tesk
