// Memory of the editor sitting idle on a small project (a 10 s 1080p clip and a 3-minute song)
// against a bare Qt Quick player holding the same two files, each run in fresh homes with no
// sound server and no reachable service, offscreen and on a virtual X display drawn by Mesa (the
// path of a real display, whose GL driver keeps threads and memory of its own). Counters: the
// peak resident set (VmHWM), the resident set at the end and its part backed by no file, and the
// threads, read from /proc after the program has settled; the label counts the threads by name.
#include "model/ProjectFile.h"
#include "platform/FfmpegLocator.h"
#include "tests/support/TestProject.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <optional>

using namespace tesk;

namespace {

// Past the 30 s after which Qt's thread pools end threads left idle: what stays is what idles.
constexpr int kSettleMs = 40000;

struct Fixture {
    QTemporaryDir dir;
    QString clip;
    QString song;
    QString project;
    bool ready = false;
};

bool ffmpeg(const QStringList& arguments)
{
    QProcess process;
    process.start(platform::ffmpegExecutable(),
        QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")} + arguments);
    return process.waitForFinished(300000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

Fixture& fixture()
{
    static Fixture f;
    static bool made = false;
    if (made)
        return f;
    made = true;
    f.clip = f.dir.filePath(QStringLiteral("clip.mp4"));
    f.song = f.dir.filePath(QStringLiteral("song.mp3"));
    f.project = f.dir.filePath(QStringLiteral("idle/idle.tesk"));
    if (!ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("testsrc2=size=1920x1080:rate=25:duration=10"), QStringLiteral("-f"),
            QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=frequency=440:duration=10"),
            QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("veryfast"),
            QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-c:a"), QStringLiteral("aac"),
            QStringLiteral("-shortest"), f.clip})
        || !ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("sine=frequency=330:duration=180"), QStringLiteral("-c:a"), QStringLiteral("libmp3lame"),
            f.song}))
        return f;

    Project project;
    project.name = QStringLiteral("idle");
    const Asset clip
        = test::TestAsset(QStringLiteral("clip"), f.clip).lasting(10000).picture(1920, 1080).rate(25).sound();
    const Asset song = test::TestAsset(QStringLiteral("song"), f.song).lasting(180000).rate(25).sound().audioOnly();
    project.assets = {clip, song};
    project.clips = {makeClip(clip.id, 0, 10000)};
    MusicClip music;
    music.id = newId();
    music.assetId = song.id;
    music.outMs = 180000;
    music.volume = 1.0;
    project.music = {music};
    QDir().mkpath(QFileInfo(f.project).path());
    f.ready = saveProject(f.project, project);
    return f;
}

// A virtual X display of its own, for as long as it lives; empty when Xvfb could not start.
class VirtualDisplay {
public:
    VirtualDisplay()
    {
        // Xvfb writes the display it took once it accepts clients.
        m_server.start(QStringLiteral("Xvfb"),
            {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                QStringLiteral("1920x1080x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!m_server.waitForStarted(10000))
            return;
        for (int waited = 0; waited < 10000 && !m_server.canReadLine(); waited += 100)
            m_server.waitForReadyRead(100);
        const QByteArray number = m_server.readLine().trimmed();
        if (!number.isEmpty())
            m_name = QLatin1Char(':') + QString::fromLatin1(number);
    }
    ~VirtualDisplay()
    {
        m_server.terminate();
        if (!m_server.waitForFinished(5000)) {
            m_server.kill();
            m_server.waitForFinished(5000);
        }
    }
    const QString& name() const { return m_name; }

private:
    QProcess m_server;
    QString m_name;
};

// Fresh homes for one run: nothing of the user's is read, no sound server is started and every
// service address points at a closed local port. Drawn offscreen without a display.
QProcessEnvironment isolatedEnvironment(const QTemporaryDir& homes, const QString& display = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString root = homes.path();
    auto home = [&](const char* variable, const char* folder) {
        const QString path = root + QLatin1Char('/') + QLatin1String(folder);
        QDir().mkpath(path);
        env.insert(QLatin1String(variable), path);
    };
    home("HOME", "home");
    home("XDG_CONFIG_HOME", "config");
    home("XDG_CACHE_HOME", "cache");
    home("XDG_DATA_HOME", "data");
    home("XDG_RUNTIME_DIR", "runtime");
    QFile::setPermissions(root + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    home("TESK_PROJECT_HOME", "projects");
    home("TESK_ACCOUNT_HOME", "account");
    home("TESK_UPDATE_HOME", "update");
    home("TESK_TEST_TMP", "tmp");
    for (const char* service : {"TESK_UPDATE_URL", "TESK_ACCOUNT_URL", "TESK_SERVICE_URL"})
        env.insert(QLatin1String(service), QStringLiteral("http://127.0.0.1:9/"));
    env.remove(QStringLiteral("TESK_VISION_ROOT"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    if (display.isEmpty()) {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    } else {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), display);
        env.remove(QStringLiteral("QT_QUICK_BACKEND"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    }
    env.insert(QStringLiteral("QT_MEDIA_BACKEND"), QStringLiteral("ffmpeg"));
    QFile pulse(root + QStringLiteral("/pulse-client.conf"));
    if (pulse.open(QIODevice::WriteOnly))
        pulse.write("autospawn = no\n");
    env.insert(QStringLiteral("PULSE_CLIENTCONFIG"), pulse.fileName());
    return env;
}

struct ProcessMemory {
    double peakMiB = 0;
    double residentMiB = 0;
    // The resident pages that belong to no file: the heaps, stacks and graphics buffers the
    // program made, without the shared libraries and fonts it maps.
    double anonymousMiB = 0;
    double threads = 0;
    // "name×count" of the threads, most first.
    QString threadNames;
};

// The process's threads by name, most first.
QString threadNames(qint64 pid)
{
    QMap<QString, int> counts;
    QDirIterator tasks(QStringLiteral("/proc/%1/task").arg(pid), QDir::Dirs | QDir::NoDotAndDotDot);
    while (tasks.hasNext()) {
        QFile comm(tasks.next() + QStringLiteral("/comm"));
        if (comm.open(QIODevice::ReadOnly))
            ++counts[QString::fromUtf8(comm.readAll().trimmed())];
    }
    QList<std::pair<int, QString>> sorted;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        sorted.append({-it.value(), it.key()});
    std::sort(sorted.begin(), sorted.end());
    QStringList parts;
    for (const auto& [count, name] : sorted)
        parts.append(QStringLiteral("%1x%2").arg(name).arg(-count));
    return parts.join(QLatin1Char(' '));
}

// The figures of /proc/PID/status that matter here; nothing once the process is gone.
std::optional<ProcessMemory> readStatus(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return std::nullopt;
    ProcessMemory memory;
    bool seen = false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 2)
            continue;
        const double value = fields.at(1).toDouble();
        if (fields.first() == "VmHWM:") {
            memory.peakMiB = value / 1024.0;
            seen = true;
        } else if (fields.first() == "VmRSS:") {
            memory.residentMiB = value / 1024.0;
        } else if (fields.first() == "RssAnon:") {
            memory.anonymousMiB = value / 1024.0;
        } else if (fields.first() == "Threads:") {
            memory.threads = value;
        }
    }
    if (!seen)
        return std::nullopt;
    return memory;
}

// Whether the editor has drawn the project's timeline: its thumbnails and waveforms land in
// the cache home.
bool hasTimelineSamples(const QString& homes)
{
    QDirIterator files(homes + QStringLiteral("/cache"), {QStringLiteral("*.jpg"), QStringLiteral("*.png")},
        QDir::Files, QDirIterator::Subdirectories);
    return files.hasNext();
}

// Runs the program until it has settled and reads its memory just before ending it; `sampled`
// (when given) tells whether it drew a timeline.
std::optional<ProcessMemory> settledMemory(
    const QString& program, const QStringList& arguments, bool* sampled = nullptr, const QString& display = {})
{
    QTemporaryDir homes;
    QProcess process;
    process.setProcessEnvironment(isolatedEnvironment(homes, display));
    process.setWorkingDirectory(homes.path());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForStarted(10000))
        return std::nullopt;
    std::optional<ProcessMemory> last;
    for (int waited = 0; waited < kSettleMs; waited += 250) {
        QThread::msleep(250);
        if (process.state() != QProcess::Running)
            return std::nullopt;
        if (auto now = readStatus(process.processId()))
            last = now;
    }
    if (last)
        last->threadNames = threadNames(process.processId());
    if (sampled)
        *sampled = hasTimelineSamples(homes.path());
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
    return last;
}

double barePeakMiB[2] = {0, 0};

void report(benchmark::State& state, const ProcessMemory& memory)
{
    state.counters["peak_MiB"] = memory.peakMiB;
    state.counters["resident_MiB"] = memory.residentMiB;
    state.counters["anonymous_MiB"] = memory.anonymousMiB;
    state.counters["threads"] = memory.threads;
    state.SetLabel(memory.threadNames.toStdString());
}

// Argument 0 runs offscreen, 1 on a virtual X display.
bool onDisplay(const benchmark::State& state)
{
    return state.range(0) == 1;
}

void BM_IdleMemoryBarePlayer(benchmark::State& state)
{
    Fixture& f = fixture();
    if (!f.ready) {
        state.SkipWithError("could not make the media or the project");
        return;
    }
    for (auto _ : state) {
        std::optional<VirtualDisplay> display;
        if (onDisplay(state) && display.emplace().name().isEmpty()) {
            state.SkipWithError("Xvfb did not start");
            return;
        }
        const auto memory = settledMemory(
            QStringLiteral(TESK_BARE_PLAYER), {f.clip, f.song}, nullptr, display ? display->name() : QString());
        if (!memory) {
            state.SkipWithError("the bare player did not stay up");
            return;
        }
        barePeakMiB[state.range(0)] = memory->peakMiB;
        report(state, *memory);
    }
}
BENCHMARK(BM_IdleMemoryBarePlayer)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

void BM_IdleMemoryEditor(benchmark::State& state)
{
    Fixture& f = fixture();
    if (!f.ready) {
        state.SkipWithError("could not make the media or the project");
        return;
    }
    for (auto _ : state) {
        std::optional<VirtualDisplay> display;
        if (onDisplay(state) && display.emplace().name().isEmpty()) {
            state.SkipWithError("Xvfb did not start");
            return;
        }
        bool sampled = false;
        const auto memory = settledMemory(QStringLiteral(TESK_PROGRAM), {QStringLiteral("--project"), f.project},
            &sampled, display ? display->name() : QString());
        if (!memory) {
            state.SkipWithError("the editor did not stay up");
            return;
        }
        if (!sampled) {
            state.SkipWithError("the editor did not open the project");
            return;
        }
        report(state, *memory);
        if (barePeakMiB[state.range(0)] > 0)
            state.counters["peak_vs_bare"] = memory->peakMiB / barePeakMiB[state.range(0)];
    }
}
BENCHMARK(BM_IdleMemoryEditor)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
