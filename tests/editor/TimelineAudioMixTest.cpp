#include "../media/AudioPreviewTestSupport.h"
#include "../media/MediaFixtures.h"
#include "TestProject.h"
#include "editor/Transport/TimelineAudioGraph.h"
#include "media/audio/PcmFile.h"

#include <QFileInfo>
#include <cmath>
#include <gtest/gtest.h>

using namespace tesk;
using namespace tesk::test;

namespace {

Asset sourceAsset(const QString& id, const QString& path)
{
    return test::TestAsset(id, QFileInfo(path).absoluteFilePath()).lasting(3000).sound().rate(30);
}

// The timeline mix of a known project, read back sample by sample: a sine at a gain, silence,
// a fade ramp, and a muted lane that must not be heard.
TEST(TimelineAudioMix, AKnownProjectSoundsAsBuilt)
{
    ASSERT_TRUE(tesk::testing::MediaFixtures::make(QStringLiteral("sine-float.wav"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("aevalsrc=0.5*sin(2*PI*440*t)|0.5*sin(2*PI*440*t):s=48000:d=3"), QStringLiteral("-c:a"),
            QStringLiteral("pcm_f32le")}));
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
    sine.volume = 0.5;
    project.clips << sine;
    MusicClip ramp;
    ramp.id = QStringLiteral("ramp");
    ramp.assetId = QStringLiteral("level");
    ramp.outMs = 1000;
    ramp.startMs = 1500;
    ramp.volume = 1.0;
    ramp.fadeInMs = 1000;
    MusicClip mutedLane = ramp;
    mutedLane.id = QStringLiteral("muted");
    mutedLane.lane = 1;
    mutedLane.startMs = 0;
    mutedLane.outMs = 2500;
    mutedLane.fadeInMs = 0;
    project.music << ramp << mutedLane;
    project.audioLaneStates[1].muted = true;

    AudioPreview preview(nullAudioRoute(std::make_shared<platform::NullAudioRecord>()));
    preview.setGraphSource(std::make_shared<TimelineAudioGraph>());
    PreviewSpy spy(preview);
    preview.prepare(project);
    ASSERT_TRUE(spy.waitPrepared()) << spy.failures.join(' ').toStdString();

    qint64 offset = 0;
    qint64 size = 0;
    ASSERT_TRUE(readPcm(preview.mixFile(), preview.mixFormat(), &offset, &size));
    QFile file(preview.mixFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    file.seek(offset);
    const std::vector<qint16> samples = int16Samples(file.read(size));
    ASSERT_EQ(qint64(samples.size()), 2 * 48 * 2500);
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
        ASSERT_NEAR(samples.at(2 * frame), want, 1.0) << frame;
        ASSERT_NEAR(samples.at(2 * frame + 1), want, 1.0) << frame;
    }
}

} // namespace
