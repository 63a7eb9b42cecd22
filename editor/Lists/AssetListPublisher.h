#pragma once

#include "editor/Import/AssetList.h"

#include <QList>
#include <QVariantList>

namespace tesk {

// The published asset list, kept row by row: a refresh whose listed assets, thumbnails and assets
// in use are those of the last one keeps the list; any other takes every asset's disk facts from
// the listed assets, but builds and compares again only the rows whose inputs changed.
class AssetListPublisher {
public:
    // Brings the list up to date from `listed`, made from `project`; true when it now differs by
    // value from the one published before.
    bool refresh(const Project& project, const QMap<QString, QString>& thumbnails, const ListedAssets& listed);
    const QVariantList& list() const { return m_list; }

private:
    QList<AssetRowInputs> m_inputs;
    QVariantList m_list;
    // What the last refresh was made from.
    bool m_built = false;
    QSet<QString> m_used;
    QMap<QString, QString> m_thumbnails;
    ListedInputs m_listedFrom;
};

} // namespace tesk
