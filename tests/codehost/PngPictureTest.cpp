#include "codehost/PngPicture.h"

#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace tesk::codehost {
namespace {

QByteArray pngOf(const QImage& image, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "PNG", quality));
    return bytes;
}

// Gradients with noise make the encoder pick a different row filter here and there.
QImage sample(QImage::Format format)
{
    QImage image(37, 23, format);
    QRandomGenerator random(7);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y,
                QColor(x * 7 % 256, y * 11 % 256, int(random.bounded(256)), y % 3 == 0 ? 255 : (x * 13 + y) % 256));
    return image;
}

TEST(PngPicture, DecodesRgbAndRgbaPicturesIntoPremultipliedBgra)
{
    for (const QImage::Format format : {QImage::Format_ARGB32, QImage::Format_RGB32}) {
        const QImage image = sample(format);
        for (const int quality : {0, 50, 100}) {
            const std::optional<BgraPicture> picture = decodePng(pngOf(image, quality), 64);
            ASSERT_TRUE(picture) << "format " << format << " quality " << quality;
            ASSERT_EQ(picture->width, image.width());
            ASSERT_EQ(picture->height, image.height());
            const QImage expected = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            for (int y = 0; y < image.height(); ++y) {
                const auto* want = expected.constScanLine(y);
                const auto* got = reinterpret_cast<const uchar*>(picture->pixels.constData()) + y * image.width() * 4;
                for (int i = 0; i < image.width() * 4; ++i)
                    ASSERT_NEAR(got[i], want[i], 1) << "row " << y << " byte " << i << " quality " << quality;
            }
        }
    }
}

TEST(PngPicture, RefusesWhatIsNoPlainPictureOfItsSize)
{
    const QByteArray png = pngOf(sample(QImage::Format_ARGB32));
    QByteArray corrupted = png;
    corrupted[corrupted.size() / 2] = char(corrupted[corrupted.size() / 2] ^ 0x5a);
    QImage palette = sample(QImage::Format_ARGB32).convertToFormat(QImage::Format_Indexed8);
    const struct {
        const char* why;
        QByteArray bytes;
        int maxSide;
    } rows[] = {
        {"nothing", QByteArray(), 64},
        {"not a PNG", QByteArray("GIF89a........"), 64},
        {"cut off", png.left(png.size() / 2), 64},
        {"cut off in a chunk header", png.left(40), 64},
        {"damaged pixels", corrupted, 64},
        {"larger than the view", png, 36},
        {"a palette picture", pngOf(palette), 64},
    };
    for (const auto& row : rows)
        EXPECT_FALSE(decodePng(row.bytes, row.maxSide)) << row.why;
    EXPECT_TRUE(decodePng(png, 37)) << "exactly the largest side";
}

} // namespace
} // namespace tesk::codehost
