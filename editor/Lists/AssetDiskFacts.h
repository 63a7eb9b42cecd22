#pragma once

#include "model/Project.h"

#include <QHash>
#include <QObject>
#include <QString>

namespace tesk {

// What the disk says of an asset's file.
struct AssetDiskFacts {
    bool regularFile = false;
    // The file's creation time, 0 without one (or without a file).
    qint64 createdMs = 0;
    bool operator==(const AssetDiskFacts&) const = default;
};

AssetDiskFacts assetDiskFacts(const QString& path);

// The facts of every asset of the project by id: one look at each file, shared by the lists
// that one change refreshes.
using ProjectDiskFacts = QHash<QString, AssetDiskFacts>;
ProjectDiskFacts projectDiskFacts(const Project& project);

// The disk facts of a project's assets, looked at once per turn of the event loop. Every user
// action arrives in a turn of its own, so a file deleted, restored or replaced on disk still
// shows at the first change after it, while the changes one turn makes (an action's edits and
// their refreshes) share one look at each file. An asset whose path changed within the turn,
// or that is new, is looked at when it is first asked for.
class TurnDiskFacts {
public:
    // The facts of every asset of `project` by id (and of assets asked for earlier in the turn).
    const ProjectDiskFacts& of(const Project& project);

private:
    // Context of the call that ends the turn's looks.
    QObject m_turn;
    bool m_fresh = false;
    QHash<QString, QString> m_paths;
    ProjectDiskFacts m_facts;
};

} // namespace tesk
