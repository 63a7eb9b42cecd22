/*
 * Rebuilds a selection from the changed project and the selection as it was. The indices are
 * repaired first, because the lists, the position and the library asset are then looked up through
 * them.
 */
#include "editor/Selection/SelectionRestore.h"

#include <algorithm>

namespace tesk {

RestoredSelection restoredSelection(const Project& project, const SelectionFocus& before)
{
    RestoredSelection restored;
    SelectionFocus& focus = restored.focus;
    focus = before;
    if (focus.selectedMusic < 0 || focus.selectedMusic >= project.music.size())
        focus.selectedMusic = -1;
    // With three clips, 5 becomes 2 and -1 becomes 0. The empty list is handled apart because
    // std::clamp needs an upper bound not below the lower.
    focus.selectedClip
        = project.clips.isEmpty() ? -1 : std::clamp(focus.selectedClip, 0, int(project.clips.size()) - 1);

    if (focus.inspectedClip == -1) {
        if (focus.selectedMusic >= 0) {
            restored.lists.audio = {focus.selectedMusic};
        } else {
            focus.inspectedClip = focus.selectedClip;
            if (focus.selectedClip >= 0)
                restored.lists.clips = {focus.selectedClip};
        }
    }

    if (project.positioned) {
        restored.keepPlayhead = true;
    } else if (focus.selectedClip >= 0) {
        restored.position = project.startOf(focus.selectedClip);
        focus.selectedAsset = assetIndexOf(project, project.clips.at(focus.selectedClip).assetId);
    } else {
        restored.clearMonitor = true;
        focus.selectedAsset
            = project.assets.isEmpty() ? -1 : std::clamp(focus.selectedAsset, 0, int(project.assets.size()) - 1);
    }
    // Runs last so that a current music clip overrides the asset taken from the video clip.
    if (focus.selectedMusic >= 0)
        focus.selectedAsset = assetIndexOf(project, project.music.at(focus.selectedMusic).assetId);
    return restored;
}

} // namespace tesk
