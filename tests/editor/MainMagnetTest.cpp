/*
 * Checks packMainTrack, which closes the gaps of the main track in place and, with linkage on,
 * moves records of other lanes along with it. One table packs timelines and compares the resulting
 * starts; a second holds projects that must come out exactly as they went in, because packing is
 * off, locked or would give an invalid result. The last test covers trackRecordIds, which lists
 * the records of one lane of a given kind. Every row is packed on a copy of its own, so rows do
 * not affect one another.
 */
#include "editor/Timeline/MainMagnet.h"

#include "TimelineBuilder.h"

#include <functional>
#include <gtest/gtest.h>

namespace tesk {
namespace {

// Start of every clip, audio clip and text clip by id.
QMap<QString, qint64> starts(const Project& project)
{
    // The three kinds share one map, so ids must be unique across them: a repeated id would
    // overwrite the earlier start. Clips go through startOf because in a project without explicit
    // positions their starts follow from the lengths before them.
    QMap<QString, qint64> result;
    for (int i = 0; i < project.clips.size(); ++i)
        result.insert(project.clips.at(i).id, project.startOf(i));
    for (const MusicClip& clip : project.music)
        result.insert(clip.id, clip.startMs);
    for (const TextClip& clip : project.texts)
        result.insert(clip.id, clip.startMs);
    return result;
}

struct MagnetRow {
    const char* name;
    Timeline timeline;
    // Needs to name just the records of interest; ids left out are not checked.
    QMap<QString, qint64> expected;
    // Runs on the row's copy before packing, for state the builder calls do not set, such as
    // locks.
    std::function<void(Project&)> setup = {};
};

// Order on the main track comes from the starts, not the list: "late" at 30000 and "early" at 8000
// (2000 long) end up at 2000 and 0. On equal starts the list decides, so "first", 5000 long,
// pushes "second" to 5000.
TEST(MainMagnet, PacksTheMainTrack)
{
    // Builder arguments are id, lane, start and length in ms. A linked record moves as far as the
    // last main record starting at or before it. In linkageFollowsOneGap "b" goes from 20000 to
    // 10000, so "m2" goes from 25000 to 15000 and "m3", beyond the end of "b", from 40000 to
    // 30000; "m1" at 5000 belongs to "a", which stays. A record in a gap belongs to the clip
    // before the gap, and one ahead of the first main record has nothing to follow.
    const QList<MagnetRow> rows = {
        {"closesEveryGap", Timeline().clip("a", 0, 0, 10000).clip("b", 0, 20000, 10000).clip("c", 0, 50000, 10000),
            {{"a", 0}, {"b", 10000}, {"c", 20000}}},
        {"startOrderNotListOrder", Timeline().clip("late", 0, 30000, 5000).clip("early", 0, 8000, 2000),
            {{"early", 0}, {"late", 2000}}},
        {"equalStartsKeepListOrder",
            Timeline().main({"first", "second"}).text("first", 0, 10000, 5000).text("second", 0, 10000, 3000),
            {{"first", 0}, {"second", 5000}}},
        {"withoutLinkageOthersStay", Timeline().clip("a", 0, 5000, 1000).audio("m", 0, 9000, 1000),
            {{"a", 0}, {"m", 9000}}},
        {"linkageFollowsOneGap",
            Timeline()
                .linked()
                .clip("a", 0, 0, 10000)
                .clip("b", 0, 20000, 10000)
                .audio("m1", 0, 5000, 1000)
                .audio("m2", 0, 25000, 1000)
                .audio("m3", 0, 40000, 1000),
            {{"a", 0}, {"b", 10000}, {"m1", 5000}, {"m2", 15000}, {"m3", 30000}}},
        {"linkageRecordInAGapStays",
            Timeline().linked().clip("a", 0, 0, 10000).clip("b", 0, 20000, 10000).audio("gap", 0, 15000, 1000),
            {{"b", 10000}, {"gap", 15000}}},
        {"linkageFollowsTheLastRecordBefore",
            Timeline()
                .linked()
                .clip("a", 0, 0, 10000)
                .clip("b", 0, 20000, 10000)
                .clip("c", 0, 50000, 10000)
                .audio("m2", 0, 25000, 1000)
                .audio("m3", 0, 55000, 1000),
            {{"c", 20000}, {"m2", 15000}, {"m3", 25000}}},
        {"linkageKeepsEachLanesOrder",
            Timeline()
                .linked()
                .clip("a", 0, 0, 10000)
                .clip("b", 0, 50000, 10000)
                .audio("before", 0, 40000, 1000)
                .audio("after", 0, 55000, 1000),
            {{"b", 10000}, {"before", 40000}, {"after", 41000}}},
        {"firstRecordToZeroMovesFollowersOnly",
            Timeline().linked().clip("a", 0, 10000, 5000).audio("early", 1, 4000, 1000).audio("on", 0, 10000, 1000),
            {{"a", 0}, {"early", 4000}, {"on", 0}}},
        {"videoMainMovesOtherVideoLanesAndAudioNotText",
            Timeline()
                .linked()
                .clip("a", 0, 0, 10000)
                .clip("b", 0, 20000, 10000)
                .clip("over", 1, 25000, 1000)
                .audio("m", 0, 25000, 1000)
                .text("t", 0, 25000, 1000),
            {{"over", 15000}, {"m", 15000}, {"t", 25000}}},
        {"audioMainMovesVideoAndOtherAudioNotText",
            Timeline()
                .linked()
                .main({"m0", "m1"})
                .audio("m0", 0, 0, 10000)
                .audio("m1", 0, 20000, 10000)
                .audio("other", 1, 25000, 1000)
                .clip("v", 0, 25000, 1000)
                .text("t", 0, 25000, 1000),
            {{"m1", 10000}, {"other", 15000}, {"v", 15000}, {"t", 25000}}},
        {"textMainMovesEverything",
            Timeline()
                .linked()
                .main({"t0", "t1"})
                .text("t0", 0, 0, 10000)
                .text("t1", 0, 20000, 10000)
                .text("other", 1, 25000, 1000)
                .clip("v", 0, 25000, 1000)
                .audio("m", 0, 25000, 1000),
            {{"t1", 10000}, {"other", 15000}, {"v", 15000}, {"m", 15000}}},
        {"lockedOtherLanesStay",
            Timeline()
                .linked()
                .clip("a", 0, 0, 10000)
                .clip("b", 0, 20000, 10000)
                .clip("over", 1, 25000, 1000)
                .audio("m", 0, 25000, 1000),
            {{"b", 10000}, {"over", 25000}, {"m", 25000}},
            [](Project& p) {
                // Unlocked, "over" and "m" would both follow "b" by 10000 to 15000. The locks hold
                // them at 25000 but do not keep the main track from packing.
                p.track(false, 1).locked = true;
                p.audioTrack.locked = true;
            }},
        {"lockedTextLaneStays",
            Timeline()
                .linked()
                .main({"t0", "t1"})
                .text("t0", 0, 0, 10000)
                .text("t1", 0, 20000, 10000)
                .text("other", 1, 25000, 1000),
            {{"t1", 10000}, {"other", 25000}}, [](Project& p) { p.textTracks[1].locked = true; }},
    };
    for (const MagnetRow& row : rows) {
        Project project = row.timeline.project;
        if (row.setup)
            row.setup(project);
        // A lane's own order limits how far a follower moves. In linkageKeepsEachLanesOrder "b"
        // moves by 40000, which would put "after" at 15000, ahead of "before", which stays at
        // 40000. It lands at 41000 instead, where "before" ends.
        packMainTrack(&project);
        EXPECT_TRUE(project.valid()) << row.name;
        const QMap<QString, qint64> result = starts(project);
        // The fallback of -1 makes a lost record fail; the map's default of 0 would pass for a
        // record expected at 0.
        for (auto it = row.expected.cbegin(); it != row.expected.cend(); ++it)
            EXPECT_EQ(result.value(it.key(), -1), it.value()) << row.name << " " << it.key().toStdString();
    }
}

struct UntouchedRow {
    const char* name;
    Project project;
};

TEST(MainMagnet, LeavesTheProjectAloneWhenItMayNotPack)
{
    // In these first three projects the main record starts at 5000 and would go to 0 if packed, so
    // an unmoved start shows that the switch or the lock was obeyed.
    Project off = Timeline().clip("a", 0, 5000, 1000).project;
    off.mainMagnet = false;
    Project locked = Timeline().clip("a", 0, 5000, 1000).project;
    locked.videoTrack.locked = true;
    Project lockedText = Timeline().main({"t"}).text("t", 0, 5000, 1000).project;
    lockedText.textTracks[0].locked = true;
    // Working copies may overlap: the second text moves right and takes a
    // linked clip past the time limit.
    Project invalid = Timeline()
                          .linked()
                          .main({"t0", "t1"})
                          .text("t0", 0, 0, 1000)
                          .text("t1", 0, 0, 1000)
                          .audio("m", 0, kMaxProjectTimeMs - 500, 100)
                          .project;
    // End to end, so that even the explicit layout must be undone.
    Project sequential = projectWithClips(2);
    sequential.mainMagnet = true;
    sequential.linkage = true;
    // Makes the text lane the main track, which turns the music clip into a follower of the texts.
    sequential.primaryTrackAnchors = {QStringLiteral("t0"), QStringLiteral("t1")};
    for (const char* id : {"t0", "t1"}) {
        TextClip text;
        text.id = QString::fromLatin1(id);
        text.durationMs = 1000;
        text.fontSize = 48;
        sequential.texts.append(text);
    }
    sequential.textTracks = {TrackState{}};
    // Both texts have the same start, so "t1" has to move right by the 1000 ms of "t0". The linked
    // clip would follow from 500 ms before the limit to 500 ms after it, and the whole packing has
    // to be taken back.
    sequential.music = {musicClip(QStringLiteral("m"), QStringLiteral("asset-0"), kMaxProjectTimeMs - 500, 100)};

    const QList<UntouchedRow> rows = {
        {"magnetOff", off},
        {"lockedVideoMainTrack", locked},
        {"lockedTextMainTrack", lockedText},
        {"invalidResultRestored", invalid},
        {"invalidResultKeepsTheSequentialLayout", sequential},
    };
    for (const UntouchedRow& row : rows) {
        Project project = row.project;
        packMainTrack(&project);
        EXPECT_TRUE(project == row.project) << row.name;
        // Checked apart from the starts: a layout left explicit could give the same starts and
        // still be a change to the project.
        EXPECT_EQ(project.positioned, row.project.positioned) << row.name;
        EXPECT_EQ(starts(project), starts(row.project)) << row.name;
    }
}

TEST(MainMagnet, ListsTheRecordsOfOneTrack)
{
    Project project = Timeline()
                          .clip("v0", 0, 0, 1000)
                          .clip("v1", 1, 0, 1000)
                          .clip("v2", 0, 2000, 1000)
                          .audio("m", 1, 0, 1000)
                          .text("t", 0, 0, 1000)
                          .project;
    // The flag alone changes the clip's kind: "v1" remains in the clip list on lane 1 but is now
    // listed as "adjustment".
    project.clips[1].transform.visual.insert(QStringLiteral("gradeAdjustmentLayer"), true);
    EXPECT_EQ(trackRecordIds(project, QStringLiteral("video"), 0), (QStringList{"v0", "v2"}));
    EXPECT_EQ(trackRecordIds(project, QStringLiteral("adjustment"), 1), QStringList{"v1"});
    // Lane numbers count within a kind, so the clips on video lane 0 do not show up under another
    // kind's lane 0.
    EXPECT_TRUE(trackRecordIds(project, QStringLiteral("filter"), 0).isEmpty());
    EXPECT_EQ(trackRecordIds(project, QStringLiteral("audio"), 1), QStringList{"m"});
    EXPECT_EQ(trackRecordIds(project, QStringLiteral("text"), 0), QStringList{"t"});
    EXPECT_TRUE(trackRecordIds(project, QStringLiteral("sticker"), 0).isEmpty());
}

} // namespace
} // namespace tesk
