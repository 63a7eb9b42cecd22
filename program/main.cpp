#include "platform/HeapRelease.h"
#include "platform/LoggingRules.h"
#include "platform/MediaDecoderThreads.h"
#include "platform/SoftwareRasterThreads.h"
#include "program/Startup.h"

#include <QGuiApplication>
#include <QQmlExtensionPlugin>
#include <QQuickStyle>

Q_IMPORT_QML_PLUGIN(TeskPlugin)

int main(int argc, char* argv[])
{
    // Qt Multimedia decodes through its ffmpeg back end, as it does on Windows.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");

    tesk::platform::limitHeapArenas();
    tesk::platform::applyLoggingRules();
    tesk::platform::limitMediaDecoderThreads();
    tesk::platform::limitSoftwareRasterThreads();
    // The program has no widgets; Qt Multimedia reads this to turn decoded frames into images on
    // the calling thread instead of through an OpenGL context of that thread's own, which holds
    // textures, read-back buffers and a software rasteriser's threads for as long as it lives.
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);
    QGuiApplication::setOrganizationName(QStringLiteral("Tesk"));
    QGuiApplication::setApplicationName(QStringLiteral("Tesk"));
    QGuiApplication::setApplicationVersion(QStringLiteral("0.163.0"));
    QGuiApplication app(argc, argv);
    const bool gpuUi = tesk::prepareApplication();
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    return tesk::runStartup(app, gpuUi);
}
