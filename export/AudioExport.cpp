/*
 * Checks an audio export request, turns the project into an FFmpeg filter graph and starts the
 * encoder on it. The graph goes into a script file beside the target, and the output is directed
 * to a temporary name there. Paths, duration and progress are stored in the job only once every
 * check has passed, just before launch, so a refused request leaves those fields as they were.
 */
#include "export/AudioGraph.h"
#include "export/ExportJob.h"
#include "export/ExportTarget.h"
#include "model/Project.h"
#include "platform/LocalFiles.h"
#include "platform/PathIdentity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <optional>

namespace tesk {

namespace {

// Counted in UTF-16 units over the arguments joined by single spaces, without the program path.
constexpr qsizetype maxCommandLength = 28000;

} // namespace

bool ExportJob::startAudio(const Project& project, const QString& target, const ExportRequest& request)
{
    // A busy job returns false without emitting failed, unlike the refusals below, and keeps its
    // state.
    if (m_running)
        return false;
    m_hardwareFallback = false;
    m_baked = false;

    const auto refuse = [this](const QString& message) {
        emit failed(message);
        return false;
    };

    Project work = project.rendered(8);
    work.makeExplicit();
    if (!project.valid() || (work.clips.isEmpty() && work.music.isEmpty()) || work.length() <= 0)
        return refuse(QStringLiteral("请选择有效的音频片段。"));

    const QFileInfo targetInfo(target);
    const QString suffix = targetInfo.suffix().toLower();
    if (const QString refusal = exportTargetRefusal(
            targetInfo, exportFormats(ExportKind::Audio), QStringLiteral("请选择有效的音频导出目录和格式。"), work);
        !refusal.isEmpty())
        return refuse(refusal);
    const QString finalPath = targetInfo.absoluteFilePath();
    for (const MusicClip& clip : work.music) {
        const Asset* asset = work.asset(clip.assetId);
        const QString path = asset ? asset->path : QString();
        if (platform::regularLocalFile(path).isEmpty())
            return refuse(QStringLiteral("找不到音频素材：%1").arg(path));
    }
    const QString program = executable();
    if (program.isEmpty())
        return refuse(QStringLiteral("未找到 FFmpeg。请运行 scripts/setup-tools.ps1。"));

    // Inputs are numbered from 0, so graph.inputs must supply the first inputs on the command
    // line. Muted music still counts as audible here; only a project with no music and no clip
    // whose asset has audio is refused.
    const AudioGraph graph = buildAudioGraph(work, false, 0);
    if (!graph.audible)
        return refuse(QStringLiteral("时间线中没有可听音频"));

    const std::optional<QStringList> codec = audioCodecArguments(suffix, request.audio);
    if (!codec)
        return refuse(QStringLiteral("导出配置无效"));

    // The suffix stays last because FFmpeg can pick the container from it: a wav export writes
    // .tesk-<uuid>.wav and reads .tesk-<uuid>.wav.filters.
    const QString tempPath = targetInfo.absoluteDir().filePath(
        QStringLiteral(".tesk-") + QUuid::createUuid().toString(QUuid::WithoutBraces) + QLatin1Char('.') + suffix);
    const QString scriptPath = tempPath + QStringLiteral(".filters");
    const QByteArray script = graph.filters.join(QStringLiteral(";\n")).toUtf8();
    {
        // The block's end closes the file, flushing the script before FFmpeg opens it.
        QFile file(scriptPath);
        // NewOnly: the script's name is fresh, so anything already there is not ours to replace.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            return refuse(QStringLiteral("无法创建导出临时文件。"));
        }
        if (file.write(script) != script.size()) {
            file.close();
            file.remove();
            return refuse(QStringLiteral("无法创建导出临时文件。"));
        }
    }

    QStringList arguments{QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"), QStringLiteral("-n"),
        QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-progress"), QStringLiteral("pipe:1")};
    arguments << graph.inputs;
    // [aout] is the label that mixLine puts on the final mix; -ar then converts from the graph's
    // 48000 Hz if another rate was requested.
    arguments << QStringLiteral("-filter_complex_threads") << QStringLiteral("2")
              << QStringLiteral("-filter_complex_script") << scriptPath << QStringLiteral("-map")
              << QStringLiteral("[aout]") << QStringLiteral("-vn") << QStringLiteral("-sn") << QStringLiteral("-dn")
              << QStringLiteral("-map_metadata") << QStringLiteral("-1") << QStringLiteral("-ar")
              << QString::number(request.audio.rate) << QStringLiteral("-ac") << QStringLiteral("2");
    arguments << *codec << tempPath;
    if (arguments.join(QLatin1Char(' ')).size() > maxCommandLength) {
        // m_filterScriptPath is not set yet, so the script has to be removed here.
        QFile::remove(scriptPath);
        return refuse(QStringLiteral("路径过长，请缩短素材路径。"));
    }

    m_finalPath = finalPath;
    m_tempPath = tempPath;
    m_filterScriptPath = scriptPath;
    m_durationMs = work.length();
    m_videoFrameRate = 0;
    m_progress = 0;
    m_cancelRequested = false;
    m_stdoutBuffer.clear();
    m_stderrTail.clear();
    launch(arguments);
    return true;
}

} // namespace tesk
