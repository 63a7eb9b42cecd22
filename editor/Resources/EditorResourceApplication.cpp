#include "editor/EditorController.h"

namespace tesk {

// Catalogue resources are applied once their application is built: until then nothing applies.
void EditorController::applyResource(const QString& id, const QString& target, qlonglong time)
{
    Q_UNUSED(id);
    Q_UNUSED(target);
    Q_UNUSED(time);
}

void EditorController::applyDownloadedResource(const QString& id, const QString& target, qint64 time)
{
    Q_UNUSED(id);
    Q_UNUSED(target);
    Q_UNUSED(time);
}

void EditorController::applyPreparedResource(
    const QJsonObject& manifest, const QString& target, qint64 time, const QMap<QString, QString>& paths)
{
    Q_UNUSED(manifest);
    Q_UNUSED(target);
    Q_UNUSED(time);
    Q_UNUSED(paths);
}

void EditorController::resourceReady(const QString& id)
{
    Q_UNUSED(id);
}

void EditorController::resourceFailed(const QString& id, const QString& message)
{
    Q_UNUSED(id);
    Q_UNUSED(message);
}

bool EditorController::applySoundPreset(const QJsonObject& manifest, const QString& target)
{
    Q_UNUSED(manifest);
    Q_UNUSED(target);
    return false;
}

void EditorController::applyCatalogueVoice(const QJsonObject& manifest, const QString& target, const QString& mode)
{
    Q_UNUSED(manifest);
    Q_UNUSED(target);
    Q_UNUSED(mode);
}

void EditorController::recordResource(const QJsonObject& manifest, const QMap<QString, QString>& paths)
{
    Q_UNUSED(manifest);
    Q_UNUSED(paths);
}

} // namespace tesk
