// One step of a volume drag on the audio page, on the ten-minute project with one clip selected:
// `setAudioSettings` inside a gesture, against a bare copy of the same project checked once.
// AudioDragInterleaved times both in alternating rounds of one loop; the separate runs stay for a
// look at each part alone.
#include "../TenMinuteProject.h"
#include "BenchWait.h"
#include "Interleaved.h"
#include "editor/Audio/AudioSettingsEdit.h"
#include "editor/EditorController.h"
#include "model/ProjectFile.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSignalBlocker>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>
#include <memory>

namespace {

using namespace tesk;

struct AudioFixture {
    QTemporaryDir scratch;
    Project project = bench::tenMinuteProject();
    std::unique_ptr<EditorController> editor;

    AudioFixture()
    {
        const QString folder = scratch.filePath(QStringLiteral("Projects/Ten"));
        const QString path = folder + QStringLiteral("/Ten.tesk");
        if (!project.valid())
            qFatal("the ten-minute project is not valid");
        // Media paths that name no file: the opening probes nothing and the drag hears nothing,
        // as the edit itself neither reads nor plays the media.
        for (Asset& asset : project.assets)
            asset.path = folder + QStringLiteral("/Media/") + QFileInfo(asset.path).fileName();
        QString error;
        if (!QDir().mkpath(folder) || !saveProject(path, project, &error))
            qFatal("cannot save the benchmark project: %s", qPrintable(error));
        editor = std::make_unique<EditorController>(nullptr, scratch.filePath(QStringLiteral("Projects")));
        QObject::connect(editor.get(), &EditorController::error,
            [](const QString& message) { qWarning("%s", qPrintable(message)); });
        editor->openProject(QUrl::fromLocalFile(path));
        if (!bench::waitFor([this] { return editor->isEditing() && !editor->isBusy(); }, 120000))
            qFatal("the benchmark project did not open: %s", qPrintable(editor->status()));
        editor->selectIndices({3}, {}, {});
        editor->seekTimeline(3 * 30000 + 12000);
        if (!editor->audioSettings().value(QStringLiteral("available")).toBool())
            qFatal("the selected clip shows no audio settings");
    }
};

AudioFixture& audioFixture()
{
    static AudioFixture instance;
    return instance;
}

void AudioDragBaseline(benchmark::State& state)
{
    const Project project = audioFixture().project;
    for (auto _ : state) {
        Project copy = project;
        benchmark::DoNotOptimize(copy.valid());
    }
}
BENCHMARK(AudioDragBaseline)->Unit(benchmark::kMicrosecond);

// The same copy with one clip written, as any edit of one clip writes it: the clip list is then
// copied whole before the check.
void AudioDragWrittenCopy(benchmark::State& state)
{
    const Project project = audioFixture().project;
    int step = 0;
    for (auto _ : state) {
        Project copy = project;
        copy.clips[3].volume = 0.5 + 0.0001 * double(++step % 1000);
        benchmark::DoNotOptimize(copy.valid());
    }
}
BENCHMARK(AudioDragWrittenCopy)->Unit(benchmark::kMicrosecond);

// Each step a new gain, so every call commits.
void AudioDragStep(benchmark::State& state)
{
    EditorController& editor = *audioFixture().editor;
    editor.beginClipTransform();
    int step = 0;
    for (auto _ : state) {
        const double decibels = -0.01 * double(++step % 1000 + 1);
        if (!editor.setAudioSettings({{QStringLiteral("volumeDb"), decibels}})) {
            state.SkipWithError("the gain was refused");
            break;
        }
    }
    editor.endClipTransform();
}
BENCHMARK(AudioDragStep)->Unit(benchmark::kMicrosecond);

void AudioDragInterleaved(benchmark::State& state)
{
    EditorController& editor = *audioFixture().editor;
    const Project project = audioFixture().project;
    editor.beginClipTransform();
    int step = 0;
    bench::interleave(
        state, 50,
        [&] {
            const double decibels = -0.01 * double(++step % 1000 + 1);
            return editor.setAudioSettings({{QStringLiteral("volumeDb"), decibels}});
        },
        [&] { return bench::checkedCopy(project); });
    editor.endClipTransform();
}
BENCHMARK(AudioDragInterleaved)->Apply(bench::interleavedRuns);

// The rules alone: the patch merged into a copy, which is then checked.
void AudioDragRules(benchmark::State& state)
{
    const Project project = audioFixture().project;
    const SelectionLists selection{{3}, {}, {}};
    int step = 0;
    for (auto _ : state) {
        Project copy = project;
        const QJsonObject values{{QStringLiteral("volumeDb"), -0.01 * double(++step % 1000 + 1)}};
        benchmark::DoNotOptimize(editAudioSettings(copy, selection, 3 * 30000 + 12000, values) && copy.valid());
    }
}
BENCHMARK(AudioDragRules)->Unit(benchmark::kMicrosecond);

// The same steps with the controller's signals held back: the step without what listens to it.
void AudioDragStepQuiet(benchmark::State& state)
{
    EditorController& editor = *audioFixture().editor;
    editor.beginClipTransform();
    int step = 0;
    for (auto _ : state) {
        const QSignalBlocker quiet(&editor);
        const double decibels = -0.01 * double(++step % 1000 + 1);
        if (!editor.setAudioSettings({{QStringLiteral("volumeDb"), decibels}})) {
            state.SkipWithError("the gain was refused");
            break;
        }
    }
    editor.endClipTransform();
}
BENCHMARK(AudioDragStepQuiet)->Unit(benchmark::kMicrosecond);

} // namespace
