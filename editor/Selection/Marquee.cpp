/*
 * Turns a rubber band into a selection in two passes over the project. The first collects direct
 * hits per kind, starting from the base selection, and notes the group of each hit in one set
 * shared by clips, audio and texts. The second rebuilds the lists from the hits and those groups,
 * so one hit clip can bring in grouped audio and texts.
 */
#include "editor/Selection/Marquee.h"

#include "model/ProjectTime.h"

#include <QSet>
#include <algorithm>

namespace tesk {

SelectionLists marqueeHits(
    const Project& project, const SelectionLists& base, qint64 first, qint64 last, const QVariantList& rows)
{
    const qint64 lo = std::min(first, last);
    const qint64 hi = std::max(first, last);
    QSet<int> videoLanes;
    QSet<int> audioLanes;
    QSet<int> textLanes;
    for (const QVariant& row : rows) {
        const QVariantMap entry = row.toMap();
        const int lane = entry.value(QStringLiteral("lane")).toInt();
        // -100 - lane undoes the text lane encoding: -100 gives text lane 0, -103 gives 3.
        if (lane < -99)
            textLanes.insert(-100 - lane);
        else if (entry.value(QStringLiteral("audio")).toBool())
            audioLanes.insert(lane);
        else
            videoLanes.insert(lane);
    }
    // Both comparisons are strict: for a band of 100 to 200, an item ending at 100 or starting at
    // 200 is missed.
    const auto overlaps = [lo, hi](qint64 start, qint64 length) { return start < hi && addTime(start, length) > lo; };

    QSet<int> clipHits(base.clips.begin(), base.clips.end());
    QSet<int> audioHits(base.audio.begin(), base.audio.end());
    QSet<QString> textHits(base.texts.begin(), base.texts.end());
    QSet<QString> groups;
    // An unpositioned main track lies end to end in list order.
    qint64 running = 0;
    for (int i = 0; i < project.clips.size(); ++i) {
        const Clip& clip = project.clips.at(i);
        const qint64 length = clip.length();
        const qint64 start = project.positioned ? clip.startMs : running;
        // Advances for clips on uncovered lanes too, since each one pushes back the start of those
        // after it.
        running = addTime(running, length);
        if (videoLanes.contains(clip.lane) && overlaps(start, length))
            clipHits.insert(i);
        // Tests the hit set rather than the overlap, so clips from the base selection also bring
        // in their groups.
        if (clipHits.contains(i) && !clip.groupId.isEmpty())
            groups.insert(clip.groupId);
    }
    for (int i = 0; i < project.music.size(); ++i) {
        const MusicClip& clip = project.music.at(i);
        if (audioLanes.contains(clip.lane) && overlaps(clip.startMs, clip.length()))
            audioHits.insert(i);
        if (audioHits.contains(i) && !clip.groupId.isEmpty())
            groups.insert(clip.groupId);
    }
    for (const TextClip& clip : project.texts) {
        if (textLanes.contains(clip.lane) && overlaps(clip.startMs, clip.durationMs))
            textHits.insert(clip.id);
        if (textHits.contains(clip.id) && !clip.groupId.isEmpty())
            groups.insert(clip.groupId);
    }

    SelectionLists lists;
    // Needs its own pass, because a group may be noted only after earlier members were visited.
    // Ungrouped items can't match, as empty group ids are never stored. Walking the project also
    // sets the output order and drops base entries that no longer exist in it.
    for (int i = 0; i < project.clips.size(); ++i) {
        if (clipHits.contains(i) || groups.contains(project.clips.at(i).groupId))
            lists.clips.append(i);
    }
    for (int i = 0; i < project.music.size(); ++i) {
        if (audioHits.contains(i) || groups.contains(project.music.at(i).groupId))
            lists.audio.append(i);
    }
    for (const TextClip& clip : project.texts) {
        if (textHits.contains(clip.id) || groups.contains(clip.groupId))
            lists.texts.append(clip.id);
    }
    return lists;
}

} // namespace tesk
