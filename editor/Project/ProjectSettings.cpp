/*
 * Reads and writes the settings document kept in the project's library, and shapes project data
 * into key/value maps for display. Reading the document yields a detached copy, so a change takes
 * effect only when storeProjectSettingsDocument puts it back. readProjectSettings lays the stored
 * values over the defaults of ProjectSettings, and projectInfoMap builds on that result. The music
 * and main-track maps come straight from the project and do not touch the document.
 */
#include "editor/Project/ProjectSettings.h"

#include <QFileInfo>
#include <QJsonValue>
#include <numeric>

namespace tesk {

namespace {

// The type is tested first because toString on a number or a missing key gives an empty string,
// which would hide the fallback.
QString stringOr(const QJsonObject& object, const QString& key, const QString& fallback)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? value.toString() : fallback;
}

// toBool gives false for anything that is not a bool, so without the test a missing freeLayers
// would read as off although its default is on.
bool boolOr(const QJsonObject& object, const QString& key, bool fallback)
{
    const QJsonValue value = object.value(key);
    return value.isBool() ? value.toBool() : fallback;
}

} // namespace

QJsonObject projectSettingsDocument(const Project& project)
{
    // A missing or non-object entry reads as an empty object, so callers can insert into the
    // result without a check.
    return project.library.value(QStringLiteral("projectSettings")).toObject();
}

void storeProjectSettingsDocument(Project& project, const QJsonObject& document)
{
    // Replaces the whole document. Start from projectSettingsDocument and add to it, or the other
    // stored options are lost.
    project.library.insert(QStringLiteral("projectSettings"), document);
}

ProjectSettings readProjectSettings(const Project& project)
{
    const QJsonObject document = projectSettingsDocument(project);
    // The fresh object supplies the fallbacks below, so the defaults are written once, in the
    // struct.
    ProjectSettings settings;
    settings.colorSpace = stringOr(document, QStringLiteral("colorSpace"), settings.colorSpace);
    settings.floatPipeline = boolOr(document, QStringLiteral("floatPipeline"), settings.floatPipeline);
    settings.importMode = stringOr(document, QStringLiteral("importMode"), settings.importMode);
    settings.freeLayers = boolOr(document, QStringLiteral("freeLayers"), settings.freeLayers);
    settings.proxyEnabled = boolOr(document, QStringLiteral("proxyEnabled"), settings.proxyEnabled);
    // The ratio label and resolution mode are kept per timeline, by id. A gap at any level gives
    // an empty object, and both then read as defaults.
    const QJsonObject timeline
        = document.value(QStringLiteral("timelines")).toObject().value(project.timelineId).toObject();
    settings.ratioLabel = stringOr(timeline, QStringLiteral("ratioLabel"), settings.ratioLabel);
    settings.resolutionMode = stringOr(timeline, QStringLiteral("resolutionMode"), settings.resolutionMode);
    return settings;
}

QString canvasRatioText(int width, int height)
{
    // The divisor is 0 only when both sides are 0; that case must leave before the division. 1920
    // × 1080 has divisor 120 and gives "16:9".
    const int divisor = std::gcd(width, height);
    if (divisor == 0)
        return QStringLiteral("0:0");
    return QStringLiteral("%1:%2").arg(width / divisor).arg(height / divisor);
}

QVariantMap projectInfoMap(const Project& project, const ProjectInfoContext& context)
{
    const ProjectSettings settings = readProjectSettings(project);
    // The stored text is not limited to known modes when read, so anything other than "copy" is
    // shown as keeping media in place.
    const bool copy = settings.importMode == QLatin1String("copy");
    return {
        {QStringLiteral("name"), context.name},
        {QStringLiteral("path"), context.path},
        {QStringLiteral("folder"), context.path.isEmpty() ? QString() : QFileInfo(context.path).absolutePath()},
        {QStringLiteral("colorSpace"), settings.colorSpace},
        {QStringLiteral("floatPipeline"), settings.floatPipeline},
        {QStringLiteral("importMode"), copy ? QStringLiteral("复制进工程素材目录") : QStringLiteral("保留在原有位置")},
        {QStringLiteral("copyMedia"), copy},
        {QStringLiteral("freeLayers"), settings.freeLayers},
        {QStringLiteral("proxyMode"),
            settings.proxyEnabled ? QStringLiteral("已开启") : QStringLiteral("关闭（原始素材）")},
        {QStringLiteral("ratioLabel"), settings.ratioLabel},
        {QStringLiteral("resolutionMode"), settings.resolutionMode},
        {QStringLiteral("timelineName"), project.timelineName},
        {QStringLiteral("timelineDisplayName"), context.timelineDisplayName},
        {QStringLiteral("ratio"), canvasRatioText(project.canvasWidth, project.canvasHeight)},
        {QStringLiteral("resolution"), QStringLiteral("%1 × %2").arg(project.canvasWidth).arg(project.canvasHeight)},
        {QStringLiteral("frameRate"), project.canvasFrameRate},
    };
}

QVariantMap musicSettingsMap(const Project& project, int index)
{
    if (index < 0 || index >= project.music.size())
        return {};
    const MusicClip& clip = project.music.at(index);
    // A music clip whose asset is gone keeps its own times; name and duration read empty.
    const Asset* asset = project.asset(clip.assetId);
    // The duration is the asset's own length, not the span between the clip's in and out points,
    // so trimming the clip does not change it.
    return {
        {QStringLiteral("name"), asset ? QFileInfo(asset->path).fileName() : QString()},
        {QStringLiteral("duration"), asset ? asset->durationMs : qint64(0)},
        {QStringLiteral("start"), clip.startMs},
        {QStringLiteral("inPoint"), clip.inMs},
        {QStringLiteral("outPoint"), clip.outMs},
        {QStringLiteral("volume"), clip.volume},
        {QStringLiteral("fadeIn"), clip.fadeInMs},
        {QStringLiteral("fadeOut"), clip.fadeOutMs},
    };
}

QVariantMap mainTrackSummary(const Project& project, bool audio)
{
    const TrackState& own = audio ? project.audioTrack : project.videoTrack;
    const TrackState& other = audio ? project.videoTrack : project.audioTrack;
    bool audible = false;
    // A positioned project answers for main lane 0 itself; otherwise the answer is worked out from
    // the two main tracks alone.
    if (project.positioned) {
        audible = project.audible(audio, 0);
    } else if (audio) {
        // The video track's solo silences this one only while that track has clips and is visible.
        // With video soloed, visible and filled, an audio track without solo is not heard; hide
        // the video and it is heard again.
        audible = !own.muted && (own.solo || project.clips.isEmpty() || !other.solo || !other.visible);
    } else {
        // The mirror case: the picture track must also be visible itself, and an audio solo counts
        // only when the project has music.
        audible = own.visible && !own.muted && (own.solo || project.music.isEmpty() || !other.solo);
    }
    return {
        {QStringLiteral("locked"), own.locked},
        {QStringLiteral("visible"), own.visible},
        {QStringLiteral("muted"), own.muted},
        {QStringLiteral("solo"), own.solo},
        {QStringLiteral("audible"), audible},
    };
}

} // namespace tesk
