/*
 * Tests the resource cache functions by laying out a small cache folder on disk and checking what
 * the lookups, the loader and the writer make of it. Path and version rules come first, since
 * loading, completeness and merging build on them. The loading tests write manifests, payloads,
 * selected.json and catalog.json into a fresh temporary folder, call loadCache once and compare
 * the tables it returns. The last groups cover the merge of listed rows with downloaded ones and
 * the reading of single catalogue pages, with their size caps and pauses. Each test makes its own
 * folder, so no state passes between them.
 */
#include "services/resources/ResourceCache.h"
#include "ResourceTestSupport.h"
#include "services/resources/CatalogPages.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tesk::resources {
namespace {

using test::fileEntry;
using test::item;
using test::manifest;
using test::placePayload;
using test::storeManifest;
using test::writeFile;

// The two contents differ in length, 7 and 9 bytes, and the lookup tests below depend on writing
// files of yet other lengths in their place.
const QByteArray payloadBytes = "payload";
const QByteArray thumbBytes = "thumbnail";

// A sticker manifest with one payload file and one thumbnail.
QJsonObject sticker(const QString& id, const QString& version, const QString& kind = QStringLiteral("sticker"))
{
    // The capital suffix is deliberate input for the paths: payloadPath lowers it, so a lookup has
    // to go through the manifest entry and not through the name as listed.
    return manifest(id, version, kind,
        QJsonArray{fileEntry(QStringLiteral("art/main.PNG"), payloadBytes),
            fileEntry(QStringLiteral("thumb.jpg"), thumbBytes, QStringLiteral("thumbnail"))});
}

// Writes the main payload only and leaves the thumbnail out, so a manifest that counts as complete
// after this call shows that missing thumbnails do not matter.
void place(const QString& root, const QJsonObject& manifest)
{
    // The name has to match the path in the manifest's own file entry, capitals included.
    placePayload(root, manifest, {{QStringLiteral("art/main.PNG"), payloadBytes}});
}

TEST(ResourceCachePaths, UrlPathEncodesEachSegment)
{
    // A slash inside an id or a version is data and becomes %2F, while a slash in the file path
    // separates segments and stays. The é turns into its two UTF-8 bytes, %C3%A9.
    EXPECT_EQ(urlPath(QStringLiteral("a b"), QStringLiteral("1/2"), QStringLiteral("dir one/é.png")),
        QStringLiteral("/v1/resources/a%20b/versions/1%2F2/files/dir%20one/%C3%A9.png"));
    // The characters ~ _ . and - need no encoding in a URL path and must come through as they are.
    EXPECT_EQ(urlPath(QStringLiteral("x~_.-"), QStringLiteral("1.0"), QStringLiteral("a/b/c")),
        QStringLiteral("/v1/resources/x~_.-/versions/1.0/files/a/b/c"));
}

TEST(ResourceCachePaths, PayloadNamesAndBlobs)
{
    // Stored names come from the digest of the content, so the expected paths below are built from
    // the digest of "x" and hold nothing of the listed file name but its suffix.
    const QString digest = test::digestOf("x");
    const QJsonObject m = manifest(QStringLiteral("s"), QStringLiteral("1"), QStringLiteral("audio"), {});
    // The manifest's kind names the folder and the suffix is lowered: song.MP3 ends up as
    // files/audio/<digest>.mp3.
    EXPECT_EQ(payloadPath(QStringLiteral("/r"), m, fileEntry(QStringLiteral("song.MP3"), "x")),
        QStringLiteral("/r/files/audio/") + digest + QStringLiteral(".mp3"));
    // The dot belongs to the folder dir.v2 and not to the file README, so no suffix is added.
    // Taking the text after the last dot of the whole path would give ".v2/README".
    EXPECT_EQ(payloadPath(QStringLiteral("/r"), m, fileEntry(QStringLiteral("dir.v2/README"), "x")),
        QStringLiteral("/r/files/audio/") + digest);
    EXPECT_EQ(blob(QStringLiteral("/r"), digest), QStringLiteral("/r/blobs/") + digest);
    // A digest is the only text that may name a blob.
    EXPECT_TRUE(blob(QStringLiteral("/r"), QStringLiteral("../../etc/passwd")).isEmpty());
    // Only lower-case hex is accepted. Otherwise one content could have two names on a file system
    // that tells case apart.
    EXPECT_TRUE(blob(QStringLiteral("/r"), digest.toUpper()).isEmpty());
}

TEST(ResourceCachePaths, NativePathReachesTheSameFile)
{
    QTemporaryDir dir;
    // The name mixes Chinese, a space and an accented letter, so a conversion through a narrow
    // local encoding could lose characters and miss the file that Qt wrote.
    const QString path = dir.filePath(QStringLiteral("素材 é.json"));
    writeFile(path, "{}");
    EXPECT_TRUE(std::filesystem::is_regular_file(nativePath(path)));
}

TEST(ResourceCacheVersions, MinimumClientVersion)
{
    // Builds a manifest that holds nothing but the minimum version, which is all that
    // meetsMinimumVersion is given to decide on.
    const auto needs = [](const char* version) {
        return QJsonObject{{QStringLiteral("minClientVersion"), QLatin1String(version)}};
    };
    const QString app = QStringLiteral("0.163.0");
    // The shorter 0.163 sorts below 0.163.0, as the comparisons further down show, so the client
    // is above the minimum and passes.
    EXPECT_TRUE(meetsMinimumVersion(needs("0.163"), app));
    // A manifest without a minimum is open to any client version.
    EXPECT_TRUE(meetsMinimumVersion(QJsonObject{{QStringLiteral("id"), QStringLiteral("x")}}, app));
    EXPECT_FALSE(meetsMinimumVersion(needs("0.163.1"), app));
    EXPECT_FALSE(meetsMinimumVersion(needs("0.164"), app));
    // An unknown client version passes every minimum, although compareVersions puts the empty text
    // below "0". The empty case therefore has to be settled before comparing.
    EXPECT_TRUE(meetsMinimumVersion(needs("0.164"), QString()));
    // Parts are compared as numbers: 10 is above 9, whereas a comparison as text would put "1.10"
    // first.
    EXPECT_GT(compareVersions(QStringLiteral("1.10"), QStringLiteral("1.9")), 0);
    // When the shared parts are equal, the version with fewer parts is the lower one, so 1.2 and
    // 1.2.0 are not the same version.
    EXPECT_LT(compareVersions(QStringLiteral("1.2"), QStringLiteral("1.2.0")), 0);
    EXPECT_LT(compareVersions(QString(), QStringLiteral("0")), 0);
}

TEST(ResourceCacheLookups, CompleteAndLocalFile)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    const QJsonObject m = sticker(QStringLiteral("s1"), QStringLiteral("1.0"));
    // With nothing on disk the manifest is incomplete and localFile returns an empty path, which
    // callers can use as the sign that a file is not there.
    EXPECT_FALSE(complete(root, m));
    EXPECT_TRUE(localFile(root, m, QStringLiteral("art/main.PNG")).isEmpty());
    place(root, m);
    EXPECT_TRUE(complete(root, m));
    const QJsonObject payload = m.value("files").toArray().at(0).toObject();
    // localFile takes the path as listed in the manifest and returns the digest-named place on
    // disk, the same one payloadPath computes.
    EXPECT_EQ(localFile(root, m, QStringLiteral("art/main.PNG")), payloadPath(root, m, payload));

    // A thumbnail is found in the blob folder, and only with its declared size.
    const QJsonObject thumb = m.value("files").toArray().at(1).toObject();
    const QString thumbBlob = blob(root, thumb.value("sha256").toString());
    // Five bytes stand where the entry's content has nine. The file exists under the right digest
    // name, so only the size check can turn it away.
    writeFile(thumbBlob, "short");
    EXPECT_TRUE(localFile(root, m, QStringLiteral("thumb.jpg")).isEmpty());
    writeFile(thumbBlob, thumbBytes);
    EXPECT_EQ(localFile(root, m, QStringLiteral("thumb.jpg")), thumbBlob);

    // A payload of another size is not complete; thumbnails alone never are.
    writeFile(payloadPath(root, m, payload), "other size");
    // The stored payload now has 10 bytes in place of 7, so an earlier complete result must not be
    // remembered across calls.
    EXPECT_FALSE(complete(root, m));
    // Both entries hold the same bytes and so share one digest and one blob. Writing that blob
    // puts every listed file on disk, and the manifest still counts as incomplete because none of
    // them is a payload.
    const QJsonObject onlyPictures = manifest(QStringLiteral("s2"), QStringLiteral("1"), QStringLiteral("sticker"),
        QJsonArray{fileEntry(QStringLiteral("t.png"), thumbBytes, QStringLiteral("thumbnail")),
            fileEntry(QStringLiteral("p.mp3"), thumbBytes, QStringLiteral("preview"))});
    writeFile(blob(root, test::digestOf(thumbBytes)), thumbBytes);
    EXPECT_FALSE(complete(root, onlyPictures));
}

TEST(ResourceCacheLookups, CatalogRowTakesPicturesFromTheFiles)
{
    // The definition and category are added so that both sides of the copy are seen: category is
    // carried over into the row, while files and definition are left out.
    QJsonObject m = sticker(QStringLiteral("s1"), QStringLiteral("1.0"));
    m.insert(QStringLiteral("definition"), QJsonObject{{QStringLiteral("file"), QStringLiteral("art/main.PNG")}});
    m.insert(QStringLiteral("category"), QStringLiteral("fun"));
    const QJsonObject row = catalogRow(m);
    EXPECT_FALSE(row.contains(QStringLiteral("files")));
    EXPECT_FALSE(row.contains(QStringLiteral("definition")));
    EXPECT_EQ(row.value("category").toString(), QStringLiteral("fun"));
    // The picture is picked by the role of its file entry, and the whole entry is handed on with
    // its path.
    EXPECT_EQ(row.value("thumbnailFile").toObject().value("path").toString(), QStringLiteral("thumb.jpg"));
    // The manifest lists no preview, so the key is absent rather than present with an empty
    // object.
    EXPECT_FALSE(row.contains(QStringLiteral("previewFile")));
}

// Every cached manifest is outside input: one broken rule keeps it out of the tables.
TEST(ResourceCacheLoad, ManifestValidation)
{
    // Each row starts from a fresh valid manifest and breaks one thing, so a refusal can be put
    // down to that one change.
    struct Row {
        const char* name;
        std::function<void(QJsonObject&)> change;
        bool loaded;
    };
    // Qt's JSON values are copies, so changing the entry alone would leave the manifest as it was.
    // The entry is put back into the array and the array back into the manifest.
    const auto firstFile = [](QJsonObject& m, const char* key, const QJsonValue& value) {
        QJsonArray files = m.value("files").toArray();
        QJsonObject entry = files.at(0).toObject();
        entry.insert(QLatin1String(key), value);
        files.replace(0, entry);
        m.insert(QStringLiteral("files"), files);
    };
    // The size limit is inclusive: 536870912 loads and 536870913 does not. The accepted rows have
    // no payload on disk, so loading judges the manifest's text and leaves completeness to the
    // selection.
    const std::vector<Row> rows = {
        {"valid", [](QJsonObject&) {}, true},
        {"pathWithDots", [&](QJsonObject& m) { firstFile(m, "path", QStringLiteral("a/../b.png")); }, false},
        {"absolutePath", [&](QJsonObject& m) { firstFile(m, "path", QStringLiteral("/etc/b.png")); }, false},
        {"pathWithColon", [&](QJsonObject& m) { firstFile(m, "path", QStringLiteral("C:b.png")); }, false},
        {"pathWithBackslash", [&](QJsonObject& m) { firstFile(m, "path", QStringLiteral("a\\b.png")); }, false},
        {"emptyPath", [&](QJsonObject& m) { firstFile(m, "path", QString()); }, false},
        {"sizeAtLimit", [&](QJsonObject& m) { firstFile(m, "size", 536870912.0); }, true},
        {"sizeAboveLimit", [&](QJsonObject& m) { firstFile(m, "size", 536870913.0); }, false},
        {"negativeSize", [&](QJsonObject& m) { firstFile(m, "size", -1); }, false},
        {"upperCaseDigest", [&](QJsonObject& m) { firstFile(m, "sha256", test::digestOf(payloadBytes).toUpper()); },
            false},
        {"noFiles", [](QJsonObject& m) { m.insert(QStringLiteral("files"), QJsonArray()); }, false},
        {"filesNotAnArray", [](QJsonObject& m) { m.insert(QStringLiteral("files"), QJsonObject()); }, false},
        {"kindWithCapital", [](QJsonObject& m) { m.insert(QStringLiteral("kind"), QStringLiteral("Sticker")); }, false},
        {"idWithSlash", [](QJsonObject& m) { m.insert(QStringLiteral("id"), QStringLiteral("a/b")); }, false},
        {"idWithLineBreak", [](QJsonObject& m) { m.insert(QStringLiteral("id"), QStringLiteral("ab\n")); }, false},
        {"versionWithSpace", [](QJsonObject& m) { m.insert(QStringLiteral("version"), QStringLiteral("1 0")); }, false},
    };
    for (const Row& row : rows) {
        QTemporaryDir dir;
        QJsonObject m = sticker(QStringLiteral("s1"), QStringLiteral("1.0"));
        row.change(m);
        // The file name stays the same for every row, even where the id or version inside is
        // changed, so the loader always has one manifest file to look at.
        writeFile(dir.filePath(QStringLiteral("manifests/s1-1.0.json")), test::compactJson(m));
        const CacheContents cache = loadCache(dir.path());
        // A refused manifest must be missing from both tables. If it stayed in the key table
        // alone, a version named in selected.json could still bring it back.
        EXPECT_EQ(cache.manifestsByKey.size(), row.loaded ? 1 : 0) << row.name;
        EXPECT_EQ(cache.selectedManifests.contains(QStringLiteral("s1")), row.loaded) << row.name;
    }
}

TEST(ResourceCacheLoad, SelectionBetweenTwoCachedManifests)
{
    // The rows set three inputs against each other. A version named in selected.json beats
    // completeness, completeness beats the version number, and the higher number decides only what
    // is left.
    struct Row {
        const char* name;
        bool olderComplete;
        bool newerComplete;
        // With null no selected.json is written at all, so the loader has to choose for itself.
        const char* named; // selected.json's version, or null
        const char* expected;
    };
    const Row rows[] = {
        {"bothCompleteTheHigherVersion", true, true, nullptr, "1.10"},
        {"bothIncompleteTheHigherVersion", false, false, nullptr, "1.10"},
        {"completeOverIncomplete", true, false, nullptr, "1.9"},
        {"namedOlderOverNewer", true, true, "1.9", "1.9"},
        {"namedIncompleteOverComplete", true, false, "1.10", "1.10"},
    };
    for (const Row& row : rows) {
        QTemporaryDir dir;
        const QString root = dir.path();
        const QJsonObject older = sticker(QStringLiteral("s1"), QStringLiteral("1.9"));
        // The newer version has a different payload on purpose. Payloads are stored by kind and
        // digest, so equal content would make both versions complete as soon as either one was
        // placed.
        QJsonObject newer = manifest(QStringLiteral("s1"), QStringLiteral("1.10"), QStringLiteral("sticker"),
            QJsonArray{fileEntry(QStringLiteral("new.png"), "newer payload")});
        // Both manifests are stored in every row; only the payloads and selected.json vary.
        storeManifest(root, older);
        storeManifest(root, newer);
        if (row.olderComplete)
            place(root, older);
        if (row.newerComplete)
            placePayload(root, newer, {{QStringLiteral("new.png"), "newer payload"}});
        if (row.named)
            writeFile(root + QStringLiteral("/selected.json"),
                test::compactJson(QJsonObject{{QStringLiteral("s1"), QLatin1String(row.named)}}));
        const CacheContents cache = loadCache(root);
        // The version that loses the selection stays in the key table, so it can still be looked
        // up by its key.
        EXPECT_EQ(cache.manifestsByKey.size(), 2) << row.name;
        EXPECT_EQ(cache.selectedManifests.value("s1").value("version").toString(), QLatin1String(row.expected))
            << row.name;
    }
}

TEST(ResourceCacheLoad, CatalogueFileAndDownloadedRows)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    // The catalogue lists both items at 1.2 while the copies stored below are at 1.0, which makes
    // it visible in the result where each row came from.
    const QJsonArray items{item(QStringLiteral("s1"), QStringLiteral("sticker"), QStringLiteral("1.2")),
        item(QStringLiteral("e1"), QStringLiteral("effect"), QStringLiteral("1.2"))};
    writeFile(root + QStringLiteral("/catalog.json"),
        test::compactJson(QJsonObject{{QStringLiteral("revision"), 9},
            {QStringLiteral("etag"), QStringLiteral("\"t\"")}, {QStringLiteral("items"), items}}));
    // Downloaded: the listed sticker and effect at 1.0, an unlisted sticker, an unlisted piece of music.
    QJsonObject music = sticker(QStringLiteral("m1"), QStringLiteral("1.0"), QStringLiteral("audio"));
    music.insert(QStringLiteral("subtype"), QStringLiteral("music"));
    for (const QJsonObject& m : {sticker(QStringLiteral("s1"), QStringLiteral("1.0")),
             sticker(QStringLiteral("e1"), QStringLiteral("1.0"), QStringLiteral("effect")),
             sticker(QStringLiteral("s2"), QStringLiteral("1.0")), music}) {
        storeManifest(root, m);
        place(root, m);
    }
    const CacheContents cache = loadCache(root);
    EXPECT_EQ(cache.revision, 9);
    EXPECT_EQ(cache.etag, QStringLiteral("\"t\""));
    // Id and version are joined into one text per row, so a single comparison checks the choice of
    // rows, their versions and their order.
    QStringList rows;
    for (const QJsonValue& row : cache.items)
        rows.append(row["id"].toString() + QLatin1Char('@') + row["version"].toString());
    // The sticker shows its downloaded 1.0, the effect keeps the listed 1.2, and the unlisted
    // sticker is added at the end. The unlisted music gets no row although its payload is
    // complete.
    EXPECT_EQ(rows, QStringList({"s1@1.0", "e1@1.2", "s2@1.0"}));
    // The thumbnail path is the one in the downloaded sticker's manifest.
    EXPECT_EQ(cache.items.at(0)["thumbnailFile"]["path"].toString(), QStringLiteral("thumb.jpg"));
}

TEST(ResourceCacheLoad, BrokenAndOversizedFilesReadAsEmpty)
{
    QTemporaryDir dir;
    // The array is cut off in the middle. loadCache still returns, with no items, so a damaged
    // cache does not keep the program from starting with an empty one.
    writeFile(dir.filePath(QStringLiteral("catalog.json")), "{\"items\": [");
    writeFile(dir.filePath(QStringLiteral("selected.json")), QByteArray(smallFileCap + 1, ' '));
    const CacheContents cache = loadCache(dir.path());
    EXPECT_TRUE(cache.items.isEmpty());
    EXPECT_TRUE(cache.selectedVersions.isEmpty());
}

TEST(ResourceCacheWrite, StaysInsideTheCacheAndOffLinks)
{
    QTemporaryDir cache;
    QTemporaryDir elsewhere;
    const QString root = cache.filePath(QStringLiteral("Resources"));
    // Nothing below the temporary folder exists yet, so writeJson has to create Resources and
    // manifests itself. The link made below also needs the Resources folder that this write
    // creates.
    writeJson(cache.path(), root + QStringLiteral("/manifests/a-1.json"), QJsonDocument(QJsonObject{{"a", 1}}));
    EXPECT_EQ(readJson(root + QStringLiteral("/manifests/a-1.json")).object().value("a").toInt(), 1);
    // A folder on the way that links out of the cache is never written through.
    ASSERT_TRUE(QFile::link(elsewhere.path(), root + QStringLiteral("/linked")));
    writeJson(cache.path(), root + QStringLiteral("/linked/b.json"), QJsonDocument(QJsonObject{{"b", 1}}));
    EXPECT_FALSE(QFile::exists(elsewhere.filePath(QStringLiteral("b.json"))));
    // No link is involved here: the target simply lies outside the folder given as the first
    // argument, and that alone must stop the write.
    writeJson(cache.path(), elsewhere.filePath(QStringLiteral("c.json")), QJsonDocument(QJsonObject{{"c", 1}}));
    EXPECT_FALSE(QFile::exists(elsewhere.filePath(QStringLiteral("c.json"))));
}

// A file that could not be read back under its cap is not written: the old one stays.
TEST(ResourceCacheWrite, NothingPastTheCapOfItsReader)
{
    QTemporaryDir cache;
    const QString path = cache.filePath(QStringLiteral("Resources/catalog.json"));
    const QJsonDocument small(QJsonObject{{"a", 1}}); // {"a":1}: 7 bytes
    // The cap is inclusive, so 7 bytes under a cap of 7 are written. The assertion after it makes
    // sure there is an old file to keep.
    writeJson(cache.path(), path, small, 7);
    ASSERT_EQ(readJson(path).object().value("a").toInt(), 1);
    // {"a":2,"b":3} takes 13 bytes, so the write is refused as a whole and neither cuts the text
    // short nor empties the file.
    writeJson(cache.path(), path, QJsonDocument(QJsonObject{{"a", 2}, {"b", 3}}), 7);
    EXPECT_EQ(readJson(path).object(), small.object());
}

// The merge after the last page: which downloaded items survive and which row shows them.
TEST(CatalogMerge, DownloadedItemsAndManifestRows)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    QHash<QString, QJsonObject> selected;
    // Sets up one downloaded item: the payload goes to disk, the manifest into the selected table,
    // and the row is returned for the current list. No manifest file is stored, because
    // mergeCatalog is handed the manifests directly.
    const auto downloaded = [&](const QString& id, const QString& kind, const QString& subtype = {}) {
        QJsonObject m = sticker(id, QStringLiteral("1.0"), kind);
        if (!subtype.isEmpty())
            m.insert(QStringLiteral("subtype"), subtype);
        place(root, m);
        selected.insert(id, m);
        QJsonObject row = item(id, kind, QStringLiteral("1.0"));
        if (!subtype.isEmpty())
            row.insert(QStringLiteral("subtype"), subtype);
        return row;
    };
    // Ids that begin with "gone" are absent from the new pages and those with "listed" are in
    // them. Every downloaded item is at 1.0.
    const QJsonArray current{downloaded(QStringLiteral("goneSticker"), QStringLiteral("sticker")),
        downloaded(QStringLiteral("goneAnimation"), QStringLiteral("animation")),
        downloaded(QStringLiteral("goneEffect"), QStringLiteral("effect")),
        downloaded(QStringLiteral("goneMusic"), QStringLiteral("audio"), QStringLiteral("music")),
        item(QStringLiteral("goneNotDownloaded"), QStringLiteral("sticker")),
        downloaded(QStringLiteral("listedSticker"), QStringLiteral("sticker")),
        downloaded(QStringLiteral("listedEffect"), QStringLiteral("effect")),
        downloaded(QStringLiteral("listedVoice"), QStringLiteral("voice"))};
    // The listed versions are at 1.2, so a 1.0 in the result can only come from a downloaded item.
    const QJsonArray pages{item(QStringLiteral("listedSticker"), QStringLiteral("sticker"), QStringLiteral("1.2")),
        item(QStringLiteral("listedEffect"), QStringLiteral("effect"), QStringLiteral("1.2")),
        item(QStringLiteral("listedVoice"), QStringLiteral("voice"), QStringLiteral("1.2")),
        item(QStringLiteral("fresh"), QStringLiteral("sticker"), QStringLiteral("2.0"))};
    QStringList rows;
    for (const QJsonValue& row : mergeCatalog(pages, current, selected, root))
        rows.append(row["id"].toString() + QLatin1Char('@') + row["version"].toString());
    // Listed rows keep the order of the pages and survivors follow. Of the items no longer listed
    // only the downloaded sticker stays; the animation, effect, music and the sticker without a
    // download go. Of the listed ones, only the sticker shows its downloaded version.
    EXPECT_EQ(rows,
        QStringList({"listedSticker@1.0", "listedEffect@1.2", "listedVoice@1.2", "fresh@2.0", "goneSticker@1.0"}));
}

TEST(CatalogPages, PageOutcomes)
{
    struct Row {
        const char* name;
        QByteArray body;
        // The offset this page was asked for with, against which its nextOffset is judged.
        int offset;
        CatalogPage::Outcome outcome;
    };
    using Outcome = CatalogPage::Outcome;
    // A missing or null nextOffset ends the chain. Any other value must be a number that fits an
    // int and lies above the page's own offset: 200 after 0 goes on, while 200 after 200 or after
    // 400 fails. A page without items may end the chain but may not point onward.
    const Row rows[] = {
        {"lastWithoutNextOffset", R"({"items":[],"revision":3})", 0, Outcome::Last},
        {"lastWithNullNextOffset", R"({"items":[],"nextOffset":null})", 200, Outcome::Last},
        {"next", R"({"items":[{"id":"a"}],"nextOffset":200,"revision":7})", 0, Outcome::Next},
        {"anEmptyPagePointingOnByOne", R"({"items":[],"nextOffset":201})", 200, Outcome::Failed},
        {"noItems", R"({"nextOffset":200})", 0, Outcome::Failed},
        {"itemsNotAnArray", R"({"items":{}})", 0, Outcome::Failed},
        {"notAnObject", R"([1,2])", 0, Outcome::Failed},
        {"notJson", "<html>", 0, Outcome::Failed},
        {"nextOffsetZero", R"({"items":[],"nextOffset":0})", 0, Outcome::Failed},
        {"nextOffsetRepeats", R"({"items":[],"nextOffset":200})", 200, Outcome::Failed},
        {"nextOffsetGoesBack", R"({"items":[],"nextOffset":200})", 400, Outcome::Failed},
        {"nextOffsetNotANumber", R"({"items":[],"nextOffset":"400"})", 200, Outcome::Failed},
        {"nextOffsetBeyondInt", R"({"items":[],"nextOffset":1e12})", 200, Outcome::Failed},
    };
    for (const Row& row : rows)
        EXPECT_EQ(readCatalogPage(row.body, row.offset).outcome, row.outcome) << row.name;
    const CatalogPage next = readCatalogPage(R"({"items":[{"id":"a"}],"nextOffset":200,"revision":7})", 0);
    EXPECT_EQ(next.nextOffset, 200);
    // A page that is followed by another hands its revision on as nextRevision, for use in the
    // next request; the last page reports its own as revision.
    EXPECT_EQ(next.nextRevision, 7);
    EXPECT_EQ(next.items.size(), 1);
    EXPECT_EQ(readCatalogPage(R"({"items":[],"revision":12})", 400).revision, 12);
    // A revision that is not a whole number reads as 0 and does not fail the page.
    EXPECT_EQ(readCatalogPage(R"({"items":[],"revision":1.5})", 400).revision, 0);
}

// What a page weighs is the compact text of its items; one item past its cap refuses the page.
TEST(CatalogPages, ItemSizes)
{
    // {"id":"a"} is 10 bytes and {"id":"bc"} is 11. The brackets, the comma and the space between
    // the items are not counted.
    EXPECT_EQ(readCatalogPage(R"({"items":[{"id":"a"}, {"id":"bc"}]})", 0).bytes, 10 + 11);
    // Items need not be objects to be weighed: "x" counts 3 bytes with its quotes, and 7 counts
    // one.
    EXPECT_EQ(readCatalogPage(R"({"items":["x",7]})", 0).bytes, 3 + 1);
    const auto pageWith = [](qint64 nameBytes) {
        // {"id":"big","n":"…"} is 19 bytes besides the name.
        const QJsonObject big{
            {QStringLiteral("id"), QStringLiteral("big")}, {QStringLiteral("n"), QString(nameBytes, QLatin1Char('x'))}};
        return QJsonDocument(QJsonObject{{QStringLiteral("items"), QJsonArray{big}}}).toJson(QJsonDocument::Compact);
    };
    // With a name of the cap less 19 bytes, the item weighs exactly the cap and is still accepted.
    const CatalogPage atTheCap = readCatalogPage(pageWith(maxCatalogItemBytes - 19), 0);
    EXPECT_EQ(atTheCap.outcome, CatalogPage::Outcome::Last);
    EXPECT_EQ(atTheCap.bytes, maxCatalogItemBytes);
    // One more byte in the name puts the item one past the cap. The outcome is TooLarge and not
    // Failed, which lets the caller give a different reason.
    EXPECT_EQ(readCatalogPage(pageWith(maxCatalogItemBytes - 18), 0).outcome, CatalogPage::Outcome::TooLarge);
}

// A page that points on with few items is followed after a pause that doubles with each such page
// in a row, up to the longest; after a page of many items the next is asked for at once.
TEST(CatalogPages, PausesBeforeTheNextPage)
{
    // A page counts as short below 50 items, and an empty one does too.
    EXPECT_TRUE(shortPage(0));
    EXPECT_TRUE(shortPage(49));
    EXPECT_FALSE(shortPage(50));
    EXPECT_FALSE(shortPage(200));
    CatalogPacing pacing;
    pacing.shortPageMs = 100;
    pacing.longestPauseMs = 1000;
    struct Row {
        const char* name;
        int shortRun; // short pages in a row, the last one included
        int pause;
    };
    // The pause is 100 ms doubled for each short page after the first: 100, 200, 400, 800. The
    // fifth would be 1600 and is held to 1000. A run of 100000 must not be turned into a shift by
    // that many bits, which C++ leaves undefined, so the run has to be bounded first.
    const Row rows[] = {
        {"afterAPageOfManyItems", 0, 0},
        {"theFirstShortPage", 1, 100},
        {"theSecondInARow", 2, 200},
        {"theFourthInARow", 4, 800},
        {"theFifthIsHeldToTheLongest", 5, 1000},
        {"farOn", 40, 1000},
        {"beyondAnyShift", 100000, 1000},
    };
    for (const Row& row : rows)
        EXPECT_EQ(pauseBeforeNextPage(row.shortRun, pacing), row.pause) << row.name;
}

} // namespace
} // namespace tesk::resources
