// A library LUT bake and a stabilisation of 10 s of 1080p with sound, each from the call to the
// commit, next to the bare work they wrap: the same ffmpeg commands run directly in the same
// process, the bake's one pass and the stabilisation's analysis and render passes.
#include "FfmpegJobBench.h"
#include "editor/Canvas/LibraryLutBake.h"
#include "editor/Canvas/VisualLooks.h"
#include "editor/EditorController.h"
#include "model/ProjectFile.h"
#include "model/settings/VisualSettings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>
#include <functional>
#include <memory>

namespace {

using namespace tesk;
using bench::kJobWaitMs;

struct DerivedMediaFixture {
    QTemporaryDir scratch;
    QString media = scratch.filePath(QStringLiteral("ten.mp4"));
    QString cube = scratch.filePath(QStringLiteral("invert.cube"));
    QString bareFolder = scratch.filePath(QStringLiteral("bare"));
    std::unique_ptr<EditorController> editor;

    DerivedMediaFixture()
    {
        if (!bench::makeMedia(media, 10, true))
            qFatal("ffmpeg could not make the benchmark media");
        bench::writeInvertingCube(cube);
        QDir().mkpath(bareFolder);

        Project project;
        project.assets << bench::hdAsset(QStringLiteral("ten"), media, 10, true);
        project.clips << makeClip(QStringLiteral("ten"), 0, 10000);
        editor = bench::openedEditor(scratch.path(), QStringLiteral("Looks"), project);
        editor->selectIndices({0}, {}, {});
    }

    Project project() const { return editor->captureHistory().project; }
    QString mediaFolder() const { return QFileInfo(editor->openProjectPath()).dir().filePath(QStringLiteral("Media")); }
    // The files runs leave behind go, so the disk holds one run's output at a time.
    void clearFolders() const
    {
        for (const QString& folder : {mediaFolder(), bareFolder}) {
            QDir dir(folder);
            for (const QString& name : dir.entryList(QDir::Files))
                dir.remove(name);
        }
    }
};

DerivedMediaFixture& fixture()
{
    static DerivedMediaFixture instance;
    return instance;
}

double secondsSince(const QElapsedTimer& clock)
{
    return double(clock.nsecsElapsed()) / 1e9;
}

// The bare bake: the same ffmpeg command in a folder of its own.
double bareBake(DerivedMediaFixture& f)
{
    const LibraryLutFiles files = libraryLutFiles(f.bareFolder, newId(), false);
    QFile::copy(f.cube, files.cubePath);
    QElapsedTimer clock;
    clock.start();
    if (!bench::runFfmpeg(lutBakeArguments(f.media, files.cubeName, false, true, files.output), f.bareFolder))
        return -1;
    const double seconds = secondsSince(clock);
    f.clearFolders();
    return seconds;
}

// The library bake from `applyLut` to its commit, then undone.
double libraryBake(DerivedMediaFixture& f)
{
    QElapsedTimer clock;
    clock.start();
    if (!f.editor->applyLut({0}, QUrl::fromLocalFile(f.cube), false))
        return -1;
    if (!bench::waitFor([&f] { return !f.editor->isBusy(); }, kJobWaitMs))
        return -1;
    const double seconds = secondsSince(clock);
    if (f.project().assets.value(0).path == f.media)
        return -1;
    f.editor->undo();
    f.clearFolders();
    return seconds;
}

// The bare stabilisation: the analysis and the render with its script, directly.
double bareStabilise(DerivedMediaFixture& f)
{
    const QString id = newId();
    const QString analysis = id + QStringLiteral(".trf");
    const QString script = id + QStringLiteral(".filters");
    const QString output = QDir(f.bareFolder).filePath(id + QStringLiteral("-effects.mkv"));
    QElapsedTimer clock;
    clock.start();
    if (!bench::runFfmpeg(lookAnalysisArguments(f.media, analysis), f.bareFolder))
        return -1;
    QFile file(QDir(f.bareFolder).filePath(script));
    const QJsonObject visual = visualEffectDefaults();
    if (!file.open(QIODevice::WriteOnly)
        || file.write(lookFilterScript(visual, true, false, 30, analysis).toUtf8()) <= 0)
        return -1;
    file.close();
    if (!bench::runFfmpeg(lookRenderArguments(f.media, script, output), f.bareFolder))
        return -1;
    const double seconds = secondsSince(clock);
    f.clearFolders();
    return seconds;
}

// The stabilisation from switching it on to the commit of its result, then both undone.
double stabilise(DerivedMediaFixture& f)
{
    const QString clip = f.project().clips.value(0).id;
    QElapsedTimer clock;
    clock.start();
    if (!f.editor->setClipTransform({{QStringLiteral("stabilizeEnabled"), true}}) || !f.editor->processVisualEffects())
        return -1;
    if (!bench::waitFor([&f, &clip] { return !f.editor->clipBusy(clip); }, kJobWaitMs))
        return -1;
    const double seconds = secondsSince(clock);
    if (f.project().clips.value(0).assetId == QStringLiteral("ten"))
        return -1;
    f.editor->undo();
    f.editor->undo();
    f.clearFolders();
    return seconds;
}

void LibraryLutBakeAgainstBare(benchmark::State& state)
{
    DerivedMediaFixture& f = fixture();
    bench::againstBare(
        state, [&f] { return bareBake(f); }, [&f] { return libraryBake(f); });
}
BENCHMARK(LibraryLutBakeAgainstBare)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void StabiliseAgainstBare(benchmark::State& state)
{
    DerivedMediaFixture& f = fixture();
    bench::againstBare(
        state, [&f] { return bareStabilise(f); }, [&f] { return stabilise(f); });
}
BENCHMARK(StabiliseAgainstBare)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace
