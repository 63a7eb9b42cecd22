/*
 * Runs one clip list publisher and one asset list publisher through a chain of project and disk
 * edits, and compares what they hold after each refresh with lists built from scratch by clipMaps
 * and assetList. The table, the rig and the two publishers share state, so a row starts from what
 * the rows above it left behind and their order matters. Both publishers are fed from the same
 * ListedAssets, built anew after the edit. Further tests cover a project with nothing in it and
 * the disk facts of a file, a folder and a missing path.
 */
#include "EditorTestSupport.h"
#include "editor/Import/AssetList.h"
#include "editor/Lists/AssetListPublisher.h"
#include "editor/Lists/ClipListPublisher.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace tesk;

namespace {

// Three clips and a music clip over media that exist in a folder of the test's own.
struct ListRig {
    // Owns the media files: the folder goes away with the rig, so the asset paths below hold only
    // while the rig lives.
    QTemporaryDir dir;
    Project project = projectWithClips(3);

    ListRig()
    {
        for (Asset& asset : project.assets) {
            // The file name stays and the folder changes, so that rows can delete and rewrite a
            // real file.
            asset.path = dir.filePath(QFileInfo(asset.path).fileName());
            QFile file(asset.path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("media");
        }
        project.music = {musicClip(QStringLiteral("m"), QStringLiteral("asset-2"), 0, 1000)};
    }
};

// Makes the times depend on the row's position alone: index 2 gives the single time 200. The
// refresh and the fresh build must be given the same function, or their rows would differ.
QVariantList keyframeTimes(int index)
{
    return {qlonglong(index * 100)};
}

struct EditRow {
    const char* name;
    std::function<void(ListRig&)> edit;
    // The expected return values of the two refresh calls, not whether the project itself changed.
    bool clipsChange;
    bool assetsChange;
};

// Each row edits the rig further; the published lists must equal a fresh build after every step,
// and announce a change exactly when the fresh build differs from the one before.
TEST(ListPublishers, PublishWhatAFreshBuildGivesAndOnlyRealChanges)
{
    const EditRow rows[] = {
        {"nothing changed", [](ListRig&) {}, false, false},
        {"a fade the rows do not show", [](ListRig& r) { r.project.clips[1].fadeInMs = 300; }, false, false},
        {"a music edit leaves the clip rows", [](ListRig& r) { r.project.music[0].volume = 0.2; }, false, false},
        {"a clip's volume", [](ListRig& r) { r.project.clips[1].volume = 0.5; }, true, false},
        {"a shorter first clip moves the later starts", [](ListRig& r) { r.project.clips[0].outMs = 2000; }, true,
            false},
        {"two clips change places", [](ListRig& r) { r.project.clips.swapItemsAt(0, 2); }, true, false},
        {"a library name shows in both lists",
            [](ListRig& r) {
                r.project.library.insert(
                    QStringLiteral("asset-1"), QJsonObject{{QStringLiteral("name"), QStringLiteral("海边")}});
            },
            true, true},
        {"a media file deleted on disk", [](ListRig& r) { QFile::remove(r.project.assets[0].path); }, true, true},
        {"the file restored",
            [](ListRig& r) {
                QFile file(r.project.assets[0].path);
                // A failed ASSERT leaves just this lambda; the loop still goes on to its checks.
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write("back");
            },
            true, true},
        {"a removed clip leaves its asset unused", [](ListRig& r) { r.project.clips.removeLast(); }, true, true},
        {"an asset appended to the library",
            [](ListRig& r) {
                // The copy keeps the first asset's path and so has a file on disk, but no clip
                // uses its new id: the clip rows stay as they are.
                r.project.assets.append(r.project.assets[0]);
                r.project.assets.last().id = QStringLiteral("asset-3");
            },
            false, true},
    };
    ListRig rig;
    ClipListPublisher clips;
    AssetListPublisher assets;
    const QMap<QString, QString> thumbnails;
    // The first refresh fills both lists and so reports a change. Without it the "nothing changed"
    // row would be measured against empty publishers.
    const ListedAssets first(rig.project, projectDiskFacts(rig.project));
    ASSERT_TRUE(clips.refresh(rig.project, keyframeTimes, first));
    ASSERT_TRUE(assets.refresh(rig.project, thumbnails, first));
    for (const EditRow& row : rows) {
        SCOPED_TRACE(row.name);
        row.edit(rig);
        // ListedAssets points at the project's own assets, so it has to be made after the edit:
        // appending to the list can move them in memory.
        const ListedAssets listed(rig.project, projectDiskFacts(rig.project));
        EXPECT_EQ(clips.refresh(rig.project, keyframeTimes, listed), row.clipsChange);
        EXPECT_EQ(assets.refresh(rig.project, thumbnails, listed), row.assetsChange);
        EXPECT_EQ(clips.list(), clipMaps(rig.project, keyframeTimes));
        EXPECT_EQ(assets.list(), assetList(rig.project, thumbnails));
    }
}

TEST(ListPublishers, AnEmptyProjectPublishesEmptyListsOnce)
{
    ClipListPublisher clips;
    AssetListPublisher assets;
    const Project empty;
    const ListedAssets listed(empty, {});
    EXPECT_FALSE(clips.refresh(empty, {}, listed)) << "nothing was published before either";
    EXPECT_FALSE(assets.refresh(empty, {}, listed));
    EXPECT_TRUE(clips.list().isEmpty());
    EXPECT_TRUE(assets.list().isEmpty());
}

} // namespace

namespace {

TEST(AssetDiskFacts, AFileAFolderAndNothing)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("clip.mp4"));
    QFile media(file);
    ASSERT_TRUE(media.open(QIODevice::WriteOnly));
    media.write("media");
    media.close();
    // Some file systems record no creation time. The expected value is then 0, as for a path that
    // does not exist, so the test holds there too.
    const auto birth = [](const QString& path) {
        const QDateTime born = QFileInfo(path).birthTime();
        return born.isValid() ? born.toMSecsSinceEpoch() : qint64(0);
    };
    struct Row {
        const char* name;
        QString path;
        bool regularFile;
        qint64 createdMs;
    };
    const Row rows[] = {
        {"a file, with the creation time the file info gives", file, true, birth(file)},
        {"a folder is no file", dir.path(), false, birth(dir.path())},
        {"nothing there", dir.filePath(QStringLiteral("gone.mp4")), false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const AssetDiskFacts facts = assetDiskFacts(row.path);
        EXPECT_EQ(facts.regularFile, row.regularFile);
        EXPECT_EQ(facts.createdMs, row.createdMs);
    }
}

} // namespace
