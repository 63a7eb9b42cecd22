// A drag on a 512-node speed curve: each pointer move edits one node through the controller,
// which retimes the clip, and the page reads its settings back. The bare cost beside it is a
// copy of the timing document with the same node changed, checked once.
//
// A beat detection over three minutes of music, from the call to the applied curve, beside the
// same ffmpeg decode run directly, and the analysis of the decoded samples alone.
#include "bench/Goal.h"
#include "bench/TenMinuteProject.h"
#include "editor/EditorController.h"
#include "editor/Speed/BeatAnalysis.h"
#include "editor/Speed/BeatSource.h"
#include "model/ProjectFile.h"
#include "model/settings/Speed.h"
#include "platform/FfmpegLocator.h"
#include "services/MediaSidecar.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>
#include <memory>

namespace {

using namespace tesk;

constexpr int kNodes = 512;
constexpr int kDragged = 200;
constexpr int kSelected = 10;

QJsonArray longCurve()
{
    QJsonArray nodes;
    for (int i = 0; i < kNodes; ++i) {
        const double speed = 1.0 + 0.5 * (i % 3);
        nodes.append(QJsonObject{{QStringLiteral("time"), i / double(kNodes - 1)}, {QStringLiteral("left"), speed},
            {QStringLiteral("right"), speed}});
    }
    return nodes;
}

// The node's time on move `step` of a drag that wanders inside its neighbours.
double dragTime(int step)
{
    return (kDragged + 0.25 + 0.5 * ((step % 16) / 16.0)) / double(kNodes - 1);
}

struct CurveFixture {
    QTemporaryDir scratch;
    std::unique_ptr<EditorController> editor;
    // The last error the editor reported.
    QString failure;

    CurveFixture()
    {
        const QString path = scratch.filePath(QStringLiteral("Projects/Curve/Curve.tesk"));
        QDir().mkpath(QFileInfo(path).absolutePath());
        Project project = bench::tenMinuteProject();
        // Sidecars that say what the media hold, so opening probes nothing.
        for (const Asset& asset : project.assets) {
            writeMediaSidecar(asset.path, mediaSidecarFor(asset.path, asset, QString()));
            project.library.insert(asset.id, QJsonObject{{QStringLiteral("sharedImportId"), asset.id}});
        }
        QString error;
        if (!saveProject(path, project, &error))
            qFatal("cannot save the benchmark project: %s", qPrintable(error));
        editor = std::make_unique<EditorController>(nullptr, scratch.filePath(QStringLiteral("Projects")));
        QObject::connect(editor.get(), &EditorController::error, [this](const QString& message) { failure = message; });
        editor->openProject(QUrl::fromLocalFile(path));
        QElapsedTimer clock;
        clock.start();
        while (!(editor->isEditing() && !editor->isBusy())) {
            if (clock.elapsed() > 120000 || !failure.isEmpty())
                qFatal("the benchmark project did not open: %s", qPrintable(failure));
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        editor->selectClip(kSelected);
        if (!editor->configureSpeed({{QStringLiteral("preset"), QStringLiteral("custom")},
                {QStringLiteral("nodes"), longCurve().toVariantList()}}))
            qFatal("the curve was refused");
    }
};

CurveFixture& curveFixture()
{
    static CurveFixture instance;
    return instance;
}

void BareTimingCheck(benchmark::State& state)
{
    const QJsonObject timing = curveFixture().editor->captureHistory().project.clips.at(kSelected).timing;
    int step = 0;
    for (auto _ : state) {
        QJsonObject copy = timing;
        QJsonArray nodes = copy.value(QStringLiteral("nodes")).toArray();
        const double speed = 1.0 + 0.01 * (step % 7);
        nodes.replace(kDragged,
            QJsonObject{{QStringLiteral("time"), dragTime(step++)}, {QStringLiteral("left"), speed},
                {QStringLiteral("right"), speed}});
        copy.insert(QStringLiteral("nodes"), nodes);
        benchmark::DoNotOptimize(validSpeedSettings(copy));
    }
}
BENCHMARK(BareTimingCheck)->Unit(benchmark::kMicrosecond);

// One pointer move of a curve drag: the node edit with its apply, then the page's re-read.
//
// Goal: within 3× the bare check. Measured 2.14–2.40× (375–379 against 156–176 µs of CPU), beside
// 3.18–3.38× (522–557 µs) on the same machine before the editor kept the speed map it read last,
// and 4.46–4.58× (705–719 µs) before the size cap's bound followed each step by what it changed.
// A move checks the curve once, in the commit, as the bare check does, and reads its 512 nodes
// into a speed map once, in the retime: the commit's length limit, the page's view and the next
// move's retime take that map from the editor's cache instead of reading the curve again. What
// remains beside the check is mostly the size cap's bound, which compares the moved clip's curve
// node by node with the one before, in its timing and in its picture's copy of the timing.
void CurveDragMove(benchmark::State& state)
{
    EditorController& editor = *curveFixture().editor;
    editor.beginClipTransform();
    int step = 0;
    for (auto _ : state) {
        const double speed = 1.0 + 0.01 * (step % 7);
        if (!editor.editSpeedNode(kDragged, dragTime(step++), speed, speed)) {
            state.SkipWithError("the edit was refused");
            break;
        }
        benchmark::DoNotOptimize(editor.speedSettings());
    }
    editor.endClipTransform();
    bench::goal(state, "BareTimingCheck", 3);
}
BENCHMARK(CurveDragMove)->Unit(benchmark::kMicrosecond);

constexpr qint64 kMusicMs = 180000;

// Three minutes of music with a burst every 500 ms, under a clip of the same length.
struct BeatFixture {
    QTemporaryDir scratch;
    QString music = scratch.filePath(QStringLiteral("pulse.wav"));
    std::unique_ptr<EditorController> editor;

    BeatFixture()
    {
        if (!bench::runFfmpeg({QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                QStringLiteral("aevalsrc=exprs='if(lt(mod(t\\,0.5)\\,0.02)\\,0.8*sin(2*PI*1000*t)\\,0)':s=44100:d=180"),
                QStringLiteral("-ac"), QStringLiteral("2"), music}))
            qFatal("ffmpeg could not make the music");
        Project project;
        project.positioned = true;
        Asset video;
        video.id = QStringLiteral("video");
        video.path = scratch.filePath(QStringLiteral("video.mp4"));
        video.durationMs = kMusicMs;
        video.width = 1920;
        video.height = 1080;
        video.frameRate = 30;
        Asset sound;
        sound.id = QStringLiteral("music");
        sound.path = music;
        sound.durationMs = kMusicMs;
        sound.hasAudio = true;
        sound.audioOnly = true;
        sound.frameRate = 30;
        project.assets << video << sound;
        Clip clip = makeClip(video.id, 0, kMusicMs);
        clip.startMs = 0;
        project.clips << clip;
        MusicClip tune;
        tune.id = newId();
        tune.assetId = sound.id;
        tune.outMs = kMusicMs;
        tune.volume = 1;
        project.music << tune;
        for (const Asset& asset : project.assets) {
            if (asset.id == sound.id)
                writeMediaSidecar(asset.path, mediaSidecarFor(asset.path, asset, QString()));
            project.library.insert(asset.id, QJsonObject{{QStringLiteral("sharedImportId"), asset.id}});
        }
        const QString path = scratch.filePath(QStringLiteral("Projects/Beats/Beats.tesk"));
        QDir().mkpath(QFileInfo(path).absolutePath());
        QString error;
        if (!saveProject(path, project, &error))
            qFatal("cannot save the benchmark project: %s", qPrintable(error));
        editor = std::make_unique<EditorController>(nullptr, scratch.filePath(QStringLiteral("Projects")));
        editor->openProject(QUrl::fromLocalFile(path));
        QElapsedTimer clock;
        clock.start();
        while (!(editor->isEditing() && !editor->isBusy())) {
            if (clock.elapsed() > 120000)
                qFatal("the benchmark project did not open");
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        editor->selectClip(0);
    }

    QStringList decodeArguments() const
    {
        speed::BeatDecode decode;
        decode.durationMs = kMusicMs;
        return speed::beatDecodeArguments(decode, music, QString());
    }
};

BeatFixture& beatFixture()
{
    static BeatFixture instance;
    return instance;
}

QByteArray decodeDirectly(const QStringList& arguments)
{
    QProcess ffmpeg;
    ffmpeg.start(platform::ffmpegExecutable(), arguments);
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0)
        qFatal("the direct decode failed");
    return ffmpeg.readAllStandardOutput();
}

void BareMusicDecode(benchmark::State& state)
{
    const QStringList arguments = beatFixture().decodeArguments();
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeDirectly(arguments));
}
BENCHMARK(BareMusicDecode)->Unit(benchmark::kMillisecond)->Iterations(5);

// The call, the decode, the analysis on its worker and the applied curve.
void BeatDetectionToCurve(benchmark::State& state)
{
    EditorController& editor = *beatFixture().editor;
    int completed = 0;
    const QMetaObject::Connection counting
        = QObject::connect(&editor, &EditorController::taskCompleted, [&completed] { ++completed; });
    for (auto _ : state) {
        const int before = completed;
        if (!editor.detectSpeedBeats()) {
            state.SkipWithError("the detection was refused");
            break;
        }
        while (completed == before && editor.clipBusy(editor.captureHistory().project.clips.at(0).id))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (completed == before) {
            state.SkipWithError("no curve was applied");
            break;
        }
    }
    QObject::disconnect(counting);
}
BENCHMARK(BeatDetectionToCurve)->Unit(benchmark::kMillisecond)->Iterations(5);

void BeatAnalysisAlone(benchmark::State& state)
{
    speed::BeatAnalysisInput input;
    input.pcm = decodeDirectly(beatFixture().decodeArguments());
    input.timing = {0, 0, kMusicMs, kMusicMs};
    for (auto _ : state) {
        input.result = std::make_shared<speed::Result>();
        speed::analyseBeats(input, {});
        benchmark::DoNotOptimize(input.result->nodes.size());
    }
}
BENCHMARK(BeatAnalysisAlone)->Unit(benchmark::kMillisecond);

} // namespace
