/*
 * Checks that each user library goes to the application's QSettings store under a fixed key and is
 * read back from there. The store is the shared state: one UserLibraries object saves, and another
 * object or a plain QSettings sees the result. Each test therefore clears the store before it
 * starts and again at its end. Signals are counted on the object that does the saving.
 */
#include "app/UserLibraries.h"

#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace tesk;

namespace {

// Earlier versions wrote these keys; a user's libraries must still be found under them.
TEST(UserLibraries, EachLibraryIsWrittenUnderTheKeyEarlierVersionsRead)
{
    // A default-constructed QSettings opens the application's shared store, so clearing this
    // temporary one also clears what UserLibraries and later tests see.
    QSettings().clear();
    UserLibraries libraries;
    libraries.saveAdjustmentPresets(QJsonArray{QJsonObject{{"id", "a"}}});
    libraries.saveLibraryLuts(QJsonArray{QJsonObject{{"id", "l"}}});
    libraries.saveCustomColors({QStringLiteral("#ff0000")});
    libraries.saveBeautyPresetCards(QStringLiteral("body"), {QVariantMap{{"name", "n"}}});
    libraries.saveTextPresets(QJsonArray{QJsonObject{{"id", "t"}}});
    libraries.saveFontFavorites({QStringLiteral("Noto Sans")});
    libraries.saveCatalogFavorites(QStringLiteral("voice"), {QStringLiteral("v1")});
    libraries.saveAgentProvider(QStringLiteral("WorkBuddy"));
    libraries.saveAgentPath(QStringLiteral("WorkBuddy"), QStringLiteral("/opt/wb"));
    // The provider's name becomes part of the key in lower case, so WorkBuddy ends up in
    // agent/workbuddyPath and the two paths do not overwrite each other.
    libraries.saveAgentPath(QStringLiteral("Codex"), QStringLiteral("/opt/codex"));
    libraries.saveAgentModel(QStringLiteral("Codex"), QStringLiteral("gpt-x"));
    libraries.saveAgentEfforts({{"gpt-x", "high"}});

    const QSettings settings;
    // Only the id is searched for here, so the layout of the stored JSON may change; the text
    // presets below are compared byte for byte and must stay compact JSON.
    EXPECT_TRUE(settings.value("color/presets").toByteArray().contains("\"a\""));
    EXPECT_TRUE(settings.value("color/libraryLuts").toByteArray().contains("\"l\""));
    EXPECT_EQ(settings.value("appearance/customColors").toStringList(), QStringList{"#ff0000"});
    EXPECT_EQ(settings.value("beautyPresetCards/body").toList().size(), 1);
    EXPECT_EQ(settings.value("text/personalPresets").toByteArray(), QByteArray(R"([{"id":"t"}])"));
    EXPECT_EQ(settings.value("text/fontFavorites").toStringList(), QStringList{"Noto Sans"});
    EXPECT_EQ(settings.value("text/voiceFavorites").toStringList(), QStringList{"v1"});
    EXPECT_EQ(settings.value("agent/provider").toString(), QStringLiteral("WorkBuddy"));
    EXPECT_EQ(settings.value("agent/workbuddyPath").toString(), QStringLiteral("/opt/wb"));
    EXPECT_EQ(settings.value("agent/codexPath").toString(), QStringLiteral("/opt/codex"));
    EXPECT_EQ(settings.value("agent/codexModel").toString(), QStringLiteral("gpt-x"));
    // Efforts are stored as one map from model name to effort, under a single key.
    EXPECT_EQ(settings.value("agent/codexEfforts").toMap().value("gpt-x").toString(), QStringLiteral("high"));
    // EXPECT failures do not end a test, so this cleanup also runs after a failed check.
    QSettings().clear();
}

TEST(UserLibraries, AnotherInstanceReadsWhatOneSavedAndTheSaverAnnouncesIt)
{
    QSettings().clear();
    UserLibraries writer;
    // Created before anything is saved, so values copied at construction would be out of date and
    // fail the checks below.
    const UserLibraries reader;
    QSignalSpy colors(&writer, &UserLibraries::customColorsChanged);
    QSignalSpy favorites(&writer, &UserLibraries::favoritesChanged);
    writer.saveCustomColors({QStringLiteral("#00ff00")});
    writer.saveFontFavorites({QStringLiteral("Serif")});
    writer.saveCatalogFavorites(QStringLiteral("template"), {QStringLiteral("x")});
    EXPECT_EQ(colors.count(), 1);
    // Font and catalog favorites share one signal, hence two emissions for the two saves.
    EXPECT_EQ(favorites.count(), 2);
    EXPECT_EQ(reader.customColors(), QStringList{"#00ff00"});
    EXPECT_EQ(reader.catalogFavorites(QStringLiteral("template")), QStringList{"x"});
    // Each catalog kind has its own list; saving "template" must not fill "voice".
    EXPECT_TRUE(reader.catalogFavorites(QStringLiteral("voice")).isEmpty());
    QSettings().clear();
}

TEST(UserLibraries, AbsentOrDamagedLibrariesReadAsEmptyOrTheirDefault)
{
    QSettings().clear();
    const UserLibraries libraries;
    // An empty optional means never saved, which a caller can tell apart from a saved list.
    EXPECT_FALSE(libraries.beautyPresetCards(QStringLiteral("beauty")).has_value())
        << "a kind never saved leaves the older map in charge";
    EXPECT_EQ(libraries.agentProvider(), QStringLiteral("Codex"));
    // Written straight to the store to get past the save methods; the same const object must
    // notice it on its next read.
    QSettings().setValue("agent/provider", QStringLiteral("Someone"));
    EXPECT_EQ(libraries.agentProvider(), QStringLiteral("Codex")) << "an unknown provider is not adopted";
    QSettings().setValue("text/personalPresets", QByteArray("not json"));
    EXPECT_TRUE(libraries.textPresets().isEmpty());
    EXPECT_TRUE(libraries.exportFolder(QStringLiteral("/p/a.tesk")).isEmpty());
    QSettings().clear();
}

TEST(UserLibraries, ExportFoldersAreKeptPerExactProjectPath)
{
    QSettings().clear();
    UserLibraries libraries;
    QSignalSpy changed(&libraries, &UserLibraries::exportFoldersChanged);
    libraries.saveExportFolder(QStringLiteral("/p/A.tesk"), QStringLiteral("/out/a"));
    // The two paths differ only in case. QSettings ignores case in keys on some platforms, so a
    // path used as a plain key could make this save replace the first one.
    libraries.saveExportFolder(QStringLiteral("/p/a.tesk"), QStringLiteral("/out/lower"));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(libraries.exportFolder(QStringLiteral("/p/A.tesk")), QStringLiteral("/out/a"));
    EXPECT_EQ(libraries.exportFolder(QStringLiteral("/p/a.tesk")), QStringLiteral("/out/lower"));
    QStringList all = libraries.exportFolders();
    // Sorting makes the comparison independent of the order in which the folders are returned.
    all.sort();
    EXPECT_EQ(all, (QStringList{QStringLiteral("/out/a"), QStringLiteral("/out/lower")}));
    QSettings().clear();
}

} // namespace
