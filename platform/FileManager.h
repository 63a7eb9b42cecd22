#pragma once

#include <QString>
#include <memory>

namespace tesk::platform {

// Shows a file in the desktop's file manager, selected where the file manager can select it.
// It never opens the file itself. Each platform has its own back end; callers see only this.
class FileManager {
public:
    virtual ~FileManager() = default;

    // `path` names the file to show. Anything but an existing regular local file shows nothing.
    // False when the desktop could not show it.
    virtual bool showFile(const QString& path) = 0;
};

// The file manager of this desktop.
std::unique_ptr<FileManager> desktopFileManager();

} // namespace tesk::platform
