/*
 * Brings compound assets up to date with a timeline that is being left. It finds the assets whose
 * library entry names that timeline with a different snapshot, restores the snapshot once, and
 * rewrites their path, duration and entry from it.
 */
#include "editor/Timeline/CompoundRefresh.h"

#include <QJsonValue>

#include <algorithm>
#include <optional>

namespace tesk {

bool refreshCompoundAssets(Project* project, const QJsonObject& left)
{
    const QString leftId = left.value(QStringLiteral("timelineId")).toString();
    // The same snapshot restores the same way for every asset: once is enough.
    std::optional<Project> restored;
    bool refreshed = false;
    for (qsizetype i = 0; i < project->assets.size(); ++i) {
        const QString assetId = project->assets.at(i).id;
        // This is a copy, so the changes below count only once the entry is inserted again.
        QJsonObject entry = project->library.value(assetId).toObject();
        const QString timeline = entry.value(QStringLiteral("compoundTimeline")).toString();
        // An asset that names no timeline is no compound, whatever the left id.
        if (timeline.isEmpty() || timeline != leftId
            || entry.value(QStringLiteral("compoundSnapshot")).toObject() == left)
            continue;
        if (!restored) {
            Project copy = *project;
            QString error;
            // Restoring comes before the first change to an asset, so a failure here leaves the
            // project untouched.
            if (!copy.restoreTimeline(left, &error))
                return false;
            restored = copy;
        }
        Asset& asset = project->assets[i];
        asset.path = QString::fromLatin1(kCompoundPathPrefix) + restored->timelineId;
        asset.hasAudio = true;
        // An emptied timeline still gives its asset a duration of 1 ms.
        asset.durationMs = std::max<qint64>(restored->length(), 1);
        entry.insert(QStringLiteral("virtualCompound"), true);
        entry.insert(QStringLiteral("precomposed"), false);
        entry.insert(QStringLiteral("compoundSnapshot"), left);
        project->library.insert(assetId, entry);
        refreshed = true;
    }
    return refreshed;
}

} // namespace tesk
