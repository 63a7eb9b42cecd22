#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace tesk {

// What beauty editing keeps between calls (the vision workers are editor/People/PeopleWorkers).
struct PeopleState {
    // The faces and bodies picked for beauty editing, as "faces:" or "bodies:" + target id.
    QStringList beautySelection;
    // The clip the selection belongs to.
    QString beautySelectionClip;
    // A stroke gesture runs; its strokes start again from the record as the drag began.
    bool beautyStrokeActive = false;
    QJsonObject beautyStrokeBase;
};

} // namespace tesk
