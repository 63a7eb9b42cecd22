/*
 * Drives music generation and stem extraction through a real editor and a scripted HTTP service. A
 * typical test opens a small project, scripts the service's answers, starts a job and waits on
 * signals, requests or stages. It then checks the project, the files in the generated folder and
 * the requests that were sent. Jobs are held open by a reply that hangs or a status that stays
 * unfinished, so that the state in between can be looked at.
 */
#include "SpeechJobs.h"
#include "app/UiLanguage.h"

#include <atomic>

namespace tesk {
namespace {

using test::FakeHttpServer;
using test::waitUntil;

// Base path of the one job the scripted service hands out: GET reads its status, DELETE drops it,
// and "/audio" below it gives the result.
const QString kMusicJob = QStringLiteral("/v1/jobs/mus-1");

// A 4 s tone "m" as audio clips "a", "b" and "c" at 0, 5 s and 10 s on lane 0, and a still "p"
// as main clip "s".
Project musicProject(const QString& tone, const QString& png)
{
    Project project = test::exportCanvas();
    project.assets << test::TestAsset(QStringLiteral("m"), tone).lasting(4000).rate(30).sound().audioOnly()
                   << test::TestAsset(QStringLiteral("p"), png).lasting(3000).picture(16, 16).rate(30).still();
    Clip still = test::mainClip(QStringLiteral("p"), 0, 3000, -1);
    still.id = QStringLiteral("s");
    project.clips << still;
    // Each clip plays the first 2000 ms of the tone. They are added in this order, so "a", "b" and
    // "c" have indexes 0, 1 and 2 in the music list, which the selections below use.
    for (const auto& [id, start] : {std::pair{"a", 0}, std::pair{"b", 5000}, std::pair{"c", 10000}}) {
        MusicClip clip = test::musicClip(QStringLiteral("m"), 0, 2000, start);
        clip.id = QString::fromLatin1(id);
        project.music << clip;
    }
    return project;
}

class MusicJobs : public test::SpeechJobs {
protected:
    void SetUp() override
    {
        SpeechJobs::SetUp();
        tone = test::speechTone(4);
        result = test::speechTone(2);
        png = testing::MediaFixtures::png();
        importable = testing::MediaFixtures::wav();
        ASSERT_FALSE(tone.isEmpty() || result.isEmpty() || png.isEmpty() || importable.isEmpty());
    }

    // The service makes every music job "mus-1", whose status `status` gives.
    void scriptMusic(std::function<QByteArray()> status = {})
    {
        // The result file is read at this moment and served from memory. Tests that pass no status
        // callback expect the job to succeed.
        scriptJob(QStringLiteral("/v1/music"), QStringLiteral("mus-1"), kMusicJob + QStringLiteral("/audio"),
            test::readFile(result), std::move(status));
    }

    QVariantMap simple(const QString& caption) const
    {
        return {{QStringLiteral("mode"), QStringLiteral("simple")}, {QStringLiteral("caption"), caption}};
    }

    QString generatedFolder() const { return mediaFolder() + QStringLiteral("/GeneratedMusic"); }

    QString tone;
    QString result;
    QString png;
    // A file an import can bring in while ffmpeg is held.
    QString importable;
};

TEST_F(MusicJobs, AGenerationLandsOnANewLaneAtThePlayheadOfItsStart)
{
    scriptMusic();
    open(musicProject(tone, png));
    // Must come before the job starts, since the new clip is expected at this playhead, with a
    // start of 1500.
    editor().seekTimeline(1500);
    const int undo = undoDepth(editor());
    QSignalSpy done(&editor(), &EditorController::taskCompleted);
    QSignalSpy progress(&editor(), &EditorController::musicGenerationChanged);
    const QString caption = QStringLiteral("  雨夜\n钢琴 ") + QString(60, QLatin1Char('x'));
    ASSERT_TRUE(editor().generateMusic(simple(caption), {}, {}));
    EXPECT_EQ(editor().musicGeneration().value(QStringLiteral("stage")).toString(), QStringLiteral("提交音乐生成"));
    EXPECT_TRUE(editor().musicGeneration().value(QStringLiteral("active")).toBool());
    EXPECT_FALSE(editor().generateMusic(simple(caption), {}, {})) << "one generation at a time";
    ASSERT_TRUE(waitUntil([&] { return done.count() == 1; }, 60000));
    EXPECT_EQ(done.at(0).at(0).toString(), QStringLiteral("生成音乐已加入素材库和时间线"));
    EXPECT_EQ(editor().statusText(), QStringLiteral("生成音乐已加入素材库和时间线"));
    EXPECT_TRUE(editor().musicGeneration().isEmpty());
    EXPECT_GE(progress.count(), 2);

    const Project project = current();
    const Asset& asset = project.assets.last();
    EXPECT_TRUE(asset.path.startsWith(generatedFolder() + QLatin1Char('/'))) << asset.path.toStdString();
    EXPECT_EQ(asset.durationMs, 2000);
    // The name takes the caption with its white space collapsed and cut to 48 characters: "雨夜 钢琴 "
    // uses 6 of them, which leaves room for 42 of the 60 x.
    EXPECT_EQ(project.library.value(asset.id).toObject().value(QStringLiteral("name")).toString(),
        QStringLiteral("生成音乐 · ") + (QStringLiteral("雨夜 钢琴 ") + QString(60, QLatin1Char('x'))).left(48));
    const MusicClip& clip = project.music.last();
    EXPECT_EQ(clip.assetId, asset.id);
    EXPECT_EQ(clip.startMs, 1500);
    EXPECT_EQ(clip.outMs, 2000);
    // Lane 0 already holds "a" at 0..2000, which a 2000 ms clip at 1500 would overlap.
    EXPECT_EQ(clip.lane, 1);
    EXPECT_EQ(project.audioLaneCount, 2);
    // Asset, lane and clip arrive as one undo step.
    EXPECT_EQ(undoDepth(editor()), undo + 1);
    const QJsonObject options
        = test::parsed(test::formParts(requestsWith("POST", QStringLiteral("/v1/music")).first()).first().body);
    EXPECT_EQ(options.value(QStringLiteral("caption")).toString(), caption) << "the options go as they came";
}

TEST_F(MusicJobs, AGenerationForATimelineInTheBackgroundLandsInItsSnapshot)
{
    // Keeps the job at "running" until the test has switched timelines. It is atomic because the
    // service's callback reads it while the test changes it.
    std::atomic<bool> release{false};
    scriptMusic([&release] {
        return release ? QByteArray(R"({"status":"succeeded"})") : QByteArray(R"({"status":"running"})");
    });
    open(musicProject(tone, png));
    const QString source = current().timelineId;
    ASSERT_TRUE(editor().generateMusic(simple(QStringLiteral("rain")), {}, {}));
    ASSERT_TRUE(requested("GET", kMusicJob));
    // The new timeline becomes the active one, and the one the job started from is kept as a
    // snapshot among the other timelines, where the result has to be looked up.
    ASSERT_TRUE(editor().addTimeline());
    const Project active = current();
    QSignalSpy done(&editor(), &EditorController::taskCompleted);
    QSignalSpy errors(&editor(), &EditorController::error);
    release = true;
    ASSERT_TRUE(waitUntil([&] { return done.count() == 1; }, 60000))
        << (errors.isEmpty() ? std::string() : errors.first().first().toString().toStdString());
    const Project after = current();
    EXPECT_EQ(after.timelineId, active.timelineId);
    EXPECT_TRUE(after.music == active.music);
    EXPECT_EQ(after.audioLaneCount, active.audioLaneCount);
    // Assets belong to the project and not to one timeline, so the new one shows up here although
    // the active timeline gains no clip and no lane.
    EXPECT_EQ(after.assets.size(), active.assets.size() + 1);
    for (const QJsonObject& snapshot : after.otherTimelines) {
        if (snapshot.value(QStringLiteral("timelineId")).toString() != source)
            continue;
        const QJsonArray music = snapshot.value(QStringLiteral("music")).toArray();
        ASSERT_EQ(music.size(), 4);
        EXPECT_EQ(music.last().toObject().value(QStringLiteral("assetId")).toString(), after.assets.last().id);
    }
}

// A limit that keeps the result off the timeline. The message is the whole error text, with %1
// where the path of the downloaded file goes.
struct NotPlacedCase {
    const char* reason;
    int extraAssets;
    int audioLanes;
    // Whether the asset still enters the library: it cannot when the asset limit is reached, but
    // it can when only the lanes are used up.
    bool assetKept;
    const char* message;
};

TEST_F(MusicJobs, AResultThatCannotBePlacedKeepsItsFileAndSaysSo)
{
    scriptMusic();
    for (const NotPlacedCase& row :
        {NotPlacedCase{"128 assets", 126, 1, false, "音乐已下载，但无法加入原时间线。文件保存在 %1"},
            NotPlacedCase{"32 audio lanes", 0, 32, true, "音乐已加入素材库，时间线无法再添加轨道"}}) {
        // In the first row 2 + 126 = 128 assets are present, so the result would be the 129th. The
        // second row fills lanes 0 to 31, 32 in all, so there is none left to add for the result.
        Project project = musicProject(tone, png);
        for (int i = 0; i < row.extraAssets; ++i)
            project.assets << test::TestAsset(QStringLiteral("x%1").arg(i), QStringLiteral("/missing/%1.wav").arg(i))
                                  .lasting(1000)
                                  .rate(30)
                                  .sound();
        // Every lane holds a clip, so that none is dropped as empty.
        for (int lane = 1; lane < row.audioLanes; ++lane) {
            MusicClip clip = test::musicClip(QStringLiteral("m"), 0, 1000, 0);
            clip.lane = lane;
            project.music << clip;
        }
        project.audioLaneCount = row.audioLanes;
        open(project);
        const Project before = current();
        QSignalSpy errors(&editor(), &EditorController::error);
        ASSERT_TRUE(editor().generateMusic(simple(QStringLiteral("rain")), {}, {})) << row.reason;
        ASSERT_TRUE(waitUntil([&] { return errors.count() >= 1; }, 60000)) << row.reason;
        ASSERT_EQ(errors.count(), 1) << errors.last().first().toString().toStdString();
        const QStringList files = QDir(generatedFolder()).entryList(QDir::Files);
        ASSERT_EQ(files.size(), 1) << row.reason;
        const QString path = generatedFolder() + QLatin1Char('/') + files.first();
        const QString message = QString::fromUtf8(row.message);
        // Only a text with %1 goes through arg(), which logs a warning for a string without a
        // place marker.
        EXPECT_EQ(errors.at(0).at(0).toString(), message.contains(QLatin1String("%1")) ? message.arg(path) : message)
            << row.reason;
        EXPECT_EQ(current().assets.size(), before.assets.size() + (row.assetKept ? 1 : 0)) << row.reason;
        EXPECT_TRUE(current().music == before.music) << row.reason;
        opened.reset();
        server.clearRequests();
    }
}

TEST_F(MusicJobs, ServiceTextsNamingTheModelAreShownAsTheEditorsOwn)
{
    // Counts the status polls: the first answers "running" with a stage, later ones "failed". The
    // counter is shared because the lambda is stored as a copy and must keep counting on the same
    // number.
    auto polls = std::make_shared<int>(0);
    scriptMusic([polls] {
        return (*polls)++ == 0 ? QByteArray(R"({"status":"running","stage":"Loading ACE-STEP","progress":0.1})")
                               : QByteArray(R"({"status":"failed","error":"MusicGenerationError: 歌词太长"})");
    });
    open(musicProject(tone, png));
    QStringList stages;
    QObject::connect(&editor(), &EditorController::musicGenerationChanged, &editor(),
        [&] { stages << editor().musicGeneration().value(QStringLiteral("stage")).toString(); });
    QSignalSpy errors(&editor(), &EditorController::error);
    ASSERT_TRUE(editor().generateMusic(simple(QStringLiteral("rain")), {}, {}));
    ASSERT_TRUE(waitUntil([&] { return errors.count() == 1; }, 60000));
    EXPECT_EQ(errors.at(0).at(0).toString(), QStringLiteral("歌词太长"));
    EXPECT_TRUE(stages.contains(QStringLiteral("正在准备音乐生成"))) << stages.join(' ').toStdString();
    EXPECT_TRUE(editor().musicGeneration().isEmpty());
    EXPECT_TRUE(QDir(generatedFolder()).entryList(QDir::Files).isEmpty());
    // The failed job is dropped at the service; that request ends before the test does, so none
    // is in flight when the application goes.
    ASSERT_TRUE(waitUntil(
        [this] {
            for (const FakeHttpServer::Request& request : serviceRequests())
                if (request.method == "DELETE")
                    return true;
            return false;
        },
        10000));
    test::settle(300);
    // Objects marked with deleteLater wait for an event loop to remove them, and the test is about
    // to end, so their deletion is carried out here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(MusicJobs, RefusalsSayWhyAndSigningOutFirstAsksForSignIn)
{
    open(musicProject(tone, png));
    QSignalSpy errors(&editor(), &EditorController::error);
    // The mode is matched exactly, so the capital letter alone makes it invalid.
    EXPECT_FALSE(editor().generateMusic({{QStringLiteral("mode"), QStringLiteral("Simple")}}, {}, {}));
    // Mode and caption are fine here, so the refusal comes from the source, which is an http
    // address instead of a local file.
    EXPECT_FALSE(editor().generateMusic(
        {{QStringLiteral("mode"), QStringLiteral("cover")}, {QStringLiteral("caption"), QStringLiteral("c")}},
        QUrl(QStringLiteral("http://127.0.0.1/a.wav")), {}));
    server.on("POST", "/auth/logout", FakeHttpServer::Reply::json("{}"));
    Account::instance()->logout();
    EXPECT_FALSE(editor().generateMusic(simple(QStringLiteral("rain")), {}, {}));
    QStringList texts;
    for (const QList<QVariant>& signal : errors)
        texts << signal.at(0).toString();
    EXPECT_EQ(texts, (QStringList{"请选择有效的音乐生成方式", "请选择有效的源音频或参考音频", "请先登录"}));
    EXPECT_TRUE(requestsWith("POST", QStringLiteral("/v1/music")).isEmpty());
}

TEST_F(MusicJobs, CancellingOrSigningOutTellsTheServiceToDropTheJob)
{
    // A job that stays queued never finishes by itself, so its end can come only from the cancel
    // or the sign-out.
    scriptMusic([] { return QByteArray(R"({"status":"queued","ahead":2})"); });
    server.on("DELETE", kMusicJob, FakeHttpServer::Reply::json("{}"));
    server.on("POST", "/auth/logout", FakeHttpServer::Reply::json("{}"));
    open(musicProject(tone, png));
    QSignalSpy changes(&editor(), &EditorController::musicGenerationChanged);
    editor().cancelMusicGeneration();
    EXPECT_EQ(changes.count(), 0) << "nothing runs, nothing is announced";

    ASSERT_TRUE(editor().generateMusic(simple(QStringLiteral("rain")), {}, {}));
    ASSERT_TRUE(requested("GET", kMusicJob));
    editor().cancelMusicGeneration();
    EXPECT_TRUE(editor().musicGeneration().isEmpty());
    ASSERT_TRUE(requested("DELETE", kMusicJob));

    // Forgets the first DELETE, which would otherwise satisfy the last check without the sign-out
    // having sent one.
    server.clearRequests();
    ASSERT_TRUE(editor().generateMusic(simple(QStringLiteral("rain")), {}, {}));
    ASSERT_TRUE(requested("GET", kMusicJob));
    Account::instance()->logout();
    EXPECT_TRUE(editor().musicGeneration().isEmpty());
    ASSERT_TRUE(requested("DELETE", kMusicJob));
}

TEST_F(MusicJobs, TheProjectFolderOpensOnlyWhenThereIsOne)
{
    EditorFixture bare;
    QSignalSpy silent(bare.editor.get(), &EditorController::error);
    bare->openProjectFolder();
    EXPECT_EQ(silent.count(), 0);

    open(musicProject(tone, png));
    const QString folder = QFileInfo(editor().openProjectPath()).absolutePath();
    // The project stays open in the editor while its folder is gone from disk, so the call has a
    // path that cannot be opened.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    QSignalSpy errors(&editor(), &EditorController::error);
    editor().openProjectFolder();
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(0).toString(), QStringLiteral("无法打开工程目录"));
}

// ---- Stem extraction ----

TEST_F(MusicJobs, StemsAreTwelveAndNamedByTheirIds)
{
    open(musicProject(tone, png));
    const QVariantList options = editor().musicStemOptions();
    ASSERT_EQ(options.size(), 12);
    EXPECT_EQ(options.at(2).toList(), (QVariantList{QStringLiteral("drums"), QStringLiteral("鼓")}));
    // Clips are selected, so the refusal below is due to "Drums" alone: ids are matched with their
    // case.
    editor().selectIndices({0}, {0}, {});
    EXPECT_FALSE(editor().extractSelectedStem(QStringLiteral("Drums")));
    EXPECT_TRUE(editor().clipOperations().isEmpty());
}

TEST_F(MusicJobs, AnExtractedStemLandsBelowItsClipOnANewLane)
{
    scriptMusic();
    open(musicProject(tone, png));
    const int undo = undoDepth(editor());
    // The still is skipped; the music clip is taken.
    editor().selectIndices({0}, {1}, {});
    ASSERT_TRUE(editor().extractSelectedStem(QStringLiteral("drums")));
    ASSERT_EQ(editor().clipOperations().size(), 1);
    ASSERT_TRUE(idle(QStringLiteral("b")));

    const Project project = current();
    const MusicClip& clip = project.music.last();
    EXPECT_EQ(clip.startMs, 5000);
    EXPECT_EQ(clip.outMs, 2000) << "never longer than the source clip";
    EXPECT_EQ(clip.lane, 1);
    EXPECT_EQ(project.library.value(clip.assetId).toObject().value(QStringLiteral("name")).toString(),
        QStringLiteral("speech-tone-4-2 · 提取声部 · 鼓"));
    EXPECT_EQ(QDir(generatedFolder()).entryList(QDir::Files),
        QStringList{QFileInfo(project.asset(clip.assetId)->path).fileName()})
        << "only the stem stays";
    // The form has two parts, with the options first. An extraction sends just the mode and the
    // stem's id, without a caption.
    const QList<test::FormPart> parts = test::formParts(requestsWith("POST", QStringLiteral("/v1/music")).first());
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(test::parsed(parts.at(0).body),
        (QJsonObject{{QStringLiteral("mode"), QStringLiteral("extract")},
            {QStringLiteral("tracks"), QJsonArray{QStringLiteral("drums")}}}));
    EXPECT_EQ(undoDepth(editor()), undo + 1);
}

// A stem job keeps its name in source form: the clip shows the name, stem and all, in the language
// of the moment, and a change of language renames the running job in place.
TEST_F(MusicJobs, AStemJobsNameFollowsAChangeOfLanguage)
{
    // The request is never answered, so the job is still running when the language changes.
    server.on("POST", "/v1/music", test::hanging());
    UiLanguage* language = UiLanguage::instance();
    ASSERT_NE(language, nullptr);
    language->setLanguage(QStringLiteral("en"));
    open(musicProject(tone, png));
    editor().selectIndices({}, {0}, {});
    ASSERT_TRUE(editor().extractSelectedStem(QStringLiteral("drums")));
    EXPECT_EQ(entry(QStringLiteral("a")).value(QStringLiteral("operation")).toString(),
        QStringLiteral("Extract part · Drums"));

    QSignalSpy announced(&editor(), &EditorController::clipOperationsChanged);
    language->setLanguage(QStringLiteral("ja"));
    EXPECT_EQ(announced.count(), 1);
    EXPECT_EQ(entry(QStringLiteral("a")).value(QStringLiteral("operation")).toString(),
        QStringLiteral("パートを抽出 · ドラム"));
    // Going back to Chinese also matters to the tests that follow: the language object is shared
    // by the whole process, and their expected texts are Chinese.
    language->setLanguage(QStringLiteral("zh"));
    EXPECT_EQ(
        entry(QStringLiteral("a")).value(QStringLiteral("operation")).toString(), QStringLiteral("提取声部 · 鼓"));
    editor().cancelClipOperations();
}

TEST_F(MusicJobs, AReversedSpeedCurvedClipSendsASourceExactlyAsLongAsTheClip)
{
    server.on("POST", "/v1/music", test::hanging());
    Project project = musicProject(tone, png);
    // The source range 0..3000 at rate 2 lasts 3000 / 2 = 1500 ms, which agrees with the 1500 ms
    // between in and out.
    MusicClip& clip = project.music[0];
    clip.inMs = 0;
    clip.outMs = 1500;
    clip.reversed = true;
    clip.timing = QJsonObject{{QStringLiteral("rate"), 2.0}, {QStringLiteral("live"), true},
        {QStringLiteral("sourceIn"), 0}, {QStringLiteral("sourceOut"), 3000}, {QStringLiteral("sourceAsset"), "m"}};
    ASSERT_TRUE(project.valid());
    open(project);
    editor().selectIndices({}, {0}, {});
    ASSERT_TRUE(editor().extractSelectedStem(QStringLiteral("bass")));
    ASSERT_TRUE(requested("POST", QStringLiteral("/v1/music")));
    const QStringList sources = QDir(generatedFolder()).entryList({QStringLiteral("*.source.wav")}, QDir::Files);
    ASSERT_EQ(sources.size(), 1);
    // The speed is already applied to the file that is sent: it lasts 1500 ms, not the 3000 ms of
    // tone it was cut from.
    EXPECT_EQ(test::probedDurationMs(generatedFolder() + QLatin1Char('/') + sources.first()), 1500);
    editor().cancelClipOperations();
    EXPECT_TRUE(QDir(generatedFolder()).entryList(QDir::Files).isEmpty()) << "cancelling removes the files";
}

TEST_F(MusicJobs, ClipsOverTenMinutesAreRefusedAndTwoExtractionsRunAtOnce)
{
    server.on("POST", "/v1/music", test::hanging());
    // 601 s of silence, one second over the limit. Mono at 8 kHz with 8-bit samples keeps the file
    // under 5 MB.
    const QString longTone = testing::fixtures_detail::made(QStringLiteral("speech-long.wav"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("anullsrc=r=8000:cl=mono"),
            QStringLiteral("-t"), QStringLiteral("601"), QStringLiteral("-c:a"), QStringLiteral("pcm_u8")});
    ASSERT_FALSE(longTone.isEmpty());
    Project project = musicProject(tone, png);
    project.assets << test::TestAsset(QStringLiteral("long"), longTone).lasting(601000).rate(30).sound().audioOnly();
    MusicClip tooLong = test::musicClip(QStringLiteral("long"), 0, 600001, 20000);
    tooLong.id = QStringLiteral("long-clip");
    tooLong.lane = 1;
    project.music << tooLong;
    project.audioLaneCount = 2;
    open(project);

    // Index 3 comes after "a", "b" and "c". The extraction is accepted at first, and the limit is
    // reported on the clip's entry, not through the return value.
    editor().selectIndices({}, {3}, {});
    ASSERT_TRUE(editor().extractSelectedStem(QStringLiteral("fx")));
    ASSERT_TRUE(idle(QStringLiteral("long-clip")));
    EXPECT_EQ(entry(QStringLiteral("long-clip")).value(QStringLiteral("error")).toString(),
        QStringLiteral("源音频最长为 10 分钟"));

    editor().selectIndices({}, {0, 1, 2}, {});
    ASSERT_TRUE(editor().extractSelectedStem(QStringLiteral("fx")));
    ASSERT_TRUE(waitUntil([this] { return requestsWith("POST", QStringLiteral("/v1/music")).size() == 2; }, 60000));
    // Two requests have arrived by now. The pause gives a third the chance to appear before the
    // count is checked again, since a single look could come too early.
    test::settle(300);
    EXPECT_EQ(requestsWith("POST", QStringLiteral("/v1/music")).size(), 2);
    int waiting = 0;
    for (const QString& id : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")})
        waiting += stageOf(id) == QStringLiteral("等待处理") ? 1 : 0;
    EXPECT_EQ(waiting, 1);
    editor().cancelClipOperations();
    // Both cancellations reach the service and end before the test does: a request still in
    // flight when the application goes would leave the network manager's thread behind.
    const auto cancellations = [this] {
        int count = 0;
        for (const FakeHttpServer::Request& request : serviceRequests())
            count += request.method == "DELETE" ? 1 : 0;
        return count;
    };
    // The waiting clip never reached the service, so two requests to drop a job are expected and
    // not three.
    ASSERT_TRUE(waitUntil([&] { return cancellations() == 2; }, 60000));
    test::settle(300);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(MusicJobs, AStemWaitsWhileTheEditorIsBusy)
{
    std::atomic<bool> release{false};
    scriptMusic([&release] {
        return release ? QByteArray(R"({"status":"succeeded"})") : QByteArray(R"({"status":"running"})");
    });
    open(musicProject(tone, png));
    editor().selectIndices({}, {0}, {});
    ASSERT_TRUE(editor().extractSelectedStem(QStringLiteral("drums")));
    // The service has the job by now, so its source is already sent and the ffmpeg held below
    // delays the import, not the upload.
    ASSERT_TRUE(requested("GET", kMusicJob));
    QTemporaryDir gate;
    const QByteArray real = platform::ffmpegExecutable().toLocal8Bit();
    // Each start of the fake waits in a loop until the gate file exists, then goes on as the real
    // program with the same arguments. Until then the import cannot finish and keeps the editor
    // busy.
    test::FakeFfmpeg fake("while [ ! -e '" + gate.filePath("import").toLocal8Bit() + "' ]; do sleep 0.05; done\nexec '"
        + real + "' \"$@\"");
    editor().importVideos({QUrl::fromLocalFile(importable)});
    ASSERT_TRUE(editor().isBusy());
    // Counts the clips whose file lies in the generated folder. The project is fetched on each
    // call, so the count follows changes made after this point.
    const auto stems = [this] {
        const Project project = current();
        return std::count_if(project.music.cbegin(), project.music.cend(),
            [&](const MusicClip& clip) { return project.asset(clip.assetId)->path.startsWith(generatedFolder()); });
    };
    release = true;
    // The service is done, but the result is held at this stage as long as the import runs.
    ASSERT_TRUE(waitUntil([this] { return stageOf(QStringLiteral("a")) == QStringLiteral("等待应用"); }, 60000));
    EXPECT_EQ(stems(), 0);
    // Creating the gate file lets the import finish, and the waiting stem is then applied without
    // another call from the test.
    test::writeFile(gate.filePath("import"), "go");
    ASSERT_TRUE(idle(QStringLiteral("a")));
    EXPECT_EQ(stems(), 1);
}

} // namespace
} // namespace tesk
