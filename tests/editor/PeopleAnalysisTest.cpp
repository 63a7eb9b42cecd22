/*
 * Runs people analysis and portrait matting through a real editor against a scripted vision
 * worker. A test scripts the replies first, then opens the project, starts a job and compares the
 * request lines, the operation's stage and progress, the clip's visual settings and the undo
 * depth. An "$await" step in a script holds the worker until the test calls release with the same
 * name, which makes the moments in between observable. Waiting goes through QTest::qWaitFor, so
 * the editor's event loop keeps turning meanwhile.
 */
#include "../media/MediaFixtures.h"
#include "EditorTestSupport.h"
#include "FakeVisionRoot.h"
#include "SilentOutput.h"
#include "export/ExportJob.h"
#include "platform/LocalFiles.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace tesk {
namespace {

using test::FakeVisionRoot;
using testing::MediaFixtures;

// Upper bound for one wait. The waits return as soon as their condition holds, so a large value
// costs time just when something fails.
constexpr int kWaitMs = 30000;

// Two end-to-end clips "a" and "b" of the same 1 s, 320×240, 24 fps video.
Project peopleProject(const QString& video, const QJsonObject& visual = {})
{
    Project project = test::exportCanvas();
    project.assets << test::TestAsset(QStringLiteral("cam"), video).lasting(1000).picture(320, 240).rate(24);
    for (const char* id : {"a", "b"}) {
        Clip clip = test::mainClip(QStringLiteral("cam"), 0, 1000, -1);
        clip.id = QString::fromLatin1(id);
        // Both clips get the same settings, so a test can use either one by its index.
        clip.transform.visual = visual;
        project.clips << clip;
    }
    return project;
}

// Builds a worker script: the n-th inner list answers the n-th run request, counted across worker
// restarts, and track answers the requests that resume tracking.
QJsonObject replies(std::initializer_list<QJsonArray> runs, const QJsonArray& track = {})
{
    QJsonArray all;
    // Appending an array adds it as one nested element, which keeps the border between one run and
    // the next.
    for (const QJsonArray& run : runs)
        all.append(run);
    return {{"runs", all}, {"track", track}};
}

// Makes the fake worker leave a manifest in the output folder. Its tracking range of 0 to 1000 at
// 12 fps comes back in the request when tracking is resumed later.
const QJsonObject kManifest{
    {"$manifest", QJsonObject{{"count", 1}, {"tracking", QJsonObject{{"fps", 12}, {"start", 0}, {"end", 1000}}}}}};
// The closing reply of a successful job. The fake worker replaces "$token" and "$output" by the
// values of the request it is answering, so the reply matches a job whose token is made up at run
// time.
const QJsonObject kDone{{"token", "$token"}, {"done", true}, {"directory", "$output"}};

// An opened editor with helpers for these tests. On a PeopleEditor variable the arrow reaches the
// EditorController, while the dot reaches the helpers below and those of OpenedEditor.
struct PeopleEditor : OpenedEditor {
    explicit PeopleEditor(const Project& project)
        : OpenedEditor(project, true, test::silentOutput())
    {
    }
    // The playhead matters as well as the selection, since the request carries the frame under it.
    // at is timeline time: 1600 on clip "b", which begins at 1000, is sent as 600.
    void select(int index, qint64 at)
    {
        editor->seekTimeline(at);
        editor->selectIndices({index}, {}, {});
    }
    // Empty if the clip has neither a running operation nor a failure note, so isEmpty() is how
    // the tests ask for "ended without a trace".
    QVariantMap entry(const QString& id) const { return editor->clipOperations().value(id).toMap(); }
    // Success and failure both end the wait, and a clip that has no job passes at once, so callers
    // check the result or the error afterwards.
    bool settled(const QString& id)
    {
        return QTest::qWaitFor([this, &id] { return !editor->clipBusy(id); }, kWaitMs);
    }
    // Looks at the latest state and can miss a value that is quickly replaced, which is why the
    // scripts put an "$await" right after a progress that is waited for. Comparing doubles exactly
    // works because the number comes from the same decimal literal.
    bool reaches(const QString& id, const QString& stage, double progress)
    {
        return QTest::qWaitFor(
            [&] {
                const QVariantMap now = entry(id);
                return now.value("stage").toString() == stage && now.value("progress").toDouble() == progress;
            },
            kWaitMs);
    }
    // Gives an empty string for a setting that is not there, which is how the tests read "no
    // result yet".
    QString visual(int index, const char* key) const
    {
        return current().clips.at(index).transform.visual.value(QLatin1String(key)).toString();
    }
    // Ends with a slash, so cutting this length off an output path leaves the bare folder name.
    QString visionFolder() const
    {
        return QFileInfo(editor->openProjectPath()).absolutePath() + QStringLiteral("/Media/.vision/");
    }
};

// Counts the lines sent to the worker whatever their action, so a run followed by its cancel makes
// two.
bool requestsReach(const FakeVisionRoot& vision, const QString& name, int count)
{
    return QTest::qWaitFor([&] { return vision.requestLines(name).size() >= count; }, kWaitMs);
}

// Quotes and escapes one string as Qt itself would. A JSON document needs an array or object at
// the top, so the text is wrapped as ["x"] and the two brackets are cut off again, leaving "x"
// with its quotes.
QString jsonText(const QString& text)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact).mid(1).chopped(1));
}

TEST(PeopleAnalysisJob, ARunLineNamesTheClipAndTheResultLandsWithOneUndoPoint)
{
    const QString video = MediaFixtures::silentVideo();
    ASSERT_FALSE(video.isEmpty());
    FakeVisionRoot vision;
    vision.script(QStringLiteral("analyze"),
        replies({{QJsonObject{{"token", "$token"}, {"stage", "找人脸"}, {"progress", 0.5}},
            QJsonObject{{"$await", "go"}}, kManifest, kDone}}));
    PeopleEditor editor(peopleProject(video));
    editor.select(0, 250);
    // Taken before the switch is turned on, so the count further down covers the switch and the
    // result together.
    const int undo = editor.undoDepth();
    QSignalSpy completed(editor.editor.get(), &EditorController::taskCompleted);

    ASSERT_TRUE(editor->enableBeauty(QStringLiteral("beauty"), true));
    ASSERT_TRUE(requestsReach(vision, "analyze", 1));
    const QByteArray line = vision.requestLines("analyze").at(0);
    const QJsonObject request = QJsonDocument::fromJson(line).object();
    const QString token = request.value("token").toString();
    const QString output = request.value("output").toString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f-]{36}$")).match(token).hasMatch()) << token.toStdString();
    ASSERT_TRUE(output.startsWith(editor.visionFolder()));
    // What follows the vision folder must be 64 hex digits and nothing else, so the output is a
    // direct child of it.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$"))
                    .match(output.mid(editor.visionFolder().size()))
                    .hasMatch());
    // The focus is the frame under the playhead; 24 fps tracks at 12.
    const QString expected = QStringLiteral(R"({"action":"run","ffmpeg":%1,"fine":true,"fps":24,"height":240,)"
                                            R"("objects":"face","output":%2,"source":%3,"start":250,"still":false,)"
                                            R"("token":"%4","tracking":{"end":1000,"fps":12,"start":0},"width":320})")
                                 .arg(jsonText(ExportJob::executable()), jsonText(output),
                                     jsonText(platform::regularLocalFile(video)), token)
        + QLatin1Char('\n');
    // The raw text is compared, not the parsed object. That also fixes the key order, the way
    // numbers are written and the single newline that ends a request.
    EXPECT_EQ(QString::fromUtf8(line), expected);

    ASSERT_TRUE(editor.reaches("a", QStringLiteral("找人脸"), 0.5));
    // Progress alone must not touch the clip; the worker is still held at "go".
    EXPECT_TRUE(editor.visual(0, "visionData").isEmpty());
    vision.release(QStringLiteral("go"));
    ASSERT_TRUE(editor.settled("a"));
    EXPECT_EQ(editor.visual(0, "visionData"), output);
    // A successful job leaves no entry behind, unlike a failed one, whose error stays visible.
    EXPECT_TRUE(editor->clipOperations().isEmpty());
    ASSERT_EQ(completed.count(), 1);
    EXPECT_EQ(completed.at(0).at(0).toString(), QStringLiteral("人物识别完成"));
    EXPECT_EQ(editor.undoDepth(), undo + 2) << "the switch, then the result";

    // The worker is told to let go of the finished job too.
    ASSERT_TRUE(requestsReach(vision, "analyze", 2));
    EXPECT_EQ(vision.requestLines("analyze").at(1), "{\"action\":\"cancel\",\"token\":\"" + token.toUtf8() + "\"}\n");

    // One undo takes back the result alone, since turning on the switch was an undo point of its
    // own.
    editor->undo();
    EXPECT_TRUE(editor.visual(0, "visionData").isEmpty());
    EXPECT_TRUE(editor.current().clips.at(0).transform.visual.value("beautyEnabled").toBool());
}

TEST(PortraitMattingJob, APreviewShowsWhileTheMattingRunsAndTheResultReplacesIt)
{
    const QString video = MediaFixtures::silentVideo();
    ASSERT_FALSE(video.isEmpty());
    FakeVisionRoot vision;
    vision.script(QStringLiteral("portrait"),
        replies({{QJsonObject{{"token", "$token"}, {"previewReady", true}, {"done", true}, {"directory", "$output/p"}},
            QJsonObject{{"token", "$token"}, {"progress", 0.3}}, QJsonObject{{"$await", "go"}}, kManifest, kDone}}));
    PeopleEditor editor(peopleProject(video, {{"portraitMode", 1}}));
    // Clip "b" covers 1000 to 2000, so 1600 lies 600 into it, which is the focus expected in the
    // request.
    editor.select(1, 1600);

    ASSERT_TRUE(editor->enableBeauty(QStringLiteral("portrait"), true));
    ASSERT_TRUE(requestsReach(vision, "portrait", 1));
    const QByteArray line = vision.requestLines("portrait").at(0);
    const QJsonObject request = QJsonDocument::fromJson(line).object();
    const QString token = request.value("token").toString();
    const QString output = request.value("output").toString();
    ASSERT_TRUE(output.startsWith(editor.visionFolder()));
    // Mode 1 asks for fine matting over the clip's whole range.
    const QString expected
        = QStringLiteral(R"({"action":"run","clockMap":{},"end":1000,"ffmpeg":%1,"fine":true,"focus":600,"fps":24,)"
                         R"("height":240,"output":%2,"source":%3,"start":0,"still":false,"token":"%4","width":320})")
              .arg(jsonText(ExportJob::executable()), jsonText(output), jsonText(platform::regularLocalFile(video)),
                  token)
        + QLatin1Char('\n');
    EXPECT_EQ(QString::fromUtf8(line), expected);

    // A preview with "done" beside it records only the preview.
    ASSERT_TRUE(editor.reaches("b", QStringLiteral("智能抠像"), 0.3));
    // Previews are kept per timeline and clip, under "timeline:clip".
    const QString key = editor->activeTimelineId() + QStringLiteral(":b");
    EXPECT_EQ(editor->portraitPreviews().value(key), output + QStringLiteral("/p"));
    EXPECT_TRUE(editor.visual(1, "portraitData").isEmpty());

    vision.release(QStringLiteral("go"));
    ASSERT_TRUE(editor.settled("b"));
    EXPECT_EQ(editor.visual(1, "portraitData"), output);
    // The preview has served its purpose once the result is on the clip, so the entry has to go
    // with the job.
    EXPECT_TRUE(editor->portraitPreviews().isEmpty());
    EXPECT_EQ(vision.starts("portrait"), 1) << "one worker serves the session";
}

TEST(PeopleAnalysisJob, RepliesOfOtherJobsAndTrackingNeverEndTheJob)
{
    const QString video = MediaFixtures::silentVideo();
    ASSERT_FALSE(video.isEmpty());
    FakeVisionRoot vision;
    // 1500 characters, of which the message keeps the first 1200. The letter changes at exactly
    // that point, so a cut that is too late would let an "s" through.
    const QString reason = QString(1200, QLatin1Char('r')) + QString(300, QLatin1Char('s'));
    // Three replies that must not end the job: one with a foreign token, a tracking update that
    // also says "done", and a line that is not JSON, followed by a valid progress. The job ends
    // with the last step, the failure.
    vision.script(QStringLiteral("analyze"),
        replies({{QJsonObject{{"token", "someone-else"}, {"done", true}, {"directory", "/elsewhere"}},
            QJsonObject{{"token", "$token"}, {"trackingUpdated", true}, {"done", true}, {"directory", "$output"}},
            QJsonObject{{"$raw", "not json\n{\"token\":\"$token\",\"progress\":0.75}\n"}},
            QJsonObject{{"$await", "go"}}, QJsonObject{{"token", "$token"}, {"failed", reason}}}}));
    PeopleEditor editor(peopleProject(video));
    editor.select(0, 0);
    ASSERT_TRUE(editor->analyzePeople());

    // The stage falls back to its default; the reply came in pieces.
    ASSERT_TRUE(editor.reaches("a", QStringLiteral("分析人脸 / 人体"), 0.75));
    EXPECT_TRUE(editor.visual(0, "visionData").isEmpty());
    EXPECT_EQ(editor->beautyTrackingRevision(), 0) << "the clip shows no analysis yet";

    vision.release(QStringLiteral("go"));
    ASSERT_TRUE(editor.settled("a"));
    // The note carries the prefix and the 1200 "r" characters; the 300 "s" are dropped.
    EXPECT_EQ(editor.entry("a").value("error").toString(), QStringLiteral("人物分析失败：") + reason.left(1200));
    EXPECT_TRUE(editor.visual(0, "visionData").isEmpty());
}

TEST(PeopleAnalysisJob, AResultForAJobThatWasCancelledIsIgnored)
{
    const QString video = MediaFixtures::silentVideo();
    ASSERT_FALSE(video.isEmpty());
    FakeVisionRoot vision;
    // The first run still has a complete result queued behind "go", which the worker delivers
    // after its job was cancelled. The second run stops at a progress of its own, 0.2, so the two
    // cannot be mistaken for each other.
    vision.script(QStringLiteral("analyze"),
        replies({{QJsonObject{{"token", "$token"}, {"progress", 0.1}}, QJsonObject{{"$await", "go"}}, kManifest, kDone},
            {QJsonObject{{"token", "$token"}, {"progress", 0.2}}, QJsonObject{{"$await", "end"}}}}));
    PeopleEditor editor(peopleProject(video));
    editor.select(0, 0);
    ASSERT_TRUE(editor->enableBeauty(QStringLiteral("beauty"), true));
    ASSERT_TRUE(editor.reaches("a", QStringLiteral("分析人脸 / 人体"), 0.1));

    // Switching off ends the job at once, silently; the worker is told.
    ASSERT_TRUE(editor->enableBeauty(QStringLiteral("beauty"), false));
    EXPECT_FALSE(editor->clipBusy(QStringLiteral("a")));
    EXPECT_TRUE(editor.entry("a").isEmpty());
    // The old result is let loose before the next job starts. It arrives first, so when 0.2 is
    // seen the old reply has already been read and dropped.
    vision.release(QStringLiteral("go"));
    // The next job's reply comes after the stale result on the same channel.
    ASSERT_TRUE(editor->enableBeauty(QStringLiteral("body"), true));
    ASSERT_TRUE(editor.reaches("a", QStringLiteral("分析人脸 / 人体"), 0.2));
    EXPECT_TRUE(editor.visual(0, "visionData").isEmpty());
    const QList<QJsonObject> requests = vision.requests("analyze");
    // Run, cancel, run. The cancel has to name the first run's token, as the worker serves both
    // jobs.
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests.at(1).value("action").toString(), QStringLiteral("cancel"));
    EXPECT_EQ(requests.at(1).value("token"), requests.at(0).value("token"));
    // Beauty was switched off again, so the new request asks for the body alone.
    EXPECT_EQ(requests.at(2).value("objects").toString(), QStringLiteral("body"));
    vision.release(QStringLiteral("end"));
}

TEST(PeopleAnalysisJob, AFinishedFolderIsUsedAgainAndItsTrackingResumed)
{
    const QString video = MediaFixtures::silentVideo();
    ASSERT_FALSE(video.isEmpty());
    FakeVisionRoot vision;
    // The second run just waits, since it is started merely to see what it asks for. The tracking
    // reply has no token because tracking goes on outside a job.
    vision.script(QStringLiteral("analyze"),
        replies({{kManifest, kDone}, {QJsonObject{{"$await", "end"}}}},
            {QJsonObject{{"trackingUpdated", true}, {"directory", "$output"}}}));
    PeopleEditor editor(peopleProject(video, {{"beautyEnabled", true}}));
    editor.select(0, 100);
    ASSERT_TRUE(editor->analyzePeople());
    ASSERT_TRUE(editor.settled("a"));
    const QString folder = editor.visual(0, "visionData");
    ASSERT_FALSE(folder.isEmpty());
    // Waiting for the cancel fixes the numbering of the requests below: the next one to arrive is
    // the third.
    ASSERT_TRUE(requestsReach(vision, "analyze", 2)) << "the run and its cancel";

    // Undo takes the folder off the clip but leaves it on disk, which is what lets the next
    // analysis find it.
    editor->undo();
    ASSERT_TRUE(editor.visual(0, "visionData").isEmpty());
    const int undo = editor.undoDepth();
    ASSERT_TRUE(editor->analyzePeople());
    // Checked without waiting: an existing result is applied within the call itself, as one undo
    // point.
    EXPECT_EQ(editor.visual(0, "visionData"), folder) << "set at once";
    EXPECT_FALSE(editor->clipBusy(QStringLiteral("a"))) << "no job";
    EXPECT_TRUE(editor->clipOperations().isEmpty());
    EXPECT_EQ(editor.undoDepth(), undo + 1);

    // Tracking was left unfinished: it goes on, outside any job.
    ASSERT_TRUE(requestsReach(vision, "analyze", 3));
    const QJsonObject track = vision.requests("analyze").at(2);
    EXPECT_EQ(track.value("action").toString(), QStringLiteral("track"));
    EXPECT_FALSE(track.contains("token"));
    // A run request of this kind has 13 members, as the first test spells out; 12 is that number
    // without the token.
    EXPECT_EQ(track.size(), 12);
    EXPECT_EQ(track.value("output").toString(), folder);
    EXPECT_EQ(track.value("tracking").toObject(), (QJsonObject{{"fps", 12}, {"start", 0}, {"end", 1000}}));
    // Its updates concern the selected clip that shows the folder.
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->beautyTrackingRevision() == 1; }, kWaitMs));

    // Complete tracking is not asked for again.
    ASSERT_TRUE(QDir(folder).mkpath(QStringLiteral("track")));
    // An empty marker file is enough: its presence says that tracking in this folder is finished.
    QFile complete(folder + QStringLiteral("/track/complete"));
    ASSERT_TRUE(complete.open(QIODevice::WriteOnly));
    complete.close();
    editor->undo();
    ASSERT_TRUE(editor->analyzePeople());
    EXPECT_EQ(editor.visual(0, "visionData"), folder);
    ASSERT_TRUE(editor->enableBeauty(QStringLiteral("body"), true)) << "a new folder: a job";
    // If the analysis above had asked for tracking again, that would be request four. Finding the
    // new run at index 3 shows that it did not.
    ASSERT_TRUE(requestsReach(vision, "analyze", 4));
    EXPECT_EQ(vision.requests("analyze").at(3).value("action").toString(), QStringLiteral("run"));
    // Beauty was on from the beginning and body has just been added, so both are wanted. The
    // different wish leads to a different folder and so to a real job.
    EXPECT_EQ(vision.requests("analyze").at(3).value("objects").toString(), QStringLiteral("both"));
    vision.release(QStringLiteral("end"));
}

TEST(PeopleAnalysisJob, AResultForAnotherTimelineGoesIntoItsSnapshot)
{
    const QString video = MediaFixtures::silentVideo();
    ASSERT_FALSE(video.isEmpty());
    FakeVisionRoot vision;
    vision.script(QStringLiteral("analyze"), replies({{QJsonObject{{"$await", "go"}}, kManifest, kDone}}));
    PeopleEditor editor(peopleProject(video));
    editor.select(0, 0);
    const QString first = editor->activeTimelineId();
    ASSERT_TRUE(editor->analyzePeople());
    ASSERT_TRUE(requestsReach(vision, "analyze", 1));

    ASSERT_TRUE(editor->addTimeline());
    const QString second = editor->activeTimelineId();
    ASSERT_NE(second, first);
    const Project elsewhere = editor.current();
    // Read after addTimeline, so the one point expected below belongs to the arriving result.
    const int undo = editor.undoDepth();
    QSignalSpy completed(editor.editor.get(), &EditorController::taskCompleted);
    vision.release(QStringLiteral("go"));
    // The signal is the thing to wait for here, because clipBusy takes a clip id and no timeline.
    ASSERT_TRUE(QTest::qWaitFor([&] { return completed.count() == 1; }, kWaitMs));

    EXPECT_EQ(editor->activeTimelineId(), second);
    EXPECT_TRUE(editor.current().clips == elsewhere.clips) << "the active timeline is left as it was";
    EXPECT_EQ(editor.undoDepth(), undo + 1);
    // The result was written to a timeline that was not on screen, so it becomes visible just by
    // switching back.
    ASSERT_TRUE(editor->switchTimeline(first));
    const QString folder = editor.visual(0, "visionData");
    EXPECT_TRUE(folder.startsWith(editor.visionFolder())) << folder.toStdString();
}

TEST(PeopleAnalysisJob, AResultWhoseClipOrTimelineIsGoneChangesNothing)
{
    const QString video = MediaFixtures::silentVideo();
    ASSERT_FALSE(video.isEmpty());
    // message is the error noted for the clip. timelineGone selects which of the operation's two
    // ids is pointed at nothing.
    struct Row {
        const char* name;
        bool timelineGone;
        QString message;
    };
    const Row rows[] = {
        {"clip deleted", false, QStringLiteral("识别目标已更改")},
        {"timeline deleted", true, QStringLiteral("原时间线已不存在")},
    };
    for (const Row& row : rows) {
        PeopleEditor editor(peopleProject(video));
        const Project before = editor.current();
        // No worker takes part: the operation is registered by hand and its result applied
        // directly, so the target can be changed between the two steps.
        const std::shared_ptr<ClipOperation> op = editor->beginClipOperation(
            QStringLiteral("a"), false, QStringLiteral("peopleAnalysis"), QStringLiteral("人物识别"));
        ASSERT_NE(op, nullptr);
        if (row.timelineGone)
            op->timelineId = QStringLiteral("gone");
        else
            op->clipId = QStringLiteral("gone");
        // One id now names something that does not exist, while the key is left as it was; the
        // failure is therefore still found under "a". The whole project is compared afterwards, so
        // a partial change would show too.
        editor->applyPeopleAnalysis(op, editor.visionFolder() + QStringLiteral("x"), false);
        EXPECT_EQ(editor.entry("a").value("error").toString(), row.message) << row.name;
        EXPECT_TRUE(editor.current() == before) << row.name;
    }
}

TEST(PeopleAnalysisJob, ACrashedWorkerEndsItsJobAndANewOneServesTheNext)
{
    const QString video = MediaFixtures::silentVideo();
    ASSERT_FALSE(video.isEmpty());
    FakeVisionRoot vision;
    // The first run writes to stderr and exits with code 3, without a reply. The second run is
    // answered by the next worker process.
    vision.script(QStringLiteral("analyze"),
        replies({{QJsonObject{{"$stderr", "Traceback: 模型崩溃\n"}}, QJsonObject{{"$exit", 3}}}, {kManifest, kDone}}));
    PeopleEditor editor(peopleProject(video));
    editor.select(0, 0);
    ASSERT_TRUE(editor->analyzePeople());
    ASSERT_TRUE(editor.settled("a"));
    EXPECT_EQ(editor.entry("a").value("error").toString(), QStringLiteral("人物识别进程已停止：Traceback: 模型崩溃\n"));
    EXPECT_EQ(vision.starts("analyze"), 1);

    // Nothing restarts the worker by itself; asking for another analysis does, and a success also
    // clears the old error from the clip.
    ASSERT_TRUE(editor->analyzePeople());
    ASSERT_TRUE(editor.settled("a"));
    EXPECT_TRUE(editor.entry("a").isEmpty());
    EXPECT_FALSE(editor.visual(0, "visionData").isEmpty());
    EXPECT_EQ(vision.starts("analyze"), 2);
}

TEST(PeopleAnalysisJob, AWorkerThatWritesMegabytesOfErrorsShowsOnlyTheirEnd)
{
    const QString video = MediaFixtures::silentVideo();
    ASSERT_FALSE(video.isEmpty());
    FakeVisionRoot vision;
    vision.script(QStringLiteral("portrait"),
        replies({{QJsonObject{{"$stderr", QString(1024, QLatin1Char('x'))}, {"$times", 4096}},
            QJsonObject{{"$stderr", "最后一行"}}, QJsonObject{{"$exit", 1}}}}));
    PeopleEditor editor(peopleProject(video));
    editor.select(0, 0);
    ASSERT_TRUE(editor->analyzePeople(false, true));
    ASSERT_TRUE(editor.settled("a"));
    // The message keeps the last 300 characters: 296 "x" and the four of the final line. The limit
    // counts characters and not bytes, as those four take 12 bytes in UTF-8.
    EXPECT_EQ(editor.entry("a").value("error").toString(),
        QStringLiteral("抠像进程已停止：") + QString(296, QLatin1Char('x')) + QStringLiteral("最后一行"));
}

TEST(PeopleAnalysisJob, OnlyOneVisionJobRunsAtATime)
{
    const QString video = MediaFixtures::silentVideo();
    ASSERT_FALSE(video.isEmpty());
    FakeVisionRoot vision;
    // The two kinds of job have scripts of their own. The portrait script contains no wait, so
    // only the scheduler can be what holds that job back.
    vision.script(QStringLiteral("analyze"), replies({{QJsonObject{{"$await", "go"}}, kManifest, kDone}}));
    vision.script(QStringLiteral("portrait"), replies({{kManifest, kDone}}));
    PeopleEditor editor(peopleProject(video));
    editor.select(0, 0);
    ASSERT_TRUE(editor->analyzePeople());
    ASSERT_TRUE(requestsReach(vision, "analyze", 1));
    editor.select(1, 1000);
    ASSERT_TRUE(editor->analyzePeople(false, true));
    // Gives the event loop a turn, so that a start queued by the call above would have happened
    // before the stages are read.
    QTest::qWait(0);
    EXPECT_EQ(editor.entry("b").value("stage").toString(), QStringLiteral("等待处理"));
    EXPECT_EQ(editor.entry("a").value("stage").toString(), QStringLiteral("分析人脸 / 人体"));

    vision.release(QStringLiteral("go"));
    ASSERT_TRUE(editor.settled("a"));
    // Nothing is called for "b" in between: the end of the first job has to hand the slot on.
    ASSERT_TRUE(editor.settled("b"));
    EXPECT_FALSE(editor.visual(0, "visionData").isEmpty());
    EXPECT_FALSE(editor.visual(1, "portraitData").isEmpty());
}

TEST(PeopleAnalysisJob, MissingMediaInterpreterOrModelSayWhy)
{
    const QString video = MediaFixtures::silentVideo();
    ASSERT_FALSE(video.isEmpty());
    // Either toast or failure is filled in a row, and the loop below chooses its branch by whether
    // toast is empty.
    struct Row {
        const char* name;
        FakeVisionRoot::Parts parts;
        QString path;
        bool portrait;
        // Refused at once with an error toast, or registered and failed as it starts.
        QString toast;
        QString failure;
    };
    const Row rows[] = {
        {"media missing", {}, QStringLiteral("/missing/cam.mp4"), false,
            QStringLiteral("素材文件不存在，请先链接媒体后重试智能抠像"), {}},
        {"no interpreter", {false, true, true}, video, false,
            QStringLiteral("人物模型环境未安装，请运行 services/vision/setup.ps1 或 setup.sh"), {}},
        {"no model", {true, false, true}, video, true, {}, QStringLiteral("抠像模型环境未安装")},
    };
    for (const Row& row : rows) {
        // A new root for each row, so parts left out in one row do not affect the next.
        FakeVisionRoot vision(row.parts);
        PeopleEditor editor(peopleProject(row.path));
        editor.select(0, 0);
        QSignalSpy errors(editor.editor.get(), &EditorController::error);
        const bool started = editor->analyzePeople(true, row.portrait);
        if (!row.toast.isEmpty()) {
            EXPECT_FALSE(started) << row.name;
            ASSERT_EQ(errors.count(), 1) << row.name;
            EXPECT_EQ(errors.at(0).at(0).toString(), row.toast) << row.name;
            EXPECT_TRUE(editor->clipOperations().isEmpty()) << row.name;
            // A switch whose analysis is refused so stays off, with the same word and no undo
            // point: it never shows on over sections waiting for an analysis that does not come.
            const int undo = editor.undoDepth();
            for (const char* kind : {"beauty", "body", "portrait"}) {
                // The refusal before this one is forgotten, so a count of 1 means that this switch
                // reported its own error exactly once.
                errors.clear();
                EXPECT_FALSE(editor->enableBeauty(QLatin1String(kind), true)) << row.name << kind;
                ASSERT_EQ(errors.count(), 1) << row.name << kind;
                EXPECT_EQ(errors.at(0).at(0).toString(), row.toast) << row.name << kind;
                EXPECT_FALSE(
                    editor.current().clips.at(0).transform.visual.value(QLatin1String(kind) + "Enabled").toBool())
                    << row.name << kind;
            }
            // Read after three refused switches, so none of them may have left a point behind.
            EXPECT_EQ(editor.undoDepth(), undo) << row.name;
            EXPECT_TRUE(editor->clipOperations().isEmpty()) << row.name;
            continue;
        }
        // Without the model the call still returns true: the job is registered, fails as it starts
        // and leaves its reason as a note.
        EXPECT_TRUE(started) << row.name;
        ASSERT_TRUE(editor.settled("a")) << row.name;
        EXPECT_EQ(editor.entry("a").value("error").toString(), row.failure) << row.name;
        // The failure is found before a process is launched, so the fake worker must have no start
        // on record.
        EXPECT_EQ(vision.starts("portrait"), 0) << row.name;
    }
}

} // namespace
} // namespace tesk
