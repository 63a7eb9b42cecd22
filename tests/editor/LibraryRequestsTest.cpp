// Library requests through the controller: the refusals of the front, previews that leave the
// project alone, requests queued behind a download, looks on several targets at once.
#include "../media/MediaFixtures.h"
#include "LibraryResourceFixtures.h"
#include "SilentMicrophone.h"
#include "app/UserLibraries.h"
#include "editor/Resources/TextPresets.h"
#include "model/settings/CodeAnimation.h"

#include <QBuffer>
#include <QSettings>

namespace tesk {
namespace {

using test::ResourceService;

Project twoClipProject()
{
    // The clips c1 and c2 cover 0 to 4000 and 4000 to 8000 and touch, which gives the transition
    // test its seam. The media file is missing, so tests can rely on the model but not on
    // pictures.
    Project project;
    project.positioned = true;
    project.assets.append(
        test::TestAsset(QStringLiteral("v"), QStringLiteral("/gone/v.mp4")).lasting(20000).picture(640, 360).rate(30));
    for (int i = 0; i < 2; ++i) {
        Clip clip = test::mainClip(QStringLiteral("v"), 0, 4000, 4000 * i);
        clip.id = QStringLiteral("c%1").arg(i + 1);
        project.clips.append(clip);
    }
    TextClip caption;
    caption.id = QStringLiteral("t1");
    caption.text = QStringLiteral("hello");
    caption.durationMs = 3000;
    caption.enabled = true;
    caption.fontSize = 56;
    // Starts as a copy of the caption and becomes a graphic through the entry in its subtitle
    // object. Both live in the same list of texts, which is why a request for a text look has to
    // tell them apart.
    TextClip shape = caption;
    shape.id = QStringLiteral("g1");
    shape.lane = 1;
    shape.subtitle.insert(QStringLiteral("graphic"), QJsonObject{{"kind", "rectangle"}});
    project.texts = {caption, shape};
    project.textTracks = {TrackState(), TrackState()};
    return project;
}

QByteArray pngBytes(QSize size)
{
    // Encodes a real picture in memory, so what the service delivers can be decoded like a
    // downloaded file.
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QVariantMap commitOf(const QString& kind, const QString& id = {})
{
    // The least a request needs. Tests add time, row or target with insert(), which also replaces
    // a value that is there and so turns a commit into a preview.
    return {{QStringLiteral("action"), QStringLiteral("commit")}, {QStringLiteral("kind"), kind},
        {QStringLiteral("id"), id}};
}

// As the editor is declared after the service, it goes first at the end of a test, and the service
// outlasts a download that is still running.
class LibraryRequestsTest : public ::testing::Test {
protected:
    void open(const Project& project = twoClipProject()) { editor = std::make_unique<OpenedEditor>(project); }
    EditorController& ed() { return **editor; }
    Project current() const { return editor->current(); }

    // A catalogue sticker the service delivers, its manifest after `delayMs`.
    void serveSticker(int delayMs)
    {
        // The same item goes to two places. The service answers the download, and the catalogue in
        // the cache makes the id known to the client.
        const QJsonObject item = service.serveSticker(pngBytes(QSize(100, 50)), delayMs);
        test::writeFile(ResourceService::cache() + QStringLiteral("/catalog.json"),
            test::compactJson(QJsonObject{{"revision", 1}, {"items", QJsonArray{item}}}));
    }

    ResourceService service;
    std::unique_ptr<OpenedEditor> editor;
};

TEST_F(LibraryRequestsTest, TheFrontRefusesWithoutAProjectOrAKnownKind)
{
    EditorFixture closed;
    EXPECT_FALSE(closed->libraryAction(commitOf(QStringLiteral("new-text"))));
    open();
    const Project before = current();
    // Videos have a path of their own through addLibraryMedia, and the front knows no such kind.
    EXPECT_FALSE(ed().libraryAction(commitOf(QStringLiteral("video"))));
    // The timeline stamp is right and the project stamp is wrong, so the refusal can come from the
    // project alone.
    QVariantMap stale = commitOf(QStringLiteral("new-text"));
    stale.insert(QStringLiteral("__project"), QStringLiteral("/elsewhere.tesk"));
    stale.insert(QStringLiteral("__timeline"), ed().activeTimelineId());
    EXPECT_FALSE(ed().libraryAction(stale)) << "stamped for another project";
    // A time below zero is refused here. The drag plan for media treats it differently and counts
    // it as 0.
    QVariantMap negative = commitOf(QStringLiteral("new-text"));
    negative.insert(QStringLiteral("time"), -5);
    EXPECT_FALSE(ed().libraryAction(negative));
    EXPECT_TRUE(current() == before);
    EXPECT_EQ(editor->undoDepth(), 0);
}

// Imports and recordings change the project when they finish. Requests are turned down in the
// meantime, previews as well as commits, and the same request works again afterwards in other
// tests.
TEST_F(LibraryRequestsTest, NothingIsPreviewedOrAddedWhileAnImportOrATakeRuns)
{
    test::SilentMicrophone microphone;
    ASSERT_TRUE(microphone.start()) << microphone.errorText().toStdString();
    open();
    const Project before = current();
    QVariantMap preview = commitOf(QStringLiteral("new-text"));
    preview.insert(QStringLiteral("action"), QStringLiteral("preview"));

    // The call returns while the import is still running, which the busy flag confirms. The next
    // checks would prove nothing if it had ended already.
    ASSERT_TRUE(ed().dropFiles({QUrl::fromLocalFile(testing::MediaFixtures::videoWithSound())}, false));
    ASSERT_TRUE(ed().isBusy());
    EXPECT_FALSE(ed().libraryAction(commitOf(QStringLiteral("new-text")))) << "an import runs";
    EXPECT_FALSE(ed().libraryAction(preview)) << "an import runs";
    EXPECT_FALSE(ed().isLibraryPreviewActive());
    ASSERT_TRUE(test::waitUntil([&] { return !ed().isBusy(); }));
    // Counted once the import is over, so the assets it added are included. One more at the end of
    // the test can then be nothing but the take.
    const qsizetype assets = current().assets.size();

    ASSERT_TRUE(test::startRecording(ed()));
    EXPECT_FALSE(ed().libraryAction(commitOf(QStringLiteral("new-text")))) << "a take is recorded";
    EXPECT_FALSE(ed().libraryAction(preview)) << "a take is recorded";
    EXPECT_FALSE(ed().isLibraryPreviewActive());
    // A take stopped before any sound reached the disk is dropped, not listed.
    ASSERT_TRUE(test::waitForTake(ed()));
    ASSERT_TRUE(test::stopRecording(ed()));
    // The take is written out and listed after the recording stops.
    EXPECT_TRUE(test::waitUntil([&] { return current().assets.size() > assets; }));
    EXPECT_EQ(current().texts, before.texts) << "no text came in";
    EXPECT_EQ(current().assets.size(), assets + 1) << "only the take came in";
}

// The candidate lives in the visual project that the monitor draws, and the edited project stays
// as it was. There is therefore nothing to undo when the preview ends.
TEST_F(LibraryRequestsTest, APreviewLeavesHistoryAloneAndEndsOnAPlayheadMove)
{
    open();
    const Project before = current();
    QVariantMap request = commitOf(QStringLiteral("new-text"));
    request.insert(QStringLiteral("action"), QStringLiteral("preview"));
    ASSERT_TRUE(ed().libraryAction(request));
    EXPECT_TRUE(ed().isLibraryPreviewActive());
    // Two texts of the project and the candidate make three. After the playhead moves the count is
    // back to two.
    EXPECT_EQ(ed().visualProject().texts.size(), 3) << "the monitor shows the candidate";
    EXPECT_TRUE(current() == before);
    EXPECT_EQ(editor->undoDepth(), 0);

    // A request stamped with the generation before the preview began is stale.
    QVariantMap old = request;
    // Starting a preview raises the generation, so one less is the value from before. A request
    // that carries it was made against a state that is no longer shown.
    old.insert(QStringLiteral("__generation"), qulonglong(ed().libraryPreviewGeneration() - 1));
    EXPECT_FALSE(ed().libraryAction(old));

    // Moving the playhead is enough to end the preview, with no request to cancel it.
    ed().seekTimeline(2000);
    EXPECT_FALSE(ed().isLibraryPreviewActive());
    EXPECT_EQ(ed().visualProject().texts.size(), 2);
}

TEST_F(LibraryRequestsTest, ACommitIsOneStepAndSelectsTheNewClip)
{
    open();
    QVariantMap request = commitOf(QStringLiteral("code-animation"), QStringLiteral("new"));
    request.insert(QStringLiteral("time"), 1000);
    request.insert(QStringLiteral("row"), 2);
    // The same request is sent twice. Nothing in it ties it to a single use, so each call has to
    // create a clip of its own.
    ASSERT_TRUE(ed().libraryAction(request));
    ASSERT_TRUE(ed().libraryAction(request));
    const Project after = current();
    ASSERT_EQ(after.clips.size(), 4);
    // Both assets point to the same canvas file and stay separate all the same. This is the
    // opposite of library media, where an equal path means one asset.
    EXPECT_NE(after.clips.at(2).assetId, after.clips.at(3).assetId) << "two code animations, two assets";
    EXPECT_EQ(after.asset(after.clips.at(2).assetId)->path, after.asset(after.clips.at(3).assetId)->path);
    // The expected document is the default one with its fps set to 30, the rate that
    // twoClipProject gives its asset.
    QJsonObject document = defaultCodeAnimation();
    document.insert(QStringLiteral("fps"), 30.0);
    EXPECT_EQ(after.clips.at(3).codeAnimation, document);
    EXPECT_TRUE(after.positioned);
    for (const Clip& clip : after.clips)
        EXPECT_GE(clip.startMs, 0) << "every start explicit";
    EXPECT_EQ(editor->undoDepth(), 2);
    // Index 3 is the clip of the second commit. The selection moves on to it and does not keep the
    // clip of the first.
    EXPECT_EQ(ed().selectedClipVariants(), (QVariantList{3}));
    EXPECT_TRUE(QFileInfo::exists(
        QFileInfo(ed().openProjectPath()).absolutePath() + QStringLiteral("/Media/CodeAnimations/canvas.png")));
}

TEST_F(LibraryRequestsTest, LooksOnSeveralTargetsAreOneStepAndOneBadTargetRefusesAll)
{
    // Two entries share the id p1 with different contents. Applying it uses the first, which sets
    // 25, and deleting it has to remove both so that the second does not come to light.
    QSettings().setValue(QStringLiteral("color/presets"),
        QByteArray(R"([{"id":"p1","name":"Warm","properties":{"gradeTemperature":25}},)"
                   R"({"id":"p1","name":"Again","properties":{}},{"id":"p2","name":"Keep","properties":{}}])"));
    UserLibraries libraries;
    ASSERT_TRUE(appendTextPreset(libraries, QStringLiteral("Big"), QJsonObject{{"textFontSize", 88}}));
    const QString textPreset = textPresetList(libraries).at(0).toMap().value("id").toString();
    open();
    // The second argument adds to the selection instead of replacing it, so both clips are targets
    // of the look.
    ed().selectClip(0, false);
    ed().selectClip(1, true);
    ASSERT_TRUE(ed().applyAdjustmentPreset(QStringLiteral("p1")));
    for (const Clip& clip : current().clips)
        EXPECT_EQ(clip.transform.visual.value("gradeTemperature").toInt(), 25);
    // Two clips were changed by one command, so a single undo has to bring both back.
    EXPECT_EQ(editor->undoDepth(), 1);

    // The caption could take the look and the graphic cannot. All targets are judged before
    // anything is written, or the caption would be left changed by a refused request.
    QVariantMap mixed = commitOf(QStringLiteral("local-text"), textPreset);
    mixed.insert(QStringLiteral("targets"), QStringList{QStringLiteral("t1"), QStringLiteral("g1")});
    const Project before = current();
    EXPECT_FALSE(ed().libraryAction(mixed)) << "a graphic cannot take a text look";
    EXPECT_TRUE(current() == before);

    // Without a selection the preset has no target, and its meaning changes from restyling to
    // adding. The new text takes the preset's name as its words.
    ed().clearClipSelection();
    ed().seekTimeline(1500);
    ed().applyTextPreset(textPreset);
    ASSERT_EQ(current().texts.size(), 3) << "nothing selected: a new text at the playhead";
    EXPECT_EQ(current().texts.at(2).startMs, 1500);
    EXPECT_EQ(current().texts.at(2).fontSize, 88);
    EXPECT_EQ(current().texts.at(2).text, QStringLiteral("Big"));

    ed().deleteAdjustmentPreset(QStringLiteral("p1"));
    ASSERT_EQ(ed().adjustmentPresets().size(), 1) << "both entries of the id go";
    EXPECT_EQ(ed().adjustmentPresets().at(0).toMap().value("id").toString(), QStringLiteral("p2"));
}

TEST_F(LibraryRequestsTest, ATransitionCommitLandsOnTheSeamItNamesOnly)
{
    // The resource is in the cache already, so the commits below act at once and do not queue
    // behind a download.
    service.storeResource(QStringLiteral("tr"), QStringLiteral("transition"), QJsonObject{{"type", "fx-12"}}, {});
    test::writeFile(ResourceService::cache() + QStringLiteral("/catalog.json"),
        test::compactJson(QJsonObject{
            {"revision", 1}, {"items", QJsonArray{test::item(QStringLiteral("tr"), QStringLiteral("transition"))}}}));
    open();
    const Project before = current();
    QVariantMap preview = commitOf(QStringLiteral("transition"), QStringLiteral("tr"));
    preview.insert(QStringLiteral("action"), QStringLiteral("preview"));
    preview.insert(QStringLiteral("target"), QStringLiteral("c2"));
    // The request is accepted, yet nothing changes. Returning true here does not mean that
    // something was placed.
    EXPECT_TRUE(ed().libraryAction(preview));
    EXPECT_TRUE(current() == before) << "a transition has no preview of its own";

    struct Row {
        const char* name;
        const char* target;
        const char* seamLeft;
    };
    // A seam is named by the clip on its right, and seamLeft says which clip should be on its
    // left. The check protects against a timeline that changed after the request was made: c2 does
    // follow c1, so a request naming c9 is out of date.
    for (const Row& row : {Row{"the first clip has no seam before it", "c1", ""},
             Row{"another seam than the one named", "c2", "c9"}, Row{"no clip", "gone", ""}}) {
        SCOPED_TRACE(row.name);
        QVariantMap request = commitOf(QStringLiteral("transition"), QStringLiteral("tr"));
        request.insert(QStringLiteral("target"), QString::fromLatin1(row.target));
        request.insert(QStringLiteral("seamLeft"), QString::fromLatin1(row.seamLeft));
        EXPECT_FALSE(ed().libraryAction(request));
        EXPECT_TRUE(current() == before);
    }

    QVariantMap request = commitOf(QStringLiteral("transition"), QStringLiteral("tr"));
    request.insert(QStringLiteral("target"), QStringLiteral("c2"));
    request.insert(QStringLiteral("seamLeft"), QStringLiteral("c1"));
    ASSERT_TRUE(ed().libraryAction(request));
    // The transition is stored on the right clip together with the id of the left one. The style
    // is taken from the type in the resource's manifest.
    const QJsonObject seam = current().clips.at(1).transform.visual.value("seamTransition").toObject();
    EXPECT_EQ(seam.value("left").toString(), QStringLiteral("c1"));
    EXPECT_EQ(seam.value("style").toString(), QStringLiteral("fx-12"));
    EXPECT_EQ(seam.value("resourceId").toString(), QStringLiteral("tr"));
    // The project also records the resource it uses. That record belongs to the same step as the
    // transition, as the undo depth of 1 shows.
    EXPECT_EQ(current().library.value("resources").toObject().value("tr").toObject().value("kind").toString(),
        QStringLiteral("transition"));
    EXPECT_EQ(editor->undoDepth(), 1);
    ed().undo();
    EXPECT_FALSE(current().clips.at(1).transform.visual.contains("seamTransition"));
}

TEST_F(LibraryRequestsTest, ARequestWaitsForItsDownloadAndIsReplayedOnce)
{
    serveSticker(0);
    open();
    ResourceClient* resources = ed().resourcesObject();
    // The spy is in place before the request, since the download may finish at any time once it
    // has started.
    QSignalSpy ready(resources, &ResourceClient::ready);

    QVariantMap request = commitOf(QStringLiteral("sticker"), QStringLiteral("st"));
    request.insert(QStringLiteral("time"), 500);
    request.insert(QStringLiteral("row"), 0);
    ASSERT_TRUE(ed().libraryAction(request)) << "queued behind the download";
    // True means accepted and not placed. The texts stay at two until the files have arrived.
    EXPECT_EQ(current().texts.size(), 2);
    ASSERT_TRUE(test::waitUntil([&] { return !ready.isEmpty(); }));
    // The replay has happened by the time the ready signal is seen, so no further wait is needed.
    // The sticker keeps the asked time of 500.
    ASSERT_EQ(current().texts.size(), 3) << "replayed once";
    const TextClip sticker = current().texts.at(2);
    EXPECT_EQ(sticker.startMs, 500);
    EXPECT_EQ(sticker.subtitle.value("graphic").toObject().value("path").toString(),
        resources->localFile(QStringLiteral("st"), QStringLiteral("s.png")));
    EXPECT_EQ(current().library.value("resources").toObject().value("st").toObject().value("kind").toString(),
        QStringLiteral("sticker"));
    // Asks for the resource once more. A request left in the queue would be carried out again and
    // add a fourth text.
    resources->download(QStringLiteral("st"));
    EXPECT_EQ(current().texts.size(), 3) << "the queue was emptied";
}

TEST_F(LibraryRequestsTest, AQueueIsDroppedWhenAProjectIsEntered)
{
    // The delay of 1500 ms leaves room to leave the project and open it again before the sticker
    // arrives.
    serveSticker(1500);
    open();
    QSignalSpy ready(ed().resourcesObject(), &ResourceClient::ready);
    QVariantMap request = commitOf(QStringLiteral("sticker"), QStringLiteral("st"));
    request.insert(QStringLiteral("row"), 0);
    ASSERT_TRUE(ed().libraryAction(request));
    // The same project opened again: its path and timeline match the request's stamps.
    const QString path = ed().openProjectPath();
    // The stamps alone could not stop the replay, as they match again after the return. What stops
    // it is that entering a project empties the queue.
    ASSERT_TRUE(ed().returnToProjects());
    ed().openProject(QUrl::fromLocalFile(path));
    editor->waitUntilOpen();
    ASSERT_EQ(ed().openProjectPath(), path);
    // The download itself goes on and completes, and just the request behind it is gone. Settling
    // afterwards gives an unwanted replay the time to show itself.
    ASSERT_TRUE(test::waitUntil([&] { return !ready.isEmpty(); }));
    test::settle();
    EXPECT_EQ(current().texts.size(), 2) << "nothing replayed";
}

} // namespace
} // namespace tesk
