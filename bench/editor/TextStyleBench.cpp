// The text pages on 4,096 subtitle cues with one selected: the style map read again with nothing
// changed against the same read after a playhead move, and one step of a drag through
// `setTextProperties` against a bare copy of the project checked once.
#include "BenchWait.h"
#include "CueProject.h"
#include "editor/EditorController.h"
#include "editor/Text/TextStyleView.h"
#include "model/ProjectFile.h"

#include <QDir>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>
#include <memory>

namespace {

using namespace tesk;

using bench::cueProject;
using bench::kCueMs;

const QString kSelected = QStringLiteral("cue-2048");

struct StyleFixture {
    QTemporaryDir scratch;
    Project project = cueProject();
    std::unique_ptr<EditorController> editor;
    qint64 cueStart = (2048 / 4) * kCueMs;

    StyleFixture()
    {
        if (!project.valid())
            qFatal("the cue project is not valid");
        const QString folder = scratch.filePath(QStringLiteral("Projects/Cues"));
        const QString path = folder + QStringLiteral("/Cues.tesk");
        QString error;
        if (!QDir().mkpath(folder) || !saveProject(path, project, &error))
            qFatal("cannot save the benchmark project: %s", qPrintable(error));
        editor = std::make_unique<EditorController>(nullptr, scratch.filePath(QStringLiteral("Projects")));
        editor->openProject(QUrl::fromLocalFile(path));
        if (!bench::waitFor([this] { return editor->isEditing() && !editor->isBusy(); }, 120000))
            qFatal("the benchmark project did not open: %s", qPrintable(editor->status()));
        editor->selectIndices({}, {}, {kSelected});
        editor->seekTimeline(cueStart + 500);
        if (!editor->textStyle().value(QStringLiteral("canKeyframe")).toBool())
            qFatal("the selected cue cannot be styled at the playhead");
    }
};

StyleFixture& styleFixture()
{
    static StyleFixture instance;
    return instance;
}

// The controller's read as the bindings make it, with nothing changed since the last one.
void TextStyleReadUnchanged(benchmark::State& state)
{
    EditorController& editor = *styleFixture().editor;
    editor.textStyle();
    for (auto _ : state)
        benchmark::DoNotOptimize(editor.textStyle());
}
BENCHMARK(TextStyleReadUnchanged)->Unit(benchmark::kMicrosecond);

// The cache's two answers side by side on the editor's project: the same read again, and the
// read after the playhead moved by a millisecond.
void TextStyleCacheHit(benchmark::State& state)
{
    StyleFixture& fixture = styleFixture();
    const Project project = fixture.editor->captureHistory().project;
    TextStyleCache cache;
    const TextStyleContext context{fixture.cueStart + 500, false, {}};
    cache.read(project, {kSelected}, context);
    for (auto _ : state)
        benchmark::DoNotOptimize(cache.read(project, {kSelected}, context));
    if (cache.builds() != 1)
        state.SkipWithError("the read was built again");
}
BENCHMARK(TextStyleCacheHit)->Unit(benchmark::kMicrosecond);

void TextStyleAfterPlayheadMove(benchmark::State& state)
{
    StyleFixture& fixture = styleFixture();
    const Project project = fixture.editor->captureHistory().project;
    TextStyleCache cache;
    TextStyleContext context{fixture.cueStart + 500, false, {}};
    qint64 step = 0;
    for (auto _ : state) {
        context.playhead = fixture.cueStart + 500 + (++step % 2);
        benchmark::DoNotOptimize(cache.read(project, {kSelected}, context));
    }
}
BENCHMARK(TextStyleAfterPlayheadMove)->Unit(benchmark::kMicrosecond);

// The bare baseline of a drag step: a copy of the same project, checked once.
void TextDragBaseline(benchmark::State& state)
{
    const Project project = styleFixture().editor->captureHistory().project;
    for (auto _ : state) {
        Project copy = project;
        benchmark::DoNotOptimize(copy.valid());
    }
}
BENCHMARK(TextDragBaseline)->Unit(benchmark::kMicrosecond);

// Each step a new position, so every call commits.
void TextDragStep(benchmark::State& state)
{
    EditorController& editor = *styleFixture().editor;
    editor.beginClipTransform();
    int step = 0;
    for (auto _ : state) {
        const double x = double(++step % 1000 + 1);
        if (!editor.setTextProperties({{QStringLiteral("x"), x}, {QStringLiteral("textColor"), step % 1000}})) {
            state.SkipWithError("the step was refused");
            break;
        }
    }
    editor.endClipTransform();
}
BENCHMARK(TextDragStep)->Unit(benchmark::kMicrosecond);

} // namespace
