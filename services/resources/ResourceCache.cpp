/*
 * Decides which resource records are acceptable, maps them to places in the local cache, and loads
 * that cache at start-up. Payload files lie under "files" by kind and digest, thumbnails and
 * previews under "blobs" by digest, and manifests under "manifests" by id and version. The
 * validators guard the names before they become part of a path, and complete() and localFile()
 * then look for files of the stated size. loadCache() brings these together: it reads the stored
 * catalogue, picks one manifest per id and lays complete downloads over the catalogue rows.
 */
#include "services/resources/ResourceCache.h"

#include "platform/AtomicFile.h"
#include "platform/LocalFiles.h"
#include "services/update/UpdateFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <QVersionNumber>
#include <algorithm>

namespace tesk::resources {

namespace {

template <typename Allowed> bool allOf(const QString& text, Allowed allowed)
{
    // std::all_of is true for an empty range, so empty text has to be refused separately.
    return !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), allowed);
}

bool asciiLetterOrDigit(QChar c)
{
    // Plain ranges keep this to ASCII; QChar's own letter test would also accept letters of other
    // scripts.
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
        || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

QString stringMember(const QJsonObject& object, QLatin1String key)
{
    return object.value(key).toString();
}

} // namespace

bool validId(const QString& text)
{
    // Dots and slashes are not allowed, so an id is always a single path component.
    return allOf(text, [](QChar c) { return asciiLetterOrDigit(c) || c == QLatin1Char('_') || c == QLatin1Char('-'); });
}

bool validVersion(const QString& text)
{
    return allOf(text, [](QChar c) {
        return asciiLetterOrDigit(c) || c == QLatin1Char('_') || c == QLatin1Char('.') || c == QLatin1Char('-');
    });
}

bool validKind(const QString& text)
{
    // The kind becomes a folder name under "files", see payloadPath().
    return allOf(text, [](QChar c) { return c >= QLatin1Char('a') && c <= QLatin1Char('z'); });
}

bool validDigest(const QString& text)
{
    // Only lowercase hex passes, so one digest has one spelling and therefore one file name.
    return text.size() == 64 && allOf(text, [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
    });
}

bool validEntryPath(const QString& path)
{
    // Keeps an entry's path relative. ".." is refused anywhere, even inside a name such as "a..b",
    // and the colon rules out drive letters.
    return !path.contains(QLatin1String("..")) && !path.startsWith(QLatin1Char('/'))
        && !path.contains(QLatin1Char('\\')) && !path.contains(QLatin1Char(':'));
}

qint64 entrySize(const QJsonObject& entry)
{
    // A missing size, or one that is not a whole number, reads as 0.
    return entry.value(QLatin1String("size")).toInteger(0);
}

bool validFileEntry(const QJsonObject& entry)
{
    const qint64 size = entrySize(entry);
    return validDigest(stringMember(entry, QLatin1String("sha256")))
        && validEntryPath(stringMember(entry, QLatin1String("path"))) && size >= 0 && size <= maxEntrySize;
}

// The check for manifests read back from disk by loadCache(). Unlike acceptableManifest(), it has
// no expected id or version to compare with and does not ask for a payload entry.
bool validManifest(const QJsonObject& manifest)
{
    if (!validId(stringMember(manifest, QLatin1String("id")))
        || !validVersion(stringMember(manifest, QLatin1String("version")))
        || !validKind(stringMember(manifest, QLatin1String("kind"))))
        return false;
    const QJsonValue files = manifest.value(QLatin1String("files"));
    if (!files.isArray() || files.toArray().isEmpty())
        return false;
    for (const QJsonValue& element : files.toArray()) {
        const QJsonObject entry = element.toObject();
        // validFileEntry() lets an empty path through, so it is refused here.
        if (!validFileEntry(entry) || stringMember(entry, QLatin1String("path")).isEmpty())
            return false;
    }
    return true;
}

bool payloadEntry(const QJsonObject& entry)
{
    // An entry with any other role, or with none, counts as payload.
    const QString role = stringMember(entry, QLatin1String("role"));
    return role != QLatin1String("thumbnail") && role != QLatin1String("preview");
}

bool acceptableManifest(const QJsonObject& manifest, const QString& id, const QJsonValue& version)
{
    // Id and version must equal the ones asked for, as JSON values, so a number does not match a
    // string. A version that is not a string reads as empty text and fails validVersion().
    if (!validId(id) || !validVersion(version.toString()) || !validKind(stringMember(manifest, QLatin1String("kind")))
        || manifest.value(QLatin1String("id")) != QJsonValue(id) || manifest.value(QLatin1String("version")) != version)
        return false;
    const QJsonValue files = manifest.value(QLatin1String("files"));
    if (!files.isArray())
        return false;
    bool anyPayload = false;
    for (const QJsonValue& element : files.toArray()) {
        const QJsonObject entry = element.toObject();
        if (!validFileEntry(entry))
            return false;
        // Since a missing size also reads as 0, a zero size is accepted only together with
        // emptyDigest.
        if (entrySize(entry) == 0 && stringMember(entry, QLatin1String("sha256")) != emptyDigest)
            return false;
        anyPayload = anyPayload || payloadEntry(entry);
    }
    // A manifest with nothing but thumbnails and previews is refused, as complete() could never be
    // true for it.
    return anyPayload;
}

int compareVersions(const QString& a, const QString& b)
{
    // Compares number by number, so "1.10" is above "1.9". Parsing stops at the first part that is
    // not a number, which makes "1.2-beta" equal to "1.2".
    return QVersionNumber::compare(QVersionNumber::fromString(a), QVersionNumber::fromString(b));
}

bool meetsMinimumVersion(const QJsonObject& record, const QString& appVersion)
{
    // With no app version or no record there is nothing to compare, and the record passes. A
    // record without "minClientVersion" passes as well, because an empty version sorts lowest.
    if (appVersion.isEmpty() || record.isEmpty())
        return true;
    return compareVersions(appVersion, stringMember(record, QLatin1String("minClientVersion"))) >= 0;
}

QString blob(const QString& root, const QString& digest)
{
    // A malformed digest gives an empty path, which presentWithSize() treats as no file.
    if (!validDigest(digest))
        return {};
    return root + QLatin1String("/blobs/") + digest;
}

QString urlPath(const QString& id, const QString& version, const QString& path)
{
    const auto encoded = [](const QString& text, const QByteArray& keep = {}) {
        return QString::fromLatin1(QUrl::toPercentEncoding(text, keep));
    };
    // Only the file path keeps its slashes: "img/a b.png" becomes "img/a%20b.png", while a slash
    // in an id or version would be encoded.
    return QLatin1String("/v1/resources/") + encoded(id) + QLatin1String("/versions/") + encoded(version)
        + QLatin1String("/files/") + encoded(path, QByteArrayLiteral("/"));
}

QString payloadPath(const QString& root, const QJsonObject& manifest, const QJsonObject& entry)
{
    // The name comes from the digest, and the entry's path adds only its last suffix in lower
    // case: kind "effect" with path "clips/Boom.WAV" gives "files/effect/<digest>.wav". Neither id
    // nor version takes part, so resources of one kind share a file of equal content and suffix.
    // Nothing is checked here; the callers in this file test placeable() first.
    const QString suffix = QFileInfo(stringMember(entry, QLatin1String("path"))).suffix().toLower();
    QString path = root + QLatin1String("/files/") + stringMember(manifest, QLatin1String("kind")) + QLatin1Char('/')
        + stringMember(entry, QLatin1String("sha256"));
    if (!suffix.isEmpty())
        path += QLatin1Char('.') + suffix;
    return path;
}

std::filesystem::path nativePath(const QString& text)
{
    // Going through UTF-16 keeps names outside ASCII intact on Windows, where a narrow string
    // would be read in the local code page.
    return std::filesystem::path(text.toStdU16String());
}

namespace {

// Names checked before they reach a path: a record that came in some other way than through the
// validated manifests has no local file.
bool placeable(const QJsonObject& manifest, const QJsonObject& entry)
{
    return validKind(stringMember(manifest, QLatin1String("kind"))) && validFileEntry(entry);
}

bool presentWithSize(const QString& path, qint64 size)
{
    if (path.isEmpty())
        return false;
    // An empty answer counts as absent. Only the length is compared; the content is not read.
    const QString local = platform::regularLocalFile(path);
    return !local.isEmpty() && QFileInfo(local).size() == size;
}

} // namespace

bool complete(const QString& root, const QJsonObject& manifest)
{
    bool anyPayload = false;
    for (const QJsonValue& element : manifest.value(QLatin1String("files")).toArray()) {
        const QJsonObject entry = element.toObject();
        // A missing thumbnail or preview does not make a download incomplete.
        if (!payloadEntry(entry))
            continue;
        anyPayload = true;
        if (!placeable(manifest, entry) || !presentWithSize(payloadPath(root, manifest, entry), entrySize(entry)))
            return false;
    }
    // A manifest without files, or an empty one, is not complete.
    return anyPayload;
}

QString localFile(const QString& root, const QJsonObject& manifest, const QString& path)
{
    // Entries are tried in order until one with this path has its file in place, so a match whose
    // file is missing does not end the search.
    const QJsonValue wanted(path);
    for (const QJsonValue& element : manifest.value(QLatin1String("files")).toArray()) {
        const QJsonObject entry = element.toObject();
        if (entry.value(QLatin1String("path")) != wanted || !placeable(manifest, entry))
            continue;
        // Payload lies under "files" with its suffix, thumbnails and previews under "blobs" by
        // bare digest.
        const QString candidate = payloadEntry(entry) ? payloadPath(root, manifest, entry)
                                                      : blob(root, stringMember(entry, QLatin1String("sha256")));
        if (presentWithSize(candidate, entrySize(entry)))
            return platform::regularLocalFile(candidate);
    }
    return {};
}

QString manifestFile(const QString& root, const QString& id, const QString& version)
{
    // Id and version go into the name as they are, so pass only values that validId() and
    // validVersion() accept.
    return root + QLatin1String("/manifests/") + id + QLatin1Char('-') + version + QLatin1String(".json");
}

QJsonObject catalogRow(const QJsonObject& manifest)
{
    // The row keeps every other member of the manifest. The thumbnail and preview entries move up
    // to members of their own, since "files" is dropped; if a role occurs twice, the later entry
    // wins.
    QJsonObject row = manifest;
    row.remove(QLatin1String("files"));
    row.remove(QLatin1String("definition"));
    for (const QJsonValue& element : manifest.value(QLatin1String("files")).toArray()) {
        const QJsonObject entry = element.toObject();
        const QString role = stringMember(entry, QLatin1String("role"));
        if (role == QLatin1String("thumbnail"))
            row.insert(QLatin1String("thumbnailFile"), entry);
        else if (role == QLatin1String("preview"))
            row.insert(QLatin1String("previewFile"), entry);
    }
    return row;
}

QJsonDocument readJson(const QString& path, qint64 cap)
{
    // A file that cannot be read and one that does not parse both give an empty document, so
    // loadCache() sees empty objects and goes on with defaults.
    const platform::FileRead read = platform::readRegularFile(path, cap);
    if (!read.ok())
        return {};
    return QJsonDocument::fromJson(read.bytes);
}

void writeJson(const QString& cacheRoot, const QString& path, const QJsonDocument& document, qint64 cap)
{
    const QByteArray text = document.toJson(QJsonDocument::Compact);
    // A negative cap means no limit. Text over the cap is not written at all, which leaves an
    // earlier file as it was; the caller is not told.
    if (cap >= 0 && text.size() > cap)
        return;
    // A folder on the way that is a link (or a link planted after the folder was made) would carry
    // the write out of the cache.
    if (!update::plannedInside(path, cacheRoot))
        return;
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!update::plannedInside(path, cacheRoot))
        return;
    platform::writeFileAtomically(path, text);
}

namespace {

// A cached manifest as the start-up load weighs it.
struct Candidate {
    QJsonObject manifest;
    // Kept with the manifest, so the disk is looked at once per manifest however often candidates
    // are compared.
    bool complete = false;
};

// Which of two cached manifests of one id stays selected: the one selected.json names, else a
// complete one over an incomplete one, else the higher version.
bool replacesSelection(const Candidate& candidate, const Candidate* current, const QJsonValue& named)
{
    // An id that selected.json does not name gives an undefined value, which equals no version. If
    // it names "1.0", that manifest wins over "2.0" whichever of them is read first.
    if (!current || candidate.manifest.value(QLatin1String("version")) == named)
        return true;
    if (current->manifest.value(QLatin1String("version")) == named)
        return false;
    if (candidate.complete != current->complete)
        return candidate.complete;
    // Strictly higher, so between equal versions the one already selected stays.
    return compareVersions(stringMember(candidate.manifest, QLatin1String("version")),
               stringMember(current->manifest, QLatin1String("version")))
        > 0;
}

bool keptOutOfCatalogue(const QJsonObject& manifest, bool listed)
{
    const QString kind = stringMember(manifest, QLatin1String("kind"));
    // Together with the test below this follows the same rules as mergeCatalog(), so the list
    // after a start agrees with the one after a synchronisation.
    if (kind == QLatin1String("animation") || kind == QLatin1String("effect"))
        return true;
    // A listed voice shows the catalogue's current row; an unlisted piece of music stays out.
    return listed ? kind == QLatin1String("voice")
                  : stringMember(manifest, QLatin1String("subtype")) == QLatin1String("music");
}

} // namespace

CacheContents loadCache(const QString& root)
{
    CacheContents cache;
    const QJsonObject catalogue = readJson(root + QLatin1String("/catalog.json"), catalogFileCap).object();
    cache.revision = catalogue.value(QLatin1String("revision")).toInt(0);
    cache.etag = stringMember(catalogue, QLatin1String("etag"));
    cache.items = catalogue.value(QLatin1String("items")).toArray();

    cache.selectedVersions = readJson(root + QLatin1String("/selected.json")).object();

    const QFileInfoList files = QDir(root + QLatin1String("/manifests"))
                                    .entryInfoList({QStringLiteral("*.json")},
                                        QDir::Files | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDir::Unsorted);
    // Filled completely before anything is selected: the selection below holds pointers into this
    // list, and a later append could move its elements.
    QList<Candidate> accepted;
    accepted.reserve(files.size());
    for (const QFileInfo& file : files) {
        Candidate candidate;
        candidate.manifest = readJson(file.absoluteFilePath()).object();
        if (!validManifest(candidate.manifest))
            continue;
        candidate.complete = complete(root, candidate.manifest);
        accepted.append(candidate);
    }
    QHash<QString, const Candidate*> selected;
    for (const Candidate& candidate : std::as_const(accepted)) {
        const QString id = stringMember(candidate.manifest, QLatin1String("id"));
        cache.manifestsByKey.insert(
            id + QLatin1Char('@') + stringMember(candidate.manifest, QLatin1String("version")), candidate.manifest);
        if (replacesSelection(candidate, selected.value(id), cache.selectedVersions.value(id)))
            selected.insert(id, &candidate);
    }

    QHash<QString, qsizetype> firstIndex;
    QStringList ids = selected.keys();
    // The order of a QHash can differ between runs; sorting gives the rows appended below a stable
    // order.
    std::sort(ids.begin(), ids.end());
    for (const QString& id : std::as_const(ids)) {
        const Candidate& chosen = *selected.value(id);
        const QJsonObject& manifest = chosen.manifest;
        cache.selectedManifests.insert(id, manifest);
        // An incomplete download stays among the selected manifests but leaves the catalogue
        // untouched.
        if (!chosen.complete)
            continue;
        // Built on first need: most starts have no downloaded resource to show.
        if (firstIndex.isEmpty()) {
            firstIndex.reserve(cache.items.size());
            // Runs backwards so that the first of several equal ids wins: for a, b, a the entry
            // for a is set to 2 and then overwritten with 0.
            for (qsizetype i = cache.items.size() - 1; i >= 0; --i)
                firstIndex.insert(stringMember(cache.items.at(i).toObject(), QLatin1String("id")), i);
        }
        const auto found = firstIndex.constFind(id);
        const bool listed = found != firstIndex.cend();
        if (keptOutOfCatalogue(manifest, listed))
            continue;
        // Replacing keeps the row's position and appending adds at the end, so the positions in
        // firstIndex stay right through the loop.
        if (listed)
            cache.items.replace(found.value(), catalogRow(manifest));
        else
            cache.items.append(catalogRow(manifest));
    }
    return cache;
}

} // namespace tesk::resources
