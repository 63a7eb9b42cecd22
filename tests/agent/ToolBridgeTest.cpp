#include "agent/ToolBridge.h"

#include "StandInHost.h"

#include <QJsonArray>
#include <QUrl>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace tesk;

namespace {

// The session side of the tools, recording the file calls it gets.
struct StandInSession : ToolSession {
    QString provider = QStringLiteral("WorkBuddy");
    bool usage = true;
    QString folder = QStringLiteral("/projects/a/sessions/s1");
    // Arguments and write flag of the file calls, in the order they came, so that a test can check
    // both by index.
    QList<std::pair<QJsonObject, bool>> fileCalls;

    QString providerName() const override { return provider; }
    bool usageAvailable() const override { return usage; }
    QString sessionDirectory() const override { return folder; }
    QJsonObject sessionFile(const QJsonObject& arguments, bool write) override
    {
        // The write flag is recorded and also echoed as "written", so the result alone tells
        // whether a tool asked for a read or a write.
        fileCalls.append({arguments, write});
        return {{"ok", true}, {"written", write}};
    }
};

// Gives an empty string when the result has no error code, where the helper of the same name in
// tesk::test gives "ok". Only namespace tesk is opened here, so the two do not clash.
QString errorOf(const QJsonObject& result)
{
    return result.value("error").toString();
}

struct Bridge {
    test::StandInHost host;
    UiRegistry ui;
    StandInSession session;
    bool applying = false;
    // Declared last because it is built from the four members above: they must exist before it and
    // outlive it.
    ToolBridge tools{host, ui, session, applying};
};

} // namespace

TEST(ToolBridge, EachToolReachesTheEditorOrTheSession)
{
    Bridge f;
    f.host.snapshot = {{"ok", true}, {"revision", 3}};
    f.host.applied = {{"ok", true}, {"revision", 4}};
    f.host.commands = {{"ok", true}, {"commands", QJsonArray()}};
    f.host.commandAnswer = {{"ok", true}, {"result", 7}};

    EXPECT_EQ(f.tools.invoke("tesk_get_project", {}), f.host.snapshot);
    const QJsonObject batch{{"requestId", "r1"}, {"operations", QJsonArray{QJsonObject{{"op", "delete"}}}}};
    EXPECT_EQ(f.tools.invoke("tesk_apply_edits", batch), f.host.applied);
    // Stops the test here if nothing was recorded, since at(0) below needs an entry.
    ASSERT_EQ(f.host.applyRequests.size(), 1);
    EXPECT_EQ(f.host.applyRequests.at(0), batch);
    EXPECT_EQ(f.tools.invoke("tesk_list_commands", {}), f.host.commands);

    const QJsonObject capabilities = f.tools.invoke("tesk_capabilities", {});
    EXPECT_EQ(capabilities.value("provider").toString(), QStringLiteral("WorkBuddy"));
    EXPECT_EQ(capabilities.value("usageAvailable"), true);
    EXPECT_TRUE(capabilities.contains("commands"));
    // Changed between two calls on the same bridge, so an answer remembered from the first call
    // would fail.
    f.session.usage = false;
    EXPECT_EQ(f.tools.invoke("tesk_capabilities", {}).value("usageAvailable"), false);

    EXPECT_EQ(
        f.tools.invoke("tesk_command", {{"method", "seek(qlonglong)"}, {"args", QJsonArray{5}}}), f.host.commandAnswer);
    EXPECT_EQ(f.host.commandRequests.constLast().value("method").toString(), QStringLiteral("seek(qlonglong)"));

    const QJsonObject written{{"path", "a.txt"}, {"content", "hi"}};
    EXPECT_EQ(f.tools.invoke("tesk_write_file", written).value("written"), true);
    EXPECT_EQ(f.tools.invoke("tesk_read_file", {{"path", "a.txt"}}).value("written"), false);
    ASSERT_EQ(f.session.fileCalls.size(), 2);
    EXPECT_EQ(f.session.fileCalls.at(0), (std::pair<QJsonObject, bool>{written, true}));
    EXPECT_EQ(f.session.fileCalls.at(1).first.value("path").toString(), QStringLiteral("a.txt"));

    EXPECT_EQ(errorOf(f.tools.invoke("tesk_unknown", {})), "unknown_tool");
    // Tool names are matched with their case: the upper-case form of a known name is unknown.
    EXPECT_EQ(errorOf(f.tools.invoke("TESK_GET_PROJECT", {})), "unknown_tool");
    // Two causes share one error code: first an empty id while editing, then a given id while the
    // editor is not editing.
    EXPECT_EQ(errorOf(f.tools.invoke("tesk_download_resource", {{"id", ""}})), "missing_resource_or_project");
    f.host.editing = false;
    EXPECT_EQ(errorOf(f.tools.invoke("tesk_download_resource", {{"id", "r1"}})), "missing_resource_or_project");
}

TEST(ToolBridge, AnExportGoesIntoTheSessionFolder)
{
    Bridge f;
    f.host.commandAnswer = {{"ok", true}};
    f.tools.invoke(
        "tesk_command", {{"method", "exportVideo(QUrl)"}, {"args", QJsonArray{"file:///elsewhere/out.mp4"}}});
    ASSERT_EQ(f.host.commandRequests.size(), 1);
    EXPECT_EQ(f.host.commandRequests.at(0).value("args").toArray().at(0).toString(),
        QUrl::fromLocalFile(f.session.folder + QStringLiteral("/out.mp4")).toString());
    // A path ending in a slash has no file name to keep, so the call is refused before the host
    // sees it. The request count below therefore stays at 1.
    EXPECT_EQ(errorOf(f.tools.invoke("tesk_command", {{"method", "exportVideo(QUrl)"}, {"args", QJsonArray{"/tmp/"}}})),
        "export_filename_required");
    EXPECT_EQ(f.host.commandRequests.size(), 1) << "a refusal reaches no editor";
}

TEST(ToolBridge, TheEditFlagHoldsForTheCallAndIsPutBackOnEveryWayOut)
{
    Bridge f;
    bool seen = false;
    f.host.onSnapshot = [&] {
        seen = f.applying;
        // Leaves invoke by an exception, the way out on which a flag reset by a plain statement
        // after the call would stay set.
        throw std::runtime_error("the editor failed");
    };
    EXPECT_THROW(f.tools.invoke("tesk_get_project", {}), std::runtime_error);
    EXPECT_TRUE(seen);
    EXPECT_FALSE(f.applying);
    // Without this the next call would throw again from the same hook.
    f.host.onSnapshot = nullptr;
    // Starts from true to tell restoring the earlier value from simply writing false, which the
    // first half of the test cannot do.
    f.applying = true;
    f.tools.invoke("tesk_get_project", {});
    EXPECT_TRUE(f.applying) << "a call inside one that applies leaves the flag as it found it";
}
