#pragma once

#include <QJsonArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

namespace tesk {

// The user's own libraries kept between sessions, beside the preferences: colour adjustment
// presets, imported LUTs, custom colours, each project's export folder, beauty presets, text
// presets, font and catalogue favourites, and the agent's programs, models and efforts. The
// one place besides Preferences that touches the settings store; the rules that edit a library
// take what a load returns and hand a save the result. Loads read the store afresh, so every
// instance sees the same libraries; a save announces its library's change on this instance.
// GUI thread only.
class UserLibraries : public QObject {
    Q_OBJECT

public:
    explicit UserLibraries(QObject* parent = nullptr);

    // Colour adjustment presets and the imported LUT library as their stored JSON documents:
    // the readers beside the rules decide what of a damaged document survives.
    QByteArray adjustmentPresetsDocument() const;
    void saveAdjustmentPresets(const QJsonArray& presets);
    QByteArray libraryLutsDocument() const;
    // False when the list did not reach the settings file.
    bool saveLibraryLuts(const QJsonArray& entries);

    QStringList customColors() const;
    void saveCustomColors(const QStringList& colors);

    // The folder last exported to from the project at `projectPath`; empty when none was.
    QString exportFolder(const QString& projectPath) const;
    void saveExportFolder(const QString& projectPath, const QString& folder);
    // Every remembered export folder, as stored.
    QStringList exportFolders() const;

    // The beauty preset cards of `kind` ("beauty", "body") as stored; nothing when that kind
    // was never saved, so the older single map still counts.
    std::optional<QVariantList> beautyPresetCards(const QString& kind) const;
    QVariantMap olderBeautyPresets() const;
    void saveBeautyPresetCards(const QString& kind, const QVariantList& cards);

    // The personal text presets; a damaged document reads as none.
    QJsonArray textPresets() const;
    void saveTextPresets(const QJsonArray& presets);

    QStringList fontFavorites() const;
    void saveFontFavorites(const QStringList& families);
    // The favourite ids of a catalogue kind ("animation", "voice", "template").
    QStringList catalogFavorites(const QString& kind) const;
    void saveCatalogFavorites(const QString& kind, const QStringList& ids);

    // The agent's provider ("Codex" unless "WorkBuddy" was chosen), the program and model
    // remembered per provider, and the reasoning effort per Codex model.
    QString agentProvider() const;
    void saveAgentProvider(const QString& provider);
    QString agentPath(const QString& provider) const;
    void saveAgentPath(const QString& provider, const QString& path);
    QString agentModel(const QString& provider) const;
    void saveAgentModel(const QString& provider, const QString& model);
    QVariantMap agentEfforts() const;
    void saveAgentEfforts(const QVariantMap& efforts);

signals:
    void adjustmentPresetsChanged();
    void libraryLutsChanged();
    void customColorsChanged();
    void exportFoldersChanged();
    void beautyPresetsChanged();
    void textPresetsChanged();
    void favoritesChanged();
    void agentChanged();
};

} // namespace tesk
