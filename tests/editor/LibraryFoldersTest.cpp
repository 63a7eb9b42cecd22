/*
 * Checks the library's folder tree at two levels: first the functions that edit a Project in
 * memory, then the editor operations that commit such edits as undo steps. Folders are a flat list
 * of records with an id, a name and a parent id, while an asset's folder is stored in the asset's
 * own library entry, so a result has to be read back from both places. Most tests start from a
 * small tree of four folders and three assets; the controller tests add clips on two timelines, so
 * that a deletion can be followed into them. The undo depth shows whether an action became one
 * step or none.
 */
#include "editor/Library/LibraryFolders.h"
#include "LibraryFixtures.h"

#include <QJsonArray>
#include <functional>

namespace tesk {
namespace {

using test::clipOf;
using test::libraryAsset;

// An empty parent places the folder at the root, which has no record of its own.
QJsonObject folder(const QString& id, const QString& name, const QString& parent = {})
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("name"), name}, {QStringLiteral("parent"), parent}};
}

// Lists direct children only, in stored order, so the comparisons also fix where a new folder
// lands among its siblings.
QStringList namesUnder(const Project& project, const QString& parent)
{
    QStringList names;
    for (const QJsonValue& record : libraryFolderList(project)) {
        if (record.toObject().value(QStringLiteral("parent")).toString() == parent)
            names.append(record.toObject().value(QStringLiteral("name")).toString());
    }
    return names;
}

// Gives "none" for an id without a record, because an empty string already means a folder at the
// root.
QString parentOf(const Project& project, const QString& id)
{
    for (const QJsonValue& record : libraryFolderList(project)) {
        if (record.toObject().value(QStringLiteral("id")).toString() == id)
            return record.toObject().value(QStringLiteral("parent")).toString();
    }
    return QStringLiteral("none");
}

// Takes an index into the assets, not an id, and the index must exist. An asset without a folder
// value reads as an empty string, the same as the root.
QString folderOfAsset(const Project& project, int index)
{
    return project.library.value(project.assets.at(index).id).toObject().value(QStringLiteral("folder")).toString();
}

// Folders "A" (root) > "B" > "C", "D" at the root; assets a (in C), b (in A), c (at the root).
Project tree()
{
    Project project;
    for (const char* id : {"a", "b", "c"})
        project.assets.append(libraryAsset(QString::fromLatin1(id)));
    setLibraryFolderList(&project,
        {folder(QStringLiteral("A"), QStringLiteral("剪辑")),
            folder(QStringLiteral("B"), QStringLiteral("素材"), QStringLiteral("A")),
            folder(QStringLiteral("C"), QStringLiteral("镜头"), QStringLiteral("B")),
            folder(QStringLiteral("D"), QStringLiteral("Clips"))});
    test::setEntry(project, QStringLiteral("a"), QStringLiteral("folder"), QStringLiteral("C"));
    test::setEntry(project, QStringLiteral("b"), QStringLiteral("folder"), QStringLiteral("A"));
    return project;
}

TEST(LibraryFolders, NewNamesAreTrimmedCutAndUniqueAmongSiblings)
{
    Project project = tree();
    // Each blank name is trimmed to nothing and replaced by the default one. The second and third
    // then meet a sibling of that name and get (2) and (3).
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(addFolder(&project, QStringLiteral("  "), QStringLiteral("B")));
    EXPECT_EQ(namesUnder(project, QStringLiteral("B")),
        QStringList({"镜头", "新建文件夹", "新建文件夹 (2)", "新建文件夹 (3)"}));
    // Collides with the root folder "Clips"; the typed letter case is kept and only the number is
    // added.
    ASSERT_TRUE(addFolder(&project, QStringLiteral("clips"), {}));
    ASSERT_TRUE(addFolder(&project, QStringLiteral("clips"), QStringLiteral("A")));
    EXPECT_EQ(namesUnder(project, {}), QStringList({"剪辑", "Clips", "clips (2)"})) << "letter case does not count";
    EXPECT_EQ(namesUnder(project, QStringLiteral("A")), QStringList({"素材", "clips"}))
        << "another parent's names do not";
    // One repeated character makes the cut easy to check: 130 go in, the first 120 stay.
    const QString long130(130, QChar(u'夹'));
    ASSERT_TRUE(addFolder(&project, long130, QStringLiteral("D")));
    EXPECT_EQ(namesUnder(project, QStringLiteral("D")), QStringList{long130.left(120)});
    // An unknown parent is refused; the folder is not put at the root instead.
    EXPECT_FALSE(addFolder(&project, QStringLiteral("x"), QStringLiteral("nowhere")));
}

TEST(LibraryFolders, A129thFolderIsRefused)
{
    Project project;
    // Fills all places but one, so the next add tests the limit itself and the one after it the
    // first refusal. Using the same name throughout also makes the numbering work right up to the
    // limit.
    for (int i = 0; i < kMaxLibraryFolders - 1; ++i)
        ASSERT_TRUE(addFolder(&project, QStringLiteral("夹"), {}));
    EXPECT_TRUE(addFolder(&project, QStringLiteral("夹"), {}));
    EXPECT_FALSE(addFolder(&project, QStringLiteral("夹"), {}));
    EXPECT_EQ(libraryFolderList(project).size(), kMaxLibraryFolders);
}

TEST(LibraryFolders, RenamingKeepsOtherNamesAndRefusesEmptyOnes)
{
    Project project = tree();
    // The spaces are trimmed first, which makes the name equal to that of folder A, also at the
    // root.
    EXPECT_TRUE(renameFolder(&project, QStringLiteral("D"), QStringLiteral(" 剪辑 ")));
    EXPECT_EQ(namesUnder(project, {}), QStringList({"剪辑", "剪辑"})) << "a rename is not made unique";
    EXPECT_FALSE(renameFolder(&project, QStringLiteral("D"), QStringLiteral("   ")));
    EXPECT_FALSE(renameFolder(&project, QStringLiteral("nowhere"), QStringLiteral("新")));
    // An empty id means the root, which has no record to rename.
    EXPECT_FALSE(renameFolder(&project, {}, QStringLiteral("新")));
}

TEST(LibraryFolders, ASubtreeHoldsEveryFolderBelowAndTheirAssets)
{
    const Project project = tree();
    const QSet<QString> subtree = folderSubtree(libraryFolderList(project), QStringLiteral("A"));
    // The starting folder is part of its own subtree, so callers need not add it.
    EXPECT_EQ(subtree, QSet<QString>({"A", "B", "C"}));
    // The result holds asset indices: a lies in C and b in A, giving 0 and 1, while c at the root
    // is left out.
    EXPECT_EQ(assetsInFolders(project, subtree), QVariantList({0, 1}));
    EXPECT_EQ(foldersWithout(libraryFolderList(project), subtree),
        QJsonArray{folder(QStringLiteral("D"), QStringLiteral("Clips"))});
}

TEST(LibraryFolders, MovesKeepTheTreeATree)
{
    // An empty target stands for the root. The two expected parents are enough to tell a moved
    // folder from one that stayed in place.
    struct Row {
        const char* name;
        QVariantList assets;
        QStringList folders;
        QString target;
        bool moved;
        QString parentOfA;
        QString parentOfB;
    };
    // When A and B are both moved to D, only A gets a new parent: B already travels inside A, and
    // setting its parent to D as well would flatten the branch.
    const Row rows[] = {
        {"a folder into its own child", {}, {"A"}, "B", false, "", "A"},
        {"a folder into itself", {}, {"A"}, "A", false, "", "A"},
        {"a folder with its child keeps the child inside", {}, {"A", "B"}, "D", true, "D", "A"},
        {"a child to the root", {}, {"B"}, "", true, "", ""},
        {"into a folder that is not there", {}, {"B"}, "nowhere", false, "", "A"},
        {"a folder that is not there", {}, {"nowhere"}, "D", false, "", "A"},
        {"a bad asset index refuses the whole move", {0, 7}, {"B"}, "D", false, "", "A"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Project before = tree();
        Project project = before;
        EXPECT_EQ(moveLibraryItemsIn(&project, row.assets, row.folders, row.target), row.moved);
        // A refused move's copy is dropped for the starting tree, so these rows hold whether or
        // not the function had changed the copy before it returned false.
        if (!row.moved)
            project = before;
        EXPECT_EQ(parentOf(project, QStringLiteral("A")), row.parentOfA);
        EXPECT_EQ(parentOf(project, QStringLiteral("B")), row.parentOfB);
    }
    Project project = tree();
    // The indices are out of order on purpose; asset 1 is not named and must keep its folder.
    ASSERT_TRUE(moveLibraryItemsIn(&project, {2, 0}, {}, QStringLiteral("D")));
    EXPECT_EQ(folderOfAsset(project, 0), QStringLiteral("D"));
    EXPECT_EQ(folderOfAsset(project, 2), QStringLiteral("D"));
    EXPECT_EQ(folderOfAsset(project, 1), QStringLiteral("A"));
}

TEST(LibraryFolders, ParentsInALoopEndEveryWalk)
{
    // From a damaged file: X and Y are each other's parent.
    Project project;
    project.assets = {libraryAsset(QStringLiteral("a"))};
    setLibraryFolderList(&project,
        {folder(QStringLiteral("X"), QStringLiteral("甲"), QStringLiteral("Y")),
            folder(QStringLiteral("Y"), QStringLiteral("乙"), QStringLiteral("X")),
            folder(QStringLiteral("Z"), QStringLiteral("丙"))});
    // Going up from X leads to Y and back to X without reaching the root. The move has to end with
    // a refusal, even though Z itself is outside the loop.
    for (const QString& target : {QStringLiteral("X"), QStringLiteral("Y")}) {
        Project copy = project;
        EXPECT_FALSE(moveLibraryItemsIn(&copy, {0}, {QStringLiteral("Z")}, target));
    }
    Project copy = project;
    // With X under Z, the way up from Y is X, Z, root, so both former loop members reach the root
    // again.
    EXPECT_TRUE(moveLibraryItemsIn(&copy, {}, {QStringLiteral("X")}, QStringLiteral("Z")));
    EXPECT_EQ(parentOf(copy, QStringLiteral("X")), QStringLiteral("Z")) << "moving a folder out mends the loop";
    // Going down meets the loop too: X leads to Y and Y back to X, which is already collected, so
    // the walk stops.
    EXPECT_EQ(folderSubtree(libraryFolderList(project), QStringLiteral("X")), QSet<QString>({"X", "Y"}));
}

// ---- The controller's folder operations ----

// Folders A > B > C and D; assets a (in C, clips on two timelines), b (in A, on the other
// timeline), c (at the root, on this one).
Project treeOnTimelines()
{
    Project project = tree();
    project.clips
        = {clipOf(QStringLiteral("ca"), QStringLiteral("a")), clipOf(QStringLiteral("cc"), QStringLiteral("c"))};
    project.otherTimelines = {test::timelineSnapshot(project, QStringLiteral("t2"), 1,
        {clipOf(QStringLiteral("t2-a"), QStringLiteral("a")), clipOf(QStringLiteral("t2-b"), QStringLiteral("b"))})};
    // Placed by their own starts, so that the clips after a removed one stay where they are.
    project.makeExplicit();
    return project;
}

struct FolderFixture : OpenedEditor {
    explicit FolderFixture(const Project& project = treeOnTimelines())
        : OpenedEditor(project)
    {
    }
    // The meaning of value and parent depends on the verb: "folder" takes a name and a parent,
    // "renameFolder" an id and the new name, "moveToFolder" and "deleteFolder" just a folder id in
    // value.
    bool act(const char* action, const QVariantList& indices, const QString& value, const QString& parent = {})
    {
        return editor->libraryAction(QString::fromLatin1(action), indices, value, parent);
    }
};

TEST(LibraryFoldersController, FolderVerbsCommitOneStepEach)
{
    FolderFixture f;
    EXPECT_TRUE(f.act("folder", {}, QStringLiteral("新"), QStringLiteral("D")));
    // A repeated index is accepted, and the blank name becomes the default one.
    EXPECT_TRUE(f.act("folderFromSelection", {2, 2}, {}, QStringLiteral("D")));
    EXPECT_EQ(namesUnder(f.current(), QStringLiteral("D")), QStringList({"新", "新建文件夹"}));
    // The new id is not known beforehand; it is read from the last record, as new folders are
    // appended.
    const QString made = libraryFolderList(f.current()).last().toObject().value(QStringLiteral("id")).toString();
    EXPECT_EQ(folderOfAsset(f.current(), 2), made);
    EXPECT_FALSE(f.act("folderFromSelection", {9}, {}, {})) << "no asset, no folder";
    EXPECT_TRUE(f.act("renameFolder", {}, QStringLiteral("D"), QStringLiteral("成片")));
    EXPECT_FALSE(f.act("renameFolder", {}, QStringLiteral("D"), QStringLiteral("  ")));
    EXPECT_FALSE(f.act("moveToFolder", {0}, QStringLiteral("nowhere")));
    // Three verbs succeeded, and the three refused ones left no step behind.
    EXPECT_EQ(f.undoDepth(), 3);
    const QVariantList folders = f->libraryFolders();
    // Four folders from the tree and two new ones. D is still at index 3, so renaming does not
    // reorder the list.
    ASSERT_EQ(folders.size(), 6);
    EXPECT_EQ(folders.at(3).toMap(),
        QVariantMap({{"id", QStringLiteral("D")}, {"name", QStringLiteral("成片")}, {"parent", QString()}}));
}

TEST(LibraryFoldersController, AMoveThatChangesNothingIsNoStepButTheVerbIs)
{
    FolderFixture f;
    // Asset b is already in A, so the direct move reports false, whereas the verb below commits
    // the same request as a step.
    EXPECT_FALSE(f->moveLibraryItems({1}, {}, QStringLiteral("A")));
    EXPECT_EQ(f.undoDepth(), 0);
    EXPECT_TRUE(f.act("moveToFolder", {1}, QStringLiteral("A")));
    EXPECT_EQ(f.undoDepth(), 1);
    // The asset and the folder move together and add a single step, which makes the depth 2 at the
    // end.
    EXPECT_TRUE(f->moveLibraryItems({1}, {QStringLiteral("C")}, QStringLiteral("D")));
    EXPECT_EQ(parentOf(f.current(), QStringLiteral("C")), QStringLiteral("D"));
    EXPECT_EQ(folderOfAsset(f.current(), 1), QStringLiteral("D"));
    EXPECT_FALSE(f->moveLibraryItems({}, {QStringLiteral("A")}, QStringLiteral("B")));
    EXPECT_EQ(f.undoDepth(), 2);
}

TEST(LibraryFoldersController, DeletingAFolderTakesItsSubtreeAndAssetsInOneStep)
{
    FolderFixture empty;
    EXPECT_TRUE(empty.act("deleteFolder", {}, QStringLiteral("D")));
    EXPECT_EQ(libraryFolderList(empty.current()).size(), 3);
    EXPECT_EQ(empty.undoDepth(), 1);

    FolderFixture f;
    const Project before = f.current();
    EXPECT_FALSE(f.act("deleteFolder", {}, {})) << "the root is no folder to delete";
    EXPECT_TRUE(f.act("deleteFolder", {}, QStringLiteral("A")));
    // A's subtree holds a and b, so c is the one asset left. The clips go with their assets: ca
    // here, and both clips of the other timeline.
    EXPECT_EQ(test::assetIds(f.current()), QStringList{"c"});
    EXPECT_EQ(test::clipIds(f.current()), QStringList{"cc"});
    EXPECT_EQ(test::snapshotAssets(f.current().otherTimelines.first()), QStringList());
    EXPECT_EQ(libraryFolderList(f.current()), QJsonArray{folder(QStringLiteral("D"), QStringLiteral("Clips"))});
    EXPECT_EQ(f.undoDepth(), 1);
    f->undo();
    EXPECT_TRUE(f.current() == before) << "folders, assets and clips come back together";
}

TEST(LibraryFoldersController, DeletingASelectionIsOneStepOrNothing)
{
    FolderFixture f;
    f->libraryAction(QStringLiteral("rename"), {2}, QStringLiteral("留下"));
    // B lies inside A and is thus covered twice, which must not make the deletion fail. The rename
    // before it is the first step, so a depth of 2 means one step for everything here.
    EXPECT_TRUE(f->deleteLibraryItems({2}, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("D")}));
    EXPECT_TRUE(f.current().assets.isEmpty());
    EXPECT_TRUE(libraryFolderList(f.current()).isEmpty());
    EXPECT_EQ(f.undoDepth(), 2);
    EXPECT_FALSE(f->canRedo());

    FolderFixture busy;
    // Renaming and undoing leaves something to redo. A commit would clear that, so canRedo() below
    // shows that the refused deletion committed nothing.
    busy->libraryAction(QStringLiteral("rename"), {2}, QStringLiteral("留下"));
    busy->undo();
    // The running operation is on the clip of asset 2, so deleting that asset is refused, and
    // folder A, named in the same call, must stay as well.
    ASSERT_NE(busy->beginClipOperation(QStringLiteral("cc"), false, QStringLiteral("lut"), {}), nullptr);
    const Project before = busy.current();
    const QStringList discarded = busy->discardedMedia();
    EXPECT_FALSE(busy->deleteLibraryItems({2}, {QStringLiteral("A")}));
    EXPECT_TRUE(busy.current() == before);
    EXPECT_EQ(busy->discardedMedia(), discarded) << "the media of the folder deleted first are not discarded";
    EXPECT_TRUE(busy->canRedo());
    EXPECT_EQ(busy.undoDepth(), 0);
    EXPECT_FALSE(busy->deleteLibraryItems({7}, {}));
    EXPECT_FALSE(busy->deleteLibraryItems({}, {QStringLiteral("nowhere")}));
}

TEST(LibraryFoldersController, AFolderFromItemsIsOneStepOrNothing)
{
    FolderFixture f;
    // Index 0 is valid and 9 is not; the folder must not remain after such a half-valid request.
    EXPECT_FALSE(f->createFolderFromItems({0, 9}, {}, QStringLiteral("D")));
    EXPECT_EQ(libraryFolderList(f.current()).size(), 4);
    EXPECT_EQ(f.undoDepth(), 0);
    // Creating the folder and moving both an asset and a folder into it count as one step.
    EXPECT_TRUE(f->createFolderFromItems({2}, {QStringLiteral("B")}, QStringLiteral("D")));
    const QString made = libraryFolderList(f.current()).last().toObject().value(QStringLiteral("id")).toString();
    EXPECT_EQ(namesUnder(f.current(), QStringLiteral("D")), QStringList{"新建文件夹"});
    EXPECT_EQ(parentOf(f.current(), QStringLiteral("B")), made);
    EXPECT_EQ(folderOfAsset(f.current(), 2), made);
    EXPECT_EQ(f.undoDepth(), 1);
}

} // namespace
} // namespace tesk
