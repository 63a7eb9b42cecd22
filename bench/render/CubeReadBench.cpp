// Reading a 65-point .cube LUT (274,625 rows) as a user's pick is checked, against a bare loop
// that reads the same file and converts its numbers with strtof.
#include "render/ColorGrade.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

namespace {

const QString& lutPath()
{
    static QTemporaryDir folder;
    static const QString path = [] {
        const QString file = folder.filePath(QStringLiteral("look-65.cube"));
        QByteArray text = "TITLE \"bench\"\nLUT_3D_SIZE 65\n";
        for (int b = 0; b < 65; ++b)
            for (int g = 0; g < 65; ++g)
                for (int r = 0; r < 65; ++r)
                    text += QByteArray::number(r / 64.0, 'f', 6) + ' ' + QByteArray::number(g / 64.0, 'f', 6) + ' '
                        + QByteArray::number(b / 64.0, 'f', 6) + '\n';
        QFile out(file);
        if (out.open(QIODevice::WriteOnly))
            out.write(text);
        return file;
    }();
    return path;
}

// The resident high-water mark in kB (VmHWM); `reset` first brings it down to what is resident now.
long residentPeakKilobytes(bool reset)
{
    if (reset) {
        const int clear = ::open("/proc/self/clear_refs", O_WRONLY);
        if (clear >= 0) {
            [[maybe_unused]] const ssize_t written = ::write(clear, "5", 1);
            ::close(clear);
        }
    }
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// How far one read raises the process's peak resident memory above what it holds before.
double readPeakGrowthMB(const QString& path)
{
    // Hand freed heap back first, so the read's own allocations show in the high-water mark.
    malloc_trim(0);
    const long before = residentPeakKilobytes(true);
    {
        QList<quint32> preview;
        tesk::readCube(path, &preview, nullptr);
    }
    return double(residentPeakKilobytes(false) - before) / 1024.0;
}

void ReadCube(benchmark::State& state)
{
    const QString& path = lutPath();
    const double growth = readPeakGrowthMB(path);
    for (auto _ : state) {
        QList<quint32> preview;
        const bool ok = tesk::readCube(path, &preview, nullptr);
        if (!ok) {
            state.SkipWithError("the LUT was refused");
            return;
        }
        benchmark::DoNotOptimize(preview.constData());
    }
    state.counters["peakGrowthMB"] = growth;
}
BENCHMARK(ReadCube)->Unit(benchmark::kMillisecond);

void BareStrtofLoop(benchmark::State& state)
{
    const QString& path = lutPath();
    for (auto _ : state) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("no LUT file");
            return;
        }
        const QByteArray bytes = file.readAll();
        const char* cursor = bytes.constData();
        const char* end = cursor + bytes.size();
        double sum = 0;
        while (cursor < end) {
            char* next = nullptr;
            const float value = std::strtof(cursor, &next);
            if (next == cursor)
                ++cursor;
            else
                cursor = next;
            sum += value;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BareStrtofLoop)->Unit(benchmark::kMillisecond);

} // namespace
