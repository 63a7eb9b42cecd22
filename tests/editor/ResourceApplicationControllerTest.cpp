// Catalogue resources applied through the controller, with the resource client on a fake
// service: at once when cached, after the download otherwise, by the kind their manifest names.
#include "../export/FakeFfmpeg.h"
#include "../media/MediaFixtures.h"
#include "LibraryResourceFixtures.h"
#include "LutFixtures.h"

#include <QBuffer>

namespace tesk {
namespace {

using test::ResourceService;

// Encodes a small green image as PNG in memory. The tests store these bytes in the cache or serve
// them as a sticker's payload, so what is applied is a real picture file and not placeholder text.
QByteArray picture()
{
    QImage image(QSize(40, 20), QImage::Format_ARGB32);
    // QImage leaves the pixels of a new image uninitialised. The fill comes before encoding, so
    // that repeated calls give the same picture.
    image.fill(Qt::green);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Three clips of sound-carrying media on the main track, one text clip.
Project threeClipProject()
{
    Project project;
    project.positioned = true;
    project.assets.append(test::TestAsset(QStringLiteral("v"), QStringLiteral("/gone/v.mp4"))
                              .lasting(20000)
                              .picture(640, 360)
                              .sound()
                              .rate(30));
    for (int i = 0; i < 3; ++i) {
        // The last argument steps through 0, 2000 and 4000, so c1, c2 and c3 follow each other
        // without a gap. The transition test relies on c1 and c2 meeting at a seam.
        Clip clip = test::mainClip(QStringLiteral("v"), 0, 2000, 2000 * i);
        clip.id = QStringLiteral("c%1").arg(i + 1);
        project.clips.append(clip);
    }
    // Stickers are kept as text clips too, so this caption is the baseline of the counts below:
    // one text means nothing was added, two mean one sticker landed.
    TextClip caption;
    caption.id = QStringLiteral("t1");
    caption.text = QStringLiteral("hello");
    caption.durationMs = 3000;
    caption.enabled = true;
    caption.fontSize = 56;
    project.texts.append(caption);
    project.textTracks.append(TrackState());
    return project;
}

// Reads the library's map from clip id to slot to resource id, for example c1 to {"effect":
// "echo"}. A project that has no such map gives an empty object.
QJsonObject audioResourcesOf(const Project& project)
{
    return project.library.value(QStringLiteral("audioResources")).toObject();
}

// Each test fills the service and the catalogue first, then calls open(), and only then uses ed(),
// current() or clip(), which all go through the editor. GoogleTest builds a new fixture for each
// test, so catalogue rows do not carry over.
class ResourceApplicationControllerTest : public ::testing::Test {
protected:
    void open(const Project& project = threeClipProject()) { editor = std::make_unique<OpenedEditor>(project); }
    // The first star goes through the unique_ptr, the second through OpenedEditor to its
    // controller. The pointer is null until open() has run.
    EditorController& ed() { return **editor; }
    // Returns a copy, so a project saved before an action stays as it was and can be compared with
    // the state afterwards.
    Project current() const { return editor->current(); }
    // A sound preset in the cache (no payload file) and listed in the catalogue.
    void storeEcho()
    {
        // The selected manifest's row stands for the item in the catalogue: it names the slot too.
        service.storeResource(QStringLiteral("echo"), QStringLiteral("audiopreset"),
            QJsonObject{{"properties", QJsonObject{{"effect", "echo-hall"}}}}, {}, QStringLiteral("1.0"),
            QJsonObject{{"subtype", "effect"}});
        // This only adds the row in memory. The tests call writeCatalogue() afterwards, which puts
        // it where the cache keeps its catalogue.
        catalogue.append(
            QJsonObject{{"id", "echo"}, {"kind", "audiopreset"}, {"subtype", "effect"}, {"version", "1.0"}});
    }
    // Writes all rows gathered so far, so it belongs after the last append. The tests call it
    // before open(), so the editor starts with the finished catalogue.
    void writeCatalogue()
    {
        test::writeFile(ResourceService::cache() + QStringLiteral("/catalog.json"),
            test::compactJson(QJsonObject{{"revision", 1}, {"items", catalogue}}));
    }
    // A catalogue sticker the service delivers, its manifest after `manifestDelayMs`.
    void serveSticker(int manifestDelayMs, int fileDelayMs = 0)
    {
        // The service sets up its replies and hands back the matching catalogue row. A long file
        // delay keeps the download unfinished, which the cancel test needs.
        catalogue.append(service.serveSticker(picture(), manifestDelayMs, fileDelayMs));
        writeCatalogue();
    }
    // Finds a clip of the open project by id. An unknown id gives an empty clip instead of a
    // crash, so a lost clip shows up as a value that does not match.
    const Clip& clip(const QString& id) const
    {
        for (const Clip& each : editor->current().clips)
            if (each.id == id)
                return each;
        // Static because the function returns a reference, and an ordinary local would be gone by
        // then.
        static const Clip none;
        return none;
    }

    // Declared before the editor because members are destroyed in reverse order: the editor and
    // its resource client go first, while the fake service still exists.
    ResourceService service;
    QJsonArray catalogue;
    std::unique_ptr<OpenedEditor> editor;
};

TEST_F(ResourceApplicationControllerTest, ACachedStickerLandsAtThePlayheadDuringTheCall)
{
    // Only the cache is filled and no catalogue is written: the stored manifest and its file are
    // enough to apply the sticker without a download.
    service.storeResource(QStringLiteral("st"), QStringLiteral("sticker"), QJsonObject{{"file", "s.png"}},
        {{QStringLiteral("s.png"), picture()}});
    open();
    ed().seekTimeline(1200);
    // The empty target names no clip and -1 asks for the playhead. After the seek that is 1200,
    // which is where the sticker must start.
    ed().applyResource(QStringLiteral("st"), {}, -1);
    ASSERT_EQ(current().texts.size(), 2) << "applied before the call returned";
    const TextClip sticker = current().texts.at(1);
    EXPECT_EQ(sticker.startMs, 1200);
    EXPECT_EQ(sticker.text, QStringLiteral("资源 st"));
    EXPECT_EQ(sticker.subtitle.value("graphic").toObject().value("path").toString(),
        ed().resourcesObject()->localFile(QStringLiteral("st"), QStringLiteral("s.png")));
    // Besides the clip, the project records the resource under its id, with its kind, version and
    // cache folder.
    const QJsonObject record = current().library.value("resources").toObject().value("st").toObject();
    EXPECT_EQ(record.value("kind").toString(), QStringLiteral("sticker"));
    EXPECT_EQ(record.value("version").toString(), QStringLiteral("1.0"));
    EXPECT_FALSE(record.value("directory").toString().isEmpty());
    EXPECT_EQ(editor->undoDepth(), 1) << "the motion and the name belong to the sticker's step";
}

TEST_F(ResourceApplicationControllerTest, ABubbleATransitionAndAnAdjustmentGoWhereTheirKindsSendThem)
{
    service.storeResource(QStringLiteral("bub"), QStringLiteral("bubble"),
        QJsonObject{{"properties", QJsonObject{{"textBubbleType", 3}}}}, {});
    service.storeResource(QStringLiteral("tr"), QStringLiteral("transition"), QJsonObject{{"type", "fx-12"}}, {});
    // The same object serves as the stored definition and as the definition in the catalogue
    // entry, so both name a contrast of 15.
    const QJsonObject grade{{"properties", QJsonObject{{"gradeContrast", 15}}}};
    service.storeResource(QStringLiteral("adj"), QStringLiteral("adjustment"), grade, {});
    // A filter layer takes its grade from the catalogue's entry.
    QJsonObject entry = test::item(QStringLiteral("adj"), QStringLiteral("adjustment"));
    entry.insert(QStringLiteral("definition"), grade);
    catalogue.append(entry);
    writeCatalogue();
    open();

    ed().applyResource(QStringLiteral("bub"), QStringLiteral("t1"), -1);
    EXPECT_EQ(current().texts.at(0).transform.visual.value("textBubbleType").toInt(), 3) << "on the text clip";
    ed().applyResource(QStringLiteral("bub"), QStringLiteral("t1"), -1);
    EXPECT_NE(current().texts.at(0).transform.visual.value("textBubbleType").toInt(), 3)
        << "a second time takes it off";
    EXPECT_EQ(current().texts.size(), 1);

    ed().applyResource(QStringLiteral("tr"), QStringLiteral("c2"), -1);
    // The transition is stored on the right-hand clip of the seam and names its left neighbour:
    // applied to c2, it sits in c2's settings with c1 as "left".
    const QJsonObject seam = clip(QStringLiteral("c2")).transform.visual.value("seamTransition").toObject();
    EXPECT_EQ(seam.value("left").toString(), QStringLiteral("c1")) << "on the seam before the clip";
    EXPECT_EQ(seam.value("style").toString(), QStringLiteral("fx-12"));
    EXPECT_EQ(seam.value("resourceId").toString(), QStringLiteral("tr"));

    // No target and an explicit time of 1000: the adjustment becomes a layer of its own there and
    // is not written into one of the three clips.
    ed().applyResource(QStringLiteral("adj"), {}, 1000);
    // One copy is kept for the whole search. Each call of current() returns a new project, and
    // iterators from two of them could not be compared.
    const Project after = current();
    const auto filter
        = std::find_if(after.clips.cbegin(), after.clips.cend(), [](const Clip& each) { return each.filterLayer(); });
    ASSERT_NE(filter, after.clips.cend()) << "a filter layer";
    EXPECT_EQ(filter->startMs, 1000);
    EXPECT_EQ(filter->transform.visual.value("gradeContrast").toInt(), 15);
    EXPECT_EQ(
        after.library.value(filter->assetId).toObject().value("filterResource").toString(), QStringLiteral("adj"));
    // One step each for the bubble put on, the bubble taken off, the transition and the filter
    // layer: 1 + 1 + 1 + 1 = 4.
    EXPECT_EQ(editor->undoDepth(), 4);
}

// A request made while the editor is busy is dropped, even though the sticker is already cached.
// This differs from a request made earlier whose download lands during busy time, which is applied
// once the editor is free.
TEST_F(ResourceApplicationControllerTest, AResourceAskedForWhileAnImportRunsIsRefusedAndLaterTaken)
{
    service.storeResource(QStringLiteral("st"), QStringLiteral("sticker"), QJsonObject{{"file", "s.png"}},
        {{QStringLiteral("s.png"), picture()}});
    open();
    ASSERT_TRUE(ed().dropFiles({QUrl::fromLocalFile(testing::MediaFixtures::videoWithSound())}, false));
    ASSERT_TRUE(ed().isBusy());
    ed().applyResource(QStringLiteral("st"), {}, 700);
    EXPECT_EQ(current().texts.size(), 1) << "not while an import runs";
    ASSERT_TRUE(test::waitUntil([&] { return !ed().isBusy(); }));
    // A use that had been kept would land only after the import ends, so the count is read again
    // once pending work has had time to run.
    test::settle();
    EXPECT_EQ(current().texts.size(), 1) << "nothing was kept to apply later";
    ed().applyResource(QStringLiteral("st"), {}, 700);
    ASSERT_EQ(current().texts.size(), 2);
    EXPECT_EQ(current().texts.at(1).startMs, 700);
}

// An effect or an animation from the catalogue is an entry of the clip's effects that names its
// resource, and the status line says which was applied.
TEST_F(ResourceApplicationControllerTest, AnEffectEntryCarriesItsResource)
{
    service.storeResource(QStringLiteral("fx"), QStringLiteral("effect"), QJsonObject{{"type", 12}}, {});
    service.storeResource(QStringLiteral("move"), QStringLiteral("animation"), QJsonObject{{"type", 250}}, {});
    open();
    // Each type repeats the number in the stored definition above: 12 for the effect and 250 for
    // the animation. Both rows go to c2, so the second runs on a clip that already has an entry.
    const struct {
        const char* id;
        const char* kind;
        int type;
        const char* status;
    } rows[] = {{"fx", "effect", 12, "已应用特效"}, {"move", "animation", 250, "已应用动画"}};
    for (const auto& row : rows) {
        // Puts another message in the status line first, so the text checked below must come from
        // this application.
        ed().setStatus(QStringLiteral("素材已放入时间线"));
        ed().applyResource(QString::fromLatin1(row.id), QStringLiteral("c2"), 2500);
        const QJsonArray effects = clip(QStringLiteral("c2")).transform.visual.value("clipEffects").toArray();
        ASSERT_FALSE(effects.isEmpty()) << row.kind;
        // New entries are appended. In the second row the list already holds the effect, so the
        // animation is the last entry, and it must also be the selected one.
        const QJsonObject entry = effects.last().toObject();
        EXPECT_EQ(entry.value("type").toInt(), row.type) << row.kind;
        EXPECT_EQ(entry.value("name").toString(), QStringLiteral("资源 ") + QString::fromLatin1(row.id));
        EXPECT_EQ(entry.value("resourceId").toString(), QString::fromLatin1(row.id));
        EXPECT_EQ(entry.value("resourceVersion").toString(), QStringLiteral("1.0"));
        EXPECT_EQ(entry.value("resourceKind").toString(), QString::fromLatin1(row.kind));
        EXPECT_EQ(ed().selectedEffectId(), entry.value("id").toString()) << row.kind;
        EXPECT_EQ(ed().statusText(), QString::fromUtf8(row.status)) << row.kind;
    }
}

TEST_F(ResourceApplicationControllerTest, AnUnknownKindIsOnlyRecordedAndAMissingFileIsTold)
{
    service.storeResource(QStringLiteral("font"), QStringLiteral("font"), QJsonObject{}, {});
    const QJsonObject broken = service.storeResource(QStringLiteral("bad"), QStringLiteral("sticker"),
        QJsonObject{{"file", "s.png"}}, {{QStringLiteral("s.png"), picture()}});
    open();
    QSignalSpy errors(&ed(), &EditorController::error);
    // A copy taken before the call, so clips and texts can be compared whole: an unknown kind may
    // add its record to the library but must not touch either list.
    const Project before = current();
    ed().applyResource(QStringLiteral("font"), QStringLiteral("c1"), -1);
    EXPECT_EQ(current().clips, before.clips);
    EXPECT_EQ(current().texts, before.texts);
    EXPECT_TRUE(current().library.value("resources").toObject().contains("font"));

    // Removes only the payload and leaves the manifest in the cache, so the resource still looks
    // known while its picture cannot be found.
    QFile::remove(service.payload(broken, QStringLiteral("s.png")));
    // Starts at the step that follows a download. The missing file must end in one error and no
    // new text clip, with the caption still alone.
    ed().applyDownloadedResource(QStringLiteral("bad"), {}, 0);
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(0).toString(), QStringLiteral("资源缓存不完整，请重新下载"));
    EXPECT_EQ(current().texts.size(), 1);
}

TEST_F(ResourceApplicationControllerTest, ASoundPresetAppliedTwiceIsTakenOff)
{
    storeEcho();
    writeCatalogue();
    open();
    ed().applyResource(QStringLiteral("echo"), QStringLiteral("c1"), -1);
    // Two values are kept apart: the clip holds the preset's own value, "echo-hall", while the
    // library holds the id of the resource it came from, "echo".
    EXPECT_EQ(clip(QStringLiteral("c1")).audioSettings.value("effect").toString(), QStringLiteral("echo-hall"));
    EXPECT_EQ(audioResourcesOf(current()).value("c1").toObject(), (QJsonObject{{"effect", "echo"}}));
    ed().applyResource(QStringLiteral("echo"), QStringLiteral("c1"), -1);
    // Taking a preset off writes "none" into the slot and does not delete the setting. The clip's
    // record of resources loses its "effect" entry.
    EXPECT_EQ(clip(QStringLiteral("c1")).audioSettings.value("effect").toString(), QStringLiteral("none"));
    EXPECT_EQ(audioResourcesOf(current()).value("c1").toObject(), QJsonObject{});
    EXPECT_EQ(editor->undoDepth(), 2);
}

TEST_F(ResourceApplicationControllerTest, AFanOutAppliesToAllUnlessAllCarryIt)
{
    storeEcho();
    writeCatalogue();
    Project project = threeClipProject();
    // Only c1 and c2 start with the preset; c3 does not. Toggling each clip by itself would strip
    // the first two and give it to the third, while one decision for the whole selection gives it
    // to all three.
    project.library.insert(QStringLiteral("audioResources"),
        QJsonObject{{"c1", QJsonObject{{"effect", "echo"}}}, {"c2", QJsonObject{{"effect", "echo"}}}});
    // The sound setting is filled in to match the library record, so both clips look just as if
    // the preset had been applied to them.
    project.clips[0].audioSettings.insert(QStringLiteral("effect"), QStringLiteral("echo-hall"));
    project.clips[1].audioSettings.insert(QStringLiteral("effect"), QStringLiteral("echo-hall"));
    open(project);
    ed().selectClip(0, false);
    // The second argument decides whether the clip joins the selection: false starts a new one,
    // true adds to it.
    ed().selectClip(1, true);
    ed().selectClip(2, true);
    ed().applyResource(QStringLiteral("echo"), {}, -1);
    for (const QString id : {"c1", "c2", "c3"})
        EXPECT_EQ(clip(id).audioSettings.value("effect").toString(), QStringLiteral("echo-hall")) << id.toStdString();
    ed().selectClip(0, false);
    ed().selectClip(1, true);
    ed().selectClip(2, true);
    ASSERT_EQ(ed().selectedClipVariants().size(), 3);
    // Now all three carry the preset, so the same call takes it off everywhere.
    ed().applyResource(QStringLiteral("echo"), {}, -1);
    for (const QString id : {"c1", "c2", "c3"})
        EXPECT_EQ(clip(id).audioSettings.value("effect").toString(), QStringLiteral("none")) << id.toStdString();
}

// The decision a fan-out makes goes with the download that fails (the rule itself is tested
// without the controller): the failure is told once and nothing changes.
TEST_F(ResourceApplicationControllerTest, AFailedFanOutIsToldOnceAndChangesNothing)
{
    // The preset is listed but its manifest fails.
    QJsonObject row = test::item(QStringLiteral("echo"), QStringLiteral("audiopreset"));
    // The manifest will not arrive, so the slot has to come from the catalogue row. With it the
    // fan-out can tell which selected clips already carry the preset.
    row.insert(QStringLiteral("subtype"), QStringLiteral("effect"));
    catalogue.append(row);
    writeCatalogue();
    service.server.on("GET", QStringLiteral("/v1/resources/echo/versions/1.0/manifest"),
        test::FakeHttpServer::Reply::json(R"({"detail":"暂时不可用"})", 503));
    Project project = threeClipProject();
    project.library.insert(QStringLiteral("audioResources"), QJsonObject{{"c1", QJsonObject{{"effect", "echo"}}}});
    project.clips[0].audioSettings.insert(QStringLiteral("effect"), QStringLiteral("echo-hall"));
    open(project);
    QSignalSpy errors(&ed(), &EditorController::error);
    // Marks the moment the client gives up on the download. The error count is read only after
    // that.
    QSignalSpy failed(ed().resourcesObject(), &ResourceClient::failed);
    ed().selectClip(0, false);
    ed().selectClip(1, true);
    // Not every clip carries it: the fan-out decides to apply.
    ed().applyResource(QStringLiteral("echo"), {}, -1);
    ASSERT_TRUE(test::waitUntil([&] { return !failed.isEmpty(); }));
    // Two clips were waiting for the one download. An error for each clip would make this 2.
    EXPECT_EQ(errors.count(), 1) << "told once";
    // A plain toggle would have turned c1's preset to "none"; it must still have the value it
    // started with.
    EXPECT_EQ(clip(QStringLiteral("c1")).audioSettings.value("effect").toString(), QStringLiteral("echo-hall"));
}

TEST_F(ResourceApplicationControllerTest, RepeatsQueueOnceForATimeAndOncePerCallForThePlayhead)
{
    const QByteArray bytes = picture();
    catalogue.append(test::item(QStringLiteral("st"), QStringLiteral("sticker")));
    writeCatalogue();
    QJsonObject manifest = test::manifest(QStringLiteral("st"), QStringLiteral("1.0"), QStringLiteral("sticker"),
        {test::fileEntry(QStringLiteral("s.png"), bytes)});
    manifest.insert(QStringLiteral("definition"), QJsonObject{{"file", "s.png"}});
    test::FakeHttpServer::Reply reply = test::FakeHttpServer::Reply::json(test::compactJson(manifest));
    // Holds the manifest back for 300 ms, so that all four requests below are made while the same
    // download is still running.
    reply.delayMs = 300;
    service.server.on("GET", QStringLiteral("/v1/resources/st/versions/1.0/manifest"), reply);
    service.server.on("GET", resources::urlPath(QStringLiteral("st"), QStringLiteral("1.0"), QStringLiteral("s.png")),
        test::FakeHttpServer::Reply::bytes(bytes));
    open();
    QSignalSpy ready(ed().resourcesObject(), &ResourceClient::ready);
    ed().clearClipSelection();
    ed().applyResource(QStringLiteral("st"), QStringLiteral(""), 1000);
    ed().applyResource(QStringLiteral("st"), QStringLiteral(""), 1000);
    ed().applyResource(QStringLiteral("st"), QStringLiteral(""), -1);
    ed().applyResource(QStringLiteral("st"), QStringLiteral(""), -1);
    ASSERT_TRUE(test::waitUntil([&] { return !ready.isEmpty(); }));
    // The caption makes 1. The two calls for time 1000 count as one use, and each of the two
    // playhead calls counts by itself: 1 + 1 + 2 = 4.
    EXPECT_EQ(current().texts.size(), 1 + 3) << "one for the time, two for the playhead";
}

TEST_F(ResourceApplicationControllerTest, ASwitchOfTimelineBeforeTheDownloadDropsTheUse)
{
    const QByteArray bytes = picture();
    catalogue.append(test::item(QStringLiteral("st"), QStringLiteral("sticker")));
    writeCatalogue();
    QJsonObject manifest = test::manifest(QStringLiteral("st"), QStringLiteral("1.0"), QStringLiteral("sticker"),
        {test::fileEntry(QStringLiteral("s.png"), bytes)});
    manifest.insert(QStringLiteral("definition"), QJsonObject{{"file", "s.png"}});
    test::FakeHttpServer::Reply reply = test::FakeHttpServer::Reply::json(test::compactJson(manifest));
    // The delay leaves time to add a timeline and move to it before the download can finish.
    reply.delayMs = 500;
    service.server.on("GET", QStringLiteral("/v1/resources/st/versions/1.0/manifest"), reply);
    service.server.on("GET", resources::urlPath(QStringLiteral("st"), QStringLiteral("1.0"), QStringLiteral("s.png")),
        test::FakeHttpServer::Reply::bytes(bytes));
    open();
    QSignalSpy ready(ed().resourcesObject(), &ResourceClient::ready);
    // Kept so the test can return to the timeline that was active when the sticker was asked for.
    const QString main = ed().activeTimelineId();
    ed().applyResource(QStringLiteral("st"), QString(), 1000);
    // Adding a timeline also makes it the active one, as the next check confirms. That is the
    // switch this test is about.
    ASSERT_TRUE(ed().addTimeline());
    ASSERT_NE(ed().activeTimelineId(), main);
    ASSERT_TRUE(test::waitUntil([&] { return !ready.isEmpty(); }));
    EXPECT_TRUE(current().texts.isEmpty()) << "nothing on the new timeline";
    ASSERT_TRUE(ed().switchTimeline(main));
    // The one text is the caption. The use is dropped for good and is not kept until its timeline
    // is active again.
    EXPECT_EQ(current().texts.size(), 1) << "nor on the one it was asked for";
}

TEST_F(ResourceApplicationControllerTest, ACancelledDownloadAppliesNothingAskedBeforeIt)
{
    // The manifest comes at once but the file is held for a minute, so the download is sure to be
    // under way when it is cancelled.
    serveSticker(0, 60000);
    const QString file = ResourceService::stickerFile();
    open();
    QSignalSpy ready(ed().resourcesObject(), &ResourceClient::ready);
    QSignalSpy failed(ed().resourcesObject(), &ResourceClient::failed);
    QSignalSpy errors(&ed(), &EditorController::error);
    ed().applyResource(QStringLiteral("st"), {}, 1000);
    ASSERT_TRUE(ed().libraryAction(
        QVariantMap{{"action", "commit"}, {"kind", "sticker"}, {"id", "st"}, {"time", 2000}, {"row", 0}}))
        << "queued behind the download";
    // Waits until the server has seen the request for the file, so the cancel meets a running
    // transfer and not one still about to start.
    ASSERT_TRUE(test::waitUntil([&] { return !service.server.requestsTo(file).isEmpty(); }));
    ASSERT_TRUE(ed().resourcesObject()->state(QStringLiteral("st")).value("busy").toBool());

    ed().cancelResourceDownload(QStringLiteral("st"));
    EXPECT_FALSE(ed().resourcesObject()->state(QStringLiteral("st")).value("busy").toBool());
    test::settle();
    EXPECT_TRUE(failed.isEmpty()) << "a cancel is no failure";
    EXPECT_TRUE(errors.isEmpty());

    // The next download completes at once: what was asked before the cancel stays undone.
    service.server.on("GET", file, test::FakeHttpServer::Reply::bytes(picture()));
    // Asks the client for the file without asking the editor to apply it. A sticker that appeared
    // now could only come from the requests made before the cancel.
    ed().resourcesObject()->download(QStringLiteral("st"));
    ASSERT_TRUE(test::waitUntil([&] { return !ready.isEmpty(); }));
    test::settle();
    EXPECT_EQ(current().texts.size(), 1) << "no sticker from the cancelled requests";
    EXPECT_EQ(editor->undoDepth(), 0);
}

TEST_F(ResourceApplicationControllerTest, ASoundPresetThatReachesNoClipIsTold)
{
    storeEcho();
    writeCatalogue();
    Project project = threeClipProject();
    // The clips lie on the main track, so locking it leaves the preset nothing it may change. The
    // user must get one message instead of silence.
    project.videoTrack.locked = true;
    open(project);
    QSignalSpy errors(&ed(), &EditorController::error);
    ed().applyResource(QStringLiteral("echo"), QStringLiteral("c1"), -1);
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(0).toString(), QStringLiteral("请选择未锁定且未在处理的音频或视频片段"));
}

TEST_F(ResourceApplicationControllerTest, CatalogueVideoGoesToMediaPlacementEvenWithATarget)
{
    const QJsonObject video = service.storeResource(QStringLiteral("vid"), QStringLiteral("video"),
        QJsonObject{{"file", "a.mp4"}}, {{QStringLiteral("a.mp4"), QByteArrayLiteral("video bytes")}});
    // The payload is a short text and not a decodable video, so the fixture supplies its media
    // details for the placement to use.
    test::trustMedia(service.payload(video, QStringLiteral("a.mp4")), 1500, false);
    catalogue.append(test::item(QStringLiteral("vid"), QStringLiteral("video")));
    writeCatalogue();
    open();
    // Time 9000 lies beyond the third clip, which ends at 6000. The video must become a fourth
    // clip there, although c1 is named as the target.
    ed().applyResource(QStringLiteral("vid"), QStringLiteral("c1"), 9000);
    ASSERT_EQ(current().clips.size(), 4);
    EXPECT_EQ(current().clips.at(3).startMs, 9000);
    EXPECT_TRUE(clip(QStringLiteral("c1")).transform.visual.isEmpty()) << "the target is left alone";
    EXPECT_FALSE(current().library.value("resources").toObject().contains("vid"));
}

TEST_F(ResourceApplicationControllerTest, ADownloadLandingWhileTheEditorIsBusyIsAppliedWhenItIsFree)
{
    serveSticker(300);
    const QString media = test::colourMedia(QStringLiteral("silent"));
    ASSERT_FALSE(media.isEmpty());
    open(test::lutProject(media, false, false));
    QSignalSpy ready(ed().resourcesObject(), &ResourceClient::ready);
    ed().applyResource(QStringLiteral("st"), {}, 700);
    // A bake holds the editor busy until the test releases its ffmpeg.
    QTemporaryDir gates;
    const QString release = gates.filePath(QStringLiteral("release"));
    test::FakeFfmpeg fake("while [ ! -e '" + release.toLocal8Bit() + "' ]; do sleep 0.05; done; exit 1");
    const QString table = gates.filePath(QStringLiteral("look.cube"));
    test::writeFile(table, test::cubeTable(true));
    ASSERT_TRUE(ed().applyLut({0}, QUrl::fromLocalFile(table), false));
    ASSERT_TRUE(ed().isBusy());
    ASSERT_TRUE(test::waitUntil([&] { return !ready.isEmpty(); }));
    // The download has landed by now. This pause gives a sticker applied too early time to show
    // up.
    QTest::qWait(200);
    EXPECT_TRUE(current().texts.isEmpty()) << "nothing while the bake runs";

    test::writeFile(release, "go");
    ASSERT_TRUE(test::waitUntil([&] { return !ed().isBusy(); }, 60000));
    // A wait of its own, because the kept use may be applied a little after the editor stops being
    // busy. The start checked below is still the time first asked for.
    ASSERT_TRUE(test::waitUntil([&] { return !current().texts.isEmpty(); }, 60000)) << "asked again once free";
    ASSERT_EQ(current().texts.size(), 1);
    EXPECT_EQ(current().texts.at(0).startMs, 700);
}

TEST_F(ResourceApplicationControllerTest, AMissingCatalogueAssetIsRestoredAtThePinnedVersion)
{
    const QString media = testing::MediaFixtures::silentVideo();
    ASSERT_FALSE(media.isEmpty());
    const QByteArray bytes = test::readFile(media);
    // The cache and the catalogue hold a newer version than the project was made with.
    const QJsonObject newer
        = service.storeResource(QStringLiteral("r1"), QStringLiteral("video"), QJsonObject{{"file", "a.mp4"}},
            {{QStringLiteral("a.mp4"), QByteArrayLiteral("another video")}}, QStringLiteral("2.0"));
    catalogue.append(test::item(QStringLiteral("r1"), QStringLiteral("video"), QStringLiteral("2.0")));
    writeCatalogue();
    // Only the service has version 1.0, and its file is the real test video. The cached 2.0 holds
    // other bytes, so picking the wrong version shows in the path.
    QJsonObject pinned = test::manifest(QStringLiteral("r1"), QStringLiteral("1.0"), QStringLiteral("video"),
        {test::fileEntry(QStringLiteral("a.mp4"), bytes)});
    pinned.insert(QStringLiteral("definition"), QJsonObject{{"file", "a.mp4"}});
    pinned.insert(QStringLiteral("name"), QJsonObject{{"zh", "r1"}});
    service.server.on("GET", QStringLiteral("/v1/resources/r1/versions/1.0/manifest"),
        test::FakeHttpServer::Reply::json(test::compactJson(pinned)));
    service.server.on("GET", resources::urlPath(QStringLiteral("r1"), QStringLiteral("1.0"), QStringLiteral("a.mp4")),
        test::FakeHttpServer::Reply::bytes(bytes));

    // The clip fits the 1 s video the restore brings back.
    Project project;
    project.positioned = true;
    project.assets.append(
        test::TestAsset(QStringLiteral("v"), QStringLiteral("/gone/v.mp4")).lasting(1000).picture(320, 240).rate(24));
    project.clips.append(test::mainClip(QStringLiteral("v"), 0, 500, 0));
    // The library entry under the asset's id ties it to a resource, a file and a version. The
    // asset's own path leads nowhere, so this entry is what the restore works from.
    project.library.insert(
        QStringLiteral("v"), QJsonObject{{"resourceId", "r1"}, {"resourceFile", "a.mp4"}, {"resourceVersion", "1.0"}});
    open(project);
    // Looked up through the editor because the fixture's current() returns a copy, and a pointer
    // into that would dangle after this line. Nothing is waited for: the asset is already restored
    // when open() returns.
    const Asset* restored = editor->current().asset(QStringLiteral("v"));
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(service.server.requestsTo(QStringLiteral("/v1/resources/r1/versions/1.0/manifest")).size(), 1);
    EXPECT_EQ(restored->path, service.payload(pinned, QStringLiteral("a.mp4")));
    EXPECT_NE(restored->path, service.payload(newer, QStringLiteral("a.mp4")));
    EXPECT_TRUE(QFileInfo(restored->path).isFile());
    EXPECT_EQ(current().library.value("v").toObject().value("resourceVersion").toString(), QStringLiteral("1.0"));
}

// The resource client's signals reach the controller once each, in the order that decides what a
// user sees: a download's queued library request before its queued application, a client error
// told once, each change re-reading the seam transitions once.
TEST_F(ResourceApplicationControllerTest, TheClientsSignalsAreHeardOnceInOrder)
{
    serveSticker(300);
    open();
    QSignalSpy ready(ed().resourcesObject(), &ResourceClient::ready);
    QSignalSpy seams(&ed(), &EditorController::seamTransitionsChanged);
    QSignalSpy errors(&ed(), &EditorController::error);
    ed().clearClipSelection();
    ASSERT_TRUE(ed().libraryAction(
        QVariantMap{{"action", "commit"}, {"kind", "sticker"}, {"id", "st"}, {"time", 500}, {"row", 0}}));
    ed().applyResource(QStringLiteral("st"), {}, 1500);
    ASSERT_TRUE(test::waitUntil([&] { return !ready.isEmpty(); }));
    test::settle();
    // Two requests waited for the same sticker, yet the download is announced once.
    EXPECT_EQ(ready.count(), 1);
    ASSERT_EQ(current().texts.size(), 3);
    EXPECT_EQ(editor->undoDepth(), 2);
    // Undo takes back the latest step. If the sticker at 500 is the one left, the library request
    // was carried out before the application at 1500.
    ed().undo();
    ASSERT_EQ(current().texts.size(), 2) << "the application came last";
    EXPECT_EQ(current().texts.at(1).startMs, 500) << "the library request came first";

    // Forgets the signals of the earlier steps, so the count covers just the one edit that
    // follows.
    seams.clear();
    ASSERT_TRUE(ed().addTextClip(QStringLiteral("one more"), 0, -1));
    EXPECT_EQ(seams.count(), 1);
    errors.clear();
    // Emits the client's signal by hand, with no request behind it. A second connection to the
    // controller would make the count 2.
    emit ed().resourcesObject()->error(QStringLiteral("服务不可用"));
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(0).toString(), QStringLiteral("服务不可用"));
}

} // namespace
} // namespace tesk
