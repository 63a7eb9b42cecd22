/*
 * Converts pixel passes between the "fxPasses" list and EffectsLook, keeping their order. The
 * reader gives each missing field a fallback, and the writer uses the same keys, so a written list
 * reads back as the same passes.
 */
#include "model/settings/EffectsLook.h"

#include <QJsonArray>

namespace tesk {

EffectsLook effectsLook(const QJsonObject& visual)
{
    EffectsLook look;
    const QJsonValue passes = visual.value(QLatin1String("fxPasses"));
    if (!passes.isArray())
        return look;
    const QJsonArray list = passes.toArray();
    look.passes.reserve(list.size());
    for (const QJsonValue& value : list) {
        const QJsonObject entry = value.toObject();
        EffectPass pass;
        const auto index = entry.constFind(QLatin1String("transitionIndex"));
        // The presence of the key decides, not its value: {"transitionIndex": 0} is a transition,
        // {"type": 5} an effect.
        pass.transition = index != entry.constEnd();
        pass.type = pass.transition ? index->toDouble(0) : entry.value(QLatin1String("type")).toDouble(0);
        pass.phase = entry.value(QLatin1String("phase")).toDouble(0);
        pass.pushOut = entry.value(QLatin1String("pushOut")).toBool(false);
        look.passes.append(pass);
    }
    return look;
}

QJsonArray effectPassesDocument(const EffectsLook& look)
{
    QJsonArray passes;
    for (const EffectPass& pass : look.passes) {
        passes.append(
            QJsonObject{{pass.transition ? QLatin1String("transitionIndex") : QLatin1String("type"), pass.type},
                {QLatin1String("phase"), pass.phase}, {QLatin1String("pushOut"), pass.pushOut}});
    }
    return passes;
}

} // namespace tesk
