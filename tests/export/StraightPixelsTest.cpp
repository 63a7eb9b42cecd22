#include "export/StraightPixels.h"

#include <gtest/gtest.h>

using namespace tesk;

namespace {

// Every premultiplied colour value at every alpha, in rows of one alpha each, and rows wholly
// transparent or opaque between them.
QImage everyAlpha()
{
    QImage picture(256, 256 * 2, QImage::Format_ARGB32_Premultiplied);
    for (int alpha = 0; alpha < 256; ++alpha) {
        for (int x = 0; x < 256; ++x) {
            const int value = std::min(x, alpha);
            picture.setPixel(x, 2 * alpha, qRgba(value, alpha - value, value / 2, alpha));
            picture.setPixel(x, 2 * alpha + 1, alpha % 2 ? qRgba(x, 255 - x, 7, 255) : 0u);
        }
    }
    return picture;
}

QByteArray qtStraight(const QImage& image)
{
    const QImage straight = image.convertToFormat(QImage::Format_ARGB32);
    QByteArray bytes;
    for (int y = 0; y < straight.height(); ++y)
        bytes.append(reinterpret_cast<const char*>(straight.constScanLine(y)), qsizetype(straight.width()) * 4);
    return bytes;
}

} // namespace

TEST(StraightPixels, GivesWhatQtsConversionGivesForEveryPixel)
{
    const QImage picture = everyAlpha();
    QByteArray bytes;
    straightPixels(picture, &bytes);
    EXPECT_EQ(bytes, qtStraight(picture));

    // An odd width leaves padding at the end of each row of the image, none in the bytes.
    const QImage odd = picture.copy(3, 0, 101, picture.height());
    straightPixels(odd, &bytes);
    EXPECT_EQ(bytes.size(), 101 * picture.height() * 4);
    EXPECT_EQ(bytes, qtStraight(odd));
}

TEST(StraightPixels, ReusesTheBufferOfTheSameSizeAndTakesOtherFormats)
{
    const QImage picture = everyAlpha();
    QByteArray bytes;
    straightPixels(picture, &bytes);
    const char* first = bytes.constData();
    QImage other = picture;
    other.fill(qRgba(10, 20, 30, 40));
    straightPixels(other, &bytes);
    EXPECT_EQ(bytes.constData(), first);
    EXPECT_EQ(bytes, qtStraight(other));

    // A picture in another format keeps what it holds, partial alpha included.
    QImage straightAlpha(3, 2, QImage::Format_ARGB32);
    straightAlpha.fill(qRgba(200, 100, 50, 3));
    straightPixels(straightAlpha, &bytes);
    EXPECT_EQ(bytes, qtStraight(straightAlpha));
    EXPECT_EQ(bytes.size(), 3 * 2 * 4);
}
