/*
 * Builds a small project around the one selected audio clip, or returns nothing when the selection
 * does not fit.
 */
#include "editor/Export/SelectionExport.h"

namespace tesk {

std::optional<Project> selectedAudioExport(const Project& project, const SelectionLists& lists)
{
    if (!lists.clips.isEmpty() || lists.audio.size() != 1)
        return std::nullopt;
    const int index = lists.audio.first();
    if (index < 0 || index >= project.music.size())
        return std::nullopt;
    // Works on a copy, so resetting start and lane below leaves the clip in the source project
    // alone.
    MusicClip clip = project.music.at(index);
    const Asset* asset = project.asset(clip.assetId);
    if (!asset)
        return std::nullopt;
    Project exported;
    exported.positioned = true;
    exported.assets = {*asset};
    clip.startMs = 0;
    clip.lane = 0;
    exported.music = {clip};
    return exported;
}

} // namespace tesk
