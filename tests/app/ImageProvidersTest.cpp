/*
 * Calls two image providers directly, without a QML engine, and checks how they turn an id of the
 * form number/frame into a picture. The transition provider answers unreadable ids with sample
 * 0/0, while the effect provider returns a null image for a type out of range.
 */
#include "app/ImageProviders.h"
#include "render/TransitionRenderer.h"

#include <gtest/gtest.h>

namespace tesk {
namespace {

TEST(TransitionProvider, AnswersTheSampleOfKindAndFrame)
{
    TransitionProvider provider;
    QSize size;
    // The requested 10 x 10 is ignored; the sample keeps its 144 x 144.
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
    // 99999999999 does not fit a 32-bit int and is treated like text; even with a readable 3
    // behind it the picture equals sample 0/0.
    for (const char* id : {"", "abc/def", "crossfade", "/", "99999999999/3", "x/y/z"})
        EXPECT_EQ(provider.requestImage(QString::fromLatin1(id), nullptr, {}), first) << id;
}

} // namespace
} // namespace tesk

namespace tesk {
namespace {

TEST(EffectSampleProvider, TypeRangeAndSize)
{
    EffectSampleProvider provider;
    QSize size(-1, -1);
    // 273 is the last valid type, so 274 and -1 are the nearest values outside the range.
    EXPECT_TRUE(provider.requestImage(QStringLiteral("274/10"), &size, {}).isNull());
    EXPECT_TRUE(provider.requestImage(QStringLiteral("-1/10"), nullptr, {}).isNull());
    const QImage last = provider.requestImage(QStringLiteral("273/10"), &size, {});
    EXPECT_EQ(last.size(), QSize(112, 112));
    EXPECT_EQ(size, QSize(112, 112));
    EXPECT_EQ(last.format(), QImage::Format_ARGB32_Premultiplied);
}

TEST(EffectSampleProvider, FramesDifferOverTheEffectsSpan)
{
    EffectSampleProvider provider;
    for (const int type : {6, 11, 18, 30, 108, 122, 150, 195, 255}) {
        const QImage early = provider.requestImage(QStringLiteral("%1/8").arg(type), nullptr, {});
        const QImage middle = provider.requestImage(QStringLiteral("%1/21").arg(type), nullptr, {});
        EXPECT_NE(early, middle) << type;
        // Asking twice for one id must give identical pixels, otherwise the difference above would
        // prove nothing.
        EXPECT_EQ(middle, provider.requestImage(QStringLiteral("%1/21").arg(type), nullptr, {})) << type;
    }
}

} // namespace
} // namespace tesk
