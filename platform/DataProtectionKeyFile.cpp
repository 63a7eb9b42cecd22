/*
 * Keeps one key as raw bytes in a file named after its purpose. The constructor only works out the
 * path; store() makes the folder and replaces the file whole, and load() answers a key only when
 * the file has exactly the expected length.
 */
#include "platform/DataProtectionKeys.h"

#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace tesk::platform {

namespace {

// A file name from the purpose: letters and digits kept, everything else a dash.
QString keyFileName(const QString& purpose)
{
    QString name;
    // "Sign in" becomes "sign-in.key"; a letter outside ASCII also turns into a dash, and an empty
    // purpose gives "default.key".
    for (const QChar c : purpose.toLower())
        name += (c.isLetterOrNumber() && c.unicode() < 128) ? c : QLatin1Char('-');
    return (name.isEmpty() ? QStringLiteral("default") : name) + QStringLiteral(".key");
}

} // namespace

DataProtectionKeyFile::DataProtectionKeyFile(const QString& folder, const QString& purpose)
    : m_folder(folder)
    , m_path(QDir(folder).filePath(keyFileName(purpose)))
{
}

QString DataProtectionKeyFile::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Tesk/keys");
}

std::optional<QByteArray> DataProtectionKeyFile::load()
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly) || file.size() != dataProtectionKeySize())
        return std::nullopt;
    QByteArray key = file.readAll();
    // Checked again because the read itself may come up short.
    if (key.size() != dataProtectionKeySize())
        return std::nullopt;
    return key;
}

bool DataProtectionKeyFile::store(const QByteArray& key)
{
    if (m_folder.isEmpty() || !QDir().mkpath(m_folder))
        return false;
    // Runs on each store, so a folder that already existed with wider permissions is narrowed too.
    QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return writeFileAtomically(m_path, key, nullptr, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace tesk::platform
