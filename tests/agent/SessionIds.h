#pragma once

#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

namespace tesk::test {

// The ids of a session listing ({id, title} maps), in its order.
inline QStringList idsOf(const QVariantList& sessions)
{
    QStringList ids;
    for (const QVariant& session : sessions)
        ids.append(session.toMap().value(QStringLiteral("id")).toString());
    return ids;
}

} // namespace tesk::test
