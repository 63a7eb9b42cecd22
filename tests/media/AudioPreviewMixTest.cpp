#include "AudioPreviewTestSupport.h"
#include "SmallDisk.h"
#include "media/audio/PcmFile.h"

#include <QFileInfo>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace tesk;
using namespace tesk::test;

namespace {

class AudioPreviewMix : public ::testing::Test {
protected:
    AudioPreviewMix()
        : record(std::make_shared<platform::NullAudioRecord>())
        , graphs(std::make_shared<LevelGraph>())
        , preview(nullAudioRoute(record))
        , spy(preview)
    {
        preview.setGraphSource(graphs);
    }

    std::shared_ptr<platform::NullAudioRecord> record;
    std::shared_ptr<LevelGraph> graphs;
    AudioPreview preview;
    PreviewSpy spy;
};

TEST_F(AudioPreviewMix, NothingToHearIsReadyAtOnceWithoutFfmpeg)
{
    CountingFfmpeg ffmpeg;
    preview.prepare(levelProject(0.5, 1000, false));
    EXPECT_EQ(spy.prepared, 1);
    EXPECT_TRUE(preview.isReady());
    EXPECT_FALSE(preview.hasMix());
    EXPECT_EQ(ffmpeg.runs(), 0);
}

TEST_F(AudioPreviewMix, TheMixHoldsTheTimelineInTheDeviceFormat)
{
    preview.prepare(levelProject(0.25, 1500));
    ASSERT_TRUE(spy.waitPrepared()) << spy.failures.join(' ').toStdString();
    ASSERT_TRUE(preview.hasMix());
    EXPECT_EQ(preview.mixFormat().sampleFormat(), QAudioFormat::Int16);
    qint64 offset = 0;
    qint64 size = 0;
    ASSERT_TRUE(readPcm(preview.mixFile(), preview.mixFormat(), &offset, &size));
    EXPECT_EQ(size, 1500 * 48 * 4);
    QFile file(preview.mixFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    file.seek(offset);
    const std::vector<qint16> samples = int16Samples(file.read(size));
    for (qint16 sample : samples)
        ASSERT_NEAR(sample, 8192, 1);
    // Only the mix is left in the private folder: the filter script is gone.
    EXPECT_EQ(filesIn(preview.workFolder()), QStringList{QFileInfo(preview.mixFile()).fileName()});
}

TEST_F(AudioPreviewMix, CurrentAndKeptMixesAreReusedWithoutFfmpeg)
{
    CountingFfmpeg ffmpeg;
    const Project first = levelProject(0.25, 500);
    Project changedText = first;
    changedText.texts << TextClip{};
    const Project second = levelProject(0.5, 500);

    preview.prepare(first);
    preview.prepare(first); // while rendering: no second render, one answer later
    ASSERT_TRUE(spy.waitPrepared());
    QTest::qWait(50);
    EXPECT_EQ(spy.prepared, 1);
    EXPECT_EQ(ffmpeg.runs(), 1);
    EXPECT_TRUE(preview.matches(changedText));

    preview.prepare(changedText); // ready: answered at once
    EXPECT_EQ(spy.prepared, 2);
    const QString firstMix = preview.mixFile();

    preview.prepare(second);
    EXPECT_FALSE(preview.matches(first));
    ASSERT_TRUE(spy.waitPrepared(3));
    EXPECT_EQ(ffmpeg.runs(), 2);

    preview.prepare(first); // the first mix was kept
    EXPECT_EQ(spy.prepared, 4);
    EXPECT_EQ(preview.mixFile(), firstMix);
    EXPECT_EQ(ffmpeg.runs(), 2);
}

// The render's own end reaches the preview after its mix was announced; a change made at the
// announcement keeps that mix, and the late end must not delete it.
TEST_F(AudioPreviewMix, AMixChangedAwayFromAtItsAnnouncementIsKept)
{
    CountingFfmpeg ffmpeg;
    const Project first = levelProject(0.25, 300);
    const Project second = levelProject(0.5, 300);
    QString firstMix;
    const auto away = QObject::connect(&preview, &AudioPreview::prepared, [&] {
        if (!firstMix.isEmpty())
            return;
        firstMix = preview.mixFile();
        preview.prepare(second);
    });
    preview.prepare(first);
    ASSERT_TRUE(spy.waitPrepared(2)) << spy.failures.join(' ').toStdString();
    QObject::disconnect(away);
    ASSERT_FALSE(firstMix.isEmpty());
    // Renders run one at a time and report in order: the first one's end came before the second
    // mix was announced.
    EXPECT_TRUE(QFileInfo::exists(firstMix));
    preview.prepare(first);
    EXPECT_EQ(spy.prepared, 3);
    EXPECT_EQ(preview.mixFile(), firstMix);
    EXPECT_EQ(ffmpeg.runs(), 2);
}

TEST_F(AudioPreviewMix, AtMostFourMixesAreKept)
{
    QStringList mixes;
    for (int i = 1; i <= 6; ++i) {
        preview.prepare(levelProject(0.1 * i, 200));
        ASSERT_TRUE(spy.waitPrepared(i));
        mixes << preview.mixFile();
    }
    // The current mix and four kept ones; the first is deleted once the worker let go of it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(mixes.first()); }, 60000));
    for (int i = 1; i < 6; ++i)
        EXPECT_TRUE(QFileInfo::exists(mixes.at(i))) << i;
    EXPECT_EQ(filesIn(preview.workFolder()).size(), 5);
}

// A WAV header whose data runs to the end of the file (RF64 size), for sparse mixes.
QByteArray openEndedHeader()
{
    QByteArray header("RF64\0\0\0\0WAVEfmt ", 16);
    const auto le32 = [](quint32 v) {
        QByteArray b(4, 0);
        qToLittleEndian(v, b.data());
        return b;
    };
    const auto le16 = [](quint16 v) {
        QByteArray b(2, 0);
        qToLittleEndian(v, b.data());
        return b;
    };
    header += le32(16) + le16(1) + le16(2) + le32(48000) + le32(192000) + le16(4) + le16(16);
    header += QByteArray("data", 4) + le32(0xFFFFFFFFu);
    return header;
}

TEST_F(AudioPreviewMix, KeptMixesStayUnder256MiB)
{
    QTemporaryDir dir;
    const QString header = QDir(dir.path()).filePath(QStringLiteral("header"));
    writeFile(header, openEndedHeader());
    // 100 MiB mixes that take no disk: the header, then a hole.
    CountingFfmpeg ffmpeg("cp '" + header.toLocal8Bit() + "' \"$out\" && truncate -s 104857644 \"$out\"");
    QStringList mixes;
    for (int i = 1; i <= 4; ++i) {
        preview.prepare(levelProject(0.1 * i, 200));
        ASSERT_TRUE(spy.waitPrepared(i)) << spy.failures.join(' ').toStdString();
        mixes << preview.mixFile();
    }
    // Kept: mixes 1 to 3 (300 MiB) are over the limit, so the oldest goes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(mixes.at(0)); }, 60000));
    EXPECT_TRUE(QFileInfo::exists(mixes.at(1)));
    EXPECT_TRUE(QFileInfo::exists(mixes.at(2)));
    EXPECT_TRUE(QFileInfo::exists(mixes.at(3)));
}

// An hour of mix on a temporary disk that holds less than a minute of it, rendered whole (the
// graph cannot be cut): its start is rendered, as far as the room goes.
TEST(AudioPreviewRoom, AWholeRenderOnASmallTemporaryDiskRendersWhatFits)
{
    constexpr qint64 diskBytes = 8ll << 20;
    SmallDisk disk(diskBytes);
    if (!disk.mounted())
        GTEST_SKIP() << "no right to mount a small disk";
    const ScopedEnvironment temp("TMPDIR", QFile::encodeName(disk.path()));
    AudioPreview preview(nullAudioRoute(std::make_shared<platform::NullAudioRecord>()));
    preview.setGraphSource(std::make_shared<LevelGraph>());
    PreviewSpy spy(preview);
    preview.prepare(levelProject(0.25, 3600000));
    ASSERT_TRUE(spy.waitPrepared()) << spy.failures.join(' ').toStdString();
    qint64 offset = 0;
    qint64 size = 0;
    ASSERT_TRUE(readPcm(preview.mixFile(), preview.mixFormat(), &offset, &size));
    EXPECT_GE(size, 10 * 48000 * 4) << "the start and more";
    EXPECT_LT(offset + size, diskBytes);
    QFile file(preview.mixFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    file.seek(offset);
    const std::vector<qint16> samples = int16Samples(file.read(48000 * 4));
    ASSERT_FALSE(samples.empty());
    for (qint16 sample : samples)
        ASSERT_NEAR(sample, 8192, 1);
}

TEST_F(AudioPreviewMix, FailuresCarryTheirDetail)
{
    {
        CountingFfmpeg ffmpeg("printf 'bad graph' >&2; exit 1");
        preview.prepare(levelProject(0.25, 500));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !spy.failures.isEmpty(); }, 30000));
        EXPECT_EQ(spy.failures.takeFirst(), QStringLiteral("混音缓存生成失败：bad graph"));
        EXPECT_FALSE(preview.isReady());
    }
    {
        // ffmpeg succeeds but writes no usable mix.
        CountingFfmpeg ffmpeg("printf 'not a wave' > \"$out\"");
        preview.prepare(levelProject(0.3, 500));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !spy.failures.isEmpty(); }, 30000));
        EXPECT_EQ(spy.failures.takeFirst(), QStringLiteral("混音缓存生成失败：FFmpeg 没有写出可用的混音。"));
    }
    {
        // It dies without a word.
        CountingFfmpeg ffmpeg("exit 3");
        preview.prepare(levelProject(0.32, 500));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !spy.failures.isEmpty(); }, 30000));
        EXPECT_EQ(spy.failures.takeFirst(), QStringLiteral("混音缓存生成失败：处理失败（退出码 3）"));
    }
    {
        // The ffmpeg named is not there.
        QTemporaryDir empty;
        ScopedEnvironment missing("TESK_FFMPEG", QFile::encodeName(empty.filePath(QStringLiteral("ffmpeg"))));
        preview.prepare(levelProject(0.33, 500));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !spy.failures.isEmpty(); }, 30000));
        EXPECT_TRUE(spy.failures.first().startsWith(QStringLiteral("混音缓存生成失败：无法启动 FFmpeg：")))
            << spy.failures.first().toStdString();
        EXPECT_GT(spy.failures.takeFirst().size(), QStringLiteral("混音缓存生成失败：无法启动 FFmpeg：").size());
    }
    {
        CountingFfmpeg ffmpeg;
        graphs->m_inputs = QStringList(3000, QStringLiteral("-threads 2"));
        preview.prepare(levelProject(0.35, 500));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !spy.failures.isEmpty(); }, 30000));
        EXPECT_EQ(spy.failures.takeFirst(), QStringLiteral("混音缓存生成失败：路径过长，请缩短素材路径。"));
        EXPECT_EQ(ffmpeg.runs(), 0);
        graphs->m_inputs.clear();
    }
    if (SmallDisk disk(256 << 10); disk.mounted()) {
        // Not even the first seconds of the mix fit the temporary disk, so nothing is written.
        CountingFfmpeg ffmpeg;
        const ScopedEnvironment temp("TMPDIR", QFile::encodeName(disk.path()));
        AudioPreview small(nullAudioRoute(record));
        small.setGraphSource(graphs);
        PreviewSpy smallSpy(small);
        small.prepare(levelProject(0.45, 600000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !smallSpy.failures.isEmpty(); }, 30000));
        EXPECT_TRUE(
            smallSpy.failures.first().startsWith(QStringLiteral("混音缓存生成失败：临时文件夹所在磁盘空间不足")))
            << smallSpy.failures.first().toStdString();
        EXPECT_EQ(ffmpeg.runs(), 0);
    }
    {
        QTemporaryDir empty;
        ScopedEnvironment noFfmpeg("TESK_FFMPEG", "");
        ScopedEnvironment path("PATH", empty.path().toLocal8Bit());
        preview.prepare(levelProject(0.4, 500));
        EXPECT_EQ(spy.failures, QStringList{QStringLiteral("无法准备混音缓存，请检查 FFmpeg。")});
    }
    EXPECT_TRUE(filesIn(preview.workFolder()).isEmpty()) << filesIn(preview.workFolder()).join(' ').toStdString();
}

TEST_F(AudioPreviewMix, InvalidateDuringARenderDropsIt)
{
    CountingFfmpeg ffmpeg("printf partial > \"$out\"; exec sleep 30");
    preview.prepare(levelProject(0.25, 500));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ffmpeg.runs() == 1; }, 60000));
    preview.invalidate();
    EXPECT_FALSE(preview.matches(levelProject(0.25, 500)));
    // The job kills ffmpeg and removes its files without a report.
    ASSERT_TRUE(QTest::qWaitFor([&] { return filesIn(preview.workFolder()).isEmpty(); }, 60000));
    QTest::qWait(100);
    EXPECT_EQ(spy.prepared, 0);
    EXPECT_TRUE(spy.failures.isEmpty());
}

} // namespace
