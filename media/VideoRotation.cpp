/*
 * Finds how far a clip is turned by walking the nested boxes of an MP4 or QuickTime file.
 * videoDisplayRotation skips from one top-level box to the next by seeking and loads only the body
 * of "moov"; movieRotation then looks in memory for the first video track and turns its matrix
 * into quarter turns. Input that does not parse ends the search with 0.
 */
#include "media/VideoRotation.h"

#include "platform/LocalFiles.h"

#include <QFile>
#include <QtEndian>

#include <cmath>
#include <numbers>
#include <optional>

namespace tesk {

namespace {

// Movie headers of long clips run to a few MiB; anything larger is not read.
constexpr qint64 kMovieBoxCap = 32 * 1024 * 1024;
// Bounds the seeks through a file made of very many tiny boxes.
constexpr int kTopLevelBoxesCap = 64;

// Offsets count from the start of the byte array the box was found in, not from the file.
struct Box {
    QByteArray type;
    qint64 bodyStart = 0;
    qint64 bodySize = 0;
};

// The box at `offset` of `data`, or nothing when it does not fit.
std::optional<Box> boxAt(const QByteArray& data, qint64 offset)
{
    // Also ends a walk normally: at the end of the data no 8 byte header is left.
    if (offset < 0 || data.size() - offset < 8)
        return std::nullopt;
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData()) + offset;
    qint64 size = qFromBigEndian<quint32>(bytes);
    qint64 header = 8;
    // A 32-bit size of 1 means that the real size follows as 64 bits; 0 means that the box runs to
    // the end.
    if (size == 1) {
        if (data.size() - offset < 16)
            return std::nullopt;
        const quint64 large = qFromBigEndian<quint64>(bytes + 8);
        // Compared while unsigned, since a value above the signed range would turn negative in the
        // cast.
        if (large > static_cast<quint64>(data.size()))
            return std::nullopt;
        size = static_cast<qint64>(large);
        header = 16;
    } else if (size == 0) {
        size = data.size() - offset;
    }
    // A box covers at least its own header, so a walk advances by 8 bytes or more each step and
    // must end.
    if (size < header || size > data.size() - offset)
        return std::nullopt;
    return Box{data.mid(offset + 4, 4), offset + header, size - header};
}

// Calls `visit` for the boxes in the given range until it returns false. The range is copied out,
// so box offsets are relative to the region handed to `visit`, and nested walks must use that
// region rather than `data`.
template <typename Visit> void forEachBox(const QByteArray& data, qint64 start, qint64 size, Visit visit)
{
    const QByteArray region = data.mid(start, size);
    qint64 offset = 0;
    while (const std::optional<Box> box = boxAt(region, offset)) {
        if (!visit(region, *box))
            return;
        offset = box->bodyStart + box->bodySize;
    }
}

// The first "mdia" box settles it, and in there the first "hdlr"; a track without them is not
// video.
bool isVideoTrack(const QByteArray& track, const Box& trackBox)
{
    bool video = false;
    forEachBox(track, trackBox.bodyStart, trackBox.bodySize, [&](const QByteArray& trak, const Box& box) {
        if (box.type != "mdia")
            return true;
        forEachBox(trak, box.bodyStart, box.bodySize, [&](const QByteArray& media, const Box& inner) {
            // Full box: version and flags, pre-defined, then the handler type.
            if (inner.type == "hdlr" && inner.bodySize >= 12)
                video = media.mid(inner.bodyStart + 8, 4) == "vide";
            return inner.type != "hdlr";
        });
        return false;
    });
    return video;
}

std::optional<int> trackRotation(const QByteArray& track, const Box& trackBox)
{
    std::optional<int> rotation;
    forEachBox(track, trackBox.bodyStart, trackBox.bodySize, [&](const QByteArray& trak, const Box& box) {
        if (box.type != "tkhd")
            return true;
        const QByteArray body = trak.mid(box.bodyStart, box.bodySize);
        if (body.isEmpty())
            return false;
        // Version 1 stores two times and the duration in 64 bits instead of 32, which moves the
        // matrix by 12 bytes, from 40 to 52.
        const int version = static_cast<uchar>(body.at(0));
        // Version, flags, times, track id, reserved, duration, reserved, layer, group, volume, reserved.
        const qint64 matrixAt = version == 1 ? 52 : 40;
        if (body.size() < matrixAt + 36)
            return false;
        const auto* matrix = reinterpret_cast<const uchar*>(body.constData()) + matrixAt;
        // The matrix entries are 16.16 fixed point, so 65536 reads as 1.0.
        const double a = qFromBigEndian<qint32>(matrix) / 65536.0;
        const double b = qFromBigEndian<qint32>(matrix + 4) / 65536.0;
        // Without a direction there is no angle to take.
        if (a == 0.0 && b == 0.0)
            return false;
        // With a = 0 and b = 1 the angle is 90, quarter 1, giving 90; with b = -1 it is -90,
        // quarter -1, which wraps to 3 and gives 270. Angles in between go to the nearest quarter.
        const double degrees = std::atan2(b, a) * 180.0 / std::numbers::pi;
        int quarter = static_cast<int>(std::lround(degrees / 90.0)) % 4;
        if (quarter < 0)
            quarter += 4;
        rotation = quarter * 90;
        return false;
    });
    return rotation;
}

} // namespace

int movieRotation(const QByteArray& movieBox)
{
    int rotation = 0;
    forEachBox(movieBox, 0, movieBox.size(), [&](const QByteArray& movie, const Box& box) {
        // Sound and other tracks are passed over; the first video track decides, even if its
        // rotation cannot be read and counts as 0.
        if (box.type != "trak" || !isVideoTrack(movie, box))
            return true;
        rotation = trackRotation(movie, box).value_or(0);
        return false;
    });
    return rotation;
}

int videoDisplayRotation(const QString& path)
{
    const QString local = platform::regularLocalFile(path);
    if (local.isEmpty())
        return 0;
    QFile file(local);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const qint64 fileSize = file.size();
    qint64 offset = 0;
    for (int count = 0; count < kTopLevelBoxesCap && fileSize - offset >= 8; ++count) {
        if (!file.seek(offset))
            return 0;
        // Enough for the 64-bit form of the header; the last box of a file may leave as few as 8
        // bytes.
        const QByteArray head = file.read(16);
        if (head.size() < 8)
            return 0;
        const auto* bytes = reinterpret_cast<const uchar*>(head.constData());
        qint64 size = qFromBigEndian<quint32>(bytes);
        qint64 header = 8;
        if (size == 1) {
            if (head.size() < 16)
                return 0;
            const quint64 large = qFromBigEndian<quint64>(bytes + 8);
            if (large > static_cast<quint64>(fileSize))
                return 0;
            size = static_cast<qint64>(large);
            header = 16;
        } else if (size == 0) {
            size = fileSize - offset;
        }
        if (size < header || size > fileSize - offset)
            return 0;
        const QByteArray type = head.mid(4, 4);
        if (type == "moov") {
            // The size is checked before the read, so a huge declared body is never loaded.
            if (size - header > kMovieBoxCap || !file.seek(offset + header))
                return 0;
            return movieRotation(file.read(size - header));
        }
        static const QByteArrayList knownTopLevel{"ftyp", "mdat", "free", "skip", "wide", "pnot", "uuid", "styp"};
        // An unfamiliar type means this is probably another kind of file, so the walk stops
        // instead of following arbitrary sizes.
        if (!knownTopLevel.contains(type))
            return 0;
        offset += size;
    }
    return 0;
}

} // namespace tesk
