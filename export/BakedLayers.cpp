#include "export/BakedLayers.h"

#include "export/ExportJob.h"
#include "export/StraightPixels.h"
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

namespace tesk {

namespace {

constexpr int startWaitMs = 5000;
constexpr int pollMs = 100;
constexpr int killWaitMs = 3000;
constexpr int readerAfterWriterFailedMs = 30000;
// The longest wait for one code-animation frame.
constexpr int animationFrameWaitMs = 15000;
// Code-animation frames asked for ahead of the one the bake waits for: one being drawn while the
// bake paints and writes the last, and one more waiting behind it so the page never idles.
constexpr qint64 animationFramesAhead = 2;

// Thrown nowhere: a stage answers one of these to end the run.
struct Outcome {
    bool stopped = false;
    QString failure;
    bool ok() const { return !stopped && failure.isNull(); }
};

QImage transparentCanvas(QSize size)
{
    QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    return canvas;
}

Outcome stoppedRun()
{
    return {true, {}};
}

Outcome failedRun(const QString& message)
{
    return {false, message.isNull() ? QStringLiteral("") : message};
}

using platform::ffmpeg::seconds;

QString rateText(double rate)
{
    return QString::number(rate, 'g', 6);
}

qint64 frameCount(qint64 ms, double rate)
{
    return std::max<qint64>(1, qint64(std::ceil(double(ms) * rate / 1000.0)));
}

qint64 frameTime(qint64 n, double rate)
{
    return qint64(std::round(double(n) * 1000.0 / rate));
}

void end(QProcess& process, int waitMs)
{
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(waitMs);
    }
}

// `fedFrames` for a writer, which takes whole frames on its standard input.
bool started(QProcess& process, const QStringList& arguments, bool fedFrames = false)
{
    process.setProgram(ExportJob::executable());
    process.setArguments(arguments);
    if (fedFrames)
        platform::endWithEditorFedFrames(process);
    else
        platform::endWithEditor(process);
    process.start(QIODevice::ReadWrite);
    return process.waitForStarted(startWaitMs);
}

// A raw bgra frame source: a source frame reader.
class FrameReader {
public:
    FrameReader(int width, int height)
        : m_width(width)
        , m_height(height)
    {
    }
    ~FrameReader() { end(process, killWaitMs); }

    // The next frame, or a null image when the reader ended (or the stop flag rose) first.
    QImage next(const std::atomic_bool& stop)
    {
        const qsizetype bytes = qsizetype(m_width) * m_height * 4;
        while (m_buffer.size() < bytes) {
            if (stop)
                break;
            m_buffer += process.readAllStandardOutput();
            if (m_buffer.size() >= bytes)
                break;
            if (process.state() == QProcess::NotRunning)
                break;
            process.waitForReadyRead(pollMs);
        }
        if (m_buffer.size() < bytes)
            return {};
        QImage frame
            = QImage(reinterpret_cast<const uchar*>(m_buffer.constData()), m_width, m_height, QImage::Format_ARGB32)
                  .copy();
        m_buffer.remove(0, bytes);
        return frame;
    }

    QProcess process;

private:
    int m_width;
    int m_height;
    QByteArray m_buffer;
};

// A lossless layer writer fed with canvas-sized frames. ffmpeg is fed from a thread of the
// writer's own, so that it encodes while the next frames are drawn; at most two frames wait.
class LayerWriter {
public:
    ~LayerWriter()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_abandoned = true;
        }
        m_changed.notify_all();
        if (m_thread)
            m_thread->wait();
    }

    // Starts ffmpeg with `arguments` on the writer's thread and answers whether it runs.
    Outcome start(const QStringList& arguments, const std::atomic_bool& stop)
    {
        m_stop = &stop;
        m_thread.reset(QThread::create([this, arguments] { feed(arguments); }));
        m_thread->start();
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_running || m_outcome; });
        return m_outcome ? *m_outcome : Outcome{};
    }

    // Hands one frame over; waits while two frames are still to be written.
    Outcome write(const QImage& canvas, const std::atomic_bool& stop)
    {
        std::unique_lock lock(m_mutex);
        while (m_frames.size() >= 2 && !m_outcome && !stop)
            m_changed.wait_for(lock, std::chrono::milliseconds(pollMs));
        if (stop)
            return stoppedRun();
        if (m_outcome)
            return *m_outcome;
        m_frames.push_back(canvas);
        lock.unlock();
        m_changed.notify_all();
        return {};
    }

    // Writes what is left, ends the stream and answers how ffmpeg ended.
    Outcome finish(const std::atomic_bool& stop)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_closed = true;
        }
        m_changed.notify_all();
        std::unique_lock lock(m_mutex);
        while (!m_outcome && !stop)
            m_changed.wait_for(lock, std::chrono::milliseconds(pollMs));
        if (stop || m_outcome->stopped)
            return stoppedRun();
        return *m_outcome;
    }

private:
    // The writer's thread: ffmpeg lives and ends here.
    void feed(const QStringList& arguments)
    {
        QProcess process;
        const bool running = started(process, arguments, true);
        {
            const std::lock_guard lock(m_mutex);
            if (running)
                m_running = true;
            else
                m_outcome = failedRun(process.errorString());
        }
        m_changed.notify_all();
        if (!running)
            return;
        const Outcome outcome = writeFrames(process);
        if (!outcome.ok())
            end(process, killWaitMs);
        {
            const std::lock_guard lock(m_mutex);
            m_outcome = outcome;
        }
        m_changed.notify_all();
    }

    Outcome writeFrames(QProcess& process)
    {
        // One frame's bytes, refilled for each: the process takes the array itself rather than a
        // copy, and lets it go once it is written.
        QByteArray straight;
        for (;;) {
            QImage canvas;
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [this] { return !m_frames.empty() || m_closed || m_abandoned; });
                if (m_abandoned)
                    return stoppedRun();
                if (m_frames.empty())
                    break;
                canvas = m_frames.front();
            }
            straightPixels(canvas, &straight);
            canvas = QImage();
            process.write(straight);
            while (process.bytesToWrite() > 0) {
                if (*m_stop || abandoned())
                    return stoppedRun();
                if (!process.waitForBytesWritten(pollMs) && process.state() == QProcess::NotRunning)
                    return failedRun(QString::fromUtf8(process.readAllStandardError()));
            }
            {
                const std::lock_guard lock(m_mutex);
                m_frames.pop_front();
            }
            m_changed.notify_all();
        }
        process.closeWriteChannel();
        while (process.state() != QProcess::NotRunning) {
            if (*m_stop || abandoned())
                return stoppedRun();
            process.waitForFinished(pollMs);
        }
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            return failedRun(QString::fromUtf8(process.readAllStandardError()));
        return {};
    }

    bool abandoned()
    {
        const std::lock_guard lock(m_mutex);
        return m_abandoned;
    }

    std::unique_ptr<QThread> m_thread;
    const std::atomic_bool* m_stop = nullptr;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<QImage> m_frames;
    bool m_running = false;
    bool m_closed = false;
    bool m_abandoned = false;
    std::optional<Outcome> m_outcome;
};

QStringList writerArguments(const Project& project, const QString& path)
{
    return {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-threads"), QStringLiteral("2"),
        QStringLiteral("-f"), QStringLiteral("rawvideo"), QStringLiteral("-pixel_format"), QStringLiteral("bgra"),
        QStringLiteral("-video_size"), QStringLiteral("%1x%2").arg(project.canvasWidth).arg(project.canvasHeight),
        QStringLiteral("-framerate"), rateText(project.canvasFrameRate), QStringLiteral("-i"), QStringLiteral("pipe:0"),
        QStringLiteral("-an"), QStringLiteral("-c:v"), QStringLiteral("ffv1"), QStringLiteral("-level"),
        QStringLiteral("3"), QStringLiteral("-pix_fmt"), QStringLiteral("bgra"), QStringLiteral("-y"), path};
}

class BakeRun {
public:
    BakeRun(const Project& project, const QString& folder, const std::atomic_bool& stop, const BakeReports& reports,
        const CodeAnimationFrameSource* animations)
        : m_project(project)
        , m_folder(folder)
        , m_stop(stop)
        , m_reports(reports)
        , m_animations(animations)
    {
    }

    void run()
    {
        const BakePlan plan = bakePlan(m_project);
        m_total = plan.frameTotal;
        BakedFiles baked;
        for (int index : plan.clips) {
            const QString path = m_folder + QLatin1Char('/') + QString::number(index) + QStringLiteral(".mkv");
            const Outcome outcome = bakeClip(m_project.clips.at(index), path);
            if (!report(outcome))
                return;
            baked.clips.insert(m_project.clips.at(index).id, path);
        }
        if (plan.composite) {
            const QString path = m_folder + QStringLiteral("/composite.mkv");
            if (!report(bakeComposite(baked.clips, path)))
                return;
            baked.composite = path;
        }
        for (int index : plan.texts) {
            const QString path = m_folder + QStringLiteral("/text-") + QString::number(index) + QStringLiteral(".mkv");
            const Outcome outcome = bakeText(m_project.texts.at(index), path);
            if (!report(outcome))
                return;
            baked.texts.insert(m_project.texts.at(index).id, path);
        }
        m_reports.completed(baked);
    }

private:
    bool report(const Outcome& outcome)
    {
        if (outcome.ok())
            return true;
        if (!outcome.stopped && !m_stop)
            m_reports.failed(outcome.failure);
        return false;
    }

    void counted(qint64 n)
    {
        ++m_done;
        if (n % 4 == 0)
            m_reports.progress(m_done / std::max(1.0, m_total));
    }

    Outcome startWriter(LayerWriter& writer, const QString& path)
    {
        return writer.start(writerArguments(m_project, path), m_stop);
    }

    Outcome bakeClip(const Clip& clip, const QString& path)
    {
        const bool codeAnimation = !clip.codeAnimation.isEmpty();
        const Asset* asset = m_project.asset(clip.assetId);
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
            const QString filter = (range.reversed ? QStringLiteral("reverse,") : QString()) + range.videoFilter
                + QStringLiteral("scale=%1:%2:flags=bicubic,fps=%3").arg(width).arg(height).arg(rateText(rate));
            const QStringList arguments = QStringList{QStringLiteral("-v"), QStringLiteral("error"),
                                              QStringLiteral("-threads"), QStringLiteral("2")}
                + platform::ffmpeg::input(platform::regularLocalFile(asset->path), {range.startMs, range.durationMs})
                + QStringList{QStringLiteral("-t"), seconds(clip.length()), QStringLiteral("-vf"), filter,
                    QStringLiteral("-an")}
                + platform::ffmpeg::rawOutput(QStringLiteral("bgra"));
            if (!started(reader->process, arguments))
                return failedRun(reader->process.errorString());
        }

        LayerWriter writer;
        if (Outcome outcome = startWriter(writer, path); !outcome.ok()) {
            if (reader)
                end(reader->process, readerAfterWriterFailedMs);
            return outcome;
        }
        LayerPaintCache cache;
        QImage previous;
        // The clip's effects fade it by their own keyframes: evaluated at each frame from these.
        ClipTransform effectsOnly;
        const QJsonArray effects = clip.transform.visual.value(QLatin1String("clipEffects")).toArray();
        if (!effects.isEmpty())
            effectsOnly.visual.insert(QStringLiteral("clipEffects"), effects);
        for (qint64 n = 0; n < frames; ++n) {
            if (m_stop)
                return stoppedRun();
            const qint64 t = frameTime(n, rate);
            QImage picture = still;
            if (animation) {
                picture = animation->frame(
                    clip.codeAnimation, canvasSize, animationTime(n), clip.outMs, animationFrameWaitMs, &m_stop);
                if (m_stop)
                    return stoppedRun();
                if (picture.isNull())
                    return failedRun(animation->error());
                if (n + animationFramesAhead < frames)
                    animation->prepare(
                        clip.codeAnimation, canvasSize, animationTime(n + animationFramesAhead), clip.outMs);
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
            QImage canvas;
            if (!picture.isNull()) {
                const ClipTransform transform
                    = evaluatedTransform(clip.transform, clip.inMs + t, canvasSize.width(), canvasSize.height());
                const qint64 mediaTime = clip.reversed ? clip.outMs - t - 1 : clip.inMs + t;
                double opacity = 1.0;
                if (!effects.isEmpty()) {
                    const ClipTransform evaluated = evaluatedTransform(effectsOnly, clip.inMs + t, 1920, 1080);
                    opacity
                        = evaluated.visual.value(QLatin1String("opacity")).toDouble(settings::kOpacityDefault) / 100.0;
                }
                const VisualLook look = visualLook(transform);
                // A page's picture of the whole canvas is mostly written as it came.
                if (opacity == 1.0 && drawsUnchanged(look, picture, canvasSize)) {
                    canvas = picture;
                } else {
                    canvas = transparentCanvas(canvasSize);
                    QPainter painter(&canvas);
                    painter.setOpacity(opacity);
                    paintVisualLayer(
                        &painter, picture, transform, look, canvasSize, QSize(), &cache, m_caches, false, mediaTime);
                }
            } else {
                canvas = transparentCanvas(canvasSize);
            }
            if (Outcome outcome = writer.write(canvas, m_stop); !outcome.ok())
                return outcome;
            counted(n);
        }
        if (reader)
            end(reader->process, killWaitMs);
        // The page's host ends while the writer finishes its file.
        if (animation)
            animation->finish();
        return writer.finish(m_stop);
    }

    // The whole picture of the timeline with the adjustment layers applied, read back from
    // the clip layers just baked, one reader per layer moving forward only.
    Outcome bakeComposite(const QHash<QString, QString>& layers, const QString& path)
    {
        LayerWriter writer;
        if (Outcome outcome = startWriter(writer, path); !outcome.ok())
            return outcome;
        const int width = m_project.canvasWidth;
        const int height = m_project.canvasHeight;
        const double rate = m_project.canvasFrameRate;
        QList<int> order(m_project.clips.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(),
            [this](int a, int b) { return m_project.clips.at(a).lane < m_project.clips.at(b).lane; });
        QList<qint64> starts;
        for (int k = 0; k < m_project.clips.size(); ++k)
            starts << m_project.startOf(k);

        struct Stream {
            std::unique_ptr<FrameReader> reader;
            QImage frame;
            qint32 index = -1;
        };
        std::map<int, Stream> streams;
        const qint64 frames = frameCount(m_project.length(), rate);
        for (qint64 f = 0; f < frames; ++f) {
            if (m_stop)
                return stoppedRun();
            const qint64 t = frameTime(f, rate);
            QImage canvas(width, height, QImage::Format_ARGB32_Premultiplied);
            canvas.fill(Qt::black);
            bool painted = false;
            for (int k : order) {
                const Clip& clip = m_project.clips.at(k);
                const qint64 s = starts.at(k);
                if (!clip.enabled || !m_project.track(false, clip.lane).visible || t < s || t >= s + clip.length())
                    continue;
                const ClipTransform evaluated = evaluatedTransform(clip.transform, t - s + clip.inMs, width, height);
                const VisualLook look = visualLook(evaluated);
                if (clip.adjustmentLayer()) {
                    // The evaluated geometry travels with the settings, as a transition reads it there.
                    composeAdjustment(canvas, painted, transformJson(evaluated), look, QSize(), m_caches);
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
                const qint64 wanted = qint64(std::floor(double(t - s) * rate / 1000.0));
                while (stream.index < wanted && !m_stop) {
                    QImage frame = stream.reader->next(m_stop);
                    if (frame.isNull())
                        break;
                    stream.frame = frame.convertToFormat(QImage::Format_ARGB32_Premultiplied);
                    ++stream.index;
                }
                if (m_stop)
                    return stoppedRun();
                if (stream.index < wanted)
                    return failedRun(QStringLiteral("Cannot decode adjustment composition"));
                composeLayerPicture(canvas, stream.frame, look);
                painted = true;
            }
            if (Outcome outcome = writer.write(canvas, m_stop); !outcome.ok())
                return outcome;
            counted(f);
        }
        streams.clear();
        return writer.finish(m_stop);
    }

    Outcome bakeText(const TextClip& text, const QString& path)
    {
        LayerWriter writer;
        if (Outcome outcome = startWriter(writer, path); !outcome.ok())
            return outcome;
        const QSize canvasSize(m_project.canvasWidth, m_project.canvasHeight);
        const qint64 frames = frameCount(text.durationMs, m_project.canvasFrameRate);
        TextLayerCache textCache;
        for (qint64 n = 0; n < frames; ++n) {
            if (m_stop)
                return stoppedRun();
            QImage canvas = transparentCanvas(canvasSize);
            {
                QPainter painter(&canvas);
                paintTextLayer(painter, text, frameTime(n, m_project.canvasFrameRate), canvasSize, &textCache);
            }
            if (Outcome outcome = writer.write(canvas, m_stop); !outcome.ok())
                return outcome;
            counted(n);
        }
        return writer.finish(m_stop);
    }

    const Project m_project;
    QString m_folder;
    const std::atomic_bool& m_stop;
    // The run's grade caches, shared by its clip bakes and its composite.
    RenderCaches m_caches;
    const BakeReports& m_reports;
    const CodeAnimationFrameSource* m_animations = nullptr;
    double m_total = 0;
    double m_done = 0;
};

} // namespace

BakePlan bakePlan(const Project& project)
{
    BakePlan plan;
    const double rate = project.canvasFrameRate;
    bool textNeedsBake = false;
    for (const TextClip& text : project.texts) {
        if (!text.enabled || !project.textLaneVisible(text.lane))
            continue;
        if (!text.transform.visual.isEmpty() || text.subtitle.value(QLatin1String("bilingual")).toBool()
            || text.subtitle.contains(QLatin1String("graphic")))
            textNeedsBake = true;
    }
    if (textNeedsBake) {
        for (int j = 0; j < project.texts.size(); ++j) {
            const TextClip& text = project.texts.at(j);
            if (!text.enabled || !project.textLaneVisible(text.lane))
                continue;
            plan.texts << j;
            plan.frameTotal += std::ceil(double(text.durationMs) * rate / 1000.0);
        }
    }
    plan.composite = hasAdjustmentLayer(project);
    for (int i = 0; i < project.clips.size(); ++i) {
        const Clip& clip = project.clips.at(i);
        if (!clip.enabled || !project.track(false, clip.lane).visible || clip.adjustmentLayer())
            continue;
        if (!plan.composite && clip.codeAnimation.isEmpty() && !needsVisualBake(clip.transform))
            continue;
        plan.clips << i;
        // Only the clips drawn count, so the bar reaches its end.
        plan.frameTotal += std::ceil(double(clip.length()) * rate / 1000.0);
    }
    if (plan.composite)
        plan.frameTotal += std::ceil(double(project.length()) * rate / 1000.0);
    return plan;
}

bool hasAdjustmentLayer(const Project& project)
{
    return std::any_of(
        project.clips.begin(), project.clips.end(), [](const Clip& clip) { return clip.adjustmentLayer(); });
}

void runBake(const Project& project, const QString& folder, const std::atomic_bool& stop, const BakeReports& reports,
    const CodeAnimationFrameSource* animations)
{
    BakeRun(project, folder, stop, reports, animations).run();
}

} // namespace tesk
