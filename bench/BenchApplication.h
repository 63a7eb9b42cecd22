#pragma once

#include <QGuiApplication>
#include <functional>
#include <memory>
#include <vector>

namespace tesk::bench {

inline std::unique_ptr<QGuiApplication>& applicationSlot()
{
    static std::unique_ptr<QGuiApplication> app;
    return app;
}

// The one application object of the benchmarks: players need it and its event loop. Made on
// first use; the benchmarks' main ends it before returning, while Qt's own statics still live.
inline QGuiApplication& application()
{
    std::unique_ptr<QGuiApplication>& app = applicationSlot();
    if (!app) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
            qputenv("QT_MEDIA_BACKEND", "ffmpeg");
        static int argc = 1;
        static char name[] = "tesk_bench";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QGuiApplication>(argc, argv);
    }
    return *app;
}

// What benchmarks keep across runs (an open window, say) and must end while the application
// still lives: ended first by endApplication, last added first.
inline std::vector<std::function<void()>>& beforeEndingApplication()
{
    static std::vector<std::function<void()>> ends;
    return ends;
}

// Ends the application: posted deletions run and threads it owns stop before exit.
inline void endApplication()
{
    std::unique_ptr<QGuiApplication>& app = applicationSlot();
    if (!app)
        return;
    std::vector<std::function<void()>>& ends = beforeEndingApplication();
    while (!ends.empty()) {
        const std::function<void()> end = ends.back();
        ends.pop_back();
        end();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    app.reset();
}

} // namespace tesk::bench
