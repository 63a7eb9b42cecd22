// The per-frame grade of a 1080p picture through a cached cube, against ffmpeg's lut3d filter
// (trilinear, the same 33-point cube as a .cube file, 4 filter threads) on the same frame; and
// the cube's build on a miss on the lattice threads, against the same build on one thread.
#include "model/settings/ColorGrade.h"
#include "platform/FfmpegLocator.h"
#include "render/ColorGrade.h"
#include "render/ColorGradeCube.h"
#include "render/RenderCaches.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace tesk;

namespace {

constexpr int frames = 300;

QImage frame()
{
    QImage image(1920, 1080, QImage::Format_ARGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 1920, 1080);
    gradient.setColorAt(0, QColor(20, 40, 160));
    gradient.setColorAt(0.5, QColor(200, 120, 60));
    gradient.setColorAt(1, QColor(240, 230, 40));
    painter.fillRect(image.rect(), gradient);
    painter.fillRect(300, 200, 400, 300, QColor(30, 200, 90));
    return image;
}

QJsonObject withKeys(std::initializer_list<std::pair<const char*, QJsonValue>> keys)
{
    QJsonObject settings = colorDefaults();
    for (const auto& [key, value] : keys)
        settings.insert(QLatin1String(key), value);
    return settings;
}

// A grade of the Adjust and RGB sections, the look of an ordinary clip.
QJsonObject clipGrade()
{
    return withKeys({{"gradeAdjustEnabled", true}, {"gradeSaturation", 25}, {"gradeContrast", 15},
        {"gradeTemperature", 10}, {"gradeRgbEnabled", true},
        {"gradeCurveMaster", QJsonArray{QJsonArray{0, 0.05}, QJsonArray{0.5, 0.55}, QJsonArray{1, 0.95}}}});
}

grade::Cube lattice(const QJsonObject& merged, const grade::Cube& lut)
{
    grade::Cube cube;
    cube.size = 33;
    cube.values.resize(33 * 33 * 33);
    const GradeLook stages = gradeLook(merged);
    for (int b = 0; b < 33; ++b)
        for (int g = 0; g < 33; ++g)
            for (int r = 0; r < 33; ++r)
                cube.values[r + 33 * g + 1089 * b] = grade::transform(QVector3D(r / 32.0f, g / 32.0f, b / 32.0f),
                    stages, lut, QVector3D(0.5f, 0.5f, 0.5f), QVector3D(0.2f, 0.2f, 0.2f));
    return cube;
}

bool writeCube(const grade::Cube& cube, const QString& path)
{
    QByteArray text = "LUT_3D_SIZE " + QByteArray::number(cube.size) + '\n';
    for (const QVector3D& v : cube.values)
        text += QByteArray::number(v.x(), 'f', 7) + ' ' + QByteArray::number(v.y(), 'f', 7) + ' '
            + QByteArray::number(v.z(), 'f', 7) + '\n';
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

void GradeCachedFrame(benchmark::State& state)
{
    RenderCaches caches;
    const QImage picture = frame();
    const GradeLook settings = gradeLook(clipGrade());
    benchmark::DoNotOptimize(gradeImage(picture, settings, caches).constBits());
    for (auto _ : state) {
        const QImage graded = gradeImage(picture, settings, caches);
        benchmark::DoNotOptimize(graded.constBits());
    }
}
BENCHMARK(GradeCachedFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// Wall time of one ffmpeg run over the frame repeated `frames` times, with or without lut3d.
double ffmpegSeconds(const QString& raw, const QString& cube, bool filtered)
{
    QStringList arguments{"-v", "error", "-nostdin", "-filter_threads", "4", "-stream_loop",
        QString::number(frames - 1), "-f", "rawvideo", "-pix_fmt", "bgra", "-s", "1920x1080", "-framerate", "30", "-i",
        raw};
    if (filtered)
        arguments << "-vf" << QStringLiteral("lut3d=file=%1:interp=trilinear").arg(cube);
    arguments << "-f"
              << "null"
              << "-";
    QProcess ffmpeg;
    QElapsedTimer timer;
    timer.start();
    ffmpeg.start(platform::ffmpegExecutable(), arguments);
    if (!ffmpeg.waitForFinished(600000) || ffmpeg.exitCode() != 0)
        return -1;
    return timer.nsecsElapsed() / 1e9;
}

// ffmpeg's cost per frame for the lookup alone: a lut3d run minus a null run.
void FfmpegLut3dFrame(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString raw = folder.filePath("frame.raw");
    const QString cube = folder.filePath("grade.cube");
    const QImage picture = frame();
    QFile out(raw);
    if (!out.open(QIODevice::WriteOnly)
        || out.write(reinterpret_cast<const char*>(picture.constBits()), picture.sizeInBytes()) != picture.sizeInBytes()
        || !writeCube(lattice(clipGrade(), grade::Cube()), cube)) {
        state.SkipWithError("no input files");
        return;
    }
    out.close();
    for (auto _ : state) {
        const double bare = ffmpegSeconds(raw, cube, false);
        const double filtered = ffmpegSeconds(raw, cube, true);
        if (bare < 0 || filtered < 0) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
        state.SetIterationTime((filtered - bare) / frames);
    }
}
BENCHMARK(FfmpegLut3dFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// Every colour section on, with a 17-point LUT; each grade differs in one shaping value, so
// every call builds its cube.
QJsonObject everySection(const QString& lut, int variant)
{
    return withKeys({{"gradeSmartEnabled", true}, {"gradeSmartAmount", 60}, {"gradeCloneEnabled", true},
        {"gradeClonePreset", 3}, {"gradeCloneAmount", 40}, {"gradeCorrectEnabled", true}, {"gradeLutEnabled", true},
        {"gradeLutPath", lut}, {"gradeLutAmount", 80}, {"gradeLutSkin", 30}, {"gradeAdjustEnabled", true},
        {"gradeSaturation", 20 + variant % 50}, {"gradeContrast", 10}, {"gradeHighlights", -20}, {"gradeFade", 10},
        {"gradeHslEnabled", true}, {"gradeHsl0Hue", 30}, {"gradeHsl3Sat", -40}, {"gradeHsl5Light", 20},
        {"gradeRgbEnabled", true},
        {"gradeCurveRed", QJsonArray{QJsonArray{0, 0}, QJsonArray{0.4, 0.5}, QJsonArray{1, 1}}},
        {"gradeHueCurvesEnabled", true},
        {"gradeHueCurve0", QJsonArray{QJsonArray{0, 0.5}, QJsonArray{0.3, 0.7}, QJsonArray{1, 0.5}}},
        {"gradeWheelsEnabled", true}, {"gradeLiftB", 20}, {"gradeGainR", 15}, {"gradeGammaG", -10}});
}

QString lutFile(QTemporaryDir& folder)
{
    grade::Cube identity;
    identity.size = 17;
    for (int b = 0; b < 17; ++b)
        for (int g = 0; g < 17; ++g)
            for (int r = 0; r < 17; ++r)
                identity.values.append(QVector3D(r / 16.0f, 1 - g / 16.0f, b / 16.0f));
    const QString path = folder.filePath("look.cube");
    return writeCube(identity, path) ? path : QString();
}

void CubeBuildOnLatticeThreads(benchmark::State& state)
{
    RenderCaches caches;
    QTemporaryDir folder;
    const QString lut = lutFile(folder);
    QImage tiny(4, 4, QImage::Format_ARGB32);
    tiny.fill(qRgb(120, 90, 60));
    int variant = 0;
    for (auto _ : state) {
        // Fifty distinct looks in turn, more than the cache holds: every grade is a miss.
        const QImage graded = gradeImage(tiny, gradeLook(everySection(lut, variant++)), caches);
        benchmark::DoNotOptimize(graded.constBits());
    }
}
BENCHMARK(CubeBuildOnLatticeThreads)->Unit(benchmark::kMillisecond)->UseRealTime();

// The bare baseline: the same lattice of the same settings on one thread.
void CubeBuildOnOneThread(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString lut = lutFile(folder);
    grade::Cube look;
    grade::cubeFile(lut, look, nullptr);
    int variant = 0;
    for (auto _ : state) {
        const grade::Cube cube = lattice(everySection(lut, variant++), look);
        benchmark::DoNotOptimize(cube.values.constData());
    }
}
BENCHMARK(CubeBuildOnOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
