/*
 * Builds the reduced copy of a project for closing: it first drops assets not in use, then the
 * library entries whose asset is gone, leaving the given project untouched.
 */
#include "editor/Lifecycle/ClosingTidy.h"

#include "model/AssetsInUse.h"

#include <QSet>
#include <QStringList>

namespace tesk {

namespace {

// These keys share the library object with the asset ids; a project-wide key missing here would be
// removed as a leftover entry.
const QStringList& projectWideLibraryKeys()
{
    static const QStringList keys{QStringLiteral("folders"), QStringLiteral("projectSettings"),
        QStringLiteral("subtitleOptions"), QStringLiteral("audioResources"), QStringLiteral("resources")};
    return keys;
}

} // namespace

Project tidiedForClose(const Project& project)
{
    Project tidy = project;
    const QSet<QString> used = assetIdsInUse(tidy, AssetUse::Kept);
    // Runs backwards so that a removal does not shift the indices still to be visited.
    for (qsizetype i = tidy.assets.size() - 1; i >= 0; --i) {
        if (!used.contains(tidy.assets.at(i).id))
            tidy.assets.removeAt(i);
    }
    QSet<QString> remaining;
    for (const Asset& asset : std::as_const(tidy.assets))
        remaining.insert(asset.id);
    for (const QString& key : tidy.library.keys()) {
        if (!projectWideLibraryKeys().contains(key) && !remaining.contains(key))
            tidy.library.remove(key);
    }
    return tidy;
}

} // namespace tesk
