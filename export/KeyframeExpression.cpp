#include "export/KeyframeExpression.h"

#include "export/FilterNumbers.h"

#include <QJsonArray>

namespace tesk {

QString linearKeyframeExpression(const QJsonObject& document, const QString& property, const QString& time)
{
    const QJsonArray keys = document.value(QLatin1String("keys")).toObject().value(property).toArray();
    if (keys.isEmpty())
        return generalNumber(document.value(property).toDouble(0));

    QString text = generalNumber(keys.first().toObject().value(QLatin1String("value")).toDouble(0));
    for (qsizetype i = 1; i < keys.size(); ++i) {
        const QJsonObject a = keys.at(i - 1).toObject();
        const QJsonObject b = keys.at(i).toObject();
        const double aTime = a.value(QLatin1String("time")).toDouble(0);
        const double dv = b.value(QLatin1String("value")).toDouble(0) - a.value(QLatin1String("value")).toDouble(0);
        const double dt = (b.value(QLatin1String("time")).toDouble(0) - aTime) / 1000.0;
        // A pair without a change or without a positive duration adds nothing.
        if (dv == 0 || !(dt > 0))
            continue;
        text += QStringLiteral("+(") + generalNumber(dv) + QStringLiteral(")*clip((") + time + QStringLiteral("-(")
            + generalNumber(aTime / 1000.0) + QStringLiteral("))/(") + generalNumber(dt) + QStringLiteral("),0,1)");
    }
    return text;
}

} // namespace tesk
