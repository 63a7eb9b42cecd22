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

} // namespace

PlacementPlan planSelectionPlacement(Project* project, qint64 position, int row, bool insertion, const QString& anchor,
    bool commit, const SelectionMoveContext& context)
{
    if (context.locked || position < 0)
        return refusal(QStringLiteral("所选素材不可移动。"));
    project->makeExplicit();

    QList<Row> rows;
    const int textRows = int(project->textTracks.size());
    for (int lane = 0; lane < textRows; ++lane)
        rows.append({TextKind, lane});
    for (const TrackRef& ref : project->orderedTracks())
        rows.append({ref.audio ? AudioKind : VideoKind, ref.lane});
    const auto rowOf = [&rows, textRows](int kind, int lane) {
        if (kind == TextKind)
            return lane >= 0 && lane < textRows ? lane : -1;
        return int(rows.indexOf(Row{kind, lane}));
    };

    QList<MovingItem> items;
    qint64 earliest = std::numeric_limits<qint64>::max();
    for (int index : context.selection.clips) {
        if (index < 0 || index >= project->clips.size())
            continue;
        const Clip& clip = project->clips.at(index);
        items.append({VideoKind, index, rowOf(VideoKind, clip.lane), -1, clip.id, assetName(*project, clip.assetId),
            clip.startMs, clip.length()});
    }
    for (int index : context.selection.audio) {
        if (index < 0 || index >= project->music.size())
            continue;
        const MusicClip& clip = project->music.at(index);
        items.append({AudioKind, index, rowOf(AudioKind, clip.lane), -1, clip.id, assetName(*project, clip.assetId),
            clip.startMs, clip.length()});
    }
    if (!context.selection.texts.isEmpty()) {
        const QSet<QString> ids(context.selection.texts.cbegin(), context.selection.texts.cend());
        for (int i = 0; i < project->texts.size(); ++i) {
            const TextClip& clip = project->texts.at(i);
            if (ids.contains(clip.id))
                items.append(
                    {TextKind, i, rowOf(TextKind, clip.lane), -1, clip.id, clip.text, clip.startMs, clip.durationMs});
        }
    }
    int anchorRow = -1;
    QSet<QString> movingIds;
    QList<int> sourceRows;
    for (const MovingItem& item : std::as_const(items)) {
        earliest = std::min(earliest, item.start);
        movingIds.insert(item.id);
        if (item.id == anchor)
            anchorRow = item.sourceRow;
        if (!sourceRows.contains(item.sourceRow))
            sourceRows.append(item.sourceRow);
    }
    // An item on a lane that no row shows (never in a valid project) has
    // nowhere to keep its distance from: the move is refused like a lost anchor.
    if (items.isEmpty() || anchorRow < 0 || sourceRows.contains(-1) || row < 0 || row > rows.size())
        return refusal(QStringLiteral("目标位置无效。"));

    // One video or audio row: the placement planner knows that lane's magnet.
    if (sourceRows.size() == 1 && rows.at(anchorRow).kind != TextKind) {
        if (insertion)
            return planPlacement(
                project, {}, true, position, kInsertLaneBase + std::max(0, row - textRows), commit, context.placement);
        if (row >= rows.size() || rows.at(row).kind != rows.at(anchorRow).kind)
            return refusal(QStringLiteral("轨道类型不匹配。"));
        PlacementPlan plan = planPlacement(project, {}, true, position, rows.at(row).lane, commit, context.placement);
        for (PlacedSegment& segment : plan.segments)
            segment.previewRow = row;
        return plan;
    }

    QList<Row> workRows = rows;
    QHash<int, int> insertedRows;
    if (insertion) {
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
            workRows.insert(row + k, {kind, lane});
            insertedRows.insert(ordered.at(k), row + k);
        }
    }
    bool mediaRowSeen = false;
    for (const Row& entry : std::as_const(workRows)) {
        if (entry.kind != TextKind)
            mediaRowSeen = true;
        else if (mediaRowSeen)
            return refusal(QStringLiteral("文字轨道保持在音视频轨道上方。"));
    }

    const QPair<QString, int> main = project->mainTrack();
    qint64 target = position;
    if (project->mainMagnet && !insertion && main.first == QLatin1String("text") && sourceRows.size() == 1
        && rows.at(anchorRow).kind == TextKind && row < workRows.size() && workRows.at(row).kind == TextKind
        && workRows.at(row).lane == main.second && !project->textLaneLocked(main.second)) {
        qint64 blockEnd = std::numeric_limits<qint64>::min();
        for (const MovingItem& item : std::as_const(items))
            blockEnd = std::max(blockEnd, addTime(item.start, item.length));
        target = packMainTextLane(project, main.second, movingIds, earliest, blockEnd, position);
    }

    // Clip kinds per video lane of the editor's project, and plain or
    // graphic text per text lane of the planned one, moving texts tracked
    // as they go.
    QHash<int, QSet<QString>> laneKinds;
    for (const Clip& clip : context.current->clips)
        laneKinds[clip.lane].insert(clip.trackKind());
    QHash<int, QPair<int, int>> textKinds; // lane -> (plain, graphic)
    for (const TextClip& clip : std::as_const(project->texts)) {
        QPair<int, int>& counts = textKinds[clip.lane];
        (isGraphic(clip) ? counts.second : counts.first) += 1;
    }
    const QHash<QPair<int, int>, LaneSpans> spans = staySpans(*project, movingIds);

    for (MovingItem& item : items) {
        item.targetRow = insertion ? insertedRows.value(item.sourceRow, -1) : row + item.sourceRow - anchorRow;
        if (item.targetRow < 0 || item.targetRow >= workRows.size() || workRows.at(item.targetRow).kind != item.kind)
            return refusal(QStringLiteral("无法在保持多轨相对位置时放入该位置，请拖至轨道间隙。"));
        const Row& targetRow = workRows.at(item.targetRow);
        if (laneLocked(*project, targetRow))
            return refusal(QStringLiteral("目标轨道已锁定。"));
        const int lane = targetRow.lane;
        if (!insertion && item.kind == VideoKind) {
            const QString kind = project->clips.at(item.index).trackKind();
            const QSet<QString> kinds = laneKinds.value(lane);
            if (std::any_of(kinds.begin(), kinds.end(), [&kind](const QString& k) { return k != kind; }))
                return refusal(QStringLiteral("目标轨道不支持此素材类型。"));
        }
        bool graphic = false;
        if (item.kind == TextKind) {
            graphic = isGraphic(project->texts.at(item.index));
            const QPair<int, int> counts = textKinds.value(lane);
            if (!insertion && (graphic ? counts.first : counts.second) > 0)
                return refusal(QStringLiteral("目标轨道不支持此素材类型。"));
        }
        const qint64 start = addTime(target, subTime(item.start, earliest));
        const qint64 end = addTime(start, item.length);
        const auto found = spans.constFind({item.kind, lane});
        if (found != spans.cend() && found->overlaps(start, end))
            return refusal(item.kind == TextKind ? QStringLiteral("目标位置有重叠字幕。")
                                                 : QStringLiteral("目标位置有重叠素材。"));
        if (item.kind == VideoKind) {
            project->clips[item.index].startMs = start;
            project->clips[item.index].lane = lane;
        } else if (item.kind == AudioKind) {
            project->music[item.index].startMs = start;
            project->music[item.index].lane = lane;
        } else {
            TextClip& clip = project->texts[item.index];
            QPair<int, int>& from = textKinds[clip.lane];
            (graphic ? from.second : from.first) -= 1;
            QPair<int, int>& to = textKinds[lane];
            (graphic ? to.second : to.first) += 1;
            clip.startMs = start;
            clip.lane = lane;
        }
    }

    renumberLanes(project, workRows);
    project->clearEmptyTracks();

    if ((commit && !(context.current ? validAfter(*project, *context.current) : project->valid()))
        || !context.preservesBusyClips(*project))
        return refusal(QStringLiteral("放置超出范围，原素材未改动。"));

    PlacementPlan plan;
    plan.valid = true;
    plan.start = target;
    plan.segments.reserve(items.size());
    for (const MovingItem& item : std::as_const(items)) {
        PlacedSegment segment;
        segment.id = item.id;
        segment.name = item.name;
        segment.start = addTime(target, subTime(item.start, earliest));
        segment.length = item.length;
        segment.audio = item.kind == AudioKind;
        segment.text = item.kind == TextKind;
        segment.previewRow = insertion ? row : item.targetRow;
        plan.segments.append(segment);
    }
    return plan;
}

} // namespace tesk
