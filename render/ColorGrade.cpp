#include "render/ColorGrade.h"

namespace tesk {

QImage gradeImage(const QImage& picture, const QJsonObject& settings)
{
    Q_UNUSED(settings);
    return picture;
}

} // namespace tesk
