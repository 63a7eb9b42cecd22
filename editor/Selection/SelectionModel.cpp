/*
 * Checks selection requests that arrive as QVariant lists and works out the selection that
 * results. A click goes through a toggled function, which edits a copy of the present lists; those
 * lists then pass through resolvedSelection, which drops unusable entries and completes groups,
 * and focusFor derives the single indices from the result. All functions here take the project as
 * const and return new values, so storing the outcome is up to the caller. Indices refer to
 * positions in the project's lists and hold only while those lists keep their order.
 */
#include "editor/Selection/SelectionModel.h"

#include "model/ProjectTime.h"
#include "model/settings/JsonChecks.h"

#include <QSet>

#include <algorithm>
#include <limits>

namespace tesk {

namespace {

// Both int limits are exact as doubles, so the range test in selectionIndex does not round at the
// edges.
constexpr double kIntLow = double(std::numeric_limits<int>::min());
constexpr double kIntHigh = double(std::numeric_limits<int>::max());

// Sorted integer values of a request list; nothing when an entry is unusable.
std::optional<QList<int>> sortedIndices(const QVariantList& entries)
{
    QList<int> result;
    result.reserve(entries.size());
    for (const QVariant& entry : entries) {
        const std::optional<int> index = selectionIndex(entry);
        if (!index)
            return std::nullopt;
        result.append(*index);
    }
    std::sort(result.begin(), result.end());
    return result;
}

// Order matters here: 5, 2 does not match 2, 5. An entry that is no index yields an empty
// optional, which differs from every int and so ends the comparison.
bool sameIndices(const QVariantList& entries, const QList<int>& present)
{
    if (entries.size() != present.size())
        return false;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (selectionIndex(entries.at(i)) != present.at(i))
            return false;
    }
    return true;
}

QStringList textStrings(const QVariantList& entries)
{
    QStringList result;
    result.reserve(entries.size());
    for (const QVariant& entry : entries)
        result.append(entry.toString());
    return result;
}

// Keeps the order of the request and the first of any repeats: with a count of 4, the entries 3,
// 9, 3, 1 give 3, 1. Sorting is left to resolvedSelection.
QList<int> usableIndices(const QVariantList& entries, qsizetype count)
{
    QList<int> result;
    for (const QVariant& entry : entries) {
        const std::optional<int> index = selectionIndex(entry);
        if (index && *index >= 0 && *index < count && !result.contains(*index))
            result.append(*index);
    }
    return result;
}

// Reads with at() and no range test, so the indices must already have passed usableIndices. Empty
// group ids are left out; otherwise addGroupMembers would pull in every ungrouped item.
template <class Item> void collectGroups(const QList<Item>& items, const QList<int>& indices, QSet<QString>* groups)
{
    for (int index : indices) {
        const QString& group = items.at(index).groupId;
        if (!group.isEmpty())
            groups->insert(group);
    }
}

template <class Item> void addGroupMembers(const QList<Item>& items, const QSet<QString>& groups, QList<int>* indices)
{
    for (int i = 0; i < items.size(); ++i) {
        if (groups.contains(items.at(i).groupId) && !indices->contains(i))
            indices->append(i);
    }
}

// Removes every clip, audio clip and text clip of `group` from the lists.
void dropGroup(const Project& project, const QString& group, SelectionLists* lists)
{
    for (int i = 0; i < project.clips.size(); ++i) {
        if (project.clips.at(i).groupId == group)
            lists->clips.removeAll(i);
    }
    for (int i = 0; i < project.music.size(); ++i) {
        if (project.music.at(i).groupId == group)
            lists->audio.removeAll(i);
    }
    for (const TextClip& clip : project.texts) {
        if (clip.groupId == group)
            lists->texts.removeAll(clip.id);
    }
}

} // namespace

// The type is tested first because QVariant would also convert values such as bools. The number
// 3.0 and the text "3" both give 3, while 3.5 and true give nothing.
std::optional<int> selectionIndex(const QVariant& entry)
{
    switch (entry.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong: {
        bool ok = false;
        // Widened to 64 bits first, so that a value too large for an int is refused instead of
        // being cut down.
        const qlonglong value = entry.toLongLong(&ok);
        if (!ok || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
            return std::nullopt;
        return int(value);
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double value = entry.toDouble();
        if (!settings::integerIn(value, kIntLow, kIntHigh))
            return std::nullopt;
        return int(value);
    }
    case QMetaType::QString: {
        bool ok = false;
        const int value = entry.toString().toInt(&ok);
        return ok ? std::optional<int>(value) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

bool requestsPresentSelection(
    const QVariantList& videos, const QVariantList& audio, const QVariantList& texts, const SelectionLists& present)
{
    // The cheap test in the order sent comes first; the copies and sorts below run only when it
    // fails.
    if (sameIndices(videos, present.clips) && sameIndices(audio, present.audio) && textStrings(texts) == present.texts)
        return true;

    const std::optional<QList<int>> sortedVideos = sortedIndices(videos);
    const std::optional<QList<int>> sortedAudio = sortedIndices(audio);
    // Element-wise: Qt 6.4 compares an empty list with a null one through memcmp on a null pointer.
    const auto same = [](const QList<int>& a, const QList<int>& b) {
        return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend());
    };
    // Only the request needs sorting, as the present index lists are already ascending. A request
    // of 5, 2 matches a selection of 2, 5, but 2, 2 does not match 2 because repeats are kept.
    if (!sortedVideos || !sortedAudio || !same(*sortedVideos, present.clips) || !same(*sortedAudio, present.audio))
        return false;
    // Text ids are held in the order they were added, so both sides are sorted, on copies.
    QStringList requested = textStrings(texts);
    QStringList selected = present.texts;
    std::sort(requested.begin(), requested.end());
    std::sort(selected.begin(), selected.end());
    return requested == selected;
}

SelectionLists resolvedSelection(
    const Project& project, const QVariantList& videos, const QVariantList& audio, const QVariantList& texts)
{
    SelectionLists lists;

    QSet<QString> textIds;
    textIds.reserve(project.texts.size());
    for (const TextClip& clip : project.texts)
        textIds.insert(clip.id);
    // Ids already in the list; it filters repeats here, finds the groups of selected texts and
    // keeps the group pass from adding a text twice.
    QSet<QString> taken;
    for (const QVariant& entry : texts) {
        const QString id = entry.toString();
        if (textIds.contains(id) && !taken.contains(id)) {
            taken.insert(id);
            lists.texts.append(id);
        }
    }

    lists.clips = usableIndices(videos, project.clips.size());
    lists.audio = usableIndices(audio, project.music.size());

    // One pass: members added here bring no groups of their own, and every
    // member of a collected group is added.
    QSet<QString> groups;
    // Groups are gathered from all three kinds before any member is added, so selecting a text can
    // bring in clips and audio clips of its group. If clip 1 and audio clip 0 share a group,
    // requesting clip 1 selects both.
    for (const TextClip& clip : project.texts) {
        if (!clip.groupId.isEmpty() && taken.contains(clip.id))
            groups.insert(clip.groupId);
    }
    collectGroups(project.clips, lists.clips, &groups);
    collectGroups(project.music, lists.audio, &groups);
    if (!groups.isEmpty()) {
        addGroupMembers(project.clips, groups, &lists.clips);
        addGroupMembers(project.music, groups, &lists.audio);
        // Texts added for their group follow the requested ones, in project order.
        for (const TextClip& clip : project.texts) {
            if (groups.contains(clip.groupId) && !taken.contains(clip.id)) {
                taken.insert(clip.id);
                lists.texts.append(clip.id);
            }
        }
    }

    // Group members were appended at the end, so sorting comes last. focusFor relies on it to find
    // the lowest index first.
    std::sort(lists.clips.begin(), lists.clips.end());
    std::sort(lists.audio.begin(), lists.audio.end());
    return lists;
}

// Clips take precedence over audio clips, and those over texts. The lists must fit the project, as
// their first index is read unchecked. Fields a branch does not set keep their value from before:
// an audio selection leaves selectedClip alone, and an empty selection keeps both selectedClip and
// selectedAsset.
SelectionFocus focusFor(const Project& project, const SelectionLists& lists, const SelectionFocus& before)
{
    SelectionFocus focus = before;
    if (!lists.clips.isEmpty()) {
        const int first = lists.clips.constFirst();
        focus.inspectedClip = first;
        focus.selectedClip = first;
        focus.selectedAsset = assetIndexOf(project, project.clips.at(first).assetId);
        focus.selectedMusic = -1;
    } else if (!lists.audio.isEmpty()) {
        const int first = lists.audio.constFirst();
        focus.inspectedClip = -1;
        focus.selectedMusic = first;
        focus.selectedAsset = assetIndexOf(project, project.music.at(first).assetId);
    } else {
        focus.inspectedClip = -1;
        focus.selectedMusic = -1;
        if (!lists.texts.isEmpty())
            focus.selectedClip = -1;
    }
    return focus;
}

// Removing a grouped clip also takes its audio clips and texts out of the lists, since
// resolvedSelection would otherwise bring the clip straight back through a remaining member. An
// index being removed must be valid in the project.
SelectionLists toggledClip(const Project& project, const SelectionLists& present, int index)
{
    SelectionLists lists = present;
    if (lists.clips.contains(index)) {
        lists.clips.removeAll(index);
        const QString& group = project.clips.at(index).groupId;
        if (!group.isEmpty())
            dropGroup(project, group, &lists);
    } else {
        // Appended at the end, so the result may be out of order until resolvedSelection sorts it.
        lists.clips.append(index);
    }
    return lists;
}

SelectionLists toggledMusic(const Project& project, const SelectionLists& present, int index)
{
    SelectionLists lists = present;
    if (lists.audio.contains(index)) {
        lists.audio.removeAll(index);
        const QString& group = project.music.at(index).groupId;
        if (!group.isEmpty())
            dropGroup(project, group, &lists);
    } else {
        lists.audio.append(index);
    }
    return lists;
}

// An id the project does not have is still appended here; resolvedSelection filters it out.
SelectionLists toggledText(const Project& project, const SelectionLists& present, const QString& id)
{
    SelectionLists lists = present;
    if (!lists.texts.contains(id)) {
        lists.texts.append(id);
        return lists;
    }
    lists.texts.removeAll(id);
    for (const TextClip& clip : project.texts) {
        if (clip.id == id && !clip.groupId.isEmpty()) {
            // The group is looked up in the project, as the lists hold nothing but ids.
            dropGroup(project, clip.groupId, &lists);
            break;
        }
    }
    return lists;
}

QVariantList indexVariants(const QList<int>& indices)
{
    QVariantList result;
    result.reserve(indices.size());
    for (int index : indices)
        result.append(index);
    return result;
}

QVariantList textVariants(const QStringList& ids)
{
    QVariantList result;
    result.reserve(ids.size());
    for (const QString& id : ids)
        result.append(id);
    return result;
}

int assetIndexOf(const Project& project, const QString& assetId)
{
    for (int i = 0; i < project.assets.size(); ++i) {
        if (project.assets.at(i).id == assetId)
            return i;
    }
    return -1;
}

// The library asset is returned as a pointer into the project's own list, so it must not be used
// after that list changes or the project is gone.
const Asset* selectedSourceOf(const Project& project, const SelectionFocus& focus)
{
    if (focus.selectedClip >= 0 && focus.selectedClip < project.clips.size())
        return project.asset(project.clips.at(focus.selectedClip).assetId);
    if (focus.selectedAsset >= 0 && focus.selectedAsset < project.assets.size())
        return &project.assets.at(focus.selectedAsset);
    return nullptr;
}

// Starts from the project length and can only grow: with a length of 8000, an audio clip starting
// at 6000 and lasting 5000 gives 11000.
qint64 contentDuration(const Project& project)
{
    qint64 end = project.length();
    for (const MusicClip& clip : project.music)
        end = std::max(end, addTime(clip.startMs, clip.length()));
    return end;
}

qint64 tSourceTime(const Project& project, int index, qint64 time)
{
    const Clip& clip = project.clips.at(index);
    // A time before the clip counts as its start. For a clip at 10000 with inMs 2000 and length
    // 5000, time 12000 gives 4000, 9000 gives 2000 and 20000 gives 7000, the end of its range.
    const qint64 elapsed = std::max<qint64>(0, subTime(time, project.startOf(index)));
    return addTime(clip.inMs, std::min(clip.length(), elapsed));
}

} // namespace tesk
