/*
 * Compares the alpha filters with plain reference versions that visit every pixel of every window,
 * then checks softening, inversion, multiplication, tinting and outlines. The reference is built
 * in layers: one line, then one pass along rows or columns, then both passes in turn. The filters
 * write into the image they are given, so tests that need the input afterwards work on a copy. The
 * outline tests go through outlined(), which reads a look from prefixed settings and draws it on a
 * transparent canvas.
 */
#include "render/MatteFilters.h"

#include "MatteTestImages.h"
#include "model/settings/MatteLook.h"

#include <QJsonObject>
#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace tesk;
using namespace tesk::testing;

namespace {

// Failure messages print the mode as a number: 0 for grow, 1 for shrink, 2 for blur.
enum class Mode { Grow, Shrink, Blur };

// One line of the filter by brute force over every window.
std::vector<int> referenceLine(const std::vector<int>& in, int radius, Mode mode)
{
    const int length = int(in.size());
    std::vector<int> out(in.size());
    for (int o = 0; o < length; ++o) {
        // Starts from the value that cannot win: 0 for a maximum, 255 for a minimum.
        int best = mode == Mode::Grow ? 0 : 255;
        int sum = 0;
        for (int p = o - radius; p <= o + radius; ++p) {
            const bool inside = p >= 0 && p < length;
            // Positions outside the line count as transparent. That makes a shrink eat into the
            // picture's own border and a blur fade there, while a grow is not affected.
            const int value = inside ? in[std::size_t(p)] : 0;
            if (mode == Mode::Grow && inside)
                best = std::max(best, value);
            if (mode == Mode::Shrink)
                best = std::min(best, value);
            sum += value;
        }
        // The blur divides by the full window even where part of it lies outside. Adding the
        // radius, which is half the window rounded down, rounds to the nearest value: at radius 1
        // a sum of 510 gives 511 / 3 = 170.
        out[std::size_t(o)] = mode == Mode::Blur ? (sum + radius) / (2 * radius + 1) : best;
    }
    return out;
}

// One pass of the filter along the rows (or the columns) of the picture.
QImage referencePass(const QImage& alpha, int radius, Mode mode, bool alongRows)
{
    const int lines = alongRows ? alpha.height() : alpha.width();
    const int length = alongRows ? alpha.width() : alpha.height();
    // Results go into a separate image, so each line is read from unfiltered pixels.
    QImage result = alpha.copy();
    for (int l = 0; l < lines; ++l) {
        std::vector<int> line(static_cast<std::size_t>(length));
        for (int i = 0; i < length; ++i)
            line[std::size_t(i)] = alongRows ? alphaAt(alpha, i, l) : alphaAt(alpha, l, i);
        const std::vector<int> out = referenceLine(line, radius, mode);
        for (int i = 0; i < length; ++i)
            (alongRows ? result.scanLine(l)[i] : result.scanLine(i)[l]) = uchar(out[std::size_t(i)]);
    }
    return result;
}

QImage referenceFilter(const QImage& alpha, int radius, Mode mode)
{
    // Rows come first, then columns. The blur rounds after each pass, so swapping the two could
    // change a value by rounding, and the tests below demand exact equality.
    return referencePass(referencePass(alpha, radius, mode, true), radius, mode, false);
}

// The filter takes two flags instead of a mode; with both false it blurs.
void filter(QImage& alpha, int radius, Mode mode)
{
    filterAlpha(alpha, radius, mode == Mode::Grow, mode == Mode::Shrink);
}

struct FilterCase {
    // Becomes part of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    QSize size;
    int radius;
};

class FilterAgainstWindows : public ::testing::TestWithParam<FilterCase> { };

// Every mode matches the window it stands for, at the borders, across block edges and with
// windows wider than the picture.
TEST_P(FilterAgainstWindows, GrowShrinkAndBlurMatchTheirWindows)
{
    const FilterCase& row = GetParam();
    // The last argument is computed from the radius and the width and comes out different for each
    // case listed below.
    const QImage source
        = noiseAlpha(row.size.width(), row.size.height(), quint32(row.radius * 7919 + row.size.width()));
    for (const Mode mode : {Mode::Grow, Mode::Shrink, Mode::Blur}) {
        QImage alpha = source.copy();
        filter(alpha, row.radius, mode);
        const QImage expected = referenceFilter(source, row.radius, mode);
        EXPECT_EQ(largestDifference(alpha, expected), 0) << row.name << " mode " << int(mode);
    }
}

// The sizes 37 and 23 leave a remainder for any block of 2, 4, 8 or 16 pixels. At radius 40 each
// window spans a whole row of 30 and reaches outside it, so a shrink clears everything. At radius
// 600 the window is 1201 wide: twelve opaque pixels give (3060 + 600) / 1201 = 3, and six such
// rows then round to 0.
INSTANTIATE_TEST_SUITE_P(Windows, FilterAgainstWindows,
    ::testing::Values(FilterCase{"radius1", QSize(64, 64), 1}, FilterCase{"radius2", QSize(64, 64), 2},
        FilterCase{"radius7Ragged", QSize(37, 23), 7}, FilterCase{"radiusWiderThanRows", QSize(30, 64), 40},
        FilterCase{"radiusWiderThanAll", QSize(9, 5), 70}, FilterCase{"radiusPastTheScaledAverage", QSize(12, 6), 600},
        FilterCase{"oneColumn", QSize(1, 17), 3}, FilterCase{"oneRow", QSize(17, 1), 3}),
    [](const ::testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });

TEST(FilterAlpha, RadiusZeroOrLessChangesNothing)
{
    const QImage source = noiseAlpha(16, 16, 5);
    // A negative radius is valid input and must leave the pixels alone just as 0 does.
    for (const int radius : {0, -3}) {
        for (const Mode mode : {Mode::Grow, Mode::Shrink, Mode::Blur}) {
            QImage alpha = source.copy();
            filter(alpha, radius, mode);
            EXPECT_EQ(alpha, source);
        }
    }
}

TEST(FilterAlpha, GrowTurnsOnePixelIntoASquareClippedToThePicture)
{
    struct Row {
        QPoint pixel;
        QRect square;
    };
    // Radius 3 gives a square of 2 × 3 + 1 = 7 pixels a side. At (0, 0) only columns and rows 0 to
    // 3 exist; at (31, 5) the columns stop at 31, which leaves 4 × 7.
    for (const Row& row : {Row{QPoint(10, 10), QRect(7, 7, 7, 7)}, Row{QPoint(0, 0), QRect(0, 0, 4, 4)},
             Row{QPoint(31, 5), QRect(28, 2, 4, 7)}}) {
        QImage alpha = flatAlpha(32, 32, 0);
        alpha.scanLine(row.pixel.y())[row.pixel.x()] = 255;
        filterAlpha(alpha, 3, true, false);
        EXPECT_EQ(alphaBounds(alpha), row.square);
        // The bounds alone would also fit a square with holes; the sum proves that each pixel in
        // it reached 255.
        EXPECT_EQ(alphaSum(alpha), 255LL * row.square.width() * row.square.height());
    }
}

TEST(FilterAlpha, ShrinkOfAnOpaquePictureLeavesATransparentBorder)
{
    QImage alpha = flatAlpha(20, 12, 255);
    filterAlpha(alpha, 4, false, true);
    // Pixels beyond the border count as transparent, so 4 are lost on each side: 20 - 8 = 12 and
    // 12 - 8 = 4.
    EXPECT_EQ(alphaBounds(alpha), QRect(4, 4, 12, 4));
    EXPECT_EQ(alphaSum(alpha), 255LL * 12 * 4);
}

TEST(FilterAlpha, BlurOfAnOpaqueSquareFadesAtTheEdges)
{
    QImage alpha = flatAlpha(3, 3, 255);
    filterAlpha(alpha, 1, false, false);
    // In the row pass an outer pixel sees two of three opaque ones: (510 + 1) / 3 = 170. In the
    // column pass a corner adds two such values: (340 + 1) / 3 = 113.
    const int expected[3][3] = {{113, 170, 113}, {170, 255, 170}, {113, 170, 113}};
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(alphaAt(alpha, x, y), expected[y][x]) << x << "," << y;
    }
}

TEST(FilterAlpha, BlurOfAStepEdgeRampsInFifths)
{
    // Left half transparent, right half opaque, radius 2: a window of five pixels.
    QImage alpha = flatAlpha(64, 64, 0);
    for (int y = 0; y < 64; ++y)
        std::fill_n(alpha.scanLine(y) + 32, 32, uchar(255));
    filterAlpha(alpha, 2, false, false);
    // Each opaque column in the window adds a fifth of 255, which is 51. Column 31 sees 32 and 33,
    // so 102. Near the right border the window runs out of the picture: column 62 keeps four
    // columns and column 63 three. Row 32 is far enough from the top and bottom for the column
    // pass to leave it unchanged.
    const struct {
        int x;
        int value;
    } row[] = {{29, 0}, {30, 51}, {31, 102}, {32, 153}, {33, 204}, {34, 255}, {61, 255}, {62, 204}, {63, 153}};
    for (const auto& cell : row) {
        EXPECT_EQ(alphaAt(alpha, cell.x, 32), cell.value) << cell.x;
        // The top row sees three of the five rows of its window.
        EXPECT_EQ(alphaAt(alpha, cell.x, 0), (3 * cell.value + 2) / 5) << cell.x;
    }
}

TEST(Soften, BlursThreeTimesWithTheReducedRadius)
{
    const QImage source = noiseAlpha(40, 30, 11);
    // Each pair is the radius asked for and the one blurred with: half of it rounded down, but at
    // least 1, so 1, 2 and 3 all blur with 1.
    for (const auto& [radius, blur] : {std::pair{1, 1}, {2, 1}, {3, 1}, {4, 2}, {5, 2}, {20, 10}}) {
        QImage softened = source.copy();
        soften(softened, radius);
        QImage expected = source.copy();
        // Each pass rounds to whole values before the next one starts, so the reference repeats
        // the full filter and does not use one wider window.
        for (int pass = 0; pass < 3; ++pass)
            expected = referenceFilter(expected, blur, Mode::Blur);
        EXPECT_EQ(largestDifference(softened, expected), 0) << "radius " << radius;
    }
}

TEST(Invert, EveryValueTurnsOver)
{
    QImage alpha(4, 1, QImage::Format_Alpha8);
    const uchar values[] = {0, 1, 128, 255};
    std::copy_n(values, 4, alpha.scanLine(0));
    invert(alpha);
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(alphaAt(alpha, x, 0), 255 - values[x]);
}

TEST(MultiplyAlpha, ScalesAllFourPremultipliedChannels)
{
    struct Row {
        QRgb pixel;
        int alpha;
        QRgb expected;
    };
    // Products are divided by 255 and rounded to the nearest value: 50 × 64 / 255 = 12.55 becomes
    // 13, and 25 × 64 / 255 = 6.27 becomes 6. Alpha is scaled like the colours, which keeps each
    // colour channel at or below it, as premultiplied pixels require.
    const Row rows[] = {
        {qRgba(255, 0, 0, 255), 0, qRgba(0, 0, 0, 0)},
        {qRgba(255, 0, 0, 255), 128, qRgba(128, 0, 0, 128)},
        {qRgba(100, 50, 25, 200), 64, qRgba(25, 13, 6, 50)},
        {qRgba(100, 50, 25, 200), 255, qRgba(100, 50, 25, 200)},
    };
    QImage image(int(std::size(rows)), 1, QImage::Format_ARGB32_Premultiplied);
    QImage alpha(image.size(), QImage::Format_Alpha8);
    for (int x = 0; x < image.width(); ++x) {
        reinterpret_cast<QRgb*>(image.scanLine(0))[x] = rows[x].pixel;
        alpha.scanLine(0)[x] = uchar(rows[x].alpha);
    }
    multiplyAlpha(image, alpha);
    for (int x = 0; x < image.width(); ++x)
        EXPECT_EQ(reinterpret_cast<const QRgb*>(image.constScanLine(0))[x], rows[x].expected) << "pixel " << x;
}

TEST(Tint, ColoursTheAlphaAsPremultipliedPixels)
{
    struct Row {
        QColor colour;
        int alpha;
        QRgb expected;
    };
    // The colour's own alpha multiplies the picture's, so 128 over 255 gives 128 in all four
    // channels. Unlike multiplyAlpha, the third row does not round to the nearest value: 50 × 100
    // / 255 = 19.6 is expected as 19.
    const Row rows[] = {
        {QColor(255, 255, 255), 255, qRgba(255, 255, 255, 255)},
        {QColor(255, 255, 255, 128), 255, qRgba(128, 128, 128, 128)},
        {QColor(200, 100, 50), 100, qRgba(78, 39, 19, 100)},
        {QColor(200, 100, 50), 0, qRgba(0, 0, 0, 0)},
    };
    for (const Row& row : rows) {
        const QImage tinted = tint(flatAlpha(2, 2, row.alpha), row.colour);
        // Format and size are asserted first because the read below casts the line to 32-bit
        // pixels and indexes the second row and column.
        ASSERT_EQ(tinted.format(), QImage::Format_ARGB32_Premultiplied);
        ASSERT_EQ(tinted.size(), QSize(2, 2));
        EXPECT_EQ(reinterpret_cast<const QRgb*>(tinted.constScanLine(1))[1], row.expected)
            << row.colour.name().toStdString();
    }
}

TEST(OutlineStyle, OptionsMapToLooksPerPrefix)
{
    // The index is the option stored in the settings, the value is the look drawn. The same option
    // means different looks by prefix: option 2 is look 6 for a mask but look 2 for a cut-out or a
    // portrait.
    const int mask[] = {0, 1, 6, 8, 7, 5, 2, 3, 3, 3};
    const int other[] = {0, 1, 2, 3, 5, 6, 7, 8, 4, 4};
    for (int type = 0; type < 10; ++type) {
        EXPECT_EQ(outlineStyle(QStringLiteral("maskOutline"), type), mask[type]) << type;
        EXPECT_EQ(outlineStyle(QStringLiteral("cutoutOutline"), type), other[type]) << type;
        EXPECT_EQ(outlineStyle(QStringLiteral("portraitOutline"), type), other[type]) << type;
    }
    // Options below 0 count as no outline.
    EXPECT_EQ(outlineStyle(QStringLiteral("maskOutline"), -2), 0);
}

// The prefix goes in front of each key, so one helper serves masks, cut-outs and portraits. The
// colour is a plain 0xRRGGBB number and the opacity a percentage.
QJsonObject outlineSettings(
    const QString& prefix, int type, double size = 3, int colour = 0xFF8000, double opacity = 100)
{
    return QJsonObject{{prefix + QStringLiteral("Type"), type}, {prefix + QStringLiteral("Enabled"), true},
        {prefix + QStringLiteral("Size"), size}, {prefix + QStringLiteral("Color"), colour},
        {prefix + QStringLiteral("Opacity"), opacity}};
}

// The opaque square covers columns and rows 20 to 39, which leaves 20 empty pixels on each side
// for an outline to grow into.
QImage squareFigure()
{
    QImage alpha = flatAlpha(60, 60, 0);
    for (int y = 20; y < 40; ++y)
        std::fill_n(alpha.scanLine(y) + 20, 20, uchar(255));
    return alpha;
}

QImage outlined(const QImage& figure, const QJsonObject& settings, const QString& prefix, double scale = 1)
{
    QImage canvas(figure.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage is uninitialised; without this fill, untouched pixels would not read as alpha
    // 0.
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    // Read as the matte pipeline reads it: the settings' outline look, with its option's style.
    outline(painter, figure, matteOutline(matteOutlineLook(settings, prefix), prefix), scale);
    painter.end();
    return canvas;
}

TEST(Outline, SolidRingSurroundsTheFigureOnly)
{
    const QString prefix = QStringLiteral("cutoutOutline");
    const QImage canvas = outlined(squareFigure(), outlineSettings(prefix, 1, 3, 0x0000FF, 50), prefix);
    // Half opacity turns 255 into 128, and as the canvas is premultiplied the blue channel holds
    // 128 as well.
    const QRgb half = qRgba(0, 0, 128, 128);
    // A size of 3 around columns 20 to 39 covers 17 to 19 and 40 to 42.
    for (const int x : {17, 18, 19, 40, 41, 42})
        EXPECT_EQ(canvas.pixel(x, 30), half) << x;
    // Columns 16 and 43 lie just beyond the ring. Columns 20, 30 and 39 belong to the figure,
    // which is left clear, so the outline does not show through a translucent figure.
    for (const int x : {16, 20, 30, 39, 43})
        EXPECT_EQ(qAlpha(canvas.pixel(x, 30)), 0) << x;
    // The square window of the grow reaches the corners too.
    EXPECT_EQ(canvas.pixel(17, 17), half);
}

TEST(Outline, DrawsNothingWhenOffOrTooThin)
{
    const QString prefix = QStringLiteral("maskOutline");
    QJsonObject disabled = outlineSettings(prefix, 1);
    disabled.insert(prefix + QStringLiteral("Enabled"), false);
    // In the third row 4 × 0.02 = 0.08 falls below the limit of a tenth. The other rows fail on
    // the option, on the switch, or because their keys are absent.
    const struct {
        const char* why;
        QJsonObject settings;
        double scale;
    } rows[] = {
        {"type 0 though enabled", outlineSettings(prefix, 0), 1},
        {"disabled", disabled, 1},
        {"size times scale below a tenth", outlineSettings(prefix, 1, 4), 0.02},
        {"no settings", QJsonObject(), 1},
    };
    for (const auto& row : rows) {
        const QImage canvas = outlined(squareFigure(), row.settings, prefix, row.scale);
        EXPECT_EQ(alphaSum(canvas.convertToFormat(QImage::Format_Alpha8)), 0) << row.why;
    }
}

// Under this prefix options 3 and 4 map to looks 3 and 5, so two different look numbers must lead
// to the same drawing.
TEST(Outline, TheTwoTexturedOptionsDrawAlike)
{
    const QString prefix = QStringLiteral("cutoutOutline");
    // "撕纸描边" and "手绘描边".
    EXPECT_EQ(outlined(squareFigure(), outlineSettings(prefix, 3), prefix),
        outlined(squareFigure(), outlineSettings(prefix, 4), prefix));
}

// Each look around a disc, side by side: solid, dashed, textured, wave, glow, triple, offset.
TEST(Outline, LooksMatchTheirReferencePictures)
{
    const QString mask = QStringLiteral("maskOutline");
    const QString cutout = QStringLiteral("cutoutOutline");
    QPainterPath disc;
    // The disc spans 11 to 37 in its cell of 48, which leaves 11 pixels on each side for the
    // outline.
    disc.addEllipse(QPointF(24, 24), 13, 13);
    const QImage figure = filledAlpha(disc, QSize(48, 48));
    const struct {
        QString prefix;
        int type;
        int look;
    } looks[]
        = {{cutout, 1, 1}, {cutout, 2, 2}, {cutout, 3, 3}, {cutout, 8, 4}, {mask, 2, 6}, {mask, 4, 7}, {mask, 3, 8}};
    QImage sheet(48 * int(std::size(looks)), 48, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::transparent);
    QPainter painter(&sheet);
    for (int i = 0; i < int(std::size(looks)); ++i) {
        // Pins each option to its look first, so a changed mapping fails with a number and not as
        // a puzzling picture difference.
        ASSERT_EQ(outlineStyle(looks[i].prefix, looks[i].type), looks[i].look);
        painter.drawImage(
            48 * i, 0, outlined(figure, outlineSettings(looks[i].prefix, looks[i].type), looks[i].prefix));
    }
    painter.end();
    expectGolden(sheet, QStringLiteral("outline-looks"), 4);
}

} // namespace
