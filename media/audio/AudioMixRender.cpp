/*
 * Renders a project's sound into one PCM WAV file by running ffmpeg on a filter graph.
 * renderMixStreamed gives the file its final size, then fills it stretch by stretch, noting
 * finished frames in the shared MixCoverage, whose wanted frame steers what comes next. Where that
 * is impossible it falls back to renderMix, which has ffmpeg write the file in one run. Both poll
 * the job's cancel flag while ffmpeg works, and a cancelled render deletes its WAV.
 */
#include "media/audio/AudioMixRender.h"

#include "app/AudioDevices.h"
#include "media/audio/AudioGraphSource.h"
#include "media/audio/MixCoverage.h"
#include "media/audio/PcmFile.h"
#include "media/audio/PcmFormat.h"
#include "platform/FfmpegArgs.h"
#include "platform/LocalFiles.h"
#include "platform/ProcessPriority.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>
#include <cmath>

namespace tesk {

namespace {

// The longest wait for ffmpeg before the cancel flag is looked at again.
constexpr int pollMs = 20;
constexpr int killWaitMs = 2000;
constexpr qsizetype detailBytes = 4096;

// ffmpeg names its PCM codecs after the raw sample format: s16le is written by pcm_s16le.
QString codecOf(const QAudioFormat& format)
{
    return QStringLiteral("pcm_") + rawPcmFormat(format);
}

// The graph's own rate: stretches of it line up with the whole mix sample for sample.
constexpr int graphRate = 48000;
// A whole number, 48, so milliseconds turn into frames without rounding.
constexpr qint64 framesPerMs = graphRate / 1000;
// Frame f of a streamed mix therefore lies at byte 44 + f * bytesPerFrame.
constexpr qint64 wavHeaderBytes = 44;
// The room on the temporary disk a mix that fits whole leaves free (at most a tenth of it).
constexpr qint64 kMixRoomReserveBytes = 64ll << 20;
// A new wish this far ahead of what the running stretch wrote is reached by going on (frames).
constexpr qint64 keepGoingFrames = 10 * graphRate;

bool cancelled(const MixRenderJob& job)
{
    // A job without a flag cannot be cancelled.
    return job.cancel && job.cancel->load();
}

// The arguments of a render up to the output, then `output`.
QStringList mixArgumentsTo(const MixRenderJob& job, const QStringList& inputs, const QStringList& output)
{
    // With -n ffmpeg refuses to overwrite, so an output file must not exist yet when it starts.
    QStringList arguments{QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"), QStringLiteral("-n"),
        QStringLiteral("-loglevel"), QStringLiteral("error")};
    for (qsizetype i = 0; i < inputs.size(); ++i) {
        // Whatever number follows "-threads" among the inputs is replaced by 1, limiting the
        // decoder threads of each such input.
        const bool threadCount = i > 0 && inputs.at(i - 1) == QLatin1String("-threads");
        arguments << (threadCount ? QStringLiteral("1") : inputs.at(i));
    }
    // The graph goes in through a script file, which keeps a long one from adding to the command
    // line's length.
    arguments << QStringLiteral("-filter_complex_threads") << (job.live ? QStringLiteral("1") : QStringLiteral("2"))
              << QStringLiteral("-filter_complex_script") << job.scriptPath << QStringLiteral("-map")
              << QStringLiteral("[aout]") << QStringLiteral("-vn") << QStringLiteral("-c:a") << codecOf(job.format)
              << QStringLiteral("-ar") << QString::number(job.format.sampleRate()) << QStringLiteral("-ac")
              << QString::number(job.format.channelCount()) << output;
    return arguments;
}

// Why a run failed: ffmpeg's last error output, or, when it said nothing (it never started, it
// crashed, it wrote no mix), a sentence of ours.
QString failureDetail(QProcess& ffmpeg)
{
    // Just the end of the output is kept, at most 4096 bytes.
    const QString said = QString::fromUtf8(ffmpeg.readAllStandardError().right(detailBytes));
    if (!said.trimmed().isEmpty())
        return said;
    // Asked first, as a process that never started has no meaningful exit code.
    if (ffmpeg.error() == QProcess::FailedToStart)
        return QStringLiteral("无法启动 FFmpeg：%1").arg(ffmpeg.errorString());
    if (ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0)
        return QStringLiteral("处理失败（退出码 %1）").arg(ffmpeg.exitCode());
    return QStringLiteral("FFmpeg 没有写出可用的混音。");
}

// Gives a fresh result, so nothing of the abandoned run, such as its data offsets or error text,
// reaches the caller.
MixRenderResult cancelledResult(const MixRenderJob& job)
{
    QFile::remove(job.wavPath);
    MixRenderResult result;
    result.cancelled = true;
    return result;
}

} // namespace

QStringList mixArguments(const MixRenderJob& job, const QStringList& inputs)
{
    return mixArgumentsTo(job, inputs, {QStringLiteral("-rf64"), QStringLiteral("auto"), job.wavPath});
}

namespace {

// How much of the mix the temporary disk holds, shared by both renders: a long timeline on a
// small disk plays what fits from its start rather than nothing, as the disk would fill long
// before the mix ends. A mix that fits whole leaves a little of the room to the system and the
// other programs; one that does not takes at most half of the room, and no more than a RIFF
// file holds.
struct MixRoom {
    // Frames of the mix to render, all of them when the disk holds the whole mix.
    qint64 frames = 0;
    bool whole = true;
    // Not even the first seconds fit: what the user is told.
    QString refusal;
};

// Compares the size of the PCM data with the free space. With 100 MB free the reserve is 10 MB, so
// a 95 MB mix does not fit whole; half the room, 50 MB, then holds about 260 seconds of 16-bit
// stereo at 48 kHz.
MixRoom mixRoom(const MixRenderJob& job)
{
    const qint64 bytesPerFrame = std::max<qint64>(1, pcmBytesPerFrame(job.format));
    // Rounded up, so that a last partial frame is counted as well.
    const qint64 frames = qint64(std::ceil(double(job.project.length()) * job.format.sampleRate() / 1000.0));
    const double pcmBytes = double(frames) * double(bytesPerFrame);
    const qint64 available = platform::availableBytes(QFileInfo(job.wavPath).absolutePath());
    // A negative figure says nothing about the disk, so the render is allowed to try.
    if (available < 0 || pcmBytes + double(std::min(kMixRoomReserveBytes, available / 10)) <= double(available))
        return {frames, true, {}};
    const qint64 room = std::min<qint64>(available / 2, qint64(0xFFFFFFFFu) - wavHeaderBytes);
    const qint64 fitting = std::max<qint64>(0, room - wavHeaderBytes) / bytesPerFrame;
    // A cut mix has to hold at least kMixHeadMs of sound to be worth rendering.
    if (fitting >= kMixHeadMs * job.format.sampleRate() / 1000)
        return {fitting, false, {}};
    return {0, false,
        QStringLiteral("临时文件夹所在磁盘空间不足：混音需要约 %1 GB。")
            .arg(pcmBytes / 1e9, 0, 'f', pcmBytes < 1e11 ? 1 : 0)};
}

bool writeScript(const QString& path, const QStringList& filters)
{
    const QByteArray script = filters.join(QStringLiteral(";\n")).toUtf8();
    QFile scriptFile(path);
    bool written = scriptFile.open(QIODevice::WriteOnly | QIODevice::Truncate);
    // A short write counts as failure, since ffmpeg would otherwise read a truncated graph.
    written = written && scriptFile.write(script) == script.size();
    scriptFile.close();
    return written;
}

// One stretch of a streamed render: ffmpeg's raw samples written into the mix file at their place.
struct StretchRun {
    // References only: the job, the coverage and the open file must outlive the run, and the file
    // must already have its header and full size.
    const MixRenderJob& job;
    MixCoverage& coverage;
    QFile& file;
    qint64 bytesPerFrame = 0;

    // Replanned is no error: the listener moved, and the frames written so far stay valid.
    enum class End { Done, Failed, Cancelled, Replanned };

    // `awaited`: the output waits for this stretch, so it runs at the editor's own priority.
    End run(const MixFrames& stretch, bool awaited, const QStringList& arguments, QString* detail)
    {
        QProcess ffmpeg;
        if (awaited)
            platform::endWithEditor(ffmpeg);
        else
            platform::applyProcessPriority(ffmpeg, platform::ProcessPriority::BelowNormal);
        ffmpeg.start(job.ffmpeg, arguments, QIODevice::ReadOnly);
        // Remembered so that the loop notices when another position is asked for.
        const quint64 wishes = coverage.wishes();
        const qint64 wantedBytes = (stretch.to - stretch.from) * bytesPerFrame;
        qint64 written = 0;
        QByteArray carry;
        End end = End::Done;
        // Moves what ffmpeg has sent into the file. Returns false only when the file cannot be
        // written.
        const auto drain = [&] {
            carry += ffmpeg.readAllStandardOutput();
            // The pipe may cut a frame in two: of 10 bytes at 4 per frame, 8 are written and 2
            // wait in `carry`. Output beyond the stretch is not written, as it would run over its
            // neighbour.
            const qint64 whole = std::min<qint64>(carry.size() / bytesPerFrame * bytesPerFrame, wantedBytes - written);
            if (whole <= 0)
                return true;
            if (!file.seek(wavHeaderBytes + stretch.from * bytesPerFrame + written)
                || file.write(carry.constData(), whole) != whole || !file.flush())
                return false;
            carry.remove(0, whole);
            // Taken before `written` grows, so the range added below is exactly the new frames.
            const qint64 from = stretch.from + written / bytesPerFrame;
            written += whole;
            // Only after the flush, so that coverage never lists frames the file does not hold
            // yet.
            coverage.add({from, stretch.from + written / bytesPerFrame});
            return true;
        };
        while (ffmpeg.state() != QProcess::NotRunning) {
            if (cancelled(job)) {
                end = End::Cancelled;
            } else if (coverage.wishes() != wishes) {
                // With 10 seconds written, a wish for 15 is reached by going on, while one for 25,
                // one for 5 or one past the stretch's end stops the run for a new plan.
                const qint64 wanted = coverage.wanted();
                const qint64 at = stretch.from + written / bytesPerFrame;
                if (wanted < at || wanted >= stretch.to || wanted - at > keepGoingFrames)
                    end = End::Replanned;
            }
            if (end != End::Done) {
                ffmpeg.kill();
                ffmpeg.waitForFinished(killWaitMs);
                return end;
            }
            // Returns early when data arrives; a timeout just leads to another look at the flag
            // and the wishes.
            ffmpeg.waitForReadyRead(pollMs);
            if (!drain()) {
                ffmpeg.kill();
                ffmpeg.waitForFinished(killWaitMs);
                *detail = QStringLiteral("无法写入混音缓存。");
                return End::Failed;
            }
        }
        // Output that arrived between the last drain and the end of the process is still buffered.
        if (!drain()) {
            *detail = QStringLiteral("无法写入混音缓存。");
            return End::Failed;
        }
        // A normal exit is not enough: a stretch that came out short would leave a gap in the mix.
        const bool ok = ffmpeg.error() != QProcess::FailedToStart && ffmpeg.exitStatus() == QProcess::NormalExit
            && ffmpeg.exitCode() == 0 && written == wantedBytes;
        *detail = ok ? QString() : failureDetail(ffmpeg);
        return ok ? End::Done : End::Failed;
    }
};

} // namespace

// The frame count of a mix that can be streamed, or 0 if it cannot. renderMixStreamed compares
// this with the coverage's total, so the two must be reckoned alike.
qint64 streamedMixFrames(const MixRenderJob& job)
{
    if (job.live || job.format.sampleRate() != graphRate || pcmBytesPerFrame(job.format) <= 0)
        return 0;
    const qint64 frames = job.project.length() * framesPerMs;
    // The plain header stores sizes in 32 bits. At 4 bytes per frame that is room for a little
    // over 6 hours.
    if (frames <= 0 || frames * pcmBytesPerFrame(job.format) > qint64(0xFFFFFFFFu) - wavHeaderBytes)
        return 0;
    return frames;
}

MixRenderResult renderMixStreamed(
    const MixRenderJob& job, const std::shared_ptr<MixCoverage>& coverage, const MixPlayable& playable)
{
    const qint64 whole = coverage ? coverage->totalFrames() : 0;
    // Coverage laid out for a different length would put frames in the wrong places.
    const bool streamable = whole == streamedMixFrames(job) && whole > 0;
    const MixRoom room = streamable ? mixRoom(job) : MixRoom{};
    // What fits of the mix; the output plays up to there, where its mix ends.
    const qint64 total = std::min(whole, room.frames);
    // Held inside the part that fits. Evaluated only when total is above 0, else it would yield a
    // negative frame.
    const auto wanted = [&] { return std::min(coverage->wanted(), total - 1); };
    const auto stretchGraph = [&](const MixFrames& stretch) {
        // Rounded outwards to whole milliseconds: frames 100 to 200 ask for 2 to 5 ms, which is
        // frames 96 to 240.
        const AudioSpan span{stretch.from / framesPerMs, (stretch.to + framesPerMs - 1) / framesPerMs};
        return job.graphs ? job.graphs->audioGraph(job.project, span) : AudioMixGraph{};
    };
    std::optional<MixFrames> stretch
        = total > 0 ? nextMixWindow(coverage->rendered(), total, wanted(), kMixHeadMs * framesPerMs) : std::nullopt;
    AudioMixGraph graph = stretch ? stretchGraph(*stretch) : AudioMixGraph{};
    // A graph that is not windowed starts at the timeline's beginning, so its samples would land
    // at the wrong place. No file exists yet, which renderMix relies on because of -n.
    if (!stretch || !graph.audible || !graph.windowed) {
        MixRenderResult result = renderMix(job);
        // The file is finished here, so it is announced once, as complete.
        if (playable && result.success && result.hasFile)
            playable(result.dataOffset, result.dataSize, true);
        return result;
    }

    MixRenderResult result;
    result.streamed = true;
    if (cancelled(job))
        return cancelledResult(job);
    result.hasFile = true;
    const qint64 bytesPerFrame = pcmBytesPerFrame(job.format);
    result.dataOffset = wavHeaderBytes;
    result.dataSize = total * bytesPerFrame;

    QFile file(job.wavPath);
    // The cast holds, as streamedMixFrames has already kept the size within 32 bits.
    const QByteArray header = wavHeader(job.format, quint32(result.dataSize));
    // The full size is set up front, so later stretches can be written before earlier ones.
    if (!file.open(QIODevice::ReadWrite | QIODevice::Truncate) || file.write(header) != header.size()
        || !file.resize(wavHeaderBytes + result.dataSize)) {
        file.close();
        QFile::remove(job.wavPath);
        result.detail = QStringLiteral("无法写入混音缓存。");
        return result;
    }
    StretchRun runner{job, *coverage, file, bytesPerFrame};
    bool announced = false;
    while (stretch) {
        if (cancelled(job))
            break;
        // The graph asked for whole milliseconds: render those, the edges again if need be.
        const MixFrames rendered{stretch->from / framesPerMs * framesPerMs,
            std::min(total, (stretch->to + framesPerMs - 1) / framesPerMs * framesPerMs)};
        if (!writeScript(job.scriptPath, graph.filters)) {
            result.detail = QStringLiteral("无法写入混音缓存。");
            break;
        }
        const QStringList arguments = mixArgumentsTo(
            job, graph.inputs, {QStringLiteral("-f"), rawPcmFormat(job.format), QStringLiteral("pipe:1")});
        if (arguments.join(QLatin1Char(' ')).size() > kMixCommandLimit) {
            result.detail = QStringLiteral("路径过长，请缩短素材路径。");
            break;
        }
        // True when the frame being waited for lies in this stretch; others run at lower priority.
        const bool awaited = rendered.from <= wanted() && wanted() < rendered.to;
        const StretchRun::End end = runner.run(rendered, awaited, arguments, &result.detail);
        if (end == StretchRun::End::Failed || end == StretchRun::End::Cancelled)
            break;
        // Playback is offered once, after the first stretch that ran to its end; a replanned one
        // does not count.
        if (end == StretchRun::End::Done && !announced) {
            announced = true;
            if (playable)
                playable(result.dataOffset, result.dataSize, coverage->complete());
        }
        // Planned anew after each run, from what is rendered and wanted by now. After a replanned
        // run the frames already drained are not missing any more.
        stretch = nextMixWindow(coverage->rendered(), total, wanted(), kMixHeadMs * framesPerMs);
        if (stretch) {
            graph = stretchGraph(*stretch);
            // Falling back to renderMix is no longer possible here, since the file exists and may
            // be playing.
            if (!graph.audible || !graph.windowed) {
                result.detail = QStringLiteral("无法写入混音缓存。");
                break;
            }
        }
    }
    file.close();
    QFile::remove(job.scriptPath);
    if (cancelled(job))
        return cancelledResult(job);
    // The loop ends without a stretch only when nothing is left to render; each break leaves one
    // set.
    result.success = !stretch;
    if (!result.success)
        QFile::remove(job.wavPath);
    return result;
}

// Renders the whole timeline in one run. An inaudible project succeeds without a file, unless the
// job is live or the project has virtual assets; those get a silent track.
MixRenderResult renderMix(const MixRenderJob& job)
{
    AudioMixGraph graph = job.graphs ? job.graphs->audioGraph(job.project, {}) : AudioMixGraph{};
    const qint64 length = job.project.length();
    if (!graph.audible && (job.live || (length > 0 && job.project.hasVirtualAssets()))) {
        graph.audible = true;
        graph.inputs.clear();
        // Silence of the timeline's length: 1500 ms becomes atrim=duration=1.500.
        graph.filters = QStringList{QStringLiteral("anullsrc=r=48000:cl=stereo,atrim=duration=")
            + QString::number(length / 1000.0, 'f', 3) + QStringLiteral("[aout]")};
    }
    MixRenderResult result;
    if (!graph.audible) {
        if (cancelled(job))
            return cancelledResult(job);
        result.success = true;
        return result;
    }
    if (cancelled(job))
        return cancelledResult(job);
    const MixRoom room = mixRoom(job);
    // Checked before the script is written or ffmpeg is started.
    if (!room.refusal.isEmpty()) {
        result.detail = room.refusal;
        return result;
    }
    result.hasFile = true;

    if (!writeScript(job.scriptPath, graph.filters)) {
        result.detail = job.live ? QStringLiteral("无法写入实时混音缓存。") : QStringLiteral("无法写入混音缓存。");
    } else {
        QStringList output{QStringLiteral("-rf64"), QStringLiteral("auto"), job.wavPath};
        // A mix the disk cannot hold whole ends where the room does.
        if (!room.whole) {
            // Placed before the file name, since ffmpeg applies options to the output that follows
            // them. The division rounds down, so the limit stays within the room.
            output = QStringList{QStringLiteral("-t"),
                         platform::ffmpeg::seconds(room.frames * 1000 / std::max(1, job.format.sampleRate()))}
                + output;
        }
        const QStringList arguments = mixArgumentsTo(job, graph.inputs, output);
        // The command length is not checked for live jobs.
        if ((job.live || arguments.join(QLatin1Char(' ')).size() <= kMixCommandLimit) && !cancelled(job)) {
            QProcess ffmpeg;
            platform::applyProcessPriority(
                ffmpeg, job.live ? platform::ProcessPriority::Idle : platform::ProcessPriority::BelowNormal);
            ffmpeg.start(job.ffmpeg, arguments);
            bool wasCancelled = false;
            // Short waits instead of one long one, so that a cancel takes effect within about 20
            // ms.
            while (ffmpeg.state() != QProcess::NotRunning) {
                if (cancelled(job)) {
                    ffmpeg.kill();
                    ffmpeg.waitForFinished(killWaitMs);
                    wasCancelled = true;
                    break;
                }
                ffmpeg.waitForFinished(pollMs);
            }
            const bool ran = !wasCancelled && ffmpeg.error() != QProcess::FailedToStart
                && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
            // An exit code of 0 does not prove a usable file: readPcm has to find the samples, and
            // it supplies the offsets the caller plays from.
            result.success = ran && readPcm(job.wavPath, job.format, &result.dataOffset, &result.dataSize);
            result.detail = result.success ? QString() : failureDetail(ffmpeg);
        } else if (!cancelled(job)) {
            result.detail = QStringLiteral("路径过长，请缩短素材路径。");
        }
    }
    QFile::remove(job.scriptPath);
    // A cancel that came after ffmpeg finished still wins, and the WAV is deleted.
    if (cancelled(job))
        return cancelledResult(job);
    return result;
}

} // namespace tesk
