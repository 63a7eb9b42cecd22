/*
 * Tests how shapes, stickers and hand-drawn polygons become text clips, both through an opened
 * editor and through the plain functions behind it. A finished shape is selected, so the tests
 * read it back with selectedText() and check its lane, style and place. A custom polygon takes two
 * stages: points gather in a draft outside the undo history, and closing the draft adds the clip
 * as one step.
 */
#include "editor/Canvas/GraphicShapes.h"
#include "TimelineBuilder.h"

#include "model/settings/GraphicStyle.h"

#include <QImage>
#include <QJsonArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace tesk {
namespace {

// The one selected text clip as the project holds it now.
TextClip selectedText(const OpenedEditor& editor)
{
    // The clip is returned as a copy, so call this again after an edit. With nothing selected,
    // value(0) gives an empty id instead of reading past the list, and the test fails with a
    // message.
    const QStringList ids = editor.editor->selectedTextIdList();
    EXPECT_EQ(ids.size(), 1);
    for (const TextClip& clip : editor.current().texts) {
        if (clip.id == ids.value(0))
            return clip;
    }
    ADD_FAILURE() << "no selected text clip";
    return {};
}

QSizeF shapeSize(const TextClip& clip)
{
    const QJsonObject& visual = clip.transform.visual;
    return {visual.value("textShapeWidth").toDouble(), visual.value("textShapeHeight").toDouble()};
}

TEST(GraphicShapes, ANewShapeTakesTheFirstLaneHoldingOnlyGraphicsClearOfIt)
{
    OpenedEditor editor(Timeline().clip("v", 0, 0, 20000).project);
    editor->seekTimeline(5000);
    ASSERT_TRUE(editor->addGraphicClip("rectangle"));
    const TextClip first = selectedText(editor);
    EXPECT_EQ(first.lane, 0);
    EXPECT_EQ(first.startMs, 5000);
    EXPECT_EQ(first.durationMs, 3000);
    EXPECT_EQ(first.text, QStringLiteral("矩形"));
    EXPECT_TRUE(first.enabled);
    EXPECT_EQ(first.subtitle.value("graphic").toObject(), (QJsonObject{{"kind", "rectangle"}}));
    EXPECT_EQ(shapeSize(first), QSizeF(320, 240));
    EXPECT_EQ(editor.current().textTracks.size(), 1);

    // The first shape covers 5000 to 8000 ms. A second one at 5000 overlaps it and goes to lane 1,
    // while one at 8000 only touches its end and fits lane 0 again.
    ASSERT_TRUE(editor->addGraphicClip("triangle", QUrl(), 5000));
    EXPECT_EQ(selectedText(editor).lane, 1) << "lane 0 is taken at that time";
    ASSERT_TRUE(editor->addGraphicClip("trapezoid", QUrl(), 8000));
    EXPECT_EQ(selectedText(editor).lane, 0) << "the first shape ends exactly at 8 s";
    EXPECT_EQ(editor.undoDepth(), 3);
    // An unknown kind and a sticker without a picture are both refused.
    EXPECT_FALSE(editor->addGraphicClip("hexagon"));
    EXPECT_FALSE(editor->addGraphicClip("sticker"));
}

TEST(GraphicShapes, LanesWithTextsOrLocksAreSkipped)
{
    // The text on lane 0 lies at 50 s, far from the times asked for below. Its lane is skipped
    // even so, since a lane holding a plain text takes no graphics.
    Project project = Timeline().text("subtitle", 0, 50000, 2000).text("other", 1, 0, 1000).project;
    project.texts[1].subtitle
        = QJsonObject{{QStringLiteral("graphic"), QJsonObject{{QStringLiteral("kind"), "circle"}}}};
    project.texts[1].transform.visual = graphicStyleDefaults();
    Project locked = project;
    EXPECT_EQ(laneForGraphic(project, 0), 2) << "lane 0 holds a text, lane 1 a graphic at that time";
    EXPECT_EQ(laneForGraphic(project, 1000), 1);
    locked.textTracks[1].locked = true;
    EXPECT_EQ(laneForGraphic(locked, 1000), 2);
    // Lane 2 was returned, so the track list must have an entry for that index.
    EXPECT_EQ(locked.textTracks.size(), 3);
    Project full;
    full.textTracks = QList<TrackState>(256);
    full.texts.append(project.texts[0]);
    // With 256 tracks that each hold a text there is no lane to use and none may be added, so the
    // answer is -1, which callers must not use as an index.
    for (int lane = 0; lane < 256; ++lane) {
        TextClip text = project.texts[0];
        text.lane = lane;
        full.texts.append(text);
    }
    EXPECT_EQ(laneForGraphic(full, 0), -1);
}

TEST(GraphicShapes, KindsAndStickersHaveTheirSizes)
{
    struct Row {
        const char* kind;
        QSize sticker;
        QSizeF size;
        bool fill;
        bool stroke;
    };
    // A sticker keeps the proportions of its picture: 1000 by 500 becomes 480 by 240, and a
    // smaller 100 by 100 is enlarged to 480 by 480. Without a known picture size it gets 320 by
    // 240.
    const std::vector<Row> rows = {
        {"rectangle", {}, {320, 240}, true, false},
        {"circle", {}, {320, 320}, true, false},
        {"diamond", {}, {320, 320}, true, false},
        {"line", {}, {320, 8}, true, true},
        {"arrow", {}, {320, 120}, true, false},
        {"sticker", {1000, 500}, {480, 240}, false, false},
        {"sticker", {100, 100}, {480, 480}, false, false},
        {"sticker", {}, {320, 240}, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        const QJsonObject style = newGraphicStyle(row.kind, row.sticker);
        EXPECT_EQ(style.value("textShapeWidth").toDouble(), row.size.width());
        EXPECT_EQ(style.value("textShapeHeight").toDouble(), row.size.height());
        EXPECT_EQ(style.value("textShapeFillEnabled").toBool(), row.fill);
        EXPECT_EQ(style.value("textShapeStrokeEnabled").toBool(), row.stroke);
    }
    EXPECT_EQ(newGraphicStyle("line", {}).value("textShapeStrokeColor").toInt(), 16777215);
    // The arrow has a stroke colour although its stroke is off.
    EXPECT_EQ(newGraphicStyle("arrow", {}).value("textShapeStrokeColor").toInt(), 16777215);
}

TEST(GraphicShapes, StickersComeOnlyFromExistingLocalFiles)
{
    QTemporaryDir folder;
    const QString path = test::savedPicture(folder, QStringLiteral("sun.png"), {1000, 500}, Qt::yellow);
    OpenedEditor editor(Timeline().clip("v", 0, 0, 20000).project);
    // A missing file, a folder and a web address are refused in turn, and the undo depth of 0
    // afterwards shows that no refusal left a step behind.
    EXPECT_FALSE(editor->addGraphicClip("sticker", QUrl::fromLocalFile(folder.filePath("none.png"))));
    EXPECT_FALSE(editor->addGraphicClip("sticker", QUrl::fromLocalFile(folder.path())));
    EXPECT_FALSE(editor->addGraphicClip("sticker", QUrl(QStringLiteral("http://127.0.0.1/sun.png"))));
    EXPECT_EQ(editor.undoDepth(), 0);
    ASSERT_TRUE(editor->addGraphicClip("sticker", QUrl::fromLocalFile(path)));
    const TextClip sticker = selectedText(editor);
    EXPECT_EQ(sticker.text, QStringLiteral("sun"));
    EXPECT_EQ(sticker.subtitle.value("graphic").toObject().value("path").toString(), path);
    EXPECT_EQ(shapeSize(sticker), QSizeF(480, 240));
}

TEST(GraphicShapes, ThePenClosesOnlyPolygonsWithAnArea)
{
    OpenedEditor editor(Timeline().clip("v", 0, 0, 20000).project);
    EXPECT_FALSE(editor->addGraphicDraftPoint(0.5, 0.5)) << "the pen is not active";
    ASSERT_TRUE(editor->addGraphicClip("custom"));
    EXPECT_TRUE(editor->isGraphicDrawing());
    EXPECT_EQ(editor.undoDepth(), 0) << "nothing is added yet";
    EXPECT_TRUE(editor->addGraphicDraftPoint(1.0, 0.0));
    EXPECT_FALSE(editor->addGraphicDraftPoint(1.01, 0.5));
    // NaN fails every ordered comparison, so a test for "below 0 or above 1" alone would let it
    // in.
    EXPECT_FALSE(editor->addGraphicDraftPoint(std::numeric_limits<double>::quiet_NaN(), 0.5));
    EXPECT_TRUE(editor->addGraphicDraftPoint(1.0, 0.5));
    EXPECT_FALSE(editor->addGraphicDraftPoint(0.2, 0.2, true)) << "two points close nothing";
    EXPECT_TRUE(editor->addGraphicDraftPoint(1.0, 1.0));
    // The closing call adds no vertex. Were (0.2, 0.2) counted, it would lie off the line x = 1
    // and give the polygon an area, and the close would succeed.
    EXPECT_FALSE(editor->addGraphicDraftPoint(0.2, 0.2, true)) << "all on one x";
    EXPECT_TRUE(editor->isGraphicDrawing());
    EXPECT_EQ(editor->graphicDraft().size(), 3) << "a failed close leaves the draft";
    editor->cancelGraphicDraft();
    EXPECT_FALSE(editor->isGraphicDrawing());
    EXPECT_TRUE(editor->graphicDraft().isEmpty());

    // These lie on a diagonal, so their bounding box has an area although the polygon has none;
    // testing the box would not be enough.
    EXPECT_FALSE(draftClosable({{0.1, 0.1}, {0.5, 0.5}, {0.9, 0.9}})) << "collinear points enclose nothing";
    EXPECT_FALSE(draftClosable({{0.1, 0.1}, {0.5, 0.1}, {0.9, 0.1}}));
    // Half of 0.4 * 0.4 gives an area of 0.08.
    EXPECT_TRUE(draftClosable({{0.1, 0.1}, {0.5, 0.1}, {0.5, 0.5}}));
}

TEST(GraphicShapes, AClosedPolygonIsOneUndoStepWithItsBoxAndCentre)
{
    OpenedEditor editor(Timeline().clip("v", 0, 0, 20000).project);
    editor->seekTimeline(2000);
    ASSERT_TRUE(editor->addGraphicClip("custom"));
    // Draft points are fractions of the canvas. The box runs from 0.5 to 1 across and 0 to 1 down,
    // which is 960 by 1080 pixels.
    for (const QPointF& point : {QPointF(0.5, 0.0), QPointF(1.0, 0.5), QPointF(0.75, 1.0)})
        ASSERT_TRUE(editor->addGraphicDraftPoint(point.x(), point.y()));
    ASSERT_TRUE(editor->addGraphicDraftPoint(0.6, 0.6, true));
    EXPECT_FALSE(editor->isGraphicDrawing());
    EXPECT_TRUE(editor->isGraphicEditing());
    EXPECT_TRUE(editor->graphicDraft().isEmpty());
    const TextClip polygon = selectedText(editor);
    EXPECT_EQ(polygon.text, QStringLiteral("自定义图形"));
    EXPECT_EQ(polygon.startMs, 2000);
    const QJsonObject graphic = polygon.subtitle.value("graphic").toObject();
    EXPECT_EQ(graphic.value("kind").toString(), "custom");
    EXPECT_TRUE(graphic.value("closed").toBool());
    // Stored points are fractions of the shape's own box: x = 0.75 on the canvas lies halfway
    // between 0.5 and 1 and becomes 0.5. The closing click at (0.6, 0.6) is absent.
    EXPECT_EQ(graphic.value("points").toArray(),
        (QJsonArray{QJsonArray{0.0, 0.0}, QJsonArray{1.0, 0.5}, QJsonArray{0.5, 1.0}}));
    EXPECT_EQ(shapeSize(polygon), QSizeF(960, 1080));
    // The box centre is at 0.75 across, and (0.75 - 0.5) * 1920 = 480.
    EXPECT_DOUBLE_EQ(polygon.transform.x, 480) << "a quarter of the canvas right of its centre";
    EXPECT_DOUBLE_EQ(polygon.transform.y, 0);
    EXPECT_EQ(editor.undoDepth(), 1);
    editor->undo();
    EXPECT_TRUE(editor.current().texts.isEmpty()) << "one undo removes the whole shape";
}

TEST(GraphicShapes, AVertexDragIsOneUndoStepAndStaysInsideTheBox)
{
    OpenedEditor editor(Timeline().clip("v", 0, 0, 20000).project);
    ASSERT_TRUE(editor->addGraphicClip("custom"));
    for (const QPointF& point : {QPointF(0.0, 0.0), QPointF(1.0, 0.0), QPointF(1.0, 1.0)})
        ASSERT_TRUE(editor->addGraphicDraftPoint(point.x(), point.y()));
    ASSERT_TRUE(editor->addGraphicDraftPoint(0, 0, true));
    const QString id = selectedText(editor).id;
    // Taken after the polygon was added, so its own undo step is not counted.
    const int before = editor.undoDepth();
    ASSERT_TRUE(editor->setGraphicPoint(0, 0.3, 0.1, false));
    ASSERT_TRUE(editor->setGraphicPoint(0, -0.2, 0.2, false));
    // The last argument ends the drag. The two moves before it change the point without an undo
    // step of their own, and -0.2 is held at the box edge, 0.
    ASSERT_TRUE(editor->setGraphicPoint(0, -0.2, 0.2, true));
    EXPECT_EQ(editor.undoDepth(), before + 1) << "one drag, one step";
    EXPECT_EQ(selectedText(editor).subtitle.value("graphic").toObject().value("points").toArray().at(0).toArray(),
        (QJsonArray{0.0, 0.2}));
    EXPECT_FALSE(editor->setGraphicPoint(3, 0.5, 0.5)) << "no fourth vertex";
    // An infinite value is refused and not pulled to the edge as -0.2 was.
    EXPECT_FALSE(editor->setGraphicPoint(0, std::numeric_limits<double>::infinity(), 0.5));

    ASSERT_TRUE(editor->addGraphicClip("rectangle"));
    EXPECT_FALSE(editor->setGraphicPoint(0, 0.5, 0.5)) << "a rectangle has no vertices to move";
    // The rectangle was selected when it was added, and passing true keeps it selected beside the
    // polygon.
    editor->selectTextClip(id, true);
    EXPECT_FALSE(editor->setGraphicPoint(0, 0.5, 0.5)) << "two text clips selected";
}

TEST(GraphicShapes, TheDraftTheInterfaceWritesIsCleaned)
{
    // Of five entries two survive. Finite numbers outside 0 to 1 are pulled to the edge, so 2.0
    // becomes 1.0, whereas a single number, a text and a NaN drop the entire point. The pen is
    // stricter and refuses 1.01.
    const QList<QPointF> draft = draftFromVariants({QVariantList{0.5, 2.0}, QVariantList{0.1}, QStringLiteral("x"),
        QVariantList{-1.0, 0.25}, QVariantList{std::numeric_limits<double>::quiet_NaN(), 0.5}});
    EXPECT_EQ(draft, (QList<QPointF>{{0.5, 1.0}, {0.0, 0.25}}));
    EXPECT_EQ(draftVariants(draft).at(1).toList(), (QVariantList{0.0, 0.25}));
    QVariantList many;
    for (int i = 0; i < 200; ++i)
        many.append(QVariant(QVariantList{0.5, 0.5}));
    // Longer input is cut at the limit and not rejected, even though the points here are
    // identical.
    EXPECT_EQ(draftFromVariants(many).size(), kMaxGraphicPoints);
}

} // namespace
} // namespace tesk
