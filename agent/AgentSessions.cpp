#include "agent/AgentSessions.h"

#include "platform/AtomicFile.h"
#include "platform/LocalFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

namespace tesk::agentsessions {
namespace {

const QString sessionFile = QStringLiteral("session.json");
const QString activeFile = QStringLiteral("active.json");
constexpr qint64 activeFileCap = 64 * 1024;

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

QVariantList listSessions(const QString& root)
{
    QVariantList list;
    if (isLink(root))
        return list;
    const QStringList names = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        const StoredSession session = readSession(root, name);
        if (session.valid)
            list.append(QVariantMap{{QStringLiteral("id"), name}, {QStringLiteral("title"), session.title}});
    }
    return list;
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
