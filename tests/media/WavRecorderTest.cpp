/*
 * Records takes from a silent microphone and reads the files back, to establish that a take is a
 * readable WAV however it ends: by stop(), by the recorder's destruction, by a full disk or by a
 * dead sound server. The fixture starts the server and picks the default input. A test then starts
 * a recorder, usually waits until the file outgrows its 44-byte header, ends the take and checks
 * the result through readPcm. Endings are announced by the stopped and failed signals, so the
 * event loop has to run before they are counted.
 */
#include "media/audio/WavRecorder.h"
#include "../support/PulseNullSink.h"
#include "../support/SmallDisk.h"
#include "media/audio/PcmFile.h"

#include <QAudioDevice>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMediaDevices>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace tesk {
namespace {

// The format these tests ask for. A sample is 2 bytes, so a second of sound takes 96000 bytes.
// Finished takes are checked against recorder.format() instead, which follows whatever the
// recorder reports.
QAudioFormat mono16()
{
    QAudioFormat format;
    format.setSampleRate(48000);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

TEST(WavHeader, IsReadBackAsTheFormatItNames)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("take.wav"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The header is told 960 data bytes and exactly that many follow: 480 samples, or 10 ms.
    file.write(wavHeader(mono16(), 960));
    file.write(QByteArray(960, '\1'));
    file.close();
    qint64 offset = 0;
    qint64 size = 0;
    ASSERT_TRUE(readPcm(path, mono16(), &offset, &size));
    EXPECT_EQ(offset, 44);
    EXPECT_EQ(size, 960);
    QAudioFormat stereo = mono16();
    stereo.setChannelCount(2);
    // The same file is refused when two channels are expected, so readPcm compares the format and
    // does not merely locate the data.
    EXPECT_FALSE(readPcm(path, stereo, &offset, &size));
}

// A take from a silent microphone of a private sound server.
class WavRecorderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process is pointed at the server before Qt is asked for its default input, so that
        // the device found belongs to this server and not to the machine.
        m_server.addNullMicrophone();
        ASSERT_TRUE(m_server.start()) << m_server.errorText().toStdString();
        m_server.useInThisProcess();
        microphone = QMediaDevices::defaultAudioInput();
        ASSERT_FALSE(microphone.isNull());
    }
    // A folder named like a new project's, which Qt's own recorder cannot write into.
    QString takePath() const { return folder.filePath(QStringLiteral("新建工程 1/recording-一.wav")); }

    // Declared first and therefore destroyed last, after the device and the folder.
    test::PulseNullSink m_server;
    QAudioDevice microphone;
    QTemporaryDir folder;
};

TEST_F(WavRecorderTest, ATakeIsACompleteWavFileInAnyFolder)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(takePath()).absolutePath()));
    WavRecorder recorder;
    QSignalSpy stopped(&recorder, &WavRecorder::stopped);
    QSignalSpy failed(&recorder, &WavRecorder::failed);
    ASSERT_TRUE(recorder.start(microphone, takePath(), mono16())) << recorder.errorString().toStdString();
    EXPECT_TRUE(recorder.recording());
    EXPECT_FALSE(recorder.start(microphone, takePath(), mono16())) << "one take at a time";
    ASSERT_TRUE(QTest::qWaitFor([this] { return QFileInfo(takePath()).size() > 44; }, 60000))
        << "the microphone's silence reaches the file";
    recorder.stop();
    EXPECT_FALSE(recorder.recording());
    // stop() ends recording() at once but the signal comes later, so the wait below cannot miss
    // it.
    EXPECT_EQ(stopped.count(), 0) << "the end is announced from the event loop";
    ASSERT_TRUE(stopped.wait(5000));
    recorder.stop();
    // Gives a wrongly queued second signal time to arrive before the count is taken.
    QTest::qWait(50);
    EXPECT_EQ(stopped.count(), 1) << "stopping while idle does nothing";
    EXPECT_EQ(failed.count(), 0);

    qint64 offset = 0;
    qint64 size = 0;
    ASSERT_TRUE(readPcm(takePath(), recorder.format(), &offset, &size));
    EXPECT_EQ(offset, 44);
    EXPECT_EQ(QFileInfo(takePath()).size(), 44 + size);
    EXPECT_GT(size, 0) << "the silence was recorded";
    EXPECT_EQ(size % 2, 0) << "whole samples";

    // A second take replaces nothing of the first but its own file.
    const QString second = folder.filePath(QStringLiteral("新建工程 1/recording-二.wav"));
    ASSERT_TRUE(recorder.start(microphone, second, mono16()));
    recorder.stop();
    ASSERT_TRUE(stopped.wait(5000));
    EXPECT_TRUE(readPcm(takePath(), recorder.format(), &offset, &size));
    QFile stoppedAtOnce(second);
    ASSERT_TRUE(stoppedAtOnce.open(QIODevice::ReadOnly));
    const QByteArray bytes = stoppedAtOnce.readAll();
    ASSERT_GE(bytes.size(), 44);
    // How much was recorded before the stop is unknown, so the expected header is rebuilt from the
    // file's length: a file of 1004 bytes must declare 960, one of 44 bytes must declare 0.
    EXPECT_EQ(bytes.left(44), wavHeader(recorder.format(), quint32(bytes.size() - 44)))
        << "a take stopped at once is still a file whose header counts what it holds";
    EXPECT_EQ((bytes.size() - 44) % 2, 0);
}

TEST_F(WavRecorderTest, WhatCannotStartSaysWhy)
{
    WavRecorder recorder;
    EXPECT_FALSE(recorder.start(QAudioDevice(), takePath(), mono16()));
    EXPECT_EQ(recorder.errorString(), QStringLiteral("没有可用的麦克风。"));
    EXPECT_FALSE(recorder.start(microphone, folder.filePath(QStringLiteral("missing/take.wav")), mono16()));
    EXPECT_FALSE(recorder.errorString().isEmpty());
    EXPECT_FALSE(recorder.recording());
}

TEST_F(WavRecorderTest, ARecorderThatGoesMidTakeLeavesAReadableFile)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(takePath()).absolutePath()));
    QAudioFormat format;
    {
        // The inner scope destroys the recorder while it is still recording, without a stop(). Its
        // format is copied out first because the check needs it afterwards.
        WavRecorder recorder;
        ASSERT_TRUE(recorder.start(microphone, takePath(), mono16()));
        format = recorder.format();
        ASSERT_TRUE(QTest::qWaitFor([this] { return QFileInfo(takePath()).size() > 44; }, 60000));
    }
    qint64 offset = 0;
    qint64 size = 0;
    EXPECT_TRUE(readPcm(takePath(), format, &offset, &size));
}

TEST_F(WavRecorderTest, ATakeThatFillsTheDiskSaysSoAndKeepsWhatItRecorded)
{
    // At 96000 bytes a second, 262144 bytes hold about 2.7 seconds of sound, far less than the
    // minute allowed below.
    test::SmallDisk disk(256 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << "no right to mount a disk of our own here";
    const QString path = disk.filePath(QStringLiteral("take.wav"));
    WavRecorder recorder;
    QSignalSpy failed(&recorder, &WavRecorder::failed);
    ASSERT_TRUE(recorder.start(microphone, path, mono16()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return failed.count() > 0; }, 60000)) << "the disk filled";
    EXPECT_EQ(failed.at(0).at(0).toString(), QStringLiteral("磁盘空间不足，录音已停止，已录下的部分已保存。"));
    EXPECT_FALSE(recorder.recording());
    qint64 offset = 0;
    qint64 size = 0;
    ASSERT_TRUE(readPcm(path, recorder.format(), &offset, &size));
    EXPECT_EQ(QFileInfo(path).size(), 44 + size) << "the header counts what reached the disk";
    EXPECT_GT(size, 100 * 1024);
}

TEST_F(WavRecorderTest, ATakeThatCannotStartLeavesNoFile)
{
    WavRecorder recorder;
    const QString path = takePath();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QSignalSpy failed(&recorder, &WavRecorder::failed);
    // The folder exists, so only the dead server stands in the way. Whether start() refuses or
    // failed follows later, no file may remain.
    m_server.crash();
    // The dead server is found at the start or just after it.
    if (recorder.start(microphone, path, mono16())) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return failed.count() > 0; }, 60000));
    }
    EXPECT_FALSE(recorder.recording());
    EXPECT_FALSE(QFileInfo::exists(path)) << "no empty take of 44 bytes";
}

TEST_F(WavRecorderTest, ATakeWhoseSoundServerDiesEndsWithTheReasonAndAReadableFile)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(takePath()).absolutePath()));
    WavRecorder recorder;
    QSignalSpy stopped(&recorder, &WavRecorder::stopped);
    QSignalSpy failed(&recorder, &WavRecorder::failed);
    ASSERT_TRUE(recorder.start(microphone, takePath(), mono16()));
    ASSERT_TRUE(QTest::qWaitFor([this] { return QFileInfo(takePath()).size() > 44; }, 60000));
    // Crashing only after sound has reached the file separates this from the test above: here the
    // file stays.
    m_server.crash();
    ASSERT_TRUE(QTest::qWaitFor([&] { return failed.count() > 0; }, 60000)) << "the take broke off";
    EXPECT_FALSE(recorder.recording());
    EXPECT_FALSE(failed.at(0).at(0).toString().isEmpty());
    // A stop after the failure finds nothing to touch.
    recorder.stop();
    QTest::qWait(50);
    EXPECT_EQ(stopped.count(), 0);

    qint64 offset = 0;
    qint64 size = 0;
    ASSERT_TRUE(readPcm(takePath(), recorder.format(), &offset, &size));
    EXPECT_EQ(QFileInfo(takePath()).size(), 44 + size) << "the header counts what the file holds";
    EXPECT_GT(size, 0);
}

} // namespace
} // namespace tesk
