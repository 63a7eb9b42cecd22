/*
 * Adds adjustment clips to the timeline and keeps the user's list of adjustment presets. A new
 * clip is built in a copy of the project and then committed, while presets are read from the user
 * libraries as a JSON array, changed and written back whole, outside the project's history.
 * Applying a preset only collects the selected clips' ids and hands them to libraryAction.
 */
#include "app/UiLanguage.h"
#include "editor/EditorController.h"

#include "editor/Canvas/AdjustmentLayers.h"
#include "model/settings/Keyframes.h"
#include "model/settings/VisualSettings.h"

#include <QFileInfo>

namespace tesk {

namespace {

QJsonArray storedPresets(const UserLibraries& libraries)
{
    return readAdjustmentPresets(libraries.adjustmentPresetsDocument());
}

} // namespace

bool EditorController::addAdjustmentClip(qlonglong start)
{
    // The save comes first because the canvas folder is taken from the project file's path.
    if (!m_doc.editing || m_doc.busy || !autoSave())
        return false;
    if (m_doc.project.assets.size() >= kMaxProjectAssets || m_doc.project.clips.size() >= kMaxProjectClips)
        return false;
    const QString folder = QFileInfo(m_doc.path).absolutePath();
    if (!ensureAdjustmentCanvas(folder))
        return false;
    Project candidate = m_doc.project;
    // A negative start means "at the playhead".
    if (!addAdjustmentLayer(candidate, adjustmentCanvasPath(folder), start < 0 ? playhead() : start,
            translated(QStringLiteral("调整"))))
        return false;
    // Relies on addAdjustmentLayer appending its clip at the end of the list. The index is taken
    // before the candidate is moved away.
    const int added = int(candidate.clips.size()) - 1;
    return commit(std::move(candidate), {}, EditCommit().selecting([this, added] { selectClip(added, false); }));
}

QVariantList EditorController::adjustmentPresets() const
{
    QVariantList presets;
    for (const QJsonValue& value : storedPresets(m_userLibraries)) {
        const QJsonObject preset = value.toObject();
        presets.append(QVariantMap{{QStringLiteral("id"), preset.value(QLatin1String("id")).toString()},
            {QStringLiteral("name"), preset.value(QLatin1String("name")).toString()},
            {QStringLiteral("properties"), preset.value(QLatin1String("properties")).toObject().toVariantMap()}});
    }
    return presets;
}

void EditorController::saveAdjustmentPreset(const QString& name)
{
    const int index = m_selection.focus.selectedClip;
    if (index < 0 || index >= m_doc.project.clips.size())
        return;
    const Clip& clip = m_doc.project.clips.at(index);
    const qint64 start = m_doc.project.startOf(index);
    // A playhead past the clip's end reads the settings beyond its out point.
    const qint64 time = playhead() >= start ? addTime(clip.inMs, subTime(playhead(), start)) : clip.inMs;
    // Stores the values the keyframes give at this moment, not the keyframes themselves.
    const QJsonObject settings = transformJson(
        evaluatedTransform(clip.transform, time, m_doc.project.canvasWidth, m_doc.project.canvasHeight));
    QJsonArray presets = storedPresets(m_userLibraries);
    // The number is the list's size plus one, so it can repeat after a deletion; the id is what
    // tells presets apart.
    const QString numbered = translated(QStringLiteral("我的预设 %1"), {QString::number(presets.size() + 1)});
    presets.append(
        QJsonObject{{QStringLiteral("id"), newId()}, {QStringLiteral("name"), adjustmentPresetName(name, numbered)},
            {QStringLiteral("properties"), adjustmentPresetProperties(settings)}});
    m_userLibraries.saveAdjustmentPresets(presets);
    emit textCatalogFavoritesChanged();
}

void EditorController::deleteAdjustmentPreset(const QString& id)
{
    QJsonArray presets = storedPresets(m_userLibraries);
    for (qsizetype i = presets.size() - 1; i >= 0; --i) {
        if (presets.at(i).toObject().value(QLatin1String("id")).toString() == id)
            presets.removeAt(i);
    }
    // Written even when nothing matched: the stored list is then the list as read.
    m_userLibraries.saveAdjustmentPresets(presets);
    emit textCatalogFavoritesChanged();
}

bool EditorController::applyAdjustmentPreset(const QString& id)
{
    // Indices outside the clip list are dropped, and the rest become ids, which do not depend on
    // list positions.
    QVariantList targets;
    for (const QVariant& index : selectedClipVariants()) {
        if (index.toInt() >= 0 && index.toInt() < m_doc.project.clips.size())
            targets.append(m_doc.project.clips.at(index.toInt()).id);
    }
    return libraryAction(QVariantMap{{QStringLiteral("action"), QStringLiteral("commit")},
        {QStringLiteral("kind"), QStringLiteral("local-adjustment")}, {QStringLiteral("id"), id},
        {QStringLiteral("targets"), targets}, {QStringLiteral("time"), qlonglong(playhead())}});
}

} // namespace tesk
