/*
 * Times ten-second, two-clip exports through `ExportJob` beside ffmpeg commands written by hand
 * for the same cut, and reports the processor time ffmpeg used. `cut` builds the project for both
 * sides: `videoExport` hands it to the job, while `bareCut` and `bareMoves` turn it into arguments
 * that `bare` runs. The sources are encoded on first use and then found again in the scratch
 * folder. The project has to exist before the first processor reading, or that encoding would
 * count towards the result.
 */
#include "../BenchApplication.h"
#include "../TenMinuteProject.h"
#include "ExportRun.h"
#include "export/ExportJob.h"
#include "model/Project.h"

#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QThread>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {

// The processor time of the ended child processes (ffmpeg), user and system.
double childCpuSeconds()
{
    rusage usage{};
    // The kernel's total covers the whole life of this process and takes in a child only once it
    // has been waited for, so a reading means something only as the difference from an earlier
    // one.
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Two 1080p sources at 30 fps with sound, 8 s each, with motion in every part of the picture (a
// zoom into a fractal; drifting colour over moving noise) and encoded as a camera would, so the
// decoders and the encoder work as hard as on real footage.
QString source(const QString& name, const QString& pattern)
{
    const QString path = tesk::bench::scratch().filePath(name);
    // Only the name decides whether a source is encoded again: a changed pattern needs a new name
    // or an emptied scratch folder. The picture generators have no end of their own, so `-t` sets
    // the length.
    if (!QFile::exists(path)) {
        tesk::bench::runFfmpeg({QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
            QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), pattern, QStringLiteral("-f"),
            QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=f=440:d=8:sample_rate=48000"),
            QStringLiteral("-t"), QStringLiteral("8"), QStringLiteral("-c:v"), QStringLiteral("libx264"),
            QStringLiteral("-preset"), QStringLiteral("medium"), QStringLiteral("-crf"), QStringLiteral("20"),
            QStringLiteral("-g"), QStringLiteral("60"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
            QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-shortest"), path});
    }
    return path;
}

QString firstSource()
{
    return source(QStringLiteral("a.mp4"), QStringLiteral("mandelbrot=s=1920x1080:r=30:end_scale=0.02"));
}

QString secondSource()
{
    // The hue turns by 0.6 radians a second, 4.8 by the end of the 8 s, and the noise differs from
    // frame to frame, so little can be carried over from the frame before.
    return source(QStringLiteral("b.mp4"),
        QStringLiteral("testsrc2=s=1920x1080:r=30,hue=H=0.6*t,noise=alls=14:allf=t+u,gblur=sigma=1.2"));
}

tesk::Asset asset(const QString& id, const QString& path)
{
    tesk::Asset asset;
    asset.id = id;
    asset.path = path;
    // Stated here, not read from the file: length, size, rate and sound have to agree with what
    // `source` encodes.
    asset.durationMs = 8000;
    asset.hasAudio = true;
    asset.width = 1920;
    asset.height = 1080;
    asset.frameRate = 30;
    return asset;
}

// What `cut` sets on both clips. `plain` leaves them as `makeClip` returns them, which makes it
// the baseline for the others.
enum class Look { plain, moved, rounded, fadedCorners };

// 1–6 s of the first source, then 2–7 s of the second, end to end.
tesk::Project cut(Look look)
{
    tesk::Project project;
    project.assets << asset(QStringLiteral("a"), firstSource()) << asset(QStringLiteral("b"), secondSource());
    // In and out points are milliseconds of the source and have to stay within its 8000. Each clip
    // lasts 5 s; `bareMoves` has that 5 and the total of 10 written into its graph.
    project.clips << tesk::makeClip(QStringLiteral("a"), 1000, 6000) << tesk::makeClip(QStringLiteral("b"), 2000, 7000);
    for (tesk::Clip& clip : project.clips) {
        if (look == Look::rounded)
            clip.transform.radius = 60;
        // Two keys that span the clip exactly, timed in the source and not from the clip's start:
        // 1000 and 6000 for the first clip, 2000 and 7000 for the second.
        const auto keys = [&](double from, double to) {
            return QJsonArray{QJsonObject{{QStringLiteral("time"), double(clip.inMs)}, {QStringLiteral("value"), from}},
                QJsonObject{{QStringLiteral("time"), double(clip.outMs)}, {QStringLiteral("value"), to}}};
        };
        if (look == Look::fadedCorners) {
            clip.transform.visual = QJsonObject{{QStringLiteral("keys"),
                QJsonObject{{QStringLiteral("radius"), keys(0, 120)}, {QStringLiteral("opacity"), keys(100, 40)}}}};
        }
        if (look != Look::moved)
            continue;
        // `bareMoves` repeats these end values in its expressions; change both together, or the
        // two benchmarks no longer draw the same moves.
        clip.transform.visual = QJsonObject{{QStringLiteral("keys"),
            QJsonObject{{QStringLiteral("x"), keys(-200, 200)}, {QStringLiteral("y"), keys(100, -100)},
                {QStringLiteral("scaleX"), keys(0.5, 0.9)}, {QStringLiteral("scaleY"), keys(0.5, 0.9)},
                {QStringLiteral("rotation"), keys(0, 30)}}}};
    }
    return project;
}

QString freshTarget()
{
    // The count runs on through all benchmarks of the process, so no run meets a file left by
    // another.
    static int counter = 0;
    return tesk::bench::scratch().filePath(QStringLiteral("video-%1.mp4").arg(++counter));
}

void videoExport(benchmark::State& state, Look look)
{
    tesk::bench::application();
    const tesk::Project project = cut(look);
    tesk::ExportJob job;
    const double cpuBefore = childCpuSeconds();
    for (auto _ : state) {
        const QString target = freshTarget();
        if (!tesk::bench::exportToEnd(job, project, target)) {
            // `SkipWithError` does not leave the loop by itself, hence the `break`.
            state.SkipWithError("the export failed");
            break;
        }
        QFile::remove(target);
    }
    // ffmpeg's processor time per export: what a busy machine has to share.
    state.counters["ffmpegCpuS"]
        = (childCpuSeconds() - cpuBefore) / double(std::max<benchmark::IterationCount>(1, state.iterations()));
}

QStringList encoderArguments()
{
    return {QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-threads"), QStringLiteral("4"),
        QStringLiteral("-preset"), QStringLiteral("veryfast"), QStringLiteral("-crf"), QStringLiteral("20"),
        QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-b:a"), QStringLiteral("192k"),
        QStringLiteral("-ar"), QStringLiteral("48000"), QStringLiteral("-movflags"), QStringLiteral("+faststart")};
}

void bare(benchmark::State& state, const QStringList& arguments)
{
    tesk::bench::application();
    const double cpuBefore = childCpuSeconds();
    for (auto _ : state) {
        const QString target = freshTarget();
        // ffmpeg applies output options to the file that follows them, so the target goes last, on
        // a copy that leaves `arguments` unchanged for the next run.
        if (!tesk::bench::runFfmpeg(QStringList(arguments) << target)) {
            state.SkipWithError("the bare command failed");
            break;
        }
        QFile::remove(target);
    }
    state.counters["ffmpegCpuS"]
        = (childCpuSeconds() - cpuBefore) / double(std::max<benchmark::IterationCount>(1, state.iterations()));
}

QStringList inputs(const tesk::Project& project)
{
    QStringList arguments{QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"), QStringLiteral("-loglevel"),
        QStringLiteral("error")};
    for (const tesk::Clip& clip : project.clips) {
        // Placed before `-i`, both options limit what is read: the first clip gives `-ss 1.000 -t
        // 5.000`. Inputs follow clip order, which the graphs rely on when they name `[0:v]` and
        // `[1:v]`.
        arguments << QStringLiteral("-ss") << QString::number(clip.inMs / 1000.0, 'f', 3) << QStringLiteral("-t")
                  << QString::number((clip.outMs - clip.inMs) / 1000.0, 'f', 3) << QStringLiteral("-i")
                  << project.asset(clip.assetId)->path;
    }
    return arguments;
}

// The bare command: the same two ranges trimmed, concatenated and encoded with the same settings.
void bareCut(benchmark::State& state)
{
    const tesk::Project project = cut(Look::plain);
    bare(state,
        inputs(project) << QStringLiteral("-filter_complex")
                        << QStringLiteral("[0:v][0:a][1:v][1:a]concat=n=2:v=1:a=1[v][a]") << QStringLiteral("-map")
                        << QStringLiteral("[v]") << QStringLiteral("-map") << QStringLiteral("[a]")
                        << encoderArguments());
}

// The same moves written by hand the cheapest way ffmpeg draws them: each layer in yuva420p scaled
// and turned per frame on the smallest frame that holds it (1920×1080 at 0.9 turned by 30 degrees),
// the per-frame scaler on one thread (a pool of threads is rebuilt with it every frame), laid on a
// yuv420p canvas in yuv420, with as many filter threads as cores.
void bareMoves(benchmark::State& state)
{
    const tesk::Project project = cut(Look::moved);
    QString graph = QStringLiteral("color=c=black:s=1920x1080:r=30:d=10,format=yuv420p[base0];");
    for (int i = 0; i < 2; ++i) {
        const QString n = QString::number(i);
        const QString start = QString::number(5 * i);
        const auto linear = [](double from, double to, const QString& time) {
            // A ramp over 5 s, held at its ends: 0.5 to 0.9 becomes `0.5+(0.4)*clip((t)/5,0,1)`,
            // 0.7 at 2.5 s. The brackets keep a falling ramp's negative difference valid.
            return QStringLiteral("%1+(%2)*clip((%3)/5,0,1)").arg(from).arg(to - from).arg(time);
        };
        const QString scale = linear(0.5, 0.9, QStringLiteral("t"));
        // Scale and rotation run before the layer is shifted to its start, so their `t` begins at
        // 0; the overlay runs on the canvas clock and subtracts the start, 5 for the second layer.
        // The fixed frame comes from 1728×972 turned by 30 degrees: 1728·cos + 972·sin is about
        // 1982.5 wide and 1728·sin + 972·cos about 1705.8 high, rounded up to even numbers.
        // `eof_action=pass` with `repeatlast=0` keeps an ended layer's last picture off the
        // canvas.
        graph += QStringLiteral("[%1:v]fps=30,trim=duration=5,setpts=PTS-STARTPTS,format=yuva420p,"
                                "scale=w='trunc(iw*(%2)/2)*2':h='trunc(ih*(%2)/2)*2':eval=frame:threads=1,"
                                "rotate=a='(%3)*PI/180':ow=1984:oh=1706:c=black@0,setpts=PTS-STARTPTS+%4/TB[layer%1];"
                                "[base%1][layer%1]overlay=x='(W-w)/2+(%5)':y='(H-h)/2+(%6)':eval=frame:"
                                "eof_action=pass:repeatlast=0:format=yuv420[base%7];")
                     .arg(n, scale, linear(0, 30, QStringLiteral("t")), start,
                         linear(-200, 200, QStringLiteral("t-") + start),
                         linear(100, -100, QStringLiteral("t-") + start), QString::number(i + 1));
    }
    graph += QStringLiteral("[0:a][1:a]concat=n=2:v=0:a=1[a]");
    bare(state,
        inputs(project) << QStringLiteral("-filter_complex_threads") << QString::number(QThread::idealThreadCount())
                        << QStringLiteral("-filter_complex") << graph << QStringLiteral("-map")
                        << QStringLiteral("[base2]") << QStringLiteral("-map") << QStringLiteral("[a]")
                        << encoderArguments());
}

// Wall-clock time is what counts here, since the work happens in child processes that this
// thread's own processor time leaves out.
BENCHMARK(bareCut)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(videoExport, sequentialCut, Look::plain)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(videoExport, roundedCorners, Look::rounded)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
// Corners and opacity keyed over each clip, against the plain cut.
BENCHMARK_CAPTURE(videoExport, keyedCornersAndFade, Look::fadedCorners)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(bareMoves)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
// Read against `bareMoves`, which draws the same keyed moves.
BENCHMARK_CAPTURE(videoExport, keyframedLayers, Look::moved)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

} // namespace
