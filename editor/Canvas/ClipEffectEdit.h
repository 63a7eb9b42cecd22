#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QtGlobal>

// The editing rules of clip effects: where a dropped effect goes over its owner, what a new entry
// holds, which ranges an edit accepts and how the applied list shows the entries. Entry times are
// stored in the owner's media time (a clip's in point plus the offset from its start); the ranges
// the interface reads and writes are offsets from the owner's visible start.
namespace tesk::clipfx {

// Effects placed without a range of their own last at most this long.
inline constexpr qint64 kDefaultEffectMs = 5000;

// The owner's span on the timeline, as a drop over it sees it.
struct OwnerSpan {
    qint64 start = 0;
    qint64 length = 0;
};

// Where a dropped effect goes: its timeline start and length, and whether the start snapped to
// the playhead.
struct Spot {
    qint64 start = 0;
    qint64 length = 0;
    bool snapped = false;
};

// In-effects sit at the owner's start, out-effects end at its end; every other type (-1 as well)
// goes to the anchor: `position` held inside the owner, or, without a position, the playhead
// when it lies on the owner and else the owner's start. A free type snaps to a playhead on the
// owner within `snapDistance` (never at 0).
Spot placeEffect(const OwnerSpan& owner, qint64 playhead, qint64 position, double snapDistance, int type);

// Whether `type` names an effect type an entry may hold.
bool effectTypeKnown(int type);

// A new entry's name: the built-in catalogue's name for its first fifty types, else the number.
QString effectName(int type);

// A new entry with a fresh id over [start, start + length) of media time.
QJsonObject newEffectEntry(int type, qint64 start, qint64 length);

// The shortest range an edit accepts: one frame at `frameRate` (rounded), at least 1 ms.
qint64 shortestRange(double frameRate);

// Whether an edit may give an effect the range [start, end) of an owner `length` long.
bool rangeFits(qint64 start, qint64 end, qint64 length, double frameRate);

// Sets the entry's range from an edit of [start, end) on an owner whose media begins at
// `mediaIn`; the range it had before the first edit is kept beside it, once.
void setEffectRange(QJsonObject& entry, qint64 start, qint64 end, qint64 mediaIn);

// The index of the first entry with `id`, or -1.
int findEffect(const QJsonArray& effects, const QString& id);

// Whether the entry is switched on (absent means on).
bool effectEnabled(const QJsonObject& entry);

// The entries of an owner whose media runs [mediaIn, mediaIn + length), cut to it and given as
// offsets from its visible start, with `clipId`, `length` and `rangeModified`; entries that lie
// outside it are left out.
QVariantList appliedEffects(const QJsonArray& effects, const QString& ownerId, qint64 mediaIn, qint64 length);

// One entry of an owner's applied list as the inspector's cards show it: its range in offsets
// from the owner's visible start, and the catalogue kind ("animation" when the entry names none).
struct AppliedEffect {
    QString id;
    QString clipId;
    QString name;
    QString resourceKind;
    qint64 start = 0;
    qint64 end = 0;
    qint64 length = 0;
    bool enabled = true;
    bool rangeModified = false;

    bool operator==(const AppliedEffect&) const = default;
};

// The entries `appliedEffects` lists, as typed rows.
QList<AppliedEffect> appliedEffectRows(
    const QJsonArray& effects, const QString& ownerId, qint64 mediaIn, qint64 length);

} // namespace tesk::clipfx
