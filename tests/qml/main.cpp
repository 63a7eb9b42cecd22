#include "TestCursor.h"
#include "app/Preferences.h"
#include "app/UiLanguage.h"
#include "platform/LoggingRules.h"

#include <QCoreApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>
#include <memory>

// Gives every test engine the objects the program's QML reaches: `preferences`
// (as `editor.preferences`), `i18n`, and a pointer the tests can move.
class Setup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
        tesk::platform::applyLoggingRules();
        QCoreApplication::setOrganizationName(QStringLiteral("Tesk"));
        QCoreApplication::setApplicationName(QStringLiteral("Tesk"));
        m_preferences = std::make_unique<tesk::Preferences>();
        m_cursor = std::make_unique<TestCursor>();
    }

    void qmlEngineAvailable(QQmlEngine* engine)
    {
        engine->rootContext()->setContextProperty(QStringLiteral("preferences"), m_preferences.get());
        engine->rootContext()->setContextProperty(QStringLiteral("testCursor"), m_cursor.get());
        if (tesk::UiLanguage* language = tesk::UiLanguage::instance())
            language->attach(engine);
    }

    void cleanupTestCase()
    {
        m_cursor.reset();
        m_preferences.reset();
    }

private:
    std::unique_ptr<tesk::Preferences> m_preferences;
    std::unique_ptr<TestCursor> m_cursor;
};

QUICK_TEST_MAIN_WITH_SETUP(tesk_qml, Setup)

#include "main.moc"
