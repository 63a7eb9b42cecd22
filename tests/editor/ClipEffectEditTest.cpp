/*
 * Exercises the clip-effect helpers as plain calls on values, without an editor. Three time bases
 * meet here: placement works in timeline milliseconds, edits and applied rows count from the
 * owner's start, and stored entries count in the owner's media. The media start passed to
 * setEffectRange and appliedEffects is the offset between the last two, so an edit at 500 on media
 * that begins at 2000 is stored as 2500. Expected values are written out as numbers, so a change
 * to a limit, a family border or a rounding rule shows up as a failing row.
 */
#include "editor/Canvas/ClipEffectEdit.h"
#include "model/settings/ClipEffects.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QVariantMap>
#include <gtest/gtest.h>

using namespace tesk;
using namespace tesk::clipfx;

namespace {

// Owners start at 10 s: a short one of 3 s and a long one of 12 s.
constexpr OwnerSpan kShort{10000, 3000};
// The two lengths lie on either side of the 5000 ms an effect gets when there is room, so one
// owner shortens every effect and the other doesn't have to.
constexpr OwnerSpan kLong{10000, 12000};

// One row of the placement table. A position of -1 stands for "none given"; start is a timeline
// time, not an offset into the owner.
struct PlacementCase {
    const char* name;
    OwnerSpan owner;
    qint64 playhead;
    qint64 position;
    double snapDistance;
    int type;
    qint64 start;
    qint64 length;
    bool snapped;
};

} // namespace

TEST(ClipEffectPlacement, TypesGoWhereTheirFamilyAnchorsThem)
{
    // An out-effect is measured back from the owner's end: 10000 + 12000 - 5000 = 17000. On the
    // short clip the length drops to 3000 first, so in- and out-effects both start at 10000. A
    // free type starts at the position and gives up length instead of moving: from 20000 only 2000
    // of the 5000 are left before 22000. The end itself is outside the owner, which is why a late
    // position lands on 21999 with 1 ms and a playhead at 22000 counts as off the clip.
    const PlacementCase cases[] = {
        {"short clip, out-effect covers it all", kShort, 0, 10500, 0, 70, 10000, 3000, false},
        {"short clip, in-effect covers it all", kShort, 0, 10500, 0, 50, 10000, 3000, false},
        {"long clip, out-effect ends at its end", kLong, 0, 10500, 0, 70, 17000, 5000, false},
        {"long clip, in-effect at its start", kLong, 0, 15000, 0, 50, 10000, 5000, false},
        {"in-family 150..163", kLong, 0, 15000, 0, 163, 10000, 5000, false},
        {"out-family 164..177", kLong, 0, 15000, 0, 164, 17000, 5000, false},
        {"in-family 250..261", kLong, 0, 15000, 0, 255, 10000, 5000, false},
        {"out-family 262..273", kLong, 0, 15000, 0, 265, 17000, 5000, false},
        {"first free type after the in-family", kLong, 0, 15000, 0, 90, 15000, 5000, false},
        {"free type at the position", kLong, 0, 12000, 0, 3, 12000, 5000, false},
        {"free type near the end is cut to it", kLong, 0, 20000, 0, 3, 20000, 2000, false},
        {"position beyond the end: the last millisecond", kLong, 0, 30000, 0, 3, 21999, 1, false},
        {"position before the start is raised to it", kLong, 0, 2000, 0, 3, 10000, 5000, false},
        {"no position, playhead on the clip", kLong, 12000, -1, 0, 3, 12000, 5000, false},
        {"no position, playhead before the clip", kLong, 5000, -1, 0, 3, 10000, 5000, false},
        {"no position, playhead at the clip's end", kLong, 22000, -1, 0, 3, 10000, 5000, false},
        {"100 ms from the playhead snaps", kLong, 12000, 12100, 100, 3, 12000, 5000, true},
        {"101 ms from the playhead does not", kLong, 12000, 12101, 100, 3, 12101, 5000, false},
        {"snapping from before the playhead", kLong, 12000, 11900, 100, -1, 12000, 5000, true},
        {"a distance of 0 never snaps", kLong, 12000, 12000, 0, 3, 12000, 5000, false},
        {"a playhead off the clip never snaps", kLong, 9990, 10000, 100, 3, 10000, 5000, false},
        {"an in-effect never snaps", kLong, 12000, 12000, 100, 50, 10000, 5000, false},
        {"an out-effect never snaps", kLong, 17050, 17050, 100, 70, 17000, 5000, false},
    };
    // Each expectation carries the row's name, since all rows fail on the same source lines.
    for (const PlacementCase& c : cases) {
        const Spot spot = placeEffect(c.owner, c.playhead, c.position, c.snapDistance, c.type);
        EXPECT_EQ(spot.start, c.start) << c.name;
        EXPECT_EQ(spot.length, c.length) << c.name;
        EXPECT_EQ(spot.snapped, c.snapped) << c.name;
    }
}

TEST(ClipEffectEntries, NewEntriesHoldTheFiveKeysAndTheirNameByType)
{
    // The arguments are type, start and length, while the entry holds an end: 2000 + 5000 = 7000.
    const QJsonObject entry = newEffectEntry(3, 2000, 5000);
    // QJsonObject returns its keys sorted, so the list is alphabetical and says nothing about
    // insertion order. The enabled key is absent from a new entry.
    EXPECT_EQ(entry.keys(), (QStringList{"end", "id", "name", "start", "type"}));
    EXPECT_FALSE(entry.value("id").toString().isEmpty());
    // Ids must differ even for the same type, because entries are looked up by id alone.
    EXPECT_NE(newEffectEntry(3, 0, 1).value("id"), entry.value("id"));
    EXPECT_EQ(entry.value("start").toInteger(), 2000);
    EXPECT_EQ(entry.value("end").toInteger(), 7000);
    EXPECT_EQ(entry.value("name").toString(), clipEffectCatalog().at(3).toObject().value("name").toString());
    EXPECT_FALSE(entry.value("name").toString().isEmpty());
    // Type 49 is the last one named through the catalogue array, where the type is the index; from
    // 50 on the name is the number as text.
    EXPECT_EQ(effectName(49), clipEffectCatalog().at(49).toObject().value("name").toString());
    EXPECT_EQ(effectName(50), "50");
    EXPECT_EQ(effectName(120), "120");

    // Known types run from 0 to 273, both included.
    for (const int type : {0, 120, 273})
        EXPECT_TRUE(effectTypeKnown(type)) << type;
    for (const int type : {-1, 274})
        EXPECT_FALSE(effectTypeKnown(type)) << type;
}

TEST(ClipEffectRanges, AnEditKeepsAtLeastOneFrameInsideTheOwner)
{
    // The shortest range is one frame in whole milliseconds: 1000 / 30 = 33.3 asks for 33, and
    // 1000 / 24 = 41.7 asks for 42. At 2000 fps a frame is half a millisecond, yet 1 ms is still
    // required, so an empty range fails at any rate.
    struct Case {
        const char* name;
        qint64 start;
        qint64 end;
        double frameRate;
        bool fits;
    } const cases[] = {
        {"33 ms at 30 fps", 100, 133, 30, true},
        {"32 ms at 30 fps", 100, 132, 30, false},
        {"42 ms at 24 fps", 100, 142, 24, true},
        {"41 ms at 24 fps", 100, 141, 24, false},
        {"1 ms at 2000 fps", 100, 101, 2000, true},
        {"an empty range at any rate", 100, 100, 2000, false},
        {"from the owner's start to its end", 0, 3000, 30, true},
        {"a start before the owner", -1, 1000, 30, false},
        {"an end past the owner", 2000, 3001, 30, false},
    };
    // Start and end are relative to an owner of 3000 ms, and both borders belong to it.
    for (const Case& c : cases)
        EXPECT_EQ(rangeFits(c.start, c.end, 3000, c.frameRate), c.fits) << c.name;
}

// The entry is stored in media time of an owner whose media begins at 2 s.
TEST(ClipEffectRanges, TheFirstRangeStaysBesideTheEntryAndMarksLaterChanges)
{
    // Wraps the entry in a list for an owner showing media 2000 to 5000 and returns its row,
    // because rangeModified is worked out for the row and isn't a stored key.
    const auto applied
        = [](const QJsonObject& entry) { return appliedEffects(QJsonArray{entry}, "c", 2000, 3000).value(0).toMap(); };
    QJsonObject entry{{"id", "e"}, {"type", 3}, {"start", 2500}, {"end", 3500}};
    EXPECT_FALSE(applied(entry).value("rangeModified").toBool()) << "never edited";

    // 500 + 2000 = 2500 and 1500 + 2000 = 3500, the range the entry already has. The first edit
    // still records the initial range, so its presence alone doesn't mean modified.
    setEffectRange(entry, 500, 1500, 2000);
    EXPECT_EQ(entry.value("initialStart").toInteger(), 2500);
    EXPECT_EQ(entry.value("initialEnd").toInteger(), 3500);
    EXPECT_FALSE(applied(entry).value("rangeModified").toBool()) << "an edit to the same range";

    setEffectRange(entry, 0, 1000, 2000);
    EXPECT_EQ(entry.value("start").toInteger(), 2000);
    EXPECT_EQ(entry.value("end").toInteger(), 3000);
    EXPECT_EQ(entry.value("initialStart").toInteger(), 2500) << "written once";
    EXPECT_TRUE(applied(entry).value("rangeModified").toBool());

    // Modified compares the current range with the initial one, so it goes back to false without
    // the initial keys being removed.
    setEffectRange(entry, 500, 1500, 2000);
    EXPECT_EQ(entry.value("initialStart").toInteger(), 2500);
    EXPECT_FALSE(applied(entry).value("rangeModified").toBool()) << "edited back";
}

TEST(ClipEffectRanges, TheAppliedListCutsEntriesToTheOwnerAndMakesThemRelative)
{
    // The owner shows media 2000 to 5000. "before" ends exactly at 2000 and "after" starts exactly
    // at 5000; touching a border without overlapping yields no row.
    const QJsonArray effects{
        QJsonObject{{"id", "before"}, {"type", 1}, {"start", 0}, {"end", 2000}},
        QJsonObject{
            {"id", "across"}, {"type", 2}, {"start", 1000}, {"end", 2500}, {"enabled", false}, {"resourceId", "r1"}},
        QJsonObject{{"id", "inside"}, {"type", 3}, {"start", 3000}, {"end", 4000}, {"initialStart", 2800},
            {"initialEnd", 4000}},
        QJsonObject{{"id", "past"}, {"type", 4}, {"start", 4500}, {"end", 9000}},
        QJsonObject{{"id", "after"}, {"type", 5}, {"start", 5000}, {"end", 6000}},
    };
    // Each row is the overlap minus 2000: "across" keeps 2000 to 2500 and becomes 0 to 500, "past"
    // keeps 4500 to 5000 and becomes 2500 to 3000. Rows keep the stored order, and a disabled
    // entry is still listed.
    const QVariantList rows = appliedEffects(effects, "clip", 2000, 3000);
    ASSERT_EQ(rows.size(), 3);
    const QVariantMap across = rows.at(0).toMap();
    EXPECT_EQ(across.value("id").toString(), "across");
    EXPECT_EQ(across.value("start").toLongLong(), 0);
    EXPECT_EQ(across.value("end").toLongLong(), 500);
    EXPECT_EQ(across.value("enabled"), QVariant(false));
    EXPECT_EQ(across.value("resourceId").toString(), "r1");
    EXPECT_EQ(across.value("clipId").toString(), "clip");
    EXPECT_EQ(across.value("length").toLongLong(), 3000);
    const QVariantMap inside = rows.at(1).toMap();
    EXPECT_EQ(inside.value("start").toLongLong(), 1000);
    EXPECT_EQ(inside.value("end").toLongLong(), 2000);
    EXPECT_EQ(inside.value("initialStart").toLongLong(), 2800) << "kept in the stored time base";
    // The stored start of 3000 differs from the initial 2800; one differing border is enough.
    EXPECT_TRUE(inside.value("rangeModified").toBool());
    const QVariantMap past = rows.at(2).toMap();
    EXPECT_EQ(past.value("start").toLongLong(), 2500);
    EXPECT_EQ(past.value("end").toLongLong(), 3000);

    // The index refers to the stored array, not to the shorter applied list, where "inside" is row
    // 1.
    EXPECT_EQ(findEffect(effects, "inside"), 2);
    EXPECT_EQ(findEffect(effects, "missing"), -1);
    EXPECT_FALSE(effectEnabled(effects.at(1).toObject()));
    // An entry without the enabled key counts as on.
    EXPECT_TRUE(effectEnabled(effects.at(0).toObject()));
}
