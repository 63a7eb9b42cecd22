#pragma once

#include "editor/Selection/SelectionModel.h"

#include <QHash>
#include <QString>
#include <QVariantMap>

namespace tesk {

// What the summary needs to know beyond the project and the lists.
struct SelectionSummaryContext {
    // A selected item has a background operation (or is being tracked).
    bool busy = false;
    // Kind of the background operation of each busy clip, by clip id.
    QHash<QString, QString> operationKinds;
    // Where the mask shapes of the scope being edited are stored.
    QString maskKey = QStringLiteral("maskShapes");
};

// Volumes closer than this count as the same.
inline constexpr double kVolumeTolerance = 0.000001;
// The loudest gain a selection may be set to.
inline constexpr double kMaxSelectionVolume = 4.0;

// The 24-key summary that menus and the inspector decide from.
QVariantMap selectionSummary(
    const Project& project, const SelectionLists& lists, const SelectionSummaryContext& context);

// The summary's `locked` alone: a selected item is busy (`busy`) or on a locked lane.
bool selectionLocked(const Project& project, const SelectionLists& lists, bool busy);

// A finite gain in [0, kMaxSelectionVolume].
bool acceptableVolume(double volume);

// The project with every selected clip and audio clip at `volume`.
Project withSelectionVolume(const Project& project, const SelectionLists& lists, double volume);

} // namespace tesk
