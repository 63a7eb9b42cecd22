// The agent's tools called as its CLI calls them: a `tools/call` request of tesk_get_project and
// of tesk_apply_edits (128 moves) on a fresh loopback connection to the editor's MCP server,
// answered and closed, on the open project at the validity limits. Against the direct call of
// the same tool writing its result as compact JSON, in the same run. A request runs meanwhile
// (the tests' scripted CLI stands in for the agent), as tools answer only then.
#include "OpenLimitProject.h"
#include "agent/EditorAgent.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpSocket>

#include <atomic>
#include <benchmark/benchmark.h>
#include <functional>
#include <thread>
#include <utility>

namespace {

using namespace tesk;

struct McpFixture : bench::OpenLimitProject {
    EditorAgent* agent = nullptr;
    QByteArray path;
    quint16 port = 0;
    quint64 requests = 0;

    McpFixture()
    {
        agent = qobject_cast<EditorAgent*>(editor->agentObject());
        if (!agent || !agent->startMcpServer())
            return;
#ifdef TESK_FAKE_AGENT
        agent->setExecutable(QStringLiteral(TESK_FAKE_AGENT));
#endif
        // The scripted CLI never answers the handshake: the request runs for the whole run.
        AgentTimings timings;
        timings.connectMs = 24 * 3600 * 1000;
        agent->setTimings(timings);
        path = agent->mcpEndpoint().path().toUtf8();
        port = quint16(agent->mcpEndpoint().port());
        agent->send(QStringLiteral("tidy the cut"));
        if (!agent->isRunning())
            qWarning("no request runs: %s", qPrintable(agent->property("status").toString()));
    }

    bool ready() const
    {
        return agent && port && agent->isRunning();
    }

    // 128 moves, each clip one second later than the open project has it, or back again.
    QJsonObject edits()
    {
        const QJsonObject snapshot = editor->automationSnapshot();
        const qint64 shift = requests % 2 == 0 ? 1000 : 0;
        QJsonArray operations;
        for (const Clip& clip : project.clips) {
            operations.append(QJsonObject{{"op", "move"}, {"id", clip.id}, {"start", double(clip.startMs + shift)}});
            if (operations.size() == 128)
                break;
        }
        return {{"requestId", QStringLiteral("bench-%1").arg(++requests)}, {"timelineId", snapshot.value("timelineId")},
            {"revision", snapshot.value("revision")}, {"operations", operations}};
    }

    // One request on its own connection from a thread of its own, as the CLI is a process of
    // its own: the answer, read until the server closes the connection, and the seconds from
    // the request's first byte to the close, as the client sees them. The editor's thread runs
    // its event loop meanwhile.
    std::pair<QByteArray, double> call(const QString& tool, const QJsonObject& arguments)
    {
        const QByteArray body = QJsonDocument(QJsonObject{{"jsonrpc", "2.0"}, {"id", 1}, {"method", "tools/call"},
                                                  {"params", QJsonObject{{"name", tool}, {"arguments", arguments}}}})
                                    .toJson(QJsonDocument::Compact);
        const QByteArray request = "POST " + path
            + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: "
            + QByteArray::number(body.size()) + "\r\n\r\n" + body;
        QByteArray answer;
        double seconds = 0;
        std::atomic_bool done = false;
        std::thread client([&] {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, port);
            if (socket.waitForConnected(5000)) {
                QElapsedTimer clock;
                clock.start();
                socket.write(request);
                while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(30000))
                    answer += socket.readAll();
                answer += socket.readAll();
                seconds = double(clock.nsecsElapsed()) / 1e9;
            }
            done = true;
        });
        bench::waitFor([&] { return done.load(); }, 60000);
        client.join();
        return {answer, seconds};
    }
};

McpFixture& fixture()
{
    static McpFixture made;
    return made;
}

// The body of an answer, from the headers' end on.
QByteArray bodyOf(const QByteArray& answer)
{
    return answer.mid(answer.indexOf("\r\n\r\n") + 4);
}

// Runs `call` once per iteration with the arguments `arguments` makes outside the timing; the
// call answers its seconds (negative to leave the timing to the benchmark) and, in `failure`,
// what went wrong.
void measure(benchmark::State& state, const std::function<QJsonObject(McpFixture&)>& arguments,
    const std::function<double(McpFixture&, const QJsonObject&, QByteArray& failure)>& call)
{
    McpFixture& f = fixture();
    if (!f.ready()) {
        state.SkipWithError("no running request");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        const QJsonObject made = arguments(f);
        state.ResumeTiming();
        QByteArray failure;
        const double seconds = call(f, made, failure);
        if (!failure.isEmpty()) {
            state.SkipWithError(failure.left(600).constData());
            break;
        }
        if (seconds >= 0)
            state.SetIterationTime(seconds);
    }
}

QJsonObject noArguments(McpFixture&)
{
    return {};
}

QJsonObject edits(McpFixture& f)
{
    return f.edits();
}

// The tool called directly, its result written as compact JSON.
std::function<double(McpFixture&, const QJsonObject&, QByteArray&)> direct(const QString& tool)
{
    return [tool](McpFixture& f, const QJsonObject& arguments, QByteArray& failure) {
        const QByteArray written = QJsonDocument(f.agent->invokeTool(tool, arguments)).toJson(QJsonDocument::Compact);
        if (!written.contains(R"("ok":true)"))
            failure = written;
        return -1.0;
    };
}

// The tool called over the loopback connection.
std::function<double(McpFixture&, const QJsonObject&, QByteArray&)> overLoopback(const QString& tool)
{
    return [tool](McpFixture& f, const QJsonObject& arguments, QByteArray& failure) {
        const auto [answer, seconds] = f.call(tool, arguments);
        if (!answer.startsWith("HTTP/1.1 200") || !answer.contains(R"(\"ok\":true)"))
            failure = bodyOf(answer);
        return seconds;
    };
}

void DirectGetProject(benchmark::State& state)
{
    measure(state, noArguments, direct(QStringLiteral("tesk_get_project")));
}
BENCHMARK(DirectGetProject)->Unit(benchmark::kMillisecond);

void ToolCallGetProject(benchmark::State& state)
{
    measure(state, noArguments, overLoopback(QStringLiteral("tesk_get_project")));
}
BENCHMARK(ToolCallGetProject)->UseManualTime()->Unit(benchmark::kMillisecond);

void DirectApplyEdits(benchmark::State& state)
{
    measure(state, edits, direct(QStringLiteral("tesk_apply_edits")));
}
BENCHMARK(DirectApplyEdits)->Unit(benchmark::kMillisecond);

void ToolCallApplyEdits(benchmark::State& state)
{
    measure(state, edits, overLoopback(QStringLiteral("tesk_apply_edits")));
}
BENCHMARK(ToolCallApplyEdits)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
