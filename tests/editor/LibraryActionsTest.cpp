/*
 * Runs the library's action helpers without a controller, mostly through tables that pair an input
 * with the result it must give. Text and index inputs are normalised first, and whatever cannot be
 * used comes back as Unknown, an empty list or an empty string. The project tests then go through
 * asset ids: names and LUT details sit in the project's library object under the asset's id, while
 * rename and relink address the asset by its index. No state passes between tests, and the relink
 * table reads one project without changing it.
 */
#include "editor/Library/LibraryActions.h"
#include "../support/TestFiles.h"
#include "LibraryFixtures.h"

#include <QDir>
#include <QTemporaryDir>
#include <functional>

namespace tesk {
namespace {

using test::clipOf;
using test::libraryAsset;
using test::setEntry;

// Matching respects case and does not trim: "Rename" and "rename " both give Unknown, although
// "rename" is a verb.
TEST(LibraryActions, VerbsMatchExactly)
{
    const std::pair<const char*, LibraryVerb> rows[] = {
        {"reveal", LibraryVerb::Reveal},
        {"delete", LibraryVerb::Delete},
        {"clearUnused", LibraryVerb::ClearUnused},
        {"newTimeline", LibraryVerb::NewTimeline},
        {"moveToFolder", LibraryVerb::MoveToFolder},
        {"renameFolder", LibraryVerb::RenameFolder},
        {"deleteFolder", LibraryVerb::DeleteFolder},
        {"folder", LibraryVerb::Folder},
        {"folderFromSelection", LibraryVerb::FolderFromSelection},
        {"rename", LibraryVerb::Rename},
        {"relink", LibraryVerb::Relink},
        {"restoreSource", LibraryVerb::RestoreSource},
        {"Rename", LibraryVerb::Unknown},
        {"rename ", LibraryVerb::Unknown},
        {"", LibraryVerb::Unknown},
    };
    for (const auto& [action, verb] : rows) {
        SCOPED_TRACE(action);
        EXPECT_EQ(libraryVerb(QString::fromLatin1(action)), verb);
    }
}

TEST(LibraryActions, IndicesKeepEachUsableEntryOnceInTheOrderFirstSeen)
{
    // With five assets the usable indices are 0 to 4. In the second row 3.0 is a whole number and
    // so repeats 3. In the third, true is not read as 1, 1.5 is not rounded, a null variant is not
    // 0, and 5 is one past the end.
    const std::pair<QVariantList, QList<int>> rows[] = {
        {{2, 2, QStringLiteral("x"), -1, 99}, {2}},
        {{3, 1, 3.0, QStringLiteral("1"), 0}, {3, 1, 0}},
        {{true, 1.5, QVariant(), 5}, {}},
    };
    for (const auto& [indices, normalised] : rows)
        EXPECT_EQ(libraryIndices(indices, 5), normalised);
}

TEST(LibraryActions, ANameIsTrimmedAndCut)
{
    // One UTF-16 unit per character, so the limit counts characters here, not UTF-8 bytes. The row
    // exercises the cut while kMaxLibraryNameLength stays below 130, as left() returns a shorter
    // string whole.
    const QString long130(130, QChar(u'海'));
    const std::pair<QString, QString> rows[] = {
        {QStringLiteral("  海边 日落 \t"), QStringLiteral("海边 日落")},
        {long130, long130.left(kMaxLibraryNameLength)},
        {QStringLiteral("   "), QString()},
    };
    for (const auto& [value, stored] : rows) {
        SCOPED_TRACE(value.toStdString());
        Project project;
        project.assets = {libraryAsset(QStringLiteral("a"))};
        EXPECT_EQ(renameAsset(&project, 0, value), !stored.isEmpty());
        // A missing entry also reads as an empty name, so a refused blank name passes here either
        // way; the contains() check below tells the two apart.
        EXPECT_EQ(
            project.library.value(QStringLiteral("a")).toObject().value(QStringLiteral("name")).toString(), stored);
        EXPECT_EQ(project.library.contains(QStringLiteral("a")), !stored.isEmpty()) << "a refusal adds no entry";
    }
}

TEST(LibraryActions, ClearingKeepsWhatAnyTimelineOrCompoundPlacesAndItsSources)
{
    const Project project = test::clearingProject();
    ASSERT_TRUE(project.valid());
    // Comparing sets ignores order but fails on a missing or an extra id. Being the source of
    // madeFromUnused does not save an asset when the result is itself unused.
    EXPECT_EQ(unusedAssetIds(project), QSet<QString>({"unused", "madeFromUnused"}));
}

TEST(LibraryActions, ARelinkNamesOnlyAnExistingRegularFile)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("新的 素材.mp4"));
    test::writeFile(file, "media");
    // An empty path means refusal. The folder exists but is not a regular file, and the http
    // address is not a local one.
    const std::pair<QString, QString> rows[] = {
        {QUrl::fromLocalFile(file).toString(), file},
        {file, file},
        {folder.filePath(QStringLiteral("gone.mp4")), QString()},
        {folder.path(), QString()},
        {QStringLiteral("http://127.0.0.1/clip.mp4"), QString()},
        {QString(), QString()},
    };
    for (const auto& [value, path] : rows) {
        SCOPED_TRACE(value.toStdString());
        EXPECT_EQ(relinkFile(value), path);
    }
}

TEST(LibraryActions, ARelinkTakesTheProbedMediaOnlyWhenEveryClipStillFits)
{
    // A video with sound and a LUT, used for 4 s here and for 6 s on another timeline.
    Project project;
    Asset before = libraryAsset(QStringLiteral("a"));
    before.internalGenerated = true;
    project.assets = {libraryAsset(QStringLiteral("first")), before};
    project.clips = {clipOf(QStringLiteral("c"), QStringLiteral("a"))};
    // The 6 s clip sets the length a replacement must reach: 5000 ms would still cover the 4 s
    // clip on this timeline, yet the outcome must be TooShort.
    project.otherTimelines = {test::timelineSnapshot(
        project, QStringLiteral("t2"), 1, {clipOf(QStringLiteral("o"), QStringLiteral("a"), 6000)})};
    project.library.insert(QStringLiteral("a"),
        QJsonObject{{QStringLiteral("name"), QStringLiteral("海边")}, {QStringLiteral("lut"), QStringLiteral("warm")},
            {QStringLiteral("lutOriginalPath"), QStringLiteral("/media/original.mp4")},
            {QStringLiteral("lutOriginalAsset"), QStringLiteral("gone")}});
    ASSERT_TRUE(project.valid());

    struct Row {
        const char* name;
        int index;
        std::function<void(Asset&)> probe;
        bool restoreSource;
        RelinkOutcome outcome;
    };
    // The asset recorded in before sits at index 1. Index 0 holds a different asset and index 2 is
    // past the end of the two, so both give AssetGone.
    const Row rows[] = {
        {"a longer file of the same kind", 1, [](Asset&) {}, false, RelinkOutcome::Relinked},
        {"restoring the source drops the LUT", 1, [](Asset&) {}, true, RelinkOutcome::Relinked},
        {"a still for a video", 1, [](Asset& a) { a.stillImage = true; }, false, RelinkOutcome::KindChanged},
        {"sound gone", 1, [](Asset& a) { a.hasAudio = false; }, false, RelinkOutcome::KindChanged},
        {"only sound", 1, [](Asset& a) { a.audioOnly = true; }, false, RelinkOutcome::KindChanged},
        {"too short for the other timeline", 1, [](Asset& a) { a.durationMs = 5000; }, false, RelinkOutcome::TooShort},
        {"another asset at the index", 0, [](Asset&) {}, false, RelinkOutcome::AssetGone},
        {"the index gone", 2, [](Asset&) {}, false, RelinkOutcome::AssetGone},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Asset probed = libraryAsset(QStringLiteral("a"), 20000);
        probed.path = QStringLiteral("/media/new.mov");
        probed.width = 1280;
        probed.height = 720;
        probed.frameRate = 25;
        row.probe(probed);
        Project result = project;
        // Marks the output beforehand, so a refusal that writes to it shows up as a changed name.
        result.name = QStringLiteral("untouched");
        const RelinkOutcome outcome = relinkedProject(project, {row.index, before, row.restoreSource}, probed, &result);
        EXPECT_EQ(outcome, row.outcome);
        if (outcome != RelinkOutcome::Relinked) {
            EXPECT_EQ(result.name, QStringLiteral("untouched"));
            continue;
        }
        // Everything comes from the probe except internalGenerated, which the relink must carry
        // over from the old asset.
        Asset expected = probed;
        expected.internalGenerated = true;
        EXPECT_EQ(result.assets.at(1), expected);
        EXPECT_EQ(result.clips, project.clips);
        EXPECT_EQ(result.otherTimelines, project.otherTimelines);
        const QJsonObject entry = result.library.value(QStringLiteral("a")).toObject();
        EXPECT_EQ(entry.value(QStringLiteral("name")).toString(), QStringLiteral("海边"));
        EXPECT_EQ(entry.contains(QStringLiteral("lut")), !row.restoreSource);
        EXPECT_EQ(entry.contains(QStringLiteral("lutOriginalPath")), !row.restoreSource);
        EXPECT_EQ(entry.contains(QStringLiteral("lutOriginalAsset")), !row.restoreSource);
    }
}

} // namespace
} // namespace tesk
