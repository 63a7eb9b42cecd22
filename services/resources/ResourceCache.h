#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <filesystem>

// The resource cache on disk: manifests and their file entries, the content-addressed blobs and
// the payload files placed from them, the selection file and the catalogue file. Everything in
// these files came from the resource service, so every read is capped, every name is checked
// before it reaches a path and every write stays inside the cache. Plain functions of the cache
// root, so the start-up load can run (and be fuzzed) without the client.
namespace tesk::resources {

// Largest file a manifest may name (512 MiB).
inline constexpr qint64 maxEntrySize = 536870912;
// Caps of the cache files read back. A 5,000-item catalogue is a few MiB.
inline constexpr qint64 catalogFileCap = 64 * 1024 * 1024;
inline constexpr qint64 smallFileCap = 4 * 1024 * 1024;

// The name rules of the service's records; whole-text matches, so no trailing line break passes.
bool validId(const QString& text); // [A-Za-z0-9_-]+
bool validVersion(const QString& text); // [A-Za-z0-9_.-]+
bool validKind(const QString& text); // [a-z]+
bool validDigest(const QString& text); // 64 lower-case hexadecimal digits
// No "..", no leading "/", neither "\" nor ":"; the empty path passes.
bool validEntryPath(const QString& path);

// The declared length of a file entry: "size" as a 64-bit integer, 0 when missing or not whole.
qint64 entrySize(const QJsonObject& entry);
// A file entry as a manifest may list it: digest, path rules and size range.
bool validFileEntry(const QJsonObject& entry);
// A cached manifest as the start-up load accepts it: the name rules, a non-empty "files" array and
// a non-empty path in every entry.
bool validManifest(const QJsonObject& manifest);
// Payload entries are every file whose role is neither "thumbnail" nor "preview".
bool payloadEntry(const QJsonObject& entry);
// The digest of empty content: the only one a file entry of size 0 may carry.
inline const QString emptyDigest = QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
// Whether a manifest the service sent (or a cached manifest file) may be stored and its files
// fetched for resource id at version (the requested version, as the JSON value the request named):
// the name rules, the manifest's own id and version equal to the requested ones, and every file
// entry valid. A manifest without a payload entry is refused, since it could never be complete,
// and so is an empty entry whose digest is not that of empty content.
bool acceptableManifest(const QJsonObject& manifest, const QString& id, const QJsonValue& version);

// Version texts compared as version numbers ("1.10" after "1.9", "1.2" before "1.2.0"); a text
// without a leading number is the lowest. Negative, zero or positive.
int compareVersions(const QString& a, const QString& b);
// False when appVersion is set and is older than the record's "minClientVersion".
bool meetsMinimumVersion(const QJsonObject& record, const QString& appVersion);

// Where a verified blob lives; empty for a text that is not a digest, so no service text can
// steer the path out of the blob folder.
QString blob(const QString& root, const QString& digest);
// The service path of one file of a resource version; "/" in path stays a separator.
QString urlPath(const QString& id, const QString& version, const QString& path);
// The placed payload file of an entry: files/<kind>/<digest>[.<suffix in lower case>].
QString payloadPath(const QString& root, const QJsonObject& manifest, const QJsonObject& entry);
// The native form of a path for the file-system calls of the standard library.
std::filesystem::path nativePath(const QString& text);
// True when every payload file of the manifest is placed with its declared size; false for a
// manifest without payload entries.
bool complete(const QString& root, const QJsonObject& manifest);
// The local file of the manifest's entry whose "path" is path (the blob of a thumbnail or preview,
// else the placed payload), when it is there with its declared size; else empty.
QString localFile(const QString& root, const QJsonObject& manifest, const QString& path);
// The manifest file of one resource version.
QString manifestFile(const QString& root, const QString& id, const QString& version);
// The catalogue item that stands for a downloaded manifest: its members without "files" and
// "definition", with "thumbnailFile" and "previewFile" taken from its entries.
QJsonObject catalogRow(const QJsonObject& manifest);

// A cache file read whole under cap; a missing, irregular, oversized or broken file is null.
QJsonDocument readJson(const QString& path, qint64 cap = smallFileCap);
// Writes a cache file compactly and atomically, only below cacheRoot and never through a link
// on the way; failures are silent, the old file stays. A text past `cap` bytes (negative: none)
// is not written, since its reader would refuse it.
void writeJson(const QString& cacheRoot, const QString& path, const QJsonDocument& document, qint64 cap = -1);

// What the start-up load reads of the resource root.
struct CacheContents {
    int revision = 0;
    QString etag;
    QJsonArray items;
    QJsonObject selectedVersions;
    QHash<QString, QJsonObject> selectedManifests;
    QHash<QString, QJsonObject> manifestsByKey; // id + "@" + version
};

// Reads catalog.json, selected.json and every valid cached manifest of root, selects one
// manifest per id and lets the complete ones stand in the catalogue. (Whether the stored
// catalogue predates the current voice records is told by the index, which walks it anyway.)
CacheContents loadCache(const QString& root);

} // namespace tesk::resources
