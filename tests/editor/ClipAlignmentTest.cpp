/*
 * Checks how main clips and text clips are lined up on a 1920 x 1080 canvas, first with the free
 * functions on plain Project values, then through an opened editor. A main clip's position is the
 * offset of its box's centre from the canvas centre, so the expected numbers are half the canvas
 * minus half the box. The keyframe and spreading tests work on copies of one prepared project, so
 * one call cannot colour the next. The editor tests select items, pass a verb by name and count
 * undo steps to see what was recorded.
 */
#include "editor/Canvas/ClipAlignment.h"
#include "TimelineBuilder.h"

#include "editor/Canvas/ClipKeyframeEdit.h"
#include "model/settings/GraphicStyle.h"
#include "render/GraphicRenderer.h"

#include <QJsonArray>
#include <gtest/gtest.h>
#include <vector>

namespace tesk {
namespace {

// Clips "a", "b", "c" … on lanes 0, 1, 2 …, each 0 to 4 s of the 1920 x 1080 asset.
Project clips(int count)
{
    Timeline timeline;
    for (int i = 0; i < count; ++i)
        timeline.clip(QString(QChar('a' + i)), i, 0, 4000);
    return timeline.project;
}

TEST(ClipAlignment, BoxesFollowTheContainFitScaleAndRotation)
{
    struct Row {
        const char* name;
        QSize asset;
        double scale;
        double rotation;
        AlignVerb verb;
        double x;
        double y;
    };
    // The turned rows swap the box's sides: half of 1920 x 1080 is 960 x 540, which stands 540
    // wide and 960 high after 90 degrees. Left is then -960 + 270 = -690 and top is -540 + 480 =
    // -60. A 1280 x 720 asset is first enlarged 1.5 times to fill the canvas, so it has no room to
    // move.
    const std::vector<Row> rows = {
        {"a 1280 x 720 clip fills the canvas: left", {1280, 720}, 1, 0, AlignVerb::Left, 0, 0},
        {"a 1280 x 720 clip fills the canvas: centre", {1280, 720}, 1, 0, AlignVerb::CenterX, 0, 0},
        {"a 1280 x 720 clip fills the canvas: right", {1280, 720}, 1, 0, AlignVerb::Right, 0, 0},
        {"half size turned 90 degrees: left", {1920, 1080}, 0.5, 90, AlignVerb::Left, -690, 0},
        {"half size turned 90 degrees: top", {1920, 1080}, 0.5, 90, AlignVerb::Top, 0, -60},
        {"half size turned 90 degrees: right", {1920, 1080}, 0.5, 90, AlignVerb::Right, 690, 0},
        {"half size turned 90 degrees: bottom", {1920, 1080}, 0.5, 90, AlignVerb::Bottom, 0, 60},
        {"half size, vertical centre", {1920, 1080}, 0.5, 0, AlignVerb::CenterY, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Project project = clips(1);
        project.assets[0].width = row.asset.width();
        project.assets[0].height = row.asset.height();
        ClipTransform& transform = project.clips[0].transform;
        transform.scaleX = transform.scaleY = row.scale;
        transform.rotation = row.rotation;
        ASSERT_TRUE(alignClips(project, {0}, row.verb, 1000));
        EXPECT_NEAR(project.clips[0].transform.x, row.x, 1e-6);
        EXPECT_NEAR(project.clips[0].transform.y, row.y, 1e-6);
    }
}

TEST(ClipAlignment, KeyframedPositionsGetAKeyAtThePlayheadInsideTheClip)
{
    Project project = clips(1);
    QJsonObject stored{{QStringLiteral("x"), test::keyframeTrack({{0, -100}, {2000, 100}})},
        {QStringLiteral("y"), test::keyframeTrack({{1000, 50}})}};
    // At 1000 ms the x track is halfway between -100 and 100, so the clip shows x = 0, and its y
    // key holds 50. Centring must therefore write a key on both tracks at 1000, not just on the
    // axis the verb names.
    storeKeyframes(project.clips[0].transform.visual, stored);
    Project inside = project;
    ASSERT_TRUE(alignClips(inside, {0}, AlignVerb::CenterY, 1000));
    const ClipTransform& moved = inside.clips[0].transform;
    EXPECT_DOUBLE_EQ(moved.x, 0) << "the position the clip shows at the playhead";
    EXPECT_DOUBLE_EQ(moved.y, 0);
    const QJsonObject after = keyframesOf(moved.visual);
    EXPECT_EQ(after.value("x").toArray(), test::keyframeTrack({{0, -100}, {1000, 0}, {2000, 100}}));
    EXPECT_EQ(after.value("y").toArray(), test::keyframeTrack({{1000, 0}})) << "the key at the playhead is replaced";

    Project unkeyedY = clips(1);
    storeKeyframes(
        unkeyedY.clips[0].transform.visual, QJsonObject{{QStringLiteral("x"), test::keyframeTrack({{0, 10}})}});
    // An axis without keys stays without them. The x track still gains a key at 500 with the value
    // 10 it already shows there, although the verb is vertical.
    ASSERT_TRUE(alignClips(unkeyedY, {0}, AlignVerb::Top, 500));
    EXPECT_FALSE(keyframesOf(unkeyedY.clips[0].transform.visual).contains("y"));
    EXPECT_EQ(keyframesOf(unkeyedY.clips[0].transform.visual).value("x").toArray(),
        test::keyframeTrack({{0, 10}, {500, 10}}));

    Project after4s = project;
    // The clip ends at 4000, so a playhead at 6000 has no place for a key. The plain x becomes
    // 100, the value the last key at 2000 holds until the end.
    ASSERT_TRUE(alignClips(after4s, {0}, AlignVerb::CenterY, 6000));
    EXPECT_EQ(keyframesOf(after4s.clips[0].transform.visual), stored) << "no key when the playhead is past the clip";
    EXPECT_DOUBLE_EQ(after4s.clips[0].transform.x, 100) << "measured at the clip's out point";
}

TEST(ClipAlignment, ThreeOrMoreClipsAreSpreadWithEqualGaps)
{
    Project project = clips(3);
    const double xs[] = {100, -500, 0};
    const double widths[] = {400, 200, 200};
    for (int i = 0; i < 3; ++i) {
        project.clips[i].transform.x = xs[i];
        project.clips[i].transform.uniform = false;
        // A box as wide as the canvas has scale 1, so dividing by 1920 gives boxes exactly 400,
        // 200 and 200 wide.
        project.clips[i].transform.scaleX = widths[i] / 1920.0;
    }
    Project spread = project;
    // The boxes span -600 to 300, which is 900 for 800 of width, so the two gaps are 50 each. Clip
    // 1 ends at -400, clip 2 takes -350 to -150 with its centre at -250, and clip 0 starts at -100
    // as before. Clips 0 and 2 both start at -100 beforehand, so the left edge alone would not
    // tell which one belongs in the middle.
    ASSERT_TRUE(alignClips(spread, {0, 1, 2}, AlignVerb::DistributeX, 1000));
    EXPECT_DOUBLE_EQ(spread.clips[1].transform.x, -500);
    EXPECT_DOUBLE_EQ(spread.clips[2].transform.x, -250);
    EXPECT_DOUBLE_EQ(spread.clips[0].transform.x, 100);

    Project two = project;
    EXPECT_FALSE(alignClips(two, {0, 1}, AlignVerb::DistributeX, 1000));
    EXPECT_FALSE(alignClips(two, {0, 1}, AlignVerb::DistributeY, 1000));
    Project missing = project;
    // One index past the list refuses the whole call, even though clip 0 could be aligned.
    EXPECT_FALSE(alignClips(missing, {0, 9}, AlignVerb::Left, 1000));
    Project unsized = project;
    // Without a width there is no aspect ratio to fit into the canvas, so no box can be measured.
    unsized.assets[0].width = 0;
    EXPECT_FALSE(alignClips(unsized, {0}, AlignVerb::Left, 1000));
}

TEST(ClipAlignment, VerbsAreNamedExactly)
{
    EXPECT_EQ(alignVerb("centerX"), AlignVerb::CenterX);
    EXPECT_EQ(alignVerb("distributeY"), AlignVerb::DistributeY);
    // The lookup yields no value for a name that differs in case or is empty, so callers must test
    // the result before using it.
    EXPECT_FALSE(alignVerb("CenterX"));
    EXPECT_FALSE(alignVerb(""));
}

// A graphic of 320 x 240 and a title, both on the canvas.
Project graphicAndTitle()
{
    // Texts keep the order they were added in: "title" is texts[0] on text lane 0 and "shape" is
    // texts[1] on lane 1.
    Project project = Timeline().clip("v", 0, 0, 4000).text("title", 0, 0, 4000).text("shape", 1, 0, 4000).project;
    TextClip& shape = project.texts[1];
    shape.subtitle = QJsonObject{{QStringLiteral("graphic"), QJsonObject{{QStringLiteral("kind"), "rectangle"}}}};
    shape.transform.visual = graphicStyleDefaults();
    return project;
}

TEST(ClipAlignment, TextClipsAlignTheirRastersOnTheirOwnReferenceLines)
{
    const Project project = graphicAndTitle();
    const TextClip& title = project.texts[0];
    const TextClip& shape = project.texts[1];
    const QSize raster = graphicRasterSize(shape);
    const auto top = textAlignment(project, shape, AlignVerb::Top, 1000);
    ASSERT_TRUE(top);
    EXPECT_EQ(top->key, "y");
    // Half the raster's height below the top edge: a raster 240 high would give 120 - 540 = -420.
    EXPECT_DOUBLE_EQ(top->value, raster.height() * 0.5 - 540);
    const auto titleTop = textAlignment(project, title, AlignVerb::Top, 1000);
    ASSERT_TRUE(titleTop);
    // The anchor is at 0.88 * 1080 = 950.4, so the offset is half the raster's height minus 950.4.
    // It falls below -864 as long as the raster is less than 172.8 high.
    EXPECT_LT(titleTop->value, -0.8 * 1080) << "the title's anchor sits 88 % down the canvas";
    const auto right = textAlignment(project, shape, AlignVerb::Right, 1000);
    ASSERT_TRUE(right);
    EXPECT_EQ(right->key, "x");
    EXPECT_DOUBLE_EQ(right->value, (1920 - raster.width()) * 0.5);
    const auto middle = textAlignment(project, title, AlignVerb::CenterY, 1000);
    ASSERT_TRUE(middle);
    EXPECT_DOUBLE_EQ(middle->value, 540 - 0.88 * 1080);
    // Spreading needs several boxes, and this function sees one text clip, so it returns no value.
    EXPECT_FALSE(textAlignment(project, shape, AlignVerb::DistributeX, 1000));
}

TEST(ClipAlignmentController, ClipsMoveAsOneStepAndTextClipsOneStepEach)
{
    OpenedEditor editor(graphicAndTitle());
    editor->seekTimeline(1000);
    editor->selectIndices({}, {}, {QStringLiteral("title"), QStringLiteral("shape")});
    ASSERT_TRUE(editor->alignSelectedClips("top"));
    EXPECT_EQ(editor.undoDepth(), 2) << "one step per text clip";
    const Project moved = editor.current();
    EXPECT_DOUBLE_EQ(moved.texts[1].transform.y, graphicRasterSize(moved.texts[1]).height() * 0.5 - 540);
    EXPECT_LT(moved.texts[0].transform.y, -0.8 * 1080);
    EXPECT_FALSE(editor->alignSelectedClips("distributeY"));
    EXPECT_FALSE(editor->alignSelectedClips("upward"));

    editor->selectIndices({0}, {}, {QStringLiteral("title")});
    EXPECT_FALSE(editor->alignSelectedClips("left")) << "clips and text clips together align nothing";

    editor->selectIndices({0}, {}, {});
    // The full-size clip already sits at x = 0. An alignment that changes nothing returns false
    // and leaves the undo history alone.
    EXPECT_FALSE(editor->alignSelectedClips("centerX")) << "already there: nothing to record";
    EXPECT_EQ(editor.undoDepth(), 2);
    ASSERT_TRUE(editor->setClipTransform({{QStringLiteral("scaleX"), 0.5}, {QStringLiteral("scaleY"), 0.5}}));
    ASSERT_TRUE(editor->alignSelectedClips("left"));
    // At half size the box is 960 wide, so its centre goes to -960 + 480 = -480. The scaling was
    // the third undo step and this is the fourth.
    EXPECT_DOUBLE_EQ(editor.current().clips[0].transform.x, -480);
    EXPECT_EQ(editor.undoDepth(), 4);
}

TEST(ClipAlignmentController, LockedLanesRefuse)
{
    Project project = graphicAndTitle();
    project.textTracks[1].locked = true;
    project.track(false, 0).locked = true;
    OpenedEditor editor(project);
    editor->selectIndices({}, {}, {QStringLiteral("title"), QStringLiteral("shape")});
    // Text clips are handled one after another, so false does not mean that the project is
    // unchanged: the title has moved by the time the locked lane stops the run.
    EXPECT_FALSE(editor->alignSelectedClips("bottom"));
    EXPECT_EQ(editor.undoDepth(), 1) << "the title before the locked graphic stays moved";
    editor->selectIndices({0}, {}, {});
    EXPECT_FALSE(editor->alignSelectedClips("left"));
}

} // namespace
} // namespace tesk
