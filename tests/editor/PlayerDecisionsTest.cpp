/*
 * Checks the decisions behind the video players as plain functions of numbers, flags and projects,
 * with no player or clock involved. The first tests cover when a player must seek, how long to
 * hold a seek back and when a running player may simply go on. The later ones build small projects
 * with timeline() and check which clip to load ahead of a cut, when to do so, and whether a flag
 * change can redraw the current frame. Most rows sit right on either side of a limit, so a shifted
 * comparison shows up.
 */
#include "editor/Transport/PlayerDecisions.h"

#include <QJsonObject>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace tesk::transport {
namespace {

// One main-track clip: its asset, media range, and its start (-1: end to end).
struct Cut {
    const char* asset;
    qint64 in;
    qint64 out;
    qint64 start = -1;
    // Last so that most rows can leave it out; a reversed cut has to spell out the start as well,
    // as in {"b", 0, 1000, -1, true}.
    bool reversed = false;
};

// Assets "a" and "b" (videos), "s" (a still); a clip of any other asset has none.
Project timeline(const std::vector<Cut>& cuts)
{
    Project project;
    for (const char* id : {"a", "b", "s"}) {
        Asset asset;
        asset.id = QLatin1String(id);
        asset.path = QStringLiteral("/media/%1.mp4").arg(asset.id);
        // Longer than any media range used in the rows, so no cut runs past the end of its file.
        asset.durationMs = 600000;
        asset.frameRate = 30;
        asset.stillImage = asset.id == QLatin1String("s");
        project.assets << asset;
    }
    for (const Cut& cut : cuts) {
        Clip clip = makeClip(QLatin1String(cut.asset), cut.in, cut.out);
        clip.reversed = cut.reversed;
        clip.startMs = cut.start;
        // One cut with a start, 0 included, makes the whole project positioned. Give a start to
        // all cuts of a row or to none, since the others would keep -1 in a positioned project.
        if (cut.start >= 0)
            project.positioned = true;
        project.clips << clip;
    }
    return project;
}

TEST(PlayerDecisions, SeekToleranceIsOneFrameRoundedUp)
{
    // The tolerance is 1000 / rate rounded up: 29.97 gives 33.4 and so 34, and 5000 gives 0.2 and
    // so 1. Rates of 1 or less, NaN and infinity count as unknown and allow a full second.
    const struct {
        const char* name;
        double frameRate;
        qint64 tolerance;
    } rows[] = {
        {"unknownRateAllowsOneSecond", 0, 1000},
        {"oneFrameASecondCountsAsUnknown", 1, 1000},
        {"justAboveOne", 1.5, 667},
        {"pal", 25, 40},
        {"ntscRoundsUp", 29.97, 34},
        {"thirtyRoundsUp", 30, 34},
        {"sixty", 60, 17},
        {"veryHighRateKeepsOneMs", 5000, 1},
        {"negativeIsUnknown", -25, 1000},
        {"notANumberIsUnknown", std::nan(""), 1000},
        {"infinityIsUnknown", std::numeric_limits<double>::infinity(), 1000},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(seekToleranceMs(row.frameRate), row.tolerance);
    }
}

TEST(PlayerDecisions, SeekOrRunOn)
{
    // The rows use a tolerance of 40 ms. It applies only during playback with a picture ready, in
    // both directions, and a difference equal to it already seeks: 39 ms off runs on, 40 ms off
    // seeks. Paused, or without a picture, one millisecond is enough, while being exactly on
    // target never seeks.
    const struct {
        const char* name;
        bool continuous;
        bool ready;
        qint64 position;
        qint64 target;
        bool seeks;
    } rows[] = {
        {"playingWithinAFrameRunsOn", true, true, 1000, 1039, false},
        {"playingBehindWithinAFrameRunsOn", true, true, 1039, 1000, false},
        {"playingAFrameOffSeeks", true, true, 1000, 1040, true},
        {"playingWithoutAPictureSeeksAnyDifference", true, false, 1000, 1001, true},
        {"playingWithoutAPictureOnTargetStays", true, false, 1000, 1000, false},
        {"pausedSeeksAnyDifference", false, true, 1000, 1001, true},
        {"pausedOnTargetStays", false, true, 1000, 1000, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(shouldSeek(row.continuous, row.ready, row.position, row.target, 40), row.seeks);
    }
}

TEST(PlayerDecisions, SettleDelays)
{
    // An elapsed time of -1 means there was no seek yet, and a result of -1 means go now.
    // Otherwise the delay is what is left of 16 ms: 15 ms after a seek it is 1, and at 16 ms it is
    // -1, not 0.
    const struct {
        const char* name;
        qint64 elapsed;
        int spacing;
    } spacingRows[] = {
        {"noEarlierSeekGoesAtOnce", -1, -1},
        {"justSoughtWaitsTheWholeSpacing", 0, 16},
        {"fifteenMsAgoWaitsOne", 15, 1},
        {"sixteenMsAgoGoesAtOnce", 16, -1},
    };
    for (const auto& row : spacingRows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(seekSpacingDelay(row.elapsed), row.spacing);
    }

    // Only a paused player with a pending seek waits, for what is left of 100 ms: after 99 ms that
    // is 1. At 100 ms the wait is given up, so a seek that never finishes can't block the next
    // one.
    const struct {
        const char* name;
        bool continuous;
        bool pending;
        qint64 elapsed;
        int settle;
    } settleRows[] = {
        {"pendingSeekJustIssuedWaits100", false, true, 0, 100},
        {"pendingSeek99MsAgoWaitsOne", false, true, 99, 1},
        {"pendingSeek100MsAgoGivesUpWaiting", false, true, 100, -1},
        {"noPendingSeekGoesAtOnce", false, false, 10, -1},
        {"playbackNeverWaits", true, true, 10, -1},
        {"noSeekEverGoesAtOnce", false, true, -1, -1},
    };
    for (const auto& row : settleRows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(seekSettleDelay(row.continuous, row.pending, row.elapsed), row.settle);
    }
}

TEST(PlayerDecisions, PlayingPlayerRunsOn)
{
    // The target in these rows is 5000, and a distance below 90 ms counts as close enough: 5089
    // runs on, 5090 does not. A seamless split lifts the distance limit, even at 9000, but can't
    // make up for another file or a paused player.
    const struct {
        const char* name;
        bool same;
        bool playing;
        bool continues;
        qint64 position;
        bool runs;
    } rows[] = {
        {"within90Ms", true, true, false, 5089, true},
        {"behindWithin90Ms", true, true, false, 4911, true},
        {"at90MsSeeks", true, true, false, 5090, false},
        {"farButASeamlessSplit", true, true, true, 9000, true},
        {"anotherFile", false, true, true, 5000, false},
        {"pausedPlayer", true, false, true, 5000, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(runsOn(row.same, row.playing, row.continues, row.position, 5000), row.runs);
    }
}

TEST(PlayerDecisions, ContinuationAcrossASplit)
{
    const struct {
        const char* name;
        Cut next;
        qint64 nextStart;
        bool continues;
    } rows[] = {
        {"splitContinuesTheMedia", {"a", 3000, 5000}, 2000, true},
        {"anotherAsset", {"b", 3000, 5000}, 2000, false},
        {"sourceJump", {"a", 3500, 5000}, 2000, false},
        {"timelineGap", {"a", 3000, 5000}, 2100, false},
    };
    // This clip plays media 1000 to 3000 from timeline position 0, so it ends at 2000. A
    // continuation must use the same asset, start at media 3000 and sit at 2000 on the timeline;
    // each failing row breaks one of the three.
    const Clip previous = makeClip(QStringLiteral("a"), 1000, 3000);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Clip next = makeClip(QLatin1String(row.next.asset), row.next.in, row.next.out);
        EXPECT_EQ(continuesMedia(previous, 0, next, row.nextStart), row.continues);
    }
}

TEST(PlayerDecisions, WarmTarget)
{
    // Clips that continue the running media are passed over, since the active player plays through
    // them: in a, a, b the target is clip 2 at 2000. Stills, reversed clips and clips without an
    // asset are not loaded. A still also ends the run, so the clip after it is loaded at 2000
    // although its media carries on at 1000.
    const struct {
        const char* name;
        std::vector<Cut> cuts;
        qint64 playhead;
        int clip;
        // The boundary is the timeline position where the clip starts, and the source is its in
        // point in the media. With a gap, the clip at 1500 that resumes at media 1000 counts as a
        // cut and gives 1500 and 1000.
        qint64 boundary;
        qint64 source;
    } rows[] = {
        {"cutToAnotherFile", {{"a", 0, 1000}, {"b", 200, 1200}}, 500, 1, 1000, 200},
        {"splitPlaysThroughTheActivePlayer", {{"a", 0, 1000}, {"a", 1000, 2000}}, 500, -1, 0, 0},
        {"splitsThenAnotherFile", {{"a", 0, 1000}, {"a", 1000, 2000}, {"b", 0, 500}}, 500, 2, 2000, 0},
        {"sameFileWithASourceJump", {{"a", 0, 1000}, {"a", 5000, 6000}}, 500, 1, 1000, 5000},
        {"stillIsSkippedAndBreaksTheRun", {{"a", 0, 1000}, {"s", 0, 1000}, {"a", 1000, 2000}}, 500, 2, 2000, 1000},
        {"reversedIsNeverLoaded", {{"a", 0, 1000}, {"b", 0, 1000, -1, true}}, 500, -1, 0, 0},
        {"missingAssetIsNeverLoaded", {{"a", 0, 1000}, {"gone", 0, 1000}}, 500, -1, 0, 0},
        {"gapThenTheSameMedia", {{"a", 0, 1000, 0}, {"a", 1000, 2000, 1500}}, 500, 1, 1500, 1000},
        {"playheadInAGap", {{"a", 300, 1300, 1000}}, 0, 0, 1000, 300},
        {"lastClipHasNothingAfter", {{"a", 0, 1000}}, 500, -1, 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const WarmTarget target = warmTarget(timeline(row.cuts), row.playhead);
        EXPECT_EQ(target.clipIndex, row.clip);
        // The row values for boundary and source are mere fillers when no clip is expected.
        if (row.clip >= 0) {
            EXPECT_EQ(target.boundaryMs, row.boundary);
            EXPECT_EQ(target.sourceMs, row.source);
        }
    }
}

TEST(PlayerDecisions, WarmUpPlan)
{
    Project virtualProject = timeline({{"a", 0, 1000}, {"b", 0, 1000}});
    // The mark is on "b", the next clip, while the playhead at 900 is still inside "a". With the
    // cut only 100 ms away this would otherwise load, so the row shows that the compound alone
    // rules it out.
    virtualProject.library.insert(QStringLiteral("b"), QJsonObject{{QStringLiteral("virtualCompound"), true}});
    // Loading starts 750 ms before the boundary. For a cut at 5000 that is 4250: a playhead at
    // 4249 is told to come back at 4250, and one at 4250 loads. Only a postponed plan carries a
    // time.
    const struct {
        const char* name;
        Project project;
        qint64 playhead;
        WarmStep step;
        qint64 warmAt;
    } rows[] = {
        {"cutFarAwayIsPostponed", timeline({{"a", 0, 5000}, {"b", 0, 1000}}), 1000, WarmStep::Postpone, 4250},
        {"cut751MsAwayIsPostponed", timeline({{"a", 0, 5000}, {"b", 0, 1000}}), 4249, WarmStep::Postpone, 4250},
        {"cut750MsAwayLoads", timeline({{"a", 0, 5000}, {"b", 0, 1000}}), 4250, WarmStep::Load, kNoWarmUp},
        {"noCutAheadForgets", timeline({{"a", 0, 5000}}), 1000, WarmStep::Forget, kNoWarmUp},
        {"compoundClipsRuleItOut", virtualProject, 900, WarmStep::Forget, kNoWarmUp},
        {"reversedCurrentClipRulesItOut", timeline({{"a", 0, 1000, -1, true}, {"b", 0, 1000}}), 900, WarmStep::Forget,
            kNoWarmUp},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const WarmPlan plan = planWarmUp(row.project, row.project.clipAt(row.playhead), row.project, row.playhead);
        EXPECT_EQ(plan.step, row.step);
        EXPECT_EQ(plan.warmAtMs, row.warmAt);
        if (row.step == WarmStep::Load) {
            EXPECT_EQ(plan.target.clipIndex, 1);
        }
    }
}

TEST(PlayerDecisions, FrameRefreshAfterAFlagChange)
{
    // Clips "one" (asset a, 0-1000) and "two" (asset b, 1000-2000) on lane 0.
    Project edited = timeline({{"a", 0, 1000, 0}, {"b", 0, 1000, 1000}});
    // The ids are set by hand because a frame key is the clip id and asset id joined by a colon,
    // which lets the rows spell keys such as "one:a".
    edited.clips[0].id = QStringLiteral("one");
    edited.clips[1].id = QStringLiteral("two");
    // The preview project of a trim preview: "one" is shown longer, over "two".
    Project trimmed = edited;
    // At 1200 both clips now cover the playhead and the frame shown is "one:a". The current clip
    // is still taken from the edited project, where "one" ends at 1000, so it is index 1.
    trimmed.clips[0].outMs = 1500;
    // The same clips end to end: past the end the last one is shown.
    Project sequential = timeline({{"a", 0, 1000}, {"b", 0, 1000}});
    sequential.clips[0].id = QStringLiteral("one");
    sequential.clips[1].id = QStringLiteral("two");
    // The same clip showing another file.
    Project replaced = edited;
    // The key at 500 turns into "one:b". The last request was "one:a", so the frame on hand is of
    // the wrong file and must not be redrawn.
    replaced.clips[0].assetId = QStringLiteral("b");
    // A positioned project whose lane 1 is hidden: its clip is neither current nor shown.
    Project hidden = timeline({{"a", 0, 1000, 0}, {"b", 0, 1000, 0}});
    hidden.clips[1].lane = 1;
    hidden.videoLaneCount = 2;
    hidden.track(false, 1).visible = false;
    // These clips keep the ids that makeClip gave them, so the key is computed instead of written
    // out.
    const QString hiddenFirst = frameKey(hidden.clips[0]);
    // A redraw is allowed only if the last key equals the key of the frame the shown project has
    // at the playhead. Past the clips of a positioned project that key is empty and there is no
    // current clip, so an empty last key matches at 5000 and "one:a" does not.
    const struct {
        const char* name;
        Project edited;
        Project shown;
        qint64 playhead;
        QString lastKey;
        int current;
        bool redraw;
    } rows[] = {
        {"theFrameAskedForLastIsRedrawn", edited, edited, 500, "one:a", 0, true},
        {"anotherClipIsAskedFor", edited, edited, 1500, "one:a", 1, false},
        {"theCutBelongsToTheNextClip", edited, edited, 1000, "two:b", 1, true},
        {"aBlankFrameIsRedrawn", edited, edited, 5000, "", -1, true},
        {"pastTheClipsAFrameAskedForIsReplaced", edited, edited, 5000, "one:a", -1, false},
        {"nothingAskedForYet", edited, edited, 500, "", 0, false},
        {"theShownProjectDecidesTheFrame", edited, trimmed, 1200, "one:a", 1, true},
        {"anotherFileUnderTheSameClip", edited, replaced, 500, "one:a", 0, false},
        {"aHiddenLaneIsPassedOver", hidden, hidden, 500, hiddenFirst, 0, true},
        {"pastTheEndOfASequentialProjectTheLastClipStays", sequential, sequential, 5000, "two:b", 1, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const FrameRefresh refresh = refreshFrame(row.edited, row.shown, row.playhead, row.lastKey);
        EXPECT_EQ(refresh.currentClip, row.current);
        EXPECT_EQ(refresh.redraw, row.redraw);
    }
    // A clip's end is exclusive: 1999 still belongs to "two", 2000 is blank. An empty project
    // gives an empty key too.
    EXPECT_EQ(frameKeyAt(edited, 1999), QStringLiteral("two:b"));
    EXPECT_TRUE(frameKeyAt(edited, 2000).isEmpty());
    EXPECT_TRUE(frameKeyAt(Project(), 0).isEmpty());
}

} // namespace
} // namespace tesk::transport
