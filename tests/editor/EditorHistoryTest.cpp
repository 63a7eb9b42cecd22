#include "../media/MediaFixtures.h"
#include "EditorTestSupport.h"
#include "SilentMicrophone.h"

#include <gtest/gtest.h>
#include <optional>

namespace tesk {
namespace {

using testing::MediaFixtures;

// Clips 0-2 of 4 s each end to end; music m0 at 0-1 s and m1 at 20-30 s, so
// the playhead may go up to 30 s + 10 min.
Project historyProject()
{
    Project project = projectWithClips(3);
    project.music = {musicClip(QStringLiteral("m0"), QStringLiteral("asset-0"), 0, 1000),
        musicClip(QStringLiteral("m1"), QStringLiteral("asset-1"), 20000, 10000)};
    project.audioLaneCount = 2;
    project.markers = {1000};
    EXPECT_TRUE(project.valid());
    return project;
}

// A saved project opened as a user opens it; each step is one public edit.
struct HistoryEditor : OpenedEditor {
    HistoryEditor()
        : OpenedEditor(historyProject())
    {
    }

    // Moves clip 0 to `x`: one undo point.
    void edit(double x)
    {
        editor->selectClip(0);
        ASSERT_TRUE(editor->setClipTransform({{"x", x}}));
        ASSERT_EQ(this->x(), x);
    }
    double x() const { return current().clips.at(0).transform.x; }
    int redoDepth()
    {
        int depth = 0;
        for (; editor->canRedo(); ++depth)
            editor->redo();
        for (int i = 0; i < depth; ++i)
            editor->undo();
        return depth;
    }
};

TEST(EditorHistory, KeepsTheLast100PointsAcrossTheCap)
{
    HistoryEditor editor;
    for (int i = 1; i <= 105; ++i)
        editor.edit(i);
    EXPECT_EQ(editor.undoDepth(), 100);

    int steps = 0;
    for (; editor->canUndo(); ++steps)
        editor->undo();
    EXPECT_EQ(steps, 100);
    // The five oldest points went: the earliest state left is after edit 5.
    EXPECT_EQ(editor.x(), 5);
    editor->undo();
    EXPECT_EQ(editor.x(), 5);

    for (int i = 0; i < 100; ++i)
        editor->redo();
    EXPECT_FALSE(editor->canRedo());
    EXPECT_EQ(editor.x(), 105);
}

TEST(EditorHistory, InterleavedStepsKeepBothWaysAndANewEditEndsRedo)
{
    HistoryEditor editor;
    for (int i = 1; i <= 100; ++i)
        editor.edit(i);
    for (int round = 0; round < 30; ++round) {
        editor->undo();
        editor->undo();
        editor->redo();
    }
    EXPECT_EQ(editor.x(), 70);
    EXPECT_EQ(editor.redoDepth(), 30);
    EXPECT_EQ(editor.undoDepth(), 70);

    editor.edit(500);
    EXPECT_FALSE(editor->canRedo());
    EXPECT_EQ(editor.undoDepth(), 71);
    editor->undo();
    EXPECT_EQ(editor.x(), 70);
}

TEST(EditorHistory, DirtyComparesWithTheSavedProjectByValue)
{
    HistoryEditor editor;
    EXPECT_FALSE(editor->isDirty());
    editor.edit(10);
    EXPECT_TRUE(editor->isDirty());
    editor->undo();
    EXPECT_FALSE(editor->isDirty());
    editor->redo();
    EXPECT_TRUE(editor->isDirty());

    // Once saved, the step back is the change.
    ASSERT_TRUE(editor->autoSave());
    EXPECT_FALSE(editor->isDirty());
    editor->undo();
    EXPECT_TRUE(editor->isDirty());
    editor->redo();
    EXPECT_FALSE(editor->isDirty());
}

TEST(EditorHistory, RestoresThePlayheadWithinTheTimelineLimit)
{
    HistoryEditor editor;
    // The music clip ending at 30 s sets the limit, not the 12 s of clips.
    EXPECT_EQ(editor->timelineLimit(), 30000 + EditorController::kTimelineSlackMs);
    editor->seekTimeline(900000);
    ASSERT_EQ(editor->playhead(), editor->timelineLimit());
    editor.edit(10);
    editor->seekTimeline(5000);
    editor.edit(20);
    editor->seekTimeline(0);

    editor->undo();
    EXPECT_EQ(editor->playhead(), 5000);
    editor->undo();
    EXPECT_EQ(editor->playhead(), 630000);
    editor->redo();
    EXPECT_EQ(editor->playhead(), 5000);
}

TEST(EditorHistory, RestoresTheSelectionByIds)
{
    HistoryEditor editor;
    // A clip moved to another index is still the one selected.
    editor->selectClip(2);
    editor->moveSelected(-1);
    ASSERT_EQ(editor.current().clips.at(1).id, QStringLiteral("clip-2"));
    ASSERT_EQ(editor->selectedClipIndex(), 1);
    editor->undo();
    EXPECT_EQ(editor.current().clips.at(2).id, QStringLiteral("clip-2"));
    EXPECT_EQ(editor->selectedClipIndexList(), QList<int>{2});
    EXPECT_EQ(editor->selectedClipIndex(), 2);

    // Clips deleted by the edit come back selected; the lowest is current.
    editor->selectIndices({1, 2}, {}, {});
    const int asset = editor->selectedAssetIndex();
    editor->deleteSelected();
    ASSERT_EQ(editor.current().clips.size(), 1);
    editor->clearClipSelection();
    editor->undo();
    EXPECT_EQ(editor.current().clips.size(), 3);
    EXPECT_EQ(editor->selectedClipIndexList(), (QList<int>{1, 2}));
    EXPECT_EQ(editor->selectedClipIndex(), 1);
    EXPECT_EQ(editor->inspectedClipIndex(), 1);
    EXPECT_EQ(editor->selectedAssetIndex(), asset);
}

TEST(EditorHistory, TheCurrentClipAloneComesBackByItsId)
{
    HistoryEditor editor;
    // A cleared selection keeps the current clip.
    editor->selectClip(0);
    editor->clearClipSelection();
    ASSERT_EQ(editor->selectedClipIndex(), 0);
    ASSERT_TRUE(editor->selectedClipIndexList().isEmpty());
    // Past the clips, where the playhead picks no clip of its own.
    editor->seekTimeline(20000);
    ASSERT_TRUE(editor->removeMarker(1000));
    editor->selectClip(2);
    editor->undo();
    EXPECT_EQ(editor.current().markers, QList<qint64>{1000});
    EXPECT_TRUE(editor->selectedClipIndexList().isEmpty());
    EXPECT_EQ(editor->selectedClipIndex(), 0);
    EXPECT_EQ(editor->inspectedClipIndex(), -1);
}

TEST(EditorHistory, RestoresTheSelectedMusicWhenNoClipIsSelected)
{
    HistoryEditor editor;
    editor->selectMusic(1);
    ASSERT_TRUE(editor->setSelectionVolume(0.5));
    editor->selectClip(0);
    editor->undo();
    EXPECT_EQ(editor->selectedAudioIndexList(), QList<int>{1});
    EXPECT_EQ(editor->selectedMusicIndex(), 1);
    EXPECT_EQ(editor->selectedClipIndexList(), QList<int>{});
    EXPECT_EQ(editor.current().music.at(1).volume, 1.0);
}

TEST(EditorHistory, UndoAcrossTimelinesEntersTheOtherTimeline)
{
    HistoryEditor editor;
    editor.edit(10);
    QSignalSpy entered(editor.editor.get(), &EditorController::projectEntered);
    editor->undo();
    EXPECT_EQ(entered.count(), 0);

    ASSERT_TRUE(editor->addTimeline());
    ASSERT_NE(editor->activeTimelineId(), QStringLiteral("main"));
    entered.clear();
    SignalRecorder spy(editor.editor.get());
    editor->undo();
    EXPECT_EQ(editor->activeTimelineId(), QStringLiteral("main"));
    EXPECT_EQ(editor.current().clips.size(), 3);
    EXPECT_EQ(entered.count(), 1);
    EXPECT_EQ(spy.count("changed"), 1);
    // The restore and the frame request at the restored playhead announce it.
    EXPECT_GE(spy.count("playheadChanged"), 1);
}

// Undo and redo stand still while the editor is in a state; the state ends.
struct GuardCase {
    const char* name;
    bool recording;
};

std::ostream& operator<<(std::ostream& out, const GuardCase& c)
{
    return out << c.name;
}

class UndoGuard : public ::testing::TestWithParam<GuardCase> { };

TEST_P(UndoGuard, RefusesSilently)
{
    // The microphone's sound server comes before the controller.
    std::optional<test::SilentMicrophone> microphone;
    if (GetParam().recording) {
        microphone.emplace();
        ASSERT_TRUE(microphone->start()) << microphone->errorText().toStdString();
    }
    HistoryEditor editor;
    editor.edit(1);
    editor->undo();
    editor.edit(2);
    editor.edit(3);
    editor->undo();
    ASSERT_TRUE(editor->canUndo());
    ASSERT_TRUE(editor->canRedo());

    if (GetParam().recording) {
        ASSERT_TRUE(test::startRecording(*editor));
    } else {
        editor->importVideos({QUrl::fromLocalFile(MediaFixtures::wav())});
        ASSERT_TRUE(editor->isBusy());
    }
    SignalRecorder spy(editor.editor.get());
    EXPECT_FALSE(editor->canUndo());
    EXPECT_FALSE(editor->canRedo());
    editor->undo();
    editor->redo();
    EXPECT_EQ(editor.x(), 2);
    EXPECT_EQ(spy.count("changed"), 0);

    if (GetParam().recording)
        ASSERT_TRUE(test::stopRecording(*editor));
    else
        ASSERT_TRUE(QTest::qWaitFor([&] { return !editor->isBusy(); }, 60000));
    EXPECT_TRUE(editor->canUndo());
}

INSTANTIATE_TEST_SUITE_P(Guards, UndoGuard, ::testing::Values(GuardCase{"recording", true}, GuardCase{"busy", false}));

TEST(EditorHistory, DragsLeaveOneUndoPoint)
{
    HistoryEditor editor;
    editor->selectClip(0);
    SignalRecorder spy(editor.editor.get());
    editor->endClipTransform();
    EXPECT_EQ(spy.count("changed"), 0);

    // A drag that changed nothing ends quietly and records nothing.
    editor->beginClipTransform();
    editor->endClipTransform();
    EXPECT_EQ(spy.count("changed"), 0);
    EXPECT_FALSE(editor->canUndo());

    // Each drag is one point, however many edits it makes; `changed` comes at its end.
    for (int drag = 1; drag <= 2; ++drag) {
        editor->beginClipTransform();
        for (int step = 1; step <= 3; ++step)
            ASSERT_TRUE(editor->setClipTransform({{"x", drag * 10 + step}}));
        EXPECT_EQ(spy.count("changed"), drag - 1);
        editor->endClipTransform();
        EXPECT_EQ(spy.count("changed"), drag);
    }
    EXPECT_EQ(editor.undoDepth(), 2);

    // Past the drag every edit records its own point again.
    editor.edit(40);
    editor.edit(50);
    EXPECT_EQ(editor.undoDepth(), 4);
    editor->undo();
    editor->undo();
    EXPECT_EQ(editor.x(), 23);
    editor->undo();
    EXPECT_EQ(editor.x(), 13);
    editor->undo();
    EXPECT_EQ(editor.x(), 0);
}

} // namespace
} // namespace tesk
