// The sound of a 10-minute compound clip prepared for subtitle recognition, as a task does it
// (the one-clip project, its mix graph, the filter script and ffmpeg writing the 16 kHz mono
// WAV), next to the bare work: the same ffmpeg command started directly.
#include "FfmpegJobBench.h"
#include "editor/Operations/ClipOperationRegistry.h"
#include "editor/Text/SubtitleTasks.h"
#include "export/AudioGraph.h"
#include "export/ExportJob.h"
#include "platform/AtomicFile.h"
#include "platform/ProcessPriority.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace tesk;

constexpr int kMinutes = 10;

// A small picture with a tone: the mix reads only the sound.
bool makeSpokenMedia(const QString& path, int seconds)
{
    QProcess ffmpeg;
    ffmpeg.start(platform::ffmpegExecutable(),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
            QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("testsrc2=size=160x120:rate=25:duration=%1").arg(seconds), QStringLiteral("-f"),
            QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("sine=frequency=300:duration=%1").arg(seconds), QStringLiteral("-pix_fmt"),
            QStringLiteral("yuv420p"), QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
            QStringLiteral("ultrafast"), QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-shortest"),
            path});
    return ffmpeg.waitForFinished(bench::kJobWaitMs) && ffmpeg.exitCode() == 0;
}

struct MixFixture {
    QTemporaryDir scratch;
    QString media = scratch.filePath(QStringLiteral("talk.mp4"));
    Project project;
    std::shared_ptr<ClipOperation> op;
    // The command as the task builds it, for the bare runs.
    QStringList bareArguments;

    MixFixture()
    {
        if (!makeSpokenMedia(media, kMinutes * 60))
            qFatal("ffmpeg could not make the benchmark media");
        Asset asset = bench::hdAsset(QStringLiteral("talk"), media, kMinutes * 60, true);
        Project start;
        start.assets << asset;
        const qint64 half = qint64(kMinutes) * 30000;
        start.clips << makeClip(asset.id, 0, half) << makeClip(asset.id, half, 2 * half);
        std::unique_ptr<EditorController> editor = bench::openedEditor(scratch.path(), QStringLiteral("Mix"), start);
        editor->selectIndices({0, 1}, {}, {});
        if (!editor->createCompound())
            qFatal("the compound clip was not made");
        project = editor->captureHistory().project;
        op = ClipOperationRegistry::prepare(project, editor->openProjectPath(), project.clips.at(0).id, false,
            QStringLiteral("subtitle"), QStringLiteral("识别字幕"));
        if (!op || !project.virtualAsset(op->assetId))
            qFatal("the compound clip is missing");

        const QString folder = scratch.filePath(QStringLiteral("bare"));
        QDir().mkpath(folder);
        const AudioGraph graph = buildAudioGraph(subtitleMixProject(project, *op), false, 0);
        const QString script = folder + QStringLiteral("/mix.filters");
        if (!graph.audible || !platform::writeFileAtomically(script, subtitleMixScript(graph)))
            qFatal("the bare script was not written");
        bareArguments
            = subtitleMixArguments(graph, script, op->clipSnapshot.length(), folder + QStringLiteral("/mix.wav"));
    }
};

MixFixture& fixture()
{
    static MixFixture instance;
    return instance;
}

// Runs ffmpeg as the task starts it, tied to the program, to its end; false when it failed.
bool runMix(const QStringList& arguments, bool tied)
{
    QProcess ffmpeg;
    if (tied)
        platform::endWithEditor(ffmpeg);
    ffmpeg.setStandardOutputFile(QProcess::nullDevice());
    ffmpeg.start(ExportJob::executable(), arguments, QIODevice::ReadWrite);
    return bench::waitFor([&ffmpeg] { return ffmpeg.state() == QProcess::NotRunning; }, bench::kJobWaitMs)
        && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
}

double bareMix(MixFixture& f)
{
    QElapsedTimer clock;
    clock.start();
    if (!runMix(f.bareArguments, false))
        return -1;
    return double(clock.nsecsElapsed()) / 1e9;
}

// Everything the task does from its start to the finished WAV, in a fresh folder.
double taskMix(MixFixture& f)
{
    QElapsedTimer clock;
    clock.start();
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/tesk-subtitles-XXXXXX"));
    if (!folder.isValid())
        return -1;
    const AudioGraph graph = buildAudioGraph(subtitleMixProject(f.project, *f.op), false, 0);
    const QString script = folder.path() + QStringLiteral("/mix.filters");
    if (!graph.audible || !platform::writeFileAtomically(script, subtitleMixScript(graph)))
        return -1;
    if (!runMix(subtitleMixArguments(
                    graph, script, f.op->clipSnapshot.length(), folder.path() + QStringLiteral("/mix.wav")),
            true))
        return -1;
    return double(clock.nsecsElapsed()) / 1e9;
}

void CompoundMixAgainstBare(benchmark::State& state)
{
    MixFixture& f = fixture();
    bench::againstBare(
        state, [&f] { return bareMix(f); }, [&f] { return taskMix(f); });
}
BENCHMARK(CompoundMixAgainstBare)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
