#include "editor/EditorController.h"

#include "app/UiLanguage.h"
#include "editor/Timeline/CompoundClips.h"
#include "editor/Timeline/Timelines.h"

namespace tesk {

namespace {

// Dissolving leaves nothing selected and the playhead frame sought again.
EditCommit compoundCommit(EditorController* editor, Transport* transport)
{
    return EditCommit().selecting([editor, transport] {
        transport->invalidateFrame();
        editor->clearClipSelection();
    });
}

} // namespace

bool EditorController::createCompound(const QString& name)
{
    if (m_doc.busy || !m_doc.editing || m_recording.active || selectedItemsLocked())
        return false;
    CreatedCompound created = createdCompound(m_doc.project, m_selection.lists, name);
    switch (created.outcome) {
    case CreatedCompound::Outcome::TooDeep:
        emit error(QString::fromUtf8(kCompoundTooDeep));
        return false;
    case CreatedCompound::Outcome::Refused:
        return false;
    case CreatedCompound::Outcome::Created:
        break;
    }
    // The new compound is what the user works on next: it is selected.
    return commit(std::move(created.project), QStringLiteral("已创建临时复合片段"),
        EditCommit().selecting([this, id = created.clipId] {
            m_transport.invalidateFrame();
            clearClipSelection();
            for (qsizetype index = 0; index < m_doc.project.clips.size(); ++index) {
                if (m_doc.project.clips.at(index).id == id)
                    selectClip(int(index), false);
            }
        }));
}

bool EditorController::openCompound()
{
    if (m_doc.busy || !m_doc.editing || m_recording.active)
        return false;
    Project opened = m_doc.project;
    const QString id = openedCompoundDraft(&opened, m_selection.lists);
    if (id.isEmpty())
        return false;
    return switchTimelineOf(opened, id);
}

bool EditorController::dissolveCompound()
{
    if (m_doc.busy || !m_doc.editing || !compoundSelected(m_doc.project, m_selection.lists) || selectedItemsLocked())
        return false;
    DissolvedCompound dissolved = dissolvedCompound(m_doc.project, m_selection.lists.clips.first());
    switch (dissolved.outcome) {
    case DissolvedCompound::Outcome::Invalid:
        emit error(QString::fromUtf8(kDissolveTooMany));
        return false;
    case DissolvedCompound::Outcome::Refused:
        return false;
    case DissolvedCompound::Outcome::Dissolved:
        break;
    }
    return commit(std::move(dissolved.project), {}, compoundCommit(this, &m_transport));
}

} // namespace tesk
