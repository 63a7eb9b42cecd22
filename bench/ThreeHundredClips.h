#pragma once

#include "model/Project.h"

#include <QJsonArray>
#include <QJsonObject>
#include <benchmark/benchmark.h>
#include <vector>

namespace tesk::bench {

inline constexpr int kLaneCount = 3;
inline constexpr int kClipsPerLane = 100;
inline constexpr qint64 kClipMs = 2000;

// 300 positioned clips of 2 s, 100 end to end on each of three lanes, the upper lanes half a clip
// later: a busy edit where three clips cover most times. Every clip has a look of its own
// (opacity, corners, a blend mode, a stroke or a grade), as edited clips do; with `keyframed`
// every tenth is keyframed.
inline Project threeHundredClips(bool keyframed = false)
{
    Project project;
    project.positioned = true;
    project.videoLaneCount = kLaneCount;
    Asset asset;
    asset.id = QStringLiteral("video");
    asset.path = QStringLiteral("/bench/video.mp4");
    asset.durationMs = 600000;
    asset.hasAudio = true;
    asset.width = 1920;
    asset.height = 1080;
    asset.frameRate = 30;
    project.assets.append(asset);
    for (int lane = 0; lane < kLaneCount; ++lane) {
        for (int i = 0; i < kClipsPerLane; ++i) {
            Clip clip = makeClip(asset.id, qint64(i) * 1000, qint64(i) * 1000 + kClipMs);
            clip.lane = lane;
            clip.startMs = qint64(i) * kClipMs + lane * kClipMs / 2;
            clip.transform.scaleX = clip.transform.scaleY = 1.0 - 0.2 * lane;
            clip.transform.x = 40.0 * lane;
            QJsonObject visual{{QStringLiteral("opacity"), 90 - lane * 10}};
            switch (i % 4) {
            case 0:
                visual.insert(QStringLiteral("radiusTL"), 12);
                break;
            case 1:
                visual.insert(QStringLiteral("blendMode"), QStringLiteral("screen"));
                break;
            case 2:
                visual.insert(QStringLiteral("strokeEnabled"), true);
                visual.insert(QStringLiteral("strokeType"), 1);
                break;
            default:
                visual.insert(QStringLiteral("gradeAdjustEnabled"), true);
                break;
            }
            if (keyframed && i % 10 == 0) {
                visual.insert(QStringLiteral("keys"),
                    QJsonObject{{QStringLiteral("x"),
                        QJsonArray{QJsonObject{{QStringLiteral("time"), clip.inMs}, {QStringLiteral("value"), 0}},
                            QJsonObject{{QStringLiteral("time"), clip.outMs}, {QStringLiteral("value"), 200}}}}});
            }
            clip.transform.visual = visual;
            project.clips.append(clip);
        }
    }
    return project;
}

// The bare baseline: what a time needs of a clip, in a plain array.
struct TypedRow {
    qint64 start = 0;
    qint64 end = 0;
    int lane = 0;
    bool shown = true;
};

inline std::vector<TypedRow> typedRows(const Project& project)
{
    std::vector<TypedRow> rows;
    for (const Clip& clip : project.clips)
        rows.push_back({clip.startMs, clip.startMs + (clip.outMs - clip.inMs), clip.lane, clip.enabled});
    return rows;
}

// The rows covering `time` into `covering`, and the first of the top lane among them.
inline int typedScan(const std::vector<TypedRow>& rows, qint64 time, std::vector<int>& covering)
{
    covering.clear();
    int top = -1;
    for (size_t i = 0; i < rows.size(); ++i) {
        const TypedRow& row = rows[i];
        if (!row.shown || row.start > time || time >= row.end)
            continue;
        covering.push_back(int(i));
        if (top < 0 || row.lane > rows[size_t(top)].lane)
            top = int(i);
    }
    return top;
}

// The times of a playing monitor: one frame further each tick, round the timeline.
inline qint64 nextTick(qint64 time)
{
    const qint64 next = time + 33;
    return next >= kClipsPerLane * kClipMs ? 0 : next;
}

// The bare baseline of a tick: the typed scan of the same clips.
inline void typedScanBaseline(benchmark::State& state)
{
    const std::vector<TypedRow> rows = typedRows(threeHundredClips());
    std::vector<int> covering;
    covering.reserve(rows.size());
    qint64 time = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(typedScan(rows, time, covering));
        benchmark::DoNotOptimize(covering.data());
        time = nextTick(time);
    }
}

} // namespace tesk::bench
