#include "model/Project.h"

#include <QJsonValue>
#include <QUuid>

namespace tesk {

Project::Project() = default;

namespace {

bool visualFlag(const ClipTransform& transform, QLatin1String key)
{
    const QJsonValue value = transform.visual.value(key);
    return value.isBool() && value.toBool();
}

} // namespace

bool Clip::adjustmentLayer() const
{
    return visualFlag(transform, QLatin1String("gradeAdjustmentLayer"));
}

bool Clip::filterLayer() const
{
    return visualFlag(transform, QLatin1String("gradeFilterLayer"));
}

QString Clip::trackKind() const
{
    if (filterLayer()) {
        return QStringLiteral("filter");
    }
    if (adjustmentLayer()) {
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
