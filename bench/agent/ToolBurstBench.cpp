// A burst of tool calls from the CLI ("item/tool/call"), each reported as a line of the
// conversation kept in the session: the longest hold of the GUI thread during 2,000 calls next
// to the longest during 100 calls, both measured in the same run over sessions of their own.
// The short bursts run 20 times, each into a session of its own, so both worst gaps are taken
// over 2,000 calls: a rare stall of the machine is as likely in either, and what differs is only
// how long the conversation has grown. Both are measured in five rounds, and each figure is the
// median of its rounds' worst gaps, so one stall of a busy machine does not decide it.
// Goal: the worst gap of 2,000 calls <= 2x the worst gap of 100 calls, so the work of one call
// does not grow with the conversation. Each gap is taken as wall time and as the GUI thread's
// own processor time; the second, which a busy machine's scheduling does not stretch, carries
// the goal ("ratio").
#include "../BenchApplication.h"
#include "AgentBenchSettings.h"
#include "StandInHost.h"
#include "agent/EditorAgent.h"
#include "bench/Goal.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <ctime>
#include <vector>

namespace {

using namespace tesk;

QJsonObject toolCall(int index)
{
    return QJsonObject{
        {QStringLiteral("id"), index + 1000},
        {QStringLiteral("method"), QStringLiteral("item/tool/call")},
        {QStringLiteral("params"),
            QJsonObject{{QStringLiteral("threadId"), QStringLiteral("th-1")},
                {QStringLiteral("tool"), QStringLiteral("tesk_get_project")},
                {QStringLiteral("arguments"), QJsonObject()}}},
    };
}

qint64 threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The longest times one call, with the events it posted, keeps the GUI thread.
struct Gaps {
    qint64 wallNs = 0;
    qint64 cpuNs = 0;
};

// The worst gaps over `calls` calls into a new session, after a few that make its folder and file.
Gaps worstGaps(int calls)
{
    constexpr int warmUp = 10;
    QTemporaryDir project;
    test::StandInHost host;
    host.folder = project.path();
    EditorAgent agent(host);
    agent.projectEntered();
    for (int i = 0; i < warmUp; ++i)
        agent.receive(toolCall(-warmUp + i));
    QCoreApplication::processEvents();
    Gaps worst;
    QElapsedTimer clock;
    for (int i = 0; i < calls; ++i) {
        const qint64 cpu = threadCpuNs();
        clock.start();
        agent.receive(toolCall(i));
        QCoreApplication::processEvents();
        worst.wallNs = std::max(worst.wallNs, clock.nsecsElapsed());
        worst.cpuNs = std::max(worst.cpuNs, threadCpuNs() - cpu);
    }
    return worst;
}

// The worst gaps of `bursts` bursts of `calls` calls each.
Gaps worstOfBursts(int bursts, int calls)
{
    Gaps worst;
    for (int i = 0; i < bursts; ++i) {
        const Gaps burst = worstGaps(calls);
        worst.wallNs = std::max(worst.wallNs, burst.wallNs);
        worst.cpuNs = std::max(worst.cpuNs, burst.cpuNs);
    }
    return worst;
}

qint64 median(std::vector<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

void BM_AgentToolCallBurst(benchmark::State& state)
{
    bench::application();
    bench::agentSettingsFolder();
    constexpr int rounds = 5;
    constexpr int shortBursts = 20;
    std::vector<qint64> fewWall, fewCpu, manyWall, manyCpu;
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            const Gaps few = worstOfBursts(shortBursts, 100);
            const Gaps many = worstOfBursts(1, 2000);
            fewWall.push_back(few.wallNs);
            fewCpu.push_back(few.cpuNs);
            manyWall.push_back(many.wallNs);
            manyCpu.push_back(many.cpuNs);
        }
    }
    const Gaps few{median(fewWall), median(fewCpu)};
    const Gaps many{median(manyWall), median(manyCpu)};
    state.counters["wall100_ms"] = double(few.wallNs) / 1e6;
    state.counters["wall2000_ms"] = double(many.wallNs) / 1e6;
    state.counters["cpu100_ms"] = double(few.cpuNs) / 1e6;
    state.counters["cpu2000_ms"] = double(many.cpuNs) / 1e6;
    state.counters["ratio"] = few.cpuNs > 0 ? double(many.cpuNs) / double(few.cpuNs) : 0;
    state.counters["wallRatio"] = few.wallNs > 0 ? double(many.wallNs) / double(few.wallNs) : 0;
    tesk::bench::goals(state, {tesk::bench::counterGoal("ratio", 2)});
}

BENCHMARK(BM_AgentToolCallBurst)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
