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

// What listed assets are made from. Copies of one project share these, so comparing them is a
// pointer check until an edit changes one.
struct ListedInputs {
    QList<Asset> assets;
    QJsonObject library;
    ProjectDiskFacts disk;
    bool operator==(const ListedInputs&) const = default;
};

// Every asset of a project with its library entry, compound flag and disk facts, gathered once
// for all the lists a change refreshes, so no list searches the project's assets or its library
// again. They hold their own share of the assets, so they stay valid while kept from one change
// to the next: an edit that leaves the assets, the library and the disk alone reuses them.
class ListedAssets {
public:
    ListedAssets(const Project& project, const ProjectDiskFacts& disk);
    // Whether these were made from the assets and library of `project` and from `disk`.
    bool madeFrom(const Project& project, const ProjectDiskFacts& disk) const;
    const ListedInputs& inputs() const { return m_inputs; }
    // In project order.
    const QList<ListedAsset>& inOrder() const { return m_assets; }
    // The first asset of that id, as `Project::asset` finds it; null without one.
    const ListedAsset* find(const QString& assetId) const;
    // Whether any asset is a compound clip's.
    bool anyVirtual() const { return m_anyVirtual; }

private:
    ListedInputs m_inputs;
    QList<ListedAsset> m_assets;
    QHash<QString, qsizetype> m_index;
    bool m_anyVirtual = false;
};

} // namespace tesk
