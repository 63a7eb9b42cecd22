/*
 * Reads and writes the WAVE container around PCM samples. Reading walks the chunks in file order,
 * checks the format chunk against the expected format and stops at the first data chunk; writing
 * builds a fixed header with one format and one data chunk.
 */
#include "media/audio/PcmFile.h"

#include "media/audio/PcmFormat.h"

#include <QFile>
#include <QtEndian>
#include <algorithm>

namespace tesk {

// The format chunk must come before the data chunk, because the answer is given as soon as the
// data chunk is met. Offset and size are set there even when the result is false, so the caller
// has to check the result first.
bool readPcm(const QString& path, const QAudioFormat& format, qint64* dataOffset, qint64* dataSize)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(12);
    if (header.size() < 12)
        return false;
    if ((!header.startsWith("RIFF") && !header.startsWith("RF64")) || header.mid(8, 4) != "WAVE")
        return false;

    const qint64 frame = pcmBytesPerFrame(format);
    bool confirmed = false;
    for (;;) {
        const qint64 rest = file.size() - file.pos();
        // Too little left for another chunk header means that the file ended without a data chunk.
        if (rest < 8)
            return false;
        const QByteArray chunk = file.read(8);
        const QByteArray id = chunk.left(4);
        const quint32 size = qFromLittleEndian<quint32>(chunk.constData() + 4);
        const qint64 after = file.size() - file.pos();
        if (id == "fmt ") {
            const QByteArray body = file.read(std::min<qint64>(size, 40));
            if (body.size() < 16)
                return false;
            const quint16 tag = qFromLittleEndian<quint16>(body.constData());
            const quint16 channels = qFromLittleEndian<quint16>(body.constData() + 2);
            const quint32 rate = qFromLittleEndian<quint32>(body.constData() + 4);
            const quint16 bits = qFromLittleEndian<quint16>(body.constData() + 14);
            confirmed = (tag == 1 || tag == 3 || tag == 0xFFFE) && channels == format.channelCount()
                && rate == quint32(format.sampleRate()) && bits == 8 * pcmBytesPerSample(format);
            // Back to the chunk's end, as for any other chunk.
            if (after < size)
                return false;
            // At most 40 bytes of the body were read, so this goes back to its start and then over
            // the full size. A body of 50 bytes at 20 leaves the position at 60, and the next
            // chunk is at 70. Odd sizes are followed by a padding byte.
            file.seek(file.pos() - body.size() + size + (size % 2));
            continue;
        }
        if (id == "data") {
            *dataOffset = file.pos();
            // A data chunk cut short is still accepted: with 1003 bytes claimed, 802 present and
            // 4-byte frames, the size becomes 800.
            qint64 bytes = size == 0xFFFFFFFFu ? after : std::min<qint64>(size, after);
            bytes = frame > 0 ? bytes / frame * frame : 0;
            *dataSize = bytes;
            return confirmed && bytes > 0;
        }
        if (after < size)
            return false;
        file.seek(file.pos() + size + (size % 2));
    }
}

QByteArray wavHeader(const QAudioFormat& format, quint32 dataBytes)
{
    const quint16 channels = quint16(format.channelCount());
    const quint16 bits = quint16(8 * pcmBytesPerSample(format));
    const quint32 rate = quint32(format.sampleRate());
    const quint16 tag = format.sampleFormat() == QAudioFormat::Float ? 3 : 1;
    QByteArray header(44, '\0');
    char* at = header.data();
    // The helpers share and advance one write position, so the order of the calls below is the
    // layout of the header.
    auto put32 = [&at](quint32 value) {
        qToLittleEndian(value, at);
        at += 4;
    };
    auto put16 = [&at](quint16 value) {
        qToLittleEndian(value, at);
        at += 2;
    };
    auto tag4 = [&at](const char* id) {
        std::copy(id, id + 4, at);
        at += 4;
    };
    tag4("RIFF");
    // Counts everything after the first 8 bytes, so 1000 data bytes give 1036. The sum must fit in
    // 32 bits.
    put32(36 + dataBytes);
    tag4("WAVE");
    tag4("fmt ");
    put32(16);
    put16(tag);
    put16(channels);
    put32(rate);
    // Bytes per second, then bytes per frame: 192000 and 4 for 48000 Hz stereo with 16 bits.
    put32(rate * channels * (bits / 8));
    put16(quint16(channels * (bits / 8)));
    put16(bits);
    tag4("data");
    put32(dataBytes);
    return header;
}

} // namespace tesk
