#include "model/ProjectFile.h"
#include "model/ProjectPaths.h"
#include "model/ProjectTime.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>

namespace tesk {
namespace {

QString relativePath(const QString& path, const QDir& folder)
{
    return path.isEmpty() ? path : folder.relativeFilePath(path);
}

QJsonArray markerJson(const QList<qint64>& markers)
{
    QJsonArray array;
    for (const qint64 marker : markers) {
        array.append(marker);
    }
    return array;
}

// The visual document of a main clip with its file paths made relative.
QJsonObject relativeVisual(QJsonObject visual, const QDir& folder)
{
    static const QStringList pathKeys{
        QStringLiteral("visionData"), QStringLiteral("portraitData"), QStringLiteral("gradeLutPath")};
    for (const QString& key : pathKeys) {
        const QString path = visual.value(key).toString();
        if (!path.isEmpty()) {
            visual.insert(key, relativePath(path, folder));
        }
    }
    return visual;
}

QJsonObject assetJson(const Asset& asset, const QDir& folder)
{
    QJsonObject object;
    object.insert(QStringLiteral("id"), asset.id);
    object.insert(QStringLiteral("path"), relativePath(asset.path, folder));
    object.insert(QStringLiteral("durationMs"), asset.durationMs);
    object.insert(QStringLiteral("hasAudio"), asset.hasAudio);
    object.insert(QStringLiteral("width"), asset.width);
    object.insert(QStringLiteral("height"), asset.height);
    object.insert(QStringLiteral("frameRate"), asset.frameRate);
    object.insert(QStringLiteral("audioOnly"), asset.audioOnly);
    object.insert(QStringLiteral("stillImage"), asset.stillImage);
    object.insert(QStringLiteral("internalGenerated"), asset.internalGenerated);
    return object;
}

QJsonObject clipTransformJson(const ClipTransform& transform, const QDir& folder)
{
    QJsonObject object;
    object.insert(QStringLiteral("scaleX"), transform.scaleX);
    object.insert(QStringLiteral("scaleY"), transform.scaleY);
    object.insert(QStringLiteral("x"), transform.x);
    object.insert(QStringLiteral("y"), transform.y);
    object.insert(QStringLiteral("rotation"), transform.rotation);
    object.insert(QStringLiteral("radius"), transform.radius);
    object.insert(QStringLiteral("uniform"), transform.uniform);
    object.insert(QStringLiteral("mirror"), transform.mirror);
    object.insert(QStringLiteral("visual"), relativeVisual(transform.visual, folder));
    return object;
}

QJsonObject clipJson(const Clip& clip, qint64 startMs, const QDir& folder)
{
    QJsonObject object;
    object.insert(QStringLiteral("id"), clip.id);
    object.insert(QStringLiteral("assetId"), clip.assetId);
    object.insert(QStringLiteral("inMs"), clip.inMs);
    object.insert(QStringLiteral("outMs"), clip.outMs);
    object.insert(QStringLiteral("startMs"), startMs);
    object.insert(QStringLiteral("lane"), clip.lane);
    object.insert(QStringLiteral("enabled"), clip.enabled);
    object.insert(QStringLiteral("reversed"), clip.reversed);
    object.insert(QStringLiteral("groupId"), clip.groupId);
    object.insert(QStringLiteral("volume"), clip.volume);
    object.insert(QStringLiteral("fadeInMs"), clip.fadeInMs);
    object.insert(QStringLiteral("fadeOutMs"), clip.fadeOutMs);
    object.insert(QStringLiteral("audioFades"), fadeJson(clip.audioFades));
    object.insert(QStringLiteral("markers"), markerJson(clip.markers));
    object.insert(QStringLiteral("audioSettings"), clip.audioSettings);
    object.insert(QStringLiteral("timing"), clip.timing);
    object.insert(QStringLiteral("codeAnimation"), clip.codeAnimation);
    object.insert(QStringLiteral("transform"), clipTransformJson(clip.transform, folder));
    return object;
}

QJsonObject musicJson(const MusicClip& clip)
{
    QJsonObject object;
    object.insert(QStringLiteral("id"), clip.id);
    object.insert(QStringLiteral("assetId"), clip.assetId);
    object.insert(QStringLiteral("startMs"), clip.startMs);
    object.insert(QStringLiteral("inMs"), clip.inMs);
    object.insert(QStringLiteral("outMs"), clip.outMs);
    object.insert(QStringLiteral("volume"), clip.volume);
    object.insert(QStringLiteral("fadeInMs"), clip.fadeInMs);
    object.insert(QStringLiteral("fadeOutMs"), clip.fadeOutMs);
    object.insert(QStringLiteral("lane"), clip.lane);
    object.insert(QStringLiteral("enabled"), clip.enabled);
    object.insert(QStringLiteral("reversed"), clip.reversed);
    object.insert(QStringLiteral("groupId"), clip.groupId);
    object.insert(QStringLiteral("audioFades"), fadeJson(clip.audioFades));
    object.insert(QStringLiteral("markers"), markerJson(clip.markers));
    object.insert(QStringLiteral("audioSettings"), clip.audioSettings);
    object.insert(QStringLiteral("timing"), clip.timing);
    return object;
}

// The subtitle document with its graphic image path made relative.
QJsonObject relativeSubtitle(QJsonObject subtitle, const QDir& folder)
{
    const QString graphicKey = QStringLiteral("graphic");
    const QString pathKey = QStringLiteral("path");
    QJsonObject graphic = subtitle.value(graphicKey).toObject();
    if (graphic.contains(pathKey)) {
        graphic.insert(pathKey, relativePath(graphic.value(pathKey).toString(), folder));
        subtitle.insert(graphicKey, graphic);
    }
    return subtitle;
}

QJsonObject textJson(const TextClip& clip, const QDir& folder)
{
    QJsonObject transform;
    transform.insert(QStringLiteral("scaleX"), clip.transform.scaleX);
    transform.insert(QStringLiteral("scaleY"), clip.transform.scaleY);
    transform.insert(QStringLiteral("x"), clip.transform.x);
    transform.insert(QStringLiteral("y"), clip.transform.y);
    transform.insert(QStringLiteral("rotation"), clip.transform.rotation);
    transform.insert(QStringLiteral("uniform"), clip.transform.uniform);
    transform.insert(QStringLiteral("visual"), clip.transform.visual);

    QJsonObject object;
    object.insert(QStringLiteral("id"), clip.id);
    object.insert(QStringLiteral("text"), clip.text);
    object.insert(QStringLiteral("startMs"), clip.startMs);
    object.insert(QStringLiteral("durationMs"), clip.durationMs);
    object.insert(QStringLiteral("lane"), clip.lane);
    object.insert(QStringLiteral("enabled"), clip.enabled);
    object.insert(QStringLiteral("fontSize"), clip.fontSize);
    object.insert(QStringLiteral("markers"), markerJson(clip.markers));
    object.insert(QStringLiteral("subtitle"), relativeSubtitle(clip.subtitle, folder));
    object.insert(QStringLiteral("highlights"), QJsonArray::fromStringList(clip.highlights));
    object.insert(QStringLiteral("transform"), transform);
    object.insert(QStringLiteral("groupId"), clip.groupId);
    return object;
}

QJsonArray laneStatesJson(int laneCount, const QMap<int, TrackState>& states)
{
    QJsonArray array;
    for (int lane = 1; lane < laneCount; ++lane) {
        array.append(trackStateJson(states.value(lane, TrackState{})));
    }
    return array;
}

} // namespace

QJsonArray fadeJson(const QList<AudioFadeEnvelope>& envelopes)
{
    QJsonArray array;
    for (const AudioFadeEnvelope& envelope : envelopes) {
        QJsonObject object;
        object.insert(QStringLiteral("offset"), envelope.offset);
        object.insert(QStringLiteral("length"), envelope.length);
        object.insert(QStringLiteral("in"), envelope.in);
        object.insert(QStringLiteral("out"), envelope.out);
        array.append(object);
    }
    return array;
}

QJsonObject trackStateJson(const TrackState& state)
{
    QJsonObject object;
    object.insert(QStringLiteral("locked"), state.locked);
    object.insert(QStringLiteral("visible"), state.visible);
    object.insert(QStringLiteral("muted"), state.muted);
    object.insert(QStringLiteral("solo"), state.solo);
    return object;
}

QJsonObject projectJson(const Project& project, const QDir& projectFolder)
{
    QJsonArray assets;
    for (const Asset& asset : project.assets) {
        assets.append(assetJson(asset, projectFolder));
    }

    // A file always carries explicit starts, also in sequential layout.
    QJsonArray clips;
    qint64 sequentialStart = 0;
    for (const Clip& clip : project.clips) {
        const qint64 start = project.positioned ? clip.startMs : sequentialStart;
        clips.append(clipJson(clip, start, projectFolder));
        // Saturating: snapshots are also taken of projects not yet checked.
        sequentialStart = addTime(sequentialStart, clip.length());
    }

    QJsonArray music;
    for (const MusicClip& clip : project.music) {
        music.append(musicJson(clip));
    }

    QJsonArray texts;
    for (const TextClip& clip : project.texts) {
        texts.append(textJson(clip, projectFolder));
    }

    QJsonArray textTracks;
    for (const TrackState& state : project.textTracks) {
        textTracks.append(trackStateJson(state));
    }

    QJsonArray trackOrder;
    for (const TrackRef& ref : project.trackOrder) {
        QJsonObject entry;
        entry.insert(QStringLiteral("audio"), ref.audio);
        entry.insert(QStringLiteral("lane"), ref.lane);
        trackOrder.append(entry);
    }

    QJsonArray otherTimelines;
    for (const QJsonObject& snapshot : project.otherTimelines) {
        otherTimelines.append(timelineVisionPaths(snapshot, projectFolder, true));
    }

    QJsonObject tracks;
    tracks.insert(QStringLiteral("video"), trackStateJson(project.videoTrack));
    tracks.insert(QStringLiteral("audio"), trackStateJson(project.audioTrack));

    QJsonObject canvas;
    canvas.insert(QStringLiteral("width"), project.canvasWidth);
    canvas.insert(QStringLiteral("height"), project.canvasHeight);
    canvas.insert(QStringLiteral("frameRate"), project.canvasFrameRate);

    QJsonObject json;
    json.insert(QStringLiteral("timelineId"), project.timelineId);
    json.insert(QStringLiteral("timelineName"), project.timelineName);
    json.insert(QStringLiteral("timelineNameDefault"), project.timelineNameDefault);
    json.insert(QStringLiteral("timelineOrdinal"), project.timelineOrdinal);
    json.insert(QStringLiteral("timelinePinned"), project.timelinePinned);
    json.insert(QStringLiteral("otherTimelines"), otherTimelines);
    json.insert(QStringLiteral("markers"), markerJson(project.markers));
    json.insert(QStringLiteral("mainMagnet"), project.mainMagnet);
    json.insert(QStringLiteral("autoSnap"), project.autoSnap);
    json.insert(QStringLiteral("linkage"), project.linkage);
    json.insert(QStringLiteral("previewAxis"), project.previewAxis);
    json.insert(QStringLiteral("previewAxisAudio"), project.previewAxisAudio);
    json.insert(QStringLiteral("primaryVideoLane"), project.primaryLane());
    json.insert(QStringLiteral("primaryTrack"), QStringLiteral("video"));
    json.insert(QStringLiteral("primaryTrackAnchors"), QJsonArray::fromStringList(project.primaryTrackAnchors));
    json.insert(QStringLiteral("name"), project.name);
    json.insert(QStringLiteral("library"), project.library);
    json.insert(QStringLiteral("version"), kProjectFileVersion);
    json.insert(QStringLiteral("texts"), texts);
    json.insert(QStringLiteral("textTracks"), textTracks);
    json.insert(QStringLiteral("trackOrder"), trackOrder);
    json.insert(QStringLiteral("positioned"), project.positioned);
    json.insert(QStringLiteral("videoLanes"), laneStatesJson(project.videoLaneCount, project.videoLaneStates));
    json.insert(QStringLiteral("audioLanes"), laneStatesJson(project.audioLaneCount, project.audioLaneStates));
    json.insert(QStringLiteral("tracks"), tracks);
    json.insert(QStringLiteral("music"), music);
    json.insert(QStringLiteral("originalVolume"), project.originalVolume);
    json.insert(QStringLiteral("assets"), assets);
    json.insert(QStringLiteral("clips"), clips);
    json.insert(QStringLiteral("canvas"), canvas);
    return json;
}

} // namespace tesk
