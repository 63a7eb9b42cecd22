/*
 * Bakes one clip into a lossless layer file, one picture for each canvas frame of its length. The
 * pictures come from one of three sources: a code animation's page, a still image read once, or an
 * ffmpeg reader of the asset. The source is opened before the writer; then each picture goes
 * through ClipFrames for painting and on to LayerWriter, which encodes on its own thread. An
 * Outcome that is not ok ends the whole run.
 */
#include "export/BakeRun.h"

#include "export/BakeClipFrames.h"
#include "export/BakeFrameReader.h"
#include "export/ExportJob.h"
#include "export/StraightPixels.h"
#include "model/settings/Keyframes.h"
#include "model/settings/MediaRange.h"
#include "model/settings/Schema.h"
#include "model/settings/VisualSettings.h"
#include "platform/FrameSpan.h"
#include "platform/LocalFiles.h"
#include "platform/ProcessPriority.h"
#include "render/Compose.h"
#include "render/RenderCaches.h"
#include "render/TextRenderer.h"
#include "render/VisualEffects.h"

#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <numeric>
#include <optional>

namespace tesk::bake {

Outcome BakeRun::bakeClip(const Clip& clip, const QString& path)
{
    const bool codeAnimation = !clip.codeAnimation.isEmpty();
    const Asset* asset = m_project.asset(clip.assetId);
    // A code animation needs no asset, as its page draws the picture.
    if (!asset && !codeAnimation)
        return failedRun(QStringLiteral("Missing effect source"));
    const double rate = m_project.canvasFrameRate;
    const qint64 frames = frameCount(clip.length(), rate);
    const QSize canvasSize(m_project.canvasWidth, m_project.canvasHeight);
    const auto animationTime = [&](qint64 n) { return addTime(clip.inMs, frameTime(n, rate)); };
    QImage still;
    std::unique_ptr<FrameReader> reader;
    // A code animation's page draws every frame of the clip, on a renderer of its own.
    std::unique_ptr<CodeAnimationFrames> animation;
    if (codeAnimation) {
        if (!m_animations)
            return failedRun(QStringLiteral("未找到代码动画运行环境"));
        animation = m_animations->open(false);
        // Its host starts while the writer does; the page draws one frame ahead of the
        // one being painted and written, and has the one after it waiting.
        for (qint64 n = 0; n < std::min<qint64>(frames, animationFramesAhead); ++n)
            animation->prepare(clip.codeAnimation, canvasSize, animationTime(n), clip.outMs);
    } else if (asset->stillImage) {
        // Read once and painted again for each frame; the auto transform turns the image as its
        // stored orientation says.
        QImageReader imageReader(platform::regularLocalFile(asset->path));
        imageReader.setAutoTransform(true);
        still = imageReader.read();
        if (still.isNull())
            return failedRun(QStringLiteral("Cannot read effect image"));
    } else {
        const MediaRange range = mediaRange(clip.inMs, clip.outMs, clip.reversed, clip.timing);
        const int width = std::max(1, asset->width);
        const int height = std::max(1, asset->height);
        reader = std::make_unique<FrameReader>(width, height);
        // The clip's frames at its own size and the canvas rate, as its speed and direction show them.
        platform::FrameSpan span;
        span.path = platform::regularLocalFile(asset->path);
        span.range = {range.startMs, range.durationMs};
        span.lengthMs = clip.length();
        span.before = range.videoFilter;
        span.reversed = range.reversed;
        span.rate = rate;
        // Must equal the size given to the FrameReader, which cuts the byte stream into frames of
        // width * height * 4 bytes.
        span.size = QSize(width, height);
        span.pixels = platform::FrameSpan::Pixels::Bgra;
        span.threads = 2;
        if (!started(reader->process, span.arguments()))
            return failedRun(reader->process.errorString());
    }

    // Declared after the reader and the animation, so on an early return it is destroyed first and
    // its thread has ended before they go.
    LayerWriter writer;
    if (Outcome outcome = startWriter(writer, path); !outcome.ok()) {
        // Waits up to 30 seconds for the killed reader; its destructor alone would wait at most 3.
        if (reader)
            end(reader->process, readerAfterWriterFailedMs);
        return outcome;
    }
    // The last frame decoded, shown again when the source runs out early: with 31 frames to write
    // and 30 decoded, the last one repeats the 30th. Only a reader that gave no frame at all is a
    // failure.
    QImage previous;
    ClipFrames painted(clip, canvasSize, m_caches);
    for (qint64 n = 0; n < frames; ++n) {
        if (m_stop)
            return stoppedRun();
        const qint64 t = frameTime(n, rate);
        QImage picture = still;
        if (animation) {
            picture = animation->frame(
                clip.codeAnimation, canvasSize, animationTime(n), clip.outMs, animationFrameWaitMs, &m_stop);
            // Checked before the picture, so that a null one during a stop counts as stopped and
            // not as a failure.
            if (m_stop)
                return stoppedRun();
            if (picture.isNull())
                return failedRun(animation->error());
            // Keeps the page two frames ahead: 0 and 1 were asked for before the loop, so in a
            // clip of 5 frames n = 2 asks for frame 4 and n = 3 asks for none.
            if (n + animationFramesAhead < frames)
                animation->prepare(clip.codeAnimation, canvasSize, animationTime(n + animationFramesAhead), clip.outMs);
        } else if (reader) {
            QImage frame = reader->next(m_stop);
            if (m_stop)
                return stoppedRun();
            if (!frame.isNull())
                previous = frame;
            else if (previous.isNull())
                return failedRun(QString::fromUtf8(reader->process.readAllStandardError()));
            picture = previous;
        }
        const QImage canvas = painted.paint(picture, t);
        if (Outcome outcome = writer.write(canvas, m_stop); !outcome.ok())
            return outcome;
        counted(n);
    }
    if (reader)
        end(reader->process, killWaitMs);
    // The page's host ends while the writer finishes its file.
    if (animation)
        animation->finish();
    // Waits for ffmpeg to exit, so an ok answer means the file is complete and the composite can
    // read it.
    return writer.finish(m_stop);
}

} // namespace tesk::bake
