/*
 * Turns the JSON record of one frame into typed faces and bodies. visionFrame sends both lists
 * through one reader, which calls visionPerson per entry, so a face and a body are parsed alike.
 * Malformed or absent values become empty lists, zeros or cleared flags instead of errors.
 */
#include "render/VisionRecord.h"

#include <QJsonArray>
#include <QVariant>
#include <algorithm>

namespace tesk {

namespace {

// A point written as [x, y]: a coordinate that is missing or not a number reads as 0.
QPointF pointOf(const QJsonValue& value)
{
    // An absent element gives an undefined value and a non-array gives an empty array, so [0.4]
    // reads as (0.4, 0).
    const QJsonArray p = value.toArray();
    return QPointF(p.at(0).toDouble(0), p.at(1).toDouble(0));
}

QList<VisionPerson> people(const QJsonValue& entries)
{
    const QJsonArray list = entries.toArray();
    QList<VisionPerson> read;
    read.reserve(list.size());
    for (const QJsonValue& entry : list)
        read.append(visionPerson(entry.toObject()));
    return read;
}

} // namespace

VisionPerson visionPerson(const QJsonObject& entry)
{
    VisionPerson person;
    const QJsonValue id = entry.value(QLatin1String("id"));
    // Keeps the text "7" and the number 7 apart, since both end up as the same id string.
    person.textId = id.isString();
    person.id = person.textId ? id.toString() : id.toVariant().toString();
    const QJsonArray box = entry.value(QLatin1String("bbox")).toArray();
    // With any other count, box stays null and both flags stay false.
    if (box.size() == 4) {
        person.hasBox = true;
        person.numericBox
            = std::all_of(box.begin(), box.end(), [](const QJsonValue& value) { return value.isDouble(); });
        person.box = QRectF(box.at(0).toDouble(0), box.at(1).toDouble(0), box.at(2).toDouble(0), box.at(3).toDouble(0));
    }
    const QJsonArray points = entry.value(QLatin1String("points")).toArray();
    person.points.reserve(points.size());
    person.wholePoints.reserve(points.size());
    for (const QJsonValue& value : points) {
        person.points.append(pointOf(value));
        // Appended in step with points, so one index serves both lists.
        person.wholePoints.append(value.toArray().size() >= 2);
    }
    const QJsonArray visibility = entry.value(QLatin1String("visibility")).toArray();
    person.visibility.reserve(visibility.size());
    for (const QJsonValue& value : visibility)
        person.visibility.append(value.toDouble(0));
    const QJsonArray outlines = entry.value(QLatin1String("outlines")).toArray();
    person.outlines.reserve(outlines.size());
    for (const QJsonValue& ringValue : outlines) {
        const QJsonArray ring = ringValue.toArray();
        QPolygonF shape;
        shape.reserve(ring.size());
        for (const QJsonValue& value : ring)
            shape.append(pointOf(value));
        person.outlines.append(shape);
    }
    return person;
}

VisionFrame visionFrame(const QJsonObject& record)
{
    VisionFrame frame;
    frame.recorded = !record.isEmpty();
    frame.faces = people(record.value(QLatin1String("faces")));
    frame.bodies = people(record.value(QLatin1String("bodies")));
    // Removing keys from this copy leaves the caller's record intact.
    frame.others = record;
    frame.others.remove(QLatin1String("faces"));
    frame.others.remove(QLatin1String("bodies"));
    return frame;
}

} // namespace tesk
