// A freeze frame and a LUT bake on a 1080p clip, from the call to the commit, next to the bare
// work they wrap: the same ffmpeg command (and, for the freeze, one probe of its still) run
// directly in the same process.
#include "FfmpegJobBench.h"
#include "editor/EditorController.h"
#include "editor/Timeline/ClipFreeze.h"
#include "editor/Timeline/ClipLutBake.h"
#include "media/MediaProbe.h"
#include "model/ProjectFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>
#include <functional>
#include <memory>

namespace {

using namespace tesk;

using bench::againstBare;
using bench::invertingCube;
using bench::makeMedia;
using bench::runFfmpeg;
using bench::settle;

constexpr int kWaitMs = bench::kJobWaitMs;
// Where the freeze reads: late in the file, so the seek counts.
constexpr qint64 kFreezeAtMs = 45000;

struct ClipJobFixture {
    QTemporaryDir scratch;
    QString freezeMedia = scratch.filePath(QStringLiteral("minute.mp4"));
    QString bakeMedia = scratch.filePath(QStringLiteral("ten.mp4"));
    QString cube = scratch.filePath(QStringLiteral("invert.cube"));
    QString bareFolder = scratch.filePath(QStringLiteral("bare"));
    std::unique_ptr<EditorController> editor;

    ClipJobFixture()
    {
        if (!makeMedia(freezeMedia, 60, false) || !makeMedia(bakeMedia, 10, true))
            qFatal("ffmpeg could not make the benchmark media");
        bench::writeInvertingCube(cube);
        QDir().mkpath(bareFolder);

        Project project;
        const Asset minute = bench::hdAsset(QStringLiteral("minute"), freezeMedia, 60, false);
        const Asset ten = bench::hdAsset(QStringLiteral("ten"), bakeMedia, 10, true);
        project.assets << minute << ten;
        project.clips << makeClip(minute.id, 0, 60000) << makeClip(ten.id, 0, 10000);
        editor = bench::openedEditor(scratch.path(), QStringLiteral("Jobs"), project);
    }

    // Runs one job on main clip `index` from the call to its commit; -1 when it failed.
    double timedJob(int index, const std::function<bool()>& start)
    {
        const QString clipId = editor->captureHistory().project.clips.value(index).id;
        const int assets = int(editor->captureHistory().project.assets.size());
        QElapsedTimer clock;
        clock.start();
        if (!start())
            return -1;
        if (!bench::waitFor([this, &clipId] { return !editor->clipBusy(clipId); }, kWaitMs))
            return -1;
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        if (editor->captureHistory().project.assets.size() != assets + 1)
            return -1;
        // Back to the project the next run starts from.
        editor->undo();
        return seconds;
    }
};

ClipJobFixture& fixture()
{
    static ClipJobFixture instance;
    return instance;
}

// The bare freeze: the same ffmpeg command and one probe of its still; -1 when it failed.
double bareFreeze(ClipJobFixture& f)
{
    const QString output = QDir(f.bareFolder).filePath(newId() + QStringLiteral("_freeze.png"));
    QElapsedTimer clock;
    clock.start();
    if (!runFfmpeg(freezeArguments(f.freezeMedia, kFreezeAtMs, output), f.bareFolder))
        return -1;
    MediaProbe probe;
    bool probed = false;
    QObject::connect(&probe, &MediaProbe::completed, &probe, [&probed] { probed = true; });
    probe.start(output, newId());
    if (!bench::waitFor([&probed] { return probed; }, kWaitMs))
        return -1;
    return double(clock.nsecsElapsed()) / 1e9;
}

// The bare bake: the same ffmpeg command in a folder of its own; -1 when it failed.
double bareBake(ClipJobFixture& f)
{
    const QString id = newId();
    QFile::copy(f.cube, QDir(f.bareFolder).filePath(id + QStringLiteral(".cube")));
    const QString output = QDir(f.bareFolder).filePath(id + QStringLiteral(".mp4"));
    QElapsedTimer clock;
    clock.start();
    if (!runFfmpeg(lutBakeArguments(f.bakeMedia, id + QStringLiteral(".cube"), false, true, output), f.bareFolder))
        return -1;
    return double(clock.nsecsElapsed()) / 1e9;
}

// A freeze 45 s into a 60 s 1080p clip.
void FreezeAgainstBare(benchmark::State& state)
{
    ClipJobFixture& f = fixture();
    againstBare(
        state, [&f] { return bareFreeze(f); },
        [&f] {
            return f.timedJob(0, [&f] {
                f.editor->seekTimeline(kFreezeAtMs);
                f.editor->selectIndices({0}, {}, {});
                return f.editor->generateClipFreeze();
            });
        });
}
BENCHMARK(FreezeAgainstBare)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// A bake of 10 s of 1080p with sound.
void BakeAgainstBare(benchmark::State& state)
{
    ClipJobFixture& f = fixture();
    againstBare(
        state, [&f] { return bareBake(f); },
        [&f] {
            return f.timedJob(1, [&f] {
                f.editor->selectIndices({1}, {}, {});
                return f.editor->applyClipLut(QUrl::fromLocalFile(f.cube));
            });
        });
}
BENCHMARK(BakeAgainstBare)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
