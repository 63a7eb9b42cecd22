/*
 * Plays, pauses, seeks and marks on a whole EditorController and checks what it publishes:
 * playhead, status text, active player and signals. In the tests `editor->` reaches the
 * controller, while `editor.` reaches the fixture's helpers and its sound, whose played byte count
 * can be read. State is set up first by importing and seeking, and spies are attached after that,
 * so signals from the setup are not counted. Starting playback and decoding finish later than the
 * call that asks for them, so the tests wait in QTest::qWaitFor, which keeps the event loop
 * running.
 */
#include "ScopedEnvironment.h"
#include "TestFiles.h"
#include "TransportTestSupport.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QVideoFrame>
#include <QVideoSink>
#include <gtest/gtest.h>

namespace tesk {
namespace {

using test::transportClip;
using test::TransportFixture;

TEST(TransportController, PlaysFromThePlayheadAndPausesWhereTheSoundWas)
{
    TransportFixture editor;
    ASSERT_TRUE(editor.import({transportClip("first", 3)}));
    // A start other than zero shows that playback begins at the playhead: a restart from the
    // beginning would fail the check for at least 1000 below.
    editor->seekTimeline(1000);

    editor->togglePlayback();
    EXPECT_TRUE(editor->isPlaying());
    // togglePlayback returns before any sound is out. The controller already counts as playing
    // here, and this flag tells the wait for the output from real playback.
    EXPECT_TRUE(editor->waitingForAudioOutput());
    // 60000 ms is only the upper limit; the wait returns as soon as the condition holds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor->waitingForAudioOutput(); }, 60000));
    EXPECT_EQ(editor->statusText(), QStringLiteral("正在预览 · 原声与配乐已混音"));
    EXPECT_EQ(editor->audioOutputStarts(), 1);
    EXPECT_GE(editor->playhead(), 1000);

    ASSERT_TRUE(editor.waitForPlayhead(1500));
    // Read before the pause, because pausing may move the playhead on to the position that was
    // heard.
    const qint64 lastShown = editor->playhead();
    editor->togglePlayback();
    EXPECT_FALSE(editor->isPlaying());
    EXPECT_EQ(editor->statusText(), QStringLiteral("已暂停")) << "what playback said ends with it";
    EXPECT_GT(editor->audioBytesWritten(), 0);
    // The heard position: at least what the last tick showed, at most what the output consumed
    // from where it started (16-bit stereo at 48 kHz).
    const qint64 consumed = 1000 + editor.sound->played() / (2 * 2 * 48);
    // The output takes 192 bytes per millisecond, so 96000 bytes played are 500 ms and the
    // playhead may be at most 1500. The lower bound keeps a pause from jumping back behind what
    // was already shown.
    EXPECT_GE(editor->playhead(), lastShown);
    EXPECT_LE(editor->playhead(), consumed);
    const qint64 paused = editor->playhead();
    // The wait runs the event loop, so a tick left running after the pause would get its chance to
    // move the playhead.
    QTest::qWait(150);
    EXPECT_EQ(editor->playhead(), paused) << "a paused playhead stays";
}

TEST(TransportController, PlayAtTheEndRestartsFromZeroAndPlaysToTheEnd)
{
    TransportFixture editor;
    ASSERT_TRUE(editor.import({transportClip("first", 3)}));
    const qint64 length = editor->timelineDuration();
    editor->seekTimeline(length);
    ASSERT_EQ(editor->playhead(), length);
    editor->togglePlayback();
    // Checked without a wait: the jump back to zero belongs to the key press itself, not to the
    // later start of the output.
    EXPECT_EQ(editor->playhead(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor->waitingForAudioOutput(); }, 60000));

    // Playback stops by itself at the end.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor->isPlaying(); }, 60000));
    // An exact match, so the last tick must not leave the playhead short of the end or beyond it.
    EXPECT_EQ(editor->playhead(), length);
}

TEST(TransportController, RefusesAnEmptyProject)
{
    TransportFixture editor;
    editor->togglePlayback();
    EXPECT_FALSE(editor->isPlaying());
    // Play is refused both on the untouched fixture and after newProject, since either could leave
    // a different starting state.
    editor->newProject();
    editor->togglePlayback();
    EXPECT_FALSE(editor->isPlaying()) << "no assets and no text lanes";
}

TEST(TransportController, PlaysFromTheHoverAxisTime)
{
    TransportFixture editor;
    ASSERT_TRUE(editor.import({transportClip("first", 3)}));
    ASSERT_TRUE(editor->setPreviewAxisAudio(false));
    editor->previewAtAxis(2000);
    ASSERT_TRUE(editor->isAxisPreviewActive());
    // Hovering shows 2000 but leaves the playhead at 0. Only the play key moves it to the hovered
    // time, which the next checks see at once.
    ASSERT_EQ(editor->playhead(), 0);
    editor->togglePlayback();
    EXPECT_FALSE(editor->isAxisPreviewActive());
    EXPECT_EQ(editor->playhead(), 2000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor->waitingForAudioOutput(); }, 60000));
    EXPECT_GE(editor->playhead(), 2000);
}

TEST(TransportController, SeekWhilePlayingStopsAtTheNewTime)
{
    TransportFixture editor;
    ASSERT_TRUE(editor.import({transportClip("first", 3), transportClip("second", 3)}));
    ASSERT_TRUE(editor.play());
    // Two clips of 3 s lie end to end, so 4500 falls in the second one, about 1.5 s after the cut.
    // That is why the preview media must report index 1.
    editor->seekTimeline(4500);
    EXPECT_FALSE(editor->isPlaying());
    EXPECT_EQ(editor->playhead(), 4500);
    EXPECT_EQ(editor->previewMedia().value(QStringLiteral("index")).toInt(), 1);
    // Clamped at both ends; past the content the picture is blank.
    editor->seekTimeline(-5);
    EXPECT_EQ(editor->playhead(), 0);
    // The limit lies beyond the last clip. Seeking 1000 past it stops at the limit, where no clip
    // supplies a picture.
    editor->seekTimeline(editor->timelineLimit() + 1000);
    EXPECT_EQ(editor->playhead(), editor->timelineLimit());
    EXPECT_TRUE(editor->previewMedia().isEmpty());
    EXPECT_FALSE(editor->isPreviewReady());
}

// The monitor's view of the active player: every frame it was given.
struct Monitor {
    QVideoSink sink;
    QList<QVideoFrame> frames;
    // Attaches to the player that is active now, so build it before the playback under test. The
    // lambda keeps `this`, so a Monitor has to stay where it was built; QVideoSink cannot be
    // copied, which already rules out copies.
    explicit Monitor(EditorController& editor)
    {
        editor.player()->setVideoSink(&sink);
        QObject::connect(
            &sink, &QVideoSink::videoFrameChanged, &sink, [this](const QVideoFrame& frame) { frames.append(frame); });
    }
};

TEST(TransportController, ACutToAnotherFileIsTakenOverByTheWarmPlayer)
{
    TransportFixture editor;
    Monitor monitor(*editor);
    QMediaPlayer* first = editor->player();
    ASSERT_TRUE(editor.import({transportClip("first", 3), transportClip("second", 3)}));
    editor->seekTimeline(2000);
    // The picture has to be ready before playback starts, otherwise the slow first load would be
    // counted as a blank at the cut.
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->isPreviewReady(); }, 60000));

    QSignalSpy swapped(editor.editor.get(), &EditorController::videoPlayerChanged);
    int blankPublished = 0;
    // The sink is the context object, so the connection ends with the monitor. Only changes
    // published during playback without a ready picture are counted.
    QObject::connect(editor.editor.get(), &EditorController::previewChanged, &monitor.sink, [&] {
        if (editor->isPlaying() && !editor->isPreviewReady())
            ++blankPublished;
    });
    ASSERT_TRUE(editor.play());
    // The cut is at about 3000, so 3400 leaves some time for the second file to deliver frames.
    ASSERT_TRUE(editor.waitForPlayhead(3400));
    editor->togglePlayback();

    EXPECT_EQ(swapped.count(), 1) << "the warm player takes the monitor at the cut";
    EXPECT_NE(editor->player(), first);
    // The sink has to move along with the swap, or the monitor would stay on the player that has
    // just been replaced.
    EXPECT_EQ(editor->player()->videoSink(), &monitor.sink);
    EXPECT_EQ(blankPublished, 0);
    ASSERT_FALSE(monitor.frames.isEmpty());
    int blankFrames = 0;
    int secondFileFrames = 0;
    for (const QVideoFrame& frame : monitor.frames) {
        blankFrames += frame.isValid() ? 0 : 1;
        // The second file's frames start at its source time 0; the first file's at 2 s.
        if (frame.isValid() && frame.startTime() >= 0 && frame.startTime() < 1000000)
            ++secondFileFrames;
    }
    EXPECT_EQ(blankFrames, 0);
    EXPECT_GT(secondFileFrames, 0);
}

TEST(TransportController, ASplitIsCrossedWithoutASeek)
{
    TransportFixture editor;
    Monitor monitor(*editor);
    ASSERT_TRUE(editor.import({transportClip("first", 3)}));
    editor->seekTimeline(1500);
    // Both halves come from the same file and the second continues where the first stops, so the
    // player can simply run on across 1500.
    editor->splitAtPlayhead();
    ASSERT_EQ(editor->clips().size(), 2);
    editor->seekTimeline(800);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->isPreviewReady(); }, 60000));
    ASSERT_TRUE(editor.play());
    ASSERT_TRUE(editor.waitForPlayhead(1200));

    QMediaPlayer* player = editor->player();
    const QUrl source = player->source();
    // The spies are attached at 1200, after the start and before the split at 1500. State changes
    // from starting up are therefore left out, and the count covers the crossing up to 1900.
    QSignalSpy states(player, &QMediaPlayer::playbackStateChanged);
    QSignalSpy swapped(editor.editor.get(), &EditorController::videoPlayerChanged);
    ASSERT_TRUE(editor.waitForPlayhead(1900));
    EXPECT_TRUE(editor->isPlaying());
    EXPECT_EQ(editor->player(), player);
    EXPECT_EQ(player->source(), source);
    EXPECT_EQ(states.count(), 0) << "a seek pauses the player first";
    EXPECT_EQ(swapped.count(), 0);
    EXPECT_EQ(player->playbackState(), QMediaPlayer::PlayingState);
}

TEST(TransportController, WithoutAPcmMixTheFallbackClockRunsToTheEnd)
{
    TransportFixture editor;
    ASSERT_TRUE(editor.import({transportClip("silent", 2, false)}));
    const qint64 length = editor->timelineDuration();
    // Without this, a length of 0 would let the final comparison hold with nothing played.
    ASSERT_GT(length, 0);
    ASSERT_TRUE(editor.play());
    ASSERT_TRUE(editor.waitForPlayhead(500)) << "the playhead moves without any sound";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor->isPlaying(); }, 60000));
    EXPECT_EQ(editor->playhead(), length);
    EXPECT_EQ(editor->audioBytesWritten(), 0);
}

TEST(TransportController, AMixFailureStopsPlaybackWithTheMixMessage)
{
    TransportFixture editor;
    ASSERT_TRUE(editor.import({transportClip("first", 3)}));
    QTemporaryDir tools;
    const QString failing = QDir(tools.path()).filePath(QStringLiteral("ffmpeg"));
    // This script takes the place of ffmpeg: it writes a line to stderr and exits with 1, so a mix
    // run through it fails. It needs the execute permission set below to be started at all.
    test::writeFile(failing, "#!/bin/sh\necho 'no mix here' >&2\nexit 1\n");
    QFile::setPermissions(failing, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    test::ScopedEnvironment ffmpeg("TESK_FFMPEG", failing.toLocal8Bit());
    // Another sound, so no mix made before can be reused.
    editor->setOriginalVolume(0.5);

    // Attached before the key press, so an error reported early is not missed.
    QSignalSpy errors(editor.editor.get(), &EditorController::error);
    editor->togglePlayback();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !errors.isEmpty(); }, 60000));
    EXPECT_FALSE(editor->isPlaying());
    EXPECT_FALSE(editor->isAudioPreparing());
    EXPECT_EQ(editor->statusText(), QStringLiteral("音频预览失败"));
    EXPECT_FALSE(errors.first().first().toString().isEmpty());
}

TEST(TransportController, ChangingTheOutputDeviceStopsPlaybackAndDropsTheMix)
{
    TransportFixture editor;
    ASSERT_TRUE(editor.import({transportClip("first", 3)}));
    ASSERT_TRUE(editor.play());
    // The signal is emitted by hand, so no real device has to change. The stop is checked without
    // a wait and therefore has to happen within this emit.
    emit editor->preferencesObject()->audioDeviceChanged();
    EXPECT_FALSE(editor->isPlaying());
    // The next play prepares the mix again.
    editor->togglePlayback();
    EXPECT_EQ(editor->statusText(), QStringLiteral("正在准备混音预览…"));
}

TEST(TransportController, MarksTakeTheSourceTimeTheMonitorShows)
{
    TransportFixture editor;
    ASSERT_TRUE(editor.import({transportClip("first", 3)}));
    editor->markIn();
    EXPECT_EQ(editor->inPoint(), 0) << "the import shows the clip's first frame";

    editor->selectClip(0);
    editor->seekTimeline(1200);
    // The seek finishes later, and the player may settle slightly before 1200. The wait accepts
    // 1100 or more, and the mark is then compared with the position really reached.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return editor->isPreviewReady() && editor->player()->position() >= 1100; }, 60000));
    const qint64 in = editor->player()->position();
    // The earlier mark gave 0, so a position above 0 is needed to show that markIn changes the
    // point.
    ASSERT_GT(in, 0);
    editor->markIn();
    EXPECT_EQ(editor->inPoint(), in);
    EXPECT_TRUE(editor->canUndo());

    // The clip now starts at its new in point, so a second on the timeline is in + 1000 of the file.
    editor->seekTimeline(1000);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return editor->isPreviewReady() && editor->player()->position() >= in + 900; }, 60000));
    // With an in point of 1200, a second on the timeline is about 2200 in the file, and the wait
    // above accepts 2100 or more. The out point is source time too, not the timeline's 1000.
    const qint64 out = editor->player()->position();
    editor->markOut();
    EXPECT_EQ(editor->inPoint(), in);
    EXPECT_EQ(editor->outPoint(), out);
}

} // namespace
} // namespace tesk
