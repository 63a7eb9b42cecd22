#include "media/audio/AudioMixRender.h"

#include "media/audio/AudioGraphSource.h"
#include "media/audio/PcmFile.h"
#include "platform/LocalFiles.h"
#include "platform/ProcessPriority.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace tesk {

namespace {

constexpr int pollMs = 20;
constexpr int killWaitMs = 2000;
constexpr qsizetype detailBytes = 4096;

QString codecOf(const QAudioFormat& format)
{
    switch (format.sampleFormat()) {
    case QAudioFormat::Int32:
        return QStringLiteral("pcm_s32le");
    case QAudioFormat::Float:
        return QStringLiteral("pcm_f32le");
    case QAudioFormat::UInt8:
        return QStringLiteral("pcm_u8");
    default:
        return QStringLiteral("pcm_s16le");
    }
}

bool cancelled(const MixRenderJob& job)
{
    return job.cancel && job.cancel->load();
}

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
    QStringList arguments{QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"), QStringLiteral("-n"),
        QStringLiteral("-loglevel"), QStringLiteral("error")};
    for (qsizetype i = 0; i < inputs.size(); ++i) {
        const bool threadCount = i > 0 && inputs.at(i - 1) == QLatin1String("-threads");
        arguments << (threadCount ? QStringLiteral("1") : inputs.at(i));
    }
    arguments << QStringLiteral("-filter_complex_threads") << (job.live ? QStringLiteral("1") : QStringLiteral("2"))
              << QStringLiteral("-filter_complex_script") << job.scriptPath << QStringLiteral("-map")
              << QStringLiteral("[aout]") << QStringLiteral("-vn") << QStringLiteral("-c:a") << codecOf(job.format)
              << QStringLiteral("-ar") << QString::number(job.format.sampleRate()) << QStringLiteral("-ac")
              << QString::number(job.format.channelCount()) << QStringLiteral("-rf64") << QStringLiteral("auto")
              << job.wavPath;
    return arguments;
}

MixRenderResult renderMix(const MixRenderJob& job)
{
    AudioMixGraph graph = job.graphs ? job.graphs->audioGraph(job.project) : AudioMixGraph{};
    const qint64 length = job.project.length();
    if (!graph.audible && (job.live || (length > 0 && job.project.hasVirtualAssets()))) {
        graph.audible = true;
        graph.inputs.clear();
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
    // A timeline of absurd length would fill the disk long before its mix ends.
    const double pcmBytes = double(length) / 1000.0 * job.format.sampleRate() * job.format.bytesPerFrame();
    if (!platform::roomFor(QFileInfo(job.wavPath).absolutePath(), pcmBytes)) {
        result.detail = QStringLiteral("临时文件夹所在磁盘空间不足：混音需要约 %1 GB。")
                            .arg(pcmBytes / 1e9, 0, 'f', pcmBytes < 1e11 ? 1 : 0);
        return result;
    }
    result.hasFile = true;

    const QByteArray script = graph.filters.join(QStringLiteral(";\n")).toUtf8();
    QFile scriptFile(job.scriptPath);
    bool written = scriptFile.open(QIODevice::WriteOnly | QIODevice::Truncate);
    written = written && scriptFile.write(script) == script.size();
    scriptFile.close();
    if (!written) {
        result.detail = job.live ? QStringLiteral("无法写入实时混音缓存。") : QStringLiteral("无法写入混音缓存。");
    } else {
        const QStringList arguments = mixArguments(job, graph.inputs);
        if ((job.live || arguments.join(QLatin1Char(' ')).size() <= kMixCommandLimit) && !cancelled(job)) {
            QProcess ffmpeg;
            platform::applyProcessPriority(
                ffmpeg, job.live ? platform::ProcessPriority::Idle : platform::ProcessPriority::BelowNormal);
            ffmpeg.start(job.ffmpeg, arguments);
            bool wasCancelled = false;
            while (ffmpeg.state() != QProcess::NotRunning) {
                if (cancelled(job)) {
                    ffmpeg.kill();
                    ffmpeg.waitForFinished(killWaitMs);
                    wasCancelled = true;
                    break;
                }
                ffmpeg.waitForFinished(pollMs);
            }
            result.detail = QString::fromUtf8(ffmpeg.readAllStandardError().right(detailBytes));
            result.success = !wasCancelled && ffmpeg.error() != QProcess::FailedToStart
                && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0
                && readPcm(job.wavPath, job.format, &result.dataOffset, &result.dataSize);
        }
    }
    QFile::remove(job.scriptPath);
    if (cancelled(job))
        return cancelledResult(job);
    return result;
}

} // namespace tesk
