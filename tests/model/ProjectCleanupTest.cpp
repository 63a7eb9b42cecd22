/*
 * Exercises Project::clearEmptyTracks, which removes lanes that hold nothing and renumbers the
 * rest without gaps. The tests build a Project by hand, run the cleanup and read back counts,
 * lanes, states and stored order. For video and audio, the state of lane 0 lives in videoTrack or
 * audioTrack and that of higher lanes in a map keyed by lane, so renumbering also moves states
 * between the two.
 */
#include "model/Project.h"

#include <QJsonObject>
#include <gtest/gtest.h>

using namespace tesk;

namespace {

Clip clipOn(int lane, qint64 start = 0)
{
    Clip clip = makeClip(QStringLiteral("v"), 0, 1000);
    clip.lane = lane;
    clip.startMs = start;
    return clip;
}

MusicClip musicOn(int lane)
{
    MusicClip clip;
    clip.id = newId();
    clip.assetId = QStringLiteral("a");
    clip.lane = lane;
    clip.outMs = 1000;
    return clip;
}

TextClip textOn(int lane, const char* text)
{
    TextClip clip;
    clip.id = newId();
    clip.text = QString::fromUtf8(text);
    clip.lane = lane;
    clip.durationMs = 100;
    return clip;
}

TrackState lockedState()
{
    TrackState state;
    state.locked = true;
    return state;
}

// Only lane 1 of three holds clips, so it becomes lane 0 and its lock moves from the map into
// videoTrack. The hidden state of lane 2 disappears with its lane.
TEST(ProjectCleanup, LoneUsedLaneBecomesTheMainTrack)
{
    Project project;
    project.positioned = true;
    project.videoLaneCount = 3;
    project.primaryVideoLane = 1;
    project.clips = {clipOn(1, 0), clipOn(1, 2000)};
    project.videoLaneStates.insert(1, lockedState());
    project.videoLaneStates.insert(2, TrackState{false, false, false, false});

    project.clearEmptyTracks();
    EXPECT_EQ(project.videoLaneCount, 1);
    EXPECT_EQ(project.clips.at(0).lane, 0);
    EXPECT_EQ(project.clips.at(1).lane, 0);
    EXPECT_TRUE(project.videoTrack.locked);
    EXPECT_TRUE(project.videoTrack.visible);
    EXPECT_TRUE(project.videoLaneStates.isEmpty());
    EXPECT_EQ(project.primaryVideoLane, 0);
    EXPECT_TRUE(project.trackOrder.isEmpty());
}

// The used lanes 0, 2 and 5 become 0, 1 and 2, while the clips keep their list positions. The lock
// of empty lane 3 is discarded, and the primary lane follows its clip from 5 to 2.
TEST(ProjectCleanup, KeptLanesCloseTheGapsWithTheirStates)
{
    Project project;
    project.positioned = true;
    project.videoLaneCount = 6;
    project.clips = {clipOn(5), clipOn(0), clipOn(2)};
    TrackState hidden;
    hidden.visible = false;
    TrackState muted;
    muted.muted = true;
    project.videoLaneStates = {{2, hidden}, {3, lockedState()}, {5, muted}};
    project.primaryVideoLane = 5;

    project.clearEmptyTracks();
    EXPECT_EQ(project.videoLaneCount, 3);
    EXPECT_EQ(project.clips.at(0).lane, 2);
    EXPECT_EQ(project.clips.at(1).lane, 0);
    EXPECT_EQ(project.clips.at(2).lane, 1);
    EXPECT_EQ(project.track(false, 1), hidden);
    EXPECT_EQ(project.track(false, 2), muted);
    EXPECT_EQ(project.videoTrack, TrackState{});
    EXPECT_EQ(project.primaryVideoLane, 2);
    EXPECT_EQ(project.videoLaneStates.size(), 2);
}

// A kind without clips ends with one lane, not zero, and that lane gets the default state: the
// mute on audioTrack is lost along with the lock on lane 2.
TEST(ProjectCleanup, EmptyKindKeepsOneVisibleOnlyLane)
{
    Project project;
    project.audioLaneCount = 4;
    project.audioTrack.muted = true;
    project.audioLaneStates.insert(2, lockedState());
    project.clips = {clipOn(0)};

    project.clearEmptyTracks();
    EXPECT_EQ(project.audioLaneCount, 1);
    EXPECT_EQ(project.audioTrack, TrackState{});
    EXPECT_TRUE(project.audioLaneStates.isEmpty());
    EXPECT_EQ(project.videoLaneCount, 1);
}

// Lanes 1 and 3 become 0 and 1, and the lock moves from key 3 to key 1. Old lane 1 had no stored
// state, so audioTrack ends as the default.
TEST(ProjectCleanup, MusicLanesAreRenumbered)
{
    Project project;
    project.audioLaneCount = 4;
    project.music = {musicOn(3), musicOn(1), musicOn(3)};
    project.audioLaneStates.insert(3, lockedState());

    project.clearEmptyTracks();
    EXPECT_EQ(project.audioLaneCount, 2);
    EXPECT_EQ(project.music.at(0).lane, 1);
    EXPECT_EQ(project.music.at(1).lane, 0);
    EXPECT_EQ(project.music.at(2).lane, 1);
    EXPECT_TRUE(project.track(true, 1).locked);
    EXPECT_EQ(project.audioTrack, TrackState{});
}

// Text lanes have no separate count: the index in textTracks is the lane. Removing b shifts c from
// 2 to 1, so texts on lane 2 must follow.
TEST(ProjectCleanup, UnusedTextLanesAreDropped)
{
    Project project;
    TrackState a;
    TrackState b;
    b.locked = true;
    TrackState c;
    c.visible = false;
    project.textTracks = {a, b, c};
    project.texts = {textOn(2, "下"), textOn(0, "上"), textOn(2, "又")};

    project.clearEmptyTracks();
    ASSERT_EQ(project.textTracks.size(), 2);
    EXPECT_EQ(project.textTracks.at(0), a);
    EXPECT_EQ(project.textTracks.at(1), c);
    EXPECT_EQ(project.texts.at(0).lane, 1);
    EXPECT_EQ(project.texts.at(1).lane, 0);
    EXPECT_EQ(project.texts.at(2).lane, 1);
}

TEST(ProjectCleanup, StoredOrderIsKeptOnlyWhereItShowsSomethingElse)
{
    Project derivedOrder;
    derivedOrder.positioned = true;
    derivedOrder.videoLaneCount = 3;
    derivedOrder.audioLaneCount = 2;
    derivedOrder.clips = {clipOn(0), clipOn(2)};
    derivedOrder.music = {musicOn(1)};
    // Without a stored order, video lanes show from the top down, followed by audio. Renumbered,
    // this list is video 1, video 0, audio 0, which says the same, so it is emptied.
    derivedOrder.trackOrder = {{false, 2}, {false, 0}, {true, 1}};
    derivedOrder.clearEmptyTracks();
    EXPECT_TRUE(derivedOrder.trackOrder.isEmpty());

    Project interleaved = derivedOrder;
    interleaved.videoLaneCount = 3;
    interleaved.audioLaneCount = 3;
    interleaved.clips = {clipOn(0), clipOn(2)};
    interleaved.music = {musicOn(2)};
    // Audio between two video lanes differs from the derived order, so the list is kept and
    // renumbered: video 2 becomes 1 and audio 2 becomes 0.
    interleaved.trackOrder = {{false, 2}, {true, 2}, {false, 0}};
    interleaved.clearEmptyTracks();
    const QList<TrackRef> renumbered{{false, 1}, {true, 0}, {false, 0}};
    EXPECT_EQ(interleaved.trackOrder, renumbered);
    EXPECT_EQ(interleaved.orderedTracks(), renumbered);

    Project fixedLayers = interleaved;
    fixedLayers.trackOrder = {{false, 1}, {true, 0}, {false, 0}};
    // With freeLayers set to false the same interleaved order is dropped, although no lane changes
    // its number this time.
    fixedLayers.library.insert(QStringLiteral("projectSettings"), QJsonObject{{"freeLayers", false}});
    fixedLayers.clearEmptyTracks();
    EXPECT_TRUE(fixedLayers.trackOrder.isEmpty());
}

TEST(ProjectCleanup, SecondCallChangesNothing)
{
    Project project;
    project.positioned = true;
    project.videoLaneCount = 5;
    project.audioLaneCount = 4;
    project.clips = {clipOn(4), clipOn(1)};
    project.music = {musicOn(3)};
    project.videoLaneStates.insert(4, lockedState());
    project.trackOrder = {{false, 4}, {true, 3}, {false, 1}};
    project.textTracks = {TrackState{}, TrackState{}};
    project.texts = {textOn(1, "字")};

    project.clearEmptyTracks();
    const Project once = project;
    project.clearEmptyTracks();
    EXPECT_TRUE(project == once);
    // operator== treats orders and states that show the same as equal, so the stored fields are
    // also compared directly.
    EXPECT_EQ(project.trackOrder, once.trackOrder);
    EXPECT_EQ(project.videoLaneStates, once.videoLaneStates);
}

} // namespace
