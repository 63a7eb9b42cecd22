#include "TimelineBuilder.h"

#include <gtest/gtest.h>

namespace tesk {
namespace {

// Each command leaves its own outcome on the status line, not the message of the one before.
TEST(CommandOutcome, SaveShowsItsTimeAndPasteSaysWhatItDid)
{
    OpenedEditor f(Timeline().clip(QStringLiteral("a"), 0, 0, 1000).clip(QStringLiteral("b"), 0, 1000, 1000).project);
    ASSERT_TRUE(f->autoSaveTime().isEmpty());
    {
        SignalRecorder recorder(f.editor.get());
        ASSERT_TRUE(f->autoSave());
        EXPECT_EQ(recorder.count("changed"), 1) << "one announcement per save: each runs every listener";
    }
    EXPECT_FALSE(f->autoSaveTime().isEmpty()) << "the bar shows when the file was written";
    f->toggleTrackControl(false, QStringLiteral("locked"));
    {
        SignalRecorder recorder(f.editor.get());
        ASSERT_TRUE(f->autoSaveIfChanged());
        EXPECT_EQ(recorder.count("changed"), 1) << "the timed save as well";
    }

    f->selectIndices({0}, {}, {});
    ASSERT_TRUE(f->selectionAction(QStringLiteral("copy")));
    f->setStatus(QStringLiteral("之前"));
    ASSERT_TRUE(f->selectionAction(QStringLiteral("paste")));
    EXPECT_EQ(f->statusText(), QStringLiteral("已粘贴"));
}

// Undo and redo (from the keys, the menu or the timeline's buttons: one call) replace whatever
// the step they take back or bring again had said.
TEST(CommandOutcome, UndoAndRedoSayWhatTheyDid)
{
    OpenedEditor f(Timeline().clip(QStringLiteral("a"), 0, 0, 1000).clip(QStringLiteral("b"), 0, 1000, 1000).project);
    f->selectIndices({0, 1}, {}, {});
    ASSERT_TRUE(f->selectionAction(QStringLiteral("compound"), QStringLiteral("开场")));
    const QString made = f->statusText();
    ASSERT_FALSE(made.isEmpty());
    f->undo();
    EXPECT_EQ(f->statusText(), QStringLiteral("已撤销"));
    EXPECT_EQ(f.current().clips.size(), 2) << "the compound is gone";
    f->redo();
    EXPECT_EQ(f->statusText(), QStringLiteral("已重做"));
    EXPECT_EQ(f.current().clips.size(), 1);

    f->setStatus(QStringLiteral("之前"));
    f->redo();
    EXPECT_EQ(f->statusText(), QStringLiteral("之前")) << "nothing to redo says nothing";
}

} // namespace
} // namespace tesk
