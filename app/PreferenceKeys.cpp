/*
 * Holds the fixed tables behind the settings store: the preferences with their types, defaults and
 * ranges, and the store keys of the user's own libraries. Preferences looks a name up here before
 * reading or writing, builds the store key from it, and passes what it reads through
 * storedPreferenceValue, because the store may hand back text. Library keys come from a second
 * table, where a placeholder is filled with the caller's part.
 */
#include "app/PreferenceKeys.h"

#include <QCryptographicHash>
#include <QStandardPaths>
#include <algorithm>
#include <array>
#include <cmath>

namespace tesk {

const QVector<PreferenceKey>& preferenceKeys()
{
    // The type of the second value decides how a key is read and checked: 10.0 makes a Double key,
    // 10 would make an Int key. The table is built on the first call, so the cache location is the
    // one in force then.
    static const QVector<PreferenceKey> keys = {
        {QStringLiteral("fontPercent"), 100, 80, 130},
        {QStringLiteral("theme"), QStringLiteral("tesk")},
        {QStringLiteral("audioOutput"), QString()},
        {QStringLiteral("audioInput"), QString()},
        {QStringLiteral("cacheDirectory"), QStandardPaths::writableLocation(QStandardPaths::CacheLocation)},
        {QStringLiteral("cacheLimitGB"), 20, 1, 1024},
        {QStringLiteral("autoClear"), true},
        {QStringLiteral("cacheDays"), 30, 1, 365},
        {QStringLiteral("hardwareEncoding"), false},
        {QStringLiteral("gpuUi"), true},
        {QStringLiteral("previewQuality"), 0, 0, 3},
        {QStringLiteral("autosaveMinutes"), 1, 1, 30},
        {QStringLiteral("defaultProxyHeight"), 720, 360, 1080},
        {QStringLiteral("waveformRatio"), 40, 0, 100},
        {QStringLiteral("horizontalScrollSpeed"), 10.0, 0.5, 24},
        {QStringLiteral("verticalScrollSpeed"), 1.0, 0.25, 8},
        {QStringLiteral("trackHeightScale"), 1.0, 0.75, 1.8},
        {QStringLiteral("timelineZoom"), 80.0, 0.000001, 480},
    };
    return keys;
}

// The pointer leads into the static table, so it stays valid; names match exactly, case included.
const PreferenceKey* findPreferenceKey(const QString& name)
{
    for (const PreferenceKey& key : preferenceKeys()) {
        if (key.name == name)
            return &key;
    }
    return nullptr;
}

QString preferenceSettingsKey(const QString& name)
{
    return QStringLiteral("preferences/") + name;
}

QVariant storedPreferenceValue(const PreferenceKey& key, const QVariant& stored)
{
    switch (key.defaultValue.typeId()) {
    case QMetaType::Bool:
        return stored.toBool();
    case QMetaType::Int:
        return stored.toInt();
    case QMetaType::Double: {
        const double value = stored.toDouble();
        // Tested before the clamp, since std::clamp would let NaN through and turn infinity into a
        // range end. A finite 900 for timelineZoom becomes 480.
        if (!std::isfinite(value))
            return key.defaultValue;
        return std::clamp(value, key.minimum, key.maximum);
    }
    default:
        return stored.toString();
    }
}

namespace {

struct UserLibraryEntry {
    UserLibrary library;
    // A `%1` stands for the part.
    const char* key;
};

constexpr std::array kUserLibraries{
    UserLibraryEntry{UserLibrary::AdjustmentPresets, "color/presets"},
    UserLibraryEntry{UserLibrary::LibraryLuts, "color/libraryLuts"},
    UserLibraryEntry{UserLibrary::CustomColors, "appearance/customColors"},
    UserLibraryEntry{UserLibrary::ExportFolders, "export/projectFolders"},
    UserLibraryEntry{UserLibrary::BeautyPresetCards, "beautyPresetCards/%1"},
    UserLibraryEntry{UserLibrary::OlderBeautyPresets, "beautyPresets"},
    UserLibraryEntry{UserLibrary::TextPresets, "text/personalPresets"},
    UserLibraryEntry{UserLibrary::FontFavorites, "text/fontFavorites"},
    UserLibraryEntry{UserLibrary::CatalogFavorites, "text/%1Favorites"},
    UserLibraryEntry{UserLibrary::AgentProvider, "agent/provider"},
    UserLibraryEntry{UserLibrary::AgentPath, "agent/%1Path"},
    UserLibraryEntry{UserLibrary::AgentModel, "agent/%1Model"},
    UserLibraryEntry{UserLibrary::AgentEfforts, "agent/codexEfforts"},
};

} // namespace

QString userLibraryKey(UserLibrary library, const QString& part)
{
    for (const UserLibraryEntry& entry : kUserLibraries) {
        if (entry.library != library)
            continue;
        const QString key = QLatin1String(entry.key);
        // CatalogFavorites with "voice" gives "text/voiceFavorites"; a key without the placeholder
        // ignores `part`.
        return key.contains(QLatin1String("%1")) ? key.arg(part) : key;
    }
    return {};
}

QString exportFolderKey(const QString& projectPath)
{
    // Slashes in the raw path would split it into nested groups; the hex digest is one flat name
    // of 64 characters.
    return userLibraryKey(UserLibrary::ExportFolders) + QLatin1Char('/')
        + QString::fromLatin1(QCryptographicHash::hash(projectPath.toUtf8(), QCryptographicHash::Sha256).toHex());
}

} // namespace tesk
