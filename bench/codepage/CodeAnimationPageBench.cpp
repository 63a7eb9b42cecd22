// The code-animation page through the code host at 1920 × 1080, in one run each:
// - frames of the 2D template against the same host on a page that only fills the canvas and
//   answers each request; reports frames per second of both and their ratio;
// - preview actions on the template's title (one per pointer move while the inspector drags a
//   value), each from its command line to its painted frame, against plain frame requests of
//   the same document at changing times.
#include "RealCodeHost.h"
#include "model/settings/CodeAnimation.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <benchmark/benchmark.h>
#include <chrono>
#include <optional>

namespace {

using Clock = std::chrono::steady_clock;
using tesk::test::RealHost;

constexpr int frames = 60;
const QSize view(1920, 1080);

// The bare page: every request fills the canvas with a colour of its time and is answered.
const QByteArray fillingPage = R"html(<!doctype html>
<html><body style="margin:0"><canvas id="c" width="1920" height="1080"></canvas><script>
const context = document.getElementById("c").getContext("2d");
window.teskHost = { update(o) {
  context.fillStyle = "hsl(" + ((o.time || 0) % 360) + ", 70%, 45%)";
  context.fillRect(0, 0, 1920, 1080);
  if (o.request !== undefined)
    console.log("TESK:" + JSON.stringify({event: "paint", request: o.request, capture: o.capture === true, time: o.time}));
} };
</script></body></html>)html";

QByteArray frameLine(qint64 request, qint64 time, const QJsonObject& document)
{
    QJsonObject line{{QStringLiteral("time"), time}, {QStringLiteral("duration"), 4000},
        {QStringLiteral("request"), request}, {QStringLiteral("capture"), false}};
    if (!document.isEmpty()) {
        line.insert(QStringLiteral("document"), document);
        line.insert(QStringLiteral("revision"), request);
    }
    return QJsonDocument(line).toJson(QJsonDocument::Compact);
}

// Seconds for `frames` frames at changing times, each asked for once the last one arrived.
std::optional<double> framesOf(RealHost& host, const QJsonObject& document)
{
    if (!host.started() || host.waitForEvent("{\"event\":\"ready\"}").isEmpty())
        return std::nullopt;
    // The first frame compiles the document; it is not measured.
    host.send(frameLine(1, 0, document));
    if (!host.frameOf(1, false))
        return std::nullopt;
    const auto start = Clock::now();
    for (int request = 2; request <= frames + 1; ++request) {
        host.send(frameLine(request, request * 1000 / 30, {}));
        if (!host.frameOf(request, false))
            return std::nullopt;
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void TemplateFramesAgainstFillingPage(benchmark::State& state)
{
    double bare = 0;
    double page = 0;
    for (auto _ : state) {
        std::optional<double> bareSeconds;
        std::optional<double> pageSeconds;
        {
            RealHost host(QStringLiteral(TESK_CODE_HOST), fillingPage, view);
            bareSeconds = framesOf(host, {});
        }
        {
            RealHost host(QStringLiteral(TESK_CODE_HOST), QStringLiteral(TESK_CODE_ANIMATION_PAGE), view);
            pageSeconds = framesOf(host, tesk::defaultCodeAnimation());
        }
        if (!bareSeconds || !pageSeconds) {
            state.SkipWithError("a host did not answer");
            return;
        }
        bare += *bareSeconds;
        page += *pageSeconds;
        state.SetIterationTime(*pageSeconds);
    }
    const double runs = double(state.iterations());
    state.counters["bare_fps"] = frames * runs / bare;
    state.counters["page_fps"] = frames * runs / page;
    state.counters["template_fps"] = 30;
    state.counters["ratio"] = page / bare;
}
BENCHMARK(TemplateFramesAgainstFillingPage)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

QByteArray previewLine(qint64 request, int step)
{
    const QJsonObject action{{QStringLiteral("type"), QStringLiteral("preview")},
        {QStringLiteral("id"), QStringLiteral("Animation/AbsoluteFill:0/div:0")},
        {QStringLiteral("properties"), QJsonObject{{QStringLiteral("fontSize"), 100 + step}}}};
    const QJsonObject line{{QStringLiteral("action"), action}, {QStringLiteral("request"), request},
        {QStringLiteral("time"), 1000}, {QStringLiteral("duration"), 4000}};
    return QJsonDocument(line).toJson(QJsonDocument::Compact);
}

// Seconds from each line to its painted frame, added up over `frames` lines.
template <typename Line> std::optional<double> timedLines(RealHost& host, qint64& request, Line line)
{
    double seconds = 0;
    for (int step = 0; step < frames; ++step) {
        ++request;
        const auto start = Clock::now();
        host.send(line(request, step));
        if (!host.frameOf(request, false))
            return std::nullopt;
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    return seconds;
}

void PreviewActionsAgainstFrameRequests(benchmark::State& state)
{
    double plain = 0;
    double previews = 0;
    for (auto _ : state) {
        RealHost host(QStringLiteral(TESK_CODE_HOST), QStringLiteral(TESK_CODE_ANIMATION_PAGE), view);
        if (!host.started() || host.waitForEvent("{\"event\":\"ready\"}").isEmpty()) {
            state.SkipWithError("the host did not start");
            return;
        }
        host.send(frameLine(1, 1000, tesk::defaultCodeAnimation()));
        if (!host.frameOf(1, false)) {
            state.SkipWithError("no first frame");
            return;
        }
        qint64 request = 1;
        const std::optional<double> frameSeconds
            = timedLines(host, request, [](qint64 r, int step) { return frameLine(r, 1000 + 33 * (step + 1), {}); });
        const std::optional<double> previewSeconds = timedLines(host, request, previewLine);
        if (!frameSeconds || !previewSeconds) {
            state.SkipWithError("a frame did not come");
            return;
        }
        plain += *frameSeconds;
        previews += *previewSeconds;
        state.SetIterationTime(*previewSeconds);
    }
    const double runs = double(state.iterations());
    state.counters["frame_ms"] = 1000 * plain / (frames * runs);
    state.counters["preview_ms"] = 1000 * previews / (frames * runs);
    state.counters["ratio"] = previews / plain;
}
BENCHMARK(PreviewActionsAgainstFrameRequests)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
