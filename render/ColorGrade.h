#pragma once

#include <QImage>
#include <QJsonObject>

namespace tesk {

// The picture with the settings document's colour grade applied, same size. A document that
// enables no grade, or a null picture, gives the picture back unchanged (a shallow copy).
// The grade itself is not drawn yet: every picture comes back unchanged.
QImage gradeImage(const QImage& picture, const QJsonObject& settings);

} // namespace tesk
