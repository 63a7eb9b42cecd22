// A streamed answer as the CLI writes it: 2,000 lines into a conversation of 500 messages, fed
// to the agent's output reader in 4 KiB pieces, against parsing the same lines with
// QJsonDocument alone. Codex streams "item/agentMessage/delta" lines, WorkBuddy "session/update"
// chunks. The publications of the conversation in a run are counted: the pieces grow the last
// message in place and leave publishing to the 32 ms timer, so only the answer's first line
// announces itself.
#include "../BenchApplication.h"
#include "AgentBenchSettings.h"
#include "StandInHost.h"
#include "agent/EditorAgent.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <benchmark/benchmark.h>

namespace {

using namespace tesk;

constexpr int conversationSize = 500;
constexpr int lineCount = 2000;
constexpr qsizetype pieceSize = 4096;

QByteArray deltaLine(const QByteArray& item, const QByteArray& text)
{
    return R"({"method":"item/agentMessage/delta","params":{"itemId":")" + item + R"(","delta":")" + text + "\"}}\n";
}

QByteArray chunkLine(const QByteArray& text)
{
    return R"({"jsonrpc":"2.0","method":"session/update","params":{"sessionId":"s-1","update":{)"
           R"("sessionUpdate":"agent_message_chunk","content":{"type":"text","text":")"
        + text + "\"}}}}\n";
}

QByteArray streamedLines(bool workBuddy)
{
    QByteArray all;
    for (int i = 0; i < lineCount; ++i) {
        const QByteArray text = "word " + QByteArray::number(i) + ", and a little more text ";
        all += workBuddy ? chunkLine(text) : deltaLine("streamed", text);
    }
    return all;
}

// The conversation of 500 earlier messages, then, for WorkBuddy, its open session.
void prepare(EditorAgent& agent, bool workBuddy)
{
    agent.setProvider(QStringLiteral("Codex"));
    agent.reset();
    QByteArray earlier;
    for (int i = 0; i < conversationSize; ++i)
        earlier += deltaLine("earlier-" + QByteArray::number(i), "an earlier answer of the conversation");
    agent.readOutputBytes(earlier);
    if (workBuddy) {
        agent.setProvider(QStringLiteral("WorkBuddy"));
        agent.readOutputBytes(R"({"jsonrpc":"2.0","id":2,"result":{"sessionId":"s-1"}})"
                              "\n");
    }
}

void BM_AgentStreamedAnswer(benchmark::State& state, bool workBuddy)
{
    bench::application();
    bench::agentSettingsFolder();
    test::StandInHost host;
    EditorAgent agent(host);
    const QByteArray lines = streamedLines(workBuddy);
    qint64 publications = 0;
    for (auto _ : state) {
        state.PauseTiming();
        prepare(agent, workBuddy);
        QSignalSpy published(&agent, &EditorAgent::messagesChanged);
        state.ResumeTiming();
        for (qsizetype at = 0; at < lines.size(); at += pieceSize)
            agent.readOutputBytes(lines.mid(at, pieceSize));
        state.PauseTiming();
        publications += published.count();
        if (agent.messageList().size() != conversationSize + 1) {
            state.SkipWithError("the stream did not grow one message");
            break;
        }
        state.ResumeTiming();
    }
    agent.setProvider(QStringLiteral("Codex"));
    state.counters["publications"] = benchmark::Counter(double(publications), benchmark::Counter::kAvgIterations);
}

void BM_BareJsonParse(benchmark::State& state, bool workBuddy)
{
    const QByteArray lines = streamedLines(workBuddy);
    for (auto _ : state) {
        qsizetype start = 0;
        int objects = 0;
        for (qsizetype end = lines.indexOf('\n'); end >= 0; end = lines.indexOf('\n', start)) {
            objects
                += QJsonDocument::fromJson(QByteArray::fromRawData(lines.constData() + start, end - start)).isObject();
            start = end + 1;
        }
        benchmark::DoNotOptimize(objects);
    }
}

BENCHMARK_CAPTURE(BM_AgentStreamedAnswer, Codex, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BareJsonParse, Codex, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AgentStreamedAnswer, WorkBuddy, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BareJsonParse, WorkBuddy, true)->Unit(benchmark::kMillisecond);

} // namespace
