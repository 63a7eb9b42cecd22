/*
 * Renders timeline audio through TimelineAudioGraph and checks the PCM that lands in the mix file
 * against a formula, a reference render or a size bound. ffmpeg makes the source media, a Project
 * is put together by hand, and AudioPreview prepares it while PreviewSpy gathers failures. Being
 * prepared and being complete are two stages: the tests wait for both before they read the file,
 * since playback can be ready while later parts are still being rendered. readPcm then tells where
 * in the file the samples begin and how many bytes they take.
 */
#include "../media/AudioPreviewTestSupport.h"
#include "../media/MediaFixtures.h"
#include "SmallDisk.h"
#include "TestProject.h"
#include "editor/Transport/TimelineAudioGraph.h"
#include "media/audio/AudioMixRender.h"
#include "media/audio/PcmFile.h"

#include <QFileInfo>
#include <cmath>
#include <gtest/gtest.h>

using namespace tesk;
using namespace tesk::test;

namespace {

// The length given here is 3 s; tests with longer media must overwrite durationMs, or their clips
// would reach past the end of the asset.
Asset sourceAsset(const QString& id, const QString& path)
{
    return test::TestAsset(id, QFileInfo(path).absoluteFilePath()).lasting(3000).sound().rate(30);
}

// The timeline mix of a known project, read back sample by sample: a sine at a gain, silence,
// a fade ramp, and a muted lane that must not be heard.
TEST(TimelineAudioMix, AKnownProjectSoundsAsBuilt)
{
    // Float samples keep the source free of 16-bit rounding, so the mix alone accounts for the one
    // step of tolerance used below.
    ASSERT_TRUE(tesk::testing::MediaFixtures::make(QStringLiteral("sine-float.wav"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("aevalsrc=0.5*sin(2*PI*440*t)|0.5*sin(2*PI*440*t):s=48000:d=3"), QStringLiteral("-c:a"),
            QStringLiteral("pcm_f32le")}));
    // A constant level makes the fade readable straight from the samples: each one is the gain
    // times 0.5.
    ASSERT_TRUE(tesk::testing::MediaFixtures::make(QStringLiteral("level-float.wav"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("aevalsrc=0.5|0.5:s=48000:d=3"), QStringLiteral("-c:a"), QStringLiteral("pcm_f32le")}));
    const QString folder = tesk::testing::MediaFixtures::folder();

    Project project;
    project.positioned = true;
    project.audioLaneCount = 2;
    project.assets << sourceAsset(QStringLiteral("sine"), folder + QStringLiteral("/sine-float.wav"))
                   << sourceAsset(QStringLiteral("level"), folder + QStringLiteral("/level-float.wav"));
    Clip sine = makeClip(QStringLiteral("sine"), 0, 1000);
    sine.startMs = 0;
    // Half volume on a sine of amplitude 0.5 gives a peak of 0.25.
    sine.volume = 0.5;
    project.clips << sine;
    MusicClip ramp;
    ramp.id = QStringLiteral("ramp");
    ramp.assetId = QStringLiteral("level");
    ramp.outMs = 1000;
    // The ramp plays from 1500 to 2500 and its fade-in lasts the whole clip. Between the sine's
    // end at 1000 and this start there must be silence.
    ramp.startMs = 1500;
    ramp.volume = 1.0;
    ramp.fadeInMs = 1000;
    // This copy covers all 2500 ms at full level, so any leak from the muted lane would shift the
    // samples everywhere, the silent gap included.
    MusicClip mutedLane = ramp;
    mutedLane.id = QStringLiteral("muted");
    mutedLane.lane = 1;
    mutedLane.startMs = 0;
    mutedLane.outMs = 2500;
    mutedLane.fadeInMs = 0;
    project.music << ramp << mutedLane;
    // The state is looked up by lane number and has to match mutedLane.lane.
    project.audioLaneStates[1].muted = true;

    AudioPreview preview(nullAudioRoute(std::make_shared<platform::NullAudioRecord>()));
    preview.setGraphSource(std::make_shared<TimelineAudioGraph>());
    PreviewSpy spy(preview);
    preview.prepare(project);
    ASSERT_TRUE(spy.waitPrepared()) << spy.failures.join(' ').toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return preview.mixComplete(); }, 60000));

    qint64 offset = 0;
    qint64 size = 0;
    ASSERT_TRUE(readPcm(preview.mixFile(), preview.mixFormat(), &offset, &size));
    QFile file(preview.mixFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    file.seek(offset);
    const std::vector<qint16> samples = int16Samples(file.read(size));
    // Two channels of 48 frames per millisecond over 2500 ms make 240000 samples.
    ASSERT_EQ(qint64(samples.size()), 2 * 48 * 2500);
    // Frame 72000 is 1.5 s, where the ramp starts from zero. At frame 96000, halfway, it gives 0.5
    // * 24000 / 48000 = 0.25.
    const auto expected = [](qint64 frame) {
        const double t = frame / 48000.0;
        if (t < 1.0)
            return 0.25 * std::sin(2 * M_PI * 440 * t);
        if (t < 1.5)
            return 0.0;
        return 0.5 * (frame - 72000) / 48000.0;
    };
    for (qint64 frame = 0; frame < 48 * 2500; ++frame) {
        const double want = expected(frame) * 32768;
        // Samples are interleaved: the left channel sits at even indexes, the right one at odd.
        ASSERT_NEAR(samples.at(2 * frame), want, 1.0) << frame;
        ASSERT_NEAR(samples.at(2 * frame + 1), want, 1.0) << frame;
    }
}

// Gives the bare sample bytes without the file header. Failures give an empty array, which the
// size checks of the callers then catch.
QByteArray mixSamples(const QString& path, const QAudioFormat& format)
{
    qint64 offset = 0;
    qint64 size = 0;
    if (!readPcm(path, format, &offset, &size))
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(offset))
        return {};
    return file.read(size);
}

// A mix played from a later position is rendered from there first, in stretches, each clip
// decoded from its own start: lossy sources, fades, volumes and a clip that begins inside the
// first stretch must still give the whole render's samples everywhere.
TEST(TimelineAudioMix, AMixRenderedFromAPlayPositionEqualsTheWholeRender)
{
    using tesk::testing::MediaFixtures;
    // AAC and MP3 frames overlap their neighbours, so a decoder started midway gives other samples
    // at first than one that ran from the beginning. A sine alone in PCM would not show that
    // difference.
    ASSERT_TRUE(MediaFixtures::make(QStringLiteral("voice-300.m4a"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("sine=frequency=300:duration=10,aformat=channel_layouts=stereo"), QStringLiteral("-c:a"),
            QStringLiteral("aac"), QStringLiteral("-b:a"), QStringLiteral("96k")}));
    ASSERT_TRUE(MediaFixtures::make(QStringLiteral("music-500.mp3"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("sine=frequency=500:duration=10,aformat=channel_layouts=stereo"), QStringLiteral("-c:a"),
            QStringLiteral("libmp3lame"), QStringLiteral("-b:a"), QStringLiteral("128k")}));
    const QString folder = MediaFixtures::folder();
    Project project;
    project.positioned = true;
    project.assets << sourceAsset(QStringLiteral("voice"), folder + QStringLiteral("/voice-300.m4a"))
                   << sourceAsset(QStringLiteral("music"), folder + QStringLiteral("/music-500.mp3"));
    project.assets[0].durationMs = 10000;
    project.assets[1].durationMs = 10000;
    // Source time 1000 to 9000 fills the timeline from 0 to 8000, with the fade-out ending just
    // where the second clip begins.
    Clip first = makeClip(QStringLiteral("voice"), 1000, 9000);
    first.startMs = 0;
    first.fadeInMs = 200;
    first.fadeOutMs = 300;
    Clip second = makeClip(QStringLiteral("voice"), 0, 4000);
    second.startMs = 8000;
    second.volume = 0.7;
    project.clips << first << second;
    MusicClip music;
    music.id = QStringLiteral("music");
    music.assetId = QStringLiteral("music");
    // Nine seconds of music run from 2000 to 11000, so at the play position of 7300 both this and
    // the first clip are already sounding, and the music's fade-in is over.
    music.inMs = 500;
    music.outMs = 9500;
    music.startMs = 2000;
    music.volume = 0.4;
    music.fadeInMs = 1000;
    project.music << music;
    // The ends are 8000, 12000 and 11000; the latest sets the length.
    ASSERT_EQ(project.length(), 12000);

    QTemporaryDir work;
    MixRenderJob whole;
    whole.project = project;
    // Samples are compared one to one later on, so the reference needs the same sample layout as
    // the preview's mix.
    whole.format.setSampleFormat(QAudioFormat::Int16);
    whole.format.setChannelCount(2);
    whole.format.setSampleRate(48000);
    whole.wavPath = work.filePath(QStringLiteral("whole.wav"));
    whole.scriptPath = work.filePath(QStringLiteral("whole.filters"));
    whole.ffmpeg = platform::ffmpegExecutable();
    whole.graphs = std::make_shared<TimelineAudioGraph>();
    const MixRenderResult reference = renderMix(whole);
    ASSERT_TRUE(reference.success) << reference.detail.toStdString();
    const QByteArray expected = mixSamples(whole.wavPath, whole.format);
    // 12000 ms of 48 frames, each of 4 bytes for two 16-bit channels.
    ASSERT_EQ(expected.size(), 12000 * 48 * 4);

    // Set up only after the reference render, so that the count below belongs to the preview.
    CountingFfmpeg ffmpeg;
    AudioPreview preview(nullAudioRoute(std::make_shared<platform::NullAudioRecord>()));
    preview.setGraphSource(std::make_shared<TimelineAudioGraph>());
    PreviewSpy spy(preview);
    preview.prepare(project, 7300);
    ASSERT_TRUE(spy.waitPrepared()) << spy.failures.join(' ').toStdString();
    // A failure ends the wait too, so it is reported at once and not after the full minute.
    ASSERT_TRUE(QTest::qWaitFor([&] { return preview.mixComplete() || !spy.failures.isEmpty(); }, 60000));
    ASSERT_TRUE(spy.failures.isEmpty()) << spy.failures.join(' ').toStdString();
    EXPECT_EQ(ffmpeg.runs(), 3) << "from 7.3 s, on to the end, then the start";
    const QByteArray streamed = mixSamples(preview.mixFile(), preview.mixFormat());
    ASSERT_EQ(streamed.size(), expected.size());
    const std::vector<qint16> got = int16Samples(streamed);
    const std::vector<qint16> want = int16Samples(expected);
    // No tolerance here: a seam between stretches has to match to the last bit. Two samples make a
    // frame, hence i / 2.
    for (size_t i = 0; i < want.size(); ++i)
        ASSERT_EQ(got[i], want[i]) << "frame " << i / 2;
    // Two silent mixes would be equal as well, so the reference must hold some sound.
    EXPECT_NE(*std::max_element(want.begin(), want.end()), 0) << "the mix sounds";
}

// An hour of timeline on a temporary disk that holds a minute of its mix: the start plays, as far
// as the room goes, rather than nothing.
TEST(TimelineAudioMix, ALongTimelineOnASmallTemporaryDiskPlaysWhatFits)
{
    // 16 MiB hold about 87 s at 192000 bytes a second, while the whole hour would take 691200000
    // bytes.
    constexpr qint64 diskBytes = 16ll << 20;
    SmallDisk disk(diskBytes);
    if (!disk.mounted())
        GTEST_SKIP() << "no right to mount a small disk";
    using tesk::testing::MediaFixtures;
    ASSERT_TRUE(MediaFixtures::make(QStringLiteral("voice-300.m4a"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("sine=frequency=300:duration=10,aformat=channel_layouts=stereo"), QStringLiteral("-c:a"),
            QStringLiteral("aac"), QStringLiteral("-b:a"), QStringLiteral("96k")}));
    Project project;
    project.positioned = true;
    project.assets << sourceAsset(QStringLiteral("voice"), MediaFixtures::folder() + QStringLiteral("/voice-300.m4a"));
    project.assets[0].durationMs = 10000;
    Clip first = makeClip(QStringLiteral("voice"), 0, 10000);
    first.startMs = 0;
    Clip last = makeClip(QStringLiteral("voice"), 0, 10000);
    // The last clip ends at 3600000. The long silence before it takes as many PCM bytes as sound
    // would.
    last.startMs = 3590000;
    project.clips << first << last;
    ASSERT_EQ(project.length(), 3600000);

    // Has to be set before AudioPreview is made, because the preview's work folder must already
    // lie on the small disk.
    const ScopedEnvironment temp("TMPDIR", QFile::encodeName(disk.path()));
    AudioPreview preview(nullAudioRoute(std::make_shared<platform::NullAudioRecord>()));
    preview.setGraphSource(std::make_shared<TimelineAudioGraph>());
    ASSERT_TRUE(preview.workFolder().startsWith(disk.path()));
    PreviewSpy spy(preview);
    preview.prepare(project, 0);
    ASSERT_TRUE(spy.waitPrepared()) << spy.failures.join(' ').toStdString();
    // The mix has to become complete even though it is cut short: the flag means that no more will
    // come, not that the whole timeline is there.
    ASSERT_TRUE(QTest::qWaitFor([&] { return preview.mixComplete() || !spy.failures.isEmpty(); }, 120000));
    ASSERT_TRUE(spy.failures.isEmpty()) << spy.failures.join(' ').toStdString();
    const QByteArray samples = mixSamples(preview.mixFile(), preview.mixFormat());
    const qint64 secondBytes = 48000 * 4;
    // At least 20 s must be kept, and less than the disk's size, which rules out both giving up
    // early and writing elsewhere.
    EXPECT_GE(samples.size(), 20 * secondBytes) << "the start and more";
    EXPECT_LT(samples.size(), diskBytes);
    // Only the first second is looked at, since the first clip plays there and silence follows it
    // after 10 s.
    const std::vector<qint16> start = int16Samples(samples.left(secondBytes));
    EXPECT_GT(*std::max_element(start.begin(), start.end()), 1000) << "the first clip sounds";
}

} // namespace
