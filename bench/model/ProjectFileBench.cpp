// Loading and saving a project near the file size limit, each next to the bare
// Qt JSON read and parse or serialisation of the same bytes.
#include "model/ProjectFile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace tesk;

// Keys lie 40 ms apart from 0: 100 of them at scale 1.5 end at 3960 ms with the value 148.5.
QJsonArray keyTrack(int count, double scale)
{
    QJsonArray entries;
    for (int i = 0; i < count; ++i) {
        entries.append(QJsonObject{{QStringLiteral("time"), i * 40}, {QStringLiteral("value"), i * scale}});
    }
    return entries;
}

// Every clip list at its limit, with keyframed transforms filling the rest.
Project largeProject(const QString& folder)
{
    Project project;
    project.name = QStringLiteral("大型工程");
    project.positioned = true;
    for (int i = 0; i < 128; ++i) {
        Asset asset;
        asset.id = QStringLiteral("asset-%1").arg(i);
        asset.path = folder + QStringLiteral("/Media/clip-%1.mp4").arg(i);
        asset.durationMs = 600000;
        asset.hasAudio = true;
        asset.width = 1920;
        asset.height = 1080;
        asset.frameRate = 30;
        project.assets.append(asset);
    }
    const QJsonObject clipKeys{{QStringLiteral("x"), keyTrack(100, 1.5)}, {QStringLiteral("y"), keyTrack(100, -0.5)}};
    for (int i = 0; i < 128; ++i) {
        Clip clip = makeClip(project.assets.at(i).id, 0, 5000);
        // Clips lie end to end: the last starts at 127 × 5000 = 635,000 ms.
        clip.startMs = i * 5000;
        clip.markers = {0, 1000, 2000};
        clip.transform.visual = QJsonObject{{QStringLiteral("keys"), clipKeys}};
        project.clips.append(clip);
    }
    for (int i = 0; i < 64; ++i) {
        MusicClip music;
        music.id = newId();
        music.assetId = project.assets.at(i).id;
        music.startMs = i * 5000;
        music.outMs = 5000;
        music.volume = 1;
        project.music.append(music);
    }
    constexpr int kTextLanes = 16;
    for (int lane = 0; lane < kTextLanes; ++lane) {
        project.textTracks.append(TrackState{});
    }
    // The texts carry most of the keyframes: 4096 × 2 × 29 = 237,568, against 128 × 2 × 100 =
    // 25,600 on the clips.
    const QJsonObject textKeys{{QStringLiteral("x"), keyTrack(29, 2.25)}, {QStringLiteral("y"), keyTrack(29, 0.75)}};
    for (int i = 0; i < 4096; ++i) {
        TextClip text;
        text.id = newId();
        text.text = QStringLiteral("第 %1 条字幕，用于衡量读写速度").arg(i);
        // The integer division gives sixteen texts in a row the same start, one on each lane, so
        // none overlap within a lane: text 17 starts at 1000 ms on lane 1, and the last sixteen at
        // 255,000 ms.
        text.startMs = (i / kTextLanes) * 1000;
        text.durationMs = 1000;
        text.lane = i % kTextLanes;
        text.enabled = true;
        text.fontSize = 48;
        text.subtitle = QJsonObject{{QStringLiteral("auto"), true}};
        text.transform.visual = QJsonObject{{QStringLiteral("keys"), textKeys}};
        project.texts.append(text);
    }
    return project;
}

// One project held as typed data, as the bytes of its saved file and as the JSON parsed from them,
// so each benchmark and its baseline work on the same content.
struct Fixture {
    QTemporaryDir folder;
    QString path;
    Project project;
    QByteArray bytes;
    QJsonObject json;

    Fixture()
    {
        path = folder.filePath(QStringLiteral("large.tesk"));
        project = largeProject(folder.path());
        QString error;
        if (!saveProject(path, project, &error)) {
            // qFatal ends the process, since without the saved file there is nothing to load or
            // compare with.
            qFatal("cannot save the benchmark project: %s", qPrintable(error));
        }
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        bytes = file.readAll();
        json = QJsonDocument::fromJson(bytes).object();
    }
};

// Built on the first call and kept until the program ends. Each benchmark calls it before its
// timed loop, so generating and saving the project is not measured.
Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

void setBytes(benchmark::State& state)
{
    // All four benchmarks count the size of large.tesk per pass, whether they read or write, so
    // their byte rates can be compared directly.
    state.SetBytesProcessed(qint64(state.iterations()) * fixture().bytes.size());
    state.counters["fileBytes"] = double(fixture().bytes.size());
}

void ProjectFileLoad(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        // A new project for each pass, so a load never meets the data of the one before;
        // destroying it counts as load time too.
        Project project;
        QString error;
        if (!loadProject(f.path, project, &error)) {
            // SkipWithError marks the run as failed but does not leave the loop, hence the break.
            state.SkipWithError(qPrintable(error));
            break;
        }
        benchmark::DoNotOptimize(project.texts.size());
    }
    setBytes(state);
}
BENCHMARK(ProjectFileLoad)->Unit(benchmark::kMillisecond);

// The bare baseline of loading: the file read and parsed, as the loader reads and parses it.
void ProjectFileBareParse(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        // Opened inside the loop, so the baseline pays for file access on each pass, as a load by
        // path does.
        QFile file(f.path);
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("cannot read the benchmark project");
            break;
        }
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
        benchmark::DoNotOptimize(document.object().size());
    }
    setBytes(state);
}
BENCHMARK(ProjectFileBareParse)->Unit(benchmark::kMillisecond);

void ProjectFileSave(benchmark::State& state)
{
    Fixture& f = fixture();
    // A file of its own, so large.tesk stays as the two load benchmarks expect it, in whatever
    // order they run.
    const QString target = f.folder.filePath(QStringLiteral("saved.tesk"));
    for (auto _ : state) {
        QString error;
        if (!saveProject(target, f.project, &error)) {
            state.SkipWithError(qPrintable(error));
            break;
        }
    }
    setBytes(state);
}
BENCHMARK(ProjectFileSave)->Unit(benchmark::kMillisecond);

void ProjectFileBareSerialise(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        // Serialises in memory only: the gap to ProjectFileSave therefore holds the file writing
        // as well as the work of turning the typed project into JSON.
        const QByteArray bytes = QJsonDocument(f.json).toJson(QJsonDocument::Compact);
        benchmark::DoNotOptimize(bytes.size());
    }
    setBytes(state);
}
BENCHMARK(ProjectFileBareSerialise)->Unit(benchmark::kMillisecond);

} // namespace
