#include "model/ProjectLibrary.h"

#include "model/Project.h"
#include "model/ProjectFile.h"

#include "platform/AtomicFile.h"
#include "platform/LocalFiles.h"
#include "platform/PathIdentity.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QUuid>
#include <QVariantMap>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace tesk {

namespace {

const QString listFileName = QStringLiteral("history.json");
const QString projectSuffix = QStringLiteral(".tesk");
constexpr qint64 maxProjectFileBytes = 8 * 1024 * 1024;
// Tens of thousands of paths; a larger list is not one we wrote.
constexpr qint64 maxListFileBytes = 4 * 1024 * 1024;
constexpr int maxNameBase = 120;

QString damagedListError()
{
    return QStringLiteral("工程列表无法读取或已经损坏，请保留 history.json 后检查存储目录。");
}

bool isProjectPath(const QString& path)
{
    return path.endsWith(projectSuffix, Qt::CaseInsensitive);
}

// Collects paths in order, dropping any that name a path already collected.
class PathList {
public:
    void add(const QString& path)
    {
        const QString key = platform::pathKey(path);
        if (m_keys.contains(key))
            return;
        m_keys.insert(key);
        m_paths.append(path);
    }
    void addProjectFilesIn(const QDir& folder)
    {
        const QFileInfoList files = folder.entryInfoList({"*" + projectSuffix}, QDir::Files, QDir::NoSort);
        for (const QFileInfo& file : files)
            add(file.absoluteFilePath());
    }
    const QStringList& paths() const { return m_paths; }

private:
    QSet<QString> m_keys;
    QStringList m_paths;
};

bool nameTaken(const QDir& home, const QString& name)
{
    const QFileInfo info(home, name);
    return info.exists() || info.isSymLink();
}

// Makes a user-given name usable as a folder and file name on every platform.
QString cleanProjectName(const QString& given)
{
    QString name = given.trimmed();
    if (name.isEmpty())
        name = defaultProjectName(QStringLiteral("新建工程 %1-%2"));
    static const QString unsafe = QStringLiteral("<>:\"/\\|?*");
    for (QChar& c : name) {
        if (c.unicode() < 0x20 || unsafe.contains(c))
            c = QLatin1Char('_');
    }
    while (name.endsWith('.') || name.endsWith(' '))
        name.chop(1);
    if (name.isEmpty())
        name = QStringLiteral("未命名工程");
    static const QRegularExpression reserved("^(CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9])$");
    if (reserved.match(name.section('.', 0, 0).toUpper()).hasMatch())
        name.prepend('_');
    return name;
}

// A whole JSON number that fits an int, else the fallback.
int wholeInt(const QJsonValue& value, int fallback)
{
    if (!value.isDouble())
        return fallback;
    const double v = value.toDouble();
    if (!std::isfinite(v) || v != std::floor(v) || v < std::numeric_limits<int>::min()
        || v > std::numeric_limits<int>::max())
        return fallback;
    return static_cast<int>(v);
}

// Unreadable, oversized or not a regular file: an empty object, so the card keeps its defaults.
QJsonObject readProjectObject(const QString& path)
{
    const platform::FileRead read = platform::readRegularFile(path, maxProjectFileBytes);
    return read.ok() ? QJsonDocument::fromJson(read.bytes).object() : QJsonObject();
}

qint64 clipsDuration(const QJsonArray& clips)
{
    constexpr double maxClipMs = 9.0e15;
    qint64 total = 0;
    for (const QJsonValue& entry : clips) {
        const QJsonObject clip = entry.toObject();
        const double length = clip.value("outMs").toDouble(0) - clip.value("inMs").toDouble(0);
        if (!(length >= 0) || length > maxClipMs)
            continue;
        const qint64 whole = static_cast<qint64>(length);
        total = total > std::numeric_limits<qint64>::max() - whole ? std::numeric_limits<qint64>::max() : total + whole;
    }
    return total;
}

// The film's length as the editor and the export see it: the timeline's end. A file the reader
// refuses keeps the sum of its clips' lengths.
qint64 timelineLength(const QFileInfo& info, const QJsonObject& json)
{
    Project project;
    if (!json.isEmpty() && readProjectJson(json, info.absoluteDir(), project, nullptr))
        return project.length();
    return clipsDuration(json.value("clips").toArray());
}

// `lengthMs` when the caller knows it, else read from `project`.
QVariantMap projectCard(
    const QString& path, const QFileInfo& info, const QJsonObject& project, std::optional<qint64> lengthMs = {})
{
    const bool exists = info.isFile();
    const QJsonValue clips = project.value("clips");
    const QJsonObject canvas = project.value("canvas").toObject();

    QString name = project.value("name").toString().trimmed();
    if (name.isEmpty())
        name = info.completeBaseName();
    const qint64 modifiedMs = exists ? info.lastModified().toMSecsSinceEpoch() : 0;

    QVariantMap card;
    card.insert("path", path);
    card.insert("name", name);
    card.insert("thumbnail", projectCoverUrl(path, modifiedMs));
    card.insert("exists", exists);
    card.insert("modified", exists ? info.lastModified().toString("yyyy/MM/dd HH:mm") : QString());
    card.insert("duration", lengthMs ? *lengthMs : timelineLength(info, project));
    card.insert("width", wholeInt(canvas.value("width"), 1920));
    card.insert("height", wholeInt(canvas.value("height"), 1080));
    card.insert("clipCount", static_cast<qint64>(clips.toArray().size()));
    return card;
}

} // namespace

QString projectCoverUrl(const QString& path, qint64 modifiedMs)
{
    const QByteArray id = path.toUtf8().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    return "image://projectcovers/" + QString::fromLatin1(id) + "/" + QString::number(modifiedMs);
}

ProjectLibrary::ProjectLibrary(const QString& root)
    : m_root(root)
{
    if (!m_root.isEmpty())
        return;
    m_root = qEnvironmentVariable("TESK_PROJECT_HOME");
    if (m_root.isEmpty())
        m_root = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/Projects";
}

QString defaultProjectName(const QString& pattern)
{
    const QString stamp = QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss");
    const QString random = QUuid::createUuid().toString(QUuid::Id128).left(6);
    return QString(pattern).arg(stamp, random);
}

QString ProjectLibrary::newPath(const QString& given) const
{
    const QDir home(m_root);
    QString name = cleanProjectName(given);
    // The file name "<name> (n).tesk" must fit the file system in bytes, not only in characters:
    // a long Chinese name would otherwise be refused by the system half way, leaving its folder.
    name = platform::stemThatFits(name, QStringLiteral(" (9999)") + projectSuffix).trimmed();
    const QString base = name.size() > maxNameBase ? name.left(maxNameBase) : name;
    QString candidate = name;
    for (int n = 2; nameTaken(home, candidate); ++n)
        candidate = QStringLiteral("%1 (%2)").arg(base).arg(n);
    return QFileInfo(home, candidate + "/" + candidate + projectSuffix).absoluteFilePath();
}

QStringList ProjectLibrary::paths() const
{
    PathList list;
    const QDir home(m_root);
    const platform::FileRead listFile = platform::readRegularFile(home.filePath(listFileName), maxListFileBytes);
    if (listFile.ok()) {
        const QJsonArray listed = QJsonDocument::fromJson(listFile.bytes).array();
        for (const QJsonValue& entry : listed) {
            const QString text = entry.toString();
            if (text.isEmpty())
                continue;
            const QString path = QFileInfo(text).absoluteFilePath();
            if (isProjectPath(path))
                list.add(path);
        }
    }
    list.addProjectFilesIn(home);
    const QFileInfoList folders = home.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo& folder : folders)
        list.addProjectFilesIn(QDir(folder.absoluteFilePath()));
    return list.paths();
}

QVariantList ProjectLibrary::entries() const
{
    struct Dated {
        QString path;
        QFileInfo info;
        bool exists;
        qint64 modifiedMs;
    };
    QList<Dated> dated;
    for (const QString& path : paths()) {
        // Only a regular file has a time; anything else sorts with the missing ones.
        const QFileInfo info(path);
        const bool isFile = info.isFile();
        dated.append({path, info, isFile, isFile ? info.lastModified().toMSecsSinceEpoch() : 0});
    }
    std::stable_sort(dated.begin(), dated.end(), [](const Dated& a, const Dated& b) {
        if (a.exists != b.exists)
            return a.exists;
        return a.modifiedMs > b.modifiedMs;
    });
    QHash<QString, CachedCard> listed;
    QVariantList cards;
    for (const Dated& entry : dated) {
        const qint64 size = entry.exists ? entry.info.size() : -1;
        const auto cached = m_cards.constFind(entry.path);
        CachedCard card;
        if (cached != m_cards.cend() && cached->size == size && cached->modifiedMs == entry.modifiedMs) {
            card = *cached;
        } else {
            // Only a file that may be a project is read; a missing one keeps the defaults.
            QJsonObject project;
            if (entry.exists) {
                ++m_cardReads;
                project = readProjectObject(entry.path);
            }
            card = {size, entry.modifiedMs, projectCard(entry.path, entry.info, project)};
        }
        cards.append(card.card);
        listed.insert(entry.path, card);
    }
    // Cards of paths no longer listed go, so the cache never outgrows the list.
    m_cards = listed;
    return cards;
}

void ProjectLibrary::noteWritten(const QString& path, const QJsonObject& written, qint64 lengthMs)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return;
    // Keyed as the listing names it.
    const QString listed = info.absoluteFilePath();
    const qint64 modifiedMs = info.lastModified().toMSecsSinceEpoch();
    m_cards.insert(listed, {info.size(), modifiedMs, projectCard(listed, info, written, lengthMs)});
}

bool ProjectLibrary::write(const QStringList& paths, QString& error) const
{
    if (!QDir().mkpath(m_root)) {
        error = QStringLiteral("无法创建工程库目录：%1").arg(m_root);
        return false;
    }
    const QString target = QDir(m_root).filePath(listFileName);
    const QByteArray text = QJsonDocument(QJsonArray::fromStringList(paths)).toJson(QJsonDocument::Indented);
    const QFileInfo existing(target);
    if (existing.exists() || existing.isSymLink()) {
        // Whatever the user's list holds, a damaged one is theirs to repair: never replace it.
        const platform::FileRead current = platform::readRegularFile(target, maxListFileBytes);
        if (!current.ok()) {
            error = damagedListError();
            return false;
        }
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(current.bytes, &parseError);
        if (parseError.error != QJsonParseError::NoError || !document.isArray()) {
            error = damagedListError();
            return false;
        }
        // The list already reads exactly so: every save remembers its project, mostly unchanged.
        if (current.bytes == text)
            return true;
    }
    QString reason;
    if (!platform::writeFileAtomically(target, text, &reason)) {
        error = QStringLiteral("无法保存工程列表：%1").arg(reason);
        return false;
    }
    return true;
}

bool ProjectLibrary::remember(const QString& path, QString& error)
{
    QStringList list = paths();
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const bool listed
        = std::any_of(list.cbegin(), list.cend(), [&](const QString& p) { return platform::samePath(p, absolute); });
    if (!listed)
        list.append(absolute);
    return write(list, error);
}

bool ProjectLibrary::forget(const QString& path, QString& error)
{
    QStringList list = paths();
    list.removeAll(path);
    return write(list, error);
}

bool ProjectLibrary::remove(const QString& path, QString& error)
{
    QStringList list = paths();
    if (!list.contains(path) || !isProjectPath(path)) {
        error = QStringLiteral("工程不在列表中。");
        return false;
    }
    const QFileInfo info(path);
    if ((info.exists() || info.isSymLink()) && !QFile::remove(path)) {
        error = QStringLiteral("无法删除工程文件，请检查文件权限。");
        return false;
    }
    // A project folder made by newPath goes too once nothing else is left in it.
    const QDir folder = info.absoluteDir();
    if (folder.dirName() == info.completeBaseName())
        QDir().rmdir(folder.absolutePath());
    list.removeAll(path);
    return write(list, error);
}

} // namespace tesk
