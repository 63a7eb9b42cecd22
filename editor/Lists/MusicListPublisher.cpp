#include "editor/Lists/MusicListPublisher.h"

#include <algorithm>

namespace tesk {

bool MusicListPublisher::refresh(const Project& project, const ListedAssets& listed, const ClipRowMarks& marks)
{
    ClipAssetFactsCache facts(project, &listed, &m_assets, &m_listedFrom);
    m_listedFrom = listed.inputs();
    const QList<bool> selected = rowFlags(project.music.size(), marks.selected);
    const qsizetype before = m_rows.size();
    const auto build = [&](qsizetype i) {
        Row row;
        row.clip = project.music.at(i);
        row.facts = facts.of(row.clip.assetId);
        row.map = musicClipMap(row.clip, row.facts);
        row.index = i;
        row.built = true;
        takeMarks(&row.marks, row.clip.id, selected.at(i), marks);
        return row;
    };
    const bool sameIds = m_rows.size() == project.music.size()
        && std::equal(m_rows.cbegin(), m_rows.cend(), project.music.cbegin(),
            [](const Row& row, const MusicClip& clip) { return row.clip.id == clip.id; });
    if (!sameIds) {
        QStringList ids;
        ids.reserve(project.music.size());
        for (const MusicClip& clip : project.music)
            ids.append(clip.id);
        if (!placeRows(
                m_rows, ids, [](const Row& row) { return row.clip.id; }, build)) {
            // Clip ids are unique in a valid project; rows of repeated ids are published whole.
            beginResetModel();
            m_rows.clear();
            m_rows.reserve(project.music.size());
            for (qsizetype i = 0; i < project.music.size(); ++i) {
                m_rows.append(build(i));
                m_rows.last().built = false;
            }
            endResetModel();
        }
    }
    // Clip ids differ, so the list does too.
    const bool changed = updateRows(project, facts, selected, marks) || !sameIds;
    m_assets = facts.known();
    if (changed) {
        m_list.clear();
        m_list.reserve(m_rows.size());
        for (const Row& row : std::as_const(m_rows))
            m_list.append(row.map);
    }
    announceRefresh(before, changed);
    return changed;
}

bool MusicListPublisher::updateRows(
    const Project& project, ClipAssetFactsCache& facts, const QList<bool>& selected, const ClipRowMarks& marks)
{
    bool changed = false;
    QList<QList<int>> roles(m_rows.size());
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        Row& row = m_rows[i];
        const MusicClip& clip = project.music.at(i);
        if (row.built) {
            // Just inserted, with its marks: announced by its insertion.
            row.built = false;
            row.index = i;
            continue;
        }
        const ClipAssetFacts& asset = facts.of(clip.assetId);
        if (!(row.clip == clip) || !(row.facts == asset)) {
            QVariant map = musicClipMap(clip, asset);
            if (map != row.map) {
                roles[i] << ClipRole << StartRole << LengthRole;
                row.map = std::move(map);
                changed = true;
            }
            if (row.clip.fadeInMs != clip.fadeInMs || row.clip.fadeOutMs != clip.fadeOutMs)
                roles[i] << FadesRole;
            row.clip = clip;
            row.facts = asset;
        }
        if (row.index != i)
            roles[i] << RowRole;
        row.index = i;
        roles[i] << takeMarks(&row.marks, clip.id, selected.at(i), marks);
    }
    announceRoles(roles);
    return changed;
}

void MusicListPublisher::setFades(const Project& project)
{
    takeFades(project.music, [this](qsizetype i) -> MusicClip& { return m_rows[i].clip; });
}

QVariantMap MusicListPublisher::fadesOf(qsizetype row) const
{
    return fadesMap(m_rows.at(row).clip.fadeInMs, m_rows.at(row).clip.fadeOutMs);
}

int MusicListPublisher::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant MusicListPublisher::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const MusicClip& clip = m_rows.at(index.row()).clip;
    switch (role) {
    case StartRole:
        return clip.startMs;
    case LengthRole:
        return clip.length();
    default:
        return sharedData(index.row(), role);
    }
}

QHash<int, QByteArray> MusicListPublisher::roleNames() const
{
    QHash<int, QByteArray> names = TimelineRowModel::roleNames();
    names.insert({{StartRole, "start"}, {LengthRole, "length"}});
    return names;
}

} // namespace tesk
