#pragma once

// The Linux back end. Its Windows counterpart (Explorer) is not written yet, so the tree does
// not build for Windows.
#if !defined(_WIN32)

#include "platform/FileManager.h"

#include <QDBusConnection>
#include <QUrl>
#include <functional>

namespace tesk::platform {

// The desktop's file manager through the freedesktop.org interface
// `org.freedesktop.FileManager1` on the session bus, which shows the file with its folder.
// Where no file manager answers there, the folder that holds the file is opened instead.
class FreedesktopFileManager : public FileManager {
public:
    // Opens a folder URL in whatever the desktop opens folders with; true when it did.
    using FolderOpener = std::function<bool(const QUrl& folder)>;

    // A file manager the bus starts on demand may take a moment to answer; one that never
    // answers must not hold the interface for long.
    static constexpr int kCallTimeoutMs = 5000;

    FreedesktopFileManager(QDBusConnection bus, FolderOpener openFolder);

    bool showFile(const QString& path) override;

private:
    QDBusConnection m_bus;
    FolderOpener m_openFolder;
};

} // namespace tesk::platform

#endif
