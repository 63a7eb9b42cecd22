/*
 * Sends JSON requests through runCommand to a probe object and checks which calls are refused,
 * with which code, and what the accepted ones return. RunnerFixture holds two probes of one class
 * under the target names editor and account, plus the context handed to runCommand with each
 * request. The probes record what reaches them, so a test can tell a refusal from a call that ran.
 * The same targets go to commandCatalog, and agentUrl is tested by itself on plain strings.
 */
#include "editor/Agent/CommandRunner.h"

#include "CommandTestSupport.h"
#include "TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tesk {
namespace {

// Holds an invokable that the allowlist names but the derived class does not declare. Its absence
// from the catalogue and its unknown_command_use_catalog answer show that a base class's method
// does not count, listed or not.
class ProbeBase : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE void inherited() { }
};

// A target with one method of every shape the catalogue and the runner tell apart.
class Probe : public ProbeBase {
    Q_OBJECT
    Q_PROPERTY(int level MEMBER level)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QObject* child READ child CONSTANT)

public:
    QString name() const { return QStringLiteral("probe"); }
    QObject* child() const { return nullptr; }

    // The default argument makes Qt's meta-object hold two methods, add(int,int) and add(int); the
    // second fills in b, so 2 gives 3.
    Q_INVOKABLE int add(int a, int b = 1) { return a + b; }
    Q_INVOKABLE void touch() { ++touched; }
    Q_INVOKABLE QVariantMap describe(const QVariant& value) { return {{QStringLiteral("seen"), value}}; }
    Q_INVOKABLE bool refuse() { return false; }
    Q_INVOKABLE void open(const QUrl& url) { urls = {url}; }
    Q_INVOKABLE void openMany(const QList<QUrl>& many) { urls = many; }
    // Both parameters are texts and differ by name. The tests expect an outside path to be refused
    // as filePath while "/any/id" passes as sourceId, so keep the names when editing.
    Q_INVOKABLE void load(const QString& filePath, const QString& sourceId)
    {
        loaded = filePath;
        Q_UNUSED(sourceId);
    }
    Q_INVOKABLE void adopt(QObject* object) { Q_UNUSED(object); }
    // Takes one parameter more than ten(), the largest count the tests see accepted; the two mark
    // both sides of the limit.
    Q_INVOKABLE void many(int, int, int, int, int, int, int, int, int, int, int) { }
    Q_INVOKABLE void ten(int, int, int, int, int, int, int, int, int, int) { ++touched; }
    Q_INVOKABLE void hidden() { ++touched; }
    // Sign-in names are refused on the account whatever the list says.
    Q_INVOKABLE void login(const QString&, const QString&) { ++touched; }

    int level = 0;
    int touched = 0;
    QList<QUrl> urls;
    QString loaded;

signals:
    void poked();
};

// Every method but `hidden` is allowed; the sign-in name too, to show that it is refused anyway.
const QSet<QByteArray> probeAllowed = {"inherited", "add", "touch", "describe", "refuse", "open", "openMany", "load",
    "adopt", "many", "ten", "poked", "login"};

// Keeps the probes, the targets that point to them and the context together for one test. The
// targets hold addresses of members, so the fixture has to stay where it was built.
struct RunnerFixture {
    QTemporaryDir dir;
    Probe probe;
    Probe account;
    // Both entries use one class and one allowlist, so a difference in the answers can come only
    // from the target, as with login.
    automation::CommandTargets targets{
        {QStringLiteral("editor"), &probe, probeAllowed}, {QStringLiteral("account"), &account, probeAllowed}};
    automation::CommandContext context;

    RunnerFixture()
    {
        context.editing = true;
        context.sessionFolder = dir.filePath(QStringLiteral("session"));
        QDir().mkpath(context.sessionFolder);
    }

    // A request without a target goes to the editor probe. The method is const, yet a call can
    // change the probes, which are reached through pointers.
    QJsonObject run(const QJsonObject& request) const { return automation::runCommand(targets, request, context); }
    QJsonObject call(const char* method, const QJsonArray& args = {}) const
    {
        return run({{"method", QLatin1String(method)}, {"args", args}});
    }
};

} // namespace

TEST(CommandCatalog, ListsOwnAllowedCallableFormsAndPlainProperties)
{
    RunnerFixture f;
    const QJsonObject catalog = automation::commandCatalog(f.targets);
    EXPECT_TRUE(catalog.value("ok").toBool());
    EXPECT_TRUE(catalog.value("note").toString().startsWith("Methods use their exact signatures"));
    // Signals, pointer parameters, eleven parameters, inherited and unlisted methods never appear;
    // a default argument gives a second form.
    EXPECT_EQ(test::listedMethods(catalog, "editor"),
        (QStringList{"add(int,int)", "add(int)", "touch()", "describe(QVariant)", "refuse()", "open(QUrl)",
            "openMany(QList<QUrl>)", "load(QString,QString)", "ten(int,int,int,int,int,int,int,int,int,int)",
            "login(QString,QString)"}));
    EXPECT_FALSE(test::listedMethods(catalog, "account").contains("login(QString,QString)"));

    const QJsonObject first = catalog.value("commands").toArray().at(0).toObject();
    EXPECT_EQ(first.value("returns").toString(), QStringLiteral("int"));
    EXPECT_EQ(first.value("parameters").toArray(),
        (QJsonArray{QJsonObject{{"name", "a"}, {"type", "int"}}, QJsonObject{{"name", "b"}, {"type", "int"}}}));

    // Changed after the first catalogue was built; the second reports 7, so the state is read when
    // a catalogue is made. The pointer property child is left out, and touched is no property.
    f.probe.level = 7;
    const QJsonObject state = catalog.value("state").toObject();
    EXPECT_EQ(automation::commandCatalog(f.targets).value("state").toObject().value("editor").toObject(),
        (QJsonObject{{"level", 7}, {"name", "probe"}}));
    // QJsonObject keeps its keys sorted, so account precedes editor whatever the order of the
    // targets.
    EXPECT_EQ(state.keys(), (QStringList{"account", "editor"}));
}

TEST(CommandRunner, ChecksComeInOrderWithTheirCodes)
{
    RunnerFixture f;
    struct Case {
        const char* name;
        QJsonObject request;
        const char* expected;
    };
    // Some rows break more than one rule and so fix the order of the checks. deleteLater() is
    // neither declared by Probe nor allowlisted and fails as unknown, so the lookup comes before
    // the allowlist. login on the account and many() are sent without arguments, yet the answers
    // are user_authentication_required and unsupported_command, not argument_count.
    const Case cases[] = {
        {"an unknown target", {{"target", "nobody"}, {"method", "touch()"}}, "unknown_target"},
        {"a target name in other letters", {{"target", "Editor"}, {"method", "touch()"}}, "unknown_target"},
        {"an unknown property", {{"property", "missing"}, {"value", 1}}, "unknown_property"},
        {"a read-only property", {{"property", "name"}, {"value", "x"}}, "property_not_writable_or_invalid"},
        {"a missing value", {{"property", "level"}}, "property_not_writable_or_invalid"},
        {"a value of another type", {{"property", "level"}, {"value", QJsonArray{1}}},
            "property_not_writable_or_invalid"},
        {"a bare name", {{"method", "touch"}}, "unknown_command_use_catalog"},
        {"blanks in the signature", {{"method", "add(int, int)"}, {"args", QJsonArray{1, 2}}},
            "unknown_command_use_catalog"},
        {"an inherited method", {{"method", "inherited()"}}, "unknown_command_use_catalog"},
        {"a generic object method", {{"method", "deleteLater()"}}, "unknown_command_use_catalog"},
        {"a sign-in method of the account", {{"target", "account"}, {"method", "login(QString,QString)"}},
            "user_authentication_required"},
        {"a method off the allowlist", {{"method", "hidden()"}}, "unsupported_command"},
        {"a pointer parameter", {{"method", "adopt(QObject*)"}, {"args", QJsonArray{QJsonValue()}}},
            "unsupported_command"},
        {"eleven parameters", {{"method", "many(int,int,int,int,int,int,int,int,int,int,int)"}}, "unsupported_command"},
        {"a signal", {{"method", "poked()"}}, "unsupported_command"},
        {"too few arguments", {{"method", "add(int,int)"}, {"args", QJsonArray{1}}}, "argument_count"},
        {"an argument that is no number", {{"method", "add(int,int)"}, {"args", QJsonArray{1, QJsonArray{}}}},
            "argument_type"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const QJsonObject result = f.run(row.request);
        EXPECT_EQ(test::errorOf(result), row.expected);
    }
    // The index counts from 0: the 1 converts, the empty array after it does not.
    EXPECT_EQ(f.run({{"method", "add(int,int)"}, {"args", QJsonArray{1, QJsonArray{}}}}).value("index").toInt(-1), 1);
    // hidden, ten and login would each raise the count, so zero shows that none of the refused
    // calls ran.
    EXPECT_EQ(f.probe.touched, 0);
    EXPECT_EQ(f.account.touched, 0);

    // Without a project even a property write is refused first.
    f.context.editing = false;
    EXPECT_EQ(test::errorOf(f.run({{"property", "level"}, {"value", 3}})), "no_open_project");
    EXPECT_EQ(test::errorOf(f.run({{"target", "nobody"}})), "no_open_project");
    EXPECT_EQ(f.probe.level, 0);
}

TEST(CommandRunner, PropertiesAndMethodsRunWithTheirResults)
{
    RunnerFixture f;
    // A property member wins over a method member.
    EXPECT_EQ(f.run({{"property", "level"}, {"value", 4}, {"method", "touch()"}}), (QJsonObject{{"ok", true}}));
    EXPECT_EQ(f.probe.level, 4);
    EXPECT_EQ(f.probe.touched, 0);

    const QJsonObject sum = f.call("add(int,int)", {2, 3});
    EXPECT_EQ(sum, (QJsonObject{{"ok", true}, {"result", 5}, {"note", ""}}));
    EXPECT_EQ(f.call("add(int)", {2}).value("result").toInt(), 3);
    // A void method has no result to judge, so the reply carries null and a note; ok says only
    // that the call was made.
    EXPECT_EQ(f.call("touch()"),
        (QJsonObject{{"ok", true}, {"result", QJsonValue()},
            {"note", "Command dispatched. Inspect state/job progress to verify completion."}}));
    EXPECT_EQ(f.probe.touched, 1);
    EXPECT_EQ(f.call("refuse()"), (QJsonObject{{"ok", false}, {"result", false}, {"note", ""}}));
    EXPECT_EQ(f.call("describe(QVariant)", {QJsonObject{{"x", 1}}}).value("result").toObject(),
        (QJsonObject{{"seen", QJsonObject{{"x", 1}}}}));
    EXPECT_EQ(
        f.call("ten(int,int,int,int,int,int,int,int,int,int)", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}).value("ok"), true);
}

TEST(CommandRunner, TheUrlRuleTakesRelativePathsFromTheSession)
{
    const QString session = QStringLiteral("/work/session");
    // A drive letter reads like a URL scheme, "c:", so it has to be recognised as the start of a
    // local path.
    EXPECT_EQ(automation::agentUrl("C:/media/a.mp4", session), QUrl::fromLocalFile("C:/media/a.mp4"));
    EXPECT_EQ(automation::agentUrl("clips/a.mp4", session), QUrl::fromLocalFile("/work/session/clips/a.mp4"));
    // No value means that the text could not be resolved. The empty URL in the next check is an
    // answer of its own, for an empty text.
    EXPECT_EQ(automation::agentUrl("clips/a.mp4", QString()), std::nullopt);
    EXPECT_EQ(automation::agentUrl(QString(), session), QUrl());
    EXPECT_EQ(automation::agentUrl("file:///C:/media/a.mp4", session), QUrl("file:///C:/media/a.mp4"));
    EXPECT_EQ(automation::agentUrl("https://example.com/a.mp4", session), QUrl("https://example.com/a.mp4"));
    EXPECT_EQ(automation::agentUrl("/abs/a.mp4", session), QUrl::fromLocalFile("/abs/a.mp4"));
}

TEST(CommandRunner, FileArgumentsStayInTheSessionOrOnAttachedFiles)
{
    RunnerFixture f;
    const QString inside = QDir(f.context.sessionFolder).filePath("take.mp4");
    const QString attached = f.dir.filePath("attached.mp4");
    const QString stranger = f.dir.filePath("stranger.mp4");
    for (const QString& path : {inside, attached, stranger})
        test::writeFile(path, "x");
    f.context.attachedFiles = {attached};

    struct Case {
        const char* name;
        const char* method;
        QJsonArray args;
        const char* expected;
    };
    // "out/../final.mp4" reduces to final.mp4 in the session; the test creates neither out nor
    // that file, and the call still passes. In the list row, QJsonValue around the inner array
    // makes it one argument instead of the argument array itself. The relative text "take.mp4"
    // passes as a QUrl but is refused as filePath.
    const Case cases[] = {
        {"a relative path in the session", "open(QUrl)", {"take.mp4"}, "ok"},
        {"a new file in the session", "open(QUrl)", {"out/../final.mp4"}, "ok"},
        {"an attached file", "open(QUrl)", {attached}, "ok"},
        {"no file at all", "open(QUrl)", {""}, "ok"},
        {"another file", "open(QUrl)", {stranger}, "path_must_be_inside_session"},
        {"a climb out", "open(QUrl)", {"../../stranger.mp4"}, "path_must_be_inside_session"},
        {"a web URL", "open(QUrl)", {"https://example.com/a.mp4"}, "path_must_be_inside_session"},
        {"one bad member of a list", "openMany(QList<QUrl>)", QJsonArray{QJsonValue(QJsonArray{"take.mp4", stranger})},
            "path_must_be_inside_session"},
        {"a text where a list goes", "openMany(QList<QUrl>)", {"take.mp4"}, "ok"},
        {"a text named as a file", "load(QString,QString)", {stranger, "clip-1"}, "path_must_be_inside_session"},
        {"a relative text named as a file", "load(QString,QString)", {"take.mp4", "clip-1"},
            "path_must_be_inside_session"},
        {"an attached text named as a file", "load(QString,QString)", {attached, "/any/id"}, "ok"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Set anew for each row, because an accepted row overwrites it. No row sends this URL, so
        // finding it afterwards shows that the method was not called.
        f.probe.urls = {QUrl(QStringLiteral("untouched:"))};
        EXPECT_EQ(test::errorOf(f.call(row.method, row.args)), row.expected);
        if (QByteArray(row.expected) != "ok" && QByteArray(row.method) != "load(QString,QString)") {
            EXPECT_EQ(f.probe.urls, (QList<QUrl>{QUrl(QStringLiteral("untouched:"))})) << "nothing ran";
        }
    }
    // The reply is ok although nothing is opened: the text is not wrapped into a list of one, and
    // an empty list has no path to refuse.
    f.call("openMany(QList<QUrl>)", {"take.mp4"});
    EXPECT_TRUE(f.probe.urls.isEmpty()) << "a text where a list goes gives an empty list";
    f.call("open(QUrl)", {"take.mp4"});
    EXPECT_EQ(f.probe.urls, QList<QUrl>{QUrl::fromLocalFile(inside)});

    // With no session folder a relative path has nothing to start from; the reply uses the same
    // code as for a path outside the session.
    f.context.sessionFolder.clear();
    EXPECT_EQ(test::errorOf(f.call("open(QUrl)", {"take.mp4"})), "path_must_be_inside_session");
}

} // namespace tesk

#include "CommandRunnerTest.moc"
