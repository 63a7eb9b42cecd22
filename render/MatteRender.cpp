/*
 * Runs a layer's picture through its per-pixel stages in a fixed order: beauty, grade and clip
 * effects change colours, then the portrait, chroma key, cut-out and mask stages each make an
 * alpha and multiply it into the working picture. The portrait, cut-out and mask alphas live on to
 * the end, because the shadow and outlines behind the picture are made from them; a null alpha
 * means its stage was left out. With a cache, an unchanged render returns near the top; otherwise
 * the cut-out and mask alphas are reused separately, each under its own key.
 */
#include "render/MatteRender.h"

#include "model/settings/Speed.h"
#include "render/BeautyEffects.h"
#include "render/ClipEffectPixels.h"
#include "render/ColorGrade.h"
#include "render/MatteSettings.h"
#include "render/PixelMath.h"
#include "render/RenderCaches.h"

#include <QColor>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>

namespace tesk {

namespace {

QImage asAlpha8(const QImage& image)
{
    return image.format() == QImage::Format_Alpha8 ? image : image.convertToFormat(QImage::Format_Alpha8);
}

// The chroma key alpha of a premultiplied picture.
QImage chromaKey(const QImage& working, const MatteLook& s)
{
    const int kr = qRed(s.chromaColor);
    const int kg = qGreen(s.chromaColor);
    const int kb = qBlue(s.chromaColor);
    const double threshold = s.chromaStrength / 100 * 200;
    const double shadow = s.chromaShadow / 100;
    const double cleanup = s.chromaCleanup / 100;
    // Strength sets both where the key starts and how wide its ramp is. At strength 50 with shadow
    // and cleanup 0, the threshold is 100, the offset 64 and the divisor 36. The floor of 1 keeps
    // a tiny strength from dividing by almost nothing.
    const double divisor = 0.36 * threshold > 1 ? 0.36 * threshold : 1;
    // Shadow lowers the weight of brightness from 0.48 at 0 to 0.06 at 100, so darker and lighter
    // shades of the key colour are removed too.
    const double lightWeight = 0.48 - 0.42 * shadow;
    const double offset = (0.64 + 0.25 * cleanup) * threshold;
    const int keyLight = (kr + kg + kb) / 3;
    QImage key(working.size(), QImage::Format_Alpha8);
    const int width = working.width();
    for (int y = 0; y < working.height(); ++y) {
        const auto* pixels = reinterpret_cast<const QRgb*>(working.constScanLine(y));
        std::uint8_t* out = key.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const int r = qRed(pixels[x]);
            const int g = qGreen(pixels[x]);
            const int b = qBlue(pixels[x]);
            // Differences against green stay the same when all channels rise by one amount, so d1
            // and d2 measure colour and brightness is left to dl.
            const int d1 = std::abs((b - g) - (kb - kg));
            const int d2 = std::abs((r - g) - (kr - kg));
            const int dl = std::abs((r + g + b) / 3 - keyLight);
            // With offset 64 and divisor 36, a pixel of the key colour gives -64 / 36 and becomes
            // 0, while equal brightness and a mean difference of 82 give 0.5, half opaque.
            const double v = (0.5 * (d1 + d2) + lightWeight * dl - offset) / divisor;
            out[x] = v < 0 ? 0 : v > 1 ? 255 : std::uint8_t(pixel::roundAway(255 * v));
        }
    }
    return key;
}

// The box of the pixels above 32; empty when there is none.
QRectF visibleBounds(const QImage& alpha)
{
    const int width = alpha.width();
    int left = width;
    int right = -1;
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < alpha.height(); ++y) {
        const std::uint8_t* line = alpha.constScanLine(y);
        int first = -1;
        int last = -1;
        for (int x = 0; x < width; ++x) {
            if (line[x] > 32) {
                if (first < 0)
                    first = x;
                last = x;
            }
        }
        if (first < 0)
            continue;
        left = std::min(left, first);
        right = std::max(right, last);
        // The first row with a hit fixes the top; the bottom moves on with every later one.
        if (top < 0)
            top = y;
        bottom = y;
    }
    if (top < 0)
        return QRectF();
    // The edges are inclusive pixel indices, so columns 3 to 7 make a width of 5.
    return QRectF(left, top, right - left + 1, bottom - top + 1);
}

} // namespace

QImage renderMattedImage(const QImage& picture, const LayerLook& look, const QSizeF& layerSize, RenderCaches& caches,
    MatteRenderCache* cache, MatteFrameTime frameTime)
{
    const MatteLook& matte = look.matte;
    // With a speed map a missing time counts as 0, so the frame has a time from here on.
    if (!matte.timeMap.empty())
        frameTime = qint64(matte.timeMap.mediaTime(frameTime.value_or(0)));
    if (picture.isNull() || !matte.active)
        return picture;

    // Where the time does not matter it stays out of the key, so one stored render serves the same
    // picture at any moment.
    const MatteFrameTime resultTime = matte.framesMatter ? frameTime : std::nullopt;
    std::shared_ptr<const MatteSettings> prepared;
    if (cache) {
        const bool sameSettings = cache->settingsKey.matte == matte && cache->settingsKey.grade == look.grade
            && cache->settingsKey.beauty == look.beauty && cache->settingsKey.effects == look.effects
            && cache->settingsFrameTime == resultTime;
        const bool sameSize = QSizeF(cache->renderWidth, cache->renderHeight) == layerSize;
        if (sameSettings && sameSize && cache->sourceKey == picture.cacheKey())
            return cache->result;
        // The mask alpha is drawn with lengths that depend on the displayed size, which its key
        // does not hold, so it must go when the size changes. The cut-out key holds its radii and
        // needs no such reset.
        if (!sameSize)
            cache->maskAlpha = QImage();
        // The old settings stay alive while the new ones are read from them, as the assignment
        // comes last.
        if (!sameSettings || !cache->prepared)
            cache->prepared = std::make_shared<const MatteSettings>(
                readMatteSettings(matte, cache->prepared.get(), caches.strokes));
        prepared = cache->prepared;
        // The keys are stored before the result exists. Nothing below returns early; a return
        // added there would leave new keys beside an old result.
        cache->sourceKey = picture.cacheKey();
        cache->renderWidth = layerSize.width();
        cache->renderHeight = layerSize.height();
        cache->settingsKey = {matte, look.grade, look.beauty, look.effects};
        cache->settingsFrameTime = resultTime;
    } else {
        prepared = std::make_shared<const MatteSettings>(readMatteSettings(matte, nullptr, caches.strokes));
    }
    const MatteSettings& s = *prepared;
    const MatteLengths lengths(picture.size(), layerSize);
    const QSize size = picture.size();
    const qint64 time = frameTime.value_or(0);

    QImage working
        = gradeImage(renderBeauty(picture, look.beauty, time, caches.vision, caches.pixels()), look.grade, caches)
              .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (cache)
        applyClipEffectPixels(working, look.effects, cache->effects, caches.transitions, caches.pixels());
    else
        working = renderClipEffectPixels(std::move(working), look.effects, caches.transitions, caches.pixels());
    // The chroma key reads the lines as 32-bit pixels, so the format has to hold whatever the
    // effect passes left.
    if (working.format() != QImage::Format_ARGB32_Premultiplied)
        working = working.convertToFormat(QImage::Format_ARGB32_Premultiplied);

    QImage portraitAlpha;
    if (matte.portraitEnabled)
        portraitAlpha = visionPortraitAlpha(matte.portraitFolder, time, caches.vision);
    if (!portraitAlpha.isNull()) {
        portraitAlpha = asAlpha8(portraitAlpha);
        if (portraitAlpha.size() != size)
            portraitAlpha = asAlpha8(portraitAlpha.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        lengths.shape(portraitAlpha, matte.portraitExpand, matte.portraitFeather, matte.portraitInverted);
        multiplyAlpha(working, portraitAlpha);
    }

    // Strength 0 has to skip the stage, as the formula would still give alpha 0 to pixels of
    // exactly the key colour.
    if (matte.chromaEnabled && matte.chromaStrength > 0) {
        QImage key = chromaKey(working, matte);
        if (const int r = lengths.radius(matte.chromaFeather * 0.24); r > 0)
            soften(key, r);
        multiplyAlpha(working, key);
    }

    QImage cutoutAlpha;
    if (matte.cutoutUsed) {
        // An untracked cut-out carries no time in its key, so its alpha can serve other frames of
        // the same size.
        const MatteFrameTime cutoutTime = s.cutoutTracked ? frameTime : std::nullopt;
        // Expand and feather are lengths of the displayed size: a stored alpha serves another
        // size only while they come to the same source pixels.
        const MatteRenderCache::CutoutKey cutoutKey{s.cutoutStrokes, s.cutoutTracking, matte.cutoutFeather,
            matte.cutoutExpand, matte.cutoutInverted, lengths.radius(matte.cutoutExpand),
            lengths.radius(matte.cutoutFeather)};
        // While a smart stroke waits for its selection, the alpha is neither taken from the cache
        // nor stored.
        const bool keep = s.cutoutSettled && cache;
        QRectF bounds;
        if (keep && cache->cutoutAlpha.size() == size && cache->cutoutKey == cutoutKey
            && cache->cutoutFrameTime == cutoutTime) {
            cutoutAlpha = cache->cutoutAlpha;
            bounds = cache->cutoutBounds;
        } else {
            const qint64 strokeTime = frameTime.value_or(-1);
            cutoutAlpha = cutoutCoverage(picture, s.cutoutStrokes, s.cutoutTracking, strokeTime, caches.strokes);
            lengths.shape(cutoutAlpha, matte.cutoutExpand, matte.cutoutFeather, matte.cutoutInverted);
            bounds = visibleBounds(cutoutAlpha);
        }
        if (keep) {
            cache->cutoutAlpha = cutoutAlpha;
            cache->cutoutKey = cutoutKey;
            cache->cutoutFrameTime = cutoutTime;
            cache->cutoutBounds = bounds;
        }
        multiplyAlpha(working, cutoutAlpha);

        // The offsets are percentages of the source size: 10 on a picture 1920 wide moves it by
        // 192 pixels.
        const double dx = size.width() * matte.cutoutX / 100;
        const double dy = size.height() * matte.cutoutY / 100;
        if (matte.cutoutScaleX != 1 || matte.cutoutScaleY != 1 || dx != 0 || dy != 0) {
            const QPointF centre = bounds.center();
            QTransform place;
            // The last call acts on a point first: move the centre to the origin, scale, then move
            // back with the offset. With centre 100, scale 2 and dx 10, x = 110 becomes 10, 20 and
            // then 130.
            place.translate(centre.x() + dx, centre.y() + dy);
            place.scale(matte.cutoutScaleX, matte.cutoutScaleY);
            place.translate(-centre.x(), -centre.y());
            // Picture and alpha move together so that the outline fits the placed cut-out. The
            // cache keeps the unplaced alpha, and the mask below is applied after the move, so it
            // does not travel along.
            working = redrawn(working, place);
            cutoutAlpha = redrawn(cutoutAlpha, place);
        }
    }

    QImage maskAlpha;
    if (matte.maskUsed) {
        const MatteRenderCache::MaskKey maskKey{s.maskShapes};
        const bool keep = cache && !s.maskPending;
        if (keep && cache->maskAlpha.size() == size && cache->maskKey == maskKey) {
            maskAlpha = cache->maskAlpha;
        } else {
            maskAlpha = maskShapesAlpha(picture, s.maskShapes, lengths, caches.strokes);
            if (keep) {
                cache->maskKey = maskKey;
                cache->maskAlpha = maskAlpha;
            }
        }
        const bool anyReady = std::any_of(
            s.maskShapes.cbegin(), s.maskShapes.cend(), [](const MaskShape& shape) { return shape.ready; });
        // With no shape ready the mask is dropped instead of multiplied in, and the null alpha
        // also turns off its shadow and outline.
        if (anyReady)
            multiplyAlpha(working, maskAlpha);
        else
            maskAlpha = QImage();
    }

    const bool masked = !maskAlpha.isNull();
    const bool composite = (masked && (matte.maskShadowEnabled || s.maskOutline.enabled))
        || (!cutoutAlpha.isNull() && s.cutoutOutline.enabled) || (!portraitAlpha.isNull() && s.portraitOutline.enabled);
    QImage result = working;
    if (composite) {
        result = QImage(size, QImage::Format_ARGB32_Premultiplied);
        result.fill(Qt::transparent);
        QPainter painter(&result);
        if (masked && matte.maskShadowEnabled) {
            // A copy is softened, since the mask outline below still needs the sharp alpha.
            QImage shadow = maskAlpha;
            if (const int r = lengths.radius(matte.maskShadowBlur); r > 0)
                soften(shadow, r);
            QColor colour(matte.maskShadowColor);
            colour.setAlpha(pixel::roundAway(255 * std::clamp(matte.maskShadowOpacity / 100, 0.0, 1.0)));
            const double angle = matte.maskShadowAngle * std::numbers::pi / 180;
            // With angle 90, distance 10 and scale 0.5 the shadow lands 5 source pixels straight
            // down, as y grows downwards.
            const double reach = matte.maskShadowDistance * lengths.scale;
            painter.drawImage(QPointF(reach * std::cos(angle), reach * std::sin(angle)), tint(shadow, colour));
        }
        if (masked)
            outline(painter, maskAlpha, s.maskOutline, lengths.scale);
        if (!portraitAlpha.isNull())
            outline(painter, portraitAlpha, s.portraitOutline, lengths.scale);
        if (!cutoutAlpha.isNull())
            outline(painter, cutoutAlpha, s.cutoutOutline, lengths.scale);
        // Painted last, so the shadow and outlines show only where the picture is not opaque.
        painter.drawImage(QPointF(0, 0), working);
    }
    if (cache)
        cache->result = result;
    return result;
}

} // namespace tesk
