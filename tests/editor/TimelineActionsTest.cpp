/*
 * Runs the free functions behind the timeline's toolbar verbs directly, with no editor around
 * them. mirrorOrRotate and toggleTimelineMarker change what they are handed, while quarterTurn and
 * toggledSwitch return their result and leave the caller to store it. Projects come from the
 * Timeline builder, mostly with the magnet off so that a gap between clips can exist. A refused
 * edit is checked twice: by the flag it reports and by the data staying as it was.
 */
#include "editor/Timeline/TimelineActions.h"

#include "TimelineBuilder.h"

#include <gtest/gtest.h>

namespace tesk {
namespace {

// The turn adds 90 and keeps the remainder by 360 with the sign of the sum: 300 gives 390 - 360 =
// 30, and -200 gives -110, not 250.
TEST(TimelineActions, QuarterTurnKeepsTheSignOfTheSum)
{
    const struct {
        const char* name;
        double rotation;
        double expected;
    } rows[] = {
        {"fromZero", 0, 90},
        {"pastAFullTurn", 300, 30},
        {"negativeStaysNegative", -200, -110},
        {"minusNinetyIsZero", -90, 0},
        {"fraction", 45.5, 135.5},
        {"fullTurnWraps", 270, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_DOUBLE_EQ(quarterTurn(row.rotation), row.expected);
    }
    // Four turns pass 90, 180 and 270 and must land on 0 again; a rotation that reached 360 would
    // fail here.
    double rotation = 0;
    for (int i = 0; i < 4; ++i)
        rotation = quarterTurn(rotation);
    EXPECT_DOUBLE_EQ(rotation, 0);
}

TEST(TimelineActions, MirrorAndRotateTouchOnlyTheListedClips)
{
    Project project = Timeline().clip("a", 0, 0, 1000).clip("b", 0, 1000, 1000).clip("c", 0, 2000, 1000).project;
    project.clips[2].transform.rotation = 300;
    // Index 7 lies past the three clips and has to be skipped. The last argument picks rotate when
    // true and mirror when false.
    mirrorOrRotate(&project, {0, 2, 7}, true);
    EXPECT_DOUBLE_EQ(project.clips[0].transform.rotation, 90);
    EXPECT_DOUBLE_EQ(project.clips[1].transform.rotation, 0);
    EXPECT_DOUBLE_EQ(project.clips[2].transform.rotation, 30);
    mirrorOrRotate(&project, {1}, false);
    EXPECT_FALSE(project.clips[0].transform.mirror);
    EXPECT_TRUE(project.clips[1].transform.mirror);
    // Mirroring is a toggle, so a second call takes the first one back.
    mirrorOrRotate(&project, {1}, false);
    EXPECT_FALSE(project.clips[1].transform.mirror);
}

TEST(TimelineActions, MarkerToggle)
{
    QList<qint64> full;
    // Markers sit at 0, 10, 20 and so on up to the limit: time 5 falls between two of them and
    // would need a new slot, while 50 is the marker at index 5.
    for (qint64 i = 0; i < kMaxTimelineMarkers; ++i)
        full.append(i * 10);
    const struct {
        const char* name;
        QList<qint64> markers;
        qint64 time;
        bool accepted;
        QList<qint64> expected;
    } rows[] = {
        {"addsInOrder", {1000, 3000}, 2000, true, {1000, 2000, 3000}},
        {"removesTheOneThere", {1000, 2000, 3000}, 2000, true, {1000, 3000}},
        {"removesEveryCopy", {2000, 2000}, 2000, true, {}},
        {"addsToAnEmptyList", {}, 0, true, {0}},
        {"aFullListTakesNoMore", full, 5, false, full},
        {"aFullListStillLetsOneGo", full, 50, true, QList<qint64>(full).mid(0, 5) + full.mid(6)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The toggle edits the list in place, so each row works on its own copy.
        QList<qint64> markers = row.markers;
        EXPECT_EQ(toggleTimelineMarker(markers, row.time), row.accepted);
        EXPECT_EQ(markers, row.expected);
    }
}

TEST(TimelineActions, SwitchesFlipOneFieldAndOnlyTheMagnetMoves)
{
    // A gap between the two main clips; an audio clip after them.
    const Project gapped
        = Timeline().magnetOff().clip("a", 0, 0, 1000).clip("b", 0, 3000, 1000).audio("m", 0, 0, 500).project;
    ASSERT_TRUE(gapped.valid());
    const struct {
        const char* name;
        QString verb;
        bool moved;
        // A pointer to member lets one loop check a different switch in each row.
        bool Project::*field;
    } rows[] = {
        {"autoSnap", QStringLiteral("autoSnap"), false, &Project::autoSnap},
        {"linkage", QStringLiteral("linkage"), false, &Project::linkage},
        {"previewAxis", QStringLiteral("previewAxis"), false, &Project::previewAxis},
        {"magnetOnPacks", QStringLiteral("mainMagnet"), true, &Project::mainMagnet},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(timelineSwitch(row.verb));
        const SwitchToggle toggle = toggledSwitch(gapped, row.verb);
        EXPECT_EQ(toggle.candidate.*row.field, !(gapped.*row.field));
        EXPECT_EQ(toggle.moved, row.moved);
        EXPECT_FALSE(toggle.packingRefused);
        Project expected = gapped;
        expected.*row.field = !(gapped.*row.field);
        // Packing also rewrites clip starts, so comparing the whole project works only for the
        // switches that move nothing.
        if (!row.moved) {
            EXPECT_TRUE(toggle.candidate == expected);
        }
    }
    const SwitchToggle packed = toggledSwitch(gapped, QStringLiteral("mainMagnet"));
    // Clip b began at 3000; packed, it begins where a ends, at 1000.
    EXPECT_EQ(packed.candidate.startOf(1), 1000);

    // Turning the magnet off packs nothing.
    const SwitchToggle off = toggledSwitch(packed.candidate, QStringLiteral("mainMagnet"));
    EXPECT_FALSE(off.candidate.mainMagnet);
    EXPECT_FALSE(off.moved);

    // previewAxisAudio is a stored setting but no toggle verb, and verbs are matched with their
    // case.
    EXPECT_FALSE(timelineSwitch(QStringLiteral("previewAxisAudio")));
    EXPECT_FALSE(timelineSwitch(QStringLiteral("MainMagnet")));
}

TEST(TimelineActions, AMagnetWhosePackingWouldBeInvalidIsRefused)
{
    // The second clip's media is not in the project: no packing can make that valid.
    Project broken = Timeline().magnetOff().clip("a", 0, 0, 1000).clip("b", 0, 3000, 1000).project;
    broken.clips[1].assetId = QStringLiteral("nowhere");
    ASSERT_FALSE(broken.valid());
    const SwitchToggle toggle = toggledSwitch(broken, QStringLiteral("mainMagnet"));
    EXPECT_TRUE(toggle.packingRefused);
    EXPECT_FALSE(toggle.moved);
    // After a refusal b still starts at 3000.
    EXPECT_EQ(toggle.candidate.clips, broken.clips);
    // Only the magnet packs, so only the magnet can be refused.
    EXPECT_FALSE(toggledSwitch(broken, QStringLiteral("linkage")).packingRefused);
}

TEST(TimelineActions, SettingsHoldTheFiveSwitches)
{
    // linkage and previewAxis stay at their defaults, which the expected map gives as false.
    Project project;
    project.mainMagnet = true;
    project.autoSnap = false;
    project.previewAxisAudio = true;
    const QVariantMap settings = timelineSettingsOf(project);
    EXPECT_EQ(settings,
        (QVariantMap{{QStringLiteral("mainMagnet"), true}, {QStringLiteral("autoSnap"), false},
            {QStringLiteral("linkage"), false}, {QStringLiteral("previewAxis"), false},
            {QStringLiteral("previewAxisAudio"), true}}));
}

} // namespace
} // namespace tesk
