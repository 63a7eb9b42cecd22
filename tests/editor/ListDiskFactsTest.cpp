#include "EditorTestSupport.h"
#include "editor/Lists/AssetDiskFacts.h"
#include "editor/Lists/ListedAssets.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace tesk;

namespace {

bool writeFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("media") == 5;
}

// Control back in the event loop: what ends a turn for the lists' disk looks.
void endTurn()
{
    QCoreApplication::processEvents();
}

struct TurnStep {
    const char* name;
    std::function<void(Project&)> act;
    bool newTurn;
    // The facts expected of asset "a" afterwards.
    bool regularFile;
};

// One sequence of steps over an asset "a": what changes on disk within a turn is seen in the
// next one, what changes in the project is seen at once.
TEST(TurnDiskFacts, EachTurnLooksOnceAndProjectChangesLookAtOnce)
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("first.mp4"));
    const QString second = dir.filePath(QStringLiteral("second.mp4"));
    const TurnStep steps[] = {
        {"a file that is not there", [](Project&) {}, false, false},
        {"appearing within the turn, it is not looked at again", [&](Project&) { ASSERT_TRUE(writeFile(first)); },
            false, false},
        {"the next turn sees it", [](Project&) {}, true, true},
        {"deleted within the turn, it still shows the turn's look",
            [&](Project&) { ASSERT_TRUE(QFile::remove(first)); }, false, true},
        {"the next turn sees it gone", [](Project&) {}, true, false},
        {"a path the project changes within the turn is looked at at once",
            [&](Project& project) {
                ASSERT_TRUE(writeFile(second));
                project.assets[0].path = second;
            },
            false, true},
    };
    Project project;
    Asset asset;
    asset.id = QStringLiteral("a");
    asset.path = first;
    project.assets = {asset};
    TurnDiskFacts facts;
    for (const TurnStep& step : steps) {
        SCOPED_TRACE(step.name);
        step.act(project);
        if (step.newTurn)
            endTurn();
        EXPECT_EQ(facts.of(project).value(QStringLiteral("a")).regularFile, step.regularFile);
    }

    // An asset new to the project is looked at within the turn it arrives in.
    Asset added;
    added.id = QStringLiteral("b");
    added.path = second;
    project.assets.append(added);
    const ProjectDiskFacts& now = facts.of(project);
    EXPECT_TRUE(now.value(QStringLiteral("b")).regularFile);
    EXPECT_EQ(now.value(QStringLiteral("b")), assetDiskFacts(second));
}

TEST(ListedAssets, OneEntryFlagAndLookPerAssetInProjectOrder)
{
    Project project = projectWithClips(3);
    project.library.insert(QStringLiteral("asset-1"),
        QJsonObject{{QStringLiteral("virtualCompound"), true}, {QStringLiteral("name"), QStringLiteral("合成")}});
    project.library.insert(QStringLiteral("asset-2"), QStringLiteral("not an object"));
    // A second asset of an id the project already has: lookups find the first, as the project does.
    project.assets.append(project.assets.at(0));
    project.assets.last().path = QStringLiteral("/media/copy.mp4");
    ProjectDiskFacts disk;
    disk.insert(QStringLiteral("asset-0"), AssetDiskFacts{true, 42});

    const ListedAssets listed(project, disk);
    ASSERT_EQ(listed.inOrder().size(), project.assets.size());
    for (qsizetype i = 0; i < project.assets.size(); ++i) {
        SCOPED_TRACE(i);
        const ListedAsset& row = listed.inOrder().at(i);
        EXPECT_EQ(row.asset, &project.assets.at(i));
        EXPECT_EQ(row.entry, project.library.value(row.asset->id).toObject());
        EXPECT_EQ(row.virtualAsset, project.virtualAsset(row.asset->id));
        EXPECT_EQ(row.disk, disk.value(row.asset->id));
    }
    EXPECT_TRUE(listed.inOrder().at(1).virtualAsset);
    EXPECT_TRUE(listed.inOrder().at(2).entry.isEmpty()) << "an entry that is no object counts as none";
    ASSERT_NE(listed.find(QStringLiteral("asset-0")), nullptr);
    EXPECT_EQ(listed.find(QStringLiteral("asset-0"))->asset, project.asset(QStringLiteral("asset-0")));
    EXPECT_EQ(listed.find(QStringLiteral("asset-9")), nullptr);
}

// The editor's published rows follow a media file that appears or disappears, at the first
// edit after control went back to the event loop.
TEST(ListDiskFacts, TheEditorsRowsFollowAFileThatAppearsOrDisappears)
{
    QTemporaryDir media;
    Project project = projectWithClips(2);
    for (Asset& asset : project.assets)
        asset.path = media.filePath(QStringLiteral("%1.mp4").arg(asset.id));
    OpenedEditor editor(project);
    const auto assetMissing = [&editor](int index) {
        return editor->assets().value(index).toMap().value(QStringLiteral("missing")).toBool();
    };
    ASSERT_TRUE(editor.clipRow(0).value(QStringLiteral("missing")).toBool());
    ASSERT_TRUE(assetMissing(0));

    struct Step {
        const char* name;
        std::function<bool()> disk;
        double decibels;
        bool missing;
    };
    const QString path = project.assets.at(0).path;
    const Step steps[] = {
        {"the file appears", [&] { return writeFile(path); }, -3, false},
        {"the file is deleted", [&] { return QFile::remove(path); }, -6, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        ASSERT_TRUE(step.disk());
        endTurn();
        QSignalSpy clipsChanged(editor.editor.get(), &EditorController::clipsChanged);
        QSignalSpy assetsChanged(editor.editor.get(), &EditorController::assetsChanged);
        ASSERT_TRUE(editor->setClipGain(QStringLiteral("clip-1"), false, step.decibels));
        EXPECT_EQ(editor.clipRow(0).value(QStringLiteral("missing")).toBool(), step.missing);
        EXPECT_EQ(assetMissing(0), step.missing);
        EXPECT_TRUE(editor.clipRow(1).value(QStringLiteral("missing")).toBool()) << "its file never existed";
        EXPECT_EQ(clipsChanged.count(), 1);
        EXPECT_EQ(assetsChanged.count(), 1);
    }
}

} // namespace
