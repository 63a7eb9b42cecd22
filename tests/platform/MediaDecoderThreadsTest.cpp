#include "platform/MediaDecoderThreads.h"

#include <QThread>
#include <algorithm>
#include <gtest/gtest.h>

using namespace tesk::platform;

namespace {

#ifndef Q_OS_WIN
// The count reaches the libav that sizes the decoders' threads, not only a setting of ours.
TEST(MediaDecoderThreads, LibavCountsAtMostTheDecoderCores)
{
    limitMediaDecoderThreads();
    EXPECT_EQ(mediaDecoderCores(), std::max(1, std::min(kMediaDecoderCores, QThread::idealThreadCount())));
}
#endif

} // namespace
