// Feeds arbitrary bytes to manifest acceptance as the service may send them: up to the first NUL
// the requested resource id, up to the second the requested version, the rest the manifest. A
// manifest that is accepted must name only paths inside the cache folders it is stored, fetched
// and placed in, sizes within the limit, and at least one payload file.
#include "services/resources/ResourceCache.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>

#include <cstdint>
#include <cstdlib>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

bool below(const QString& path, const QString& folder)
{
    return QDir::cleanPath(path).startsWith(folder + QLatin1Char('/')) && !path.contains(QLatin1String("/../"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace tesk::resources;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QList<QByteArray> parts = bytes.split('\0');
    const QString id = QString::fromUtf8(parts.value(0));
    const QString version = QString::fromUtf8(parts.value(1));
    const qsizetype start = parts.value(0).size() + parts.value(1).size() + 2;
    const QJsonObject manifest = QJsonDocument::fromJson(bytes.mid(start)).object();
    if (!acceptableManifest(manifest, id, QJsonValue(version)))
        return 0;

    const QString root = QStringLiteral("/cache/Resources");
    require(validId(id) && validVersion(version));
    require(below(manifestFile(root, id, version), root + QStringLiteral("/manifests")));
    const QString kind = manifest.value(QLatin1String("kind")).toString();
    bool anyPayload = false;
    for (const QJsonValue& element : manifest.value(QLatin1String("files")).toArray()) {
        const QJsonObject entry = element.toObject();
        const qint64 length = entrySize(entry);
        require(length >= 0 && length <= maxEntrySize);
        const QString digest = entry.value(QLatin1String("sha256")).toString();
        require(length > 0 || digest == emptyDigest);
        require(below(blob(root, digest), root + QStringLiteral("/blobs")));
        const QString placed = payloadPath(root, manifest, entry);
        require(below(placed, root + QStringLiteral("/files/") + kind));
        require(QDir::cleanPath(placed) == placed);
        const QString service = urlPath(id, version, entry.value(QLatin1String("path")).toString());
        require(!service.contains(QLatin1String("/../")) && !service.contains(QLatin1Char('\\')));
        anyPayload = anyPayload || payloadEntry(entry);
    }
    require(anyPayload);
    catalogRow(manifest);
    return 0;
}
