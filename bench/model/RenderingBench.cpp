/*
 * Times Project::rendered on a synthetic timeline of plain clips, seam transitions and nested
 * compounds. The project is built once, before the timed loop, from one video asset and a chain of
 * compound assets. Clips, assets and library entries find each other by id strings alone, so the
 * names made in the helpers have to agree.
 */
#include "model/Project.h"

#include <QJsonObject>
#include <QString>

#include <benchmark/benchmark.h>

using namespace tesk;

namespace {

Asset videoAsset()
{
    // Long enough for the source ranges cut from it below: the furthest, that of m94, ends at
    // 294000 ms.
    Asset asset;
    asset.id = QStringLiteral("video");
    asset.path = QStringLiteral("/media/video.mp4");
    asset.durationMs = 600000;
    asset.hasAudio = true;
    asset.width = 1920;
    asset.height = 1080;
    asset.frameRate = 30.0;
    return asset;
}

Clip clipOf(const QString& id, const QString& asset, int lane, qint64 start, qint64 in, qint64 length)
{
    // The in point and length pick the source range, while start only places it: m1 takes 13000 to
    // 15000 and sits at 2000.
    Clip clip = makeClip(asset, in, in + length);
    clip.id = id;
    clip.lane = lane;
    clip.startMs = start;
    return clip;
}

// Ten media clips, and the next compound of the chain on lane 1 when there is one.
Project contentTimeline(const Project& base, int level, int levels)
{
    Project timeline = base;
    timeline.timelineId = QStringLiteral("draft-%1").arg(level);
    timeline.timelineName = timeline.timelineId;
    timeline.clips.clear();
    for (int i = 0; i < 10; ++i) {
        timeline.clips.append(clipOf(
            QStringLiteral("l%1-%2").arg(level).arg(i), QStringLiteral("video"), 0, i * 1000, 5000 + i * 1000, 1000));
    }
    timeline.videoLaneCount = 1;
    // The deepest level gets no next clip, which ends the chain; level 2 lays c3 over the full
    // 10000 ms of its own ten clips.
    if (level < levels) {
        timeline.clips.append(
            clipOf(QStringLiteral("l%1-next").arg(level), QStringLiteral("c%1").arg(level + 1), 1, 0, 0, 10000));
        timeline.videoLaneCount = 2;
    }
    return timeline;
}

// 100 clips on the main timeline: 95 media clips end to end on lane 0 with 20
// seam transitions between them, and 5 uses of a compound nested 5 deep.
Project benchProject()
{
    constexpr int levels = 5;
    Project project;
    project.name = QStringLiteral("bench");
    project.assets = {videoAsset()};
    project.positioned = true;
    for (int level = levels; level >= 1; --level) {
        Asset compound = videoAsset();
        compound.id = QStringLiteral("c%1").arg(level);
        compound.path = QStringLiteral("tesk-compound:draft-%1").arg(level);
        compound.durationMs = 10000;
        project.assets.append(compound);
    }
    // Deepest first and after all assets are added, because each content timeline starts as a copy
    // of the project: the one for level 1 already holds c5 to c2.
    for (int level = levels; level >= 1; --level) {
        const Project content = contentTimeline(project, level, levels);
        project.library.insert(QStringLiteral("c%1").arg(level),
            QJsonObject{{QStringLiteral("virtualCompound"), true},
                {QStringLiteral("compoundSnapshot"), content.captureTimeline()},
                {QStringLiteral("compoundTimeline"), content.timelineId}});
    }

    for (int i = 0; i < 95; ++i) {
        Clip clip = clipOf(QStringLiteral("m%1").arg(i), QStringLiteral("video"), 0, i * 2000, 10000 + i * 3000, 2000);
        // Picks 1, 5, ... 77, so a left neighbour exists each time, and the two styles alternate.
        if (i % 4 == 1 && i / 4 < 20) {
            clip.transform.visual.insert(QStringLiteral("seamTransition"),
                QJsonObject{{QStringLiteral("id"), QStringLiteral("seam%1").arg(i)},
                    {QStringLiteral("left"), QStringLiteral("m%1").arg(i - 1)}, {QStringLiteral("duration"), 800},
                    {QStringLiteral("style"), i % 8 == 1 ? QStringLiteral("fx-7") : QStringLiteral("slide")}});
        }
        project.clips.append(clip);
    }
    // Each use of c1 leads to 5 levels of 10 media clips, 250 over the five uses.
    for (int i = 0; i < 5; ++i) {
        project.clips.append(clipOf(QStringLiteral("k%1").arg(i), QStringLiteral("c1"), 1, i * 20000, 0, 10000));
    }
    project.videoLaneCount = 2;
    return project;
}

void BM_RenderedProject(benchmark::State& state)
{
    const Project project = benchProject();
    qsizetype clips = 0;
    for (auto _ : state) {
        const Project rendered = project.rendered(8);
        // Kept outside the loop so that the last count can be reported as a counter.
        clips = rendered.clips.size();
        benchmark::DoNotOptimize(clips);
    }
    state.counters["renderedClips"] = double(clips);
}
BENCHMARK(BM_RenderedProject)->Unit(benchmark::kMillisecond);

} // namespace
