#include "TransportTestSupport.h"

#include <gtest/gtest.h>

namespace tesk {
namespace {

using test::transportClip;
using test::TransportFixture;

// Playback that reaches the end stops there with the last frame in the monitor; only a time
// past the end shows nothing.
TEST(PlaybackEnd, TheLastFrameStaysAtTheEnd)
{
    TransportFixture editor;
    ASSERT_TRUE(editor.import({transportClip("ending", 2)}));
    const qint64 length = editor->timelineDuration();
    ASSERT_TRUE(editor.play());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor->isPlaying(); }, 60000));
    EXPECT_EQ(editor->playhead(), length);
    EXPECT_EQ(editor->picturePosition(), length - 1);
    EXPECT_EQ(editor->previewMedia().value(QStringLiteral("index")).toInt(), 0) << "the last clip stays shown";
    EXPECT_FALSE(editor->visualLayers().isEmpty());

    editor->seekTimeline(length + 1000);
    EXPECT_TRUE(editor->previewMedia().isEmpty());
    EXPECT_TRUE(editor->visualLayers().isEmpty());
    EXPECT_EQ(editor->picturePosition(), length + 1000);

    // A seek to the end shows the same last frame as playing to it.
    editor->seekTimeline(length);
    EXPECT_EQ(editor->playhead(), length);
    EXPECT_EQ(editor->previewMedia().value(QStringLiteral("index")).toInt(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->isPreviewReady(); }, 60000));
    EXPECT_FALSE(editor->visualLayers().isEmpty());

    // Play from there starts again at 0.
    editor->togglePlayback();
    EXPECT_EQ(editor->playhead(), 0);
    editor->togglePlayback();
}

} // namespace
} // namespace tesk
