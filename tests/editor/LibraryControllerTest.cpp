/*
 * Drives the editor controller's library actions on small opened projects and checks what they
 * leave behind. A test builds a project, opens it through LibraryFixture, acts by asset index,
 * then compares the current project, the undo depth and the messages caught from the controller's
 * signals. Refusals matter as much as successes: a refused action has to leave the project equal
 * to a copy taken just before it. Relinking is the asynchronous case, so its tests go through
 * relinkAndWait, which starts the probe and waits until the editor is idle again.
 */
#include "../media/MediaFixtures.h"
#include "LibraryFixtures.h"
#include "platform/FileManager.h"

#include <QFile>
#include <QJSEngine>
#include <QTemporaryDir>
#include <functional>

namespace tesk {
namespace {

using test::clipOf;
using test::libraryAsset;

// An opened project whose errors are kept.
struct LibraryFixture : OpenedEditor {
    QStringList errors;
    QStringList completions;

    // The project is checked before the base class opens it, and the signals are connected only
    // once the base is built. Messages emitted while the project opens are therefore not in the
    // lists. The lambdas capture this, so a fixture has to stay where it was constructed.
    explicit LibraryFixture(const Project& project)
        : OpenedEditor(checked(project))
    {
        QObject::connect(
            editor.get(), &EditorController::error, [this](const QString& message) { errors.append(message); });
        QObject::connect(editor.get(), &EditorController::taskCompleted,
            [this](const QString& message) { completions.append(message); });
    }
    // Static because it runs in the base initializer, before there is an object to call it on.
    // EXPECT_TRUE only records the failure, so the same reference is still passed on and opening
    // goes ahead.
    static const Project& checked(const Project& project)
    {
        EXPECT_TRUE(project.valid()) << "the loader refuses what is not a valid project";
        return project;
    }
    // Only the verb goes through Latin-1. The value is a QString already, so names such as 海边
    // arrive intact.
    bool act(const char* action, const QVariantList& indices, const QString& value = {})
    {
        return editor->libraryAction(QString::fromLatin1(action), indices, value);
    }
    // Reads the name from the library entry filed under the asset's id, not from the asset itself.
    // The index must be in range, because at() asserts; an entry without a name gives an empty
    // string.
    QString assetName(int index) const
    {
        return current()
            .library.value(current().assets.at(index).id)
            .toObject()
            .value(QStringLiteral("name"))
            .toString();
    }
};

// Asset 1 is "b", which Spread puts in four places: main clip b1, music clip mb, clip t2-b on the
// other timeline and in-b inside the compound. One deletion has to reach all of them and still
// count as one undo step.
TEST(LibraryController, DeletingAnAssetRemovesItEverywhereAsOneUndoStep)
{
    LibraryFixture f(test::Spread().project);
    // These selections point at what is about to go (b1 and mb) and at the last asset, "nest" at
    // index 3. Without them the checks for cleared selections would pass on an editor that never
    // cleared anything.
    f->selectClip(1);
    f->selectMusic(0, true);
    f->selectAsset(3);
    ASSERT_EQ(f->selectedAssetIndex(), 3);
    const Project before = f.current();
    EXPECT_TRUE(f->deleteAssets({1}));
    EXPECT_EQ(test::assetIds(f.current()), QStringList({"a", "c", "nest"}));
    // clipIds lists video clips first and music clips after them, so the missing "mb" shows here
    // that the music clip went too.
    EXPECT_EQ(test::clipIds(f.current()), QStringList({"a1", "a2", "n1"}));
    EXPECT_EQ(f->statusText(), QStringLiteral("已删除 1 项素材及时间线中的关联片段"));
    EXPECT_EQ(f->discardedMedia(), QStringList{QStringLiteral("/media/b.mp4")}) << "left for the close to tidy";
    EXPECT_TRUE(f->selectedClipIndexList().isEmpty());
    EXPECT_TRUE(f->selectedAudioIndexList().isEmpty());
    EXPECT_EQ(f->selectedMusicIndex(), -1);
    EXPECT_EQ(f->inspectedClipIndex(), -1);
    EXPECT_EQ(f->selectedClipIndex(), 0) << "with nothing selected the clip under the playhead is current";
    EXPECT_EQ(f->selectedAssetIndex(), 0);
    EXPECT_EQ(f.undoDepth(), 1);

    f->undo();
    EXPECT_TRUE(f.current() == before) << "assets, clips on every timeline and compound contents come back";
    f->redo();
    // Timeline t2 started as t2-b at 0–4000 ms followed by t2-c at 4000 ms. With t2-b deleted,
    // t2-c has to move to 0.
    ASSERT_TRUE(f->switchTimeline(QStringLiteral("t2")));
    EXPECT_EQ(test::clipIds(f.current()), QStringList{"t2-c"});
    EXPECT_EQ(f.current().startOf(0), 0) << "the gap closes on the other timeline";
}

TEST(LibraryController, ADeletionThatCannotBeWholeChangesNothing)
{
    struct Row {
        const char* name;
        QVariantList indices;
        // Changes the project before it is opened; occupy acts on the editor afterwards. A row
        // uses whichever side its obstacle belongs to and leaves the other empty.
        std::function<void(Project&)> prepare;
        std::function<void(EditorController&)> occupy;
    };
    // Spread has four assets, so neither the text "a" nor -3 nor 99 names one of 0 to 3.
    const Row rows[] = {
        {"no usable index", {QStringLiteral("a"), -3, 99}, [](Project&) {}, [](EditorController&) {}},
        {"a clip of the asset is busy", {1}, [](Project&) {},
            [](EditorController& editor) {
                // The busy clip is the music clip of asset 1, the asset being deleted. An ASSERT
                // inside this lambda leaves only the lambda, so the test body carries on after a
                // failure here.
                ASSERT_NE(editor.beginClipOperation(QStringLiteral("mb"), true, QStringLiteral("vocals"), {}), nullptr);
            }},
        {"a compound's contents no longer restore", {0},
            [](Project& p) {
                // Replaces the list of clips with a string. Row index 0 deletes "a", which the
                // compound never held, so it is the unreadable contents alone that stop the
                // deletion.
                test::setEntry(p, QStringLiteral("nest"), QStringLiteral("compoundSnapshot"),
                    QJsonObject{{QStringLiteral("timelineId"), QStringLiteral("inner")},
                        {QStringLiteral("clips"), QStringLiteral("not a list")}});
            },
            [](EditorController&) {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Project project = test::Spread().project;
        row.prepare(project);
        LibraryFixture f(project);
        row.occupy(*f.editor);
        const Project before = f.current();
        // Both ways in, the direct call and the "delete" verb, are tried on the same state, so
        // neither may leave a change or an undo step for the other.
        EXPECT_FALSE(f->deleteAssets(row.indices));
        EXPECT_FALSE(f.act("delete", row.indices));
        EXPECT_TRUE(f.current() == before);
        EXPECT_EQ(f.undoDepth(), 0);
        EXPECT_TRUE(f.errors.isEmpty());
    }
}

TEST(LibraryController, DeletionLeavesTheMediaFiles)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("海边.mp4"));
    // A real copy in a temporary folder, so the existence check below has something to find and
    // the shared fixture file is not at stake.
    ASSERT_TRUE(QFile::copy(testing::MediaFixtures::videoWithSound(), file));
    Project project;
    project.assets = {test::TestAsset(QStringLiteral("a"), file).lasting(1000).picture(320, 240).rate(25).sound()};
    project.clips = {clipOf(QStringLiteral("c"), QStringLiteral("a"), 500)};
    LibraryFixture f(project);
    EXPECT_TRUE(f->deleteAssets({0}));
    EXPECT_TRUE(f.current().assets.isEmpty());
    // Checked before the undo, because undo brings back an asset that still refers to this path.
    EXPECT_TRUE(QFile::exists(file));
    f->undo();
    EXPECT_EQ(test::assetIds(f.current()), QStringList{"a"});
}

TEST(LibraryController, ActionsNeedAnIdleOpenProjectAndUsableIndices)
{
    EditorFixture closed;
    EXPECT_FALSE(closed->libraryAction(QStringLiteral("rename"), {0}, QStringLiteral("海边")));

    LibraryFixture f(projectWithClips(5));
    // Of these five entries only asset 2 is left: the repeat counts once, and the text, -1 and 99
    // are dropped. That makes it exactly one asset, as rename requires, and the name is stored
    // without its surrounding spaces.
    EXPECT_TRUE(f.act("rename", {2, 2, QStringLiteral("x"), -1, 99}, QStringLiteral("  海边  ")));
    EXPECT_EQ(f.assetName(2), QStringLiteral("海边"));
    EXPECT_TRUE(f.act("rename", {2}, QStringLiteral("海边"))) << "the same name is a step too";
    EXPECT_EQ(f.undoDepth(), 2);
    for (const char* action : {"rename", "reveal", "relink"})
        EXPECT_FALSE(f.act(action, {0, 1}, QStringLiteral("海边"))) << action << " takes exactly one asset";
    // Trimming leaves nothing of this name, and an empty name is refused.
    EXPECT_FALSE(f.act("rename", {0}, QStringLiteral("   ")));
    EXPECT_FALSE(f.act("Rename", {0}, QStringLiteral("海边"))) << "verbs match exactly";
    EXPECT_EQ(f.undoDepth(), 2);
}

TEST(LibraryController, ANewTimelineHoldsTheChosenAssets)
{
    LibraryFixture f(projectWithClips(3));
    // The repeated 2 is dropped and the order of choice is kept, so the new timeline holds asset-2
    // before asset-0 rather than following library order.
    EXPECT_TRUE(f.act("newTimeline", {2, 0, 2}));
    EXPECT_EQ(f->timelines().size(), 2);
    const Project now = f.current();
    ASSERT_EQ(now.clips.size(), 2);
    EXPECT_EQ(now.clips.at(0).assetId, QStringLiteral("asset-2"));
    EXPECT_EQ(now.clips.at(1).assetId, QStringLiteral("asset-0"));
    // Creating the timeline, filling it and switching to it are undone together.
    EXPECT_EQ(f.undoDepth(), 1);
    f->undo();
    EXPECT_EQ(f->timelines().size(), 1);
}

TEST(LibraryController, ANewTimelineThatCannotHoldTheAssetsLeavesNoTrace)
{
    // 65 sounds: one more music clip than a timeline may hold.
    Project project;
    QVariantList all;
    for (int i = 0; i < 65; ++i) {
        project.assets.append(
            test::soundAsset(QStringLiteral("sound-%1").arg(i), QStringLiteral("/media/%1.mp3").arg(i), true, 1000));
        project.assets.last().audioOnly = true;
        all.append(i);
    }
    struct Row {
        const char* name;
        int renames;
        int undos;
        // The undo depth expected after the refused action, not a number of undos to perform.
        int undoAfter;
    };
    // The redo list stays cleared; a full undo list has lost its oldest point.
    const Row rows[] = {{"with a redo step", 2, 1, 1}, {"with a full undo list", 100, 0, 99}};
    // In the first row two renames and one undo leave depth 1 and one redo step; the refusal keeps
    // the depth at 1 but the redo step is gone. In the second, 100 renames fill the list and the
    // refusal leaves 99.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LibraryFixture f(project);
        for (int i = 0; i < row.renames; ++i)
            ASSERT_TRUE(f.act("rename", {0}, QStringLiteral("声音 %1").arg(i)));
        for (int i = 0; i < row.undos; ++i)
            f->undo();
        const Project before = f.current();
        const QVariantList tabs = f->timelines();
        EXPECT_FALSE(f.act("newTimeline", all));
        EXPECT_TRUE(f.current() == before);
        EXPECT_EQ(f->timelines(), tabs);
        EXPECT_FALSE(f->canRedo());
        EXPECT_EQ(f.undoDepth(), row.undoAfter);
        EXPECT_TRUE(f.errors.isEmpty());
    }
}

TEST(LibraryController, ClearingRemovesOnlyWhatNoTimelineUses)
{
    LibraryFixture f(test::clearingProject());
    // The index argument plays no part in this verb, so even an unusable entry does not make it
    // fail.
    EXPECT_TRUE(f.act("clearUnused", {QStringLiteral("ignored")}));
    // Both "unused" and "madeFromUnused" go in one pass: a reference from an asset that is itself
    // unused does not keep its source. The sources referred to by onMain and onOther stay because
    // those two are on timelines.
    EXPECT_EQ(test::assetIds(f.current()),
        QStringList({"onMain", "onOther", "inCompound", "lutSource", "effectSource", "generated", "nest"}));
    EXPECT_EQ(f.undoDepth(), 1);
    EXPECT_FALSE(f.act("clearUnused", {})) << "nothing left to clear";
    EXPECT_EQ(f.undoDepth(), 1);
}

// The file manager of the tests: records what it is asked to show.
struct RecordingFileManager : platform::FileManager {
    // Points to a list in the test, since the editor takes ownership of the manager and the test
    // reads the paths afterwards. It must be set before showFile is called.
    QStringList* shown = nullptr;
    bool works = true;
    // Records the path before reporting the result, so a failing request still shows up in the
    // list.
    bool showFile(const QString& path) override
    {
        shown->append(path);
        return works;
    }
};

TEST(LibraryController, RevealShowsAnExistingFileOrSaysWhyNot)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("海边.mp4"));
    ASSERT_TRUE(QFile::copy(testing::MediaFixtures::videoWithSound(), file));
    struct Row {
        const char* name;
        bool present;
        bool works;
        bool result;
        QStringList errors;
    };
    const Row rows[] = {
        {"a file that is there is shown", true, true, true, {}},
        {"a missing file shows nothing and says nothing", false, true, false, {}},
        {"a file manager that fails says so", true, false, false,
            {QStringLiteral("Windows 无法打开文件位置，请检查文件是否存在或系统安全软件的拦截记录。")}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Project project;
        project.assets
            = {test::TestAsset(QStringLiteral("a"), row.present ? file : folder.filePath(QStringLiteral("gone.mp4")))
                    .lasting(1000)
                    .picture(320, 240)
                    .rate(25)
                    .sound()};
        LibraryFixture f(project);
        QStringList shown;
        auto manager = std::make_unique<RecordingFileManager>();
        manager->shown = &shown;
        manager->works = row.works;
        // Ownership passes to the editor here, so the list and the result have to be set
        // beforehand.
        f->useFileManager(std::move(manager));
        EXPECT_EQ(f.act("reveal", {0}), row.result);
        // For a missing file the manager is not even asked, which is why the list stays empty and
        // no error appears.
        EXPECT_EQ(shown, row.present ? QStringList{file} : QStringList());
        EXPECT_EQ(f.errors, row.errors);
    }
}

// A clip of 500 ms of asset "a", whose file is gone; with `longElsewhere` another timeline
// shows 2 s of it.
Project missingMedia(bool longElsewhere)
{
    // Asset 0 is the missing one to relink and asset 1 has a real file, for the case where
    // relinking is refused. The 500 ms clip fits the replacement video, while the 2000 ms one does
    // not.
    Project project;
    project.assets = {test::TestAsset(QStringLiteral("a"), QStringLiteral("/media/gone.mp4"))
                          .lasting(3000)
                          .picture(320, 240)
                          .rate(25)
                          .sound(),
        test::TestAsset(QStringLiteral("here"), testing::MediaFixtures::videoWithSound())
            .lasting(1000)
            .picture(320, 240)
            .rate(25)
            .sound()};
    project.clips = {clipOf(QStringLiteral("c"), QStringLiteral("a"), 500)};
    if (longElsewhere) {
        project.otherTimelines = {test::timelineSnapshot(
            project, QStringLiteral("t2"), 1, {clipOf(QStringLiteral("o"), QStringLiteral("a"), 2000)})};
    }
    return project;
}

// Starts a relink of asset 0 and waits for the probe; every action is refused meanwhile.
bool relinkAndWait(LibraryFixture& f, const QString& value)
{
    // False means the action was refused at once and no probe ran. True means only that the probe
    // ended; whether the file was accepted is for the caller to read from the errors and the
    // project.
    if (!f.act("relink", {0}, value))
        return false;
    EXPECT_TRUE(f->isBusy());
    for (const char* action : {"rename", "delete", "clearUnused", "newTimeline", "reveal", "relink", "restoreSource"})
        EXPECT_FALSE(f.act(action, {0}, QStringLiteral("x"))) << action << " while the probe runs";
    EXPECT_FALSE(f->deleteAssets({0}));
    // qWaitFor keeps processing events while it polls, which lets the probe's result be delivered.
    // It gives up after 60 s.
    EXPECT_TRUE(QTest::qWaitFor([&f] { return !f->isBusy(); }, 60000));
    return true;
}

TEST(LibraryController, ARelinkTakesAFileOfTheSameKindAsOneUndoStep)
{
    LibraryFixture f(missingMedia(false));
    const Project before = f.current();
    const QString video = testing::MediaFixtures::videoWithSound();
    EXPECT_FALSE(f.act("relink", {1}, video)) << "media that is there is not relinked";
    EXPECT_FALSE(f.act("relink", {0}, video + QStringLiteral(".gone")));
    // Passes a file URL instead of a plain path; the asset must end up with the absolute local
    // path.
    ASSERT_TRUE(relinkAndWait(f, QUrl::fromLocalFile(video).toString()));
    EXPECT_EQ(f.errors, QStringList());
    EXPECT_EQ(f.current().assets.at(0).path, QFileInfo(video).absoluteFilePath());
    EXPECT_EQ(f.current().assets.at(0).id, QStringLiteral("a"));
    EXPECT_EQ(f.current().clips, before.clips);
    EXPECT_EQ(f->statusText(), QStringLiteral("已重新链接媒体，保留剪辑范围及属性"));
    EXPECT_EQ(f.completions.size(), 1);
    EXPECT_EQ(f.undoDepth(), 1);
    f->undo();
    EXPECT_TRUE(f.current() == before);
}

TEST(LibraryController, ARelinkRefusesMediaThatDoesNotMatch)
{
    struct Row {
        const char* name;
        bool longElsewhere;
        QString file;
        QString error;
    };
    const Row rows[] = {
        {"a still picture for a video", false, testing::MediaFixtures::png(),
            QStringLiteral("媒体类型及音频通道用途必须与原素材一致。")},
        {"a video without sound for one with sound", false, testing::MediaFixtures::silentVideo(),
            QStringLiteral("媒体类型及音频通道用途必须与原素材一致。")},
        {"too short for a clip on another timeline", true, testing::MediaFixtures::videoWithSound(),
            QStringLiteral("新媒体过短，无法容纳现有时间线中的裁剪范围。")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LibraryFixture f(missingMedia(row.longElsewhere));
        const Project before = f.current();
        // The action itself is accepted in each row, because the mismatch is known only after the
        // probe. The refusal arrives later through the error signal.
        ASSERT_TRUE(relinkAndWait(f, row.file));
        EXPECT_EQ(f.errors, QStringList{row.error});
        EXPECT_TRUE(f.current() == before);
        EXPECT_EQ(f.undoDepth(), 0);
    }
}

TEST(LibraryController, TheOneMapFormStaysTheResourceLibrarys)
{
    LibraryFixture f(projectWithClips(2));
    QJSEngine engine;
    // Has to come before newQObject, which otherwise gives the script engine ownership; its
    // garbage collector could then delete an editor that the fixture also deletes.
    QJSEngine::setObjectOwnership(f.editor.get(), QJSEngine::CppOwnership);
    engine.globalObject().setProperty(QStringLiteral("editor"), engine.newQObject(f.editor.get()));
    // A script exception would come back as an error object, which converts to true. False
    // therefore shows that the one-argument call was resolved and returned its own refusal.
    EXPECT_FALSE(engine.evaluate(QStringLiteral("editor.libraryAction({ kind: 'media', id: 'x' })")).toBool());
    EXPECT_TRUE(engine.evaluate(QStringLiteral("editor.libraryAction('rename', [1], '海边')")).toBool());
    EXPECT_EQ(f.assetName(1), QStringLiteral("海边"));
    EXPECT_TRUE(engine.evaluate(QStringLiteral("editor.libraryAction('delete', [0])")).toBool());
    EXPECT_EQ(test::assetIds(f.current()), QStringList{"asset-1"});
}

} // namespace
} // namespace tesk
