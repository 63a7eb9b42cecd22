#include "editor/Lifecycle/LeftoverFiles.h"
#include "TestFiles.h"
#include "app/UserLibraries.h"
#include "editor/Export/ExportDetails.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tesk;

namespace {

TEST(LeftoverFiles, StartUpRemovesWhatAKilledEditorLeftAndNothingElse)
{
    QTemporaryDir scratch;
    const QString exports = scratch.filePath(QStringLiteral("Videos/TESK/trip"));
    const QString cache = scratch.filePath(QStringLiteral("cache/TeskCache"));
    const QString outside = scratch.filePath(QStringLiteral("precious.mp4"));
    test::writeFile(outside, "precious");
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QDateTime stale = now.addSecs(-kLeftoverQuietSeconds - 60);

    struct Row {
        const char* reason;
        QString path;
        bool old;
        bool removed;
    };
    const Row rows[] = {
        {"an export's hidden output", exports + QStringLiteral("/.tesk-1b2c.mp4"), true, true},
        {"its filter script", exports + QStringLiteral("/.tesk-1b2c.mp4.filters"), true, true},
        {"a subtitle temporary", exports + QStringLiteral("/.tesk-subtitles-9.tmp"), true, true},
        {"a running export of another editor", exports + QStringLiteral("/.tesk-live.mp4"), false, false},
        {"the user's own video", exports + QStringLiteral("/trip.mp4"), true, false},
        {"an unfinished proxy", cache + QStringLiteral("/proxies/a.1f.partial.mp4"), true, true},
        {"a finished proxy", cache + QStringLiteral("/proxies/a.mp4"), true, false},
        {"an unfinished file in the cache root", cache + QStringLiteral("/b.partial.png"), true, true},
    };
    for (const Row& row : rows) {
        test::writeFile(row.path, "x");
        QFile file(row.path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(row.old ? stale : now, QFileDevice::FileModificationTime));
    }
    // A link with a leftover's name is not ours to follow.
    const QString link = exports + QStringLiteral("/.tesk-link.mp4");
    ASSERT_TRUE(QFile::link(outside, link));

    int expected = 0;
    for (const Row& row : rows)
        expected += row.removed ? 1 : 0;
    EXPECT_EQ(removeLeftoverFiles({{exports, scratch.filePath(QStringLiteral("missing"))}, cache}, now), expected);
    for (const Row& row : rows)
        EXPECT_EQ(QFileInfo::exists(row.path), !row.removed) << row.reason;
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(test::readFile(outside), QByteArray("precious"));
}

TEST(LeftoverFiles, TheRememberedExportFoldersAreListedOnce)
{
    UserLibraries libraries;
    libraries.saveExportFolder(QStringLiteral("/p/a.tesk"), QStringLiteral("/out/a"));
    libraries.saveExportFolder(QStringLiteral("/p/b.tesk"), QStringLiteral("/out/a/"));
    libraries.saveExportFolder(QStringLiteral("/p/c.tesk"), QStringLiteral("/out/c"));
    QStringList folders = rememberedExportFolders(libraries.exportFolders());
    folders.sort();
    EXPECT_EQ(folders, (QStringList{QStringLiteral("/out/a"), QStringLiteral("/out/c")}));
}

} // namespace
