/*
 * Turns the id part of image URLs into pictures for QML. Transition samples come straight from the
 * renderer, effect samples run one clip effect over a fixed background, and captions are drawn
 * from a clip packed into the id. Each request reports the size of the picture it really returns
 * and ignores the size QML asked for.
 */
#include "program/ImageProviders.h"

#include "editor/Text/TextImageUrl.h"

#include "model/settings/ClipEffects.h"
#include "model/settings/Schema.h"
#include "render/ClipEffectPixels.h"
#include "render/TextRenderer.h"
#include "render/TransitionRenderer.h"

#include <QByteArray>
#include <QColor>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>

namespace tesk {

namespace {

QImage samplePicture()
{
    QImage image(112, 112, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(QStringLiteral("#172130")));
    return image;
}

QImage answer(const QImage& image, QSize* size)
{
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
    const int frame = id.section(QLatin1Char('/'), 1, 1).toInt(nullptr, 10);
    return answer(transitionSample(kind, frame), size);
}

// Forced asynchronous loading keeps this rendering off the GUI thread even when the QML Image does
// not ask for it.
EffectSampleProvider::EffectSampleProvider()
    : QQuickImageProvider(QQuickImageProvider::Image, QQmlImageProviderBase::ForceAsynchronousImageLoading)
{
}

EffectSampleProvider::~EffectSampleProvider() = default;

QImage EffectSampleProvider::requestImage(const QString& id, QSize* size, const QSize&)
{
    const int type = id.section(QLatin1Char('/'), 0, 0).toInt(nullptr, 10);
    if (type < 0 || type > 273)
        return answer(QImage(), size);
    // Built once, on the first valid request, and shared by later ones. The scaled picture covers
    // 112 x 112 and the overhang is cropped evenly on both sides.
    static const QImage background = [] {
        const QImage scaled
            = transitionSample(0, 0).scaled(112, 112, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        return scaled.copy((scaled.width() - 112) / 2, (scaled.height() - 112) / 2, 112, 112)
            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }();

    ClipTransform transform;
    transform.visual.insert(QStringLiteral("clipEffects"),
        QJsonArray{
            QJsonObject{{QStringLiteral("type"), type}, {QStringLiteral("start"), 0}, {QStringLiteral("end"), 42}}});
    const int frame = id.section(QLatin1Char('/'), 1, 1).toInt(nullptr, 10);
    // Must run before the drawing below, which reads position, rotation, scale and opacity from
    // the transform as this call leaves it.
    evaluateClipEffects(transform, frame, 112, 112);

    // These effects measure in pixels and read better on a larger picture.
    const bool detour = type == 18 || type == 19 || type == 40 || type == 41 || type == 261 || type == 273;
    QImage picture = background.copy();
    // 336 is three times 112, so a 6-pixel measure ends up 2 pixels wide in the sample.
    if (detour)
        picture = picture.scaled(336, 336, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    TransitionFieldCache fields;
    picture = renderClipEffectPixels(picture, effectsLook(transform.visual), fields, m_pixels);
    if (detour)
        picture = picture.scaled(112, 112, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

    QImage sample = samplePicture();
    QPainter painter(&sample);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The origin moves to the centre and the picture is drawn from -56, so that it turns and
    // scales about its middle.
    painter.translate(56 + transform.x, 56 + transform.y);
    painter.rotate(transform.rotation);
    painter.scale(transform.scaleX, transform.scaleY);
    // Opacity is kept in percent: 50 becomes 0.5, and a missing value takes the default.
    painter.setOpacity(transform.visual.value(QStringLiteral("opacity")).toDouble(settings::kOpacityDefault) / 100.0);
    painter.drawImage(QPointF(-56, -56), picture);
    painter.end();
    return answer(sample, size);
}

CaptionImageProvider::CaptionImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image, QQmlImageProviderBase::ForceAsynchronousImageLoading)
{
}

CaptionImageProvider::~CaptionImageProvider() = default;

QImage CaptionImageProvider::requestImage(const QString& id, QSize* size, const QSize&)
{
    const CaptionAddress address = readCaptionAddress(id);
    QImage picture;
    {
        // Held only while the shared cache is in use; the cropping below works on a local picture.
        const QMutexLocker lock(&m_textMutex);
        picture = renderText(address.clip, address.width, address.height, &m_textCache);
    }
    // The strip is cut from the middle: a 400-pixel picture is cut from x = 95. A 150-pixel one
    // starts at -30, and QImage::copy fills the parts outside with zero pixels.
    if (address.swatch && !picture.isNull())
        picture = picture.copy((picture.width() - 210) / 2, 0, 210, picture.height());
    return answer(picture, size);
}

} // namespace tesk
