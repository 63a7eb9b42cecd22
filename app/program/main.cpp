/*
 * Sets the process-wide settings in the order Qt needs them, then hands over to the start-up code,
 * whose result becomes the exit code.
 */
#include "app/program/Startup.h"
#include "platform/LoggingRules.h"

#include <QGuiApplication>
#include <QQmlExtensionPlugin>
#include <QQuickStyle>

Q_IMPORT_QML_PLUGIN(TeskPlugin)

int main(int argc, char* argv[])
{
    // Qt Multimedia decodes through its ffmpeg back end, as it does on Windows.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");

    tesk::platform::applyLoggingRules();
    QGuiApplication::setOrganizationName(QStringLiteral("Tesk"));
    QGuiApplication::setApplicationName(QStringLiteral("Tesk"));
    QGuiApplication::setApplicationVersion(QStringLiteral("0.163.0"));
    QGuiApplication app(argc, argv);
    const bool gpuUi = tesk::prepareApplication();
    // The style has to be chosen before any QML that imports Qt Quick Controls is loaded.
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    return tesk::runStartup(app, gpuUi);
}
