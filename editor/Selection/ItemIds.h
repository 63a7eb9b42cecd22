#pragma once

#include "model/Project.h"

#include <QHash>
#include <QString>

namespace tesk {

// Gives every old id of copied items one new id on first use; an empty id stays empty.
class IdMap {
public:
    QString remapped(const QString& id);
    QString value(const QString& id) const { return m_ids.value(id); }
    bool contains(const QString& id) const { return m_ids.contains(id); }

private:
    QHash<QString, QString> m_ids;
};

// Points a copied clip's seam transition at the copy of its left neighbour, under a new id of its
// own, or drops the seam when the neighbour was not copied: no seam may name a missing clip.
void remapSeam(Clip* clip, const IdMap& clipIds);

} // namespace tesk
