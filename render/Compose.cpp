#include "render/Compose.h"

#include "render/AdjustmentImage.h"
#include "render/PixelMath.h"
#include "render/RenderCaches.h"
#include "render/TransitionFields.h"
#include "render/TransitionKernels.h"
#include "render/TransitionRenderer.h"
#include "render/VisualBlend.h"
#include "render/VisualEffects.h"

#include <QPainter>
#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tesk {

void composeAdjustment(QImage& canvas, bool overPictures, const LayerLook& look, QSize canvasSize, RenderCaches& caches)
{
    if (!overPictures)
        return;
    double alpha = 1.0;
    if (!look.placement.transition && look.placement.blendEnabled) {
        alpha = std::min(look.placement.opacity / 100.0, 1.0);
        if (alpha <= 0.0)
            return;
    }
    const QImage adjusted = adjustmentImage(canvas, look, canvasSize, caches);
    QPainter onto(&canvas);
    onto.setOpacity(alpha);
    onto.drawImage(0, 0, adjusted);
}

void composeLayerPicture(QImage& canvas, const QImage& picture, const VisualLook& look, QThreadPool& pool)
{
    const double alpha = std::clamp(look.alpha(), 0.0, 1.0);
    if (alpha <= 0.0)
        return;
    const QString mode = look.shownBlendMode();
    if (!visualBlendExpression(mode).isEmpty()) {
        compositeVisualLayer(canvas, picture, mode, alpha, pool);
        return;
    }
    QPainter onto(&canvas);
    onto.setOpacity(alpha);
    onto.drawImage(0, 0, picture);
}

namespace {

// Layers drawn over the canvas row by row, gathered while they follow one another and then drawn
// in one pass of bands on the pool: the threads wake once for all of them, and a band takes its
// rows a few at a time through every layer, so that they stay in the nearest cache from the
// canvas's clearing to the last layer. Each layer leaves what QPainter drawing it leaves.
class RowPass {
public:
    // The canvas is to be cleared to `pixel` (premultiplied) before anything is drawn on it: the
    // clearing is made row by row with the layers gathered next, in their bands.
    void clearFirst(quint32 pixel) { m_clear = pixel; }
    // A picture of the canvas's size drawn over it in source-over.
    void addPicture(const QImage& picture) { m_layers.push_back({picture, nullptr}); }
    // A reveal switched straight into the canvas.
    void addReveal(std::unique_ptr<transition::RevealOverRows> reveal)
    {
        m_layers.push_back({QImage(), std::move(reveal)});
    }

    // Clears the canvas if asked and draws the layers gathered so far, bottom first, and forgets
    // them.
    void draw(QImage& canvas, QThreadPool& pool)
    {
        if (m_layers.empty() && !m_clear)
            return;
        // Detach once on this thread so that the bands write into one buffer.
        uchar* bits = canvas.bits();
        const qsizetype stride = canvas.bytesPerLine();
        const int width = canvas.width();
        const std::optional<quint32> clear = std::exchange(m_clear, std::nullopt);
        bandsOn(pool, 0, canvas.height(), width * int(m_layers.size() + 1), [&](int first, int end) {
            for (int from = first; from < end; from += kBlockRows) {
                const int to = std::min(from + kBlockRows, end);
                if (clear) {
                    for (int y = from; y < to; ++y) {
                        quint32* row = reinterpret_cast<quint32*>(bits + stride * y);
                        std::fill(row, row + width, *clear);
                    }
                }
                for (const Layer& layer : m_layers) {
                    if (layer.reveal) {
                        layer.reveal->draw(bits, stride, from, to);
                        continue;
                    }
                    const uchar* picture = layer.picture.constBits();
                    const qsizetype pictureStride = layer.picture.bytesPerLine();
                    for (int y = from; y < to; ++y)
                        pixel::sourceOverRow(reinterpret_cast<quint32*>(bits + stride * y),
                            reinterpret_cast<const quint32*>(picture + pictureStride * y), width);
                }
            }
        });
        m_layers.clear();
    }

private:
    struct Layer {
        QImage picture;
        std::unique_ptr<transition::RevealOverRows> reveal;
    };
    // Rows a band takes through every layer at a time: four rows of a 1920 canvas fill the
    // nearest cache.
    static constexpr int kBlockRows = 4;

    std::vector<Layer> m_layers;
    std::optional<quint32> m_clear;
};

// Draws a layer whose last effect pass is a reveal straight onto the canvas when it lands there
// pixel for pixel: the picture the other passes give is switched into the canvas row by row, so
// no layer is made and the frame is touched once; a reveal switched row by row joins `rows`,
// anything else is drawn at once after them. True when drawn or gathered.
bool revealedOnto(QImage& canvas, const PreparedLayer& layer, QSize placedOn, RenderCaches& caches, RowPass& rows,
    QThreadPool& framePool)
{
    const LayerLook& look = *layer.look;
    const std::optional<CanvasReveal> reveal = layer.mattesApplied ? layer.reveal : trailingReveal(look);
    if (!reveal || canvas.format() != QImage::Format_ARGB32_Premultiplied
        || !landsOnCanvas(look.placement, layer.picture.size(), layer.sourceSize, placedOn, canvas.size()))
        return false;
    QImage picture = layer.mattesApplied
        ? layer.picture
        : renderMattedImage(layer.picture, withoutLastPass(look), QSizeF(placedOn), caches,
            layer.paintCache ? &layer.paintCache->matte : nullptr, layer.frameTime);
    if (picture.format() != QImage::Format_ARGB32_Premultiplied)
        picture.convertTo(QImage::Format_ARGB32_Premultiplied);
    if (revealsStraightOver(canvas, picture, reveal->index, reveal->phase)) {
        rows.addReveal(std::make_unique<transition::RevealOverRows>(
            picture, reveal->index, reveal->phase, caches.transitions, caches.pixels()));
        return true;
    }
    rows.draw(canvas, framePool);
    EffectScratch own;
    drawTransitionOver(canvas, picture, reveal->index, reveal->phase, layer.paintCache ? layer.paintCache->reveal : own,
        caches.transitions, caches.pixels());
    return true;
}

// True when a layer lands on the canvas pixel for pixel and has no matte work left, so that it
// is drawn in source-over row by row: QPainter would draw the frame's largest picture on the
// calling thread alone.
bool drawsRowByRow(const QImage& canvas, const QImage& picture, const PreparedLayer& layer, QSize placedOn)
{
    const VisualLook& look = layer.look->placement;
    return (!look.matte || layer.mattesApplied) && canvas.format() == QImage::Format_ARGB32_Premultiplied
        && picture.format() == QImage::Format_ARGB32_Premultiplied
        && landsOnCanvas(look, picture.size(), layer.sourceSize, placedOn, canvas.size());
}

} // namespace

namespace {

void composeOnto(QImage& canvas, const std::optional<QColor>& background, const QList<PreparedLayer>& layers,
    RenderCaches& caches, QImage* scratch)
{
    QImage own;
    QImage& separate = scratch ? *scratch : own;
    bool overPictures = false;
    // Whatever reads or paints the canvas otherwise draws the gathered rows first.
    RowPass rows;
    if (background && canvas.format() == QImage::Format_ARGB32_Premultiplied)
        rows.clearFirst(qPremultiply(background->rgba()));
    else if (background)
        canvas.fill(*background);
    for (const PreparedLayer& layer : layers) {
        RenderCaches& layerCaches = layer.caches ? *layer.caches : caches;
        const VisualLook& look = layer.look->placement;
        if (look.adjustment) {
            rows.draw(canvas, caches.pixels());
            composeAdjustment(canvas, overPictures, *layer.look, layer.canvasSize, layerCaches);
            continue;
        }
        if (layer.picture.isNull() || look.alpha() <= 0.0)
            continue;
        overPictures = true;
        if (layer.painted) {
            rows.draw(canvas, caches.pixels());
            composeLayerPicture(canvas, layer.picture, look, layerCaches.pixels());
            continue;
        }
        const QSize placedOn = layer.canvasSize.isValid() ? layer.canvasSize : canvas.size();
        if (revealedOnto(canvas, layer, placedOn, layerCaches, rows, caches.pixels()))
            continue;
        // A reveal left to the compositor that it cannot switch into the canvas makes its layer.
        EffectScratch ownReveal;
        const QImage picture = layer.mattesApplied && layer.reveal
            ? transitionLayer(layer.picture, layer.reveal->index, layer.reveal->phase, false,
                layer.paintCache ? layer.paintCache->reveal : ownReveal, layerCaches.transitions, layerCaches.pixels())
            : layer.picture;
        const bool apart = look.alpha() < 1.0 || !visualBlendExpression(look.shownBlendMode()).isEmpty();
        if (!apart && drawsRowByRow(canvas, picture, layer, placedOn)) {
            rows.addPicture(picture);
            continue;
        }
        rows.draw(canvas, caches.pixels());
        if (apart) {
            if (separate.size() != canvas.size() || separate.format() != QImage::Format_ARGB32_Premultiplied)
                separate = QImage(canvas.size(), QImage::Format_ARGB32_Premultiplied);
            separate.fill(Qt::transparent);
        }
        {
            QPainter painter(apart ? &separate : &canvas);
            painter.scale(double(canvas.width()) / std::max(1, placedOn.width()),
                double(canvas.height()) / std::max(1, placedOn.height()));
            paintVisualLayer(&painter, picture, *layer.look, placedOn, layer.sourceSize, layer.paintCache, layerCaches,
                layer.mattesApplied, layer.frameTime);
        }
        if (apart)
            composeLayerPicture(canvas, separate, look, layerCaches.pixels());
    }
    rows.draw(canvas, caches.pixels());
}

} // namespace

void composeFrame(QImage& canvas, const QList<PreparedLayer>& layers, RenderCaches& caches, QImage* scratch)
{
    composeOnto(canvas, std::nullopt, layers, caches, scratch);
}

void composeFrame(
    QImage& canvas, const QColor& background, const QList<PreparedLayer>& layers, RenderCaches& caches, QImage* scratch)
{
    composeOnto(canvas, background, layers, caches, scratch);
}

} // namespace tesk
