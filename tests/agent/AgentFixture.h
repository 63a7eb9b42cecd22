#pragma once

#include "StandInHost.h"
#include "TestFiles.h"
#include "agent/EditorAgent.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace tesk::test {

struct FakeHost : test::StandInHost { };

// An agent over a project folder of its own, with the scripted CLI as its program.
struct AgentFixture {
    QTemporaryDir dir;
    FakeHost host;
    QString logPath;
    std::unique_ptr<EditorAgent> agent;

    explicit AgentFixture(const QByteArray& script = {}, AgentTimings timings = {})
    {
        host.folder = dir.filePath(QStringLiteral("project"));
        QDir().mkpath(host.folder);
        logPath = dir.filePath(QStringLiteral("agent.log"));
        test::writeFile(dir.filePath(QStringLiteral("script.txt")), script);
        qputenv("FAKE_AGENT_LOG", logPath.toUtf8());
        qputenv("FAKE_AGENT_SCRIPT", dir.filePath(QStringLiteral("script.txt")).toUtf8());
        QSettings().setValue(QStringLiteral("agent/codexPath"), QStringLiteral(TESK_FAKE_AGENT));
        agent = std::make_unique<EditorAgent>(host);
        agent->setTimings(timings);
        agent->projectEntered();
    }
    ~AgentFixture()
    {
        agent.reset();
        qunsetenv("FAKE_AGENT_LOG");
        qunsetenv("FAKE_AGENT_SCRIPT");
    }

    QVariantMap lastMessage() const { return agent->messageList().constLast().toMap(); }
    QVariantList messagesOf(const QString& role) const
    {
        QVariantList found;
        for (const QVariant& message : agent->messageList())
            if (message.toMap().value(QStringLiteral("role")).toString() == role)
                found.append(message);
        return found;
    }
    // The first line the CLI logged: its arguments and working folder.
    QJsonObject started() const
    {
        const QByteArray log = test::readFile(logPath);
        return QJsonDocument::fromJson(log.left(log.indexOf('\n'))).object();
    }
    bool waitForStart() const
    {
        return QTest::qWaitFor([&] { return !test::readFile(logPath).isEmpty(); }, 60000);
    }
    bool waitForStatus(const QString& status) const
    {
        return QTest::qWaitFor([&] { return agent->status() == status; }, 60000);
    }
    // What the agent wrote to the CLI, one object a line, in order.
    QList<QJsonObject> sent() const
    {
        QList<QByteArray> lines = test::readFile(logPath).split('\n');
        QList<QJsonObject> objects;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QJsonObject object = QJsonDocument::fromJson(lines.at(i)).object();
            if (!object.isEmpty() && !object.contains(QStringLiteral("child")))
                objects.append(object);
        }
        return objects;
    }
    QStringList sentMethods() const
    {
        QStringList methods;
        for (const QJsonObject& object : sent())
            methods.append(object.value(QStringLiteral("method")).toString());
        return methods;
    }
    // The messages sent with this method.
    QList<QJsonObject> sentOf(const QString& method) const
    {
        QList<QJsonObject> found;
        for (const QJsonObject& object : sent())
            if (object.value(QStringLiteral("method")).toString() == method)
                found.append(object);
        return found;
    }
    bool waitForSent(const QString& method, qsizetype count = 1) const
    {
        return QTest::qWaitFor([&] { return sentOf(method).size() >= count; }, 60000);
    }
    // The agent's replies to the CLI's own requests: sent objects without a method.
    QList<QJsonObject> replies() const { return sentOf(QString()); }
};

// The CLI's side of a connection up to the open thread "th-1", each reply once its request
// arrived, with the model list and configuration given.
inline QByteArray connectionScript(const QByteArray& modelList = R"({"data":[{"id":"m1","model":"gpt-a"}]})",
    const QByteArray& config = R"({"config":{}})")
{
    return "@until initialize\n{\"id\":1,\"result\":{}}\n"
           "@until config/read\n{\"id\":4,\"result\":"
        + config
        + "}\n"
          "@until account/read\n{\"id\":5,\"result\":{\"account\":{\"type\":\"chatgpt\"}}}\n"
          "@until model/list\n{\"id\":6,\"result\":"
        + modelList
        + "}\n"
          "@until thread/start\n{\"id\":2,\"result\":{\"thread\":{\"id\":\"th-1\"}}}\n";
}

// A turn's start as the CLI answers it, then the script lines it plays.
inline QByteArray turnScript(const QByteArray& turn, const QByteArray& then = {})
{
    return "@until turn/start\n{\"id\":3,\"result\":{\"turn\":{\"id\":\"" + turn + "\"}}}\n" + then;
}

// A turn's end as the CLI sends it.
inline QByteArray turnCompleted(const QByteArray& turn, const QByteArray& status = "completed")
{
    return "{\"method\":\"turn/completed\",\"params\":{\"turn\":{\"id\":\"" + turn + "\",\"status\":\"" + status
        + "\"}}}\n";
}

inline QStringList argumentsOf(const QJsonObject& started)
{
    QStringList list;
    for (const QJsonValue& value : started.value(QStringLiteral("args")).toArray())
        list.append(value.toString());
    return list;
}

} // namespace tesk::test
