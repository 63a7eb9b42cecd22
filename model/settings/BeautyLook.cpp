#include "model/settings/BeautyLook.h"

namespace tesk {

BeautyLook beautyLook(const QJsonObject& visual)
{
    BeautyLook look;
    look.faces = visual.value(QLatin1String("beautyEnabled")).toBool(false);
    look.bodies = visual.value(QLatin1String("bodyEnabled")).toBool(false);
    look.visionFolder = visual.value(QLatin1String("visionData")).toString();
    look.objects = visual.value(QLatin1String("beautyObjects")).toObject();
    return look;
}

} // namespace tesk
