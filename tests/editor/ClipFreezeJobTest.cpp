/*
 * Runs the freeze operation through the editor from start to applied edit, and checks the project,
 * the undo history and the Media folder afterwards. freezeAt() starts a job for clip "src" and
 * returns at once; progress and errors then show up in clipOperations() under that clip's id until
 * the job ends. Bad requests are refused by generateMedia() itself, while later failures stay
 * behind as an entry with a message. Where timing matters, a fake ffmpeg is held back by gate
 * files, so a test decides when the still, or an import, may finish.
 */
#include "../export/FakeFfmpeg.h"
#include "../media/MediaFixtures.h"
#include "EditorTestSupport.h"
#include "SilentOutput.h"
#include "TestFiles.h"
#include "editor/Operations/ClipJobTimeline.h"
#include "editor/Timeline/ClipFreeze.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace tesk {
namespace {

using testing::MediaFixtures;

// The 2 s grey ramp as clip "src" (frame n of it is grey 16 + 3n), then a 1 s clip "after"; a
// minute of missing media as a second asset.
Project rampProject(const QString& ramp)
{
    Project project = test::exportCanvas();
    project.assets << test::TestAsset(QStringLiteral("ramp"), ramp).lasting(2000).picture(64, 48).rate(30)
                   << test::TestAsset(QStringLiteral("long"), QStringLiteral("/missing/long.mp4"))
                          .lasting(60000)
                          .picture(64, 48)
                          .rate(30);
    // "src" is added first, so it has index 0, the index freezeAt() selects. On the timeline it
    // covers 0 to 2000 and "after" follows from 2000 to 3000.
    Clip src = test::mainClip(QStringLiteral("ramp"), 0, 2000, -1);
    src.id = QStringLiteral("src");
    Clip after = test::mainClip(QStringLiteral("ramp"), 0, 1000, -1);
    after.id = QStringLiteral("after");
    project.clips << src << after;
    return project;
}

// Opens a project and gathers what the tests ask about clip "src". The helpers look only at that
// id, so a project used here needs a clip called "src" at index 0.
struct FreezeEditor : OpenedEditor {
    explicit FreezeEditor(const Project& project)
        : OpenedEditor(project, true, test::silentOutput())
    {
    }
    QString mediaFolder() const { return QFileInfo(editor->openProjectPath()).dir().filePath(QStringLiteral("Media")); }
    // QDir lists nothing for a folder that does not exist, so an empty result holds whether or not
    // Media was ever created.
    QStringList mediaFiles() const { return QDir(mediaFolder()).entryList(QDir::Files | QDir::NoDotAndDotDot); }
    // Selects "src" with the playhead `at` ms into it and starts the freeze.
    bool freezeAt(qint64 at)
    {
        editor->seekTimeline(at);
        editor->selectIndices({0}, {}, {});
        return editor->generateMedia(QStringLiteral("freeze"));
    }
    // Without an entry for "src" this is an empty map, whose stage and error read as empty
    // strings.
    QVariantMap entry() const { return editor->clipOperations().value(QStringLiteral("src")).toMap(); }
    // Runs the event loop while waiting, which the job needs to report its progress. Gives false
    // if the clip is still busy after 60 s; true means ended, not succeeded.
    bool settled()
    {
        return QTest::qWaitFor([this] { return !editor->clipBusy(QStringLiteral("src")); }, 60000);
    }
};

TEST(ClipFreezeJob, TheFrameAtThePlayheadHoldsForThreeSecondsAndIsSelected)
{
    const QString ramp = MediaFixtures::greyRamp();
    ASSERT_FALSE(ramp.isEmpty());
    FreezeEditor editor(rampProject(ramp));
    const Project before = editor.current();
    const int undo = editor.undoDepth();
    QSignalSpy done(editor.editor.get(), &EditorController::taskCompleted);

    // Frame 30 of the ramp is shown here: 1000 ms at 30 fps. The same number is expected from the
    // written PNG below.
    ASSERT_TRUE(editor.freezeAt(1000));
    EXPECT_EQ(editor.entry().value(QStringLiteral("stage")).toString(), QStringLiteral("生成画面"));
    EXPECT_EQ(editor.entry().value(QStringLiteral("kind")).toString(), QStringLiteral("freeze"));
    ASSERT_TRUE(editor.settled());
    ASSERT_EQ(done.count(), 1);
    EXPECT_EQ(done.at(0).at(0).toString(), QStringLiteral("定格完成"));

    const Project project = editor.current();
    // The source is split in two with the still between, so 2 clips become 4. List order is not
    // time order: "after" is now at index 0, then come the left part, the still and the right
    // part.
    ASSERT_EQ(project.clips.size(), 4);
    const Clip& freeze = project.clips.at(2);
    const Asset* still = project.asset(freeze.assetId);
    ASSERT_NE(still, nullptr);
    EXPECT_TRUE(still->stillImage);
    EXPECT_TRUE(still->path.endsWith(QStringLiteral("_freeze.png")));
    EXPECT_EQ(QFileInfo(still->path).absolutePath(), QDir::cleanPath(editor.mediaFolder()));
    EXPECT_EQ(MediaFixtures::greyFrameNumber(QImage(still->path)), 30);
    EXPECT_EQ(project.startOf(2), 1000);
    EXPECT_EQ(project.clips.at(1).id, QStringLiteral("src"));
    EXPECT_EQ(project.clips.at(1).outMs, 1000);
    EXPECT_EQ(project.clips.at(3).inMs, 1000);
    // The still holds from 1000 to 4000, so the second half of the source starts 3000 ms later
    // than it did, and "after" moves from 2000 to 5000.
    EXPECT_EQ(project.startOf(3), 4000);
    EXPECT_EQ(project.startOf(0), 5000) << "the clip after the source makes room";
    EXPECT_EQ(editor->selectedClipVariants(), QVariantList{2});
    // A successful job leaves no entry behind, unlike a failed one.
    EXPECT_TRUE(editor->clipOperations().isEmpty());

    // Adding the asset, cutting the clip and moving the later one count as a single undo step, so
    // one undo has to restore both clips and assets.
    EXPECT_EQ(editor.undoDepth(), undo + 1);
    editor->undo();
    EXPECT_TRUE(editor.current().clips == before.clips);
    EXPECT_TRUE(editor.current().assets == before.assets);
}

TEST(ClipFreezeJob, RefusalsRegisterNothingAndWriteNothing)
{
    const QString ramp = MediaFixtures::greyRamp();
    ASSERT_FALSE(ramp.isEmpty());
    QTemporaryDir scratch;
    const QString pipe = scratch.filePath(QStringLiteral("pipe.mp4"));
    // Opening a pipe for reading blocks until something opens it for writing, so this path has to
    // be turned down before anything tries to read it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    struct Row {
        const char* name;
        QString path;
        qint64 at;
        bool select;
    };
    // Each row spoils one condition of a request that otherwise works. At 2500 the playhead is
    // over "after" while "src", which ends at 2000, is the selected clip.
    const QList<Row> rows = {
        {"nothingSelected", ramp, 1000, false},
        {"playheadAfterTheClip", ramp, 2500, true},
        {"mediaIsAFolder", QFileInfo(ramp).absolutePath(), 1000, true},
        {"mediaIsAUrl", QStringLiteral("http://127.0.0.1:9/ramp.mp4"), 1000, true},
        {"mediaIsANamedPipe", pipe, 1000, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Project project = rampProject(ramp);
        // Only the path changes; length, size and rate still describe a normal video, so the
        // refusal has to come from looking at the path itself.
        project.assets[0].path = row.path;
        FreezeEditor editor(project);
        ASSERT_TRUE(editor->isEditing());
        const Project before = editor.current();
        editor->seekTimeline(row.at);
        if (row.select)
            editor->selectIndices({0}, {}, {});
        else
            editor->clearClipSelection();
        // The answer is checked without running the event loop in between: a refusal is immediate
        // and creates neither an entry nor a file.
        EXPECT_FALSE(editor->generateMedia(QStringLiteral("freeze")));
        EXPECT_TRUE(editor->clipOperations().isEmpty());
        EXPECT_TRUE(editor.mediaFiles().isEmpty());
        EXPECT_TRUE(editor.current() == before);
    }
}

// 128 assets already: a freeze would add one too many.
Project fullProject(const QString& ramp)
{
    Project project = rampProject(ramp);
    // Starts from the two assets of rampProject(), so the fillers are "filler-2" to "filler-127".
    // Taking the current size as the suffix keeps the ids distinct.
    while (project.assets.size() < 128) {
        project.assets << test::TestAsset(
            QStringLiteral("filler-%1").arg(project.assets.size()), QStringLiteral("/missing/filler.mp4"))
                              .lasting(1000)
                              .rate(30);
    }
    return project;
}

TEST(ClipFreezeJob, FailuresLeaveTheProjectAndTheMediaFolderAsTheyWere)
{
    const QString ramp = MediaFixtures::greyRamp();
    ASSERT_FALSE(ramp.isEmpty());
    const QByteArray longError = QByteArray(100, 'A') + QByteArray(300, 'B');
    struct Row {
        const char* name;
        // The fake's handling of the freeze's own run; null: the real ffmpeg.
        const char* body;
        bool full;
        QString message;
    };
    // "errorExit" writes 100 times A and then 300 times B to stderr and expects just the B's, so
    // the message is the last 300 characters. It also creates the output first, which leaves a
    // partial file to be removed. "silentCrash" prints nothing, so the message has to fall back on
    // the exit code.
    const QList<Row> rows = {
        {"programMissing", nullptr, false, QStringLiteral("无法启动定格程序")},
        {"errorExit",
            "case \"$out\" in *_freeze.png) : > \"$out\"; printf '%0100d' 0 | tr 0 A >&2; printf '%0300d' 0 | tr 0 B "
            ">&2; "
            "exit 3;; esac; exit 1",
            false, QString::fromLatin1(QByteArray(300, 'B'))},
        {"silentCrash", "case \"$out\" in *_freeze.png) kill -9 $$;; esac; exit 1", false,
            QStringLiteral("处理失败（退出码 %1）").arg(9)},
        {"probeFails", nullptr, false, QString()},
        {"pastTheAssetLimit", nullptr, true, QStringLiteral("其他素材正在处理，无法插入定格")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Both are declared before the editor and so are destroyed after it: the replaced program
        // stays in place for as long as the editor may start it.
        std::unique_ptr<test::FakeFfmpeg> fake;
        std::unique_ptr<test::ScopedEnvironment> missing;
        // This script needs a path known only at run time, so it is built here and its row has a
        // null body. It exits with 0 but delivers a truncated file, so the run succeeds and the
        // failure comes from examining the result.
        if (QLatin1String(row.name) == QLatin1String("probeFails"))
            fake = std::make_unique<test::FakeFfmpeg>("case \"$out\" in *_freeze.png) cp '"
                + MediaFixtures::truncated().toLocal8Bit() + "' \"$out\"; exit 0;; esac; exit 1");
        else if (row.body)
            fake = std::make_unique<test::FakeFfmpeg>(row.body);
        else if (!row.full)
            missing = std::make_unique<test::ScopedEnvironment>("TESK_FFMPEG", "/nonexistent/ffmpeg");
        FreezeEditor editor(row.full ? fullProject(ramp) : rampProject(ramp));
        ASSERT_TRUE(editor->isEditing());
        const Project before = editor.current();
        // Unlike the refusals above, these jobs do start, even without a program to run or with
        // 128 assets. The failure arrives later, through the entry.
        ASSERT_TRUE(editor.freezeAt(1000));
        ASSERT_TRUE(editor.settled());
        const QVariantMap note = editor.entry();
        EXPECT_EQ(note.value(QStringLiteral("stage")).toString(), QStringLiteral("失败"));
        const QString error = note.value(QStringLiteral("error")).toString();
        // An empty message in the row means that the wording is left open and some error text is
        // enough. For the crash just the beginning is compared, not the exit code after it.
        if (row.message.isEmpty())
            EXPECT_FALSE(error.isEmpty());
        else if (QLatin1String(row.name) == QLatin1String("silentCrash"))
            EXPECT_TRUE(error.startsWith(QStringLiteral("处理失败"))) << error.toStdString();
        else
            EXPECT_EQ(error, row.message);
        EXPECT_TRUE(editor.current() == before);
        EXPECT_TRUE(editor.mediaFiles().isEmpty()) << editor.mediaFiles().join(' ').toStdString();
    }
}

// A fake ffmpeg that writes the still only once the file `release` exists. Every other run (the
// import's cover read, the timeline's strips) fails, after `importRelease` exists when one is given.
QByteArray heldFreeze(const QString& release, const QString& importRelease, const QString& png)
{
    // The gates are polled every 0.05 s. The still's branch ends in its own exit, so it never
    // reaches the import gate below and the two can be released in either order.
    QByteArray body = "case \"$out\" in *_freeze.png) while [ ! -e '" + release.toLocal8Bit()
        + "' ]; do sleep 0.05; done; cp '" + png.toLocal8Bit() + "' \"$out\"; exit 0;; esac\n";
    if (!importRelease.isEmpty())
        body += "while [ ! -e '" + importRelease.toLocal8Bit() + "' ]; do sleep 0.05; done\n";
    return body + "exit 1";
}

TEST(ClipFreezeJob, AResultWaitsUntilTheImportBatchIsOver)
{
    const QString ramp = MediaFixtures::greyRamp();
    const QString png = MediaFixtures::png();
    const QString wav = MediaFixtures::wav();
    ASSERT_FALSE(ramp.isEmpty() || png.isEmpty() || wav.isEmpty());
    QTemporaryDir gates;
    const QString release = gates.filePath(QStringLiteral("freeze"));
    const QString importRelease = gates.filePath(QStringLiteral("import"));
    test::FakeFfmpeg fake(heldFreeze(release, importRelease, png));
    FreezeEditor editor(rampProject(ramp));
    // The freeze starts before the import and both are held at their gates, so the order of events
    // below depends on the files written, not on speed.
    ASSERT_TRUE(editor.freezeAt(1000));
    editor->importVideos({QUrl::fromLocalFile(wav)});
    ASSERT_TRUE(editor->isBusy());
    test::writeFile(release, "go");
    // The still is finished but the import is not, so the job parks in this stage instead of
    // editing the project.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return editor.entry().value(QStringLiteral("stage")).toString() == QStringLiteral("等待应用"); }, 60000));
    EXPECT_TRUE(editor->isBusy());
    EXPECT_EQ(editor.current().clips.size(), 2) << "nothing is applied during the import";
    // Ending the import is all it takes: the waiting result is then applied without another
    // request, giving the 4 clips.
    test::writeFile(importRelease, "go");
    ASSERT_TRUE(editor.settled());
    EXPECT_FALSE(editor->isBusy());
    EXPECT_EQ(editor.current().clips.size(), 4);
    EXPECT_TRUE(editor->clipOperations().isEmpty());
}

TEST(ClipFreezeJob, AResultForATimelineInTheBackgroundEditsItsSnapshotWhilePlaybackGoesOn)
{
    const QString ramp = MediaFixtures::greyRamp();
    const QString png = MediaFixtures::png();
    ASSERT_FALSE(ramp.isEmpty() || png.isEmpty());
    QTemporaryDir gates;
    const QString release = gates.filePath(QStringLiteral("freeze"));
    test::FakeFfmpeg fake(heldFreeze(release, {}, png));
    FreezeEditor editor(rampProject(ramp));
    QSignalSpy done(editor.editor.get(), &EditorController::taskCompleted);
    ASSERT_TRUE(editor.freezeAt(1000));

    // The freeze was started on the first timeline; from here on another one is current, so the
    // result belongs to a timeline that is not on screen.
    ASSERT_TRUE(editor->addTimeline());
    // Asset 1 is the one lasting a minute, which gives playback room to go on until the result has
    // arrived.
    editor->selectAsset(1);
    editor->appendSource();
    const Project other = editor.current();
    ASSERT_EQ(other.clips.size(), 1);
    // Taken after the append, so the one extra step expected at the end is the freeze alone.
    const int undo = editor.undoDepth();
    ASSERT_TRUE(test::playTimeline(*editor));

    test::writeFile(release, "go");
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.count() == 1; }, 60000));
    EXPECT_TRUE(editor->isPlaying()) << "a result on another timeline lets playback go on";
    const Project project = editor.current();
    EXPECT_TRUE(project.clips == other.clips);
    // Assets are shared between timelines, so the new still shows up here, while the clips of the
    // current timeline stay as they were.
    EXPECT_EQ(project.assets.size(), other.assets.size() + 1);
    // Looks at the timeline the job was started on, where the still has the same index 2 as in the
    // foreground case.
    std::optional<Project> edited = clipJobTimeline(project, QStringLiteral("main"));
    ASSERT_TRUE(edited.has_value());
    ASSERT_EQ(edited->clips.size(), 4);
    EXPECT_EQ(edited->clips.at(2).assetId, project.assets.last().id);
    editor->togglePlayback();
    EXPECT_EQ(editor.undoDepth(), undo + 1);
}

TEST(ClipFreezeJob, ATimelineThatIsGoneHasNothingToReceiveTheResult)
{
    Project project = rampProject(QStringLiteral("/missing/ramp.mp4"));
    // An unknown id gives no project at all, and the id of the current timeline gives the project
    // unchanged.
    EXPECT_FALSE(clipJobTimeline(project, QStringLiteral("gone")).has_value());
    const std::optional<Project> same = clipJobTimeline(project, project.timelineId);
    ASSERT_TRUE(same.has_value());
    EXPECT_TRUE(*same == project);
}

// Signal 0 delivers nothing and just reports whether the pid can be signalled. An ended child that
// has not been waited for still counts as present, so true means it was also reaped. The pid must
// be above 0, since 0 addresses the caller's process group.
bool processGone(qint64 pid)
{
    return ::kill(pid_t(pid), 0) != 0;
}

TEST(ClipFreezeJob, CancellingOrClosingEndsFfmpegAndRemovesItsOutput)
{
    const QString ramp = MediaFixtures::greyRamp();
    ASSERT_FALSE(ramp.isEmpty());
    QTemporaryDir gates;
    const QString pidFile = gates.filePath(QStringLiteral("pid"));
    // exec lets sleep take over the shell's pid, so the number in the file is that of the process
    // to be ended. The output is created before the pid is written, so once the pid can be read
    // there is a partial file to remove.
    test::FakeFfmpeg fake("case \"$out\" in *_freeze.png) : > \"$out\"; echo $$ > '" + pidFile.toLocal8Bit()
        + "'; exec sleep 60;; esac; exit 1");
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancel" : "close");
        // Otherwise the pid left by the first pass would end the wait of the second one before its
        // process had started.
        QFile::remove(pidFile);
        auto editor = std::make_unique<FreezeEditor>(rampProject(ramp));
        const Project before = editor->current();
        ASSERT_TRUE(editor->freezeAt(1000));
        // The shell creates the file before it fills it; an empty file converts to 0 and the wait
        // goes on.
        ASSERT_TRUE(QTest::qWaitFor([&] { return test::readFile(pidFile).trimmed().toLongLong() > 0; }, 60000));
        const qint64 pid = test::readFile(pidFile).trimmed().toLongLong();
        EXPECT_FALSE(processGone(pid));
        // Destroying the controller has to end the process before it returns, as the check follows
        // directly. The pass stops there because the checks below need a living controller.
        if (!cancel) {
            (*editor).editor.reset();
            EXPECT_TRUE(processGone(pid));
            continue;
        }
        (*editor)->cancelSelectedOperations();
        // No event loop runs between the cancel and this check, so cancelling has to wait for the
        // process to end.
        EXPECT_TRUE(processGone(pid));
        EXPECT_TRUE((*editor)->clipOperations().isEmpty()) << "a cancel is no failure";
        EXPECT_TRUE(editor->mediaFiles().isEmpty());
        EXPECT_TRUE(editor->current() == before);
    }
}

} // namespace
} // namespace tesk
