// Feeds arbitrary bytes to the resource cache as the service and the disk may hand them over:
// split at NUL bytes into catalog.json, one cached manifest, selected.json and one catalogue
// page. Whatever they hold, the load, the page reader, the merge and the index must answer
// without reading outside them or writing anything.
#include "services/resources/CatalogIndex.h"
#include "services/resources/CatalogPages.h"
#include "services/resources/ResourceCache.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir folder;
    static int run = 0;
    const QString root = folder.filePath(QString::number(++run));
    QDir().mkpath(root + QStringLiteral("/manifests"));
    const QList<QByteArray> parts = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).split('\0');
    const auto write = [](const QString& path, const QByteArray& content) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            std::abort();
        file.write(content);
    };
    write(root + QStringLiteral("/catalog.json"), parts.value(0));
    write(root + QStringLiteral("/manifests/a-1.json"), parts.value(1));
    write(root + QStringLiteral("/selected.json"), parts.value(2));

    const tesk::resources::CacheContents cache = tesk::resources::loadCache(root);
    const tesk::resources::CatalogPage page = tesk::resources::readCatalogPage(parts.value(3), 0);
    const QJsonArray merged = tesk::resources::mergeCatalog(page.items, cache.items, cache.selectedManifests, root);
    tesk::resources::CatalogIndex index;
    index.rebuild(merged, QStringLiteral("en"), tesk::resources::LabelTables());
    for (const char* kind : {"sticker", "audio", "animation", "transition"}) {
        index.entries(QLatin1String(kind), {}, QStringLiteral("calm"), QStringLiteral("a"), {}, false);
        index.categories(QLatin1String(kind), QStringLiteral("music"));
    }
    for (auto it = cache.selectedManifests.cbegin(); it != cache.selectedManifests.cend(); ++it)
        tesk::resources::localFile(root, it.value(), QStringLiteral("a.png"));
    QDir(root).removeRecursively();
    return 0;
}
