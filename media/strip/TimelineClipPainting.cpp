/*
 * Draws one clip's strip into the caller's painter from tiles prepared earlier: background bands
 * and centre line first, then for each tile its picture, its waveforms and a separator. Tiles
 * carry positions at the zoom they were refreshed at, and the drawing stretches them to the
 * current zoom and scroll offset. Gain and fades are applied here through the height at which
 * waveform pieces are drawn, so the waveform images stay untouched.
 */
#include "media/strip/TimelineClipPainting.h"

#include <QColor>
#include <algorithm>
#include <cmath>
#include <optional>

namespace tesk {

namespace {

const QColor videoBackground(0x17, 0x23, 0x1f);
const QColor waveBand(0x17, 0x33, 0x2a);
const QColor videoCentreLine(0x52, 0x77, 0x68);
const QColor audioCentreLine(0x79, 0x61, 0x8b);
const QColor separator(0x34, 0x47, 0x3f);

// The fade factor at a clip time (ms), 1 outside both fades.
qreal fadeFactor(const TimelineStripLook& look, qreal t)
{
    std::optional<qreal> factor;
    if (look.fadeIn > 0)
        factor = t / qreal(look.fadeIn);
    if (look.fadeOut > 0) {
        const qreal out = (qreal(look.clipLength) - t) / qreal(look.fadeOut);
        // Where the fades overlap the lower one wins: in a clip of 1000 ms with a fade-in of 800
        // and a fade-out of 400, the time 700 gives min(0.875, 0.75) = 0.75.
        factor = factor ? std::min(*factor, out) : out;
    }
    return factor ? std::clamp(*factor, 0.0, 1.0) : 1.0;
}

// The share of the band a gain fills, by decibels as the gain line shows it: nothing at −60 dB
// or less, the whole band at 0 dB, a little over it above. A clip at half volume keeps most of
// its shape instead of half of it.
qreal gainShare(qreal gain)
{
    // Also catches NaN, which fails the comparison. A gain of 0.5 is about −6 dB and fills 0.9 of
    // the band; the cap of 1.2 is reached at +12 dB.
    if (!(gain > 0))
        return 0;
    return std::clamp(1.0 + 20.0 * std::log10(gain) / 60.0, 0.0, 1.2);
}

void paintWave(QPainter& painter, const TimelineStripLook& look, const TimelineWaveSlice& slice,
    const TimelineSampleMemory::WaveImage& wave, qreal scale, qreal frameH, qreal waveH)
{
    const qint64 o = std::max(slice.visibleStart, wave.start);
    const qint64 m = std::min(slice.visibleEnd, wave.start + wave.length);
    if (o >= m || wave.image.isNull())
        return;
    const qreal W = look.size.width();
    painter.save();
    // The gain share can exceed the band, so the drawing is held to it; restore brings back the
    // caller's clip.
    painter.setClipRect(QRectF(0, frameH, W, waveH), Qt::ReplaceClip);
    painter.setOpacity(look.waveformOpacity);
    const qreal amp = gainShare(look.gain) * waveH;
    const qreal span = qreal(std::max<qint64>(1, slice.visibleEnd - slice.visibleStart));
    // Shares of the slice that this image covers: a slice from 1000 to 3000 and an image starting
    // at 2000 give 0.5 and 1.
    const qreal fs = qreal(o - slice.visibleStart) / span;
    const qreal fe = qreal(m - slice.visibleStart) / span;
    const qreal L = (fe - fs) * slice.width * scale;
    qreal M = 0;
    if (slice.mirrored) {
        M = (slice.x + slice.width * (1 - fe)) * scale - look.offsetPixels;
        // Flips around the segment: local 0 lands on its right edge and local L on its left.
        painter.translate(M + L, 0);
        painter.scale(-1, 1);
    } else {
        M = (slice.x + slice.width * fs) * scale - look.offsetPixels;
    }
    const qreal iw = wave.image.width();
    const qreal ih = wave.image.height();
    const qreal sx = qreal(o - wave.start) / qreal(wave.length) * iw;
    const qreal sw = qreal(m - o) / qreal(wave.length) * iw;
    const qreal perPixel = 1000.0 / std::max(0.001, look.pixelsPerSecond);
    const auto clipTime = [&](qreal X) { return (X + look.offsetPixels) * perPixel; };
    const bool fades = look.fadeIn > 0 || look.fadeOut > 0;
    // The factor only rises through the fade-in and falls through the fade-out, so full height at
    // both ends means full height between them.
    if (!fades || (fadeFactor(look, clipTime(M)) >= 1 && fadeFactor(look, clipTime(M + L)) >= 1)) {
        const qreal h = amp * slice.gain;
        painter.drawImage(
            QRectF(slice.mirrored ? 0 : M, (waveH - h) / 2 + frameH, L, h), wave.image, QRectF(sx, 0, sw, ih));
    } else {
        // Only segments reaching into a fade are drawn in pieces of about 4 pixels.
        const qreal vl = std::max(0.0, -M);
        // Offsets from M of the part inside the strip; what is scrolled out costs no pieces.
        const qreal vr = std::min(W - M, L);
        if (vr > vl) {
            const int n = std::max(1, int(std::ceil((vr - vl) * 0.25)));
            for (int k = 0; k < n; ++k) {
                qreal fa = (k * (vr - vl) / n + vl) / L;
                qreal fb = ((k + 1) * (vr - vl) / n + vl) / L;
                const qreal h = amp * slice.gain * fadeFactor(look, clipTime((fa + fb) * L / 2 + M));
                // The fade was looked up by screen position. Only now are the shares turned round
                // for the flipped painter: 0.2 to 0.3 becomes 0.7 to 0.8, for target and source
                // alike.
                if (slice.mirrored) {
                    const qreal a = 1 - fb;
                    fb = 1 - fa;
                    fa = a;
                }
                painter.drawImage(
                    QRectF(slice.mirrored ? fa * L : fa * L + M, (waveH - h) / 2 + frameH, (fb - fa) * L, h),
                    wave.image, QRectF(sx + sw * fa, 0, sw * (fb - fa), ih));
            }
        }
    }
    painter.restore();
}

} // namespace

void paintTimelineStrip(QPainter& painter, const TimelineStripLook& look, const QList<TimelineClipTile>& tiles)
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    const qreal W = look.size.width();
    const qreal H = look.size.height();
    const bool audioLayout = look.audioOnly || (look.hasComposition && !look.compositionHasVideo);
    qreal waveH = H;
    qreal frameH = 0;
    if (!audioLayout) {
        const bool noBand = look.animation || (look.hasComposition && !look.compositionHasAudio);
        waveH = noBand ? 0 : look.waveformRatio * H;
        frameH = std::max(0.0, H - waveH);
        painter.fillRect(QRectF(0, 0, W, H), videoBackground);
        painter.fillRect(QRectF(0, frameH, W, waveH), waveBand);
    }
    painter.setPen(QPen(audioLayout ? audioCentreLine : videoCentreLine, 1));
    painter.drawLine(QPointF(0, frameH + waveH / 2), QPointF(W, frameH + waveH / 2));
    if (!look.hasMedia)
        return;

    // Refreshed at 100 pixels per second and shown at 150, the scale is 1.5: a tile at 200 with an
    // offset of 50 is drawn at 250.
    const qreal scale = look.pixelsPerSecond / std::max(0.001, look.refreshedPixelsPerSecond);
    for (const TimelineClipTile& tile : tiles) {
        const qreal tx = tile.x * scale - look.offsetPixels;
        if (!tile.image.isNull() && frameH > 0) {
            const qreal cellW = TimelineStripScale::tilePixels * scale;
            const qreal iw = tile.image.width();
            const qreal ih = tile.image.height();
            // Fills the cell by cropping around the centre of the picture: a 120x60 cell takes
            // 400x200 out of a 400x300 picture, starting 50 down.
            const qreal r = cellW / frameH;
            const qreal sw = std::min(iw, ih * r);
            const qreal sh = std::min(ih, iw / r);
            painter.drawImage(QRectF(tx, 0, cellW, frameH), tile.image, QRectF((iw - sw) / 2, (ih - sh) / 2, sw, sh));
        }
        for (const TimelineWaveSlice& slice : tile.waves)
            for (const TimelineSampleMemory::WaveImage& wave : slice.images)
                paintWave(painter, look, slice, wave, scale, frameH, waveH);
        if (!audioLayout && frameH > 0) {
            painter.setPen(QPen(separator, 1));
            painter.drawLine(QPointF(tx, 0), QPointF(tx, frameH));
        }
    }
}

} // namespace tesk
