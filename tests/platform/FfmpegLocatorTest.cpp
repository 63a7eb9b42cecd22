/*
 * Sets TESK_FFMPEG to see that its value is returned as it stands, then removes it to see a found
 * ffmpeg or the bare name.
 */
#include "platform/FfmpegLocator.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using tesk::platform::ffmpegExecutable;

TEST(FfmpegLocator, PrefersTheEnvironmentThenTheSearchPath)
{
    qputenv("TESK_FFMPEG", "/opt/custom/ffmpeg");
    EXPECT_EQ(ffmpegExecutable(), "/opt/custom/ffmpeg");
    qunsetenv("TESK_FFMPEG");
    const QString found = ffmpegExecutable();
    EXPECT_TRUE(found == "ffmpeg" || QFileInfo(found).fileName() == "ffmpeg") << found.toStdString();
}
