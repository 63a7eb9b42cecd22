/*
 * Serves pictures to QML by id: transition samples from the renderer, and flat cards in one colour
 * for effects and captions. Each provider decodes its id, makes the image and returns it through
 * one helper that also reports the size. The providers hold no state of their own between
 * requests.
 */
#include "app/ImageProviders.h"

#include "render/TransitionRenderer.h"

#include <QByteArray>
#include <QColor>
#include <QJsonDocument>
#include <QJsonObject>

namespace tesk {

namespace {

QImage flatPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(QStringLiteral("#172130")));
    return image;
}

QImage answer(const QImage& image, QSize* size)
{
    // The size pointer may be null. A null image reports 0 by 0.
    if (size)
        *size = image.size();
    return image;
}

} // namespace

TransitionProvider::TransitionProvider()
    : QQuickImageProvider(QQuickImageProvider::Image)
{
}

TransitionProvider::~TransitionProvider() = default;

QImage TransitionProvider::requestImage(const QString& id, QSize* size, const QSize&)
{
    // Parts that are not numbers read as 0.
    const int kind = id.section(QLatin1Char('/'), 0, 0).toInt(nullptr, 10);
    // The id "3/12" means kind 3, frame 12; a bare "3" gives frame 0.
    const int frame = id.section(QLatin1Char('/'), 1, 1).toInt(nullptr, 10);
    return answer(transitionSample(kind, frame), size);
}

// Forces loading off the GUI thread, so requestImage of this class must not touch GUI objects.
EffectSampleProvider::EffectSampleProvider()
    : QQuickImageProvider(QQuickImageProvider::Image, QQmlImageProviderBase::ForceAsynchronousImageLoading)
{
}

EffectSampleProvider::~EffectSampleProvider() = default;

QImage EffectSampleProvider::requestImage(const QString& id, QSize* size, const QSize&)
{
    const int type = id.section(QLatin1Char('/'), 0, 0).toInt(nullptr, 10);
    // Numbers outside 0 to 273 get a null image. Text that is no number reads as 0 and so still
    // gets a card.
    if (type < 0 || type > 273)
        return answer(QImage(), size);
    return answer(flatPicture(112, 112), size);
}

CaptionImageProvider::CaptionImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image, QQmlImageProviderBase::ForceAsynchronousImageLoading)
{
}

CaptionImageProvider::~CaptionImageProvider() = default;

QImage CaptionImageProvider::requestImage(const QString& id, QSize* size, const QSize&)
{
    // The id is JSON in the URL-safe Base64 alphabet, which has no "/" or "+" to clash with the
    // URL around it. Broken input ends as an empty object, so the defaults below apply.
    const QByteArray json = QByteArray::fromBase64(id.toLatin1(), QByteArray::Base64UrlEncoding);
    const QJsonObject document = QJsonDocument::fromJson(json).object();
    const int width = document.value(QStringLiteral("w")).toInt(1920);
    const int height = document.value(QStringLiteral("h")).toInt(1080);
    // Until captions are rendered, a card of the caption's line height on the canvas.
    const int lineHeight = qBound(1, int(document.value(QStringLiteral("font")).toDouble(56) * 1.5), 4096);
    // With the defaults a card is 960 wide (1920 / 2) and 84 high (56 * 1.5). The bounds keep
    // zero, negative or huge values from making an invalid or enormous image.
    const int cardWidth = qBound(1, width / 2, 4096);
    Q_UNUSED(height);
    // A swatch has a fixed width and takes just its height from the caption.
    if (document.value(QStringLiteral("swatch")).toBool())
        return answer(flatPicture(210, lineHeight), size);
    return answer(flatPicture(cardWidth, lineHeight), size);
}

} // namespace tesk
