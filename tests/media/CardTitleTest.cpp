/*
 * Checks how a card title is drawn, cached and shown. drawCardTitle() turns a key of text, font,
 * width, colour and pixel ratio into a picture; CardTitleImages keeps such pictures up to a byte
 * limit; CardTitle is the item that shows them in a window. The tests take them in that order and
 * look at pixels for the drawing, but at QImage cache keys to tell a shared picture from an equal
 * one drawn again.
 */
#include "media/library/CardTitle.h"

#include <QFont>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace tesk {
namespace {

// Sized in pixels, not points, so the screen's resolution does not change the measures the tests
// expect.
QFont titleFont(int pixels = 10)
{
    QFont font;
    font.setPixelSize(pixels);
    return font;
}

// The defaults describe one plain title, so a test names only what it varies.
CardTitleKey titleKey(const QString& text, qreal width = 78, QRgb color = qRgb(255, 0, 0), qreal ratio = 1)
{
    return {text, titleFont(), width, color, ratio};
}

// The columns holding ink, as [first, last], or [-1, -1] for a blank picture.
std::pair<int, int> inkColumns(const QImage& image)
{
    // Goes through the columns from left to right and leaves each at its first inked pixel; the
    // last inked column found overwrites the ones before. Faint edge pixels count as ink too.
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (qAlpha(image.pixel(x, y)) > 0) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
        }
    }
    return {first, last};
}

TEST(CardTitle, CentresATitleThatFitsAndCutsOneThatDoesNotAtItsEnd)
{
    struct Row {
        const char* name;
        QString text;
        bool elided;
    };
    // Arabic runs from right to left, so these rows check centring and cutting in both directions.
    const Row rows[] = {
        {"a short Latin title", QStringLiteral("Sun"), false},
        {"a short Chinese title", QStringLiteral("贴纸 12"), false},
        {"a short Arabic title", QStringLiteral("شمس"), false},
        {"a long Latin title", QStringLiteral("A catalogue title far too long for one card"), true},
        {"a long Arabic title", QStringLiteral("عنوان طويل جدا لا يتسع في بطاقة واحدة"), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CardTitlePicture picture = drawCardTitle(titleKey(row.text));
        EXPECT_EQ(picture.elided, row.elided);
        ASSERT_FALSE(picture.image.isNull());
        EXPECT_EQ(picture.image.width(), 78);
        EXPECT_GT(picture.height, 9) << "at least the font's size";
        EXPECT_EQ(picture.image.height(), qCeil(picture.height));
        const auto [first, last] = inkColumns(picture.image);
        ASSERT_GE(first, 0) << "the text is drawn";
        const int leftGap = first;
        // In a picture 78 wide with ink from column 30 to 46, the gaps are 30 and 78 - 1 - 46 =
        // 31. The tolerance of 2 covers rounding and the uneven edges of the letters.
        const int rightGap = picture.image.width() - 1 - last;
        if (row.elided)
            EXPECT_GT(last - first, 60) << "a cut title uses the width";
        else
            EXPECT_LE(std::abs(leftGap - rightGap), 2) << "left " << leftGap << ", right " << rightGap;
    }
}

// Whether a picture holds some ink and all of it in the channels of a pure colour.
bool inkedOnlyIn(const QImage& image, QRgb colour)
{
    // Only channels that are zero in the colour are tested: for pure red, any green or blue fails.
    // Clear pixels are skipped, and more than 10 inked ones are needed so that a blank picture
    // does not pass.
    int inked = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) == 0)
                continue;
            ++inked;
            if ((qRed(colour) == 0 && qRed(pixel) != 0) || (qGreen(colour) == 0 && qGreen(pixel) != 0)
                || (qBlue(colour) == 0 && qBlue(pixel) != 0))
                return false;
        }
    }
    return inked > 10;
}

TEST(CardTitle, DrawsInTheGivenColourOnClearGround)
{
    const QImage red = drawCardTitle(titleKey(QStringLiteral("Sun"), 78, qRgb(255, 0, 0))).image;
    EXPECT_TRUE(inkedOnlyIn(red, qRgb(255, 0, 0)));
    // Shows that the helper does tell colours apart, so the check before it means something.
    EXPECT_FALSE(inkedOnlyIn(red, qRgb(0, 0, 255)));
    EXPECT_EQ(qAlpha(red.pixel(0, 0)), 0) << "the ground stays clear";
    EXPECT_TRUE(
        inkedOnlyIn(drawCardTitle(titleKey(QStringLiteral("Sun"), 78, qRgb(0, 0, 255))).image, qRgb(0, 0, 255)));
}

TEST(CardTitle, DrawsAtThePixelRatioInTheSameItemSize)
{
    const CardTitlePicture one = drawCardTitle(titleKey(QStringLiteral("Sun"), 78, qRgb(255, 0, 0), 1));
    const CardTitlePicture two = drawCardTitle(titleKey(QStringLiteral("Sun"), 78, qRgb(255, 0, 0), 2));
    EXPECT_EQ(two.image.width(), 156);
    EXPECT_EQ(two.image.devicePixelRatio(), 2);
    EXPECT_DOUBLE_EQ(two.height, one.height);
    // The height is scaled first and rounded up afterwards: a line of 11.5 gives 23 rows at ratio
    // 2, where rounding first would give 24.
    EXPECT_EQ(two.image.height(), qCeil(one.height * 2));
}

TEST(CardTitle, ShowsLineBreaksAsSpacesOnOneLine)
{
    const CardTitlePicture broken = drawCardTitle(titleKey(QStringLiteral("Big\nSun")));
    const CardTitlePicture spaced = drawCardTitle(titleKey(QStringLiteral("Big Sun")));
    EXPECT_DOUBLE_EQ(broken.height, spaced.height);
    // Compares the pixels, so the line break must leave no trace, neither a second line nor a
    // different gap.
    EXPECT_EQ(broken.image, spaced.image);
}

TEST(CardTitle, DrawsNothingForAnEmptyTitleOrNoRoomButKeepsTheLineHeight)
{
    const CardTitlePicture empty = drawCardTitle(titleKey(QString()));
    EXPECT_TRUE(empty.image.isNull());
    // The line height comes from the font, so an empty title still has one.
    EXPECT_GT(empty.height, 9);
    const CardTitlePicture narrow = drawCardTitle(titleKey(QStringLiteral("Sun"), 0));
    EXPECT_TRUE(narrow.image.isNull());
    EXPECT_TRUE(drawCardTitle(titleKey(QStringLiteral("Sun"), -5)).image.isNull());
    // Every ordered comparison with NaN is false, so a test for width <= 0 alone would let it
    // through.
    EXPECT_TRUE(drawCardTitle(titleKey(QStringLiteral("Sun"), qQNaN())).image.isNull());
}

TEST(CardTitleImages, DrawsATitleOnceAndAnotherPictureForAnyOtherKey)
{
    CardTitleImages images;
    const CardTitleKey sun = titleKey(QStringLiteral("Sun"));
    const QImage first = images.picture(sun).image;
    // Copies of a QImage share its cache key, while a second drawing has a new one even if the
    // pixels match. Equal keys therefore prove that nothing was drawn again.
    EXPECT_EQ(images.picture(sun).image.cacheKey(), first.cacheKey()) << "the kept picture itself";
    EXPECT_EQ(images.count(), 1);

    // titleKey() has no font parameter, so the font is changed on a copy.
    CardTitleKey bigger = sun;
    bigger.font = titleFont(12);
    struct Row {
        const char* name;
        CardTitleKey key;
    };
    const Row rows[] = {
        {"another text", titleKey(QStringLiteral("Moon"))},
        {"another font", bigger},
        {"another width", titleKey(QStringLiteral("Sun"), 60)},
        {"another colour", titleKey(QStringLiteral("Sun"), 78, qRgb(0, 0, 255))},
        {"another pixel ratio", titleKey(QStringLiteral("Sun"), 78, qRgb(255, 0, 0), 2)},
    };
    // Starts at 1 for the first picture, and each row must add exactly one, up to 6. A field left
    // out of the key comparison would give back the first picture and leave the count behind.
    int count = 1;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(images.contains(row.key));
        EXPECT_NE(images.picture(row.key).image.cacheKey(), first.cacheKey());
        EXPECT_EQ(images.count(), ++count);
    }
}

TEST(CardTitleImages, KeepsWithinTheLimitLettingTheLeastRecentlyUsedGoFirst)
{
    CardTitleImages images;
    // The byte size is measured, not assumed. The titles share font, width and ratio, so their
    // pictures take the same space and a limit of 3 * one holds exactly three.
    const qint64 one = drawCardTitle(titleKey(QStringLiteral("t0"))).image.sizeInBytes();
    images.setByteLimit(int(3 * one));
    QSignalSpy counted(&images, &CardTitleImages::countChanged);
    images.picture(titleKey(QStringLiteral("t0")));
    images.picture(titleKey(QStringLiteral("t1")));
    images.picture(titleKey(QStringLiteral("t2")));
    EXPECT_EQ(images.count(), 3);
    // One signal for each picture added.
    EXPECT_EQ(counted.count(), 3);
    // t0 used again, so t1 is the one to go when t3 comes.
    images.picture(titleKey(QStringLiteral("t0")));
    images.picture(titleKey(QStringLiteral("t3")));
    EXPECT_EQ(images.count(), 3);
    // The fourth picture must push one out, not stretch the limit.
    EXPECT_LE(images.bytes(), 3 * one);
    EXPECT_TRUE(images.contains(titleKey(QStringLiteral("t0"))));
    EXPECT_FALSE(images.contains(titleKey(QStringLiteral("t1"))));
    EXPECT_TRUE(images.contains(titleKey(QStringLiteral("t2"))));
    EXPECT_TRUE(images.contains(titleKey(QStringLiteral("t3"))));

    images.setByteLimit(int(one));
    EXPECT_EQ(images.count(), 1) << "a lower limit lets pictures go at once";
    // A negative limit is stored as 0, which empties the cache. A picture asked for then is still
    // returned to the caller.
    images.setByteLimit(-1);
    EXPECT_EQ(images.byteLimit(), 0);
    EXPECT_EQ(images.count(), 0);
    EXPECT_FALSE(images.picture(titleKey(QStringLiteral("t4"))).image.isNull()) << "still drawn, only not kept";
    EXPECT_EQ(images.count(), 0);
}

// The item in a window: it takes the line's height, shares the kept picture, and follows the
// text, the colour and its width.
TEST(CardTitle, TakesTheLineHeightAndSharesTheKeptPicture)
{
    QQuickWindow window;
    window.resize(200, 100);
    // Declared before the items that point to it, so it outlives them. The items in turn are
    // destroyed before the window, which is their parent, and so are never deleted by it.
    CardTitleImages images;
    CardTitle first(window.contentItem());
    CardTitle second(window.contentItem());
    for (CardTitle* item : {&first, &second}) {
        item->setWidth(78);
        item->setFont(titleFont());
        item->setColor(QColor(255, 0, 0));
        item->setImages(&images);
        item->setText(QStringLiteral("Sun"));
    }
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The items get their pictures only once the window is running, so the test waits for them
    // instead of reading them after the setters.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !first.picture().isNull() && !second.picture().isNull(); }, 60000));
    // Drawn apart from the cache, so it leaves the count of 1 checked below untouched.
    const CardTitlePicture drawn = drawCardTitle(titleKey(QStringLiteral("Sun")));
    EXPECT_DOUBLE_EQ(first.implicitHeight(), drawn.height);
    // Two items with equal keys must hold one and the same picture.
    EXPECT_EQ(first.picture().cacheKey(), second.picture().cacheKey());
    EXPECT_EQ(images.count(), 1);
    EXPECT_FALSE(first.truncated());

    // Made after the short title was shown, so it sees just the change from fitting to cut.
    QSignalSpy truncated(&first, &CardTitle::truncatedChanged);
    first.setText(QStringLiteral("A catalogue title far too long for one card"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.truncated(); }, 60000));
    EXPECT_EQ(truncated.count(), 1);
    // Only the first item's text changed, so the two no longer share a picture.
    EXPECT_NE(first.picture().cacheKey(), second.picture().cacheKey());

    // A new colour leaves the size as it was, so the cache key is what tells that a new picture
    // has arrived.
    const qint64 before = second.picture().cacheKey();
    second.setColor(QColor(0, 0, 255));
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.picture().cacheKey() != before; }, 60000));
    EXPECT_TRUE(inkedOnlyIn(second.picture(), qRgb(0, 0, 255))) << "drawn again in the new colour";

    second.setWidth(30);
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.picture().width() == 30; }, 60000));
}

} // namespace
} // namespace tesk
