/*
 * Moves a mask key into the grade's namespace by prefixing and re-capitalising it.
 */
#include "editor/Canvas/MaskScope.h"

namespace tesk {

QString scopedMaskKey(const QString& key, bool gradingMask)
{
    if (!gradingMask || !key.startsWith(QLatin1String("mask")))
        return key;
    return QStringLiteral("grade") + key.at(0).toUpper() + key.mid(1);
}

} // namespace tesk
