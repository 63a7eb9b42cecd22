/*
 * Places, creates, edits and lists the effect entries held as JSON objects in an owner's array.
 * placeEffect works in timeline time while entries hold media time, so setEffectRange adds the in
 * point and cutEffect takes it off again. setEffectRange writes whatever range it is given;
 * rangeFits is the separate test for the same offsets. Both list functions go through cutEffect,
 * which keeps the clipping and the modified flag identical in the map rows and the typed rows.
 */
#include "editor/Canvas/ClipEffectEdit.h"

#include "model/Project.h"
#include "model/settings/ClipEffects.h"

#include <QJsonValue>
#include <QVariantMap>

#include <algorithm>
#include <cmath>
#include <optional>

namespace tesk::clipfx {

namespace {

bool inRanges(int type, std::initializer_list<std::pair<int, int>> ranges)
{
    // Both ends of each range are inclusive.
    return std::any_of(ranges.begin(), ranges.end(),
        [type](const auto& range) { return type >= range.first && type <= range.second; });
}

bool anchoredAtStart(int type)
{
    return inRanges(type, {{50, 69}, {150, 163}, {250, 261}});
}

bool anchoredAtEnd(int type)
{
    // These ranges share no type with those of anchoredAtStart, so the order in which placeEffect
    // asks does not matter.
    return inRanges(type, {{70, 89}, {164, 177}, {262, 273}});
}

} // namespace

Spot placeEffect(const OwnerSpan& owner, qint64 playhead, qint64 position, double snapDistance, int type)
{
    const qint64 first = owner.start;
    const qint64 end = owner.start + owner.length;
    // The span is half open: a playhead exactly on the end is not on the owner.
    const bool playheadOn = first <= playhead && playhead < end;
    // A negative position means none was given. The limit of end - 1 leaves at least 1 ms for the
    // effect: over an owner from 1000 to 4000, a position of 9000 becomes 3999.
    const qint64 anchor = position < 0 ? (playheadOn ? playhead : first) : std::min(std::max(position, first), end - 1);
    Spot spot;
    if (anchoredAtStart(type)) {
        spot.start = first;
    } else if (anchoredAtEnd(type)) {
        // An owner shorter than the default length gets the effect from its start. With a start of
        // 0, a length of 8000 gives 3000, while a length of 3000 gives 0.
        spot.start = std::max(first, end - kDefaultEffectMs);
    } else if (snapDistance > 0 && playheadOn && double(std::abs(anchor - playhead)) <= snapDistance) {
        // Without a position the anchor already is the playhead, so any positive snapDistance
        // reports a snap.
        spot.start = playhead;
        spot.snapped = true;
    } else {
        spot.start = anchor;
    }
    spot.length = std::min(end - spot.start, kDefaultEffectMs);
    return spot;
}

bool effectTypeKnown(int type)
{
    return type >= 0 && type <= kLastClipEffectType;
}

QString effectName(int type)
{
    const QJsonArray catalog = clipEffectCatalog();
    if (type >= 0 && type < catalog.size())
        return catalog.at(type).toObject().value(QLatin1String("name")).toString();
    return QString::number(type);
}

QJsonObject newEffectEntry(int type, qint64 start, qint64 length)
{
    // No initialStart is written, so the entry counts as unmodified until setEffectRange first
    // runs.
    return QJsonObject{{QStringLiteral("id"), newId()}, {QStringLiteral("type"), type},
        {QStringLiteral("name"), effectName(type)}, {QStringLiteral("start"), start},
        {QStringLiteral("end"), start + length}};
}

qint64 shortestRange(double frameRate)
{
    // The negated comparison also catches NaN, which a plain test for <= 0 would let through to
    // the division.
    if (!(frameRate > 0))
        return 1;
    // 30 fps gives 33 ms and 60 fps gives 17 ms. Rates above 2000 round to 0, hence the lower
    // bound.
    return std::max<qint64>(1, std::llround(1000.0 / frameRate));
}

bool rangeFits(qint64 start, qint64 end, qint64 length, double frameRate)
{
    // The values are offsets from the visible start, and the end may equal the length. At 30 fps,
    // 0 to 33 passes and 0 to 32 does not.
    return start >= 0 && end <= length && end - start >= shortestRange(frameRate);
}

void setEffectRange(QJsonObject& entry, qint64 start, qint64 end, qint64 mediaIn)
{
    // initialStart doubles as the mark that an edit has happened. The old range must be saved
    // before the inserts below overwrite it, and later edits leave the saved pair alone.
    if (!entry.contains(QLatin1String("initialStart"))) {
        entry.insert(QStringLiteral("initialStart"), entry.value(QLatin1String("start")).toInteger());
        entry.insert(QStringLiteral("initialEnd"), entry.value(QLatin1String("end")).toInteger());
    }
    entry.insert(QStringLiteral("start"), start + mediaIn);
    entry.insert(QStringLiteral("end"), end + mediaIn);
}

int findEffect(const QJsonArray& effects, const QString& id)
{
    for (qsizetype i = 0; i < effects.size(); ++i) {
        if (effects.at(i).toObject().value(QLatin1String("id")).toString() == id)
            return int(i);
    }
    return -1;
}

bool effectEnabled(const QJsonObject& entry)
{
    // A value that is not a boolean also counts as on.
    return entry.value(QLatin1String("enabled")).toBool(true);
}

namespace {

// The entry cut to an owner whose media runs [mediaIn, mediaIn + length), with its range as
// offsets from the owner's visible start; nothing when no part of it lies inside.
std::optional<AppliedEffect> cutEffect(const QJsonObject& entry, const QString& ownerId, qint64 mediaIn, qint64 length)
{
    // With mediaIn 2000 and length 5000, an entry from 1000 to 4000 is cut to 2000 to 4000 and
    // returned as offsets 0 to 2000.
    const qint64 start = std::max(entry.value(QLatin1String("start")).toInteger(), mediaIn);
    const qint64 end = std::min(entry.value(QLatin1String("end")).toInteger(), mediaIn + length);
    if (start >= end)
        return std::nullopt;
    AppliedEffect row;
    row.id = entry.value(QLatin1String("id")).toString();
    row.clipId = ownerId;
    row.name = entry.value(QLatin1String("name")).toString();
    row.resourceKind = entry.value(QLatin1String("resourceKind")).toString();
    if (row.resourceKind.isEmpty())
        row.resourceKind = QStringLiteral("animation");
    row.start = start - mediaIn;
    row.end = end - mediaIn;
    row.length = length;
    row.enabled = effectEnabled(entry);
    // Compares the stored media times rather than the cut ones, so trimming the owner does not
    // mark an effect as modified. Editing the range back to its first values clears the flag.
    row.rangeModified = entry.contains(QLatin1String("initialStart"))
        && (entry.value(QLatin1String("initialStart")) != entry.value(QLatin1String("start"))
            || entry.value(QLatin1String("initialEnd")) != entry.value(QLatin1String("end")));
    return row;
}

} // namespace

QVariantList appliedEffects(const QJsonArray& effects, const QString& ownerId, qint64 mediaIn, qint64 length)
{
    QVariantList rows;
    for (const QJsonValue& value : effects) {
        const QJsonObject entry = value.toObject();
        const std::optional<AppliedEffect> cut = cutEffect(entry, ownerId, mediaIn, length);
        if (!cut)
            continue;
        // Starts from the whole entry so that fields unknown here still reach the list; the
        // inserts after it replace the stored media times with offsets. A missing resourceKind
        // stays missing in this form.
        QVariantMap row = entry.toVariantMap();
        row.insert(QStringLiteral("start"), cut->start);
        row.insert(QStringLiteral("end"), cut->end);
        row.insert(QStringLiteral("clipId"), ownerId);
        row.insert(QStringLiteral("length"), length);
        row.insert(QStringLiteral("rangeModified"), cut->rangeModified);
        rows.append(row);
    }
    return rows;
}

QList<AppliedEffect> appliedEffectRows(const QJsonArray& effects, const QString& ownerId, qint64 mediaIn, qint64 length)
{
    QList<AppliedEffect> rows;
    for (const QJsonValue& value : effects) {
        if (std::optional<AppliedEffect> cut = cutEffect(value.toObject(), ownerId, mediaIn, length))
            rows.append(std::move(*cut));
    }
    return rows;
}

} // namespace tesk::clipfx
