/*
 * Checks playback through the editor together with the edits that touch it: gain, fades, muting a
 * lane, and the signals each of these sends. Projects are opened with a silent output and media
 * that name no file, so the timeline advances on the clock and a wait on the playhead replaces
 * real sound. Edits are judged by their return value, the stored project and the undo depth. For
 * signal order a recorder is attached only after seeking or starting playback, so that their own
 * signals stay out of the list.
 */
#include "../media/MediaFixtures.h"
#include "SilentMicrophone.h"
#include "SilentOutput.h"
#include "TimelineBuilder.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace tesk {
namespace {

using testing::MediaFixtures;

// Clip "v" (lane 0) and audio clip "a" (lane 0), 1 s each.
Project shortProject()
{
    return Timeline().clip("v", 0, 0, 1000).audio("a", 0, 0, 1000).project;
}

// Clip "v" of 1 s, then a gap under audio clip "a" to 60 s: long enough to be playing still
// when a test looks, and a gap where no picture is asked for.
Project longProject()
{
    return Timeline().clip("v", 0, 0, 1000).audio("a", 0, 0, 60000).project;
}

// That project, opened. Its media name no file: the timeline is silent and plays on the clock.
struct PlaybackFixture : OpenedEditor {
    // `true` waits for the project to open, so a test can edit or play at once.
    explicit PlaybackFixture(const Project& project = shortProject())
        : OpenedEditor(project, true, test::silentOutput())
    {
        EXPECT_TRUE(project.valid());
    }
    bool play() { return test::playTimeline(*editor); }
    // Returns a copy as the project stands now, so ask again after an edit. The project must have
    // an audio clip, as at(0) does not accept an empty list.
    MusicClip audioClip() const { return current().music.at(0); }
    Clip videoClip() const { return current().clips.at(0); }
};

// The names of the listed signals, in the order they are emitted, while it lives.
struct SignalOrder {
    QStringList names;
    // The connections end with this object. Being declared last it is destroyed first, so no
    // signal can reach `names` once that list is gone.
    QObject context;
    SignalOrder(EditorController& editor)
    {
        // Builds one slot for each signal, holding `this` and the literal's address; the recorder
        // must stay in place while it is connected.
        const auto note = [this](const char* name) { return [this, name] { names.append(QLatin1String(name)); }; };
        QObject::connect(&editor, &EditorController::playbackStateChanged, &context, note("playbackStateChanged"));
        QObject::connect(&editor, &EditorController::selectionChanged, &context, note("selectionChanged"));
        QObject::connect(&editor, &EditorController::historyChanged, &context, note("historyChanged"));
        QObject::connect(&editor, &EditorController::statusChanged, &context, note("statusChanged"));
        QObject::connect(&editor, &EditorController::taskChanged, &context, note("taskChanged"));
        QObject::connect(&editor, &EditorController::clipFadesChanged, &context, note("clipFadesChanged"));
        QObject::connect(&editor, &EditorController::previewChanged, &context, note("previewChanged"));
        QObject::connect(&editor, &EditorController::changed, &context, note("changed"));
    }
};

TEST(PlaybackController, AProjectWhoseMediaAreMissingPlaysOnTheClock)
{
    PlaybackFixture editor(longProject());
    ASSERT_TRUE(editor.play());
    // The limit of 60 s is only for slow machines; the wait ends as soon as the playhead reaches
    // 200 ms.
    EXPECT_TRUE(QTest::qWaitFor([&] { return editor->playhead() >= 200; }, 60000));
    EXPECT_TRUE(editor->isPlaying());
    editor->togglePlayback();
    EXPECT_FALSE(editor->isPlaying());
}

// Typing into an inspector field stops playback where it is, and leaves a paused timeline be.
TEST(PlaybackController, APropertyEditPausesPlaybackOnly)
{
    PlaybackFixture editor(longProject());
    // Nothing is playing yet, so this call must not start playback by toggling it.
    editor->pauseForPropertyEdit();
    EXPECT_FALSE(editor->isPlaying());
    ASSERT_TRUE(editor.play());
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->playhead() >= 100; }, 60000));
    editor->pauseForPropertyEdit();
    EXPECT_FALSE(editor->isPlaying());
    // The position is read after the pause, since the playhead may have moved on between the wait
    // and the call.
    const qint64 paused = editor->playhead();
    EXPECT_GE(paused, 100);
    editor->pauseForPropertyEdit();
    EXPECT_FALSE(editor->isPlaying());
    EXPECT_EQ(editor->playhead(), paused);
}

TEST(PlaybackController, GainAtTheBoundsAndBeyond)
{
    // Gain becomes volume as 10^(dB/20), so 12 dB gives 10^0.6, about 3.98. At -60 dB that would
    // be 0.001, but the lowest step is stored as true silence, 0. Values outside -60 to 12 are
    // refused, not clamped, and so are NaN and infinity.
    const struct {
        const char* name;
        double decibels;
        bool accepted;
        double volume;
    } rows[] = {
        {"bottomIsSilence", -60, true, 0.0},
        {"zeroIsUnity", 0, true, 1.0},
        {"topBoosts", 12, true, std::pow(10.0, 0.6)},
        {"justAboveTheTop", 12.0001, false, 0.5},
        {"justBelowTheBottom", -60.0001, false, 0.5},
        {"notANumber", std::nan(""), false, 0.5},
        {"infinity", std::numeric_limits<double>::infinity(), false, 0.5},
    };
    Project project = shortProject();
    // 0.5 equals none of the accepted results, so each accepted row is a real change and a refused
    // row shows the old value intact.
    project.music[0].volume = 0.5;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        PlaybackFixture editor(project);
        EXPECT_EQ(editor->setClipGain(QStringLiteral("a"), true, row.decibels), row.accepted);
        EXPECT_DOUBLE_EQ(editor.audioClip().volume, row.volume);
        EXPECT_EQ(editor.undoDepth(), row.accepted ? 1 : 0);
    }
}

TEST(PlaybackController, GainRecordsOneUndoPointAndRefusesWhatChangesNothing)
{
    PlaybackFixture editor;
    SignalRecorder recorder(editor.editor.get());
    ASSERT_TRUE(editor->setClipGain(QStringLiteral("v"), false, -6));
    // 10^(-6/20) is about 0.501.
    EXPECT_NEAR(editor.videoClip().volume, 0.501, 0.001);
    EXPECT_EQ(editor.undoDepth(), 1);
    EXPECT_GE(recorder.count("changed"), 1);
    // The same gain again is no edit.
    EXPECT_FALSE(editor->setClipGain(QStringLiteral("v"), false, -6));
    EXPECT_EQ(editor.undoDepth(), 1);
    editor->undo();
    EXPECT_DOUBLE_EQ(editor.videoClip().volume, 1.0);

    // A locked lane keeps its clip's gain.
    editor->toggleTrackControl(false, QStringLiteral("locked"), 0);
    // Makes sure the toggle did lock the lane; otherwise the refusal below would prove nothing.
    ASSERT_TRUE(editor.current().videoTrack.locked);
    EXPECT_FALSE(editor->setClipGain(QStringLiteral("v"), false, -6));
    EXPECT_DOUBLE_EQ(editor.videoClip().volume, 1.0);
}

TEST(PlaybackController, GainAndFadesRefuseWhileTheEditorIsHeld)
{
    test::SilentMicrophone microphone;
    // The recording row depends on this microphone, which is declared outside the loop so that it
    // outlives each editor.
    ASSERT_TRUE(microphone.start()) << microphone.errorText().toStdString();
    const struct {
        const char* name;
        // Holds the editor; false when it could not.
        std::function<bool(PlaybackFixture&)> hold;
        // Lets it go again and gives the project as it then stands.
        std::function<Project(PlaybackFixture&, const QString& path)> release;
    } rows[] = {
        {"busyWithAnImport",
            [](PlaybackFixture& e) {
                e->importVideos({QUrl::fromLocalFile(MediaFixtures::wav())});
                return e->isBusy();
            },
            [](PlaybackFixture& e, const QString&) {
                EXPECT_TRUE(QTest::qWaitFor([&] { return !e->isBusy(); }, 60000));
                EXPECT_EQ(e.undoDepth(), 1) << "the import alone";
                return e.current();
            }},
        {"recording", [](PlaybackFixture& e) { return test::startRecording(*e); },
            [](PlaybackFixture& e, const QString&) {
                EXPECT_TRUE(test::stopRecording(*e));
                return e.current();
            }},
        {"notEditing", [](PlaybackFixture& e) { return e->returnToProjects() && !e->isEditing(); },
            [](PlaybackFixture&, const QString& path) {
                Project stored;
                // With the project closed there is none to ask the editor for, so the saved file
                // is read to show that the refused edits did not reach it.
                EXPECT_TRUE(loadProject(path, stored));
                return stored;
            }},
        {"busyClip",
            [](PlaybackFixture& e) {
                return e->beginClipOperation(QStringLiteral("a"), true, "test", "test") != nullptr;
            },
            [](PlaybackFixture& e, const QString&) {
                // This clip stays busy: the step only checks that the operation and the refused
                // edits recorded no undo point.
                EXPECT_EQ(e.undoDepth(), 0);
                return e.current();
            }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        PlaybackFixture editor;
        // The path is taken while the project is still open, because the row that leaves the
        // editor needs it afterwards.
        const QString path = editor->openProjectPath();
        ASSERT_TRUE(row.hold(editor));
        EXPECT_FALSE(editor->setClipGain(QStringLiteral("a"), true, -6));
        EXPECT_FALSE(editor->setClipFades(QStringLiteral("a"), true, 100, 100));
        // Asked while the editor is still held, before the import or the recording can add an undo
        // point of its own.
        EXPECT_FALSE(editor->canUndo());
        const Project after = row.release(editor, path);
        // Looked up by id, since an import or a recording may have added to the project by now.
        const auto audio = std::find_if(after.music.cbegin(), after.music.cend(),
            [](const MusicClip& clip) { return clip.id == QLatin1String("a"); });
        ASSERT_NE(audio, after.music.cend());
        EXPECT_DOUBLE_EQ(audio->volume, 1.0);
        EXPECT_EQ(audio->fadeInMs, 0);
        EXPECT_EQ(audio->fadeOutMs, 0);
    }
}

TEST(PlaybackController, FadesRefuseNegativeAndUnfittingValues)
{
    PlaybackFixture editor;
    EXPECT_FALSE(editor->setClipFades(QStringLiteral("v"), false, -1, 0));
    EXPECT_FALSE(editor->setClipFades(QStringLiteral("v"), false, 0, -1));
    // The two fades together must be shorter than the clip, which lasts 1000 ms: 400 + 600 and
    // 1000 + 0 are refused, and 400 + 599 is accepted below.
    EXPECT_FALSE(editor->setClipFades(QStringLiteral("v"), false, 400, 600));
    EXPECT_FALSE(editor->setClipFades(QStringLiteral("v"), false, 1000, 0));
    EXPECT_FALSE(editor->canUndo());
    EXPECT_TRUE(editor->setClipFades(QStringLiteral("v"), false, 400, 599));
    EXPECT_EQ(editor.videoClip().fadeInMs, 400);
    EXPECT_EQ(editor.videoClip().fadeOutMs, 599);
    // The key joins the kind and the clip id, here both "v".
    EXPECT_EQ(editor->clipFades().value("v:v").toMap().value("fadeOut").toLongLong(), 599);
    // Nothing to change.
    EXPECT_FALSE(editor->setClipFades(QStringLiteral("v"), false, 400, 599));
    // Five refusals and one accepted edit leave a single undo point.
    EXPECT_EQ(editor.undoDepth(), 1);

    // An empty list refuses at once.
    PlaybackFixture videoOnly(Timeline().clip("v", 0, 0, 1000).project);
    EXPECT_FALSE(videoOnly->setClipFades(QStringLiteral("a"), true, 10, 10));
    EXPECT_FALSE(videoOnly->canUndo());
}

TEST(PlaybackController, FadesDuringPlaybackKeepPlaying)
{
    PlaybackFixture editor(longProject());
    ASSERT_TRUE(editor.play());
    // Attached after playback has started, so the list holds the signals of the fade edit alone.
    SignalOrder order(*editor);
    ASSERT_TRUE(editor->setClipFades(QStringLiteral("a"), true, 100, 200));
    EXPECT_TRUE(editor->isPlaying());
    EXPECT_FALSE(editor->canRedo());
    EXPECT_EQ(editor.audioClip().fadeOutMs, 200);
    // Fades change what is heard only: no `changed`, and the audio clip's inspector hears of it.
    EXPECT_EQ(order.names,
        (QStringList{"clipFadesChanged", "selectionChanged", "playbackStateChanged", "historyChanged", "statusChanged",
            "taskChanged"}));

    // A gain edit stops playback.
    ASSERT_TRUE(editor->setClipGain(QStringLiteral("a"), true, -3));
    EXPECT_FALSE(editor->isPlaying());
    // One undo point for the fades and one for the gain.
    EXPECT_EQ(editor.undoDepth(), 2);
}

TEST(PlaybackController, StateChangeSignalOrder)
{
    PlaybackFixture editor;
    {
        SignalOrder order(*editor);
        // With the second argument false no picture is refreshed, so previewChanged is absent and
        // selectionChanged is sent in its place.
        editor->applyPlaybackStateChange(false, false);
        EXPECT_EQ(order.names,
            (QStringList{
                "playbackStateChanged", "selectionChanged", "historyChanged", "statusChanged", "taskChanged"}));
    }
    {
        // Stopped, nothing under a playhead past the clips: the blank frame is redrawn.
        editor->seekTimeline(5000);
        SignalOrder order(*editor);
        editor->applyPlaybackStateChange(false, true);
        EXPECT_EQ(order.names,
            (QStringList{"previewChanged", "playbackStateChanged", "historyChanged", "statusChanged", "taskChanged"}));
        EXPECT_TRUE(editor->previewMedia().isEmpty()) << "no clip is current";
    }
    {
        // The clip under the playhead becomes current; its file is missing, so asking the
        // player for its frame publishes a blank picture.
        editor->seekTimeline(500);
        SignalOrder order(*editor);
        editor->applyPlaybackStateChange(true, true);
        EXPECT_EQ(order.names,
            (QStringList{"previewChanged", "playbackStateChanged", "historyChanged", "statusChanged", "taskChanged"}));
        const QVariantMap shown = editor->previewMedia();
        // Index 0 is the clip "v", which covers 500 ms; a missing file still makes it the current
        // clip but leaves the preview not ready.
        EXPECT_EQ(shown.value(QStringLiteral("index")), QVariant(0));
        EXPECT_TRUE(shown.value(QStringLiteral("missing")).toBool());
        EXPECT_FALSE(editor->isPreviewReady());
    }
}

TEST(PlaybackController, VisualChangesDuringPlaybackRefreshOnceOnTheNextTurn)
{
    PlaybackFixture editor(longProject());
    // In the gap after "v": the playing monitor asks for no picture by itself.
    editor->seekTimeline(5000);
    ASSERT_TRUE(editor.play());
    SignalOrder order(*editor);
    // While playing, the refresh is put off to the next turn of the event loop, so two changes in
    // a row cost one picture instead of two.
    editor->applyPlaybackStateChange(false, true);
    editor->applyPlaybackStateChange(false, true);
    EXPECT_FALSE(order.names.contains("previewChanged"));
    // Drops the signals sent directly by both calls; what is recorded next comes from the event
    // loop alone.
    order.names.clear();
    QCoreApplication::processEvents();
    EXPECT_EQ(order.names, QStringList{"previewChanged"});
    // Once it ran, the next change schedules again.
    order.names.clear();
    editor->applyPlaybackStateChange(false, true);
    EXPECT_FALSE(order.names.contains("previewChanged"));
    QCoreApplication::processEvents();
    // The list was not cleared after the call this time, so it also holds the direct signals and
    // only previewChanged is counted.
    EXPECT_EQ(order.names.count("previewChanged"), 1);
    EXPECT_TRUE(editor->isPlaying());
}

TEST(PlaybackController, StatesFollowTheProject)
{
    PlaybackFixture editor;
    // Keys for lanes join the kind and the lane number, "a:0" or "v:0", while clips have keys of
    // their own such as "clip:v".
    EXPECT_TRUE(editor->playbackStates().value("a:0").toMap().value("audible").toBool());
    editor->toggleTrackControl(true, QStringLiteral("muted"), 0);
    // The map is asked for again after the toggle, and only the muted audio lane may have changed;
    // video lane 0 shares its number but not its state.
    const QVariantMap states = editor->playbackStates();
    EXPECT_FALSE(states.value("a:0").toMap().value("audible").toBool());
    EXPECT_TRUE(states.value("v:0").toMap().value("audible").toBool());
    EXPECT_EQ(states.value("clip:v"), QVariant(true));
}

} // namespace
} // namespace tesk
