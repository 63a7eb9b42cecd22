#pragma once

#include <QGuiApplication>
#include <memory>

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

// Ends the application: posted deletions run and threads it owns stop before exit.
inline void endApplication()
{
    std::unique_ptr<QGuiApplication>& app = applicationSlot();
    if (!app)
        return;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    app.reset();
}

} // namespace tesk::bench
