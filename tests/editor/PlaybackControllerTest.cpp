#include "TimelineBuilder.h"

#include <QCoreApplication>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace tesk {
namespace {

// An open project: clip "v" (lane 0) and audio clip "a" (lane 0), 1 s each.
struct PlaybackFixture : EditorFixture {
    PlaybackFixture()
    {
        Access::project(**this) = Timeline().clip("v", 0, 0, 1000).audio("a", 0, 0, 1000).project;
        Access::editing(**this) = true;
    }
    Project& project() { return Access::project(**this); }
};

// The names of the listed signals, in the order they are emitted, while it lives.
struct SignalOrder {
    QStringList names;
    QObject context;
    SignalOrder(EditorController& editor)
    {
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

TEST(PlaybackController, GainAtTheBoundsAndBeyond)
{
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
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        PlaybackFixture editor;
        editor.project().music[0].volume = 0.5;
        EXPECT_EQ(editor->setClipGain(QStringLiteral("a"), true, row.decibels), row.accepted);
        EXPECT_DOUBLE_EQ(editor.project().music[0].volume, row.volume);
        EXPECT_EQ(Access::undoStack(*editor).size(), row.accepted ? 1 : 0);
    }
}

TEST(PlaybackController, GainRecordsOneUndoPointAndRefusesWhatChangesNothing)
{
    PlaybackFixture editor;
    SignalRecorder recorder(editor.editor.get());
    ASSERT_TRUE(editor->setClipGain(QStringLiteral("v"), false, -6));
    EXPECT_NEAR(editor.project().clips[0].volume, 0.501, 0.001);
    EXPECT_EQ(Access::undoStack(*editor).size(), 1);
    EXPECT_GE(recorder.count("changed"), 1);
    // The same gain again is no edit.
    EXPECT_FALSE(editor->setClipGain(QStringLiteral("v"), false, -6));
    EXPECT_EQ(Access::undoStack(*editor).size(), 1);
    editor->undo();
    EXPECT_DOUBLE_EQ(editor.project().clips[0].volume, 1.0);

    // A locked lane keeps its clip's gain.
    editor.project().track(false, 0).locked = true;
    EXPECT_FALSE(editor->setClipGain(QStringLiteral("v"), false, -6));
    EXPECT_DOUBLE_EQ(editor.project().clips[0].volume, 1.0);
}

TEST(PlaybackController, GainAndFadesRefuseWhileTheEditorIsHeld)
{
    const struct {
        const char* name;
        std::function<void(PlaybackFixture&)> hold;
    } rows[] = {
        {"busy", [](PlaybackFixture& e) { Access::busy(*e) = true; }},
        {"recording", [](PlaybackFixture& e) { Access::recording(*e) = true; }},
        {"notEditing", [](PlaybackFixture& e) { Access::editing(*e) = false; }},
        {"busyClip",
            [](PlaybackFixture& e) { ASSERT_TRUE(e->beginClipOperation(QStringLiteral("a"), true, "test", "test")); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        PlaybackFixture editor;
        row.hold(editor);
        const Project before = editor.project();
        EXPECT_FALSE(editor->setClipGain(QStringLiteral("a"), true, -6));
        EXPECT_FALSE(editor->setClipFades(QStringLiteral("a"), true, 100, 100));
        EXPECT_EQ(editor.project(), before);
        EXPECT_TRUE(Access::undoStack(*editor).isEmpty());
    }
}

TEST(PlaybackController, FadesRefuseNegativeAndUnfittingValues)
{
    PlaybackFixture editor;
    EXPECT_FALSE(editor->setClipFades(QStringLiteral("v"), false, -1, 0));
    EXPECT_FALSE(editor->setClipFades(QStringLiteral("v"), false, 0, -1));
    EXPECT_FALSE(editor->setClipFades(QStringLiteral("v"), false, 400, 600));
    EXPECT_FALSE(editor->setClipFades(QStringLiteral("v"), false, 1000, 0));
    EXPECT_TRUE(Access::undoStack(*editor).isEmpty());
    EXPECT_TRUE(editor->setClipFades(QStringLiteral("v"), false, 400, 599));
    EXPECT_EQ(editor.project().clips[0].fadeInMs, 400);
    EXPECT_EQ(editor.project().clips[0].fadeOutMs, 599);
    EXPECT_EQ(editor->clipFades().value("v:v").toMap().value("fadeOut").toLongLong(), 599);
    // Nothing to change.
    EXPECT_FALSE(editor->setClipFades(QStringLiteral("v"), false, 400, 599));
    EXPECT_EQ(Access::undoStack(*editor).size(), 1);
    // An empty list refuses at once.
    editor.project().music.clear();
    EXPECT_FALSE(editor->setClipFades(QStringLiteral("a"), true, 10, 10));
}

TEST(PlaybackController, FadesDuringPlaybackKeepPlaying)
{
    PlaybackFixture editor;
    Access::transport(*editor).playing = true;
    SignalOrder order(*editor);
    ASSERT_TRUE(editor->setClipFades(QStringLiteral("a"), true, 100, 200));
    EXPECT_TRUE(Access::transport(*editor).playing);
    EXPECT_EQ(Access::undoStack(*editor).size(), 1);
    EXPECT_TRUE(Access::redoStack(*editor).isEmpty());
    EXPECT_EQ(editor.project().music[0].fadeOutMs, 200);
    // Fades change what is heard only: no `changed`, and the audio clip's inspector hears of it.
    EXPECT_EQ(order.names,
        (QStringList{"clipFadesChanged", "selectionChanged", "playbackStateChanged", "historyChanged", "statusChanged",
            "taskChanged"}));

    // A gain edit stops playback.
    ASSERT_TRUE(editor->setClipGain(QStringLiteral("a"), true, -3));
    EXPECT_FALSE(Access::transport(*editor).playing);
    EXPECT_EQ(Access::undoStack(*editor).size(), 2);
}

TEST(PlaybackController, StateChangeSignalOrder)
{
    PlaybackFixture editor;
    {
        SignalOrder order(*editor);
        editor->applyPlaybackStateChange(false, false);
        EXPECT_EQ(order.names,
            (QStringList{
                "playbackStateChanged", "selectionChanged", "historyChanged", "statusChanged", "taskChanged"}));
    }
    {
        // Stopped, nothing under a playhead past the clips: the blank frame is redrawn.
        Access::playhead(*editor) = 5000;
        SignalOrder order(*editor);
        editor->applyPlaybackStateChange(false, true);
        EXPECT_EQ(order.names,
            (QStringList{"previewChanged", "playbackStateChanged", "historyChanged", "statusChanged", "taskChanged"}));
        EXPECT_EQ(Access::transport(*editor).currentClipIndex, -1);
    }
    {
        // The frame requested last is the one under the playhead: it is redrawn, not requested again.
        Access::playhead(*editor) = 500;
        Access::transport(*editor).lastPreviewKey = QStringLiteral("v:asset");
        SignalOrder order(*editor);
        editor->applyPlaybackStateChange(true, true);
        EXPECT_EQ(order.names,
            (QStringList{"previewChanged", "playbackStateChanged", "historyChanged", "statusChanged", "taskChanged"}));
        EXPECT_EQ(Access::transport(*editor).currentClipIndex, 0);
    }
    {
        // Another clip under the playhead asks the player for its frame instead; its file is
        // missing here, so the request publishes a blank picture.
        Access::transport(*editor).lastPreviewKey = QStringLiteral("other:asset");
        SignalOrder order(*editor);
        editor->applyPlaybackStateChange(false, true);
        EXPECT_EQ(order.names,
            (QStringList{"previewChanged", "playbackStateChanged", "historyChanged", "statusChanged", "taskChanged"}));
    }
}

TEST(PlaybackController, VisualChangesDuringPlaybackRefreshOnceOnTheNextTurn)
{
    PlaybackFixture editor;
    Access::transport(*editor).playing = true;
    Access::playhead(*editor) = 5000;
    SignalOrder order(*editor);
    editor->applyPlaybackStateChange(false, true);
    editor->applyPlaybackStateChange(false, true);
    EXPECT_FALSE(order.names.contains("previewChanged"));
    order.names.clear();
    QCoreApplication::processEvents();
    EXPECT_EQ(order.names, QStringList{"previewChanged"});
    // Once it ran, the next change schedules again.
    order.names.clear();
    editor->applyPlaybackStateChange(false, true);
    QCoreApplication::processEvents();
    EXPECT_EQ(order.names.count("previewChanged"), 1);
}

TEST(PlaybackController, StatesFollowTheProject)
{
    PlaybackFixture editor;
    editor.project().track(true, 0).muted = true;
    const QVariantMap states = editor->playbackStates();
    EXPECT_FALSE(states.value("a:0").toMap().value("audible").toBool());
    EXPECT_TRUE(states.value("v:0").toMap().value("audible").toBool());
    EXPECT_EQ(states.value("clip:v"), QVariant(true));
}

} // namespace
} // namespace tesk
