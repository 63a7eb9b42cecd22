/*
 * Lets go of a clip operation: its preview entry is removed, a running worker of its kind gets a
 * cancel line with its token, and the worker's slot is emptied only while it still holds this very
 * operation.
 */
#include "editor/People/PeopleState.h"

#include "editor/People/VisionWorkers.h"

namespace tesk {

namespace {

void sendCancel(QProcess* worker, const QString& token)
{
    if (!worker || worker->state() != QProcess::Running)
        return;
    worker->write(vision::cancelLine(token));
}

} // namespace

void PeopleState::releaseOperation(const std::shared_ptr<ClipOperation>& op)
{
    if (!op)
        return;
    portraitPreviews.remove(op->key);
    if (op->kind == QLatin1String("portraitMatting")) {
        sendCancel(portraitWorker.data(), op->token);
        if (portraitOperation == op)
            portraitOperation.reset();
    }
    if (op->kind == QLatin1String("peopleAnalysis")) {
        sendCancel(peopleWorker.data(), op->token);
        if (peopleOperation == op)
            peopleOperation.reset();
    }
}

} // namespace tesk
