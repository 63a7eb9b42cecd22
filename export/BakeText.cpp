/*
 * Bakes one text into its own layer file: for each frame it asks the text's motion for the look
 * and placement at that time, paints them on a clear canvas and hands it to the writer.
 */
#include "export/BakeRun.h"

#include "model/TextLayerMotion.h"
#include "render/TextRenderer.h"

#include <QPainter>

namespace tesk::bake {

Outcome BakeRun::bakeText(const TextClip& text, const QString& path)
{
    LayerWriter writer;
    if (Outcome outcome = startWriter(writer, path); !outcome.ok())
        return outcome;
    const QSize canvasSize(m_project.canvasWidth, m_project.canvasHeight);
    const qint64 frames = frameCount(text.durationMs, m_project.canvasFrameRate);
    // Lives through the whole loop, so that painting can reuse work between frames.
    TextLayerCache textCache;
    // The text's look and placement move by its typed keyframes and motion from frame to frame.
    const TextLayerMotion motion(text);
    for (qint64 n = 0; n < frames; ++n) {
        if (m_stop)
            return stoppedRun();
        QImage canvas = transparentCanvas(canvasSize);
        {
            // The painter's scope ends before the canvas is handed over, as the writer's thread
            // reads the pixels.
            QPainter painter(&canvas);
            const qint64 t = frameTime(n, m_project.canvasFrameRate);
            const TextMoment moment = motion.at(t, canvasSize.width(), canvasSize.height());
            paintTextLayer(painter, text, moment.look, moment.transform, t, canvasSize, &textCache);
        }
        if (Outcome outcome = writer.write(canvas, m_stop); !outcome.ok())
            return outcome;
        counted(n);
    }
    return writer.finish(m_stop);
}

} // namespace tesk::bake
