/*
 * Shows a file by asking the session bus's file manager to select it, and opens the enclosing
 * folder when that fails. Both ways start from the path regularLocalFile() answered, and the
 * folder opener is passed in, so the fallback can be swapped without touching showFile().
 */
#include "platform/FileManagerFreedesktop.h"

#if !defined(_WIN32)

#include "platform/LocalFiles.h"

#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QStringList>
#include <utility>

namespace tesk::platform {

FreedesktopFileManager::FreedesktopFileManager(QDBusConnection bus, FolderOpener openFolder)
    : m_bus(std::move(bus))
    , m_openFolder(std::move(openFolder))
{
}

bool FreedesktopFileManager::showFile(const QString& path)
{
    const QString file = regularLocalFile(path);
    if (file.isEmpty())
        return false;
    if (m_bus.isConnected()) {
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
            QStringLiteral("/org/freedesktop/FileManager1"), QStringLiteral("org.freedesktop.FileManager1"),
            QStringLiteral("ShowItems"));
        // The items as URLs, and no start-up notification id.
        call << QStringList{QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded)} << QString();
        // Blocks the calling thread for up to kCallTimeoutMs. An error reply, including a timeout,
        // is not a ReplyMessage and leads on to the folder.
        if (m_bus.call(call, QDBus::Block, kCallTimeoutMs).type() == QDBusMessage::ReplyMessage)
            return true;
    }
    // With an empty opener the answer is false.
    return m_openFolder && m_openFolder(QUrl::fromLocalFile(QFileInfo(file).absolutePath()));
}

std::unique_ptr<FileManager> desktopFileManager()
{
    return std::make_unique<FreedesktopFileManager>(
        QDBusConnection::sessionBus(), [](const QUrl& folder) { return QDesktopServices::openUrl(folder); });
}

} // namespace tesk::platform

#endif
