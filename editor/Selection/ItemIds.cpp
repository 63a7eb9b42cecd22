/*
 * Gives copied items new ids consistently and keeps their seam transitions naming copies.
 * remapSeam only looks ids up, so the clips' ids must go through remapped() on the same map first.
 */
#include "editor/Selection/ItemIds.h"

#include <QJsonObject>

namespace tesk {

namespace {

const QString kSeamTransition = QStringLiteral("seamTransition");

} // namespace

QString IdMap::remapped(const QString& id)
{
    if (id.isEmpty())
        return {};
    auto it = m_ids.find(id);
    if (it == m_ids.end())
        it = m_ids.insert(id, newId());
    return it.value();
}

void remapSeam(Clip* clip, const IdMap& clipIds)
{
    QJsonObject seam = clip->transform.visual.value(kSeamTransition).toObject();
    // A missing or non-object value also reads as an empty object, so a clip without a seam is
    // left untouched.
    if (seam.isEmpty())
        return;
    const QString left = seam.value(QStringLiteral("left")).toString();
    if (!clipIds.contains(left)) {
        clip->transform.visual.remove(kSeamTransition);
        return;
    }
    seam.insert(QStringLiteral("id"), newId());
    seam.insert(QStringLiteral("left"), clipIds.value(left));
    clip->transform.visual.insert(kSeamTransition, seam);
}

} // namespace tesk
