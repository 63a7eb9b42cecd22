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

// A new project in the editor window, its agent panel expanded.
struct ExpandedPanel {
    tesk::test::EditorWindowRun run;
    QQuickWindow* window = nullptr;
    tesk::EditorAgent* agent = nullptr;
    QQuickItem* panel = nullptr;

    // Whether the window came up with the panel expanded and the agent idle.
    bool open()
    {
        run.editor.newProject();
        if (!run.load())
            return false;
        window = run.editorWindow();
        if (!window || !waitFor([&] { return window->isVisible(); }, 60000))
            return false;
        agent = qobject_cast<tesk::EditorAgent*>(run.editor.agentObject());
        panel = run.item(QStringLiteral("agentPanel"));
        if (!agent || !panel)
            return false;
        panel->setProperty("expanded", true);
        return waitFor([&] { return panel->width() > 200 && !agent->isRunning(); }, 60000);
    }
};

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

    ExpandedPanel expanded;
    ASSERT_TRUE(expanded.open());
    QQuickWindow* window = expanded.window;
    tesk::EditorAgent* agent = expanded.agent;
    const QPoint point = tesk::test::centreOf(expanded.panel);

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
    ExpandedPanel expanded;
    ASSERT_TRUE(expanded.open());
    tesk::EditorAgent* agent = expanded.agent;
    QQuickItem* conversation = expanded.run.item(QStringLiteral("agentConversation"));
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
        EXPECT_TRUE(waitFor([&] { return turns() == turnsBefore + 1; }, 60000)) << request;
    }
}
