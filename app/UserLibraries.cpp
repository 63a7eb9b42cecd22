/*
 * Reads and writes small user collections in the default QSettings store, with keys built by
 * userLibraryKey or, for export folders, exportFolderKey. The object caches no values: a getter
 * opens the store and converts what it finds, so a missing key comes back as an empty value, a
 * default or nullopt. A save replaces the whole value under its key and then emits a change
 * signal, so a slot that reads again during the signal already gets the new value. To alter one
 * entry of a collection, a caller loads it, edits it and saves it whole.
 */
#include "app/UserLibraries.h"

#include "app/PreferenceKeys.h"

#include <QJsonDocument>
#include <QSettings>

namespace tesk {

namespace {

// The providers' keys are named in lower case ("agent/codexPath", "agent/workbuddyPath").
QString providerPart(const QString& provider)
{
    // The comparison is exact and case-sensitive, so any other name, even "workbuddy" or an empty
    // string, shares the "codex" keys.
    return provider == QLatin1String("WorkBuddy") ? QStringLiteral("workbuddy") : QStringLiteral("codex");
}

} // namespace

UserLibraries::UserLibraries(QObject* parent)
    : QObject(parent)
{
}

QByteArray UserLibraries::adjustmentPresetsDocument() const
{
    return QSettings().value(userLibraryKey(UserLibrary::AdjustmentPresets)).toByteArray();
}

void UserLibraries::saveAdjustmentPresets(const QJsonArray& presets)
{
    QSettings().setValue(
        userLibraryKey(UserLibrary::AdjustmentPresets), QJsonDocument(presets).toJson(QJsonDocument::Indented));
    emit adjustmentPresetsChanged();
}

QByteArray UserLibraries::libraryLutsDocument() const
{
    return QSettings().value(userLibraryKey(UserLibrary::LibraryLuts)).toByteArray();
}

bool UserLibraries::saveLibraryLuts(const QJsonArray& entries)
{
    // With the disk of the settings file full the store says so only through its status.
    QSettings settings;
    settings.setValue(userLibraryKey(UserLibrary::LibraryLuts), QJsonDocument(entries).toJson(QJsonDocument::Indented));
    // setValue changes the settings in memory; sync forces the write now, so that the status read
    // next covers it.
    settings.sync();
    const bool stored = settings.status() == QSettings::NoError;
    // Emitted whether or not the write succeeded, so listeners reload even when the caller gets
    // false.
    emit libraryLutsChanged();
    return stored;
}

QStringList UserLibraries::customColors() const
{
    return QSettings().value(userLibraryKey(UserLibrary::CustomColors)).toStringList();
}

void UserLibraries::saveCustomColors(const QStringList& colors)
{
    QSettings().setValue(userLibraryKey(UserLibrary::CustomColors), colors);
    emit customColorsChanged();
}

QString UserLibraries::exportFolder(const QString& projectPath) const
{
    return QSettings().value(exportFolderKey(projectPath)).toString();
}

void UserLibraries::saveExportFolder(const QString& projectPath, const QString& folder)
{
    QSettings().setValue(exportFolderKey(projectPath), folder);
    emit exportFoldersChanged();
}

QStringList UserLibraries::exportFolders() const
{
    QSettings settings;
    // Inside the group, childKeys returns names relative to it, and value resolves them the same
    // way. It does not descend into subgroups, so exportFolderKey has to place each entry directly
    // under this group to be listed. Two projects that share a folder yield it twice.
    settings.beginGroup(userLibraryKey(UserLibrary::ExportFolders));
    QStringList folders;
    for (const QString& key : settings.childKeys())
        folders.append(settings.value(key).toString());
    return folders;
}

std::optional<QVariantList> UserLibraries::beautyPresetCards(const QString& kind) const
{
    const QSettings settings;
    const QString key = userLibraryKey(UserLibrary::BeautyPresetCards, kind);
    // Tells a kind that was saved as an empty list, which returns an empty list, from one that was
    // never saved, which returns nullopt.
    if (!settings.contains(key))
        return std::nullopt;
    return settings.value(key).toList();
}

QVariantMap UserLibraries::olderBeautyPresets() const
{
    return QSettings().value(userLibraryKey(UserLibrary::OlderBeautyPresets)).toMap();
}

void UserLibraries::saveBeautyPresetCards(const QString& kind, const QVariantList& cards)
{
    QSettings().setValue(userLibraryKey(UserLibrary::BeautyPresetCards, kind), cards);
    emit beautyPresetsChanged();
}

QJsonArray UserLibraries::textPresets() const
{
    // A failed parse gives a null document, and array() on that, or on a document holding an
    // object, is an empty array, so no separate error check is needed.
    return QJsonDocument::fromJson(QSettings().value(userLibraryKey(UserLibrary::TextPresets)).toByteArray()).array();
}

void UserLibraries::saveTextPresets(const QJsonArray& presets)
{
    QSettings().setValue(
        userLibraryKey(UserLibrary::TextPresets), QJsonDocument(presets).toJson(QJsonDocument::Compact));
    emit textPresetsChanged();
}

QStringList UserLibraries::fontFavorites() const
{
    return QSettings().value(userLibraryKey(UserLibrary::FontFavorites)).toStringList();
}

void UserLibraries::saveFontFavorites(const QStringList& families)
{
    QSettings().setValue(userLibraryKey(UserLibrary::FontFavorites), families);
    emit favoritesChanged();
}

QStringList UserLibraries::catalogFavorites(const QString& kind) const
{
    return QSettings().value(userLibraryKey(UserLibrary::CatalogFavorites, kind)).toStringList();
}

void UserLibraries::saveCatalogFavorites(const QString& kind, const QStringList& ids)
{
    QSettings().setValue(userLibraryKey(UserLibrary::CatalogFavorites, kind), ids);
    // The same signal follows a change of the font favourites and carries no argument, so a
    // listener has to reread whichever favourites it shows.
    emit favoritesChanged();
}

QString UserLibraries::agentProvider() const
{
    const QString stored = QSettings().value(userLibraryKey(UserLibrary::AgentProvider)).toString();
    // The save stores its argument unchecked, so the value is narrowed here: a stored "codex", or
    // nothing at all, reads as "Codex".
    return stored == QLatin1String("WorkBuddy") ? stored : QStringLiteral("Codex");
}

void UserLibraries::saveAgentProvider(const QString& provider)
{
    QSettings().setValue(userLibraryKey(UserLibrary::AgentProvider), provider);
    emit agentChanged();
}

QString UserLibraries::agentPath(const QString& provider) const
{
    return QSettings().value(userLibraryKey(UserLibrary::AgentPath, providerPart(provider))).toString();
}

void UserLibraries::saveAgentPath(const QString& provider, const QString& path)
{
    // The path is filed under the provider passed in, not the one currently chosen, so switching
    // providers keeps both paths.
    QSettings().setValue(userLibraryKey(UserLibrary::AgentPath, providerPart(provider)), path);
    emit agentChanged();
}

QString UserLibraries::agentModel(const QString& provider) const
{
    return QSettings().value(userLibraryKey(UserLibrary::AgentModel, providerPart(provider))).toString();
}

void UserLibraries::saveAgentModel(const QString& provider, const QString& model)
{
    QSettings().setValue(userLibraryKey(UserLibrary::AgentModel, providerPart(provider)), model);
    emit agentChanged();
}

QVariantMap UserLibraries::agentEfforts() const
{
    return QSettings().value(userLibraryKey(UserLibrary::AgentEfforts)).toMap();
}

void UserLibraries::saveAgentEfforts(const QVariantMap& efforts)
{
    QSettings().setValue(userLibraryKey(UserLibrary::AgentEfforts), efforts);
    emit agentChanged();
}

} // namespace tesk
