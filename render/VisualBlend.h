#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <QThreadPool>

namespace tesk {

// The blend modes besides "normal", in table order; names compare exactly (case-sensitive).
QStringList visualBlendModes();

// The per-channel blend of mode `mode` (a row of visualBlendModes) for base `a` and layer `b`
// in 0..1; the table and the expressions both follow it.
double visualBlendChannel(int mode, double a, double b);

// The ffmpeg `blend` all_expr of the mode (A the base, B the layer, 0..255); empty for
// "normal" and any name without a mode.
QString visualBlendExpression(const QString& mode);

// Blends `layer` (premultiplied ARGB32, at least the canvas's size) into `canvas` (32-bit,
// colour in the low 24 bits, treated as opaque) in place at `opacity` (0..1). Unknown modes,
// "normal" and opacity at or below 0 leave the canvas unchanged. Re-entrant; large canvases
// spread their rows over `pool`.
void compositeVisualLayer(QImage& canvas, const QImage& layer, const QString& mode, double opacity, QThreadPool& pool);

} // namespace tesk
