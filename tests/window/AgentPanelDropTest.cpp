#include "EditorWindowRun.h"
#include "agent/EditorAgent.h"

#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using tesk::test::waitFor;

namespace {

// Drops `urls` from outside the program at `point` of the window; whether the drop was taken.
bool dropUrls(QQuickWindow* window, QPoint point, const QList<QUrl>& urls)
{
    QMimeData mime;
    mime.setUrls(urls);
    QDragEnterEvent enter(point, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    QDragMoveEvent move(point, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &move);
    QDropEvent drop(QPointF(point), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &drop);
    return enter.isAccepted() && drop.isAccepted();
}

QStringList attachedPaths(const tesk::EditorAgent& agent)
{
    QStringList paths;
    for (const QVariant& entry : agent.referenceList())
        paths.append(entry.toMap().value(QStringLiteral("path")).toString());
    return paths;
}

} // namespace

// Files from outside dropped on the expanded agent panel are attached to the conversation by
// the agent's own rules: a regular file is, a folder, a missing file and a web address are not.
TEST(AgentPanelDrop, DroppedFilesAreAttachedAndTheRestRefused)
{
    QTemporaryDir files;
    const QString notes = files.filePath(QStringLiteral("notes.txt"));
    QFile file(notes);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("cut the intro") > 0);
    file.close();
    const QString folder = files.filePath(QStringLiteral("folder"));
    ASSERT_TRUE(QDir().mkpath(folder));

    tesk::test::EditorWindowRun run;
    run.editor.newProject();
    ASSERT_TRUE(run.load());
    QQuickWindow* window = run.editorWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(waitFor([&] { return window->isVisible(); }, 60000));
    auto* agent = qobject_cast<tesk::EditorAgent*>(run.editor.agentObject());
    ASSERT_NE(agent, nullptr);
    QQuickItem* panel = run.item(QStringLiteral("agentPanel"));
    ASSERT_NE(panel, nullptr);
    panel->setProperty("expanded", true);
    ASSERT_TRUE(waitFor([&] { return panel->width() > 200 && !agent->isRunning(); }, 60000));
    const QPoint point = tesk::test::centreOf(panel);

    const QUrl missing = QUrl::fromLocalFile(files.filePath(QStringLiteral("missing.txt")));
    const QUrl web(QStringLiteral("https://example.com/notes.txt"));
    EXPECT_FALSE(dropUrls(window, point, {QUrl::fromLocalFile(folder), missing, web}));
    EXPECT_TRUE(agent->referenceList().isEmpty());

    EXPECT_TRUE(dropUrls(window, point, {QUrl::fromLocalFile(folder), QUrl::fromLocalFile(notes), web}));
    EXPECT_EQ(attachedPaths(*agent), QStringList{QFileInfo(notes).absoluteFilePath()});
    // The same file again stays one entry.
    EXPECT_TRUE(dropUrls(window, point, {QUrl::fromLocalFile(notes)}));
    EXPECT_EQ(agent->referenceList().size(), 1);
}

// The agent's messages reach the expanded panel's conversation, the later ones read from the
// first one each announcement changed: each request, ended at once by the missing CLI, stands as
// one more turn, and the turns before it stay.
TEST(AgentPanelDrop, TheAgentsMessagesReachTheConversation)
{
    tesk::test::EditorWindowRun run;
    run.editor.newProject();
    ASSERT_TRUE(run.load());
    QQuickWindow* window = run.editorWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(waitFor([&] { return window->isVisible(); }, 60000));
    auto* agent = qobject_cast<tesk::EditorAgent*>(run.editor.agentObject());
    ASSERT_NE(agent, nullptr);
    QQuickItem* panel = run.item(QStringLiteral("agentPanel"));
    ASSERT_NE(panel, nullptr);
    panel->setProperty("expanded", true);
    QQuickItem* conversation = run.item(QStringLiteral("agentConversation"));
    ASSERT_NE(conversation, nullptr);
    const auto turns = [&] { return conversation->property("count").toInt(); };
    ASSERT_TRUE(waitFor([&] { return !agent->isConnecting() && !agent->isRunning(); }, 60000));
    for (const char* request : {"cut the intro", "cut the outro"}) {
        const int before = int(agent->messageList().size());
        const int turnsBefore = turns();
        agent->send(QString::fromUtf8(request));
        ASSERT_FALSE(agent->isRunning()) << "no CLI takes the request";
        ASSERT_GT(agent->messageList().size(), before);
        EXPECT_GE(agent->messagesChangedFrom(), before) << "the messages before the request stay";
        EXPECT_TRUE(waitFor([&] { return turns() == turnsBefore + 1; }, 10000)) << request;
    }
}
