// The start of a hover audition of a downloaded music track, from previewVoice to the first
// decoded bytes handed to the audition's sink (on a private sound server's null sink), against a
// bare ffmpeg run decoding the first 160 ms of the same file to a pipe, in one run.
#include "../BenchApplication.h"
#include "PulseNullSink.h"
#include "app/Preferences.h"
#include "platform/FfmpegLocator.h"
#include "services/ResourceClient.h"
#include "services/resources/ResourceCache.h"

#include <QAudioSink>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

using tesk::ResourceClient;

// 160 ms of signed 16-bit stereo at 48 kHz.
constexpr qint64 firstBytes = 48000 * 4 * 160 / 1000;

// Members are destroyed in reverse order, so the sound server object goes before the folder that
// holds the homes.
struct Fixture {
    QTemporaryDir homes;
    std::unique_ptr<tesk::test::PulseNullSink> sound;
    QString track;
    bool ready = false;
};

// Creates the missing parent folders first, since QFile::open does not make them.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// Own homes and a sound server, made before the application; a ten-second tone downloaded as
// the music track "m1" of the catalogue.
Fixture& fixture()
{
    static Fixture shared;
    // Runs once, on the first call. An early return leaves ready false for the rest of the
    // process; later calls do not try again, and both benchmarks then skip with an error.
    static const bool made = [] {
        Fixture& f = shared;
        for (const char* name : {"XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"})
            qputenv(name, f.homes.filePath(QString::fromLatin1(name)).toUtf8());
        f.sound = std::make_unique<tesk::test::PulseNullSink>();
        if (!f.sound->start())
            return false;
        // The environment has to point at the private server and the temporary homes before the
        // application exists, so keep this and the qputenv loop above the next line.
        f.sound->useInThisProcess();
        tesk::bench::application();
        const QString tone = f.homes.filePath(QStringLiteral("tone.wav"));
        QProcess ffmpeg;
        ffmpeg.start(tesk::platform::ffmpegExecutable(),
            {"-v", "error", "-f", "lavfi", "-i", "sine=frequency=440:duration=10", "-ac", "2", "-ar", "48000", tone});
        if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
            return false;
        QFile file(tone);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QByteArray bytes = file.readAll();
        const QString root = tesk::Preferences::cacheRoot() + QStringLiteral("/Resources");
        // Size and digest are taken from the bytes just read, so the entry describes exactly the
        // payload written below.
        const QJsonObject entry{{"path", "track.wav"},
            {"sha256", QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex())},
            {"size", bytes.size()}};
        const QJsonObject manifest{{"id", "m1"}, {"version", "1.0"}, {"kind", "audio"}, {"subtype", "music"},
            {"definition", QJsonObject{{"file", "track.wav"}}}, {"files", QJsonArray{entry}}};
        writeFile(tesk::resources::manifestFile(root, "m1", "1.0"), QJsonDocument(manifest).toJson());
        // The cache's own function gives the path, so the payload lands where the cache layout
        // expects it rather than at a path spelled out here.
        f.track = tesk::resources::payloadPath(root, manifest, entry);
        writeFile(f.track, bytes);
        // Repeats the manifest's id, kind, subtype and version; the two must stay equal for the
        // catalogue item to name the downloaded track.
        const QJsonObject item{{"id", "m1"}, {"kind", "audio"}, {"subtype", "music"}, {"version", "1.0"},
            {"name", QJsonObject{{"zh", "m1"}}}};
        writeFile(root + QStringLiteral("/catalog.json"),
            QJsonDocument(QJsonObject{{"revision", 1}, {"items", QJsonArray{item}}}).toJson());
        // Set last, so it is true only when the server started, the tone was made and the writes
        // were reached.
        f.ready = true;
        return true;
    }();
    Q_UNUSED(made);
    return shared;
}

// Runs the event loop until the audition's sink holds bytes; false when it never does.
bool firstBytesHanded(ResourceClient& client, int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < timeoutMs) {
        // Called without a wait time, so the loop spins instead of sleeping and adds no pause of
        // its own to the measured start.
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // Looked up on every turn, because the sink may come into being only while events are
        // processed.
        const QAudioSink* sink = client.findChild<QAudioSink*>(QStringLiteral("musicAuditionSink"));
        // Less free space than the whole buffer means bytes were written and not yet played: with
        // a 1000-byte buffer, 1000 free keeps waiting and 900 free ends the wait.
        if (sink && sink->bytesFree() < sink->bufferSize())
            return true;
    }
    return false;
}

// Stops the audition and waits until its object is gone, for at most five seconds. A sink left
// over from one pass would otherwise be found by firstBytesHanded in the next and end that wait
// too early.
void endAudition(ResourceClient& client)
{
    QAudioSink* sink = client.findChild<QAudioSink*>(QStringLiteral("musicAuditionSink"));
    // Taken before the stop, while the sink can still be found. The QPointer turns null when the
    // object is destroyed, which ends the loop below; without a sink it is null from the start and
    // nothing is waited for.
    QPointer<QObject> audition = sink ? sink->parent() : nullptr;
    client.stopAudition();
    QElapsedTimer waited;
    waited.start();
    while (audition && waited.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // processEvents does not deliver deferred deletions when no event loop is running, so they
        // are sent by hand; an object released with deleteLater would otherwise outlive the wait.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void BareDecodeOfTheFirst160Ms(benchmark::State& state)
{
    Fixture& f = fixture();
    if (!f.ready) {
        state.SkipWithError("no sound server or no tone");
        return;
    }
    for (auto _ : state) {
        QProcess ffmpeg;
        ffmpeg.start(tesk::platform::ffmpegExecutable(),
            {"-nostdin", "-v", "error", "-i", f.track, "-t", "0.16", "-ar", "48000", "-ac", "2", "-f", "s16le",
                "pipe:1"});
        qint64 read = 0;
        // 0.16 s at 48,000 frames of 4 bytes is 30,720 bytes, the whole output. The wait returns
        // false on a timeout or when the process ends, so a short decode leaves the loop and is
        // reported below.
        while (read < firstBytes && ffmpeg.waitForReadyRead(5000))
            read += ffmpeg.readAllStandardOutput().size();
        // Inside the timed part, so a pass covers the process from its start to its exit.
        ffmpeg.waitForFinished(5000);
        if (read < firstBytes) {
            state.SkipWithError("the bare decode gave too little");
            return;
        }
    }
}
BENCHMARK(BareDecodeOfTheFirst160Ms)->Unit(benchmark::kMillisecond)->Iterations(20);

void MusicAuditionStart(benchmark::State& state)
{
    Fixture& f = fixture();
    if (!f.ready) {
        state.SkipWithError("no sound server or no tone");
        return;
    }
    ResourceClient client;
    // The first audition also asks ffmpeg its version, once for the client's life.
    client.previewVoice(QStringLiteral("m1"), true);
    // The result is not needed here: this round only takes the one-time work out of the timed
    // passes, which check their own.
    firstBytesHanded(client, 5000);
    endAudition(client);
    for (auto _ : state) {
        client.previewVoice(QStringLiteral("m1"), true);
        if (!firstBytesHanded(client, 5000)) {
            state.SkipWithError("the audition handed no bytes");
            return;
        }
        // Tearing down may take several event loop turns and is no part of the start, so the clock
        // stands still meanwhile.
        state.PauseTiming();
        endAudition(client);
        state.ResumeTiming();
    }
}
BENCHMARK(MusicAuditionStart)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
