/*
 * Lists, selects and edits the transitions on the seams between clips. The selection is only an
 * id, looked up again in the project's current list each time it is read, so an id whose
 * transition has gone reads as empty. Edits are worked out as a changed copy of the project, and
 * commit() puts that copy in place before the selection is set again.
 */
#include "app/UiLanguage.h"
#include "editor/EditorController.h"
#include "editor/Resources/SeamTransitionEdit.h"

namespace tesk {

QVariantList EditorController::seamTransitions() const
{
    return seamTransitionList(m_doc.project, [this](const QString& id) { return m_resources.transitionLabel(id); });
}

QAbstractListModel* EditorController::seamRows()
{
    return &m_lists.seams;
}

QVariantMap EditorController::selectedTransition() const
{
    if (m_resourceState.selectedTransition.isEmpty())
        return {};
    const QVariant selected(m_resourceState.selectedTransition);
    for (const QVariant& entry : seamTransitions()) {
        const QVariantMap map = entry.toMap();
        if (map.value(QStringLiteral("id")) == selected)
            return map;
    }
    return {};
}

QVariantMap EditorController::transitionAt(int lane, qlonglong time, qlonglong tolerance) const
{
    // The busy test goes along with the search, as it does for the edits below. No seam within
    // reach gives an empty map.
    const std::optional<SeamSpot> seam
        = findSeam(m_doc.project, lane, time, tolerance, [this](const QString& id) { return clipBusy(id); });
    return seam ? seam->toMap() : QVariantMap();
}

void EditorController::selectTransition(const QString& id)
{
    // Selecting the same id again stops here, so the clips keep their selection and no signal goes
    // out.
    if (id == m_resourceState.selectedTransition)
        return;
    // Clearing the clips clears the transition too, so the new one is stored after that.
    if (!id.isEmpty())
        clearClipSelection();
    m_resourceState.selectedTransition = id;
    emit transitionSelectionChanged();
}

bool EditorController::changeTransition(const QString& id, qlonglong duration)
{
    if (!m_doc.editing || m_doc.busy)
        return false;
    std::optional<Project> changed
        = withTransitionDuration(m_doc.project, id, duration, [this](const QString& clip) { return clipBusy(clip); });
    if (!changed)
        return false;
    // An edit that changes nothing counts as done: it returns true without a commit.
    if (*changed == m_doc.project)
        return true;
    // Copied before commit(), because the member may be empty once commit() returns.
    const QString kept = m_resourceState.selectedTransition;
    if (!commit(std::move(*changed)))
        return false;
    // The change announced a selection change, which let the transition go; a changed one stays
    // selected, a removed one does not.
    if (duration >= 1)
        selectTransition(kept);
    else
        clearSeamTransitionSelection();
    return true;
}

bool EditorController::removeTransition(const QString& id)
{
    // A duration below 1 is a removal, so 0 takes the same guards and commit as a change of
    // length.
    return changeTransition(id, 0);
}

bool EditorController::applyTransitionResource(const QJsonObject& resource, const QString& clipId)
{
    if (m_doc.busy)
        return false;
    const TransitionResource transition{m_resources.name(resource),
        resource.value(QStringLiteral("definition")).toObject().value(QStringLiteral("type")).toString(),
        resource.value(QStringLiteral("id")), resource.value(QStringLiteral("version"))};
    // withSeamTransition() fills in the record's id, which is selected only after the commit, when
    // the project holds that record.
    QString recordId;
    std::optional<Project> changed = withSeamTransition(
        m_doc.project, clipId, transition, [this](const QString& clip) { return clipBusy(clip); }, &recordId);
    if (!changed) {
        emit error(QStringLiteral("请将转场拖到同一视频轨道上两个相邻素材的接缝"));
        return false;
    }
    // A record the project could not hold (a catalogue name far too long) would make it unsavable.
    if (!commit(std::move(*changed))) {
        emit error(QStringLiteral("该转场资源的信息过长，无法添加到接缝。"));
        return false;
    }
    selectTransition(recordId);
    return true;
}

} // namespace tesk
