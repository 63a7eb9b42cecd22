#include "editor/Selection/SelectionMovePlanner.h"

#include "editor/Selection/PlacementPlanner.h"
#include "editor/Selection/PlacementRules.h"
#include "model/ProjectTime.h"
#include "model/ProjectValidAfter.h"
#include "model/settings/GraphicStyle.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace tesk {

namespace {

using placement::assetName;
using placement::laneCount;
using placement::refusal;

enum Kind { VideoKind = 0, AudioKind = 1, TextKind = 2 };

struct Row {
    int kind;
    int lane;

    bool operator==(const Row&) const = default;
};

struct MovingItem {
    int kind;
    int index;
    int sourceRow;
    int targetRow = -1;
    QString id;
    QString name;
    qint64 start;
    qint64 length;
};

bool laneLocked(const Project& project, const Row& row)
{
    return row.kind == TextKind ? project.textLaneLocked(row.lane)
                                : project.track(row.kind == AudioKind, row.lane).locked;
}

// Starts and ends of the items that stay on one lane, sorted by start, with
// the largest end so far, so that one binary search answers an overlap test.
struct LaneSpans {
    std::vector<qint64> starts;
    std::vector<qint64> maxEnds;

    bool overlaps(qint64 start, qint64 end) const
    {
        const auto first = std::lower_bound(starts.begin(), starts.end(), end);
        const std::size_t count = std::size_t(first - starts.begin());
        return count > 0 && maxEnds.at(count - 1) > start;
    }
};

QHash<QPair<int, int>, LaneSpans> staySpans(const Project& project, const QSet<QString>& moving)
{
    QHash<QPair<int, int>, std::vector<QPair<qint64, qint64>>> spans;
    for (const Clip& clip : project.clips) {
        if (!moving.contains(clip.id))
            spans[{VideoKind, clip.lane}].push_back({clip.startMs, addTime(clip.startMs, clip.length())});
    }
    for (const MusicClip& clip : project.music) {
        if (!moving.contains(clip.id))
            spans[{AudioKind, clip.lane}].push_back({clip.startMs, addTime(clip.startMs, clip.length())});
    }
    for (const TextClip& clip : project.texts) {
        if (!moving.contains(clip.id))
            spans[{TextKind, clip.lane}].push_back({clip.startMs, addTime(clip.startMs, clip.durationMs)});
    }
    QHash<QPair<int, int>, LaneSpans> result;
    for (auto it = spans.begin(); it != spans.end(); ++it) {
        std::vector<QPair<qint64, qint64>>& list = it.value();
        std::sort(list.begin(), list.end());
        LaneSpans& lane = result[it.key()];
        qint64 maxEnd = std::numeric_limits<qint64>::min();
        for (const QPair<qint64, qint64>& span : list) {
            maxEnd = std::max(maxEnd, span.second);
            lane.starts.push_back(span.first);
            lane.maxEnds.push_back(maxEnd);
        }
    }
    return result;
}

// Packs the main text lane around the moved block, which lands in the slot
// whose edge is nearest to `position`; gives the block's new start.
qint64 packMainTextLane(
    Project* project, int lane, const QSet<QString>& moving, qint64 blockStart, qint64 blockEnd, qint64 position)
{
    QList<int> staying;
    for (int i = 0; i < project->texts.size(); ++i) {
        if (project->texts.at(i).lane == lane && !moving.contains(project->texts.at(i).id))
            staying.append(i);
    }
    std::stable_sort(staying.begin(), staying.end(),
        [project](int a, int b) { return project->texts.at(a).startMs < project->texts.at(b).startMs; });

    qint64 best = std::numeric_limits<qint64>::max();
    int slot = 0;
    for (int i = 0; i < staying.size(); ++i) {
        const TextClip& clip = project->texts.at(staying.at(i));
        const qint64 toStart = std::abs(subTime(clip.startMs, position));
        if (toStart < best) {
            best = toStart;
            slot = i;
        }
        const qint64 toEnd = std::abs(subTime(addTime(clip.startMs, clip.durationMs), position));
        if (toEnd < best) {
            best = toEnd;
            slot = clip.durationMs == 0 ? i : i + 1;
        }
    }
    qint64 target = position;
    qint64 cursor = 0;
    for (int i = 0; i <= staying.size(); ++i) {
        if (i == slot) {
            target = cursor;
            cursor = addTime(cursor, subTime(blockEnd, blockStart));
        }
        if (i < staying.size()) {
            TextClip& clip = project->texts[staying.at(i)];
            clip.startMs = cursor;
            cursor = addTime(cursor, clip.durationMs);
        }
    }
    return target;
}

// Gives the lanes their numbers in the final row order: video lanes count
// up from the bottom video row, audio and text lanes down from the top.
void renumberLanes(Project* project, const QList<Row>& rows)
{
    const int primary = project->primaryLane();
    int videoRows = 0;
    for (const Row& row : rows)
        videoRows += row.kind == VideoKind ? 1 : 0;

    QHash<int, int> videoMap;
    QHash<int, int> audioMap;
    QHash<int, int> textMap;
    QMap<int, TrackState> videoStates;
    QMap<int, TrackState> audioStates;
    QList<TrackState> textStates;
    QList<TrackRef> order;
    int video = 0;
    int audio = 0;
    for (const Row& row : rows) {
        if (row.kind == VideoKind) {
            const int lane = videoRows - 1 - video++;
            videoMap.insert(row.lane, lane);
            videoStates.insert(lane, std::as_const(*project).track(false, row.lane));
            order.append({false, lane});
        } else if (row.kind == AudioKind) {
            const int lane = audio++;
            audioMap.insert(row.lane, lane);
            audioStates.insert(lane, std::as_const(*project).track(true, row.lane));
            order.append({true, lane});
        } else {
            textMap.insert(row.lane, int(textStates.size()));
            textStates.append(row.lane < project->textTracks.size() ? project->textTracks.at(row.lane) : TrackState{});
        }
    }
    for (Clip& clip : project->clips)
        clip.lane = videoMap.value(clip.lane, 0);
    for (MusicClip& clip : project->music)
        clip.lane = audioMap.value(clip.lane, 0);
    for (TextClip& clip : project->texts)
        clip.lane = textMap.value(clip.lane, 0);
    project->trackOrder = order;
    project->textTracks = textStates;
    project->videoTrack = videoStates.contains(0) ? videoStates.take(0) : TrackState{};
    project->videoLaneStates = videoStates;
    project->audioTrack = audioStates.contains(0) ? audioStates.take(0) : TrackState{};
    project->audioLaneStates = audioStates;
    project->videoLaneCount = std::max(1, videoRows);
    project->audioLaneCount = std::max(1, audio);
    project->primaryVideoLane = videoMap.value(primary, 0);
}

// The rows as the timeline shows them: the text rows first, then the video and audio rows.
QList<Row> displayRows(const Project& project)
{
    QList<Row> rows;
    for (int lane = 0; lane < project.textTracks.size(); ++lane)
        rows.append({TextKind, lane});
    for (const TrackRef& ref : project.orderedTracks())
        rows.append({ref.audio ? AudioKind : VideoKind, ref.lane});
    return rows;
}

// The row that shows a lane, -1 for none.
int rowOf(const QList<Row>& rows, int textRows, int kind, int lane)
{
    if (kind == TextKind)
        return lane >= 0 && lane < textRows ? lane : -1;
    return int(rows.indexOf(Row{kind, lane}));
}

// The selected clips, audio clips and texts, each with the row it leaves.
QList<MovingItem> movingItems(const Project& project, const SelectionLists& selection, const QList<Row>& rows)
{
    const int textRows = int(project.textTracks.size());
    QList<MovingItem> items;
    for (int index : selection.clips) {
        if (index < 0 || index >= project.clips.size())
            continue;
        const Clip& clip = project.clips.at(index);
        items.append({VideoKind, index, rowOf(rows, textRows, VideoKind, clip.lane), -1, clip.id,
            assetName(project, clip.assetId), clip.startMs, clip.length()});
    }
    for (int index : selection.audio) {
        if (index < 0 || index >= project.music.size())
            continue;
        const MusicClip& clip = project.music.at(index);
        items.append({AudioKind, index, rowOf(rows, textRows, AudioKind, clip.lane), -1, clip.id,
            assetName(project, clip.assetId), clip.startMs, clip.length()});
    }
    if (selection.texts.isEmpty())
        return items;
    const QSet<QString> ids(selection.texts.cbegin(), selection.texts.cend());
    for (int i = 0; i < project.texts.size(); ++i) {
        const TextClip& clip = project.texts.at(i);
        if (ids.contains(clip.id))
            items.append({TextKind, i, rowOf(rows, textRows, TextKind, clip.lane), -1, clip.id, clip.text, clip.startMs,
                clip.durationMs});
    }
    return items;
}

// What the moving items say together.
struct MovingBlock {
    qint64 earliest = std::numeric_limits<qint64>::max();
    qint64 latestEnd = std::numeric_limits<qint64>::min();
    // The row the anchor leaves, -1 when the anchor does not move.
    int anchorRow = -1;
    QSet<QString> ids;
    // The rows the items leave, each once, in the order the items come.
    QList<int> sourceRows;
};

MovingBlock movingBlock(const QList<MovingItem>& items, const QString& anchor)
{
    MovingBlock block;
    for (const MovingItem& item : items) {
        block.earliest = std::min(block.earliest, item.start);
        block.latestEnd = std::max(block.latestEnd, addTime(item.start, item.length));
        block.ids.insert(item.id);
        if (item.id == anchor)
            block.anchorRow = item.sourceRow;
        if (!block.sourceRows.contains(item.sourceRow))
            block.sourceRows.append(item.sourceRow);
    }
    return block;
}

// A move out of one video or audio row, planned by the placement planner.
PlacementPlan planOneRow(Project* project, const QList<Row>& rows, int textRows, int anchorRow, qint64 position,
    int row, bool insertion, bool commit, const PlacementContext& context)
{
    if (insertion)
        return planPlacement(
            project, {}, true, position, kInsertLaneBase + std::max(0, row - textRows), commit, context);
    if (row >= rows.size() || rows.at(row).kind != rows.at(anchorRow).kind)
        return refusal(QStringLiteral("轨道类型不匹配。"));
    PlacementPlan plan = planPlacement(project, {}, true, position, rows.at(row).lane, commit, context);
    for (PlacedSegment& segment : plan.segments)
        segment.previewRow = row;
    return plan;
}

// Where the moved block goes: the rows once any fresh lanes are in, and the time it starts at.
struct Destination {
    QList<Row> rows;
    // The fresh row of each row an item leaves, for a move into a gap.
    QHash<int, int> insertedRows;
    int row = 0;
    int anchorRow = 0;
    bool insertion = false;
    qint64 start = 0;
    qint64 earliest = 0;

    int targetRow(const MovingItem& item) const
    {
        return insertion ? insertedRows.value(item.sourceRow, -1) : row + item.sourceRow - anchorRow;
    }
    qint64 startOf(const MovingItem& item) const { return addTime(start, subTime(item.start, earliest)); }
};

// Adds one fresh lane for every row the items leave, in their order, in the gap above the row.
std::optional<PlacementPlan> insertFreshRows(
    Project* project, const QList<Row>& rows, const QList<int>& sourceRows, Destination* to)
{
    QList<int> ordered = sourceRows;
    ordered.removeAll(-1);
    std::sort(ordered.begin(), ordered.end());
    for (int k = 0; k < ordered.size(); ++k) {
        const int kind = rows.at(ordered.at(k)).kind;
        int lane = 0;
        if (kind == TextKind) {
            if (project->textTracks.size() > 255)
                return refusal(QStringLiteral("文字轨道数量超限。"));
            lane = int(project->textTracks.size());
            project->textTracks.append(TrackState{});
        } else {
            int& count = laneCount(project, kind == AudioKind);
            if (count >= placement::kMaxLanes)
                return refusal(QStringLiteral("轨道数量超限。"));
            lane = count++;
            project->track(kind == AudioKind, lane) = TrackState{};
        }
        to->rows.insert(to->row + k, {kind, lane});
        to->insertedRows.insert(ordered.at(k), to->row + k);
    }
    return {};
}

// Refuses rows where a text row comes below a video or audio row.
std::optional<PlacementPlan> checkTextRowsOnTop(const QList<Row>& rows)
{
    bool mediaRowSeen = false;
    for (const Row& entry : rows) {
        if (entry.kind != TextKind)
            mediaRowSeen = true;
        else if (mediaRowSeen)
            return refusal(QStringLiteral("文字轨道保持在音视频轨道上方。"));
    }
    return {};
}

// A move of texts from one row onto the open main text lane with its magnet on.
bool packsMainTextLane(const Project& project, const QList<Row>& rows, const MovingBlock& block, const Destination& to)
{
    const QPair<QString, int> main = project.mainTrack();
    return project.mainMagnet && !to.insertion && main.first == QLatin1String("text") && block.sourceRows.size() == 1
        && rows.at(block.anchorRow).kind == TextKind && to.row < to.rows.size() && to.rows.at(to.row).kind == TextKind
        && to.rows.at(to.row).lane == main.second && !project.textLaneLocked(main.second);
}

// The kinds already on each lane, which a moved item must agree with.
struct LaneKinds {
    // Clip kinds per video lane of the editor's project.
    QHash<int, QSet<QString>> clips;
    // Plain and graphic texts per text lane of the planned project, moving texts tracked as they go.
    QHash<int, QPair<int, int>> texts;
};

LaneKinds laneKinds(const Project& current, const Project& planned)
{
    LaneKinds kinds;
    for (const Clip& clip : current.clips)
        kinds.clips[clip.lane].insert(clip.trackKind());
    for (const TextClip& clip : planned.texts) {
        QPair<int, int>& counts = kinds.texts[clip.lane];
        (isGraphic(clip) ? counts.second : counts.first) += 1;
    }
    return kinds;
}

// Refuses a lane holding clips of another track kind than a moved video clip, or the other kind
// of text than a moved text; a fresh lane holds nothing.
std::optional<PlacementPlan> checkLaneKind(
    const Project& project, const MovingItem& item, int lane, bool insertion, const LaneKinds& kinds)
{
    if (insertion)
        return {};
    if (item.kind == VideoKind) {
        const QString kind = project.clips.at(item.index).trackKind();
        const QSet<QString> onLane = kinds.clips.value(lane);
        if (std::any_of(onLane.begin(), onLane.end(), [&kind](const QString& k) { return k != kind; }))
            return refusal(QStringLiteral("目标轨道不支持此素材类型。"));
    } else if (item.kind == TextKind) {
        const QPair<int, int> counts = kinds.texts.value(lane);
        if ((isGraphic(project.texts.at(item.index)) ? counts.first : counts.second) > 0)
            return refusal(QStringLiteral("目标轨道不支持此素材类型。"));
    }
    return {};
}

// Puts the item on `lane` at `start`; a text takes its kind's count along.
void putItem(Project* project, const MovingItem& item, int lane, qint64 start, LaneKinds* kinds)
{
    if (item.kind == VideoKind) {
        project->clips[item.index].startMs = start;
        project->clips[item.index].lane = lane;
    } else if (item.kind == AudioKind) {
        project->music[item.index].startMs = start;
        project->music[item.index].lane = lane;
    } else {
        TextClip& clip = project->texts[item.index];
        const bool graphic = isGraphic(clip);
        QPair<int, int>& from = kinds->texts[clip.lane];
        (graphic ? from.second : from.first) -= 1;
        QPair<int, int>& onto = kinds->texts[lane];
        (graphic ? onto.second : onto.first) += 1;
        clip.startMs = start;
        clip.lane = lane;
    }
}

// Moves one item to its row in the destination, refusing a row of another kind, a locked lane,
// a lane of another kind and an overlap with what stays there.
std::optional<PlacementPlan> moveItem(Project* project, MovingItem* item, const Destination& to,
    const QHash<QPair<int, int>, LaneSpans>& spans, LaneKinds* kinds)
{
    item->targetRow = to.targetRow(*item);
    if (item->targetRow < 0 || item->targetRow >= to.rows.size() || to.rows.at(item->targetRow).kind != item->kind)
        return refusal(QStringLiteral("无法在保持多轨相对位置时放入该位置，请拖至轨道间隙。"));
    const Row& targetRow = to.rows.at(item->targetRow);
    if (laneLocked(*project, targetRow))
        return refusal(QStringLiteral("目标轨道已锁定。"));
    const int lane = targetRow.lane;
    if (std::optional<PlacementPlan> refused = checkLaneKind(*project, *item, lane, to.insertion, *kinds))
        return refused;
    const qint64 start = to.startOf(*item);
    const auto found = spans.constFind({item->kind, lane});
    if (found != spans.cend() && found->overlaps(start, addTime(start, item->length)))
        return refusal(
            item->kind == TextKind ? QStringLiteral("目标位置有重叠字幕。") : QStringLiteral("目标位置有重叠素材。"));
    putItem(project, *item, lane, start, kinds);
    return {};
}

// The plan of a move that holds: each item's ghost on the row it went to, or on the gap's row.
PlacementPlan movedPlan(const QList<MovingItem>& items, const Destination& to)
{
    PlacementPlan plan;
    plan.valid = true;
    plan.start = to.start;
    plan.segments.reserve(items.size());
    for (const MovingItem& item : items) {
        PlacedSegment segment;
        segment.id = item.id;
        segment.name = item.name;
        segment.start = to.startOf(item);
        segment.length = item.length;
        segment.audio = item.kind == AudioKind;
        segment.text = item.kind == TextKind;
        segment.previewRow = to.insertion ? to.row : item.targetRow;
        plan.segments.append(segment);
    }
    return plan;
}

} // namespace

PlacementPlan planSelectionPlacement(Project* project, qint64 position, int row, bool insertion, const QString& anchor,
    bool commit, const SelectionMoveContext& context)
{
    if (context.locked || position < 0)
        return refusal(QStringLiteral("所选素材不可移动。"));
    project->makeExplicit();

    const QList<Row> rows = displayRows(*project);
    const int textRows = int(project->textTracks.size());
    QList<MovingItem> items = movingItems(*project, context.selection, rows);
    const MovingBlock block = movingBlock(items, anchor);
    // An item on a lane that no row shows (never in a valid project) has
    // nowhere to keep its distance from: the move is refused like a lost anchor.
    if (items.isEmpty() || block.anchorRow < 0 || block.sourceRows.contains(-1) || row < 0 || row > rows.size())
        return refusal(QStringLiteral("目标位置无效。"));
    // One video or audio row: the placement planner knows that lane's magnet.
    if (block.sourceRows.size() == 1 && rows.at(block.anchorRow).kind != TextKind)
        return planOneRow(
            project, rows, textRows, block.anchorRow, position, row, insertion, commit, context.placement);

    Destination to{rows, {}, row, block.anchorRow, insertion, position, block.earliest};
    if (insertion) {
        if (std::optional<PlacementPlan> refused = insertFreshRows(project, rows, block.sourceRows, &to))
            return std::move(*refused);
    }
    if (std::optional<PlacementPlan> refused = checkTextRowsOnTop(to.rows))
        return std::move(*refused);
    if (packsMainTextLane(*project, rows, block, to))
        to.start = packMainTextLane(
            project, project->mainTrack().second, block.ids, block.earliest, block.latestEnd, position);

    LaneKinds kinds = laneKinds(*context.current, *project);
    const QHash<QPair<int, int>, LaneSpans> spans = staySpans(*project, block.ids);
    for (MovingItem& item : items) {
        if (std::optional<PlacementPlan> refused = moveItem(project, &item, to, spans, &kinds))
            return std::move(*refused);
    }
    renumberLanes(project, to.rows);
    project->clearEmptyTracks();

    if ((commit && !(context.current ? validAfter(*project, *context.current) : project->valid()))
        || !context.preservesBusyClips(*project))
        return refusal(QStringLiteral("放置超出范围，原素材未改动。"));
    return movedPlan(items, to);
}

} // namespace tesk
