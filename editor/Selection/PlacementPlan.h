#pragma once

#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

namespace tesk {

// One piece a placement puts on the timeline, where the drag's ghost draws it.
struct PlacedSegment {
    QString id;
    QString name;
    qint64 start = 0;
    qint64 length = 0;
    int lane = 0;
    // The lane the ghost is drawn on; a fresh lane's planned number.
    int previewLane = 0;
    bool audio = false;
    // Said only by a selection move: the piece is a text, and the display row of its ghost.
    std::optional<bool> text;
    std::optional<int> previewRow;

    QVariantMap toMap() const;
};

// What a drop of assets or a move of the selection does, or why it cannot.
struct PlacementPlan {
    bool valid = false;
    // The sentence the interface shows for a refused plan.
    QString error;
    // Where the earliest piece starts.
    qint64 start = 0;
    QList<PlacedSegment> segments;
    // The items the placement pushes aside, as the ghost shows them (the timeline's own rows).
    QVariantList displaced;

    // What a placement onto one lane says besides.
    struct LaneDrop {
        // The start is not where the pointer asked.
        bool shifted = false;
        // The rows of the timeline after the placement.
        QVariantList layout;
        bool magneticInsert = false;
    };
    std::optional<LaneDrop> laneDrop;
    // A library item's snap: the guide's time, -1 when nothing snapped.
    std::optional<qint64> guide;

    static PlacementPlan refused(const QString& error);
    // The plan as the timeline's drop and drag previews read it: {valid: false, error} when
    // refused, otherwise valid, start, segments, displaced and what the plan says besides.
    QVariantMap toMap() const;
};

} // namespace tesk
