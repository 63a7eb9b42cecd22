/*
 * Converts the selection between list indices and the ids kept in an undo point. An index only
 * means something for the list it was taken from, so historyEntry stores ids and restoredSelection
 * looks them up again in the entry's own project.
 */
#include "editor/History/HistorySelection.h"

#include <algorithm>

namespace tesk {

namespace {

// The ids of the records at `indices`, in that order, skipping stale indices.
template <typename Record> QStringList idsAt(const QList<Record>& records, const QList<int>& indices)
{
    QStringList ids;
    for (int index : indices) {
        if (index >= 0 && index < records.size())
            ids.append(records.at(index).id);
    }
    return ids;
}

// Ascending indices of the records whose id is listed.
template <typename Record> QList<int> indicesOf(const QList<Record>& records, const QStringList& ids)
{
    // The result follows the records, not the ids: with records a, b, c and ids c, a it is 0, 2.
    // An id that is gone adds nothing.
    QList<int> indices;
    for (int i = 0; i < records.size(); ++i) {
        if (ids.contains(records.at(i).id))
            indices.append(i);
    }
    return indices;
}

template <typename Record> int firstIndexOf(const QList<Record>& records, const QString& id)
{
    for (int i = 0; i < records.size(); ++i) {
        if (records.at(i).id == id)
            return i;
    }
    return -1;
}

// An index outside the list, such as -1, gives an empty id, which restoredSelection takes as
// nothing to look up.
template <typename Record> QString idAt(const QList<Record>& records, int index)
{
    return index >= 0 && index < records.size() ? records.at(index).id : QString();
}

} // namespace

HistoryEntry historyEntry(const Project& project, const HistorySelection& present)
{
    HistoryEntry entry;
    entry.project = project;
    entry.playhead = present.playhead;
    entry.textIds = present.lists.texts;
    entry.clipId = idAt(project.clips, present.focus.selectedClip);
    entry.clipIds = idsAt(project.clips, present.lists.clips);
    entry.musicIds = idsAt(project.music, present.lists.audio);
    entry.assetId = idAt(project.assets, present.focus.selectedAsset);
    return entry;
}

HistorySelection restoredSelection(const HistoryEntry& entry, qint64 playheadLimit)
{
    const Project& project = entry.project;
    HistorySelection restored;
    // With a limit of 3000 a stored 5000 comes back as 3000, and a negative value as 0.
    restored.playhead = std::min(std::max<qint64>(entry.playhead, 0), playheadLimit);
    restored.lists.texts = entry.textIds;
    restored.lists.clips = indicesOf(project.clips, entry.clipIds);
    restored.lists.audio = indicesOf(project.music, entry.musicIds);

    SelectionFocus& focus = restored.focus;
    // Restored clips come first: the earliest in the list becomes both the inspected and the
    // selected clip. The stored current clip is only a fallback, and gives -1 if its id is gone.
    if (!restored.lists.clips.isEmpty()) {
        focus.inspectedClip = restored.lists.clips.first();
        focus.selectedClip = focus.inspectedClip;
    } else if (restored.lists.texts.isEmpty() && !entry.clipId.isEmpty()) {
        focus.selectedClip = firstIndexOf(project.clips, entry.clipId);
    }
    // Audio gets the focus only when no clip was restored, so the two never hold it together.
    if (restored.lists.clips.isEmpty() && !restored.lists.audio.isEmpty())
        focus.selectedMusic = restored.lists.audio.first();
    focus.selectedAsset = entry.assetId.isEmpty() ? -1 : assetIndexOf(project, entry.assetId);
    return restored;
}

} // namespace tesk
