/*
 * Builds in-memory projects for tests from short calls, with media described by made-up paths and
 * fixed properties. A test usually starts from mediaProject, whose asset ids "video" and "song"
 * are the defaults that clipOn and musicOn refer to. timelineOf then copies that project and swaps
 * in the given clips, and addCompound registers such a timeline as an asset that clips can name by
 * id. Nested compounds have to be added innermost first, because each step copies the state it is
 * given.
 */
#pragma once

#include "../support/TestProject.h"
#include "model/Project.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <algorithm>

// Small builders shared by the timeline, compound, seam and flattening tests.
namespace tesk::renderingtest {

// A still has no sound but keeps the .mp4 path, so the flag marks it as a still, not the
// extension.
inline Asset mediaAsset(const QString& id, qint64 durationMs, bool still = false)
{
    return test::TestAsset(id, QStringLiteral("/media/%1.mp4").arg(id))
        .lasting(durationMs)
        .sound(!still)
        .picture(1920, 1080)
        .rate(30)
        .still(still);
}

inline Asset songAsset(const QString& id, qint64 durationMs)
{
    return test::TestAsset(id, QStringLiteral("/media/%1.mp3").arg(id))
        .lasting(durationMs)
        .sound()
        .audioOnly()
        .rate(30);
}

// `start` is the position on the timeline, while `in` and `out` are handed to makeClip as the
// range within the asset.
inline Clip clipOn(
    const QString& id, int lane, qint64 start, qint64 in, qint64 out, const QString& asset = QStringLiteral("video"))
{
    Clip clip = makeClip(asset, in, out);
    clip.id = id;
    clip.lane = lane;
    clip.startMs = start;
    return clip;
}

inline MusicClip musicOn(
    const QString& id, int lane, qint64 start, qint64 in, qint64 out, const QString& asset = QStringLiteral("song"))
{
    MusicClip clip = test::musicClip(asset, in, out, start);
    clip.id = id;
    clip.lane = lane;
    return clip;
}

inline TextClip textOn(const QString& id, int lane, qint64 start, qint64 duration)
{
    TextClip clip;
    clip.id = id;
    clip.text = QStringLiteral("标题");
    clip.lane = lane;
    clip.startMs = start;
    clip.durationMs = duration;
    clip.enabled = true;
    clip.fontSize = 48;
    return clip;
}

// A positioned project with a long video, a still image and a song, and the
// given number of video lanes.
inline Project mediaProject(int videoLanes = 1)
{
    Project project;
    project.name = QStringLiteral("测试工程");
    project.assets = {mediaAsset(QStringLiteral("video"), 60000), mediaAsset(QStringLiteral("still"), 5000, true),
        songAsset(QStringLiteral("song"), 60000)};
    project.positioned = true;
    project.videoLaneCount = videoLanes;
    return project;
}

// Makes `assetId` a compound asset of `project` whose content is `content`'s
// active timeline.
inline void addCompound(Project& project, const QString& assetId, const Project& content)
{
    // `content` needs its timelineId set beforehand, since the path and the library entry both
    // carry it.
    Asset asset;
    asset.id = assetId;
    asset.path = QStringLiteral("tesk-compound:") + content.timelineId;
    // Empty content would give a length of 0, so the asset is kept at 1 ms or more.
    asset.durationMs = std::max<qint64>(content.length(), 1);
    asset.hasAudio = true;
    asset.width = 1920;
    asset.height = 1080;
    asset.frameRate = 30.0;
    project.assets.append(asset);
    project.library.insert(assetId,
        QJsonObject{{QStringLiteral("virtualCompound"), true}, {QStringLiteral("name"), assetId},
            {QStringLiteral("compoundSnapshot"), content.captureTimeline()},
            {QStringLiteral("compoundTimeline"), content.timelineId}});
}

// A timeline of `project` (same media) holding only the given clips.
inline Project timelineOf(const Project& project, const QString& timelineId, const QList<Clip>& clips,
    const QList<MusicClip>& music = {}, const QList<TextClip>& texts = {})
{
    // The copy brings assets and library along, so compounds added to `project` earlier can be
    // used here, but later ones cannot.
    Project timeline = project;
    timeline.otherTimelines.clear();
    timeline.timelineId = timelineId;
    timeline.timelineName = timelineId;
    timeline.clips = clips;
    timeline.music = music;
    timeline.texts = texts;
    timeline.textTracks.clear();
    for (const TextClip& text : texts) {
        // Grows the list until the text's lane is a valid index: a lone text on lane 2 yields
        // three tracks, and no texts yield none.
        while (timeline.textTracks.size() <= text.lane) {
            timeline.textTracks.append(TrackState{});
        }
    }
    // Replaces the copied lane count with the highest used lane plus one, so clips on lanes 0 and
    // 2 give 3. Without clips one lane remains, and audio follows the same rule.
    int lanes = 1;
    for (const Clip& clip : clips) {
        lanes = std::max(lanes, clip.lane + 1);
    }
    timeline.videoLaneCount = lanes;
    int audioLanes = 1;
    for (const MusicClip& clip : music) {
        audioLanes = std::max(audioLanes, clip.lane + 1);
    }
    timeline.audioLaneCount = audioLanes;
    return timeline;
}

} // namespace tesk::renderingtest
