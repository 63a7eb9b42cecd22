#include "editor/Lists/AssetListPublisher.h"

#include "model/AssetsInUse.h"

namespace tesk {

bool AssetListPublisher::refresh(
    const Project& project, const QMap<QString, QString>& thumbnails, const ListedAssets& listed)
{
    QSet<QString> used = assetIdsInUse(project, AssetUse::OnTimeline);
    // Rows are made from these alone: an edit that leaves them as they were leaves every row.
    if (m_built && used == m_used && thumbnails == m_thumbnails && listed.inputs() == m_listedFrom)
        return false;
    m_built = true;
    m_used = std::move(used);
    m_thumbnails = thumbnails;
    m_listedFrom = listed.inputs();
    const QSet<QString>& inUse = m_used;
    const qsizetype count = project.assets.size();
    QList<AssetRowInputs> inputs;
    inputs.reserve(count);
    QVariantList list;
    list.reserve(count);
    bool changed = count != m_list.size();
    for (qsizetype i = 0; i < count; ++i) {
        AssetRowInputs row = assetRowInputs(listed.inOrder().at(i), thumbnails, inUse);
        // The index is part of the row, so only a row in its old place can be kept as it is.
        if (i < m_inputs.size() && i < m_list.size() && row == m_inputs.at(i)) {
            list.append(m_list.at(i));
        } else {
            list.append(assetRow(project, int(i), row));
            if (!changed)
                changed = list.last() != m_list.at(i);
        }
        inputs.append(std::move(row));
    }
    m_inputs = std::move(inputs);
    if (changed)
        m_list = std::move(list);
    return changed;
}

} // namespace tesk
