// An autosave of a project at the clip limits while 50 projects of about 1 MiB are listed,
// next to the bare save of the same project; and one edit with its `changed` cascade, next to
// the same edit with the controller's signals held back, with the disk look a turn adds.
#include "BenchWait.h"
#include "bench/Goal.h"
#include "editor/EditorController.h"
#include "editor/Lists/AssetDiskFacts.h"
#include "model/ProjectFile.h"
#include "platform/FfmpegLocator.h"
#include "services/MediaSidecar.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSignalBlocker>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>
#include <functional>
#include <memory>

namespace {

using namespace tesk;

constexpr int kListedProjects = 50;
constexpr qint64 kListedBytes = 1024 * 1024;

QJsonArray keyTrack(int count, double scale)
{
    QJsonArray entries;
    for (int i = 0; i < count; ++i)
        entries.append(QJsonObject{{QStringLiteral("time"), i * 40}, {QStringLiteral("value"), i * scale}});
    return entries;
}

void addTexts(Project& project, int count)
{
    constexpr int kTextLanes = 16;
    for (int lane = 0; lane < kTextLanes; ++lane)
        project.textTracks.append(TrackState{});
    const QJsonObject keys{{QStringLiteral("x"), keyTrack(29, 2.25)}, {QStringLiteral("y"), keyTrack(29, 0.75)}};
    for (int i = 0; i < count; ++i) {
        TextClip text;
        text.id = newId();
        text.text = QStringLiteral("第 %1 条字幕，用于衡量保存速度").arg(i);
        text.startMs = (i / kTextLanes) * 1000;
        text.durationMs = 1000;
        text.lane = i % kTextLanes;
        text.enabled = true;
        text.fontSize = 48;
        text.subtitle = QJsonObject{{QStringLiteral("auto"), true}};
        text.transform.visual = QJsonObject{{QStringLiteral("keys"), keys}};
        project.texts.append(text);
    }
}

// 127 main clips, so that the one import the edit benchmark undoes and redoes reaches the
// limit of 128; 64 music clips and 4,096 texts. The media are stand-in files whose sidecars
// the opening trusts, so opening probes nothing.
Project limitProject(const QString& folder)
{
    Project project;
    project.name = QStringLiteral("Big");
    project.positioned = true;
    QDir().mkpath(folder + QStringLiteral("/Media"));
    for (int i = 0; i < 127; ++i) {
        Asset asset;
        asset.id = QStringLiteral("asset-%1").arg(i);
        asset.path = folder + QStringLiteral("/Media/clip-%1.mp4").arg(i);
        asset.durationMs = 600000;
        asset.hasAudio = true;
        asset.width = 1920;
        asset.height = 1080;
        asset.frameRate = 30;
        QFile media(asset.path);
        if (!media.open(QIODevice::WriteOnly) || media.write(QByteArray(1024, 'm')) != 1024)
            qFatal("cannot write stand-in media");
        media.close();
        writeMediaSidecar(asset.path, mediaSidecarFor(asset.path, asset, QString()));
        project.assets.append(asset);
        project.library.insert(asset.id, QJsonObject{{QStringLiteral("sharedImportId"), asset.id}});
    }
    const QJsonObject clipKeys{{QStringLiteral("x"), keyTrack(100, 1.5)}, {QStringLiteral("y"), keyTrack(100, -0.5)}};
    for (int i = 0; i < 127; ++i) {
        Clip clip = makeClip(project.assets.at(i).id, 0, 5000);
        clip.startMs = i * 5000;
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
    addTexts(project, 4096);
    return project;
}

// A listed project of about 1 MiB: texts only.
void writeListedProject(const QString& path)
{
    Project probe;
    addTexts(probe, 256);
    const qint64 perText = QJsonDocument(projectJson(probe, QDir())).toJson(QJsonDocument::Compact).size() / 256;
    Project project;
    project.name = QFileInfo(path).completeBaseName();
    addTexts(project, int(kListedBytes / perText));
    QDir().mkpath(QFileInfo(path).absolutePath());
    QString error;
    if (!saveProject(path, project, &error))
        qFatal("cannot save a listed project: %s", qPrintable(error));
}

struct Fixture {
    QTemporaryDir scratch;
    QString root = scratch.filePath(QStringLiteral("Projects"));
    QString bareTarget = scratch.filePath(QStringLiteral("Bare/Big.tesk"));
    std::unique_ptr<EditorController> editor;
    Project saved;

    Fixture()
    {
        for (int i = 0; i < kListedProjects; ++i)
            writeListedProject(root + QStringLiteral("/P%1/P%1.tesk").arg(i, 2, 10, QLatin1Char('0')));
        const QString folder = root + QStringLiteral("/Big");
        const QString path = folder + QStringLiteral("/Big.tesk");
        QString error;
        if (!saveProject(path, limitProject(folder), &error))
            qFatal("cannot save the benchmark project: %s", qPrintable(error));

        editor = std::make_unique<EditorController>(nullptr, root);
        editor->openProject(QUrl::fromLocalFile(path));
        if (!bench::waitFor([this] { return editor->isEditing() && !editor->isBusy(); }, 120000))
            qFatal("the benchmark project did not open");

        // One import gives the edit benchmark something to undo and redo.
        const QString video = scratch.filePath(QStringLiteral("import.mp4"));
        QProcess ffmpeg;
        ffmpeg.start(platform::ffmpegExecutable(),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                QStringLiteral("-i"), QStringLiteral("testsrc2=size=320x240:rate=25:duration=1"),
                QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), video});
        if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
            qFatal("ffmpeg could not make the import");
        editor->importVideos({QUrl::fromLocalFile(video)});
        if (!bench::waitFor([this] { return !editor->isBusy(); }, 60000) || !editor->canUndo())
            qFatal("the import did not land");
        if (!editor->autoSave() || !loadProject(editor->openProjectPath(), saved, &error))
            qFatal("the opened project cannot be saved and read back: %s", qPrintable(error));
        QDir().mkpath(QFileInfo(bareTarget).absolutePath());
    }
};

Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

void fileBytes(benchmark::State& state, const QString& path)
{
    state.counters["fileBytes"] = double(QFileInfo(path).size());
}

// The bare save: the same project written to a file outside the projects home.
void BareSave(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        if (!saveProject(f.bareTarget, f.saved)) {
            state.SkipWithError("bare save failed");
            break;
        }
    }
    fileBytes(state, f.bareTarget);
}
BENCHMARK(BareSave)->Unit(benchmark::kMillisecond);

// The controller's autosave: the save, the project list and the project cards.
void AutosaveWithFiftyListed(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        if (!f.editor->autoSave()) {
            state.SkipWithError("autosave failed");
            break;
        }
    }
    fileBytes(state, f.editor->openProjectPath());
    state.counters["listed"] = double(f.editor->recentProjectList().size());
    // Within 1.2 times the bare save: the list and the cards add little to the write itself.
    bench::goal(state, "BareSave", 1.2);
}
BENCHMARK(AutosaveWithFiftyListed)->Unit(benchmark::kMillisecond);

// One edit undone and redone, with the signals held back: the edits alone.
void EditAlone(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        const QSignalBlocker quiet(f.editor.get());
        f.editor->undo();
        f.editor->redo();
    }
    state.counters["edits"] = benchmark::Counter(2.0 * double(state.iterations()), benchmark::Counter::kAvgIterations);
}
BENCHMARK(EditAlone)->Unit(benchmark::kMillisecond);

// The same edits with every `changed` listener running.
void EditWithChangedCascade(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        f.editor->undo();
        f.editor->redo();
    }
    state.counters["edits"] = benchmark::Counter(2.0 * double(state.iterations()), benchmark::Counter::kAvgIterations);
}
BENCHMARK(EditWithChangedCascade)->Unit(benchmark::kMillisecond);

// The look at every asset's file that the lists make once per turn of the event loop. The edits
// above all run in one turn; a user's edits arrive one per turn, so each adds this once.
void AssetDiskLookPerTurn(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(projectDiskFacts(f.saved));
    state.counters["assets"] = double(f.saved.assets.size());
}
BENCHMARK(AssetDiskLookPerTurn)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Fresh homes, so the run touches none of the user's settings or projects.
    QTemporaryDir homes;
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"}) {
        const QString path = homes.filePath(QString::fromLatin1(name));
        QDir().mkpath(path);
        qputenv(name, QFile::encodeName(path));
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The program's own media back end; no session bus for the secret store to wait on.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    QGuiApplication::setOrganizationName(QStringLiteral("Tesk"));
    QGuiApplication::setApplicationName(QStringLiteral("TeskBench"));
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
