/*
 * Pins down what operator== and operator!= on Project count as a difference. One sample project
 * serves as the base: a table of single changes must each make a copy unequal, while fields left
 * out of the comparison, and states or orders that lead to the same visible result, must leave it
 * equal. The lanes left empty in the sample are what make the second group possible.
 */
#include "model/Project.h"

#include <QJsonObject>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

using namespace tesk;

namespace {

// Holds at least one entry in each list the change table indexes with [0]. Clips sit on video
// lanes 0 and 2 of three and music on audio lane 1 of two; video lane 1 and audio lane 0 must stay
// empty, because the last test relies on entries for them having no effect.
Project sampleProject()
{
    Project project;
    project.positioned = true;
    project.videoLaneCount = 3;
    project.audioLaneCount = 2;
    Asset asset;
    asset.id = QStringLiteral("v");
    asset.path = QStringLiteral("/media/v.mp4");
    asset.durationMs = 5000;
    project.assets = {asset};
    Clip first = makeClip(QStringLiteral("v"), 0, 1000);
    first.startMs = 0;
    Clip second = makeClip(QStringLiteral("v"), 0, 1000);
    second.lane = 2;
    second.startMs = 0;
    project.clips = {first, second};
    MusicClip music;
    music.id = QStringLiteral("m");
    music.lane = 1;
    music.outMs = 1000;
    project.music = {music};
    TextClip text;
    text.id = QStringLiteral("t");
    text.text = QStringLiteral("字");
    project.textTracks = {TrackState{}};
    project.texts = {text};
    project.markers = {10};
    project.otherTimelines = {QJsonObject{{"timelineId", "b"}}};
    return project;
}

// primaryTrackAudio and minimumLength are not part of the comparison, so two projects that differ
// only there still count as equal.
TEST(ProjectEquality, CopyIsEqualAndIgnoredFieldsStayEqual)
{
    const Project base = sampleProject();
    Project copy = base;
    EXPECT_TRUE(copy == base);
    copy.primaryTrackAudio = true;
    copy.minimumLength = 99999;
    EXPECT_TRUE(copy == base);
    EXPECT_FALSE(copy != base);
}

TEST(ProjectEquality, EveryComparedFieldMakesADifference)
{
    // The name is printed when a check fails, since the loop below would otherwise not tell which
    // row broke.
    struct Case {
        const char* name;
        std::function<void(Project&)> change;
    };
    // A newly compared field needs a row here, with a value that differs from the one in
    // sampleProject. The NaN row guards against a tolerance check such as abs(a - b) > eps, which
    // is false for NaN and would report the two projects as equal.
    const Case cases[] = {
        {"anchor", [](Project& p) { p.primaryTrackAnchors = {QStringLiteral("x")}; }},
        {"library", [](Project& p) { p.library.insert(QStringLiteral("k"), 1); }},
        {"name", [](Project& p) { p.name = QStringLiteral("n"); }},
        {"asset path", [](Project& p) { p.assets[0].path = QStringLiteral("/other"); }},
        {"asset generated flag", [](Project& p) { p.assets[0].internalGenerated = true; }},
        {"clip id", [](Project& p) { p.clips[0].id = QStringLiteral("x"); }},
        {"clip in", [](Project& p) { p.clips[0].inMs = 1; }},
        {"clip volume", [](Project& p) { p.clips[0].volume = 0.5; }},
        {"clip start", [](Project& p) { p.clips[0].startMs = 5; }},
        {"clip enabled", [](Project& p) { p.clips[0].enabled = false; }},
        {"clip reversed", [](Project& p) { p.clips[0].reversed = true; }},
        {"clip group", [](Project& p) { p.clips[0].groupId = QStringLiteral("g"); }},
        {"clip fade out", [](Project& p) { p.clips[0].fadeOutMs = 5; }},
        {"clip envelopes",
            [](Project& p) {
                p.clips[0].audioFades = {AudioFadeEnvelope{0, 10, 0, 0}};
            }},
        {"clip marker", [](Project& p) { p.clips[0].markers = {3}; }},
        {"clip audio settings", [](Project& p) { p.clips[0].audioSettings.insert(QStringLiteral("k"), 1); }},
        {"clip timing", [](Project& p) { p.clips[0].timing.insert(QStringLiteral("k"), 1); }},
        {"clip code animation", [](Project& p) { p.clips[0].codeAnimation.insert(QStringLiteral("k"), 1); }},
        {"clip mirror", [](Project& p) { p.clips[0].transform.mirror = true; }},
        {"clip visual", [](Project& p) { p.clips[0].transform.visual.insert(QStringLiteral("k"), 1); }},
        {"music fade in", [](Project& p) { p.music[0].fadeInMs = 1; }},
        {"text font size", [](Project& p) { p.texts[0].fontSize = 20; }},
        {"text radius", [](Project& p) { p.texts[0].transform.radius = 3; }},
        {"text highlights", [](Project& p) { p.texts[0].highlights = {QStringLiteral("字")}; }},
        {"text track", [](Project& p) { p.textTracks[0].locked = true; }},
        {"original volume", [](Project& p) { p.originalVolume = 0.5; }},
        {"canvas height", [](Project& p) { p.canvasHeight = 720; }},
        {"frame rate", [](Project& p) { p.canvasFrameRate = 25; }},
        {"timeline id", [](Project& p) { p.timelineId = QStringLiteral("x"); }},
        {"timeline name default", [](Project& p) { p.timelineNameDefault = false; }},
        {"timeline pinned", [](Project& p) { p.timelinePinned = true; }},
        {"timeline ordinal", [](Project& p) { p.timelineOrdinal = 2; }},
        {"snapshot", [](Project& p) { p.otherTimelines[0].insert(QStringLiteral("k"), 1); }},
        {"marker", [](Project& p) { p.markers[0] = 11; }},
        {"magnet", [](Project& p) { p.mainMagnet = true; }},
        {"auto snap", [](Project& p) { p.autoSnap = false; }},
        {"preview axis audio", [](Project& p) { p.previewAxisAudio = true; }},
        {"positioned", [](Project& p) { p.positioned = false; }},
        {"video lane count", [](Project& p) { p.videoLaneCount = 4; }},
        {"audio lane count", [](Project& p) { p.audioLaneCount = 3; }},
        {"track order shown differently",
            [](Project& p) {
                // Audio lane 1 comes before video lane 2 here, while the derived order puts the
                // used video lanes first, so the visible order changes.
                p.trackOrder = {{true, 1}, {false, 2}};
            }},
        {"primary lane", [](Project& p) { p.primaryVideoLane = 2; }},
        {"main track state", [](Project& p) { p.videoTrack.solo = true; }},
        {"lane state", [](Project& p) { p.track(true, 1).muted = true; }},
        {"clip NaN", [](Project& p) { p.clips[0].transform.x = std::numeric_limits<double>::quiet_NaN(); }},
    };
    const Project base = sampleProject();
    for (const Case& c : cases) {
        // Each row starts from a fresh copy, so one change cannot hide that another goes
        // unnoticed.
        Project changed = base;
        c.change(changed);
        // Both directions are checked so that a comparison looping over only one side's entries is
        // caught.
        EXPECT_FALSE(changed == base) << c.name;
        EXPECT_FALSE(base == changed) << c.name;
        EXPECT_TRUE(changed != base) << c.name;
    }
}

TEST(ProjectEquality, StatesAndOrdersThatShowTheSameAreEqual)
{
    const Project base = sampleProject();

    Project visibleOnlyEntry = base;
    // A stored default state means the same as no entry for that lane.
    visibleOnlyEntry.videoLaneStates.insert(1, TrackState{});
    EXPECT_TRUE(visibleOnlyEntry == base);

    Project beyondCount = base;
    // With three video and two audio lanes the valid numbers are 0 to 2 and 0 to 1, so states for
    // video lane 3 and audio lane 7 belong to no lane and are ignored.
    beyondCount.videoLaneStates.insert(3, TrackState{true, false, true, true});
    beyondCount.audioLaneStates.insert(7, TrackState{true, false, true, true});
    EXPECT_TRUE(beyondCount == base);

    Project storedDerivedOrder = base;
    // This spells out the order derived for the sample: used video lanes from the top down, 2 then
    // 0, followed by audio lane 1.
    storedDerivedOrder.trackOrder = {{false, 2}, {false, 0}, {true, 1}};
    EXPECT_TRUE(storedDerivedOrder == base);

    Project unusedEntries = base;
    // Both entries name lanes without clips. Once they are ignored nothing is left of the stored
    // order, and the derived one applies.
    unusedEntries.trackOrder = {{false, 1}, {true, 0}};
    EXPECT_TRUE(unusedEntries == base);

    // Lane 1 holds no clip, so a primary lane of 1 falls back to the top video lane, 2.
    Project primaryOnEmptyLane = base;
    primaryOnEmptyLane.primaryVideoLane = 1;
    Project primaryOnTopLane = base;
    primaryOnTopLane.primaryVideoLane = 2;
    EXPECT_TRUE(primaryOnEmptyLane == primaryOnTopLane);
    // Lane 2 is not what base resolves to, so the fallback has a visible effect and the equality
    // above is not trivial.
    EXPECT_FALSE(primaryOnEmptyLane == base);
}

} // namespace
