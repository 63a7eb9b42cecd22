#include "editor/EditorController.h"

namespace tesk {

// Library requests come with the library candidates: until then every request is refused.
bool EditorController::libraryAction(const QVariantMap& request)
{
    Q_UNUSED(request);
    return false;
}

bool EditorController::buildLibraryCandidate(
    const QVariantMap& request, Project& candidate, QString& selectId, bool& text) const
{
    Q_UNUSED(request);
    Q_UNUSED(candidate);
    Q_UNUSED(selectId);
    Q_UNUSED(text);
    return false;
}

void EditorController::applyTextPreset(const QString& id)
{
    Q_UNUSED(id);
}

void EditorController::deleteAdjustmentPreset(const QString& id)
{
    Q_UNUSED(id);
}

bool EditorController::applyLibraryTargets(const QString& kind, const QString& id, const QStringList& targets)
{
    Q_UNUSED(kind);
    Q_UNUSED(id);
    Q_UNUSED(targets);
    return false;
}

bool EditorController::commitLibraryTransition(const QVariantMap& request)
{
    Q_UNUSED(request);
    return false;
}

} // namespace tesk
