/*
 * Covers the decisions around an export: whether a sign-in check still counts, what its answer
 * leads to, which running work blocks the start, which folder is proposed, and when a subtitle
 * file may be written. Most tests are tables whose reason text names the failing row. The folder
 * and save tests touch real files below a temporary directory. In the subtitle tests
 * subtitleExportBytes first accepts a target and builds the bytes, and saveSubtitleFile then
 * writes them.
 */
#include "TestFiles.h"
#include "app/UserLibraries.h"
#include "editor/Export/ExportDetails.h"
#include "editor/Export/ExportEstimate.h"
#include "editor/Export/ExportGuards.h"
#include "editor/Export/ExportVerification.h"
#include "editor/Export/SubtitleExport.h"
#include "model/Project.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

using namespace tesk;

namespace {

TEST(ExportVerification, EveryStartCancelAndConclusionMakesOlderTicketsStale)
{
    ExportVerification check;
    EXPECT_FALSE(check.pending());
    EXPECT_FALSE(check.cancel()) << "nothing to cancel";

    // begin() hands out a ticket that the late answer must bring back. The ticket is current until
    // the check is cancelled, concluded or replaced by a newer one.
    const quint64 first = check.begin();
    EXPECT_TRUE(check.pending());
    EXPECT_TRUE(check.current(first));
    EXPECT_TRUE(check.cancel());
    EXPECT_FALSE(check.pending());
    EXPECT_FALSE(check.current(first)) << "a cancelled check's late answer is stale";
    EXPECT_FALSE(check.conclude(first));

    const quint64 second = check.begin();
    // A reused number would let the late answer to the cancelled first check end the second one.
    EXPECT_NE(second, first);
    EXPECT_FALSE(check.conclude(first)) << "an older answer never ends the newer check";
    EXPECT_TRUE(check.pending());
    // Concluding returns true just once per check, so a caller that acts on true cannot start the
    // same export twice.
    EXPECT_TRUE(check.conclude(second));
    EXPECT_FALSE(check.pending());
    EXPECT_FALSE(check.current(second));
    EXPECT_FALSE(check.conclude(second)) << "a check ends once";
}

TEST(ExportVerification, AnswersTurnIntoActionsAndMessages)
{
    struct Row {
        const char* reason;
        // A plain int rather than the enumeration, so that the last row can pass a value outside
        // the outcomes named above it.
        int outcome;
        // Whether the editor can still export when the answer arrives. The rows that are not
        // confirmed set it to true, which shows that readiness alone starts nothing.
        bool ready;
        bool run;
        bool requireLogin;
        QString message;
    };
    const Row rows[] = {
        {"confirmedRuns", Account::Confirmed, true, true, false, {}},
        {"confirmedButTheEditorChanged", Account::Confirmed, false, false, false,
            QStringLiteral("编辑器状态已改变，请重试导出。")},
        {"rejectedAsksForASignIn", Account::LoginRequired, true, false, true,
            QStringLiteral("登录状态已失效，请重新登录后导出。")},
        {"unconfirmed", Account::Unconfirmed, true, false, false,
            QStringLiteral("无法验证登录状态，请检查网络或稍后重试导出。")},
        {"unknownOutcomeDoesNothing", 7, true, false, false, {}},
    };
    for (const Row& row : rows) {
        const ExportAnswer answer = exportAnswer(row.outcome, row.ready);
        EXPECT_EQ(answer.run, row.run) << row.reason;
        EXPECT_EQ(answer.requireLogin, row.requireLogin) << row.reason;
        EXPECT_EQ(answer.message, row.message) << row.reason;
    }
}

// Sets just the two fields that the rows below vary; the rest of the operation keeps its defaults.
std::shared_ptr<ClipOperation> operation(const QString& timeline, const QString& kind)
{
    auto op = std::make_shared<ClipOperation>();
    op->timelineId = timeline;
    op->kind = kind;
    return op;
}

TEST(ExportGuards, OnlyWorkOnTheActiveTimelineBlocks)
{
    const QString speedWait = QStringLiteral("请等待变速处理完成后导出。");
    const QString workWait = QStringLiteral("请等待当前时间线的画面或变速处理完成后导出。");
    struct Row {
        const char* reason;
        // The timeline whose speed is being edited, or nullopt when there is no such edit. It is
        // separate from the operation list and wins over it: the last row has both on t1 and
        // expects the speed message.
        std::optional<QString> speed;
        QList<std::shared_ptr<ClipOperation>> operations;
        QString blocker;
    };
    const Row rows[] = {
        {"nothingRuns", std::nullopt, {}, {}},
        {"speedEditOfThisTimeline", QStringLiteral("t1"), {}, speedWait},
        {"speedEditOfAnotherTimeline", QStringLiteral("t2"), {}, {}},
        {"mattingHere", std::nullopt, {operation("t1", "portraitMatting")}, workWait},
        {"mattingElsewhere", std::nullopt, {operation("t2", "portraitMatting")}, {}},
        {"pictureWork", std::nullopt, {operation("t1", "visualProcessing")}, workWait},
        {"retime", std::nullopt, {operation("t1", "retime")}, workWait},
        {"beats", std::nullopt, {operation("t1", "beatAnalysis")}, workWait},
        {"subtitleRecognitionDoesNotBlock", std::nullopt, {operation("t1", "subtitle")}, {}},
        {"speedComesFirst", QStringLiteral("t1"), {operation("t1", "retime")}, speedWait},
    };
    // The active timeline is t1 throughout, so rows naming t2 expect an empty blocker, which means
    // the export may start.
    for (const Row& row : rows)
        EXPECT_EQ(timelineExportBlocker(QStringLiteral("t1"), row.speed, row.operations), row.blocker) << row.reason;
}

TEST(ExportDetails, TheDefaultFolderUsesTheSafeNameCutTo100)
{
    struct Row {
        const char* reason;
        QString name;
        QString folder;
    };
    // The order of cleaning and cutting shows in the last row: 98 letters and " .bcd" make 103
    // characters with nothing to strip at the end. The cut to 100 then leaves " ." as the tail,
    // which is not cleaned again.
    const Row rows[] = {
        {"unsafeCharactersAndSpaces", QStringLiteral("  Trip: day 1 / part 2.  "),
            QStringLiteral("/m/TESK/Trip_ day 1 _ part 2")},
        {"onlyDots", QStringLiteral(". . ."), QStringLiteral("/m/TESK/TESK")},
        {"reservedName", QStringLiteral("LPT3"), QStringLiteral("/m/TESK/_LPT3")},
        {"longNameCutAfterCleaning", QString(98, QLatin1Char('a')) + QStringLiteral(" .bcd"),
            QStringLiteral("/m/TESK/") + QString(98, QLatin1Char('a')) + QStringLiteral(" .")},
    };
    for (const Row& row : rows)
        EXPECT_EQ(defaultExportFolder(QStringLiteral("/m"), row.name), row.folder) << row.reason;
}

TEST(ExportDetails, ARememberedFolderIsProposedPerProjectAndMadeAgain)
{
    QTemporaryDir scratch;
    Project project;
    project.canvasWidth = 1280;
    project.canvasHeight = 720;
    project.canvasFrameRate = 25;
    project.clips << makeClip(QStringLiteral("a"), 0, 3000);
    // Neither this folder nor its parent exists yet, so the check further down proves that asking
    // for the details creates the whole path.
    const QString remembered = scratch.filePath(QStringLiteral("exports/mine"));
    UserLibraries libraries;
    libraries.saveExportFolder(QStringLiteral("/p/One.tesk"), remembered);

    const QVariantMap details
        = timelineExportDetails(project, QStringLiteral("作品"), libraries.exportFolder(QStringLiteral("/p/One.tesk")));
    // The folder travels as a URL, because the details are a variant map for the interface;
    // comparing it with a bare path would fail.
    EXPECT_EQ(details.value(QStringLiteral("folder")).toUrl(), QUrl::fromLocalFile(remembered));
    EXPECT_TRUE(QFileInfo(remembered).isDir()) << "a remembered folder that is gone is made again";
    EXPECT_EQ(details.value(QStringLiteral("name")).toString(), QStringLiteral("作品"));
    EXPECT_EQ(details.value(QStringLiteral("timeline")).toString(), QStringLiteral("主时间线"));
    EXPECT_EQ(details.value(QStringLiteral("duration")).toLongLong(), 3000);
    EXPECT_EQ(details.value(QStringLiteral("width")).toInt(), 1280);
    EXPECT_EQ(details.value(QStringLiteral("height")).toInt(), 720);
    EXPECT_DOUBLE_EQ(details.value(QStringLiteral("fps")).toDouble(), 25);
    // The project has a clip but no texts, so there is nothing to offer as subtitles.
    EXPECT_FALSE(details.value(QStringLiteral("subtitles")).toBool());

    // The digest is over the exact bytes: another letter case is another project.
    const QVariantMap other
        = timelineExportDetails(project, QStringLiteral("作品"), libraries.exportFolder(QStringLiteral("/p/one.tesk")));
    // Nothing was saved under this spelling, so the proposal falls back to the default folder made
    // from the project name, and that one is created too.
    const QString proposed = other.value(QStringLiteral("folder")).toUrl().toLocalFile();
    EXPECT_EQ(proposed, defaultExportFolder(moviesFolder(), QStringLiteral("作品")));
    EXPECT_TRUE(QFileInfo(proposed).isDir());
}

Project projectWithCues()
{
    Project project;
    Asset asset;
    asset.id = QStringLiteral("a");
    asset.path = QStringLiteral("/media/Clip.mp4");
    project.assets << asset;
    project.clips << makeClip(QStringLiteral("a"), 0, 3000);
    TextClip cue;
    cue.id = QStringLiteral("c");
    cue.text = QStringLiteral("你好");
    cue.startMs = 500;
    cue.durationMs = 1000;
    // Only enabled cues are exported: the table below switches this one off in a copy of the
    // project and expects a refusal.
    cue.enabled = true;
    project.texts << cue;
    return project;
}

TEST(SubtitleExport, RefusesWhatIsNoLocalSrtOrAMediaFileAndBuildsTheDocument)
{
    const Project project = projectWithCues();
    // Project is copied by value, so disabling the cue here leaves the accepted rows with theirs.
    Project noCues = project;
    noCues.texts.first().enabled = false;
    struct Row {
        const char* reason;
        const Project* project;
        QUrl target;
        bool accepted;
        QString refusal;
    };
    // The suffix is compared without regard to case, and the target must be a local file. The
    // media row ends in .mp4 and is refused with no message, unlike the .srt link onto a media
    // file tested further down.
    const Row rows[] = {
        {"srt", &project, QUrl::fromLocalFile(QStringLiteral("/out/a.srt")), true, {}},
        {"capitalSuffix", &project, QUrl::fromLocalFile(QStringLiteral("/out/a.SRT")), true, {}},
        {"otherSuffix", &project, QUrl::fromLocalFile(QStringLiteral("/out/a.txt")), false, {}},
        {"notLocal", &project, QUrl(QStringLiteral("https://example.com/a.srt")), false, {}},
        {"noCues", &noCues, QUrl::fromLocalFile(QStringLiteral("/out/a.srt")), false, {}},
        {"aMediaFileOfTheProject", &project, QUrl::fromLocalFile(QStringLiteral("/media/../media/Clip.mp4")), false,
            {}},
    };
    for (const Row& row : rows) {
        const SubtitleExportPlan plan = subtitleExportBytes(*row.project, row.target);
        const std::optional<QByteArray>& bytes = plan.bytes;
        EXPECT_EQ(bytes.has_value(), row.accepted) << row.reason;
        EXPECT_EQ(plan.refusal, row.refusal) << row.reason;
        if (bytes) {
            // The cue starts at 500 ms and lasts 1000 ms, hence the end at 1,500. Numbering starts
            // at 1 and a blank line closes the cue.
            EXPECT_EQ(*bytes, QByteArray("1\n00:00:00,500 --> 00:00:01,500\n你好\n\n")) << row.reason;
        }
    }
}

TEST(SubtitleExport, ASaveReplacesTheFileWholeOrKeepsTheOldOne)
{
    QTemporaryDir scratch;
    const QString path = scratch.filePath(QStringLiteral("cues.srt"));
    test::writeFile(path, QByteArray("old"));
    EXPECT_TRUE(saveSubtitleFile(path, QByteArray("new")));
    EXPECT_EQ(test::readFile(path), QByteArray("new"));
    // A folder in the way cannot be written; nothing is left beside it.
    const QString blocked = scratch.filePath(QStringLiteral("folder.srt"));
    ASSERT_TRUE(QDir().mkpath(blocked));
    EXPECT_FALSE(saveSubtitleFile(blocked, QByteArray("x")));
    EXPECT_TRUE(QFileInfo(blocked).isDir());
    // The filter leaves directories out, so the one entry is cues.srt. Hidden files are counted
    // because a leftover temporary could be one.
    EXPECT_EQ(QDir(scratch.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(SubtitleExport, ALinkAtTheTargetIsNeverWrittenThrough)
{
    QTemporaryDir scratch;
    const QString video = scratch.filePath(QStringLiteral("trip/Media/a.mp4"));
    const QString other = scratch.filePath(QStringLiteral("notes.txt"));
    test::writeFile(video, QByteArray("video"));
    test::writeFile(other, QByteArray("notes"));
    Project project = projectWithCues();
    project.assets.first().path = video;
    const QString toVideo = scratch.filePath(QStringLiteral("x.srt"));
    const QString toOther = scratch.filePath(QStringLiteral("y.srt"));
    // The first argument is the existing file and the second the new link, so x.srt leads to the
    // video and y.srt to the notes.
    ASSERT_TRUE(QFile::link(video, toVideo));
    ASSERT_TRUE(QFile::link(other, toOther));

    // The target is local and ends in .srt, so nothing but following the link reveals that it
    // stands for the project's own media.
    const SubtitleExportPlan ontoMedia = subtitleExportBytes(project, QUrl::fromLocalFile(toVideo));
    EXPECT_FALSE(ontoMedia.bytes) << "a link to the project's media";
    EXPECT_EQ(ontoMedia.refusal, QStringLiteral("导出文件不能覆盖原素材。")) << "and the user is told why";
    // A link to a file outside the project is accepted. What protects that file is the save, which
    // has to replace the link itself and not write to where it points.
    const std::optional<QByteArray> bytes = subtitleExportBytes(project, QUrl::fromLocalFile(toOther)).bytes;
    ASSERT_TRUE(bytes);
    EXPECT_TRUE(saveSubtitleFile(toOther, *bytes));
    EXPECT_FALSE(QFileInfo(toOther).isSymLink()) << "the link became the subtitle file";
    EXPECT_EQ(test::readFile(toOther), *bytes);
    EXPECT_EQ(test::readFile(other), QByteArray("notes"));
    EXPECT_EQ(test::readFile(video), QByteArray("video"));
}

} // namespace
