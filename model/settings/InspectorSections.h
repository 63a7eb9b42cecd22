#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

namespace tesk {

// Whether an inspector section counts as modified: some value it shows differs
// from the family default (or is mixed among the selected clips, or one of its
// keyframes differs). `values` is the inspector map of the section: its keys'
// current values plus "mixed", "keys", and the group-specific entries
// ("beautyObjects", "maskShapes", the text tracking fields). Switching a
// section on or off never counts. Pure; the defaults it compares with are built
// once per process.
bool sectionModified(const QString& group, const QVariantMap& values);
bool sectionModified(const QString& group, const QJsonObject& values);

} // namespace tesk
