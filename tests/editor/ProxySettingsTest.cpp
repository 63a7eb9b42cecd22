/*
 * Checks how the editor stores the proxy settings, chooses between an asset's own file and its
 * proxy, and follows changed preferences. configureProxy writes to the project's "projectSettings"
 * as an undoable edit; previewAssetPath, proxyState and protectedCachePaths then show the plan
 * that results. No proxy is encoded: the tests put a small file at the path proxyFilePath gives,
 * and its being there makes it count as ready.
 */
#include "../media/MediaFixtures.h"
#include "EditorTestSupport.h"
#include "app/CacheFolder.h"
#include "media/ProxyMedia.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tesk {
namespace {

// A project whose one asset, "a", is the 1 s video at `source`.
Project oneAssetProject(const QString& source)
{
    Project project;
    Asset record;
    record.id = QStringLiteral("a");
    record.path = source;
    record.durationMs = 1000;
    record.frameRate = 30.0;
    project.assets = {record};
    return project;
}

using testing::MediaFixtures;

// Reads what is stored in the project, apart from what proxyState() reports. The object is empty
// as long as nothing has been stored.
QJsonObject settingsOf(const OpenedEditor& editor)
{
    return editor.current().library.value(QStringLiteral("projectSettings")).toObject();
}

TEST(ProxySettings, ConfigureRefusesWhatItCannotStore)
{
    EditorFixture closed;
    EXPECT_FALSE(closed->configureProxy(true, 720)) << "no project is open";
    // With false the fixture returns while the project is still opening, which the next assertion
    // confirms. The later calls need waitUntilOpen() first.
    OpenedEditor editor(projectWithClips(1), false);
    ASSERT_TRUE(editor->isBusy());
    EXPECT_FALSE(editor->configureProxy(true, 720)) << "the project is still being opened";
    editor.waitUntilOpen();
    EXPECT_FALSE(editor->configureProxy(true, 480)) << "not a proxy height";
    // None of the refused calls may leave a setting or an undo step behind.
    EXPECT_TRUE(settingsOf(editor).isEmpty());
    EXPECT_FALSE(editor->canUndo());

    ASSERT_TRUE(editor->configureProxy(true, 540));
    EXPECT_EQ(editor.undoDepth(), 1);
    EXPECT_TRUE(settingsOf(editor).value(QStringLiteral("proxyEnabled")).toBool());
    EXPECT_EQ(settingsOf(editor).value(QStringLiteral("proxyHeight")).toInt(), 540);
    EXPECT_EQ(editor->proxyState().value(QStringLiteral("height")).toInt(), 540);
    EXPECT_TRUE(editor->proxyState().value(QStringLiteral("enabled")).toBool());

    EXPECT_FALSE(editor->configureProxy(true, 540)) << "the same values again";
    EXPECT_EQ(editor.undoDepth(), 1) << "no undo point for nothing";
    // A call without a height does not keep the 540 stored before: 720 is written in its place.
    EXPECT_TRUE(editor->configureProxy(false));
    EXPECT_EQ(settingsOf(editor).value(QStringLiteral("proxyHeight")).toInt(), 720);
}

TEST(ProxySettings, TheProxyInUseIsPreviewedAndKeptBySweeps)
{
    const QString source = MediaFixtures::silentVideo();
    const QString proxies = Preferences::cacheRoot() + QStringLiteral("/proxies");
    ASSERT_TRUE(QDir().mkpath(proxies));
    // The path depends on folder, source and height. The height has to be the 720 that
    // configureProxy(true) uses below, or the file would not be found.
    const QString proxy = proxyFilePath(proxies, source, 720);
    {
        // The block closes the file before the editor opens, so its bytes are on disk by then.
        QFile file(proxy);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("proxy");
    }
    OpenedEditor editor(oneAssetProject(source));
    ASSERT_EQ(editor.current().assets.size(), 1);
    const Asset asset = editor.current().assets.at(0);
    EXPECT_EQ(editor->previewAssetPath(asset), source) << "proxies are off";

    QSignalSpy proxyChanged(editor.editor.get(), &EditorController::proxyChanged);
    ASSERT_TRUE(editor->configureProxy(true));
    EXPECT_GE(proxyChanged.count(), 1);
    EXPECT_EQ(editor->previewAssetPath(asset), proxy);
    // The ready proxy, no running job, then the project's own media.
    EXPECT_EQ(editor->preferencesObject()->protectedCachePaths(), (QStringList{proxy, QString(), source}));
    const QVariantMap state = editor->proxyState();
    // One asset with its proxy present gives ready 1, total 1 and done 1, so the progress is 1.0
    // with no job running.
    EXPECT_EQ(state.value(QStringLiteral("ready")).toInt(), 1);
    EXPECT_EQ(state.value(QStringLiteral("total")).toInt(), 1);
    EXPECT_EQ(state.value(QStringLiteral("done")).toInt(), 1);
    EXPECT_FALSE(state.value(QStringLiteral("busy")).toBool());
    EXPECT_EQ(state.value(QStringLiteral("progress")).toDouble(), 1.0);
    // Fixes the number of entries in the state: adding or removing one means changing this line
    // too.
    EXPECT_EQ(state.size(), 8);

    ASSERT_TRUE(editor->configureProxy(false));
    EXPECT_EQ(editor->previewAssetPath(asset), source);
    // The proxy leaves the list as soon as proxies are off, yet turning them off does not delete
    // the file.
    EXPECT_EQ(editor->preferencesObject()->protectedCachePaths(), (QStringList{QString(), source}));
    EXPECT_TRUE(QFileInfo::exists(proxy)) << "proxy files stay for the next time";
}

// The glue reads the preferences when they change, not at every plan: a changed default height
// and a moved cache folder must still reach the next plan.
TEST(ProxySettings, PlansFollowChangedPreferences)
{
    const QString source = MediaFixtures::silentVideo();
    OpenedEditor editor(oneAssetProject(source));
    const Asset asset = editor.current().assets.at(0);
    Preferences& preferences = *editor->preferencesObject();
    // Remembered so that the last lines can put it back: cacheRoot() is static, and other tests
    // read it too.
    const QString cacheBefore = preferences.values().value(QStringLiteral("cacheDirectory")).toString();
    // The project stores no height of its own yet, so the reported height follows the preference
    // through both changes.
    for (const int height : {540, 360}) {
        ASSERT_TRUE(preferences.setValue(QStringLiteral("defaultProxyHeight"), height));
        EXPECT_EQ(editor->proxyState().value(QStringLiteral("height")).toInt(), height);
    }

    // A moved cache folder that already holds the proxy at the default height.
    QTemporaryDir moved;
    // The cache root is a named folder inside the chosen directory: the preference is set to
    // moved.path(), and cacheRoot() then gives `root`.
    const QString root = moved.filePath(QLatin1String(cacheFolderName));
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/proxies")));
    {
        QFile marker(root + QLatin1Char('/') + QLatin1String(cacheMarkerName));
        ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
        marker.write(cacheMarkerContent);
    }
    const QString proxy = proxyFilePath(root + QStringLiteral("/proxies"), source, 540);
    {
        QFile file(proxy);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("proxy");
    }
    // Proxies on in the old folder, where the proxy is still to be made; the move alone plans again.
    ASSERT_TRUE(editor->configureProxy(true, 540));
    // Proves that the old folder offers no proxy, so the different path after the move can come
    // only from the new folder.
    ASSERT_EQ(editor->previewAssetPath(asset), source);
    ASSERT_TRUE(preferences.setValue(QStringLiteral("cacheDirectory"), moved.path()));
    ASSERT_EQ(Preferences::cacheRoot(), root);
    EXPECT_EQ(editor->previewAssetPath(asset), proxy) << "the plan uses the moved folder";
    // The moved folder already holds the proxy, so the new plan has nothing to make.
    EXPECT_FALSE(editor->proxyState().value(QStringLiteral("busy")).toBool());
    EXPECT_TRUE(preferences.setValue(QStringLiteral("cacheDirectory"), cacheBefore));
    EXPECT_TRUE(preferences.setValue(QStringLiteral("defaultProxyHeight"), 720));
}

} // namespace
} // namespace tesk
