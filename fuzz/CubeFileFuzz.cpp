// Feeds arbitrary bytes to the .cube reader as a file. A file it accepts must be a whole
// lattice of finite values over a finite, non-empty domain, and every lookup in it must
// stay inside the lattice and give finite colours.
#include "render/ColorGradeCube.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("input.cube"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    tesk::grade::Cube cube;
    QString error;
    if (!tesk::grade::cubeFile(path, cube, &error)) {
        if (error.isEmpty())
            std::abort();
        return 0;
    }
    const int n = cube.size;
    if (n < 2 || n > 65 || cube.values.size() != qsizetype(n) * n * n)
        std::abort();
    for (int k = 0; k < 3; ++k) {
        if (!std::isfinite(cube.domainMin[k]) || !std::isfinite(cube.domainMax[k])
            || !(cube.domainMax[k] > cube.domainMin[k]))
            std::abort();
    }
    const float probes[] = {-1e30f, -1, 0, 0.5f, 1, 2, 1e30f, std::nanf("")};
    for (float probe : probes) {
        const QVector3D out = tesk::grade::sample(cube, QVector3D(probe, 0.5f, -probe));
        if (!std::isfinite(out.x() + out.y() + out.z()))
            std::abort();
    }
    return 0;
}
