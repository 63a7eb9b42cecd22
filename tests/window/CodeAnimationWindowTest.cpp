// The code-animation page of the real window on the real controller, its renderer on the tests'
// stand-in code host.
#include "../codeanimation/FakeRuntime.h"
#include "../support/TestProject.h"
#include "EditorWindowRun.h"
#include "model/settings/CodeAnimation.h"

#include <QQmlError>
#include <QTest>
#include <gtest/gtest.h>

using tesk::test::EditorWindowRun;
using tesk::test::waitFor;

namespace {

// Types `text` into the window's focused item, a line feed as the Return key.
void typeInto(QQuickWindow* window, const QString& text)
{
    for (const QChar character : text) {
        if (character == QLatin1Char('\n'))
            QTest::keyClick(window, Qt::Key_Return);
        else
            QTest::keyClick(window, character.toLatin1());
    }
}

// Delivers `text` to the window's focused item as key presses, one after another without the event
// loop running between them, so a pause that only a busy machine makes cannot end the typing early.
void sendKeys(QQuickWindow* window, const QString& text)
{
    for (const QChar character : text) {
        const bool lineFeed = character == QLatin1Char('\n');
        const int key = lineFeed ? int(Qt::Key_Return) : int(character.toUpper().unicode());
        const QString typed = lineFeed ? QStringLiteral("\r") : QString(character);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, typed);
        QCoreApplication::sendEvent(window, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, typed);
        QCoreApplication::sendEvent(window, &release);
    }
}

QString storedSource(const tesk::EditorController& editor)
{
    return editor.captureHistory().project.clips.value(0).codeAnimation.value(QStringLiteral("source")).toString();
}

} // namespace

// Typing in the source editor reaches the clip's document once, after the typing, and the
// full-screen window shares that editor; not one QML message on the way.
TEST(CodeAnimationWindow, TypedSourceReachesTheClipWithoutAQmlMessage)
{
    tesk::FakeRuntime runtime;
    QTemporaryDir work;
    tesk::Project project;
    project.assets
        << tesk::test::TestAsset(QStringLiteral("scene"), QStringLiteral("/code/scene")).lasting(60000).rate(30);
    tesk::Clip clip = tesk::test::mainClip(QStringLiteral("scene"), 0, 5000, 0);
    clip.codeAnimation = tesk::defaultCodeAnimation();
    project.clips << clip;
    project.positioned = true;
    const QString path = work.filePath(QStringLiteral("code/code.tesk"));
    ASSERT_TRUE(tesk::test::saveFixtureProject(path, project));
    EditorWindowRun run;
    QQuickWindow* window = run.openedProjectWindow(path);
    ASSERT_NE(window, nullptr);
    QStringList messages;
    QObject::connect(&run.engine, &QQmlEngine::warnings, &run.engine, [&](const QList<QQmlError>& errors) {
        for (const QQmlError& error : errors)
            messages.append(error.toString());
    });

    run.editor.selectClip(0, false);
    QQuickItem* inspector = run.item(QStringLiteral("inspectorPanel"));
    ASSERT_NE(inspector, nullptr);
    ASSERT_TRUE(waitFor([&] { return inspector->property("codeMode").toBool(); }, 60000));
    QMetaObject::invokeMethod(inspector, "openPage", Q_ARG(QVariant, QStringLiteral("code")));
    ASSERT_TRUE(waitFor([&] { return run.item(QStringLiteral("codeAnimationInspector")) != nullptr; }, 60000));
    QQuickItem* page = run.item(QStringLiteral("codeAnimationInspector"));
    page->setProperty("page", 2);
    QQuickItem* source = run.item(QStringLiteral("remotionSourceEditor"));
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(waitFor([&] { return !source->property("readOnly").toBool() && source->isVisible(); }, 60000));
    EXPECT_EQ(source->property("text").toString(), clip.codeAnimation.value(QStringLiteral("source")).toString());

    source->forceActiveFocus();
    ASSERT_TRUE(waitFor([&] { return source->hasActiveFocus(); }, 60000));
    QTest::keyClick(window, Qt::Key_Home, Qt::ControlModifier);
    sendKeys(window, QStringLiteral("// hi\n"));
    EXPECT_TRUE(source->property("text").toString().startsWith(QStringLiteral("// hi\n")));
    EXPECT_FALSE(storedSource(run.editor).startsWith(QStringLiteral("// hi"))) << "not on every keystroke";
    ASSERT_TRUE(waitFor([&] { return storedSource(run.editor).startsWith(QStringLiteral("// hi\n")); }, 60000));
    EXPECT_TRUE(run.editor.canUndo()) << "the typing is an undo step";

    QQuickItem* fullscreen = run.item(QStringLiteral("codeAnimationOpenFullscreen"));
    ASSERT_NE(fullscreen, nullptr);
    QMetaObject::invokeMethod(fullscreen, "clicked");
    ASSERT_TRUE(waitFor([&] { return source->window() != window; }, 60000)) << "the editor moved";
    QQuickWindow* sourceWindow = source->window();
    typeInto(sourceWindow, QStringLiteral("x"));
    sourceWindow->close();
    ASSERT_TRUE(waitFor([&] { return source->window() == window; }, 60000));
    EXPECT_TRUE(storedSource(run.editor).startsWith(QStringLiteral("// hi\nx"))) << "closing applies at once";
    QTest::qWait(300);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}
