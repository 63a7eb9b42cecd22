#include "codehost/PngPicture.h"

#include <QtEndian>
#include <cstdlib>
#include <cstring>
#include <zlib.h>

namespace tesk::codehost {

namespace {

constexpr char signature[] = "\x89PNG\r\n\x1a\n";
constexpr int signatureSize = 8;

int paeth(int left, int up, int upLeft)
{
    const int estimate = left + up - upLeft;
    const int toLeft = std::abs(estimate - left);
    const int toUp = std::abs(estimate - up);
    const int toUpLeft = std::abs(estimate - upLeft);
    if (toLeft <= toUp && toLeft <= toUpLeft)
        return left;
    return toUp <= toUpLeft ? up : upLeft;
}

// Undoes one row's filter in place; `previous` is the row above, already undone (zeros for
// the first row).
bool unfilter(int filter, uchar* __restrict row, const uchar* __restrict previous, qsizetype length, int step)
{
    switch (filter) {
    case 0:
        return true;
    case 1:
        for (qsizetype i = step; i < length; ++i)
            row[i] = uchar(row[i] + row[i - step]);
        return true;
    case 2:
        for (qsizetype i = 0; i < length; ++i)
            row[i] = uchar(row[i] + previous[i]);
        return true;
    case 3:
        for (qsizetype i = 0; i < length; ++i)
            row[i] = uchar(row[i] + ((i >= step ? row[i - step] : 0) + previous[i]) / 2);
        return true;
    case 4:
        for (qsizetype i = 0; i < length; ++i)
            row[i]
                = uchar(row[i] + paeth(i >= step ? row[i - step] : 0, previous[i], i >= step ? previous[i - step] : 0));
        return true;
    default:
        return false;
    }
}

// c × a / 255, rounded, for the three colour bytes of a BGRA word.
quint32 premultiplied(quint32 bgra, quint32 alpha)
{
    quint32 result = alpha << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const quint32 product = ((bgra >> shift) & 0xffu) * alpha + 128;
        result |= ((product + (product >> 8)) >> 8) << shift;
    }
    return result;
}

// Writes one undone row as premultiplied BGRA, a word at a time; opaque pixels only swap red
// and blue.
void convertRow(const uchar* __restrict row, uchar* __restrict out, quint32 width, int step)
{
    if (step == 3) {
        for (quint32 x = 0; x < width; ++x, row += 3, out += 4) {
            out[0] = row[2];
            out[1] = row[1];
            out[2] = row[0];
            out[3] = 255;
        }
        return;
    }
    // Most rows of a page are opaque: those only swap, which the compiler does many at a time.
    quint32 alphas = 0xff000000u;
    for (quint32 x = 0; x < width; ++x) {
        quint32 rgba;
        std::memcpy(&rgba, row + qsizetype(x) * 4, 4);
        alphas &= qFromLittleEndian(rgba);
    }
    const bool opaque = (alphas & 0xff000000u) == 0xff000000u;
    for (quint32 x = 0; x < width; ++x) {
        quint32 rgba;
        std::memcpy(&rgba, row + qsizetype(x) * 4, 4);
        rgba = qFromLittleEndian(rgba);
        quint32 bgra = (rgba & 0xff00ff00u) | ((rgba & 0xffu) << 16) | ((rgba >> 16) & 0xffu);
        if (!opaque && (rgba >> 24) != 255)
            bgra = premultiplied(bgra, rgba >> 24);
        bgra = qToLittleEndian(bgra);
        std::memcpy(out + qsizetype(x) * 4, &bgra, 4);
    }
}

} // namespace

std::optional<BgraPicture> decodePng(const QByteArray& png, int maxSide)
{
    BgraPicture picture;
    if (!decodePngInto(png, maxSide, picture))
        return std::nullopt;
    return picture;
}

bool decodePngInto(const QByteArray& png, int maxSide, BgraPicture& picture)
{
    if (png.size() < signatureSize || std::memcmp(png.constData(), signature, signatureSize) != 0)
        return false;
    const auto* bytes = reinterpret_cast<const uchar*>(png.constData());
    qsizetype at = signatureSize;
    quint32 width = 0;
    quint32 height = 0;
    int step = 0;
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return false;
    struct End {
        z_stream& stream;
        ~End() { inflateEnd(&stream); }
    } end{stream};

    QByteArray lines;
    uchar* line = nullptr;
    uchar* previous = nullptr;
    qsizetype rowLength = 0;
    qsizetype filled = 0;
    quint32 y = 0;
    bool streamEnded = false;
    for (;;) {
        if (png.size() - at < 12)
            return false;
        const quint32 length = qFromBigEndian<quint32>(bytes + at);
        const char* type = png.constData() + at + 4;
        if (length > quint32(png.size() - at - 12))
            return false;
        const uchar* data = bytes + at + 8;
        at += 12 + qsizetype(length);
        if (std::memcmp(type, "IHDR", 4) == 0) {
            if (length != 13 || width != 0)
                return false;
            width = qFromBigEndian<quint32>(data);
            height = qFromBigEndian<quint32>(data + 4);
            const int depth = data[8];
            const int colour = data[9];
            if (width == 0 || height == 0 || width > quint32(maxSide) || height > quint32(maxSide) || depth != 8
                || (colour != 2 && colour != 6) || data[10] != 0 || data[11] != 0 || data[12] != 0)
                return false;
            step = colour == 6 ? 4 : 3;
            rowLength = qsizetype(width) * step;
            // Two rows with their filter bytes: the one being inflated and the one above it.
            lines = QByteArray(2 * (rowLength + 1), '\0');
            line = reinterpret_cast<uchar*>(lines.data());
            previous = line + rowLength + 1;
            picture.width = int(width);
            picture.height = int(height);
            picture.pixels.resize(qsizetype(width) * height * 4);
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            if (width == 0 || streamEnded)
                return false;
            stream.next_in = const_cast<Bytef*>(data);
            stream.avail_in = length;
            while (stream.avail_in > 0) {
                stream.next_out = line + filled;
                stream.avail_out = uInt(rowLength + 1 - filled);
                const int result = inflate(&stream, Z_NO_FLUSH);
                if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
                    return false;
                filled = rowLength + 1 - stream.avail_out;
                if (filled == rowLength + 1) {
                    if (y == height || !unfilter(line[0], line + 1, previous + 1, rowLength, step))
                        return false;
                    convertRow(line + 1, reinterpret_cast<uchar*>(picture.pixels.data()) + qsizetype(y) * width * 4,
                        width, step);
                    std::swap(line, previous);
                    filled = 0;
                    ++y;
                }
                if (result == Z_STREAM_END) {
                    streamEnded = true;
                    break;
                }
                if (result == Z_BUF_ERROR && stream.avail_in > 0 && stream.avail_out > 0)
                    return false;
            }
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            return streamEnded && y == height && filled == 0;
        }
    }
}

} // namespace tesk::codehost
