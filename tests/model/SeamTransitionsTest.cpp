/*
 * Builds small projects in which one clip stores a transition from its left neighbour, then checks
 * how that record is listed, how much source media it needs and what rendered() makes of it. The
 * record sits in the target clip's visual JSON and names the left clip by id. Rendering resolves
 * it either as an overlap, with a silent tail clip and over clip on two new lanes, or as plain
 * effects on the two existing clips when media, lanes, clip count or a neighbouring overlap rule
 * that out. Unless a test sets other values, a 1000 ms seam is centred on a cut at 4000, with 500
 * ms on each side.
 */
#include "model/SeamTransitions.h"
#include "RenderingTestSupport.h"
#include "model/Project.h"

#include <QJsonArray>
#include <QJsonObject>

#include <functional>
#include <gtest/gtest.h>

using namespace tesk;
using namespace tesk::renderingtest;

namespace {

// The record lives under this key in the target clip's visual object. Tests also use the key to
// replace the record with malformed data and to check that rendered clips no longer carry it.
const QString kSeam = QStringLiteral("seamTransition");

// Stores the record on the right-hand clip of the cut; the left clip is only named by id and stays
// unchanged. Inserting replaces an earlier record, so a clip holds at most one. The id becomes the
// prefix of the ids made in rendering, such as s1-tail and s1-over, so a project with two seams
// has to pass a different id for each.
void addSeam(Clip& target, const QString& left, qint64 duration, const QString& style = QStringLiteral("fade"),
    const QString& id = QStringLiteral("s1"))
{
    target.transform.visual.insert(kSeam,
        QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("left"), left}, {QStringLiteral("duration"), duration},
            {QStringLiteral("style"), style}, {QStringLiteral("name"), QStringLiteral("叠化")}});
}

QJsonArray effectsOf(const Clip& clip)
{
    // A missing or non-array member reads as an empty array, so a test can check for no effects
    // without looking for the key first.
    return clip.transform.visual.value(QStringLiteral("clipEffects")).toArray();
}

// Rendering adds clips, so tests find them by id instead of by position. The pointer refers into
// project.clips and is valid only while that project lives and its list is unchanged. An unknown
// id gives null, which some tests use to show that no overlap clip was made.
const Clip* clipById(const Project& project, const QString& id)
{
    for (const Clip& clip : project.clips) {
        if (clip.id == id) {
            return &clip;
        }
    }
    return nullptr;
}

// Left clip 1000..5000 of the video from 0, target 2000..6000 from 4000: both
// have far more than 500 ms of media beyond the cut.
Project seamProject(qint64 duration = 1000, const QString& style = QStringLiteral("fade"))
{
    Project project = mediaProject();
    // Both clips last 4000 ms, so the left one ends at 4000, exactly where the target starts. A
    // gap of even 1 ms would keep the seam from being listed.
    Clip left = clipOn(QStringLiteral("L"), 0, 0, 1000, 5000);
    Clip target = clipOn(QStringLiteral("T"), 0, 4000, 2000, 6000);
    // Half of the default 1000 ms is 500. The left clip can run on from 5000 to 5500 and the
    // target can start early at 1500, so the overlap form is chosen unless a test takes away one
    // of its conditions.
    addSeam(target, QStringLiteral("L"), duration, style);
    // Index 0 is the left clip and index 1 the target; several tests change them by index, so this
    // order has to stay.
    project.clips = {left, target};
    return project;
}

// The stored 5000 ms is more than the clips permit, so the listing reports a shortened value. Half
// the seam falls on each side of the cut and the shorter clip lasts 2000 ms, which gives 2 x 2000
// = 4000 as both the maximum and the effective duration.
TEST(SeamListing, EntryCarriesTimeLaneAndAllowedDuration)
{
    Project project = mediaProject(2);
    Clip left = clipOn(QStringLiteral("L"), 1, 0, 0, 4000);
    Clip target = clipOn(QStringLiteral("T"), 1, 4000, 0, 2000);
    addSeam(target, QStringLiteral("L"), 5000);
    project.clips = {left, target};

    ASSERT_TRUE(project.hasSeamTransitions());
    const QJsonArray seams = project.seamTransitions();
    ASSERT_EQ(seams.size(), 1);
    const QJsonObject seam = seams.at(0).toObject();
    EXPECT_EQ(seam.value(QStringLiteral("target")).toString(), QStringLiteral("T"));
    EXPECT_EQ(seam.value(QStringLiteral("time")).toInteger(), 4000);
    EXPECT_EQ(seam.value(QStringLiteral("lane")).toInt(), 1);
    EXPECT_EQ(seam.value(QStringLiteral("maximum")).toInteger(), 4000);
    EXPECT_EQ(seam.value(QStringLiteral("duration")).toInteger(), 4000);
    EXPECT_EQ(seam.value(QStringLiteral("name")).toString(), QStringLiteral("叠化"));
}

// Twice the shorter clip would be 80000 ms, so the fixed ceiling of 60000 decides here. The stored
// 1000 ms lies below it and comes back unchanged: the maximum limits a duration but does not
// replace it.
TEST(SeamListing, MaximumStopsAtSixtySeconds)
{
    Project project = mediaProject();
    project.assets[0].durationMs = 200000;
    Clip left = clipOn(QStringLiteral("L"), 0, 0, 0, 40000);
    Clip target = clipOn(QStringLiteral("T"), 0, 40000, 0, 50000);
    addSeam(target, QStringLiteral("L"), 1000);
    project.clips = {left, target};
    const QJsonObject seam = project.seamTransitions().at(0).toObject();
    EXPECT_EQ(seam.value(QStringLiteral("maximum")).toInteger(), 60000);
    EXPECT_EQ(seam.value(QStringLiteral("duration")).toInteger(), 1000);
}

// Each case breaks one condition: the same lane, exact contact in time, an existing left clip, or
// the shape of the record. hasSeamTransitions() is still true because something is stored, while
// seamTransitions() returns only records that resolve to a cut. Rendering must strip the record
// and add neither clips nor effects.
TEST(SeamListing, SeamsThatDoNotTouchAreNotListedAndVanishWhenRendered)
{
    struct Case {
        const char* name;
        int leftLane;
        qint64 leftEnd;
        QString left;
        // Undefined keeps the record written by addSeam(); another value replaces it whole.
        QJsonValue stored;
    };
    const Case cases[] = {
        {"left on another lane", 1, 4000, QStringLiteral("L"), QJsonValue::Undefined},
        {"gap of one millisecond", 0, 3999, QStringLiteral("L"), QJsonValue::Undefined},
        {"left clip missing", 0, 4000, QStringLiteral("nobody"), QJsonValue::Undefined},
        {"empty object", 0, 4000, QStringLiteral("L"), QJsonObject()},
        {"not an object", 0, 4000, QStringLiteral("L"), QStringLiteral("fade")},
    };
    for (const Case& c : cases) {
        Project project = mediaProject(2);
        // With an in point and start of 0, leftEnd is both the out point and the end on the
        // timeline, so 3999 leaves a 1 ms gap before the target at 4000.
        Clip left = clipOn(QStringLiteral("L"), c.leftLane, 0, 0, c.leftEnd);
        Clip target = clipOn(QStringLiteral("T"), 0, 4000, 1000, 3000);
        addSeam(target, c.left, 1000);
        if (!c.stored.isUndefined()) {
            target.transform.visual.insert(kSeam, c.stored);
        }
        project.clips = {left, target};
        EXPECT_TRUE(project.hasSeamTransitions()) << c.name;
        EXPECT_TRUE(project.seamTransitions().isEmpty()) << c.name;

        const Project rendered = project.rendered(8);
        ASSERT_EQ(rendered.clips.size(), 2) << c.name;
        for (const Clip& clip : rendered.clips) {
            EXPECT_FALSE(clip.transform.visual.contains(kSeam)) << c.name;
            EXPECT_TRUE(effectsOf(clip).isEmpty()) << c.name;
        }
    }
}

// Sequential clips store no start of their own, shown by -1. The cut is found by adding up
// lengths: the left clip runs 5000 - 1000 = 4000 ms, so the target begins at 4000.
TEST(SeamListing, ListsInSequentialLayoutByRunningStarts)
{
    Project project = seamProject();
    project.positioned = false;
    for (Clip& clip : project.clips) {
        clip.startMs = -1;
    }
    const QJsonArray seams = project.seamTransitions();
    ASSERT_EQ(seams.size(), 1);
    EXPECT_EQ(seams.at(0).toObject().value(QStringLiteral("time")).toInteger(), 4000);
}

// Checks whether a clip's source holds enough media outside its in and out points. Rendering needs
// such media for an overlap, and the kinds of clip refused here for reversal, timing or code
// animation get plain effects in ClipsWithoutPlainMediaNeverOverlap.
TEST(SeamHandles, MediaBeyondTheCut)
{
    Project project = mediaProject();
    // The library entry marks this id as a virtual compound. The asset is added as well, so the
    // refusal further down cannot come from a missing asset.
    project.library.insert(QStringLiteral("virtual"), QJsonObject{{QStringLiteral("virtualCompound"), true}});
    project.assets.append(mediaAsset(QStringLiteral("virtual"), 60000));

    // 500 ms lie before the in point and 60000 - 59500 = 500 after the out point. The limit is
    // inclusive on both sides: 500 fits and 501 does not.
    const Clip plain = clipOn(QStringLiteral("a"), 0, 0, 500, 59500);
    EXPECT_TRUE(hasSourceHandle(project, plain, 500, true));
    EXPECT_FALSE(hasSourceHandle(project, plain, 501, true));
    EXPECT_TRUE(hasSourceHandle(project, plain, 500, false));
    EXPECT_FALSE(hasSourceHandle(project, plain, 501, false));

    // A still image has no media that could run out, so 10000 ms fits on both sides even though
    // its in point is 0.
    const Clip still = clipOn(QStringLiteral("s"), 0, 0, 0, 5000, QStringLiteral("still"));
    EXPECT_TRUE(hasSourceHandle(project, still, 10000, true));
    EXPECT_TRUE(hasSourceHandle(project, still, 10000, false));

    // Each of the next three clips differs from the plain one in a single property, so that
    // property alone explains the refusal. Even 1 ms is refused where the plain clip has 500.
    Clip reversed = plain;
    reversed.reversed = true;
    Clip timed = plain;
    timed.timing = QJsonObject{{QStringLiteral("mode"), QStringLiteral("curve")}};
    Clip code = plain;
    code.codeAnimation = QJsonObject{{QStringLiteral("source"), QStringLiteral("x")}};
    const Clip missing = clipOn(QStringLiteral("m"), 0, 0, 500, 1000, QStringLiteral("gone"));
    const Clip compound = clipOn(QStringLiteral("c"), 0, 0, 500, 1000, QStringLiteral("virtual"));
    for (const Clip& clip : {reversed, timed, code, missing, compound}) {
        EXPECT_FALSE(hasSourceHandle(project, clip, 1, true)) << clip.id.toStdString();
        EXPECT_FALSE(hasSourceHandle(project, clip, 1, false)) << clip.id.toStdString();
    }
}

// Follows the full overlap form. The seam covers 3500 to 4500 on the timeline: the tail continues
// the left clip after the cut, and the over clip above it shows the target from 500 ms before the
// cut.
TEST(SeamRendering, OverlapOnTheTwoLanesAbove)
{
    Project project = seamProject();
    project.videoLaneCount = 2;
    // A clip on lane 1 and a lock on that lane show that whatever lay above the seam moves up by
    // two lanes, with clips and track settings staying together.
    project.clips.append(clipOn(QStringLiteral("upper"), 1, 0, 0, 3000));
    project.track(false, 1).locked = true;

    const Project rendered = project.rendered(8);
    ASSERT_EQ(rendered.clips.size(), 5);
    EXPECT_TRUE(rendered.positioned);
    EXPECT_EQ(rendered.videoLaneCount, 4);
    EXPECT_EQ(clipById(rendered, QStringLiteral("upper"))->lane, 3);
    EXPECT_EQ(clipById(rendered, QStringLiteral("L"))->lane, 0);
    EXPECT_EQ(clipById(rendered, QStringLiteral("T"))->lane, 0);
    EXPECT_TRUE(effectsOf(*clipById(rendered, QStringLiteral("L"))).isEmpty());
    EXPECT_TRUE(effectsOf(*clipById(rendered, QStringLiteral("T"))).isEmpty());

    const Clip* tail = clipById(rendered, QStringLiteral("s1-tail"));
    ASSERT_NE(tail, nullptr);
    EXPECT_EQ(tail->lane, 1);
    // The tail starts at the cut and picks up the left clip's media where that stopped, from 5000
    // to 5500, half of the seam. Its volume of zero keeps the extra picture from adding sound.
    EXPECT_EQ(tail->startMs, 4000);
    EXPECT_EQ(tail->inMs, 5000);
    EXPECT_EQ(tail->outMs, 5500);
    EXPECT_EQ(tail->volume, 0.0);
    EXPECT_TRUE(effectsOf(*tail).isEmpty());

    const Clip* over = clipById(rendered, QStringLiteral("s1-over"));
    ASSERT_NE(over, nullptr);
    EXPECT_EQ(over->lane, 2);
    // The over clip starts 500 ms before the cut, so its in point moves back by the same amount,
    // from 2000 to 1500. Its out point of 2500 lies 500 ms into the target.
    EXPECT_EQ(over->startMs, 3500);
    EXPECT_EQ(over->inMs, 1500);
    EXPECT_EQ(over->outMs, 2500);
    EXPECT_EQ(over->volume, 0.0);
    const QJsonArray blend = effectsOf(*over);
    ASSERT_EQ(blend.size(), 1);
    // Effect times are positions in the source media, not on the timeline. 1500 to 2500 equals the
    // over clip's in and out points, so the blend spans its whole length.
    EXPECT_EQ(blend.at(0).toObject(),
        (QJsonObject{{QStringLiteral("id"), QStringLiteral("s1-blend")}, {QStringLiteral("type"), 0},
            {QStringLiteral("start"), 1500}, {QStringLiteral("end"), 2500}}));

    // Transition lanes are muted copies of their lane; the old lane 1 moved up.
    EXPECT_TRUE(rendered.track(false, 1).muted);
    EXPECT_TRUE(rendered.track(false, 2).muted);
    EXPECT_FALSE(rendered.track(false, 0).muted);
    EXPECT_TRUE(rendered.track(false, 3).locked);
    EXPECT_FALSE(rendered.track(false, 3).muted);
    // The order runs from the highest lane down. The two new lanes sit between the seam's lane 0
    // and the former lane 1, which is now 3.
    const QList<TrackRef> order{{false, 3}, {false, 2}, {false, 1}, {false, 0}};
    EXPECT_EQ(rendered.trackOrder, order);
    // The project itself is untouched.
    EXPECT_TRUE(project.hasSeamTransitions());
    EXPECT_EQ(project.clips.size(), 3);
}

// The target now begins at 0 in its media, so the 500 ms an overlap needs before it do not exist.
// Clip and lane counts stay as they were.
TEST(SeamRendering, EffectsOnlyWhenTheTargetHasNoMediaBeforeItsStart)
{
    Project project = seamProject();
    project.clips[1].inMs = 0;
    project.clips[1].outMs = 4000;

    const Project rendered = project.rendered(8);
    ASSERT_EQ(rendered.clips.size(), 2);
    EXPECT_EQ(rendered.videoLaneCount, 1);
    // Each clip takes its own half of the seam in source time: the left one its last 500 ms, 4500
    // to 5000, and the target its first 500 ms, 0 to 500.
    const QJsonArray out = effectsOf(rendered.clips.at(0));
    const QJsonArray in = effectsOf(rendered.clips.at(1));
    ASSERT_EQ(out.size(), 1);
    ASSERT_EQ(in.size(), 1);
    EXPECT_EQ(out.at(0).toObject(),
        (QJsonObject{{QStringLiteral("id"), QStringLiteral("s1-out")}, {QStringLiteral("type"), 1},
            {QStringLiteral("start"), 4500}, {QStringLiteral("end"), 5000}}));
    EXPECT_EQ(in.at(0).toObject(),
        (QJsonObject{{QStringLiteral("id"), QStringLiteral("s1-in")}, {QStringLiteral("type"), 0},
            {QStringLiteral("start"), 0}, {QStringLiteral("end"), 500}}));
}

// An in point of 0 rules out the overlap for video but not for a still, which needs no media
// before its start.
TEST(SeamRendering, StillImageTargetAllowsTheOverlap)
{
    Project project = seamProject();
    project.clips[1].assetId = QStringLiteral("still");
    project.clips[1].inMs = 0;
    project.clips[1].outMs = 3000;

    const Project rendered = project.rendered(8);
    ASSERT_EQ(rendered.clips.size(), 4);
    const Clip* over = clipById(rendered, QStringLiteral("s1-over"));
    ASSERT_NE(over, nullptr);
    // The range is not moved below zero. Instead of -500 to 500 the over clip gets 0 to 1000,
    // which keeps the seam's full length.
    EXPECT_EQ(over->inMs, 0);
    EXPECT_EQ(over->outMs, 1000);
}

// The clips keep the ample media of seamProject(), so the property set in each case is what blocks
// the overlap. One effect on each clip shows that the seam falls back to its simpler form and is
// not dropped.
TEST(SeamRendering, ClipsWithoutPlainMediaNeverOverlap)
{
    struct Case {
        const char* name;
        std::function<void(Project&)> change;
    };
    const Case cases[] = {
        {"reversed left", [](Project& p) { p.clips[0].reversed = true; }},
        {"reversed target", [](Project& p) { p.clips[1].reversed = true; }},
        {"speed settings",
            [](Project& p) {
                p.clips[1].timing = QJsonObject{{QStringLiteral("mode"), QStringLiteral("curve")}};
            }},
        {"code animation",
            [](Project& p) {
                p.clips[0].codeAnimation = QJsonObject{{QStringLiteral("source"), QStringLiteral("x")}};
            }},
    };
    for (const Case& c : cases) {
        Project project = seamProject();
        c.change(project);
        const Project rendered = project.rendered(8);
        EXPECT_EQ(rendered.clips.size(), 2) << c.name;
        EXPECT_EQ(rendered.videoLaneCount, 1) << c.name;
        EXPECT_EQ(effectsOf(rendered.clips.at(0)).size(), 1) << c.name;
        EXPECT_EQ(effectsOf(rendered.clips.at(1)).size(), 1) << c.name;
    }
}

// Covers a disabled left clip, a disabled target and a hidden track. The seam is still listed,
// because the clips still touch, but rendering removes the record and adds no effects or lanes.
// The number of rendered clips is left open here.
TEST(SeamRendering, SwitchedOffOrHiddenSeamsProduceNothing)
{
    for (int variant = 0; variant < 3; ++variant) {
        Project project = seamProject();
        if (variant == 0) {
            project.clips[0].enabled = false;
        } else if (variant == 1) {
            project.clips[1].enabled = false;
        } else {
            project.videoTrack.visible = false;
        }
        EXPECT_EQ(project.seamTransitions().size(), 1) << variant;
        const Project rendered = project.rendered(8);
        for (const Clip& clip : rendered.clips) {
            EXPECT_TRUE(effectsOf(clip).isEmpty()) << variant;
            EXPECT_FALSE(clip.transform.visual.contains(kSeam)) << variant;
        }
        EXPECT_EQ(rendered.videoLaneCount, 1) << variant;
    }
}

// An overlap needs two more lanes. From 30 lanes it reaches 32, which is allowed; from 31 it would
// need 33, so the lane count stays and the seam becomes effects.
TEST(SeamRendering, LaneLimitAllowsThirtyTwoLanes)
{
    for (const int lanes : {30, 31}) {
        Project project = seamProject();
        project.videoLaneCount = lanes;
        const Project rendered = project.rendered(8);
        if (lanes == 30) {
            EXPECT_EQ(rendered.videoLaneCount, 32);
            EXPECT_EQ(rendered.clips.size(), 4);
        } else {
            EXPECT_EQ(rendered.videoLaneCount, 31);
            EXPECT_EQ(rendered.clips.size(), 2);
            EXPECT_EQ(effectsOf(rendered.clips.at(0)).size(), 1);
        }
    }
}

// The tail and over clips add two: 126 clips become 128 and pass, while 127 would become 129, so
// no overlap is made and the count stays.
TEST(SeamRendering, ClipLimitKeepsTheProjectWithin128Clips)
{
    for (const int total : {126, 127}) {
        Project project = seamProject();
        project.videoLaneCount = 2;
        // Counting starts at 2 because the left clip and target are already there. The fillers
        // last 100 ms and start 100 ms apart on lane 1, so they neither overlap each other nor
        // disturb the seam on lane 0.
        for (int i = 2; i < total; ++i) {
            project.clips.append(clipOn(QStringLiteral("f%1").arg(i), 1, qint64(i) * 100, 0, 100));
        }
        const Project rendered = project.rendered(8);
        if (total == 126) {
            EXPECT_EQ(rendered.clips.size(), 128);
        } else {
            EXPECT_EQ(rendered.clips.size(), 127);
            EXPECT_EQ(clipById(rendered, QStringLiteral("s1-over")), nullptr);
        }
    }
}

// The first seam covers 3500 to 4500 around its cut at 4000. The second would cover 4100 to 5100
// around 4600, so both would need 4100 to 4500. The earlier seam gets the overlap and the later
// one becomes effects.
TEST(SeamRendering, OverlapsOnOneLaneMayNotCross)
{
    Project project = mediaProject();
    Clip left = clipOn(QStringLiteral("L"), 0, 0, 1000, 5000);
    // At 600 ms this clip is long enough for a half of 500 on either side, and its source has
    // plenty of media around 10000 to 10600. Only the crossing can therefore refuse the second
    // overlap.
    Clip middle = clipOn(QStringLiteral("M"), 0, 4000, 10000, 10600);
    Clip right = clipOn(QStringLiteral("R"), 0, 4600, 20000, 24000);
    addSeam(middle, QStringLiteral("L"), 1000, QStringLiteral("fade"), QStringLiteral("first"));
    addSeam(right, QStringLiteral("M"), 1000, QStringLiteral("fade"), QStringLiteral("second"));
    project.clips = {left, middle, right};

    const Project rendered = project.rendered(8);
    EXPECT_NE(clipById(rendered, QStringLiteral("first-over")), nullptr);
    EXPECT_EQ(clipById(rendered, QStringLiteral("second-over")), nullptr);
    const QJsonArray rightEffects = effectsOf(*clipById(rendered, QStringLiteral("R")));
    ASSERT_EQ(rightEffects.size(), 1);
    EXPECT_EQ(rightEffects.at(0).toObject().value(QStringLiteral("id")).toString(), QStringLiteral("second-in"));
}

// The prefix fx- is case-sensitive: a number after it is the index, other text after it gives 0,
// and a name without it gives -1. Rendering is stricter than this parsing, since fx-2 parses to 2
// but renders with the fade types and no transitionIndex, while fx-40 keeps its index.
TEST(SeamRendering, StylesChooseEffectTypesAndTransitionIndexes)
{
    EXPECT_EQ(seamTransitionIndex(QStringLiteral("fx-7")), 7);
    EXPECT_EQ(seamTransitionIndex(QStringLiteral("fx-2")), 2);
    EXPECT_EQ(seamTransitionIndex(QStringLiteral("fx-seven")), 0);
    EXPECT_EQ(seamTransitionIndex(QStringLiteral("FX-7")), -1);
    EXPECT_EQ(seamTransitionIndex(QStringLiteral("slide")), -1);

    struct Case {
        QString style;
        int outgoing;
        int incoming;
        int index; // -1: no transitionIndex member
    };
    // Unmatched names fall back to the fade pair, 1 for outgoing and 0 for incoming. Matching is
    // exact, so Slide with a capital lands there too.
    const Case cases[] = {
        {QStringLiteral("slide"), 3, 2, -1},
        {QStringLiteral("zoom"), 27, 4, -1},
        {QStringLiteral("wipe"), 1, 10, -1},
        {QStringLiteral("Slide"), 1, 0, -1},
        {QStringLiteral("fx-2"), 1, 0, -1},
        {QStringLiteral("FX-7"), 1, 0, -1},
        {QStringLiteral("fx-40"), 1, 0, 40},
    };
    for (const Case& c : cases) {
        // Effects only: the target starts at the head of its media.
        Project project = seamProject(1000, c.style);
        project.clips[1].inMs = 0;
        const Project rendered = project.rendered(8);
        const QJsonObject out = effectsOf(rendered.clips.at(0)).at(0).toObject();
        const QJsonObject in = effectsOf(rendered.clips.at(1)).at(0).toObject();
        EXPECT_EQ(out.value(QStringLiteral("type")).toInt(), c.outgoing) << c.style.toStdString();
        EXPECT_EQ(in.value(QStringLiteral("type")).toInt(), c.incoming) << c.style.toStdString();
        if (c.index < 0) {
            EXPECT_FALSE(out.contains(QStringLiteral("transitionIndex"))) << c.style.toStdString();
            EXPECT_FALSE(out.contains(QStringLiteral("outgoing"))) << c.style.toStdString();
        } else {
            EXPECT_EQ(out.value(QStringLiteral("transitionIndex")).toInt(), c.index);
            EXPECT_TRUE(out.value(QStringLiteral("outgoing")).toBool());
            // The default of true makes a missing member fail, so the incoming effect has to store
            // outgoing as false.
            EXPECT_FALSE(in.value(QStringLiteral("outgoing")).toBool(true));
            EXPECT_FALSE(out.contains(QStringLiteral("pushPart")));
        }
    }
}

// This style also puts effects on the outgoing side, which in an overlap consists of two clips:
// the left one up to the cut and the tail after it.
TEST(SeamRendering, PushTransitionSplitsAcrossLeftAndTail)
{
    const Project rendered = seamProject(1000, QStringLiteral("fx-7")).rendered(8);
    ASSERT_EQ(rendered.clips.size(), 4);
    const QJsonArray left = effectsOf(*clipById(rendered, QStringLiteral("L")));
    const QJsonArray tail = effectsOf(*clipById(rendered, QStringLiteral("s1-tail")));
    const QJsonArray over = effectsOf(*clipById(rendered, QStringLiteral("s1-over")));
    ASSERT_EQ(left.size(), 1);
    ASSERT_EQ(tail.size(), 1);
    ASSERT_EQ(over.size(), 1);
    // Part 1 covers 4500 to 5000 on the left clip and part 2 covers 5000 to 5500 on the tail. They
    // meet at 5000, the cut in the left clip's source time, so the parts join without a gap.
    EXPECT_EQ(left.at(0).toObject(),
        (QJsonObject{{QStringLiteral("id"), QStringLiteral("s1-push")}, {QStringLiteral("type"), 0},
            {QStringLiteral("start"), 4500}, {QStringLiteral("end"), 5000}, {QStringLiteral("transitionIndex"), 7},
            {QStringLiteral("outgoing"), false}, {QStringLiteral("pushPart"), 1}}));
    EXPECT_EQ(tail.at(0).toObject(),
        (QJsonObject{{QStringLiteral("id"), QStringLiteral("s1-tail-push")}, {QStringLiteral("type"), 0},
            {QStringLiteral("start"), 5000}, {QStringLiteral("end"), 5500}, {QStringLiteral("transitionIndex"), 7},
            {QStringLiteral("outgoing"), false}, {QStringLiteral("pushPart"), 2}}));
    EXPECT_EQ(over.at(0).toObject().value(QStringLiteral("id")).toString(), QStringLiteral("s1-blend"));
    EXPECT_EQ(over.at(0).toObject().value(QStringLiteral("transitionIndex")).toInt(), 7);
    EXPECT_FALSE(over.at(0).toObject().contains(QStringLiteral("pushPart")));
}

// With 64 effects the left clip's list is full, so the seam's outgoing effect is left out and the
// stored list stays as it was. The limit counts per clip: the target still gets its incoming
// effect.
TEST(SeamRendering, FullEffectListTakesNoSeamEffect)
{
    Project project = seamProject();
    // Forces the effects form. In an overlap a fade adds nothing to the left clip, so the full
    // list would not be tested.
    project.clips[1].inMs = 0;
    QJsonArray effects;
    for (int i = 0; i < 64; ++i) {
        effects.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("e%1").arg(i)}, {QStringLiteral("type"), 0},
            {QStringLiteral("start"), 0}, {QStringLiteral("end"), 10}});
    }
    project.clips[0].transform.visual.insert(QStringLiteral("clipEffects"), effects);

    const Project rendered = project.rendered(8);
    EXPECT_EQ(effectsOf(rendered.clips.at(0)), effects);
    EXPECT_EQ(effectsOf(rendered.clips.at(1)).size(), 1);
}

TEST(SeamRendering, SequentialLayoutRendersLikePositioned)
{
    const Project positioned = seamProject();
    Project sequential = positioned;
    // The clip lengths stay the same, so adding them up gives starts of 0 and 4000, the values the
    // positioned copy stores. The rendered clips must then be equal in full, and the result is
    // positioned in both cases.
    sequential.positioned = false;
    for (Clip& clip : sequential.clips) {
        clip.startMs = -1;
    }

    const Project fromSequential = sequential.rendered(8);
    const Project fromPositioned = positioned.rendered(8);
    EXPECT_TRUE(fromSequential.positioned);
    ASSERT_EQ(fromSequential.clips.size(), 4);
    EXPECT_EQ(fromSequential.clips, fromPositioned.clips);
    EXPECT_EQ(clipById(fromSequential, QStringLiteral("s1-over"))->startMs, 3500);
    EXPECT_EQ(clipById(fromSequential, QStringLiteral("T"))->startMs, 4000);
}

} // namespace
