#include "ControllerMembers.h"
#include "FakeClipRows.h"
#include "TestCursor.h"
#include "TestLoopback.h"
#include "TestSubtitles.h"
#include "agent/EditorAgent.h"
#include "app/Preferences.h"
#include "app/ProgramObjects.h"
#include "app/UiLanguage.h"
#include "app/WindowAppearance.h"
#include "codeanimation/CodeAnimations.h"
#include "editor/EditorController.h"
#include "editor/EditorItemTypes.h"
#include "export/ExportRequest.h"
#include "media/strip/TimelineMedia.h"
#include "model/settings/Schema.h"
#include "platform/LoggingRules.h"
#include "program/ImageProviders.h"
#include "services/Account.h"
#include "services/ResourceClient.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlError>
#include <QtPlugin>
#include <QtQml/qqml.h>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>
#include <cstdio>
#include <memory>

Q_IMPORT_QML_PLUGIN(TeskPlugin)

namespace {

// Every QML warning fails the run: QML must load and run without a single one. Each warning
// also shows in the test log where it happened.
QStringList qmlWarnings;

// The type loader tells of some faults (types of the module that need each other before either
// is ready) only in the log, not through the engine: those fail the run too.
QtMessageHandler passOn = nullptr;

void catchLoaderWarnings(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtWarningMsg && text.startsWith(QLatin1String("Cyclic dependency detected")))
        qmlWarnings.append(text);
    if (passOn)
        passOn(type, context, text);
}

} // namespace

// Gives every test engine the objects the program's QML reaches: a fresh fake `editor` (as Program.editor)
// (FakeEditor.qml) holding the real preferences, timeline media scheduler and export option tables, `i18n`, a pointer
// the tests can move, the real native frame layer for tests that use it in place of the recording one, and the check
// of the fake against the controller it stands in for.
class Setup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
        tesk::platform::applyLoggingRules();
        QCoreApplication::setOrganizationName(QStringLiteral("Tesk"));
        QCoreApplication::setApplicationName(QStringLiteral("Tesk"));
        m_preferences = std::make_unique<tesk::Preferences>();
        m_windowAppearance = std::make_unique<tesk::WindowAppearance>();
        m_cursor = std::make_unique<TestCursor>();
        m_loopback = std::make_unique<TestLoopback>();
        m_subtitles = std::make_unique<TestSubtitles>();
        m_timelineMedia = std::make_unique<tesk::TimelineMedia>();
        m_controllerMembers = std::make_unique<ControllerMembers>(tesk::EditorController::staticMetaObject,
            QHash<QString, const QMetaObject*>{{QStringLiteral("account"), &tesk::Account::staticMetaObject},
                {QStringLiteral("agent"), &tesk::EditorAgent::staticMetaObject},
                {QStringLiteral("codeAnimations"), &tesk::CodeAnimations::staticMetaObject},
                {QStringLiteral("resources"), &tesk::ResourceClient::staticMetaObject}});
        tesk::registerEditorItemTypes();
        qmlRegisterType<FakeClipRows>("Tesk.Testing", 1, 0, "FakeClipRows");
    }

    void qmlEngineAvailable(QQmlEngine* engine)
    {
        QObject::connect(engine, &QQmlEngine::warnings, engine, [](const QList<QQmlError>& errors) {
            for (const QQmlError& error : errors)
                qmlWarnings.append(error.toString());
        });
        // As in the program: Qt 6.4 does not look for compiled-in modules here by itself.
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine->rootContext()->setContextProperty(QStringLiteral("testExportOptionTables"), tesk::exportOptionTables());
        engine->rootContext()->setContextProperty(
            QStringLiteral("testSettingSchema"), tesk::settings::settingSchemaMap());
        QQmlComponent component(engine, QUrl::fromLocalFile(QStringLiteral(QUICK_TEST_SOURCE_DIR "/FakeEditor.qml")));
        QObject* fake = component.create();
        if (!fake)
            qFatal("FakeEditor.qml: %s", qPrintable(component.errorString()));
        fake->setParent(engine);
        fake->setProperty("preferences", QVariant::fromValue<QObject*>(m_preferences.get()));
        fake->setProperty("timelineMedia", QVariant::fromValue<QObject*>(m_timelineMedia.get()));
        fake->setProperty("subtitleListModel", QVariant::fromValue<QObject*>(m_subtitles->model()));
        // The module's windows reach the stand-in as Program.editor; the test files by its short name.
        if (!tesk::setProgramProperty(*engine, "editor", fake))
            qFatal("the module's Program singleton is not reachable");
        tesk::setProgramFolders(*engine);
        engine->rootContext()->setContextProperty(QStringLiteral("editor"), fake);
        engine->rootContext()->setContextProperty(QStringLiteral("nativeWindowAppearance"), m_windowAppearance.get());
        engine->rootContext()->setContextProperty(QStringLiteral("testCursor"), m_cursor.get());
        engine->rootContext()->setContextProperty(QStringLiteral("testLoopback"), m_loopback.get());
        engine->rootContext()->setContextProperty(QStringLiteral("testSubtitles"), m_subtitles.get());
        engine->rootContext()->setContextProperty(QStringLiteral("controllerMembers"), m_controllerMembers.get());
        // scripts/screenshot names a folder here for the pictures of pages shown without a window.
        engine->rootContext()->setContextProperty(
            QStringLiteral("screenshotFolder"), qEnvironmentVariable("TESK_QML_SCREENSHOTS"));
        if (tesk::UiLanguage* language = tesk::UiLanguage::instance()) {
            language->attach(engine);
            engine->rootContext()->setContextProperty(QStringLiteral("i18n"), language);
        }
        // The gallery's pictures come from the program's own providers; the engine owns them.
        engine->addImageProvider(QStringLiteral("transitions"), new tesk::TransitionProvider);
        engine->addImageProvider(QStringLiteral("effectsamples"), new tesk::EffectSampleProvider);
        engine->addImageProvider(QStringLiteral("captions"), new tesk::CaptionImageProvider);
    }

    void cleanupTestCase()
    {
        m_controllerMembers.reset();
        m_cursor.reset();
        m_loopback.reset();
        m_subtitles.reset();
        m_timelineMedia.reset();
        m_windowAppearance.reset();
        m_preferences.reset();
    }

private:
    std::unique_ptr<tesk::Preferences> m_preferences;
    std::unique_ptr<tesk::WindowAppearance> m_windowAppearance;
    std::unique_ptr<TestCursor> m_cursor;
    std::unique_ptr<TestLoopback> m_loopback;
    std::unique_ptr<TestSubtitles> m_subtitles;
    std::unique_ptr<tesk::TimelineMedia> m_timelineMedia;
    std::unique_ptr<ControllerMembers> m_controllerMembers;
};

int main(int argc, char** argv)
{
    passOn = qInstallMessageHandler(catchLoaderWarnings);
    Setup setup;
    int result = quick_test_main_with_setup(argc, argv, "tesk_qml", QUICK_TEST_SOURCE_DIR, &setup);
    if (!qmlWarnings.isEmpty()) {
        std::fprintf(
            stderr, "FAIL!  : %lld QML warning(s) while the tests ran:\n", static_cast<long long>(qmlWarnings.size()));
        for (const QString& warning : std::as_const(qmlWarnings))
            std::fprintf(stderr, "  %s\n", qPrintable(warning));
        result = result ? result : 1;
    }
    return result;
}

#include "main.moc"
