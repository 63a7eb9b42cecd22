/*
 * Publishes the project's music clips as a list of maps and as a row model. A refresh gathers
 * asset facts, then has followClips bring the rows in line using three callbacks: one builds a new
 * row, one updates a row that stayed, one takes its marks. The facts and the inputs behind them
 * are kept for the next refresh, so unchanged assets need no new work.
 */
#include "editor/Lists/MusicListPublisher.h"

#include <algorithm>

namespace tesk {

bool MusicListPublisher::refresh(const Project& project, const ListedAssets& listed, const ClipRowMarks& marks)
{
    const qsizetype before = m_rows.size();
    ClipAssetFactsCache facts(project, &listed, &m_assets, &m_listedFrom);
    // Has to come after the cache is constructed with a pointer to the earlier inputs: replaced
    // sooner, the new inputs would be compared with themselves and outdated facts would pass as
    // current.
    m_listedFrom = listed.inputs();
    const QList<bool> selected = rowFlags(project.music.size(), marks.selected);
    const auto build = [&](qsizetype i) {
        Row row;
        row.clip = project.music.at(i);
        row.facts = facts.of(row.clip.assetId);
        row.map = musicClipMap(row.clip, row.facts);
        row.index = i;
        row.built = true;
        // The returned roles are dropped, since the row's insertion already announces it with its
        // marks.
        takeMarks(&row.marks, row.clip.id, selected.at(i), marks);
        return row;
    };
    const auto update = [&](Row& row, qsizetype i, QList<int>& roles) {
        const MusicClip& clip = project.music.at(i);
        const ClipAssetFacts& asset = facts.of(clip.assetId);
        // With clip and facts both equal the map would come out the same, so it isn't built.
        if (row.clip == clip && row.facts == asset)
            return false;
        // Needs the old clip still in the row to compare with the new one, so the row takes the
        // new clip only afterwards.
        const bool mapChanged = takeRowChange(
            &row.map, musicClipMap(clip, asset), row.clip, clip, {ClipRole, StartRole, LengthRole}, roles);
        row.clip = clip;
        row.facts = asset;
        return mapChanged;
    };
    const auto takeRowMarks
        = [&](Row& row, qsizetype i) { return takeMarks(&row.marks, row.clip.id, selected.at(i), marks); };
    const bool changed = followClips(m_rows, project.music, build, update, takeRowMarks, m_list);
    // Facts are gathered as the callbacks ask for them, so they are complete only once the rows
    // have been followed.
    m_assets = facts.known();
    announceRefresh(before, changed);
    return changed;
}

void MusicListPublisher::setFades(const Project& project)
{
    // Hands over the rows' own clips to write to; fadesOf reads the fades from there.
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
