#include "editor/People/PeopleState.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace tesk {

namespace {

void sendCancel(QProcess* worker, const QString& token)
{
    if (!worker || worker->state() != QProcess::Running)
        return;
    const QJsonObject line{{QStringLiteral("action"), QStringLiteral("cancel")}, {QStringLiteral("token"), token}};
    worker->write(QJsonDocument(line).toJson(QJsonDocument::Compact) + "\n");
}

} // namespace

void PeopleState::releaseOperation(const std::shared_ptr<ClipOperation>& op)
{
    if (!op)
        return;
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
