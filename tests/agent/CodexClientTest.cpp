/*
 * Feeds parsed JSON messages straight into a CodexClient and checks what it writes and which
 * callbacks it makes, with no process behind it. The host side records writes and callbacks in one
 * shared log, so a test can check their order against each other. Taking the log also empties it,
 * so an expectation covers what happened since the previous take. Table tests build a new client
 * for each row, while the handshake test keeps one because settings and model pages gather over
 * several replies. Replies are matched by fixed ids, which lets a test send one without making its
 * request first.
 */
#include "agent/CodexClient.h"

#include "TestJson.h"
#include "agent/CodexProtocol.h"

#include <QJsonDocument>
#include <gtest/gtest.h>
#include <utility>

using namespace tesk;
using tesk::test::json;

namespace {

// QJsonObject keeps its keys sorted, so the text is the same however the object was built:
// {"ok":false,"error":"x"} prints as {"error":"x","ok":false}. That makes it fit for comparing log
// lines.
QString compact(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The agent side of the client: everything it is told goes into one log, in order, a line each;
// what is written goes there as "> method" (or "> reply id" for an answer) and in full into `written`.
struct StandInAgent : CodexClientHost {
    // What the next thread is to be opened with. modelsListed() may clear the model in here, so a
    // test that compares thread/start with this setup sees the state after the listing, not these
    // initial values.
    CodexThreadSetup setup{QStringLiteral("/projects/a/sessions/s1"),
        QJsonArray{QJsonObject{{"name", "tesk_get_project"}}}, QStringLiteral("gpt-a")};
    // Returned for whichever tool is called, so a test has to replace it before it passes the call
    // to receive().
    QJsonObject toolResult{{"ok", true}};
    QStringList log;
    // Emptying the log leaves this list alone, so its indexes count from the creation of the
    // client.
    QList<QJsonObject> written;
    QList<CodexToolCall> calls;
    // Kept whole beside the log line, because the log shows the status but not whether an error
    // came with it.
    QList<CodexTurnEnd> ends;

    void write(const QJsonObject& message) override
    {
        written.append(message);
        // A message with a method is a request or a notification, and one without is an answer.
        // Going through QVariant prints numeric and text ids alike: 7 gives "> reply 7" and "r9"
        // gives "> reply r9".
        log.append(message.contains("method") ? "> " + message.value("method").toString()
                                              : "> reply " + message.value("id").toVariant().toString());
    }
    // Returns the setup as it stands at the moment of the call, so the log and the thread's
    // parameters show whether the client asks before or after the models are known.
    CodexThreadSetup threadSetup() const override { return setup; }
    void modelsListed(const QVariantList& models, bool complete) override
    {
        QStringList names;
        for (const QVariant& model : models)
            names.append(model.toMap().value("model").toString());
        // The ending tells a partial list from a finished one: "models [gpt-b]" while pages are
        // still to come, "models [gpt-b,gpt-c] complete" after the last.
        log.append("models [" + names.join(',') + (complete ? "] complete" : "]"));
        // The agent lets go of a model no longer listed, and the thread starts without it.
        if (complete && !names.contains(setup.model))
            setup.model.clear();
    }
    void threadOpened(const QString& threadId) override { log.append("opened " + threadId); }
    // A turn's id can arrive in the answer to turn/start or in a turn/started notification; the
    // flag keeps the two apart in the log.
    void turnStarted(const QString& turnId, bool reply) override
    {
        log.append("turn " + turnId + (reply ? " by reply" : " by notice"));
    }
    void turnCompleted(const CodexTurnEnd& end) override
    {
        ends.append(end);
        log.append("ended " + end.status);
    }
    void receiveChunk(const QString& itemId, const QString& delta) override
    {
        log.append("chunk " + itemId + ' ' + delta);
    }
    // Logs before returning, so the call comes ahead of the conversation line and the answer that
    // the client makes from the result.
    QJsonObject callTool(const CodexToolCall& call) override
    {
        calls.append(call);
        log.append("call " + call.tool);
        return toolResult;
    }
    void usageReported(CodexUsage change, const QJsonObject& usage) override
    {
        // The enumerator's number picks the word, so this order has to follow that of CodexUsage,
        // and a new enumerator needs its word here.
        const char* kinds[] = {"updated", "read", "unknown"};
        // Starting from a QString makes each + join text rather than move a char pointer. An empty
        // usage object adds nothing, not even a space, which gives plain "usage unknown".
        log.append(QString::fromLatin1("usage ") + kinds[int(change)] + (usage.isEmpty() ? "" : ' ' + compact(usage)));
    }
    void appendNotice(const QString& role, const SourceText& text) override
    {
        // "as sent" marks text the client flagged as verbatim; its own wording gets the plain
        // colon. The table of tool calls relies on this to tell a raw result from a fixed phrase.
        log.append(role + (text.isVerbatim() ? " as sent: " : ": ") + text.source());
    }
    void appendError(const QString& text) override { log.append("error " + text); }
    // The suffix records whether the client also asks for the program to be ended, which it does
    // for a missing sign-in but not for an ordinary error reply.
    void connectionFailed(const SourceText& text, bool endProgram) override
    {
        log.append("failed " + text.source() + (endProgram ? " and ended" : ""));
    }
};

// The agent is declared first because the client takes a reference to it: members are built in
// this order and destroyed in reverse, so the host outlives the client that calls it.
struct Client {
    StandInAgent agent;
    CodexClient codex{agent};

    // The log since the last call.
    QStringList take() { return std::exchange(agent.log, {}); }
    // Needs at least one written message, since constLast() must not be called on an empty list.
    QJsonObject lastParams() const { return agent.written.constLast().value("params").toObject(); }
};

} // namespace

// Each reply alone sets off the next request, so taking the log after every receive() shows
// exactly what that one reply caused.
TEST(CodexClient, TheHandshakeReadsSettingsAccountAndModelPagesThenOpensAThread)
{
    Client f;
    f.codex.handshake(QStringLiteral("1.2.3"));
    EXPECT_EQ(f.take(), QStringList{"> initialize"});
    EXPECT_EQ(f.agent.written.constLast().value("id"), 1);
    EXPECT_EQ(f.lastParams().value("clientInfo").toObject().value("version"), "1.2.3");
    EXPECT_EQ(f.lastParams().value("capabilities").toObject().value("experimentalApi"), true);

    // One reply leads to two messages: the "initialized" notification has to go out before the
    // first further request.
    f.codex.receive(json(R"({"id":1,"result":{}})"));
    EXPECT_EQ(f.take(), (QStringList{"> initialized", "> config/read"}));
    // Kept in a variable because the client must hold this reply until thread/start, several
    // messages later, where the thread's configuration is derived from it.
    const QJsonObject settings = json(R"({"config":{"mcp_servers":{"mine":{"command":"x"}}}})");
    f.codex.receive({{"id", 4}, {"result", settings}});
    EXPECT_EQ(f.take(), QStringList{"> account/read"});
    f.codex.receive(json(R"({"id":5,"result":{"account":{"type":"chatgpt"}}})"));
    // The usage read goes out beside the model list and holds nothing up: its reply never comes in
    // this test and the thread is still opened. The empty "models []" clears the host's list
    // before the first page.
    EXPECT_EQ(f.take(), (QStringList{"> account/rateLimits/read", "models []", "> model/list"}));
    EXPECT_EQ(f.lastParams(), json(R"({"limit":100,"includeHidden":false})"));

    // The hidden model is dropped on this side too, although the request already asked for none. A
    // nextCursor means more pages follow, so the list is reported without "complete" and the
    // cursor goes into the next request.
    f.codex.receive(json(R"({"id":6,"result":{"data":[{"model":"gpt-b"},{"model":"secret","hidden":true}],
                                           "nextCursor":"page2"}})"));
    EXPECT_EQ(f.take(), (QStringList{"models [gpt-b]", "> model/list"}));
    EXPECT_EQ(f.lastParams(), json(R"({"limit":100,"cursor":"page2"})"));
    // No nextCursor ends the listing. The pages add up to gpt-b and gpt-c, the host clears gpt-a
    // during that callback, and the thread's parameters are built afterwards, hence the empty
    // model in the comparison.
    f.codex.receive(json(R"({"id":6,"result":{"data":[{"model":"gpt-c"}]}})"));
    EXPECT_EQ(f.take(), (QStringList{"models [gpt-b,gpt-c] complete", "> thread/start"}));
    EXPECT_EQ(f.agent.written.constLast().value("id"), 2);
    // The thread takes the setup as it is once the models are known: the stored model went away.
    EXPECT_EQ(f.lastParams(),
        codexprotocol::threadParams(
            f.agent.setup.folder, f.agent.setup.tools, codexprotocol::threadConfig(settings), QString()));

    f.codex.receive(json(R"({"id":2,"result":{"thread":{"id":"th-1"}}})"));
    EXPECT_EQ(f.take(), QStringList{"opened th-1"});

    // The next connection lists the models afresh.
    f.codex.receive(json(R"({"id":5,"result":{"account":{"type":"chatgpt"}}})"));
    EXPECT_EQ(f.take(), (QStringList{"> account/rateLimits/read", "models []", "> model/list"}));
}

// No handshake comes before these replies: the client acts on the reply's id alone and does not
// ask whether the request was made.
TEST(CodexClient, RepliesThatEndOrBendTheHandshake)
{
    // Longer than the 500 characters an error message is cut to, so the expected text shows the
    // cut.
    const QString longText(600, QLatin1Char('x'));
    struct Case {
        const char* name;
        QJsonObject reply;
        QStringList expected;
    };
    // The id decides how an error is taken. For the model list (6) it is a notice and the thread
    // starts anyway, for usage (8) it makes the usage unknown, and for another id, here 3, the
    // connection fails without ending the program. A missing requiresOpenaiAuth counts as true. A
    // thread reply without an id is still passed on, as an empty string, so the host has to deal
    // with that case.
    const Case cases[] = {
        {"no sign-in", json(R"({"id":5,"result":{"requiresOpenaiAuth":true}})"),
            {"failed Codex 尚未登录，请先在 Codex 中登录后重试 and ended"}},
        {"a sign-in required by default", json(R"({"id":5,"result":{}})"),
            {"failed Codex 尚未登录，请先在 Codex 中登录后重试 and ended"}},
        {"no sign-in needed", json(R"({"id":5,"result":{"requiresOpenaiAuth":false}})"),
            {"> account/rateLimits/read", "models []", "> model/list"}},
        {"an unreadable model list", json(R"({"id":6,"error":{"message":"nope"}})"),
            {"notice: 无法读取模型列表，将使用 Codex 默认模型", "> thread/start"}},
        {"unreadable usage", json(R"({"id":8,"error":{"message":"nope"}})"), {"usage unknown"}},
        {"usage read", json(R"({"id":8,"result":{"rateLimits":{"primary":{"usedPercent":5}}}})"),
            {R"(usage read {"rateLimits":{"primary":{"usedPercent":5}}})"}},
        {"any other error, cut short", {{"id", 3}, {"error", QJsonObject{{"message", longText}}}},
            {"failed Codex 返回错误：" + longText.left(500)}},
        {"a thread without id", json(R"({"id":2,"result":{}})"), {"opened "}},
        {"a reply to no request of the handshake", json(R"({"id":42,"result":{}})"), {}},
    };
    for (const Case& c : cases) {
        Client f;
        f.codex.receive(c.reply);
        EXPECT_EQ(f.take(), c.expected) << c.name;
    }
}

// Covers messages that carry a method: with an id they are requests and get an answer, without one
// they are notifications and an unknown one passes silently.
TEST(CodexClient, NotificationsAndTheAppServersOwnRequests)
{
    struct Case {
        const char* name;
        QJsonObject message;
        QStringList expected;
    };
    // An account change first drops the known usage and then reads it again, in that order. An
    // error's text comes from the nested message if that is a string; the number 7 is not, so the
    // outer "flat" is used, and with neither nothing is shown.
    const Case cases[] = {
        {"a piece of an answer", json(R"({"method":"item/agentMessage/delta","params":{"itemId":"i1","delta":"Hel"}})"),
            {"chunk i1 Hel"}},
        {"a usage update",
            json(R"({"method":"account/rateLimits/updated","params":{"rateLimits":{"primary":{"usedPercent":9}}}})"),
            {R"(usage updated {"rateLimits":{"primary":{"usedPercent":9}}})"}},
        {"another account", json(R"({"method":"account/updated","params":{}})"),
            {"usage unknown", "> account/rateLimits/read"}},
        {"a turn began", json(R"({"method":"turn/started","params":{"turn":{"id":"u1"}}})"), {"turn u1 by notice"}},
        {"a turn ended", json(R"({"method":"turn/completed","params":{"turn":{"status":"completed"}}})"),
            {"ended completed"}},
        {"an error, nested", json(R"({"method":"error","params":{"error":{"message":"slow down"},"message":"x"}})"),
            {"error slow down"}},
        {"an error, flat", json(R"({"method":"error","params":{"error":{"message":7},"message":"flat"}})"),
            {"error flat"}},
        {"an error without words", json(R"({"method":"error","params":{}})"), {}},
        {"a request of its own", json(R"({"id":"r9","method":"fs/readFile","params":{}})"), {"> reply r9"}},
        {"an unknown notification", json(R"({"method":"thread/tokenUsage","params":{}})"), {}},
    };
    for (const Case& c : cases) {
        Client f;
        f.codex.receive(c.message);
        EXPECT_EQ(f.take(), c.expected) << c.name;
    }

    Client f;
    f.codex.receive(json(R"({"id":"r9","method":"fs/readFile","params":{}})"));
    // The log line above shows just that an answer went out. This pins its content: an error with
    // JSON-RPC's "method not found" code, so the other side is not left waiting.
    EXPECT_EQ(f.agent.written.constLast().value("error").toObject().value("code"), -32601);
}

// The error is optional on purpose of meaning: absent, present with words and present without
// words are three different outcomes.
TEST(CodexClient, ATurnEndTellsItsStatusAndOnlyARealError)
{
    struct Case {
        const char* turn;
        QString status;
        std::optional<QString> error;
    };
    // A null error counts as no error. One that is not an object, such as "bare", is still an
    // error but yields an empty text, so the host must not take an empty string for success.
    const Case cases[] = {
        {R"({"status":"completed"})", "completed", std::nullopt},
        {R"({"status":"interrupted","error":null})", "interrupted", std::nullopt},
        {R"({"status":"failed","error":{"message":"boom"}})", "failed", QStringLiteral("boom")},
        {R"({"status":"failed","error":"bare"})", "failed", QString()},
    };
    for (const Case& c : cases) {
        Client f;
        f.codex.receive({{"method", "turn/completed"}, {"params", QJsonObject{{"turn", json(c.turn)}}}});
        // Stops the test here if no end arrived, because at(0) on an empty list is not allowed.
        ASSERT_EQ(f.agent.ends.size(), 1) << c.turn;
        EXPECT_EQ(f.agent.ends.at(0).status, c.status) << c.turn;
        EXPECT_EQ(f.agent.ends.at(0).error, c.error) << c.turn;
    }
}

// Checks the complete parameters of turn/start, then that repeated stops can be told apart.
TEST(CodexClient, TurnsStartWithTheirChoicesAndEachStopHasItsOwnId)
{
    struct Case {
        CodexTurnRequest turn;
        // What the choices add to the parameters, beyond the thread and the input that each turn
        // carries.
        QJsonObject extra;
    };
    // The request's values are text, model, effort and the fast flag. The tier is sent either way,
    // "default" or "fast", while an empty model or effort leaves its key out instead of sending an
    // empty string.
    const Case cases[] = {
        {{QStringLiteral("cut it"), {}, {}, false}, json(R"({"serviceTierForTurn":"default"})")},
        {{QStringLiteral("cut it"), QStringLiteral("gpt-b"), QStringLiteral("high"), true},
            json(R"({"serviceTierForTurn":"fast","model":"gpt-b","effort":"high"})")},
        {{QStringLiteral("cut it"), QStringLiteral("gpt-b"), {}, false},
            json(R"({"serviceTierForTurn":"default","model":"gpt-b"})")},
        {{QStringLiteral("cut it"), {}, QStringLiteral("low"), false},
            json(R"({"serviceTierForTurn":"default","effort":"low"})")},
    };
    for (const Case& c : cases) {
        Client f;
        f.codex.startTurn(QStringLiteral("th-1"), c.turn);
        ASSERT_EQ(f.take(), QStringList{"> turn/start"});
        EXPECT_EQ(f.agent.written.constLast().value("id"), 3);
        // The comparison is with a whole object, so a key too many fails as well as one missing.
        QJsonObject expected = c.extra;
        expected.insert("threadId", "th-1");
        expected.insert("input", QJsonArray{QJsonObject{{"type", "text"}, {"text", "cut it"}}});
        EXPECT_EQ(f.lastParams(), expected);
    }

    Client f;
    // The reply is accepted though this client never started a turn, and it writes nothing, so the
    // two stops below are the first entries in `written`.
    f.codex.receive(json(R"({"id":3,"result":{"turn":{"id":"u1"}}})"));
    EXPECT_EQ(f.take(), QStringList{"turn u1 by reply"});
    // Stopping twice sends twice. Stop ids count up from 101, clear of the fixed request ids, so a
    // late reply to one stop is not mistaken for that of another or of a turn.
    f.codex.requestStop(QStringLiteral("th-1"), QStringLiteral("u1"));
    f.codex.requestStop(QStringLiteral("th-1"), QStringLiteral("u1"));
    ASSERT_EQ(f.take(), (QStringList{"> turn/interrupt", "> turn/interrupt"}));
    EXPECT_EQ(f.agent.written.at(0).value("id"), 101);
    EXPECT_EQ(f.agent.written.at(1).value("id"), 102);
    EXPECT_EQ(f.lastParams(), json(R"({"threadId":"th-1","turnId":"u1"})"));
}

// Follows one call through the client: the host runs it, a line goes into the conversation, and
// the answer carries the call's own id.
TEST(CodexClient, AToolCallIsRunShownAndAnswered)
{
    struct Case {
        const char* name;
        QJsonObject params;
        QJsonObject result;
        QString line;
        QJsonArray items;
    };
    // Success shows a fixed phrase; failure shows the result's JSON as sent. tesk_command is
    // labelled with its method, or with the tool's name if the method is not a string, as with 5.
    // An imageUrl leaves the text and becomes an item of its own. Arrays sit under "a" because
    // json() returns an object. The R"json( delimiter is needed because seek(qlonglong)" contains
    // the )" that would end a plain raw string.
    const Case cases[] = {
        {"a tool", json(R"({"threadId":"th-1","tool":"tesk_get_project","arguments":{}})"),
            json(R"({"ok":true,"revision":3})"), "tool: tesk_get_project: 指令已执行",
            json(R"({"a":[{"type":"inputText","text":"{\"ok\":true,\"revision\":3}"}]})").value("a").toArray()},
        {"a command, named by its method",
            json(R"json({"threadId":"th-1","tool":"tesk_command","arguments":{"method":"seek(qlonglong)"}})json"),
            json(R"({"ok":true})"), "command: seek(qlonglong): 指令已执行",
            json(R"({"a":[{"type":"inputText","text":"{\"ok\":true}"}]})").value("a").toArray()},
        {"a failed command without a method name",
            json(R"({"threadId":"th-2","tool":"tesk_command","arguments":{"method":5}})"),
            json(R"({"ok":false,"error":"stale"})"), R"(command as sent: tesk_command: {"error":"stale","ok":false})",
            json(R"({"a":[{"type":"inputText","text":"{\"error\":\"stale\",\"ok\":false}"}]})").value("a").toArray()},
        {"a picture", json(R"({"threadId":"th-1","tool":"tesk_ui_snapshot","arguments":{}})"),
            json(R"({"ok":true,"imageUrl":"data:image/png;base64,AA"})"), "tool: tesk_ui_snapshot: 指令已执行",
            json(R"({"a":[{"type":"inputText","text":"{\"ok\":true}"},
                          {"type":"inputImage","imageUrl":"data:image/png;base64,AA"}]})")
                .value("a")
                .toArray()},
    };
    for (const Case& c : cases) {
        Client f;
        f.agent.toolResult = c.result;
        // The id is text here, and the answer has to give it back unchanged.
        f.codex.receive({{"id", "c1"}, {"method", "item/tool/call"}, {"params", c.params}});
        const QString tool = c.params.value("tool").toString();
        // The line is in the conversation before the answer goes out.
        EXPECT_EQ(f.take(), (QStringList{"call " + tool, c.line, "> reply c1"})) << c.name;
        ASSERT_EQ(f.agent.calls.size(), 1) << c.name;
        // The client hands the call's thread on without judging it, "th-2" included; whether it is
        // the current one is for the host to decide.
        EXPECT_EQ(f.agent.calls.at(0).threadId, c.params.value("threadId").toString()) << c.name;
        EXPECT_EQ(f.agent.calls.at(0).arguments, c.params.value("arguments").toObject()) << c.name;
        const QJsonObject answer = f.agent.written.constLast().value("result").toObject();
        // "success" mirrors the result's "ok", so a failed tool is still a regular answer and not
        // a protocol error.
        EXPECT_EQ(answer.value("success"), c.result.value("ok")) << c.name;
        EXPECT_EQ(answer.value("contentItems").toArray(), c.items) << c.name;
    }
}
