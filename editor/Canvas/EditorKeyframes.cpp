/*
 * Lists, toggles, copies, pastes, deletes and moves the keyframes of clips, and resets groups of
 * clip properties. Edits run on a copy of the project that is committed only when the whole step
 * succeeds, so a refusal halfway leaves nothing behind. Toggling and resetting act on the
 * selection, while copy, paste, delete and move take a clip index.
 */
#include "app/UiLanguage.h"
#include "editor/EditorController.h"

#include "editor/Canvas/ClipKeyframeEdit.h"
#include "editor/Canvas/KeyframeSections.h"
#include "editor/Canvas/PropertyReset.h"
#include "editor/Selection/SelectionSummary.h"
#include "model/settings/Schema.h"

namespace tesk {

QVariantList EditorController::clipKeyframes(int index) const
{
    QVariantList list;
    if (index < 0 || index >= m_doc.project.clips.size())
        return list;
    for (const ClipKeyframe& keyframe : clipKeyframeTimes(m_doc.project.clips.at(index))) {
        list.append(QVariantMap{{QStringLiteral("sourceTime"), qlonglong(keyframe.sourceTime)},
            {QStringLiteral("offset"), qlonglong(keyframe.offset)}});
    }
    return list;
}

// The keys of a group pass through scopedMaskKey, so that clipKeyframeAt and toggleClipKeyframes
// look at exactly the same properties.
QStringList EditorController::sectionKeys(const QString& group) const
{
    QStringList keys = groupKeys(group);
    for (QString& key : keys)
        key = scopedMaskKey(key);
    return keys;
}

// Every selected clip must span the playhead; a single one that does not, or a stale index,
// refuses the whole selection.
bool EditorController::canAddClipKeyframe() const
{
    const QList<int>& selected = m_selection.lists.clips;
    if (selected.isEmpty())
        return false;
    for (const int index : selected) {
        if (index < 0 || index >= m_doc.project.clips.size() || !clipSpansTime(m_doc.project, index, playhead()))
            return false;
    }
    return true;
}

bool EditorController::clipKeyframeAt(const QString& group) const
{
    if (!canAddClipKeyframe())
        return false;
    const QStringList keys = sectionKeys(group);
    // A group without keys counts as not keyed.
    return !keys.isEmpty() && sectionKeyedAt(m_doc.project, m_selection.lists.clips, keys, playhead());
}

bool EditorController::toggleClipKeyframes(const QString& group)
{
    if (!canAddClipKeyframe())
        return false;
    // Playback stops before the playhead is read for the toggle, so the keyframe lands where the
    // picture came to rest.
    if (isPlaying())
        stopPlayback();
    if (m_doc.busy)
        return false;
    const SelectionSummary info = selectionSummary();
    if (!info.transformSupported || info.locked)
        return false;
    Project candidate = m_doc.project;
    // The toggle may have changed part of the candidate before it refuses; only the Applied case
    // commits it.
    switch (toggleSectionKeyframes(candidate, m_selection.lists.clips, sectionKeys(group), playhead())) {
    case KeyframeToggle::Applied:
        return commit(std::move(candidate));
    case KeyframeToggle::CompoundClip:
        emit error(QStringLiteral("请先解除复合片段，再添加画面关键帧。"));
        return false;
    case KeyframeToggle::Refused:
        break;
    }
    return false;
}

// Handles "copy", "delete" and "paste" for the keyframes of one clip at a given source time; any
// other action returns false.
bool EditorController::keyframeAction(int index, qlonglong time, const QString& action)
{
    if (index < 0 || index >= m_doc.project.clips.size() || m_doc.busy || clipBusy(m_doc.project.clips.at(index).id))
        return false;
    Project candidate = m_doc.project;
    Clip& clip = candidate.clips[index];
    const bool copying = action == QLatin1String("copy");
    const bool deleting = action == QLatin1String("delete");
    // For a delete this call also takes the keyframes out of the candidate, which is why that
    // action goes straight to the commit below.
    const QJsonObject gathered = gatherKeyframes(clip, time, deleting);
    // Copying comes before the lock check, since it leaves the project alone and so works on a
    // locked lane. Copying where there are no keyframes empties the clipboard and returns false.
    if (copying) {
        m_effects.keyframeClipboard = gathered;
        emit selectionChanged();
        return !gathered.isEmpty();
    }
    if (candidate.track(false, clip.lane).locked)
        return false;
    if (action == QLatin1String("paste")) {
        // The out point is exclusive: with inMs 1000 and outMs 4000, a paste at 3999 is accepted
        // and one at 4000 is refused.
        if (m_effects.keyframeClipboard.isEmpty() || time < clip.inMs || time >= clip.outMs)
            return false;
        // A delete that gathered nothing is refused, so it adds no empty step to the history.
        pasteKeyframes(clip, time, m_effects.keyframeClipboard);
    } else if (!deleting || gathered.isEmpty()) {
        return false;
    }
    return commit(std::move(candidate));
}

bool EditorController::moveClipKeyframe(int index, qlonglong from, qlonglong to)
{
    if (!m_doc.editing || m_doc.busy || isPlaying() || index < 0 || index >= m_doc.project.clips.size())
        return false;
    Project candidate = m_doc.project;
    Clip& clip = candidate.clips[index];
    if (candidate.track(false, clip.lane).locked || clipBusy(clip.id))
        return false;
    switch (moveKeyframes(clip, from, to)) {
    case KeyframeMove::Moved:
        return commit(std::move(candidate));
    // Nothing moved, which is a success for the caller but gives no commit.
    case KeyframeMove::Unchanged:
        return true;
    case KeyframeMove::Refused:
        break;
    }
    return false;
}

QVariantMap EditorController::settingSchema() const
{
    return settings::settingSchemaMap();
}

// Puts one group of properties back to its defaults on all selected clips. While the grading mask
// is being edited, a mask group resets that mask instead: playback goes on, clips need not support
// transforms, and the commit is made even if nothing differs.
bool EditorController::resetClipProperties(const QString& group)
{
    const bool gradeMask = m_canvas.gradingMask && group.startsWith(QLatin1String("mask"));
    if (!gradeMask && isPlaying())
        stopPlayback();
    if (m_doc.busy)
        return false;
    const SelectionSummary info = selectionSummary();
    if (!gradeMask && !info.transformSupported)
        return false;
    if (info.locked)
        return false;
    Project candidate = m_doc.project;
    for (const int index : m_selection.lists.clips) {
        // One stale index or one clip that refuses the group abandons the reset for all clips,
        // since only the candidate was touched.
        if (index < 0 || index >= candidate.clips.size())
            return false;
        if (gradeMask)
            resetGradeMaskSection(candidate.clips[index], group);
        else if (!resetSection(candidate.clips[index], group))
            return false;
    }
    // An ordinary reset that finds everything at its defaults records nothing.
    if (!gradeMask && candidate == m_doc.project)
        return true;
    return commit(std::move(candidate));
}

} // namespace tesk
