/*
 * Runs the editor's subtitle recognition end to end against a scripted HTTP service and checks
 * what is left in the task rows, the project, the undo history and on disk. A recognition makes a
 * task for a clip, mixes its sound with ffmpeg into a temporary folder, uploads the mix, polls the
 * job and writes the transcript's cues into the project as text clips. Tests script the service
 * before they start a recognition, and those that need a job to stay open hold it through the
 * shared `released` flag. A second fixture swaps ffmpeg for a script that does not finish its
 * mixes in time, so that queueing, cancelling and closing can be watched half-way.
 */
#include "SpeechJobs.h"
#include "app/UiLanguage.h"

#include <QJsonArray>
#include <QMetaProperty>
#include <atomic>
#include <signal.h>

namespace tesk {
namespace {

using test::FakeHttpServer;
using test::waitUntil;

// The 4 s video "v" as main clip "c" over [0, 2000) and on video lane 1 as clip "d" over [0, 2000),
// and the 4 s tone "m" as audio clip "mc" from 500 playing [0, 2000).
Project recognitionProject(const QString& video, const QString& tone)
{
    Project project = test::exportCanvas();
    project.positioned = true;
    project.assets << test::TestAsset(QStringLiteral("v"), video).lasting(4000).picture(160, 120).rate(25).sound()
                   << test::TestAsset(QStringLiteral("m"), tone).lasting(4000).rate(30).sound().audioOnly();
    Clip clip = test::mainClip(QStringLiteral("v"), 0, 2000, 0);
    // Fixed ids let a test name the clip in editor calls and find its cues later through their
    // `sourceClipId`.
    clip.id = QStringLiteral("c");
    project.clips << clip;
    Clip above = test::mainClip(QStringLiteral("v"), 0, 2000, 0);
    above.id = QStringLiteral("d");
    above.lane = 1;
    project.clips << above;
    // Covers lane 0 of "c" and lane 1 of "d"; a test that moves "d" down to lane 0 sets this back
    // to 1.
    project.videoLaneCount = 2;
    MusicClip music = test::musicClip(QStringLiteral("m"), 0, 2000, 500);
    music.id = QStringLiteral("mc");
    project.music << music;
    return project;
}

// Compact JSON, so that the size measured by the word timing test is data and not indentation.
QByteArray transcriptBytes(const QJsonArray& cues)
{
    return QJsonDocument(
        QJsonObject{{QStringLiteral("cues"), cues}, {QStringLiteral("language"), QStringLiteral("zh")}})
        .toJson(QJsonDocument::Compact);
}

// Times count from the start of the uploaded sound, not of the timeline: a cue at 100 for "mc",
// which plays from 500, lands at 600.
QJsonObject cue(qint64 start, qint64 end, const QString& text)
{
    return QJsonObject{
        {QStringLiteral("startMs"), start}, {QStringLiteral("endMs"), end}, {QStringLiteral("text"), text}};
}

// Picks cues by their origin, not by lane or time, and keeps the order of `project.texts`, which
// the tests index into. A text without the "auto" key reads as false and is left out.
QList<TextClip> automaticCues(const Project& project, const QString& source)
{
    QList<TextClip> cues;
    for (const TextClip& clip : project.texts)
        if (clip.subtitle.value(QStringLiteral("auto")).toBool()
            && clip.subtitle.value(QStringLiteral("sourceClipId")).toString() == source)
            cues.append(clip);
    return cues;
}

class SubtitleRecognition : public test::SpeechJobs {
protected:
    void SetUp() override
    {
        // The override replaces the base setup, so it has to be called here, before anything that
        // relies on it.
        SpeechJobs::SetUp();
        video = test::speechVideo();
        tone = test::speechTone(4);
        // A fatal failure in SetUp keeps the test body from running, so no test starts with an
        // empty media path.
        ASSERT_FALSE(video.isEmpty() || tone.isEmpty());
    }

    // The service transcribes every upload as `cues`, once `released` says so.
    void scriptTranscripts(const QJsonArray& cues)
    {
        // Uploads share the one job id, so two clips recognised together receive the same cues.
        // The lambda reads `released` when the status is asked for, which lets a test finish the
        // job in mid-run by setting the flag.
        scriptJob(QStringLiteral("/v1/transcriptions"), QStringLiteral("job-1"),
            QStringLiteral("/v1/jobs/job-1/transcript"), transcriptBytes(cues), [this] {
                return released ? QByteArray(R"({"status":"succeeded"})") : QByteArray(R"({"status":"running"})");
            });
    }

    QVariantList tasks() { return editor().subtitleTasks(); }
    // Row 0 is the newest task. An index past the end gives an empty map, so a missing row shows
    // up as a failed comparison and not as a crash.
    QVariantMap taskRow(int index) { return tasks().value(index).toMap(); }
    // True for an empty list as well, so a test first makes sure that its tasks exist. Success,
    // failure and cancelling all count as ended.
    bool allEnded()
    {
        const QVariantList rows = tasks();
        return std::none_of(rows.cbegin(), rows.cend(),
            [](const QVariant& row) { return row.toMap().value(QStringLiteral("active")).toBool(); });
    }
    // Looks at the disk afresh on each call; an empty list after a task has ended shows that its
    // mix was removed.
    QStringList mixFolders() const
    {
        return QDir(temp.path()).entryList({QStringLiteral("tesk-subtitles-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    }

    QString video;
    QString tone;
    // Atomic, since a test sets it while the service's status lambda may be reading it. It starts
    // as true, so tests that do not care about the waiting stage can ignore it.
    std::atomic<bool> released{true};
};

TEST_F(SubtitleRecognition, TheWholeTimelineGivesATaskAndALanePerSoundingClip)
{
    scriptTranscripts(QJsonArray{cue(0, 500, QStringLiteral("你好")), cue(600, 1000, QStringLiteral("世界"))});
    Project project = recognitionProject(video, tone);
    // `false` means a video lane here, so this mutes the lane of "d" and leaves "c" and "mc" as
    // the clips to be heard.
    project.track(false, 1).muted = true;
    open(project);
    // Created before the start, so that no completion can slip past it.
    QSignalSpy completed(&editor(), &EditorController::taskCompleted);
    const int undo = undoDepth(editor());
    ASSERT_TRUE(editor().canRecognizeTimelineSubtitles());
    ASSERT_TRUE(editor().recognizeSubtitles(true));
    ASSERT_EQ(tasks().size(), 2) << "the clip on the muted lane is not heard";
    EXPECT_TRUE(editor().clipBusy(QStringLiteral("c")));
    EXPECT_TRUE(editor().clipBusy(QStringLiteral("mc")));
    // Row 1 is "c": its task was made first and "mc" was then put in front of it.
    EXPECT_EQ(taskRow(1).value(QStringLiteral("stage")).toString(), QStringLiteral("提取时间线声音"));
    EXPECT_EQ(entry(QStringLiteral("c")).value(QStringLiteral("operation")).toString(), QStringLiteral("识别字幕"));

    ASSERT_TRUE(waitUntil([this] { return allEnded(); }, 120000));
    for (const QVariant& row : tasks()) {
        const QVariantMap task = row.toMap();
        EXPECT_EQ(task.value(QStringLiteral("stage")).toString(), QStringLiteral("已生成 2 条字幕"))
            << task.value(QStringLiteral("error")).toString().toStdString();
        EXPECT_EQ(task.value(QStringLiteral("cueCount")).toInt(), 2);
        EXPECT_EQ(task.value(QStringLiteral("progress")).toDouble(), 1.0);
    }
    EXPECT_EQ(taskRow(1).value(QStringLiteral("name")).toString(), QStringLiteral("speech-video.mp4"));
    EXPECT_EQ(taskRow(0).value(QStringLiteral("name")).toString(), QStringLiteral("speech-tone-4-2.wav"));
    ASSERT_EQ(completed.count(), 2);
    EXPECT_EQ(completed.at(0).at(0).toString(), QStringLiteral("字幕识别完成，已生成 2 条字幕"));

    const Project after = current();
    // From here on `video` is the list of cues and hides the fixture's path of the same name.
    const QList<TextClip> video = automaticCues(after, QStringLiteral("c"));
    const QList<TextClip> music = automaticCues(after, QStringLiteral("mc"));
    ASSERT_EQ(video.size(), 2);
    ASSERT_EQ(music.size(), 2);
    EXPECT_EQ(video.at(0).startMs, 0);
    EXPECT_EQ(video.at(1).text, QStringLiteral("世界"));
    EXPECT_EQ(music.at(0).startMs, 500) << "placed where the music clip plays";
    EXPECT_NE(video.at(0).lane, music.at(0).lane) << "two sources never share a lane";
    EXPECT_FALSE(editor().clipBusy(QStringLiteral("c")));
    // Each task writes its cues as an undo step of its own, hence two more.
    EXPECT_EQ(undoDepth(editor()), undo + 2);
    EXPECT_TRUE(mixFolders().isEmpty());
    // Both mixes went to the service, each as its own upload.
    EXPECT_EQ(requestsWith("POST", QStringLiteral("/v1/transcriptions")).size(), 2);
}

TEST_F(SubtitleRecognition, AClipOverThirtyMinutesOrOnALockedTrackIsNotOffered)
{
    // 31 minutes of silence, small enough as 8 kHz mono.
    const QString silence = testing::fixtures_detail::made(QStringLiteral("speech-silence-31min.wav"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("anullsrc=r=8000:cl=mono"),
            QStringLiteral("-t"), QStringLiteral("1860"), QStringLiteral("-c:a"), QStringLiteral("pcm_s16le")});
    ASSERT_FALSE(silence.isEmpty());
    Project project = recognitionProject(video, tone);
    // 1,860 s are 1,860,000 ms. At 8,000 samples of two bytes a second the file comes to just
    // under 30 MB.
    project.assets << test::TestAsset(QStringLiteral("long"), silence).lasting(1860000).rate(30).sound().audioOnly();
    // The limit is 30 × 60 × 1,000 = 1,800,000 ms and is inclusive: this clip is one millisecond
    // over it, "exact" sits right on it. Both use the same 31 minute asset, so the length the clip
    // plays decides, not that of its source.
    MusicClip longer = test::musicClip(QStringLiteral("long"), 0, 1800001, 5000);
    longer.id = QStringLiteral("long");
    project.music << longer;
    MusicClip exact = test::musicClip(QStringLiteral("long"), 0, 1800000, 5000);
    exact.id = QStringLiteral("exact");
    // Both clips start at 5000, so they need separate lanes to avoid overlapping.
    exact.lane = 1;
    project.music << exact;
    project.audioLaneCount = 2;
    project.track(false, 1).locked = true;
    open(project);
    EXPECT_FALSE(editor().canRecognizeClipSubtitles(QStringLiteral("long"), true));
    EXPECT_TRUE(editor().canRecognizeClipSubtitles(QStringLiteral("exact"), true));
    EXPECT_FALSE(editor().canRecognizeClipSubtitles(QStringLiteral("d"), false)) << "its lane is locked";
    EXPECT_TRUE(editor().canRecognizeClipSubtitles(QStringLiteral("c"), false));
    // Starting applies the same rule as the query: the refusal leaves neither a task row nor an
    // upload behind.
    EXPECT_FALSE(editor().recognizeSubtitles(false, QStringLiteral("long"), true));
    EXPECT_TRUE(tasks().isEmpty());
    EXPECT_TRUE(requestsWith("POST", QStringLiteral("/v1/transcriptions")).isEmpty());
}

TEST_F(SubtitleRecognition, SigningOutCancelsAndSignedOutNothingStarts)
{
    // Keeps the job at "running", so that signing out meets a task that is still active.
    released = false;
    scriptTranscripts({});
    open(recognitionProject(video, tone));
    ASSERT_TRUE(editor().recognizeSubtitles(false, QStringLiteral("mc"), true));
    // The first poll shows that mixing and uploading are over, which pins the sign-out to the
    // polling stage.
    ASSERT_TRUE(requested("GET", QStringLiteral("/v1/jobs/job-1")));
    Account::instance()->logout();
    // Checked without waiting: the task has to be cancelled and the clip free by the time
    // `logout()` returns.
    EXPECT_EQ(taskRow(0).value(QStringLiteral("stage")).toString(), QStringLiteral("已取消"));
    EXPECT_FALSE(editor().clipBusy(QStringLiteral("mc")));
    EXPECT_FALSE(editor().recognizeSubtitles(false, QStringLiteral("mc"), true));
    // The cancelled task keeps its row, and the refused second start adds none.
    EXPECT_EQ(tasks().size(), 1);
}

TEST_F(SubtitleRecognition, ACompoundClipIsHeardThroughAMonoMixOfItsLength)
{
    // The submission never answers: the mix stays on disk to be looked at.
    server.on("POST", QStringLiteral("/v1/transcriptions"), test::hanging());
    Project project = recognitionProject(video, tone);
    // "c" now plays [0, 1500) and "d" follows on the same lane with source [1500, 3000), so the
    // compound lasts 1500 + 1500 = 3000 ms, the length probed below.
    project.clips[0].outMs = 1500;
    project.clips[1].lane = 0;
    project.clips[1].startMs = 1500;
    project.clips[1].inMs = 1500;
    project.clips[1].outMs = 3000;
    project.videoLaneCount = 1;
    project.music.clear();
    open(project);
    editor().selectIndices({0, 1}, {}, {});
    ASSERT_TRUE(editor().createCompound());
    const Project compound = current();
    ASSERT_EQ(compound.clips.size(), 1);
    // The compound has an id of its own, so it is read back from the project.
    const QString id = compound.clips.at(0).id;
    ASSERT_TRUE(compound.virtualAsset(compound.clips.at(0).assetId));
    ASSERT_TRUE(editor().canRecognizeClipSubtitles(id, false));

    ASSERT_TRUE(editor().recognizeSubtitles(false, id, false));
    // Once the upload has arrived the mix is complete, so the file can be probed without catching
    // it half written.
    ASSERT_TRUE(requested("POST", QStringLiteral("/v1/transcriptions")));
    ASSERT_EQ(mixFolders().size(), 1);
    // Named by the editor's process id, so that a later start-up sweep knows it when the editor
    // was killed.
    EXPECT_TRUE(
        mixFolders().at(0).startsWith(QStringLiteral("tesk-subtitles-%1-").arg(QCoreApplication::applicationPid())))
        << mixFolders().at(0).toStdString();
    const QString wav = temp.filePath(mixFolders().at(0) + QStringLiteral("/mix.wav"));
    const test::ToolRun probe = test::runFfprobe({QStringLiteral("-v"), QStringLiteral("error"),
        QStringLiteral("-show_entries"), QStringLiteral("stream=codec_name,sample_rate,channels"),
        QStringLiteral("-of"), QStringLiteral("csv=p=0"), wav});
    // ffprobe prints codec, sample rate and channel count: 16-bit PCM at 16 kHz with one channel.
    EXPECT_EQ(QString::fromUtf8(probe.output).trimmed(), QStringLiteral("pcm_s16le,16000,1"));
    EXPECT_NEAR(double(test::probedDurationMs(wav)), 3000.0, 40.0);

    // Cancelling goes by token, because a row's index shifts as newer tasks are put in front of
    // it.
    editor().cancelSubtitle(taskRow(0).value(QStringLiteral("token")).toString());
    EXPECT_TRUE(mixFolders().isEmpty());
    EXPECT_FALSE(editor().clipBusy(id));
    EXPECT_EQ(taskRow(0).value(QStringLiteral("stage")).toString(), QStringLiteral("已取消"));
    // Cancelling is not a failure, so the row carries no error text.
    EXPECT_TRUE(taskRow(0).value(QStringLiteral("error")).toString().isEmpty());
}

// A stand-in ffmpeg holds every mix until the test ends (noting its process id); any other use
// fails at once.
class HeldMixes : public SubtitleRecognition {
protected:
    // The fake goes in last: it turns away any call that is not a mix, so the base setup has to
    // have its media by then.
    void SetUp() override
    {
        SubtitleRecognition::SetUp();
        ASSERT_TRUE(gate.isValid());
        // The arguments tell a mix apart by the name `mix.filters`. `$$` is the shell's process
        // id, and `exec` lets sleep take over that same process, so the id noted is the one that
        // has to die on a cancel. The hold lasts 60 s, which bounds how long a test may rely on
        // it.
        fake = std::make_unique<test::FakeFfmpeg>(
            "case \"$*\" in *mix.filters*) echo $$ >> '" + pids().toLocal8Bit() + "'; exec sleep 60;; esac\nexit 1");
    }
    QString pids() const { return gate.filePath(QStringLiteral("pids")); }
    // Lists the mixes started so far, not those still running: ids stay after a cancel, so a
    // growing count means that another task began. The empty piece after the last newline is
    // skipped.
    QList<qint64> held() const
    {
        QList<qint64> ids;
        for (const QByteArray& line : test::readFile(pids()).split('\n'))
            if (!line.trimmed().isEmpty())
                ids.append(line.trimmed().toLongLong());
        return ids;
    }
    // Signal 0 delivers nothing and only checks that the process exists. One that has ended but is
    // not yet reaped still counts as alive.
    static bool alive(qint64 pid) { return ::kill(pid_t(pid), 0) == 0; }

    // Five main clips of 400 ms, end to end.
    Project fiveClips() const
    {
        Project project = test::exportCanvas();
        project.assets << test::TestAsset(QStringLiteral("v"), video).lasting(4000).picture(160, 120).rate(25).sound();
        // For i = 3 this gives clip "c3" with source [1200, 1600).
        for (int i = 0; i < 5; ++i) {
            Clip clip = test::mainClip(QStringLiteral("v"), i * 400, i * 400 + 400, -1);
            clip.id = QStringLiteral("c%1").arg(i);
            project.clips << clip;
        }
        return project;
    }
    // In row order, newest first: with the five clips, row 0 is "c4" and row 4 is "c0".
    QStringList stages()
    {
        QStringList list;
        for (const QVariant& row : tasks())
            list.append(row.toMap().value(QStringLiteral("stage")).toString());
        return list;
    }

    // Declared before `fake` and so destroyed after it: the folder outlives the script that writes
    // into it.
    QTemporaryDir gate;
    std::unique_ptr<test::FakeFfmpeg> fake;
};

TEST_F(HeldMixes, FiveTasksRunTwoAtATimeAndCancellingFreesEach)
{
    open(fiveClips());
    ASSERT_TRUE(editor().recognizeSubtitles(true));
    ASSERT_EQ(tasks().size(), 5);
    // "c0" and "c1" take the two places; "c2" to "c4" have to wait.
    ASSERT_TRUE(waitUntil([this] { return held().size() == 2; }));
    // Newest first: the three newest wait.
    EXPECT_EQ(stages(), (QStringList{"等待提交", "等待提交", "等待提交", "提取时间线声音", "提取时间线声音"}));
    EXPECT_EQ(mixFolders().size(), 2);

    // A waiting task never starts.
    editor().cancelSubtitle(taskRow(0).value(QStringLiteral("token")).toString());
    EXPECT_FALSE(editor().clipBusy(QStringLiteral("c4")));
    // qWait keeps the event loop turning, so a task started by mistake would have the time to show
    // up in the count.
    QTest::qWait(200);
    EXPECT_EQ(held().size(), 2);

    // A running one takes its ffmpeg, its folder and its clip's busy state with it.
    const qint64 first = held().at(0);
    // Without this check, finding the process gone later would not prove that the cancel ended it.
    ASSERT_TRUE(alive(first));
    editor().cancelSubtitle(taskRow(4).value(QStringLiteral("token")).toString());
    EXPECT_FALSE(editor().clipBusy(QStringLiteral("c0")));
    EXPECT_EQ(taskRow(4).value(QStringLiteral("stage")).toString(), QStringLiteral("已取消"));
    // The folder that is left belongs to the other running mix.
    EXPECT_EQ(mixFolders().size(), 1);
    // The kill goes out at once; the process is gone once the system has ended and reaped it,
    // which under load can take a moment.
    EXPECT_TRUE(waitUntil([first] { return !alive(first); }, 10000));
    // The oldest waiting task starts on the next turn.
    ASSERT_TRUE(waitUntil([this] { return held().size() == 3; }));
    // From the left: "c4" cancelled while waiting, "c3" still waiting, "c2" moved into the free
    // place, "c1" running since the start, "c0" cancelled.
    EXPECT_EQ(stages(), (QStringList{"已取消", "等待提交", "提取时间线声音", "提取时间线声音", "已取消"}));

    // Cancelling the clip operation cancels its task.
    editor().selectIndices({1}, {}, {});
    // Clip index 1 is "c1", whose row is 4 - 1 = 3.
    editor().cancelSelectedOperations();
    EXPECT_EQ(taskRow(3).value(QStringLiteral("stage")).toString(), QStringLiteral("已取消"));
}

TEST_F(HeldMixes, ClosingTheProjectCancelsItsTasksAndTheNextProjectListsNone)
{
    open(fiveClips());
    ASSERT_TRUE(editor().recognizeSubtitles(true));
    ASSERT_TRUE(waitUntil([this] { return held().size() == 2; }));
    const QList<qint64> running = held();
    ASSERT_TRUE(editor().closeEditor());
    // Closing may finish after `closeEditor()` has returned, so the test waits for editing to end.
    ASSERT_TRUE(waitUntil([this] { return !editor().isEditing(); }));
    // There is no waiting here: the close counts as finished only with the ffmpeg processes
    // already gone.
    for (qint64 pid : running)
        EXPECT_FALSE(alive(pid));
    EXPECT_TRUE(mixFolders().isEmpty());
    // Gives the event loop time to start a queued task, which the closed project must not do.
    QTest::qWait(200);
    EXPECT_EQ(held().size(), 2) << "no waiting task starts after the close";

    const QString path = opened->folder.filePath(QStringLiteral("next/next.tesk"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    ASSERT_TRUE(saveProject(path, fiveClips()));
    editor().openProject(QUrl::fromLocalFile(path));
    opened->waitUntilOpen();
    EXPECT_TRUE(tasks().isEmpty());
}

TEST_F(SubtitleRecognition, TheRecognitionAnswerFollowsSelectionAndOperations)
{
    Project project = recognitionProject(video, tone);
    project.assets << test::videoAsset(QStringLiteral("still"),
        test::savedPicture(temp, QStringLiteral("still.png"), QSize(160, 120), Qt::red), 4000, true);
    Clip picture = test::mainClip(QStringLiteral("still"), 0, 1000, 2000);
    picture.id = QStringLiteral("p");
    // Added after "c" and "d", so the picture has clip index 2 in the selections below.
    project.clips << picture;
    open(project);
    // One notify signal serves all three properties, so a QML binding to any of them is worked out
    // again when it fires. A misspelt name has index -1, which gives an invalid property with an
    // empty signal name, and the comparison fails.
    const QMetaObject& meta = EditorController::staticMetaObject;
    for (const char* name : {"canRecognizeSubtitles", "canRecognizeTimelineSubtitles", "subtitleTasks"})
        EXPECT_EQ(meta.property(meta.indexOfProperty(name)).notifySignal().name(), QByteArray("subtitleTasksChanged"))
            << name;

    EXPECT_TRUE(editor().canRecognizeSubtitles()) << "nothing selected: the whole timeline";
    QSignalSpy announced(&editor(), &EditorController::subtitleTasksChanged);
    editor().selectIndices({2}, {}, {});
    EXPECT_GT(announced.count(), 0);
    EXPECT_FALSE(editor().canRecognizeSubtitles()) << "a still picture has no speech";
    // One clip that can be recognised is enough, even with the picture selected beside it.
    editor().selectIndices({2, 0}, {}, {});
    EXPECT_TRUE(editor().canRecognizeSubtitles());
    // Drops the signals of the selection changes, so that the next count can come only from the
    // operation.
    announced.clear();
    ASSERT_TRUE(editor().beginClipOperation(QStringLiteral("c"), false, QStringLiteral("vocals"), QStringLiteral("x")));
    EXPECT_GT(announced.count(), 0);
    EXPECT_FALSE(editor().canRecognizeSubtitles()) << "the busy clip is not offered";
}

TEST_F(SubtitleRecognition, ARecognitionWithClearingReplacesTheEarlierCuesOfItsClip)
{
    // "mc" plays from 500, so this cue should land at 500 + 100 = 600.
    scriptTranscripts(QJsonArray{cue(100, 400, QStringLiteral("新的"))});
    Project project = recognitionProject(video, tone);
    // The options travel with the project, so they are set before it is opened.
    project.library.insert(QStringLiteral("subtitleOptions"),
        QJsonObject{{QStringLiteral("clearExisting"), true}, {QStringLiteral("removePunctuation"), true}});
    // Covers [0, 1000) and is marked as coming from "mc", which plays [500, 2500). The two overlap
    // in [500, 1000), so clearing has to shorten this cue to 500 ms and not delete it.
    TextClip earlier;
    earlier.id = QStringLiteral("old");
    earlier.text = QStringLiteral("旧的");
    earlier.startMs = 0;
    earlier.durationMs = 1000;
    earlier.enabled = true;
    earlier.fontSize = 56;
    earlier.subtitle
        = QJsonObject{{QStringLiteral("auto"), true}, {QStringLiteral("sourceClipId"), QStringLiteral("mc")}};
    project.texts << earlier;
    project.textTracks << TrackState{};
    open(project);
    ASSERT_TRUE(editor().recognizeSubtitles(false, QStringLiteral("mc"), true));
    ASSERT_TRUE(idle(QStringLiteral("mc")));
    const QList<TextClip> cues = automaticCues(current(), QStringLiteral("mc"));
    ASSERT_EQ(cues.size(), 2) << taskRow(0).value(QStringLiteral("error")).toString().toStdString();
    EXPECT_EQ(cues.at(0).id, QStringLiteral("old"));
    EXPECT_EQ(cues.at(0).durationMs, 500) << "the part before the range [500, 2500) stays";
    EXPECT_EQ(cues.at(1).text, QStringLiteral("新的"));
    EXPECT_EQ(cues.at(1).startMs, 600);
    EXPECT_EQ(cues.at(1).lane, cues.at(0).lane);
    // The request carried the project's options.
    const QList<test::FormPart> parts
        = test::formParts(requestsWith("POST", QStringLiteral("/v1/transcriptions")).at(0));
    ASSERT_EQ(parts.size(), 2);
    // The options are the second part of the form.
    EXPECT_TRUE(parts.at(1).body.contains("\"clearExisting\":true"));
}

TEST_F(SubtitleRecognition, AnInvalidTranscriptFailsTheTaskAndWritesNothing)
{
    // The second cue starts at 400, before the first ends at 500. Such an overlap rejects the
    // whole transcript, the sound first cue included.
    scriptTranscripts(QJsonArray{cue(0, 500, QStringLiteral("a")), cue(400, 900, QStringLiteral("b"))});
    open(recognitionProject(video, tone));
    QSignalSpy completed(&editor(), &EditorController::taskCompleted);
    const Project before = current();
    ASSERT_TRUE(editor().recognizeSubtitles(false, QStringLiteral("c"), false));
    ASSERT_TRUE(idle(QStringLiteral("c")));
    EXPECT_EQ(taskRow(0).value(QStringLiteral("stage")).toString(), QStringLiteral("失败"));
    EXPECT_EQ(taskRow(0).value(QStringLiteral("error")).toString(), QStringLiteral("字幕时间戳或内容无效。"));
    EXPECT_EQ(
        entry(QStringLiteral("c")).value(QStringLiteral("error")).toString(), QStringLiteral("字幕时间戳或内容无效。"));
    // Compares the whole project, so a partial write of any kind would be noticed.
    EXPECT_TRUE(current() == before);
    EXPECT_EQ(completed.count(), 0);
}

// A recognition that the service refuses says that it failed and why, in the interface's words:
// on its card, in the status line and in a toast.
TEST_F(SubtitleRecognition, AFailedRecognitionSaysThatItFailedAndWhy)
{
    // The reply's body does not turn up in the message, which is built from the status code.
    server.on("POST", QStringLiteral("/v1/transcriptions"), FakeHttpServer::Reply::json("oops", 503));
    open(recognitionProject(video, tone));
    QSignalSpy errors(&editor(), &EditorController::error);
    ASSERT_TRUE(editor().recognizeSubtitles(false, QStringLiteral("c"), false));
    ASSERT_TRUE(idle(QStringLiteral("c")));
    const QString reason = QStringLiteral("提交任务失败：服务暂时不可用（HTTP 503）");
    // The card shows the bare reason; the toast and the status line put in front of it that
    // recognition failed.
    EXPECT_EQ(taskRow(0).value(QStringLiteral("error")).toString(), reason);
    const QString failure = QStringLiteral("字幕识别失败：") + reason;
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(0).toString(), failure);
    EXPECT_EQ(editor().status(), failure);
    UiLanguage* language = UiLanguage::instance();
    ASSERT_NE(language, nullptr);
    language->setLanguage(QStringLiteral("en"));
    // The same failure now reads in English without having happened again: the status follows the
    // language at the time it is read.
    EXPECT_EQ(editor().status(),
        QStringLiteral(
            "Subtitle recognition failed: Submitting the task failed: The service is temporarily unavailable "
            "(HTTP 503)"));
    // The language belongs to a shared instance, so it is put back for the tests that follow. The
    // check above is an EXPECT, which lets this line run even if it fails.
    language->setLanguage(QStringLiteral("zh"));
}

// 1,999 cues of 1 ms over the 2 s of clip "c", each with `extra` inserted.
QJsonArray bulkyCues(const QString& text, const QString& key, const QJsonValue& extra)
{
    // The last cue is [1998, 1999), still inside the clip. Neighbours touch but do not overlap, so
    // the transcript is valid and its size is what gets tested.
    QJsonArray cues;
    for (int i = 0; i < 1999; ++i) {
        QJsonObject one = cue(i, i + 1, text);
        one.insert(key, extra);
        cues.append(one);
    }
    return cues;
}

TEST_F(SubtitleRecognition, WordTimingsOfEveryCueAreNotKeptSoTheProjectStillSaves)
{
    // 70 words on each of 1,999 cues make 139,930 entries of roughly 65 bytes, about 9 MB in all.
    QJsonArray words;
    for (int i = 0; i < 70; ++i)
        words.append(QJsonObject{{QStringLiteral("word"), QStringLiteral("字")}, {QStringLiteral("startMs"), i},
            {QStringLiteral("endMs"), i + 1}, {QStringLiteral("probability"), 0.987654321}});
    const QJsonArray cues = bulkyCues(QStringLiteral("字幕"), QStringLiteral("words"), words);
    ASSERT_GT(transcriptBytes(cues).size(), 8 * 1024 * 1024) << "the answer alone is past a project file's limit";
    scriptTranscripts(cues);
    open(recognitionProject(video, tone));
    ASSERT_TRUE(editor().recognizeSubtitles(false, QStringLiteral("c"), false));
    ASSERT_TRUE(idle(QStringLiteral("c"), 120000));
    EXPECT_EQ(taskRow(0).value(QStringLiteral("stage")).toString(), QStringLiteral("已生成 1999 条字幕"))
        << taskRow(0).value(QStringLiteral("error")).toString().toStdString();
    EXPECT_EQ(automaticCues(current(), QStringLiteral("c")).size(), 1999);
    QSignalSpy errors(&editor(), &EditorController::error);
    // The cues have been written by now, so a save that succeeds shows that the word timings were
    // left out.
    EXPECT_TRUE(editor().autoSave());
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(SubtitleRecognition, CuesThatWouldMakeTheProjectUnsavableAreRefusedAndNothingIsWritten)
{
    // Second texts are kept: 1,999 cues of two 2,100-unit texts pass the limit.
    scriptTranscripts(bulkyCues(QString(2100, QLatin1Char('a')), QStringLiteral("sourceText"), QString(2100, u'b')));
    // The texts alone are 1,999 × 4,200 = 8,395,800 bytes, just over 8 × 1024 × 1024 = 8,388,608.
    open(recognitionProject(video, tone));
    QSignalSpy completed(&editor(), &EditorController::taskCompleted);
    const Project before = current();
    const int undo = undoDepth(editor());
    ASSERT_TRUE(editor().recognizeSubtitles(false, QStringLiteral("c"), false));
    ASSERT_TRUE(idle(QStringLiteral("c"), 120000));
    const QString refusal = QStringLiteral("这项修改会使工程数据超过 8 MB 而无法保存，已取消。");
    EXPECT_EQ(taskRow(0).value(QStringLiteral("stage")).toString(), QStringLiteral("失败"));
    EXPECT_EQ(taskRow(0).value(QStringLiteral("error")).toString(), refusal);
    EXPECT_EQ(taskRow(0).value(QStringLiteral("cueCount")).toInt(), 0);
    EXPECT_TRUE(current() == before);
    EXPECT_EQ(undoDepth(editor()), undo);
    EXPECT_EQ(completed.count(), 0);
    // The refusal must leave a project that can still be saved.
    EXPECT_TRUE(editor().autoSave());
}

TEST_F(SubtitleRecognition, CuesForAnotherTimelineGoIntoItsSnapshotAsOneUndoStep)
{
    released = false;
    scriptTranscripts(QJsonArray{cue(0, 500, QStringLiteral("别处"))});
    open(recognitionProject(video, tone));
    ASSERT_TRUE(editor().recognizeSubtitles(false, QStringLiteral("mc"), true));
    // By now the task is bound to the first timeline and is only waiting for its job.
    ASSERT_TRUE(requested("GET", QStringLiteral("/v1/jobs/job-1")));
    const QString started = current().timelineId;
    ASSERT_TRUE(editor().addTimeline());
    ASSERT_NE(current().timelineId, started);
    const Project before = current();
    // Taken after the timeline was added, so the one step expected below is the writing of the
    // cues alone.
    const int undo = undoDepth(editor());
    released = true;
    ASSERT_TRUE(waitUntil([this] { return allEnded(); }, 60000));
    EXPECT_EQ(taskRow(0).value(QStringLiteral("cueCount")).toInt(), 1)
        << taskRow(0).value(QStringLiteral("error")).toString().toStdString();

    const Project after = current();
    EXPECT_EQ(after.texts, before.texts) << "the active timeline does not change";
    EXPECT_EQ(undoDepth(editor()), undo + 1);
    // The cues are in the stored snapshot of the timeline the task started on.
    const auto snapshotCues = [&started](const Project& project) {
        // Each snapshot is restored into a copy, which leaves the project being examined as it
        // was.
        for (const QJsonObject& snapshot : project.otherTimelines) {
            Project restored = project;
            QString error;
            if (snapshot.value(QStringLiteral("timelineId")).toString() == started
                && restored.restoreTimeline(snapshot, &error))
                return automaticCues(restored, QStringLiteral("mc"));
        }
        // Also the answer when the timeline is not found, so an empty list proves little by
        // itself; the size of 1 asserted first and the switch back at the end settle it.
        return QList<TextClip>();
    };
    ASSERT_EQ(snapshotCues(after).size(), 1);
    EXPECT_EQ(snapshotCues(after).at(0).text, QStringLiteral("别处"));
    editor().undo();
    EXPECT_TRUE(snapshotCues(current()).isEmpty());
    ASSERT_TRUE(editor().switchTimeline(started));
    EXPECT_TRUE(automaticCues(current(), QStringLiteral("mc")).isEmpty()) << "one undo takes the cues back";
}

// While an import keeps the editor busy, the transcript waits; ffmpeg is real for the extraction
// and held for the import.
TEST_F(SubtitleRecognition, ABusyEditorDelaysTheWrite)
{
    // Made before the fake ffmpeg is in place, so that preparing it cannot be held up.
    const QString importable = testing::MediaFixtures::wav();
    ASSERT_FALSE(importable.isEmpty());
    released = false;
    scriptTranscripts(QJsonArray{cue(0, 500, QStringLiteral("稍后"))});
    open(recognitionProject(video, tone));
    ASSERT_TRUE(editor().recognizeSubtitles(false, QStringLiteral("mc"), true));
    // Polling starts after the extraction, so the fake installed next holds the import and not
    // this task's mix.
    ASSERT_TRUE(requested("GET", QStringLiteral("/v1/jobs/job-1")));
    QTemporaryDir gate;
    // Looked up before the fake exists, so that the script hands over to the real program and not
    // to itself.
    const QByteArray real = platform::ffmpegExecutable().toLocal8Bit();
    // Checks for the gate file every 0.05 s, then becomes the real ffmpeg; `"$@"` passes each
    // argument on whole, spaces included.
    test::FakeFfmpeg fake("while [ ! -e '" + gate.filePath("import").toLocal8Bit() + "' ]; do sleep 0.05; done\nexec '"
        + real + "' \"$@\"");
    editor().importVideos({QUrl::fromLocalFile(importable)});
    ASSERT_TRUE(editor().isBusy());
    released = true;
    // The transcript is in, but the task stays in its waiting stage and writes nothing while the
    // import runs.
    ASSERT_TRUE(waitUntil([this] { return stageOf(QStringLiteral("mc")) == QStringLiteral("等待写入字幕"); }));
    EXPECT_TRUE(automaticCues(current(), QStringLiteral("mc")).isEmpty());
    // Creating the file lets the import finish, after which the waiting cues are written without a
    // new request from the test.
    test::writeFile(gate.filePath("import"), "go");
    ASSERT_TRUE(idle(QStringLiteral("mc")));
    EXPECT_EQ(automaticCues(current(), QStringLiteral("mc")).size(), 1);
}

} // namespace
} // namespace tesk
