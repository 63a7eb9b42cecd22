// Feeds arbitrary bytes to the vision readers as a result folder: the bytes before the first
// NUL are the manifest, the rest one frame record and one tracking record. Whatever they hold,
// the readers must answer (a record or nothing) without reading outside them.
#include "render/BeautyEffects.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    tesk::VisionCaches visionCache;
    static QTemporaryDir root;
    static int run = 0;
    // A fresh folder each time, so no thread cache answers from an earlier input.
    const QString folder = root.filePath(QString::number(++run));
    QDir().mkpath(folder + QStringLiteral("/track"));
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype split = bytes.indexOf('\0');
    const auto write = [&folder](const QString& name, const QByteArray& content) {
        QFile file(folder + QLatin1Char('/') + name);
        if (!file.open(QIODevice::WriteOnly))
            std::abort();
        file.write(content);
    };
    write(QStringLiteral("manifest.json"), split < 0 ? bytes : bytes.left(split));
    const QByteArray record = split < 0 ? QByteArray() : bytes.mid(split + 1);
    write(QStringLiteral("0000000.dat"), record);
    write(QStringLiteral("track/0000001.dat"), record);
    for (const qint64 ms : {0LL, 40LL, 140LL, 1000LL, -5LL})
        tesk::visionRecord(folder, ms, visionCache);
    QDir(folder).removeRecursively();
    return 0;
}
