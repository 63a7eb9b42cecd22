/*
 * Drives the editor through the commands an agent may use and checks both the reply and what
 * really happened to the project, the files and the account server. Most tests call the command
 * interface directly through a fixture that joins a real editor with a fake account service. The
 * last one runs a whole turn, in which a scripted fake agent process reads the project and edits
 * it by tool calls. Tests that need a session folder must open a project first, and those that
 * export must also sign in. Refused commands are followed by a look at the state, since an error
 * code alone does not prove that nothing was done.
 */
#include "../agent/CliScripts.h"
#include "../media/MediaFixtures.h"
#include "../services/AccountTestSupport.h"
#include "CommandTestSupport.h"
#include "EditorTestSupport.h"
#include "TestFiles.h"

#include "agent/EditorAgent.h"
#include "editor/Agent/CommandRunner.h"
#include "model/ProjectFile.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace tesk {
namespace {

using test::waitUntil;
using testing::MediaFixtures;

// These names are the targets a command can address. The catalogue test expects one state entry
// for each, so a new target has to be added here too.
const QStringList targetNames
    = {"editor", "export", "language", "preferences", "resources", "account", "codeAnimation"};

// The agent's commands on the real editor, its objects and the shared account, against a fake
// account service.
class AgentCommands : public test::AccountTest {
protected:
    // The account is a process-wide object, so one left from earlier is deleted before the editor
    // is made. The base set-up runs first, so that whatever the new editor asks of the account
    // finds the test's surroundings in place.
    void SetUp() override
    {
        AccountTest::SetUp();
        delete Account::instance();
        editor = std::make_unique<EditorController>(nullptr, home.path());
    }

    void TearDown() override
    {
        // Tears down in the reverse order: the editor goes while the account still exists, and the
        // base fixture goes last.
        editor.reset();
        delete Account::instance();
        AccountTest::TearDown();
    }

    // A saved project with one cue, so that the agent has a session folder and a subtitle
    // export has something to write.
    void openProject()
    {
        // The editor creates the project file, leaves it, and only then is the file changed on
        // disk and opened again. Writing it while it is open would leave the editor with its older
        // copy in memory.
        editor->newProject();
        const QString path = editor->openProjectPath();
        ASSERT_TRUE(editor->returnToProjects());
        Project project;
        ASSERT_TRUE(loadProject(path, project));
        TextClip cue;
        cue.id = QStringLiteral("t1");
        cue.text = QStringLiteral("你好");
        cue.durationMs = 800;
        cue.enabled = true;
        cue.fontSize = 48;
        project.texts = {cue};
        project.textTracks = {TrackState{}};
        QString error;
        ASSERT_TRUE(saveProject(path, project, &error)) << error.toStdString();
        editor->openProject(QUrl::fromLocalFile(path));
        // Opening goes on in the background, so the test runs the event loop until the editor is
        // idle before it relies on the project.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !editor->isBusy(); }, 60000));
        ASSERT_TRUE(editor->isEditing());
        ASSERT_FALSE(agent().sessionDirectory().isEmpty());
    }

    // Signs in first and only then sets the reply for the session check, so delayMs decides how
    // long a later verification stays pending. The request log is cleared so that it holds only
    // what comes after the sign-in.
    void signInAndConfirm(int delayMs)
    {
        signIn(*Account::instance());
        ASSERT_TRUE(Account::instance()->loggedIn());
        test::FakeHttpServer::Reply confirmed = test::FakeHttpServer::Reply::json(R"({"user":{"id":"u-1"}})");
        confirmed.delayMs = delayMs;
        server.on("GET", "/auth/me", confirmed);
        server.clearRequests();
    }

    // The cast result is dereferenced unchecked, so this needs a living editor; the reference ends
    // with it.
    EditorAgent& agent() const { return *qobject_cast<EditorAgent*>(editor->agentObject()); }
    // The method is given as its full signature, such as "login(QString,QString)", because
    // overloads share a name.
    QJsonObject command(const QString& target, const char* method, const QJsonArray& args)
    {
        return editor->automationCommand({{"target", target}, {"method", QLatin1String(method)}, {"args", args}});
    }

    QTemporaryDir home;
    std::unique_ptr<EditorController> editor;
};

} // namespace

TEST_F(AgentCommands, EveryAllowedNameIsAMethodOfItsTarget)
{
    const QJsonObject catalog = editor->automationCommands();
    for (const QString& target : targetNames) {
        SCOPED_TRACE(target.toStdString());
        const QStringList listed = test::listedMethods(catalog, target);
        // The bracket is part of the prefix, so a name matches only a method called exactly that:
        // "undo(" would not accept "undoAll(". This catches an allowed name whose method was
        // renamed or removed.
        for (const QByteArray& name : automation::allowedNames(target)) {
            const bool found = std::any_of(listed.cbegin(), listed.cend(),
                [&](const QString& method) { return method.startsWith(QString::fromLatin1(name + '(')); });
            EXPECT_TRUE(found) << name.toStdString() << " is allowed but no callable method of its target";
        }
    }
}

TEST_F(AgentCommands, TheCatalogueIsCompleteWithoutAProject)
{
    // Listing commands must work before a project is open; only carrying one out needs a project,
    // as the last check of this test shows.
    ASSERT_FALSE(editor->isEditing());
    const QJsonObject catalog = editor->automationCommands();
    EXPECT_EQ(catalog.value("state").toObject().keys().size(), targetNames.size());
    const QStringList account = test::listedMethods(catalog, "account");
    EXPECT_EQ(account, QStringList{"refresh()"});
    const QStringList resources = test::listedMethods(catalog, "resources");
    // This counts signatures and not names, so each form of entries has to be listed by itself for
    // a caller to choose one.
    EXPECT_EQ(std::count_if(resources.cbegin(), resources.cend(),
                  [](const QString& method) { return method.startsWith("entries("); }),
        5);
    const QStringList preferences = test::listedMethods(catalog, "preferences");
    EXPECT_FALSE(std::any_of(preferences.cbegin(), preferences.cend(),
        [](const QString& method) { return method.startsWith("popupContainsPointer"); }));
    // Methods that are not allowed must be missing from the list as well, and not merely refused
    // when they are called.
    EXPECT_FALSE(preferences.contains("setCacheDirectory(QString)"));
    EXPECT_FALSE(test::listedMethods(catalog, "editor").contains("deleteProject(QString)"));
    for (const QJsonValue& entry : catalog.value("commands").toArray())
        EXPECT_NE(entry.toObject().value("method").toString(), QStringLiteral("completed()"));

    const QJsonObject state = catalog.value("state").toObject().value("editor").toObject();
    EXPECT_TRUE(state.contains("editing"));
    EXPECT_TRUE(state.contains("exportVerifying"));
    EXPECT_FALSE(state.contains("agent"));
    EXPECT_FALSE(state.contains("exportJob"));

    EXPECT_EQ(
        test::errorOf(editor->automationCommand({{"target", "language"}, {"property", "language"}, {"value", "en"}})),
        "no_open_project");
}

// Tells three kinds of refusal apart. Sign-in steps ask for the user, existing methods that are
// not allowed are unsupported, and deleteLater, which every QObject has, is treated as unknown and
// points to the catalogue.
TEST_F(AgentCommands, SignInProjectAndAccountChangesAreRefusedWithNothingDone)
{
    openProject();
    const QString projectFile = editor->openProjectPath();
    EXPECT_EQ(test::errorOf(command("account", "login(QString,QString)", {"a@example.com", "123456"})),
        "user_authentication_required");
    EXPECT_EQ(
        test::errorOf(command("account", "requestCode(QString)", {"a@example.com"})), "user_authentication_required");
    EXPECT_EQ(test::errorOf(command("editor", "deleteProject(QString)", {projectFile})), "unsupported_command");
    EXPECT_EQ(test::errorOf(command("editor", "returnToProjects()", {})), "unsupported_command");
    EXPECT_EQ(test::errorOf(command("account", "sendFeedback(QString)", {"hello"})), "unsupported_command");
    EXPECT_EQ(test::errorOf(command("preferences", "clearCache()", {})), "unsupported_command");
    EXPECT_EQ(test::errorOf(command("editor", "deleteLater()", {})), "unknown_command_use_catalog");
    // A wrongly accepted command could act only after its reply, so the event loop runs for a
    // while before the checks that nothing was deleted, closed or sent.
    QTest::qWait(200);
    EXPECT_TRUE(QFileInfo::exists(projectFile));
    EXPECT_TRUE(editor->isEditing());
    EXPECT_TRUE(server.requestsTo(QStringLiteral("/auth/feedback")).isEmpty());
}

TEST_F(AgentCommands, AnExportIsAcceptedOnceWhileSignedIn)
{
    openProject();
    // The target folder is the agent's session folder, so a refusal of this request cannot be due
    // to the path.
    const QJsonArray args{
        agent().sessionDirectory(), "out", QJsonObject{{"subtitle", true}, {"subtitleFormat", "srt"}}};
    EXPECT_EQ(test::errorOf(command("editor", "exportTimeline(QUrl,QString,QVariantMap)", args)),
        "user_authentication_required");

    // The 400 ms delay keeps the online check open while the next commands arrive. The first
    // export is accepted and waits for it, which is why the identical second one is turned down.
    signInAndConfirm(400);
    const QJsonObject accepted = command("editor", "exportTimeline(QUrl,QString,QVariantMap)", args);
    EXPECT_EQ(test::errorOf(accepted), "ok");
    EXPECT_EQ(accepted.value("result"), true);
    EXPECT_TRUE(accepted.value("note").toString().startsWith("Awaiting online session verification."));
    EXPECT_EQ(test::errorOf(command("editor", "exportTimeline(QUrl,QString,QVariantMap)", args)),
        "export_request_not_accepted");
    // A folder outside the session is no place for it.
    EXPECT_EQ(test::errorOf(command("editor", "exportTimeline(QUrl,QString,QVariantMap)",
                  {home.path(), "out", QJsonObject{{"subtitle", true}}})),
        "path_must_be_inside_session");
    // Ends the pending check so that no export starts while the test is being torn down.
    editor->cancelExportVerification();
}

TEST_F(AgentCommands, OnlyAttachedFilesAreImported)
{
    openProject();
    const QString attached = home.filePath("attached.mp4");
    const QString stranger = home.filePath("stranger.mp4");
    // Both files are copies of the same video in the same folder, so the only difference between
    // them is that one was attached to the agent.
    ASSERT_TRUE(QFile::copy(MediaFixtures::videoWithSound(), attached));
    ASSERT_TRUE(QFile::copy(MediaFixtures::videoWithSound(), stranger));
    ASSERT_TRUE(agent().addReference(QUrl::fromLocalFile(attached)));

    // The inner list is wrapped in a QJsonValue on purpose. Without it, brace initialisation may
    // copy the inner array instead of nesting it, and the method would get a path where it expects
    // a list of paths.
    EXPECT_EQ(
        test::errorOf(command("editor", "importVideos(QList<QUrl>)", QJsonArray{QJsonValue(QJsonArray{stranger})})),
        "path_must_be_inside_session");
    // Imports run in the background, so the asset list is only checked after a wait; right after
    // the call it would be empty in either case.
    QTest::qWait(300);
    EXPECT_TRUE(editor->assets().isEmpty());
    EXPECT_EQ(
        test::errorOf(command("editor", "importVideos(QList<QUrl>)", QJsonArray{QJsonValue(QJsonArray{attached})})),
        "ok");
    ASSERT_TRUE(waitUntil([&] { return editor->assets().size() == 1; }));
    EXPECT_TRUE(QTest::qWaitFor([this] { return !editor->isBusy(); }, 60000));
}

} // namespace tesk

namespace tesk {
namespace {

// The text of the cue with this id as the agent reads the project.
QString cueText(const QJsonValue& value, const QString& id)
{
    // Searches depth first through arrays and objects and returns the first match, so it does not
    // depend on where the snapshot keeps its cues. A null string means not found and lets the
    // search go on to the next element.
    if (value.isArray()) {
        for (const QJsonValue& element : value.toArray())
            if (const QString found = cueText(element, id); !found.isNull())
                return found;
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        // An object with the right id but no text string is not taken as the cue; its members are
        // searched like those of any other object.
        if (object.value(QStringLiteral("id")).toString() == id && object.value(QStringLiteral("text")).isString())
            return object.value(QStringLiteral("text")).toString();
        for (const QJsonValue& member : object)
            if (const QString found = cueText(member, id); !found.isNull())
                return found;
    }
    return {};
}

} // namespace

// Follows one edit through all its stages: the cue reads 你好, the agent's turn makes it 再见,
// withdrawing the request restores 你好, and undo returns to 再见.
TEST_F(AgentCommands, ATurnReadsAndEditsTheProjectAndCanBeTakenBack)
{
    openProject();
    const QJsonObject snapshot = editor->automationSnapshot();
    ASSERT_EQ(cueText(snapshot, QStringLiteral("t1")), QStringLiteral("你好"));
    // The edit names the timeline and revision of the snapshot just read, so nothing may change
    // the project between here and the turn, or the edit would refer to an older state.
    const QJsonObject edit{{"requestId", "r1"}, {"timelineId", snapshot.value("timelineId")},
        {"revision", snapshot.value("revision")},
        {"operations", QJsonArray{QJsonObject{{"op", "text"}, {"id", "t1"}, {"value", "再见"}}}}};
    // The edit is spliced in as the arguments value, and the two closing braces end params and the
    // message. Compact output matters because each message has to stay on one line.
    const QByteArray call
        = R"({"id":"c2","method":"item/tool/call","params":{"threadId":"th-1","tool":"tesk_apply_edits","arguments":)"
        + QJsonDocument(edit).toJson(QJsonDocument::Compact) + "}}\n";
    QTemporaryDir dir;
    // The script plays in order: connection, start of the turn, the project read, the edit and the
    // end of the turn.
    test::writeFile(dir.filePath("script.txt"),
        test::connectionScript()
            + test::turnScript("turn-1",
                R"({"id":"c1","method":"item/tool/call","params":{"threadId":"th-1","tool":"tesk_get_project","arguments":{}}})"
                "\n" + call
                    + test::turnCompleted("turn-1")));
    // The child process inherits its environment when it starts, so both variables must be set
    // before the request is sent.
    qputenv("FAKE_AGENT_SCRIPT", dir.filePath("script.txt").toUtf8());
    qputenv("FAKE_AGENT_LOG", dir.filePath("agent.log").toUtf8());
    // The guard also runs when an assertion leaves the test early, so later tests do not inherit
    // the script.
    const auto unset = qScopeGuard([] {
        qunsetenv("FAKE_AGENT_SCRIPT");
        qunsetenv("FAKE_AGENT_LOG");
    });
    agent().setExecutable(QStringLiteral(TESK_FAKE_AGENT));
    // The spy is connected before sending, so the completion cannot slip by unseen.
    QSignalSpy completed(&agent(), &EditorAgent::requestCompleted);
    agent().send(QStringLiteral("字幕改成再见"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return completed.count() == 1; }, 60000)) << agent().status().toStdString();
    EXPECT_EQ(cueText(editor->automationSnapshot(), QStringLiteral("t1")), QStringLiteral("再见"));
    QStringList tools;
    for (const QVariant& message : agent().messageList())
        if (message.toMap().value("role") == QStringLiteral("tool"))
            tools.append(message.toMap().value("text").toString());
    // Exactly one message per tool call, in the order of the calls, also shows that neither call
    // failed or was repeated.
    EXPECT_EQ(tools, QStringList({"tesk_get_project: 指令已执行", "tesk_apply_edits: 指令已执行"}));

    // Taken back, the edit goes; the editor's undo brings it back.
    ASSERT_TRUE(agent().withdrawLastRequest());
    EXPECT_EQ(cueText(editor->automationSnapshot(), QStringLiteral("t1")), QStringLiteral("你好"));
    EXPECT_TRUE(agent().messageList().isEmpty());
    ASSERT_TRUE(editor->canUndo());
    // Withdrawing is itself a step in the undo history, so undoing it restores the agent's edit
    // and not an earlier state.
    editor->undo();
    EXPECT_EQ(cueText(editor->automationSnapshot(), QStringLiteral("t1")), QStringLiteral("再见"));
}

} // namespace tesk
