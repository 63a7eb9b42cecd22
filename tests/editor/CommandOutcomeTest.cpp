#include "TimelineBuilder.h"

#include <gtest/gtest.h>

namespace tesk {
namespace {

// Each command leaves its own outcome on the status line, not the message of the one before.
TEST(CommandOutcome, SaveShowsItsTimeAndPasteSaysWhatItDid)
{
    OpenedEditor f(Timeline().clip(QStringLiteral("a"), 0, 0, 1000).clip(QStringLiteral("b"), 0, 1000, 1000).project);
    ASSERT_TRUE(f->autoSaveTime().isEmpty());
    ASSERT_TRUE(f->autoSave());
    EXPECT_FALSE(f->autoSaveTime().isEmpty()) << "the bar shows when the file was written";

    f->selectIndices({0}, {}, {});
    ASSERT_TRUE(f->selectionAction(QStringLiteral("copy")));
    f->setStatus(QStringLiteral("之前"));
    ASSERT_TRUE(f->selectionAction(QStringLiteral("paste")));
    EXPECT_EQ(f->statusText(), QStringLiteral("已粘贴"));
}

} // namespace
} // namespace tesk
