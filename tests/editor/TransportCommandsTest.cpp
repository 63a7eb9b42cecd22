/*
 * Drives a Transport through its public commands, with fake players in place of real ones, and
 * reads the result from its state, its signals, what the fake host recorded and the commands each
 * player received. A player's take() hands over the commands since the last call and empties the
 * log, so the order of the take() calls is part of each test. Loading, failures and frames happen
 * when a test triggers them. The last test uses SilentRig instead, with a clock moved by hand and
 * a sound output that can vanish, and needs ffmpeg.
 */
#include "../media/AudioPreviewTestSupport.h"
#include "FakeTransportHost.h"
#include "FakeTransportPlayer.h"
#include "SilentOutput.h"
#include "TimelineBuilder.h"
#include "TransportProbe.h"
#include "editor/Transport/Transport.h"
#include "media/VideoFrameImage.h"
#include "media/audio/AudioLevelMeter.h"
#include "media/audio/AudioPreview.h"
#include "media/scrub/ScrubPreview.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVideoSink>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>

namespace tesk {

namespace {

using transport::Mode;

using FakeHost = test::FakeTransportHost;

// A transport with fake players over two main clips of one second each, cut from one asset
// whose media file is not on this machine unless a test makes it.
struct TransportRig {
    // Members are destroyed in reverse order, so the transport, declared after the host, mix,
    // frames, meter and players, goes before the objects it is attached to.
    FakeHost host;
    AudioPreview mix{test::silentOutput()};
    ScrubPreview frames;
    AudioLevelMeter meter;
    test::FakePlayers players;
    // No clock is handed in here; SilentRig passes one that the test moves.
    Transport transport{{}, players.hand()};
    QTemporaryDir folder;

    TransportRig()
    {
        host.project
            = Timeline().clip(QStringLiteral("a"), 0, 0, 1000).clip(QStringLiteral("b"), 0, 1000, 1000).project;
        // The hover axis shows nothing while this is off, so the tests that use the axis depend on
        // it.
        host.project.previewAxis = true;
        // The clips end at 2000. The room up to 5000 lets a test stand past the last clip and
        // still be within the limit.
        host.limit = 5000;
        transport.attach(host, mix, frames, meter);
    }
    // Puts the asset's file on disk, so that the players are given it.
    QString makeMedia()
    {
        // Opening for writing creates an empty file, which is enough because the fake players
        // decode nothing. Call this before the seek or preview that should open the file; the
        // returned path is the one expected in the "open" command.
        const QString path = folder.filePath(QStringLiteral("asset.mp4"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        host.project.assets[0].path = path;
        return path;
    }
};

// Each row changes one thing on an otherwise willing host. 1500 lies in the second clip (1000 to
// 2000), so index 1 is current while the axis shows; when it is refused, no signal is sent and the
// clip stays at -1.
TEST(TransportCommands, TheAxisShowsOnlyWhereTheEditorAllowsIt)
{
    const struct {
        const char* reason;
        std::function<void(FakeHost&)> hold;
        bool shown;
    } rows[] = {
        {"allowed", [](FakeHost&) {}, true},
        {"the project turned the axis off", [](FakeHost& h) { h.project.previewAxis = false; }, false},
        {"the monitor fills the screen", [](FakeHost& h) { h.fullscreen = true; }, false},
        {"sound is being recorded", [](FakeHost& h) { h.recording = true; }, false},
        {"an import batch holds the project", [](FakeHost& h) { h.busy = true; }, false},
        {"no project is open", [](FakeHost& h) { h.open = false; }, false},
    };
    for (const auto& row : rows) {
        // A new rig for each row, so that one row's hold cannot carry over into the next.
        TransportRig rig;
        row.hold(rig.host);
        QSignalSpy moved(&rig.transport, &Transport::previewPositionChanged);
        rig.transport.previewAtAxis(1500);
        EXPECT_EQ(rig.transport.isAxisPreviewActive(), row.shown) << row.reason;
        EXPECT_EQ(moved.count(), row.shown ? 1 : 0) << row.reason;
        EXPECT_EQ(rig.transport.currentClip(), row.shown ? 1 : -1) << row.reason;
        EXPECT_EQ(rig.transport.playhead(), 0) << row.reason << ": the axis never moves the playhead";
    }
}

// Out-of-range times are clamped, not refused: -400 becomes 0 and 90000 becomes 5000.
TEST(TransportCommands, TheAxisTimeStaysWithinTheTimelineLimit)
{
    TransportRig rig;
    rig.transport.previewAtAxis(-400);
    EXPECT_EQ(rig.transport.axisTime(), 0);
    rig.transport.previewAtAxis(90000);
    EXPECT_EQ(rig.transport.axisTime(), rig.host.limit);
    EXPECT_EQ(rig.transport.currentClip(), -1) << "past the end there is no clip";
}

// The host records the clip it is told to follow. 1500 gives clip 1, and -50 is clamped to 0 and
// gives clip 0. Clip spans are half open, so 2000 belongs to no clip and the record stays as it
// was.
TEST(TransportCommands, ASeekMovesThePlayheadAndTheInspectorFollowsTheClipUnderIt)
{
    TransportRig rig;
    QSignalSpy heard(&rig.transport, &Transport::playheadChanged);
    rig.transport.seekTimeline(1500);
    EXPECT_EQ(rig.transport.playhead(), 1500);
    EXPECT_EQ(rig.transport.currentClip(), 1);
    rig.transport.seekTimeline(-50);
    EXPECT_EQ(rig.transport.playhead(), 0);
    EXPECT_EQ(rig.host.followed, (QList<int>{1, 0}));

    // The end shows the last frame, but no clip lies under the playhead there.
    rig.transport.seekTimeline(2000);
    EXPECT_EQ(rig.transport.playhead(), 2000);
    EXPECT_EQ(rig.host.followed, (QList<int>{1, 0}));
    rig.transport.seekTimeline(90000);
    EXPECT_EQ(rig.transport.playhead(), rig.host.limit);
    EXPECT_EQ(rig.transport.currentClip(), -1);
    // A lower bound, so the test does not fix how often the signal is sent for one seek.
    EXPECT_GE(heard.count(), 1);

    rig.host.busy = true;
    rig.transport.seekTimeline(300);
    EXPECT_EQ(rig.transport.playhead(), rig.host.limit) << "a busy project keeps its playhead";
}

// The refusal is silent: the mode stays Idle and the host gets no status text.
TEST(TransportCommands, PlayNeedsSomethingToPlayAndAFreeProject)
{
    const struct {
        const char* reason;
        std::function<void(FakeHost&)> hold;
    } rows[] = {
        {"an import batch holds the project", [](FakeHost& h) { h.busy = true; }},
        {"the timeline is empty", [](FakeHost& h) { h.project.clips.clear(); }},
        {"nothing is imported", [](FakeHost& h) { h.project.assets.clear(); }},
    };
    for (const auto& row : rows) {
        TransportRig rig;
        row.hold(rig.host);
        rig.transport.togglePlayback();
        EXPECT_EQ(rig.transport.mode(), Mode::Idle) << row.reason;
        EXPECT_TRUE(rig.host.status.isEmpty()) << row.reason;
    }
}

TEST(TransportCommands, AScrubTakesTheMonitorFromAnAssetPreviewAndKeepsItsTime)
{
    TransportRig rig;
    // makeMedia was not called, so the asset has no file. The mode still changes to AssetPreview,
    // but no start is left pending.
    rig.transport.previewAsset(0);
    ASSERT_EQ(rig.transport.mode(), Mode::AssetPreview);
    EXPECT_EQ(rig.transport.previewedAsset(), 0);
    EXPECT_FALSE(TransportProbe::state(rig.transport).assetPreviewPending) << "a missing file is never started";

    rig.transport.scrubPlayhead(1200);
    EXPECT_EQ(rig.transport.mode(), Mode::Scrubbing);
    EXPECT_EQ(rig.transport.previewedAsset(), -1);
    EXPECT_EQ(rig.transport.playhead(), 1200);
    rig.transport.endPlayheadScrub();
    EXPECT_EQ(rig.transport.mode(), Mode::Idle);
    EXPECT_EQ(rig.transport.playhead(), 1200);
}

// The generation counter goes up on each call, even when nothing is on show, because a preview may
// still be in preparation. The change signal is sent only when a preview was really ended.
TEST(TransportCommands, EndingAnAssetPreviewAlsoEndsTheLibraryItemsPreview)
{
    TransportRig rig;
    QSignalSpy previews(&rig.transport, &Transport::previewChanged);
    rig.transport.endAssetPreview();
    EXPECT_EQ(TransportProbe::state(rig.transport).libraryPreviewGeneration, 1)
        << "a preview still being prepared must not open";
    EXPECT_EQ(previews.count(), 0) << "nothing was shown";

    rig.host.libraryPreview = true;
    rig.transport.endAssetPreview();
    EXPECT_FALSE(rig.host.libraryPreview);
    EXPECT_EQ(TransportProbe::state(rig.transport).libraryPreviewGeneration, 2);
    EXPECT_GE(previews.count(), 1);
}

// Opening and seeking are two steps. The seek first sends "stop" and "open"; the position follows
// once the file has loaded, as the clip's own time: 1500 - 1000 = 500.
TEST(TransportCommands, ASeekOpensTheClipsFileAndSeeksOnceItIsLoaded)
{
    TransportRig rig;
    const QString path = rig.makeMedia();
    rig.transport.seekTimeline(1500);
    EXPECT_EQ(rig.players.first->take(), (QStringList{QStringLiteral("stop"), QStringLiteral("open ") + path}));
    EXPECT_FALSE(rig.transport.previewReady()) << "nothing is shown before the file loads";

    // Created after the seek, so it counts only the signals that loading causes.
    QSignalSpy previews(&rig.transport, &Transport::previewChanged);
    rig.players.first->load(10000);
    EXPECT_EQ(rig.players.first->take(), (QStringList{QStringLiteral("pause"), QStringLiteral("seek 500")}))
        << "the second clip's source time, paused";
    EXPECT_TRUE(rig.transport.previewReady());
    EXPECT_GE(previews.count(), 1);
    EXPECT_TRUE(rig.players.second->take().isEmpty()) << "the warm player waits for playback";

    rig.transport.previewAtAxis(400);
    EXPECT_EQ(rig.players.first->take(), QStringList{QStringLiteral("pause")}) << "the axis takes the monitor";
}

// A small frame of the player's, at `startMs` of its media.
QVideoFrame playerFrame(qint64 startMs, QColor colour)
{
    QImage image(16, 8, QImage::Format_ARGB32);
    image.fill(colour);
    // Frame times are in microseconds, so 500 ms becomes 500000.
    return videoFrameFromImage(image, startMs * 1000);
}

// The active player shows the second clip's frame at 1500 ms: loaded, sought and delivered.
void showSecondClip(TransportRig& rig, QVideoSink& sink)
{
    // The sink has to be in place before the frame is delivered, and the caller must keep it alive
    // for as long as the player uses it.
    rig.players.first->setVideoSink(&sink);
    rig.transport.seekTimeline(1500);
    rig.players.first->load(10000);
    // Stands for the player delivering the sought frame. Its time, 500, matches the seek to 500 in
    // the clip's media; without it the transport would still be waiting and would not rest.
    sink.setVideoFrame(playerFrame(500, Qt::red));
    // Empties the log, so that callers see only the commands that follow.
    rig.players.first->take();
}

TEST(TransportCommands, AtRestThePlayerLetsItsFileGoAndTheMonitorKeepsItsFrameUntilTheNextOne)
{
    TransportRig rig;
    const QString path = rig.makeMedia();
    QVideoSink sink;
    showSecondClip(rig, sink);
    // Taken before the file is closed, so that the pixels can be compared as well as the time.
    const QImage shown = sink.videoFrame().toImage();
    EXPECT_TRUE(rig.transport.restTimer().isActive()) << "the rest waits from the last request";

    // Called directly instead of waiting for the timer; the end of this test covers the timer.
    rig.transport.restPlayers();
    EXPECT_EQ(rig.players.first->take(), QStringList{QStringLiteral("close")});
    EXPECT_TRUE(rig.players.first->source().isEmpty());
    ASSERT_TRUE(sink.videoFrame().isValid()) << "the monitor is not blank at rest";
    EXPECT_EQ(sink.videoFrame().startTime(), 500000);
    EXPECT_EQ(sink.videoFrame().toImage(), shown);
    EXPECT_TRUE(rig.transport.previewReady());

    // The next request opens the file again behind the kept frame and seeks to its own time.
    rig.transport.seekTimeline(1600);
    EXPECT_EQ(rig.players.first->take(), (QStringList{QStringLiteral("stop"), QStringLiteral("open ") + path}));
    EXPECT_TRUE(rig.transport.previewReady()) << "the kept frame stays on show while the file opens";
    rig.players.first->load(10000);
    EXPECT_EQ(rig.players.first->take(), (QStringList{QStringLiteral("pause"), QStringLiteral("seek 600")}));
    // The frame for the new seek has to arrive first, since a player whose frame is still on its
    // way does not rest.
    sink.setVideoFrame(playerFrame(600, Qt::blue));

    // Left alone again, the rest comes by itself.
    rig.transport.restTimer().setInterval(1);
    rig.transport.restTimer().start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.players.first->source().isEmpty(); }, 60000));
    EXPECT_EQ(sink.videoFrame().startTime(), 600000);
}

// Each hold leaves one reason to keep the file open, and restPlayers must then do nothing to it,
// even when called directly. The first row is showSecondClip without the delivered frame.
TEST(TransportCommands, ThePlayerDoesNotRestWhileSomethingStillNeedsIt)
{
    const struct {
        const char* reason;
        std::function<void(TransportRig&, QVideoSink&)> hold;
    } rows[] = {
        {"the sought frame is still on its way",
            [](TransportRig& r, QVideoSink& sink) {
                r.players.first->setVideoSink(&sink);
                r.transport.seekTimeline(1500);
                r.players.first->load(10000);
            }},
        {"the hover axis shows its frames",
            [](TransportRig& r, QVideoSink& sink) {
                showSecondClip(r, sink);
                r.transport.previewAtAxis(400);
            }},
        {"a trim edge is shown",
            [](TransportRig& r, QVideoSink& sink) {
                showSecondClip(r, sink);
                r.transport.handle(transport::Event::TrimShown);
            }},
    };
    for (const auto& row : rows) {
        TransportRig rig;
        rig.makeMedia();
        QVideoSink sink;
        row.hold(rig, sink);
        // Drops what the hold itself caused, so that a "close" found below can only come from
        // restPlayers.
        rig.players.first->take();
        rig.transport.restPlayers();
        EXPECT_FALSE(rig.players.first->take().contains(QStringLiteral("close"))) << row.reason;
        EXPECT_FALSE(rig.players.first->source().isEmpty()) << row.reason;
    }
}

// The two texts have different jobs: the error signal carries the player's own reason, while the
// host's status shows one general message for both failures.
TEST(TransportCommands, APlayerThatCannotShowTheClipStopsWithItsReason)
{
    const struct {
        const char* reason;
        std::function<void(TransportRig&)> fault;
        QString message;
    } rows[] = {
        {"the opener refuses the file", [](TransportRig& r) { r.players.first->refusal = QStringLiteral("refused"); },
            QStringLiteral("refused")},
        {"the player fails while loading",
            [](TransportRig& r) {
                // Makes the player fail from within its own status change, that is, while load()
                // is still running.
                QObject::connect(r.players.first, &TransportPlayer::mediaStatusChanged, r.players.first,
                    [player = r.players.first] { player->fail(QStringLiteral("broken")); });
            },
            QStringLiteral("broken")},
    };
    for (const auto& row : rows) {
        TransportRig rig;
        rig.makeMedia();
        // Set up before the seek, because a refusal already takes effect when the file is opened.
        row.fault(rig);
        QSignalSpy errors(&rig.transport, &Transport::error);
        rig.transport.seekTimeline(1500);
        // Also runs for the refused file, where it must not add a second error to the one already
        // sent.
        rig.players.first->load(10000);
        ASSERT_EQ(errors.count(), 1) << row.reason;
        EXPECT_EQ(errors.at(0).at(0).toString(), row.message) << row.reason;
        EXPECT_EQ(rig.host.status, QStringLiteral("预览加载失败，工程内容已保留。")) << row.reason;
        EXPECT_FALSE(rig.transport.previewReady()) << row.reason;
        EXPECT_EQ(rig.transport.playhead(), 1500) << row.reason << ": the playhead stays where it was put";
    }
}

// The asset preview has a player of its own. Unlike a timeline seek it sends "play" right after
// "open", without waiting for the file to load.
TEST(TransportCommands, AnAssetPreviewPlaysItsFileAndEndsOnTheSourcePlayersError)
{
    TransportRig rig;
    const QString path = rig.makeMedia();
    rig.transport.previewAsset(0);
    EXPECT_EQ(rig.transport.mode(), Mode::AssetPreview);
    EXPECT_EQ(rig.players.source->take(),
        (QStringList{QStringLiteral("stop"), QStringLiteral("open ") + path, QStringLiteral("play")}));
    EXPECT_TRUE(rig.players.first->take().isEmpty()) << "the timeline players rest";

    // Previewing the shown asset again restarts it.
    rig.transport.previewAsset(0);
    // The file is already open, so there is no second "stop" and "open", just a return to 0.
    EXPECT_EQ(rig.players.source->take(), (QStringList{QStringLiteral("seek 0"), QStringLiteral("play")}));

    QSignalSpy errors(&rig.transport, &Transport::error);
    // The error text is a fixed prefix followed by the player's reason. The failure also returns
    // the mode to Idle and closes the file.
    rig.players.source->fail(QStringLiteral("no decoder"));
    EXPECT_EQ(rig.transport.mode(), Mode::Idle);
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(0).toString(), QStringLiteral("素材预览失败：no decoder"));
    EXPECT_TRUE(rig.players.source->take().contains(QStringLiteral("close"))) << "the file is let go";
}

// A sound output that is there or not, as the test says; when there, it plays into nothing.
class ComingAndGoingOutput : public AudioOutputRoute {
public:
    // Atomic, so the test can change it while another thread reads it.
    std::atomic_bool present{false};

    // Absence is told by the answers of these three queries: an invalid format, an empty id and no
    // supported format. open() does not look at the flag.
    QAudioFormat preferredFormat() const override { return present ? m_device->preferredFormat() : QAudioFormat(); }
    QByteArray outputId() const override { return present ? m_device->outputId() : QByteArray(); }
    bool supports(const QAudioFormat& format) const override { return present && m_device->supports(format); }
    std::unique_ptr<platform::AudioRenderStream> open(const QAudioFormat& format) override
    {
        return m_device->open(format);
    }

private:
    std::shared_ptr<AudioOutputRoute> m_device = test::silentOutput();
};

// A transport on a hand-moved clock over three seconds of sound that ffmpeg mixes.
struct SilentRig {
    FakeHost host;
    std::shared_ptr<ComingAndGoingOutput> output = std::make_shared<ComingAndGoingOutput>();
    AudioPreview mix{output};
    ScrubPreview frames;
    AudioLevelMeter meter;
    test::FakePlayers players;
    // The fake clock holds a pointer to this value, so it is declared before the transport and the
    // rig must stay where it was built. Time passes for the clock only when a test adds to it.
    qint64 now = 0;
    Transport transport{std::make_unique<test::FakeClock>(&now), players.hand()};
    QStringList errors;

    SilentRig()
    {
        host.project = Timeline().clip(QStringLiteral("a"), 0, 0, 3000).project;
        host.limit = 3000;
        mix.setGraphSource(std::make_shared<test::LevelGraph>());
        transport.attach(host, mix, frames, meter);
        QObject::connect(&transport, &Transport::error, [this](const QString& message) { errors << message; });
    }
    // Plays from `from` and waits until the playhead moves on its own or the sound has started.
    bool playFrom(qint64 from)
    {
        // togglePlayback would stop a transport that is already playing, so callers pause first.
        // Playing is reached some time after the call, hence the wait; false means it was not
        // reached within 60 seconds.
        transport.setPlayhead(from);
        transport.togglePlayback();
        return QTest::qWaitFor([this] { return transport.mode() == Mode::Playing; }, 60000);
    }
};

// Goes through four plays: two without a device, one with it and one after it is gone again. The
// count of errors shows that the notice comes once per absence, not once per play.
TEST(TransportCommands, WithoutASoundDevicePlaybackRunsSilentlyOnTheClock)
{
    if (platform::ffmpegExecutable().isEmpty())
        GTEST_SKIP() << "ffmpeg is needed for the mix";
    SilentRig rig;
    ASSERT_TRUE(rig.playFrom(1000));
    EXPECT_TRUE(rig.transport.isSilent());
    EXPECT_EQ(rig.host.status, QStringLiteral("当前音频输出设备不可用或格式已变化。"));
    EXPECT_EQ(rig.errors, QStringList{QStringLiteral("当前音频输出设备不可用或格式已变化。")});
    // Lets the event loop run in real time while the fake clock stands still, to show that real
    // time does not move the playhead.
    QTest::qWait(50);
    EXPECT_EQ(rig.transport.playhead(), 1000) << "the clock has not moved yet";
    // The playhead started at 1000, so one second more on the clock has to give exactly 2000.
    rig.now += 1000;
    EXPECT_TRUE(QTest::qWaitFor([&] { return rig.transport.playhead() == 2000; }, 60000))
        << "the playhead follows the clock: " << rig.transport.playhead();
    EXPECT_TRUE(rig.transport.isPlaying());
    EXPECT_EQ(rig.meter.left(), AudioLevelMeter::kSilenceDb) << "the meter shows silence";

    rig.transport.togglePlayback();
    EXPECT_EQ(rig.transport.playhead(), 2000) << "a pause keeps the clock's time";
    ASSERT_TRUE(rig.playFrom(2000));
    EXPECT_TRUE(rig.transport.isSilent());
    EXPECT_EQ(rig.errors.size(), 1) << "the notice is given once while no device plays";
    rig.transport.togglePlayback();

    // A device that appears is used by the next play, and its clock counts again.
    rig.output->present = true;
    ASSERT_TRUE(rig.playFrom(0));
    EXPECT_FALSE(rig.transport.isSilent());
    EXPECT_TRUE(rig.transport.liveAudio());
    // The fake clock is not moved here, so reaching 200 shows that the position comes from the
    // sound.
    EXPECT_TRUE(QTest::qWaitFor([&] { return rig.transport.playhead() >= 200; }, 60000))
        << "the sound's own position moves the playhead, not the still clock";
    EXPECT_EQ(rig.errors.size(), 1);
    rig.transport.togglePlayback();

    // Gone again: said again, since a device played in between.
    rig.output->present = false;
    ASSERT_TRUE(rig.playFrom(0));
    EXPECT_TRUE(rig.transport.isSilent());
    EXPECT_EQ(rig.errors.size(), 2);
}

} // namespace

} // namespace tesk
