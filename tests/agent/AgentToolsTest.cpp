/*
 * Tests the tools the agent offers to a model, from their published schemas to what a call does.
 * Calls go through EditorAgent::invokeTool, which passes editor work to a fake host and handles
 * files and resources itself. The host gives answers set beforehand and records the requests it
 * receives. Resource tests first lay a catalogue in the cache and point the service address at a
 * local one, then build the agent. An answer is judged by its content or by errorOf, which gives
 * "ok" for a success.
 */
#include "agent/AgentTools.h"
#include "agent/EditorAgent.h"

#include "../services/ResourceTestSupport.h"
#include "FakeHttpServer.h"
#include "ScopedEnvironment.h"
#include "SessionAgent.h"
#include "TestFiles.h"
#include "app/Preferences.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace tesk;
using test::errorOf;

namespace {

// Finds a tool by its exact name. An unknown name gives an empty object, whose values are
// undefined and so don't equal the schemas expected below.
QJsonObject schemaOf(const QJsonArray& tools, const char* name)
{
    for (const QJsonValue& tool : tools) {
        if (tool.toObject().value("name").toString() == QLatin1String(name))
            return tool.toObject().value("inputSchema").toObject();
    }
    return {};
}

QJsonObject exportRequest(const char* method, const QJsonArray& args)
{
    return {{"method", QLatin1String(method)}, {"args", args}};
}

} // namespace

TEST(AgentToolCatalog, ElevenRecordsInTheirOrderWithTheirSchemas)
{
    const QJsonArray tools = agenttools::catalog();
    QStringList names;
    for (const QJsonValue& tool : tools) {
        // QJsonObject returns its keys sorted, so the expected list is alphabetical. Comparing the
        // full list also catches a field that was added.
        EXPECT_EQ(tool.toObject().keys(), (QStringList{"description", "inputSchema", "name", "type"}));
        EXPECT_EQ(tool.toObject().value("type").toString(), QStringLiteral("function"));
        names.append(tool.toObject().value("name").toString());
    }
    EXPECT_EQ(names,
        (QStringList{"tesk_get_project", "tesk_apply_edits", "tesk_list_commands", "tesk_capabilities", "tesk_command",
            "tesk_ui_snapshot", "tesk_ui_action", "tesk_download_resource", "tesk_find_resources", "tesk_read_file",
            "tesk_write_file"}));
    EXPECT_EQ(schemaOf(tools, "tesk_get_project"),
        (QJsonObject{{"type", "object"}, {"properties", QJsonObject()}, {"additionalProperties", false}}));
    // The key has to be there with an empty array. A missing "required" would be undefined, which
    // isn't equal to an empty array.
    for (const char* name : {"tesk_list_commands", "tesk_capabilities", "tesk_command", "tesk_ui_snapshot"})
        EXPECT_EQ(schemaOf(tools, name).value("required"), QJsonArray()) << name;
    const QJsonObject command = schemaOf(tools, "tesk_command").value("properties").toObject();
    // An empty schema accepts any JSON value, so the arguments may mix types. The same goes for
    // "value" below.
    EXPECT_EQ(command.value("args"), (QJsonObject{{"type", "array"}, {"items", QJsonObject()}}));
    EXPECT_EQ(command.value("value"), QJsonObject());
    EXPECT_EQ(schemaOf(tools, "tesk_write_file").value("required"), (QJsonArray{"path", "content"}));
    EXPECT_EQ(schemaOf(tools, "tesk_ui_action").value("required"), QJsonArray{"action"});

    const QJsonObject edits = schemaOf(tools, "tesk_apply_edits");
    EXPECT_EQ(edits.value("required"), (QJsonArray{"timelineId", "revision", "requestId", "operations"}));
    const QJsonObject operations = edits.value("properties").toObject().value("operations").toObject();
    EXPECT_EQ(operations.value("maxItems").toInt(), 128);
    EXPECT_EQ(operations.value("items").toObject().value("properties").toObject().value("op").toObject().value("enum"),
        (QJsonArray{"move", "trim", "split", "delete", "volume", "enabled", "transform", "text", "add"}));
    // Index 1 is tesk_apply_edits, as the list of names above fixes the order.
    EXPECT_TRUE(tools.at(1).toObject().value("description").toString().startsWith("Atomically apply validated edits"));
}

TEST(AgentToolDispatch, EachToolReachesItsOperation)
{
    test::SessionAgent f;
    // The answers differ from one another, with revisions 3 and 4 and the result 7, so a call that
    // reached the wrong operation would show.
    f.host.snapshot = {{"ok", true}, {"revision", 3}};
    f.host.applied = {{"ok", true}, {"revision", 4}};
    f.host.commands = {{"ok", true}, {"commands", QJsonArray()}};
    f.host.commandAnswer = {{"ok", true}, {"result", 7}};

    EXPECT_EQ(f.agent->invokeTool("tesk_get_project", {}), f.host.snapshot);
    const QJsonObject batch{{"requestId", "r1"}, {"operations", QJsonArray{QJsonObject{{"op", "delete"}}}}};
    EXPECT_EQ(f.agent->invokeTool("tesk_apply_edits", batch), f.host.applied);
    ASSERT_EQ(f.host.applyRequests.size(), 1);
    // The batch reaches the host unchanged, including its requestId.
    EXPECT_EQ(f.host.applyRequests.at(0), batch);
    EXPECT_EQ(f.agent->invokeTool("tesk_list_commands", {}), f.host.commands);
    const QJsonObject capabilities = f.agent->invokeTool("tesk_capabilities", {});
    EXPECT_EQ(capabilities.value("provider").toString(), f.agent->providerName());
    EXPECT_EQ(capabilities.value("usageAvailable"), false);
    EXPECT_TRUE(capabilities.value("authentication").toString().startsWith("User completes sign-in manually."));
    EXPECT_TRUE(capabilities.contains("commands"));
    EXPECT_EQ(f.agent->invokeTool("tesk_command", {{"method", "seek(qlonglong)"}, {"args", QJsonArray{5}}}),
        f.host.commandAnswer);
    EXPECT_EQ(f.host.commandRequests.constLast().value("method").toString(), QStringLiteral("seek(qlonglong)"));
    EXPECT_TRUE(f.agent->invokeTool("tesk_ui_snapshot", {}).contains("ok"));
    EXPECT_EQ(errorOf(f.agent->invokeTool("tesk_write_file", {{"path", "a.txt"}, {"content", "hi"}})), "ok");
    // Reads the file that the call above wrote, so the order of the two matters.
    EXPECT_EQ(f.agent->invokeTool("tesk_read_file", {{"path", "a.txt"}}).value("text").toString(), "hi");

    EXPECT_EQ(errorOf(f.agent->invokeTool("tesk_unknown", {})), "unknown_tool");
    // Tool names are compared with their case.
    EXPECT_EQ(errorOf(f.agent->invokeTool("TESK_GET_PROJECT", {})), "unknown_tool");
    EXPECT_EQ(errorOf(f.agent->invokeTool("tesk_download_resource", {{"id", ""}})), "missing_resource_or_project");
    // With an id given but editing off, the answer is the same code as for an empty id. One error
    // stands for both missing conditions.
    f.host.editing = false;
    EXPECT_EQ(errorOf(f.agent->invokeTool("tesk_download_resource", {{"id", "r1"}})), "missing_resource_or_project");
}

TEST(AgentToolDispatch, TheEditFlagIsPutBackOnEveryWayOut)
{
    test::SessionAgent f;
    bool seen = false;
    // The callback runs while the host is asked for its snapshot, so it sees the flag in the
    // middle of the call. It then throws, which leaves invokeTool by the way that skips any code
    // after the host's answer.
    f.host.onSnapshot = [&] {
        seen = f.agent->applyingEdit();
        throw std::runtime_error("the editor failed");
    };
    EXPECT_FALSE(f.agent->applyingEdit());
    EXPECT_THROW(f.agent->invokeTool("tesk_get_project", {}), std::runtime_error);
    EXPECT_TRUE(seen);
    EXPECT_FALSE(f.agent->applyingEdit());
    // Without the callback the second call returns normally, so the flag is checked after both
    // ways out.
    f.host.onSnapshot = nullptr;
    f.agent->invokeTool("tesk_get_project", {});
    EXPECT_FALSE(f.agent->applyingEdit());
}

TEST(AgentToolDispatch, ASearchStartsASyncAndAnswersAtMostEightyRows)
{
    test::FakeHttpServer service;
    ASSERT_TRUE(service.start());
    // Status 304 says that the stored catalogue is still current, so the sync ends with the same
    // 100 items. The delay of 300 ms keeps the sync under way while the first search answers.
    test::FakeHttpServer::Reply unchanged = test::FakeHttpServer::Reply::json("{}", 304);
    unchanged.delayMs = 300;
    service.on("GET", QStringLiteral("/v1/resources/catalog"), unchanged);
    // The address is set before the agent is built, so the resource client finds the local
    // service.
    test::ScopedEnvironment url("TESK_SERVICE_URL", service.url().toString().toUtf8());
    QJsonArray items;
    for (int i = 0; i < 100; ++i)
        items.append(QJsonObject{{"id", QStringLiteral("a%1").arg(i, 3, 10, QLatin1Char('0'))}, {"kind", "audio"},
            {"version", "1.0"},
            {"name", QJsonObject{{"zh", QStringLiteral("Rain %1").arg(i)}, {"en", QStringLiteral("Rain %1").arg(i)}}}});
    test::writeFile(Preferences::cacheRoot() + QStringLiteral("/Resources/catalog.json"),
        QJsonDocument(QJsonObject{{"revision", 1}, {"etag", "e1"}, {"items", items}}).toJson(QJsonDocument::Compact));

    test::SessionAgent f;
    // Kinds are compared with their case, so "Audio" is refused rather than giving an empty
    // result.
    EXPECT_EQ(errorOf(f.agent->invokeTool("tesk_find_resources", {{"kind", "Audio"}})), "unknown_resource_kind");
    const QJsonObject first = f.agent->invokeTool("tesk_find_resources", {{"kind", "audio"}});
    EXPECT_EQ(errorOf(first), "ok");
    EXPECT_EQ(first.value("syncing"), true);
    // All 100 stored items match and the answer stops at 80. The rows come from the stored
    // catalogue, without waiting for the sync that the call started.
    EXPECT_EQ(first.value("items").toArray().size(), 80);
    // Waiting this way runs the event loop, which the delayed reply needs to arrive. The 60
    // seconds are an upper bound, and the wait ends as soon as the sync does.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.host.agentResources().syncing(); }, 60000));
    const QJsonObject later = f.agent->invokeTool("tesk_find_resources", {{"kind", "audio"}, {"query", "rain 9"}});
    EXPECT_EQ(later.value("syncing"), false);
    // "Rain 9" and "Rain 90" to "Rain 99".
    EXPECT_EQ(later.value("items").toArray().size(), 11);
}

TEST(AgentToolDispatch, AResourceWhoseCopyIsCompleteDownloadsReadyAtOnce)
{
    // No service answers: a complete local copy needs none.
    test::ScopedEnvironment url("TESK_SERVICE_URL", "http://127.0.0.1:9/");
    const QString root = Preferences::cacheRoot() + QStringLiteral("/Resources");
    const QByteArray payload = "sticker pixels";
    test::writeFile(root + QStringLiteral("/catalog.json"),
        test::compactJson(QJsonObject{{"revision", 1}, {"items", QJsonArray{test::item("s1", "sticker")}}}));
    // The file entry is made from the same bytes that are placed below, so the manifest fits the
    // stored copy. Catalogue, manifest and payload all have to be there before the agent is built.
    const QJsonObject manifest = test::manifest(QStringLiteral("s1"), QStringLiteral("1.0"), QStringLiteral("sticker"),
        QJsonArray{test::fileEntry(QStringLiteral("main.png"), payload)});
    test::storeManifest(root, manifest);
    test::placePayload(root, manifest, {{QStringLiteral("main.png"), payload}});

    test::SessionAgent f;
    const QJsonObject ready = f.agent->invokeTool("tesk_download_resource", {{"id", "s1"}});
    EXPECT_EQ(errorOf(ready), "ok");
    // The first answer already says ready, and the test runs no event loop in between, so no
    // download can have been waited for.
    EXPECT_EQ(ready.value("state").toObject().value("ready"), true);
    EXPECT_FALSE(ready.value("state").toObject().value("busy").toBool());
}

TEST(AgentToolDispatch, ExportsLandInTheSessionFolder)
{
    test::SessionAgent f;
    // The first three cases share this result: the folder of the given destination is dropped and
    // its file name is put under the session folder.
    const QString final = QUrl::fromLocalFile(QDir(f.session()).filePath("final.mp4")).toString();
    struct Case {
        const char* name;
        QJsonObject request;
        QJsonValue firstArgument;
    };
    // The command's full signature decides how the destination is treated. The form of
    // exportTimeline with three parameters takes a folder, which is replaced by the session
    // folder. The form with two isn't rewritten, and "/elsewhere" reaches the host as it was.
    const Case cases[] = {
        {"a Windows path", exportRequest("exportVideo(QUrl)", {"C:\\Users\\me\\Videos\\final.mp4"}), final},
        {"a file URL", exportRequest("exportVideo(QUrl)", {"file:///C:/Users/me/final.mp4"}), final},
        {"a bare name", exportRequest("exportSelection(QUrl)", {"final.mp4"}), final},
        {"a timeline into a folder",
            exportRequest("exportTimeline(QUrl,QString,QVariantMap)", {"/elsewhere", "cut", QJsonObject()}),
            QUrl::fromLocalFile(f.session()).toString()},
        {"a timeline with two args", exportRequest("exportTimeline(QUrl,QString)", {"/elsewhere", "cut"}),
            "/elsewhere"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // The host keeps its requests from one case to the next, so they are cleared for the count
        // of 1 to speak for this case alone.
        f.host.commandRequests.clear();
        f.agent->invokeTool("tesk_command", row.request);
        ASSERT_EQ(f.host.commandRequests.size(), 1);
        EXPECT_EQ(f.host.commandRequests.at(0).value("args").toArray().at(0), row.firstArgument);
    }
    // None of these ends in a usable file name: some end in a separator, others in "." or "..",
    // and one is empty.
    for (const char* destination : {"C:\\Users\\me\\", "/tmp/out/", "/tmp/.", "..", "file:///tmp/..", ""}) {
        SCOPED_TRACE(destination);
        f.host.commandRequests.clear();
        EXPECT_EQ(errorOf(f.agent->invokeTool("tesk_command", exportRequest("exportVideo(QUrl)", {destination}))),
            "export_filename_required");
        // The refusal comes before the host is asked, so no export has started.
        EXPECT_TRUE(f.host.commandRequests.isEmpty());
    }
}
