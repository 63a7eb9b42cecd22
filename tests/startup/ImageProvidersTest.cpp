/*
 * Asks the image providers for pictures by id, the way QML does, and compares the results with the
 * renderers called directly. Transition and effect ids are two numbers, a kind or type and a
 * frame; caption ids are a JSON document in URL-safe Base64. Unreadable transition and caption ids
 * must still give a default picture, while an effect type out of range gives a null image. The
 * comparisons are pixel for pixel, so both paths must draw with the same settings.
 */
#include "program/ImageProviders.h"
#include "editor/Text/TextImageUrl.h"
#include "render/TextRenderer.h"
#include "render/TransitionRenderer.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace tesk {
namespace {

TEST(TransitionProvider, AnswersTheSampleOfKindAndFrame)
{
    TransitionProvider provider;
    QSize size;
    // The requested size of 10 x 10 is ignored: the sample keeps its 144 x 144.
    const QImage sample = provider.requestImage(QStringLiteral("29/19"), &size, QSize(10, 10));
    EXPECT_EQ(size, QSize(144, 144));
    EXPECT_EQ(sample, transitionSample(29, 19));
    EXPECT_NE(sample, transitionSample(29, 0));
    // Parts after the second are ignored, and the size pointer may be null.
    EXPECT_EQ(provider.requestImage(QStringLiteral("7/14/extra"), nullptr, {}), transitionSample(7, 14));
}

TEST(TransitionProvider, UnreadableNumbersReadAsZero)
{
    TransitionProvider provider;
    const QImage first = transitionSample(0, 0);
    // 99999999999 does not fit in an int and so counts as unreadable; the result equals the sample
    // for 0/0 even though a readable 3 follows.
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
    // Types run from 0 to 273, so 274 and -1 are the nearest values outside.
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
        // Asking twice must give the same pixels, otherwise the difference above could come from
        // chance rather than from the frame.
        EXPECT_EQ(middle, provider.requestImage(QStringLiteral("%1/21").arg(type), nullptr, {})) << type;
    }
}

} // namespace
} // namespace tesk

namespace tesk {
namespace {

// The URL-safe alphabet has no slash or plus, so the id stays a single path segment.
QString captionId(const QJsonObject& document, bool padded)
{
    QByteArray::Base64Options options = QByteArray::Base64UrlEncoding;
    if (!padded)
        options |= QByteArray::OmitTrailingEquals;
    return QString::fromLatin1(QJsonDocument(document).toJson(QJsonDocument::Compact).toBase64(options));
}

TEST(CaptionImageProvider, DecodesWithAndWithoutPadding)
{
    CaptionImageProvider provider;
    // Lengths that need padding: the id differs with and without "=".
    const QJsonObject document{{"text", QStringLiteral("Caption 字幕")}, {"font", 64}, {"w", 1280}, {"h", 720}};
    const QString padded = captionId(document, true);
    const QString bare = captionId(document, false);
    // If the JSON's length were a multiple of three there would be no padding, both ids would be
    // equal and the test would show nothing.
    ASSERT_NE(padded, bare);
    QSize size;
    const QImage first = provider.requestImage(padded, &size, {});
    // 1152 is nine tenths of the frame width of 1280.
    EXPECT_EQ(first.width(), 1152);
    EXPECT_EQ(size, first.size());
    EXPECT_EQ(provider.requestImage(bare, nullptr, {}), first);
    TextClip clip;
    clip.text = QStringLiteral("Caption 字幕");
    clip.fontSize = 64;
    // The provider's document carries no duration or enabled flag, so the clip to compare with has
    // to set them here.
    clip.enabled = true;
    clip.durationMs = 3000;
    EXPECT_EQ(first, renderText(clip, 1280, 720));
}

// The editor's caption URLs carry everything the provider draws from.
TEST(CaptionImageProvider, DrawsTheEditorsCaptionUrls)
{
    CaptionImageProvider provider;
    TextClip clip;
    clip.text = QStringLiteral("高亮 字幕");
    clip.fontSize = 60;
    clip.enabled = true;
    clip.durationMs = 3000;
    clip.highlights = {QStringLiteral("高亮")};
    clip.transform.visual = {{QStringLiteral("textColor"), 65280}, {QStringLiteral("textStrokeSize"), 6}};
    const QString url = TextImageInputs::of(clip, 1280, 720).url();
    const QString prefix = QStringLiteral("image://captions/");
    ASSERT_TRUE(url.startsWith(prefix));
    // A provider receives only the part after its own name, so the prefix is cut off first.
    const QImage drawn = provider.requestImage(url.mid(prefix.size()), nullptr, {});
    EXPECT_EQ(drawn, renderText(clip, 1280, 720));
    TextClip plain = clip;
    plain.transform.visual = {};
    // Rules out a style that changes no pixel, for then the equality above would hold even if the
    // style had been lost on the way.
    EXPECT_NE(drawn, renderText(plain, 1280, 720)) << "the style reached the provider";
}

TEST(CaptionImageProvider, BrokenIdsGiveTheDefaultCaption)
{
    CaptionImageProvider provider;
    const QImage defaults = provider.requestImage(captionId(QJsonObject{}, false), nullptr, {});
    // 1728 is nine tenths of 1920, the same share as 1152 of 1280 above.
    EXPECT_EQ(defaults.width(), 1728);
    for (const char* id : {"", "!!!", "W10", "bm90IGpzb24"})
        EXPECT_EQ(provider.requestImage(QString::fromLatin1(id), nullptr, {}), defaults) << id;
}

TEST(CaptionImageProvider, SwatchCutsTheMiddle)
{
    CaptionImageProvider provider;
    const QJsonObject document{{"text", QStringLiteral("A long caption for a swatch")}, {"font", 80}};
    const QImage whole = provider.requestImage(captionId(document, false), nullptr, {});
    QJsonObject swatchDocument = document;
    swatchDocument.insert(QStringLiteral("swatch"), true);
    const QImage swatch = provider.requestImage(captionId(swatchDocument, false), nullptr, {});
    EXPECT_EQ(swatch.size(), QSize(210, whole.height()));
    // The swatch is the middle 210 columns at full height, cut from the finished caption rather
    // than drawn anew at a smaller size.
    EXPECT_EQ(swatch, whole.copy((whole.width() - 210) / 2, 0, 210, whole.height()));
}

TEST(CaptionImageProvider, GraphicCaptionsTakeTheGraphicRasteriser)
{
    CaptionImageProvider provider;
    const QJsonObject document{{"graphic", QJsonObject{{"kind", "circle"}}},
        {"style", QJsonObject{{"textShapeWidth", 100}, {"textShapeHeight", 60}}}};
    const QImage graphic = provider.requestImage(captionId(document, false), nullptr, {});
    // The 100 x 60 shape gets 2 pixels on each side, giving 104 x 64; (52, 32) is its centre and
    // must be fully opaque.
    EXPECT_EQ(graphic.size(), QSize(104, 64));
    EXPECT_EQ(qAlpha(graphic.pixel(52, 32)), 255);
}

} // namespace
} // namespace tesk
