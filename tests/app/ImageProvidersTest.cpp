#include "app/ImageProviders.h"
#include "render/TransitionRenderer.h"

#include <gtest/gtest.h>

namespace tesk {
namespace {

TEST(TransitionProvider, AnswersTheSampleOfKindAndFrame)
{
    TransitionProvider provider;
    QSize size;
    const QImage sample = provider.requestImage(QStringLiteral("29/19"), &size, QSize(10, 10));
    EXPECT_EQ(size, QSize(144, 144));
    EXPECT_EQ(sample, transitionSample(29, 19));
    EXPECT_NE(sample, transitionSample(29, 0));
    EXPECT_EQ(provider.requestImage(QStringLiteral("7/14/extra"), nullptr, {}), transitionSample(7, 14));
}

TEST(TransitionProvider, UnreadableNumbersReadAsZero)
{
    TransitionProvider provider;
    const QImage first = transitionSample(0, 0);
    for (const char* id : {"", "abc/def", "crossfade", "/", "99999999999/3", "x/y/z"})
        EXPECT_EQ(provider.requestImage(QString::fromLatin1(id), nullptr, {}), first) << id;
}

} // namespace
} // namespace tesk
