/*
 * Tells what kind of layer a clip is, from two flags in its visual document, and makes new clips,
 * whose ids come from newId().
 */
#include "model/Project.h"

#include <QJsonValue>
#include <QRandomGenerator>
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
    // Filter is tested first, so a clip carrying both flags reports "filter".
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
    // A version 4 id from the process's securely seeded generator: the system source behind
    // QUuid::createUuid costs microseconds per call, and a subtitle import makes thousands.
    quint32 w[4];
    QRandomGenerator::global()->fillRange(w);
    // Byte n of the 16, counting from the lowest byte of each word: byte(9) is w[2] >> 8, cut to
    // eight bits.
    const auto byte = [&w](int n) { return uchar(w[n / 4] >> (8 * (n % 4))); };
    // The masks set version and variant: 0xABCD becomes 0x4BCD, and a byte of 0xFF becomes 0xBF.
    const QUuid id(w[0], ushort(w[1]), ushort((w[1] >> 16 & 0x0FFFu) | 0x4000u), uchar((byte(8) & 0x3Fu) | 0x80u),
        byte(9), byte(10), byte(11), byte(12), byte(13), byte(14), byte(15));
    return id.toString(QUuid::WithoutBraces);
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
