#pragma once

#include "model/Project.h"

#include <QString>

// The one builder of test projects: their assets, their clips and the red test canvas.
namespace tesk::test {

// One asset, field by field: `TestAsset("a", path).lasting(2000).picture(640, 360).rate(25)`.
// A field a test does not set keeps the record's default: no picture, no sound, no frame rate.
struct TestAsset {
    Asset asset;

    TestAsset(const QString& id, const QString& path)
    {
        asset.id = id;
        asset.path = path;
    }
    TestAsset& lasting(qint64 durationMs)
    {
        asset.durationMs = durationMs;
        return *this;
    }
    TestAsset& picture(int width, int height)
    {
        asset.width = width;
        asset.height = height;
        return *this;
    }
    TestAsset& rate(double framesPerSecond)
    {
        asset.frameRate = framesPerSecond;
        return *this;
    }
    TestAsset& sound(bool on = true)
    {
        asset.hasAudio = on;
        return *this;
    }
    TestAsset& still(bool on = true)
    {
        asset.stillImage = on;
        return *this;
    }
    TestAsset& audioOnly(bool on = true)
    {
        asset.audioOnly = on;
        return *this;
    }
    TestAsset& generated()
    {
        asset.internalGenerated = true;
        return *this;
    }
    operator Asset() const { return asset; }
};

// A main clip of `assetId` showing [inMs, outMs) from `startMs` (-1: end to end).
inline Clip mainClip(const QString& assetId, qint64 inMs, qint64 outMs, qint64 startMs)
{
    Clip clip = makeClip(assetId, inMs, outMs);
    clip.startMs = startMs;
    return clip;
}

// An audio clip of `assetId` at full volume playing [inMs, outMs) from `startMs`.
inline MusicClip musicClip(const QString& assetId, qint64 inMs, qint64 outMs, qint64 startMs)
{
    MusicClip clip;
    clip.id = newId();
    clip.assetId = assetId;
    clip.inMs = inMs;
    clip.outMs = outMs;
    clip.startMs = startMs;
    clip.volume = 1.0;
    return clip;
}

// The canvas every export test draws on: 320×240 at 30 frames per second.
inline Project exportCanvas()
{
    Project project;
    project.canvasWidth = 320;
    project.canvasHeight = 240;
    project.canvasFrameRate = 30;
    return project;
}

// A sound file's asset, with a frame rate like a video's so that main clips and music may both
// use it.
inline Asset soundAsset(const QString& id, const QString& path, bool hasAudio, qint64 durationMs)
{
    return TestAsset(id, path).lasting(durationMs).sound(hasAudio).rate(30);
}

// The asset of a colour video or picture made for the export tests: 320×240, a video with sound.
inline Asset videoAsset(const QString& id, const QString& path, qint64 durationMs, bool still = false)
{
    return TestAsset(id, path).lasting(durationMs).sound(!still).rate(30).picture(320, 240).still(still);
}

// The red test canvas: the export canvas with the two-second red video `redPath` as asset
// "red" and its first second as the one main clip.
inline Project redCanvas(const QString& redPath)
{
    Project project = exportCanvas();
    project.assets << videoAsset(QStringLiteral("red"), redPath, 2000);
    project.clips << mainClip(QStringLiteral("red"), 0, 1000, -1);
    return project;
}

} // namespace tesk::test
