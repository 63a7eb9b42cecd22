/*
 * Times the audio-only export of the ten-minute project through `ExportJob`, beside ffmpeg run
 * directly on a hand-built mix and on the graph of `buildAudioGraph` in two stream layouts. The
 * project and the ffmpeg arguments are made before the timed loop; each round then writes a new
 * file in the shared scratch folder and removes it, with the removal inside the measured time. The
 * WAV export's goal refers to the bare mix by its registered name, so the registrations at the end
 * are part of that comparison.
 */
#include "../BenchApplication.h"
#include "../TenMinuteProject.h"
#include "bench/Goal.h"
#include "export/AudioGraph.h"
#include "export/ExportJob.h"
#include "model/Project.h"
#include "platform/FfmpegLocator.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Shared by the two direct ffmpeg runs but not by the export, so a change here moves only their
// side of the comparison. Any suffix but `m4a` gets 16-bit PCM.
QStringList codecArguments(const QString& suffix)
{
    if (suffix == QLatin1String("m4a"))
        return {QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-b:a"), QStringLiteral("192k")};
    return {QStringLiteral("-c:a"), QStringLiteral("pcm_s16le")};
}

// The counter runs on across all benchmarks, so a file left by a failed round is never met again.
// The commands here pass `-nostdin` and no `-y`, with which ffmpeg stops at an existing file.
QString freshTarget(const QString& suffix)
{
    static int counter = 0;
    return tesk::bench::scratch().filePath(QStringLiteral("out-%1.%2").arg(++counter).arg(suffix));
}

void audioExport(benchmark::State& state, const QString& suffix)
{
    tesk::bench::application();
    const tesk::Project project = tesk::bench::tenMinuteProject();
    tesk::ExportJob job;
    for (auto _ : state) {
        const QString target = freshTarget(suffix);
        QEventLoop loop;
        bool ok = false;
        QObject::connect(&job, &tesk::ExportJob::completed, &loop, [&] {
            ok = true;
            loop.quit();
        });
        // A failure only ends the loop and leaves `ok` false, which is how the two outcomes are
        // told apart after `exec`.
        QObject::connect(&job, &tesk::ExportJob::failed, &loop, &QEventLoop::quit);
        if (!job.startAudio(project, target, {}))
            break;
        loop.exec();
        // The job outlives this round's loop and `ok`, so both connections are cut before the next
        // round makes its own.
        QObject::disconnect(&job, nullptr, &loop, nullptr);
        if (!ok) {
            state.SkipWithError("the export failed");
            break;
        }
        QFile::remove(target);
    }
    // A WAV export within 1.1 times the bare mix of the same ranges, at any load. A compressed
    // export adds its encoder to both sides alike and has no goal of its own.
    if (suffix == QLatin1String("wav"))
        tesk::bench::goal(state, "bareMix/wav/iterations:3/real_time", 1.1);
}

// The bare command: the same ranges decoded, given their volumes and fades, delayed into place
// and summed by a plain amix, so that it does the work the export must do but the limiter.
void bareMix(benchmark::State& state, const QString& suffix)
{
    tesk::bench::application();
    const tesk::Project project = tesk::bench::tenMinuteProject();
    QStringList arguments{QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"), QStringLiteral("-loglevel"),
        QStringLiteral("error")};
    QString graph;
    QString labels;
    int input = 0;
    const auto seconds = [](qint64 ms) { return QString::number(ms / 1000.0, 'f', 3); };
    // Adds one input and one filter chain per clip, even when clips share an asset. As input 2, a
    // clip cut from 5000 to 9000 ms, placed at 12000 with volume 0.8 and a 500 ms fade-out, gives
    // `[2:a:0]volume=0.8,afade=t=out:st=3.500:d=0.500,adelay=12000:all=1[a2];`. The fades come
    // before the delay because their times count from the clip's own start.
    const auto add = [&](const QString& assetId, qint64 inMs, qint64 outMs, qint64 startMs, double volume,
                         qint64 fadeInMs, qint64 fadeOutMs) {
        arguments << QStringLiteral("-ss") << seconds(inMs) << QStringLiteral("-t") << seconds(outMs - inMs)
                  << QStringLiteral("-i") << project.asset(assetId)->path;
        QString chain = QStringLiteral("[%1:a:0]volume=%2").arg(input).arg(volume);
        if (fadeInMs > 0)
            chain += QStringLiteral(",afade=t=in:st=0:d=") + seconds(fadeInMs);
        if (fadeOutMs > 0)
            chain
                += QStringLiteral(",afade=t=out:st=%1:d=%2").arg(seconds(outMs - inMs - fadeOutMs), seconds(fadeOutMs));
        graph += chain + QStringLiteral(",adelay=%1:all=1[a%2];").arg(startMs).arg(input);
        labels += QStringLiteral("[a%1]").arg(input);
        ++input;
    };
    for (const tesk::Clip& clip : project.clips)
        add(clip.assetId, clip.inMs, clip.outMs, clip.startMs, clip.volume, clip.fadeInMs, clip.fadeOutMs);
    for (const tesk::MusicClip& clip : project.music)
        add(clip.assetId, clip.inMs, clip.outMs, clip.startMs, clip.volume, clip.fadeInMs, clip.fadeOutMs);
    // `input` has counted both loops and is now the number of streams. `normalize=0` sums them at
    // their own levels; by default amix would scale them down.
    graph += labels + QStringLiteral("amix=inputs=%1:normalize=0[aout]").arg(input);
    arguments << QStringLiteral("-filter_complex") << graph << QStringLiteral("-map") << QStringLiteral("[aout]")
              << QStringLiteral("-ar") << QStringLiteral("48000") << QStringLiteral("-ac") << QStringLiteral("2")
              << codecArguments(suffix);
    for (auto _ : state) {
        const QString target = freshTarget(suffix);
        // The target goes onto a copy, since `<<` on `arguments` itself would keep every earlier
        // round's output in the command.
        if (!tesk::bench::runFfmpeg(QStringList(arguments) << target)) {
            state.SkipWithError("the bare command failed");
            break;
        }
        QFile::remove(target);
    }
}

// The export's ffmpeg command alone on the mix graph in either layout: one stream per lane (what
// the export runs) or one stream per clip padded from time 0 (the layout the lanes replaced).
void graphMix(benchmark::State& state, tesk::MixStreams streams)
{
    tesk::bench::application();
    const tesk::Project project = tesk::bench::tenMinuteProject();
    const tesk::AudioGraph graph = tesk::buildAudioGraph(project, {}, streams);
    const QString script = tesk::bench::scratch().filePath(
        streams == tesk::MixStreams::PerLane ? QStringLiteral("lanes.filters") : QStringLiteral("clips.filters"));
    QFile file(script);
    if (!file.open(QIODevice::WriteOnly) || file.write(graph.filters.join(QStringLiteral(";\n")).toUtf8()) < 0) {
        state.SkipWithError("no filter script");
        return;
    }
    // Closing writes out the buffered script before ffmpeg opens it by name.
    file.close();
    QStringList arguments{QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"), QStringLiteral("-loglevel"),
        QStringLiteral("error")};
    // The graph goes in as a file, which keeps its length off the command line, and its last
    // filter has to be labelled `[aout]` for the `-map`. Both layouts get the same two filter
    // threads.
    arguments << graph.inputs << QStringLiteral("-filter_complex_threads") << QStringLiteral("2")
              << QStringLiteral("-filter_complex_script") << script << QStringLiteral("-map")
              << QStringLiteral("[aout]") << QStringLiteral("-ar") << QStringLiteral("48000") << QStringLiteral("-ac")
              << QStringLiteral("2") << codecArguments(QStringLiteral("wav"));
    for (auto _ : state) {
        const QString target = freshTarget(QStringLiteral("wav"));
        if (!tesk::bench::runFfmpeg(QStringList(arguments) << target)) {
            state.SkipWithError("the graph failed");
            break;
        }
        QFile::remove(target);
    }
}

// Real time is what counts here, as the work is done in child processes whose CPU time the
// benchmark does not see.
BENCHMARK_CAPTURE(graphMix, perLane, tesk::MixStreams::PerLane)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(graphMix, perClip, tesk::MixStreams::PerClip)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(audioExport, wav, QStringLiteral("wav"))->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
// Registered as `bareMix/wav/iterations:3/real_time`, the name the export's goal looks for: a new
// name, another iteration count or no `UseRealTime` has to be carried over there.
BENCHMARK_CAPTURE(bareMix, wav, QStringLiteral("wav"))->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(audioExport, m4a, QStringLiteral("m4a"))->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(bareMix, m4a, QStringLiteral("m4a"))->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
