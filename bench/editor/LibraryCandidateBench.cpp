// A personal text preset previewed as a new text clip, the candidate the library builds on every
// preview, against its bare cost on the same project: a copy with one text clip appended. Two
// previews: dropped on a text row where it fits (after the last caption), and landing as a new
// text track above the others, which moves every caption one row down. The project is the one at the validity limits
// with one text clip less: at 4,096 text clips a project takes no more, and the builder refuses the candidate as it
// must.
#include "Interleaved.h"
#include "LimitProject.h"
#include "editor/Resources/LibraryCandidates.h"

#include <benchmark/benchmark.h>

namespace tesk {
namespace {

Project roomForOneText()
{
    Project project = bench::limitProject(false);
    project.texts.removeLast();
    return project;
}

void LocalTextPreview(benchmark::State& state, bool newTrack)
{
    const Project project = roomForOneText();
    LibraryCandidateContext context;
    const qint64 time = newTrack ? 120000 : 520000;
    context.playhead = time;
    context.textPresets
        = {QVariantMap{{QStringLiteral("id"), QStringLiteral("mine")}, {QStringLiteral("name"), QStringLiteral("Mine")},
            {QStringLiteral("properties"),
                QVariantMap{{QStringLiteral("textFontSize"), 64}, {QStringLiteral("scaleX"), 1.5}}}}};
    const QVariantMap request{{QStringLiteral("action"), QStringLiteral("preview")},
        {QStringLiteral("kind"), QStringLiteral("local-text")}, {QStringLiteral("id"), QStringLiteral("mine")},
        {QStringLiteral("time"), time}, {QStringLiteral("row"), 0}, {QStringLiteral("insertion"), newTrack}};
    LibraryCandidate candidate;
    if (!project.valid() || !buildLibraryCandidate(project, request, context, candidate))
        state.SkipWithError("the preview is refused");
    bench::interleave(
        state, 1,
        [&] {
            LibraryCandidate built;
            return buildLibraryCandidate(project, request, context, built);
        },
        [&] {
            Project copy = project;
            TextClip clip;
            clip.id = newId();
            clip.text = QStringLiteral("Mine");
            clip.startMs = time;
            clip.durationMs = 3000;
            clip.fontSize = 64;
            copy.texts.append(clip);
            benchmark::DoNotOptimize(copy);
            return true;
        });
}
BENCHMARK_CAPTURE(LocalTextPreview, OnATextRow, false)->Apply(bench::interleavedRuns);
BENCHMARK_CAPTURE(LocalTextPreview, AsANewTextTrack, true)->Apply(bench::interleavedRuns);

} // namespace
} // namespace tesk
