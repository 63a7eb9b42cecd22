/*
 * Adds, switches, renames, deletes and otherwise manages the timelines of a project. Each path
 * builds a candidate project first; if a different timeline becomes the open one, the candidate
 * goes through enterTimeline, which resets playhead and selection. Switching out of a compound's
 * timeline may take the detour through refreshCompound, which then does the entering itself.
 */
#include "editor/EditorController.h"

#include "editor/Timeline/CompoundRefresh.h"
#include "editor/Timeline/Timelines.h"

namespace tesk {

QVariantList EditorController::timelines() const
{
    return timelineTabs(m_doc.project, interfaceTimelineNaming());
}

bool EditorController::enterTimeline(const Project& candidate)
{
    // The selection holds list positions of the timeline being left, which would point at other
    // clips in the new one. Clearing it and setting the playhead to 0 is part of the commit;
    // projectEntered follows only when that succeeds.
    const bool entered = commit(candidate, {},
        EditCommit()
            .refreshing(EditCommit::Refresh::Selection)
            .announcing(EditCommit::Announce::Caller)
            .selecting([this] {
                m_transport.setPlayhead(0);
                clearClipSelection();
            }));
    if (entered)
        emit projectEntered();
    return entered;
}

bool EditorController::addTimeline()
{
    // otherTimelines leaves out the open timeline, hence the minus one: with kMaxTimelines - 1
    // others the total is already at the limit.
    if (m_doc.busy || m_recording.active || !m_doc.editing || m_doc.project.otherTimelines.size() >= kMaxTimelines - 1)
        return false;
    endAssetPreview();
    Project candidate = m_doc.project;
    if (!addTimelineTo(&candidate) || !enterTimeline(candidate))
        return false;
    setStatus(QStringLiteral("已添加时间线"));
    return true;
}

bool EditorController::switchTimeline(const QString& id)
{
    if (m_doc.busy || m_recording.active || id == m_doc.project.timelineId)
        return false;
    return switchTimelineOf(m_doc.project, id);
}

bool EditorController::switchTimelineOf(const Project& from, const QString& id)
{
    Project candidate;
    QJsonObject left;
    QString message;
    // A refusal without a message stays silent; otherwise the message is shown as an error.
    if (!switchedTimeline(from, id, &candidate, &left, &message)) {
        if (!message.isEmpty())
            emit error(message);
        return false;
    }
    // Leaving a compound's own timeline for one inside it refreshes the outer compound first.
    if (refreshCompound(candidate, left))
        return true;
    if (!enterTimeline(candidate))
        return false;
    setStatus(QStringLiteral("已切换时间线"));
    return true;
}

bool EditorController::manageTimeline(const QString& id, const QString& action, const QString& name)
{
    if (m_doc.busy || m_recording.active || !m_doc.editing)
        return false;
    if (action == QLatin1String("delete")) {
        // A timeline that a registered clip operation still refers to cannot be deleted.
        for (const std::shared_ptr<ClipOperation>& op : std::as_const(m_operations.registry)) {
            if (op->timelineId == id)
                return false;
        }
    }
    Project candidate = m_doc.project;
    const TimelineEdit edit = editTimeline(&candidate, id, action, name, interfaceTimelineNaming());
    if (!edit.done)
        return false;
    // The edit put another timeline in place of the open one, so it has to be entered like a
    // switch. Other edits leave the open timeline's content alone and commit without a refresh.
    if (edit.currentReplaced) {
        endAssetPreview();
        if (!enterTimeline(candidate))
            return false;
        emit changed();
        return true;
    }
    return commit(std::move(candidate), {}, EditCommit().refreshing(EditCommit::Refresh::Nothing));
}

bool EditorController::manageTimeline(const QString& id, const QString& action)
{
    return manageTimeline(id, action, {});
}

// True means that the switch has been dealt with here, not that it succeeded. False tells
// switchTimelineOf to enter the candidate itself.
bool EditorController::refreshCompound(Project candidate, const QJsonObject& left)
{
    if (!refreshCompoundAssets(&candidate, left))
        return false;
    // Answering true after the error keeps switchTimelineOf from going on to enter its own
    // candidate.
    if (!candidate.valid()) {
        emit error(QString::fromUtf8(kCompoundTooShort));
        return true;
    }
    endAssetPreview();
    enterTimeline(candidate);
    return true;
}

} // namespace tesk
