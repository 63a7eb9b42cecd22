#include "render/ColorGradePipeline.h"

#include "model/settings/ColorGrade.h"
#include "platform/LocalFiles.h"
#include "render/GradeBands.h"
#include "render/RenderCaches.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>

namespace tesk::grade {

namespace {

constexpr int latticeSize = 33;
constexpr int lutCubeCapacity = 4;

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
    return path.toUtf8() + '\0' + QByteArray::number(size) + ':' + QByteArray::number(modified);
}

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
    rows(passPool(Pass::Lattice), latticeSize, true, [&](int first, int end) {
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

} // namespace tesk::grade
