/*
 * Builds small WAVE files byte by byte and checks where readPcm() finds their samples, or that it
 * refuses them. The helpers write little-endian fields and chunks, a table joins them into
 * well-formed and damaged files, and one loop writes each file to a temporary folder and reads it
 * back. A file is usable when its tag, channels, rate and depth match the wanted format and whole
 * frames of data follow the format chunk.
 */
#include "media/audio/PcmFile.h"
#include "TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace tesk;

namespace {

QByteArray le32(quint32 v)
{
    QByteArray bytes(4, 0);
    qToLittleEndian(v, bytes.data());
    return bytes;
}

QByteArray le16(quint16 v)
{
    QByteArray bytes(2, 0);
    qToLittleEndian(v, bytes.data());
    return bytes;
}

// The chunk takes 24 bytes, 8 of header and 16 of body. For 48000 Hz, 2 channels and 16 bits the
// derived fields are 192000 bytes per second and 4 bytes per frame.
QByteArray fmtChunk(quint16 tag, quint16 channels, quint32 rate, quint16 bits)
{
    return "fmt " + le32(16) + le16(tag) + le16(channels) + le32(rate) + le32(rate * channels * bits / 8)
        + le16(channels * bits / 8) + le16(bits);
}

// The declared size is separate from the body so that a row can state a wrong one. No pad byte is
// added after an odd body; the row has to append it.
QByteArray chunk(const char* id, const QByteArray& body, quint32 declared)
{
    return QByteArray(id, 4) + le32(declared) + body;
}

QAudioFormat stereo16(int rate = 48000)
{
    QAudioFormat format;
    format.setSampleFormat(QAudioFormat::Int16);
    format.setChannelCount(2);
    format.setSampleRate(rate);
    return format;
}

TEST(ReadPcm, FindsTheSamplesOfUsableMixes)
{
    struct Row {
        const char* reason;
        QByteArray file;
        QAudioFormat format;
        bool usable;
        qint64 offset;
        qint64 size;
    };
    const QByteArray samples(400, 'x');
    const QByteArray fmt = fmtChunk(1, 2, 48000, 16);
    QAudioFormat floatFormat = stereo16();
    floatFormat.setSampleFormat(QAudioFormat::Float);
    // Offsets add up the parts before the samples: 12 bytes of file header, 24 of format chunk and
    // 8 of data header make 44. The ds64 chunk adds 36 to reach 80, and the padded LIST chunk adds
    // 8 + 3 + 1 to reach 56. In the RF64 row 402 bytes follow, of which 400 are whole 4-byte
    // frames.
    const Row rows[] = {
        {"plainRiff", "RIFF" + le32(0) + "WAVE" + fmt + chunk("data", samples, 400), stereo16(), true, 44, 400},
        {"rf64DataRunsToTheEndInWholeFrames",
            "RF64" + le32(0) + "WAVE" + chunk("ds64", QByteArray(28, 0), 28) + fmt
                + chunk("data", samples + "ab", 0xFFFFFFFFu),
            stereo16(), true, 80, 400},
        {"oddChunkIsPadded",
            "RIFF" + le32(0) + "WAVE" + chunk("LIST", "abc", 3) + QByteArray(1, 0) + fmt + chunk("data", samples, 400),
            stereo16(), true, 56, 400},
        {"declaredSizeBeyondTheFileIsCut", "RIFF" + le32(0) + "WAVE" + fmt + chunk("data", samples, 100000), stereo16(),
            true, 44, 400},
        {"floatTagWithItsDepth", "RIFF" + le32(0) + "WAVE" + fmtChunk(3, 2, 48000, 32) + chunk("data", samples, 400),
            floatFormat, true, 44, 400},
        {"otherRate", "RIFF" + le32(0) + "WAVE" + fmtChunk(1, 2, 44100, 16) + chunk("data", samples, 400), stereo16(),
            false, 0, 0},
        {"otherChannelCount", "RIFF" + le32(0) + "WAVE" + fmtChunk(1, 1, 48000, 16) + chunk("data", samples, 400),
            stereo16(), false, 0, 0},
        {"otherDepth", "RIFF" + le32(0) + "WAVE" + fmtChunk(1, 2, 48000, 24) + chunk("data", samples, 400), stereo16(),
            false, 0, 0},
        {"compressedTag", "RIFF" + le32(0) + "WAVE" + fmtChunk(2, 2, 48000, 16) + chunk("data", samples, 400),
            stereo16(), false, 0, 0},
        {"dataBeforeFmt", "RIFF" + le32(0) + "WAVE" + chunk("data", samples, 400) + fmt, stereo16(), false, 0, 0},
        {"noDataChunk", "RIFF" + le32(0) + "WAVE" + fmt, stereo16(), false, 0, 0},
        {"emptyData", "RIFF" + le32(0) + "WAVE" + fmt + chunk("data", "", 0), stereo16(), false, 0, 0},
        {"notWave", "RIFF" + le32(0) + "AVI " + fmt + chunk("data", samples, 400), stereo16(), false, 0, 0},
        {"tooShort", "RIFF", stereo16(), false, 0, 0},
        {"chunkLongerThanTheFile", "RIFF" + le32(0) + "WAVE" + chunk("LIST", "ab", 5000) + fmt, stereo16(), false, 0,
            0},
    };
    QTemporaryDir dir;
    for (const Row& row : rows) {
        // The reason doubles as the file name, so keep it unique and free of characters a file
        // name can't hold.
        const QString path = QDir(dir.path()).filePath(QString::fromLatin1(row.reason) + ".wav");
        test::writeFile(path, row.file);
        qint64 offset = -1;
        qint64 size = -1;
        EXPECT_EQ(readPcm(path, row.format, &offset, &size), row.usable) << row.reason;
        // Offset and size are compared for usable rows only; the zeros in the other rows are
        // placeholders.
        if (row.usable) {
            EXPECT_EQ(offset, row.offset) << row.reason;
            EXPECT_EQ(size, row.size) << row.reason;
        }
    }
    qint64 offset = 0;
    qint64 size = 0;
    EXPECT_FALSE(readPcm(QDir(dir.path()).filePath("missing.wav"), stereo16(), &offset, &size));
}

} // namespace
