#pragma once

#include "editor/Import/AssetList.h"

#include <QList>
#include <QVariantList>

namespace tesk {

// The published asset list, kept row by row: every refresh asks the disk about every asset, as
// the list requires, but builds and compares again only the rows whose inputs changed.
class AssetListPublisher {
public:
    // Brings the list up to date; true when it now differs by value from the one published before.
    bool refresh(const Project& project, const QMap<QString, QString>& thumbnails, const ProjectDiskFacts& disk);
    const QVariantList& list() const { return m_list; }

private:
    QList<AssetRowInputs> m_inputs;
    QVariantList m_list;
};

} // namespace tesk
