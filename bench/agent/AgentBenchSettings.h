#pragma once

#include <QSettings>
#include <QTemporaryDir>

namespace tesk::bench {

// The agent's provider settings go to a folder of the run's own, never the user's.
inline QTemporaryDir& agentSettingsFolder()
{
    static QTemporaryDir folder;
    static const bool placed = [] {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
        return true;
    }();
    Q_UNUSED(placed);
    return folder;
}

} // namespace tesk::bench
