#include "render/ColorGrade.h"

#include "model/Project.h"
#include "model/settings/ColorGrade.h"
#include "platform/LocalFiles.h"
#include "render/ColorGradePipeline.h"
#include "render/MaskShapes.h"
#include "render/MatteFilters.h"
#include "render/RenderCaches.h"
#include "render/VisualEffects.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QSemaphore>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>

namespace tesk {

namespace grade {

namespace {

constexpr int latticeSize = 33;
// Pictures up to 512 × 512 are graded in the calling thread; larger ones in four bands.
constexpr qint64 bandedPixels = 262144;
constexpr int gradeCubeCapacity = 8;
constexpr int lutCubeCapacity = 4;

// One private pool per pass, so that a pass never waits behind another's bands.
enum class Pass { Lattice, Pixels, BeatBlur, Sharpen };

struct PassPool {
    QThreadPool pool;
    PassPool()
    {
        pool.setMaxThreadCount(4);
        pool.setExpiryTimeout(-1);
    }
};

template <Pass P> QThreadPool& passPool()
{
    static PassPool pool;
    return pool.pool;
}

// Runs `pass` over 0 … count − 1: in the calling thread, or in four disjoint bands on the
// pass's pool while the caller waits. The semaphore is shared so that a band's release never
// touches a semaphore the caller has already left behind.
template <typename Body> void rows(QThreadPool& pool, int count, bool parallel, const Body& pass)
{
    if (!parallel) {
        pass(0, count);
        return;
    }
    const auto done = std::make_shared<QSemaphore>();
    for (int i = 0; i < 4; ++i) {
        const int first = int(qint64(count) * i / 4);
        const int end = int(qint64(count) * (i + 1) / 4);
        pool.start([done, &pass, first, end] {
            pass(first, end);
            done->release();
        });
    }
    done->acquire(4);
}

bool flag(const QJsonObject& settings, QLatin1String key)
{
    const QJsonValue value = settings.value(key);
    return value.isBool() && value.toBool();
}

// A byte from a colour value: 0 below 0, 255 above 1, else the nearest integer, halves up.
inline int toByte(float value)
{
    if (!(value > 0))
        return 0;
    if (value > 1)
        return 255;
    const float scaled = value * 255.0f;
    const int whole = int(scaled);
    return scaled - float(whole) >= 0.5f ? whole + 1 : whole;
}

inline int roundedByte(float value)
{
    if (!(value > 0))
        return 0;
    if (value >= 255)
        return 255;
    const int whole = int(value);
    return value - float(whole) >= 0.5f ? whole + 1 : whole;
}

inline float lerp(float a, float b, float t)
{
    return a * (1 - t) + b * t;
}

// The lattice position of every 8-bit channel value, worked out once per grade the way
// `sample` works it out per call, so that the pixel pass gives exactly `sample`'s colours.
struct CubeLookup {
    const float* values = nullptr;
    int n = 0;
    int index[3][256];
    float fraction[3][256];

    explicit CubeLookup(const Cube& cube)
        : values(reinterpret_cast<const float*>(cube.values.constData()))
        , n(cube.size)
    {
        static_assert(sizeof(QVector3D) == 3 * sizeof(float));
        for (int k = 0; k < 3; ++k) {
            const float span = cube.domainMax[k] - cube.domainMin[k];
            for (int v = 0; v < 256; ++v) {
                float t = (float(v) / 255.0f - cube.domainMin[k]) / span;
                t = t > 0 ? (t < 1 ? t : 1) : 0;
                const float x = t * float(n - 1);
                index[k][v] = std::min(int(x), n - 2);
                fraction[k][v] = x - float(index[k][v]);
            }
        }
    }

    void sample(int r, int g, int b, float out[3]) const
    {
        const qsizetype gs = n;
        const qsizetype bs = qsizetype(n) * n;
        const qsizetype base = index[0][r] + gs * index[1][g] + bs * index[2][b];
        const float fr = fraction[0][r];
        const float fg = fraction[1][g];
        const float fb = fraction[2][b];
        const float* v000 = values + 3 * base;
        const float* v010 = values + 3 * (base + gs);
        const float* v001 = values + 3 * (base + bs);
        const float* v011 = values + 3 * (base + bs + gs);
        for (int k = 0; k < 3; ++k) {
            const float c00 = lerp(v000[k], v000[3 + k], fr);
            const float c10 = lerp(v010[k], v010[3 + k], fr);
            const float c01 = lerp(v001[k], v001[3 + k], fr);
            const float c11 = lerp(v011[k], v011[3 + k], fr);
            out[k] = lerp(lerp(c00, c10, fg), lerp(c01, c11, fg), fb);
        }
    }
};

// The rows of a picture that bands write at once: the picture is detached here, in the
// calling thread, since a band asking the picture for a row would detach it under the others.
struct WritableRows {
    uchar* bits;
    qsizetype stride;

    explicit WritableRows(QImage& picture)
        : bits(picture.bits())
        , stride(picture.bytesPerLine())
    {
    }
    QRgb* line(int y) const { return reinterpret_cast<QRgb*>(bits + stride * y); }
};

// What the pixel pass adds after the cube, read once per grade.
struct PixelLook {
    int beatStyle = 0;
    float beatAmount = 0;
    float grain = 0;
    float vignette = 0;
};

void mapPixels(
    const WritableRows& target, QSize size, const CubeLookup& cube, const PixelLook& look, int first, int end)
{
    const int width = size.width();
    const int height = size.height();
    const float flash = 0.25f * look.beatAmount;
    const float dim = 1 - 0.65f * look.beatAmount;
    for (int y = first; y < end; ++y) {
        QRgb* line = target.line(y);
        const float dy = (float(y) - float(height) * 0.5f) / float(height);
        for (int x = 0; x < width; ++x) {
            const QRgb pixel = line[x];
            float c[3];
            cube.sample(qRed(pixel), qGreen(pixel), qBlue(pixel), c);
            if (look.beatStyle == 1) {
                for (float& v : c)
                    v += flash;
            } else if (look.beatStyle == 3) {
                for (float& v : c)
                    v *= dim;
            }
            if (look.grain != 0) {
                const quint32 a = 73856093u * quint32(x + 1);
                const quint32 b = 19349663u * quint32(y + 1);
                const quint32 h = a ^ b;
                const int n = int((h ^ (h >> 13)) & 1023u);
                const float noise = float(n - 511) / 511.0f * look.grain * 0.07f;
                for (float& v : c)
                    v += noise;
            }
            if (look.vignette != 0) {
                const float dx = (float(x) - float(width) * 0.5f) / float(width);
                const float d = dx * dx + dy * dy;
                const float k = 2 * d <= 1 ? look.vignette * 2 * d : look.vignette;
                for (float& v : c)
                    v *= 1 - k;
            }
            line[x] = qRgba(toByte(c[0]), toByte(c[1]), toByte(c[2]), qAlpha(pixel));
        }
    }
}

// A horizontal five-tap motion blur of radius `radius`, alpha included.
void beatBlur(QImage& picture, int radius, bool parallel)
{
    const QImage source = picture.copy();
    const int width = picture.width();
    const WritableRows target(picture);
    int offsets[5];
    for (int k = -2; k <= 2; ++k)
        offsets[k + 2] = (k * radius) / 2;
    rows(passPool<Pass::BeatBlur>(), picture.height(), parallel, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            const QRgb* from = reinterpret_cast<const QRgb*>(source.constScanLine(y));
            QRgb* line = target.line(y);
            for (int x = 0; x < width; ++x) {
                int sum[4] = {};
                for (const int offset : offsets) {
                    const QRgb tap = from[std::clamp(x + offset, 0, width - 1)];
                    sum[0] += qRed(tap);
                    sum[1] += qGreen(tap);
                    sum[2] += qBlue(tap);
                    sum[3] += qAlpha(tap);
                }
                line[x] = qRgba(sum[0] / 5, sum[1] / 5, sum[2] / 5, sum[3] / 5);
            }
        }
    });
}

// An unsharp mask against the mean of the four neighbours; the outer border stays as it is.
void sharpen(QImage& picture, float amount, bool parallel)
{
    const QImage source = picture.copy();
    const int width = picture.width();
    const WritableRows target(picture);
    const auto channel = [amount](int c, int up, int down, int left, int right) {
        const float mean = float(up + down + left + right) / 4.0f;
        return roundedByte(float(c) + (float(c) - mean) * amount);
    };
    rows(passPool<Pass::Sharpen>(), picture.height() - 2, parallel, [&](int first, int end) {
        for (int y = first + 1; y < end + 1; ++y) {
            const QRgb* above = reinterpret_cast<const QRgb*>(source.constScanLine(y - 1));
            const QRgb* row = reinterpret_cast<const QRgb*>(source.constScanLine(y));
            const QRgb* below = reinterpret_cast<const QRgb*>(source.constScanLine(y + 1));
            QRgb* line = target.line(y);
            for (int x = 1; x < width - 1; ++x) {
                const QRgb c = row[x];
                const QRgb u = above[x];
                const QRgb d = below[x];
                const QRgb l = row[x - 1];
                const QRgb r = row[x + 1];
                line[x] = qRgba(channel(qRed(c), qRed(u), qRed(d), qRed(l), qRed(r)),
                    channel(qGreen(c), qGreen(u), qGreen(d), qGreen(l), qGreen(r)),
                    channel(qBlue(c), qBlue(u), qBlue(d), qBlue(l), qBlue(r)), qAlpha(c));
            }
        }
    });
}

// The switch of each grade setting's section, and whether it acts on pixels rather than on
// the cube (the pixel amounts, the mask and the beat, whose cube keys depend on its style).
struct KeyRule {
    QString section;
    bool pixels = false;
};

const QHash<QString, KeyRule>& keyRules()
{
    static const QHash<QString, KeyRule> rules = [] {
        QHash<QString, KeyRule> table;
        const QJsonObject defaults = colorDefaults();
        for (auto it = defaults.begin(); it != defaults.end(); ++it) {
            const QString key = it.key();
            const bool pixels = key == QLatin1String("gradeSharpen") || key == QLatin1String("gradeClarity")
                || key == QLatin1String("gradeGrain") || key == QLatin1String("gradeVignette")
                || key.startsWith(QLatin1String("gradeMask")) || key.startsWith(QLatin1String("gradeBeat"));
            table.insert(key, {QStringLiteral("grade") + colorSection(key) + QStringLiteral("Enabled"), pixels});
        }
        return table;
    }();
    return rules;
}

// The grade defaults overlaid by every colour property of the clip's document.
QJsonObject mergedSettings(const QJsonObject& settings)
{
    QJsonObject merged = colorDefaults();
    for (auto it = settings.begin(); it != settings.end(); ++it) {
        const QString key = it.key();
        if (key.startsWith(QLatin1String("grade")) && colorProperty(key))
            merged.insert(key, it.value());
    }
    return merged;
}

// The LUT's path, size and modification time: an edited or replaced file gets a new key.
QByteArray lutFileKey(const QString& path)
{
    const QString file = platform::regularLocalFile(path);
    qint64 size = 0;
    qint64 modified = 0;
    if (!file.isEmpty()) {
        const QFileInfo info(file);
        size = info.size();
        modified = info.lastModified().toMSecsSinceEpoch();
    }
    return path.toUtf8() + '\0' + QByteArray::number(size) + ':' + QByteArray::number(modified);
}

// The clip's LUT, read once per key; a file that cannot be read is cached as no LUT.
std::shared_ptr<const Cube> lutCube(RenderCaches& caches, const QString& path, const QByteArray& key)
{
    if (std::shared_ptr<const Cube> cached = cachedCube(caches.lutCubes, key))
        return cached;
    auto lut = std::make_shared<Cube>();
    const QString file = platform::regularLocalFile(path);
    if (file.isEmpty() || !cubeFile(file, *lut, nullptr))
        *lut = Cube();
    return publishCube(caches.lutCubes, key, std::move(lut), lutCubeCapacity);
}

std::shared_ptr<const Cube> buildCube(
    RenderCaches& caches, const QJsonObject& merged, const Cube& lut, QVector3D mean, QVector3D deviation)
{
    auto cube = std::make_shared<Cube>();
    cube->size = latticeSize;
    cube->values.resize(latticeSize * latticeSize * latticeSize);
    QVector3D* values = cube->values.data();
    const Stages prepared = stages(merged);
    rows(passPool<Pass::Lattice>(), latticeSize, true, [&](int first, int end) {
        for (int b = first; b < end; ++b) {
            for (int g = 0; g < latticeSize; ++g) {
                for (int r = 0; r < latticeSize; ++r) {
                    const QVector3D colour(float(r) / 32.0f, float(g) / 32.0f, float(b) / 32.0f);
                    values[r + latticeSize * g + latticeSize * latticeSize * b]
                        = transform(colour, prepared, lut, mean, deviation);
                }
            }
        }
    });
    caches.cubeBuilds.fetch_add(1, std::memory_order_relaxed);
    return cube;
}

QVector3D statisticVector(const QJsonObject& statistics, QLatin1String key)
{
    const QJsonArray values = statistics.value(key).toArray();
    return QVector3D(float(values.at(0).toDouble(0)), float(values.at(1).toDouble(0)), float(values.at(2).toDouble(0)));
}

} // namespace

std::shared_ptr<const Cube> cachedCube(CubeCache& cache, const QByteArray& key)
{
    const QMutexLocker lock(&cache.mutex);
    for (qsizetype i = 0; i < cache.entries.size(); ++i) {
        if (cache.entries.at(i).key == key) {
            cache.entries.move(i, 0);
            return cache.entries.constFirst().cube;
        }
    }
    return nullptr;
}

std::shared_ptr<const Cube> publishCube(
    CubeCache& cache, const QByteArray& key, std::shared_ptr<const Cube> cube, int capacity)
{
    const QMutexLocker lock(&cache.mutex);
    for (const CubeCache::Entry& entry : std::as_const(cache.entries)) {
        if (entry.key == key)
            return entry.cube;
    }
    cache.entries.prepend({key, cube});
    while (cache.entries.size() > std::max(capacity, 1))
        cache.entries.removeLast();
    return cube;
}

QByteArray mappingKey(const QJsonObject& merged, int beatStyle, const QJsonObject& statistics, const QByteArray& lutKey)
{
    const QHash<QString, KeyRule>& rules = keyRules();
    QJsonObject shaping;
    for (auto it = merged.begin(); it != merged.end(); ++it) {
        const QString key = it.key();
        const auto rule = rules.constFind(key);
        if (rule == rules.constEnd()) {
            // Mask shape parameters are the only colour properties outside the defaults.
            if (key.startsWith(QLatin1String("gradeMask")) || key.startsWith(QLatin1String("gradeBeat")))
                continue;
            const QJsonValue on = merged.value(QStringLiteral("grade") + colorSection(key) + QStringLiteral("Enabled"));
            if (on.isBool() && on.toBool())
                shaping.insert(key, it.value());
            continue;
        }
        if (rule->pixels)
            continue;
        const QJsonValue on = merged.value(rule->section);
        if (on.isBool() && on.toBool())
            shaping.insert(key, it.value());
    }
    if (beatStyle == 4 || beatStyle == 5) {
        for (const char* key : {"gradeBeatEnabled", "gradeBeatStyle"})
            shaping.insert(QLatin1String(key), merged.value(QLatin1String(key)));
    }
    if (beatStyle == 5) {
        for (const char* key : {"gradeBeatStrength", "gradeBeatPulse"})
            shaping.insert(QLatin1String(key), merged.value(QLatin1String(key)));
    }
    if (!statistics.isEmpty())
        shaping.insert(QLatin1String("sourceStats"), statistics);
    return QJsonDocument(shaping).toJson(QJsonDocument::Compact) + '\0' + lutKey;
}

void blendMask(QImage& graded, const QImage& mask, const QImage& ungraded)
{
    if (mask.size() != graded.size() || ungraded.size() != graded.size() || mask.format() != QImage::Format_Alpha8)
        return;
    const int width = graded.width();
    for (int y = 0; y < graded.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(graded.scanLine(y));
        const std::uint8_t* weight = mask.constScanLine(y);
        const QRgb* input = reinterpret_cast<const QRgb*>(ungraded.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const int a = weight[x];
            const auto mix = [a](int inside, int outside) { return (inside * a + outside * (255 - a) + 127) / 255; };
            line[x] = qRgba(mix(qRed(line[x]), qRed(input[x])), mix(qGreen(line[x]), qGreen(input[x])),
                mix(qBlue(line[x]), qBlue(input[x])), qAlpha(input[x]));
        }
    }
}

} // namespace grade

QImage gradeImage(const QImage& picture, const QJsonObject& settings, RenderCaches& caches)
{
    using namespace grade;
    if (picture.isNull() || !hasColorGrade(settings))
        return picture;
    const QJsonObject merged = mergedSettings(settings);
    QImage working = picture.convertToFormat(QImage::Format_ARGB32);
    const bool parallel = qint64(working.width()) * working.height() > bandedPixels;

    // Reference matching and Correct shape the cube by the picture's own colours.
    const bool reference = flag(merged, QLatin1String("gradeCloneEnabled"))
        && merged.value(QLatin1String("gradeClonePreset")).toInt(0) == 0
        && flag(merged, QLatin1String("gradeCloneReady"));
    QVector3D mean(0.5f, 0.5f, 0.5f);
    QVector3D deviation(0.2f, 0.2f, 0.2f);
    QJsonObject statistics;
    if (reference || flag(merged, QLatin1String("gradeCorrectEnabled"))) {
        statistics = colorStatistics(working);
        mean = statisticVector(statistics, QLatin1String("gradeCloneMean"));
        deviation = statisticVector(statistics, QLatin1String("gradeCloneStd"));
        if (!reference)
            statistics.remove(QLatin1String("gradeCloneStd"));
    }

    PixelLook look;
    look.beatStyle
        = flag(merged, QLatin1String("gradeBeatEnabled")) ? merged.value(QLatin1String("gradeBeatStyle")).toInt(0) : 0;
    look.beatAmount = float(merged.value(QLatin1String("gradeBeatPulse")).toDouble(0) / 100.0
        * merged.value(QLatin1String("gradeBeatStrength")).toDouble(50) / 100.0);

    const QString lutPath = merged.value(QLatin1String("gradeLutPath")).toString();
    const QByteArray lutKey
        = flag(merged, QLatin1String("gradeLutEnabled")) && !lutPath.isEmpty() ? lutFileKey(lutPath) : QByteArray();

    const QByteArray key = mappingKey(merged, look.beatStyle, statistics, lutKey);
    std::shared_ptr<const Cube> cube = cachedCube(caches.gradeCubes, key);
    if (!cube) {
        const std::shared_ptr<const Cube> lut
            = lutKey.isEmpty() ? std::make_shared<const Cube>() : lutCube(caches, lutPath, lutKey);
        cube = publishCube(caches.gradeCubes, key, buildCube(caches, merged, *lut, mean, deviation), gradeCubeCapacity);
    }

    const bool adjust = flag(merged, QLatin1String("gradeAdjustEnabled"));
    if (adjust) {
        look.grain = float(merged.value(QLatin1String("gradeGrain")).toDouble(0) / 100.0);
        look.vignette = float(merged.value(QLatin1String("gradeVignette")).toDouble(0) / 100.0);
    }
    const CubeLookup lookup(*cube);
    const WritableRows target(working);
    rows(passPool<Pass::Pixels>(), working.height(), parallel,
        [&](int first, int end) { mapPixels(target, working.size(), lookup, look, first, end); });

    if (look.beatStyle == 2 && look.beatAmount > 0.001f) {
        const int radius = std::max(1, int(std::lround(double(working.width()) * look.beatAmount * 0.012)));
        beatBlur(working, radius, parallel);
    }

    if (adjust) {
        const float amount = float((merged.value(QLatin1String("gradeSharpen")).toDouble(0)
                                       + merged.value(QLatin1String("gradeClarity")).toDouble(0))
            / 200.0);
        if (amount > 0 && working.width() > 2 && working.height() > 2)
            sharpen(working, amount, parallel);
    }

    if (flag(settings, QLatin1String("gradeMaskEnabled"))) {
        const QList<MaskShape> shapes = readMaskShapes(settings.value(QLatin1String("gradeMaskShapes")).toArray(),
            settings, caches.strokes, nullptr, MaskFamily::Grade);
        const auto ready = [](const MaskShape& shape) { return shape.ready; };
        if (std::any_of(shapes.cbegin(), shapes.cend(), ready)) {
            // A cut-out shape samples the colours of the graded picture, seen as opaque.
            const auto cutout = [](const MaskShape& shape) { return shape.ready && shape.type == u"cutout"; };
            const QImage source = std::any_of(shapes.cbegin(), shapes.cend(), cutout)
                ? working.convertToFormat(QImage::Format_RGB32)
                : working;
            const QImage mask
                = maskShapesAlpha(source, shapes, MatteLengths(working.size(), QSizeF(working.size())), caches.strokes);
            blendMask(working, mask, picture.convertToFormat(QImage::Format_ARGB32));
        }
    }
    return working;
}

QJsonObject colorStatistics(const QImage& image)
{
    const QImage picture = image.convertToFormat(QImage::Format_ARGB32);
    const int width = picture.width();
    const int height = picture.height();
    // About 4,096 pixels whatever the picture's size.
    const int step = std::max(1, int(std::sqrt(double(width) * double(height) / 4096.0)));
    double sum[3] = {};
    double squares[3] = {};
    qint64 count = 0;
    for (int y = 0; y < height; y += step) {
        const QRgb* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < width; x += step) {
            const QRgb pixel = line[x];
            if (qAlpha(pixel) < 16)
                continue;
            const double c[3] = {qRed(pixel) / 255.0, qGreen(pixel) / 255.0, qBlue(pixel) / 255.0};
            for (int k = 0; k < 3; ++k) {
                sum[k] += c[k];
                squares[k] += c[k] * c[k];
            }
            ++count;
        }
    }
    const double n = double(std::max<qint64>(count, 1));
    QJsonArray means;
    QJsonArray deviations;
    for (int k = 0; k < 3; ++k) {
        const double mean = sum[k] / n;
        const double variance = squares[k] / n - mean * mean;
        means.append(mean);
        deviations.append(variance > 0 ? std::sqrt(variance) : 0.0);
    }
    return QJsonObject{{QStringLiteral("gradeCloneMean"), means}, {QStringLiteral("gradeCloneStd"), deviations},
        {QStringLiteral("gradeCloneReady"), true}};
}

bool hasColorGrade(const QJsonObject& settings)
{
    for (auto it = settings.begin(); it != settings.end(); ++it) {
        if (!it.value().isBool() || !it.value().toBool())
            continue;
        const QString key = it.key();
        if (key.startsWith(QLatin1String("grade")) && key.endsWith(QLatin1String("Enabled")))
            return true;
    }
    return false;
}

bool readCube(const QString& path, QList<quint32>* preview, QString* error)
{
    grade::Cube cube;
    if (!grade::cubeFile(path, cube, error))
        return false;
    if (preview) {
        const auto channel = [](float value) -> quint32 {
            return value < 0 ? 0 : value > 1 ? 255 : quint32(value * 255);
        };
        preview->clear();
        preview->reserve(cube.values.size());
        for (const QVector3D& row : std::as_const(cube.values))
            preview->append(0xFF000000u | channel(row.x()) << 16 | channel(row.y()) << 8 | channel(row.z()));
    }
    return true;
}

bool isTransitionAdjustment(const QJsonObject& settings)
{
    const QJsonArray effects = settings.value(QLatin1String("clipEffects")).toArray();
    for (const QJsonValue& effect : effects) {
        if (effect.toObject().value(QLatin1String("resourceKind")) == QJsonValue(QStringLiteral("transition")))
            return true;
    }
    return false;
}

QImage adjustmentImage(const QImage& backdrop, const QJsonObject& settings, QSize canvasSize, RenderCaches& caches)
{
    if (!isTransitionAdjustment(settings))
        return gradeImage(backdrop, settings, caches);
    ClipTransform transform;
    transform.scaleX = settings.value(QLatin1String("scaleX")).toDouble(1);
    transform.scaleY = settings.value(QLatin1String("scaleY")).toDouble(1);
    transform.x = settings.value(QLatin1String("x")).toDouble(0);
    transform.y = settings.value(QLatin1String("y")).toDouble(0);
    transform.rotation = settings.value(QLatin1String("rotation")).toDouble(0);
    // Painted as an ordinary layer, so the layer painter does not grade it again.
    transform.visual = settings;
    transform.visual.remove(QLatin1String("gradeAdjustmentLayer"));

    QImage result(backdrop.size(), QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::black);
    if (backdrop.isNull())
        return result;
    const QSize canvas = canvasSize.width() > 0 && canvasSize.height() > 0 ? canvasSize : backdrop.size();
    QPainter painter(&result);
    painter.scale(double(backdrop.width()) / canvas.width(), double(backdrop.height()) / canvas.height());
    const bool blending = settings.value(QLatin1String("blendEnabled")).toBool(true);
    painter.setOpacity(blending ? settings.value(QLatin1String("opacity")).toDouble(100) / 100.0 : 1.0);
    paintVisualLayer(&painter, backdrop, transform, canvas, canvas, nullptr, caches, false);
    return result;
}

} // namespace tesk
