/*
 * Flattens placement plans and their pieces into the maps the timeline previews read. Optional
 * values become keys only when set, so a reader must tell a missing key from a false or zero one.
 */
#include "editor/Selection/PlacementPlan.h"

namespace tesk {

QVariantMap PlacedSegment::toMap() const
{
    QVariantMap map{
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), name},
        {QStringLiteral("start"), start},
        {QStringLiteral("length"), length},
        {QStringLiteral("lane"), lane},
        {QStringLiteral("previewLane"), previewLane},
        {QStringLiteral("audio"), audio},
    };
    if (text)
        map.insert(QStringLiteral("text"), *text);
    if (previewRow)
        map.insert(QStringLiteral("previewRow"), *previewRow);
    return map;
}

PlacementPlan PlacementPlan::refused(const QString& error)
{
    // valid keeps its default of false, which makes toMap() take the error branch.
    PlacementPlan plan;
    plan.error = error;
    return plan;
}

QVariantMap PlacementPlan::toMap() const
{
    QVariantMap map{{QStringLiteral("valid"), valid}};
    QVariantList pieces;
    // A refused plan skips its pieces, leaving the list empty for the guide block below.
    if (valid) {
        pieces.reserve(segments.size());
        for (const PlacedSegment& segment : segments)
            pieces.append(segment.toMap());
        map.insert(QStringLiteral("start"), start);
        map.insert(QStringLiteral("segments"), pieces);
        map.insert(QStringLiteral("displaced"), displaced);
        if (laneDrop) {
            map.insert(QStringLiteral("shifted"), laneDrop->shifted);
            map.insert(QStringLiteral("layout"), laneDrop->layout);
            map.insert(QStringLiteral("magneticInsert"), laneDrop->magneticInsert);
        }
    } else if (!error.isEmpty()) {
        map.insert(QStringLiteral("error"), error);
    }
    // A library item's ghost snaps even where it cannot land.
    if (guide) {
        // For a valid plan this writes the same list again; for a refused one it adds an empty
        // list, so a plan with a guide has segments either way.
        map.insert(QStringLiteral("segments"), pieces);
        map.insert(QStringLiteral("guide"), *guide);
        // Time 0 counts as a snap; only a negative guide, such as -1, does not.
        map.insert(QStringLiteral("snapped"), *guide >= 0);
    }
    return map;
}

} // namespace tesk
