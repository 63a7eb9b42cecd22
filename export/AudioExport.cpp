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
#include <algorithm>
#include <array>
#include <optional>

namespace tesk {

namespace {

constexpr qsizetype maxCommandLength = 28000;

constexpr std::array<int, 10> audioRates{22050, 24000, 32000, 44100, 48000, 64000, 88200, 96000, 176400, 192000};
constexpr std::array<int, 13> audioBitrates{64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 448, 512};

template <std::size_t N> bool listed(const std::array<int, N>& values, int value)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

// The codec arguments of a format, or nothing when the rate or bitrate break its rules.
std::optional<QStringList> codecArguments(const QString& suffix, int rate, int bitrate)
{
    if (!listed(audioRates, rate) || !listed(audioBitrates, bitrate))
        return std::nullopt;
    const QString kbits = QString::number(bitrate) + QLatin1Char('k');
    if (suffix == QLatin1String("wav"))
        return QStringList{QStringLiteral("-c:a"), QStringLiteral("pcm_s16le")};
    if (suffix == QLatin1String("flac"))
        return QStringList{QStringLiteral("-c:a"), QStringLiteral("flac")};
    if (suffix == QLatin1String("mp3")) {
        if (bitrate > 320 || (rate != 32000 && rate != 44100 && rate != 48000))
            return std::nullopt;
        return QStringList{QStringLiteral("-c:a"), QStringLiteral("libmp3lame"), QStringLiteral("-b:a"), kbits};
    }
    if (rate > 96000 || qint64(rate) * 12 < qint64(bitrate) * 1000)
        return std::nullopt;
    return QStringList{QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-b:a"), kbits};
}

} // namespace

bool ExportJob::startAudio(const Project& project, const QString& target, const QVariantMap& options)
{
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
    static const QStringList formats{
        QStringLiteral("wav"), QStringLiteral("mp3"), QStringLiteral("m4a"), QStringLiteral("flac")};
    if (const QString refusal
        = exportTargetRefusal(targetInfo, formats, QStringLiteral("请选择有效的音频导出目录和格式。"), work);
        !refusal.isEmpty())
        return refuse(refusal);
    const QString finalPath = targetInfo.absoluteFilePath();
    for (const MusicClip& clip : work.music) {
        const Asset* asset = work.asset(clip.assetId);
        const QString path = asset ? asset->path : QString();
        if (platform::regularLocalFile(path).isEmpty())
            return refuse(QStringLiteral("找不到音频素材：") + path);
    }
    const QString program = executable();
    if (program.isEmpty())
        return refuse(QStringLiteral("未找到 FFmpeg。请运行 scripts/setup-tools.ps1。"));

    const AudioGraph graph = buildAudioGraph(work, false, 0);
    if (!graph.audible)
        return refuse(QStringLiteral("时间线中没有可听音频"));

    const int rate = options.value(QStringLiteral("audioRate"), 48000).toInt();
    const int bitrate = options.value(QStringLiteral("audioBitrate"), 192).toInt();
    const std::optional<QStringList> codec = codecArguments(suffix, rate, bitrate);
    if (!codec)
        return refuse(QStringLiteral("导出配置无效"));

    const QString tempPath = targetInfo.absoluteDir().filePath(
        QStringLiteral(".tesk-") + QUuid::createUuid().toString(QUuid::WithoutBraces) + QLatin1Char('.') + suffix);
    const QString scriptPath = tempPath + QStringLiteral(".filters");
    const QByteArray script = graph.filters.join(QStringLiteral(";\n")).toUtf8();
    {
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
    arguments << QStringLiteral("-filter_complex_threads") << QStringLiteral("2")
              << QStringLiteral("-filter_complex_script") << scriptPath << QStringLiteral("-map")
              << QStringLiteral("[aout]") << QStringLiteral("-vn") << QStringLiteral("-sn") << QStringLiteral("-dn")
              << QStringLiteral("-map_metadata") << QStringLiteral("-1") << QStringLiteral("-ar")
              << QString::number(rate) << QStringLiteral("-ac") << QStringLiteral("2");
    arguments << *codec << tempPath;
    if (arguments.join(QLatin1Char(' ')).size() > maxCommandLength) {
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
