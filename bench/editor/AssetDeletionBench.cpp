// Deleting assets and clearing unused ones on a project at the limits (128 assets, 15 other
// timelines, 32 compound clips, a chain of LUT bakes), against the bare cost they cannot avoid:
// restoring and capturing again every compound's contents and every other timeline.
#include "editor/Library/AssetDeletion.h"
#include "editor/Library/LibraryActions.h"

#include <QJsonObject>
#include <benchmark/benchmark.h>

#include "LimitProject.h"

namespace tesk {
namespace {

constexpr int kMedia = 96;
constexpr int kCompounds = 32;
constexpr int kOtherTimelines = 15;
constexpr int kLutChain = 8;

QString mediaId(int i)
{
    return QStringLiteral("media-%1").arg(i);
}

Clip clipOf(const QString& assetId, int lane, qint64 start)
{
    Clip clip = makeClip(assetId, 0, 4000);
    clip.lane = lane;
    clip.startMs = start;
    return clip;
}

// 96 media assets, the first eight a chain of LUT bakes and the last eight used nowhere; 32
// compounds of eight clips each; a current timeline of every compound and 64 media clips; 15
// other timelines of 96 clips and 32 music clips each.
Project limitProject()
{
    Project project;
    project.positioned = true;
    for (int i = 0; i < kMedia; ++i) {
        project.assets.append(bench::asset(mediaId(i), false));
        if (i > 0 && i < kLutChain)
            project.library.insert(mediaId(i), QJsonObject{{QStringLiteral("lutOriginalAsset"), mediaId(i - 1)}});
    }
    const auto timeline = [&project](const QString& id, int ordinal, int clips, int music) {
        Project t = project;
        t.otherTimelines.clear();
        t.timelineId = id;
        t.timelineName = id;
        t.timelineOrdinal = ordinal;
        t.videoLaneCount = 4;
        t.audioLaneCount = 2;
        for (int i = 0; i < clips; ++i)
            t.clips.append(clipOf(mediaId(i % (kMedia - 8)), i % 4, qint64(i / 4) * 5000));
        for (int i = 0; i < music; ++i) {
            MusicClip clip;
            clip.id = newId();
            clip.assetId = mediaId(i % (kMedia - 8));
            clip.outMs = 4000;
            clip.volume = 1.0;
            clip.lane = i % 2;
            clip.startMs = qint64(i / 2) * 5000;
            t.music.append(clip);
        }
        return t.captureTimeline();
    };
    for (int c = 0; c < kCompounds; ++c) {
        const QString id = QStringLiteral("compound-%1").arg(c);
        const QJsonObject contents = timeline(QStringLiteral("inner-%1").arg(c), 100 + c, 8, 0);
        Asset asset = bench::asset(id, false);
        asset.path = QStringLiteral("tesk-compound:inner-%1").arg(c);
        asset.internalGenerated = true;
        project.assets.append(asset);
        project.library.insert(id,
            QJsonObject{{QStringLiteral("virtualCompound"), true}, {QStringLiteral("compoundSnapshot"), contents},
                {QStringLiteral("compoundTimeline"), QStringLiteral("inner-%1").arg(c)}});
    }
    for (int t = 0; t < kOtherTimelines; ++t)
        project.otherTimelines.append(timeline(QStringLiteral("timeline-%1").arg(t), t + 1, 96, 32));
    project.videoLaneCount = 4;
    for (int i = 0; i < kCompounds; ++i)
        project.clips.append(clipOf(QStringLiteral("compound-%1").arg(i), 0, qint64(i) * 5000));
    for (int i = 0; i < 64; ++i)
        project.clips.append(clipOf(mediaId(i), 1 + i % 3, qint64(i / 3) * 5000));
    return project;
}

const Project& benchProject()
{
    static const Project project = limitProject();
    return project;
}

// What a deletion cannot do without: every compound's contents and every other timeline
// restored into a scratch copy and captured again.
void DeletionBaseline(benchmark::State& state)
{
    const Project& project = benchProject();
    if (!project.valid())
        state.SkipWithError("the bench project is not valid");
    for (auto _ : state) {
        Project scratch = project;
        scratch.otherTimelines.clear();
        QString error;
        for (const Asset& asset : project.assets) {
            const QJsonObject contents = project.compoundState(asset.id);
            if (contents.isEmpty())
                continue;
            Project copy = scratch;
            copy.restoreTimeline(contents, &error);
            benchmark::DoNotOptimize(copy.captureTimeline());
        }
        for (const QJsonObject& snapshot : project.otherTimelines) {
            Project copy = scratch;
            copy.restoreTimeline(snapshot, &error);
            benchmark::DoNotOptimize(copy.captureTimeline());
        }
    }
}

// The rule the deletion runs before its commit: the removal set, the project without it, and
// the validity check of the result.
bool removed(const Project& project, const QSet<QString>& requested)
{
    const std::optional<Project> result = withoutAssets(project, withDerivedAssets(project, requested));
    return result && result->valid();
}

void DeleteAssets(benchmark::State& state)
{
    const Project& project = benchProject();
    // The start of the LUT chain: the whole chain goes, with its clips everywhere.
    const QSet<QString> requested{mediaId(0)};
    if (!removed(project, requested))
        state.SkipWithError("the deletion is refused");
    for (auto _ : state)
        benchmark::DoNotOptimize(removed(project, requested));
}

void ClearUnused(benchmark::State& state)
{
    const Project& project = benchProject();
    if (unusedAssetIds(project).size() != 8 || !removed(project, unusedAssetIds(project)))
        state.SkipWithError("clearing finds the wrong assets");
    for (auto _ : state)
        benchmark::DoNotOptimize(removed(project, unusedAssetIds(project)));
}

BENCHMARK(DeletionBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(DeleteAssets)->Unit(benchmark::kMillisecond);
BENCHMARK(ClearUnused)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tesk
