/*
 * Builds a Project for tests by chaining: each chained method edits the one project held here and
 * returns the same object, and the chain usually ends by copying the project field out. Lanes grow
 * to fit the clips put on them. Overlaps are not looked for and valid() is not called, so a test
 * that depends on a valid project has to assert it.
 */
#pragma once

#include "EditorTestSupport.h"

#include <algorithm>

namespace tesk {

// A positioned timeline over one ten-minute asset ("asset"), built in code:
// clips, audio clips and text clips by id, lane, start and length.
struct Timeline {
    Project project;

    Timeline()
    {
        project.assets = {asset(QStringLiteral("asset"), 600000)};
        project.positioned = true;
        // The magnet starts on; tests that need a gap call magnetOff.
        project.mainMagnet = true;
    }
    static Asset asset(const QString& id, qint64 duration, bool audioOnly = false)
    {
        // The file name comes from the id, and tests of marker descriptions expect it, as in
        // "asset.mp4".
        test::TestAsset asset(
            id, QStringLiteral("/media/") + id + (audioOnly ? QStringLiteral(".mp3") : QStringLiteral(".mp4")));
        asset.lasting(duration).sound().audioOnly(audioOnly).rate(30);
        if (!audioOnly)
            asset.picture(1920, 1080);
        return asset;
    }
    Timeline& withAsset(const QString& id, qint64 duration, bool audioOnly = false)
    {
        project.assets.append(asset(id, duration, audioOnly));
        return *this;
    }
    Timeline& clip(const QString& id, int lane, qint64 start, qint64 length)
    {
        Clip clip = makeClip(QStringLiteral("asset"), 0, length);
        clip.id = id;
        clip.lane = lane;
        clip.startMs = start;
        project.clips.append(clip);
        // Lane 2 makes the count at least 3; a lower lane added later does not shrink it.
        project.videoLaneCount = std::max(project.videoLaneCount, lane + 1);
        return *this;
    }
    Timeline& audio(const QString& id, int lane, qint64 start, qint64 length)
    {
        MusicClip clip = musicClip(id, QStringLiteral("asset"), start, length);
        clip.lane = lane;
        project.music.append(clip);
        project.audioLaneCount = std::max(project.audioLaneCount, lane + 1);
        return *this;
    }
    Timeline& text(const QString& id, int lane, qint64 start, qint64 length)
    {
        TextClip clip;
        clip.id = id;
        clip.text = id;
        clip.lane = lane;
        clip.startMs = start;
        clip.durationMs = length;
        clip.fontSize = 48;
        project.texts.append(clip);
        // Text lanes are a list of states, not a count, so lane 2 on an empty list appends three
        // entries.
        while (project.textTracks.size() <= lane)
            project.textTracks.append(TrackState{});
        return *this;
    }
    Timeline& linked()
    {
        project.linkage = true;
        return *this;
    }
    Timeline& magnetOff()
    {
        project.mainMagnet = false;
        return *this;
    }
    // Anchors are clip ids, stored as given without a look at whether such clips exist.
    Timeline& main(const QStringList& anchors)
    {
        project.primaryTrackAnchors = anchors;
        return *this;
    }
};

} // namespace tesk
