#pragma once

#include <QGuiApplication>

namespace tesk::bench {

// The one application object of the benchmarks: players need it and its event loop.
inline QGuiApplication& application()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    static int argc = 1;
    static char name[] = "tesk_bench";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    return app;
}

} // namespace tesk::bench
