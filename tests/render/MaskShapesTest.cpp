/*
 * Turns small JSON shape records into painter paths and checks where they land in a frame: by
 * bounding box, by single filled pixels, or against a stored picture. The tests reach the code
 * through path(), which joins a record from shapeRecord() with values from params(). Both sides
 * use the shape id "s", and a value stored under another id would not belong to the shape. The
 * frame sizes are chosen so that percentages and fractions give round pixel numbers.
 */
#include "render/MaskShapes.h"

#include "MatteTestImages.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>

using namespace tesk;
using namespace tesk::testing;

namespace {

// The order matters: the catalogue test places its cells by index in this list, so inserting or
// moving a name shifts the cells after it and no longer fits the stored picture.
const QStringList kTypes = {QStringLiteral("linear"), QStringLiteral("mirror"), QStringLiteral("circle"),
    QStringLiteral("rect"), QStringLiteral("cutout"), QStringLiteral("pen"), QStringLiteral("text"),
    QStringLiteral("star"), QStringLiteral("heart"), QStringLiteral("cap"), QStringLiteral("cookie"),
    QStringLiteral("octagon"), QStringLiteral("hexagon"), QStringLiteral("explosion"), QStringLiteral("brush"),
    QStringLiteral("concave"), QStringLiteral("star12"), QStringLiteral("vase"), QStringLiteral("petal"),
    QStringLiteral("torn"), QStringLiteral("doubleTriangle"), QStringLiteral("triangle"), QStringLiteral("bookmark"),
    QStringLiteral("arch")};

// An empty list leaves the "points" key out altogether, so a pen without points is tested as a
// record that lacks the key, not as one with an empty array.
QJsonObject shapeRecord(const QString& type, const QJsonArray& points = {})
{
    QJsonObject shape{{"id", "s"}, {"type", type}};
    if (!points.isEmpty())
        shape.insert(QStringLiteral("points"), points);
    return shape;
}

// Takes bare names and adds the "mask:s:" prefix, so {"x", 5} is stored as "mask:s:x". A name
// given twice keeps its last value.
QJsonObject params(std::initializer_list<std::pair<const char*, QJsonValue>> values)
{
    QJsonObject object;
    for (const auto& [name, value] : values)
        object.insert(QStringLiteral("mask:s:") + QLatin1String(name), value);
    return object;
}

QPainterPath path(const QString& type, const QJsonObject& values, QSize size, const QJsonArray& points = {})
{
    return maskShapePath(readMaskShapeOutline(shapeRecord(type, points),
                             maskShapeValues(values, QStringLiteral("s"), MaskFamily::Matte)),
        size);
}

// Corners are fractions of the frame: at 320 × 180 the first one lies at (64, 36) before any
// offset. Types other than the pen are handed these points too.
const QJsonArray kPenPoints{QJsonArray{0.2, 0.2}, QJsonArray{0.8, 0.3}, QJsonArray{0.6, 0.9}, QJsonArray{0.25, 0.7}};

// Every type drawn at a frame and at one twice its size covers twice the box: the outline is
// laid out in frame pixels. Text follows its rounded font size, so it scales only nearly.
TEST(MaskShapePath, EveryTypeScalesWithTheFrame)
{
    // Offset, turn, radius and text are set together, so any of them that was laid out in fixed
    // pixels would break the doubling.
    const QJsonObject values = params({{"x", 5}, {"y", -10}, {"angle", 20}, {"radius", 40}, {"text", "Ab"}});
    for (const QString& type : kTypes) {
        const QRectF small = path(type, values, QSize(320, 180), kPenPoints).boundingRect();
        const QRectF large = path(type, values, QSize(640, 360), kPenPoints).boundingRect();
        // An empty box has to stop the test here: its zeros would pass the comparisons below, as 0
        // is twice 0.
        ASSERT_FALSE(small.isEmpty()) << type.toStdString();
        const double tolerance = type == QLatin1String("text") ? 3.0 : 1e-6;
        EXPECT_NEAR(large.left(), 2 * small.left(), tolerance) << type.toStdString();
        EXPECT_NEAR(large.top(), 2 * small.top(), tolerance) << type.toStdString();
        EXPECT_NEAR(large.width(), 2 * small.width(), tolerance) << type.toStdString();
        EXPECT_NEAR(large.height(), 2 * small.height(), tolerance) << type.toStdString();
    }
}

TEST(MaskShapePath, DefaultCircleSpansHalfTheShorterSide)
{
    // The shorter side is 1080, so a default size of 50 percent gives 540, centred at (960, 540).
    const QRectF box = path(QStringLiteral("circle"), QJsonObject(), QSize(1920, 1080)).boundingRect();
    EXPECT_NEAR(box.width(), 540, 1e-6);
    EXPECT_NEAR(box.height(), 540, 1e-6);
    EXPECT_NEAR(box.center().x(), 960, 1e-6);
    EXPECT_NEAR(box.center().y(), 540, 1e-6);
}

TEST(MaskShapePath, PlacementParametersMoveAndTurnTheShape)
{
    // The frame is 200 × 100, so the default circle fills (75, 25, 50, 50). An x of 10 moves it by
    // 20 pixels and a y of -20 by -20, to (95, 5). A size of 150 reaches past the frame, and the
    // path is not clipped to it. The mirror's middle lies at 50 + 10 = 60, so its 40 pixels run
    // from 40 to 80; its length of 1788.85 is eight times the frame's diagonal of 223.607.
    const struct {
        const char* why;
        QString type;
        QJsonObject values;
        QRectF box;
    } rows[] = {
        {"offsets are percent of each side", "circle", params({{"x", 10}, {"y", -20}}), QRectF(95, 5, 50, 50)},
        {"size is percent of the shorter side", "circle", params({{"size", 150}}), QRectF(25, -25, 150, 150)},
        {"rect is 1.44 times as tall as half its width", "rect", params({{"size", 100}}), QRectF(50, 14, 100, 72)},
        {"a quarter turn swaps the rect's sides", "rect", params({{"size", 100}, {"angle", 90}}),
            QRectF(64, 0, 72, 100)},
        {"mirror is a band 2m thick", "mirror", params({{"size", 40}, {"y", 10}}), QRectF(-794.43, 40, 1788.85, 40)},
        {"unknown names draw the square", "cutout", QJsonObject(), QRectF(75, 25, 50, 50)},
    };
    for (const auto& row : rows) {
        const QRectF box = path(row.type, row.values, QSize(200, 100)).boundingRect();
        EXPECT_NEAR(box.left(), row.box.left(), 0.1) << row.why;
        EXPECT_NEAR(box.top(), row.box.top(), 0.1) << row.why;
        EXPECT_NEAR(box.width(), row.box.width(), 0.1) << row.why;
        EXPECT_NEAR(box.height(), row.box.height(), 0.1) << row.why;
    }
}

TEST(MaskShapePath, LinearKeepsTheLocalLowerHalfPlane)
{
    // Angles turn clockwise on the screen, since y grows downwards: a quarter turn carries the
    // half below the centre to the left, which is why (40, 50) is kept at 90 degrees.
    const struct {
        double angle;
        QPoint kept;
        QPoint dropped;
    } rows[] = {{0, {100, 80}, {100, 20}}, {90, {40, 50}, {160, 50}}, {180, {100, 20}, {100, 80}}};
    for (const auto& row : rows) {
        const QImage alpha = filledAlpha(
            path(QStringLiteral("linear"), params({{"angle", row.angle}}), QSize(200, 100)), QSize(200, 100));
        EXPECT_EQ(alphaAt(alpha, row.kept.x(), row.kept.y()), 255) << row.angle;
        EXPECT_EQ(alphaAt(alpha, row.dropped.x(), row.dropped.y()), 0) << row.angle;
    }
}

TEST(MaskShapePath, MirrorAtFullSizeIsAsThickAsTheShorterSide)
{
    // A size of 100 percent of the shorter side makes the band 500 thick around y = 250, so it
    // covers the frame from top to bottom exactly.
    const QRectF box = path(QStringLiteral("mirror"), params({{"size", 100}}), QSize(1000, 500)).boundingRect();
    EXPECT_NEAR(box.top(), 0, 1e-6);
    EXPECT_NEAR(box.height(), 500, 1e-6);
}

TEST(MaskShapePath, FullCornerRadiusRoundsTheRectIntoItsEllipse)
{
    const QSize frame(200, 200);
    // m = 50: the rect spans 100 × 72 around (100, 100); (55, 69) is inside its corner only.
    const QImage square = filledAlpha(path(QStringLiteral("rect"), params({{"radius", 0}}), frame), frame);
    const QImage round = filledAlpha(path(QStringLiteral("rect"), params({{"radius", 100}}), frame), frame);
    EXPECT_EQ(alphaAt(square, 55, 69), 255);
    // The ellipse has half axes 50 and 36 around (100, 100). The pixel's centre (55.5, 69.5) gives
    // 0.79 + 0.72 = 1.51, more than 1, so it lies outside.
    EXPECT_EQ(alphaAt(round, 55, 69), 0);
    QPainterPath ellipse;
    ellipse.addEllipse(QRectF(50, 64, 100, 72));
    // A pixel covered in one picture and empty in the other would differ by 255; a limit of 64
    // leaves room only for slightly different coverage along the edge.
    EXPECT_LE(largestDifference(round, filledAlpha(ellipse, frame)), 64);
}

TEST(MaskShapePath, PenNeedsThreePointsAndIsShiftedOnly)
{
    // Two points enclose no area, so the result is an empty path and not a line.
    const QJsonArray two{QJsonArray{0.1, 0.1}, QJsonArray{0.9, 0.9}};
    EXPECT_TRUE(path(QStringLiteral("pen"), QJsonObject(), QSize(100, 100), two).isEmpty());
    EXPECT_TRUE(path(QStringLiteral("pen"), QJsonObject(), QSize(100, 100)).isEmpty());

    // The x of 10 percent moves the left edge from 10 to 20. The size of 300 and the angle of 45
    // must have no effect, so the width stays at 80. After the shift the long edge runs along x +
    // y = 110, with (35, 30) inside it and (80, 80) beyond.
    const QJsonArray three{QJsonArray{0.1, 0.1}, QJsonArray{0.9, 0.1}, QJsonArray{0.1, 0.9}};
    const QPainterPath triangle
        = path(QStringLiteral("pen"), params({{"x", 10}, {"size", 300}, {"angle", 45}}), QSize(100, 100), three);
    EXPECT_NEAR(triangle.boundingRect().left(), 20, 1e-6);
    EXPECT_NEAR(triangle.boundingRect().width(), 80, 1e-6);
    const QImage alpha = filledAlpha(triangle, QSize(100, 100));
    EXPECT_EQ(alphaAt(alpha, 35, 30), 255);
    EXPECT_EQ(alphaAt(alpha, 80, 80), 0);
    // Closed: a last edge runs back to the first point.
    ASSERT_EQ(triangle.elementCount(), 4);
    // Reading element 3 relies on the assertion above: the path is one move followed by three
    // lines.
    EXPECT_EQ(QPointF(triangle.elementAt(3)), QPointF(triangle.elementAt(0)));
}

TEST(MaskShapePath, TextLinesAreAlignedAndStackedAroundTheMiddle)
{
    const QSize frame(600, 300);
    EXPECT_TRUE(path(QStringLiteral("text"), params({{"text", ""}}), frame).isEmpty());

    // Align 3 centres the text, 1 puts it at the left and 2 at the right. The side margins are
    // equal: 48 pixels is 8 percent of 600, and 600 - 48 = 552. The tolerances allow for glyphs
    // that do not fill their advance or line height.
    const QRectF centred = path(QStringLiteral("text"), params({{"text", "MMM"}, {"align", 3}}), frame).boundingRect();
    EXPECT_NEAR(centred.center().x(), 300, 6);
    EXPECT_NEAR(centred.center().y(), 150, 12);
    const QRectF left = path(QStringLiteral("text"), params({{"text", "MMM"}, {"align", 1}}), frame).boundingRect();
    EXPECT_NEAR(left.left(), 48, 8);
    const QRectF right = path(QStringLiteral("text"), params({{"text", "MMM"}, {"align", 2}}), frame).boundingRect();
    EXPECT_NEAR(right.right(), 552, 8);

    const QRectF one = path(QStringLiteral("text"), params({{"text", "M"}}), frame).boundingRect();
    const QRectF three = path(QStringLiteral("text"), params({{"text", "M\nM\nM"}}), frame).boundingRect();
    // Three lines have two gaps between them, so the extra spacing counts twice in the total
    // height.
    const QRectF spaced
        = path(QStringLiteral("text"), params({{"text", "M\nM\nM"}, {"lineSpacing", 100}}), frame).boundingRect();
    EXPECT_NEAR(three.center().y(), one.center().y(), 1.5);
    EXPECT_GT(three.height(), 2.5 * one.height());
    // 100 × 300 / 500 = 60 more pixels between neighbouring lines.
    EXPECT_NEAR(spaced.height() - three.height(), 120, 2);
    const QRectF shifted = path(QStringLiteral("text"), params({{"text", "M"}, {"y", 10}}), frame).boundingRect();
    // Both paths hold the same glyph, so the shift of 10 percent of 300 shows exactly, without a
    // font tolerance.
    EXPECT_NEAR(shifted.top() - one.top(), 30, 1e-6);
}

// The catalogue outlines and the plain types, each filled at size 90 into a cell of its own.
TEST(MaskShapePath, CatalogueMatchesItsReferencePicture)
{
    // The pen would be empty here, as no points are passed, and the text's outline depends on the
    // fonts installed. The other 22 types remain for the 24 cells.
    QStringList types = kTypes;
    types.removeAll(QStringLiteral("pen"));
    types.removeAll(QStringLiteral("text"));
    const QJsonObject values = params({{"size", 90}, {"radius", 30}, {"angle", 10}});
    const QSize cell(40, 40);
    QImage sheet(cell.width() * 6, cell.height() * 4, QImage::Format_Alpha8);
    // A new QImage holds undefined bytes, and the last two cells are never painted.
    sheet.fill(0);
    QPainter painter(&sheet);
    // Cells fill row by row, six to a row: index 21 goes to column 3 of row 3, both counted from
    // 0.
    for (int i = 0; i < types.size(); ++i)
        painter.drawImage(
            cell.width() * (i % 6), cell.height() * (i / 6), filledAlpha(path(types.at(i), values, cell), cell));
    // The painter has to let go of the sheet before the picture is compared.
    painter.end();
    expectGolden(sheet, QStringLiteral("mask-catalogue"), 8);
}

} // namespace
