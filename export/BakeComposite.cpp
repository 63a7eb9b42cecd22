/*
 * Composes the whole timeline, adjustment layers included, into one layer file. For each canvas
 * frame it gathers the visible clips from the lowest lane up, moves their looks to that time,
 * takes each clip's picture from its baked layer and hands the stack to composeFrame. The clip
 * layers must therefore be finished first. Each clip has its own ffmpeg reader, opened when it
 * first shows, and time only moves forward, so no reader ever has to seek back.
 */
#include "export/BakeRun.h"

#include "export/BakeFrameReader.h"
#include "export/ExportJob.h"
#include "export/StraightPixels.h"
#include "model/settings/KeyframeTracks.h"
#include "model/settings/Keyframes.h"
#include "model/settings/MediaRange.h"
#include "model/settings/Schema.h"
#include "model/settings/VisualSettings.h"
#include "platform/FfmpegArgs.h"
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
#include <vector>

namespace tesk::bake {

Outcome BakeRun::bakeComposite(const QHash<QString, QString>& layers, const QString& path)
{
    LayerWriter writer;
    if (Outcome outcome = startWriter(writer, path); !outcome.ok())
        return outcome;
    const int width = m_project.canvasWidth;
    const int height = m_project.canvasHeight;
    const double rate = m_project.canvasFrameRate;
    QList<int> order(m_project.clips.size());
    std::iota(order.begin(), order.end(), 0);
    // Stable, so clips on the same lane keep their order in the project.
    std::stable_sort(order.begin(), order.end(),
        [this](int a, int b) { return m_project.clips.at(a).lane < m_project.clips.at(b).lane; });
    QList<qint64> starts;
    for (int k = 0; k < m_project.clips.size(); ++k)
        starts << m_project.startOf(k);

    // A clip's layer being read: `frame` is the picture last decoded and `index` its number, -1
    // before the first.
    struct Stream {
        std::unique_ptr<FrameReader> reader;
        QImage frame;
        qint32 index = -1;
    };
    std::map<int, Stream> streams;
    // A clip whose settings nothing changes over time keeps one look for the whole run; one whose
    // settings change moves the look of its stored settings by their typed motion at each frame.
    struct Row {
        std::optional<LookKeyframes> motion;
        LayerLook storedLook;
        ClipTransform evaluated;
        LayerLook look;
    };
    // Sized once and never resized, because the prepared layers point at the looks inside it.
    std::vector<Row> rows(size_t(m_project.clips.size()));
    for (int k = 0; k < m_project.clips.size(); ++k) {
        const Clip& clip = m_project.clips.at(k);
        Row& row = rows[size_t(k)];
        if (evaluatedPerFrame(clip.transform.visual))
            row.motion = lookKeyframes(clip.transform.visual);
        row.storedLook = layerLook(clip.transform);
        row.evaluated = clip.transform;
        row.look = row.storedLook;
    }
    QList<PreparedLayer> prepared;
    QImage scratch;
    const qint64 frames = frameCount(m_project.length(), rate);
    for (qint64 f = 0; f < frames; ++f) {
        if (m_stop)
            return stoppedRun();
        const qint64 t = frameTime(f, rate);
        QImage canvas(width, height, QImage::Format_ARGB32_Premultiplied);
        // The layers of the last frame point at looks that are about to be moved.
        prepared.clear();
        for (int k : order) {
            const Clip& clip = m_project.clips.at(k);
            const qint64 s = starts.at(k);
            // The end is exclusive: a clip at 0 with a length of 1000 ms shows at 999 but not at
            // 1000, where the next one may start.
            if (!clip.enabled || !m_project.track(false, clip.lane).visible || t < s || t >= s + clip.length())
                continue;
            Row& row = rows[size_t(k)];
            if (row.motion) {
                row.look = row.storedLook;
                row.evaluated = clip.transform;
                // Timeline time turned into the clip's keyframe time, the same count ClipFrames
                // uses: a clip at 5000 with inMs 200 is at 700 when t is 5500.
                row.motion->apply(row.look, row.evaluated, t - s + clip.inMs, width, height);
            }
            PreparedLayer layer;
            layer.look = &row.look;
            layer.canvasSize = QSize(width, height);
            layer.painted = true;
            // An adjustment layer has no picture of its own, only a look, so no reader is opened
            // for it.
            if (clip.adjustmentLayer()) {
                prepared.append(layer);
                continue;
            }
            Stream& stream = streams[k];
            if (!stream.reader) {
                stream.reader = std::make_unique<FrameReader>(width, height);
                const QStringList arguments = QStringList{QStringLiteral("-v"), QStringLiteral("error"),
                                                  QStringLiteral("-threads"), QStringLiteral("1")}
                    + platform::ffmpeg::input(platform::regularLocalFile(layers.value(clip.id)))
                    + QStringList{QStringLiteral("-pix_fmt"), QStringLiteral("bgra"), QStringLiteral("-f"),
                        QStringLiteral("rawvideo"), QStringLiteral("pipe:1")};
                if (!started(stream.reader->process, arguments))
                    return failedRun(stream.reader->process.errorString());
            }
            // The layer's frame for this moment: 120 ms into the clip at 25 frames a second is
            // frame 3. As t stays below the clip's end and frameCount rounds up, this never passes
            // the last frame baked for that length.
            const qint64 wanted = qint64(std::floor(double(t - s) * rate / 1000.0));
            // Reads forward to the wanted frame, dropping those between; when it is already there,
            // the held picture is used again.
            while (stream.index < wanted && !m_stop) {
                QImage frame = stream.reader->next(m_stop);
                if (frame.isNull())
                    break;
                // The layer files hold straight alpha, while the canvas is premultiplied.
                stream.frame = frame.convertToFormat(QImage::Format_ARGB32_Premultiplied);
                ++stream.index;
            }
            // Comes before the check below, so that a stop is not reported as a decoding failure.
            if (m_stop)
                return stoppedRun();
            if (stream.index < wanted)
                return failedRun(QStringLiteral("Cannot decode adjustment composition"));
            layer.picture = stream.frame;
            prepared.append(layer);
        }
        composeFrame(canvas, Qt::black, prepared, m_caches, &scratch);
        if (Outcome outcome = writer.write(canvas, m_stop); !outcome.ok())
            return outcome;
        counted(f);
    }
    // Ends the readers before the wait for the writer.
    streams.clear();
    return writer.finish(m_stop);
}

} // namespace tesk::bake
