// The @-mention search as the panel runs it on every keystroke, with an empty query and with one
// that matches nothing, over the lists of the limit project (128 clips, 64 music clips, 4,096
// text clips), against a bare loop over the same lists that only compares each name with the
// query. The editor's lists are indexed once per change of them; the index's making is measured
// on its own.
#include "../editor/LimitProject.h"
#include "StandInHost.h"
#include "agent/AgentReferences.h"

#include <benchmark/benchmark.h>

namespace {

using namespace tesk;

struct MentionHost {
    test::StandInHost host;
    agentreferences::MentionIndex index;

    MentionHost()
    {
        const Project project = bench::limitProject(false);
        for (const Clip& clip : project.clips)
            host.clips.append(test::row(clip.id, QStringLiteral("Clip ") + clip.id.left(8)));
        for (const MusicClip& clip : project.music)
            host.musicClips.append(test::row(clip.id, QStringLiteral("Music ") + clip.id.left(8)));
        host.texts = project.texts;
        for (const Asset& asset : project.assets)
            host.assets.append(test::row(asset.id, asset.id));
        // Made before the timed runs, so that they read no files.
        host.agentResources();
        index.rebuild(host);
    }
};

MentionHost& mentionHost()
{
    static MentionHost made;
    return made;
}

int bareLoop(const test::StandInHost& host, const QString& query)
{
    int found = 0;
    const auto compare = [&](const QVariantList& rows) {
        for (const QVariant& row : rows)
            found += row.toMap().value(QStringLiteral("name")).toString().contains(query, Qt::CaseInsensitive);
    };
    compare(host.clips);
    compare(host.musicClips);
    for (const TextClip& text : host.texts)
        found += text.text.left(80).contains(query, Qt::CaseInsensitive);
    compare(host.assets);
    return found;
}

void BM_MentionCandidates(benchmark::State& state, const QString& query)
{
    MentionHost& made = mentionHost();
    for (auto _ : state)
        benchmark::DoNotOptimize(made.index.candidates(made.host, query));
}

// Once per change of the project or a library, not per keystroke.
void BM_MentionIndexRebuild(benchmark::State& state)
{
    MentionHost& made = mentionHost();
    agentreferences::MentionIndex index;
    for (auto _ : state) {
        index.rebuild(made.host);
        benchmark::ClobberMemory();
    }
}

void BM_BareNameLoop(benchmark::State& state, const QString& query)
{
    MentionHost& made = mentionHost();
    for (auto _ : state)
        benchmark::DoNotOptimize(bareLoop(made.host, query));
}

BENCHMARK_CAPTURE(BM_MentionCandidates, EmptyQuery, QString())->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BareNameLoop, EmptyQuery, QString())->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_MentionCandidates, NoMatch, QStringLiteral("zzqx"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BareNameLoop, NoMatch, QStringLiteral("zzqx"))->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MentionIndexRebuild)->Unit(benchmark::kMicrosecond);

} // namespace
