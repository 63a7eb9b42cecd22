/*
 * Checks decodePng, decodePngInto and screenshotPng against pictures built on the spot, with
 * QImage's own premultiplied conversion as the reference for pixels. Qt encodes the small samples
 * through pngOf, while handMadePng writes the bytes itself so that the filter of every row is
 * known. rechunked takes an encoded picture apart and rebuilds it through chunk, which computes
 * valid check values, so a changed header is refused for what it says and not for a bad check
 * value.
 */
#include "codehost/PngPicture.h"

#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>
#include <QtEndian>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>

namespace tesk::codehost {
namespace {

// Quality steers only the compression, as PNG is lossless: 0 packs tightest, 100 stores
// uncompressed and -1 takes Qt's default. The check is an EXPECT because an ASSERT cannot be used
// in a function that returns a value.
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
    // The fixed seed gives the same noise on each call, so a picture made twice has equal pixels
    // and a failure can be repeated.
    QRandomGenerator random(7);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y,
                QColor(x * 7 % 256, y * 11 % 256, int(random.bounded(256)), y % 3 == 0 ? 255 : (x * 13 + y) % 256));
    return image;
}

// The chunk's length, type, data and check value.
QByteArray chunk(const char* type, const QByteArray& data)
{
    // The check value covers type and data but not the length, and the length counts the data
    // alone. The type must have at least four characters.
    QByteArray body = QByteArray(type, 4) + data;
    quint32 crc = 0xffffffffu;
    for (const char byte : body) {
        crc ^= uchar(byte);
        // The subtraction turns the lowest bit into a mask: 1 becomes all ones and applies the
        // constant, 0 becomes zero and leaves the shifted value as it is.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xffffffffu;
    QByteArray out(4, '\0');
    qToBigEndian(quint32(data.size()), out.data());
    QByteArray check(4, '\0');
    qToBigEndian(crc, check.data());
    return out + body + check;
}

// The same picture with its compressed stream cut into `pieces` IDAT chunks, and its header
// changed by `header` (the 13 bytes of IHDR).
QByteArray rechunked(const QByteArray& png, int pieces, const std::function<void(QByteArray&)>& header = {})
{
    QByteArray stream;
    QByteArray ihdr;
    // Starts behind the 8 signature bytes. A chunk takes at least 12 bytes (length, type and check
    // value, 4 each), so the condition keeps the reads of length and type inside the data. Chunks
    // other than IHDR and IDAT are left out of the result.
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + at);
        const QByteArray type = png.mid(at + 4, 4);
        if (type == "IHDR")
            ihdr = png.mid(at + 8, length);
        else if (type == "IDAT")
            stream += png.mid(at + 8, length);
        at += 12 + length;
    }
    if (header)
        header(ihdr);
    QByteArray out = png.left(8) + chunk("IHDR", ihdr);
    // Rounded up so that no more than `pieces` chunks come out: 100 bytes in 3 pieces give 34, 34
    // and 32. A very short stream can give fewer, as 4 bytes in 3 pieces make two chunks of 2.
    // `pieces` must be at least 1.
    const qsizetype piece = (stream.size() + pieces - 1) / pieces;
    for (qsizetype at = 0; at < stream.size(); at += piece)
        out += chunk("IDAT", stream.mid(at, piece));
    return out + chunk("IEND", {});
}

TEST(PngPicture, DecodesRgbAndRgbaPicturesIntoPremultipliedBgra)
{
    // One picture decoded into again and again, as the host does, whatever came before.
    BgraPicture reused;
    // Starts with a picture larger than the samples, 60 x 50 against 37 x 23, so pixels left over
    // from it would show in the comparison with a fresh decode.
    ASSERT_TRUE(decodePngInto(pngOf(sample(QImage::Format_ARGB32).scaled(60, 50)), 64, reused));
    for (const QImage::Format format : {QImage::Format_ARGB32, QImage::Format_RGB32}) {
        // The RGB32 sample drops the alpha that sample() sets, so this round covers opaque
        // pictures and the other one translucent pixels.
        const QImage image = sample(format);
        // A stream in several chunks (the browser's large screenshots) decodes as one.
        const std::pair<int, int> cases[] = {{0, 1}, {50, 1}, {100, 1}, {50, 3}};
        for (const auto& [quality, pieces] : cases) {
            const std::optional<BgraPicture> picture = decodePng(rechunked(pngOf(image, quality), pieces), 64);
            ASSERT_TRUE(picture) << "format " << format << " quality " << quality << " chunks " << pieces;
            ASSERT_EQ(picture->width, image.width());
            ASSERT_EQ(picture->height, image.height());
            ASSERT_TRUE(decodePngInto(rechunked(pngOf(image, quality), pieces), 64, reused));
            EXPECT_EQ(reused.pixels, picture->pixels);
            const QImage expected = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            for (int y = 0; y < image.height(); ++y) {
                const auto* want = expected.constScanLine(y);
                // Rows are expected to follow one another without padding, 4 bytes a pixel.
                const auto* got = reinterpret_cast<const uchar*>(picture->pixels.constData()) + y * image.width() * 4;
                // A difference of 1 is allowed because premultiplying may round either way: colour
                // 101 at alpha 128 is 50.7, stored as 50 or 51.
                for (int i = 0; i < image.width() * 4; ++i)
                    ASSERT_NEAR(got[i], want[i], 1) << "row " << y << " byte " << i << " quality " << quality;
            }
        }
    }
}

int paethOf(int left, int up, int upLeft)
{
    const int estimate = left + up - upLeft;
    const int toLeft = std::abs(estimate - left);
    const int toUp = std::abs(estimate - up);
    const int toUpLeft = std::abs(estimate - upLeft);
    // Ties go to left, then up, and a decoder must break them the same way. With left 4, up 13 and
    // upLeft 10 the estimate is 7, the distances are 3, 6 and 3, and left wins.
    return toLeft <= toUp && toLeft <= toUpLeft ? left : toUp <= toUpLeft ? up : upLeft;
}

// An RGBA PNG of `image` written by hand, row y stored with filter `filterOf(y)`: 0 as it is,
// 1 as the difference to the pixel on its left, 2 to the row above, 3 to their mean, 4 to the
// Paeth guess.
QByteArray handMadePng(const QImage& image, const std::function<int(int)>& filterOf)
{
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    const qsizetype rowLength = qsizetype(rgba.width()) * 4;
    QByteArray raw;
    for (int y = 0; y < rgba.height(); ++y) {
        const int filter = filterOf(y);
        const uchar* row = rgba.constScanLine(y);
        const uchar* above = y > 0 ? rgba.constScanLine(y - 1) : nullptr;
        raw += char(filter);
        for (qsizetype i = 0; i < rowLength; ++i) {
            // Neighbours are read from the unfiltered picture, 4 bytes back for the same channel
            // of the previous pixel. Those outside the picture count as 0, so filter 2 on row 0
            // stores the row as it is.
            const int left = i >= 4 ? row[i - 4] : 0;
            const int up = above ? above[i] : 0;
            const int upLeft = above && i >= 4 ? above[i - 4] : 0;
            const int reference = filter == 1 ? left
                : filter == 2                 ? up
                : filter == 3                 ? (left + up) / 2
                : filter == 4                 ? paethOf(left, up, upLeft)
                                              : 0;
            // The difference wraps at 256: value 3 with reference 10 is stored as 249, and adding
            // 10 back gives 259, which is 3 again.
            raw += char(uchar(row[i] - reference));
        }
    }
    QByteArray header(13, '\0');
    qToBigEndian(quint32(rgba.width()), header.data());
    qToBigEndian(quint32(rgba.height()), header.data() + 4);
    // 8 bits a channel and colour type 6, RGBA. The bytes after them stay 0, which includes no
    // interlacing.
    header[8] = 8;
    header[9] = 6;
    // qCompress puts the length before the zlib stream.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", qCompress(raw, 1).mid(4))
        + chunk("IEND", {});
}

TEST(PngPicture, AScreenshotSizedPictureOfRowsFilteredAsTheBrowserDoesDecodesExactly)
{
    // Rows stored as they are and as the difference to the row above, as the browser writes
    // them, and rows of the other filters; alpha of every value.
    // Rows 200 to 499 repeat row 200, as the still parts of a screenshot do.
    QImage image(1100, 700, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        // Within the repeated rows filter 2 yields nothing but zeros. Row 350 from its left breaks
        // that run in the second case, and rows 500 and 501 in the third need the correct row
        // above right after it.
        const int source = y >= 200 && y < 500 ? 200 : y;
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba(x % 256, source % 256, (x * source) % 256, (x / 3 + source) % 256));
    }
    const QImage expected = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const struct {
        const char* why;
        std::function<int(int)> filterOf;
    } rows[] = {
        {"rows as they are and rows from above", [](int y) { return y % 3 == 0 ? 0 : 2; }},
        {"one row from its left", [](int y) { return y == 350 ? 1 : 2; }},
        {"rows after repeated ones from the mean and the Paeth guess",
            [](int y) { return y == 500 ? 3
                            : y == 501  ? 4
                                        : 2; }},
    };
    for (const auto& row : rows) {
        // Names the case in each failure below, whose own messages give just row and byte.
        SCOPED_TRACE(row.why);
        const std::optional<BgraPicture> picture = decodePng(handMadePng(image, row.filterOf), 2048);
        ASSERT_TRUE(picture);
        ASSERT_EQ(picture->width, image.width());
        ASSERT_EQ(picture->height, image.height());
        for (int y = 0; y < image.height(); ++y) {
            const auto* want = expected.constScanLine(y);
            const auto* got = reinterpret_cast<const uchar*>(picture->pixels.constData()) + y * image.width() * 4;
            for (int i = 0; i < image.width() * 4; ++i)
                ASSERT_NEAR(got[i], want[i], 1) << "row " << y << " byte " << i;
        }
    }
}

TEST(PngPicture, RefusesWhatIsNoPlainPictureOfItsSize)
{
    const QByteArray png = pngOf(sample(QImage::Format_ARGB32));
    QByteArray corrupted = png;
    // XOR with a non-zero value is sure to change the byte.
    corrupted[corrupted.size() / 2] = char(corrupted[corrupted.size() / 2] ^ 0x5a);
    QImage palette = sample(QImage::Format_ARGB32).convertToFormat(QImage::Format_Indexed8);
    // The sample is 37 x 23, so a largest side of 36 refuses it. Cutting at 40 leaves 7 bytes
    // after the signature and IHDR, which end at 33, too few for the next length and type. The
    // changed heights 24 and 22 sit at bytes 4 to 7 of IHDR.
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
        {"a stream one row short of its header",
            rechunked(png, 2, [](QByteArray& header) { qToBigEndian(quint32(24), header.data() + 4); }), 64},
        {"a stream one row longer than its header",
            rechunked(png, 2, [](QByteArray& header) { qToBigEndian(quint32(22), header.data() + 4); }), 64},
        {"no stream at all", png.left(33) + chunk("IEND", {}), 64},
    };
    for (const auto& row : rows)
        EXPECT_FALSE(decodePng(row.bytes, row.maxSide)) << row.why;
    EXPECT_TRUE(decodePng(png, 37)) << "exactly the largest side";
}

TEST(ScreenshotPng, TakesThePictureOutOfTheBrowsersAnswer)
{
    const QByteArray png = pngOf(sample(QImage::Format_ARGB32));
    const QByteArray base64 = png.toBase64();
    QByteArray escaped = base64;
    // JSON allows a slash to be written with a backslash before it, so both spellings must give
    // the same picture.
    escaped.replace("/", "\\/");
    const struct {
        const char* why;
        QByteArray reply;
        QByteArray png;
    } rows[] = {
        {"the picture as it stands", "{\"id\":2,\"result\":{\"hasDamage\":true,\"screenshotData\":\"" + base64 + "\"}}",
            png},
        {"a picture written with escapes", "{\"id\":2,\"result\":{\"screenshotData\":\"" + escaped + "\"}}", png},
        {"an answer without a picture", R"({"id":2,"result":{"hasDamage":false}})", QByteArray()},
        {"a picture that is no Base64", R"({"id":2,"result":{"screenshotData":"@@@@"}})", QByteArray()},
        {"no answer at all", QByteArray(), QByteArray()},
    };
    // Without a slash the escaped text would equal the plain one, and the second row would prove
    // nothing.
    ASSERT_TRUE(base64.contains('/')) << "the sample must have a character to escape";
    for (const auto& row : rows)
        EXPECT_EQ(screenshotPng(row.reply), row.png) << row.why;
}

} // namespace
} // namespace tesk::codehost
