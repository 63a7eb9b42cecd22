// The resource catalogue of 5,000 items as the client reads it at start (load and index) against
// a bare parse of the same catalogue file, and one gallery search over the indexed catalogue
// against a bare loop that compares the names of the same rows.
#include "services/resources/CatalogIndex.h"
#include "services/resources/ResourceCache.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int itemCount = 5000;
const QString language = QStringLiteral("en");
// In capitals while the names say "Sparkle", so both searches have to ignore case. Of the audio
// items, 14 names match: number 122, and every eighth from 1202 to 1298.
const QString searchText = QStringLiteral("SPARKLE 12");

// Picked by i % 8, so 5,000 items give 625 of each kind; adding a kind means changing the 8 in
// catalogueItem as well.
const char* const kinds[] = {"sticker", "video", "audio", "transition", "animation", "effect", "voice", "wordart"};

// Every field follows from i alone, so each run reads the same catalogue. Item 8 is
// "sticker-item-8", the id the index benchmarks look up.
QJsonObject catalogueItem(int i)
{
    const QString kind = QLatin1String(kinds[i % 8]);
    const QString id = kind + QStringLiteral("-item-") + QString::number(i);
    // Pads the number with the letter a to the 64 digits of a SHA-256: item 42 gets 62 of them and
    // then 42. The result is valid hex and differs for each item.
    const QString digest = QString::number(i).rightJustified(64, QLatin1Char('a')).right(64);
    QJsonObject names;
    for (const char* code : {"zh", "en", "zh-TW", "ja", "ko", "fr", "de", "es"})
        names.insert(QLatin1String(code), QStringLiteral("Sparkle %1 %2").arg(i).arg(QLatin1String(code)));
    // The subtype goes by odd and even i. Audio items sit at i % 8 == 2, always even, so all of
    // them are "sfx" and "music" falls to other kinds.
    return {{QStringLiteral("id"), id}, {QStringLiteral("kind"), kind},
        {QStringLiteral("subtype"), i % 2 ? QStringLiteral("music") : QStringLiteral("sfx")},
        {QStringLiteral("version"), QStringLiteral("1.%1").arg(i % 7)}, {QStringLiteral("name"), names},
        {QStringLiteral("category"), QStringLiteral("category-%1").arg(i % 12)},
        {QStringLiteral("categoryName"),
            QJsonObject{
                {QStringLiteral("zh"), QStringLiteral("分类")}, {QStringLiteral("en"), QStringLiteral("Category")}}},
        {QStringLiteral("metadata"),
            QJsonObject{{QStringLiteral("effectType"), 50 + i % 230}, {QStringLiteral("motion"), 250 + i % 20}}},
        {QStringLiteral("thumbnailFile"),
            QJsonObject{{QStringLiteral("path"), QStringLiteral("thumb.jpg")}, {QStringLiteral("role"), "thumbnail"},
                {QStringLiteral("sha256"), digest}, {QStringLiteral("size"), 20000 + i}}},
        {QStringLiteral("minClientVersion"), QStringLiteral("0.150.0")}};
}

// Writes the catalogue on the first call and returns the same folder afterwards. The folder is
// static too, so the file lasts until the program ends.
const QString& resourceRoot()
{
    static QTemporaryDir folder;
    static const QString root = [] {
        QJsonArray items;
        for (int i = 0; i < itemCount; ++i)
            items.append(catalogueItem(i));
        const QJsonObject file{{QStringLiteral("revision"), 42}, {QStringLiteral("etag"), QStringLiteral("\"e\"")},
            {QStringLiteral("items"), items}};
        QFile out(folder.filePath(QStringLiteral("catalog.json")));
        if (out.open(QIODevice::WriteOnly))
            out.write(QJsonDocument(file).toJson(QJsonDocument::Compact));
        // Left empty: the catalogue lists its items, but no manifest stands beside it.
        QDir(folder.path()).mkpath(QStringLiteral("manifests"));
        return folder.path();
    }();
    return root;
}

// Every rebuild gets these same tables, so label data does not set the index benchmarks apart.
const tesk::resources::LabelTables noLabels;

void BareCatalogueParse(benchmark::State& state)
{
    const QString path = resourceRoot() + QStringLiteral("/catalog.json");
    for (auto _ : state) {
        // Opening and reading are timed along with the parse, because loadCache starts from the
        // file as well.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("no catalogue file");
            return;
        }
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
        // Reaches into the items so that the parsed document is used and the work cannot be
        // dropped.
        benchmark::DoNotOptimize(document.object().value(QLatin1String("items")).toArray().size());
    }
}
BENCHMARK(BareCatalogueParse)->Unit(benchmark::kMillisecond);

void LoadAndIndexCatalogue(benchmark::State& state)
{
    for (auto _ : state) {
        const tesk::resources::CacheContents cache = tesk::resources::loadCache(resourceRoot());
        tesk::resources::CatalogIndex index;
        index.rebuild(cache.items, language, noLabels);
        // Guards against a fast but meaningless time from a catalogue that was missing or cut
        // short.
        if (cache.items.size() != itemCount) {
            state.SkipWithError("the catalogue was not read");
            return;
        }
        // One lookup makes the finished index count as used.
        benchmark::DoNotOptimize(index.entry(QStringLiteral("sticker-item-8")));
    }
}
BENCHMARK(LoadAndIndexCatalogue)->Unit(benchmark::kMillisecond);

// The two halves of the start-up read, to see where the time goes.
void LoadCatalogue(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(tesk::resources::loadCache(resourceRoot()).items.size());
}
BENCHMARK(LoadCatalogue)->Unit(benchmark::kMillisecond);

void IndexCatalogue(benchmark::State& state)
{
    // Read once before the loop, so that only the indexing is timed.
    const QJsonArray items = tesk::resources::loadCache(resourceRoot()).items;
    for (auto _ : state) {
        // A new index per pass, so each rebuild starts from nothing, as at start-up.
        tesk::resources::CatalogIndex index;
        index.rebuild(items, language, noLabels);
        benchmark::DoNotOptimize(index.entry(QStringLiteral("sticker-item-8")));
    }
}
BENCHMARK(IndexCatalogue)->Unit(benchmark::kMillisecond);

// Shared by both searches and built on the first call, which they make before their timed loops.
const tesk::resources::CatalogIndex& indexedCatalogue()
{
    static const tesk::resources::CatalogIndex index = [] {
        tesk::resources::CatalogIndex built;
        built.rebuild(tesk::resources::loadCache(resourceRoot()).items, language, noLabels);
        return built;
    }();
    return index;
}

// The same rows as plain JSON items, so the bare loop reads exactly what a gallery lists.
QList<QJsonObject> galleryItems()
{
    QList<QJsonObject> items;
    for (const tesk::resources::CatalogEntry& entry : indexedCatalogue().list(QStringLiteral("audio")))
        items.append(entry.item);
    return items;
}

// The floor for GallerySearch: one case-insensitive text match per row on the name in the search
// language, with the JSON lookups done anew each time.
void BareNameSearch(benchmark::State& state)
{
    const QList<QJsonObject> items = galleryItems();
    for (auto _ : state) {
        int found = 0;
        for (const QJsonObject& item : items)
            if (item.value(QLatin1String("name"))
                    .toObject()
                    .value(language)
                    .toString()
                    .contains(searchText, Qt::CaseInsensitive))
                ++found;
        benchmark::DoNotOptimize(found);
    }
    // The number of rows compared per pass, needed to read the time as a cost per row.
    state.counters["rows"] = double(items.size());
}
BENCHMARK(BareNameSearch)->Unit(benchmark::kMicrosecond);

void GallerySearch(benchmark::State& state)
{
    const tesk::resources::CatalogIndex& index = indexedCatalogue();
    const QSet<QString> favorites;
    // Declared outside the loop because the rows of a pass are gone when it ends, while the
    // counter is set after the last one.
    qsizetype found = 0;
    for (auto _ : state) {
        const QVariantList rows = index.entries(QStringLiteral("audio"), {}, {}, searchText, favorites, false);
        found = rows.size();
        benchmark::DoNotOptimize(rows.constData());
    }
    // Shows that the search did find something; a zero here would mean the time is that of an
    // empty result.
    state.counters["found"] = double(found);
}
BENCHMARK(GallerySearch)->Unit(benchmark::kMicrosecond);

} // namespace
