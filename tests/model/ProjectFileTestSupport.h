/*
 * Shared helpers for the project file tests: scratch folders, raw file access, fixtures, and one
 * richly filled project. The file helpers report failure through their return value and make no
 * test assertions, so callers check the result themselves. richProject is the common input for
 * round trips and key counts; it builds paths below the given folder and beside it but creates
 * none of those files. Its values are tied to expectations in the tests, so a change here can
 * break comparisons elsewhere.
 */
#pragma once

#include "model/Project.h"
#include "model/ProjectFile.h"
#include "model/ProjectPaths.h"
#include "model/settings/AudioSettings.h"
#include "model/settings/Speed.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <gtest/gtest.h>

namespace tesk::projectfiletest {

// A fresh folder under the test's scratch space.
inline QString scratchFolder(const QString& name = QStringLiteral("project"))
{
    // The environment variable can move all scratch data to another place; without it the system's
    // temporary folder is used.
    const QString base = qEnvironmentVariable("TESK_TEST_TMP", QDir::tempPath());
    // The identifier is written as 32 hex digits without braces or dashes, so tests that run at
    // the same time get different folders. Nothing here deletes the folder afterwards.
    const QString path = QDir(base).filePath(name + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::Id128));
    QDir().mkpath(path);
    return path;
}

// Gives an empty array for a file that cannot be opened as well as for an empty one. A caller that
// must tell them apart has to check that the file exists.
inline QByteArray readBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
}

// Replaces any old content. The file is closed when the function returns, so a read that follows
// sees the bytes. Missing parent folders are not created and make it return false.
inline bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QString fixturePath(const QString& name)
{
    // The build has to define the macro as a string literal, because it is joined with the folder
    // name at compile time.
    return QStringLiteral(TESK_TEST_DATA "/projects/") + name;
}

// A missing or unreadable fixture gives an empty object, not an error.
inline QJsonObject fixtureJson(const QString& name)
{
    return QJsonDocument::fromJson(readBytes(fixturePath(name))).object();
}

// Qt keeps the keys of an object sorted, so equal objects give equal bytes. The expected texts in
// the tests therefore list their keys in alphabetical order.
inline QByteArray compact(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Two entries, at 0 and 1000 ms, for one property; keyframes("x", 0, 100) runs from 0 to 100
// within the first second.
inline QJsonObject keyframes(const QString& property, double from, double to)
{
    QJsonArray entries;
    entries.append(QJsonObject{{QStringLiteral("time"), 0}, {QStringLiteral("value"), from}});
    entries.append(QJsonObject{{QStringLiteral("time"), 1000}, {QStringLiteral("value"), to}});
    return QJsonObject{{property, entries}};
}

// A project that uses every record kind and every stored field, with paths
// inside the folder, outside it and empty.
inline Project richProject(const QString& folder)
{
    const QDir dir(folder);
    // A sibling of the project folder, with the ".." already resolved: for /tmp/project-1 it is
    // /tmp/Shared. Paths below it have to climb out of the folder when they are made relative.
    const QString outside = QDir::cleanPath(dir.absoluteFilePath(QStringLiteral("../Shared")));

    Project project;
    project.name = QStringLiteral("丰富工程");
    project.library
        = QJsonObject{{QStringLiteral("projectSettings"), QJsonObject{{QStringLiteral("freeLayers"), true}}},
            {QStringLiteral("video"), QJsonObject{{QStringLiteral("note"), QStringLiteral("kept whole")}}}};

    Asset video;
    video.id = QStringLiteral("video");
    video.path = dir.absoluteFilePath(QStringLiteral("Media/clip.mp4"));
    video.durationMs = 10000;
    video.hasAudio = true;
    video.width = 1920;
    video.height = 1080;
    video.frameRate = 29.97;
    Asset still;
    still.id = QStringLiteral("still");
    still.path = dir.absoluteFilePath(QStringLiteral("Media/still.png"));
    still.durationMs = 5000;
    still.width = 800;
    still.height = 600;
    still.frameRate = 30;
    still.stillImage = true;
    still.internalGenerated = true;
    Asset song;
    song.id = QStringLiteral("song");
    song.path = outside + QStringLiteral("/song.mp3");
    song.durationMs = 60000;
    song.hasAudio = true;
    song.frameRate = 30;
    song.audioOnly = true;
    project.assets = {video, still, song};

    // The numbers are the in and out points in the source, so this clip uses 4000 ms of the 10000
    // ms asset.
    Clip first = makeClip(video.id, 1000, 5000);
    first.id = QStringLiteral("clip-1");
    first.startMs = 0;
    first.transform.scaleX = 1.5;
    first.transform.scaleY = 1.25;
    first.transform.x = 10.5;
    first.transform.y = -20;
    first.transform.rotation = 5;
    first.transform.radius = 12;
    first.transform.uniform = false;
    first.transform.mirror = true;
    // Three of the entries hold paths, two inside the folder and one outside. The keyframes are
    // ordinary data and must come through unchanged.
    first.transform.visual
        = QJsonObject{{QStringLiteral("gradeLutPath"), dir.absoluteFilePath(QStringLiteral("Media/look.cube"))},
            {QStringLiteral("visionData"), dir.absoluteFilePath(QStringLiteral("Media/.vision/abc"))},
            {QStringLiteral("portraitData"), outside + QStringLiteral("/portrait")},
            {QStringLiteral("keys"), keyframes(QStringLiteral("x"), 0, 100)}};
    first.volume = 0.8;
    first.reversed = true;
    first.enabled = false;
    first.groupId = QStringLiteral("group");
    first.fadeInMs = 500;
    first.fadeOutMs = 250;
    // The order is offset, length, fade in, fade out. The negative offset is deliberate input: it
    // must not be cut to 0.
    first.audioFades = {AudioFadeEnvelope{-200, 1000, 100, 200}};
    first.markers = {0, 1500};
    first.audioSettings = audioDefaults();
    first.timing = speedDefaults();

    Clip second = makeClip(still.id, 0, 2000);
    second.id = QStringLiteral("clip-2");
    // Starts while the first clip is still running, so it sits on the next lane.
    second.startMs = 1000;
    second.lane = 1;
    // An empty path has to stay empty and must not turn into the project folder.
    second.transform.visual = QJsonObject{{QStringLiteral("gradeLutPath"), QString()}};
    project.clips = {first, second};

    MusicClip music;
    music.id = QStringLiteral("music-1");
    music.assetId = song.id;
    music.startMs = 0;
    music.inMs = 0;
    music.outMs = 3000;
    music.volume = 0.5;
    music.fadeInMs = 100;
    music.fadeOutMs = 100;
    // Starts as a copy, so the asset, range, volume and short fades are the same unless set again
    // below.
    MusicClip voice = music;
    voice.id = QStringLiteral("music-2");
    voice.lane = 1;
    voice.startMs = 5000;
    voice.reversed = true;
    voice.groupId = QStringLiteral("group");
    voice.markers = {10, 20};
    voice.audioFades = {AudioFadeEnvelope{0, 3000, 1000, 1000}};
    voice.timing = speedDefaults();
    project.music = {music, voice};

    // The values stand for locked, visible, muted and solo. Mute and solo stay off for text tracks
    // because reading a file drops them, and a loaded project would then differ from this one.
    project.textTracks = {TrackState{}, TrackState{true, false, false, false}};
    TextClip title;
    title.id = QStringLiteral("text-1");
    title.text = QStringLiteral("你好，世界");
    title.startMs = 0;
    title.durationMs = 2000;
    title.enabled = true;
    title.fontSize = 48;
    title.subtitle = QJsonObject{{QStringLiteral("auto"), true}};
    title.highlights = {QStringLiteral("世界")};
    title.transform.x = 100;
    title.transform.y = -50;
    title.transform.scaleX = 1.2;
    title.transform.scaleY = 1.2;
    title.transform.rotation = 10;
    title.groupId = QStringLiteral("group");
    title.markers = {100};
    TextClip sticker;
    sticker.id = QStringLiteral("text-2");
    sticker.text = QStringLiteral("贴纸");
    sticker.startMs = 500;
    sticker.durationMs = 1500;
    sticker.lane = 1;
    sticker.enabled = true;
    sticker.fontSize = 60;
    sticker.subtitle = QJsonObject{{QStringLiteral("graphic"),
        QJsonObject{{QStringLiteral("kind"), QStringLiteral("sticker")},
            {QStringLiteral("path"), outside + QStringLiteral("/sticker.png")}}}};
    project.texts = {title, sticker};

    project.positioned = true;
    project.videoLaneCount = 2;
    project.audioLaneCount = 2;
    // The first lane has its state in the track fields below; the maps start at lane 1.
    project.videoLaneStates.insert(1, TrackState{true, true, false, false});
    project.audioLaneStates.insert(1, TrackState{false, true, true, false});
    project.videoTrack = TrackState{false, true, true, true};
    project.audioTrack = TrackState{true, true, false, false};
    // Each of the two video and two audio lanes appears exactly once. The first value tells
    // whether the lane is audio.
    project.trackOrder = {TrackRef{false, 1}, TrackRef{true, 0}, TrackRef{false, 0}, TrackRef{true, 1}};
    project.primaryTrackAnchors = {QStringLiteral("clip-1"), QStringLiteral("music-1")};
    project.timelineId = QStringLiteral("timeline-a");
    project.timelineName = QStringLiteral("时间线 3");
    project.timelineNameDefault = false;
    project.timelineOrdinal = 2;
    project.timelinePinned = true;
    project.markers = {0, 1000, 2500};
    project.mainMagnet = true;
    project.autoSnap = false;
    project.linkage = true;
    project.previewAxis = true;
    project.previewAxisAudio = true;
    project.originalVolume = 0.75;
    project.canvasWidth = 1280;
    project.canvasHeight = 720;
    project.canvasFrameRate = 25;

    // Another timeline, held as a snapshot with absolute paths like in memory.
    Project other;
    // The clip below refers to the video by id, so this timeline needs the same assets.
    other.assets = project.assets;
    other.timelineId = QStringLiteral("timeline-b");
    other.timelineName = QStringLiteral("时间线 2");
    other.timelineOrdinal = 1;
    Clip otherClip = makeClip(video.id, 0, 3000);
    otherClip.id = QStringLiteral("other-clip");
    otherClip.transform.visual
        = QJsonObject{{QStringLiteral("gradeLutPath"), outside + QStringLiteral("/shared-look.cube")}};
    other.clips = {otherClip};
    // projectJson writes paths relative to the folder; the second call turns them back into
    // absolute ones, the form that a timeline has in memory.
    QJsonObject snapshot = timelineVisionPaths(projectJson(other, dir), dir, false);
    // These belong to the project as a whole and are not repeated in the snapshot of a single
    // timeline.
    for (const char* key : {"library", "assets", "name", "otherTimelines"}) {
        snapshot.remove(QLatin1String(key));
    }
    project.otherTimelines = {snapshot};
    return project;
}

} // namespace tesk::projectfiletest
