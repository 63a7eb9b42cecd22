/*
 * Builds in memory the large project that several benchmarks measure against, without making a
 * media file. Its two assets, one video and one sound, come from the same helper, and the video
 * and audio clips name them by id. Items are dealt round-robin over their lanes, so the lanes fill
 * evenly and in time order.
 */
#pragma once

#include "model/Project.h"

namespace tesk::bench {

inline Asset asset(const QString& id, bool audioOnly)
{
    Asset asset;
    asset.id = id;
    asset.path = QStringLiteral("/media/") + id + QStringLiteral(".mp4");
    asset.durationMs = 600000;
    asset.hasAudio = true;
    asset.audioOnly = audioOnly;
    asset.frameRate = 30;
    asset.width = audioOnly ? 0 : 1920;
    asset.height = audioOnly ? 0 : 1080;
    return asset;
}

// 128 clips on 8 video lanes, 64 audio clips on 4 lanes, 4,096 text clips on 8 lanes.
inline Project limitProject(bool magnet)
{
    Project project;
    project.positioned = true;
    project.mainMagnet = magnet;
    project.linkage = magnet;
    project.assets = {asset(QStringLiteral("video"), false), asset(QStringLiteral("sound"), true)};
    project.videoLaneCount = 8;
    project.audioLaneCount = 4;
    for (int i = 0; i < 128; ++i) {
        Clip clip = makeClip(QStringLiteral("video"), 0, 4000);
        clip.lane = i % 8;
        // Clip 9 goes on lane 1 at 5000 and ends at 9000, which leaves 1000 ms free before the
        // lane's next clip.
        clip.startMs = qint64(i / 8) * 5000;
        project.clips.append(clip);
    }
    for (int i = 0; i < 64; ++i) {
        MusicClip clip;
        clip.id = newId();
        clip.assetId = QStringLiteral("sound");
        clip.outMs = 4000;
        clip.volume = 1.0;
        clip.lane = i % 4;
        clip.startMs = qint64(i / 4) * 5000;
        project.music.append(clip);
    }
    for (int lane = 0; lane < 8; ++lane)
        project.textTracks.append(TrackState{});
    for (int i = 0; i < 4096; ++i) {
        TextClip clip;
        clip.id = newId();
        clip.text = QStringLiteral("caption");
        clip.fontSize = 48;
        clip.lane = i % 8;
        // Each lane holds 512 captions with 200 ms between them; the last one runs from 511000 to
        // 511800.
        clip.startMs = qint64(i / 8) * 1000;
        clip.durationMs = 800;
        project.texts.append(clip);
    }
    return project;
}

} // namespace tesk::bench
