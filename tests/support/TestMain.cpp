#include "platform/LoggingRules.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

// Every test executable runs inside a GUI application (offscreen in tests), so
// tests can use images, fonts, timers and the network event loop.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    tesk::platform::applyLoggingRules();
    QGuiApplication::setOrganizationName(QStringLiteral("Tesk"));
    QGuiApplication::setApplicationName(QStringLiteral("Tesk"));
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
