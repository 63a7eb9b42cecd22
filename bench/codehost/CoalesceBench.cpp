// One batch of scrub lines folded into one page update, against the bare work underneath:
// parsing the same lines with the same JSON reader.
#include "codehost/HostCommands.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <benchmark/benchmark.h>

namespace {

// Times two ways through the same thousand compact JSON lines: one parses each line separately and
// counts its keys, the other hands the whole list to coalesceCommands in one call. The list is
// built before each timed loop, so its cost is not counted. The line at index 500 also carries a 2
// MiB source, which outweighs all the other lines together.
QList<QByteArray> scrubLines()
{
    QList<QByteArray> lines;
    const QByteArray source(2 * 1024 * 1024, 'x');
    for (int i = 0; i < 1000; ++i) {
        QJsonObject line{{QStringLiteral("time"), i * 16}, {QStringLiteral("request"), i + 1}};
        if (i == 500)
            line.insert(
                QStringLiteral("document"), QJsonObject{{QStringLiteral("source"), QString::fromLatin1(source)}});
        lines.append(QJsonDocument(line).toJson(QJsonDocument::Compact));
    }
    return lines;
}

void BareParse(benchmark::State& state)
{
    const QList<QByteArray> lines = scrubLines();
    for (auto _ : state) {
        int keys = 0;
        for (const QByteArray& line : lines)
            keys += int(QJsonDocument::fromJson(line).object().size());
        // The sum is 999 * 2 + 3 = 2001; using it keeps the parsing from being optimised away.
        benchmark::DoNotOptimize(keys);
    }
}
BENCHMARK(BareParse)->Unit(benchmark::kMillisecond);

void Coalesce(benchmark::State& state)
{
    const QList<QByteArray> lines = scrubLines();
    for (auto _ : state) {
        const auto batch = tesk::codehost::coalesceCommands(lines);
        benchmark::DoNotOptimize(batch.script.size());
    }
}
BENCHMARK(Coalesce)->Unit(benchmark::kMillisecond);

} // namespace
