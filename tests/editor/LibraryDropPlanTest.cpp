/*
 * Checks where planLibraryDrop says a library item dragged over the timeline would land. It is
 * given a project, a request map and a context, and returns a map that is either a full plan or
 * just a refusal. One fixed project serves the table of cases, where a case names rows
 * symbolically, changes at most one thing about the project or context, and lists the plan it
 * expects. The separate tests cover the editor states that block drops, the defaults for a bare
 * request and the classes of library kinds.
 */
#include "editor/Resources/LibraryDropPlan.h"
#include "TimelineBuilder.h"

using namespace tesk;

namespace {

// Two text lanes (a caption "words" at 1–4 s on lane 0, a sticker "star" at 0–3 s on lane 1) over
// three video lanes (clips "v0" 0–5 s and "v1" 5–10 s meeting on the main lane, an adjustment
// layer "layer" 0–5 s on lane 1, a filter layer "filt" 20–25 s on lane 2) and one audio lane.
Project dropProject()
{
    // The builder calls give lane, start and length in that order, so "words" with 1000 and 3000
    // covers 1000–4000 ms. The indices used below rely on items being stored in the order they are
    // added.
    Timeline timeline;
    timeline.text("words", 0, 1000, 3000).text("star", 1, 0, 3000);
    // The graphic entry is what makes text 1 a sticker; without it lane 1 would count as a caption
    // lane and new text could join it.
    timeline.project.texts[1].subtitle.insert(
        QStringLiteral("graphic"), QJsonObject{{QStringLiteral("kind"), QStringLiteral("circle")}});
    timeline.clip("v0", 0, 0, 5000).clip("v1", 0, 5000, 5000).clip("layer", 1, 0, 5000).clip("filt", 2, 20000, 5000);
    // Clip 2 is "layer" and clip 3 is "filt". These flags turn plain clips into layers, so adding
    // a clip before them means changing the indices too.
    timeline.project.clips[2].transform.visual.insert(QStringLiteral("gradeAdjustmentLayer"), true);
    timeline.project.clips[3].transform.visual.insert(QStringLiteral("gradeFilterLayer"), true);
    timeline.audio("song", 0, 0, 8000);
    return timeline.project;
}

// Rows by name: the text lanes, the place below them, each track and the place below the last.
enum Row { Text0, Text1, BelowText, Main, Lane1, Lane2, Audio, BelowAll, FarBelow, Negative };

// Turns a symbolic row into the number the planner uses: text lanes come first, then the tracks in
// display order. With two text lanes and four tracks, BelowText is 2, BelowAll is 6 and FarBelow
// is 11.
int rowOf(const Project& project, Row row)
{
    const int texts = int(project.textTracks.size());
    const QList<TrackRef> tracks = project.orderedTracks();
    // A track the project lacks gives indexOf -1 and so lands on the last text row, 1. The fixture
    // therefore has to contain every track named in the enum.
    const auto track = [&](bool audio, int lane) { return texts + int(tracks.indexOf(TrackRef{audio, lane})); };
    switch (row) {
    case Text0:
        return 0;
    case Text1:
        return 1;
    case BelowText:
        return texts;
    case Main:
        return track(false, 0);
    case Lane1:
        return track(false, 1);
    case Lane2:
        return track(false, 2);
    case Audio:
        return track(true, 0);
    case BelowAll:
        return texts + int(tracks.size());
    case FarBelow:
        return texts + int(tracks.size()) + 5;
    case Negative:
        return -3;
    }
    return 0;
}

// The one thing a case alters. The locks and FreeLayersOff edit the project, while the Busy values
// only change what the context answers about a clip.
enum class Change { None, LockMain, LockText0, FreeLayersOff, BusyV0, BusyWords };

// From name to change the fields describe the request and its setting; the rest is the expected
// result. When valid is false the fields after it are not compared, so refusals just fill them
// with placeholders.
struct PlanCase {
    // Also becomes the name of the generated test, so it must be unique and made of letters,
    // digits or underscores.
    const char* name;
    const char* kind;
    Row row;
    // True for a drop between rows rather than on one. A transition, which needs a seam on a
    // track, is refused in that case.
    bool insertion;
    // Where the dropped item would begin, while hitTime is where the pointer is. In
    // AnAdjustmentOverlappingOneGetsATrack the pointer at 12000 is over no clip, yet 3000–8000
    // overlaps "layer" at 0–5000, so a new track is needed.
    qint64 time;
    qint64 hitTime;
    const char* target; // given in the request
    Change change;
    bool valid;
    // The row expected in the plan, which may differ from the requested one: text dropped at
    // FarBelow lands on BelowText, and a layer dropped at Text0 is moved down to BelowText.
    Row landsOn;
    bool inserting;
    // The item the drop applies to, empty when it creates something new.
    const char* planTarget;
    // For a drop onto an existing item this is that item's own start. A text preset at time 500
    // with the pointer at 2000 covers "words", so the segment is 1000 long 3000.
    qint64 start; // of the segment
    qint64 length;
};

// Lets GoogleTest print a failing case by name instead of dumping the bytes of the struct.
std::ostream& operator<<(std::ostream& out, const PlanCase& c)
{
    return out << c.name;
}

class LibraryDropPlanning : public ::testing::TestWithParam<PlanCase> { };

TEST_P(LibraryDropPlanning, PlansTheLanding)
{
    const PlanCase& c = GetParam();
    Project project = dropProject();
    QString busy;
    switch (c.change) {
    case Change::None:
        break;
    case Change::LockMain:
        project.videoTrack.locked = true;
        break;
    case Change::LockText0:
        project.textTracks[0].locked = true;
        break;
    case Change::FreeLayersOff:
        // The setting lives in the project's library object, next to the asset entries. With free
        // layers off, a filter dropped below everything is held at the audio track's row instead
        // of going under it.
        project.library.insert(QStringLiteral("projectSettings"), QJsonObject{{QStringLiteral("freeLayers"), false}});
        break;
    case Change::BusyV0:
        busy = QStringLiteral("v0");
        break;
    case Change::BusyWords:
        busy = QStringLiteral("words");
        break;
    }
    LibraryDropContext context;
    context.editing = true;
    // Holds busy by reference, so the context must not be used after this test body ends.
    context.clipBusy = [&](const QString& id) { return id == busy; };
    // The tolerance of 100 is what lets a transition with the pointer at 5050 find the seam at
    // 5000, while 7000 is too far from it.
    QVariantMap request{{QStringLiteral("kind"), QString::fromLatin1(c.kind)},
        {QStringLiteral("row"), rowOf(project, c.row)}, {QStringLiteral("insertion"), c.insertion},
        {QStringLiteral("time"), c.time}, {QStringLiteral("hitTime"), c.hitTime},
        {QStringLiteral("seamTolerance"), 100}, {QStringLiteral("name"), QStringLiteral("样式")}};
    // Left out when the case gives none, so the planner has to find the target from the row and
    // hitTime. A given target is taken instead: "filt" is refused for an adjustment although the
    // pointer is over "v0".
    if (*c.target != 0)
        request.insert(QStringLiteral("target"), QString::fromLatin1(c.target));

    const QVariantMap plan = planLibraryDrop(project, request, context);
    if (!c.valid) {
        // Compares the whole map, so a refusal may not carry a row, a reason or half a plan along
        // with it.
        EXPECT_EQ(plan, (QVariantMap{{QStringLiteral("valid"), false}}));
        return;
    }
    ASSERT_TRUE(plan.value(QStringLiteral("valid")).toBool());
    const int row = rowOf(project, c.landsOn);
    EXPECT_EQ(plan.value(QStringLiteral("row")).toInt(), row);
    EXPECT_EQ(plan.value(QStringLiteral("target")).toString(), QString::fromLatin1(c.planTarget));
    const QVariantList segments = plan.value(QStringLiteral("segments")).toList();
    // Stops here on a mismatch, since at(0) on an empty list would abort the whole test program.
    ASSERT_EQ(segments.size(), 1);
    const QVariantMap segment = segments.at(0).toMap();
    EXPECT_EQ(segment.value(QStringLiteral("start")).toLongLong(), c.start);
    EXPECT_EQ(segment.value(QStringLiteral("length")).toLongLong(), c.length);
    EXPECT_EQ(segment.value(QStringLiteral("previewRow")).toInt(), row);
    EXPECT_EQ(segment.value(QStringLiteral("name")).toString(), QStringLiteral("样式"));
    // A transition plan names both sides of the seam: target is the right clip "v1" and seamLeft
    // the left clip "v0". Centred on 5000 with length 1000 it starts at 4500, so the start is
    // compared with the segment's and not with the requested 4000.
    if (QLatin1String(c.kind) == QLatin1String("transition")) {
        EXPECT_EQ(plan.size(), 6);
        EXPECT_FALSE(plan.contains(QStringLiteral("insertingTrack")));
        EXPECT_EQ(plan.value(QStringLiteral("seamLeft")).toString(), QStringLiteral("v0"));
        EXPECT_EQ(plan.value(QStringLiteral("start")).toLongLong(), c.start);
        EXPECT_EQ(segment.value(QStringLiteral("lane")).toInt(), 0);
        return;
    }
    // The exact sizes make an added or dropped key fail the test, including segment keys that are
    // not compared one by one here.
    EXPECT_EQ(plan.size(), 6);
    EXPECT_EQ(segment.size(), 9);
    EXPECT_EQ(plan.value(QStringLiteral("insertingTrack")).toBool(), c.inserting);
    // The plan keeps the requested time even when the segment takes its start from a target: with
    // the adjustment over "v0" the plan says 1000 and the segment 0.
    EXPECT_EQ(plan.value(QStringLiteral("start")).toLongLong(), c.time);
    const bool text = textKind(QString::fromLatin1(c.kind));
    EXPECT_EQ(segment.value(QStringLiteral("text")).toBool(), text);
    // Text lanes are numbered downwards from -100 by row, so row 0 gives -100 and row 2 gives
    // -102. Layers report lane 0 here whichever row they land on.
    EXPECT_EQ(segment.value(QStringLiteral("lane")).toInt(), text ? -100 - row : 0);
    EXPECT_EQ(segment.value(QStringLiteral("previewLane")).toInt(), text ? -100 - row : 0);
}

// New text takes 3000 ms and a new layer 5000 ms, and that length decides whether a lane has room.
// Text at 2000 would cover 2000–5000 and collide with "words" at 1000–4000, so it gets a new lane;
// at 9000 it joins the lane. Locks act differently by kind: over the locked main track a filter
// gets a track of its own, while an adjustment is refused.
INSTANTIATE_TEST_SUITE_P(Plans, LibraryDropPlanning,
    ::testing::Values(
        // Text kinds.
        PlanCase{"TextFarBelowLandsOnANewLaneUnderTheText", "new-text", FarBelow, false, 9000, 9000, "", Change::None,
            true, BelowText, true, "", 9000, 3000},
        PlanCase{"TextOnAStickerLaneGetsALaneOfItsOwn", "new-text", Text1, false, 9000, 9000, "", Change::None, true,
            Text1, true, "", 9000, 3000},
        PlanCase{"TextOnAFreeStretchOfATextLaneJoinsIt", "new-text", Text0, false, 9000, 9000, "", Change::None, true,
            Text0, false, "", 9000, 3000},
        PlanCase{"TextOverlappingACaptionGetsANewLane", "new-text", Text0, false, 2000, 2000, "", Change::None, true,
            Text0, true, "", 2000, 3000},
        PlanCase{"TextBetweenRowsInsertsALane", "sticker", Text0, true, 9000, 9000, "", Change::None, true, Text0, true,
            "", 9000, 3000},
        PlanCase{"AStickerJoinsTheStickerLane", "local-sticker", Text1, false, 9000, 9000, "", Change::None, true,
            Text1, false, "", 9000, 3000},
        PlanCase{"ALockedTextLaneRefuses", "new-text", Text0, false, 9000, 9000, "", Change::LockText0, false, Text0,
            false, "", 0, 0},
        PlanCase{"ATextPresetOverACaptionAppliesToIt", "textpreset", Text0, false, 500, 2000, "", Change::None, true,
            Text0, false, "words", 1000, 3000},
        PlanCase{"ATextPresetOverAStickerIsANewText", "textpreset", Text1, false, 500, 1000, "", Change::None, true,
            Text1, true, "", 500, 3000},
        PlanCase{"ABusyCaptionRefusesTheStyle", "local-text", Text0, false, 500, 2000, "", Change::BusyWords, false,
            Text0, false, "", 0, 0},
        PlanCase{"AStyleOnALockedCaptionRefuses", "local-text", Text0, false, 500, 2000, "", Change::LockText0, false,
            Text0, false, "", 0, 0},
        PlanCase{"AVideoClipIsNoTextTarget", "local-text", Text0, false, 500, 2000, "v0", Change::None, false, Text0,
            false, "", 0, 0},
        // Layer kinds.
        PlanCase{"AnAdjustmentOverAClipAppliesToIt", "adjustment", Main, false, 1000, 2000, "", Change::None, true,
            Main, false, "v0", 0, 5000},
        PlanCase{"ANewAdjustmentOverAClipGetsATrack", "new-adjustment", Main, false, 1000, 2000, "", Change::None, true,
            Main, true, "", 1000, 5000},
        PlanCase{"AnAdjustmentJoinsAFreeStretchOfAnAdjustmentLane", "new-adjustment", Lane1, false, 10000, 10000, "",
            Change::None, true, Lane1, false, "", 10000, 5000},
        PlanCase{"AnAdjustmentOverlappingOneGetsATrack", "new-adjustment", Lane1, false, 3000, 12000, "", Change::None,
            true, Lane1, true, "", 3000, 5000},
        PlanCase{"AFilterNeverJoinsAnAdjustmentLane", "filter", Lane1, false, 10000, 10000, "", Change::None, true,
            Lane1, true, "", 10000, 5000},
        PlanCase{
            "AFilterJoinsAFilterLane", "filter", Lane2, false, 0, 0, "", Change::None, true, Lane2, false, "", 0, 5000},
        PlanCase{"AFilterOnALockedLaneGetsATrack", "filter", Main, false, 20000, 20000, "", Change::LockMain, true,
            Main, true, "", 20000, 5000},
        PlanCase{"AnAdjustmentOnALockedLaneRefuses", "new-adjustment", Main, false, 20000, 20000, "", Change::LockMain,
            false, Main, false, "", 0, 0},
        PlanCase{"AnAdjustmentOnALockedClipRefuses", "adjustment", Main, false, 1000, 2000, "", Change::LockMain, false,
            Main, false, "", 0, 0},
        PlanCase{"ABusyClipRefusesTheAdjustment", "local-lut", Main, false, 1000, 2000, "", Change::BusyV0, false, Main,
            false, "", 0, 0},
        PlanCase{"AFilterLayerTakesNoAdjustment", "adjustment", Main, false, 1000, 2000, "filt", Change::None, false,
            Main, false, "", 0, 0},
        PlanCase{"ACodeAnimationIgnoresTheTarget", "code-animation", Main, true, 1000, 2000, "v0", Change::None, true,
            Main, true, "", 1000, 5000},
        PlanCase{"ALayerOnTheAudioTrackGetsATrack", "new-adjustment", Audio, false, 9000, 9000, "", Change::None, true,
            Audio, true, "", 9000, 5000},
        PlanCase{"ALayerAboveTheTextIsClampedToTheTracks", "code-animation", Text0, false, 9000, 9000, "", Change::None,
            true, BelowText, true, "", 9000, 5000},
        PlanCase{"ANegativeRowCountsAsTheTopRow", "new-text", Negative, false, 9000, 9000, "", Change::None, true,
            Text0, false, "", 9000, 3000},
        PlanCase{"FreeLayersOnLetALayerBelowTheAudio", "filter", FarBelow, false, 9000, 9000, "", Change::None, true,
            BelowAll, true, "", 9000, 5000},
        PlanCase{"FreeLayersOffKeepLayersAboveTheAudio", "filter", FarBelow, false, 9000, 9000, "",
            Change::FreeLayersOff, true, Audio, true, "", 9000, 5000},
        // Transitions.
        PlanCase{"ATransitionOnASeamCentresOnIt", "transition", Main, false, 4000, 5050, "", Change::None, true, Main,
            false, "v1", 4500, 1000},
        PlanCase{"ATransitionAwayFromASeamRefuses", "transition", Main, false, 7000, 7000, "", Change::None, false,
            Main, false, "", 0, 0},
        PlanCase{"ATransitionBetweenRowsRefuses", "transition", Main, true, 4000, 5000, "", Change::None, false, Main,
            false, "", 0, 0},
        PlanCase{"ATransitionOnTheAudioTrackRefuses", "transition", Audio, false, 4000, 5000, "", Change::None, false,
            Main, false, "", 0, 0},
        PlanCase{"ATransitionOnATextLaneRefuses", "transition", Text0, false, 4000, 5000, "", Change::None, false, Main,
            false, "", 0, 0},
        PlanCase{"ATransitionAtABusySeamRefuses", "transition", Main, false, 4000, 5000, "", Change::BusyV0, false,
            Main, false, "", 0, 0},
        // Refusals of every kind.
        PlanCase{"ANegativeTimeRefuses", "new-text", Text0, false, -1, 9000, "", Change::None, false, Text0, false, "",
            0, 0},
        PlanCase{
            "AnUnknownKindRefuses", "video", Main, false, 9000, 9000, "", Change::None, false, Main, false, "", 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LibraryDropPlan, RefusesWhileTheEditorCannotTakeIt)
{
    const Project project = dropProject();
    const QVariantMap request{{QStringLiteral("kind"), QStringLiteral("new-text")}, {QStringLiteral("row"), 0}};
    LibraryDropContext context;
    context.editing = true;
    // Shows that the request is accepted as it stands, so the refusals that follow can come only
    // from the one flag changed each time.
    EXPECT_TRUE(planLibraryDrop(project, request, context).value(QStringLiteral("valid")).toBool());
    for (bool LibraryDropContext::*flag : {&LibraryDropContext::busy, &LibraryDropContext::recording}) {
        // A fresh copy for each flag, so busy and recording are tested separately rather than
        // piling up.
        LibraryDropContext blocked = context;
        blocked.*flag = true;
        EXPECT_FALSE(planLibraryDrop(project, request, blocked).value(QStringLiteral("valid")).toBool());
    }
    // Changes the context itself, which is fine only because this is the last check to use it.
    context.editing = false;
    EXPECT_FALSE(planLibraryDrop(project, request, context).value(QStringLiteral("valid")).toBool());
}

TEST(LibraryDropPlan, DefaultsToThePlayheadABetweenRowsDropAndTheKindsName)
{
    LibraryDropContext context;
    context.editing = true;
    context.playhead = 12000;
    // Only the kind is given. The start then comes from the playhead, the drop counts as one
    // between rows at row 0, and the segment is named after the kind.
    const QVariantMap plan
        = planLibraryDrop(dropProject(), {{QStringLiteral("kind"), QStringLiteral("graphic")}}, context);
    EXPECT_EQ(plan.value(QStringLiteral("start")).toLongLong(), 12000);
    EXPECT_TRUE(plan.value(QStringLiteral("insertingTrack")).toBool());
    EXPECT_EQ(plan.value(QStringLiteral("row")).toInt(), 0);
    const QVariantMap segment = plan.value(QStringLiteral("segments")).toList().value(0).toMap();
    EXPECT_EQ(segment.value(QStringLiteral("name")).toString(), QStringLiteral("graphic"));
}

TEST(LibraryKinds, AreThirteenInThreeClasses)
{
    EXPECT_EQ(libraryKinds().size(), 13);
    QStringList texts;
    for (const QString& kind : libraryKinds()) {
        if (textKind(kind))
            texts.append(kind);
    }
    // Compared in order, so the order in which libraryKinds lists the text kinds is part of what
    // is fixed here, not just which ones they are.
    EXPECT_EQ(texts,
        (QStringList{QStringLiteral("sticker"), QStringLiteral("local-text"), QStringLiteral("local-sticker"),
            QStringLiteral("graphic"), QStringLiteral("new-text"), QStringLiteral("textpreset")}));
    // One example for each class of track that a kind outside the text group can ask for. The
    // class is what keeps a filter out of an adjustment lane in the cases above.
    EXPECT_EQ(libraryTrackKind(QStringLiteral("code-animation")), QStringLiteral("video"));
    EXPECT_EQ(libraryTrackKind(QStringLiteral("filter")), QStringLiteral("filter"));
    EXPECT_EQ(libraryTrackKind(QStringLiteral("local-lut")), QStringLiteral("adjustment"));
    EXPECT_FALSE(textKind(QStringLiteral("Sticker"))) << "kinds compare case-sensitively";
}

} // namespace
