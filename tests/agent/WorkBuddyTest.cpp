#include "AgentFixture.h"
#include "ScopedEnvironment.h"
#include "agent/EditorAgent.h"
#include "agent/WorkBuddyProtocol.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace tesk;
using tesk::test::readFile;
using tesk::test::ScopedEnvironment;
const auto json = tesk::test::jsonObject;

namespace {

// An agent with the provider WorkBuddy whose CLI is the stand-in ACP agent, playing a scenario.
struct WorkBuddy {
    // Members are initialised in this order: the folder must exist before the log path is formed
    // from it, and the path before the variable that carries it. They are destroyed in reverse, so
    // the folder goes last.
    QTemporaryDir dir;
    test::StandInHost host;
    QString logPath = dir.filePath(QStringLiteral("acp.log"));
    ScopedEnvironment cli{"TESK_WORKBUDDY_CLI", TESK_ACP_AGENT};
    ScopedEnvironment log{"FAKE_ACP_LOG", logPath.toUtf8()};
    // Held by pointer because it is set in the constructor body, from the constructor's argument.
    std::unique_ptr<ScopedEnvironment> scenario;
    std::unique_ptr<EditorAgent> agent;

    explicit WorkBuddy(const QByteArray& scenarioJson = "{}", const QString& storedModel = {})
    {
        scenario = std::make_unique<ScopedEnvironment>("FAKE_ACP_SCENARIO", scenarioJson);
        host.folder = dir.filePath(QStringLiteral("project"));
        QDir().mkpath(host.folder);
        QSettings settings;
        settings.setValue(QStringLiteral("agent/provider"), QStringLiteral("WorkBuddy"));
        // Clears a path that an earlier test may have stored, since settings outlive a single
        // test.
        settings.setValue(QStringLiteral("agent/workbuddyPath"), QString());
        settings.setValue(QStringLiteral("agent/workbuddyModel"), storedModel);
        // Made after the settings are written, so that it begins with this provider and model.
        agent = std::make_unique<EditorAgent>(host);
        agent->projectEntered();
    }
    ~WorkBuddy()
    {
        // The agent goes first, while the environment, the host and the folder it uses still
        // exist. The provider is then put back for the tests that follow.
        agent.reset();
        QSettings().setValue(QStringLiteral("agent/provider"), QStringLiteral("Codex"));
    }

    // What the stand-in logged, one object a line.
    QList<QJsonObject> logged() const
    {
        // Reads the whole file anew on each call, so a condition that polls it sees lines added
        // since. A line caught half written parses to an empty object, which matches no key or
        // method.
        QList<QJsonObject> entries;
        for (const QByteArray& line : readFile(logPath).split('\n'))
            if (!line.isEmpty())
                entries.append(QJsonDocument::fromJson(line).object());
        return entries;
    }
    QList<QJsonObject> requests(const QString& method) const
    {
        // A logged request without params still adds an empty object, so the size of the list is
        // the number of requests with that method.
        QList<QJsonObject> found;
        for (const QJsonObject& entry : logged())
            if (entry.value(QStringLiteral("request")).toString() == method)
                found.append(entry.value(QStringLiteral("params")).toObject());
        return found;
    }
    // The ids of the model choices the stand-in received.
    QList<int> setModelIds() const
    {
        QList<int> ids;
        for (const QJsonObject& entry : logged())
            if (entry.value(QStringLiteral("request")).toString() == QLatin1String("session/set_model"))
                ids.append(entry.value(QStringLiteral("id")).toInt());
        return ids;
    }
    QJsonObject first(const char* key) const
    {
        // Looks through the log from its start and returns the whole entry, not the value under
        // the key. With no match the result is an empty object, and comparisons on it fail without
        // a crash.
        for (const QJsonObject& entry : logged())
            if (entry.contains(QLatin1String(key)))
                return entry;
        return {};
    }
    // Runs the event loop until the condition holds, for at most 60 seconds, and returns false on
    // a timeout. Callers wrap it in ASSERT_TRUE so that they do not go on with a state that never
    // came.
    bool waitFor(const std::function<bool()>& condition) const { return QTest::qWaitFor(condition, 60000); }
    QVariantList messagesOf(const QString& role) const { return test::messagesWithRole(*agent, role); }
    QStringList modelIds() const
    {
        QStringList ids;
        for (const QVariant& entry : agent->modelList())
            ids.append(entry.toMap().value(QStringLiteral("model")).toString());
        return ids;
    }
};

QStringList stringsOf(const QJsonArray& array)
{
    QStringList list;
    for (const QJsonValue& value : array)
        list.append(value.toString());
    return list;
}

} // namespace

// One connection is made for each way it can end. The command line, the configuration file and the
// opening requests are checked while it is up, and the removal of the file after it ends.
TEST(WorkBuddy, TheCliIsStartedWithItsConfigurationInAPrivateFile)
{
    enum class Ending { Exit, Reset, ProviderSwitch };
    for (const Ending ending : {Ending::Exit, Ending::Reset, Ending::ProviderSwitch}) {
        SCOPED_TRACE(int(ending));
        WorkBuddy buddy(ending == Ending::Exit ? R"({"exitOn":"session/prompt"})" : "{}");
        buddy.agent->connectAgent();
        // Checked before any waiting: connectAgent returns while the connection is still being
        // made.
        EXPECT_EQ(buddy.agent->status(), QStringLiteral("正在连接 WorkBuddy…"));
        ASSERT_TRUE(buddy.waitFor([&] { return buddy.agent->isConnected(); })) << buddy.agent->status().toStdString();
        EXPECT_EQ(buddy.agent->status(), QStringLiteral("已连接 WorkBuddy"));

        const QJsonObject started = buddy.first("args");
        const QStringList args = stringsOf(started.value("args").toArray());
        // Four leading arguments and two pairs of flag and value make 8, so the configuration path
        // is at index 5 and the tool list at index 7.
        ASSERT_EQ(args.size(), 8);
        EXPECT_EQ(args.mid(0, 4), QStringList({"--acp", "--tools", "", "--strict-mcp-config"}));
        EXPECT_EQ(args.at(4), QStringLiteral("--mcp-config"));
        EXPECT_EQ(args.at(6), QStringLiteral("--allowedTools"));
        QStringList names;
        for (const QJsonValue& tool : buddy.agent->tools())
            names.append(QStringLiteral("mcp__tesk__") + tool.toObject().value("name").toString());
        // The allowed list is built from the agent's own tools, each prefixed with the server name
        // used in the configuration. Adding or removing a tool means changing this count.
        EXPECT_EQ(names.size(), 11);
        EXPECT_EQ(args.at(7), names.join(QLatin1Char(',')));
        // The path begins with a slash, so section 0 is empty and section 1 is the first real
        // segment. For a path like /abc/x it would be abc.
        const QString token = buddy.agent->mcpEndpoint().path().section(QLatin1Char('/'), 1, 1);
        ASSERT_GE(token.size(), 32);
        // Other processes can read a command line, so the token may stand in the configuration
        // file but in no argument.
        for (const QString& arg : args)
            EXPECT_FALSE(arg.contains(token)) << arg.toStdString();
        // Canonical paths are compared because the temporary folder may be reached through a
        // symbolic link, which the two sides can spell differently.
        EXPECT_EQ(QFileInfo(started.value("cwd").toString()).canonicalFilePath(),
            QFileInfo(buddy.agent->sessionDirectory()).canonicalFilePath());

        // The configuration, readable by its owner only, in a folder of the owner's only.
        const QString config = args.at(5);
        EXPECT_EQ(started.value("config").toObject(), workbuddyprotocol::mcpConfig(buddy.agent->mcpEndpoint()));
        EXPECT_EQ(
            started.value("config").toObject().value("mcpServers").toObject().value("tesk").toObject().value("url"),
            buddy.agent->mcpEndpoint().toString());
        EXPECT_EQ(started.value("configMode").toInt(), 0600);
        // All group and other bits together. Masking with them must leave nothing: a folder of
        // mode 0750, for example, would leave group read and execute and fail.
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
            | QFile::WriteOther | QFile::ExeOther;
        const QFile::Permissions folder = QFileInfo(QFileInfo(config).absolutePath()).permissions();
        EXPECT_EQ(folder & others, QFile::Permissions());
        EXPECT_EQ(QFileInfo(config).permissions() & others, QFile::Permissions());
        EXPECT_TRUE(folder.testFlags(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        ASSERT_TRUE(QFileInfo::exists(config));
        // Named so that the start-up sweep knows it for this process's, should the process die.
        EXPECT_TRUE(QFileInfo(QFileInfo(config).absolutePath())
                        .fileName()
                        .startsWith(QLatin1String(workbuddyprotocol::kMcpConfigFolderPrefix)
                            + QString::number(QCoreApplication::applicationPid()) + QLatin1Char('-')));

        const QJsonObject initialize = buddy.requests("initialize").constFirst();
        EXPECT_EQ(initialize.value("protocolVersion").toInt(), 1);
        EXPECT_EQ(initialize.value("clientInfo").toObject().value("name"), QStringLiteral("tesk"));
        const QJsonObject session = buddy.requests("session/new").constFirst();
        EXPECT_EQ(session.value("cwd").toString(), buddy.agent->sessionDirectory());
        // The session request carries an empty server list, because the tool server is given to
        // the CLI through the configuration file.
        EXPECT_EQ(session.value("mcpServers").toArray(), QJsonArray());

        switch (ending) {
        case Ending::Exit:
            buddy.agent->send(QStringLiteral("go"));
            // The lost connection and the error line are waited for one after the other, so the
            // test does not depend on both appearing at the same moment.
            ASSERT_TRUE(buddy.waitFor([&] { return !buddy.agent->isConnected(); }));
            // The line stays in the conversation: it names the provider that ran.
            ASSERT_TRUE(buddy.waitFor([&] { return !buddy.messagesOf(QStringLiteral("error")).isEmpty(); }));
            EXPECT_EQ(buddy.messagesOf(QStringLiteral("error")).constLast().toMap().value("text"),
                QStringLiteral("WorkBuddy 进程已结束，请检查版本和登录状态"));
            break;
        case Ending::Reset:
            buddy.agent->reset();
            break;
        case Ending::ProviderSwitch:
            buddy.agent->setProvider(QStringLiteral("Codex"));
            break;
        }
        // Reset and the provider switch come here without a wait, so the file and its folder must
        // be gone by the time those calls return.
        EXPECT_FALSE(QFileInfo::exists(config));
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(config).absolutePath()));
    }
}

// Follows one prompt from the tool calls through the streamed text to the finished answer, then
// sends a second one over the same session.
TEST(WorkBuddy, APromptEditsThroughTheToolsAndStreamsOneAnswer)
{
    WorkBuddy buddy(R"({"tools":[{"name":"tesk_get_project","arguments":{}},
                                 {"name":"tesk_apply_edits","arguments":{"requestId":"r1"}}],
                        "chunks":["Hel","lo"],"otherSession":true})");
    // The answers are set before the prompt is sent, as the tools reach the host while the agent
    // is waiting.
    buddy.host.snapshot = json(R"({"ok":true,"revision":3})");
    buddy.host.applied = json(R"({"ok":true,"revision":4})");
    QSignalSpy completed(buddy.agent.get(), &EditorAgent::requestCompleted);
    buddy.agent->send(QStringLiteral("make it shorter"));
    ASSERT_TRUE(buddy.waitFor([&] { return completed.count() == 1; })) << buddy.agent->status().toStdString();
    EXPECT_EQ(buddy.agent->status(), QStringLiteral("已连接 WorkBuddy"));

    ASSERT_EQ(buddy.host.applyRequests.size(), 1);
    EXPECT_EQ(buddy.host.applyRequests.constFirst().value("requestId"), QStringLiteral("r1"));
    QStringList tools;
    for (const QVariant& message : buddy.messagesOf(QStringLiteral("tool")))
        tools.append(message.toMap().value("text").toString());
    EXPECT_EQ(tools, QStringList({"tesk_get_project: 指令已执行", "tesk_apply_edits: 指令已执行"}));

    // Two chunks, one answer; the other session's update changed nothing, not even the usage.
    const QVariantList answers = buddy.messagesOf(QStringLiteral("assistant"));
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(answers.constFirst().toMap().value("text"), QStringLiteral("Hello"));
    EXPECT_TRUE(answers.constFirst().toMap().value("id").toString().startsWith(QStringLiteral("workbuddy-")));
    // The expected rows come from the agent's own formatter, so the check does not depend on their
    // wording.
    EXPECT_EQ(buddy.agent->remainingUsageRows(),
        EditorAgent::usageRows(json(R"({"accountUsage":{"remaining":40,"unit":"credits"}})")));
    // Two empty lists would also be equal, so this shows that usage really arrived.
    EXPECT_FALSE(buddy.agent->remainingUsageRows().isEmpty());

    // A permission request from the CLI is answered as cancelled, and a capability the agent does
    // not offer gets -32601, the JSON-RPC code for an unknown method.
    EXPECT_EQ(buddy.first("permission").value("permission").toObject(), json(R"({"outcome":{"outcome":"cancelled"}})"));
    EXPECT_EQ(buddy.first("unsupported").value("unsupported").toObject(),
        json(R"({"code":-32601,"message":"Unsupported client capability"})"));
    const QString prompt = buddy.requests("session/prompt")
                               .constFirst()
                               .value("prompt")
                               .toArray()
                               .at(0)
                               .toObject()
                               .value("text")
                               .toString();
    // The three checks fix the order of the prompt text: the instructions first, the session
    // folder after them, and the user's words at the very end.
    EXPECT_TRUE(prompt.startsWith(QStringLiteral("You are TESK's editing assistant. Reply in the user's language.")));
    EXPECT_TRUE(prompt.contains(QStringLiteral("inside the session via tesk_write_file.\nSession files directory: ")));
    EXPECT_TRUE(prompt.endsWith(QStringLiteral("\nUser request:\nmake it shorter")));

    buddy.agent->send(QStringLiteral("again"));
    // The spy counts from its creation, so the second completion is a count of 2.
    ASSERT_TRUE(buddy.waitFor([&] { return completed.count() == 2; }));
    EXPECT_EQ(buddy.messagesOf(QStringLiteral("assistant")).size(), 2) << "the next prompt answers in a new message";
    EXPECT_EQ(buddy.requests("session/new").size(), 1) << "one session for both";
}

TEST(WorkBuddy, TheSessionsModels)
{
    // The stored choice goes in. Expected are the models listed, the model the agent names as
    // current, and the model choices sent to the session.
    struct Case {
        const char* name;
        QByteArray scenario;
        QString stored;
        QStringList models;
        QString model;
        QStringList setModels;
    };
    // With availableModels empty, the models come from the configuration option whose category is
    // "model". Its id is "chooser", so the category must decide, and the "mode" option adds
    // nothing to the list.
    const QByteArray options = R"({"session":{"sessionId":"s-1","models":{"availableModels":[]},
        "configOptions":[{"id":"mode","currentValue":"x","options":[{"value":"x","name":"X"}]},
                         {"id":"chooser","category":"model","currentValue":"c-2",
                          "options":[{"value":"c-1","name":"One"},{"value":"c-2","name":"Two"}]}]}})";
    // In the second case "gone" is not among m-a and m-b, so no choice is sent and the current
    // model is empty, yet the setting still reads "gone".
    const Case cases[] = {
        {"listed models and a listed choice", "{}", "m-b", {"m-a", "m-b"}, "m-b", {"m-b"}},
        {"a choice the session does not offer", "{}", "gone", {"m-a", "m-b"}, "", {}},
        {"models from a configuration option", options, "c-1", {"c-1", "c-2"}, "c-1", {"c-1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorkBuddy buddy(c.scenario, c.stored);
        buddy.agent->connectAgent();
        ASSERT_TRUE(buddy.waitFor([&] { return buddy.agent->isConnected(); }));
        EXPECT_EQ(buddy.modelIds(), c.models);
        EXPECT_EQ(buddy.agent->modelName(), c.model);
        EXPECT_EQ(QSettings().value(QStringLiteral("agent/workbuddyModel")).toString(), c.stored)
            << "the setting keeps its text";
        // The stand-in logs what it receives in its own time: wait for the choices expected,
        // then a moment for any that should not come.
        ASSERT_TRUE(buddy.waitFor([&] { return buddy.requests("session/set_model").size() >= c.setModels.size(); }));
        // The wait above is met at once when no choice is expected, so this pause gives an
        // unwanted one time to reach the log.
        QTest::qWait(200);
        QStringList sent;
        for (const QJsonObject& params : buddy.requests("session/set_model")) {
            EXPECT_EQ(params.value("sessionId"), QStringLiteral("s-1"));
            sent.append(params.value("modelId").toString());
        }
        EXPECT_EQ(sent, c.setModels);
    }
    // The default is the option's currentValue, c-2, and not its first entry, c-1.
    EXPECT_EQ(
        workbuddyprotocol::sessionModels(json(options)["session"].toObject()).defaultModel, QStringLiteral("c-2"));

    // A choice while connected goes to the session at once; an empty one returns to its default.
    WorkBuddy buddy;
    buddy.agent->connectAgent();
    ASSERT_TRUE(buddy.waitFor([&] { return buddy.agent->isConnected(); }));
    buddy.agent->setModel(QStringLiteral("m-b"));
    buddy.agent->setModel(QString());
    // Both entries must be in the log before they are read by index below.
    ASSERT_TRUE(buddy.waitFor([&] { return buddy.requests("session/set_model").size() == 2; }));
    EXPECT_EQ(buddy.requests("session/set_model").at(0).value("modelId"), QStringLiteral("m-b"));
    // The empty choice is sent as m-a, the session's own default, and not as an empty id.
    EXPECT_EQ(buddy.requests("session/set_model").at(1).value("modelId"), QStringLiteral("m-a"));
    // Both requests carry the same id, so it does not count up from one choice to the next.
    EXPECT_EQ(buddy.setModelIds(), QList<int>({7, 7}));
}

// The stored model is refused while a prompt is waiting. The prompt must still be answered, and
// the refusal shows as a notice rather than an error.
TEST(WorkBuddy, ARefusedModelEndsNoRequest)
{
    WorkBuddy buddy(R"({"errors":{"session/set_model":"model refused"},"chunks":["done"]})", QStringLiteral("m-b"));
    QSignalSpy completed(buddy.agent.get(), &EditorAgent::requestCompleted);
    buddy.agent->send(QStringLiteral("go"));
    ASSERT_TRUE(buddy.waitFor([&] { return completed.count() == 1; })) << buddy.agent->status().toStdString();
    const QVariantList notices = buddy.messagesOf(QStringLiteral("notice"));
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices.constFirst().toMap().value("text"), QStringLiteral("WorkBuddy 返回错误：model refused"));
    EXPECT_TRUE(buddy.messagesOf(QStringLiteral("error")).isEmpty());
    // The refused model is no longer named as current, but the stored setting below keeps it.
    EXPECT_TRUE(buddy.agent->modelName().isEmpty());
    EXPECT_EQ(QSettings().value(QStringLiteral("agent/workbuddyModel")).toString(), QStringLiteral("m-b"));
    EXPECT_EQ(buddy.messagesOf(QStringLiteral("assistant")).size(), 1);
}

TEST(WorkBuddy, ARefusedModelIsNoticedOnceWhateverTheConnections)
{
    WorkBuddy buddy(R"({"errors":{"session/set_model":"model refused"},"chunks":["done"]})", QStringLiteral("m-b"));
    QSignalSpy completed(buddy.agent.get(), &EditorAgent::requestCompleted);
    // Each round makes a new connection that sends the stored model and has it refused.
    for (int round = 1; round <= 2; ++round) {
        buddy.agent->send(QStringLiteral("go"));
        // The completions add up over both rounds, so the count to wait for is the round number.
        ASSERT_TRUE(buddy.waitFor([&] { return completed.count() == round; })) << buddy.agent->status().toStdString();
        // A switch there and back reads the stored model again, which the next session refuses again.
        buddy.agent->setProvider(QStringLiteral("Codex"));
        buddy.agent->setProvider(QStringLiteral("WorkBuddy"));
    }
    // Two refusals give one notice, while the two answers below show that both rounds really ran
    // and that messages outlast a provider switch.
    EXPECT_EQ(buddy.messagesOf(QStringLiteral("notice")).size(), 1);
    EXPECT_EQ(buddy.messagesOf(QStringLiteral("assistant")).size(), 2);
}

// Each case breaks the connection before a session exists, with a prompt already waiting to be
// sent.
TEST(WorkBuddy, Failures)
{
    struct Case {
        const char* name;
        QByteArray scenario;
        QString status;
    };
    // Longer than the 500 characters of error text that the status keeps. The cut applies to the
    // CLI's text alone; the prefix comes on top.
    const QString longText(600, QLatin1Char('e'));
    // The first reply has no session id, the second is a login error replaced by a hint in the
    // user's language, and the third is passed on but shortened.
    const Case cases[] = {
        {"no session id", R"({"session":{"models":{}}})",
            QStringLiteral("WorkBuddy 未返回会话，请先登录 CodeBuddy CLI")},
        {"not signed in", R"({"errors":{"session/new":"Authentication required: run codebuddy login"}})",
            QStringLiteral("WorkBuddy 返回错误：请先在终端运行 CodeBuddy CLI 并登录，再点击连接")},
        {"a long error", R"({"errors":{"initialize":")" + longText.toUtf8() + "\"}}",
            QStringLiteral("WorkBuddy 返回错误：") + longText.left(500)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorkBuddy buddy(c.scenario);
        buddy.agent->send(QStringLiteral("go"));
        // Relies on send marking the agent as running before it returns; otherwise this wait would
        // end before the failure had happened.
        ASSERT_TRUE(buddy.waitFor([&] { return !buddy.agent->isRunning(); }));
        EXPECT_EQ(buddy.agent->status(), c.status);
        EXPECT_FALSE(buddy.agent->isConnected());
        // Leaves time for a prompt sent by mistake to reach the log, since an empty list read at
        // once would prove nothing.
        QTest::qWait(200);
        EXPECT_TRUE(buddy.requests("session/prompt").isEmpty()) << "nothing more is sent";
        EXPECT_EQ(buddy.messagesOf(QStringLiteral("error")).size(), 1);
    }
}

TEST(WorkBuddy, ACancelledPromptIsNotCompleted)
{
    WorkBuddy buddy(R"({"chunks":["working"],"waitForCancel":true})");
    QSignalSpy completed(buddy.agent.get(), &EditorAgent::requestCompleted);
    buddy.agent->send(QStringLiteral("go"));
    // Cancelling only after the first text has arrived makes sure that the turn is under way.
    ASSERT_TRUE(buddy.waitFor([&] { return !buddy.messagesOf(QStringLiteral("assistant")).isEmpty(); }));
    buddy.agent->cancel();
    ASSERT_TRUE(buddy.waitFor([&] { return !buddy.agent->isRunning(); }));
    EXPECT_EQ(buddy.first("cancelled").value("cancelled"), true);
    EXPECT_EQ(completed.count(), 0);
    EXPECT_TRUE(buddy.agent->isConnected()) << "the session stays open";
    // The user's message gets its end time even though the turn was cancelled and no completion
    // was signalled.
    EXPECT_TRUE(buddy.messagesOf(QStringLiteral("user")).constFirst().toMap().contains(QStringLiteral("finishedAt")));
}

// A move of the project asked while a turn runs waits for the turn, and happens when it ends.
TEST(WorkBuddy, AMoveAskedDuringATurnHappensWhenTheTurnEnds)
{
    WorkBuddy buddy(R"({"chunks":["working"],"waitForCancel":true})");
    buddy.agent->send(QStringLiteral("go"));
    ASSERT_TRUE(buddy.waitFor([&] { return !buddy.messagesOf(QStringLiteral("assistant")).isEmpty(); }));
    const QString moved = buddy.dir.filePath(QStringLiteral("moved"));
    QDir().mkpath(moved);
    // True here means that the move was accepted, not that it is done: the next line still finds
    // the sessions in the old folder.
    ASSERT_TRUE(buddy.agent->relocateSessions(moved));
    EXPECT_TRUE(QFileInfo(QDir(buddy.host.folder).filePath(QStringLiteral("sessions"))).isDir()) << "not while running";
    buddy.agent->cancel();
    ASSERT_TRUE(buddy.waitFor([&] { return !buddy.agent->isRunning(); }));
    // Waited for separately, as the move may follow a little after the agent stops running.
    EXPECT_TRUE(buddy.waitFor([&] { return QFileInfo(QDir(moved).filePath(QStringLiteral("sessions"))).isDir(); }));
    // The old folder must be gone, so the sessions were moved and not copied.
    EXPECT_FALSE(QFileInfo::exists(QDir(buddy.host.folder).filePath(QStringLiteral("sessions"))));
}

TEST(WorkBuddy, AScriptWithoutNodeIsRefused)
{
    QTemporaryDir empty;
    WorkBuddy buddy;
    const QString script = buddy.dir.filePath(QStringLiteral("codebuddy"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TESK_ACP_AGENT), script));
    buddy.agent->setExecutable(script);
    // PATH names only an empty folder, so no Node can be found through it. Being declared after
    // the agent's fixture, it is put back before that fixture is destroyed.
    ScopedEnvironment path("PATH", empty.path().toUtf8());
    buddy.agent->connectAgent();
    // Read without waiting, so the refusal must happen inside connectAgent. The empty log below
    // shows that the script never got to run.
    EXPECT_EQ(buddy.agent->status(), QStringLiteral("WorkBuddy CLI 需要 Node.js 运行环境"));
    EXPECT_TRUE(readFile(buddy.logPath).isEmpty());
}
