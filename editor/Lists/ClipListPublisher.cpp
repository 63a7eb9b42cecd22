#include "editor/Lists/ClipListPublisher.h"

#include <cmath>

namespace tesk {

bool ClipListPublisher::refresh(
    const Project& project, const ClipKeyframeTimes& keyframes, const ListedAssets& listed, const ClipRowMarks& marks)
{
    const qsizetype before = m_rows.size();
    const bool changed = refreshRows(project, keyframes, listed, marks);
    announceRefresh(before, changed);
    return changed;
}

bool ClipListPublisher::refreshRows(
    const Project& project, const ClipKeyframeTimes& keyframes, const ListedAssets& listed, const ClipRowMarks& marks)
{
    ClipAssetFactsCache facts(project, &listed, &m_assets, &m_listedFrom);
    m_listedFrom = listed.inputs();
    const QList<bool> selected = rowFlags(project.clips.size(), marks.selected);
    const auto build = [&](qsizetype i) {
        const Clip& clip = project.clips.at(i);
        Row row;
        row.clip = clip;
        row.start = project.startOf(int(i));
        row.facts = facts.of(clip.assetId);
        row.map = clipMap(clip, row.start, row.facts, keyframes ? keyframes(int(i)) : QVariantList());
        row.index = i;
        row.built = true;
        takeRowMarks(&row, selected.at(i), marks);
        return row;
    };
    bool changed = false;
    const bool sameIds = m_rows.size() == project.clips.size()
        && std::equal(m_rows.cbegin(), m_rows.cend(), project.clips.cbegin(),
            [](const Row& row, const Clip& clip) { return row.clip.id == clip.id; });
    if (!sameIds) {
        // Clip ids differ, so the list does too: every row holds its clip's id.
        changed = true;
        QStringList ids;
        ids.reserve(project.clips.size());
        for (const Clip& clip : project.clips)
            ids.append(clip.id);
        if (!placeRows(
                m_rows, ids, [](const Row& row) { return row.clip.id; }, build)) {
            // Clip ids are unique in a valid project; rows of repeated ids are published whole.
            beginResetModel();
            m_rows.clear();
            for (qsizetype i = 0; i < project.clips.size(); ++i) {
                m_rows.append(build(i));
                m_rows.last().built = false;
            }
            endResetModel();
            m_assets = facts.known();
            rebuildList();
            return true;
        }
    }

    qsizetype runFirst = -1;
    QList<int> runRoles;
    const auto flush = [&](qsizetype end) {
        if (runFirst >= 0)
            emit dataChanged(index(int(runFirst)), index(int(end - 1)), runRoles);
        runFirst = -1;
    };
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        Row& row = m_rows[i];
        const Clip& clip = project.clips.at(i);
        QList<int> roles;
        if (row.built) {
            // Just inserted, with its marks: announced by its insertion.
            row.built = false;
        } else {
            const qint64 start = project.startOf(int(i));
            const ClipAssetFacts& asset = facts.of(clip.assetId);
            if (row.start != start || !(row.facts == asset) || !(row.clip == clip)) {
                QVariant map = clipMap(clip, start, asset, keyframes ? keyframes(int(i)) : QVariantList());
                if (map != row.map) {
                    roles << ClipRole << StartRole << LengthRole;
                    row.map = std::move(map);
                    changed = true;
                }
                if (row.clip.fadeInMs != clip.fadeInMs || row.clip.fadeOutMs != clip.fadeOutMs)
                    roles << FadesRole;
                row.clip = clip;
                row.start = start;
                row.facts = asset;
            }
            if (row.index != i)
                roles << RowRole;
            roles << takeRowMarks(&row, selected.at(i), marks);
        }
        row.index = i;
        if (roles.isEmpty() || roles != runRoles)
            flush(i);
        if (!roles.isEmpty() && runFirst < 0) {
            runFirst = i;
            runRoles = roles;
        }
    }
    flush(m_rows.size());
    m_assets = facts.known();
    if (changed)
        rebuildList();
    return changed;
}

QList<int> ClipListPublisher::takeRowMarks(Row* row, bool selected, const ClipRowMarks& marks)
{
    QList<int> roles = takeMarks(&row->marks, row->clip.id, selected, marks);
    QVariantList parts = row->facts.virtualCompound ? marks.compoundParts.value(row->clip.id).toList() : QVariantList();
    if (row->compoundParts != parts) {
        row->compoundParts = std::move(parts);
        roles << CompoundPartsRole;
    }
    return roles;
}

void ClipListPublisher::rebuildList()
{
    m_list.clear();
    m_list.reserve(m_rows.size());
    for (const Row& row : std::as_const(m_rows))
        m_list.append(row.map);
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
        if (std::abs(timeMs - start) <= thresholdMs || std::abs(timeMs - end) <= thresholdMs)
            return true;
    }
    return false;
}

int ClipListPublisher::rowCount(const QModelIndex& parent) const
{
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
    QHash<int, QByteArray> names = TimelineRowModel::roleNames();
    names.insert({{StartRole, "start"}, {LengthRole, "length"}, {CompoundPartsRole, "compoundParts"}});
    return names;
}

} // namespace tesk
