#include "editor/Export/ExportEstimate.h"

#include "model/Project.h"
#include "platform/LocalFiles.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace tesk {

QVariantMap exportEstimate(const Project& project, const QVariantMap& settings)
{
    const qint64 length = project.length();
    const double seconds = double(length) / 1000.0;
    const double width = project.canvasWidth;
    const double height = project.canvasHeight;
    double bytes = 0;
    double work = 0;

    if (settings.value(QStringLiteral("video"), false).toBool()) {
        const int asked = settings.value(QStringLiteral("videoHeight"), 0).toInt();
        const double h = asked > 0 ? asked : height;
        const double rate = settings.value(QStringLiteral("frameRate"), project.canvasFrameRate).toDouble();
        const double pixels = (width * h / std::max(height, 1.0)) * h;
        const int bitrate = settings.value(QStringLiteral("videoBitrate"), 0).toInt();
        const double video = bitrate > 0 ? bitrate : std::max(pixels * rate * 0.1 / 1000.0, 1000.0);
        bytes += (settings.value(QStringLiteral("videoAudioBitrate"), 192).toInt() + video) * 125 * seconds;
        double share = pixels * rate * seconds / (1920.0 * 1080.0 * 60.0);
        if (settings.value(QStringLiteral("videoCodec")).toString() == QLatin1String("hevc"))
            share *= 2;
        work += share;
    }
    if (settings.value(QStringLiteral("audio"), false).toBool()) {
        const QString format = settings.value(QStringLiteral("audioFormat")).toString();
        const double rate = settings.value(QStringLiteral("audioRate"), 48000).toDouble();
        if (format == QLatin1String("wav"))
            bytes += 4 * rate * seconds;
        else if (format == QLatin1String("flac"))
            bytes += 2.5 * rate * seconds;
        else
            bytes += settings.value(QStringLiteral("audioBitrate"), 192).toDouble() * 125 * seconds;
        work += 0.04 * seconds;
    }
    if (settings.value(QStringLiteral("gif"), false).toBool()) {
        const int asked = settings.value(QStringLiteral("gifHeight"), 480).toInt();
        const double g = asked > 0 ? asked : height;
        const double fps = settings.value(QStringLiteral("gifFps"), 15).toDouble();
        const double pixels = g * g * width / std::max(height, 1.0);
        bytes += fps * pixels * 0.35 * seconds;
        work += pixels * fps * seconds / (640.0 * 480.0 * 30.0);
    }
    if (settings.value(QStringLiteral("subtitle"), false).toBool()) {
        for (const TextClip& text : project.texts)
            bytes += double(text.text.toUtf8().size() + 60);
        work += 0.1;
    }
    return {{QStringLiteral("durationMs"), length}, {QStringLiteral("bytes"), qint64(bytes * 1.02)},
        {QStringLiteral("seconds"), int(std::ceil(work))}};
}

QString exportSpaceRefusal(const Project& project, const QVariantMap& settings, const QString& folder)
{
    const double bytes = exportEstimate(project, settings).value(QStringLiteral("bytes")).toDouble();
    if (platform::roomFor(folder, bytes))
        return {};
    return QStringLiteral("磁盘空间不足：导出约需 %1 GB，请清理目标磁盘或缩短时间线。")
        .arg(bytes / 1e9, 0, 'f', bytes < 1e11 ? 1 : 0);
}

QString exportFoldersGroup()
{
    return QStringLiteral("export/projectFolders");
}

QString exportFolderKey(const QString& projectPath)
{
    return exportFoldersGroup() + QLatin1Char('/')
        + QString::fromLatin1(QCryptographicHash::hash(projectPath.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString exportOutputName(const QString& projectName)
{
    static const QRegularExpression unsafe(QStringLiteral("[<>:\"/\\\\|?*\\x{0000}-\\x{001F}]"));
    static const QRegularExpression reserved(
        QStringLiteral("^(CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9])(?:\\..*)?$"), QRegularExpression::CaseInsensitiveOption);
    QString name = projectName.trimmed();
    name.replace(unsafe, QStringLiteral("_"));
    while (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' ')))
        name.chop(1);
    if (name.isEmpty())
        name = QStringLiteral("TESK");
    if (reserved.match(name).hasMatch())
        name.prepend(QLatin1Char('_'));
    return name;
}

} // namespace tesk
