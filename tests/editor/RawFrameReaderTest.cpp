/*
 * Tests reading raw frames from the output of a decoder process. Where the picture matters, ffmpeg
 * decodes a small generated clip and the bytes are compared with a reference decode; where exact
 * byte counts, exit codes or a stall matter, a shell script plays the decoder. Clips, script and
 * reference files live in one temporary folder for the whole suite and are made on first use. Each
 * read is given a frame size, the expected count that progress is measured against, and a maximum
 * that stops it.
 */
#include "editor/Operations/RawFrameReader.h"
#include "../support/ToolRun.h"
#include "platform/LocalFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tesk {
namespace {

constexpr int kWidth = 32;
constexpr int kHeight = 24;
// Grey frames take one byte per pixel, so a frame is 32 * 24 = 768 bytes.
constexpr qint64 kFrameBytes = kWidth * kHeight;

// ffmpeg's arguments decoding `path` (checked as a regular local file) into grey frames.
QStringList greyFrames(const QString& path)
{
    // Raw video has no headers between frames, so the output size divided by 768 is the frame
    // count. -nostdin keeps ffmpeg from reading its standard input, and the whitelist limits it to
    // the file protocol.
    return {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-nostdin"),
        QStringLiteral("-protocol_whitelist"), QStringLiteral("file"), QStringLiteral("-i"),
        platform::regularLocalFile(path), QStringLiteral("-an"), QStringLiteral("-pix_fmt"), QStringLiteral("gray"),
        QStringLiteral("-c:v"), QStringLiteral("rawvideo"), QStringLiteral("-f"), QStringLiteral("rawvideo"),
        QStringLiteral("pipe:1")};
}

class RawFrameReader : public ::testing::Test {
protected:
    // A clip of `frames` test-pattern frames, made once per suite and size.
    static QString clip(int frames)
    {
        // The frame count is part of the name, so clips of different lengths do not replace each
        // other.
        const QString path = folder->filePath(QStringLiteral("clip-%1.mkv").arg(frames));
        if (!QFile::exists(path)) {
            // FFV1 is lossless, and the test pattern changes from frame to frame, so a lost or
            // shifted frame shows up in a byte comparison.
            const test::ToolRun run = test::runFfmpeg({QStringLiteral("-v"), QStringLiteral("error"),
                QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                QStringLiteral("testsrc2=s=%1x%2:r=10").arg(kWidth).arg(kHeight), QStringLiteral("-frames:v"),
                QString::number(frames), QStringLiteral("-c:v"), QStringLiteral("ffv1"), path});
            EXPECT_TRUE(run.succeeded()) << run.errors.toStdString();
        }
        return path;
    }

    // A stand-in decoder: writes the first $1 bytes of file $2, then ends with exit code $3, or
    // with "stay" there keeps its output open until it is killed.
    static QString cutter()
    {
        const QString path = folder->filePath(QStringLiteral("cut"));
        if (!QFile::exists(path)) {
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            // exec turns the shell itself into sleep, so killing the started process also closes
            // the output. With sleep as a child, the output would stay open after the shell was
            // killed.
            file.write("#!/bin/sh\nhead -c \"$1\" \"$2\"\n[ \"$3\" = stay ] && exec sleep 600\nexit \"$3\"\n");
            // Closed before the first run: the text has to be flushed, and Linux refuses to
            // execute a file that is still open for writing.
            file.close();
            EXPECT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
        return path;
    }

    // The grey frames of a clip of `frames`, as ffmpeg gives them on its own.
    static QByteArray reference(int frames)
    {
        const QString path = folder->filePath(QStringLiteral("frames-%1.raw").arg(frames));
        if (!QFile::exists(path)) {
            // Uses the same arguments as the tests but runs ffmpeg through the test helper, so the
            // reference does not depend on the reader being tested.
            const test::ToolRun run = test::runFfmpeg(greyFrames(clip(frames)));
            EXPECT_TRUE(run.succeeded()) << run.errors.toStdString();
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(run.output);
        }
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    // Leaves the progress and cancelled callbacks unset; a test that needs them adds them to the
    // returned request.
    static RawFrameRead request(const QString& program, const QStringList& arguments, qint64 expected, qint64 most)
    {
        RawFrameRead read;
        read.program = program;
        read.arguments = arguments;
        read.frameBytes = kFrameBytes;
        read.expectedFrames = expected;
        read.maxFrames = most;
        return read;
    }

    // The folder lasts from before the first test until after the last one. Tests must therefore
    // not change the files in it, since later ones reuse them.
    static void SetUpTestSuite() { folder = new QTemporaryDir; }
    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
    }
    static inline QTemporaryDir* folder = nullptr;
};

TEST_F(RawFrameReader, AFrameSpanReadsTheClipAsFfmpegDecodesIt)
{
    const QByteArray expected = reference(12);
    platform::FrameSpan span;
    span.path = platform::regularLocalFile(clip(12));
    // At 10 frames per second a frame lasts 100 ms, so a start at 300 ms skips frames 0 to 2 and
    // leaves 12 - 3 = 9.
    span.range = {300};
    span.rate = 10;
    span.size = QSize(kWidth, kHeight);
    RawFrameRead read = frameRead(platform::ffmpegExecutable(), span);
    EXPECT_EQ(read.frameBytes, kFrameBytes);
    // The span gives the frame size, while the expected count and the limit are set by the caller.
    read.expectedFrames = 9;
    read.maxFrames = 512;
    const RawFrames frames = readRawFrames(read);
    EXPECT_TRUE(frames.succeeded);
    ASSERT_EQ(frames.frames, 9) << "the span starts at its fourth frame";
    EXPECT_TRUE(frames.bytes == expected.mid(3 * kFrameBytes)) << "the frames at their own size and rate are unchanged";
}

TEST_F(RawFrameReader, DecodesAClipIntoItsWholeFramesAndReportsTheShareRead)
{
    const QByteArray expected = reference(12);
    ASSERT_EQ(expected.size(), 12 * kFrameBytes);
    RawFrameRead read = request(platform::ffmpegExecutable(), greyFrames(clip(12)), 12, 512);
    QList<double> shares;
    // Captures the list by reference, so the same request can be read again after shares.clear().
    read.progress = [&shares](double share) { shares.append(share); };
    read.cancelled = [] { return false; };
    const RawFrames frames = readRawFrames(read);
    EXPECT_TRUE(frames.started);
    EXPECT_TRUE(frames.succeeded);
    EXPECT_FALSE(frames.cancelled);
    EXPECT_FALSE(frames.overLimit);
    EXPECT_EQ(frames.frames, 12);
    EXPECT_TRUE(frames.bytes == expected);
    ASSERT_FALSE(shares.isEmpty());
    // The share may repeat but never go back, and it stays between 0 and 1.
    for (qsizetype i = 0; i < shares.size(); ++i) {
        EXPECT_GE(shares.at(i), i > 0 ? shares.at(i - 1) : 0.0) << i;
        EXPECT_LE(shares.at(i), 1.0) << i;
    }
    EXPECT_DOUBLE_EQ(shares.last(), 1.0);

    // Expecting more frames than arrive leaves the share where the decode ended.
    shares.clear();
    // 12 frames out of 48 expected end at 12 / 48 = 0.25; a read that ends early does not jump to
    // 1.
    read.expectedFrames = 48;
    EXPECT_EQ(readRawFrames(read).frames, 12);
    ASSERT_FALSE(shares.isEmpty());
    EXPECT_DOUBLE_EQ(shares.last(), 0.25);

    // A real decode past the limit is stopped there, its frames as far as it came unchanged.
    read.maxFrames = 5;
    const RawFrames cut = readRawFrames(read);
    EXPECT_TRUE(cut.overLimit);
    // How much ffmpeg has delivered when it is stopped varies, so only lower bounds hold: more
    // than 5 * 768 = 3840 bytes, and those must be a prefix of the reference.
    EXPECT_GE(cut.frames, 5);
    EXPECT_GT(cut.bytes.size(), 5 * kFrameBytes);
    EXPECT_TRUE(cut.bytes == expected.left(cut.bytes.size()));
}

TEST_F(RawFrameReader, AStreamCutInsideAFrameKeepsItsBytesAndCountsWholeFrames)
{
    // The name has to match the one reference() uses, and the call on the next line is what makes
    // sure the file exists.
    const QString frames = folder->filePath(QStringLiteral("frames-6.raw"));
    ASSERT_EQ(reference(6).size(), 6 * kFrameBytes);
    // Success depends on the exit code, not on ending at a frame boundary. 2 * 768 + 384 = 1920
    // bytes with exit code 0 succeed with 2 whole frames, while 4 * 768 + 7 = 3079 bytes with code
    // 3 fail but still count 4.
    const struct {
        const char* why;
        qint64 bytes;
        const char* exit;
        qint64 whole;
        bool succeeded;
    } rows[] = {
        {"two and a half frames, then a clean end", 2 * kFrameBytes + kFrameBytes / 2, "0", 2, true},
        {"one byte short of three frames", 3 * kFrameBytes - 1, "0", 2, true},
        {"less than a frame", kFrameBytes - 1, "0", 0, true},
        {"a decoder that fails half way through a frame", 4 * kFrameBytes + 7, "3", 4, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        const RawFrames read = readRawFrames(
            request(cutter(), {QString::number(row.bytes), frames, QString::fromLatin1(row.exit)}, 6, 512));
        EXPECT_TRUE(read.started);
        // The bytes of the unfinished last frame are kept, although the frame count leaves them
        // out.
        EXPECT_EQ(read.bytes.size(), row.bytes);
        EXPECT_TRUE(read.bytes == reference(6).left(row.bytes));
        EXPECT_EQ(read.frames, row.whole);
        EXPECT_EQ(read.succeeded, row.succeeded);
        EXPECT_FALSE(read.overLimit);
    }
}

TEST_F(RawFrameReader, MoreFramesThanTheLimitStopTheDecoder)
{
    const QString frames = folder->filePath(QStringLiteral("frames-6.raw"));
    ASSERT_EQ(reference(6).size(), 6 * kFrameBytes);
    // How the decoder ends: by itself with all its bytes read, stopped by the reader after it
    // wrote them all, or either (its own end races the reader's stop, which may cut it short).
    enum End { Itself, Stopped, Either };
    // The limit is compared in bytes, not in whole frames: 4 * 768 + 1 = 3073 bytes are over a
    // limit of 4 frames, although only 4 frames are complete.
    const struct {
        const char* why;
        qint64 bytes;
        const char* exit;
        bool overLimit;
        End end;
    } rows[] = {
        {"exactly the limit", 4 * kFrameBytes, "0", false, Itself},
        {"one byte over the limit from a decoder that then stalls: only the limit ends the read", 4 * kFrameBytes + 1,
            "stay", true, Stopped},
        {"two frames over the limit from a decoder that ends", 6 * kFrameBytes, "0", true, Either},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        const RawFrames read = readRawFrames(
            request(cutter(), {QString::number(row.bytes), frames, QString::fromLatin1(row.exit)}, 4, 4));
        EXPECT_TRUE(read.started);
        EXPECT_FALSE(read.cancelled);
        EXPECT_EQ(read.overLimit, row.overLimit);
        if (row.end != Either) {
            EXPECT_EQ(read.succeeded, row.end == Itself);
            EXPECT_EQ(read.bytes.size(), row.bytes);
        } else {
            // In the race the size may be anything from 3073 bytes, just over the limit, up to the
            // 4608 written.
            EXPECT_GT(read.bytes.size(), 4 * kFrameBytes);
            EXPECT_LE(read.bytes.size(), row.bytes);
        }
        EXPECT_TRUE(read.bytes == reference(6).left(read.bytes.size()));
        EXPECT_EQ(read.frames, read.bytes.size() / kFrameBytes);
    }

    // At exactly the limit the reader goes on waiting for the decoder: here only the
    // cancellation, asked for once every byte is in, ends it.
    RawFrameRead atLimit = request(cutter(), {QString::number(4 * kFrameBytes), frames, QStringLiteral("stay")}, 4, 4);
    // Stays true once the share has reached 1.0, which needs all 4 of the 4 expected frames, so
    // the cancellation cannot come before the last byte.
    bool allIn = false;
    atLimit.progress = [&allIn](double share) { allIn = allIn || share >= 1.0; };
    atLimit.cancelled = [&allIn] { return allIn; };
    const RawFrames stopped = readRawFrames(atLimit);
    EXPECT_TRUE(stopped.cancelled);
    EXPECT_FALSE(stopped.overLimit);
    EXPECT_FALSE(stopped.succeeded);
    EXPECT_EQ(stopped.frames, 4);
}

TEST_F(RawFrameReader, NothingStartsWithoutADecoderAndACancellationEndsAStalledOne)
{
    // Covers both an empty program name and a path where no file exists.
    for (const QString& program : {QString(), folder->filePath(QStringLiteral("missing"))}) {
        SCOPED_TRACE(program.toStdString());
        const RawFrames read = readRawFrames(request(program, greyFrames(clip(12)), 12, 512));
        EXPECT_FALSE(read.started);
        EXPECT_FALSE(read.succeeded);
        EXPECT_TRUE(read.bytes.isEmpty());
    }

    // A decoder that says nothing and never ends: the cancellation alone ends the read.
    RawFrameRead stall
        = request(cutter(), {QStringLiteral("0"), QStringLiteral("/dev/null"), QStringLiteral("stay")}, 4, 4);
    // Becomes a cancellation at the fourth question. Since no output ever arrives, the reader has
    // to keep asking while it waits.
    int asked = 0;
    stall.cancelled = [&asked] { return ++asked > 3; };
    const RawFrames read = readRawFrames(stall);
    EXPECT_TRUE(read.started);
    EXPECT_TRUE(read.cancelled);
    EXPECT_FALSE(read.succeeded);
    EXPECT_TRUE(read.bytes.isEmpty());
}

} // namespace
} // namespace tesk
