#pragma once

#include "model/settings/JsonChecks.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <cmath>
#include <limits>

// Small helpers shared by the account's session and protocol code.
namespace tesk::account {

inline qint64 nowSeconds()
{
    return QDateTime::currentSecsSinceEpoch();
}

inline QString withoutTrailingSlashes(QString url)
{
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}

// E-mail addresses are compared and sent trimmed and in lower case.
inline QString normalisedEmail(const QString& email)
{
    return email.trimmed().toLower();
}

// A member that is a JSON number with an integral value fitting 32 bits; else the fallback.
inline int integerMember(const QJsonObject& object, const QString& key, int fallback)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return fallback;
    const double number = value.toDouble();
    if (!settings::wholeNumber(number) || number < std::numeric_limits<qint32>::min()
        || number > std::numeric_limits<qint32>::max())
        return fallback;
    return int(number);
}

} // namespace tesk::account
