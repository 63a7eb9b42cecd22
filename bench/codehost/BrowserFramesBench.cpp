// Frames of a full-HD page asked for through the code host and read back from its frame block,
// against the bare headless shell taking the same begin-frame screenshots over its own pipe,
// in one run. Reports frames per second of both and their ratio.
#include "BareShell.h"
#include "codehost/BrowserProcess.h"
#include "codehost/ChromiumBrowser.h"
#include "codehost/DevToolsPipe.h"
#include "platform/SharedFrameLayout.h"
#include "platform/SharedMemory.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>
#include <QtEndian>
#include <benchmark/benchmark.h>
#include <chrono>
#include <optional>
#include <thread>
#include <unistd.h>

namespace {

using namespace tesk::codehost;
using Clock = std::chrono::steady_clock;

// Draws one page through the bare shell and then through the host process, 60 measured frames each
// per iteration, and turns the summed seconds into rates. The same updateLine text drives both
// sides: as the argument of a script call in the shell, as a line on standard input for the host.
// Each frame is requested only after the one before has arrived, so the figures measure full round
// trips, not queued throughput.
constexpr int frames = 60;
const QSize view(1920, 1080);

const QByteArray page = R"html(<!doctype html>
<html><body style="margin:0;font:bold 200px sans-serif;color:white">
<div id="label">0</div>
<script>
const label = document.getElementById("label");
window.teskHost = { update(o) {
  document.body.style.background = "hsl(" + (o.time % 360) + ", 70%, 45%)";
  label.textContent = "frame " + o.request;
  console.log("TESK:" + JSON.stringify({event: "paint", request: o.request, time: o.time}));
} };
</script></body></html>)html";

// Time moves 16 per request so that the picture changes: request 61 gives time 976, which the page
// turns into hue 976 % 360 = 256.
QByteArray updateLine(int request)
{
    return "{\"request\":" + QByteArray::number(request) + ",\"time\":" + QByteArray::number(request * 16) + "}";
}

// The host: each frame one command line, then the frame read back from the block.
std::optional<double> throughHost(const QString& folder)
{
    const QString path = folder + QStringLiteral("/host.html");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(page) != page.size())
        return std::nullopt;
    // Closing flushes QFile's buffer, so the page is complete on disk before the host is given its
    // path.
    file.close();
    const QString name
        = QStringLiteral("/TeskBench-") + QString::fromLatin1(QUuid::createUuid().toByteArray(QUuid::Id128));
    QProcess host;
    // Only the error channel is forwarded; standard output must stay readable here for the ready
    // line.
    host.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    host.start(QStringLiteral(TESK_CODE_HOST),
        QStringList{name, QString::number(view.width()), QString::number(view.height()), path});
    const auto ready = Clock::now() + std::chrono::seconds(60);
    while (!host.canReadLine() && Clock::now() < ready)
        host.waitForReadyRead(1000);
    if (!host.readLine().contains("ready"))
        return std::nullopt;
    auto block = tesk::platform::openSharedMemory(name);
    auto lock = tesk::platform::openNamedLock(tesk::platform::sharedFrameLockName(name));
    if (!block || !lock)
        return std::nullopt;
    QByteArray pixels(qsizetype(view.width()) * view.height() * 4, '\0');
    // Polls for up to a minute for exactly this request number. The equality test relies on the
    // next line being sent only after this returns; with several requests in flight, a newer frame
    // could replace the awaited one and the wait would run out.
    auto frameOf = [&](qint64 request) {
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        while (Clock::now() < deadline) {
            if (lock->tryLock()) {
                const uchar* bytes = block->constData();
                // The number is read under the same lock hold as the pixel copy, so the two are
                // taken together.
                const bool arrived
                    = qFromLittleEndian<qint64>(bytes + tesk::platform::sharedframe::requestOffset) == request;
                if (arrived)
                    std::memcpy(pixels.data(), bytes + tesk::platform::sharedframe::headerSize, size_t(pixels.size()));
                lock->unlock();
                if (arrived)
                    return true;
            }
            // Sleeps with the lock released, leaving the writer room to take it. The pause is part
            // of the measured time.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return false;
    };
    // Warm up with one frame, as the bare shell's first screenshot.
    host.write(updateLine(frames + 1) + '\n');
    // QProcess buffers writes and no event loop runs here, so without this wait the line could
    // stay unsent while frameOf sleeps.
    host.waitForBytesWritten();
    if (!frameOf(frames + 1))
        return std::nullopt;

    const auto start = Clock::now();
    // Numbering carries on after warm-up request 61: 62 to 121, which is 60 frames, none sharing a
    // number with a frame already in the block.
    for (int request = frames + 2; request <= 2 * frames + 1; ++request) {
        host.write(updateLine(request) + '\n');
        host.waitForBytesWritten();
        if (!frameOf(request))
            return std::nullopt;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // The clock has already stopped, so the host's shutdown is not counted. Closing the channel
    // gives the host end of input.
    host.closeWriteChannel();
    host.waitForFinished(60000);
    return seconds;
}

void HostFramesAgainstBareShell(benchmark::State& state)
{
    const QString program = QStandardPaths::findExecutable(QString::fromLatin1(browserProgram));
    if (program.isEmpty()) {
        state.SkipWithError("no headless shell on the search path");
        return;
    }
    QTemporaryDir folder;
    double bare = 0;
    double hosted = 0;
    for (auto _ : state) {
        // Replacing console.log with void leaves a valid expression that still builds the JSON
        // string but sends no console message.
        const std::optional<double> bareSeconds = tesk::bench::bareShellSeconds(program, QDir::tempPath(), view,
            QString::fromUtf8(page).replace(QLatin1String("console.log"), QLatin1String("void")), frames, updateLine);
        const std::optional<double> hostSeconds = throughHost(folder.path());
        if (!bareSeconds || !hostSeconds) {
            state.SkipWithError("a browser did not answer");
            return;
        }
        bare += *bareSeconds;
        hosted += *hostSeconds;
        // With manual time, the reported iteration time is the host's 60 frames alone, without
        // either start-up or the bare run.
        state.SetIterationTime(*hostSeconds);
    }
    const double runs = double(state.iterations());
    // Three runs adding up to 4.5 seconds give 60 * 3 / 4.5 = 40 frames per second. The ratio
    // divides seconds, not rates, so above 1 means the host is slower.
    state.counters["bare_fps"] = frames * runs / bare;
    state.counters["host_fps"] = frames * runs / hosted;
    state.counters["ratio"] = hosted / bare;
}
BENCHMARK(HostFramesAgainstBareShell)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The bare shell's guard is this program again.
    const int guard = tesk::codehost::runBrowserGuard(argc, argv);
    // A negative result means an ordinary start; any other value is the exit code of a guard run,
    // which must end before the benchmarks begin.
    if (guard >= 0)
        return guard;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
