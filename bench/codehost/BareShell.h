#pragma once

// The bare headless shell of the code-host benchmarks: the same program with the same switches
// as the host, the page put in place directly, each frame one script call and one begin-frame
// with a screenshot over the shell's own pipe.
#include "codehost/BrowserProcess.h"
#include "codehost/ChromiumBrowser.h"
#include "codehost/DevToolsPipe.h"

#include <QJsonObject>
#include <QSize>
#include <chrono>
#include <functional>
#include <optional>
#include <unistd.h>

namespace tesk::bench {

// The answer to command `id`, skipping events and other answers; nothing when the pipe closes
// or a minute passes.
inline std::optional<QJsonObject> answer(codehost::DevToolsPipe& pipe, int id)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    QJsonObject message;
    while (Clock::now() < deadline) {
        if (pipe.next(&message, 1000) == codehost::DevToolsPipe::Read::Closed)
            return std::nullopt;
        if (message.value(QLatin1String("id")).toInt() == id)
            return message;
    }
    return std::nullopt;
}

// Seconds the shell takes for `frames` frames of `html` at `view`, where frame `request` (from 1)
// is the page's update with `updateLine(request)`; the shell's start and the page's load are not
// counted. Nothing when the shell fails.
inline std::optional<double> bareShellSeconds(const QString& program, const QString& temporary, QSize view,
    const QString& html, int frames, const std::function<QByteArray(int)>& updateLine)
{
    using namespace tesk::codehost;
    using Clock = std::chrono::steady_clock;
    const QString cache = temporary + QStringLiteral("/TeskBareShell");
    BrowserProcess process;
    if (!process.start(program, browserArguments(view, cache, ::geteuid() == 0), temporary, cache))
        return std::nullopt;
    DevToolsPipe pipe(process.takeToBrowser(), process.takeFromBrowser());
    const auto created = answer(pipe,
        pipe.send("Target.createTarget",
            QJsonObject{{QStringLiteral("url"), QStringLiteral("about:blank")}, {QStringLiteral("width"), view.width()},
                {QStringLiteral("height"), view.height()}, {QStringLiteral("enableBeginFrameControl"), true}}));
    if (!created)
        return std::nullopt;
    const QString target
        = created->value(QLatin1String("result")).toObject().value(QLatin1String("targetId")).toString();
    const auto attached = answer(pipe,
        pipe.send("Target.attachToTarget",
            QJsonObject{{QStringLiteral("targetId"), target}, {QStringLiteral("flatten"), true}}));
    if (!attached)
        return std::nullopt;
    const QString session
        = attached->value(QLatin1String("result")).toObject().value(QLatin1String("sessionId")).toString();
    answer(pipe, pipe.send("Page.enable", QJsonObject{}, session));
    const int frameTree = pipe.send("Page.getFrameTree", QJsonObject{}, session);
    const auto tree = answer(pipe, frameTree);
    if (!tree)
        return std::nullopt;
    const QString frameId = tree->value(QLatin1String("result"))
                                .toObject()
                                .value(QLatin1String("frameTree"))
                                .toObject()
                                .value(QLatin1String("frame"))
                                .toObject()
                                .value(QLatin1String("id"))
                                .toString();
    answer(pipe,
        pipe.send("Page.setDocumentContent",
            QJsonObject{{QStringLiteral("frameId"), frameId}, {QStringLiteral("html"), html}}, session));
    const QJsonObject screenshot{{QStringLiteral("interval"), 8.0},
        {QStringLiteral("screenshot"),
            QJsonObject{
                {QStringLiteral("format"), QStringLiteral("png")}, {QStringLiteral("optimizeForSpeed"), true}}}};
    // Warm up as the host does while it loads.
    answer(pipe, pipe.send("HeadlessExperimental.beginFrame", screenshot, session));

    const auto start = Clock::now();
    for (int request = 1; request <= frames; ++request) {
        const QString script
            = QStringLiteral("window.teskHost.update(") + QString::fromUtf8(updateLine(request)) + QStringLiteral(")");
        answer(pipe, pipe.send("Runtime.evaluate", QJsonObject{{QStringLiteral("expression"), script}}, session));
        const auto frame = answer(pipe, pipe.send("HeadlessExperimental.beginFrame", screenshot, session));
        if (!frame
            || frame->value(QLatin1String("result")).toObject().value(QLatin1String("screenshotData")).isUndefined())
            return std::nullopt;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    pipe.send("Browser.close");
    return seconds;
}

} // namespace tesk::bench
