/*
 * Checks how dragging a clip's edge is planned, applied and previewed. planClipTrim() turns a
 * requested edge into a TrimPlan held within the limits of source, neighbours and minimum length,
 * without touching the project; applyClipTrim() then writes a valid plan. The command tests run
 * the same path through an editor, where a trim also selects the clip and records an undo step.
 * While an edge is dragged, the editor shows a temporary picture until endClipTrimFrame() is
 * called.
 */
#include "editor/Timeline/EdgeTrim.h"

#include "TimelineBuilder.h"

#include <functional>
#include <gtest/gtest.h>

namespace tesk {
namespace {

// One request against trimProject() after setup has altered it. The edge is the requested time,
// while the first expected value is the edge after limiting. A refused row leaves expected empty.
struct PlanRow {
    const char* name;
    std::function<void(Project&)> setup;
    bool audio;
    bool left;
    qint64 edge;
    bool valid;
    // edge, start, length, inPoint, outPoint
    QList<qint64> expected;
};

// Clip "c" starts at 1000 with source 0-2000 of the 5000 ms asset "five"; audio clip "m"
// 1000-3000 of the same asset.
Project trimProject()
{
    Timeline timeline = Timeline().withAsset("five", 5000).clip("c", 0, 1000, 2000).audio("m", 0, 1000, 2000);
    // "five" is the asset at index 1, which the rows below change through assets[1]. The clips are
    // pointed at it here so that its 5000 ms limit applies to them.
    timeline.project.clips[0].assetId = QStringLiteral("five");
    timeline.project.music[0].assetId = QStringLiteral("five");
    return timeline.project;
}

// Places clip "c" anew with its own source range. It also resets the direction, so a call without
// the last argument makes the clip play forwards.
void source(Project& p, qint64 start, qint64 in, qint64 out, bool reversed = false)
{
    p.clips[0].startMs = start;
    p.clips[0].inMs = in;
    p.clips[0].outMs = out;
    p.clips[0].reversed = reversed;
}

Clip neighbour(const QString& id, qint64 start, qint64 length)
{
    Clip clip = makeClip(QStringLiteral("five"), 0, length);
    clip.id = id;
    clip.startMs = start;
    return clip;
}

TEST(EdgeTrim, Plans)
{
    // A clip can grow only as far as its source reaches. "c" starts at 1000 with 5000 ms of
    // source, so its right edge stops at 6000. Played in reverse, the sides swap: with source
    // 1000-3000 the right edge lowers the in point, and the 1000 ms left before it move the end
    // from 3000 to 4000. Shrinking stops at one canvas frame for a main clip, 34 ms at 30 fps
    // (rounded up) or 40 ms at 25, and at 1 ms for audio.
    const QList<PlanRow> rows = {
        {"rightClampsToTheSource", [](Project&) {}, false, false, 9000, true, {6000, 1000, 5000, 0, 5000}},
        {"rightInside", [](Project&) {}, false, false, 2500, true, {2500, 1000, 1500, 0, 1500}},
        {"leftClampsToTheTimelineStart", [](Project& p) { source(p, 1000, 3000, 5000); }, false, true, -500, true,
            {0, 0, 3000, 2000, 5000}},
        {"leftClampsToTheSourceStart", [](Project& p) { source(p, 3000, 1000, 3000); }, false, true, 0, true,
            {2000, 2000, 3000, 0, 3000}},
        {"reversedRightLowersIn", [](Project& p) { source(p, 1000, 1000, 3000, true); }, false, false, 9000, true,
            {4000, 1000, 3000, 0, 3000}},
        {"reversedLeftRaisesOut", [](Project& p) { source(p, 3000, 1000, 3000, true); }, false, true, 0, true,
            {1000, 1000, 4000, 1000, 5000}},
        {"stillImageGrowsWithoutLimit", [](Project& p) { p.assets[1].stillImage = true; }, false, false, 100000, true,
            {100000, 1000, 99000, 0, 99000}},
        {"stillImageLeftStartsAtZero",
            [](Project& p) {
                p.assets[1].stillImage = true;
                // A still image has no source limit, so the left edge reaches 0. The in point is
                // then set to zero instead of going negative, and the out point equals the new
                // length, 3000.
                source(p, 1000, 700, 2700);
            },
            false, true, -50, true, {0, 0, 3000, 0, 3000}},
        {"mainClipKeepsOneFrame", [](Project&) {}, false, false, 1001, true, {1034, 1000, 34, 0, 34}},
        {"mainClipKeepsOneFrameAt25", [](Project& p) { p.canvasFrameRate = 25; }, false, true, 5000, true,
            {2960, 2960, 40, 1960, 2000}},
        {"audioShrinksToOneMillisecond", [](Project&) {}, true, false, 0, true, {1001, 1000, 1, 0, 1}},
        {"neighbourAtTheEndStopsTheEdge", [](Project& p) { p.clips.append(neighbour("n", 3000, 500)); }, false, false,
            9000, true, {3000, 1000, 2000, 0, 2000}},
        {"laterNeighbourBoundsTheEdge", [](Project& p) { p.clips.append(neighbour("n", 4000, 500)); }, false, false,
            9000, true, {4000, 1000, 3000, 0, 3000}},
        {"overlappingNeighbourIsNoBound", [](Project& p) { p.clips.append(neighbour("n", 2500, 5000)); }, false, false,
            9000, true, {6000, 1000, 5000, 0, 5000}},
        {"neighbourOnAnotherLaneIsNoBound",
            [](Project& p) {
                p.clips.append(neighbour("n", 4000, 500));
                // The neighbour starts at 4000 just as in the row that stops the edge there; only
                // its lane differs.
                p.clips.last().lane = 1;
                p.videoLaneCount = 2;
            },
            false, false, 9000, true, {6000, 1000, 5000, 0, 5000}},
        {"leftNeighbourBoundsTheEdge",
            [](Project& p) {
                source(p, 3000, 2000, 4000);
                // This neighbour ends at 2500, so the left edge moves back 500 ms from 3000 and
                // the in point falls from 2000 to 1500.
                p.clips.append(neighbour("n", 0, 2500));
            },
            false, true, 0, true, {2500, 2500, 2500, 1500, 4000}},
        {"boundsThatCrossRefuse",
            [](Project& p) {
                source(p, 1000, 0, 20);
                // "c" is 20 ms long and ends at 1020, where the neighbour begins. The shortest
                // allowed clip would end at 1034, beyond that neighbour, so no edge fits.
                p.clips.append(neighbour("n", 1020, 500));
            },
            false, false, 2000, false, {}},
        {"lockedLaneRefuses", [](Project& p) { p.track(false, 0).locked = true; }, false, false, 2500, false, {}},
        {"missingAssetRefuses", [](Project& p) { p.clips[0].assetId = QStringLiteral("gone"); }, false, false, 2500,
            false, {}},
        {"unknownClipRefuses", [](Project& p) { p.clips[0].id = QStringLiteral("other"); }, false, false, 2500, false,
            {}},
    };
    for (const PlanRow& row : rows) {
        SCOPED_TRACE(row.name);
        Project project = trimProject();
        row.setup(project);
        const QString id = row.audio ? QStringLiteral("m") : QStringLiteral("c");
        const TrimPlan plan = planClipTrim(project, id, row.audio, row.left, row.edge);
        ASSERT_EQ(plan.valid, row.valid);
        if (!row.valid) {
            // A refused plan equals a default one, and its map holds nothing but the valid flag,
            // so a caller must read that flag first.
            EXPECT_EQ(plan, TrimPlan());
            EXPECT_EQ(plan.toMap(), (QVariantMap{{"valid", false}}));
            continue;
        }
        EXPECT_EQ(plan.id, id);
        EXPECT_EQ(plan.audio, row.audio);
        EXPECT_EQ(plan.left, row.left);
        EXPECT_EQ(plan.lane, 0);
        EXPECT_EQ((QList<qint64>{plan.edge, plan.start, plan.length, plan.inMs, plan.outMs}), row.expected);
    }
}

TEST(EdgeTrim, TheHandlesReadThePlanUnderTheirOwnNames)
{
    // The values differ from one another so that a swapped pair would show. In the map, inMs and
    // outMs appear as inPoint and outPoint.
    const TrimPlan plan{true, QStringLiteral("c"), true, false, 2500, 3, 1000, 1500, 200, 1700};
    EXPECT_EQ(plan.toMap(),
        (QVariantMap{{"valid", true}, {"id", "c"}, {"audio", true}, {"left", false}, {"edge", 2500LL}, {"lane", 3},
            {"start", 1000LL}, {"length", 1500LL}, {"inPoint", 200LL}, {"outPoint", 1700LL}}));
}

TEST(EdgeTrim, ApplyMovesEnvelopesAndShortensTheFadeOutFirst)
{
    Project project = trimProject();
    source(project, 1000, 0, 2000);
    project.clips[0].audioFades = {{300, 200, 50, 50}};
    project.clips[0].fadeInMs = 600;
    project.clips[0].fadeOutMs = 900;
    // Moving the left edge from 1000 to 2000 halves the clip to 1000 ms. The envelope offset drops
    // by the same 1000, from 300 to -700. The fades of 600 and 900 no longer fit: the fade-in
    // stays whole and the fade-out is cut to 399, so together they end 1 ms short of the length.
    const TrimPlan plan = planClipTrim(project, QStringLiteral("c"), false, true, 2000);
    ASSERT_EQ(applyClipTrim(project, plan), 0);
    const Clip& clip = project.clips[0];
    EXPECT_EQ(clip.startMs, 2000);
    EXPECT_EQ(clip.inMs, 1000);
    // The envelope stays where it was in the content.
    EXPECT_EQ(clip.audioFades.first().offset, -700);
    EXPECT_EQ(clip.fadeInMs, 600);
    EXPECT_EQ(clip.fadeOutMs, 399);

    EXPECT_EQ(trimFrameTime(plan), 2000);
    const TrimPlan right = planClipTrim(project, QStringLiteral("c"), false, false, 2500);
    // A clip's end is exclusive, so for a right edge at 2500 the last visible moment is 2499. A
    // left edge is itself visible.
    EXPECT_EQ(trimFrameTime(right), 2499);
    // A refused plan changes nothing.
    EXPECT_EQ(applyClipTrim(project, TrimPlan()), -1);
}

struct TrimFixture : OpenedEditor {
    // With wait set to false the project is still opening when the constructor returns, and the
    // test must call waitUntilOpen() itself.
    explicit TrimFixture(bool wait = true)
        : OpenedEditor(trimProject(), wait)
    {
    }
    Project project() const { return current(); }
};

TEST(EdgeTrimCommands, CommitSelectsTheClipAndReplansTheSame)
{
    TrimFixture editor;
    const QVariantMap plan = editor->previewClipTrim(QStringLiteral("m"), true, false, 9000);
    ASSERT_TRUE(plan.value("valid").toBool());
    ASSERT_TRUE(editor->trimClip(QStringLiteral("m"), true, false, 9000));
    EXPECT_EQ(editor.project().music[0].outMs, plan.value("outPoint").toLongLong());
    EXPECT_EQ(editor->selectedAudioIndexList(), QList<int>{0});
    EXPECT_EQ(editor->statusText(), QStringLiteral("已调整片段边界"));
    EXPECT_EQ(editor.undoDepth(), 1);

    // The same edge again changes nothing in an explicit project.
    EXPECT_FALSE(editor->trimClip(QStringLiteral("m"), true, false, 9000));
    EXPECT_EQ(editor.undoDepth(), 1);
}

TEST(EdgeTrimCommands, NoChangeTrimLaysOutAnImplicitProject)
{
    OpenedEditor editor(projectWithClips(2));
    ASSERT_FALSE(editor.current().positioned);
    // "clip-1" already ends at 8000, yet the trim succeeds: it writes out the start times that so
    // far followed from the order, here 4000 for the second clip. In a positioned project the same
    // request returns false.
    ASSERT_TRUE(editor->trimClip(QStringLiteral("clip-1"), false, false, 8000));
    EXPECT_TRUE(editor.current().positioned);
    EXPECT_EQ(editor.current().clips[1].startMs, 4000);
    EXPECT_EQ(editor->selectedClipIndexList(), QList<int>{1});
}

TEST(EdgeTrimCommands, RefusalsWhileHeld)
{
    const struct {
        const char* name;
        bool opened;
        std::function<void(TrimFixture&)> hold;
    } rows[] = {
        {"busy while the project opens", false, [](TrimFixture& e) { ASSERT_TRUE(e->isBusy()); }},
        {"notEditing", true, [](TrimFixture& e) { ASSERT_TRUE(e->returnToProjects()); }},
        {"busyClip", true,
            [](TrimFixture& e) { ASSERT_TRUE(e->beginClipOperation(QStringLiteral("c"), false, "test", "test")); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TrimFixture editor(row.opened);
        row.hold(editor);
        EXPECT_FALSE(editor->previewClipTrim(QStringLiteral("c"), false, false, 2500).value("valid").toBool());
        EXPECT_FALSE(editor->trimClip(QStringLiteral("c"), false, false, 2500));
        // The first row is refused while the project is opening. Its contents can be checked only
        // once that has finished.
        if (!row.opened)
            editor.waitUntilOpen();
        // The row that returned to the project list has no open project to compare.
        if (editor->isEditing()) {
            EXPECT_EQ(editor.project().clips[0].outMs, 2000);
            EXPECT_FALSE(editor->canUndo());
        }
    }
}

TEST(EdgeTrimCommands, TrimFrameFollowsTheEdgeUntilItEnds)
{
    TrimFixture editor;
    const QVariantMap plan = editor->previewClipTrim(QStringLiteral("c"), false, false, 2500);
    editor->previewClipTrimFrame(plan);
    // The monitor draws the clip as the trim would leave it.
    EXPECT_EQ(editor->visualProject().clips[0].outMs, plan.value("outPoint").toLongLong());
    EXPECT_NE(editor->visualProject().clips[0].outMs, 2000);
    EXPECT_EQ(editor->previewPosition(), 2499);

    // An audio edge past every main clip blanks the monitor.
    SignalRecorder recorder(editor.editor.get());
    // The audio edge is limited to 6000, so the frame shown is 5999. The main clip ends well
    // before that, which leaves no picture to draw.
    const QVariantMap audioPlan = editor->previewClipTrim(QStringLiteral("m"), true, false, 9000);
    editor->previewClipTrimFrame(audioPlan);
    EXPECT_EQ(editor->previewPosition(), 5999);
    EXPECT_FALSE(editor->isPreviewReady());
    EXPECT_GE(recorder.count("previewChanged"), 1);

    editor->endClipTrimFrame();
    EXPECT_EQ(editor->visualProject().clips[0].outMs, 2000);
    EXPECT_EQ(editor->previewPosition(), editor->playhead());

    // A refused plan shows nothing.
    QVariantMap refused = plan;
    // The rest of the map still describes a usable edge, so the valid flag alone has to keep the
    // preview from changing.
    refused.insert("valid", false);
    editor->previewClipTrimFrame(refused);
    EXPECT_EQ(editor->visualProject().clips[0].outMs, 2000);
    EXPECT_EQ(editor->previewPosition(), editor->playhead());
}

} // namespace
} // namespace tesk
