/*
 * Checks how captions are drawn, by reading the rendered pictures back pixel by pixel. Most tests
 * build a clip with textClip, pass its style as JSON, render it with renderStyledText and measure
 * the result with ink, the box of visible pixels, or compare it with a second rendering. The later
 * tests cover backgrounds and bubbles, the placing of a text or graphic layer on a canvas, and the
 * room a picture leaves for its effects. Sizes are mostly given for a canvas 1920 wide, where the
 * raster is 1728 wide.
 */
#include "render/StyledText.h"
#include "render/TextBackgrounds.h"
#include "render/TextRenderer.h"

#include "RenderTestImages.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <gtest/gtest.h>
#include <set>

using namespace tesk;
using namespace tesk::testing;

namespace {

// A clip with just enough set to be drawn; the style keys go into `visual`, and 56 is the size the
// tests assume unless they name one.
TextClip textClip(const QString& text, const QJsonObject& visual = {}, double fontSize = 56)
{
    TextClip clip;
    clip.text = text;
    clip.fontSize = fontSize;
    clip.enabled = true;
    clip.durationMs = 3000;
    clip.transform.visual = visual;
    return clip;
}

// Only the plain glyphs: the default stroke switched off.
QJsonObject plain(QJsonObject extra = {})
{
    // A stroke setting already in `extra` is kept: a missing key reads as false, but
    // plain({{"textStrokeEnabled", true}}) stays true.
    extra.insert(QStringLiteral("textStrokeEnabled"), extra.value(QStringLiteral("textStrokeEnabled")).toBool(false));
    return extra;
}

// The box of pixels whose alpha is above the threshold, null when there is none. 0 takes in the
// faintest fringe; a high value such as 200 leaves soft edges out.
QRect ink(const QImage& image, int threshold = 0)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > threshold)
                box = box.united(QRect(x, y, 1, 1));
        }
    }
    return box;
}

// One row of the size test; `name` becomes part of the test's name.
struct SizeCase {
    const char* name;
    const char* text;
    int canvasWidth;
};

class StyledTextSizes : public ::testing::TestWithParam<SizeCase> { };

TEST_P(StyledTextSizes, WidthFollowsCanvasHeightFollowsText)
{
    const SizeCase& row = GetParam();
    // Sixteen by nine: 1080 for 1920 and 720 for 1280.
    const int canvasHeight = row.canvasWidth * 9 / 16;
    const QImage raster
        = renderStyledText(textClip(QString::fromUtf8(row.text), plain()), row.canvasWidth, canvasHeight);
    // Nine tenths of the canvas: 1728 and 1152.
    EXPECT_EQ(raster.width(), int(row.canvasWidth * 0.9)) << row.name;
    EXPECT_EQ(raster.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_LE(raster.height(), canvasHeight);
    const QRect box = ink(raster);
    // A null box has no useful centre, so the checks below need some ink.
    ASSERT_FALSE(box.isEmpty()) << row.name;
    // Centred line, centred vertically.
    EXPECT_NEAR(box.center().x(), raster.width() / 2.0, raster.width() * 0.03) << row.name;
    EXPECT_NEAR(box.center().y(), raster.height() / 2.0, 3) << row.name;
    // Pixel size 56 scaled by width / 1920, plus margins.
    const double pixels = std::max(8, int(56 * row.canvasWidth / 1920.0));
    EXPECT_GT(raster.height(), pixels * 0.6) << row.name;
    EXPECT_LT(raster.height(), pixels * 2.2) << row.name;
    EXPECT_TRUE(premultipliedValid(raster));
}

// The last argument names each case; GoogleTest wants such names unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Text, StyledTextSizes,
    ::testing::Values(SizeCase{"latin_1920", "Hello world", 1920}, SizeCase{"latin_1280", "Hello world", 1280},
        SizeCase{"cjk_1920", "你好世界", 1920}, SizeCase{"cjk_1280", "你好世界", 1280},
        SizeCase{"mixed_1920", "Tesk 字幕 test", 1920}, SizeCase{"mixed_1280", "Tesk 字幕 test", 1280}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StyledText, LinesAlignmentAndSpacing)
{
    const QImage one = renderStyledText(textClip(QStringLiteral("one"), plain()), 1920, 1080);
    const QImage two = renderStyledText(textClip(QStringLiteral("one\nlonger two"), plain()), 1920, 1080);
    EXPECT_GT(two.height(), one.height() + 40);
    const QImage spaced
        = renderStyledText(textClip(QStringLiteral("one\nlonger two"), plain({{"textLineSpacing", 40}})), 1920, 1080);
    EXPECT_GT(spaced.height(), two.height() + 30);
    // A spacing far below the line height would make the total negative; the raster must still
    // keep at least 2 rows.
    const QImage squeezed
        = renderStyledText(textClip(QStringLiteral("one\nlonger two"), plain({{"textLineSpacing", -500}})), 1920, 1080);
    EXPECT_GE(squeezed.height(), 2);

    // In these rows 0 aligns left and 2 right, and the ink must come within 20 pixels of that
    // side.
    const QImage left = renderStyledText(textClip(QStringLiteral("left"), plain({{"textAlign", 0}})), 1920, 1080);
    const QImage right = renderStyledText(textClip(QStringLiteral("right"), plain({{"textAlign", 2}})), 1920, 1080);
    EXPECT_LT(ink(left).left(), 20);
    EXPECT_GT(ink(right).right(), 1728 - 20);
}

TEST(StyledText, FontSizeOfTheVisualWinsAndHasAFloor)
{
    const QImage clipSize = renderStyledText(textClip(QStringLiteral("Size"), plain(), 30), 1920, 1080);
    // The clip says 30 and the visual 120. Four times the size should give well over twice the ink
    // height.
    const QImage visualSize
        = renderStyledText(textClip(QStringLiteral("Size"), plain({{"textFontSize", 120}}), 30), 1920, 1080);
    EXPECT_GT(ink(visualSize).height(), 2 * ink(clipSize).height());
    const QImage tiny = renderStyledText(textClip(QStringLiteral("Size"), plain(), 1), 1920, 1080);
    const QImage eight = renderStyledText(textClip(QStringLiteral("Size"), plain(), 8), 1920, 1080);
    // Sizes 1 and 8 give the same picture, so 8 is the smallest size drawn.
    EXPECT_EQ(tiny, eight);
}

TEST(StyledText, HighlightsColourEveryOccurrence)
{
    TextClip clip = textClip(QStringLiteral("ab AB ab"), plain({{"textAlign", 0}, {"textBold", false}}));
    // Written in a case that occurs nowhere in the text, so a match has to ignore case.
    clip.highlights = {QStringLiteral("Ab")};
    const QImage marked = renderStyledText(clip, 1920, 1080);
    int yellowColumns = 0;
    for (int x = 0; x < marked.width(); ++x) {
        for (int y = 0; y < marked.height(); ++y) {
            const QRgb pixel = marked.pixel(x, y);
            // Yellow means opaque, strong in red and weak in blue; a white pixel fails with its
            // blue of 255.
            if (qAlpha(pixel) == 255 && qBlue(pixel) < 160 && qRed(pixel) > 240) {
                ++yellowColumns;
                // One hit is enough, so each column counts once however tall the letters are.
                break;
            }
        }
    }
    EXPECT_GT(yellowColumns, 60);
    // An empty string can be found at every position of a text, so it must count as no highlight
    // at all.
    clip.highlights = {QString()};
    EXPECT_EQ(
        renderStyledText(clip, 1920, 1080), renderStyledText(textClip(clip.text, clip.transform.visual), 1920, 1080));
}

TEST(StyledText, BilingualShowsTheSourceOnASecondLine)
{
    TextClip clip = textClip(QStringLiteral("Hello"), plain());
    clip.subtitle = {{"bilingual", true}, {"sourceText", QStringLiteral("你好")}};
    EXPECT_EQ(displayedText(clip), QStringLiteral("Hello\n你好"));
    // A source equal to the text is shown once, not repeated on a second line.
    clip.subtitle.insert(QStringLiteral("sourceText"), QStringLiteral("Hello"));
    EXPECT_EQ(displayedText(clip), QStringLiteral("Hello"));
}

TEST(StyledText, EachStyleChangesThePicture)
{
    const QImage base = renderStyledText(textClip(QStringLiteral("Style"), plain()), 1920, 1080);
    // Each entry switches on one effect over the plain look, so a difference from `base` belongs
    // to that effect.
    const QList<QJsonObject> styles{plain({{"textStrokeEnabled", true}, {"textStrokeSize", 6}}),
        plain({{"textGlowEnabled", true}}), plain({{"textShadowEnabled", true}}),
        plain({{"textBackgroundEnabled", true}}), plain({{"textBendEnabled", true}, {"textBendAmount", 50}}),
        plain({{"textArtStyle", 5}}), plain({{"textOpacity", 50}})};
    for (const QJsonObject& style : styles) {
        const QImage styled = renderStyledText(textClip(QStringLiteral("Style"), style), 1920, 1080);
        EXPECT_NE(styled, base) << QJsonDocument(style).toJson().constData();
        EXPECT_TRUE(premultipliedValid(styled));
    }
    // Opacity 50 multiplies alpha by 127/255.
    const QImage half = renderStyledText(textClip(QStringLiteral("Style"), plain({{"textOpacity", 50}})), 1920, 1080);
    // Equal sizes make a position in one picture the same spot in the other.
    EXPECT_EQ(half.size(), base.size());
    // The first fully opaque pixel of the plain picture. There the halved alpha is exactly 255 *
    // 127 / 255 = 127; on an antialiased edge it would depend on the edge.
    const QPoint solid = [&] {
        for (int y = 0; y < base.height(); ++y)
            for (int x = 0; x < base.width(); ++x)
                if (qAlpha(base.pixel(x, y)) == 255)
                    return QPoint(x, y);
        return QPoint();
    }();
    EXPECT_EQ(qAlpha(half.pixel(solid)), 127);
    // Full opacity must match a style that does not mention opacity.
    EXPECT_EQ(renderStyledText(textClip(QStringLiteral("Style"), plain({{"textOpacity", 100}})), 1920, 1080), base);
}

TEST(StyledText, BendLowersTheEnds)
{
    // Arch 50: the line ends drop by up to 0.1 of the raster width.
    const QImage flat
        = renderStyledText(textClip(QStringLiteral("a wide line of bent text here"), plain()), 1920, 1080);
    const QImage bent = renderStyledText(textClip(QStringLiteral("a wide line of bent text here"),
                                             plain({{"textBendEnabled", true}, {"textBendAmount", 50}})),
        1920, 1080);
    // The text is narrower than the raster, so its ends drop by less than the full 172.8 pixels;
    // 20 is enough to show the bend.
    EXPECT_GT(ink(bent).height(), ink(flat).height() + 20);
    // An amount this close to zero has to draw exactly the straight line.
    const QImage nearlyFlat = renderStyledText(textClip(QStringLiteral("a wide line of bent text here"),
                                                   plain({{"textBendEnabled", true}, {"textBendAmount", 0.0005}})),
        1920, 1080);
    EXPECT_EQ(nearlyFlat, flat);
}

// The horizontal reach of a shadow's fringe beyond the glyphs, in pixels.
int shadowFringe(double blur)
{
    // With distance 0 the shadow lies right behind the glyph, so whatever shows at its side is
    // blur. The canvas of 3840 draws at twice the 1920 size.
    const QImage raster = renderStyledText(textClip(QStringLiteral("I"),
                                               plain({{"textShadowEnabled", true}, {"textShadowDistance", 0},
                                                   {"textShadowOpacity", 100}, {"textShadowBlur", blur}})),
        3840, 2160);
    // The middle row crosses the upright stem of the letter.
    const int row = raster.height() / 2;
    int shadowLeft = -1;
    int glyphLeft = -1;
    for (int x = 0; x < raster.width(); ++x) {
        const QRgb pixel = raster.pixel(x, row);
        // The first visible pixel belongs to the shadow, the first one with strong red to the
        // glyph; -1 means not found yet.
        if (shadowLeft < 0 && qAlpha(pixel) > 0)
            shadowLeft = x;
        if (glyphLeft < 0 && qRed(pixel) > 128)
            glyphLeft = x;
    }
    return glyphLeft - shadowLeft;
}

TEST(StyledText, ShadowBlurIsCappedAtItsRadiusLimit)
{
    // Blur 200 and 300 reach equally far, so the limit is already met at 200, while 40 has to
    // reach less far.
    const int capped = shadowFringe(200);
    EXPECT_EQ(capped, shadowFringe(300));
    EXPECT_LE(capped, 302);
    EXPECT_LT(shadowFringe(40), capped);
    EXPECT_LE(shadowFringe(0.5), 1); // only the glyph edge's smoothing
}

TEST(StyledText, TallTextIsCutAtTheCanvasHeight)
{
    // Size 200 becomes 66 pixels on a canvas 640 wide, so ten lines need far more than the 360
    // available.
    const QImage tall
        = renderStyledText(textClip(QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8\n9\n10"), plain(), 200), 640, 360);
    EXPECT_EQ(tall.height(), 360);
}

TEST(StyledText, EmptyTextIsATransparentStrip)
{
    // Spaces alone still give a picture of the usual width, not a null one.
    const QImage empty = renderStyledText(textClip(QStringLiteral("   "), plain()), 1920, 1080);
    EXPECT_EQ(empty.width(), 1728);
    EXPECT_GE(empty.height(), 2);
    EXPECT_TRUE(ink(empty).isEmpty());
}

TEST(StyledText, CachedInTheCallersCache)
{
    const TextClip clip = textClip(QStringLiteral("cached"), plain({{"textShadowEnabled", true}}));
    StyledTextCache cache;
    // QImage copies share a cacheKey while separately drawn pictures have different ones, so equal
    // keys prove that the second call drew nothing.
    EXPECT_EQ(
        renderStyledText(clip, 1920, 1080, &cache).cacheKey(), renderStyledText(clip, 1920, 1080, &cache).cacheKey());
    // The canvas size is part of what tells entries apart.
    EXPECT_NE(
        renderStyledText(clip, 1920, 1080, &cache).cacheKey(), renderStyledText(clip, 1280, 720, &cache).cacheKey());
    // A changed style is drawn again; a key stored at its default is the same look and shares the
    // raster; without a cache every call draws.
    const TextClip italic
        = textClip(QStringLiteral("cached"), plain({{"textShadowEnabled", true}, {"textItalic", true}}));
    EXPECT_NE(
        renderStyledText(italic, 1920, 1080, &cache).cacheKey(), renderStyledText(clip, 1920, 1080, &cache).cacheKey());
    // Bold is on by default, so naming it changes nothing.
    const TextClip bold = textClip(QStringLiteral("cached"), plain({{"textShadowEnabled", true}, {"textBold", true}}));
    EXPECT_EQ(
        renderStyledText(bold, 1920, 1080, &cache).cacheKey(), renderStyledText(clip, 1920, 1080, &cache).cacheKey());
    EXPECT_NE(renderStyledText(clip, 1920, 1080).cacheKey(), renderStyledText(clip, 1920, 1080).cacheKey());
}

// A text over an opaque blue box with square corners, which makes edges and colour easy to read
// back.
QImage withBackground(const QJsonObject& extra)
{
    QJsonObject style = plain({{"textBackgroundEnabled", true}, {"textBackgroundOpacity", 100},
        {"textBackgroundColor", 0x2040ff}, {"textBackgroundRadius", 0}});
    // Keys in `extra` replace the ones set above.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        style.insert(it.key(), it.value());
    return renderStyledText(textClip(QStringLiteral("Bubble"), style), 1920, 1080);
}

TEST(TextBackgrounds, PlainBoxReachesTheMarginAroundTheGlyphs)
{
    const QImage boxed = withBackground({});
    const QRect glyphs = ink(renderStyledText(textClip(QStringLiteral("Bubble"), plain()), 1920, 1080));
    // The threshold of 200 finds the solid box and skips faint edge pixels.
    const QRect box = ink(boxed, 200);
    EXPECT_NEAR(box.left(), glyphs.left() - 8, 2);
    EXPECT_NEAR(box.right(), glyphs.right() + 8, 2);
    // Two pixels in from the left is still inside the 8 pixel margin, so no glyph covers the spot.
    // qRgb has alpha 255, so this also checks that the box is opaque.
    EXPECT_EQ(boxed.pixel(box.left() + 2, box.center().y()), qRgb(0x20, 0x40, 0xff));
}

TEST(TextBackgrounds, TailsPuffsAndStudioBubbles)
{
    const QImage box = withBackground({});
    const QImage speech = withBackground({{"textBubbleType", 1}});
    EXPECT_NE(speech, box);
    // Types 1 and 3 draw the same bubble, type 2 another one.
    EXPECT_EQ(speech, withBackground({{"textBubbleType", 3}}));
    EXPECT_NE(withBackground({{"textBubbleType", 2}}), speech);
    // A tail below the box.
    EXPECT_GT(ink(speech, 200).bottom(), ink(box, 200).bottom() + 5);
    // Holds one short fingerprint per bubble; a set drops duplicates, so its size tells how many
    // differ.
    std::set<qint64> seen;
    for (const int index : {0, 15, 26, 37, 48, 58, 59, 64, 77, 89, 95}) {
        // Studio bubbles start at type 10, so index 0 is type 10 and index 95 is type 105.
        const QImage studio = withBackground({{"textBubbleType", 10 + index}, {"textBubbleAccentColor", 0xff2000}});
        EXPECT_NE(studio, box) << index;
        EXPECT_TRUE(premultipliedValid(studio)) << index;
        QCryptographicHash hash(QCryptographicHash::Md5);
        // Hashes the whole pixel buffer; at 32 bits a pixel the rows have no padding whose content
        // could vary.
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(studio.constBits()), studio.sizeInBytes()));
        // The first 8 bytes of the digest become 16 hex digits and so one 64 bit number.
        seen.insert(qint64(hash.result().left(8).toHex().toULongLong(nullptr, 16)));
    }
    // Eleven indices, eleven different pictures.
    EXPECT_EQ(seen.size(), 11u);
    EXPECT_NE(withBackground({{"textBubbleType", 10}, {"textBubbleOutline", 0}}),
        withBackground({{"textBubbleType", 10}, {"textBubbleOutline", 100}}));
}

TEST(TextBackgrounds, BubbleTailClampsToTheBox)
{
    // Family 0: the tail sits at 14 % of the width for -100 and 86 % for +100, whatever the
    // variant, so the two tails lie 0.72 of the width apart.
    auto tailColumn = [](int index, double tail) {
        QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setBrush(Qt::white);
        painter.setPen(Qt::NoPen);
        // The box spans columns 20 to 180 and rows 20 to 120.
        studioBubble(painter, QRectF(20, 20, 160, 100), index, Qt::red, 0, tail, 0);
        painter.end();
        int sum = 0;
        int count = 0;
        for (int x = 0; x < image.width(); ++x) {
            // Row 126 lies 6 below the box, so only the tail is met there; the mean of its columns
            // is its centre.
            if (qAlpha(image.pixel(x, 126)) > 128) {
                sum += x;
                ++count;
            }
        }
        // No tail on that row gives -1, which no real column can be.
        return count ? double(sum) / count : -1.0;
    };
    for (const int index : {3, 9}) {
        // 14 % of 160 puts one tail at column 42.4 and 86 % the other at 157.6, which is 115.2
        // apart.
        EXPECT_NEAR(tailColumn(index, 100) - tailColumn(index, -100), 0.72 * 160, 2) << index;
        // 400 is held at the limit for 100.
        EXPECT_EQ(tailColumn(index, 100), tailColumn(index, 400)) << index;
    }
}

TEST(TextLayer, AnchoredAtTheSubtitleLine)
{
    QImage canvas = transparentCanvas(640, 360);
    QPainter painter(&canvas);
    paintTextLayer(painter, textClip(QStringLiteral("Anchor"), plain()), 0, QSize(640, 360));
    painter.end();
    const QRect box = ink(canvas);
    ASSERT_FALSE(box.isEmpty());
    EXPECT_NEAR(box.center().x(), 320, 4);
    // The text's centre stands at 88 % of the canvas height, here row 316.8.
    EXPECT_NEAR(box.center().y(), 360 * 0.88, 4);
    // For a plain text clip renderText gives the same picture as renderStyledText.
    EXPECT_EQ(renderText(textClip(QStringLiteral("Anchor"), plain()), 640, 360),
        renderStyledText(textClip(QStringLiteral("Anchor"), plain()), 640, 360));
}

TEST(TextLayer, GraphicsStandAtTheCentreAndOversizedOnesDrawNothing)
{
    // The clip has no text; the shape comes from the graphic entry and its size from the visual.
    TextClip graphic = textClip(QString(), {{"textShapeWidth", 100}, {"textShapeHeight", 40}});
    graphic.subtitle = {{"graphic", QJsonObject{{"kind", "rectangle"}}}};
    graphic.transform.x = 30;
    QImage canvas = transparentCanvas(640, 360);
    QPainter painter(&canvas);
    paintTextLayer(painter, graphic, 0, QSize(640, 360));
    const QRect box = ink(canvas);
    // The offset of 30 moves the shape by 30 canvas pixels. Scaled by 640 / 1920 like the font
    // size, it would be only 10.
    EXPECT_NEAR(box.center().x(), 320 + 30, 2);
    EXPECT_NEAR(box.center().y(), 180, 2);
    EXPECT_NEAR(box.width(), 100, 2);

    QImage empty = transparentCanvas(64, 36);
    QPainter other(&empty);
    // At 8192 on both sides the graphic is refused: the canvas stays untouched and renderText
    // answers with a null picture.
    graphic.transform.visual = {{"textShapeWidth", 8192}, {"textShapeHeight", 8192}};
    paintTextLayer(other, graphic, 0, QSize(64, 36));
    other.end();
    EXPECT_EQ(empty, transparentCanvas(64, 36));
    EXPECT_TRUE(renderText(graphic, 64, 36).isNull());
}

} // namespace

namespace {

// The outermost row and column of a picture hold nothing: whatever was drawn ended inside it.
bool borderClear(const QImage& image)
{
    // Any alpha above 0 counts, so even the faintest fringe cut off at the edge is caught.
    for (int x = 0; x < image.width(); ++x) {
        if (qAlpha(image.pixel(x, 0)) || qAlpha(image.pixel(x, image.height() - 1)))
            return false;
    }
    for (int y = 0; y < image.height(); ++y) {
        if (qAlpha(image.pixel(0, y)) || qAlpha(image.pixel(image.width() - 1, y)))
            return false;
    }
    return true;
}

} // namespace

// A caption's shadow, glow and stroke end inside its picture wherever they reach, down, up or
// past the line's ends; a short line and a line as wide as the picture allows alike.
TEST(StyledText, ThePictureHoldsShadowGlowAndStrokeWhereverTheyReach)
{
    // At 45 degrees a distance of 40 is about 28 pixels on each axis. Angles turn from right
    // towards down, so 90 points down and -135 up and left.
    const QJsonObject shadow{
        {"textShadowEnabled", true}, {"textShadowOpacity", 100}, {"textShadowDistance", 40}, {"textShadowAngle", 45}};
    struct Row {
        const char* reason;
        QJsonObject style;
    };
    // These styles do not go through plain(), so the default stroke is drawn along with each
    // effect.
    const Row rows[] = {
        {"a shadow 40 down and right", shadow},
        {"a hard shadow straight down",
            QJsonObject{{"textShadowEnabled", true}, {"textShadowOpacity", 100}, {"textShadowDistance", 120},
                {"textShadowAngle", 90}, {"textShadowBlur", 0}}},
        {"a soft shadow up and left",
            QJsonObject{{"textShadowEnabled", true}, {"textShadowOpacity", 100}, {"textShadowDistance", 90},
                {"textShadowAngle", -135}, {"textShadowBlur", 60}}},
        {"a wide glow", QJsonObject{{"textGlowEnabled", true}, {"textGlowStrength", 100}, {"textGlowRange", 120}}},
        {"a thick stroke", QJsonObject{{"textStrokeEnabled", true}, {"textStrokeSize", 60}}},
    };
    for (const Row& row : rows) {
        // The text is UTF-8 and goes through fromUtf8 below, as the short one holds Chinese
        // characters.
        for (const char* text : {"Ag 文字", "Aggy wide caption running right across the picture gjpq"}) {
            // Names the style and the text in a failure, since the same checks run for every pair.
            SCOPED_TRACE(std::string(row.reason) + " / " + text);
            const QImage picture = renderStyledText(textClip(QString::fromUtf8(text), row.style, 64), 1920, 1080);
            ASSERT_FALSE(picture.isNull());
            EXPECT_TRUE(borderClear(picture)) << picture.width() << " x " << picture.height();
        }
    }
}
