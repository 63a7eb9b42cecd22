/*
 * Checks a video or GIF export and turns it into an ffmpeg run. start works on its own rendered
 * copy of the project, refuses what cannot be exported, and decides whether the picture needs the
 * filter graph. Layers that ffmpeg cannot draw send it through preRender first, whose completion
 * calls start again with the baked files; otherwise launchVideo follows directly. launchVideo
 * writes the caption and filter files, assembles the command and fills the job's members before
 * launching. The bake and the ffmpeg run share m_running, m_cancelRequested and one progress
 * scale.
 */
#include "export/BakedLayers.h"
#include "export/ExportJob.h"
#include "export/ExportTarget.h"
#include "export/FilterNumbers.h"
#include "export/VideoFilterScript.h"
#include "export/VisualBakeJob.h"
#include "model/Project.h"
#include "platform/LocalFiles.h"
#include "platform/PathIdentity.h"
#include "render/VisualEffects.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>
#include <algorithm>
#include <cmath>
#include <limits>

namespace tesk {

namespace {

// Compared with the arguments joined by single spaces, so neither quoting nor the program's own
// path is counted. Windows allows 32767 characters for a whole command line.
constexpr qsizetype maxCommandLength = 28000;

// Layers ffmpeg cannot draw that have no pre-rendered file yet.
bool needsPreRender(const Project& work, const BakedFiles& baked)
{
    // A composite answers for all layers at once. This also lets the second pass through start go
    // on to ffmpeg.
    if (!baked.composite.isEmpty())
        return false;
    for (const Clip& clip : work.clips) {
        // Only the composite draws what an adjustment layer makes of the picture beneath it.
        if (clip.enabled && work.track(false, clip.lane).visible && clip.adjustmentLayer())
            return true;
        // Looked up after the adjustment test, so a baked file of its own does not settle the
        // matter for an adjustment layer.
        if (!clip.enabled || !work.track(false, clip.lane).visible || baked.clips.contains(clip.id))
            continue;
        if (!clip.codeAnimation.isEmpty() || needsVisualBake(clip.transform))
            return true;
    }
    for (const TextClip& text : work.texts) {
        if (!text.enabled || !work.textLaneVisible(text.lane) || baked.texts.contains(text.id))
            continue;
        // Texts with none of these become ASS captions. The "graphic" key counts by being present,
        // whatever its value.
        if (!text.transform.visual.isEmpty() || text.subtitle.value(QLatin1String("bilingual")).toBool()
            || text.subtitle.contains(QLatin1String("graphic")))
            return true;
    }
    return false;
}

// Whether two shown clips play at once. The plain chain draws only the top clip of each moment
// over black, which drops the lanes beneath wherever that clip leaves the canvas uncovered
// (scaled, moved, turned or of another shape), so a stack is drawn by the graph.
bool stackedClips(const Project& work)
{
    QList<std::pair<qint64, qint64>> spans;
    for (int i = 0; i < work.clips.size(); ++i) {
        const Clip& clip = work.clips.at(i);
        if (!clip.enabled || !work.track(false, clip.lane).visible)
            continue;
        const qint64 start = work.startOf(i);
        spans.append({start, addTime(start, clip.length())});
    }
    // Sorted by start, a span overlaps an earlier one exactly when it starts before the latest end
    // so far. Spans 0–1000 and 1000–2000 only touch and give false; 0–3000 and 500–1000 give true,
    // since 500 < 3000.
    std::sort(spans.begin(), spans.end());
    qint64 end = std::numeric_limits<qint64>::min();
    for (const auto& [start, stop] : std::as_const(spans)) {
        if (start < end)
            return true;
        end = std::max(end, stop);
    }
    return false;
}

// Replaces the video-codec options of a software command by a hardware encoder's.
QStringList hardwareArguments(const QStringList& software, const QString& encoder, int bitrate)
{
    // The codec block runs from "-c:v" up to "-c:a", else "-movflags", else the output path, and
    // is dropped whole. An option that must survive the switch to hardware therefore belongs
    // outside that stretch. The software command must contain "-c:v".
    const qsizetype from = software.indexOf(QStringLiteral("-c:v"));
    qsizetype to = software.indexOf(QStringLiteral("-c:a"), from);
    if (to < 0)
        to = software.indexOf(QStringLiteral("-movflags"), from);
    // The output path is the last argument and has to stay behind the codec options.
    if (to < 0)
        to = software.size() - 1;
    QStringList codec{QStringLiteral("-c:v"), encoder};
    if (encoder == QLatin1String("h264_nvenc"))
        codec << QStringLiteral("-preset") << QStringLiteral("p6") << QStringLiteral("-cq") << QStringLiteral("18");
    else if (encoder == QLatin1String("h264_qsv"))
        codec << QStringLiteral("-global_quality") << QStringLiteral("18");
    else
        codec << QStringLiteral("-quality") << QStringLiteral("quality") << QStringLiteral("-qp_i")
              << QStringLiteral("18") << QStringLiteral("-qp_p") << QStringLiteral("20");
    if (bitrate > 0)
        codec << QStringLiteral("-b:v") << QString::number(bitrate) + QLatin1Char('k');
    return software.mid(0, from) + codec + software.mid(to);
}

} // namespace

// False means nothing was started; the reason goes out through failed, except when a job is
// already running, which is turned down silently. True may mean that only the bake has begun.
bool ExportJob::start(const Project& project, const QString& target, const ExportRequest& request)
{
    if (m_running)
        return false;
    const auto refuse = [this](const QString& message) {
        emit failed(message);
        return false;
    };

    Project work = project.rendered(8);
    bool visualGraph = false;
    if (!work.texts.isEmpty())
        work.makeExplicit();
    // Disabled and hidden clips count here too, unlike in stackedClips, which looks at shown clips
    // only.
    for (const Clip& clip : work.clips) {
        if (!clip.codeAnimation.isEmpty() || !clip.transform.visual.isEmpty())
            visualGraph = true;
    }
    if (!visualGraph && work.positioned)
        visualGraph = stackedClips(work);
    if (visualGraph)
        work.makeExplicit();
    if (!project.valid() || work.length() <= 0)
        return refuse(QStringLiteral("请先加载有效视频，并在时间线上保留至少一个片段。"));
    // Each asset of the rendered copy is checked, used by a shown clip or not, so that a missing
    // file is reported here and not by ffmpeg. Virtual assets have no file to look for.
    for (const Asset& asset : work.assets) {
        if (!work.virtualAsset(asset.id) && platform::regularLocalFile(asset.path).isEmpty())
            return refuse(QStringLiteral("找不到素材：%1").arg(asset.path));
    }

    VideoEncoding encoding = request.video;
    // The requested rate wins over the canvas rate and is written back to work, so the filters and
    // the "-r" option agree: a 30 fps canvas exported at 60 is built at 60 throughout. The second
    // pass after a bake arrives at the same rate.
    encoding.frameRate = encoding.frameRate.value_or(work.canvasFrameRate);
    if (const QString refusal = videoEncodingRefusal(encoding); !refusal.isEmpty())
        return refuse(refusal);
    work.canvasFrameRate = *encoding.frameRate;

    const QFileInfo targetInfo(target);
    const QString suffix = targetInfo.suffix().toLower();
    static const QStringList formats = exportFormats(ExportKind::Video) + exportFormats(ExportKind::Gif);
    if (const QString refusal
        = exportTargetRefusal(targetInfo, formats, QStringLiteral("请选择有效的导出目录和格式。"), work);
        !refusal.isEmpty())
        return refuse(refusal);
    const QString finalPath = targetInfo.absoluteFilePath();
    // Tested before any baking, so an oversized GIF is refused without rendering its layers first.
    if (suffix == QLatin1String("gif")) {
        if (const QString refusal = gifSizeRefusal(work, encoding.height); !refusal.isEmpty())
            return refuse(refusal);
    }

    if (needsPreRender(work, request.baked)) {
        preRender(work, finalPath, request);
        return true;
    }
    return launchVideo(work, finalPath, request, visualGraph);
}

void ExportJob::preRender(const Project& work, const QString& target, const ExportRequest& request)
{
    // Deleted later: this may run inside the previous job's own completion. Its files go now.
    if (m_bakeJob) {
        m_bakeJob->discard();
        m_bakeJob.release()->deleteLater();
    }
    m_bakeJob = std::make_unique<VisualBakeJob>();
    // The handlers below keep this number and ignore their signal once a newer bake has raised the
    // member.
    const quint64 generation = ++m_bakeGeneration;
    m_progress = 0;
    m_running = true;
    m_cancelRequested = false;
    emit changed();
    connect(m_bakeJob.get(), &VisualBakeJob::progress, this, [this, generation](double fraction) {
        if (generation != m_bakeGeneration)
            return;
        // The bake fills the first 40 percent of the bar: a fraction of 0.5 shows as 0.2.
        // launchVideo goes on from 0.4.
        m_progress = 0.4 * fraction;
        emit changed();
    });
    connect(m_bakeJob.get(), &VisualBakeJob::failed, this, [this, generation](const QString& message) {
        if (generation != m_bakeGeneration)
            return;
        // Cleared before the signals go out, so a handler may start a new export at once.
        m_running = false;
        emit changed();
        emit failed(message);
    });
    // The plain pointer still names the bake that sent the signal when m_bakeJob already holds
    // another one.
    VisualBakeJob* bake = m_bakeJob.get();
    connect(bake, &VisualBakeJob::completed, this,
        [this, bake, generation, work, target, request](const BakedFiles& baked) {
            // A bake that finished as it was cancelled, or that nothing waits for any more.
            if (m_cancelRequested || generation != m_bakeGeneration) {
                bake->discard();
                return;
            }
            // Has to be cleared before start is called, which turns down any request while a job
            // is running.
            m_running = false;
            ExportRequest next = request;
            next.baked = baked;
            // Refused after all: no ffmpeg will read the layers.
            if (!start(work, target, next))
                bake->discard();
        });
    // Comes after the connections, so a signal sent from within start finds its handlers.
    m_bakeJob->start(work, m_animationFrames);
}

bool ExportJob::launchVideo(const Project& work, const QString& target, const ExportRequest& request, bool visualGraph)
{
    const auto refuse = [this](const QString& message) {
        emit failed(message);
        return false;
    };
    if (executable().isEmpty())
        return refuse(QStringLiteral("未找到 FFmpeg。请运行 scripts/setup-tools.ps1。"));

    const QFileInfo targetInfo(target);
    const QString suffix = targetInfo.suffix().toLower();
    const bool gif = suffix == QLatin1String("gif");
    // Lies in the target's directory, hence on the same volume, and keeps the suffix because
    // ffmpeg chooses the container by it. The filter script has the same name with ".filters"
    // added.
    const QString tempPath = targetInfo.absoluteDir().filePath(
        QStringLiteral(".tesk-") + QUuid::createUuid().toString(QUuid::WithoutBraces) + QLatin1Char('.') + suffix);
    const QString scriptPath = tempPath + QStringLiteral(".filters");
    const bool baked = request.baked.drewLayers();
    const VideoEncoding& encoding = request.video;

    // "-progress pipe:1" puts progress on stdout and leaves stderr to errors; "-n" keeps ffmpeg
    // from overwriting a file. No input may be added here, since buildVideoFilterScript numbers
    // the inputs from 0.
    QStringList arguments{QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"), QStringLiteral("-n"),
        QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-progress"), QStringLiteral("pipe:1")};
    const VideoFilterScript script
        = buildVideoFilterScript(work, visualGraph, gif, encoding.height, arguments, request.baked);

    // A member, because QTemporaryDir deletes its directory when destroyed and ffmpeg reads the
    // captions during the run. The file name must match the one in the "ass" filter.
    m_captionDir.reset();
    if (!script.captions.isEmpty()) {
        m_captionDir = std::make_unique<QTemporaryDir>();
        const QByteArray bytes = script.captions.toUtf8();
        QFile file(m_captionDir->isValid() ? m_captionDir->filePath(QStringLiteral("captions.ass")) : QString());
        if (!m_captionDir->isValid() || !file.open(QIODevice::WriteOnly | QIODevice::NewOnly)
            || file.write(bytes) != bytes.size()) {
            file.close();
            m_captionDir.reset();
            return refuse(QStringLiteral("无法创建字幕导出缓存。"));
        }
    }

    // Each entry is a complete piece of the graph; ffmpeg separates chains by semicolons. The
    // block below closes the file, and so flushes it, before ffmpeg opens it.
    const QByteArray filterText = script.filters.join(QStringLiteral(";\n")).toUtf8();
    {
        QFile file(scriptPath);
        // NewOnly: the name is fresh, so anything already there is not ours to replace.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            m_captionDir.reset();
            return refuse(QStringLiteral("无法创建导出临时文件。"));
        }
        // A short write, as on a full disk, leaves a file that we created, so it is removed here.
        if (file.write(filterText) != filterText.size()) {
            file.close();
            file.remove();
            m_captionDir.reset();
            return refuse(QStringLiteral("无法创建导出临时文件。"));
        }
    }

    // Scaling, turning and laying layers split their rows over the filter threads.
    arguments << QStringLiteral("-filter_complex_threads") << QString::number(std::max(2, QThread::idealThreadCount()))
              << QStringLiteral("-filter_complex_script") << scriptPath << QStringLiteral("-map") << script.videoLabel;
    if (script.audible)
        arguments << QStringLiteral("-map") << QStringLiteral("[aout]");
    // Subtitle and data streams are left out, and the rotation tag is reset because the filters
    // already deliver an upright picture.
    arguments << QStringLiteral("-sn") << QStringLiteral("-dn") << QStringLiteral("-metadata:s:v:0")
              << QStringLiteral("rotate=0") << QStringLiteral("-r") << generalNumber(work.canvasFrameRate)
              << QStringLiteral("-fps_mode") << QStringLiteral("cfr");
    if (gif) {
        arguments << QStringLiteral("-c:v") << QStringLiteral("gif") << QStringLiteral("-loop") << QStringLiteral("0");
    } else {
        // hardwareArguments relies on this order: video codec options, then audio, then
        // "-movflags", with the output path last.
        const bool hevc = encoding.codec == VideoCodec::Hevc;
        arguments << QStringLiteral("-c:v") << (hevc ? QStringLiteral("libx265") : QStringLiteral("libx264"))
                  << QStringLiteral("-threads") << QStringLiteral("4") << QStringLiteral("-preset")
                  << QStringLiteral("veryfast");
        if (hevc)
            arguments << QStringLiteral("-x265-params") << QStringLiteral("pools=4:frame-threads=2");
        if (encoding.videoBitrate > 0)
            arguments << QStringLiteral("-b:v") << QString::number(encoding.videoBitrate) + QLatin1Char('k');
        else
            arguments << QStringLiteral("-crf") << QStringLiteral("20");
        if (script.audible)
            arguments << QStringLiteral("-c:a") << QStringLiteral("aac") << QStringLiteral("-b:a")
                      << QString::number(encoding.audioBitrate) + QLatin1Char('k') << QStringLiteral("-ar")
                      << QString::number(encoding.audioRate);
        if (suffix == QLatin1String("mp4") || suffix == QLatin1String("mov"))
            arguments << QStringLiteral("-movflags") << QStringLiteral("+faststart");
    }
    arguments << tempPath;

    // The complete software command is kept beside the hardware one. Both read the same script and
    // write the same temporary file.
    m_softwareArguments = arguments;
    m_hardwareFallback = false;
    QStringList run = arguments;
    // An encoder name outside this list leaves the software command in place, as do HEVC and GIF.
    if (!gif && encoding.codec == VideoCodec::H264) {
        static const QStringList hardwareEncoders{
            QStringLiteral("h264_nvenc"), QStringLiteral("h264_qsv"), QStringLiteral("h264_amf")};
        if (request.encoder.hardware && hardwareEncoders.contains(request.encoder.encoder)) {
            run = hardwareArguments(arguments, request.encoder.encoder, encoding.videoBitrate);
            m_hardwareFallback = true;
        }
    }

    // Filters live in the script file, so mainly the inputs and their paths add up here: 200
    // inputs of 150 characters make 30000 and are refused. The files written above are removed,
    // since no run will use them.
    if (run.join(QLatin1Char(' ')).size() > maxCommandLength) {
        QFile::remove(scriptPath);
        m_captionDir.reset();
        m_hardwareFallback = false;
        return refuse(QStringLiteral("路径过长或片段过多，请缩短素材路径或减少片段数量。"));
    }

    // The paths, duration and progress are set only once no refusal can follow.
    m_finalPath = target;
    m_tempPath = tempPath;
    m_filterScriptPath = scriptPath;
    m_durationMs = work.length();
    m_videoFrameRate = work.canvasFrameRate;
    m_baked = baked;
    m_cancelRequested = false;
    m_progress = baked ? 0.4 : 0.0;
    m_stdoutBuffer.clear();
    m_stderrTail.clear();
    launch(run);
    return true;
}

} // namespace tesk
