/*
 * Aligns the selected items by a named action: a selection of texts alone goes through the text
 * edit, clips alone through one commit, and mixed or audio selections are refused.
 */
#include "editor/EditorController.h"

#include "editor/Canvas/ClipAlignment.h"

namespace tesk {

bool EditorController::alignSelectedClips(const QString& action)
{
    const std::optional<AlignVerb> verb = alignVerb(action);
    const SelectionLists lists = m_selection.lists;
    if (!lists.texts.isEmpty() && lists.clips.isEmpty() && lists.audio.isEmpty()) {
        // Text clips move one by one through the text edit, each its own undo step.
        if (m_doc.busy || selectionBusy())
            return false;
        // The loop walks a copy because updateTextClip edits the live project; each text is
        // measured against the state before the first move.
        const Project before = m_doc.project;
        for (const TextClip& clip : before.texts) {
            if (!lists.texts.contains(clip.id))
                continue;
            if (before.textLaneLocked(clip.lane))
                return false;
            const std::optional<TextAlignment> moved
                = verb ? textAlignment(before, clip, *verb, playhead()) : std::nullopt;
            if (!moved || !updateTextClip(clip.id, {{moved->key, moved->value}}, true))
                return false;
        }
        return true;
    }
    if (isPlaying())
        stopPlayback();
    if (m_doc.busy || lists.clips.isEmpty() || !lists.audio.isEmpty() || !lists.texts.isEmpty() || selectedItemsLocked()
        || !verb)
        return false;
    Project candidate = m_doc.project;
    // An alignment that changes nothing returns false and leaves no undo step.
    if (!alignClips(candidate, lists.clips, *verb, playhead()) || candidate == m_doc.project)
        return false;
    return commit(std::move(candidate));
}

} // namespace tesk
