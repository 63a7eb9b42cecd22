/*
 * Checks the questions a Project answers about its timeline: which clip shows at a time, where
 * clips start, how long the project is, which tracks are heard and how tracks are ordered. Two
 * layouts run through the tests. In the sequential one a clip starts where the clips before it
 * end; with positioned set, each clip's own startMs and lane count. makeExplicit turns the first
 * layout into the second. The helpers at the top build clips, music and track lists, and many
 * tests copy a base project so that each variation starts from the same state.
 */
#include "model/Project.h"

#include <QJsonObject>
#include <gtest/gtest.h>

using namespace tesk;

namespace {

// The default start of -1 suits the sequential layout, where starts come from the lengths of
// earlier clips. Positioned tests pass a real start.
Clip clipOf(qint64 length, int lane = 0, qint64 start = -1)
{
    Clip clip = makeClip(QStringLiteral("v"), 0, length);
    clip.lane = lane;
    clip.startMs = start;
    return clip;
}

MusicClip musicOf(int lane, qint64 start, qint64 length)
{
    MusicClip clip;
    // A fresh id per clip lets primaryTrackAnchors point at one particular music clip.
    clip.id = newId();
    clip.assetId = QStringLiteral("a");
    clip.lane = lane;
    clip.startMs = start;
    clip.outMs = length;
    return clip;
}

QList<TrackRef> refs(std::initializer_list<std::pair<char, int>> entries)
{
    QList<TrackRef> result;
    for (const auto& [kind, lane] : entries) {
        // The kind 'a' gives an audio track; other letters give a video track.
        result.append(TrackRef{kind == 'a', lane});
    }
    return result;
}

Project sequentialOf(std::initializer_list<qint64> lengths)
{
    Project project;
    for (qint64 length : lengths) {
        project.clips.append(clipOf(length));
    }
    return project;
}

TEST(ProjectQueries, AssetLooksUpTheExactId)
{
    Project project;
    Asset asset;
    asset.id = QStringLiteral("Asset");
    project.assets = {asset, asset};
    project.assets[1].path = QStringLiteral("/second");
    ASSERT_NE(project.asset(QStringLiteral("Asset")), nullptr);
    // With a duplicate id the first entry wins. The pointer leads into the assets list itself, so
    // it must not be kept across changes to that list.
    EXPECT_EQ(project.asset(QStringLiteral("Asset")), &project.assets.at(0));
    EXPECT_EQ(project.asset(QStringLiteral("asset")), nullptr);
    EXPECT_EQ(project.asset(QString()), nullptr);
}

TEST(ProjectQueries, TrackStatesFallBackToVisibleOnly)
{
    Project project;
    project.audioTrack.muted = true;
    // Lane 0 is held in audioTrack or videoTrack; higher lanes have their state in the lane maps.
    // A lane without stored state, even a negative one, reads as a default TrackState.
    EXPECT_TRUE(project.track(true, 0).muted);
    EXPECT_EQ(project.track(false, 5), TrackState{});
    EXPECT_EQ(project.track(false, -1), TrackState{});

    // Writing through the returned reference stores a state for the lane, and its other fields
    // keep their defaults, so visible stays true.
    project.track(false, 3).locked = true;
    ASSERT_TRUE(project.videoLaneStates.contains(3));
    EXPECT_TRUE(project.videoLaneStates.value(3).locked);
    EXPECT_TRUE(project.videoLaneStates.value(3).visible);
    project.track(true, 0).solo = true;
    EXPECT_TRUE(project.audioTrack.solo);
    EXPECT_TRUE(project.audioLaneStates.isEmpty());
}

TEST(ProjectQueries, SequentialStartsLengthAndClipAt)
{
    Project project = sequentialOf({1000, 2500, 500});
    EXPECT_EQ(project.startOf(0), 0);
    EXPECT_EQ(project.startOf(1), 1000);
    EXPECT_EQ(project.startOf(2), 3500);
    // The index one past the last clip gives the end of the sequence, and a negative index gives
    // 0.
    EXPECT_EQ(project.startOf(3), 4000);
    EXPECT_EQ(project.startOf(-2), 0);
    EXPECT_EQ(project.length(), 4000);

    // A clip covers its start but not its end, so 999 is in clip 0 and 1000 in clip 1. Times
    // before the start or past the end are held to the first or last clip.
    const std::pair<qint64, int> shown[] = {{999, 0}, {1000, 1}, {-50, 0}, {4000, 2}, {99999, 2}};
    for (const auto& [time, index] : shown) {
        EXPECT_EQ(project.clipAt(time), index) << time;
    }
    // A disabled clip keeps its place in the sequence: 3600 falls in its range from 3500 to 4000
    // and shows nothing, instead of falling back to a neighbour.
    project.clips[2].enabled = false;
    EXPECT_EQ(project.clipAt(99999), -1);
    EXPECT_EQ(project.clipAt(3600), -1);
    project.videoTrack.visible = false;
    EXPECT_EQ(project.clipAt(0), -1);
    EXPECT_EQ(Project{}.clipAt(0), -1);
}

TEST(ProjectQueries, LengthCountsTextsAndTheMinimum)
{
    Project project = sequentialOf({1000});
    TextClip text;
    text.startMs = 3000;
    text.durationMs = 500;
    project.texts.append(text);
    // The text ends at 3000 + 500 = 3500, later than the clips at 1000. minimumLength then raises
    // the result to 9000.
    EXPECT_EQ(project.length(), 3500);
    project.minimumLength = 9000;
    EXPECT_EQ(project.length(), 9000);
}

TEST(ProjectQueries, PositionedClipAtPrefersTheHighestVisibleLane)
{
    Project project;
    project.positioned = true;
    project.videoLaneCount = 3;
    // Both clips cover 0 to 1000, so lane alone decides. Each copy below rules out one clip or
    // lane and expects the search to go on to the lane beneath.
    project.clips = {clipOf(1000, 0, 0), clipOf(1000, 2, 0)};
    EXPECT_EQ(project.clipAt(500), 1);

    Project off = project;
    off.clips[1].enabled = false;
    EXPECT_EQ(off.clipAt(500), 0);

    Project hidden = project;
    hidden.track(false, 2).visible = false;
    EXPECT_EQ(hidden.clipAt(500), 0);

    Project filter = project;
    filter.clips[1].transform.visual.insert(QStringLiteral("gradeFilterLayer"), true);
    EXPECT_EQ(filter.clipAt(500), 0);

    Project code = project;
    code.clips[1].codeAnimation.insert(QStringLiteral("source"), QStringLiteral("x"));
    EXPECT_EQ(code.clipAt(500), 0);

    Project sameLane;
    sameLane.positioned = true;
    sameLane.videoLaneCount = 2;
    // The clips overlap from 200 to 1000, where the first one is shown. At 1000 it has ended and
    // the second takes over. At 1200 nothing is left, since this layout doesn't hold late times to
    // the last clip.
    sameLane.clips = {clipOf(1000, 1, 0), clipOf(1000, 1, 200)};
    EXPECT_EQ(sameLane.clipAt(500), 0);
    EXPECT_EQ(sameLane.clipAt(1000), 1);
    EXPECT_EQ(sameLane.clipAt(1200), -1);

    Project mainHidden = project;
    mainHidden.clips[1].enabled = false;
    mainHidden.videoTrack.visible = false;
    EXPECT_EQ(mainHidden.clipAt(500), -1);
}

TEST(ProjectQueries, SourceTimeFollowsTheShownClip)
{
    Project project = sequentialOf({1000, 2000});
    // Clip 1 starts at 1000 on the timeline and its source range is 1000 to 3000, so time 1500
    // maps to 1000 + 500 = 1500. Late times stop at the out point.
    project.clips[1].inMs = 1000;
    project.clips[1].outMs = 3000;
    EXPECT_EQ(project.sourceTime(500), 500);
    EXPECT_EQ(project.sourceTime(1000), 1000);
    EXPECT_EQ(project.sourceTime(1500), 1500);
    EXPECT_EQ(project.sourceTime(99999), 3000);

    // Reversed playback counts back from one millisecond before the out point: offset 0 gives
    // 2999. Offset 2000 would give 999 and is held at the in point, 1000.
    project.clips[1].reversed = true;
    EXPECT_EQ(project.sourceTime(1000), 2999);
    EXPECT_EQ(project.sourceTime(3000), 1000);
    EXPECT_EQ(project.sourceTime(99999), 1000);

    project.videoTrack.visible = false;
    EXPECT_EQ(project.sourceTime(500), 0);
}

TEST(ProjectQueries, SourceTimeInPositionedLayoutUsesTheClipStart)
{
    Project project;
    project.positioned = true;
    project.clips = {clipOf(1000, 0, 5000)};
    project.clips[0].inMs = 200;
    project.clips[0].outMs = 1200;
    // 5300 is 300 into the clip, added to the in point of 200. At 4000 no clip is shown, which
    // gives 0.
    EXPECT_EQ(project.sourceTime(5300), 500);
    EXPECT_EQ(project.sourceTime(4000), 0);
}

TEST(ProjectQueries, MakeExplicitPlacesSequentialClipsEndToEnd)
{
    Project project = sequentialOf({1000, 500});
    project.music.append(musicOf(0, 59000, 1000));
    // Music doesn't count towards the length while the layout is sequential. After makeExplicit it
    // does, so the end becomes 59000 + 1000 = 60000.
    EXPECT_EQ(project.length(), 1500);
    project.makeExplicit();
    EXPECT_TRUE(project.positioned);
    EXPECT_EQ(project.clips.at(0).startMs, 0);
    EXPECT_EQ(project.clips.at(1).startMs, 1000);
    EXPECT_EQ(project.length(), 60000);

    Project positioned;
    positioned.positioned = true;
    positioned.clips = {clipOf(1000, 0, 700)};
    // A project that is already positioned must come through unchanged; laying its clip out again
    // would move it from 700 to 0.
    const Project before = positioned;
    positioned.makeExplicit();
    EXPECT_EQ(positioned.clips.at(0).startMs, 700);
    EXPECT_TRUE(positioned == before);
}

TEST(ProjectQueries, AudibleHonoursHiddenMutedAndSolo)
{
    Project project;
    project.videoLaneCount = 2;
    project.audioLaneCount = 2;
    EXPECT_TRUE(project.audible(true, 0));
    EXPECT_TRUE(project.audible(false, 0));

    Project muted = project;
    muted.audioTrack.muted = true;
    EXPECT_FALSE(muted.audible(true, 0));
    EXPECT_TRUE(muted.audible(true, 1));

    // Solo reaches across kinds: one soloed audio lane silences the video lanes as well as the
    // other audio lane.
    Project solo = project;
    solo.track(true, 1).solo = true;
    EXPECT_TRUE(solo.audible(true, 1));
    EXPECT_FALSE(solo.audible(true, 0));
    EXPECT_FALSE(solo.audible(false, 0));
    EXPECT_FALSE(solo.audible(false, 1));

    // A hidden lane is silent itself, and its solo no longer silences the others. The same holds
    // below for lane 0, whose state is in videoTrack.
    Project hiddenSolo = project;
    hiddenSolo.track(false, 1).solo = true;
    hiddenSolo.track(false, 1).visible = false;
    EXPECT_TRUE(hiddenSolo.audible(true, 0));
    EXPECT_TRUE(hiddenSolo.audible(false, 0));
    EXPECT_FALSE(hiddenSolo.audible(false, 1));

    Project hiddenMain = project;
    hiddenMain.videoTrack.solo = true;
    hiddenMain.videoTrack.visible = false;
    EXPECT_FALSE(hiddenMain.audible(false, 0));
    EXPECT_TRUE(hiddenMain.audible(true, 0));

    // With two audio lanes, a solo left on lane 5 is beyond the count and is ignored.
    Project soloBeyondCount = project;
    soloBeyondCount.track(true, 5).solo = true;
    EXPECT_TRUE(soloBeyondCount.audible(true, 0));
}

// Leaves video lane 2 and audio lane 1 empty although the lane counts include them. Later tests
// rely on the list positions: clips[1] is on lane 3, music[0] on audio lane 2 and music[1] on
// audio lane 0.
Project lanesInUse()
{
    Project project;
    project.positioned = true;
    project.videoLaneCount = 4;
    project.audioLaneCount = 3;
    project.clips = {clipOf(100, 0, 0), clipOf(100, 3, 0), clipOf(100, 1, 0)};
    project.music = {musicOf(2, 0, 100), musicOf(0, 0, 100)};
    return project;
}

TEST(ProjectQueries, OrderedTracksMergesTheStoredOrder)
{
    struct Case {
        const char* name;
        QList<TrackRef> stored;
        QJsonValue freeLayers;
        QList<TrackRef> expected;
    };
    // Without a stored order, video lanes run from highest to lowest, followed by audio lanes from
    // lowest up. Used lanes absent from a stored order join their own kind: with a0 and v1 stored,
    // a2 follows a0, v3 goes above v1 and v0 below it. Only a real false in freeLayers discards
    // the stored order; 0 does not.
    const Case cases[] = {
        {"derived", {}, QJsonValue::Undefined, refs({{'v', 3}, {'v', 1}, {'v', 0}, {'a', 0}, {'a', 2}})},
        {"stored audio on top", refs({{'a', 0}, {'v', 1}}), QJsonValue::Undefined,
            refs({{'a', 0}, {'a', 2}, {'v', 3}, {'v', 1}, {'v', 0}})},
        {"free layers off", refs({{'a', 0}, {'v', 1}}), false,
            refs({{'v', 3}, {'v', 1}, {'v', 0}, {'a', 0}, {'a', 2}})},
        {"free layers on", refs({{'a', 0}, {'v', 1}}), true, refs({{'a', 0}, {'a', 2}, {'v', 3}, {'v', 1}, {'v', 0}})},
        {"free layers not a bool", refs({{'a', 0}, {'v', 1}}), 0,
            refs({{'a', 0}, {'a', 2}, {'v', 3}, {'v', 1}, {'v', 0}})},
        {"unused and repeated entries dropped", refs({{'v', 2}, {'a', 2}, {'a', 2}, {'a', 1}}), QJsonValue::Undefined,
            refs({{'v', 3}, {'v', 1}, {'v', 0}, {'a', 0}, {'a', 2}})},
    };
    for (const Case& c : cases) {
        Project project = lanesInUse();
        project.trackOrder = c.stored;
        // Undefined stands for a project without any projectSettings object.
        if (!c.freeLayers.isUndefined()) {
            project.library.insert(
                QStringLiteral("projectSettings"), QJsonObject{{QStringLiteral("freeLayers"), c.freeLayers}});
        }
        EXPECT_EQ(project.orderedTracks(), c.expected) << c.name;
    }
    EXPECT_TRUE(Project{}.orderedTracks().isEmpty());
}

TEST(ProjectQueries, PrimaryLaneSkipsAdjustmentLanes)
{
    Project project = lanesInUse();
    project.primaryVideoLane = 1;
    EXPECT_EQ(project.primaryLane(), 1);
    project.primaryVideoLane = 2;
    // Lane 2 holds no clips, so the choice moves to lane 3, until that lane's clip becomes an
    // adjustment layer.
    EXPECT_EQ(project.primaryLane(), 3);
    project.clips[1].transform.visual.insert(QStringLiteral("gradeAdjustmentLayer"), true);
    EXPECT_EQ(project.primaryLane(), 1);
    project.primaryVideoLane = 3;
    EXPECT_EQ(project.primaryLane(), 1);

    Project onlyAdjustment;
    onlyAdjustment.clips = {clipOf(100)};
    onlyAdjustment.clips[0].transform.visual.insert(QStringLiteral("gradeAdjustmentLayer"), true);
    // When every used lane is an adjustment lane, the result is 0.
    EXPECT_EQ(onlyAdjustment.primaryLane(), 0);
}

TEST(ProjectQueries, MainTrackCountsAnchorsThenFallsBack)
{
    Project project = lanesInUse();
    project.music.append(musicOf(1, 500, 100));
    project.music[2].lane = 1;
    project.music[0].lane = 1;
    // Anchors count as votes for the track their clip is on: two for audio lane 1 against one for
    // video lane 0.
    project.primaryTrackAnchors = {project.music.at(0).id, project.music.at(2).id, project.clips.at(0).id};
    EXPECT_EQ(project.mainTrack(), qMakePair(QStringLiteral("audio"), 1));

    // One vote each for audio lane 0 and video lane 0; audio is expected here.
    project.primaryTrackAnchors = {project.music.at(1).id, project.clips.at(0).id};
    EXPECT_EQ(project.mainTrack(), qMakePair(QStringLiteral("audio"), 0));

    // An anchor that matches no clip counts for nothing, so the primary video lane decides.
    project.primaryTrackAnchors = {QStringLiteral("nobody")};
    project.primaryVideoLane = 1;
    EXPECT_EQ(project.mainTrack(), qMakePair(QStringLiteral("video"), 1));

    Project adjustmentOnly;
    adjustmentOnly.positioned = true;
    adjustmentOnly.videoLaneCount = 2;
    adjustmentOnly.clips = {clipOf(100, 1, 0)};
    adjustmentOnly.clips[0].transform.visual.insert(QStringLiteral("gradeAdjustmentLayer"), true);
    // An adjustment lane is reported under its own kind, and gives way once audio is placed above
    // it in the stored order.
    EXPECT_EQ(adjustmentOnly.mainTrack(), qMakePair(QStringLiteral("adjustment"), 1));
    adjustmentOnly.music = {musicOf(0, 0, 100)};
    adjustmentOnly.trackOrder = refs({{'a', 0}, {'v', 1}});
    EXPECT_EQ(adjustmentOnly.mainTrack(), qMakePair(QStringLiteral("audio"), 0));

    Project textOnly;
    textOnly.textTracks = {TrackState{}, TrackState{}};
    TextClip text;
    text.lane = 1;
    textOnly.texts = {text};
    EXPECT_EQ(textOnly.mainTrack(), qMakePair(QStringLiteral("text"), 1));
    // An empty project still names a main track, video lane 0, although its orderedTracks is
    // empty.
    EXPECT_EQ(Project{}.mainTrack(), qMakePair(QStringLiteral("video"), 0));
}

} // namespace
