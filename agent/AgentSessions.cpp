#include "agent/AgentSessions.h"

#include "platform/AtomicFile.h"
#include "platform/LocalFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>

namespace tesk::agentsessions {
namespace {

const QString sessionFile = QStringLiteral("session.json");
const QString activeFile = QStringLiteral("active.json");
constexpr qint64 activeFileCap = 64 * 1024;
// How much of a session file's start and end is read for its listing: the id line comes first,
// the title line (one message, at most the longest request) near the end.
constexpr qint64 headBytes = 4 * 1024;
constexpr qint64 tailBytes = 256 * 1024;
// A project folder holding more sessions lists the first ones by name only.
constexpr int listedSessionCap = 500;

bool isLink(const QString& path)
{
    return QFileInfo(path).isSymLink();
}

QJsonObject readObject(const QString& path, qint64 cap)
{
    if (isLink(path))
        return {};
    const platform::FileRead read = platform::readRegularFile(path, cap);
    if (!read.ok())
        return {};
    return QJsonDocument::fromJson(read.bytes).object();
}

QJsonArray arrayOf(const QVariantList& list)
{
    return QJsonArray::fromVariantList(list);
}

// One member of the top level of a session file as our writer lays it out: indented by four
// spaces, one member per line. A raw line break never occurs inside a JSON string and nested
// members are indented deeper, so a line opening with exactly four spaces and the key's quote
// is the top-level member. Undefined when no such line is found whole in `text`.
QJsonValue topLevelMember(const QByteArray& text, const QByteArray& key, bool last)
{
    const QByteArray marker = "\n    \"" + key + "\": ";
    const qsizetype at = last ? text.lastIndexOf(marker) : text.indexOf(marker);
    if (at < 0)
        return QJsonValue(QJsonValue::Undefined);
    const qsizetype start = at + marker.size();
    const qsizetype end = text.indexOf('\n', start);
    if (end < 0)
        return QJsonValue(QJsonValue::Undefined);
    QByteArray value = text.mid(start, end - start).trimmed();
    if (value.endsWith(','))
        value.chop(1);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson("[" + value + "]", &error);
    if (error.error != QJsonParseError::NoError || document.array().size() != 1)
        return QJsonValue(QJsonValue::Undefined);
    return document.array().first();
}

// What a session file's head and tail tell of it.
struct Listing {
    enum class Kind { Unlisted, Titled, ReadWhole } kind = Kind::Unlisted;
    QString title;
};

// The listing of the session file of folder `id` from the file's head and tail only: its title,
// or that the file is laid out another way and must be read whole, or that it is no session of
// this folder (a link, not a regular file, too large, another id).
Listing listedTitle(const QString& folder, const QString& id)
{
    const QString path = QDir(folder).filePath(sessionFile);
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile() || info.size() > sessionFileCap)
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    const QByteArray head = file.read(headBytes);
    QByteArray tail = head;
    if (file.size() > headBytes) {
        if (!file.seek(std::max<qint64>(0, file.size() - tailBytes)))
            return {};
        tail = file.read(tailBytes);
    }
    const QJsonValue storedId = topLevelMember(head, "id", false);
    const QJsonValue title = topLevelMember(tail, "title", true);
    if (!storedId.isString() || !title.isString())
        return {Listing::Kind::ReadWhole, {}};
    if (storedId.toString() != id)
        return {};
    return {Listing::Kind::Titled, title.toString()};
}

bool writeObject(const QString& path, const QJsonObject& object)
{
    return platform::writeFileAtomically(path, QJsonDocument(object).toJson(QJsonDocument::Indented));
}

} // namespace

QString sessionTitle(const QVariantList& messages)
{
    for (const QVariant& message : messages) {
        const QVariantMap map = message.toMap();
        if (map.value(QStringLiteral("role")).toString() == QLatin1String("user"))
            return map.value(QStringLiteral("text")).toString().trimmed();
    }
    return QStringLiteral("新会话");
}

StoredSession readSession(const QString& root, const QString& id)
{
    const QString folder = QDir(root).filePath(id);
    if (id.isEmpty() || isLink(folder))
        return {};
    const QJsonObject object = readObject(QDir(folder).filePath(sessionFile), sessionFileCap);
    if (object.value(QStringLiteral("id")).toString() != id)
        return {};
    StoredSession session;
    session.valid = true;
    session.title = object.value(QStringLiteral("title")).toString();
    session.messages = object.value(QStringLiteral("messages")).toArray().toVariantList();
    session.references = object.value(QStringLiteral("references")).toArray().toVariantList();
    return session;
}

HeadListing listSessionHeads(const QString& root)
{
    HeadListing listing;
    if (isLink(root))
        return listing;
    const QStringList names = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        if (listing.listed.size() + listing.unread.size() >= listedSessionCap)
            break;
        const QString folder = QDir(root).filePath(name);
        if (isLink(folder))
            continue;
        // Large conversations are listed from a few kilobytes of their file.
        const Listing head = listedTitle(folder, name);
        if (head.kind == Listing::Kind::ReadWhole)
            listing.unread.append(name);
        else if (head.kind == Listing::Kind::Titled)
            listing.listed.append(QVariantMap{{QStringLiteral("id"), name}, {QStringLiteral("title"), head.title}});
    }
    return listing;
}

QVariantList listReadWhole(const QString& root, const QStringList& names)
{
    QVariantList listed;
    for (const QString& name : names) {
        const StoredSession session = readSession(root, name);
        if (session.valid)
            listed.append(QVariantMap{{QStringLiteral("id"), name}, {QStringLiteral("title"), session.title}});
    }
    return listed;
}

QVariantList mergedListing(QVariantList listing, const QVariantList& more)
{
    listing.append(more);
    std::stable_sort(listing.begin(), listing.end(), [](const QVariant& a, const QVariant& b) {
        return a.toMap().value(QStringLiteral("id")).toString() < b.toMap().value(QStringLiteral("id")).toString();
    });
    return listing;
}

QVariantList listSessions(const QString& root)
{
    const HeadListing heads = listSessionHeads(root);
    return mergedListing(heads.listed, listReadWhole(root, heads.unread));
}

LoadedSessions readProjectSessions(const QString& root)
{
    LoadedSessions loaded;
    const HeadListing heads = listSessionHeads(root);
    QStringList names = heads.unread;
    for (const QVariant& entry : heads.listed)
        names.append(entry.toMap().value(QStringLiteral("id")).toString());
    if (names.isEmpty())
        return loaded;
    std::sort(names.begin(), names.end());
    const QString active = readActiveSession(root);
    loaded.openedId = names.contains(active) ? active : names.constFirst();
    loaded.opened = readSession(root, loaded.openedId);
    QStringList others = heads.unread;
    others.removeAll(loaded.openedId);
    QVariantList whole = listReadWhole(root, others);
    if (loaded.opened.valid && heads.unread.contains(loaded.openedId))
        whole.append(
            QVariantMap{{QStringLiteral("id"), loaded.openedId}, {QStringLiteral("title"), loaded.opened.title}});
    loaded.listed = mergedListing(heads.listed, whole);
    // A file that cannot be read now (damaged, or named by active.json without being a session)
    // gives way to the first listed one that can.
    for (qsizetype i = 0; !loaded.opened.valid && i < loaded.listed.size(); ++i) {
        loaded.openedId = loaded.listed.at(i).toMap().value(QStringLiteral("id")).toString();
        loaded.opened = readSession(root, loaded.openedId);
    }
    if (!loaded.opened.valid)
        loaded.openedId.clear();
    return loaded;
}

QString readActiveSession(const QString& root)
{
    return readObject(QDir(root).filePath(activeFile), activeFileCap).value(QStringLiteral("active")).toString();
}

bool writeSession(const QString& root, const QString& id, const QString& title, const QVariantList& messages,
    const QVariantList& references)
{
    const QString folder = QDir(root).filePath(id);
    if (isLink(root) || isLink(folder))
        return false;
    QDir().mkpath(folder);
    const QJsonObject object{
        {QStringLiteral("version"), 1},
        {QStringLiteral("id"), id},
        {QStringLiteral("title"), title},
        {QStringLiteral("messages"), arrayOf(messages)},
        {QStringLiteral("references"), arrayOf(references)},
    };
    return writeObject(QDir(folder).filePath(sessionFile), object);
}

bool writeActiveSession(const QString& root, const QString& id)
{
    if (isLink(root))
        return false;
    return writeObject(QDir(root).filePath(activeFile), QJsonObject{{QStringLiteral("active"), id}});
}

bool removableSession(const QString& root, const QString& id)
{
    if (id.isEmpty())
        return false;
    const QString written = QDir(root).filePath(id);
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    const QString target = QFileInfo(written).canonicalFilePath();
    if (canonicalRoot.isEmpty() || target.isEmpty())
        return false;
    return QFileInfo(target).absolutePath() == canonicalRoot && !isLink(written);
}

bool removeSession(const QString& root, const QString& id)
{
    if (!removableSession(root, id))
        return false;
    QDir target(QFileInfo(QDir(root).filePath(id)).canonicalFilePath());
    return target.removeRecursively();
}

QString moveSessions(const QString& root, const QString& projectFolder)
{
    const QString oldRoot = QFileInfo(root).canonicalFilePath();
    const QString newFolder = QFileInfo(projectFolder).canonicalFilePath();
    if (oldRoot.isEmpty() || newFolder.isEmpty())
        return {};
    if (QFileInfo(oldRoot).fileName() != QLatin1String("sessions") || isLink(root))
        return {};
    const QString target = QDir(newFolder).filePath(QStringLiteral("sessions"));
    if (QFileInfo::exists(target) || isLink(target))
        return {};
    if (!QDir().rename(oldRoot, target))
        return {};
    return target;
}

} // namespace tesk::agentsessions
