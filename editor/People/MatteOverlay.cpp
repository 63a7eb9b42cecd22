/*
 * Turns the drawn strokes of the cut-out or a mask shape into a green preview picture and a
 * bounding box. matteOverlayInputs gathers strokes, size, tracking and source time from the
 * project; refresh compares them with the previous set and recomputes the coverage and its box
 * only on a difference. preview tints and encodes that coverage on first request and keeps the
 * text until the coverage changes, so refresh has to run before preview or bounds are read.
 */
#include "editor/People/MatteOverlay.h"

#include "render/CutoutStrokes.h"

#include <QBuffer>
#include <QByteArray>

namespace tesk {

namespace {

constexpr int kOverlaySide = 512;
constexpr int kBoundsThreshold = 32;
// The encoder's fastest setting: the preview is redrawn on every pointer move of a stroke.
constexpr int kPreviewQuality = 80;

// A shape that matches but holds no strokes yields an empty list; the cut-out's strokes stand in
// only when no id matches.
QJsonArray shapeStrokes(const QJsonObject& visual, const QString& target, bool gradingMask)
{
    const QJsonArray shapes
        = visual.value(gradingMask ? QLatin1String("gradeMaskShapes") : QLatin1String("maskShapes")).toArray();
    for (const QJsonValue& value : shapes) {
        const QJsonObject shape = value.toObject();
        if (shape.value(QLatin1String("id")).toString() == target)
            return shape.value(QLatin1String("strokes")).toArray();
    }
    return visual.value(QLatin1String("cutoutStrokes")).toArray();
}

QVariantMap coverageBounds(const QImage& coverage)
{
    const int width = coverage.width();
    const int height = coverage.height();
    int minX = width;
    int minY = height;
    int maxX = -1;
    int maxY = -1;
    for (int y = 0; y < height; ++y) {
        const uchar* row = coverage.constScanLine(y);
        int first = -1;
        int last = -1;
        for (int x = 0; x < width; ++x) {
            if (row[x] > kBoundsThreshold) {
                if (first < 0)
                    first = x;
                last = x;
            }
        }
        if (first < 0)
            continue;
        minX = std::min(minX, first);
        maxX = std::max(maxX, last);
        minY = std::min(minY, y);
        maxY = y;
    }
    const double w = width;
    const double h = height;
    // With no pixel above the threshold the minima keep their start values, which gives x and y of
    // 1 and a box of zero size. The + 1 counts both edge pixels: columns 128 to 255 of 512 give x
    // 0.25 and width 0.25.
    return {{QStringLiteral("x"), minX / w}, {QStringLiteral("y"), minY / h},
        {QStringLiteral("width"), maxX < 0 ? 0.0 : (maxX - minX + 1) / w},
        {QStringLiteral("height"), maxY < 0 ? 0.0 : (maxY - minY + 1) / h}};
}

} // namespace

MatteOverlayInputs matteOverlayInputs(
    const Project& project, int index, const QString& target, bool gradingMask, qint64 playhead)
{
    MatteOverlayInputs inputs;
    const Clip& clip = project.clips.at(index);
    const QJsonObject& visual = clip.transform.visual;
    const bool cutout = target == QLatin1String("cutout");
    inputs.strokes
        = cutout ? visual.value(QLatin1String("cutoutStrokes")).toArray() : shapeStrokes(visual, target, gradingMask);
    const Asset* asset = project.asset(clip.assetId);
    const QSize source = asset ? QSize(asset->width, asset->height) : QSize();
    inputs.size = source.isEmpty() ? QSize(kOverlaySide, kOverlaySide)
                                   : source.scaled(kOverlaySide, kOverlaySide, Qt::KeepAspectRatio);
    // Whole-number scaling can round the short side down to 0, as for 4000 × 1, and such a source
    // falls back to the square.
    if (inputs.size.isEmpty())
        inputs.size = QSize(kOverlaySide, kOverlaySide);
    if (cutout)
        inputs.tracking = visual.value(QLatin1String("cutoutTracking")).toObject();
    if (!inputs.tracking.isEmpty()) {
        const qint64 start = project.startOf(index);
        // The out point is exclusive, so a clip of 1000 to 3000 reads 2999 at its start when
        // reversed and 1000 otherwise. Unlike matteReferenceTime, this does not clamp a playhead
        // outside the clip.
        inputs.time = clip.reversed ? clip.outMs + start - playhead - 1 : clip.inMs + playhead - start;
    }
    return inputs;
}

void MatteOverlay::clear()
{
    m_preview.clear();
    m_coverage = QImage();
    m_bounds.clear();
}

void MatteOverlay::refresh(const MatteOverlayInputs& inputs)
{
    // clear keeps m_inputs but drops the coverage, so the null test forces a recomputation even
    // when the same inputs come back.
    if (!m_coverage.isNull() && inputs.size == m_inputs.size && inputs.time == m_inputs.time
        && inputs.strokes == m_inputs.strokes && inputs.tracking == m_inputs.tracking)
        return;
    m_inputs = inputs;
    if (m_canvas.size() != inputs.size) {
        m_canvas = QImage(inputs.size, QImage::Format_RGB32);
        m_canvas.fill(Qt::white);
    }
    m_coverage = cutoutCoverage(m_canvas, readCutoutStrokes(inputs.strokes, m_strokeCaches),
        readCutoutTracking(inputs.tracking), inputs.time, m_strokeCaches);
    ++m_computations;
    m_preview.clear();
    m_bounds = coverageBounds(m_coverage);
}

QString MatteOverlay::preview()
{
    if (m_coverage.isNull() || !m_preview.isEmpty())
        return m_preview;
    QImage tinted(m_coverage.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < tinted.height(); ++y) {
        const uchar* source = m_coverage.constScanLine(y);
        auto* target = reinterpret_cast<QRgb*>(tinted.scanLine(y));
        for (int x = 0; x < tinted.width(); ++x) {
            // The format is premultiplied, so each channel is scaled by the alpha: full coverage
            // gives alpha 135 and the colour 37, 121, 82.
            const uint a = 135U * source[x] / 255U;
            target[x] = qRgba(int(70U * a / 255U), int(230U * a / 255U), int(155U * a / 255U), int(a));
        }
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    tinted.save(&buffer, "PNG", kPreviewQuality);
    m_preview = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
    return m_preview;
}

} // namespace tesk
