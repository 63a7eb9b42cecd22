#include "editor/Lists/ClipListPublisher.h"

namespace tesk {

bool ClipListPublisher::refresh(const Project& project, const ClipKeyframeTimes& keyframes, const ListedAssets& listed)
{
    ClipAssetFactsCache facts(project, &listed, &m_assets);
    QHash<QString, Row> rows;
    rows.reserve(project.clips.size());
    QVariantList list;
    list.reserve(project.clips.size());
    bool changed = project.clips.size() != m_list.size();
    for (qsizetype i = 0; i < project.clips.size(); ++i) {
        const Clip& clip = project.clips.at(i);
        const qint64 clipStart = project.startOf(int(i));
        const ClipAssetFacts& asset = facts.of(clip.assetId);
        const auto known = m_rows.constFind(clip.id);
        Row row;
        const bool same
            = known != m_rows.constEnd() && known->start == clipStart && known->facts == asset && known->clip == clip;
        if (same) {
            row = *known;
        } else {
            row.clip = clip;
            row.start = clipStart;
            row.facts = asset;
            row.map = clipMap(clip, clipStart, asset, keyframes ? keyframes(int(i)) : QVariantList());
        }
        // A row kept in its place is the one published there; any other is compared by value.
        if (!changed && !(same && known->index == i))
            changed = row.map != m_list.at(i);
        row.index = i;
        list.append(row.map);
        rows.insert(clip.id, std::move(row));
    }
    m_rows = std::move(rows);
    m_assets = facts.known();
    if (changed)
        m_list = std::move(list);
    return changed;
}

} // namespace tesk
