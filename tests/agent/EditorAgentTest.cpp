#include "agent/EditorAgent.h"

#include "AgentFixture.h"
#include "ScopedEnvironment.h"
#include "SessionIds.h"
#include "TestFiles.h"
#include "app/UiLanguage.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace tesk;
using tesk::test::AgentFixture;
using tesk::test::argumentsOf;
using tesk::test::FakeHost;
using tesk::test::readFile;
using tesk::test::writeFile;
using test::idsOf;

namespace {

// The messages the agent traced as received.
struct TraceCapture {
    // Static because a Qt message handler is a plain function and cannot capture an object. Two
    // captures alive at once would therefore share this list.
    static inline QStringList lines;
    QtMessageHandler previous;
    TraceCapture()
    {
        // Lines from an earlier capture would otherwise count towards this one.
        lines.clear();
        // The handler replaces the one for the whole process and does not pass messages on, so
        // output of other categories is dropped while a capture lives.
        previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& text) {
            if (QByteArray(context.category) == "tesk.agent")
                lines.append(text);
        });
    }
    // Puts the earlier handler back, so later tests print as before.
    ~TraceCapture() { qInstallMessageHandler(previous); }
};

} // namespace

TEST(AgentRequests, SendIsIgnoredWhenBlankRunningOrWithoutAProject)
{
    AgentFixture fixture;
    // The whole list is compared, not its size, so a refused request may neither add a line nor
    // alter one.
    const QVariantList before = fixture.agent->messageList();
    fixture.agent->send(QStringLiteral("   \n\t "));
    EXPECT_EQ(fixture.agent->messageList(), before);
    EXPECT_FALSE(fixture.agent->isRunning());

    // The host says whether a project is open, and the agent goes by its answer at the moment of
    // sending.
    fixture.host.editing = false;
    fixture.agent->send(QStringLiteral("cut the intro"));
    EXPECT_EQ(fixture.agent->messageList(), before);
    EXPECT_FALSE(fixture.agent->isRunning());

    fixture.host.editing = true;
    fixture.agent->send(QStringLiteral("  cut the intro  "));
    ASSERT_TRUE(fixture.agent->isRunning());
    const qsizetype count = fixture.agent->messageList().size();
    fixture.agent->send(QStringLiteral("and the outro"));
    EXPECT_EQ(fixture.agent->messageList().size(), count) << "a second request waits for the first";
    // The blanks around the request are gone, and it is the first user message because the refused
    // ones left nothing behind.
    EXPECT_EQ(fixture.messagesOf(QStringLiteral("user")).constFirst().toMap().value(QStringLiteral("text")),
        QStringLiteral("cut the intro"));
}

TEST(AgentRequests, ALongRequestIsCutAndTheCliStartsWithItsArguments)
{
    AgentFixture fixture;
    // The message keeps the first 16000 of the 20000 characters; the request is shortened, not
    // refused.
    fixture.agent->send(QString(20000, QLatin1Char('a')));
    EXPECT_EQ(fixture.lastMessage().value(QStringLiteral("text")).toString().size(), 16000);
    // Connecting begins within send itself, before the program has reported its start.
    EXPECT_TRUE(fixture.agent->isConnecting());
    EXPECT_EQ(fixture.agent->status(), QStringLiteral("正在连接 Codex…"));
    ASSERT_TRUE(fixture.waitForStart());
    const QJsonObject started = fixture.started();
    // The list includes the program's own path as its first entry, followed by the arguments in
    // their exact order.
    EXPECT_EQ(argumentsOf(started),
        QStringList({QFileInfo(QStringLiteral(TESK_FAKE_AGENT)).canonicalFilePath(), "--disable", "apps", "--disable",
            "plugins", "--disable", "hooks", "--disable", "shell_tool", "--disable", "code_mode", "app-server",
            "--stdio"}));
    // Both sides are made canonical because a temporary folder may be reached through a link and
    // would then differ as text.
    EXPECT_EQ(QFileInfo(started.value(QStringLiteral("cwd")).toString()).canonicalFilePath(),
        QFileInfo(fixture.agent->sessionDirectory()).canonicalFilePath());
    EXPECT_EQ(QSettings().value(QStringLiteral("agent/codexPath")).toString(),
        QFileInfo(QStringLiteral(TESK_FAKE_AGENT)).absoluteFilePath())
        << "the start stores the path it located";
}

TEST(AgentOutput, WholeObjectLinesAreReadAndTheRestSkipped)
{
    // Set before the fixture builds the agent. Objects go in reverse order, so the agent ends
    // first, then the handler is put back, then the variable.
    tesk::test::ScopedEnvironment trace("TESK_AGENT_TRACE", "1");
    TraceCapture capture;
    // The pause falls inside the word "split", so the agent has to hold an unfinished line until
    // the rest arrives. The text and the array are whole lines but not objects, and are passed
    // over.
    AgentFixture fixture("{\"method\":\"first\"}\n"
                         "not json\n"
                         "[1,2]\n"
                         "@raw {\"method\":\"spl\n"
                         "@wait 300\n"
                         "it\"}\n"
                         "{\"method\":\"last\"}\n");
    fixture.agent->connectAgent();
    // Three objects are expected from the script; if they do not come, the lines caught so far are
    // printed.
    ASSERT_TRUE(QTest::qWaitFor([] { return TraceCapture::lines.size() >= 3; }, 60000))
        << TraceCapture::lines.join('|').toStdString();
    QStringList methods;
    // Sections count from 0, so this takes the third word of the traced line, where the method
    // stands.
    for (const QString& line : TraceCapture::lines)
        methods.append(line.section(QLatin1Char(' '), 2, 2));
    EXPECT_EQ(methods, QStringList({"first", "split", "last"}));
    // A line that cannot be read is no failure for the conversation.
    EXPECT_TRUE(fixture.messagesOf(QStringLiteral("error")).isEmpty());
}

TEST(AgentOutput, MoreThanEightMegabytesWithoutALineFailsAndKills)
{
    // Eight megabytes are 8 * 1024 * 1024 = 8388608 bytes; 8388700 is 92 more, sent with no line
    // end among them.
    AgentFixture fixture("{\"method\":\"a\"}\n@bytes 8388700\n");
    fixture.agent->send(QStringLiteral("go"));
    ASSERT_TRUE(fixture.waitForStatus(QStringLiteral("Codex 响应过大，连接已停止")));
    EXPECT_FALSE(fixture.agent->isRunning());
    EXPECT_FALSE(fixture.agent->isConnecting());
    // The failure also becomes the last line of the conversation, so it stays readable after the
    // status changes.
    EXPECT_EQ(fixture.lastMessage().value(QStringLiteral("role")), QStringLiteral("error"));
    // The kill's exit keeps the failure on the status line.
    QTest::qWait(500);
    EXPECT_EQ(fixture.agent->status(), QStringLiteral("Codex 响应过大，连接已停止"));
    // A failure ends the request as well; without the finish time it would look as if it were
    // still running.
    EXPECT_TRUE(fixture.messagesOf(QStringLiteral("user")).constFirst().toMap().contains(QStringLiteral("finishedAt")));
}

TEST(AgentProcess, ExitsAndFailures)
{
    struct Case {
        const char* name;
        QByteArray script;
        const char* status;
        // The exit must come first however slowly a busy machine starts the stand-in.
        int connectMs;
    };
    // An empty script never answers, so the time limit alone can end that case, and 1500 ms keeps
    // it short.
    const Case cases[] = {
        {"an exit while connecting", "@exit 3\n", "Codex 进程已结束，请检查版本和登录状态", 45000},
        {"no answer in time", "", "Codex 连接超时，请检查登录状态和程序版本", 1500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first of the timings is the limit for connecting, in milliseconds.
        AgentFixture fixture(c.script, AgentTimings{c.connectMs, 10000, 32});
        fixture.agent->send(QStringLiteral("go"));
        ASSERT_TRUE(fixture.waitForStatus(QString::fromUtf8(c.status)));
        EXPECT_FALSE(fixture.agent->isRunning());
        // One failure gives one error line, whichever way the connection ended.
        EXPECT_EQ(fixture.messagesOf(QStringLiteral("error")).size(), 1);
        EXPECT_TRUE(
            fixture.messagesOf(QStringLiteral("user")).constFirst().toMap().contains(QStringLiteral("finishedAt")));
        // Lets the event loop run long enough for the exit of the killed program to be noticed.
        QTest::qWait(300);
        EXPECT_EQ(fixture.messagesOf(QStringLiteral("error")).size(), 1) << "the exit after the kill adds nothing";
    }
}

TEST(AgentProcess, AProgramThatCannotStartIsReported)
{
    AgentFixture fixture;
    const QString broken = fixture.dir.filePath(QStringLiteral("codex"));
    // The bytes start like an ELF program but are none, so the file is found and fails when it is
    // started. The literal is split because "\x7fE" would read the E as another hex digit; 1 byte
    // plus 14 makes the 15.
    writeFile(broken,
        QByteArray("\x7f"
                   "ELF not really",
            15));
    // Without the right to execute, the file could be turned down before any start is tried.
    QFile(broken).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The path is stored first and a second agent built after it, since the fixture's agent has
    // already read its settings.
    QSettings().setValue(QStringLiteral("agent/codexPath"), broken);
    EditorAgent agent(fixture.host);
    agent.projectEntered();
    agent.send(QStringLiteral("go"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return agent.status() == QStringLiteral("无法启动 Codex，请检查可执行文件路径"); }, 60000));
    EXPECT_FALSE(agent.isRunning());
    EXPECT_FALSE(agent.isConnecting());
}

TEST(AgentProcess, CancelBeforeATurnKillsQuietlyAndFinishesTheRequest)
{
    AgentFixture fixture;
    fixture.agent->send(QStringLiteral("go"));
    // Cancelling has to meet a program that runs but has no turn yet; before the start there would
    // be nothing to kill.
    ASSERT_TRUE(fixture.waitForStart());
    fixture.agent->cancel();
    // The request ends at once, within cancel. The status follows later, which is why it is waited
    // for below.
    EXPECT_FALSE(fixture.agent->isRunning());
    EXPECT_TRUE(fixture.messagesOf(QStringLiteral("user")).constFirst().toMap().contains(QStringLiteral("finishedAt")));
    ASSERT_TRUE(fixture.waitForStatus(QStringLiteral("未连接")));
    // A stop the user asked for is not a failure, so it adds no error line.
    EXPECT_TRUE(fixture.messagesOf(QStringLiteral("error")).isEmpty());
}

TEST(AgentProcess, ASecondFailureKeepsTheFirstFinishTime)
{
    // The limit of 300 ms brings the first failure quickly, as nothing in the script answers.
    AgentFixture fixture("", AgentTimings{300, 10000, 32});
    fixture.agent->send(QStringLiteral("go"));
    ASSERT_TRUE(fixture.waitForStatus(QStringLiteral("Codex 连接超时，请检查登录状态和程序版本")));
    const QVariant finished
        = fixture.messagesOf(QStringLiteral("user")).constFirst().toMap().value(QStringLiteral("finishedAt"));
    ASSERT_TRUE(finished.isValid());
    // Lets the clock move on, so that a finish time written a second time would differ from the
    // first.
    QTest::qWait(20);
    // With no project open, connecting fails at once with a status of its own. That is the second
    // failure, and it finds the request already finished.
    fixture.host.editing = false;
    fixture.agent->connectAgent();
    EXPECT_EQ(fixture.agent->status(), QStringLiteral("请先打开工程"));
    EXPECT_EQ(
        fixture.messagesOf(QStringLiteral("user")).constFirst().toMap().value(QStringLiteral("finishedAt")), finished);
}

TEST(AgentProcess, ClosingTheProjectResetsAndAppliesAPostponedMove)
{
    AgentFixture fixture;
    fixture.agent->send(QStringLiteral("go"));
    ASSERT_TRUE(fixture.waitForStart());
    const QString moved = fixture.dir.filePath(QStringLiteral("moved"));
    QDir().mkpath(moved);
    // True means that the move is accepted, not done: the request is running, so the folder stays
    // where it is until the run ends.
    EXPECT_TRUE(fixture.agent->relocateSessions(moved));
    EXPECT_TRUE(QFileInfo(QDir(fixture.host.folder).filePath(QStringLiteral("sessions"))).isDir())
        << "not while running";

    fixture.host.editing = false;
    // The agent learns here that the host no longer edits. It ends the run, clears the
    // conversation and then carries out the move that was put off, so the folder is gone from the
    // old place and found in the new one.
    fixture.agent->editorChanged();
    EXPECT_FALSE(fixture.agent->isRunning());
    EXPECT_TRUE(fixture.agent->messageList().isEmpty());
    EXPECT_EQ(fixture.agent->status(), QStringLiteral("未连接"));
    EXPECT_FALSE(QFileInfo::exists(QDir(fixture.host.folder).filePath(QStringLiteral("sessions"))));
    EXPECT_TRUE(QFileInfo(QDir(moved).filePath(QStringLiteral("sessions"))).isDir());
}

TEST(AgentProcess, WhatTheCliStartedEndsWithIt)
{
    // Each way the CLI goes: the agent closing, and a stop before a turn.
    for (const bool closing : {true, false}) {
        SCOPED_TRACE(closing ? "closing" : "stopping");
        AgentFixture fixture("@child\n");
        fixture.agent->send(QStringLiteral("go"));
        qint64 child = 0;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                // The log is read afresh in each round. A line that is not yet whole JSON gives 0,
                // so the wait goes on until a real id is there.
                for (const QByteArray& line : readFile(fixture.logPath).split('\n'))
                    child = std::max<qint64>(child, QJsonDocument::fromJson(line).object().value("child").toInteger());
                return child > 0;
            },
            60000));
        const QString status = QStringLiteral("/proc/%1/stat").arg(child);
        // The child must be alive at this point; had it ended by itself, the check after the stop
        // would prove nothing.
        ASSERT_TRUE(QFileInfo::exists(status));
        if (closing)
            fixture.agent.reset();
        else
            fixture.agent->cancel();
        // Gone, or only a zombie until whoever inherited it reaps it.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                const QByteArray stat = readFile(status);
                // The state letter stands two places after the last closing bracket: in "12 (sh) Z
                // 1" the bracket is at 6 and the Z at 8. The last bracket is used because the
                // process name may contain brackets and blanks itself.
                return stat.isEmpty() || stat.mid(stat.lastIndexOf(')') + 2, 1) == "Z";
            },
            60000));
    }
}

TEST(AgentSettings, LoadedAtConstruction)
{
    struct Case {
        const char* provider;
        const char* expectedProvider;
        const char* expectedModel;
    };
    // Any stored name other than "WorkBuddy" ends up as Codex, be it a different spelling, an
    // unknown word or an empty one.
    const Case cases[] = {
        {"WorkBuddy", "WorkBuddy", "wb-model"},
        {"codex", "Codex", "gpt-x"},
        {"anything", "Codex", "gpt-x"},
        {"", "Codex", "gpt-x"},
    };
    QTemporaryDir dir;
    const QString workbuddy = dir.filePath(QStringLiteral("codebuddy"));
    writeFile(workbuddy, "#!/bin/sh\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.provider);
        // Both providers get a path and a model, so a value taken from the wrong one would be
        // noticed. The agent is built after this because it reads the settings in its constructor.
        QSettings settings;
        settings.setValue(QStringLiteral("agent/provider"), QString::fromUtf8(c.provider));
        settings.setValue(QStringLiteral("agent/codexPath"), QStringLiteral(TESK_FAKE_AGENT));
        settings.setValue(QStringLiteral("agent/codexModel"), QStringLiteral("gpt-x"));
        settings.setValue(QStringLiteral("agent/workbuddyPath"), workbuddy);
        settings.setValue(QStringLiteral("agent/workbuddyModel"), QStringLiteral("wb-model"));
        FakeHost host;
        const EditorAgent agent(host);
        EXPECT_EQ(agent.providerName(), QString::fromUtf8(c.expectedProvider));
        EXPECT_EQ(agent.modelName(), QString::fromUtf8(c.expectedModel));
        EXPECT_EQ(agent.executablePath(),
            QString::fromUtf8(c.expectedProvider) == QLatin1String("WorkBuddy")
                ? workbuddy
                : QFileInfo(QStringLiteral(TESK_FAKE_AGENT)).absoluteFilePath());
        EXPECT_EQ(agent.status(), QStringLiteral("未连接"));
    }
}

// ---- Sessions ----

namespace {

QJsonObject jsonAt(const QString& path)
{
    // Text that is not a JSON object gives an empty object, so a broken file fails at the values
    // looked up in it.
    return QJsonDocument::fromJson(readFile(path)).object();
}

// Folder and id are passed apart so that a test can store a file whose id does not match the
// folder it lies in.
void writeSessionFile(const QString& root, const QString& folder, const QString& id, const QString& title)
{
    writeFile(QDir(root).filePath(folder + QStringLiteral("/session.json")),
        QJsonDocument(QJsonObject{{"version", 1}, {"id", id}, {"title", title}, {"messages", QJsonArray()}}).toJson());
}

} // namespace

TEST(AgentSessions, TheFirstLoadMakesOneNewSessionStoredOnFirstUse)
{
    AgentFixture fixture;
    const QString root = QDir(fixture.host.folder).filePath(QStringLiteral("sessions"));
    EXPECT_FALSE(QFileInfo::exists(root)) << "an agent never used leaves the project folder as it was";
    fixture.agent->projectEntered();
    EXPECT_FALSE(QFileInfo::exists(root));
    const QString id = fixture.agent->activeSessionId();
    // A UUID written without braces has 36 characters: 32 hex digits and 4 hyphens.
    EXPECT_EQ(id.size(), 36);
    EXPECT_EQ(idsOf(fixture.agent->sessionList()), QStringList{id});

    // The first request is what puts the session on disk. The file is read straight after cancel,
    // so both calls must have written it by then.
    fixture.agent->send(QStringLiteral("first"));
    fixture.agent->cancel();
    EXPECT_EQ(fixture.agent->activeSessionId(), id);
    const QJsonObject session = jsonAt(QDir(root).filePath(id + QStringLiteral("/session.json")));
    EXPECT_EQ(session.value(QStringLiteral("version")).toInt(), 1);
    EXPECT_EQ(session.value(QStringLiteral("id")).toString(), id);
    EXPECT_EQ(session.value(QStringLiteral("title")).toString(), QStringLiteral("first"));
    // Cancelling adds no line of its own; the one message is the request.
    EXPECT_EQ(session.value(QStringLiteral("messages")).toArray().size(), 1);
    EXPECT_TRUE(session.value(QStringLiteral("references")).isArray());
    // This small file beside the session folders remembers which session to open next time.
    EXPECT_EQ(
        jsonAt(QDir(root).filePath(QStringLiteral("active.json"))).value(QStringLiteral("active")).toString(), id);
    EXPECT_EQ(fixture.agent->sessionDirectory(), QDir(root).filePath(id));
}

TEST(AgentSessions, ARequestAfterTheEditorLetTheSessionGoReadsItBackFirst)
{
    AgentFixture fixture;
    fixture.agent->send(QStringLiteral("first"));
    fixture.agent->cancel();
    const QString id = fixture.agent->activeSessionId();
    // The editor stops editing: the agent lets its session go.
    fixture.host.editing = false;
    fixture.agent->editorChanged();
    EXPECT_TRUE(fixture.agent->activeSessionId().isEmpty());
    fixture.host.editing = true;
    // No session is loaded at this moment. The agent must read the stored one back before it adds
    // the request; otherwise the file would be replaced by a conversation holding just "second".
    EXPECT_TRUE(fixture.agent->send(QStringLiteral("second")));
    EXPECT_EQ(fixture.agent->activeSessionId(), id);
    // Two requests prove that the new one was added to the old conversation and did not start
    // another.
    EXPECT_EQ(fixture.messagesOf(QStringLiteral("user")).size(), 2);
    fixture.agent->cancel();
}

TEST(AgentSessions, TheTitleIsTheFirstRequestAndTheListKeepsFolderOrder)
{
    AgentFixture fixture;
    const QString root = QDir(fixture.host.folder).filePath(QStringLiteral("sessions"));
    fixture.agent->send(QStringLiteral("  trim the pauses  "));
    // Ends the first request so that the second is accepted, as a running one would block it.
    fixture.agent->cancel();
    fixture.agent->send(QStringLiteral("now add music"));
    fixture.agent->cancel();
    const QString first = fixture.agent->activeSessionId();
    // The title comes from the first request with its blanks trimmed; the second request leaves it
    // alone.
    EXPECT_EQ(jsonAt(QDir(root).filePath(first + QStringLiteral("/session.json"))).value(QStringLiteral("title")),
        QStringLiteral("trim the pauses"));

    // The two ids made by hand are chosen to sort near the start and the end, with the agent's own
    // id normally between them.
    writeSessionFile(root, QStringLiteral("00000000-0000-4000-8000-000000000000"),
        QStringLiteral("00000000-0000-4000-8000-000000000000"), QStringLiteral("by hand"));
    writeSessionFile(root, QStringLiteral("ffffffff-0000-4000-8000-000000000000"),
        QStringLiteral("ffffffff-0000-4000-8000-000000000000"), QStringLiteral("last"));
    // Entering the project again reads the folder anew. The list may arrive later, so the test
    // waits for three entries.
    fixture.agent->projectEntered();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.agent->sessionList().size() == 3; }, 60000));
    QStringList expected = {QStringLiteral("00000000-0000-4000-8000-000000000000"), first,
        QStringLiteral("ffffffff-0000-4000-8000-000000000000")};
    // The agent's id is made at run time, so its place among the others is worked out here and not
    // taken for granted.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(idsOf(fixture.agent->sessionList()), expected);
    EXPECT_EQ(fixture.agent->activeSessionId(), first) << "active.json names it";
    EXPECT_EQ(
        fixture.agent->sessionList().constFirst().toMap().value(QStringLiteral("title")), QStringLiteral("by hand"));

    fixture.agent->newSession();
    // A new session goes to the front of the list whatever its id, unlike those read from the
    // folder.
    EXPECT_EQ(idsOf(fixture.agent->sessionList()).constFirst(), fixture.agent->activeSessionId());
    EXPECT_EQ(fixture.agent->sessionList().size(), 4);
    EXPECT_TRUE(fixture.agent->messageList().isEmpty());

    fixture.agent->switchSession(first);
    // The stored session may still be loading when switchSession returns, so its id is waited for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.agent->activeSessionId() == first; }, 60000));
    // Both requests come back from the file, not just the one that gave the title.
    EXPECT_EQ(fixture.messagesOf(QStringLiteral("user")).size(), 2);
}

TEST(AgentSessions, ForeignFoldersAreNeitherListedNorDeleted)
{
    AgentFixture fixture;
    const QString root = QDir(fixture.host.folder).filePath(QStringLiteral("sessions"));
    const QString mismatch = QStringLiteral("11111111-0000-4000-8000-000000000000");
    // The file names another session than its folder does, so neither id may be listed for it.
    writeSessionFile(root, mismatch, QStringLiteral("22222222-0000-4000-8000-000000000000"), QStringLiteral("x"));
    const QString empty = QStringLiteral("33333333-0000-4000-8000-000000000000");
    // A folder with the right kind of name but no session file in it.
    QDir().mkpath(QDir(root).filePath(empty));
    // A session folder that is a link to a folder elsewhere.
    const QString outside = fixture.dir.filePath(QStringLiteral("elsewhere"));
    const QString linked = QStringLiteral("44444444-0000-4000-8000-000000000000");
    writeSessionFile(outside, linked, linked, QStringLiteral("linked"));
    ASSERT_TRUE(QFile::link(QDir(outside).filePath(linked), QDir(root).filePath(linked)));
    // The linked folder is also named as the active session, so it would be opened here if links
    // were followed.
    writeFile(QDir(root).filePath(QStringLiteral("active.json")), "{\"active\":\"" + linked.toUtf8() + "\"}");

    fixture.agent->projectEntered();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fixture.agent->activeSessionId().isEmpty(); }, 60000));
    // The one entry is the new session the agent made for itself, as none of the three folders
    // counts.
    EXPECT_EQ(fixture.agent->sessionList().size(), 1);
    EXPECT_NE(fixture.agent->activeSessionId(), linked);
    // The last id leads out of the sessions folder. Deleting by such a name would reach other
    // parts of the project, so it has to be refused like the rest.
    for (const QString& id : {mismatch, empty, linked, QStringLiteral("../project")})
        EXPECT_FALSE(fixture.agent->deleteSession(id)) << id.toStdString();
    EXPECT_TRUE(QFileInfo(QDir(root).filePath(mismatch + QStringLiteral("/session.json"))).isFile());
    EXPECT_TRUE(QFileInfo(QDir(root).filePath(empty)).isDir());
    // The file behind the link must still be there: removing the link's target would destroy data
    // outside the project.
    EXPECT_TRUE(QFileInfo(QDir(outside).filePath(linked + QStringLiteral("/session.json"))).isFile());
}

TEST(AgentSessions, DeletingSessions)
{
    AgentFixture fixture;
    const QString root = QDir(fixture.host.folder).filePath(QStringLiteral("sessions"));
    const QString only = fixture.agent->activeSessionId();
    // This session was never used and has no folder, yet deleting it succeeds.
    ASSERT_TRUE(fixture.agent->deleteSession(only));
    EXPECT_FALSE(QFileInfo::exists(QDir(root).filePath(only)));
    ASSERT_EQ(fixture.agent->sessionList().size(), 1) << "a new empty session takes its place";
    EXPECT_NE(fixture.agent->activeSessionId(), only);
    EXPECT_FALSE(QFileInfo::exists(QDir(root).filePath(fixture.agent->activeSessionId()))) << "stored once it is used";

    // The second half keeps two sessions, so that one can be deleted while the other stays active.
    const QString active = fixture.agent->activeSessionId();
    fixture.agent->newSession();
    const QString other = fixture.agent->activeSessionId();
    fixture.agent->switchSession(active);
    fixture.agent->send(QStringLiteral("keep going"));
    ASSERT_TRUE(fixture.waitForStart());
    fixture.agent->cancel();
    // Waits until the program is gone, so that the deletion below is not mixed up with a
    // connection still closing.
    ASSERT_TRUE(fixture.waitForStatus(QStringLiteral("未连接")));
    ASSERT_TRUE(fixture.agent->deleteSession(other));
    EXPECT_EQ(fixture.agent->activeSessionId(), active);
    EXPECT_EQ(fixture.messagesOf(QStringLiteral("user")).size(), 1) << "the active conversation stays";
}

TEST(AgentSessions, RelocationRules)
{
    AgentFixture fixture;
    const QString unused = fixture.dir.filePath(QStringLiteral("unused"));
    QDir().mkpath(unused);
    // There is nothing on disk to move, so just the path changes and no folder is made at the new
    // place.
    ASSERT_TRUE(fixture.agent->relocateSessions(unused)) << "sessions never used move without a folder";
    EXPECT_EQ(fixture.agent->sessionDirectory(), QDir(unused).filePath("sessions/" + fixture.agent->activeSessionId()));
    EXPECT_FALSE(QFileInfo::exists(QDir(unused).filePath(QStringLiteral("sessions"))));
    // Goes back to the project folder, where the request below then stores its session.
    ASSERT_TRUE(fixture.agent->relocateSessions(fixture.host.folder));

    fixture.agent->send(QStringLiteral("used"));
    fixture.agent->cancel();
    const QString id = fixture.agent->activeSessionId();
    const QString occupied = fixture.dir.filePath(QStringLiteral("occupied"));
    // The target already has a sessions folder. The move is refused, since it would otherwise mix
    // or overwrite conversations.
    QDir().mkpath(QDir(occupied).filePath(QStringLiteral("sessions")));
    EXPECT_FALSE(fixture.agent->relocateSessions(occupied));
    EXPECT_TRUE(QFileInfo(QDir(fixture.host.folder).filePath("sessions/" + id)).isDir()) << "the old root stays";

    EXPECT_TRUE(fixture.agent->relocateSessions(fixture.host.folder)) << "the same folder needs no move";

    const QString next = fixture.dir.filePath(QStringLiteral("next"));
    QDir().mkpath(next);
    // This target has no sessions folder yet, so the whole folder moves, and the active session
    // goes on under the new path.
    ASSERT_TRUE(fixture.agent->relocateSessions(next));
    EXPECT_TRUE(QFileInfo(QDir(next).filePath("sessions/" + id + "/session.json")).isFile());
    EXPECT_EQ(fixture.agent->sessionDirectory(), QDir(next).filePath("sessions/" + id));
}

TEST(AgentSettings, SwitchingProviders)
{
    QTemporaryDir dir;
    const QString workbuddy = dir.filePath(QStringLiteral("codebuddy"));
    writeFile(workbuddy, "cli");
    QSettings().setValue(QStringLiteral("agent/workbuddyPath"), workbuddy);
    QSettings().setValue(QStringLiteral("agent/workbuddyModel"), QStringLiteral("wb-model"));
    AgentFixture fixture;
    EditorAgent& agent = *fixture.agent;
    QSignalSpy changed(&agent, &EditorAgent::changed);
    // Names must match exactly here: "codex" in small letters is refused, although the same word
    // in the settings leads to Codex when the agent is built.
    for (const char* refused : {"codex", "Other", "Codex"})
        agent.setProvider(QString::fromLatin1(refused));
    EXPECT_EQ(changed.count(), 0) << "unknown names and the present provider change nothing";

    agent.send(QStringLiteral("go"));
    ASSERT_TRUE(agent.isConnecting());
    // Three changes are tried during the connection, and the two checks below show that neither
    // the provider nor the stored model took them.
    agent.setProvider(QStringLiteral("WorkBuddy"));
    agent.setModel(QStringLiteral("other"));
    agent.setExecutable(QStringLiteral("/elsewhere"));
    EXPECT_EQ(agent.providerName(), QStringLiteral("Codex")) << "not while connecting";
    EXPECT_EQ(QSettings().value(QStringLiteral("agent/codexModel")), QVariant());
    agent.cancel();
    // The settings open up again once the connection has ended, so the switch has to wait for this
    // status.
    ASSERT_TRUE(fixture.waitForStatus(QStringLiteral("未连接")));

    const qsizetype messages = agent.messageList().size();
    // Switching loads the path and the model stored under the other provider's own keys.
    agent.setProvider(QStringLiteral("WorkBuddy"));
    EXPECT_EQ(agent.providerName(), QStringLiteral("WorkBuddy"));
    EXPECT_EQ(agent.executablePath(), workbuddy);
    EXPECT_EQ(agent.modelName(), QStringLiteral("wb-model"));
    EXPECT_EQ(agent.messageList().size(), messages) << "the conversation stays";
    EXPECT_EQ(QSettings().value(QStringLiteral("agent/provider")).toString(), QStringLiteral("WorkBuddy"));

    // Model and path are trimmed before they are stored, and go to the keys of the present
    // provider.
    agent.setModel(QStringLiteral("  big  "));
    EXPECT_EQ(QSettings().value(QStringLiteral("agent/workbuddyModel")).toString(), QStringLiteral("big"));
    agent.setExecutable(QStringLiteral(" /opt/cli "));
    EXPECT_EQ(QSettings().value(QStringLiteral("agent/workbuddyPath")).toString(), QStringLiteral("/opt/cli"));
    EXPECT_EQ(QSettings().value(QStringLiteral("agent/codexPath")).toString(), QStringLiteral(TESK_FAKE_AGENT))
        << "the other provider's key stays";

    // Coming back reads the Codex key again, so the path set for WorkBuddy does not carry over.
    agent.setProvider(QStringLiteral("Codex"));
    EXPECT_EQ(agent.executablePath(), QFileInfo(QStringLiteral(TESK_FAKE_AGENT)).absoluteFilePath());
    EXPECT_TRUE(agent.reasoningEfforts().isEmpty()) << "no model list yet";
    // With no list of models there are no efforts to choose from, so the value is ignored and
    // nothing is stored.
    agent.setReasoningEffort(QStringLiteral("high"));
    EXPECT_FALSE(QSettings().contains(QStringLiteral("agent/codexEfforts")));
}

TEST(AgentSettings, DetectingThePrograms)
{
    QTemporaryDir dir;
    // The search path is one empty folder, so a Codex installed on the machine cannot be found.
    // The next line clears another setting of the machine for the same reason.
    tesk::test::ScopedEnvironment path("PATH", dir.path().toUtf8());
    tesk::test::ScopedEnvironment workbuddy("TESK_WORKBUDDY_CLI", QByteArray());
    AgentFixture fixture;
    EditorAgent& agent = *fixture.agent;
    agent.detectExecutable();
    EXPECT_EQ(agent.status(), QStringLiteral("未找到 Codex，请安装 Codex 桌面版或命令行工具后重试"));
    EXPECT_EQ(fixture.lastMessage().value(QStringLiteral("role")), QStringLiteral("error"));

    const QString codex = dir.filePath(QStringLiteral("codex"));
    writeFile(codex, "#!/bin/sh\n");
    // The file has to be executable to be taken for the program.
    QFile(codex).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    agent.detectExecutable();
    // The program found replaces the path the fixture had set, and is stored for the next start.
    EXPECT_EQ(agent.executablePath(), codex);
    EXPECT_EQ(agent.status(), QStringLiteral("已检测到 ") + codex);
    EXPECT_EQ(QSettings().value(QStringLiteral("agent/codexPath")).toString(), codex);

    agent.setProvider(QStringLiteral("WorkBuddy"));
    agent.detectExecutable();
    // The search path still holds just the Codex file, which must not be taken for the other
    // provider's program.
    EXPECT_EQ(agent.status(), QStringLiteral("未找到 WorkBuddy，请安装 WorkBuddy 桌面版或命令行工具后重试"))
        << "the Codex text, shown with the provider's name";
}

TEST(AgentUsage, UpdatesMergeAndClear)
{
    AgentFixture fixture;
    EditorAgent& agent = *fixture.agent;
    // Counts from here on; the totals below follow from three updates and two resets.
    QSignalSpy usage(&agent, &EditorAgent::usageChanged);
    // The last argument decides how the data is taken: false replaces what was known, true merges
    // into it.
    agent.updateUsage(QJsonDocument::fromJson(R"({"rateLimits":{"primary":{"usedPercent":20,"windowDurationMins":60},
        "secondary":{"usedPercent":50}}})")
                          .object(),
        false);
    ASSERT_EQ(agent.remainingUsageRows().size(), 2);
    // The merge brings a new percentage alone. The window of 60 minutes and the second limit are
    // kept from before, hence the label with 1h and still two rows.
    agent.updateUsage(QJsonDocument::fromJson(R"({"rateLimits":{"primary":{"usedPercent":40}}})").object(), true);
    ASSERT_EQ(agent.remainingUsageRows().size(), 2);
    EXPECT_EQ(agent.remainingUsageRows().at(0).toMap().value("label"), QStringLiteral("codex · 1h"));
    // The row shows what remains: 100 - 40 = 60 percent.
    EXPECT_EQ(agent.remainingUsageRows().at(0).toMap().value("value"), QStringLiteral("60%"));
    agent.updateUsage(QJsonDocument::fromJson(R"({"rateLimits":{"primary":{"usedPercent":40}}})").object(), false);
    EXPECT_EQ(agent.remainingUsageRows().size(), 1) << "a replacement forgets the rest";
    EXPECT_EQ(usage.count(), 3);
    agent.reset();
    agent.reset();
    EXPECT_TRUE(agent.remainingUsageRows().isEmpty());
    // Each reset is announced, the second one too, though the rows were already empty: 3 + 2 = 5.
    EXPECT_EQ(usage.count(), 5) << "clearing an empty document still tells";
}

// A change of language announces the usage rows only when they read differently (a credits row
// whose words change) and the status once for its new wording; the conversation, whose texts
// are the user's and the agent's, is not announced at all.
TEST(AgentUsage, ALanguageChangeRewordsOnlyWhatReadsDifferently)
{
    struct Row {
        const char* name;
        const char* from;
        const char* to;
        const char* usage;
        // Either 0 or 1, used twice: as the number of signals expected and as whether the rows
        // must read differently.
        int usageAnnounced;
    };
    const Row rows[] = {
        {"unlimited credits change their value's words", "en", "fr", R"({"rateLimits":{"credits":{"unlimited":true}}})",
            1},
        {"a balance under a label that both languages write alike", "en", "fr",
            R"({"rateLimits":{"credits":{"hasCredits":true,"balance":"12"}}})", 0},
        {"rates are names and numbers in every language", "zh", "en",
            R"({"rateLimits":{"primary":{"usedPercent":20,"windowDurationMins":60}}})", 0},
        {"the credits label changes its script", "zh", "zh-TW", R"({"rateLimits":{"credits":{"unlimited":true}}})", 1},
        {"no usage at all", "zh", "ja", "{}", 0},
    };
    UiLanguage* language = UiLanguage::instance();
    ASSERT_NE(language, nullptr);
    for (const Row& row : rows) {
        // The starting language is set before the agent exists, so the switch further down is the
        // one change the spies see.
        language->setLanguage(QString::fromLatin1(row.from));
        AgentFixture fixture;
        EditorAgent& agent = *fixture.agent;
        agent.updateUsage(QJsonDocument::fromJson(row.usage).object(), false);
        const QVariantList before = agent.remainingUsageRows();
        const QString status = agent.status();
        // The spies are made after the usage was set, or the signal of that update would be
        // counted as well.
        QSignalSpy usage(&agent, &EditorAgent::usageChanged);
        QSignalSpy changed(&agent, &EditorAgent::changed);
        QSignalSpy messages(&agent, &EditorAgent::messagesChanged);
        language->setLanguage(QString::fromLatin1(row.to));
        EXPECT_EQ(usage.count(), row.usageAnnounced) << row.name;
        // Ties the signal to the content: the rows differ exactly when an announcement was
        // expected.
        EXPECT_EQ(agent.remainingUsageRows() != before, row.usageAnnounced == 1) << row.name;
        EXPECT_EQ(changed.count(), 1) << row.name;
        EXPECT_NE(agent.status(), status) << row.name;
        // The status is looked up by its Chinese source text, which gives the wording in the
        // language now set.
        EXPECT_EQ(agent.status(), language->text(QStringLiteral("未连接"))) << row.name;
        EXPECT_EQ(messages.count(), 0) << row.name;
    }
    // The language outlives this test, and others compare the status with the Chinese texts.
    language->setLanguage(QStringLiteral("zh"));
}

namespace {

// A failure the agent adds to the conversation is kept in source form: a change of language
// announces the conversation again from that line and shows it in the new language, while the
// user's words before it stay as written.
TEST(AgentNotices, ALanguageChangeRewordsTheAgentsOwnFailure)
{
    UiLanguage* language = UiLanguage::instance();
    ASSERT_NE(language, nullptr);
    language->setLanguage(QStringLiteral("zh"));
    // Nothing answers within 300 ms, so the agent adds its own failure line after the user's
    // request.
    AgentFixture fixture("", AgentTimings{300, 10000, 32});
    EditorAgent& agent = *fixture.agent;
    agent.send(QStringLiteral("go"));
    ASSERT_TRUE(fixture.waitForStatus(QStringLiteral("Codex 连接超时，请检查登录状态和程序版本")));
    const QVariantList before = agent.messageList();
    // Stays -1 if no error line is found, so the check for a value above 0 also catches a missing
    // failure.
    qsizetype failure = -1;
    for (qsizetype i = 0; i < before.size(); ++i) {
        if (before.at(i).toMap().value(QStringLiteral("role")) == QStringLiteral("error"))
            failure = i;
    }
    ASSERT_GT(failure, 0) << "the user's line comes first";

    QSignalSpy messages(&agent, &EditorAgent::messagesChanged);
    language->setLanguage(QStringLiteral("en"));
    EXPECT_EQ(messages.count(), 1);
    // The announcement starts at the failure, so a view need not renew the lines before it.
    EXPECT_EQ(agent.messagesChangedFrom(), failure);
    const QVariantList english = agent.messagesFrom(int(failure));
    ASSERT_FALSE(english.isEmpty());
    EXPECT_EQ(english.first().toMap().value(QStringLiteral("text")).toString(),
        QStringLiteral("The Codex connection timed out; check the sign-in status and the program version"));
    EXPECT_EQ(agent.messageList().first().toMap().value(QStringLiteral("text")).toString(), QStringLiteral("go"));

    language->setLanguage(QStringLiteral("ja"));
    // The second change goes from English to Japanese. It works because the text is made from the
    // source form again, not from the English wording.
    EXPECT_EQ(messages.count(), 2);
    EXPECT_EQ(agent.messageList().at(failure).toMap().value(QStringLiteral("text")).toString(),
        QStringLiteral(
            "Codex への接続がタイムアウトしました。サインイン状態とプログラムのバージョンを確認してください"));
    language->setLanguage(QStringLiteral("zh"));
    // The whole list is compared, so roles, finish times and the user's words must also have come
    // through three changes of language.
    EXPECT_EQ(agent.messageList(), before) << "back in the source language, every line reads as it was made";
}

} // namespace
