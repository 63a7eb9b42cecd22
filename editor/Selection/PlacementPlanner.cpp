#include "editor/Selection/PlacementPlanner.h"
#include "editor/Selection/PlacementRules.h"

#include "editor/Selection/SelectionModel.h"
#include "editor/Timeline/MainMagnet.h"
#include "editor/Timeline/TrackRows.h"
#include "model/ProjectTime.h"
#include "model/ProjectValidAfter.h"

#include <QSet>

#include <algorithm>
#include <limits>
#include <utility>

namespace tesk {

namespace {

using placement::assetName;
using placement::kMaxLanes;
using placement::laneCount;
using placement::refusal;

// The overlap search moves the group right at most this often.
constexpr int kOverlapPasses = 193;

// One item being placed: an asset, or a selected clip or audio clip.
struct Entry {
    bool audio = false;
    int index = 0;
    int lane = 0;
    qint64 offset = 0;
    qint64 length = 0;
    QString name;
    int sourceLane = -1;
};

enum class LaneMode { Existing, InsertRows, UnderMain };

bool holdsItems(const Project& project, bool audio)
{
    return audio ? !project.music.isEmpty() : !project.clips.isEmpty();
}

template <class Item> void raiseLanes(QList<Item>* items, int from, int by)
{
    for (Item& item : *items) {
        if (item.lane >= from)
            item.lane += by;
    }
}

void raiseItemLanes(Project* project, bool audio, int from, int by)
{
    if (audio)
        raiseLanes(&project->music, from, by);
    else
        raiseLanes(&project->clips, from, by);
}

// Lane states of one kind after lanes [c, c + n) were inserted.
void insertLaneStates(Project* project, bool audio, int c, int n, int newCount)
{
    QMap<int, TrackState>& states = audio ? project->audioLaneStates : project->videoLaneStates;
    TrackState& main = audio ? project->audioTrack : project->videoTrack;
    const int oldCount = laneCount(project, audio);
    QMap<int, TrackState> moved;
    for (int l = 0; l < oldCount; ++l) {
        if (l == 0)
            moved.insert(l < c ? l : l + n, main);
        else if (states.contains(l))
            moved.insert(l < c ? l : l + n, states.value(l));
    }
    main = moved.contains(0) ? moved.take(0) : TrackState{};
    for (auto it = moved.begin(); it != moved.end();) {
        if (it.key() >= newCount)
            it = moved.erase(it);
        else
            ++it;
    }
    states = moved;
}

// Inserts lanes for the entries at display row `row` of `rows`.
std::optional<PlacementPlan> insertRows(
    Project* project, const QList<TrackRef>& rows, int row, bool moving, QList<Entry>* entries)
{
    QList<TrackRef> workRows = rows;
    QList<TrackRef> newRows;
    for (const bool audio : {false, true}) {
        int n = 0;
        for (const Entry& entry : std::as_const(*entries)) {
            if (entry.audio == audio)
                n = std::max(n, entry.lane + 1);
        }
        if (n == 0)
            continue;
        int c = 0;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (rows.at(i).audio == audio && (audio ? i < row : i >= row))
                ++c;
        }
        const bool items = holdsItems(*project, audio);
        const int count = laneCount(project, audio);
        if (items ? count + n > kMaxLanes : n > kMaxLanes)
            return refusal(QStringLiteral("轨道数量已达上限。"));
        raiseItemLanes(project, audio, c, n);
        if (!audio && !project->clips.isEmpty() && project->primaryVideoLane >= c)
            project->primaryVideoLane += n;
        const int newCount = items ? count + n : n;
        insertLaneStates(project, audio, c, n, newCount);
        laneCount(project, audio) = newCount;
        for (TrackRef& ref : workRows) {
            if (ref.audio == audio && ref.lane >= c)
                ref.lane += n;
        }
        for (Entry& entry : *entries) {
            if (entry.audio == audio)
                entry.lane += c;
        }
        if (audio) {
            for (int lane = c; lane < c + n; ++lane)
                newRows.append({true, lane});
        } else {
            for (int lane = c + n - 1; lane >= c; --lane)
                newRows.append({false, lane});
        }
    }
    if (moving) {
        // Moved items keep the top-to-bottom order of the rows they left.
        QList<TrackRef> ordered;
        for (const TrackRef& source : rows) {
            for (const Entry& entry : std::as_const(*entries)) {
                const TrackRef target{entry.audio, entry.lane};
                if (entry.audio == source.audio && entry.sourceLane == source.lane && !ordered.contains(target)
                    && newRows.contains(target))
                    ordered.append(target);
            }
        }
        for (const TrackRef& ref : std::as_const(newRows)) {
            if (!ordered.contains(ref))
                ordered.append(ref);
        }
        newRows = ordered;
    }
    for (qsizetype i = 0; i < newRows.size(); ++i)
        workRows.insert(row + i, newRows.at(i));
    project->trackOrder = workRows;
    return {};
}

// Puts k new lanes under lane 0 of every kind that is being placed.
std::optional<PlacementPlan> insertUnderMain(Project* project, int k, const QList<Entry>& entries)
{
    for (const bool audio : {false, true}) {
        const bool placed
            = std::any_of(entries.begin(), entries.end(), [audio](const Entry& e) { return e.audio == audio; });
        if (!placed || !holdsItems(*project, audio))
            continue;
        if (laneCount(project, audio) + k > kMaxLanes)
            return refusal(QStringLiteral("轨道数量已达上限。"));
        raiseItemLanes(project, audio, 0, k);
        if (!audio)
            project->primaryVideoLane += k;
        for (TrackRef& ref : project->trackOrder) {
            if (ref.audio == audio)
                ref.lane += k;
        }
        QMap<int, TrackState>& states = audio ? project->audioLaneStates : project->videoLaneStates;
        TrackState& main = audio ? project->audioTrack : project->videoTrack;
        QMap<int, TrackState> moved;
        for (auto it = states.cbegin(); it != states.cend(); ++it)
            moved.insert(it.key() + k, it.value());
        moved.insert(k, main);
        states = moved;
        main = TrackState{};
        laneCount(project, audio) += k;
    }
    return {};
}

bool selectedItem(const PlacementContext& context, bool moving, bool audio, int index)
{
    return moving && (audio ? context.selectedAudio : context.selectedClips).contains(index);
}

// Calls `visit(index, start, length)` for every item of one kind on one lane, selected ones left
// out when moving.
template <class Visit>
void forEachStaying(
    const Project& project, bool audio, int lane, bool moving, const PlacementContext& context, Visit visit)
{
    const auto walk = [&](const auto& items) {
        for (int i = 0; i < items.size(); ++i) {
            if (items.at(i).lane == lane && !selectedItem(context, moving, audio, i))
                visit(i, items.at(i).startMs, items.at(i).length());
        }
    };
    if (audio)
        walk(project.music);
    else
        walk(project.clips);
}

// Start and end of every item of one kind on one lane, selected ones left out when moving.
QList<QPair<qint64, qint64>> laneSpans(
    const Project& project, bool audio, int lane, bool moving, const PlacementContext& context)
{
    QList<QPair<qint64, qint64>> spans;
    forEachStaying(project, audio, lane, moving, context, [&spans](int, qint64 start, qint64 length) {
        spans.append({start, addTime(start, length)});
    });
    return spans;
}

// Where a lane code asks the items to go.
struct LaneTarget {
    LaneMode mode = LaneMode::Existing;
    // The lane the lowest item of each kind goes to.
    int base = 0;
    // The display row the new lanes go in at.
    int insertRow = 0;
    // How many new lanes go under lane 0.
    int underLanes = 0;
};

// Reads a request's lane code and time into `target`, refusing what is out of range.
std::optional<PlacementPlan> readTarget(int lane, qint64 position, qsizetype rowCount, LaneTarget* target)
{
    if (lane >= 0 && lane < kMaxLanes) {
        target->base = lane;
    } else if (lane >= kInsertLaneBase && lane <= kInsertLaneBase + 64) {
        target->mode = LaneMode::InsertRows;
        target->insertRow = lane - kInsertLaneBase;
        if (target->insertRow > rowCount)
            return refusal(QStringLiteral("目标轨道间隙已变化，请重新拖动。"));
    } else if (lane >= -33 && lane <= -2) {
        target->mode = LaneMode::UnderMain;
        target->underLanes = -lane - 1;
    } else {
        return refusal(QStringLiteral("时间位置或轨道数量超出范围。"));
    }
    if (position < 0 || position > kMaxProjectTimeMs)
        return refusal(QStringLiteral("时间位置或轨道数量超出范围。"));
    return {};
}

// Lowers `start` and `lane` to the earliest start and lowest lane among the selected `items`.
template <class Item> void widenOrigin(const QList<Item>& items, const QList<int>& selected, qint64* start, int* lane)
{
    for (int index : selected) {
        if (index >= 0 && index < items.size()) {
            *start = std::min(*start, items.at(index).startMs);
            *lane = std::min(*lane, items.at(index).lane);
        }
    }
}

// Adds the selected `items` of one kind, each at its distance from `origin` and `lowestLane`
// placed on `base`; refuses an item on a locked lane.
template <class Item>
std::optional<PlacementPlan> appendMoved(const Project& project, const QList<Item>& items, const QList<int>& selected,
    bool audio, int base, int lowestLane, qint64 origin, QList<Entry>* entries)
{
    for (int index : selected) {
        if (index < 0 || index >= items.size())
            continue;
        const Item& item = items.at(index);
        if (project.track(audio, item.lane).locked)
            return refusal(QStringLiteral("所选轨道已锁定。"));
        entries->append({audio, index, base + item.lane - lowestLane, subTime(item.startMs, origin), item.length(),
            assetName(project, item.assetId), item.lane});
    }
    return {};
}

// The selected clips, then the selected audio clips, keeping their time and lane distances.
std::optional<PlacementPlan> movedEntries(
    const Project& project, const PlacementContext& context, int base, QList<Entry>* entries)
{
    qint64 origin = std::numeric_limits<qint64>::max();
    int clipLane = kMaxLanes;
    int audioLane = kMaxLanes;
    widenOrigin(project.clips, context.selectedClips, &origin, &clipLane);
    widenOrigin(project.music, context.selectedAudio, &origin, &audioLane);
    if (std::optional<PlacementPlan> refused
        = appendMoved(project, project.clips, context.selectedClips, false, base, clipLane, origin, entries))
        return refused;
    return appendMoved(project, project.music, context.selectedAudio, true, base, audioLane, origin, entries);
}

// The listed assets one after another on `base`, each asset once; what names no asset is skipped.
QList<Entry> droppedEntries(const Project& project, const QVariantList& assets, int base)
{
    QList<Entry> entries;
    QSet<int> taken;
    qint64 offset = 0;
    for (const QVariant& value : assets) {
        const std::optional<int> index = selectionIndex(value);
        if (!index || *index < 0 || *index >= project.assets.size() || taken.contains(*index))
            continue;
        taken.insert(*index);
        const Asset& asset = project.assets.at(*index);
        entries.append({asset.audioOnly, *index, base, offset, asset.durationMs, QFileInfo(asset.path).fileName(), -1});
        offset = addTime(offset, asset.durationMs);
    }
    return entries;
}

// Makes the new lanes that the lane code asks for.
std::optional<PlacementPlan> makeLanes(
    Project* project, const QList<TrackRef>& rows, const LaneTarget& target, bool moving, QList<Entry>* entries)
{
    if (target.mode == LaneMode::InsertRows)
        return insertRows(project, rows, target.insertRow, moving, entries);
    if (target.mode == LaneMode::UnderMain)
        return insertUnderMain(project, target.underLanes, *entries);
    return {};
}

// Refuses target lanes that are locked, past the limit, or hold video clips of another track kind.
std::optional<PlacementPlan> checkTargetLanes(const Project& project, const QList<Entry>& entries, bool moving)
{
    for (const Entry& entry : entries) {
        if (entry.lane >= kMaxLanes || project.track(entry.audio, entry.lane).locked)
            return refusal(QStringLiteral("目标轨道已锁定或轨道数量超限。"));
    }
    for (const Entry& entry : entries) {
        if (entry.audio)
            continue;
        const QString kind = moving ? project.clips.at(entry.index).trackKind() : QStringLiteral("video");
        for (const Clip& clip : project.clips) {
            if (clip.lane == entry.lane && clip.trackKind() != kind)
                return refusal(QStringLiteral("目标轨道不支持此素材类型。"));
        }
    }
    return {};
}

// The entries that land on the main lane while its magnet is on, by their place in `entries`.
QList<int> magneticEntries(const Project& project, const QList<Entry>& entries, LaneMode mode)
{
    QList<int> result;
    const QPair<QString, int> main = project.mainTrack();
    if (main.first == QLatin1String("text") || !project.mainMagnet || mode != LaneMode::Existing)
        return result;
    const bool mainAudio = main.first == QLatin1String("audio");
    for (int i = 0; i < entries.size(); ++i) {
        if (entries.at(i).audio == mainAudio && entries.at(i).lane == main.second)
            result.append(i);
    }
    return result;
}

struct MainItem {
    int index;
    qint64 start;
    qint64 length;
};

// The slot between the items (0 before the first) with the edge nearest to `point`; the earlier
// edge wins a tie.
int nearestSlot(const QList<MainItem>& items, qint64 point)
{
    qint64 best = std::numeric_limits<qint64>::max();
    int slot = 0;
    for (int i = 0; i < items.size(); ++i) {
        const qint64 toStart = std::abs(subTime(point, items.at(i).start));
        if (toStart < best) {
            best = toStart;
            slot = i;
        }
        const qint64 toEnd = std::abs(subTime(point, addTime(items.at(i).start, items.at(i).length)));
        if (toEnd < best) {
            best = toEnd;
            slot = i + 1;
        }
    }
    return slot;
}

// Packs the items from 0 with room for the group's main-lane span [from, to) in `slot`, and gives
// the group's start; refuses when the group would have to start before 0.
std::optional<PlacementPlan> packAroundSlot(
    Project* project, bool audio, const QList<MainItem>& items, int slot, qint64 from, qint64 to, qint64* groupStart)
{
    qint64 t = 0;
    for (int j = 0; j <= items.size(); ++j) {
        if (j == slot) {
            if (t < from)
                return refusal(QStringLiteral("组合无法在保持相对位置的同时插入主轨开头。"));
            *groupStart = subTime(t, from);
            t = addTime(t, subTime(to, from));
        }
        if (j < items.size()) {
            const MainItem& item = items.at(j);
            if (audio)
                project->music[item.index].startMs = t;
            else
                project->clips[item.index].startMs = t;
            t = addTime(t, item.length);
        }
    }
    return {};
}

// A drop onto the main lane with its magnet on goes into the nearest gap between the main-lane
// items, which are then packed from 0.
std::optional<PlacementPlan> insertMagnetically(Project* project, const QList<Entry>& entries,
    const QList<int>& mainEntries, bool moving, const PlacementContext& context, qint64 position, qint64* groupStart)
{
    qint64 from = std::numeric_limits<qint64>::max();
    qint64 to = std::numeric_limits<qint64>::min();
    for (int i : mainEntries) {
        from = std::min(from, entries.at(i).offset);
        to = std::max(to, addTime(entries.at(i).offset, entries.at(i).length));
    }
    const QPair<QString, int> main = project->mainTrack();
    const bool audio = main.first == QLatin1String("audio");
    QList<MainItem> items;
    forEachStaying(*project, audio, main.second, moving, context, [&items](int index, qint64 start, qint64 length) {
        items.append({index, start, length});
    });
    std::sort(items.begin(), items.end(), [](const MainItem& a, const MainItem& b) { return a.start < b.start; });
    const int slot = nearestSlot(items, addTime(position, from));
    return packAroundSlot(project, audio, items, slot, from, to, groupStart);
}

// The earliest group start from which no entry off the main lane overlaps what is on its lane.
qint64 pastOverlaps(const Project& project, const QList<Entry>& entries, const QList<int>& mainEntries, bool moving,
    const PlacementContext& context, qint64 groupStart)
{
    qint64 next = groupStart;
    for (int i = 0; i < entries.size(); ++i) {
        if (mainEntries.contains(i))
            continue;
        const Entry& entry = entries.at(i);
        const qint64 start = addTime(groupStart, entry.offset);
        const qint64 end = addTime(start, entry.length);
        for (const QPair<qint64, qint64>& span : laneSpans(project, entry.audio, entry.lane, moving, context)) {
            if (start < span.second && span.first < end)
                next = std::max(next, subTime(span.second, entry.offset));
        }
    }
    return next;
}

// Pushes the whole group right past what it overlaps on its lanes; a magnetic insert may not move.
std::optional<PlacementPlan> clearOverlaps(const Project& project, const QList<Entry>& entries,
    const QList<int>& mainEntries, bool moving, const PlacementContext& context, qint64* groupStart)
{
    for (int pass = 0; pass < kOverlapPasses; ++pass) {
        const qint64 next = pastOverlaps(project, entries, mainEntries, moving, context, *groupStart);
        if (next == *groupStart)
            break;
        if (!mainEntries.isEmpty())
            return refusal(QStringLiteral("组合的其他轨道发生重叠，无法插入主轨。"));
        *groupStart = next;
    }
    return {};
}

// Adds a clip or audio clip of the entry's asset at `start`; gives its index.
int addAssetItem(Project* project, const Entry& entry, qint64 start)
{
    const Asset& asset = project->assets.at(entry.index);
    if (entry.audio) {
        MusicClip clip;
        clip.id = newId();
        clip.assetId = asset.id;
        clip.inMs = 0;
        clip.outMs = asset.durationMs;
        clip.startMs = start;
        clip.lane = entry.lane;
        clip.volume = 0.5;
        clip.enabled = true;
        project->music.append(clip);
        return int(project->music.size()) - 1;
    }
    Clip clip = makeClip(asset.id, 0, asset.durationMs);
    clip.startMs = start;
    clip.lane = entry.lane;
    project->clips.append(clip);
    return int(project->clips.size()) - 1;
}

// Moves the selected items or adds the assets' items where the group starting at `groupStart`
// puts them, widening the lane counts; gives each entry's item index.
QList<int> putEntries(Project* project, const QList<Entry>& entries, qint64 groupStart, bool moving)
{
    QList<int> placed;
    placed.reserve(entries.size());
    for (const Entry& entry : entries) {
        int& count = laneCount(project, entry.audio);
        count = std::max(count, entry.lane + 1);
        const qint64 start = addTime(groupStart, entry.offset);
        if (!moving) {
            placed.append(addAssetItem(project, entry, start));
            continue;
        }
        if (entry.audio) {
            project->music[entry.index].startMs = start;
            project->music[entry.index].lane = entry.lane;
        } else {
            project->clips[entry.index].startMs = start;
            project->clips[entry.index].lane = entry.lane;
        }
        placed.append(entry.index);
    }
    return placed;
}

// What the ghost draws of each entry: its item where it finally stands.
QList<PlacedSegment> placedSegments(const Project& project, const QList<Entry>& entries, const QList<int>& placed)
{
    QList<PlacedSegment> segments;
    segments.reserve(entries.size());
    for (int i = 0; i < entries.size(); ++i) {
        const Entry& entry = entries.at(i);
        PlacedSegment segment;
        const auto standing = [&segment](const auto& item) {
            segment.id = item.id;
            segment.start = item.startMs;
            segment.lane = item.lane;
        };
        if (entry.audio)
            standing(project.music.at(placed.at(i)));
        else
            standing(project.clips.at(placed.at(i)));
        segment.name = entry.name;
        segment.length = entry.length;
        segment.previewLane = entry.lane;
        segment.audio = entry.audio;
        segments.append(segment);
    }
    return segments;
}

qint64 earliestStart(const QList<PlacedSegment>& segments)
{
    qint64 earliest = std::numeric_limits<qint64>::max();
    for (const PlacedSegment& segment : segments)
        earliest = std::min(earliest, segment.start);
    return earliest;
}

} // namespace

PlacementPlan planPlacement(Project* project, const QVariantList& assets, bool moving, qint64 position, int lane,
    bool commit, const PlacementContext& context)
{
    if (moving && context.textsSelected)
        return refusal(QStringLiteral("请单独移动文字或音视频素材。"));
    if (moving && context.selectionBusy)
        return refusal(QStringLiteral("素材正在处理中。"));

    const Project before = *project;
    project->primaryVideoLane = project->primaryLane();
    const QList<TrackRef> rows = project->orderedTracks();
    LaneTarget target;
    if (std::optional<PlacementPlan> refused = readTarget(lane, position, rows.size(), &target))
        return std::move(*refused);
    project->makeExplicit();

    QList<Entry> entries;
    if (moving) {
        if (std::optional<PlacementPlan> refused = movedEntries(*project, context, target.base, &entries))
            return std::move(*refused);
    } else {
        entries = droppedEntries(*project, assets, target.base);
    }
    if (entries.isEmpty())
        return refusal(QStringLiteral("请选择要拖动的素材。"));
    if (std::optional<PlacementPlan> refused = makeLanes(project, rows, target, moving, &entries))
        return std::move(*refused);
    if (std::optional<PlacementPlan> refused = checkTargetLanes(*project, entries, moving))
        return std::move(*refused);

    const QList<int> mainEntries = magneticEntries(*project, entries, target.mode);
    const bool magnetic = !mainEntries.isEmpty();
    qint64 groupStart = position;
    if (magnetic) {
        if (std::optional<PlacementPlan> refused
            = insertMagnetically(project, entries, mainEntries, moving, context, position, &groupStart))
            return std::move(*refused);
    }
    if (std::optional<PlacementPlan> refused
        = clearOverlaps(*project, entries, mainEntries, moving, context, &groupStart))
        return std::move(*refused);

    const bool wasEmpty = project->clips.isEmpty() && project->music.isEmpty();
    const QList<int> placed = putEntries(project, entries, groupStart, moving);
    if (wasEmpty)
        project->primaryTrackAudio = entries.constFirst().audio;
    packMainTrack(project);
    project->clearEmptyTracks();
    QList<PlacedSegment> segments = placedSegments(*project, entries, placed);
    const qint64 earliest = earliestStart(segments);

    if (commit && !(context.current ? validAfter(*project, *context.current) : project->valid()))
        return refusal(QStringLiteral("放置位置或素材数量无效。"));
    if (!context.preservesBusyClips(*project))
        return refusal(QStringLiteral("素材正在处理中，不能移动该片段。"));

    PlacementPlan plan;
    plan.valid = true;
    plan.start = earliest;
    plan.segments = std::move(segments);
    plan.displaced = shiftedPositions(before, *project, context.selectedClips, context.selectedAudio, moving);
    plan.laneDrop = PlacementPlan::LaneDrop{earliest != position, rowsFor(*project), magnetic};
    return plan;
}

} // namespace tesk
