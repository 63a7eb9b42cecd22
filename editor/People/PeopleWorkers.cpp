/*
 * Keeps one process per job kind and turns its reply lines into calls on the host. A request goes
 * out through `run`, which warms the process first; replies come in through `read` and go to the
 * dispatcher of their kind, which drops those whose token is not that of the slot's operation,
 * tracking news excepted. The slot is emptied before the host hears that a job ended, so the host
 * may hand over the next one from within that call. Handlers compare the process they were bound
 * to with the slot's current one, so a replaced process cannot end its successor's job.
 */
#include "editor/People/PeopleWorkers.h"

#include "editor/Operations/OperationWorkers.h"
#include "editor/People/VisionWorkers.h"
#include "platform/LocalFiles.h"
#include "platform/VisionInterpreter.h"

#include <QJsonObject>
#include <utility>

namespace tesk {

namespace {

void sendCancel(QProcess* worker, const QString& token)
{
    // A worker that is still starting gets no cancel line. Its later replies are dropped all the
    // same, since `release` empties the slot and the dispatchers compare tokens.
    if (!worker || worker->state() != QProcess::Running)
        return;
    worker->write(vision::cancelLine(token));
}

} // namespace

PeopleWorkers::PeopleWorkers(PeopleWorkersHost& host, QObject* parent)
    : QObject(parent)
    , m_host(host)
{
}

PeopleWorkers::~PeopleWorkers()
{
    stop();
}

void PeopleWorkers::stop()
{
    stopWorkerProcess(m_portrait.process.data(), this);
    stopWorkerProcess(m_people.process.data(), this);
    m_matteJobs.stopAll();
}

void PeopleWorkers::warm(bool portrait)
{
    Worker& slot = worker(portrait);
    if (vision::workerAvailable(slot.process.data()))
        return;
    const QString root = vision::visionRoot();
    const QString interpreter = platform::visionInterpreter(root);
    if (!platform::fileStatus(interpreter).regularFile
        || (portrait && !platform::fileStatus(vision::portraitModel(root)).regularFile))
        return;
    // Deferred: the exited worker's own handler may be what asked for its successor.
    if (slot.process)
        slot.process->deleteLater();
    auto* process = new QProcess(this);
    slot.process = process;
    // Half a line left by the old process must not be joined to the first reply of the new one.
    slot.output.clear();
    slot.errors = keepErrorTail(process, this);
    connect(process, &QProcess::readyReadStandardOutput, this, [this, process, portrait] { read(process, portrait); });
    connect(process, &QProcess::finished, this, [this, process, portrait] { finished(process, portrait); });
    // QProcess does not emit `finished` for a program that never started, so this is the only
    // notice of that case; after a crash `finished` comes as well and ends the job.
    connect(process, &QProcess::errorOccurred, this, [this, process, portrait](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            failedToStart(process, portrait);
    });
    const QString script = portrait ? vision::portraitScript(root) : vision::peopleScript(root);
    process->start(interpreter, {QStringLiteral("-X"), QStringLiteral("utf8"), script, QStringLiteral("--worker")},
        QIODevice::ReadWrite);
}

bool PeopleWorkers::run(const std::shared_ptr<ClipOperation>& op, bool portrait, const QByteArray& line)
{
    warm(portrait);
    Worker& slot = worker(portrait);
    // A start that fails at once may have cleared the slot already. The operation is not in it
    // yet, so the caller learns of the failure from the result alone and the host is not called.
    if (!vision::workerAvailable(slot.process.data()))
        return false;
    slot.operation = op;
    slot.process->write(line);
    return true;
}

void PeopleWorkers::continueTracking(const QByteArray& line)
{
    warm(false);
    if (vision::workerAvailable(m_people.process.data()))
        m_people.process->write(line);
}

void PeopleWorkers::release(const std::shared_ptr<ClipOperation>& op)
{
    if (!op)
        return;
    m_portraitPreviews.remove(op->key);
    const bool portrait = op->kind == QLatin1String("portraitMatting");
    if (!portrait && op->kind != QLatin1String("peopleAnalysis"))
        return;
    Worker& slot = worker(portrait);
    sendCancel(slot.process.data(), op->token);
    // The slot may be empty by now, as Done and Failed clear it first, or hold a newer operation
    // that must keep running.
    if (slot.operation == op)
        slot.operation.reset();
}

void PeopleWorkers::read(QProcess* process, bool portrait)
{
    Worker& slot = worker(portrait);
    // A replaced worker's last words no longer concern any job.
    if (process != slot.process.data())
        return;
    // The replies are gathered first: the host's handling of one may come back here.
    QList<QJsonObject> lines;
    const bool held
        = slot.output.read(process->readAllStandardOutput(), [&lines](const QJsonObject& line) { lines.append(line); });
    // A worker whose line runs on past the bound is ended: its job ends as a stopped worker's does.
    if (!held)
        process->kill();
    // Lines gathered before an overlong one are still dispatched after `kill`; `finished` comes
    // later and reports the job only if none of them ended it.
    for (const QJsonObject& line : std::as_const(lines)) {
        const vision::WorkerReply reply = vision::readReply(line, portrait);
        if (portrait)
            dispatchPortraitReply(reply);
        else
            dispatchPeopleReply(reply);
    }
}

void PeopleWorkers::dispatchPeopleReply(const vision::WorkerReply& reply)
{
    using Kind = vision::WorkerReply::Kind;
    if (reply.kind == Kind::Tracking) {
        // Tracking concerns whatever clip shows that folder, also after a track request of no job.
        if (!m_host.peopleTrackingShown(reply.directory.toString()))
            return;
        // Counted before the signal, so that a listener asking for the revision gets the new
        // number.
        ++m_trackingRevision;
        emit trackingChanged();
        return;
    }
    const std::shared_ptr<ClipOperation> op = m_people.operation;
    if (!op || reply.token != op->token || !m_host.peopleOperationRegistered(op))
        return;
    switch (reply.kind) {
    case Kind::Done:
        m_people.operation.reset();
        m_host.peopleAnalysisDone(op, reply.directory.toString(), false);
        break;
    case Kind::Failed:
        m_people.operation.reset();
        m_host.peopleFinishOperation(op, reply.message, false);
        break;
    default:
        m_host.peopleUpdateOperation(op, reply.stage, reply.progress);
        break;
    }
}

void PeopleWorkers::dispatchPortraitReply(const vision::WorkerReply& reply)
{
    using Kind = vision::WorkerReply::Kind;
    const std::shared_ptr<ClipOperation> op = m_portrait.operation;
    if (!op || reply.token != op->token || !m_host.peopleOperationRegistered(op))
        return;
    switch (reply.kind) {
    case Kind::Preview:
        m_portraitPreviews.insert(op->key, reply.directory.toString());
        emit previewsChanged();
        break;
    case Kind::Done:
        // The preview entry outlives the job here; `release` is what removes it.
        m_portrait.operation.reset();
        m_host.peopleAnalysisDone(op, reply.directory.toString(), true);
        break;
    case Kind::Failed:
        m_portrait.operation.reset();
        m_host.peopleFinishOperation(op, reply.message, false);
        break;
    default:
        m_host.peopleUpdateOperation(op, reply.stage, reply.progress);
        // The preview is drawn again as it is refined.
        if (m_portraitPreviews.contains(op->key))
            emit previewsChanged();
        break;
    }
}

void PeopleWorkers::finished(QProcess* process, bool portrait)
{
    Worker& slot = worker(portrait);
    if (process != slot.process.data())
        return;
    // An idle worker that exits is not reported. The dead process stays in the slot until `warm`
    // replaces it.
    const std::shared_ptr<ClipOperation> op = std::exchange(slot.operation, nullptr);
    if (!op)
        return;
    m_host.peopleFinishOperation(
        op, vision::workerStoppedMessage(portrait, slot.errors ? *slot.errors : QByteArray()), false);
}

void PeopleWorkers::failedToStart(QProcess* process, bool portrait)
{
    Worker& slot = worker(portrait);
    if (process != slot.process.data())
        return;
    slot.process.clear();
    // Deferred because this runs inside a signal of the process itself, which also keeps
    // `errorString` readable below.
    process->deleteLater();
    const std::shared_ptr<ClipOperation> op = std::exchange(slot.operation, nullptr);
    if (op) {
        m_host.peopleFinishOperation(op,
            (portrait ? QStringLiteral("无法启动智能抠像进程：%1") : QStringLiteral("无法启动人物识别进程：%1"))
                .arg(process->errorString()),
            false);
    }
}

} // namespace tesk
