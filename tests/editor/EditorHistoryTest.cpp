#include "EditorTestSupport.h"

#include <gtest/gtest.h>

using namespace tesk;

namespace {

// An open project whose state the steps change by name.
struct HistoryFixture : EditorFixture {
    HistoryFixture()
    {
        Access::project(**this) = projectWithClips(3);
        Access::editing(**this) = true;
        Access::savedProject(**this) = Access::project(**this);
        Access::hasSavedState(**this) = true;
    }

    // One edit the way commands make it: an undo point, the change, `changed`.
    void edit(const QString& name)
    {
        editor->remember();
        Access::project(**this).name = name;
        emit editor->changed();
    }

    QString name() { return Access::project(**this).name; }
};

TEST(EditorHistory, KeepsTheLast100PointsAcrossTheCap)
{
    HistoryFixture editor;
    for (int i = 0; i <= 104; ++i)
        editor.edit(QString::number(i));
    EXPECT_EQ(Access::undoStack(*editor).size(), 100);
    EXPECT_TRUE(editor->canUndo());

    int steps = 0;
    while (editor->canUndo()) {
        editor->undo();
        ++steps;
        // Undo and redo share the cap.
        ASSERT_LE(Access::undoStack(*editor).size() + Access::redoStack(*editor).size(), 100);
    }
    EXPECT_EQ(steps, 100);
    // The oldest five points were dropped: the earliest state left is after edit 4.
    EXPECT_EQ(editor.name(), QStringLiteral("4"));
    editor->undo();
    EXPECT_EQ(editor.name(), QStringLiteral("4"));

    for (int i = 0; i < 100; ++i)
        editor->redo();
    EXPECT_FALSE(editor->canRedo());
    EXPECT_EQ(editor.name(), QStringLiteral("104"));
}

TEST(EditorHistory, InterleavedStepsNeverExceedTheCap)
{
    HistoryFixture editor;
    for (int i = 0; i < 100; ++i)
        editor.edit(QString::number(i));
    for (int round = 0; round < 30; ++round) {
        editor->undo();
        editor->undo();
        editor->redo();
        ASSERT_LE(Access::undoStack(*editor).size() + Access::redoStack(*editor).size(), 100);
    }
    editor.edit(QStringLiteral("new"));
    EXPECT_TRUE(Access::redoStack(*editor).isEmpty());
    EXPECT_FALSE(editor->canRedo());
}

TEST(EditorHistory, DirtyComparesWithTheSavedProjectByValue)
{
    HistoryFixture editor;
    EXPECT_FALSE(editor->isDirty());
    editor.edit(QStringLiteral("renamed"));
    EXPECT_TRUE(editor->isDirty());
    editor->undo();
    EXPECT_FALSE(editor->isDirty());
    editor->redo();
    EXPECT_TRUE(editor->isDirty());
}

TEST(EditorHistory, RestoresAPlayheadOnlyUpToTheTimelineLimit)
{
    HistoryFixture editor;
    // Three clips of 4 s: the timeline is 12 s long.
    Access::playhead(*editor) = 900000;
    editor.edit(QStringLiteral("a"));
    editor->undo();
    EXPECT_EQ(editor->playhead(), 12000 + 600000);

    Access::playhead(*editor) = -50;
    editor.edit(QStringLiteral("b"));
    editor->undo();
    EXPECT_EQ(editor->playhead(), 0);

    // A music clip that ends later moves the limit.
    Access::project(*editor).music.append(musicClip(QStringLiteral("m"), QStringLiteral("asset-0"), 20000, 10000));
    Access::playhead(*editor) = 900000;
    editor.edit(QStringLiteral("c"));
    editor->undo();
    EXPECT_EQ(editor->playhead(), 30000 + 600000);
    EXPECT_EQ(editor->timelineLimit(), 630000);
}

TEST(EditorHistory, RestoresTheSelectionByIds)
{
    HistoryFixture editor;
    Access::selectedClipIndices(*editor) = {1, 2};
    Access::selectedClip(*editor) = 2;
    Access::selectedAsset(*editor) = 0;
    editor->remember();
    // The edit moves clip-2 to the front and drops clip-1.
    Project& project = Access::project(*editor);
    project.clips = {project.clips.at(2), project.clips.at(0)};
    emit editor->changed();

    const HistoryEntry entry = editor->captureHistory();
    // Stale indices are skipped when a point is taken.
    EXPECT_EQ(entry.clipIds, QStringList{QStringLiteral("clip-0")});
    EXPECT_EQ(entry.clipId, QString());

    editor->undo();
    EXPECT_EQ(editor->selectedClipIndexList(), (QList<int>{1, 2}));
    EXPECT_EQ(editor->selectedClipIndex(), 1);
    EXPECT_EQ(editor->inspectedClipIndex(), 1);
    EXPECT_EQ(editor->selectedAssetIndex(), 0);

    // Ids that no longer exist are dropped; the current clip follows its id.
    HistoryEntry stale = editor->captureHistory();
    stale.clipIds = {QStringLiteral("gone"), QStringLiteral("clip-0")};
    editor->restoreHistory(stale);
    EXPECT_EQ(editor->selectedClipIndexList(), (QList<int>{0}));

    // Past the clips, where the playhead picks no clip of its own.
    stale.clipIds.clear();
    stale.clipId = QStringLiteral("clip-2");
    stale.playhead = 20000;
    editor->restoreHistory(stale);
    EXPECT_EQ(editor->selectedClipIndex(), 2);
    EXPECT_EQ(editor->inspectedClipIndex(), -1);

    // With a text clip selected the current clip is not restored from its id.
    stale.textIds = {QStringLiteral("title")};
    editor->restoreHistory(stale);
    EXPECT_EQ(editor->selectedClipIndex(), -1);
    EXPECT_EQ(editor->selectedTextIdList(), QStringList{QStringLiteral("title")});
}

TEST(EditorHistory, RestoresTheSelectedMusicWhenNoClipIsSelected)
{
    HistoryFixture editor;
    Access::project(*editor).music = {musicClip(QStringLiteral("m0"), QStringLiteral("asset-0"), 0, 1000),
        musicClip(QStringLiteral("m1"), QStringLiteral("asset-1"), 2000, 1000)};
    HistoryEntry entry = editor->captureHistory();
    entry.musicIds = {QStringLiteral("m1")};
    editor->restoreHistory(entry);
    EXPECT_EQ(editor->selectedAudioIndexList(), (QList<int>{1}));
    EXPECT_EQ(editor->selectedMusicIndex(), 1);
}

TEST(EditorHistory, UndoAcrossTimelinesEntersTheOtherTimeline)
{
    HistoryFixture editor;
    editor.edit(QStringLiteral("same timeline"));
    QSignalSpy entered(editor.editor.get(), &EditorController::projectEntered);
    editor->undo();
    EXPECT_EQ(entered.count(), 0);

    editor->remember();
    Access::project(*editor).timelineId = QStringLiteral("second");
    emit editor->changed();
    SignalRecorder spy(editor.editor.get());
    editor->undo();
    EXPECT_EQ(editor->activeTimelineId(), QStringLiteral("main"));
    EXPECT_EQ(entered.count(), 1);
    EXPECT_EQ(spy.count("changed"), 1);
    // The restore and the frame request at the restored playhead announce it.
    EXPECT_GE(spy.count("playheadChanged"), 1);
}

struct GuardCase {
    const char* name;
    bool recording;
    bool busy;
};

std::ostream& operator<<(std::ostream& out, const GuardCase& c)
{
    return out << c.name;
}

class UndoGuard : public ::testing::TestWithParam<GuardCase> { };

TEST_P(UndoGuard, RefusesSilently)
{
    HistoryFixture editor;
    editor.edit(QStringLiteral("one"));
    editor->undo();
    editor.edit(QStringLiteral("two"));
    editor.edit(QStringLiteral("three"));
    editor->undo();
    Access::recording(*editor) = GetParam().recording;
    Access::busy(*editor) = GetParam().busy;
    SignalRecorder spy(editor.editor.get());
    EXPECT_FALSE(editor->canUndo());
    EXPECT_FALSE(editor->canRedo());
    editor->undo();
    editor->redo();
    EXPECT_EQ(editor.name(), QStringLiteral("two"));
    EXPECT_EQ(spy.count("changed"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Guards, UndoGuard, ::testing::Values(GuardCase{"recording", true, false}, GuardCase{"busy", false, true}));

TEST(EditorHistory, DragsLeaveOneUndoPoint)
{
    HistoryFixture editor;
    SignalRecorder spy(editor.editor.get());
    editor->endClipTransform();
    EXPECT_EQ(spy.count("changed"), 0);

    // A drag that changed nothing ends quietly.
    editor->beginClipTransform();
    EXPECT_TRUE(Access::transformDragActive(*editor));
    editor->endClipTransform();
    EXPECT_FALSE(Access::transformDragActive(*editor));
    EXPECT_EQ(spy.count("changed"), 0);

    // A drag during which a point was taken ends with one more `changed`.
    editor->beginClipTransform();
    EXPECT_FALSE(Access::transformDragRecorded(*editor));
    Access::transformDragRecorded(*editor) = true;
    editor->endClipTransform();
    EXPECT_FALSE(Access::transformDragRecorded(*editor));
    EXPECT_EQ(spy.count("changed"), 1);
}

} // namespace
