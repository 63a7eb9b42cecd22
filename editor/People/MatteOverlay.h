#pragma once

#include "model/Project.h"
#include "render/CutoutStrokes.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QSize>
#include <QString>
#include <QVariantMap>
#include <QtGlobal>

namespace tesk {

// What the matte editor's overlay is computed from.
struct MatteOverlayInputs {
    QJsonArray strokes;
    // The coverage size: the source fitted into 512 × 512.
    QSize size;
    QJsonObject tracking;
    // The source time the tracked strokes are drawn at; -1 without tracking.
    qint64 time = -1;
};

// The inputs of the overlay of `target` ("cutout" or a mask shape id) on main clip `index`: the
// shape's strokes (the cut-out's when no shape has that id), the cut-out's tracking at the
// source time under `playhead`.
MatteOverlayInputs matteOverlayInputs(
    const Project& project, int index, const QString& target, bool gradingMask, qint64 playhead);

// The preview of what the strokes cover and the box of the covered part, recomputed only when an
// input changes; the preview picture is encoded at most once per coverage.
class MatteOverlay {
public:
    // No single clip: nothing is shown (the inputs are kept for the next comparison).
    void clear();
    void refresh(const MatteOverlayInputs& inputs);
    // "data:image/png;base64,..." of the coverage tinted green; empty without coverage.
    QString preview();
    // {x, y, width, height} of the pixels above 32, in fractions of the coverage; empty without
    // coverage.
    QVariantMap bounds() const { return m_bounds; }
    const QImage& coverage() const { return m_coverage; }
    // Coverages computed so far, for tests.
    quint64 computations() const { return m_computations; }

private:
    MatteOverlayInputs m_inputs;
    QImage m_canvas;
    QImage m_coverage;
    // The stroke masks this overlay has decoded, kept while it lives.
    CutoutStrokeCaches m_strokeCaches;
    QString m_preview;
    QVariantMap m_bounds;
    quint64 m_computations = 0;
};

} // namespace tesk
