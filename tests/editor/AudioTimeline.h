#pragma once

#include "../support/TestProject.h"
#include "editor/Selection/SelectionModel.h"
#include "model/Project.h"

#include <QJsonArray>
#include <QJsonObject>
#include <initializer_list>
#include <ostream>
#include <string>
#include <type_traits>
#include <utility>

namespace tesk::audiotest {

// A positioned timeline for the audio settings, built in code:
// clip 0 "a" plays 1000..5000 of "sound" from 0; clip 1 "b" plays 0..6000 from 4000;
// clip 2 "r", on lane 1, plays 0..4000 reversed from 10000; music clip 0 "m" plays 500..8500 of
// "music" from 2000; text clip "t" runs 0..3000. "still" (a picture with sound) and "silent"
// (a video without sound) are there for clips to use, and "stem" stands for a separated stem.
inline Project audioTimeline()
{
    Project project;
    project.positioned = true;
    project.videoLaneCount = 2;
    const auto asset = [](const QString& id) {
        return test::TestAsset(id, QStringLiteral("/media/") + id + QStringLiteral(".mp4")).lasting(600000).rate(30);
    };
    project.assets = {asset(QStringLiteral("sound")).picture(1920, 1080).sound(),
        asset(QStringLiteral("music")).sound().audioOnly(),
        asset(QStringLiteral("still")).picture(640, 480).sound().still(),
        asset(QStringLiteral("silent")).picture(1920, 1080), asset(QStringLiteral("stem")).picture(1920, 1080).sound()};
    const auto clip = [](const QString& id, qint64 in, qint64 out, qint64 start, int lane) {
        Clip clip = test::mainClip(QStringLiteral("sound"), in, out, start);
        clip.id = id;
        clip.lane = lane;
        return clip;
    };
    project.clips = {clip(QStringLiteral("a"), 1000, 5000, 0, 0), clip(QStringLiteral("b"), 0, 6000, 4000, 0),
        clip(QStringLiteral("r"), 0, 4000, 10000, 1)};
    project.clips[2].reversed = true;
    MusicClip music = test::musicClip(QStringLiteral("music"), 500, 8500, 2000);
    music.id = QStringLiteral("m");
    project.music = {music};
    TextClip text;
    text.id = QStringLiteral("t");
    text.text = QStringLiteral("t");
    text.durationMs = 3000;
    text.enabled = true;
    text.fontSize = 48;
    project.texts = {text};
    project.textTracks = {TrackState{}};
    return project;
}

// Rows of the test tables print as their names.
template <typename Row>
requires std::is_same_v<decltype(Row::name), const char*> std::ostream& operator<<(std::ostream& out, const Row& row)
{
    return out << row.name;
}

// A table row's name as its test's name.
inline constexpr auto rowName = [](const auto& info) { return std::string(info.param.name); };

// A keyframe list of (time, value) pairs.
inline QJsonArray keyframes(std::initializer_list<std::pair<qint64, double>> entries)
{
    QJsonArray array;
    for (const auto& [time, value] : entries)
        array.append(QJsonObject{{QStringLiteral("time"), time}, {QStringLiteral("value"), value}});
    return array;
}

inline SelectionLists clips(QList<int> indices, QList<int> music = {})
{
    return SelectionLists{std::move(indices), std::move(music), {}};
}

} // namespace tesk::audiotest
