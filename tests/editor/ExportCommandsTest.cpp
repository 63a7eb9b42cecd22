/*
 * Runs the controller's timeline, subtitle and video exports against a local fake account server.
 * An accepted command first asks /auth/me whether the sign-in still holds, and the export begins
 * when a good answer comes in through the event loop. Tests therefore start a command, look at or
 * disturb the pending state, then wait for the check to end and compare signals, status text and
 * files. Delayed replies keep the check open long enough for that. Refusals that need no answer
 * come back at once as false or as no check started.
 */
#include "../export/FakeFfmpeg.h"
#include "../export/VideoTestSupport.h"
#include "../media/MediaFixtures.h"
#include "../services/AccountTestSupport.h"
#include "EditorTestSupport.h"

#include "model/ProjectFile.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

namespace tesk {
namespace {

using test::FakeHttpServer;
using test::readFile;
using test::settle;
using test::waitUntil;
using testing::MediaFixtures;

// The controller's export commands against a fake account service. The shared account is
// made afresh for every test, so it talks to this test's server.
class ExportCommands : public test::AccountTest {
protected:
    // The base class comes first because it prepares the server. The old account is deleted before
    // the controller is built, so the controller can't tie itself to an account from an earlier
    // test.
    void SetUp() override
    {
        AccountTest::SetUp();
        delete Account::instance();
        editor = std::make_unique<EditorController>(nullptr, home.path());
    }

    // Undoes SetUp in reverse: the controller goes before the account it uses, and the account
    // before the base class's own teardown.
    void TearDown() override
    {
        editor.reset();
        delete Account::instance();
        AccountTest::TearDown();
    }

    // Signs in and makes /auth/me answer 200 with a user after `delayMs`. The request log is
    // cleared last, so later request counts hold just what the export commands send.
    void signInAndConfirm(int delayMs = 0)
    {
        signIn(*Account::instance());
        ASSERT_TRUE(Account::instance()->loggedIn());
        FakeHttpServer::Reply confirmed = FakeHttpServer::Reply::json(R"({"user":{"id":"u-1"}})");
        confirmed.delayMs = delayMs;
        server.on("GET", "/auth/me", confirmed);
        server.clearRequests();
    }

    // Opens a project saved with `edit` applied to a new one.
    void openProjectWith(const std::function<void(Project&)>& edit)
    {
        // The controller makes the project file itself, then leaves the project before the file is
        // edited on disk. Reopening it makes the controller load the edited version instead of
        // keeping its own copy in memory.
        editor->newProject();
        const QString path = editor->openProjectPath();
        ASSERT_TRUE(editor->returnToProjects());
        Project project;
        ASSERT_TRUE(loadProject(path, project));
        edit(project);
        QString error;
        ASSERT_TRUE(saveProject(path, project, &error)) << error.toStdString();
        editor->openProject(QUrl::fromLocalFile(path));
        // Opening may go on after openProject returns, so idle is awaited first and the editing
        // state is checked after it.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !editor->isBusy(); }, 60000));
        ASSERT_TRUE(editor->isEditing());
    }

    // One 1 s clip of real media and one cue on a text lane.
    void openProjectWithCue()
    {
        openProjectWith([](Project& project) {
            Asset asset;
            asset.id = QStringLiteral("a1");
            asset.path = MediaFixtures::videoWithSound();
            asset.durationMs = 1000;
            asset.width = 320;
            asset.height = 240;
            asset.frameRate = 25;
            asset.hasAudio = true;
            project.assets = {asset};
            Clip clip = makeClip(asset.id, 0, 1000);
            clip.id = QStringLiteral("c1");
            project.clips = {clip};
            TextClip cue;
            cue.id = QStringLiteral("t1");
            cue.text = QStringLiteral("你好");
            cue.startMs = 0;
            cue.durationMs = 800;
            cue.enabled = true;
            cue.fontSize = 48;
            project.texts = {cue};
            project.textTracks = {TrackState{}};
        });
    }

    QUrl folderUrl() const { return QUrl::fromLocalFile(exports.path()); }

    QTemporaryDir home;
    QTemporaryDir exports;
    std::unique_ptr<EditorController> editor;
};

// Together with the export name "out" these options lead to out.srt in the chosen folder.
const QVariantMap subtitleOnly{{QStringLiteral("subtitle"), true}, {QStringLiteral("subtitleFormat"), "srt"}};

TEST_F(ExportCommands, ASignedOutUserIsAskedToSignInAndNoCheckStarts)
{
    openProjectWithCue();
    QSignalSpy errors(editor.get(), &EditorController::error);
    QSignalSpy verification(editor.get(), &EditorController::exportVerificationChanged);
    QSignalSpy signIn(Account::instance(), &Account::loginRequested);
    // The refusal is immediate: false, one error and one login request, with no verification
    // signal and nothing sent to the server.
    EXPECT_FALSE(editor->exportTimeline(folderUrl(), QStringLiteral("out"), subtitleOnly));
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(0).toString(), QStringLiteral("请先登录"));
    EXPECT_EQ(signIn.count(), 1);
    EXPECT_EQ(verification.count(), 0);
    EXPECT_FALSE(editor->isExportVerifying());
    EXPECT_TRUE(server.requestsTo(QStringLiteral("/auth/me")).isEmpty());
}

TEST_F(ExportCommands, AConfirmedCheckExportsOnceAndRemembersTheFolder)
{
    openProjectWithCue();
    // The 200 ms delay leaves the check pending while the repeated commands below are tried.
    signInAndConfirm(200);
    QSignalSpy verification(editor.get(), &EditorController::exportVerificationChanged);
    QSignalSpy started(editor.get(), &EditorController::timelineExportStarted);
    QSignalSpy completed(editor.get(), &EditorController::taskCompleted);

    EXPECT_TRUE(editor->exportTimeline(folderUrl(), QStringLiteral("out"), subtitleOnly));
    EXPECT_TRUE(editor->isExportVerifying());
    EXPECT_EQ(verification.count(), 1);
    // A second click while the check is pending starts nothing.
    EXPECT_FALSE(editor->exportTimeline(folderUrl(), QStringLiteral("out"), subtitleOnly));
    // Both commands share one pending check, so a subtitle export is refused while a timeline
    // export is waiting.
    EXPECT_FALSE(editor->exportSubtitles(QUrl::fromLocalFile(exports.filePath(QStringLiteral("x.srt")))));

    // Waiting for the start signal first lets the progress text be read before the second wait,
    // since completion replaces it with the final path.
    ASSERT_TRUE(waitUntil([&] { return started.count() == 1; }));
    EXPECT_EQ(editor->statusText(), QStringLiteral("正在导出时间线…"));
    EXPECT_FALSE(editor->isExportVerifying());
    // The signal fires once when the check begins and once when it ends.
    EXPECT_EQ(verification.count(), 2);
    ASSERT_TRUE(waitUntil([&] { return completed.count() == 1; }));
    const QString srt = exports.filePath(QStringLiteral("out.srt"));
    EXPECT_EQ(readFile(srt), QByteArray("1\n00:00:00,000 --> 00:00:00,800\n你好\n\n"));
    EXPECT_EQ(editor->statusText(), QStringLiteral("导出完成：") + srt);
    // Three commands were given, but the two refused ones sent no request.
    EXPECT_EQ(server.requestsTo(QStringLiteral("/auth/me")).size(), 1);

    EXPECT_EQ(editor->exportDetails().value(QStringLiteral("folder")).toUrl(), folderUrl());
}

TEST_F(ExportCommands, ACancelledCheckExportsNothingWhenItsAnswerArrives)
{
    openProjectWithCue();
    signInAndConfirm(300);
    QSignalSpy errors(editor.get(), &EditorController::error);
    QSignalSpy started(editor.get(), &EditorController::timelineExportStarted);
    QSignalSpy verification(editor.get(), &EditorController::exportVerificationChanged);
    ASSERT_TRUE(editor->exportTimeline(folderUrl(), QStringLiteral("out"), subtitleOnly));
    editor->cancelExportVerification();
    EXPECT_FALSE(editor->isExportVerifying());
    // Beginning and first cancel make two signals; this repeat must add none.
    editor->cancelExportVerification();
    EXPECT_EQ(verification.count(), 2) << "a second cancel has nothing to end";

    // The request must have reached the server, or the test would prove nothing about a late
    // answer. The 800 ms pause then outlasts the 300 ms delay, so the answer has had time to
    // arrive and be ignored.
    ASSERT_TRUE(server.waitForRequests(1));
    settle(800);
    EXPECT_EQ(started.count(), 0);
    EXPECT_EQ(errors.count(), 0);
    EXPECT_FALSE(QFileInfo::exists(exports.filePath(QStringLiteral("out.srt"))));
    EXPECT_EQ(verification.count(), 2);
}

TEST_F(ExportCommands, FailedChecksShowTheirMessage)
{
    // One failed answer and what must follow from it. `reason` just labels assertion messages, and
    // `signedInAfter` separates a rejected login, which signs the user out, from a server fault,
    // which keeps the login.
    struct Row {
        const char* reason;
        int status;
        QString message;
        bool signedInAfter;
    };
    const Row rows[] = {
        {"rejectedOnline", 401, QStringLiteral("登录状态已失效，请重新登录后导出。"), false},
        {"serviceError", 500, QStringLiteral("无法验证登录状态，请检查网络或稍后重试导出。"), true},
    };
    openProjectWithCue();
    for (const Row& row : rows) {
        // The rows share one account, and the 401 row leaves it signed out. Without a new sign-in
        // the next row would be refused before any check.
        if (!Account::instance()->loggedIn())
            signIn(*Account::instance());
        server.on("GET", "/auth/me", FakeHttpServer::Reply::json(R"({"user":{"id":"u-1"}})", row.status));
        // Fresh spies for each row, so its counts start at zero.
        QSignalSpy errors(editor.get(), &EditorController::error);
        QSignalSpy started(editor.get(), &EditorController::timelineExportStarted);
        ASSERT_TRUE(editor->exportTimeline(folderUrl(), QStringLiteral("out"), subtitleOnly)) << row.reason;
        ASSERT_TRUE(waitUntil([&] { return !editor->isExportVerifying(); })) << row.reason;
        ASSERT_EQ(errors.count(), 1) << row.reason;
        EXPECT_EQ(errors.at(0).at(0).toString(), row.message) << row.reason;
        EXPECT_EQ(started.count(), 0) << row.reason;
        EXPECT_FALSE(QFileInfo::exists(exports.filePath(QStringLiteral("out.srt")))) << row.reason;
        EXPECT_EQ(Account::instance()->loggedIn(), row.signedInAfter) << row.reason;
    }
}

TEST_F(ExportCommands, AnEditorThatChangedMeanwhileExportsNothing)
{
    openProjectWithCue();
    signInAndConfirm(300);
    Project project;
    // The job takes a Project directly, so the saved one is loaded to start it without going
    // through the controller's export commands.
    ASSERT_TRUE(loadProject(editor->openProjectPath(), project));
    QSignalSpy errors(editor.get(), &EditorController::error);
    QSignalSpy started(editor.get(), &EditorController::timelineExportStarted);
    ASSERT_TRUE(editor->exportTimeline(folderUrl(), QStringLiteral("out"), subtitleOnly));
    // Another export takes the job while the check is pending.
    test::FakeFfmpeg slow("sleep 30");
    // The command sleeps for 30 s, so this job is still running when the answer arrives after
    // about 300 ms. That conflict is what turns the good answer into an error.
    ASSERT_TRUE(editor->exportJobObject()->start(project, exports.filePath(QStringLiteral("other.mp4")), {}));
    ASSERT_TRUE(waitUntil([&] { return !editor->isExportVerifying(); }));
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(0).toString(), QStringLiteral("编辑器状态已改变，请重试导出。"));
    // The job started directly doesn't raise this signal either, so zero shows that the checked
    // export never began.
    EXPECT_EQ(started.count(), 0);
    // Cancelling cuts the long sleep short, and the wait makes sure the job has stopped before the
    // test's local objects go away.
    editor->exportJobObject()->cancel();
    ASSERT_TRUE(waitUntil([&] { return !editor->exportJobObject()->running(); }));
    EXPECT_FALSE(QFileInfo::exists(exports.filePath(QStringLiteral("out.srt"))));
}

TEST_F(ExportCommands, LeavingTheProjectAbandonsThePendingCheck)
{
    openProjectWithCue();
    signInAndConfirm(300);
    QSignalSpy errors(editor.get(), &EditorController::error);
    ASSERT_TRUE(editor->exportTimeline(folderUrl(), QStringLiteral("out"), subtitleOnly));
    // Leaving ends the check at once and in silence, unlike a job conflict, which reports an error
    // when the answer comes.
    ASSERT_TRUE(editor->returnToProjects());
    EXPECT_FALSE(editor->isExportVerifying());
    ASSERT_TRUE(server.waitForRequests(1));
    // Longer than the 300 ms reply delay, so an answer that was still acted on would show up in
    // the checks below.
    settle(800);
    EXPECT_EQ(errors.count(), 0);
    EXPECT_FALSE(QFileInfo::exists(exports.filePath(QStringLiteral("out.srt"))));
}

TEST_F(ExportCommands, WorkOnTheActiveTimelineHoldsTheExportBack)
{
    openProjectWithCue();
    signInAndConfirm();
    // Nothing finishes this operation, so it is still open on clip c1 when the account answer
    // arrives.
    const std::shared_ptr<ClipOperation> matting = editor->beginClipOperation(
        QStringLiteral("c1"), false, QStringLiteral("portraitMatting"), QStringLiteral("抠像"));
    ASSERT_TRUE(matting);
    QSignalSpy errors(editor.get(), &EditorController::error);
    QSignalSpy started(editor.get(), &EditorController::timelineExportStarted);
    // The command is accepted despite the open operation. Timeline work is judged after the
    // account check, so the refusal comes as an error signal, not as a false return.
    ASSERT_TRUE(editor->exportTimeline(folderUrl(), QStringLiteral("out"), subtitleOnly));
    ASSERT_TRUE(waitUntil([&] { return !editor->isExportVerifying(); }));
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(0).toString(), QStringLiteral("请等待当前时间线的画面或变速处理完成后导出。"));
    EXPECT_EQ(started.count(), 0);
    EXPECT_FALSE(QFileInfo::exists(exports.filePath(QStringLiteral("out.srt"))));
}

TEST_F(ExportCommands, ASpeedEditWaitingOnTheActiveTimelineHoldsTheExportBack)
{
    openProjectWithCue();
    signInAndConfirm();
    // configureSpeed takes no clip id and works on the selection, so the clip must be selected
    // first.
    editor->selectClip(0);
    // Beat analysis holds the clip, so the change waits.
    ASSERT_TRUE(editor->beginClipOperation(
        QStringLiteral("c1"), false, QStringLiteral("beatAnalysis"), QStringLiteral("节拍识别")));
    // True means the change was accepted, not applied: it stays queued behind the analysis. The
    // error expected below is the one about speed, not the one for picture work.
    ASSERT_TRUE(editor->configureSpeed({{QStringLiteral("rate"), 2}}));
    QSignalSpy errors(editor.get(), &EditorController::error);
    QSignalSpy started(editor.get(), &EditorController::timelineExportStarted);
    ASSERT_TRUE(editor->exportTimeline(folderUrl(), QStringLiteral("out"), subtitleOnly));
    ASSERT_TRUE(waitUntil([&] { return !editor->isExportVerifying(); }));
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(0).toString(), QStringLiteral("请等待变速处理完成后导出。"));
    EXPECT_EQ(started.count(), 0);
}

TEST_F(ExportCommands, SubtitlesReplaceAnExistingFileOnlyAfterTheCheck)
{
    openProjectWithCue();
    signInAndConfirm(200);
    // The upper-case suffix is deliberate: it must pass as a subtitle file, and the written path
    // must keep its spelling.
    const QString target = exports.filePath(QStringLiteral("cues.SRT"));
    test::writeFile(target, QByteArray("old"));
    QSignalSpy completed(editor.get(), &EditorController::taskCompleted);
    QSignalSpy errors(editor.get(), &EditorController::error);

    // Neither target has a subtitle suffix. Both are turned down without a check and without an
    // error signal, as the zero error count at the end confirms.
    EXPECT_FALSE(editor->exportSubtitles(QUrl::fromLocalFile(exports.filePath(QStringLiteral("cues.txt")))));
    EXPECT_FALSE(editor->exportSubtitles(QUrl::fromLocalFile(MediaFixtures::videoWithSound())));
    EXPECT_FALSE(editor->isExportVerifying());
    ASSERT_TRUE(editor->exportSubtitles(QUrl::fromLocalFile(target)));
    // Read before the event loop runs again, while the answer is still outstanding.
    EXPECT_EQ(readFile(target), QByteArray("old")) << "nothing is written before the answer";
    ASSERT_TRUE(waitUntil([&] { return completed.count() == 1; }));
    EXPECT_EQ(completed.at(0).at(0).toString(), QStringLiteral("字幕导出完成"));
    EXPECT_EQ(readFile(target), QByteArray("1\n00:00:00,000 --> 00:00:00,800\n你好\n\n"));
    EXPECT_EQ(editor->statusText(), QStringLiteral("导出完成：") + target);
    EXPECT_EQ(errors.count(), 0);
}

TEST_F(ExportCommands, SubtitlesOntoALinkToTheProjectsMediaAreRefusedWithTheReason)
{
    openProjectWithCue();
    const QString link = exports.filePath(QStringLiteral("cues.srt"));
    // The link's name ends in .srt, so the suffix test lets it through and the refusal has to come
    // from the file it points to. Nobody is signed in here, yet the one error is about overwriting
    // media, so this test comes before the login test.
    ASSERT_TRUE(QFile::link(MediaFixtures::videoWithSound(), link));
    QSignalSpy errors(editor.get(), &EditorController::error);
    EXPECT_FALSE(editor->exportSubtitles(QUrl::fromLocalFile(link)));
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(0).toString(), QStringLiteral("导出文件不能覆盖原素材。"));
    EXPECT_FALSE(editor->isExportVerifying());
}

TEST_F(ExportCommands, ThePlainVideoExportWritesAnMp4OfTheProjectAsAsked)
{
    openProjectWithCue();
    signInAndConfirm(200);
    QSignalSpy completed(editor.get(), &EditorController::taskCompleted);
    QSignalSpy errors(editor.get(), &EditorController::error);
    editor->exportVideo(QUrl(QStringLiteral("https://example.com/out.mp4")));
    EXPECT_FALSE(editor->isExportVerifying()) << "a remote target does nothing";

    const QString target = exports.filePath(QStringLiteral("plain.mp4"));
    editor->exportVideo(QUrl::fromLocalFile(target));
    ASSERT_TRUE(editor->isExportVerifying());
    // An edit made while the check is pending is not exported: the project was taken at the click.
    editor->setCanvas(640, 480, 30);
    // Waiting for an error as well ends the wait early when the export fails, instead of running
    // into the timeout.
    ASSERT_TRUE(waitUntil([&] { return editor->exportJobObject()->running() || errors.count() > 0; }));
    EXPECT_EQ(editor->statusText(), QStringLiteral("正在按项目画布与帧率导出 MP4…"));
    ASSERT_TRUE(waitUntil([&] { return completed.count() == 1 || errors.count() > 0; }, 60000));
    // The message after << is evaluated only if the assertion fails, so at(0) isn't reached while
    // the list is empty.
    ASSERT_EQ(errors.count(), 0) << errors.at(0).at(0).toString().toStdString();
    const QJsonObject video = test::probe(target).value(QStringLiteral("streams")).toArray().at(0).toObject();
    // The size tells the sources apart: 1920x1080 is the canvas at the click, 640x480 the later
    // edit, and 320x240 the clip's own size.
    EXPECT_EQ(video.value(QStringLiteral("width")).toInt(), 1920);
    EXPECT_EQ(video.value(QStringLiteral("height")).toInt(), 1080);
}

TEST_F(ExportCommands, APlainVideoExportNeedsSomethingToExport)
{
    // Signed in on purpose, so the absent check is due to the empty project and not to a missing
    // login.
    signInAndConfirm();
    editor->newProject();
    ASSERT_TRUE(editor->isEditing());
    QSignalSpy verification(editor.get(), &EditorController::exportVerificationChanged);
    editor->exportVideo(QUrl::fromLocalFile(exports.filePath(QStringLiteral("empty.mp4"))));
    EXPECT_EQ(verification.count(), 0);
    // The log was cleared after the sign-in, so an empty log shows that neither the new project
    // nor the refused export contacted the server.
    EXPECT_TRUE(server.requests().isEmpty());
}

} // namespace
} // namespace tesk
