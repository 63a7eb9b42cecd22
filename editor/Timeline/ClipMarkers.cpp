/*
 * Changes the marker lists of clips, audio clips and text clips. One function holds the list rule,
 * keyed by an action word; the other two pick records in a project, turn a distance from the
 * clip's start into the stored time and hand it to that rule. Media clips store source time, so a
 * reversed clip counts back from its out point, while text clips store the plain distance.
 */
#include "editor/Timeline/ClipMarkers.h"

#include "editor/Timeline/TimelineMarkers.h"
#include "model/ProjectTime.h"

#include <algorithm>

namespace tesk {

namespace {

// Needs an ascending list, because the position comes from a binary search.
void insertSorted(QList<qint64>& markers, qint64 time)
{
    markers.insert(std::lower_bound(markers.begin(), markers.end(), time), time);
}

template <typename AnyClip> bool insideClip(const AnyClip& clip, qint64 d)
{
    // Half-open: a clip of length 100 takes distances 0 to 99.
    return d >= 0 && d < clip.length();
}

} // namespace

bool editMarker(QList<qint64>& markers, const QString& action, qint64 offset, qint64 target)
{
    if (action == QLatin1String("clear")) {
        if (markers.isEmpty())
            return false;
        markers = QList<qint64>();
        return true;
    }
    if (action == QLatin1String("remove")) {
        const bool removed = markers.removeOne(offset);
        releaseIfEmpty(markers);
        return removed;
    }
    if (action == QLatin1String("toggle")) {
        // Removal comes before the limit test, so a marker can still be toggled off when the list
        // is full.
        if (markers.removeOne(offset)) {
            releaseIfEmpty(markers);
            return true;
        }
        if (markers.size() >= kClipMarkerLimit)
            return false;
        insertSorted(markers, target);
        return true;
    }
    if (action == QLatin1String("move")) {
        // A target already in the list refuses the move, and so does moving a marker onto itself.
        // With [100, 300, 500], moving 100 to 400 gives [300, 400, 500].
        if (!markers.contains(offset) || markers.contains(target))
            return false;
        markers.removeOne(offset);
        insertSorted(markers, target);
        return true;
    }
    return false;
}

bool editClipMarkerIn(Project& project, const QString& id, const QString& action, qint64 offset, qint64 target)
{
    bool changed = false;
    const auto editMedia = [&](auto& clips, bool audio) {
        for (auto& clip : clips) {
            if (clip.id != id || project.track(audio, clip.lane).locked || !insideClip(clip, offset)
                || !insideClip(clip, target))
                continue;
            // editMarker stands left of || so that it still runs after an earlier record has
            // changed.
            changed
                = editMarker(clip.markers, action, sourceTimeAt(clip, offset), sourceTimeAt(clip, target)) || changed;
        }
    };
    editMedia(project.clips, false);
    editMedia(project.music, true);
    for (TextClip& clip : project.texts) {
        if (clip.id != id || project.textLaneLocked(clip.lane) || offset < 0 || target < 0 || offset >= clip.durationMs
            || target >= clip.durationMs)
            continue;
        changed = editMarker(clip.markers, action, offset, target) || changed;
    }
    return changed;
}

bool markSelectedIn(
    Project& project, const SelectionLists& selection, qint64 time, const std::function<bool(const QString&)>& busy)
{
    bool changed = false;
    const auto toggleAt = [&](auto& clip, qint64 start, bool audio) {
        // A time before the clip gives a negative distance, which insideClip turns down.
        const qint64 d = subTime(time, start);
        if (!insideClip(clip, d) || project.track(audio, clip.lane).locked || busy(clip.id))
            return;
        const qint64 source = sourceTimeAt(clip, d);
        changed = editMarker(clip.markers, QStringLiteral("toggle"), source, source) || changed;
    };
    for (int index : selection.clips) {
        if (index >= 0 && index < project.clips.size())
            toggleAt(project.clips[index], project.startOf(index), false);
    }
    for (int index : selection.audio) {
        if (index >= 0 && index < project.music.size())
            toggleAt(project.music[index], project.music.at(index).startMs, true);
    }
    for (TextClip& clip : project.texts) {
        // Text clips are selected by id, the other two kinds by index.
        if (!selection.texts.contains(clip.id))
            continue;
        const qint64 d = subTime(time, clip.startMs);
        if (d < 0 || d >= clip.durationMs || project.textLaneLocked(clip.lane))
            continue;
        changed = editMarker(clip.markers, QStringLiteral("toggle"), d, d) || changed;
    }
    return changed;
}

} // namespace tesk
