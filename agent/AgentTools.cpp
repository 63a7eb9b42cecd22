/*
 * Builds the list of tools an agent can call and carries out the rules of a few of them. The
 * catalogue pairs tool names and model-facing descriptions with JSON schemas, while the handlers
 * take the matching argument objects and answer neutral results carrying an "ok" flag. Search and
 * download drive a ResourceClient that the caller passes in, and export requests have their first
 * argument rewritten towards the session folder. mcpToolResult comes last in the path: it turns a
 * neutral result into MCP content and derives the error flag from "ok". Apart from constant
 * tables, nothing is kept between calls.
 */
#include "agent/AgentTools.h"

#include "services/ResourceClient.h"

#include <QDir>
#include <QJsonDocument>
#include <QUrl>
#include <array>

namespace tesk::agenttools {

namespace {

// The batch edit's request, as the model is told to write it.
constexpr const char* applyEditsSchema = R"({
  "type": "object",
  "additionalProperties": false,
  "required": ["timelineId", "revision", "requestId", "operations"],
  "properties": {
    "timelineId": {"type": "string"},
    "revision": {"type": "integer"},
    "requestId": {"type": "string"},
    "operations": {
      "type": "array",
      "minItems": 1,
      "maxItems": 128,
      "items": {
        "type": "object",
        "additionalProperties": false,
        "required": ["op"],
        "properties": {
          "op": {"type": "string",
                 "enum": ["move", "trim", "split", "delete", "volume", "enabled", "transform", "text", "add"]},
          "id": {"type": "string"},
          "assetId": {"type": "string"},
          "kind": {"type": "string", "enum": ["video", "audio", "text"]},
          "start": {"type": "integer"},
          "in": {"type": "integer"},
          "out": {"type": "integer"},
          "time": {"type": "integer"},
          "duration": {"type": "integer"},
          "lane": {"type": "integer"},
          "value": {},
          "properties": {"type": "object"}
        }
      }
    }
  }
})";

// Property schemas that need just a type come from here: typed("integer") gives {"type":
// "integer"}.
QJsonObject typed(const char* type)
{
    return {{QStringLiteral("type"), QLatin1String(type)}};
}

// Names are read as Latin-1 but descriptions as UTF-8, so a description may hold any script while
// a tool name has to stay plain ASCII.
QJsonObject record(const char* name, const char* description, const QJsonObject& schema)
{
    return {
        {QStringLiteral("type"), QStringLiteral("function")},
        {QStringLiteral("name"), QLatin1String(name)},
        {QStringLiteral("description"), QString::fromUtf8(description)},
        {QStringLiteral("inputSchema"), schema},
    };
}

// The shape of every tool after the first two.
void appendTool(QJsonArray& tools, const char* name, const char* description, const QJsonObject& properties,
    const QJsonArray& required)
{
    // Closing the object to additional properties means a new argument has to be added to the
    // tool's property list as well as to the code that reads it.
    tools.append(record(name, description,
        {
            {QStringLiteral("type"), QStringLiteral("object")},
            {QStringLiteral("properties"), properties},
            {QStringLiteral("required"), required},
            {QStringLiteral("additionalProperties"), false},
        }));
}

// The handlers write this key and mcpToolResult reads it back to decide whether a call failed, so
// both sides have to share one spelling.
const QString okKey = QStringLiteral("ok");

} // namespace

// Order here is the order the client sees. The first two tools call record directly because one
// takes no "required" list and the other has a nested schema of its own; the rest go through
// appendTool.
QJsonArray catalog()
{
    const QJsonObject string = typed("string");
    const QJsonObject number = typed("number");
    const QJsonObject integer = typed("integer");
    QJsonArray tools;
    tools.append(record("tesk_get_project",
        "Read the live project revision, current timeline, source assets, video/audio/text clips, selection and "
        "subtitles. All times are integer milliseconds; clip in/out are source positions, start is timeline time. "
        "Read before editing.",
        {{QStringLiteral("type"), QStringLiteral("object")}, {QStringLiteral("properties"), QJsonObject()},
            {QStringLiteral("additionalProperties"), false}}));
    // The schema text is parsed on each call. A syntax error in it would not stop the build or
    // raise anything: fromJson would give a null document and the tool would be offered with an
    // empty schema, so check the JSON after editing it.
    tools.append(record("tesk_apply_edits",
        "Atomically apply validated edits using the latest revision. move: id,start,lane; trim: id,in,out (source "
        "ms); split: id,time (timeline ms); delete: id; volume: id,value (linear 0..4); enabled: id,value boolean; "
        "transform: id,properties {scaleX,scaleY,x,y,rotation,radius}; text: id,value string; add: "
        "kind,assetId,start,in,out,lane or text/value/duration. One undo group. No original files are modified. "
        "Cannot change locked or busy clips. Re-read after each batch; invalid batches make no changes.",
        QJsonDocument::fromJson(applyEditsSchema).object()));
    appendTool(tools, "tesk_list_commands",
        "Discover ALL editor backend commands with exact signatures and current state. Includes import, export, "
        "subtitles, audio separation, effects, color, masks, beauty, speed, keyframes, project, timeline and "
        "library operations.",
        {}, {});
    appendTool(tools, "tesk_capabilities",
        "List all currently supported editing commands, settings, resources, presets, model operations and output "
        "formats. Both providers share these exact functions. Authentication is manual; asynchronous jobs require "
        "result verification.",
        {}, {});
    // Nothing is marked required, since a call gives either a method with args or a property with
    // a value. The empty schemas for the array items and for "value" accept any JSON type.
    appendTool(tools, "tesk_command",
        "Invoke a catalog command with ordered args, or set a writable property. Use target "
        "editor/export/language/preferences/resources/account. Only report completion after checking state; async "
        "jobs may still run.",
        {{QStringLiteral("target"), string}, {QStringLiteral("method"), string},
            {QStringLiteral("args"),
                QJsonObject{
                    {QStringLiteral("type"), QStringLiteral("array")}, {QStringLiteral("items"), QJsonObject()}}},
            {QStringLiteral("property"), string}, {QStringLiteral("value"), QJsonObject()}},
        {});
    appendTool(tools, "tesk_ui_snapshot",
        "Read the visible editor UI and screenshot. Needed for layouts, drawing, menus, sliders, dialogs and all "
        "UI-only features. Refresh after each action.",
        {}, {});
    // These property names are the ones uiAction reads from its request. The modifier numbers are
    // Qt::KeyboardModifier flags and combine by adding: Ctrl with Shift is 67108864 + 33554432 =
    // 100663296.
    appendTool(tools, "tesk_ui_action",
        "Operate a UI element or window coordinates from the latest snapshot. Actions click, doubleClick, drag, "
        "wheel, key (e.g. Ctrl+A), text (insert into focus). Modifiers: Ctrl 67108864, Shift 33554432, Alt "
        "134217728. Coordinates logical pixels. Text replaces selection; use Ctrl+A first when replacing a field.",
        {{QStringLiteral("action"), string}, {QStringLiteral("id"), string}, {QStringLiteral("window"), string},
            {QStringLiteral("x"), number}, {QStringLiteral("y"), number}, {QStringLiteral("toX"), number},
            {QStringLiteral("toY"), number}, {QStringLiteral("deltaX"), integer}, {QStringLiteral("deltaY"), integer},
            {QStringLiteral("modifiers"), integer}, {QStringLiteral("button"), string}, {QStringLiteral("key"), string},
            {QStringLiteral("text"), string}},
        {QStringLiteral("action")});
    appendTool(tools, "tesk_download_resource",
        "Download an official catalog asset by resource ID, using TESK's authenticated cache. The request is "
        "asynchronous. Poll resources.state(QString) through tesk_command until ready or error, then apply it with "
        "the appropriate library command.",
        {{QStringLiteral("id"), string}}, {QStringLiteral("id")});
    // "kind" is declared as a plain string, so the schema does not stop a wrong one; findResources
    // checks it and answers unknown_resource_kind.
    appendTool(tools, "tesk_find_resources",
        "Search an official asset category. If syncing is true, repeat after the catalog is ready. Pass a returned "
        "ID to tesk_download_resource.",
        {{QStringLiteral("kind"), string}, {QStringLiteral("query"), string}}, {QStringLiteral("kind")});
    appendTool(tools, "tesk_read_file",
        "Read an explicitly attached reference or session file. Images return image content. Text is limited to "
        "256 KB; files over 16 MB require import into editor for media use.",
        {{QStringLiteral("path"), string}}, {QStringLiteral("path")});
    appendTool(tools, "tesk_write_file",
        "Write a generated UTF-8 file inside the current project/session directory. Relative paths only, no "
        "traversal. Original references remain unchanged.",
        {{QStringLiteral("path"), string}, {QStringLiteral("content"), string}},
        {QStringLiteral("path"), QStringLiteral("content")});
    return tools;
}

// The code is a short fixed word meant for the agent to act on, not a sentence for the user.
QJsonObject failure(const QString& code)
{
    return {{okKey, false}, {QStringLiteral("error"), code}};
}

bool resourceKind(const QString& kind)
{
    // The array size is written out, so adding a kind means raising the 15 too. The comparison is
    // exact: "video" passes, "Video" and an empty text do not.
    static const std::array<const char*, 15> kinds = {"video", "audio", "sticker", "transition", "filter", "adjustment",
        "animation", "effect", "bubble", "wordart", "voice", "voiceeffect", "voicestyle", "textpreset", "audiopreset"};
    return std::any_of(kinds.cbegin(), kinds.cend(), [&](const char* name) { return kind == QLatin1String(name); });
}

QJsonObject findResources(ResourceClient& resources, const QJsonObject& arguments)
{
    const QString kind = arguments.value(QStringLiteral("kind")).toString();
    // A missing or non-string kind becomes an empty text above and is refused here, before the
    // client is asked for anything.
    if (!resourceKind(kind))
        return failure(QStringLiteral("unknown_resource_kind"));
    // Asked before syncing() is read, so the flag answered below takes account of a sync this very
    // call may have started. Rows found meanwhile are still answered, and the agent is told to
    // repeat the search while the flag is true.
    resources.ensurePageSynced(kind);
    const bool syncing = resources.syncing();
    const QVariantList rows = resources.entries(
        kind, QString(), QStringLiteral("all"), arguments.value(QStringLiteral("query")).toString(), false);
    // Rows past the limit are dropped without a mark: of 200 matches the first 80 are answered, in
    // the order the client gave them.
    QJsonArray items;
    for (qsizetype i = 0; i < rows.size() && i < findLimit; ++i)
        items.append(QJsonObject::fromVariantMap(rows.at(i).toMap()));
    return {{okKey, true}, {QStringLiteral("syncing"), syncing}, {QStringLiteral("items"), items}};
}

QJsonObject downloadResource(ResourceClient& resources, const QJsonObject& arguments)
{
    const QString id = arguments.value(QStringLiteral("id")).toString();
    resources.download(id);
    const QJsonObject state = QJsonObject::fromVariantMap(resources.state(id));
    // A download still running counts as success, because the agent is meant to poll for its end.
    // With neither flag set the result is a failure, and the state goes along in both cases so the
    // agent can see where it stands.
    const bool ok = state.value(QStringLiteral("ready")).toBool() || state.value(QStringLiteral("busy")).toBool();
    return {{okKey, ok}, {QStringLiteral("state"), state}};
}

QString exportFileName(const QString& destination)
{
    // Decoding comes before the cut so that an encoded separator counts as one: "a%2Fb.mp4"
    // becomes "a/b.mp4" and yields "b.mp4".
    const QString path = QUrl(destination, QUrl::TolerantMode).path(QUrl::FullyDecoded);
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const QString name = path.mid(cut + 1);
    // Joined to a folder, these two would name the folder itself or its parent instead of a file
    // in it.
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    return name;
}

Redirected redirectExport(const QJsonObject& request, const QString& sessionFolder)
{
    const QString method = request.value(QStringLiteral("method")).toString();
    QJsonArray args = request.value(QStringLiteral("args")).toArray();
    // Methods arrive as signatures, and the bracket ends the name: without it the prefix would
    // also match a longer method name that merely begins the same way.
    static const std::array<const char*, 4> singleFile
        = {"exportVideo(", "exportSelection(", "exportSelectedAudio(", "exportSubtitles("};
    const bool single = std::any_of(singleFile.cbegin(), singleFile.cend(),
        [&](const char* prefix) { return method.startsWith(QLatin1String(prefix)); });
    QJsonObject changed = request;
    if (single) {
        // With no destination to rewrite, or no folder to move it to, the request goes on as it
        // came.
        if (args.isEmpty() || sessionFolder.isEmpty())
            return {request, std::nullopt};
        const QString name = exportFileName(args.at(0).toString());
        if (name.isEmpty())
            return {request, failure(QStringLiteral("export_filename_required"))};
        args.replace(0, QUrl::fromLocalFile(QDir(sessionFolder).filePath(name)).toString());
    } else if (method.startsWith(QLatin1String("exportTimeline(")) && args.size() == 3) {
        args.replace(0, sessionFolder.isEmpty() ? QString() : QUrl::fromLocalFile(sessionFolder).toString());
    } else {
        return {request, std::nullopt};
    }
    // args is a copy taken out of the request, so the changed array has to be put back.
    changed.insert(QStringLiteral("args"), args);
    return {changed, std::nullopt};
}

// Takes its argument by value because the picture is removed from it: left in, the whole base64
// data would be repeated inside the text item.
QJsonObject mcpToolResult(QJsonObject result)
{
    const QString image = result.value(QStringLiteral("imageUrl")).toString();
    result.remove(QStringLiteral("imageUrl"));
    QJsonArray content{QJsonObject{{QStringLiteral("type"), QStringLiteral("text")},
        {QStringLiteral("text"), QString::fromUtf8(QJsonDocument(result).toJson(QJsonDocument::Compact))}}};
    if (image.startsWith(QLatin1String("data:image/"))) {
        const qsizetype semicolon = image.indexOf(QLatin1Char(';'));
        const qsizetype comma = image.indexOf(QLatin1Char(','));
        // For "data:image/png;base64,AAAA" the semicolon is at 14 and the comma at 21: mid(5, 9)
        // gives "image/png" and the data starts at 22. Without a semicolon the type runs to the
        // end of the text, and without a comma the data is empty.
        content.append(QJsonObject{{QStringLiteral("type"), QStringLiteral("image")},
            {QStringLiteral("mimeType"), image.mid(5, semicolon < 0 ? -1 : semicolon - 5)},
            {QStringLiteral("data"), comma < 0 ? QString() : image.mid(comma + 1)}});
    }
    // A result without a boolean "ok" counts as failed, so a new tool has to set it to true
    // itself.
    return {{QStringLiteral("content"), content}, {QStringLiteral("isError"), !result.value(okKey).toBool(false)}};
}

} // namespace tesk::agenttools
