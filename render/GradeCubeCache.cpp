/*
 * Builds colour lookup cubes and shares them through small caches searched by byte keys. A cube
 * from a file is read only when its key is not cached; a look's cube comes from running the
 * grade's transform at every lattice point. Keys gather the settings that shape the result, so a
 * setting that starts to affect the transform has to enter the key as well. Lookup and publishing
 * lock separately, so two threads may build the same cube, and the first one published is kept.
 */
#include "render/ColorGradePipeline.h"

#include "platform/LocalFiles.h"
#include "render/GradeBands.h"
#include "render/RenderCaches.h"

#include <QDateTime>
#include <QFileInfo>
#include <type_traits>

namespace tesk::grade {

namespace {

constexpr int latticeSize = 33;
constexpr int lutCubeCapacity = 4;

// The bytes of plain values, appended to a key.
class KeyBytes {
public:
    template <typename T> void add(const T& value)
    {
        // The raw bytes are the key, so 0.0 and −0.0 count as different, at the cost of one more
        // entry.
        static_assert(std::is_trivially_copyable_v<T>);
        m_bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    template <typename T, std::size_t N> void add(const T (&values)[N])
    {
        for (const T& value : values)
            add(value);
    }
    void add(const GradeCurve& points)
    {
        // The length first, so that two curves side by side cannot run into each other.
        add(points.size());
        for (const GradeCurvePoint& point : points) {
            add(point.x);
            add(point.y);
        }
    }
    QByteArray take() { return std::move(m_bytes); }

private:
    QByteArray m_bytes;
};

} // namespace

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
    // Size and modification time give a rewritten file a new key. A path with no usable file ends
    // in 0:0, so the key changes once the file appears.
    return path.toUtf8() + '\0' + QByteArray::number(size) + ':' + QByteArray::number(modified);
}

std::shared_ptr<const Cube> lutCube(RenderCaches& caches, const QString& path, const QByteArray& key)
{
    if (std::shared_ptr<const Cube> cached = cachedCube(caches.lutCubes, key))
        return cached;
    auto lut = std::make_shared<Cube>();
    const QString file = platform::regularLocalFile(path);
    // A failed read is cached as an empty cube, so a broken file is not read again for each frame
    // while its key stays the same.
    if (file.isEmpty() || !cubeFile(file, *lut, nullptr))
        *lut = Cube();
    return publishCube(caches.lutCubes, key, std::move(lut), lutCubeCapacity);
}

std::shared_ptr<const Cube> buildCube(
    RenderCaches& caches, const GradeLook& look, const Cube& lut, QVector3D mean, QVector3D deviation)
{
    auto cube = std::make_shared<Cube>();
    cube->size = latticeSize;
    cube->values.resize(latticeSize * latticeSize * latticeSize);
    QVector3D* values = cube->values.data();
    rows(caches.pixels(), latticeSize, true, [&](int first, int end) {
        // Bands split the blue axis, and each b owns its own 33 × 33 values, so threads never
        // write the same element and need no lock.
        for (int b = first; b < end; ++b) {
            for (int g = 0; g < latticeSize; ++g) {
                for (int r = 0; r < latticeSize; ++r) {
                    // 32 is latticeSize − 1, so the last index reaches exactly 1.0 and r = 16
                    // gives 0.5; the two must change together.
                    const QVector3D colour(float(r) / 32.0f, float(g) / 32.0f, float(b) / 32.0f);
                    // Red runs fastest, then green, then blue: r = 1, g = 2, b = 3 lands at 1 + 66
                    // + 3267 = 3334.
                    values[r + latticeSize * g + latticeSize * latticeSize * b]
                        = transform(colour, look, lut, mean, deviation);
                }
            }
        }
    });
    caches.cubeBuilds.fetch_add(1, std::memory_order_relaxed);
    return cube;
}

std::shared_ptr<const Cube> cachedCube(CubeCache& cache, const QByteArray& key)
{
    const QMutexLocker lock(&cache.mutex);
    for (qsizetype i = 0; i < cache.entries.size(); ++i) {
        if (cache.entries.at(i).key == key) {
            // Moving a hit to the front keeps the entries in order of use, so trimming from the
            // back drops the one unused for longest.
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
    // Another thread may have published this key since the lookup; returning its cube lets all
    // callers share one.
    for (const CubeCache::Entry& entry : std::as_const(cache.entries)) {
        if (entry.key == key)
            return entry.cube;
    }
    cache.entries.prepend({key, cube});
    // At least one entry stays, so the new cube survives even a capacity of 0. Dropping an entry
    // releases only the cache's share; callers still holding the cube keep it alive.
    while (cache.entries.size() > std::max(capacity, 1))
        cache.entries.removeLast();
    return cube;
}

QByteArray cubeKey(const GradeLook& g, const ColorStatistics& statistics, const QByteArray& lutKey)
{
    KeyBytes key;
    // Each section's switch comes before its fields, so that a section switched off leaves
    // nothing of its own in the key.
    const bool beat = g.beat && (g.beatStyle == 4 || g.beatStyle == 5);
    // Only styles 4 and 5 count here, and only 5 adds its pulse and strength; with another style
    // the key equals that of beat switched off.
    key.add(beat);
    if (beat) {
        key.add(g.beatStyle);
        if (g.beatStyle == 5) {
            key.add(g.beatPulse);
            key.add(g.beatStrength);
        }
    }
    key.add(g.smart);
    if (g.smart) {
        key.add(g.smartScene);
        key.add(g.smartAmount);
    }
    key.add(g.clone);
    if (g.clone) {
        key.add(g.clonePreset);
        key.add(g.cloneReady);
        key.add(g.cloneAmount);
        key.add(g.cloneMean);
        key.add(g.cloneDeviation);
    }
    key.add(g.correct);
    if (g.correct)
        key.add(g.correctAmount);
    key.add(g.lut);
    if (g.lut) {
        key.add(g.lutSkin);
        key.add(g.lutAmount);
    }
    key.add(g.adjust);
    if (g.adjust) {
        key.add(g.lookMode);
        for (const float amount : {g.temperature, g.tint, g.saturation, g.vibrance, g.brightness, g.contrast,
                 g.highlights, g.shadows, g.whites, g.blacks, g.brilliance, g.fade})
            key.add(amount);
    }
    key.add(g.hsl);
    if (g.hsl) {
        // The count keeps lists of different length from producing the same bytes with the fields
        // that follow.
        key.add(g.hslRanges.size());
        for (const GradeLook::HslRange& range : g.hslRanges) {
            key.add(range.centre);
            key.add(range.hue);
            key.add(range.saturation);
            key.add(range.lightness);
        }
    }
    key.add(g.hueCurves);
    if (g.hueCurves) {
        for (const GradeCurve& curve : g.hueCurve)
            key.add(curve);
    }
    key.add(g.rgb);
    if (g.rgb) {
        key.add(g.masterCurve);
        for (const GradeCurve& curve : g.channelCurve)
            key.add(curve);
    }
    key.add(g.wheels);
    if (g.wheels) {
        key.add(g.wheelAmount);
        key.add(g.wheelPower);
        key.add(g.lift);
        key.add(g.gamma);
        key.add(g.gain);
        key.add(g.offset);
    }
    // Correct reads the picture's mean, a reference match its deviation as well.
    if (g.readsPicture())
        key.add(statistics.mean);
    if (g.matchesReference())
        key.add(statistics.deviation);
    // Statistics enter only when the look reads them, so other looks share one cube across
    // pictures. The file key varies in length and goes last, where nothing can run into it.
    return key.take() + lutKey;
}

} // namespace tesk::grade
