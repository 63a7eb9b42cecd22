/*
 * Table-driven checks of the rules that turn a project's clip and lane flags into playback
 * behaviour. Fades and gains are tested both as pure calculations and as edits that a project can
 * refuse. The lane tests build a small timeline, change a few flags and compare the maps that
 * playbackStatesOf and clipFadesOf return, whose string keys are part of the contract. The last
 * test leaves projects aside and checks which follow-up an audio or visual change asks for, given
 * what playback is doing at that moment.
 */
#include "editor/Timeline/PlaybackStates.h"
#include "editor/Timeline/ClipFades.h"

#include "TimelineBuilder.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

namespace tesk {
namespace {

// One clip length with the fades asked for and the fades that must remain, all in milliseconds.
// The same row is run for a video clip and an audio clip.
struct ClampRow {
    const char* name;
    qint64 length;
    qint64 fadeIn;
    qint64 fadeOut;
    qint64 expectedIn;
    qint64 expectedOut;
};

TEST(ClipFades, ClampKeepsBothFadesInsideTheClip)
{
    // The fade-in is bounded first, to between 0 and length - 1, and the fade-out then gets at
    // most what is left of length - 1. For length 100 and fades 60 and 60, the fade-in stays 60
    // and the fade-out shrinks to 99 - 60 = 39. Lengths of 1, 0 or less leave no room, so both
    // become 0.
    const QList<ClampRow> rows = {
        {"emptyClipHasNoFades", 0, 10, 10, 0, 0},
        {"oneMillisecondHasNoFades", 1, 1, 1, 0, 0},
        {"twoMillisecondsLeaveOneForTheFadeIn", 2, 5, 5, 1, 0},
        {"fadeInBeyondTheClipTakesEverything", 100, 150, 30, 99, 0},
        {"negativeFadeInBecomesZero", 100, -5, 30, 0, 30},
        {"negativeFadeOutBecomesZero", 100, 10, -3, 10, 0},
        {"fadeOutGivesWayToTheFadeIn", 100, 60, 60, 60, 39},
        {"fittingFadesStay", 1000, 400, 599, 400, 599},
        {"negativeLengthHasNoFades", -50, 10, 10, 0, 0},
    };
    for (const ClampRow& row : rows) {
        SCOPED_TRACE(row.name);
        // The media range starts at 1000 rather than 0, so a clamp that used the out point instead
        // of the length would fail. The row with length -50 gives a clip whose out point, 950,
        // lies before its in point.
        Clip clip = makeClip(QStringLiteral("a"), 1000, 1000 + row.length);
        clip.fadeInMs = row.fadeIn;
        clip.fadeOutMs = row.fadeOut;
        clampClipFades(clip);
        EXPECT_EQ(clip.fadeInMs, row.expectedIn);
        EXPECT_EQ(clip.fadeOutMs, row.expectedOut);
        // The same rule for audio clips.
        MusicClip music = musicClip(QStringLiteral("m"), QStringLiteral("a"), 0, row.length);
        music.fadeInMs = row.fadeIn;
        music.fadeOutMs = row.fadeOut;
        clampClipFades(music);
        EXPECT_EQ(music.fadeInMs, row.expectedIn);
        EXPECT_EQ(music.fadeOutMs, row.expectedOut);
    }
}

TEST(ClipFades, GainForDecibels)
{
    // Inside the range the gain is 10^(dB / 20), so 12 dB gives 10^0.6, about 3.98, and -6 dB
    // gives about 0.501. The bottom is special: -60 yields exactly 0 where the formula would give
    // 0.001. Both limits are included, and values beyond them, NaN and the infinities give no gain
    // instead of a clamped one.
    const struct {
        const char* name;
        double decibels;
        std::optional<double> gain;
    } rows[] = {
        {"lowestIsSilence", -60, 0.0},
        {"zeroLeavesTheSound", 0, 1.0},
        {"highestBoosts", 12, std::pow(10.0, 0.6)},
        {"minusSixHalves", -6, std::pow(10.0, -0.3)},
        {"justAboveTheTop", 12.5, std::nullopt},
        {"justBelowTheBottom", -60.001, std::nullopt},
        {"farBelow", -61, std::nullopt},
        {"notANumber", std::nan(""), std::nullopt},
        {"infinity", std::numeric_limits<double>::infinity(), std::nullopt},
        {"minusInfinity", -std::numeric_limits<double>::infinity(), std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<double> gain = gainForDecibels(row.decibels);
        // This has to be an ASSERT: if only the result held a value, the comparison below would
        // dereference an empty expected gain. A failure also ends the test, so later rows are not
        // run.
        ASSERT_EQ(gain.has_value(), row.gain.has_value());
        if (gain) {
            EXPECT_DOUBLE_EQ(*gain, *row.gain);
        }
    }
}

// A missing key gives an empty map here, whose flags then read as false. Callers that expect false
// must therefore check that the key exists first.
QVariantMap lane(const QVariantMap& states, const QString& key)
{
    return states.value(key).toMap();
}

// A starting timeline, the flags to change on it, and the lanes to check afterwards. Keys are "v:"
// or "a:" plus the lane number; a lane left out of the map is simply not checked in that row.
struct AudibleRow {
    const char* name;
    Timeline timeline;
    std::function<void(Project&)> setup;
    QMap<QString, bool> audible;
};

TEST(PlaybackStates, AudibleFollowsMuteSoloAndVisibility)
{
    const Timeline positioned
        = Timeline().clip("v0", 0, 0, 1000).clip("v1", 1, 0, 1000).audio("a0", 0, 0, 1000).audio("a1", 1, 0, 1000);
    // The clips are the same as above and only the positioned flag differs. Without it, lane 0 of
    // a kind decides for the whole kind: muting audio lane 0 makes both a:0 and a:1 silent, and
    // muting video lane 0 does the same to v:0 and v:1.
    Timeline sequential = positioned;
    sequential.project.positioned = false;
    // These two projects have clips of one kind only. A solo on the kind that has no clips must
    // not silence the other, or the whole project would go quiet.
    Timeline sequentialNoMusic = Timeline().clip("v0", 0, 0, 1000);
    sequentialNoMusic.project.positioned = false;
    Timeline sequentialNoClips = Timeline().audio("a0", 0, 0, 1000);
    sequentialNoClips.project.positioned = false;

    // In a positioned project a lane is heard if it is not muted, is visible in the case of video,
    // and is soloed itself whenever some lane's solo counts. Solo works across both kinds, so one
    // soloed audio lane silences the video lanes too.
    const QList<AudibleRow> rows = {
        {"untouchedLanesAreHeard", positioned, [](Project&) {},
            {{"v:0", true}, {"v:1", true}, {"a:0", true}, {"a:1", true}}},
        {"oneSoloedAudioLaneSilencesTheRest", positioned, [](Project& p) { p.track(true, 1).solo = true; },
            {{"v:0", false}, {"v:1", false}, {"a:0", false}, {"a:1", true}}},
        {"hiddenSoloedVideoLaneSilencesNothing", positioned,
            [](Project& p) {
                // The first argument of track picks the kind: true for audio, false for video. A
                // solo on a hidden video lane does not count, so v:0 and both audio lanes stay
                // heard while v:1 is silent for being hidden.
                p.track(false, 1).solo = true;
                p.track(false, 1).visible = false;
            },
            {{"v:0", true}, {"v:1", false}, {"a:0", true}, {"a:1", true}}},
        {"visibleSoloedVideoLaneIsAlone", positioned, [](Project& p) { p.track(false, 1).solo = true; },
            {{"v:0", false}, {"v:1", true}, {"a:0", false}, {"a:1", false}}},
        {"mutedLaneIsSilent", positioned, [](Project& p) { p.track(true, 0).muted = true; },
            {{"v:0", true}, {"a:0", false}, {"a:1", true}}},
        {"mutedSoloedLaneIsSilent", positioned,
            [](Project& p) {
                // Mute wins over solo on the lane itself, but the solo still counts against the
                // others. With both set on a:0, v:0 and a:1 are silent as well.
                p.track(true, 0).muted = true;
                p.track(true, 0).solo = true;
            },
            {{"v:0", false}, {"a:0", false}, {"a:1", false}}},
        {"hiddenVideoLaneIsNeverHeard", positioned,
            [](Project& p) {
                p.track(false, 0).visible = false;
                p.track(false, 0).solo = true;
            },
            {{"v:0", false}, {"v:1", true}}},
        {"sequentialMutedMainAudio", sequential, [](Project& p) { p.track(true, 0).muted = true; },
            {{"a:0", false}, {"a:1", false}, {"v:0", true}, {"v:1", true}}},
        {"sequentialSoloedMainAudioSilencesVideo", sequential, [](Project& p) { p.track(true, 0).solo = true; },
            {{"a:0", true}, {"a:1", true}, {"v:0", false}, {"v:1", false}}},
        {"sequentialSoloedVideoSilencesAudio", sequential, [](Project& p) { p.track(false, 0).solo = true; },
            {{"a:0", false}, {"v:0", true}}},
        {"sequentialHiddenSoloedVideoSilencesNeither", sequential,
            [](Project& p) {
                p.track(false, 0).solo = true;
                p.track(false, 0).visible = false;
            },
            {{"a:0", true}, {"v:0", false}}},
        {"sequentialSoloedAudioWithoutClipsIsHeard", sequentialNoClips,
            [](Project& p) { p.track(false, 0).solo = true; }, {{"a:0", true}}},
        {"sequentialVideoWithoutMusicIgnoresAudioSolo", sequentialNoMusic,
            [](Project& p) { p.track(true, 0).solo = true; }, {{"v:0", true}}},
        {"sequentialMutedVideo", sequential, [](Project& p) { p.track(false, 0).muted = true; },
            {{"v:0", false}, {"v:1", false}, {"a:0", true}}},
    };
    for (const AudibleRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Several rows share one timeline, so the setup works on a copy; otherwise the flags of
        // one row would leak into the next.
        Project project = row.timeline.project;
        row.setup(project);
        const QVariantMap states = playbackStatesOf(project);
        for (auto it = row.audible.begin(); it != row.audible.end(); ++it) {
            SCOPED_TRACE(it.key().toStdString());
            // Without this check a missing lane would read as not audible and pass the rows that
            // expect false.
            ASSERT_TRUE(states.contains(it.key()));
            EXPECT_EQ(lane(states, it.key()).value(QStringLiteral("audible")).toBool(), it.value());
        }
    }
}

TEST(PlaybackStates, LaneFlagsClipKeysAndTextTracks)
{
    Timeline timeline
        = Timeline().clip("v0", 0, 0, 1000).audio("a0", 0, 0, 1000).text("shown", 0, 0, 500).text("hidden", 1, 0, 500);
    Project& project = timeline.project;
    project.clips[0].enabled = false;
    project.texts[0].enabled = true;
    project.texts[1].enabled = false;
    project.track(true, 0).locked = true;
    project.textTracks[1].visible = false;
    project.textTracks[1].locked = true;

    const QVariantMap states = playbackStatesOf(project);
    // The maps are compared whole, so an added or dropped flag fails here as well as a wrong
    // value. Locking stops edits, not sound: the locked lane is still audible. Text lanes, checked
    // below, carry only locked and visible.
    EXPECT_EQ(lane(states, "a:0"),
        (QVariantMap{{"locked", true}, {"visible", true}, {"muted", false}, {"solo", false}, {"audible", true}}));
    EXPECT_EQ(states.value("clip:v0"), QVariant(false));
    EXPECT_EQ(states.value("clip:a0"), QVariant(true));
    // Only a disabled text clip gets a key.
    EXPECT_FALSE(states.contains("clip:shown"));
    EXPECT_EQ(states.value("clip:hidden"), QVariant(false));
    EXPECT_EQ(lane(states, "t:0"), (QVariantMap{{"locked", false}, {"visible", true}}));
    EXPECT_EQ(lane(states, "t:1"), (QVariantMap{{"locked", true}, {"visible", false}}));
    // One key per lane the project counts, none beyond.
    EXPECT_TRUE(states.contains("v:0"));
    EXPECT_FALSE(states.contains("v:1"));
    EXPECT_FALSE(states.contains("t:2"));

    // The part after the prefix is a clip id here, not a lane number as in the keys of
    // playbackStatesOf. Text clips have no fades, so the four clips of the timeline give just two
    // entries.
    const QVariantMap fades = clipFadesOf(project);
    EXPECT_EQ(fades.value("v:v0").toMap(), (QVariantMap{{"fadeIn", qint64(0)}, {"fadeOut", qint64(0)}}));
    EXPECT_TRUE(fades.contains("a:a0"));
    EXPECT_EQ(fades.size(), 2);
}

// One call of setClipFadesIn. The audio flag decides both which clip is addressed, "a" or "v", and
// in which list the result is read back.
struct FadeRow {
    const char* name;
    std::function<void(Project&)> setup;
    bool audio;
    qint64 fadeIn;
    qint64 fadeOut;
    bool accepted;
};

TEST(PlaybackStates, SetFadesAcceptsOnlyWhatFits)
{
    // The setups reach assets by index: assets[0] is the one both clips use and assets[1] is
    // "still". Adding another asset before them would make those rows change the wrong one.
    const Timeline base = Timeline().withAsset("still", 5000).clip("v", 0, 0, 1000).audio("a", 0, 0, 1000);
    // Unlike clampClipFades, setClipFadesIn shortens nothing: fades that don't fit are refused. On
    // a 1000 ms clip 400 + 599 = 999 is accepted and 400 + 600 = 1000 is not, as the sum must stay
    // below the length. Only a lock on the clip's own kind of lane gets in the way.
    const QList<FadeRow> rows = {
        {"fittingFades", [](Project&) {}, false, 400, 599, true},
        {"fittingAudioFades", [](Project&) {}, true, 400, 599, true},
        {"fadeOutOneTooLong", [](Project&) {}, false, 400, 600, false},
        {"fadeInAsLongAsTheClip", [](Project&) {}, false, 1000, 0, false},
        {"zeroFadesFit", [](Project&) {}, false, 0, 0, true},
        {"stillImage",
            [](Project& p) {
                p.assets[1].stillImage = true;
                p.clips[0].assetId = QStringLiteral("still");
            },
            false, 100, 100, false},
        {"noAudio", [](Project& p) { p.assets[0].hasAudio = false; }, true, 100, 100, false},
        {"missingAsset", [](Project& p) { p.clips[0].assetId = QStringLiteral("gone"); }, false, 100, 100, false},
        {"lockedLane", [](Project& p) { p.track(true, 0).locked = true; }, true, 100, 100, false},
        {"otherKindLocked", [](Project& p) { p.track(false, 0).locked = true; }, true, 100, 100, true},
        {"unknownId", [](Project& p) { p.clips[0].id = QStringLiteral("other"); }, false, 100, 100, false},
    };
    for (const FadeRow& row : rows) {
        SCOPED_TRACE(row.name);
        Project project = base.project;
        row.setup(project);
        // The copy is taken after the setup, so the comparison below shows that a refused call
        // changed nothing at all in the project, not just the fades.
        const Project before = project;
        const QString id = row.audio ? QStringLiteral("a") : QStringLiteral("v");
        EXPECT_EQ(setClipFadesIn(project, id, row.audio, row.fadeIn, row.fadeOut), row.accepted);
        if (!row.accepted) {
            EXPECT_EQ(project, before);
            continue;
        }
        const qint64 in = row.audio ? project.music[0].fadeInMs : project.clips[0].fadeInMs;
        const qint64 out = row.audio ? project.music[0].fadeOutMs : project.clips[0].fadeOutMs;
        EXPECT_EQ(in, row.fadeIn);
        EXPECT_EQ(out, row.fadeOut);
    }
}

TEST(PlaybackStates, GainSkipsLockedLanes)
{
    // Two clips share the id "v" on different lanes. A locked lane is passed over without failing
    // the call: clip 0 takes 0.5, clip 1 keeps 1.0, and the result is true because something could
    // be changed. Once both lanes are locked the result is false.
    Timeline timeline = Timeline().clip("v", 0, 0, 1000).clip("v", 1, 0, 1000);
    Project& project = timeline.project;
    project.track(false, 1).locked = true;
    EXPECT_TRUE(setClipGainIn(project, QStringLiteral("v"), false, 0.5));
    EXPECT_DOUBLE_EQ(project.clips[0].volume, 0.5);
    EXPECT_DOUBLE_EQ(project.clips[1].volume, 1.0);
    project.track(false, 0).locked = true;
    EXPECT_FALSE(setClipGainIn(project, QStringLiteral("v"), false, 0.25));
    // The id of a clip does not name an audio clip.
    EXPECT_FALSE(setClipGainIn(project, QStringLiteral("v"), true, 0.25));
}

TEST(PlaybackStates, FollowUpOfAChange)
{
    // The moment's flags stand, in order, for playing, live audio, a ready mix and a refresh
    // already pending. The expected flags follow the order of the checks below. While stopped, an
    // audio change restarts the timer and a visual one refreshes at once. During playback the
    // sound is switched only if there is live audio or a ready mix, and a refresh is deferred
    // unless one is pending.
    const struct {
        const char* name;
        bool audio;
        bool visual;
        PlaybackMoment moment;
        PlaybackFollowUp expected;
    } rows[] = {
        {"stoppedAudioWaitsForTheEditsToSettle", true, false, {}, {true, false, false, false}},
        {"stoppedVisualRefreshesAtOnce", false, true, {}, {false, false, false, true}},
        {"playingWithLiveAudioSwitchesTheMix", true, false, {true, true, false, false}, {false, true, false, false}},
        {"playingWithAReadyMixSwitchesIt", true, false, {true, false, true, false}, {false, true, false, false}},
        {"playingWithoutAMixLeavesTheSound", true, false, {true, false, false, false}, {false, false, false, false}},
        {"playingVisualDefersTheRefresh", false, true, {true, false, false, false}, {false, false, true, false}},
        {"aPendingRefreshIsNotScheduledTwice", false, true, {true, false, false, true}, {false, false, false, false}},
        {"neitherAsksNothing", false, false, {true, true, true, false}, {false, false, false, false}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const PlaybackFollowUp followUp = playbackFollowUp(row.audio, row.visual, row.moment);
        EXPECT_EQ(followUp.restartMixTimer, row.expected.restartMixTimer);
        EXPECT_EQ(followUp.updateLiveMix, row.expected.updateLiveMix);
        EXPECT_EQ(followUp.scheduleRefresh, row.expected.scheduleRefresh);
        EXPECT_EQ(followUp.refreshNow, row.expected.refreshNow);
    }
}

} // namespace
} // namespace tesk
