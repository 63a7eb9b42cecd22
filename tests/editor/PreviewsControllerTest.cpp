/*
 * Drives an editor with imported clips through its three kinds of preview: the hover axis, the
 * playhead scrub and the source player's asset preview. Signal counts, positions and the player's
 * state show what each call did and which calls were ignored. The axis is off in a new project, so
 * tests that need it first call setPreviewAxisAudio, which switches it on with either argument.
 * Sound, decoding and playback finish later than the call that starts them, so those tests wait on
 * a condition for up to 60 seconds before they check the result.
 */
#include "EditorTestSupport.h"
#include "TestFiles.h"
#include "TransportTestSupport.h"
#include "app/Preferences.h"
#include "media/MediaProbe.h"

#include <QAudioOutput>
#include <QFile>
#include <QVideoSink>
#include <gtest/gtest.h>

namespace tesk {
namespace {

using test::transportClip;
using test::TransportFixture;
using testing::MediaFixtures;

TEST(PreviewsController, TheAxisAsksOncePerTimeAndAnnouncesOnlyAClipChange)
{
    TransportFixture editor;
    ASSERT_TRUE(editor.import({transportClip("first", 3), transportClip("second", 3)}));
    // Switches the axis on without sound. Without this call previewAtAxis would be ignored and
    // each check below would fail.
    ASSERT_TRUE(editor->setPreviewAxisAudio(false));
    // Attached after the import and the setting, so their signals stay out of the counts.
    SignalRecorder recorder(editor.editor.get());

    editor->previewAtAxis(500);
    EXPECT_TRUE(editor->isAxisPreviewActive());
    EXPECT_TRUE(editor->isScrubPreviewActive());
    EXPECT_EQ(editor->previewPosition(), 500);
    EXPECT_EQ(recorder.count("previewChanged"), 1);
    EXPECT_EQ(recorder.count("previewPositionChanged"), 1);
    // Taken after the first hover, so the repeat at 500 can be compared with it: an unchanged
    // number means the decoder was not asked again.
    const int decoderRequests = editor->scrubPreviewObject()->seekRequests();

    editor->previewAtAxis(500);
    EXPECT_EQ(recorder.count("previewPositionChanged"), 1) << "the same time twice is one request";
    EXPECT_EQ(editor->scrubPreviewObject()->seekRequests(), decoderRequests);

    editor->previewAtAxis(700);
    editor->previewAtAxis(900);
    EXPECT_EQ(recorder.count("previewChanged"), 1) << "moving within one clip changes no frame key";
    // The accepted times are 500, 700 and 900, hence three; the repeated 500 added none.
    EXPECT_EQ(recorder.count("previewPositionChanged"), 3);

    // 3500 lies past the end of the first clip, so the frame now comes from the second one.
    editor->previewAtAxis(3500);
    EXPECT_EQ(recorder.count("previewChanged"), 2) << "another clip";
    EXPECT_EQ(editor->playhead(), 0) << "the axis never moves the playhead";

    editor->endAxisPreview();
    EXPECT_FALSE(editor->isAxisPreviewActive());
    EXPECT_EQ(editor->previewPosition(), 0);
}

// Each row brings a fresh editor into one state with its hold function, then hovers once. The
// first row does nothing, because the axis being off is a new project's own state.
TEST(PreviewsController, TheAxisIsIgnoredWhereItMustNotShow)
{
    const struct {
        const char* name;
        std::function<void(TransportFixture&)> hold;
    } rows[] = {
        {"axisOffInTheProject", [](TransportFixture&) {}},
        {"playerFullScreen",
            [](TransportFixture& e) {
                // The axis is switched on here and in the rows below, so that the state set next
                // is the only thing left that can hold the hover back.
                e->setPreviewAxisAudio(false);
                e->setPlayerFullscreen(true);
            }},
        {"playing",
            [](TransportFixture& e) {
                e->setPreviewAxisAudio(false);
                e->togglePlayback();
            }},
        {"assetPreview",
            [](TransportFixture& e) {
                e->setPreviewAxisAudio(false);
                e->previewAsset(0);
            }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TransportFixture editor;
        ASSERT_TRUE(editor.import({transportClip("first", 3)}));
        row.hold(editor);
        editor->previewAtAxis(400);
        EXPECT_FALSE(editor->isAxisPreviewActive());
    }
}

// Follows the sound from the first hover to a second audition. The order matters: the mix must be
// ready before bytes can flow, and the first audition must have run out before the second can be
// told apart from it.
TEST(PreviewsController, AxisAuditionsStartOnlyOnceTheMixIsPrepared)
{
    TransportFixture editor;
    ASSERT_TRUE(editor.import({transportClip("first", 3)}));
    ASSERT_TRUE(editor->setPreviewAxisAudio(true));
    editor->previewAtAxis(500);
    EXPECT_TRUE(editor->isAudioPreparing()) << "the first hover asks for the mix";
    // Checked before the event loop runs again, while the mix is still being prepared.
    EXPECT_EQ(editor->audioOutputStarts(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor->isAudioPreparing(); }, 60000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->audioBytesWritten() > 0; }, 60000));
    // An audition is a short bite: once it has played out, only a moved axis sounds again.
    qint64 written = -1;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Two polls in a row must read the same byte count. The start value -1 matches no
            // count, so the first poll cannot settle: readings of 4096, 8192 and 8192 settle on
            // the third. The last reading stays in `written` as the baseline for the next wait.
            const qint64 now = editor->audioBytesWritten();
            const bool settled = now == written;
            written = now;
            return settled;
        },
        60000));
    // The time must differ from 500, since a repeated time is no new request.
    editor->previewAtAxis(800);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->audioBytesWritten() > written; }, 60000))
        << "a moved axis auditions again";
    EXPECT_FALSE(editor->isPlaying()) << "auditions are no playback";
}

// Three changes, to silent, to sound and back to silent, make three undo steps; the refused repeat
// makes none. The undo calls at the end rely on that number.
TEST(PreviewsController, AxisSoundSettingIsOneUndoStepWhenItChanges)
{
    TransportFixture editor;
    ASSERT_TRUE(editor.import({transportClip("first", 3)}));
    SignalRecorder recorder(editor.editor.get());
    // Either choice switches the axis on.
    ASSERT_TRUE(editor->setPreviewAxisAudio(false));
    EXPECT_EQ(recorder.count("timelineSettingsChanged"), 1);
    EXPECT_FALSE(editor->setPreviewAxisAudio(false)) << "the current value with the axis on";
    // Still one after two calls: the refused repeat left the history alone.
    EXPECT_EQ(recorder.count("historyChanged"), 1);
    editor->previewAtAxis(400);
    ASSERT_TRUE(editor->isAxisPreviewActive());
    ASSERT_TRUE(editor->setPreviewAxisAudio(true));
    EXPECT_FALSE(editor->isAxisPreviewActive()) << "a change ends the axis";

    // Playback goes on across the setting.
    ASSERT_TRUE(editor.play());
    ASSERT_TRUE(editor->setPreviewAxisAudio(false));
    EXPECT_TRUE(editor->isPlaying());
    editor->togglePlayback();

    // Three undo steps back to the axis off: the import's step remains.
    editor->undo();
    editor->undo();
    editor->undo();
    // The hover is ignored again, which shows that the undo steps took back the axis being on and
    // not just its sound.
    editor->previewAtAxis(400);
    EXPECT_FALSE(editor->isAxisPreviewActive());
    EXPECT_TRUE(editor->canUndo());
}

// Unlike the axis, a scrub moves the playhead itself, so the position is kept when the scrub ends.
// The clip boundary lies between 600 and 3200, which is why only the first and third calls
// announce a frame.
TEST(PreviewsController, PlayheadScrubShowsDecoderFramesAndEndsAtThePlayhead)
{
    TransportFixture editor;
    ASSERT_TRUE(editor.import({transportClip("first", 3), transportClip("second", 3)}));
    SignalRecorder recorder(editor.editor.get());
    editor->scrubPlayhead(400);
    editor->scrubPlayhead(600);
    EXPECT_TRUE(editor->isScrubPreviewActive());
    EXPECT_EQ(editor->playhead(), 600);
    EXPECT_EQ(recorder.count("previewChanged"), 1) << "the first call's frame; the second is in the same clip";
    editor->scrubPlayhead(3200);
    EXPECT_EQ(recorder.count("previewChanged"), 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->isPreviewReady(); }, 60000)) << "the decoder's frame";
    editor->endPlayheadScrub();
    EXPECT_FALSE(editor->isScrubPreviewActive());
    EXPECT_EQ(editor->playhead(), 3200);
    // Index 1 is the second clip, so the preview after the scrub belongs to the final playhead and
    // not to where the scrub began.
    EXPECT_EQ(editor->previewMedia().value(QStringLiteral("index")).toInt(), 1);
}

// The interface hears of every change of the transport's mode, also where the invokable itself
// announces only the preview, and of nothing while the mode stays.
TEST(PreviewsController, EachModeChangeIsAnnouncedOnce)
{
    TransportFixture editor;
    ASSERT_TRUE(editor.import({transportClip("first", 3)}));
    ASSERT_TRUE(editor->setPreviewAxisAudio(false));
    SignalRecorder recorder(editor.editor.get());
    const struct {
        const char* name;
        std::function<void()> act;
        // A running total after the step, not the step's own count. A move repeats the number
        // before it: 1, 1, 2 for the axis, then 3, 3, 4 for the scrub.
        int announced;
    } steps[] = {
        {"the axis appears", [&] { editor->previewAtAxis(500); }, 1},
        {"the axis moves", [&] { editor->previewAtAxis(900); }, 1},
        {"the axis ends", [&] { editor->endAxisPreview(); }, 2},
        {"a scrub starts", [&] { editor->scrubPlayhead(800); }, 3},
        {"the scrub moves", [&] { editor->scrubPlayhead(1200); }, 3},
        {"the scrub ends", [&] { editor->endPlayheadScrub(); }, 4},
    };
    for (const auto& step : steps) {
        step.act();
        EXPECT_EQ(recorder.count("transportChanged"), step.announced) << step.name;
    }
}

// The index of the asset imported from `path`.
int assetIndexOf(EditorController& editor, const QString& path)
{
    // The asset's list position need not match the order of import, so it is looked up by its
    // source URL. The first match wins, and -1 means that no asset has this path.
    const QVariantList rows = editor.assets();
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i).toMap().value(QStringLiteral("source")).toUrl() == QUrl::fromLocalFile(path))
            return i;
    }
    return -1;
}

// The rows share one editor and one preview file on disk, so their order counts: the sound is
// tried with no preview file, then with an empty one, then with a filled one.
TEST(PreviewsController, AssetPreviewsChooseWhatTheSourcePlayerPlays)
{
    TransportFixture editor;
    const QString video = transportClip("first", 3);
    const QString still = MediaFixtures::nonAsciiPng();
    const QString sound = MediaFixtures::wav();
    ASSERT_TRUE(editor.import({video, still, sound}));
    QMediaPlayer* source = editor->sourcePlayerObject();
    const QString audioPreview = MediaProbe::audioPreviewPath(sound);
    // A file left by an earlier run would make the row without a preview file fail.
    QFile::remove(audioPreview);

    const struct {
        const char* name;
        QString path;
        // Null and empty differ here. A default QByteArray is null and leaves the disk alone,
        // while QByteArray("") is not null and writes a file of zero bytes.
        QByteArray previewFile;
        QString played;
    } rows[] = {
        {"videoPlaysItsOwnFile", video, {}, video},
        {"stillIsNeverGivenToThePlayer", still, {}, {}},
        {"audioWithoutAPreviewFilePlaysItself", sound, {}, sound},
        {"audioWithAnEmptyPreviewFilePlaysItself", sound, QByteArray(""), sound},
        {"audioPlaysItsPreviewFile", sound, test::readFile(MediaFixtures::wav()), audioPreview},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (!row.previewFile.isNull())
            test::writeFile(audioPreview, row.previewFile);
        const int index = assetIndexOf(*editor, row.path);
        ASSERT_GE(index, 0);
        // Closes the preview of the row before, so that a source left in the player cannot pass
        // for this row's result.
        editor->endAssetPreview();
        editor->previewAsset(index);
        EXPECT_TRUE(editor->isAssetPreviewActive());
        // For the still image both sides are empty: the player has no source, and the row's path
        // was default-constructed.
        EXPECT_EQ(source->source().toLocalFile(), row.played);
        const QVariantMap media = editor->previewMedia();
        EXPECT_TRUE(media.value(QStringLiteral("assetPreview")).toBool());
        EXPECT_EQ(media.value(QStringLiteral("stillImage")).toBool(), row.path == still);
        EXPECT_EQ(media.value(QStringLiteral("audioOnly")).toBool(), row.path == sound);
        // The output the user chose, as for timeline playback; none without any device.
        const QAudioDevice chosen = Preferences::outputDevice();
        if (chosen.isNull()) {
            EXPECT_EQ(source->audioOutput(), nullptr);
        } else {
            ASSERT_NE(source->audioOutput(), nullptr);
            EXPECT_EQ(source->audioOutput()->device().id(), chosen.id());
            EXPECT_FALSE(source->audioOutput()->isMuted());
        }
    }

    editor->endAssetPreview();
    EXPECT_FALSE(editor->isAssetPreviewActive());
    EXPECT_TRUE(source->source().isEmpty());
}

TEST(PreviewsController, TheTransportKeysDriveTheAssetPreview)
{
    TransportFixture editor;
    const QString video = transportClip("first", 3);
    ASSERT_TRUE(editor.import({video}));
    QMediaPlayer* source = editor->sourcePlayerObject();
    // The monitor's picture of the source player; Qt 6.4 players without any output stand still.
    QVideoSink monitor;
    source->setVideoSink(&monitor);
    editor->previewAsset(assetIndexOf(*editor, video));
    // Playback starts asynchronously, so the state cannot be checked straight after previewAsset.
    ASSERT_TRUE(QTest::qWaitFor([&] { return source->playbackState() == QMediaPlayer::PlayingState; }, 60000));
    EXPECT_TRUE(editor->isPlaying()) << "`playing` follows the source player";
    editor->togglePlayback();
    EXPECT_EQ(source->playbackState(), QMediaPlayer::PausedState);
    EXPECT_FALSE(editor->isPlaying());
    editor->togglePlayback();
    EXPECT_EQ(source->playbackState(), QMediaPlayer::PlayingState);

    // The position must first pass 300; otherwise the check below 300 would hold even if the
    // second call did not restart anything.
    ASSERT_TRUE(QTest::qWaitFor([&] { return source->position() > 300; }, 60000));
    editor->previewAsset(assetIndexOf(*editor, video));
    EXPECT_LT(source->position(), 300) << "the same asset again restarts from 0";

    // A seek on the timeline leaves the asset preview.
    editor->seekTimeline(1000);
    EXPECT_FALSE(editor->isAssetPreviewActive());
    EXPECT_TRUE(source->source().isEmpty());
    EXPECT_EQ(editor->playhead(), 1000);
}

} // namespace
} // namespace tesk
