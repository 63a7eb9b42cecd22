#include "model/Project.h"

#include <QJsonValue>
#include <QUuid>

namespace tesk {

Project::Project() = default;

QString Clip::trackKind() const
{
    const QJsonValue filter = transform.visual.value(QStringLiteral("gradeFilterLayer"));
    if (filter.isBool() && filter.toBool()) {
        return QStringLiteral("filter");
    }
    const QJsonValue adjustment = transform.visual.value(QStringLiteral("gradeAdjustmentLayer"));
    if (adjustment.isBool() && adjustment.toBool()) {
        return QStringLiteral("adjustment");
    }
    return QStringLiteral("video");
}

QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

Clip makeClip(const QString& assetId, qint64 inMs, qint64 outMs)
{
    Clip clip;
    clip.id = newId();
    clip.assetId = assetId;
    clip.inMs = inMs;
    clip.outMs = outMs;
    return clip;
}

} // namespace tesk
