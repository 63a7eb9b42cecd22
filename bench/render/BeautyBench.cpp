// The monitor retouches every frame of a clip with beauty settings: one face on a 1080p frame
// with every skin amount, make-up in every category and 20 warps, and the final warp alone,
// against a bare loop that samples every pixel of the frame bilinearly at a half-pixel offset
// (the floor of one full-frame warp).
#include "render/BeautyEffects.h"
#include "render/BeautyGeometry.h"
#include "render/TransitionFields.h"
#include "tests/render/BeautyFixtures.h"

#include <benchmark/benchmark.h>
#include <cmath>

namespace {

using tesk::beautytest::faceIn;
using tesk::beautytest::Vision;

const QSize frameSize(1920, 1080);

QImage frame()
{
    QImage image(frameSize, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] = qRgb(150 + (x * 7 + y * 3) % 60, 110 + (x + y * 5) % 40, 90 + (x * 3 + y) % 30);
    }
    return image;
}

QJsonObject values()
{
    QJsonObject v;
    for (const char* key : {"smooth", "white", "even", "plump", "blemish", "fold", "dark", "clear", "tone"})
        v.insert(QLatin1String(key), 60);
    // 20 warps: two from plump, the rest from the shape keys.
    for (const char* key : {"smallFace", "slimFace", "chin", "jaw", "hairline", "eyeSize", "eyeDistance", "browHeight",
             "browTilt", "noseSlim", "noseTip", "mouthSize", "smile"})
        v.insert(QLatin1String(key), 40);
    for (const char* category : {"kit", "lipstick", "blush", "contour", "aegyo", "brow", "lash", "liner", "shadow",
             "lens", "highlight", "freckle"})
        v.insert(QStringLiteral("makeup:") + QLatin1String(category), 3);
    return v;
}

const QJsonObject& face()
{
    static const QJsonObject entry = faceIn(QRectF(760, 300, 400, 480), frameSize);
    return entry;
}

void BareBilinearBaseline(benchmark::State& state)
{
    const QImage input = frame();
    QImage output(input.size(), input.format());
    const int width = input.width();
    const int height = input.height();
    for (auto _ : state) {
        for (int y = 0; y < height; ++y) {
            auto* out = reinterpret_cast<quint32*>(output.scanLine(y));
            const double sy = std::min(y + 0.5, double(height - 1));
            const int y0 = int(sy);
            const int y1 = std::min(y0 + 1, height - 1);
            const double fy = sy - y0;
            const auto* row0 = reinterpret_cast<const quint32*>(input.constScanLine(y0));
            const auto* row1 = reinterpret_cast<const quint32*>(input.constScanLine(y1));
            for (int x = 0; x < width; ++x) {
                const double sx = std::min(x + 0.5, double(width - 1));
                const int x0 = int(sx);
                const int x1 = std::min(x0 + 1, width - 1);
                const double fx = sx - x0;
                quint32 packed = 0;
                for (int shift = 0; shift < 32; shift += 8) {
                    const auto byte = [shift](quint32 p) { return double((p >> shift) & 0xFF); };
                    const double value = (byte(row0[x0]) * (1 - fx) + byte(row0[x1]) * fx) * (1 - fy)
                        + (byte(row1[x0]) * (1 - fx) + byte(row1[x1]) * fx) * fy;
                    packed |= quint32(value + 0.5) << shift;
                }
                out[x] = packed;
            }
        }
        benchmark::DoNotOptimize(output.constBits());
    }
}
BENCHMARK(BareBilinearBaseline)->Unit(benchmark::kMillisecond);

// The argument is the size of the pixel pool every pass spreads its bands over: the blur, the
// skin retouch with its mask, the brightening, the make-up and the warp.
void RenderBeautyOneFace(benchmark::State& state)
{
    QThreadPool pool;
    pool.setMaxThreadCount(int(state.range(0)));
    tesk::VisionCaches visionCache;
    const Vision vision(QJsonObject{{"faces", QJsonArray{face()}}});
    const QJsonObject visual{{"beautyEnabled", true}, {"bodyEnabled", false},
        {"beautyObjects", QJsonObject{{"f", QJsonObject{{"values", values()}}}}}, {"visionData", vision.path()}};
    const QImage input = frame();
    const tesk::BeautyLook look = tesk::beautyLook(visual);
    for (auto _ : state)
        benchmark::DoNotOptimize(tesk::renderBeauty(input, look, 0, visionCache, pool));
}
BENCHMARK(RenderBeautyOneFace)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

void WarpImageTwentyWarps(benchmark::State& state)
{
    const QList<tesk::beauty::Warp> warps = tesk::beauty::targetWarps(
        tesk::visionPerson(face()), false, tesk::beautyPersonLook(QJsonObject{{"values", values()}}), frameSize);
    if (warps.size() != 20) {
        state.SkipWithError("the settings no longer make 20 warps");
        return;
    }
    const QImage input = frame();
    QThreadPool pool;
    pool.setMaxThreadCount(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(tesk::beauty::warpImage(input, warps, pool));
}
BENCHMARK(WarpImageTwentyWarps)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
