/*
 * Finds the folder that holds the analyzer script and publishes it to this process and its later
 * child processes through TESK_VISION_ROOT.
 */
#include "app/VisionRoot.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QtGlobal>

namespace tesk {

namespace {

const char* const kVisionRootKey = "runtime/visionRoot";

bool holdsAnalyzer(const QString& folder)
{
    if (folder.isEmpty())
        return false;
    const QFileInfo script(folder + QStringLiteral("/analyze.py"));
    return script.exists() && script.isFile();
}

} // namespace

QString findVisionRoot(const QString& stored, const QString& currentDir, const QString& programDir)
{
    const QString candidates[] = {
        stored,
        currentDir + QStringLiteral("/services/vision"),
        programDir + QStringLiteral("/../../../services/vision"),
    };
    // Order is priority: a stored folder that still holds the script wins over both default
    // locations.
    for (const QString& candidate : candidates) {
        if (holdsAnalyzer(candidate))
            return QDir(candidate).absolutePath();
    }
    return {};
}

QString exportVisionRoot(const QString& currentDir, const QString& programDir)
{
    // A preset value is returned without looking for the script and is not written to the
    // settings, so an override for one run leaves the stored folder alone.
    if (!qEnvironmentVariableIsEmpty("TESK_VISION_ROOT"))
        return qEnvironmentVariable("TESK_VISION_ROOT");
    QSettings settings;
    const QString found
        = findVisionRoot(settings.value(QLatin1String(kVisionRootKey)).toString(), currentDir, programDir);
    // The stored key is left as it was, so a folder that is absent for now is tried again on the
    // next call.
    if (found.isEmpty())
        return {};
    qputenv("TESK_VISION_ROOT", found.toUtf8());
    settings.setValue(QLatin1String(kVisionRootKey), found);
    return found;
}

} // namespace tesk
