#pragma once

#include <QJsonObject>
#include <QString>

namespace tesk {

// The face and body retouch of a layer, read once per change from its settings document: the
// two switches, the clip's vision analysis folder, and the per-person settings by the ids of
// the analysis' faces and bodies (each person's own record of values and brush strokes).
struct BeautyLook {
    bool faces = false; // "beautyEnabled"
    bool bodies = false; // "bodyEnabled"
    QString visionFolder; // "visionData"
    QJsonObject objects; // "beautyObjects"

    // Some switch is on and some person has settings: the retouch has work to do once the
    // analysis holds a record for the frame.
    bool active() const { return (faces || bodies) && !objects.isEmpty(); }

    bool operator==(const BeautyLook&) const = default;
};

BeautyLook beautyLook(const QJsonObject& visual);

} // namespace tesk
