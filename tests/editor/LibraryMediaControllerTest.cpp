// Media-library items reaching the project through the controller: insertions, previews,
// drags, local files and the cache list, with the resource client on a fake service.
#include "../media/MediaFixtures.h"
#include "LibraryResourceFixtures.h"

#include <sys/stat.h>

namespace tesk {
namespace {

using test::ResourceService;

// A project of one 4 s clip on the main track whose media is a real file.
Project oneClipProject(const QString& mediaPath)
{
    // The clip takes 0 to 4000 ms of its asset and starts at 0, so the timeline ends at 4000. The
    // tests below count on that number whenever an item is placed at the end.
    Project project;
    project.positioned = true;
    project.assets.append(test::TestAsset(QStringLiteral("base"), mediaPath).lasting(4000).picture(640, 360).rate(25));
    Clip clip = test::mainClip(QStringLiteral("base"), 0, 4000, 0);
    clip.id = QStringLiteral("c0");
    project.clips.append(clip);
    return project;
}

// The service is declared before the editor, so it is destroyed after it, and a prober the editor
// still holds can reach the service's list until the editor is gone. A test fills the service
// first and then calls open().
class LibraryMediaControllerTest : public ::testing::Test {
protected:
    void open(const Project& project)
    {
        // Probes are held once the editor exists. From then on a media probe waits in
        // service.started, in the order of the requests, until the test answers or refuses it, so
        // the test itself decides when a result arrives.
        editor = std::make_unique<OpenedEditor>(project);
        service.holdProbes(**editor);
    }
    EditorController& ed() { return **editor; }
    Project current() const { return editor->current(); }
    // The project's own media: a file that is gone, so opening probes nothing.
    QString basePath() const { return QStringLiteral("/gone/base.mp4"); }

    ResourceService service;
    std::unique_ptr<OpenedEditor> editor;
};

// An import added with the default arguments needs no probe, so nothing has to be awaited here.
// The whole way from the request to the clip runs inside addLibraryMedia, and the project can be
// read straight after the call.
TEST_F(LibraryMediaControllerTest, APreparedItemIsPlacedDuringTheCallAndTwiceMeansOneAssetTwoClips)
{
    const QString file = service.addImport(QStringLiteral("v1"), QStringLiteral("video"), 2000);
    open(oneClipProject(basePath()));
    QSignalSpy errors(&ed(), &EditorController::error);

    // The flag true names a shared import rather than a catalogue item. The two -1 values leave
    // time and lane to the controller, which picks the timeline end and the lane for the kind of
    // media.
    ed().addLibraryMedia(QStringLiteral("v1"), true, -1, -1);
    ASSERT_EQ(current().assets.size(), 2) << "placed before the call returned";
    const Asset asset = current().assets.at(1);
    EXPECT_EQ(asset.path, file);
    EXPECT_TRUE(asset.internalGenerated);
    // The whole entry is compared, so a stray key would fail as well. An import is recorded under
    // sharedImportId and carries none of the resource keys that a catalogue item gets.
    EXPECT_EQ(
        current().library.value(asset.id).toObject(), (QJsonObject{{"name", "Import v1"}, {"sharedImportId", "v1"}}));
    ASSERT_EQ(current().clips.size(), 2);
    EXPECT_EQ(current().clips.at(1).assetId, asset.id);
    EXPECT_EQ(current().startOf(1), 4000) << "the end of the timeline";
    EXPECT_EQ(current().clips.at(1).lane, 0) << "the primary video lane";
    EXPECT_FALSE(ed().resourcesObject()->imports(QStringLiteral("video")).at(0).toMap().contains("unusedCopy"))
        << "the copy is now used by a project";

    // An asked time is kept although the lane is still left open. The first insertion fills 4000
    // to 6000, so starting at 9000 leaves a gap, and the clip is not pulled back to close it.
    ed().addLibraryMedia(QStringLiteral("v1"), true, 9000, -1);
    EXPECT_EQ(current().assets.size(), 2) << "the same file is one asset";
    ASSERT_EQ(current().clips.size(), 3);
    EXPECT_EQ(current().clips.at(2).startMs, 9000);
    // Two insertions give two steps. The asset that the first one created belongs to the same step
    // as its clip and does not count on its own.
    EXPECT_EQ(editor->undoDepth(), 2);
    EXPECT_TRUE(errors.isEmpty());
}

// Sound is stored in the music list instead of the clips. With 4000 ms on the main track the
// automatic start is 4000, and the full 1500 ms of the item are used.
TEST_F(LibraryMediaControllerTest, ASoundItemGoesToTheFirstAudioLaneAtTheEnd)
{
    service.addImport(QStringLiteral("s1"), QStringLiteral("audio"), 1500);
    open(oneClipProject(basePath()));
    ed().addLibraryMedia(QStringLiteral("s1"), true, -1, -1);
    ASSERT_EQ(current().music.size(), 1);
    EXPECT_EQ(current().music.at(0).startMs, 4000);
    EXPECT_EQ(current().music.at(0).outMs - current().music.at(0).inMs, 1500);
}

TEST_F(LibraryMediaControllerTest, OnlyTheLastPreviewPlaysAndItsHiddenAssetIsReused)
{
    // The last argument leaves this item without known media facts, so a request for it has to
    // wait for a probe. The item b below comes with its facts and can be shown at once.
    service.addImport(QStringLiteral("a"), QStringLiteral("video"), 3000, false);
    const QString fileB = service.addImport(
        QStringLiteral("b"), QStringLiteral("video"), 2000, true, tesk::testing::MediaFixtures::silentVideo());
    open(oneClipProject(basePath()));

    // The request for a is parked behind its probe, and the one for b then takes its place as the
    // current preview. Two assets mean the base and b, so a has put nothing into the project so
    // far.
    ed().previewLibraryMedia(QStringLiteral("a"), true);
    ASSERT_EQ(service.started.size(), 1) << "a waits for its probe";
    ed().previewLibraryMedia(QStringLiteral("b"), true);
    ASSERT_EQ(current().assets.size(), 2);
    EXPECT_EQ(current().assets.at(1).path, fileB);
    EXPECT_TRUE(ed().isAssetPreviewActive());
    EXPECT_EQ(ed().previewMedia().value(QStringLiteral("source")).toUrl(), QUrl::fromLocalFile(fileB));
    EXPECT_EQ(editor->undoDepth(), 0) << "a preview is no step";

    // The answer is a success on purpose. If the parked request still counted, a third asset would
    // appear and the monitor would jump from b back to a.
    service.started.at(0)->answer(3000, false);
    EXPECT_EQ(current().assets.size(), 2) << "the replaced preview does nothing";
    EXPECT_EQ(ed().previewMedia().value(QStringLiteral("source")).toUrl(), QUrl::fromLocalFile(fileB));

    // The preview already stored b's file as an asset without making a step. The insertion finds
    // it by its path and adds just the clip, which is why the undo depth goes from 0 to 1.
    ed().addLibraryMedia(QStringLiteral("b"), true, -1, -1);
    EXPECT_EQ(current().assets.size(), 2) << "the insertion reuses the previewed asset";
    EXPECT_EQ(current().clips.size(), 2);
    EXPECT_EQ(editor->undoDepth(), 1);
}

// A placement plan is what a drag shows before the drop. It needs a prepared item and must leave
// the project as it was, whatever time and lane it is asked about.
TEST_F(LibraryMediaControllerTest, ADragPlanSnapsNamesItsSegmentsAndRefusesBadLanes)
{
    service.addImport(QStringLiteral("v"), QStringLiteral("video"), 2000);
    Project project = oneClipProject(basePath());
    // Moves the clip to 5000 and cuts it to 1000 ms, together with its asset so that the two still
    // agree. Its start at 5000 is the edge that the dragged item should meet.
    project.clips[0].startMs = 5000;
    project.clips[0].outMs = 1000;
    project.assets[0].durationMs = 1000;
    open(project);
    ASSERT_TRUE(ed().resourcesObject()->mediaAsset(QStringLiteral("v"), true).id.isEmpty());
    EXPECT_EQ(ed().libraryMediaPlacement(QStringLiteral("v"), true, 4960, 0, 100),
        (QVariantMap{{QStringLiteral("valid"), false}}))
        << "not prepared yet";
    // Preparing gives the item its asset facts, which the plan needs for its length. The copy of
    // the project is taken afterwards, so the final comparison covers the valid plans as well as
    // the refused one.
    ed().resourcesObject()->prepareMedia(QStringLiteral("v"), true);
    const Project before = current();

    // The scale is in pixels per second. At 100 the distance from 4960 to 5000 is 40 ms or 4
    // pixels, inside the snapping radius of 8, so the segment starts at 5000 and the guide stands
    // there too.
    const QVariantMap plan = ed().libraryMediaPlacement(QStringLiteral("v"), true, 4960, 1, 100);
    EXPECT_TRUE(plan.value(QStringLiteral("valid")).toBool())
        << plan.value(QStringLiteral("error")).toString().toStdString();
    EXPECT_EQ(plan.value(QStringLiteral("guide")).toLongLong(), 5000);
    EXPECT_TRUE(plan.value(QStringLiteral("snapped")).toBool());
    const QVariantList segments = plan.value(QStringLiteral("segments")).toList();
    ASSERT_FALSE(segments.isEmpty());
    EXPECT_EQ(segments.at(0).toMap().value(QStringLiteral("name")).toString(), QStringLiteral("Import v"));
    EXPECT_EQ(segments.at(0).toMap().value(QStringLiteral("start")).toLongLong(), 5000);

    const QVariantMap early = ed().libraryMediaPlacement(QStringLiteral("v"), true, -300, 1, 100);
    EXPECT_EQ(early.value(QStringLiteral("segments")).toList().value(0).toMap().value("start").toLongLong(), 0)
        << "a negative time counts as 0";
    // A lane far outside the timeline gives the bare refusal, a map with the valid flag and
    // nothing else. It equals the answer for an item that is not prepared.
    EXPECT_EQ(ed().libraryMediaPlacement(QStringLiteral("v"), true, 4960, -100, 100),
        (QVariantMap{{QStringLiteral("valid"), false}}));
    EXPECT_TRUE(current() == before) << "plans change nothing";
}

// A request remembers the project it was made for. When its probe fails after another project was
// opened, the message would mean nothing to the user there, so it has to be swallowed.
TEST_F(LibraryMediaControllerTest, AFailureAfterAProjectSwitchShowsNothing)
{
    service.addImport(QStringLiteral("a"), QStringLiteral("video"), 3000, false);
    open(oneClipProject(basePath()));
    QSignalSpy errors(&ed(), &EditorController::error);
    ed().addLibraryMedia(QStringLiteral("a"), true, -1, -1);
    ASSERT_EQ(service.started.size(), 1);

    // Another project of its own folder.
    const QString other = editor->folder.filePath(QStringLiteral("other/other.tesk"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(other).absolutePath()));
    ASSERT_TRUE(saveProject(other, oneClipProject(basePath())));
    // The request is still waiting for its probe while the project changes underneath it. Opening
    // takes time, so the path is checked only after the wait has ended.
    ed().openProject(QUrl::fromLocalFile(other));
    editor->waitUntilOpen();
    ASSERT_EQ(ed().openProjectPath(), other);
    // Discards whatever was signalled while the second project opened, so that the list can hold
    // nothing but the effect of the late refusal.
    errors.clear();
    service.started.at(0)->refuse(QStringLiteral("坏文件"));
    EXPECT_TRUE(errors.isEmpty());

    // The same failure for this project is told.
    ed().resourcesObject()->setMediaProber(
        [this](QObject* parent) { return new test::HeldProber(parent, &service.started); });
    // The refusal left no usable facts behind, so the same item is probed anew and shows up as the
    // second entry of the list. This request belongs to the open project, and the prober's text
    // reaches the error signal unchanged.
    ed().addLibraryMedia(QStringLiteral("a"), true, -1, -1);
    ASSERT_EQ(service.started.size(), 2);
    service.started.at(1)->refuse(QStringLiteral("坏文件"));
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(0).toString(), QStringLiteral("坏文件"));
}

// Copying needs a project folder to copy into. This test therefore starts from a new project with
// no file of its own and uses a separate fixture instead of open().
TEST_F(LibraryMediaControllerTest, AStickerIsCopiedIntoTheSavedProjectAndPlacedAtThePlayhead)
{
    EditorFixture fresh;
    fresh->newProject();
    ASSERT_TRUE(fresh->isEditing());
    QTemporaryDir disk;
    const QString picture = test::savedPicture(disk, QStringLiteral("star.png"), QSize(20, 10), Qt::red);
    // The text makes the sticker the second entry of the list, found at index 1 below. The
    // playhead is checked before the call because the sticker's start is compared with it.
    ASSERT_TRUE(fresh->addTextClip(QStringLiteral("words"), 0, -1));
    fresh->seekTimeline(1500);
    ASSERT_EQ(fresh->playhead(), 1500);
    QSignalSpy errors(fresh.editor.get(), &EditorController::error);

    // The project is saved within the call, as its path is read right after it. The copy arrives
    // later and has to be waited for.
    fresh->useLocalResource(picture, QStringLiteral("sticker"));
    ASSERT_FALSE(fresh->openProjectPath().isEmpty()) << "saved first";
    const QString local = QFileInfo(fresh->openProjectPath()).absolutePath() + QStringLiteral("/Resources/local");
    // The wait also ends on an error. A failed copy then shows its own message in the next line
    // instead of running into the time limit.
    ASSERT_TRUE(test::waitUntil([&] { return currentProject(*fresh).texts.size() == 2 || !errors.isEmpty(); }));
    ASSERT_TRUE(errors.isEmpty()) << errors.at(0).at(0).toString().toStdString();
    const QStringList copies = QDir(local).entryList(QDir::Files);
    ASSERT_EQ(copies.size(), 1);
    EXPECT_TRUE(copies.at(0).endsWith(QStringLiteral(".png")));
    // 36 characters of id and the four of ".png" make 40. The picked name "star" is gone, so two
    // picks of the same file do not collide.
    EXPECT_EQ(copies.at(0).size(), 36 + 4) << "named by a fresh id";
    const TextClip sticker = currentProject(*fresh).texts.at(1);
    EXPECT_EQ(sticker.startMs, 1500);
    // The clip points to the copy in the project's folder and not to the picked file, so the
    // picture stays available when the original is moved or deleted.
    EXPECT_EQ(sticker.subtitle.value("graphic").toObject().value("path").toString(), local + '/' + copies.at(0));

    // Another kind is only copied.
    fresh->useLocalResource(picture, QStringLiteral("font"));
    ASSERT_TRUE(test::waitUntil([&] { return QDir(local).entryList(QDir::Files).size() == 2; }));
    // The second file proves that the copy was made but not that nothing follows it. Settling
    // gives a late placement the time to show up before the texts are counted.
    test::settle();
    EXPECT_EQ(currentProject(*fresh).texts.size(), 2);
}

// Both failures report the same text through the error signal and place nothing. They differ in
// the spot that breaks: first the source, then the target folder.
TEST_F(LibraryMediaControllerTest, ACopyThatCannotBeMadeIsToldAndAPipeIsRefusedAtOnce)
{
    open(oneClipProject(basePath()));
    QSignalSpy errors(&ed(), &EditorController::error);
    // The pipe carries the ending of a picture, so its name gives no hint. What refuses it has to
    // be a look at the kind of file.
    const QString pipe = editor->folder.filePath(QStringLiteral("pipe.png"));
    ASSERT_EQ(mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
    // A copy that opened the pipe would wait for a writer for ever and never report.
    ed().useLocalResource(pipe, QStringLiteral("sticker"));
    ASSERT_TRUE(test::waitUntil([&] { return !errors.isEmpty(); }, 60000));
    EXPECT_EQ(errors.at(0).at(0).toString(), QStringLiteral("无法复制本地资源"));

    // A file where the folder should be.
    const QString folder = QFileInfo(ed().openProjectPath()).absolutePath();
    // A plain file named Resources makes it impossible to create Resources/local below it. The
    // source is an ordinary file this time, so the failure comes from the target side.
    test::writeFile(folder + QStringLiteral("/Resources"), "in the way");
    const QString picture = editor->folder.filePath(QStringLiteral("star.png"));
    test::writeFile(picture, "png");
    ed().useLocalResource(picture, QStringLiteral("sticker"));
    ASSERT_TRUE(test::waitUntil([&] { return errors.count() == 2; }, 60000));
    EXPECT_EQ(errors.at(1).at(0).toString(), QStringLiteral("无法复制本地资源"));
    EXPECT_TRUE(current().texts.isEmpty());
}

TEST_F(LibraryMediaControllerTest, ACatalogueItemIsRecordedAndTheCacheListFollowsTheProject)
{
    // The bytes are no playable sound, so a real probe could not supply a length. The facts are
    // handed over beforehand by trustMedia, 1200 ms here, and the item can be placed during the
    // call.
    const QJsonObject sound = service.storeResource(QStringLiteral("r1"), QStringLiteral("audio"),
        QJsonObject{{"file", "a.wav"}}, {{QStringLiteral("a.wav"), QByteArrayLiteral("RIFF sound")}});
    const QString payload = service.payload(sound, QStringLiteral("a.wav"));
    test::trustMedia(payload, 1200, true);
    // Sticker pictures of graphic clips are listed too (tested without the controller).
    open(oneClipProject(basePath()));
    // Read before the insertion, because the manifest belongs to the stored resource and not to
    // the project. It is expected in the cache list once the project uses the resource.
    const QString manifest = ed().resourcesObject()->cacheManifest(QStringLiteral("r1"));
    ASSERT_FALSE(manifest.isEmpty());

    ed().addLibraryMedia(QStringLiteral("r1"), false, -1, -1);
    ASSERT_EQ(current().assets.size(), 2);
    const Asset asset = current().assets.at(1);
    EXPECT_EQ(asset.path, payload);
    // A catalogue item is recorded by id, version and file, which together tell which payload was
    // used. There is no sharedImportId, the key that marks an import.
    EXPECT_EQ(current().library.value(asset.id).toObject(),
        (QJsonObject{
            {"name", "资源 r1"}, {"resourceId", "r1"}, {"resourceVersion", "1.0"}, {"resourceFile", "a.wav"}}));
    ASSERT_EQ(current().music.size(), 1);

    // Proxies are off: no proxy files, no running proxy job; then the project's files.
    const QStringList expected{QString(), basePath(), payload, manifest};
    EXPECT_EQ(ed().preferencesObject()->protectedCachePaths(), expected);
    ASSERT_TRUE(ed().addTextClip(QStringLiteral("hello"), 0, -1));
    EXPECT_EQ(ed().preferencesObject()->protectedCachePaths(), expected + QStringList{QString()})
        << "a text without a picture adds an empty entry";
}

// A clear of the media cache keeps exactly the sticker pictures the edited timeline shows, as
// edits, undo, redo and timeline switches change them: the list of files in use follows the
// project without being rebuilt on every edit.
TEST_F(LibraryMediaControllerTest, AClearKeepsThePicturesInUseThroughEditsUndoRedoAndTimelineSwitches)
{
    open(oneClipProject(basePath()));
    Preferences& preferences = *ed().preferencesObject();
    // Lets cache work that is already under way finish first, so that the clears below do not run
    // into it.
    ASSERT_TRUE(test::waitUntil([&] { return !preferences.cacheBusy(); }, 60000));
    const QString root = Preferences::cacheRoot();
    ASSERT_TRUE(QFile::exists(root + QStringLiteral("/.owner")));
    const QString first = root + QStringLiteral("/stickers/first.png");
    const QString second = root + QStringLiteral("/stickers/second.png");
    const QString third = root + QStringLiteral("/stickers/third.png");
    // No clip ever uses this picture, so it has to vanish in each round. Without it a clear that
    // removed nothing could pass as long as the pictures in use were found.
    const QString spare = root + QStringLiteral("/stickers/spare.png");
    const QStringList pictures{first, second, third, spare};
    // Writes every picture into the cache, clears it and answers which pictures it kept.
    const auto kept = [&] {
        // The previous round deleted the pictures that were not in use, so all four are written
        // again. Each round then starts from the same state and depends on the current timeline
        // alone.
        for (const QString& picture : pictures)
            test::writeFile(picture, "png");
        // The spy exists before the clear starts, so the signal cannot slip by unseen. EXPECT is
        // used inside the lambda because ASSERT returns without a value, which a lambda that
        // answers a list does not allow.
        QSignalSpy cleared(&preferences, &Preferences::cacheCleared);
        preferences.clearCache();
        EXPECT_TRUE(test::waitUntil([&] { return !cleared.isEmpty(); }, 60000));
        QStringList left;
        // Goes through the pictures in their fixed order, so the expected lists below name them in
        // that order too, whatever order the clips were added in.
        for (const QString& picture : pictures) {
            if (QFile::exists(picture))
                left.append(picture);
        }
        return left;
    };
    const auto sticker = [&](const QString& picture) {
        // An earlier round may have deleted the picture, as it does with the second one, so the
        // file is put back before a clip is made from it.
        test::writeFile(picture, "png");
        return ed().addGraphicClip(QStringLiteral("sticker"), QUrl::fromLocalFile(picture), 0);
    };

    ASSERT_TRUE(sticker(first));
    const QString firstTimeline = current().timelineId;
    EXPECT_EQ(kept(), QStringList{first});
    // The new timeline becomes the active one, which its different id shows. From here on the
    // first sticker sits on a timeline that is not edited, and a clear takes its picture away.
    ASSERT_TRUE(ed().addTimeline());
    const QString secondTimeline = current().timelineId;
    ASSERT_NE(secondTimeline, firstTimeline);
    EXPECT_EQ(kept(), QStringList{}) << "a new timeline shows no sticker";
    ASSERT_TRUE(sticker(second));
    EXPECT_EQ(kept(), QStringList{second});
    ASSERT_TRUE(ed().switchTimeline(firstTimeline));
    EXPECT_EQ(kept(), QStringList{first}) << "the other timeline's sticker is not in use";
    ASSERT_TRUE(sticker(third));
    EXPECT_EQ(kept(), (QStringList{first, third}));
    // The undo takes back the third sticker only. The first one was placed before the timelines
    // were switched and stays in use.
    ed().undo();
    EXPECT_EQ(kept(), QStringList{first}) << "the undone sticker is not in use";
    ed().redo();
    EXPECT_EQ(kept(), (QStringList{first, third})) << "the redone sticker is in use again";
    ASSERT_TRUE(ed().switchTimeline(secondTimeline));
    EXPECT_EQ(kept(), QStringList{second});
}

} // namespace
} // namespace tesk
