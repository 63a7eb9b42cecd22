// The rules of media-library requests without the controller: which request is still current,
// the automatic place, snapping, asset reuse, the cache list and the local copy.
#include "editor/Resources/LibraryMedia.h"
#include "../support/TestFiles.h"
#include "../support/TestProject.h"
#include "editor/Canvas/AdjustmentLayers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tesk {
namespace {

LibraryUse use(const QString& id, bool local, bool preview, qint64 serial = 0)
{
    // Project and timeline match the values that count as open in the next test. A case becomes
    // stale by changing a single field, so a failure points to the rule that broke.
    LibraryUse made;
    made.itemId = id;
    made.projectPath = QStringLiteral("/p/a.tesk");
    made.timelineId = QStringLiteral("main");
    made.local = local;
    made.preview = preview;
    made.previewSerial = serial;
    return made;
}

TEST(LibraryMedia, ARequestIsCurrentOnlyForItsProjectTimelineAndPreview)
{
    // The fields are whether a project is open, its path, its timeline and the serial of the
    // newest preview. The paths are mere text here and no file is read.
    const LibraryMediaNow now{true, QStringLiteral("/p/a.tesk"), QStringLiteral("main"), 3};
    struct Case {
        const char* name;
        LibraryUse request;
        LibraryMediaNow now;
        bool current;
    };
    LibraryUse otherProject = use("x", false, false);
    otherProject.projectPath = QStringLiteral("/p/b.tesk");
    LibraryUse otherTimeline = use("x", false, false);
    otherTimeline.timelineId = QStringLiteral("t2");
    // An insertion carries serial 0 while the current one is 3 and is still accepted, so the
    // serial matters for previews alone. For them 3 is current and 2 belongs to a preview that was
    // replaced.
    const Case cases[] = {
        {"an insertion of this project and timeline", use("x", false, false), now, true},
        {"nothing open", use("x", false, false), LibraryMediaNow{false, now.projectPath, now.timelineId, 3}, false},
        {"another project", otherProject, now, false},
        {"another timeline", otherTimeline, now, false},
        {"the current preview", use("x", false, true, 3), now, true},
        {"a replaced preview", use("x", false, true, 2), now, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(libraryUseCurrent(c.request, c.now), c.current);
    }
}

TEST(LibraryMedia, AnswersTakeTheirItemInRequestOrderAndPreviewsGiveWayToANewOne)
{
    LibraryUse first = use("a", false, false);
    first.time = 100;
    LibraryUse second = use("a", false, false);
    second.time = 200;
    // The id "a" stands here as a catalogue item twice and as an import once. Both id and origin
    // have to match, because an import and a catalogue item may share an id.
    QList<LibraryUse> pending{first, use("a", true, false), use("b", false, true, 1), second};
    const QList<LibraryUse> taken = takeLibraryUses(pending, QStringLiteral("a"), false);
    ASSERT_EQ(taken.size(), 2);
    EXPECT_EQ(taken.at(0).time, 100);
    EXPECT_EQ(taken.at(1).time, 200);
    ASSERT_EQ(pending.size(), 2) << "the import of the same id and the other item stay";
    EXPECT_TRUE(pending.at(0).local);
    // Dropping previews removes the request for b and leaves the import of a. An insertion the
    // user asked for is not lost when a new preview starts.
    dropLibraryPreviews(pending);
    ASSERT_EQ(pending.size(), 1);
    EXPECT_EQ(pending.at(0).itemId, QStringLiteral("a"));
}

TEST(LibraryMedia, AnAssetIsReusedByItsExactPathAndTheLimitRefusesANewOne)
{
    Project project;
    // Fills the project up to one below the limit. Index and path number agree, so "/m/3.mp4" is
    // known to be at index 3 further down.
    for (int i = 0; i < kMaxProjectAssets - 1; ++i)
        project.assets.append(test::TestAsset(QStringLiteral("a%1").arg(i), QStringLiteral("/m/%1.mp4").arg(i)));
    Asset prepared = test::TestAsset(QStringLiteral("probe"), QStringLiteral("/m/new.mp4")).lasting(2000);
    // Takes the last free place and returns its index. The call also marks the asset as generated
    // and gives it an id of its own, as the probe's id is no name within this project.
    const int added = libraryMediaAsset(project, prepared);
    ASSERT_EQ(added, kMaxProjectAssets - 1);
    const Asset& asset = project.assets.at(added);
    EXPECT_NE(asset.id, QStringLiteral("probe")) << "a fresh id";
    EXPECT_TRUE(asset.internalGenerated);
    EXPECT_EQ(asset.durationMs, 2000);
    // The project is full by now and the call still succeeds. The search by path comes before the
    // limit, so media already in the project can be used again at any time.
    EXPECT_EQ(libraryMediaAsset(project, prepared), added) << "the same path again";
    prepared.path = QStringLiteral("/m/3.mp4");
    EXPECT_EQ(libraryMediaAsset(project, prepared), 3);
    // Differs from a stored path in letter case alone and therefore counts as new. With no room
    // left the answer is -1, and the copy taken next shows that the refusal changed nothing.
    prepared.path = QStringLiteral("/M/NEW.mp4");
    const Project full = project;
    EXPECT_EQ(libraryMediaAsset(project, prepared), -1) << "paths compare exactly; the project is full";
    EXPECT_TRUE(project == full);
}

TEST(LibraryMedia, TheLibraryEntryNamesTheImportOrTheResourceVersion)
{
    Project project;
    // An entry that exists already is updated, not replaced. The folder is foreign to the origin
    // and survives, while the old name gives way to the new one.
    project.library.insert(QStringLiteral("a"), QJsonObject{{"folder", "f1"}, {"name", "old"}});
    writeLibraryMediaEntry(
        project, QStringLiteral("a"), LibraryMediaOrigin{QStringLiteral("Rain"), true, "i1", {}, {}});
    EXPECT_EQ(project.library.value("a").toObject(),
        (QJsonObject{{"folder", "f1"}, {"name", "Rain"}, {"sharedImportId", "i1"}}));
    // No entry exists for this asset, so one is created. Version and file are written for a
    // resource, whereas the import above left both empty and got neither key.
    writeLibraryMediaEntry(project, QStringLiteral("b"),
        LibraryMediaOrigin{QStringLiteral("Sea"), false, "r1", QStringLiteral("2.0"), QStringLiteral("a.wav")});
    EXPECT_EQ(project.library.value("b").toObject(),
        (QJsonObject{{"name", "Sea"}, {"resourceId", "r1"}, {"resourceVersion", "2.0"}, {"resourceFile", "a.wav"}}));
}

TEST(LibraryMedia, TheAutomaticPlaceIsTheTimelineEndOnTheLaneOfItsKind)
{
    Project project;
    project.positioned = true;
    project.assets.append(test::TestAsset(QStringLiteral("v"), QStringLiteral("/m/v.mp4")).lasting(9000));
    // The clip covers 1000 to 4000, so the end is 4000 and differs from its length of 3000. Being
    // on lane 2 of three, it also tells the primary lane from a fixed lane 0.
    Clip clip = test::mainClip(QStringLiteral("v"), 0, 3000, 1000);
    clip.lane = 2;
    project.videoLaneCount = 3;
    project.clips.append(clip);
    const Asset video = test::TestAsset(QStringLiteral("n"), QStringLiteral("/m/n.mp4")).lasting(100);
    const Asset sound = test::TestAsset(QStringLiteral("s"), QStringLiteral("/m/s.wav")).lasting(100).audioOnly();
    struct Case {
        const char* name;
        Asset asset;
        qint64 time;
        int lane;
        qint64 wantTime;
        int wantLane;
    };
    // A value of -1 asks for the automatic choice. Anything else is handed back as it came, even
    // lane 5, which this project does not have.
    const Case cases[] = {
        {"video goes to the end on the primary lane", video, -1, -1, 4000, 2},
        {"sound goes to lane 0", sound, -1, -1, 4000, 0},
        {"an asked place is kept", sound, 700, 5, 700, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LibraryMediaPlace place = libraryMediaPlace(project, c.asset, c.time, c.lane);
        EXPECT_EQ(place.time, c.wantTime);
        EXPECT_EQ(place.lane, c.wantLane);
    }
}

TEST(LibraryMedia, SnappingMeetsTheNearestEdgeWithTheStartOrTheEnd)
{
    // One clip from 5000 to 6000 offers two edges. The other projects hold a single kind of
    // snapping point each, so a case shows which source was used.
    Project clips;
    clips.positioned = true;
    clips.assets.append(test::TestAsset(QStringLiteral("v"), QStringLiteral("/m/v.mp4")).lasting(9000));
    clips.clips.append(test::mainClip(QStringLiteral("v"), 0, 1000, 5000));
    Project marker;
    marker.markers = {5000};
    Project unsnapped = clips;
    unsnapped.autoSnap = false;
    Project text;
    TextClip caption;
    // The caption runs from 300 to 1300, and 1300 is the edge the last case aims at.
    caption.startMs = 300;
    caption.durationMs = 1000;
    text.texts.append(caption);
    struct Case {
        const char* name;
        Project project;
        qint64 time;
        qint64 duration;
        double scale;
        qint64 wantTime;
        // The point that was met, where the guide line is drawn, or -1 when nothing snapped. It
        // differs from the time when the end of the item is what meets the point.
        qint64 wantGuide;
    };
    // The radius is 8 pixels, which is 80 ms at 100 pixels per second and 160 ms at 50. So 4900
    // lies 100 ms before the clip and snaps at the second scale but not at the first. For the
    // marker, 1950 plus 3000 ends at 4950, 50 ms short of 5000, and the start moves by those 50 ms
    // to 2000.
    const Case cases[] = {
        {"the start meets a clip's start 40 ms away", clips, 4960, 2000, 100, 5000, 5000},
        {"snapping off keeps the time", unsnapped, 4960, 2000, 100, 4960, -1},
        {"the end meets a marker", marker, 1950, 3000, 100, 2000, 5000},
        {"beyond 8 pixels nothing snaps", clips, 4900, 2000, 100, 4900, -1},
        {"a wider zoom keeps the radius in pixels", clips, 4900, 2000, 50, 5000, 5000},
        {"a negative time counts as 0, which is a point", clips, -500, 2000, 100, 0, 0},
        {"no scale, no snapping", clips, 4960, 2000, 0, 4960, -1},
        {"a text clip's end is a point; the nearer wins", text, 1290, 100, 100, 1300, 1300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The playhead is passed as 0, which keeps it out of reach of the cases around 5000.
        const LibraryMediaSnap snap = snapLibraryMedia(c.project, 0, c.time, c.duration, c.scale);
        EXPECT_EQ(snap.time, c.wantTime);
        EXPECT_EQ(snap.guide, c.wantGuide);
    }
    // Equal distances: the earlier candidate keeps it (the playhead, 30 ms on, before the clip's
    // start 30 ms back).
    const LibraryMediaSnap tie = snapLibraryMedia(clips, 5060, 5030, 100, 100);
    // The item's end at 5130 is 70 ms from the playhead, farther than the 30 ms of the start, so
    // it does not decide the tie.
    EXPECT_EQ(tie.guide, 5060);
    EXPECT_EQ(tie.time, 5060);
}

TEST(LibraryMedia, TheCacheListHoldsMediaManifestsAndStickerPictures)
{
    Project project;
    project.assets.append(test::TestAsset(QStringLiteral("own"), QStringLiteral("/m/own.mp4")));
    project.assets.append(test::TestAsset(QStringLiteral("res"), QStringLiteral("/cache/r1.wav")));
    project.library.insert(QStringLiteral("res"), QJsonObject{{"resourceId", "r1"}});
    // An entry with an empty resource id names no resource. The asset is listed with its path and
    // brings no manifest.
    project.library.insert(QStringLiteral("own"), QJsonObject{{"resourceId", ""}});
    TextClip words;
    TextClip sticker;
    sticker.subtitle.insert(QStringLiteral("graphic"), QJsonObject{{"kind", "sticker"}, {"path", "/s/star.png"}});
    project.texts = {words, sticker};
    // Stands in for the lookup in the resource cache. It knows ids beginning with r and answers an
    // empty string for others.
    const auto manifest = [](const QString& id) {
        return id.startsWith(QLatin1Char('r')) ? QStringLiteral("/cache/%1.json").arg(id) : QString();
    };
    const QStringList paths = libraryCachePaths(project, manifest);
    // The assets come first, each followed by its manifest, and then one entry for each text. The
    // plain text keeps its slot with an empty string, so the text entries stay in step with the
    // texts.
    EXPECT_EQ(paths, (QStringList{"/m/own.mp4", "/cache/r1.wav", "/cache/r1.json", QString(), "/s/star.png"}));
    // Built from the project as it is now. It serves as a prepared list of the assets with library
    // entries and must not change the result.
    const ListedAssets listed(project, {});
    EXPECT_EQ(libraryCachePaths(project, manifest, &listed), paths) << "the listed entries are the library's";
    // The library changes after the list was built, so the two disagree about "own". The manifest
    // of r2 appears, which shows that the project's present library is consulted and not the older
    // list.
    project.library.insert(QStringLiteral("own"), QJsonObject{{"resourceId", "r2"}});
    EXPECT_EQ(libraryCachePaths(project, manifest, &listed),
        (QStringList{"/m/own.mp4", "/cache/r2.json", "/cache/r1.wav", "/cache/r1.json", QString(), "/s/star.png"}))
        << "listed assets of the library before the change are not read";
}

TEST(LibraryMedia, ALocalCopyNeverOverwritesNorWaitsOnAPipe)
{
    QTemporaryDir folder;
    // The name has two dots on purpose. The target keeps the last ending alone, so the copy is
    // called id1.png and not id1.me.png.
    const QString source = folder.filePath(QStringLiteral("pick.me.png"));
    test::writeFile(source, "picture");
    const QString target = localResourceTarget(folder.path(), source, QStringLiteral("id1"));
    EXPECT_EQ(target, folder.filePath(QStringLiteral("Resources/local/id1.png")));
    ASSERT_TRUE(copyLocalResource(source, target, folder.path()));
    EXPECT_EQ(test::readFile(target), QByteArray("picture"));

    // The source gets new content, so an overwrite would show in the target. With equal content
    // the comparison below could not tell the difference.
    test::writeFile(source, "another");
    EXPECT_FALSE(copyLocalResource(source, target, folder.path())) << "the target exists";
    EXPECT_EQ(test::readFile(target), QByteArray("picture"));

    const QString pipe = folder.filePath(QStringLiteral("pipe.png"));
    ASSERT_EQ(mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
    // A copy that opened the pipe would wait for a writer for ever. It runs aside, and if it has
    // not returned the test opens the writing end itself, so that fault fails instead of hanging.
    auto copied = std::async(std::launch::async, [&] {
        return copyLocalResource(pipe, folder.filePath(QStringLiteral("Resources/local/id2.png")), folder.path());
    });
    const bool returned = copied.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    if (!returned) {
        // Opening a pipe for writing without blocking fails at once when no reader waits, so this
        // line cannot hang itself. Closing the end again gives a waiting reader its end of file
        // and lets the copy return.
        const int writer = ::open(pipe.toLocal8Bit().constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
    }
    EXPECT_TRUE(returned) << "a pipe is refused without waiting for a writer";
    // get() waits for the thread and therefore comes after the pipe was released. The future's
    // destructor would wait in the same way, so leaving the test early would not help.
    EXPECT_FALSE(copied.get());

    QTemporaryDir elsewhere;
    QTemporaryDir linked;
    // Resources is a link to a folder outside the project. Following it would put the copy there
    // although the target path looks as if it lay inside.
    ASSERT_TRUE(QFile::link(elsewhere.path(), linked.filePath(QStringLiteral("Resources"))));
    EXPECT_FALSE(
        copyLocalResource(source, localResourceTarget(linked.path(), source, QStringLiteral("id3")), linked.path()))
        << "never through a link";
    // Not even the local subfolder was created behind the link, so the check happens before any
    // folder is made.
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
}

} // namespace
} // namespace tesk
