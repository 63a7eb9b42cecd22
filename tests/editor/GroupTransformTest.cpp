/*
 * Checks how several selected layers are measured, moved, scaled and turned as one, first through
 * free functions and then through the editor. Each test starts from the same small project; a
 * selection is captured as entries, and new transforms are then written into that project or a
 * copy of it. A call works from the captured entries, so the amounts passed are totals since the
 * capture and do not add up between calls. The last test drives the same work as a begin,
 * transform and end sequence, in which a transform after the end is refused.
 */
#include "editor/Selection/GroupTransform.h"

#include "EditorTestSupport.h"

#include <QFont>
#include <QFontMetricsF>
#include <QJsonArray>
#include <QJsonObject>
#include <cmath>
#include <gtest/gtest.h>

namespace tesk {
namespace {

// Three 4 s clips end to end (the third audio only) and a text clip "t" over the first 2 s.
Project layers()
{
    Project project = projectWithClips(3);
    project.assets[2].audioOnly = true;
    // Scaled to fit a 1920 x 1080 canvas, this source shrinks by 1080 / 1920, which makes it 607.5
    // px wide.
    project.assets[1].width = 1080;
    project.assets[1].height = 1920;
    project.clips[1].transform.x = 300;
    TextClip text;
    text.id = QStringLiteral("t");
    text.text = QStringLiteral("Hello\nWorld");
    text.durationMs = 2000;
    text.enabled = true;
    text.fontSize = 48;
    project.texts = {text};
    project.textTracks = {TrackState{}};
    return project;
}

TEST(GroupTransform, BoundsUniteTheSelectedVisualLayers)
{
    const Project project = layers();
    // The audio-only clip is left out.
    QVariantMap bounds = selectionBoundsOf(project, {{0, 2}, {}, {}}, 1000);
    EXPECT_EQ(bounds.value(QStringLiteral("count")).toInt(), 1);
    bounds = selectionBoundsOf(project, {{0, 1}, {}, {}}, 1000);
    EXPECT_EQ(bounds.value(QStringLiteral("count")).toInt(), 2);
    // At 1000 ms only the first clip is on screen, as the second runs from 4 s to 8 s. Both count
    // as selected; visibleCount alone depends on the time.
    EXPECT_EQ(bounds.value(QStringLiteral("visibleCount")).toInt(), 1);
    // The portrait clip fits 607.5 x 1080 and sits 300 px right of the centre.
    EXPECT_DOUBLE_EQ(bounds.value(QStringLiteral("x")).toDouble(), 0);
    // The second clip is centred at 960 + 300 = 1260 and reaches from 956.25 to 1563.75, inside
    // the full-canvas first clip, so the union stays 1920 x 1080.
    EXPECT_DOUBLE_EQ(bounds.value(QStringLiteral("width")).toDouble(), 1920);
    EXPECT_DOUBLE_EQ(bounds.value(QStringLiteral("height")).toDouble(), 1080);

    // Text: laid out in two lines at 48 px bold, 90 % of the canvas wide.
    const QSizeF size = textLayerSize(project, project.texts[0]);
    EXPECT_EQ(size.width(), 1728);
    QFont font;
    font.setPixelSize(48);
    font.setWeight(QFont::Bold);
    const double line = QFontMetricsF(font).height();
    EXPECT_NEAR(size.height(), std::trunc(2 * line) + 16, 2.0);
    // Guards the line break: text laid out as a single line would be only line + 16 high.
    EXPECT_GT(size.height(), line + 16);
    const QRectF box = layerBounds(size, project.texts[0].transform, layerReference(project, true, false));
    EXPECT_DOUBLE_EQ(box.center().y(), 0.88 * 1080);
}

TEST(GroupTransform, ScaleAndTurnAboutTheBoxCentreKeepTheLayout)
{
    Project project = layers();
    project.clips[0].transform.x = -200;
    project.clips[1].transform.rotation = 170;
    const SelectionLists lists{{0, 1}, {}, {QStringLiteral("t")}};
    const QList<SelectionTransformEntry> entries = selectionTransformEntries(project, lists, 1000);
    ASSERT_EQ(entries.size(), 3);
    // The canvas centre, so a clip's x and y are also its offset from the pivot.
    const QPointF pivot(960, 540);

    // A plain move moves every layer by exactly that much.
    Project moved = project;
    ASSERT_TRUE(transformedSelection(moved, entries, pivot, 1, 0, 15, -5));
    EXPECT_DOUBLE_EQ(moved.clips[0].transform.x, -185);
    EXPECT_DOUBLE_EQ(moved.clips[1].transform.y, -5);
    EXPECT_DOUBLE_EQ(moved.texts[0].transform.x, 15);

    // Double size: distances from the centre double, and so do the scales.
    Project doubled = project;
    ASSERT_TRUE(transformedSelection(doubled, entries, pivot, 2, 0, 0, 0));
    EXPECT_DOUBLE_EQ(doubled.clips[0].transform.x, -400);
    EXPECT_DOUBLE_EQ(doubled.clips[1].transform.x, 600);
    // The text rests at y 950.4, which is 410.4 below the pivot. Doubled, its centre is 540 +
    // 820.8 = 1360.8, and the stored y is the distance from the resting place, again 410.4.
    EXPECT_NEAR(doubled.texts[0].transform.y, (0.88 * 1080 - 540) * 2 + 540 - 0.88 * 1080, 1e-9);
    EXPECT_DOUBLE_EQ(doubled.clips[0].transform.scaleX, 2);
    EXPECT_DOUBLE_EQ(doubled.texts[0].transform.scaleY, 2);

    // A quarter turn: layer 0 goes from left of the centre to above it; 170 + 30 wraps.
    Project turned = project;
    ASSERT_TRUE(transformedSelection(turned, entries, pivot, 1, 90, 0, 0));
    EXPECT_NEAR(turned.clips[0].transform.x, 0, 1e-9);
    EXPECT_NEAR(turned.clips[0].transform.y, -200, 1e-9);
    // The same entries go onto a copy that is already turned. The angle is 170 + 30 = 200, stored
    // as 200 - 360 = -160; the earlier 90 plays no part.
    ASSERT_TRUE(transformedSelection(turned, entries, pivot, 1, 30, 0, 0));
    EXPECT_DOUBLE_EQ(turned.clips[1].transform.rotation, -160);

    for (const double s : {0.0, -1.0, qInf(), qQNaN()})
        EXPECT_FALSE(transformedSelection(turned, entries, pivot, s, 0, 0, 0)) << s;
    EXPECT_FALSE(transformedSelection(turned, entries, pivot, 1, qQNaN(), 0, 0));

    // A layer deleted during the gesture refuses.
    Project gone = project;
    gone.texts.clear();
    // The entries still name "t", so the call returns false although both clips exist.
    EXPECT_FALSE(transformedSelection(gone, entries, pivot, 1, 0, 1, 1));
}

TEST(GroupTransform, ActiveClipsGetKeysTextsNever)
{
    Project project = layers();
    project.clips[0].transform.visual.insert(QStringLiteral("keys"),
        QJsonObject{{QStringLiteral("x"), test::keyframeTrack({{0, 0}, {1000, 0}, {3000, 0}})}});
    project.texts[0].transform.visual.insert(
        QStringLiteral("keys"), QJsonObject{{QStringLiteral("x"), test::keyframeTrack({{0, 0}})}});
    const QList<SelectionTransformEntry> entries
        = selectionTransformEntries(project, {{0, 1}, {}, {QStringLiteral("t")}}, 1000);
    // The first clip has an x key at the playhead, so the 40 goes into that key and its neighbours
    // stay 0. It has no y track, so the 10 goes into the plain y value and no track is made.
    ASSERT_TRUE(transformedSelection(project, entries, QPointF(960, 540), 1, 0, 40, 10));
    const QJsonObject keys = project.clips[0].transform.visual.value(QLatin1String("keys")).toObject();
    EXPECT_EQ(keys.value(QLatin1String("x")).toArray(), test::keyframeTrack({{0, 0}, {1000, 40}, {3000, 0}}));
    EXPECT_FALSE(keys.contains(QLatin1String("y")));
    EXPECT_DOUBLE_EQ(project.clips[0].transform.y, 10);
    EXPECT_EQ(project.texts[0].transform.visual.value(QLatin1String("keys")).toObject().value(QLatin1String("x")),
        test::keyframeTrack({{0, 0}}));
}

TEST(GroupTransform, AGestureRecordsOneUndoPoint)
{
    Project project = layers();
    project.assets[2].audioOnly = false;
    ASSERT_TRUE(project.valid());
    OpenedEditor editor(project);
    editor->selectIndices({0}, {}, {});
    // A single layer is not enough to begin a group gesture.
    EXPECT_FALSE(editor->beginSelectionTransform());
    editor->selectIndices({0, 1}, {}, {QStringLiteral("t")});
    EXPECT_EQ(editor->selectionBounds().value(QStringLiteral("count")).toInt(), 3);
    ASSERT_TRUE(editor->beginSelectionTransform());
    SignalRecorder recorder(editor.editor.get());
    EXPECT_TRUE(editor->transformSelection(1, 0, 10, 0));
    EXPECT_TRUE(editor->transformSelection(1, 0, 20, 0));
    EXPECT_TRUE(editor->transformSelection(1, 0, 20, 0));
    // Three calls give two signals, because the repeated 20 changes nothing. The second call also
    // lands on 20 and not 30, since amounts count from the start of the gesture.
    EXPECT_EQ(recorder.count("visualPropertiesChanged"), 2);
    EXPECT_EQ(recorder.count("changed"), 0);
    editor->endSelectionTransform();
    // The general signal waits for the end of the gesture, so its listeners run once and not on
    // each step.
    EXPECT_EQ(recorder.count("changed"), 1);
    EXPECT_FALSE(editor->transformSelection(1, 0, 30, 0));
    EXPECT_DOUBLE_EQ(editor.current().texts[0].transform.x, 20);
    // The whole gesture goes back in one step.
    editor->undo();
    EXPECT_DOUBLE_EQ(editor.current().texts[0].transform.x, 0);
    EXPECT_FALSE(editor->canUndo());
}

} // namespace
} // namespace tesk
