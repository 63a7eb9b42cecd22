#include "editor/Lists/ListedAssets.h"

namespace tesk {

ListedAssets::ListedAssets(const Project& project, const ProjectDiskFacts& disk)
    : m_inputs{project.assets, project.library, disk}
{
    m_assets.reserve(m_inputs.assets.size());
    m_index.reserve(m_inputs.assets.size());
    // One walk over the library costs less than a look-up in it per asset.
    QHash<QString, QJsonObject> entries;
    entries.reserve(m_inputs.library.size());
    for (auto it = m_inputs.library.begin(); it != m_inputs.library.end(); ++it)
        entries.insert(it.key(), it.value().toObject());
    // The rows point into the listed assets' own share, which nothing changes.
    for (const Asset& asset : std::as_const(m_inputs.assets)) {
        ListedAsset listed;
        listed.asset = &asset;
        listed.entry = entries.value(asset.id);
        listed.virtualAsset = virtualAssetEntry(listed.entry);
        listed.disk = m_inputs.disk.value(asset.id);
        m_anyVirtual = m_anyVirtual || listed.virtualAsset;
        if (!m_index.contains(asset.id))
            m_index.insert(asset.id, m_assets.size());
        m_assets.append(std::move(listed));
    }
}

bool ListedAssets::madeFrom(const Project& project, const ProjectDiskFacts& disk) const
{
    return m_inputs.assets == project.assets && m_inputs.library == project.library && m_inputs.disk == disk;
}

const ListedAsset* ListedAssets::find(const QString& assetId) const
{
    const auto found = m_index.constFind(assetId);
    return found == m_index.constEnd() ? nullptr : &m_assets.at(*found);
}

} // namespace tesk
