/*
 * Checks the sweeps that delete temporary files and folders left by an editor that was killed.
 * Each test lays out a table of rows that says how old an entry is and whether it should go, runs
 * a sweep with a fixed time, and compares both the number removed and what is left on disk. An
 * entry goes only if its name fits a known pattern and it has been quiet for long enough; work
 * folders must also belong to a process that no longer runs. The last test covers the list of
 * remembered export folders.
 */
#include "editor/Lifecycle/LeftoverFiles.h"
#include "TestFiles.h"
#include "agent/WorkBuddyProtocol.h"
#include "app/UserLibraries.h"
#include "editor/Export/ExportDetails.h"
#include "media/audio/AudioPreview.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/time.h>

using namespace tesk;

namespace {

// A file (or folder) a sweep may meet: old ones were left quiet for longer than the sweep waits.
struct Row {
    // Printed when a check fails, to tell which row it was.
    const char* reason;
    // A full path in the file tests, but only a folder name below the temporary folder in the test
    // of work folders.
    QString path;
    bool old;
    // The expected outcome, which is not simply the same as old: the user's own files are old and
    // must stay.
    bool removed;
};

void writeAged(const QList<Row>& rows, const QDateTime& now)
{
    // One minute beyond the quiet time, so an old row is clearly past the limit. The sweep gets
    // the same now, which keeps the result independent of how long the test runs.
    const QDateTime stale = now.addSecs(-kLeftoverQuietSeconds - 60);
    for (const Row& row : rows) {
        test::writeFile(row.path, "x");
        QFile file(row.path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // The time is set after the content is written, because writing would make the file new
        // again. setFileTime needs an open file.
        ASSERT_TRUE(file.setFileTime(row.old ? stale : now, QFileDevice::FileModificationTime));
    }
}

// The names decide in these folders: hidden .tesk- files in an export folder, and names with
// .partial. in the cache, both in its root and in proxies. The finished trip.mp4 and a.mp4 are
// just as old and stay.
TEST(LeftoverFiles, StartUpRemovesWhatAKilledEditorLeftAndNothingElse)
{
    QTemporaryDir scratch;
    const QString exports = scratch.filePath(QStringLiteral("Videos/TESK/trip"));
    const QString cache = scratch.filePath(QStringLiteral("cache/TeskCache"));
    const QString outside = scratch.filePath(QStringLiteral("precious.mp4"));
    test::writeFile(outside, "precious");
    const QDateTime now = QDateTime::currentDateTimeUtc();

    const QList<Row> rows = {
        {"an export's hidden output", exports + QStringLiteral("/.tesk-1b2c.mp4"), true, true},
        {"its filter script", exports + QStringLiteral("/.tesk-1b2c.mp4.filters"), true, true},
        {"a subtitle temporary", exports + QStringLiteral("/.tesk-subtitles-9.tmp"), true, true},
        {"a running export of another editor", exports + QStringLiteral("/.tesk-live.mp4"), false, false},
        {"the user's own video", exports + QStringLiteral("/trip.mp4"), true, false},
        {"an unfinished proxy", cache + QStringLiteral("/proxies/a.1f.partial.mp4"), true, true},
        {"a finished proxy", cache + QStringLiteral("/proxies/a.mp4"), true, false},
        {"an unfinished file in the cache root", cache + QStringLiteral("/b.partial.png"), true, true},
    };
    writeAged(rows, now);
    // A link with a leftover's name is not ours to follow.
    const QString link = exports + QStringLiteral("/.tesk-link.mp4");
    ASSERT_TRUE(QFile::link(outside, link));

    int expected = 0;
    for (const Row& row : rows)
        expected += row.removed ? 1 : 0;
    // The fields are the export folders, the cache and the folder for temporary work. A remembered
    // export folder that no longer exists is passed over. The exact count would also reveal a
    // removal that the table does not list.
    EXPECT_EQ(removeLeftoverFiles({{exports, scratch.filePath(QStringLiteral("missing"))}, cache, {}}, now), expected);
    for (const Row& row : rows)
        EXPECT_EQ(QFileInfo::exists(row.path), !row.removed) << row.reason;
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    // The target must keep its content as well, since a sweep that followed the link would reach a
    // file outside its folders.
    EXPECT_EQ(test::readFile(outside), QByteArray("precious"));
}

TEST(LeftoverFiles, WorkFoldersOfEditorsThatAreGoneAreRemovedWhole)
{
    QTemporaryDir scratch;
    const QString temp = scratch.filePath(QStringLiteral("tmp"));
    QProcess ended;
    ended.start(QStringLiteral("true"), {});
    ASSERT_TRUE(ended.waitForFinished(10000));
    // QProcess gives 0 as the id once its program has ended, and the fallback then stands for an
    // owner that is gone. It is larger than any process id Linux hands out.
    const QString gone = QString::number(ended.processId() > 0 ? ended.processId() : 999999999);
    const QString running = QString::number(QCoreApplication::applicationPid());
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QDateTime stale = now.addSecs(-kLeftoverQuietSeconds - 60);
    const QString prefix = QLatin1String(kMixFolderPrefix);
    // A work folder is named by a known prefix, the id of its owner, a dash and a unique ending.
    // Old folders of the ended process go, and those of this test's own process stay however old
    // they are. The row without a number has no owner to check, "Tesk-" differs from the known
    // prefixes, and "tesk-other-" has the right shape but an unknown kind, so these three stay
    // too.
    const Row rows[] = {
        {"a killed editor's mixes", prefix + gone + QStringLiteral("-a1B2c3"), true, true},
        {"a running editor's mixes", prefix + running + QStringLiteral("-d4E5f6"), true, false},
        {"mixes written a moment ago", prefix + gone + QStringLiteral("-g7H8i9"), false, false},
        {"a name without an owner", prefix + QStringLiteral("x-a1B2c3"), true, false},
        {"another program's folder", QStringLiteral("Tesk-a1B2c3"), true, false},
        {"a killed export's pre-rendered layers", QStringLiteral("tesk-bake-") + gone + QStringLiteral("-j1K2l3"), true,
            true},
        {"a running export's layers", QStringLiteral("tesk-bake-") + running + QStringLiteral("-m4N5o6"), true, false},
        {"a killed separation's sound", QStringLiteral("tesk-separation-") + gone + QStringLiteral("-0e6f-4a1b"), true,
            true},
        {"a running separation's sound", QStringLiteral("tesk-separation-") + running + QStringLiteral("-9c2d"), true,
            false},
        {"a killed recognition's mix", QStringLiteral("tesk-subtitles-") + gone + QStringLiteral("-p7Q8r9"), true,
            true},
        {"a running recognition's mix", QStringLiteral("tesk-subtitles-") + running + QStringLiteral("-s1T2u3"), true,
            false},
        {"a dead editor's CLI configuration",
            QLatin1String(workbuddyprotocol::kMcpConfigFolderPrefix) + gone + QStringLiteral("-y7Z8a9"), true, true},
        {"this editor's own CLI configuration",
            QLatin1String(workbuddyprotocol::kMcpConfigFolderPrefix) + running + QStringLiteral("-b1C2d3"), true,
            false},
        {"a folder of a kind not ours", QStringLiteral("tesk-other-") + gone + QStringLiteral("-v4W5x6"), true, false},
    };
    for (const Row& row : rows) {
        const QString folder = QDir(temp).filePath(row.path);
        test::writeFile(folder + QStringLiteral("/mix.wav"), "RIFF");
        const timeval times[2]
            = {{(row.old ? stale : now).toSecsSinceEpoch(), 0}, {(row.old ? stale : now).toSecsSinceEpoch(), 0}};
        // Creating mix.wav updates the folder's own modification time, so the age has to be set
        // after it. QFile cannot open a folder, hence utimes, which takes the access time first
        // and the modification time second.
        ASSERT_EQ(utimes(QFile::encodeName(folder).constData(), times), 0);
    }
    // A link with a mix folder's name is not followed.
    const QString elsewhere = scratch.filePath(QStringLiteral("elsewhere"));
    test::writeFile(elsewhere + QStringLiteral("/keep.wav"), "keep");
    // Work folders are removed with their contents, so following this link would take keep.wav
    // with it.
    ASSERT_TRUE(QFile::link(elsewhere, QDir(temp).filePath(prefix + gone + QStringLiteral("-link00"))));

    int expected = 0;
    for (const Row& row : rows)
        expected += row.removed ? 1 : 0;
    // Only the folder for temporary work is given, so the count covers work folders alone.
    EXPECT_EQ(removeLeftoverFiles({{}, {}, temp}, now), expected);
    for (const Row& row : rows)
        EXPECT_EQ(QFileInfo::exists(QDir(temp).filePath(row.path)), !row.removed) << row.reason;
    EXPECT_EQ(test::readFile(elsewhere + QStringLiteral("/keep.wav")), QByteArray("keep"));
}

// Two places are swept, the project folder and Media directly below it. The three removed are the
// temporary in each of them and the unfinished copy, while the finished ab_clip.mp4 beside that
// copy stays, as its name lacks the suffix.
TEST(LeftoverFiles, OpeningAProjectRemovesWhatAKilledSaveOrCloseLeftThere)
{
    QTemporaryDir scratch;
    const QString project = scratch.filePath(QStringLiteral("Trip"));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QString copySuffix = QLatin1String(kUnfinishedCopySuffix);
    const QList<Row> rows = {
        {"a killed save's temporary", project + QStringLiteral("/.tesk-0f1e.tmp"), true, true},
        {"a save under way in another editor", project + QStringLiteral("/.tesk-live.tmp"), false, false},
        {"the project file", project + QStringLiteral("/Trip.tesk"), true, false},
        {"an unfinished copy", project + QStringLiteral("/Media/ab_clip.mp4") + copySuffix, true, true},
        {"a temporary of that copy", project + QStringLiteral("/Media/.tesk-9a.tmp"), true, true},
        {"a finished copy", project + QStringLiteral("/Media/ab_clip.mp4"), true, false},
        {"a copy suffix one level down is not ours", project + QStringLiteral("/Media/sub/x.mp4") + copySuffix, true,
            false},
    };
    writeAged(rows, now);
    EXPECT_EQ(removeProjectLeftovers(project, now), 3);
    for (const Row& row : rows)
        EXPECT_EQ(QFileInfo::exists(row.path), !row.removed) << row.reason;
}

TEST(LeftoverFiles, TheRememberedExportFoldersAreListedOnce)
{
    UserLibraries libraries;
    libraries.saveExportFolder(QStringLiteral("/p/a.tesk"), QStringLiteral("/out/a"));
    // The same folder as above except for the slash at the end, so it must not be listed twice.
    libraries.saveExportFolder(QStringLiteral("/p/b.tesk"), QStringLiteral("/out/a/"));
    libraries.saveExportFolder(QStringLiteral("/p/c.tesk"), QStringLiteral("/out/c"));
    rememberSelectionExportFolder(libraries, QStringLiteral("/out/clips"));
    // Already remembered for a project. Folders of selection exports join the same list, so five
    // saves come down to three folders.
    rememberSelectionExportFolder(libraries, QStringLiteral("/out/c"));
    QStringList folders = rememberedExportFolders(libraries.exportFolders());
    // Sorted here so that the comparison does not depend on the order in which the folders are
    // returned.
    folders.sort();
    EXPECT_EQ(folders, (QStringList{QStringLiteral("/out/a"), QStringLiteral("/out/c"), QStringLiteral("/out/clips")}));
}

} // namespace
