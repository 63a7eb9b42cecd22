#include "model/settings/BeautyLook.h"

#include <QJsonArray>

namespace tesk {

BeautyPersonLook beautyPersonLook(const QJsonObject& stored)
{
    BeautyPersonLook person;
    const QJsonObject values = stored.value(QLatin1String("values")).toObject();
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (it.value().isDouble())
            person.values.insert(it.key(), it.value().toDouble());
    }
    const QJsonArray strokes = stored.value(QLatin1String("strokes")).toArray();
    person.strokes.reserve(strokes.size());
    for (const QJsonValue& element : strokes) {
        const QJsonObject stroke = element.toObject();
        const auto number = [&stroke](const char* key) { return stroke.value(QLatin1String(key)).toDouble(0); };
        person.strokes.append({stroke.value(QLatin1String("tool")).toString(), number("x"), number("y"), number("size"),
            number("strength"), number("dx"), number("dy"), stroke.value(QLatin1String("protect")).toBool(false)});
    }
    return person;
}

BeautyLook beautyLook(const QJsonObject& visual)
{
    BeautyLook look;
    look.faces = visual.value(QLatin1String("beautyEnabled")).toBool(false);
    look.bodies = visual.value(QLatin1String("bodyEnabled")).toBool(false);
    look.visionFolder = visual.value(QLatin1String("visionData")).toString();
    const QJsonObject objects = visual.value(QLatin1String("beautyObjects")).toObject();
    for (auto it = objects.begin(); it != objects.end(); ++it)
        look.people.insert(it.key(), beautyPersonLook(it.value().toObject()));
    return look;
}

} // namespace tesk
