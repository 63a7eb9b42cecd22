#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

namespace tesk::test {

// "ok" for a successful command result, else its error code.
inline QString errorOf(const QJsonObject& result)
{
    return result.value(QStringLiteral("ok")).toBool() ? QStringLiteral("ok")
                                                       : result.value(QStringLiteral("error")).toString();
}

// The signatures a command catalogue lists for one target, in its order.
inline QStringList listedMethods(const QJsonObject& catalog, const QString& target)
{
    QStringList methods;
    for (const QJsonValue& entry : catalog.value(QStringLiteral("commands")).toArray()) {
        if (entry.toObject().value(QStringLiteral("target")).toString() == target)
            methods.append(entry.toObject().value(QStringLiteral("method")).toString());
    }
    return methods;
}

} // namespace tesk::test
