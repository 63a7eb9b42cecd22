#pragma once

#include "editor/Lists/AssetDiskFacts.h"
#include "model/Project.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace tesk {

// What the lists read of one asset of the project.
struct ListedAsset {
    const Asset* asset = nullptr;
    // The asset's library entry, empty without one.
    QJsonObject entry;
    bool virtualAsset = false;
    AssetDiskFacts disk;
};

// Every asset of a project with its library entry, compound flag and disk facts, gathered once
// per change for all the lists that change refreshes, so no list searches the project's assets or
// its library again. Valid while the project it was made from is unchanged.
class ListedAssets {
public:
    ListedAssets(const Project& project, const ProjectDiskFacts& disk);
    // In project order.
    const QList<ListedAsset>& inOrder() const { return m_assets; }
    // The first asset of that id, as `Project::asset` finds it; null without one.
    const ListedAsset* find(const QString& assetId) const;

private:
    QList<ListedAsset> m_assets;
    QHash<QString, qsizetype> m_index;
};

} // namespace tesk
