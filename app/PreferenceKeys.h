#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace tesk {

// One key of the "preferences/" group: its default (whose type is the key's
// type) and, for numbers, the inclusive range that writes must respect.
struct PreferenceKey {
    QString name;
    QVariant defaultValue;
    double minimum = 0;
    double maximum = 0;
};

// The preference keys in their order of definition.
const QVector<PreferenceKey>& preferenceKeys();
const PreferenceKey* findPreferenceKey(const QString& name);

// Where a key lives in the settings store.
QString preferenceSettingsKey(const QString& name);

// A value read back from the settings store (INI text on Linux) in the key's
// documented type; doubles are clamped into range, non-finite ones give the default.
QVariant storedPreferenceValue(const PreferenceKey& key, const QVariant& stored);

// The user's own libraries kept beside the preferences (app/UserLibraries reads and writes
// them). Their keys predate the store, so each keeps the name earlier versions wrote.
enum class UserLibrary {
    AdjustmentPresets,
    LibraryLuts,
    CustomColors,
    // A group: one key per project, named by the project path's hash.
    ExportFolders,
    // One key per kind ("beauty", "body").
    BeautyPresetCards,
    // The single map of named presets written before the cards existed; read only.
    OlderBeautyPresets,
    TextPresets,
    FontFavorites,
    // One key per catalogue kind ("animation", "voice", "template").
    CatalogFavorites,
    AgentProvider,
    // One key per provider ("codex", "workbuddy").
    AgentPath,
    AgentModel,
    AgentEfforts,
};

// Where `library` lives in the settings store; `part` names the kind, provider or project key
// of the libraries kept one key per part.
QString userLibraryKey(UserLibrary library, const QString& part = {});

// The key of the export folder remembered for the project at `projectPath`: a hash, so two
// paths differing only in case stay two projects.
QString exportFolderKey(const QString& projectPath);

} // namespace tesk
