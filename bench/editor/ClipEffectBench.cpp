// One step of a drag on a clip's effect strip, on the ten-minute project: `editClipEffect` inside
// a gesture, against a bare copy of the same project checked once. EffectDragInterleaved times
// both in alternating rounds of one loop; the two separate runs stay for a look at each alone.
#include "../TenMinuteProject.h"
#include "BenchWait.h"
#include "Interleaved.h"
#include "editor/EditorController.h"
#include "model/ProjectFile.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>
#include <memory>

namespace {

using namespace tesk;

const QString kEffect = QStringLiteral("fx");

struct EffectFixture {
    QTemporaryDir scratch;
    Project project = bench::tenMinuteProject();
    std::unique_ptr<EditorController> editor;
    QString clipId;

    EffectFixture()
    {
        const QString folder = scratch.filePath(QStringLiteral("Projects/Ten"));
        const QString path = folder + QStringLiteral("/Ten.tesk");
        // Media paths that name no file: the opening probes nothing, as the edit reads no media.
        for (Asset& asset : project.assets)
            asset.path = folder + QStringLiteral("/Media/") + QFileInfo(asset.path).fileName();
        Clip& clip = project.clips[3];
        clip.transform.visual.insert(QStringLiteral("clipEffects"),
            QJsonArray{QJsonObject{{QStringLiteral("id"), kEffect}, {QStringLiteral("type"), 3},
                {QStringLiteral("start"), clip.inMs}, {QStringLiteral("end"), clip.inMs + 2000}}});
        clipId = clip.id;
        if (!project.valid())
            qFatal("the ten-minute project is not valid");
        QString error;
        if (!QDir().mkpath(folder) || !saveProject(path, project, &error))
            qFatal("cannot save the benchmark project: %s", qPrintable(error));
        editor = std::make_unique<EditorController>(nullptr, scratch.filePath(QStringLiteral("Projects")));
        editor->openProject(QUrl::fromLocalFile(path));
        if (!bench::waitFor([this] { return editor->isEditing() && !editor->isBusy(); }, 120000))
            qFatal("the benchmark project did not open: %s", qPrintable(editor->status()));
        editor->selectIndices({3}, {}, {});
        if (editor->appliedClipEffects().size() != 1)
            qFatal("the selected clip shows no effect");
    }
};

EffectFixture& effectFixture()
{
    static EffectFixture instance;
    return instance;
}

void EffectDragBaseline(benchmark::State& state)
{
    const Project project = effectFixture().project;
    for (auto _ : state) {
        Project copy = project;
        benchmark::DoNotOptimize(copy.valid());
    }
}
BENCHMARK(EffectDragBaseline)->Unit(benchmark::kMicrosecond);

// Each step a new range, so every call commits.
void EffectDragStep(benchmark::State& state)
{
    EffectFixture& fixture = effectFixture();
    EditorController& editor = *fixture.editor;
    editor.beginClipTransform();
    qint64 step = 0;
    for (auto _ : state) {
        const qint64 start = ++step % 1000;
        if (!editor.editClipEffect(fixture.clipId, kEffect, start, start + 2000)) {
            state.SkipWithError("the step was refused");
            break;
        }
    }
    editor.endClipTransform();
}
BENCHMARK(EffectDragStep)->Unit(benchmark::kMicrosecond);

void EffectDragInterleaved(benchmark::State& state)
{
    EffectFixture& fixture = effectFixture();
    EditorController& editor = *fixture.editor;
    const Project project = fixture.project;
    editor.beginClipTransform();
    qint64 step = 0;
    bench::interleave(
        state, 50,
        [&] {
            const qint64 start = ++step % 1000;
            return editor.editClipEffect(fixture.clipId, kEffect, start, start + 2000);
        },
        [&] { return bench::checkedCopy(project); });
    editor.endClipTransform();
}
BENCHMARK(EffectDragInterleaved)->Apply(bench::interleavedRuns);

} // namespace
