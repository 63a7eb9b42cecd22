/*
 * Turns the selected clip, its speed document and the controller's state into what the speed page
 * shows, and builds the changed documents for its edits. A read goes from speedClip through
 * storedSpeedSettings to speedView, and speedSettingsMap flattens that view for the interface. The
 * edit functions work on copies and return nothing when a request can't be met, so the caller's
 * settings stay as they were. The index found by speedClip is used later without another check, so
 * the project's clip lists must not change between those calls.
 */
#include "editor/Speed/SpeedSettings.h"

#include "editor/Selection/PlacementRules.h"
#include "editor/Speed/SpeedRetime.h"
#include "model/settings/Speed.h"

#include <QVariantList>
#include <algorithm>
#include <cmath>

namespace tesk::speed {

namespace {

const QString kNodes = QStringLiteral("nodes");
const QString kTime = QStringLiteral("time");
const QString kLeft = QStringLiteral("left");
const QString kRight = QStringLiteral("right");

constexpr double kMinRate = 0.1;
constexpr double kMaxRate = 10.0;
constexpr int kMaxNodes = 512;

// Node times are fractions of the source length, from 0 to 1. A missing or non-numeric time reads
// as 0.
double nodeTime(const QJsonArray& nodes, qsizetype index)
{
    return nodes.at(index).toObject().value(kTime).toDouble(0);
}

// `left` is the rate on arriving at the node and `right` the rate on leaving it, so a node can
// hold a jump in speed.
QJsonObject node(double time, double left, double right)
{
    return QJsonObject{{kTime, time}, {kLeft, left}, {kRight, right}};
}

template <class C>
SpeedView viewOf(const Project& project, const C& clip, const SpeedClip& target, const QJsonObject& stored,
    const SpeedContext& context, SpeedMapCache& maps)
{
    SpeedView view;
    view.settings = speedDefaults();
    // Stored values win over the defaults. A stored key the defaults lack stays in the view and is
    // dropped only when an edit goes through speedKeysOf.
    for (auto it = stored.constBegin(); it != stored.constEnd(); ++it)
        view.settings.insert(it.key(), it.value());
    const Asset* asset = project.asset(clip.assetId);
    view.available = asset != nullptr && !asset->stillImage && !project.virtualAsset(clip.assetId);
    // A running operation on the clip blocks editing, except beat analysis, during which the page
    // stays editable.
    view.editable = view.available && !context.busy && !project.track(target.music, clip.lane).locked
        && (!context.operation || context.operationKind == QLatin1String("beatAnalysis"));
    view.clipLength = clip.length();
    // The end is exclusive: a clip starting at 1000 with length 500 holds the playhead from 1000
    // to 1499.
    view.inClip = context.playhead >= target.startMs && context.playhead < target.startMs + view.clipLength;
    if (context.operation) {
        view.progress = context.progress;
        view.stage = context.stage;
    }
    if (!context.lengths)
        return view;
    // A playhead outside the clip counts as its nearest end. The inner max keeps the bounds in
    // order for a negative length, as std::clamp is undefined when the upper bound is below the
    // lower.
    const qint64 elapsed
        = std::clamp<qint64>(context.playhead - target.startMs, 0, std::max<qint64>(0, view.clipLength));
    const OriginalPlace place = originalPlace(clip, static_cast<double>(clip.inMs + elapsed), maps);
    view.sourceLength = place.source.length();
    // A retimed clip shown with its own timing over its whole range maps its output with the map
    // of its range (the defaults fill nothing a map reads differently); the comparison costs
    // nothing while the two share their data.
    const bool ownMap
        = !place.speed.segments().isEmpty() && place.speed.durationMs() == view.sourceLength && stored == clip.timing;
    // Waiting settings that differ from the clip's own timing get a map built here, so the page
    // shows their result before they are applied.
    view.speed = ownMap ? place.speed : SpeedMap(view.sourceLength, view.settings);
    view.outputLength = view.speed.outputLength();
    const double offset = std::max(0.0, place.offsetMs);
    const double length = static_cast<double>(view.sourceLength);
    // Held to 0 .. 1: an offset of 2000 in a source of 8000 gives 0.25. An empty source divides by
    // 1 and gives 0.
    view.cursor = std::min(length, offset) / (view.sourceLength > 0 ? length : 1.0);
    return view;
}

QVariantList nodeTimes(const SpeedView& view)
{
    const QJsonArray nodes = view.settings.value(kNodes).toArray();
    const QList<SpeedSegment>& segments = view.speed.segments();
    QVariantList times;
    times.reserve(nodes.size());
    // Nodes bound the segments, so three nodes with two segments have the output times 0, the
    // first segment's end and the second's. This spares a map lookup per node.
    if (segments.size() + 1 == nodes.size()) {
        times.append(qint64(0));
        for (const SpeedSegment& segment : segments)
            times.append(qint64(roundSpeedTime(segment.outputEnd)));
        return times;
    }
    const double length = static_cast<double>(view.sourceLength);
    // When the counts differ, segments can't be paired with nodes, so each node is looked up by
    // its source time: 0.25 of 8000 asks for 2000.
    for (qsizetype i = 0; i < nodes.size(); ++i)
        times.append(qint64(roundSpeedTime(view.speed.outputTime(nodeTime(nodes, i) * length))));
    return times;
}

QVariantList musicSources(const Project& project)
{
    QVariantList sources;
    for (const MusicClip& clip : project.music) {
        if (project.asset(clip.assetId) == nullptr)
            continue;
        // The library's name for the asset comes first; the placement name stands in when the
        // library has no string there.
        const QJsonValue name = project.library.value(clip.assetId).toObject().value(QStringLiteral("name"));
        sources.append(QVariantMap{{QStringLiteral("id"), clip.id},
            {QStringLiteral("name"), name.isString() ? name.toString() : placement::assetName(project, clip.assetId)}});
    }
    return sources;
}

} // namespace

std::optional<SpeedClip> speedClip(const Project& project, const SelectionLists& selection)
{
    // The two sizes are added, so one clip selected together with one audio clip is refused too.
    if (!selection.texts.isEmpty() || selection.clips.size() + selection.audio.size() != 1)
        return std::nullopt;
    SpeedClip clip;
    if (!selection.audio.isEmpty()) {
        clip.music = true;
        clip.index = selection.audio.first();
        if (clip.index < 0 || clip.index >= project.music.size())
            return std::nullopt;
        clip.startMs = project.music.at(clip.index).startMs;
        clip.id = project.music.at(clip.index).id;
        return clip;
    }
    clip.index = selection.clips.first();
    if (clip.index < 0 || clip.index >= project.clips.size())
        return std::nullopt;
    clip.startMs = project.startOf(clip.index);
    clip.id = project.clips.at(clip.index).id;
    return clip;
}

QJsonObject storedSpeedSettings(const Project& project, const SpeedClip& clip, const PendingSpeed& pending)
{
    // The ids outlive an apply, so waiting() is what ends the override. The timeline must match as
    // well as the clip, or settings meant for another timeline would show here.
    if (pending.waiting() && pending.clipId == clip.id && pending.timelineId == project.timelineId)
        return pending.settings;
    return clip.music ? project.music.at(clip.index).timing : project.clips.at(clip.index).timing;
}

SpeedView speedView(const Project& project, const SpeedClip& clip, const QJsonObject& stored,
    const SpeedContext& context, SpeedMapCache& maps)
{
    if (clip.music)
        return viewOf(project, project.music.at(clip.index), clip, stored, context, maps);
    return viewOf(project, project.clips.at(clip.index), clip, stored, context, maps);
}

const QVariantList& SpeedNodeList::of(const QJsonArray& nodes)
{
    if (!m_made || !(nodes == m_nodes)) {
        m_list = nodes.toVariantList();
        m_made = true;
    }
    // An equal array becomes the kept one, so the next read compares shared data only.
    m_nodes = nodes;
    return m_list;
}

void SpeedNodeList::edited(const QJsonArray& before, const QJsonArray& after, int index)
{
    // When a check fails, the kept array and list stay paired as they were, and the next `of`
    // converts the new array if it differs.
    if (!m_made || index < 0 || index >= m_list.size() || before.size() != after.size() || !(before == m_nodes))
        return;
    // The list entry and m_nodes change together; otherwise the next `of` would see another array
    // and convert every node again.
    m_list[index] = after.at(index).toObject().toVariantMap();
    m_nodes = after;
}

QVariantMap speedSettingsMap(const Project& project, const SpeedView& view, SpeedNodeList& nodes)
{
    QJsonObject settings = view.settings;
    // The curve is taken out before the conversion so that toVariantMap doesn't convert its nodes;
    // the kept list goes in under the same key.
    const QJsonArray curve = settings.take(kNodes).toArray();
    QVariantMap map = settings.toVariantMap();
    map.insert(kNodes, nodes.of(curve));
    // Inserted after the settings, so the view's values replace stored ones of the same name.
    map.insert(QStringLiteral("available"), view.available);
    map.insert(QStringLiteral("editable"), view.editable);
    map.insert(QStringLiteral("inClip"), view.inClip);
    map.insert(QStringLiteral("sourceLength"), view.sourceLength);
    map.insert(QStringLiteral("outputLength"), view.outputLength);
    map.insert(QStringLiteral("clipLength"), view.clipLength);
    map.insert(QStringLiteral("cursor"), view.cursor);
    map.insert(QStringLiteral("nodeTimes"), nodeTimes(view));
    map.insert(QStringLiteral("musicSources"), musicSources(project));
    map.insert(QStringLiteral("progress"), view.progress);
    map.insert(QStringLiteral("stage"), view.stage);
    return map;
}

QVariantMap speedSettingsMap(const Project& project, const SpeedView& view)
{
    SpeedNodeList nodes;
    return speedSettingsMap(project, view, nodes);
}

QVariantMap unavailableSpeedSettings()
{
    return QVariantMap{{QStringLiteral("available"), false}, {QStringLiteral("editable"), false},
        {QStringLiteral("nodes"), QVariantList()}, {QStringLiteral("inClip"), false}};
}

namespace {

// The settings with only the keys the defaults have.
QJsonObject speedKeysOf(const QJsonObject& settings, const QJsonObject& defaults)
{
    QJsonObject next;
    // A default key missing from `settings` stays missing, because inserting an undefined value
    // adds no key. Callers should therefore pass settings already overlaid on the defaults.
    for (auto it = defaults.constBegin(); it != defaults.constEnd(); ++it)
        next.insert(it.key(), settings.value(it.key()));
    return next;
}

} // namespace

QJsonObject withSpeedCurve(const QJsonObject& settings, const QJsonArray& nodes)
{
    QJsonObject next = speedKeysOf(settings, speedDefaults());
    next.insert(QStringLiteral("preset"), QStringLiteral("custom"));
    next.insert(kNodes, nodes);
    return next;
}

std::optional<QJsonObject> mergedSpeedSettings(const QJsonObject& settings, const QJsonObject& values)
{
    const QJsonObject defaults = speedDefaults();
    QJsonObject next = speedKeysOf(settings, defaults);
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        // One unknown key refuses the whole edit, not just that key.
        if (!defaults.contains(it.key()))
            return std::nullopt;
        next.insert(it.key(), it.value());
    }
    const QString preset = QStringLiteral("preset");
    if (values.contains(preset) && !values.contains(kNodes))
        next.insert(kNodes, speedPreset(values.value(preset).toString()));
    const QString beatEffect = QStringLiteral("beatEffect");
    // The saved settings are written after `values`, so they win where both hold a key. Clearing
    // beats and beatBase comes last, so nothing in the base can bring them back, and a second
    // "none" finds an empty base to restore.
    if (values.contains(beatEffect) && values.value(beatEffect).toString() == QLatin1String("none")) {
        const QString beatBase = QStringLiteral("beatBase");
        const QJsonObject base = next.value(beatBase).toObject();
        for (auto it = base.constBegin(); it != base.constEnd(); ++it)
            next.insert(it.key(), it.value());
        next.insert(QStringLiteral("beats"), QJsonArray());
        next.insert(beatBase, QJsonObject());
    }
    // Checked only now, so that the preset's curve and the restored settings are covered along
    // with the sent values.
    if (!validSpeedSettings(next))
        return std::nullopt;
    return next;
}

std::optional<QJsonArray> editedSpeedNodes(const QJsonArray& nodes, int index, double time, double left, double right)
{
    // The finite check has to come before the clamps below, since a NaN would pass through
    // std::clamp unchanged.
    if (index < 0 || index >= nodes.size() || !std::isfinite(time) || !std::isfinite(left) || !std::isfinite(right))
        return std::nullopt;
    double placed = 0;
    if (index == nodes.size() - 1) {
        placed = 1;
    } else if (index > 0) {
        const double before = nodeTime(nodes, index - 1);
        const double after = nodeTime(nodes, index + 1);
        // Between neighbours at 0.2 and 0.5, a time of 0.9 becomes 0.499 and a time of 0.1 becomes
        // 0.201.
        placed = std::min(after - 0.001, std::max(before + 0.001, time));
        // With neighbours at 0.2 and 0.2005 the line above gives 0.1995, before the left one, so
        // the move is refused to keep the times ascending.
        if (!(before < placed && placed < after))
            return std::nullopt;
    }
    QJsonArray edited = nodes;
    edited.replace(index, node(placed, std::clamp(left, kMinRate, kMaxRate), std::clamp(right, kMinRate, kMaxRate)));
    return edited;
}

std::optional<QJsonArray> insertedSpeedNode(const QJsonArray& nodes, double cursor)
{
    if (nodes.size() >= kMaxNodes)
        return std::nullopt;
    qsizetype at = 0;
    // Stops at the first node at or after the cursor, which is also the index the new node takes.
    // An empty curve ends with 0 and is refused below.
    while (at < nodes.size() && nodeTime(nodes, at) < cursor)
        ++at;
    if (at == 0 || at == nodes.size())
        return std::nullopt;
    const double before = nodeTime(nodes, at - 1);
    const double after = nodeTime(nodes, at);
    // The gap leaves room for the 0.001 margin editedSpeedNodes keeps, and it ensures the division
    // below has a divisor above zero.
    if (after - cursor < 0.002 || cursor - before < 0.002)
        return std::nullopt;
    // Blends the rate leaving the previous node with the rate arriving at the next. With 1 at 0.2
    // and 3 at 0.6, a cursor at 0.3 gives f = 0.25 and speed 1.5. Both sides of the new node get
    // it, so no jump appears.
    const double f = (cursor - before) / (after - before);
    const double speed = f * nodes.at(at).toObject().value(kLeft).toDouble(1)
        + (1 - f) * nodes.at(at - 1).toObject().value(kRight).toDouble(1);
    QJsonArray inserted = nodes;
    inserted.insert(at, node(cursor, speed, speed));
    return inserted;
}

} // namespace tesk::speed
