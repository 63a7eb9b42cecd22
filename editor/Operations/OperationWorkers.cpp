/*
 * Stops the workers a clip operation holds and clears up after them, and helps the jobs that run
 * ffmpeg: one function gathers a child's error output, one turns it into the text of a failure,
 * one writes a long filter to a file. The stopping functions keep one order: disconnect, stop,
 * then delete later, so that no signal of a stopped worker reaches the receiver.
 */
#include "editor/Operations/OperationWorkers.h"

#include "media/MediaProbe.h"
#include "services/NarrationClient.h"
#include "services/SeparationClient.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

namespace tesk {

namespace {

// A killed child gets this long to go before it is left to the operating system.
constexpr int kProcessStopMs = 2000;
// How much of ffmpeg's error output a failed job shows.
constexpr qsizetype kErrorTailChars = 300;
// Enough bytes for that many characters in any encoding, and a clean cut.
constexpr qsizetype kErrorTailKeptBytes = 4096;

} // namespace

bool operationThreadInterrupted()
{
    return QThread::currentThread()->isInterruptionRequested();
}

void releaseOperationThread(ClipOperation& op)
{
    QThread* thread = op.thread.data();
    if (!thread)
        return;
    if (thread->isRunning()) {
        thread->requestInterruption();
        return;
    }
    // The event loop deletes the thread later; clearing the pointer now keeps the record from
    // naming a thread that is about to go.
    thread->deleteLater();
    op.thread.clear();
}

void stopWorkerProcess(QProcess* process, QObject* receiver)
{
    if (!process)
        return;
    // waitForFinished can emit the finished signal from inside this call, so the receiver has to
    // be cut off before the kill.
    QObject::disconnect(process, nullptr, receiver, nullptr);
    if (process->state() != QProcess::NotRunning) {
        process->kill();
        process->waitForFinished(3000);
    }
}

void stopOperationWorkers(ClipOperation& op, QObject* receiver)
{
    if (NarrationClient* narration = op.narration.data()) {
        QObject::disconnect(narration, nullptr, receiver, nullptr);
        narration->cancel();
        narration->deleteLater();
    }
    if (SeparationClient* separation = op.separation.data()) {
        QObject::disconnect(separation, nullptr, receiver, nullptr);
        separation->cancel();
        separation->deleteLater();
    }
    if (QProcess* process = op.process.data()) {
        QObject::disconnect(process, nullptr, receiver, nullptr);
        process->kill();
        process->waitForFinished(kProcessStopMs);
        // The files go only after the wait, since a child still running could hold them open or
        // write to them again.
        for (const QString& partial : std::as_const(op.partialFiles)) {
            if (!partial.isEmpty())
                QFile::remove(partial);
        }
        process->deleteLater();
    }
    if (MediaProbe* probe = op.probe.data()) {
        QObject::disconnect(probe, nullptr, receiver, nullptr);
        probe->cancel();
        probe->deleteLater();
    }
}

void removeOperationOutputs(const ClipOperation& op)
{
    for (const QString& output : op.outputs)
        QFile::remove(output);
}

} // namespace tesk

namespace tesk {

std::shared_ptr<QByteArray> keepErrorTail(QProcess* process, QObject* context)
{
    auto errors = std::make_shared<QByteArray>();
    // The lambda shares ownership of the buffer, so it stays valid for as long as the connection
    // or the caller needs it.
    QObject::connect(process, &QProcess::readyReadStandardError, context, [process, errors] {
        errors->append(process->readAllStandardError());
        // With 5000 bytes held, the first 904 are dropped and the newest 4096 stay.
        if (errors->size() > kErrorTailKeptBytes)
            errors->remove(0, errors->size() - kErrorTailKeptBytes);
    });
    return errors;
}

SourceText errorTail(const QByteArray& errors, int exitCode)
{
    const QString text = QString::fromUtf8(errors).trimmed();
    // A child that dies without a word still fails its job visibly.
    if (text.isEmpty())
        return SourceText::filled(QStringLiteral("处理失败（退出码 %1）"), {QString::number(exitCode)});
    return SourceText::verbatim(text.size() > kErrorTailChars ? text.right(kErrorTailChars) : text);
}

std::shared_ptr<QTemporaryDir> writeFilterScript(const QString& prefix, const QString& filter, QString* path)
{
    auto folder
        = std::make_shared<QTemporaryDir>(QDir::tempPath() + QLatin1Char('/') + prefix + QStringLiteral("-XXXXXX"));
    if (!folder->isValid())
        return nullptr;
    QFile file(folder->filePath(QStringLiteral("filter.txt")));
    const QByteArray bytes = filter.toUtf8();
    // A write may only fill QFile's buffer, so a full disk can show first at the flush. On failure
    // the folder is removed with its last pointer and the path stays untouched.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
        return nullptr;
    *path = file.fileName();
    return folder;
}

} // namespace tesk
