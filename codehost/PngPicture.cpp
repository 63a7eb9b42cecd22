#include "codehost/PngPicture.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <QtEndian>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <libdeflate.h>
#include <memory>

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
// the first row). The loops are plain so that the compiler works on many bytes at a time.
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
        for (qsizetype i = 0; i < step; ++i)
            row[i] = uchar(row[i] + previous[i] / 2);
        for (qsizetype i = step; i < length; ++i)
            row[i] = uchar(row[i] + (row[i - step] + previous[i]) / 2);
        return true;
    case 4:
        for (qsizetype i = 0; i < step; ++i)
            row[i] = uchar(row[i] + previous[i]);
        for (qsizetype i = step; i < length; ++i)
            row[i] = uchar(row[i] + paeth(row[i - step], previous[i], previous[i - step]));
        return true;
    default:
        return false;
    }
}

bool allZero(const uchar* bytes, qsizetype length)
{
    uchar any = 0;
    for (qsizetype i = 0; i < length; ++i)
        any |= bytes[i];
    return any == 0;
}

// Writes one undone row as premultiplied BGRA, a word at a time: red and blue swap places and
// each colour becomes c × a / 255, rounded (exact for a of 255), two colours per multiply.
// Rows wholly transparent or wholly opaque, most rows of a screenshot, take a shorter way.
void convertRow(const uchar* __restrict row, uchar* __restrict out, quint32 width, int step)
{
    if (step == 3) {
        for (quint32 x = 0; x < width; ++x) {
            out[4 * x] = row[3 * x + 2];
            out[4 * x + 1] = row[3 * x + 1];
            out[4 * x + 2] = row[3 * x];
            out[4 * x + 3] = 255;
        }
        return;
    }
    uchar allAlpha = 255;
    uchar anyAlpha = 0;
    for (quint32 x = 0; x < width; ++x) {
        allAlpha &= row[4 * x + 3];
        anyAlpha |= row[4 * x + 3];
    }
    if (anyAlpha == 0) {
        std::memset(out, 0, size_t(width) * 4);
        return;
    }
    if (allAlpha == 255) {
        for (quint32 x = 0; x < width; ++x) {
            quint32 rgba;
            std::memcpy(&rgba, row + qsizetype(x) * 4, 4);
            rgba = qFromLittleEndian(rgba);
            const quint32 bgra
                = qToLittleEndian((rgba & 0xff00ff00u) | ((rgba & 0xffu) << 16) | ((rgba >> 16) & 0xffu));
            std::memcpy(out + qsizetype(x) * 4, &bgra, 4);
        }
        return;
    }
    for (quint32 x = 0; x < width; ++x) {
        quint32 rgba;
        std::memcpy(&rgba, row + qsizetype(x) * 4, 4);
        rgba = qFromLittleEndian(rgba);
        const quint32 alpha = rgba >> 24;
        quint32 redBlue = (rgba & 0x00ff00ffu) * alpha + 0x00800080u;
        redBlue = ((redBlue + ((redBlue >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
        quint32 green = ((rgba >> 8) & 0xffu) * alpha + 0x80u;
        green = ((green + (green >> 8)) >> 8) & 0xffu;
        const quint32 bgra = qToLittleEndian((alpha << 24) | (redBlue << 16) | (green << 8) | (redBlue >> 16));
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
    if (!png.startsWith(QByteArrayView(signature, signatureSize)))
        return false;
    const auto* bytes = reinterpret_cast<const uchar*>(png.constData());
    qsizetype at = signatureSize;
    quint32 width = 0;
    quint32 height = 0;
    int step = 0;
    // The compressed stream: one IDAT chunk is taken where it lies, several are joined.
    const uchar* stream = nullptr;
    qsizetype streamSize = 0;
    int streamChunks = 0;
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
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            if (width == 0)
                return false;
            if (streamChunks == 1)
                picture.compressed = QByteArray(reinterpret_cast<const char*>(stream), streamSize);
            if (streamChunks >= 1)
                picture.compressed.append(reinterpret_cast<const char*>(data), length);
            stream = data;
            streamSize += length;
            ++streamChunks;
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            break;
        }
    }
    if (streamChunks == 0)
        return false;
    if (streamChunks > 1)
        stream = reinterpret_cast<const uchar*>(picture.compressed.constData());

    // The rows with their filter bytes, after one row of zeros that stands above the first.
    const qsizetype rowLength = qsizetype(width) * step;
    const qsizetype rowsSize = qsizetype(height) * (rowLength + 1);
    picture.rows.resize(rowLength + 1 + rowsSize);
    auto* rows = reinterpret_cast<uchar*>(picture.rows.data());
    std::memset(rows, 0, size_t(rowLength + 1));
    std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor*)> inflater(
        libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
    size_t inflated = 0;
    if (!inflater
        || libdeflate_zlib_decompress(
               inflater.get(), stream, size_t(streamSize), rows + rowLength + 1, size_t(rowsSize), &inflated)
            != LIBDEFLATE_SUCCESS
        || inflated != size_t(rowsSize))
        return false;

    picture.width = int(width);
    picture.height = int(height);
    picture.pixels.resize(qsizetype(width) * height * 4);
    auto* pixels = reinterpret_cast<uchar*>(picture.pixels.data());
    const qsizetype pixelRow = qsizetype(width) * 4;
    // The undone bytes of the row above: a row that repeats it (stored as no difference to it)
    // is neither undone nor converted, its pixels are those of the row above.
    const uchar* above = rows + 1;
    for (quint32 y = 0; y < height; ++y) {
        uchar* row = rows + (qsizetype(y) + 1) * (rowLength + 1);
        uchar* out = pixels + qsizetype(y) * pixelRow;
        if (y > 0 && row[0] == 2 && allZero(row + 1, rowLength)) {
            std::memcpy(out, out - pixelRow, size_t(pixelRow));
            continue;
        }
        if (!unfilter(row[0], row + 1, above, rowLength, step))
            return false;
        convertRow(row + 1, out, width, step);
        above = row + 1;
    }
    return true;
}

QByteArray screenshotPng(const QByteArray& reply)
{
    // The picture is most of the answer: taken straight out of the text when it stands there
    // plainly, the answer parsed whole only otherwise.
    static const QByteArray key = QByteArrayLiteral("\"screenshotData\":\"");
    QByteArray encoded;
    const qsizetype start = reply.indexOf(key);
    const qsizetype value = start + key.size();
    const qsizetype end = start < 0 ? -1 : reply.indexOf('"', value);
    const qsizetype escape = end < 0 ? -1 : reply.indexOf('\\', value);
    if (end >= 0 && (escape < 0 || escape > end)) {
        encoded = QByteArray::fromRawData(reply.constData() + value, end - value);
    } else {
        const QJsonObject result = QJsonDocument::fromJson(reply).object().value(QLatin1String("result")).toObject();
        encoded = result.value(QLatin1String("screenshotData")).toString().toLatin1();
    }
    const QByteArray::FromBase64Result png
        = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
    return encoded.isEmpty() || !png ? QByteArray() : *png;
}

} // namespace tesk::codehost
