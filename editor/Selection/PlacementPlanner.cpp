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

// One piece being placed: an asset, or a selected clip or audio clip.
struct Part {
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

// Inserts lanes for the parts at display row `row` of `rows`.
std::optional<PlacementPlan> insertRows(
    Project* project, const QList<TrackRef>& rows, int row, bool moving, QList<Part>* parts)
{
    QList<TrackRef> workRows = rows;
    QList<TrackRef> newRows;
    for (const bool audio : {false, true}) {
        int n = 0;
        for (const Part& part : std::as_const(*parts)) {
            if (part.audio == audio)
                n = std::max(n, part.lane + 1);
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
        for (Part& part : *parts) {
            if (part.audio == audio)
                part.lane += c;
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
            for (const Part& part : std::as_const(*parts)) {
                const TrackRef target{part.audio, part.lane};
                if (part.audio == source.audio && part.sourceLane == source.lane && !ordered.contains(target)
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
std::optional<PlacementPlan> insertUnderMain(Project* project, int k, const QList<Part>& parts)
{
    for (const bool audio : {false, true}) {
        const bool placed
            = std::any_of(parts.begin(), parts.end(), [audio](const Part& p) { return p.audio == audio; });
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

// Start and end of every item of one kind on one lane, selected ones left out when moving.
QList<QPair<qint64, qint64>> laneSpans(
    const Project& project, bool audio, int lane, bool moving, const PlacementContext& context)
{
    QList<QPair<qint64, qint64>> spans;
    if (audio) {
        for (int i = 0; i < project.music.size(); ++i) {
            const MusicClip& clip = project.music.at(i);
            if (clip.lane == lane && !selectedItem(context, moving, true, i))
                spans.append({clip.startMs, addTime(clip.startMs, clip.length())});
        }
    } else {
        for (int i = 0; i < project.clips.size(); ++i) {
            const Clip& clip = project.clips.at(i);
            if (clip.lane == lane && !selectedItem(context, moving, false, i))
                spans.append({clip.startMs, addTime(clip.startMs, clip.length())});
        }
    }
    return spans;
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

    LaneMode mode = LaneMode::Existing;
    int base = 0;
    int insertRow = 0;
    int underLanes = 0;
    if (lane >= 0 && lane < kMaxLanes) {
        base = lane;
    } else if (lane >= kInsertLaneBase && lane <= kInsertLaneBase + 64) {
        mode = LaneMode::InsertRows;
        insertRow = lane - kInsertLaneBase;
        if (insertRow > rows.size())
            return refusal(QStringLiteral("目标轨道间隙已变化，请重新拖动。"));
    } else if (lane >= -33 && lane <= -2) {
        mode = LaneMode::UnderMain;
        underLanes = -lane - 1;
    } else {
        return refusal(QStringLiteral("时间位置或轨道数量超出范围。"));
    }
    if (position < 0 || position > kMaxProjectTimeMs)
        return refusal(QStringLiteral("时间位置或轨道数量超出范围。"));

    project->makeExplicit();

    QList<Part> parts;
    if (moving) {
        qint64 minStart = std::numeric_limits<qint64>::max();
        int minClipLane = kMaxLanes;
        int minAudioLane = kMaxLanes;
        for (int index : context.selectedClips) {
            if (index >= 0 && index < project->clips.size()) {
                minStart = std::min(minStart, project->clips.at(index).startMs);
                minClipLane = std::min(minClipLane, project->clips.at(index).lane);
            }
        }
        for (int index : context.selectedAudio) {
            if (index >= 0 && index < project->music.size()) {
                minStart = std::min(minStart, project->music.at(index).startMs);
                minAudioLane = std::min(minAudioLane, project->music.at(index).lane);
            }
        }
        for (int index : context.selectedClips) {
            if (index < 0 || index >= project->clips.size())
                continue;
            const Clip& clip = project->clips.at(index);
            if (std::as_const(*project).track(false, clip.lane).locked)
                return refusal(QStringLiteral("所选轨道已锁定。"));
            parts.append({false, index, base + clip.lane - minClipLane, subTime(clip.startMs, minStart), clip.length(),
                assetName(*project, clip.assetId), clip.lane});
        }
        for (int index : context.selectedAudio) {
            if (index < 0 || index >= project->music.size())
                continue;
            const MusicClip& clip = project->music.at(index);
            if (std::as_const(*project).track(true, clip.lane).locked)
                return refusal(QStringLiteral("所选轨道已锁定。"));
            parts.append({true, index, base + clip.lane - minAudioLane, subTime(clip.startMs, minStart), clip.length(),
                assetName(*project, clip.assetId), clip.lane});
        }
    } else {
        QSet<int> taken;
        qint64 offset = 0;
        for (const QVariant& entry : assets) {
            const std::optional<int> index = selectionIndex(entry);
            if (!index || *index < 0 || *index >= project->assets.size() || taken.contains(*index))
                continue;
            taken.insert(*index);
            const Asset& asset = project->assets.at(*index);
            parts.append(
                {asset.audioOnly, *index, base, offset, asset.durationMs, QFileInfo(asset.path).fileName(), -1});
            offset = addTime(offset, asset.durationMs);
        }
    }
    if (parts.isEmpty())
        return refusal(QStringLiteral("请选择要拖动的素材。"));

    if (mode == LaneMode::InsertRows) {
        if (std::optional<PlacementPlan> refused = insertRows(project, rows, insertRow, moving, &parts))
            return std::move(*refused);
    } else if (mode == LaneMode::UnderMain) {
        if (std::optional<PlacementPlan> refused = insertUnderMain(project, underLanes, parts))
            return std::move(*refused);
    }

    for (const Part& part : std::as_const(parts)) {
        if (part.lane >= kMaxLanes || std::as_const(*project).track(part.audio, part.lane).locked)
            return refusal(QStringLiteral("目标轨道已锁定或轨道数量超限。"));
    }
    for (const Part& part : std::as_const(parts)) {
        if (part.audio)
            continue;
        const QString kind = moving ? project->clips.at(part.index).trackKind() : QStringLiteral("video");
        for (const Clip& clip : std::as_const(project->clips)) {
            if (clip.lane == part.lane && clip.trackKind() != kind)
                return refusal(QStringLiteral("目标轨道不支持此素材类型。"));
        }
    }

    // A drop onto the main lane with its magnet on goes into the nearest gap
    // between the main-lane items, which are then packed from 0.
    const QPair<QString, int> main = project->mainTrack();
    const bool mainAudio = main.first == QLatin1String("audio");
    QList<int> mainParts;
    if (main.first != QLatin1String("text") && project->mainMagnet && mode == LaneMode::Existing) {
        for (int i = 0; i < parts.size(); ++i) {
            if (parts.at(i).audio == mainAudio && parts.at(i).lane == main.second)
                mainParts.append(i);
        }
    }
    const bool magnetic = !mainParts.isEmpty();
    qint64 groupStart = position;
    if (magnetic) {
        qint64 minOffset = std::numeric_limits<qint64>::max();
        qint64 maxEnd = std::numeric_limits<qint64>::min();
        for (int i : std::as_const(mainParts)) {
            minOffset = std::min(minOffset, parts.at(i).offset);
            maxEnd = std::max(maxEnd, addTime(parts.at(i).offset, parts.at(i).length));
        }
        struct MainItem {
            int index;
            qint64 start;
            qint64 length;
        };
        QList<MainItem> items;
        if (mainAudio) {
            for (int i = 0; i < project->music.size(); ++i) {
                const MusicClip& clip = project->music.at(i);
                if (clip.lane == main.second && !selectedItem(context, moving, true, i))
                    items.append({i, clip.startMs, clip.length()});
            }
        } else {
            for (int i = 0; i < project->clips.size(); ++i) {
                const Clip& clip = project->clips.at(i);
                if (clip.lane == main.second && !selectedItem(context, moving, false, i))
                    items.append({i, clip.startMs, clip.length()});
            }
        }
        std::sort(items.begin(), items.end(), [](const MainItem& a, const MainItem& b) { return a.start < b.start; });

        const qint64 point = addTime(position, minOffset);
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
        qint64 t = 0;
        for (int j = 0; j <= items.size(); ++j) {
            if (j == slot) {
                if (t < minOffset)
                    return refusal(QStringLiteral("组合无法在保持相对位置的同时插入主轨开头。"));
                groupStart = subTime(t, minOffset);
                t = addTime(t, subTime(maxEnd, minOffset));
            }
            if (j < items.size()) {
                const MainItem& item = items.at(j);
                if (mainAudio)
                    project->music[item.index].startMs = t;
                else
                    project->clips[item.index].startMs = t;
                t = addTime(t, item.length);
            }
        }
    }

    // Pushes the whole group right past what it overlaps on its lanes.
    for (int pass = 0; pass < kOverlapPasses; ++pass) {
        qint64 next = groupStart;
        for (int i = 0; i < parts.size(); ++i) {
            if (magnetic && mainParts.contains(i))
                continue;
            const Part& part = parts.at(i);
            const qint64 partStart = addTime(groupStart, part.offset);
            const qint64 partEnd = addTime(partStart, part.length);
            for (const QPair<qint64, qint64>& span : laneSpans(*project, part.audio, part.lane, moving, context)) {
                if (partStart < span.second && span.first < partEnd)
                    next = std::max(next, subTime(span.second, part.offset));
            }
        }
        if (next == groupStart)
            break;
        if (magnetic)
            return refusal(QStringLiteral("组合的其他轨道发生重叠，无法插入主轨。"));
        groupStart = next;
    }

    const bool wasEmpty = project->clips.isEmpty() && project->music.isEmpty();
    QList<int> placed;
    placed.reserve(parts.size());
    for (const Part& part : std::as_const(parts)) {
        int& count = laneCount(project, part.audio);
        count = std::max(count, part.lane + 1);
        const qint64 start = addTime(groupStart, part.offset);
        if (moving) {
            if (part.audio) {
                project->music[part.index].startMs = start;
                project->music[part.index].lane = part.lane;
            } else {
                project->clips[part.index].startMs = start;
                project->clips[part.index].lane = part.lane;
            }
            placed.append(part.index);
            continue;
        }
        const Asset& asset = project->assets.at(part.index);
        if (part.audio) {
            MusicClip clip;
            clip.id = newId();
            clip.assetId = asset.id;
            clip.inMs = 0;
            clip.outMs = asset.durationMs;
            clip.startMs = start;
            clip.lane = part.lane;
            clip.volume = 0.5;
            clip.enabled = true;
            placed.append(int(project->music.size()));
            project->music.append(clip);
        } else {
            Clip clip = makeClip(asset.id, 0, asset.durationMs);
            clip.startMs = start;
            clip.lane = part.lane;
            placed.append(int(project->clips.size()));
            project->clips.append(clip);
        }
    }
    if (wasEmpty)
        project->primaryTrackAudio = parts.constFirst().audio;
    packMainTrack(project);
    project->clearEmptyTracks();

    QList<PlacedSegment> segments;
    segments.reserve(parts.size());
    qint64 earliest = std::numeric_limits<qint64>::max();
    for (int i = 0; i < parts.size(); ++i) {
        const Part& part = parts.at(i);
        QString id;
        qint64 start = 0;
        int itemLane = 0;
        if (part.audio) {
            const MusicClip& clip = project->music.at(placed.at(i));
            id = clip.id;
            start = clip.startMs;
            itemLane = clip.lane;
        } else {
            const Clip& clip = project->clips.at(placed.at(i));
            id = clip.id;
            start = clip.startMs;
            itemLane = clip.lane;
        }
        earliest = std::min(earliest, start);
        PlacedSegment segment;
        segment.id = id;
        segment.name = part.name;
        segment.start = start;
        segment.length = part.length;
        segment.lane = itemLane;
        segment.previewLane = part.lane;
        segment.audio = part.audio;
        segments.append(segment);
    }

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
