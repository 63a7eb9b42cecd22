// One 1920 × 1080 frame handed from the code host to the editor through the frame block,
// against the bare work underneath: copying the same bytes twice.
#include "codeanimation/SharedFrameReader.h"
#include "codehost/SharedFrameWriter.h"

#include <QUuid>
#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>

namespace {

// Times two loops over the same 1920 × 1080 frame of four bytes per pixel, 8,294,400 bytes. The
// first loop runs two plain memcpy calls, the second a writeFrame followed by a poll of the same
// block. Buffers, writer and reader are set up before the timed loops, so neither result includes
// that cost.
constexpr int width = 1920;
constexpr int height = 1080;

void BareTwoCopies(benchmark::State& state)
{
    std::vector<uchar> source(size_t(width) * height * 4, 77);
    std::vector<uchar> block(source.size() + 64);
    std::vector<uchar> frame(source.size());
    for (auto _ : state) {
        std::memcpy(block.data() + 64, source.data(), source.size());
        std::memcpy(frame.data(), block.data() + 64, source.size());
        // Without these two barriers the compiler could drop the copies, since nothing else reads
        // the frame.
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BareTwoCopies)->Unit(benchmark::kMicrosecond);

void FrameThroughTheBlock(benchmark::State& state)
{
    // Google Benchmark may call this function several times while it settles the iteration count,
    // so each call makes its own block name.
    const QString name
        = QStringLiteral("/TeskCode-") + QString::fromLatin1(QUuid::createUuid().toByteArray(QUuid::Id128));
    tesk::codehost::SharedFrameWriter writer;
    if (!writer.open(name, width, height)) {
        state.SkipWithError("no frame block");
        return;
    }
    tesk::SharedFrameReader reader(name, QSize(width, height));
    std::vector<uchar> source(size_t(width) * height * 4, 77);
    qint64 request = 0;
    for (auto _ : state) {
        ++request;
        writer.writeFrame(source.data(), width, height, false, request, request);
        auto frame = reader.poll();
        if (!frame) {
            state.SkipWithError("frame not read back");
            return;
        }
        benchmark::DoNotOptimize(frame->image.constBits());
    }
}
BENCHMARK(FrameThroughTheBlock)->Unit(benchmark::kMicrosecond);

} // namespace
