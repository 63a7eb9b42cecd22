// The bake of a five-second 1080p code-animation clip of the 2D template at 30 frames per second
// (the renderer on the real host and page, the bake's painting and its lossless layer file),
// against the bare headless shell taking the same 150 begin-frame screenshots of the same page
// over its own pipe, in one run. Reports 20 thumbnails of 160 x 90 beside it.
#include "../codehost/BareShell.h"
#include "codeanimation/CodeAnimationRenderer.h"
#include "codeanimation/RendererFrameSource.h"
#include "codehost/BrowserProcess.h"
#include "codehost/ChromiumBrowser.h"
#include "codehost/DevToolsPipe.h"
#include "export/BakedLayers.h"
#include "model/settings/CodeAnimation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <optional>
#include <unistd.h>

namespace {

using namespace tesk;
using namespace tesk::codehost;
using Clock = std::chrono::steady_clock;

constexpr int frames = 150;
constexpr qint64 clipMs = 5000;
const QSize view(1920, 1080);

// The page's update of frame `request` (from 1), the first one carrying the document.
QByteArray updateLine(int request)
{
    QJsonObject line{{QStringLiteral("time"), qint64(std::llround((request - 1) * 1000.0 / 30.0))},
        {QStringLiteral("duration"), clipMs}, {QStringLiteral("request"), request}, {QStringLiteral("capture"), false}};
    if (request == 1) {
        line.insert(QStringLiteral("document"), defaultCodeAnimation());
        line.insert(QStringLiteral("revision"), 1);
    }
    return QJsonDocument(line).toJson(QJsonDocument::Compact);
}

// The whole bake, and in `startup` how long it took to the first frame written (the host and
// its page starting, the first frame drawn and painted).
std::optional<double> bake(const QString& folder, double* startup)
{
    Project project;
    project.canvasWidth = view.width();
    project.canvasHeight = view.height();
    project.canvasFrameRate = 30;
    Asset asset;
    asset.id = QStringLiteral("scene");
    asset.path = QStringLiteral("/code/scene");
    asset.durationMs = clipMs;
    asset.frameRate = 30;
    project.assets << asset;
    Clip clip = makeClip(asset.id, 0, clipMs);
    clip.codeAnimation = defaultCodeAnimation();
    project.clips << clip;
    const RendererFrameSource source;
    std::atomic_bool stop{false};
    bool done = false;
    const auto start = Clock::now();
    std::optional<Clock::time_point> first;
    const auto progress = [&](double) {
        if (!first)
            first = Clock::now();
    };
    runBake(project, folder, stop, {progress, [&](const BakedFiles&) { done = true; }, [](const QString&) {}}, &source);
    if (!done || !first)
        return std::nullopt;
    *startup = std::chrono::duration<double>(*first - start).count();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::optional<double> thumbnails()
{
    CodeAnimationRenderer renderer(nullptr, true);
    const auto start = Clock::now();
    for (int i = 0; i < 20; ++i) {
        if (renderer.thumbnail(defaultCodeAnimation(), view, QSize(160, 90), i * 250, clipMs).isNull())
            return std::nullopt;
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BakeAgainstBareShell(benchmark::State& state)
{
    const QString program = QStandardPaths::findExecutable(QString::fromLatin1(browserProgram));
    const QString pagePath = QStringLiteral(TESK_CODE_ANIMATION_PAGE);
    QFile pageFile(pagePath);
    if (program.isEmpty() || !pageFile.open(QIODevice::ReadOnly)) {
        state.SkipWithError("no headless shell or no page");
        return;
    }
    const QByteArray page = pageFile.readAll();
    qputenv("TESK_CODE_ANIMATION_RUNTIME", QFileInfo(pagePath).absolutePath().toUtf8());
    double bare = 0;
    double baked = 0;
    // The best of the runs beside the means: the machine's own pauses fall on one side at a time.
    double bareBest = 0;
    double bakeBest = 0;
    double thumbs = 0;
    double startup = 0;
    for (auto _ : state) {
        QTemporaryDir folder;
        const std::optional<double> bareSeconds = tesk::bench::bareShellSeconds(
            program, QDir::tempPath(), view, QString::fromUtf8(page), frames, updateLine);
        double startupSeconds = 0;
        const std::optional<double> bakeSeconds = bake(folder.path(), &startupSeconds);
        const std::optional<double> thumbSeconds = thumbnails();
        if (!bareSeconds || !bakeSeconds || !thumbSeconds) {
            state.SkipWithError("a browser did not answer");
            return;
        }
        bare += *bareSeconds;
        baked += *bakeSeconds;
        bareBest = bareBest > 0 ? std::min(bareBest, *bareSeconds) : *bareSeconds;
        bakeBest = bakeBest > 0 ? std::min(bakeBest, *bakeSeconds) : *bakeSeconds;
        thumbs += *thumbSeconds;
        startup += startupSeconds;
        state.SetIterationTime(*bakeSeconds);
    }
    const double runs = double(state.iterations());
    state.counters["bare_s"] = bare / runs;
    state.counters["bake_s"] = baked / runs;
    state.counters["ratio"] = baked / bare;
    state.counters["best_ratio"] = bakeBest / bareBest;
    // The first frame carries the host's start and its page's load, which the bare shell does
    // before its clock starts: the time per frame after it against the bare shell's.
    state.counters["startup_s"] = startup / runs;
    state.counters["after_startup_ratio"] = (baked - startup) / (frames - 1) / (bare / frames);
    state.counters["thumbs20_s"] = thumbs / runs;
}
BENCHMARK(BakeAgainstBareShell)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The bare shell's guard is this program again.
    const int guard = tesk::codehost::runBrowserGuard(argc, argv);
    if (guard >= 0)
        return guard;
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
