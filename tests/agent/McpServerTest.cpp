/*
 * Checks the MCP server at three depths: as functions over byte arrays, over real loopback sockets
 * behind a whole agent, and as a lone server wired to three callbacks. The byte tests use a fixed
 * path, while the socket tests read the path from the running server, because each start makes a
 * new token. Requests are written as raw HTTP, so a test can cut, malform or withhold any part,
 * and an exchange ends when the server closes the connection. Client and server share this
 * process, so the waits mostly poll while the event loop runs. Tool calls succeed once the agent
 * has been sent a request and is running; before that they come back as errors.
 */
#include "agent/McpServer.h"
#include "agent/EditorAgent.h"
#include "agent/McpRequest.h"

#include "SessionAgent.h"
#include "TestFiles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSettings>
#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>

using namespace tesk;

namespace {

const QByteArray endpoint = QByteArrayLiteral("/token/mcp");

// Content-Length is worked out from the body, so a wrong or missing length has to be written by
// hand, as several reader cases do. `extra` goes in unchanged among the headers, so it must bring
// its own CRLF at the end or it would run into Content-Length.
QByteArray post(const QByteArray& body, const QByteArray& path = endpoint, const QByteArray& extra = {})
{
    return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extra
        + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

const QByteArray ping = QByteArrayLiteral(R"({"jsonrpc":"2.0","id":1,"method":"ping"})");

// Everything a connection receives until the other side closes it; false when it stays open.
bool readUntilClosed(QTcpSocket& socket, QByteArray& answer, int waitMs = 60000)
{
    // Each poll empties the buffer before it looks at the state, and Qt keeps received bytes
    // readable after a disconnect, so an answer followed at once by a close is still collected. On
    // a timeout `answer` holds whatever had come by then.
    const bool closed = QTest::qWaitFor(
        [&] {
            answer += socket.readAll();
            return socket.state() == QAbstractSocket::UnconnectedState;
        },
        waitMs);
    answer += socket.readAll();
    return closed;
}

// One row of the reader's table. `status` is the HTTP status that goes with the state: 200 for a
// complete request, the refusal's code for a refused one, and 0 while the request is incomplete
// and there is nothing to answer yet.
struct ReaderCase {
    const char* name;
    QByteArray received;
    mcp::Request::State state;
    int status;
};

} // namespace

TEST(McpRequestReader, AnswersEveryShapeOfRequest)
{
    using State = mcp::Request::State;
    const QByteArray headersOnly = "POST /token/mcp HTTP/1.1\r\n";
    // Several rows fix the order of the checks. A GET gets 405 on the endpoint but 404 elsewhere,
    // and an Origin gets 403 on the endpoint but 404 on another path, so the path is judged before
    // both. A caller without the right path learns nothing more than 404. The row with two lengths
    // shows that header names ignore case, that blanks around the value are dropped and that the
    // last one wins: `ping` is 40 bytes, so 999 would have left the request incomplete. In the
    // last row five blanks would be a 400 as a body, so the 413 shows that the total size is
    // checked first.
    const ReaderCase cases[] = {
        {"a complete request", post(ping), State::Complete, 200},
        {"bytes past the body", post(ping) + "GET / HTTP/1.1\r\n\r\n", State::Complete, 200},
        {"a GET on the endpoint", "GET /token/mcp HTTP/1.1\r\n\r\n", State::Refused, 405},
        {"a GET elsewhere", "GET / HTTP/1.1\r\n\r\n", State::Refused, 404},
        {"a trailing slash", post(ping, "/token/mcp/"), State::Refused, 404},
        {"a query", post(ping, "/token/mcp?x=1"), State::Refused, 404},
        {"another token of the same length", post(ping, "/tokeN/mcp"), State::Refused, 404},
        {"four words in the request line", "POST /token /mcp HTTP/1.1\r\nContent-Length: 0\r\n\r\n", State::Refused,
            404},
        {"two words", "POST /token/mcp\r\n\r\n", State::Refused, 404},
        {"an Origin", post(ping, endpoint, "Origin: http://example.com\r\n"), State::Refused, 403},
        {"an Origin in capitals", post(ping, endpoint, "ORIGIN: null\r\n"), State::Refused, 403},
        {"an Origin on another path", post(ping, "/other/mcp", "Origin: x\r\n"), State::Refused, 404},
        {"no length", headersOnly + "\r\n" + ping, State::Refused, 400},
        {"a length in words", headersOnly + "Content-Length: ten\r\n\r\n", State::Refused, 400},
        {"a signed length", headersOnly + "Content-Length: +5\r\n\r\n{\"a\":1}", State::Refused, 400},
        {"a negative length", headersOnly + "Content-Length: -1\r\n\r\n", State::Refused, 400},
        {"a length past the limit", headersOnly + "Content-Length: 16777217\r\n\r\n", State::Refused, 400},
        {"a length at the limit waits", headersOnly + "Content-Length: 16777216\r\n\r\n{", State::Incomplete, 0},
        {"a later length counts", headersOnly + "Content-Length: 999\r\ncontent-length:  40 \r\n\r\n" + ping,
            State::Complete, 200},
        {"a body still coming", post(ping).chopped(5), State::Incomplete, 0},
        {"a batch", post("[" + ping + "]"), State::Refused, 400},
        {"an empty object", post("{}"), State::Refused, 400},
        {"no JSON", post("{\"id\":"), State::Refused, 400},
        {"headers at the limit wait", QByteArray(16384, 'x'), State::Incomplete, 0},
        {"one header byte more", QByteArray(16385, 'x'), State::Refused, 413},
        {"more than a connection may send", headersOnly + "Content-Length: 5\r\n\r\n" + QByteArray(16777216, ' '),
            State::Refused, 413},
    };
    // The trace puts the row's name into a failure message, which would otherwise give just the
    // line inside the loop. The message is read for complete rows alone, as the others promise no
    // parsed body.
    for (const ReaderCase& row : cases) {
        SCOPED_TRACE(row.name);
        const mcp::Request read = mcp::readRequest(row.received, endpoint);
        EXPECT_EQ(read.state, row.state);
        EXPECT_EQ(read.status, row.status);
        if (row.state == State::Complete) {
            EXPECT_EQ(read.message.value("method").toString(), QStringLiteral("ping"));
        }
    }
}

// The token counts as shown on the strength of the request line, before headers or body arrive.
// The line must have its CRLF, all three words and exactly the endpoint's path: one character
// short, or no HTTP version, and the answer is false. The server tests further down lean on this
// when they send a request line and nothing else.
TEST(McpRequestReader, TheTokenShowsOnceTheRequestLineNamesTheEndpoint)
{
    EXPECT_TRUE(mcp::presentsToken("POST /token/mcp HTTP/1.1\r\n", endpoint));
    EXPECT_TRUE(mcp::presentsToken(post(ping), endpoint));
    EXPECT_FALSE(mcp::presentsToken("POST /token/mcp HTTP/1.1", endpoint)) << "the line is not whole yet";
    EXPECT_FALSE(mcp::presentsToken("POST /token/mc HTTP/1.1\r\n", endpoint));
    EXPECT_FALSE(mcp::presentsToken("POST /token/mcp\r\n", endpoint));
    EXPECT_FALSE(mcp::presentsToken({}, endpoint));
}

TEST(McpRequestReader, SplitReadsCompleteWithTheLastByte)
{
    const QByteArray whole = post(ping);
    // Every proper prefix, the empty one included, must read as incomplete. A reader that judged a
    // half-received path or a half-received JSON body would refuse a good request whenever the
    // network split it there. The assertion stops at the first bad cut and prints it.
    for (qsizetype cut = 0; cut < whole.size(); ++cut)
        ASSERT_EQ(mcp::readRequest(whole.left(cut), endpoint).state, mcp::Request::State::Incomplete) << cut;
    EXPECT_EQ(mcp::readRequest(whole, endpoint).state, mcp::Request::State::Complete);
}

TEST(McpRequestReader, AnswersHaveTheirExactBytes)
{
    // Whole byte strings are compared, so header order and the reason word count too. A 200
    // carries its body, a 413 drops the one it is given and states length 0, and 405 has its own
    // text with the Allow header.
    EXPECT_EQ(mcp::response(200, "{}"),
        QByteArray("HTTP/1.1 200 Response\r\nContent-Type: application/json\r\nConnection: close\r\n"
                   "Content-Length: 2\r\n\r\n{}"));
    EXPECT_EQ(mcp::response(413, "ignored"),
        QByteArray("HTTP/1.1 413 Response\r\nContent-Type: application/json\r\nConnection: close\r\n"
                   "Content-Length: 0\r\n\r\n"));
    EXPECT_EQ(mcp::response(405),
        QByteArray("HTTP/1.1 405 Method Not Allowed\r\nAllow: POST\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"));
    // A shared prefix is not enough: "abc" against "abcd", and an empty string against "a", must
    // both differ.
    EXPECT_TRUE(mcp::sameSecret("abc", "abc"));
    EXPECT_FALSE(mcp::sameSecret("abc", "abd"));
    EXPECT_FALSE(mcp::sameSecret("abc", "abcd"));
    EXPECT_FALSE(mcp::sameSecret("", "a"));
}

namespace {

// An agent whose MCP server listens, with the scripted CLI as its program so that a request can
// be made to run, and one window for the UI snapshot.
struct ServerFixture {
    // Members are destroyed in reverse order, so the window goes before the engine that created
    // it, and the directory with the script and log goes last.
    QTemporaryDir logs;
    std::unique_ptr<test::SessionAgent> f;
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;

    // The token time defaults to the product's own value, while the connection lifetime is set
    // here. Tests that wait for a limit to strike pass shorter times.
    explicit ServerFixture(int connectionMs = 15000, int tokenMs = AgentTimings().mcpTokenMs)
    {
        test::writeFile(logs.filePath(QStringLiteral("script.txt")), {});
        // The environment and the program path are in place before the agent exists, so the CLI it
        // launches inherits the log and script paths. The script is an empty file.
        qputenv("FAKE_AGENT_LOG", logs.filePath(QStringLiteral("agent.log")).toUtf8());
        qputenv("FAKE_AGENT_SCRIPT", logs.filePath(QStringLiteral("script.txt")).toUtf8());
        QSettings().setValue(QStringLiteral("agent/codexPath"), QStringLiteral(TESK_FAKE_AGENT));
        f = std::make_unique<test::SessionAgent>();
        AgentTimings timings;
        timings.mcpConnectionMs = connectionMs;
        timings.mcpTokenMs = tokenMs;
        f->agent->setTimings(timings);
        EXPECT_TRUE(f->agent->startMcpServer());
    }
    ~ServerFixture()
    {
        // The agent goes first, while the variables its CLI was started with are still set.
        f.reset();
        qunsetenv("FAKE_AGENT_LOG");
        qunsetenv("FAKE_AGENT_SCRIPT");
    }

    EditorAgent& agent() { return *f->agent; }
    QUrl url() const { return f->agent->mcpEndpoint(); }

    void showWindow()
    {
        // The assertions below return from this function alone, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop as well. Waiting for exposure means there is something
        // drawn for a snapshot to take.
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nWindow { title: \"Main\"; width: 64; height: 48; visible: true }", QUrl());
        window.reset(qobject_cast<QQuickWindow*>(component.create()));
        ASSERT_TRUE(window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // Sends bytes on a fresh connection and collects everything until the server closes it.
    QByteArray exchange(const QByteArray& request, int waitMs = 60000)
    {
        QTcpSocket socket;
        // A server that drops the connection at once may close it within the same wait, before
        // the state could be read as connected: the signal says it was.
        bool connected = false;
        QObject::connect(&socket, &QTcpSocket::connected, &socket, [&connected] { connected = true; });
        socket.connectToHost(QHostAddress::LocalHost, quint16(url().port()));
        EXPECT_TRUE(QTest::qWaitFor([&] { return connected; }, 60000));
        socket.write(request);
        QByteArray answer;
        // An empty result therefore means that the server closed without a word, which the
        // connection limit tests compare against. The prefix keeps a connection left open from
        // passing either as that or as an answer starting with "HTTP/1.1".
        const bool closed = readUntilClosed(socket, answer, waitMs);
        // The caller sees a connection left open as no answer at all.
        return closed ? answer : QByteArray("(still open) ") + answer;
    }
    QJsonObject rpc(const QJsonObject& message)
    {
        const QByteArray body = QJsonDocument(message).toJson(QJsonDocument::Compact);
        // Everything after the blank line is the JSON body. If there is no blank line, indexOf
        // gives -1 and the parse starts at offset 3 of something that is not JSON, which gives an
        // empty object. The caller's comparison then fails instead of the helper crashing.
        const QByteArray answer = exchange(post(body, url().path().toUtf8()));
        return QJsonDocument::fromJson(answer.mid(answer.indexOf("\r\n\r\n") + 4)).object();
    }
    QJsonObject call(const QString& name, const QJsonObject& arguments = {})
    {
        // Returns the `result` member, so a JSON-RPC error shows up here as an empty object. A
        // tool that fails still has a result, with `isError` set to true.
        return rpc({{"jsonrpc", "2.0"}, {"id", "c1"}, {"method", "tools/call"},
                       {"params", QJsonObject{{"name", name}, {"arguments", arguments}}}})
            .value("result")
            .toObject();
    }
    QString lastLine() const
    {
        return f->agent->messageList().isEmpty() ? QString()
                                                 : f->agent->messageList().constLast().toMap().value("text").toString();
    }
};

} // namespace

TEST(McpServer, ListensOnLoopbackUnderAFreshLongToken)
{
    ServerFixture server;
    const QUrl first = server.url();
    EXPECT_EQ(first.host(), QStringLiteral("127.0.0.1"));
    // One slash, 72 characters of token and the four of "/mcp" make 77.
    EXPECT_EQ(first.path().size(), 1 + 72 + 4);
    // A second start on a running server is allowed and replaces the token. The old path is then
    // sent to the new port, so the 404 comes from the path and not from a dead port.
    EXPECT_TRUE(server.agent().startMcpServer());
    EXPECT_NE(server.url().path(), first.path());
    const QByteArray old = server.exchange(post(ping, first.path().toUtf8()));
    EXPECT_TRUE(old.startsWith("HTTP/1.1 404 Response\r\n")) << old.toStdString();
    // A connection made before the server closes reaches nothing after it, not even the
    // path of an empty token.
    QTcpSocket early;
    early.connectToHost(QHostAddress::LocalHost, quint16(server.url().port()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return early.state() == QAbstractSocket::ConnectedState; }, 60000));
    // Gives the server time to accept the connection. The client can be connected as soon as the
    // system has queued it, and closing the server before it was accepted would test something
    // else.
    QTest::qWait(50);
    server.agent().reset();
    EXPECT_TRUE(server.url().isEmpty());
    // With an empty token, the slash and "/mcp" would join to "//mcp". An endpoint cleared by the
    // reset must not start to match that path.
    early.write(post(ping, "//mcp"));
    QByteArray answer;
    ASSERT_TRUE(readUntilClosed(early, answer));
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 404 Response\r\n")) << answer.toStdString();
}

TEST(McpServer, EveryAnswerClosesItsConnection)
{
    ServerFixture server;
    const QByteArray path = server.url().path().toUtf8();
    // A message without an id is a notification, which JSON-RPC leaves without a reply, so the
    // answer is 202 with an empty body.
    const QByteArray notification
        = server.exchange(post(R"({"jsonrpc":"2.0","method":"notifications/initialized"})", path));
    EXPECT_EQ(notification,
        QByteArray("HTTP/1.1 202 Response\r\nContent-Type: application/json\r\nConnection: close\r\n"
                   "Content-Length: 0\r\n\r\n"));
    const QByteArray pong = server.exchange(post(ping, path));
    // QJsonObject keeps its keys sorted, so `id` comes before `jsonrpc` whatever order the server
    // fills them in. The body is 36 bytes.
    EXPECT_EQ(pong,
        QByteArray("HTTP/1.1 200 Response\r\nContent-Type: application/json\r\nConnection: close\r\n"
                   "Content-Length: 36\r\n\r\n{\"id\":1,\"jsonrpc\":\"2.0\",\"result\":{}}"));
    EXPECT_TRUE(server.exchange("GET " + path + " HTTP/1.1\r\n\r\n").startsWith("HTTP/1.1 405 Method Not Allowed\r\n"));
    // Split into pieces, answered once the last one is in.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(server.url().port()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 60000));
    const QByteArray whole = post(ping, path);
    // The path alone is 77 characters, so both cuts, at 10 and at 50 bytes, fall inside it. The
    // pauses let each piece arrive by itself and leave time for a premature answer, which the
    // bytesAvailable check would catch.
    socket.write(whole.left(10));
    QTest::qWait(100);
    socket.write(whole.mid(10, 40));
    QTest::qWait(100);
    EXPECT_EQ(socket.bytesAvailable(), 0);
    socket.write(whole.mid(50));
    QByteArray answer;
    ASSERT_TRUE(readUntilClosed(socket, answer));
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 200 Response\r\n"));
}

namespace {

// `count` connections to the server, each connected, each sent `bytes`.
std::vector<std::unique_ptr<QTcpSocket>> openConnections(const QUrl& url, int count, const QByteArray& bytes = {})
{
    // Held by pointer because a QTcpSocket can be neither copied nor moved. The caller must keep
    // the vector alive: destroying it closes the connections and frees their places.
    std::vector<std::unique_ptr<QTcpSocket>> sockets;
    for (int i = 0; i < count; ++i) {
        sockets.push_back(std::make_unique<QTcpSocket>());
        sockets.back()->connectToHost(QHostAddress::LocalHost, quint16(url.port()));
    }
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return std::all_of(sockets.cbegin(), sockets.cend(),
                [](const auto& socket) { return socket->state() == QAbstractSocket::ConnectedState; });
        },
        60000));
    for (const auto& socket : sockets)
        socket->write(bytes);
    // Lets the server take in the connections and their bytes before the caller opens the next
    // one, whose fate depends on what these have shown.
    QTest::qWait(50);
    return sockets;
}

bool allClosed(const std::vector<std::unique_ptr<QTcpSocket>>& sockets)
{
    return QTest::qWaitFor(
        [&] {
            return std::all_of(sockets.cbegin(), sockets.cend(),
                [](const auto& socket) { return socket->state() == QAbstractSocket::UnconnectedState; });
        },
        60000);
}

} // namespace

TEST(McpServer, SixteenSilentClientsCannotHoldTheRealClientOut)
{
    // A lifetime of 60 seconds against 3 for the token, so it is the token time that closes the
    // silent clients.
    ServerFixture server(60000, 3000);
    const std::vector<std::unique_ptr<QTcpSocket>> silent = openConnections(server.url(), 16);
    // One that has not shown the token gives way to the newcomer, which answers with it.
    EXPECT_TRUE(server.exchange(post(ping, server.url().path().toUtf8())).startsWith("HTTP/1.1 200"));
    // The rest are closed without a word once their time to show the token is up, long before
    // a connection's lifetime.
    ASSERT_TRUE(allClosed(silent));
    // This covers the one that gave way to the newcomer as well as those that ran out of time.
    for (const auto& socket : silent)
        EXPECT_EQ(socket->readAll(), QByteArray());
}

TEST(McpServer, AtSixteenConnectionsHoldingTheTokenOthersAreDroppedUntilTheirLifetimeEnds)
{
    // Four seconds must outlast opening the sixteen and trying the seventeenth, since the first is
    // expected to be still connected after that. The token time plays no part once the request
    // line has named the endpoint.
    ServerFixture server(4000);
    // Each has named the endpoint and waits for the rest of its request.
    const QByteArray started = "POST " + server.url().path().toUtf8() + " HTTP/1.1\r\n";
    const std::vector<std::unique_ptr<QTcpSocket>> waiting = openConnections(server.url(), 16, started);
    const QByteArray seventeenth = server.exchange(post(ping, server.url().path().toUtf8()));
    // Equal to an empty array means closed without an answer; a connection left waiting would
    // carry the "(still open)" prefix.
    EXPECT_EQ(seventeenth, QByteArray());
    EXPECT_EQ(waiting.front()->state(), QAbstractSocket::ConnectedState) << "the open ones stay";
    // The shortened lifetime ends them all without a word.
    ASSERT_TRUE(allClosed(waiting));
    EXPECT_EQ(waiting.front()->readAll(), QByteArray());
    // Then there is room again.
    EXPECT_TRUE(server.exchange(post(ping, server.url().path().toUtf8())).startsWith("HTTP/1.1 200"));
}

TEST(McpServer, TheMethodsOfTheProtocol)
{
    ServerFixture server;
    // The server gives back whatever protocol version the client asks for, even one it cannot
    // know, and falls back to 2024-11-05 when the request has no params. The id returns with its
    // type, a number here and a string below.
    const QJsonObject other = server.rpc({{"jsonrpc", "2.0"}, {"id", 7}, {"method", "initialize"},
        {"params", QJsonObject{{"protocolVersion", "2099-01-01"}}}});
    EXPECT_EQ(other.value("id").toInt(), 7);
    EXPECT_EQ(other.value("result").toObject().value("protocolVersion").toString(), QStringLiteral("2099-01-01"));
    EXPECT_EQ(other.value("result").toObject().value("serverInfo").toObject().value("name").toString(), "TESK");
    const QJsonObject plain = server.rpc({{"jsonrpc", "2.0"}, {"id", "x"}, {"method", "initialize"}});
    EXPECT_EQ(plain.value("result").toObject().value("protocolVersion").toString(), QStringLiteral("2024-11-05"));
    EXPECT_EQ(plain.value("id").toString(), QStringLiteral("x"));

    const QJsonArray tools = server.rpc({{"jsonrpc", "2.0"}, {"id", 2}, {"method", "tools/list"}})
                                 .value("result")
                                 .toObject()
                                 .value("tools")
                                 .toArray();
    ASSERT_EQ(tools.size(), 11);
    // keys() is sorted, so this is an exact match: a missing or an additional field in a tool's
    // entry fails.
    for (const QJsonValue& tool : tools)
        EXPECT_EQ(tool.toObject().keys(), (QStringList{"description", "inputSchema", "name"}));
    const QJsonObject unknown = server.rpc({{"jsonrpc", "2.0"}, {"id", 3}, {"method", "resources/list"}});
    // -32601 is JSON-RPC's code for a method not found, and it comes in `error` rather than in a
    // result.
    EXPECT_EQ(unknown.value("error"), (QJsonObject{{"code", -32601}, {"message", "Unsupported MCP method"}}));
}

TEST(McpServer, ToolCallsRunOnlyWhileARequestRuns)
{
    ServerFixture server;
    // With no request running, the refusal is an ordinary tool result with `isError` set, its text
    // a compact JSON object. It still leaves a line in the conversation, saying that the execution
    // failed.
    const QJsonObject idle = server.call("tesk_get_project");
    EXPECT_EQ(idle.value("isError"), true);
    EXPECT_EQ(idle.value("content").toArray().at(0).toObject().value("text").toString(),
        QStringLiteral(R"({"error":"inactive_session","ok":false})"));
    EXPECT_EQ(server.lastLine(), QStringLiteral("tesk_get_project: 执行失败"));

    server.f->host.commandAnswer = {{"ok", true}, {"result", 1}};
    server.agent().send(QStringLiteral("tidy the cut"));
    ASSERT_TRUE(server.agent().isRunning());
    // The conversation line names the command's `method` argument when there is one, here
    // seek(qlonglong). The call below has no `method`, so its line falls back to the tool's name.
    const QJsonObject command = server.call("tesk_command", {{"method", "seek(qlonglong)"}, {"args", QJsonArray{5}}});
    EXPECT_EQ(command.value("isError"), false);
    EXPECT_EQ(server.lastLine(), QStringLiteral("seek(qlonglong): 指令已执行"));
    server.call("tesk_command", {{"target", "editor"}});
    EXPECT_EQ(server.lastLine(), QStringLiteral("tesk_command: 指令已执行"));

    ASSERT_NO_FATAL_FAILURE(server.showWindow());
    const QJsonArray content = server.call("tesk_ui_snapshot").value("content").toArray();
    // The picture travels as an item of its own, in base64, and the text item no longer mentions
    // `imageUrl`. Decoding the data and finding the PNG signature shows that it is a real image.
    ASSERT_EQ(content.size(), 2);
    EXPECT_FALSE(content.at(0).toObject().value("text").toString().contains("imageUrl"));
    EXPECT_EQ(content.at(1).toObject().value("type").toString(), QStringLiteral("image"));
    EXPECT_EQ(content.at(1).toObject().value("mimeType").toString(), QStringLiteral("image/png"));
    EXPECT_TRUE(
        QByteArray::fromBase64(content.at(1).toObject().value("data").toString().toLatin1()).startsWith("\x89PNG"));
}

namespace {

// Runs the official client with the endpoint and the calls on its standard input.
QJsonObject runClient(ServerFixture& server, const QList<QJsonObject>& calls)
{
    QProcess client;
    client.setWorkingDirectory(QFileInfo(QStringLiteral(TESK_MCP_CLIENT)).absolutePath());
    client.start(QStringLiteral(TESK_NODE), {QStringLiteral(TESK_MCP_CLIENT)});
    EXPECT_TRUE(client.waitForStarted(10000));
    // The client reads lines: first the endpoint, then one call on each. Compact JSON has no line
    // breaks, so a call cannot spill over into the next line.
    QByteArray input = server.url().toString().toUtf8() + '\n';
    for (const QJsonObject& call : calls)
        input += QJsonDocument(call).toJson(QJsonDocument::Compact) + '\n';
    client.write(input);
    // Ends the client's input once the pending bytes are written, which tells it that no more
    // calls follow.
    client.closeWriteChannel();
    // Polling keeps this thread's events running while the client talks to the server in this
    // process; a blocking waitForFinished would not.
    EXPECT_TRUE(QTest::qWaitFor([&] { return client.state() == QProcess::NotRunning; }, 60000));
    EXPECT_EQ(client.exitCode(), 0) << client.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(client.readAllStandardOutput()).object();
}

} // namespace

TEST(McpServer, TheOfficialClientTalksToIt)
{
    ServerFixture server;
    const QJsonObject idle
        = runClient(server, {QJsonObject{{"name", "tesk_get_project"}, {"arguments", QJsonObject()}}});
    // The agreed version must be the one the client asked for. The next check rules out
    // 2024-11-05, so a match cannot come from the server's fallback.
    EXPECT_EQ(idle.value("protocolVersion"), idle.value("requested"));
    EXPECT_NE(idle.value("protocolVersion").toString(), QStringLiteral("2024-11-05"));
    EXPECT_EQ(idle.value("server").toObject().value("name").toString(), QStringLiteral("TESK"));
    EXPECT_EQ(idle.value("tools").toArray().size(), 11);
    EXPECT_EQ(idle.value("tools").toArray().at(0).toString(), QStringLiteral("tesk_get_project"));
    const QJsonObject refused = idle.value("results").toArray().at(0).toObject();
    EXPECT_EQ(refused.value("isError"), true);
    EXPECT_TRUE(
        refused.value("content").toArray().at(0).toObject().value("text").toString().contains("inactive_session"));
    EXPECT_EQ(server.lastLine(), QStringLiteral("tesk_get_project: 执行失败"));

    ASSERT_NO_FATAL_FAILURE(server.showWindow());
    // The same tool path is now tried with a request running, so the snapshot gets through where
    // the first call was refused.
    server.agent().send(QStringLiteral("look at the editor"));
    ASSERT_TRUE(server.agent().isRunning());
    const QJsonObject running
        = runClient(server, {QJsonObject{{"name", "tesk_ui_snapshot"}, {"arguments", QJsonObject()}}});
    const QJsonArray content = running.value("results").toArray().at(0).toObject().value("content").toArray();
    ASSERT_EQ(content.size(), 2);
    EXPECT_EQ(content.at(0).toObject().value("type").toString(), QStringLiteral("text"));
    EXPECT_EQ(content.at(1).toObject().value("type").toString(), QStringLiteral("image"));
    EXPECT_EQ(content.at(1).toObject().value("mimeType").toString(), QStringLiteral("image/png"));
    EXPECT_EQ(server.lastLine(), QStringLiteral("tesk_ui_snapshot: 指令已执行"));
}

TEST(McpServerAlone, AnswersTheProtocolAndHandsToolCallsOn)
{
    QJsonObject called;
    int answered = 0;
    // The three callbacks supply the tool definitions, run a tool call and hear of each answer.
    // They capture the locals above by reference, so those are declared first and outlive the
    // server.
    McpServer server({[] {
                          return QJsonArray{QJsonObject{{"type", "function"}, {"name", "tesk_x"}}};
                      },
        [&](const QJsonObject& params) {
            called = params;
            return QJsonObject{{"isError", false}};
        },
        [&] { ++answered; }});
    EXPECT_TRUE(server.endpoint().isEmpty()) << "not listening yet";
    ASSERT_TRUE(server.start());
    const QByteArray path = server.endpoint().path().toUtf8();
    const auto exchange = [&](const QByteArray& request) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, quint16(server.endpoint().port()));
        // Blocking is enough for this step, because the system completes the handshake for a
        // listening socket before the server accepts it. The answer does need the event loop,
        // which readUntilClosed runs.
        EXPECT_TRUE(socket.waitForConnected(60000));
        socket.write(request);
        QByteArray answer;
        EXPECT_TRUE(readUntilClosed(socket, answer));
        return QJsonDocument::fromJson(answer.mid(answer.indexOf("\r\n\r\n") + 4)).object();
    };
    // The definition handed in also has a `type`, which does not appear in the list the client
    // gets.
    EXPECT_EQ(exchange(post(R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})", path)).value("result"),
        QJsonObject({{"tools", QJsonArray{QJsonObject{{"name", "tesk_x"}}}}}));
    const QJsonObject call = exchange(
        post(R"({"jsonrpc":"2.0","id":"c","method":"tools/call","params":{"name":"tesk_x","arguments":{}}})", path));
    // The handler's return value becomes the `result` as it is, and the handler received the
    // request's `params`, name and arguments together.
    EXPECT_EQ(call.value("result").toObject().value("isError"), QJsonValue(false));
    EXPECT_EQ(called.value("name").toString(), QStringLiteral("tesk_x"));
    // One for the list and one for the call, so protocol answers count as well as tool calls.
    EXPECT_EQ(answered, 2);
    server.close();
    EXPECT_TRUE(server.endpoint().isEmpty());
}
