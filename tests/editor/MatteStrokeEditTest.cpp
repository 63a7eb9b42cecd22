/*
 * Covers the way from pointer input to stored strokes. matteStrokePoints and matteStroke check the
 * input and build a record, matteReferenceTime gives its time, and addMatteStroke or extendPenPath
 * joins it to what is already drawn. appendMatteStrokeTo chooses the list it belongs in and
 * returns that list as a patch. Refused input shows as an empty optional or as false.
 */
#include "editor/People/MatteStrokeEdit.h"
#include "EditorTestSupport.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace tesk {
namespace {

// The defaults agree with one another, so two strokes made with them can be merged; a test changes
// just the member that should prevent it.
QJsonObject stroke(QJsonArray points, double size = 10, bool erase = false, qint64 time = 0)
{
    return QJsonObject{{QStringLiteral("referenceTime"), time}, {QStringLiteral("points"), points},
        {QStringLiteral("size"), size}, {QStringLiteral("erase"), erase}, {QStringLiteral("smart"), false}};
}

QJsonArray line(std::initializer_list<std::pair<double, double>> points)
{
    QJsonArray array;
    for (const auto& [x, y] : points)
        array.append(QJsonArray{x, y});
    return array;
}

// An index past the end gives an empty array, because QJsonArray::at returns an undefined value
// there.
QJsonArray pointsOf(const QJsonArray& strokes, qsizetype index)
{
    return strokes.at(index).toObject().value(QLatin1String("points")).toArray();
}

TEST(MatteStrokeEdit, PointsAreListsOfTwoNumbers)
{
    EXPECT_EQ(matteStrokePoints({QVariantList{0.25, 0.5}, QVariantList{1, 0}}), line({{0.25, 0.5}, {1, 0}}));
    EXPECT_FALSE(matteStrokePoints({}));
    // A bare number is not a point, nor is a list of one number or a pair holding text.
    EXPECT_FALSE(matteStrokePoints({0.5}));
    EXPECT_FALSE(matteStrokePoints({QVariantList{0.5}}));
    EXPECT_FALSE(matteStrokePoints({QVariantList{0.5, "left"}}));
    QVariantList many;
    // The limit is 4096 points, so 4097 is the first count refused. Each pair is wrapped in a
    // QVariant because appending a plain QVariantList would add its two numbers as separate
    // elements.
    for (int i = 0; i < 4097; ++i)
        many.append(QVariant(QVariantList{0.5, 0.5}));
    EXPECT_FALSE(matteStrokePoints(many));
    many.removeLast();
    EXPECT_TRUE(matteStrokePoints(many));
}

TEST(MatteStrokeEdit, TheRecordHoldsFiveMembersAndMustBeValid)
{
    // The tool name decides both flags: smartErase sets erase and smart, brush sets neither.
    const std::optional<QJsonObject> smart = matteStroke(QStringLiteral("smartErase"), line({{0.5, 0.5}}), 12, 340);
    ASSERT_TRUE(smart.has_value());
    EXPECT_EQ(smart->size(), 5);
    EXPECT_EQ(smart->value(QLatin1String("referenceTime")).toInteger(), 340);
    EXPECT_TRUE(smart->value(QLatin1String("erase")).toBool());
    EXPECT_TRUE(smart->value(QLatin1String("smart")).toBool());
    const QJsonObject brush = *matteStroke(QStringLiteral("brush"), line({{0.5, 0.5}}), 12, 0);
    // The default of true makes a missing member fail the check, so false has to be really stored.
    EXPECT_FALSE(brush.value(QLatin1String("erase")).toBool(true));
    EXPECT_FALSE(brush.value(QLatin1String("smart")).toBool(true));
    // Each call has one bad value: a size of 0.5, which is too small, then an x of 1.5, which lies
    // outside the picture.
    EXPECT_FALSE(matteStroke(QStringLiteral("brush"), line({{0.5, 0.5}}), 0.5, 0));
    EXPECT_FALSE(matteStroke(QStringLiteral("brush"), line({{1.5, 0.5}}), 10, 0));
}

TEST(MatteStrokeEdit, ReferenceTimeFollowsThePlayheadInsideTheClip)
{
    // The clip shows source times 1000 up to, but not including, 3000, and is placed at 500 in the
    // calls below.
    Clip clip = makeClip(QStringLiteral("a"), 1000, 3000);
    // The playhead is 300 past the clip's start, so 1000 + 300 = 1300. A playhead before the clip
    // gives its first time, and one after it gives the last, 2999.
    EXPECT_EQ(matteReferenceTime(clip, 500, 800), 1300);
    EXPECT_EQ(matteReferenceTime(clip, 500, 0), 1000);
    EXPECT_EQ(matteReferenceTime(clip, 500, 9000), 2999);
    clip.reversed = true;
    // Reversed, the start of the clip shows the last source time, and 300 later it is 2999 - 300 =
    // 2699.
    EXPECT_EQ(matteReferenceTime(clip, 500, 500), 2999);
    EXPECT_EQ(matteReferenceTime(clip, 500, 800), 2699);
}

TEST(MatteStrokeEdit, ChunksOfOneStrokeMergeWithoutTheJointPoint)
{
    QJsonArray strokes;
    ASSERT_TRUE(addMatteStroke(strokes, stroke(line({{0.1, 0.1}, {0.2, 0.2}})), false, true));
    // The chunk begins with the point where the previous one ended and repeats its own last point.
    // Both repeats are dropped, so two and three points merge into three.
    ASSERT_TRUE(addMatteStroke(strokes, stroke(line({{0.2, 0.2}, {0.3, 0.3}, {0.3, 0.3}})), true, true));
    ASSERT_EQ(strokes.size(), 1);
    EXPECT_EQ(pointsOf(strokes, 0), line({{0.1, 0.1}, {0.2, 0.2}, {0.3, 0.3}}));

    // A row adds next to a list of one stroke. With restart true the points may join that stroke;
    // with false they form a new one. With sameTime true a different reference time also prevents
    // joining.
    struct Case {
        const char* name;
        QJsonObject next;
        bool restart;
        bool sameTime;
        qsizetype strokesAfter;
    };
    const Case cases[] = {
        {"SameToolSizeAndTimeContinues", stroke(line({{0.4, 0.4}})), true, true, 1},
        {"WithoutRestartANewStroke", stroke(line({{0.4, 0.4}})), false, true, 2},
        {"AnotherSizeStartsAnew", stroke(line({{0.4, 0.4}}), 20), true, true, 2},
        {"ErasingStartsAnew", stroke(line({{0.4, 0.4}}), 10, true), true, true, 2},
        {"AnotherTimeStartsAnewOnTheCutout", stroke(line({{0.4, 0.4}}), 10, false, 40), true, true, 2},
        {"AnotherTimeStillMergesOnAShape", stroke(line({{0.4, 0.4}}), 10, false, 40), true, false, 1},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Rows work on a copy, so that a merge in one does not change the stroke the next one
        // starts from.
        QJsonArray list = strokes;
        ASSERT_TRUE(addMatteStroke(list, row.next, row.restart, row.sameTime));
        EXPECT_EQ(list.size(), row.strokesAfter);
    }

    // A smart or identified last stroke, or one that would pass 4096 points, is not continued.
    QJsonObject smart = stroke(line({{0.1, 0.1}}));
    smart.insert(QStringLiteral("smart"), true);
    QJsonObject identified = stroke(line({{0.1, 0.1}}));
    // This member is the only difference from a stroke that would be continued.
    identified.insert(QStringLiteral("mask"), QStringLiteral("AAAA"));
    QJsonArray full;
    for (int i = 0; i < 4096; ++i)
        full.append(QJsonArray{0.5, 0.5});
    // The full stroke already has 4096 points, so one more would make 4097 and has to go into a
    // second stroke.
    for (const QJsonObject& last : {smart, identified, stroke(full)}) {
        QJsonArray list{last};
        ASSERT_TRUE(addMatteStroke(list, stroke(line({{0.6, 0.6}})), true, true));
        EXPECT_EQ(list.size(), 2);
    }
}

TEST(MatteStrokeEdit, TheFiveHundredThirteenthStrokeIsRefused)
{
    QJsonArray strokes;
    // Passing false for restart matters here: with true the equal strokes would merge and the list
    // would never reach 512.
    for (int i = 0; i < 512; ++i)
        ASSERT_TRUE(addMatteStroke(strokes, stroke(line({{0.5, 0.5}})), false, true));
    const QJsonArray full = strokes;
    EXPECT_FALSE(addMatteStroke(strokes, stroke(line({{0.6, 0.6}})), false, true));
    // A refused stroke must leave the list as it was.
    EXPECT_EQ(strokes, full);
    // Continuing the last stroke still works on a full list.
    EXPECT_TRUE(addMatteStroke(strokes, stroke(line({{0.6, 0.6}})), true, true));
}

TEST(MatteStrokeEdit, APenPathKeeps256Points)
{
    QJsonArray path;
    // 250 path points and 10 clicks make 260, four more than fit.
    for (int i = 0; i < 250; ++i)
        path.append(QJsonArray{i / 250.0, 0.5});
    QJsonArray clicks;
    for (int i = 0; i < 10; ++i)
        clicks.append(QJsonArray{0.9, i / 10.0});
    const QJsonArray extended = extendPenPath(path, clicks, false);
    ASSERT_EQ(extended.size(), 256);
    // The earliest points are kept: clicks 0 to 5 fill places 250 to 255 and the last four are
    // dropped.
    EXPECT_EQ(extended.at(255), clicks.at(5));
    // With true the clicks replace the old path instead of extending it.
    EXPECT_EQ(extendPenPath(path, clicks, true), clicks);
}

TEST(MatteStrokeEdit, RoutesByTargetToolAndShapeType)
{
    QJsonObject pen{{QStringLiteral("id"), "p"}, {QStringLiteral("type"), "pen"}};
    const QJsonObject cut{{QStringLiteral("id"), "c"}, {QStringLiteral("type"), "cutout"}};
    const QJsonObject rect{{QStringLiteral("id"), "r"}, {QStringLiteral("type"), "rect"}};
    // The order matters: the checks below find the pen shape at index 0 and the cut-out shape at
    // index 1 of the patched list.
    const QJsonObject view{{QStringLiteral("maskEnabled"), true}, {QStringLiteral("cutoutEnabled"), true},
        {QStringLiteral("maskShapes"), QJsonArray{pen, cut, rect}}};
    const QJsonObject drawn = stroke(line({{0.2, 0.2}}));

    // A patch names the member to replace and carries its whole new list. The pen shape had no
    // points yet, so it takes those of the drawn stroke.
    const std::optional<MatteStrokePatch> penPoints
        = appendMatteStrokeTo(view, QStringLiteral("p"), QStringLiteral("pen"), drawn, false);
    ASSERT_TRUE(penPoints.has_value());
    EXPECT_EQ(penPoints->key, QStringLiteral("maskShapes"));
    EXPECT_EQ(penPoints->list.at(0).toObject().value(QLatin1String("points")).toArray(), line({{0.2, 0.2}}));

    // The pen on a cut-out shape draws a stroke; a brush on a rectangle has nothing to draw on.
    const std::optional<MatteStrokePatch> penStroke
        = appendMatteStrokeTo(view, QStringLiteral("c"), QStringLiteral("pen"), drawn, false);
    ASSERT_TRUE(penStroke.has_value());
    EXPECT_EQ(penStroke->list.at(1).toObject().value(QLatin1String("strokes")).toArray(), QJsonArray{drawn});
    EXPECT_FALSE(appendMatteStrokeTo(view, QStringLiteral("r"), QStringLiteral("brush"), drawn, false));
    // No shape has this id, so there is nothing to patch.
    EXPECT_FALSE(appendMatteStrokeTo(view, QStringLiteral("x"), QStringLiteral("brush"), drawn, false));

    // The target "cutout" means the clip's own cut-out, not a shape of that type. The view holds
    // no cutoutStrokes yet, so the list starts with this stroke.
    const std::optional<MatteStrokePatch> cutout
        = appendMatteStrokeTo(view, QStringLiteral("cutout"), QStringLiteral("brush"), drawn, false);
    ASSERT_TRUE(cutout.has_value());
    EXPECT_TRUE(cutout->cutout);
    EXPECT_EQ(cutout->key, QStringLiteral("cutoutStrokes"));
    EXPECT_EQ(cutout->list, QJsonArray{drawn});

    // With both switches off, the two targets accepted above are refused.
    QJsonObject off = view;
    off.insert(QStringLiteral("maskEnabled"), false);
    off.insert(QStringLiteral("cutoutEnabled"), false);
    EXPECT_FALSE(appendMatteStrokeTo(off, QStringLiteral("p"), QStringLiteral("pen"), drawn, false));
    EXPECT_FALSE(appendMatteStrokeTo(off, QStringLiteral("cutout"), QStringLiteral("brush"), drawn, false));
}

} // namespace
} // namespace tesk
