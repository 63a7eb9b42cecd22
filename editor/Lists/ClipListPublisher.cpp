/*
 * Keeps typed timeline rows in step with the project's clips and serves the list, the model and
 * the pointer checks from them. A refresh hands followClips the callbacks that build a row, update
 * one and take its marks, then announces the outcome. Asset facts and the inputs they came from
 * are carried from one refresh to the next, so facts of unchanged assets need not be worked out
 * again. The look-ups read the stored rows, not the project, and so answer for the state last
 * taken over.
 */
#include "editor/Lists/ClipListPublisher.h"

#include <cmath>

namespace tesk {

bool ClipListPublisher::refresh(
    const Project& project, const ClipKeyframeTimes& keyframes, const ListedAssets& listed, const ClipRowMarks& marks)
{
    const qsizetype before = m_rows.size();
    // The cache compares m_listedFrom with the new inputs while it is constructed, so it must be
    // made before the next line overwrites them. The other way round, outdated facts would pass as
    // current.
    ClipAssetFactsCache facts(project, &listed, &m_assets, &m_listedFrom);
    m_listedFrom = listed.inputs();
    const QList<bool> selected = rowFlags(project.clips.size(), marks.selected);
    const auto mapOf = [&](const Clip& clip, qsizetype i, qint64 start, const ClipAssetFacts& asset) {
        return clipMap(clip, start, asset, keyframes ? keyframes(int(i)) : QVariantList());
    };
    const auto build = [&](qsizetype i) {
        const Clip& clip = project.clips.at(i);
        Row row;
        row.clip = clip;
        row.start = project.startOf(int(i));
        row.facts = facts.of(clip.assetId);
        row.map = mapOf(clip, i, row.start, row.facts);
        row.index = i;
        row.built = true;
        takeRowMarks(&row, selected.at(i), marks);
        return row;
    };
    const auto update = [&](Row& row, qsizetype i, QList<int>& roles) {
        const Clip& clip = project.clips.at(i);
        const qint64 start = project.startOf(int(i));
        const ClipAssetFacts& asset = facts.of(clip.assetId);
        // The start is compared on its own because it comes from the project and can shift while
        // the clip itself stays equal. A row that matches in all three skips building its map.
        if (row.start == start && row.facts == asset && row.clip == clip)
            return false;
        // row.clip still holds the former clip here, which takeRowChange gets beside the new one,
        // so the row's fields are replaced only afterwards.
        const bool mapChanged = takeRowChange(
            &row.map, mapOf(clip, i, start, asset), row.clip, clip, {ClipRole, StartRole, LengthRole}, roles);
        row.clip = clip;
        row.start = start;
        row.facts = asset;
        return mapChanged;
    };
    const auto takeMarks = [&](Row& row, qsizetype i) { return takeRowMarks(&row, selected.at(i), marks); };
    const bool changed = followClips(m_rows, project.clips, build, update, takeMarks, m_list);
    // Kept only now, because the callbacks fill the cache while followClips runs.
    m_assets = facts.known();
    announceRefresh(before, changed);
    return changed;
}

QList<int> ClipListPublisher::takeRowMarks(Row* row, bool selected, const ClipRowMarks& marks)
{
    QList<int> roles = takeMarks(&row->marks, row->clip.id, selected, marks);
    // A clip that is no virtual compound gets an empty list, so one that stops being a compound
    // loses its old parts and reports the role as changed.
    QVariantList parts = row->facts.virtualCompound ? marks.compoundParts.value(row->clip.id).toList() : QVariantList();
    if (row->compoundParts != parts) {
        row->compoundParts = std::move(parts);
        roles << CompoundPartsRole;
    }
    return roles;
}

void ClipListPublisher::setFades(const Project& project)
{
    takeFades(project.clips, [this](qsizetype i) -> Clip& { return m_rows[i].clip; });
}

QVariantMap ClipListPublisher::fadesOf(qsizetype row) const
{
    return fadesMap(m_rows.at(row).clip.fadeInMs, m_rows.at(row).clip.fadeOutMs);
}

int ClipListPublisher::rowOf(const QString& clipId) const
{
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).clip.id == clipId)
            return int(i);
    }
    return -1;
}

// The start counts as covered and the end does not. A clip at 1000 ms with a length of 500 covers
// 1499 but not 1500, so where two clips meet the later one is found.
QString ClipListPublisher::clipIdAt(int lane, double timeMs) const
{
    for (const Row& row : m_rows) {
        if (row.clip.lane == lane && double(row.start) <= timeMs
            && timeMs < double(addTime(row.start, row.clip.length())))
            return row.clip.id;
    }
    return {};
}

bool ClipListPublisher::nearEdge(double timeMs, double thresholdMs, int lane, const QList<int>& skipRows) const
{
    const QList<bool> skipped = rowFlags(m_rows.size(), skipRows);
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const Row& row = m_rows.at(i);
        if (row.clip.lane != lane || skipped.at(i))
            continue;
        const double start = double(row.start);
        const double end = double(addTime(row.start, row.clip.length()));
        // The threshold itself still counts: with an edge at 1500 ms and a threshold of 10, both
        // 1490 and 1510 are near.
        if (std::abs(timeMs - start) <= thresholdMs || std::abs(timeMs - end) <= thresholdMs)
            return true;
    }
    return false;
}

int ClipListPublisher::rowCount(const QModelIndex& parent) const
{
    // The rows form a flat list, so a valid parent, which would be a row, has no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ClipListPublisher::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row& row = m_rows.at(index.row());
    switch (role) {
    case StartRole:
        return row.start;
    case LengthRole:
        return row.clip.length();
    case CompoundPartsRole:
        return row.compoundParts;
    default:
        return sharedData(index.row(), role);
    }
}

QHash<int, QByteArray> ClipListPublisher::roleNames() const
{
    // Starts from the shared names, so that the roles data() passes on to sharedData keep theirs.
    QHash<int, QByteArray> names = TimelineRowModel::roleNames();
    names.insert({{StartRole, "start"}, {LengthRole, "length"}, {CompoundPartsRole, "compoundParts"}});
    return names;
}

} // namespace tesk
