#pragma once

// The vision service's landmark record of one frame as the renderers and the editor read it:
// read once from the worker's JSON form by `visionFrame` (the reader of its files), then handed
// around typed. Every coordinate is a fraction of the frame.

#include <QJsonObject>
#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QString>

namespace tesk {

// One face or body the service found.
struct VisionPerson {
    // The entry's "id": the text as written, a number or a switch in its usual spelling.
    QString id;
    // The id was written as text: only such an id names a person's beauty settings.
    bool textId = false;
    // The "bbox" {x, y, width, height}; `hasBox` only when it held exactly four values (any
    // that is not a number reads as 0), `numericBox` when all four are numbers.
    QRectF box;
    bool hasBox = false;
    bool numericBox = false;
    // The "points" landmarks by their index; a coordinate the entry lacks reads as 0.
    QList<QPointF> points;
    // Per landmark, whether it was written with both coordinates: a region through a landmark
    // without them is dropped.
    QList<bool> wholePoints;
    // A body's "visibility" per landmark (0 where the entry gives no number).
    QList<double> visibility;
    // A body's "outlines": rings of points, kept as written.
    QList<QPolygonF> outlines;

    bool operator==(const VisionPerson&) const = default;
};

struct VisionFrame {
    // The worker wrote a record for the frame (an object with some key, whether or not it found
    // anyone).
    bool recorded = false;
    QList<VisionPerson> faces;
    QList<VisionPerson> bodies;
    // Every other key of the record, as the service wrote it: passed through for its readers.
    QJsonObject others;

    bool isEmpty() const { return !recorded; }
    bool operator==(const VisionFrame&) const = default;
};

// One entry of a record's "faces" or "bodies" as the worker writes it.
VisionPerson visionPerson(const QJsonObject& entry);

// A record as the worker writes it.
VisionFrame visionFrame(const QJsonObject& record);

} // namespace tesk
