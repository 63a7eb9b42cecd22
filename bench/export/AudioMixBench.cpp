#include "../BenchApplication.h"
#include "../TenMinuteProject.h"
#include "export/AudioGraph.h"
#include "media/audio/AudioGraphSource.h"
#include "media/audio/AudioMixRender.h"
#include "media/audio/AudioOutputRoute.h"
#include "media/audio/AudioPreview.h"
#include "platform/NullAudioStream.h"
#include "platform/ProcessPriority.h"

#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <benchmark/benchmark.h>

namespace {

// The graph the editor hands the mix: the export's.
class ExportGraph : public tesk::AudioGraphSource {
public:
    tesk::AudioMixGraph audioGraph(const tesk::Project& project, tesk::AudioSpan span) const override
    {
        const tesk::AudioGraph graph = tesk::buildAudioGraph(project, span);
        return {graph.audible, graph.inputs, graph.filters, graph.windowed};
    }
};

QAudioFormat deviceFormat()
{
    QAudioFormat format;
    format.setSampleFormat(QAudioFormat::Int16);
    format.setChannelCount(2);
    format.setSampleRate(48000);
    return format;
}

// Waits in the event loop until `signal` of `sender` arrives or the preview fails.
template <typename Signal> bool waitFor(tesk::AudioPreview& preview, Signal signal)
{
    QEventLoop loop;
    bool ok = false;
    QObject::connect(&preview, signal, &loop, [&] {
        ok = true;
        loop.quit();
    });
    QObject::connect(&preview, &tesk::AudioPreview::failed, &loop, &QEventLoop::quit);
    loop.exec();
    return ok;
}

// Asks for the project's mix from `fromMs` on the preview and waits until it can be played;
// false when the mix failed.
bool prepareMix(tesk::AudioPreview& preview, const tesk::Project& project, qint64 fromMs = 0)
{
    preview.setGraphSource(std::make_shared<ExportGraph>());
    preview.prepare(project, fromMs);
    return waitFor(preview, &tesk::AudioPreview::prepared);
}

// A full render of the timeline mix, from `prepare` until the whole mix is in its file, on a
// fresh preview.
void fullMixRender(benchmark::State& state)
{
    tesk::bench::application();
    const tesk::Project project = tesk::bench::tenMinuteProject();
    for (auto _ : state) {
        tesk::AudioPreview preview(tesk::nullAudioRoute(std::make_shared<tesk::platform::NullAudioRecord>()));
        if (!prepareMix(preview, project)) {
            state.SkipWithError("the mix failed");
            break;
        }
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (preview.mixComplete())
                loop.quit();
        });
        poll.start(5);
        loop.exec();
    }
}

// The bare run: the same filter script and arguments, ffmpeg started directly, at normal or
// at the mix's own below-normal priority (which alone costs time on a busy machine).
void bareMixRender(benchmark::State& state, bool belowNormal)
{
    tesk::bench::application();
    tesk::MixRenderJob job;
    job.project = tesk::bench::tenMinuteProject();
    job.format = deviceFormat();
    job.scriptPath = tesk::bench::scratch().filePath(QStringLiteral("bare.filters"));
    job.wavPath = tesk::bench::scratch().filePath(QStringLiteral("bare.wav"));
    const tesk::AudioMixGraph graph = ExportGraph().audioGraph(job.project, {});
    QFile script(job.scriptPath);
    script.open(QIODevice::WriteOnly);
    script.write(graph.filters.join(QStringLiteral(";\n")).toUtf8());
    script.close();
    const QStringList arguments = tesk::mixArguments(job, graph.inputs);
    for (auto _ : state) {
        QFile::remove(job.wavPath);
        QProcess ffmpeg;
        if (belowNormal)
            tesk::platform::applyProcessPriority(ffmpeg, tesk::platform::ProcessPriority::BelowNormal);
        ffmpeg.start(tesk::platform::ffmpegExecutable(), arguments);
        if (!ffmpeg.waitForFinished(600000) || ffmpeg.exitCode() != 0) {
            state.SkipWithError("the bare run failed");
            break;
        }
    }
}

// From `prepare` to the first sound on the output (a null device playing in real time), playing
// from `fromMs`.
void timeToFirstSound(benchmark::State& state, qint64 fromMs)
{
    tesk::bench::application();
    const tesk::Project project = tesk::bench::tenMinuteProject();
    for (auto _ : state) {
        tesk::AudioPreview preview(tesk::nullAudioRoute(std::make_shared<tesk::platform::NullAudioRecord>()));
        if (!prepareMix(preview, project, fromMs)) {
            state.SkipWithError("the mix failed");
            break;
        }
        preview.playAt(fromMs);
        if (!waitFor(preview, &tesk::AudioPreview::outputStarted)) {
            state.SkipWithError("no sound");
            break;
        }
        preview.pause();
    }
}

BENCHMARK(fullMixRender)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(bareMixRender, normal, false)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(bareMixRender, belowNormal, true)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(timeToFirstSound, fromTheStart, 0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(timeToFirstSound, fromMinute5_15, 315000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

} // namespace
