/*
 * Runs sound separation through the editor against a scripted HTTP server and checks what becomes
 * of the project and the media folder. A test scripts the service, opens a project, selects clips
 * and starts the separation, then waits while a job is posted to the service, polled and its stem
 * downloaded. The stem is either used directly or merged by ffmpeg into a full-length copy, and is
 * then committed as a new asset in one undo step. Other tests stop that path partway: at the asset
 * limit, while the editor is busy, on cancelling, or when signing out.
 */
#include "SpeechJobs.h"

#include "app/UiLanguage.h"
#include "model/settings/Speed.h"

#include <atomic>

namespace tesk {
namespace {

using test::FakeHttpServer;
using test::waitUntil;
using testing::MediaFixtures;

// A 4 s video "v" with sound as main clip "c" over [1000, 3000); a 4 s tone "m" as audio clip
// "mc" over [500, 2500) from 0.
Project speechProject(const QString& video, const QString& tone)
{
    // Asset "v" comes before "m" in the list. The fixed clip ids matter because the tests look up
    // operations by "c" and "mc".
    Project project = test::exportCanvas();
    project.assets << test::TestAsset(QStringLiteral("v"), video).lasting(4000).picture(160, 120).rate(25).sound()
                   << test::TestAsset(QStringLiteral("m"), tone).lasting(4000).rate(30).sound().audioOnly();
    Clip clip = test::mainClip(QStringLiteral("v"), 1000, 3000, -1);
    clip.id = QStringLiteral("c");
    project.clips << clip;
    MusicClip music = test::musicClip(QStringLiteral("m"), 500, 2500, 0);
    music.id = QStringLiteral("mc");
    project.music << music;
    return project;
}

// The base class supplies the server, the editor and the waiting helpers; this one adds the media
// files and two ways to reach a result: scripted jobs, or a finished file handed over directly.
class SeparationJobs : public test::SpeechJobs {
protected:
    void SetUp() override
    {
        SpeechJobs::SetUp();
        video = test::speechVideo();
        tone = test::speechTone(4);
        // Two seconds, because both clips of the project use 2000 ms of their source: 3000 - 1000
        // and 2500 - 500.
        stem = test::speechTone(2);
        importable = MediaFixtures::wav();
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
        // missing media file.
        ASSERT_FALSE(video.isEmpty() || tone.isEmpty() || stem.isEmpty() || importable.isEmpty());
        stemBytes = test::readFile(stem);
    }

    // Every separation succeeds at once with the 2 s stem.
    void scriptSeparations()
    {
        // Both kinds return the same bytes, so a test has to tell vocals from accompaniment by
        // file name and label, not by content.
        for (const char* kind : {"vocals", "instrumental"})
            scriptJob(QStringLiteral("/v1/jobs"), QStringLiteral("job-1"),
                QStringLiteral("/v1/jobs/job-1/results/") + QLatin1String(kind), stemBytes);
    }

    // A vocal separation of clip "c" whose merged file the open project cannot take (a project
    // such as `fullProject` gives): the job ends with a note naming the file it keeps, returned.
    QString refusedResult()
    {
        // Starts the operation directly, with no request to the service, so that only the final
        // step of applying a result is exercised.
        const std::shared_ptr<ClipOperation> op = editor().beginClipOperation(
            QStringLiteral("c"), false, QStringLiteral("vocals"), QStringLiteral("分离人声"));
        EXPECT_NE(op, nullptr);
        // The ASSERT macros cannot be used in a function that returns a value, hence the separate
        // check and early return.
        if (!op)
            return {};
        const QString result = mediaFolder() + QStringLiteral("/r_vocals_video.mp4");
        // No job has downloaded anything here, so the media folder may not exist yet.
        EXPECT_TRUE(QDir().mkpath(mediaFolder()));
        // The content is a real video, so a refusal comes from the project's limit and not from an
        // unreadable file.
        test::writeFile(result, test::readFile(video));
        // The file is listed among the operation's outputs before it is applied, and the callers
        // check that it outlives the refusal.
        op->outputs << result;
        editor().speech().applySeparatedResult(op, result, true, true);
        return result;
    }

    QString video;
    QString tone;
    QString stem;
    // A file an import can bring in while ffmpeg is held.
    QString importable;
    QByteArray stemBytes;
};

TEST_F(SeparationJobs, AVideoClipGetsAMergedCopyWithItsPictureAndTheNewSound)
{
    scriptSeparations();
    open(speechProject(video, tone));
    // Spy and undo depth are both taken before the separation starts, so the counts below cover
    // this one job.
    QSignalSpy done(&editor(), &EditorController::taskCompleted);
    const int undo = undoDepth(editor());
    editor().selectIndices({0}, {}, {});
    ASSERT_TRUE(editor().canSeparateSelection());
    ASSERT_TRUE(editor().separateSelectedAudio(QStringLiteral("vocals")));
    EXPECT_TRUE(editor().separationActive());
    // separateSelectedAudio returns while the job is still running; the project may be inspected
    // only after this wait.
    ASSERT_TRUE(idle(QStringLiteral("c")));
    ASSERT_EQ(done.count(), 1) << entry(QStringLiteral("c")).value(QStringLiteral("error")).toString().toStdString();
    EXPECT_EQ(done.at(0).at(0).toString(), QStringLiteral("分离人声完成"));
    EXPECT_FALSE(editor().separationActive());

    const Project project = current();
    const Clip& clip = project.clips.at(0);
    ASSERT_NE(clip.assetId, QStringLiteral("v"));
    const Asset* merged = project.asset(clip.assetId);
    ASSERT_NE(merged, nullptr);
    EXPECT_TRUE(merged->path.endsWith(QStringLiteral("_vocals_video.mp4"))) << merged->path.toStdString();
    // The stem covers just the 2 s in use, but the merged file is as long as the original 4 s.
    // That is why the clip can keep its range of 1000 to 3000 below.
    EXPECT_EQ(merged->durationMs, project.asset(QStringLiteral("v"))->durationMs);
    EXPECT_EQ(merged->width, 160);
    EXPECT_EQ(clip.inMs, 1000);
    EXPECT_EQ(clip.outMs, 3000);
    // The clip remembers which asset it came from, and the library entry of the new asset records
    // the same source.
    EXPECT_EQ(clip.audioSettings.value(QStringLiteral("separationSourceAsset")).toString(), QStringLiteral("v"));
    EXPECT_TRUE(clip.audioSettings.value(QStringLiteral("separationEnabled")).toBool());
    EXPECT_EQ(clip.audioSettings.value(QStringLiteral("separationStem")).toString(), QStringLiteral("vocals"));
    const QJsonObject entry = project.library.value(clip.assetId).toObject();
    EXPECT_EQ(entry.value(QStringLiteral("name")).toString(), QStringLiteral("speech-video.mp4 · 人声"));
    EXPECT_EQ(entry.value(QStringLiteral("separationSourceAsset")).toString(), QStringLiteral("v"));
    // The new asset and the changed clip together make a single undo step.
    EXPECT_EQ(undoDepth(editor()), undo + 1);

    // The picture is the original stream, copied; the sound is new and as long as the picture.
    EXPECT_EQ(test::probedStreams(merged->path), (QStringList{"video:h264", "audio:aac"}));
    // The tolerance allows for small differences in length that encoding and the container bring.
    EXPECT_NEAR(double(test::probedDurationMs(merged->path)), 4000.0, 100.0);
    EXPECT_EQ(filesIn(mediaFolder()), QStringList{QFileInfo(merged->path).fileName()}) << "the stem is gone";
    // The segment's sound went to the service from the clip's own media.
    ASSERT_EQ(requestsWith("POST", QStringLiteral("/v1/jobs")).size(), 1);
}

TEST_F(SeparationJobs, AMusicClipWithoutSpeedPlaysTheStemDirectly)
{
    scriptSeparations();
    open(speechProject(video, tone));
    editor().selectIndices({}, {0}, {});
    ASSERT_TRUE(editor().separateSelectedAudio(QStringLiteral("instrumental")));
    ASSERT_TRUE(idle(QStringLiteral("mc")));

    const Project project = current();
    const MusicClip& clip = project.music.at(0);
    const Asset* result = project.asset(clip.assetId);
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(result->path.endsWith(QStringLiteral("_instrumental.wav")));
    EXPECT_TRUE(result->audioOnly);
    // Without a speed change the 2 s stem itself becomes the asset. The clip therefore no longer
    // starts at 500: its range is rebased to 0 to 2000, the whole stem.
    EXPECT_EQ(result->durationMs, 2000);
    EXPECT_EQ(result->frameRate, 30);
    EXPECT_EQ(clip.inMs, 0);
    EXPECT_EQ(clip.outMs, 2000);
    EXPECT_FALSE(clip.reversed);
    // Any pass through ffmpeg would have rewritten the file, so equal bytes show that the download
    // was used as it came.
    EXPECT_EQ(test::readFile(result->path), stemBytes) << "no merge ran";
    EXPECT_EQ(project.library.value(clip.assetId).toObject().value(QStringLiteral("name")).toString(),
        QStringLiteral("speech-tone-4-2.wav · 伴奏"));
}

TEST_F(SeparationJobs, AnAccompanimentInAFolderNamedLikeVocalsIsStillTheAccompaniment)
{
    scriptSeparations();
    // This name puts "_vocals" into the path ahead of the file name, where a search of the whole
    // path for the stem would find the wrong one.
    open(speechProject(video, tone), QStringLiteral("x_vocals"));
    editor().selectIndices({}, {0}, {});
    ASSERT_TRUE(editor().separateSelectedAudio(QStringLiteral("instrumental")));
    ASSERT_TRUE(idle(QStringLiteral("mc")));
    const Project project = current();
    const QString assetId = project.music.at(0).assetId;
    // Makes sure the misleading folder name really is in the path; without it the label check
    // would prove nothing.
    ASSERT_TRUE(project.asset(assetId)->path.contains(QStringLiteral("x_vocals")));
    EXPECT_TRUE(project.library.value(assetId)
                    .toObject()
                    .value(QStringLiteral("name"))
                    .toString()
                    .endsWith(QStringLiteral(" · 伴奏")));
}

TEST_F(SeparationJobs, AMusicClipUnderASpeedCurveGetsAFullLengthMergedSource)
{
    scriptSeparations();
    Project project = speechProject(video, tone);
    MusicClip& music = project.music[0];
    // At rate 2.0 the clip lasts 1000 ms on the timeline and uses 2000 ms of source, from 0 to
    // 2000, which is also the length of the stem.
    music.inMs = 0;
    music.outMs = 1000;
    music.timing = QJsonObject{{QStringLiteral("rate"), 2.0}, {QStringLiteral("live"), true},
        {QStringLiteral("sourceIn"), 0}, {QStringLiteral("sourceOut"), 2000}, {QStringLiteral("sourceAsset"), "m"}};
    ASSERT_TRUE(project.valid());
    open(project);
    editor().selectIndices({}, {0}, {});
    ASSERT_TRUE(editor().separateSelectedAudio(QStringLiteral("vocals")));
    ASSERT_TRUE(idle(QStringLiteral("mc")));

    const Project after = current();
    const MusicClip& clip = after.music.at(0);
    const Asset* merged = after.asset(clip.assetId);
    ASSERT_NE(merged, nullptr) << entry(QStringLiteral("mc")).value(QStringLiteral("error")).toString().toStdString();
    EXPECT_TRUE(merged->path.endsWith(QStringLiteral("_vocals_source.wav")));
    // The timing refers to positions in the source, so the replacement has to be as long as the
    // whole asset for them to stay valid.
    EXPECT_EQ(merged->durationMs, after.asset(QStringLiteral("m"))->durationMs) << "a copy of the whole asset";
    EXPECT_EQ(clip.outMs, 1000) << "the clip keeps its range";
    // The timing names its source asset separately from the clip, and both have to move to the
    // merged file.
    EXPECT_EQ(clip.timing.value(QStringLiteral("sourceAsset")).toString(), clip.assetId);
    EXPECT_NEAR(double(test::probedDurationMs(merged->path)), 4000.0, 50.0);
}

struct LimitCase {
    const char* reason;
    int assets;
    int selected;
    bool accepted;
};

TEST_F(SeparationJobs, TheAssetLimitCountsWaitingSeparationsAndAcceptsExactly128)
{
    // The service does not answer, so the first three separations stay waiting and keep counting
    // towards the limit.
    server.on("POST", "/v1/jobs", test::hanging());
    for (const LimitCase& row : {LimitCase{"120 + 3 waiting + 5 is 128", 120, 5, true},
             LimitCase{"120 + 3 waiting + 6 is 129", 120, 6, false}}) {
        Project project = test::exportCanvas();
        project.assets << test::TestAsset(QStringLiteral("real"), tone).lasting(4000).rate(30).sound().audioOnly();
        // Starts at 1 because "real" is already the first asset; with 120 asked for, a1 to a119
        // fill the rest.
        for (int i = 1; i < row.assets; ++i)
            project.assets << test::TestAsset(QStringLiteral("a%1").arg(i), QStringLiteral("/missing/%1.wav").arg(i))
                                  .lasting(4000)
                                  .rate(30)
                                  .sound()
                                  .audioOnly();
        for (int i = 0; i < 3 + row.selected; ++i) {
            // The first three clips use the existing tone, since their sound must be extracted
            // before a request can be sent. The others name files that do not exist, as only the
            // count matters for them. Starting at i * 1000 with 1 s each, the clips do not
            // overlap.
            MusicClip clip
                = test::musicClip(i < 3 ? QStringLiteral("real") : QStringLiteral("a%1").arg(i), 0, 1000, i * 1000);
            clip.id = QStringLiteral("mc%1").arg(i);
            project.music << clip;
        }
        open(project);
        editor().selectIndices({}, {0, 1, 2}, {});
        ASSERT_TRUE(editor().separateSelectedAudio(QStringLiteral("vocals"))) << row.reason;
        // Waits until the first batch has reached the service before the second one is tried.
        ASSERT_TRUE(requested("POST", QStringLiteral("/v1/jobs")));
        QVariantList rest;
        for (int i = 3; i < 3 + row.selected; ++i)
            rest << i;
        editor().selectIndices({}, rest, {});
        // Created after the first batch, so it records only errors from the second.
        QSignalSpy errors(&editor(), &EditorController::error);
        EXPECT_EQ(editor().separateSelectedAudio(QStringLiteral("vocals")), row.accepted) << row.reason;
        // A refused batch queues nothing at all: the six clips are turned down together and the
        // three waiting operations remain.
        EXPECT_EQ(editor().clipOperations().size(), row.accepted ? 3 + row.selected : 3) << row.reason;
        if (!row.accepted) {
            ASSERT_EQ(errors.count(), 1) << row.reason;
            EXPECT_EQ(
                errors.at(0).at(0).toString(), QStringLiteral("工程素材数量已达上限，请先移除未使用素材再分离。"));
        }
        // The three waiting operations would otherwise carry over; they are cancelled before the
        // next row opens its own project.
        editor().cancelClipOperations();
        opened.reset();
    }
}

TEST_F(SeparationJobs, AStemOtherThanVocalsOrAccompanimentQueuesNothing)
{
    scriptSeparations();
    open(speechProject(video, tone));
    editor().selectIndices({0}, {0}, {});
    QSignalSpy errors(&editor(), &EditorController::error);
    EXPECT_FALSE(editor().separateSelectedAudio(QStringLiteral("drums")));
    // Stem names are matched with their case, so "Vocals" is refused as "drums" is. Both refusals
    // are silent, with no error signal.
    EXPECT_FALSE(editor().separateSelectedAudio(QStringLiteral("Vocals")));
    EXPECT_EQ(errors.count(), 0);
    EXPECT_TRUE(editor().clipOperations().isEmpty());
    EXPECT_TRUE(requestsWith("POST", QStringLiteral("/v1/jobs")).isEmpty());
}

TEST_F(SeparationJobs, AResultForATimelineInTheBackgroundChangesOnlyItsSnapshot)
{
    // Atomic because the scripted reply reads it while the test sets it. It is captured by
    // reference and stays false until the other timeline is open, which holds the job at
    // "running".
    std::atomic<bool> release{false};
    scriptJob(QStringLiteral("/v1/jobs"), QStringLiteral("job-1"), QStringLiteral("/v1/jobs/job-1/results/vocals"),
        stemBytes, [&release] {
            return release ? QByteArray(R"({"status":"succeeded"})") : QByteArray(R"({"status":"running"})");
        });
    open(speechProject(video, tone));
    editor().selectIndices({}, {0}, {});
    ASSERT_TRUE(editor().separateSelectedAudio(QStringLiteral("vocals")));
    // The job must already be polling before the timeline changes, so that its result arrives for
    // a timeline that is no longer active.
    ASSERT_TRUE(requested("GET", QStringLiteral("/v1/jobs/job-1")));
    const QString source = current().timelineId;
    ASSERT_TRUE(editor().addTimeline());
    const Project active = current();
    ASSERT_NE(active.timelineId, source);
    // Taken after addTimeline, so the step counted at the end belongs to the separation alone.
    const int undo = undoDepth(editor());
    QSignalSpy done(&editor(), &EditorController::taskCompleted);
    release = true;
    ASSERT_TRUE(waitUntil([&] { return done.count() == 1; }, 60000));

    const Project after = current();
    EXPECT_EQ(after.timelineId, active.timelineId);
    EXPECT_TRUE(after.music == active.music) << "the active timeline is untouched";
    // Assets are shared by all timelines of the project, so the new one appears here although the
    // active timeline's music has not changed.
    EXPECT_EQ(after.assets.size(), active.assets.size() + 1);
    QJsonObject snapshot;
    // Inactive timelines are kept as JSON and found by id. If none matched, the snapshot would
    // stay empty and the asset comparison below would fail.
    for (const QJsonObject& other : after.otherTimelines) {
        if (other.value(QStringLiteral("timelineId")).toString() == source)
            snapshot = other;
    }
    const QJsonObject stored = snapshot.value(QStringLiteral("music")).toArray().at(0).toObject();
    EXPECT_EQ(stored.value(QStringLiteral("assetId")).toString(), after.assets.last().id);
    EXPECT_EQ(undoDepth(editor()), undo + 1);
}

// While an import keeps the editor busy, the downloaded stem waits; ffmpeg is real for the
// extraction and held for the import.
class BusySeparation : public SeparationJobs {
protected:
    // Leaves a downloaded stem waiting behind a busy editor. The order matters: the job reaches
    // polling with the real ffmpeg, then the held one is installed and an import started, and only
    // then may the job succeed.
    void start()
    {
        scriptJob(QStringLiteral("/v1/jobs"), QStringLiteral("job-1"), QStringLiteral("/v1/jobs/job-1/results/vocals"),
            stemBytes, [this] {
                return released ? QByteArray(R"({"status":"succeeded"})") : QByteArray(R"({"status":"running"})");
            });
        open(speechProject(video, tone));
        editor().selectIndices({}, {0}, {});
        ASSERT_TRUE(editor().separateSelectedAudio(QStringLiteral("vocals")));
        ASSERT_TRUE(requested("GET", QStringLiteral("/v1/jobs/job-1")));
        // Looked up before the fake is installed, because the script needs the real program to run
        // once the gate opens.
        const QByteArray real = platform::ffmpegExecutable().toLocal8Bit();
        // The script sleeps until the file "import" exists in the gate folder, then becomes the
        // real ffmpeg with the same arguments, so the import finishes normally.
        fake = std::make_unique<test::FakeFfmpeg>("while [ ! -e '" + gate.filePath("import").toLocal8Bit()
            + "' ]; do sleep 0.05; done\nexec '" + real + "' \"$@\"");
        editor().importVideos({QUrl::fromLocalFile(importable)});
        ASSERT_TRUE(editor().isBusy());
        // Set only once the editor is known to be busy; earlier, the result could be applied
        // before the import blocked it.
        released = true;
        ASSERT_TRUE(waitUntil([this] { return stageOf(QStringLiteral("mc")) == QStringLiteral("等待应用"); }, 60000));
        EXPECT_TRUE(current().music.at(0).assetId == QStringLiteral("m")) << "nothing is applied while busy";
    }
    void TearDown() override
    {
        // Opens the gate before the base class cleans up, so a held ffmpeg can finish even in a
        // test that never opened it.
        test::writeFile(gate.filePath("import"), "go");
        SeparationJobs::TearDown();
    }

    std::atomic<bool> released{false};
    // A new folder for each test, so the gate begins closed. It is declared before `fake` and is
    // therefore destroyed after it.
    QTemporaryDir gate;
    std::unique_ptr<test::FakeFfmpeg> fake;
};

TEST_F(BusySeparation, TheCommitWaitsUntilTheEditorIsFree)
{
    start();
    // Lets the import finish; nothing else is needed for the waiting stem to be applied.
    test::writeFile(gate.filePath("import"), "go");
    ASSERT_TRUE(idle(QStringLiteral("mc")));
    EXPECT_NE(current().music.at(0).assetId, QStringLiteral("m"));
}

TEST_F(BusySeparation, CancellingRemovesTheDownloadedStem)
{
    start();
    const auto stems = [this] { return QDir(mediaFolder()).entryList({QStringLiteral("*_vocals.wav")}, QDir::Files); };
    // Confirms that the stem is on disk first, so that its absence after cancelling means
    // something.
    ASSERT_EQ(stems().size(), 1);
    // Acts on the audio clip that start() left selected. The checks follow without a wait, so the
    // operation and its file must be gone when the call returns.
    editor().cancelSelectedOperations();
    EXPECT_TRUE(editor().clipOperations().isEmpty());
    EXPECT_TRUE(stems().isEmpty());
    EXPECT_FALSE(editor().separationActive());
}

// A project already holding as many assets as it may, so a separation's result cannot join it.
Project fullProject(const QString& video, const QString& tone)
{
    Project project = speechProject(video, tone);
    // speechProject brings two assets and a2 to a127 add 126, which makes exactly 128.
    for (int i = 2; i < 128; ++i)
        project.assets << test::TestAsset(QStringLiteral("a%1").arg(i), QStringLiteral("/missing/%1.wav").arg(i))
                              .lasting(1000)
                              .rate(30)
                              .sound();
    return project;
}

TEST_F(SeparationJobs, AResultThatMakesTheProjectInvalidKeepsItsFileAndNamesIt)
{
    open(fullProject(video, tone));
    const Project before = current();
    const QString result = refusedResult();
    EXPECT_EQ(entry(QStringLiteral("c")).value(QStringLiteral("error")).toString(),
        QStringLiteral("工程素材数量已达上限，结果保存在：") + result);
    EXPECT_TRUE(QFileInfo::exists(result));
    // The whole project is compared, so a refused result may not leave a partial change such as a
    // new asset or altered clip settings.
    EXPECT_TRUE(current() == before);
}

// The note a finished job leaves is one whole sentence in the interface language, naming its file
// where that language puts it; a change of language announces the note again, worded anew.
TEST_F(SeparationJobs, AFinishedJobsNoteFollowsAChangeOfLanguage)
{
    UiLanguage* language = UiLanguage::instance();
    ASSERT_NE(language, nullptr);
    // Set before the job ends, so the first note is already worded in English.
    language->setLanguage(QStringLiteral("en"));
    open(fullProject(video, tone));
    const QString result = refusedResult();
    EXPECT_EQ(entry(QStringLiteral("c")).value(QStringLiteral("error")).toString(),
        QStringLiteral("The project has reached its media limit; the result was saved in: ") + result);
    EXPECT_EQ(
        entry(QStringLiteral("c")).value(QStringLiteral("operation")).toString(), QStringLiteral("Separate vocals"));

    // Created after the note exists, so the single signal counted below comes from the change of
    // language.
    QSignalSpy announced(&editor(), &EditorController::clipOperationsChanged);
    language->setLanguage(QStringLiteral("ar"));
    EXPECT_EQ(announced.count(), 1);
    EXPECT_EQ(entry(QStringLiteral("c")).value(QStringLiteral("error")).toString(),
        QStringLiteral("بلغ المشروع حد الوسائط؛ حُفظت النتيجة في: ") + result);
    // The note goes back to Chinese with the same file name, so it can be worded again any number
    // of times. This also leaves the shared language object in the language the other tests
    // expect.
    language->setLanguage(QStringLiteral("zh"));
    EXPECT_EQ(entry(QStringLiteral("c")).value(QStringLiteral("error")).toString(),
        QStringLiteral("工程素材数量已达上限，结果保存在：") + result);
}

TEST_F(SeparationJobs, SigningOutCancelsSeparations)
{
    // Keeps both separations unanswered, so they are still pending when the account signs out.
    server.on("POST", "/v1/jobs", test::hanging());
    server.on("POST", "/auth/logout", FakeHttpServer::Reply::json("{}"));
    open(speechProject(video, tone));
    editor().selectIndices({0}, {0}, {});
    ASSERT_TRUE(editor().separateSelectedAudio(QStringLiteral("vocals")));
    ASSERT_EQ(editor().clipOperations().size(), 2);
    Account::instance()->logout();
    // Checked straight after logout returns, without waiting: signing out has to clear the
    // operations at once.
    EXPECT_TRUE(editor().clipOperations().isEmpty());
    EXPECT_FALSE(editor().separationActive());
}

} // namespace
} // namespace tesk
