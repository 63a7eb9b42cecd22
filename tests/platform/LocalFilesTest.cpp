/*
 * Checks three questions asked of local files: reading a regular file up to a cap, the status of a
 * path, and whether a folder's disk has room for a number of bytes. The expected answers come from
 * Qt or from the system itself where these can tell, so the tests do not depend on the machine's
 * disk. Cases that need special rights, or the lack of them, are skipped where the machine does
 * not allow them.
 */
#include "platform/LocalFiles.h"
#include "HostileFiles.h"
#include "SmallDisk.h"
#include "TestFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/statvfs.h>

using namespace tesk;
using namespace tesk::platform;

namespace {

// The cap handed to the reads; a file of exactly 64 bytes must still be read whole.
constexpr qint64 kCap = 64;

TEST(ReadRegularFile, ReadsARegularFileUpToItsCap)
{
    QTemporaryDir folder;
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // An empty file is a success without bytes, so callers must ask ok() and not judge by the
    // bytes.
    const Case cases[] = {
        {"an empty file", QByteArray()},
        {"a short file", QByteArray("{\"a\":1}")},
        {"a file exactly at the cap", QByteArray(kCap, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.filePath(QString::fromLatin1(c.name));
        test::writeFile(path, c.bytes);
        const FileRead read = readRegularFile(path, kCap);
        EXPECT_TRUE(read.ok());
        EXPECT_EQ(read.bytes, c.bytes);
    }

    // A link to a regular file is that file.
    const QString target = folder.filePath(QStringLiteral("target.json"));
    test::writeFile(target, "[1]");
    const QString link = folder.filePath(QStringLiteral("link.json"));
    ASSERT_TRUE(QFile::link(target, link));
    EXPECT_EQ(readRegularFile(link, kCap).bytes, QByteArray("[1]"));
}

TEST(ReadRegularFile, RefusesWhatIsNotARegularFileWithoutWaiting)
{
    for (const test::HostileFile& hostile : test::hostileFiles()) {
        SCOPED_TRACE(hostile.name);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("input.json"));
        ASSERT_TRUE(hostile.place(path, kCap));
        const FileRead read = readRegularFile(path, kCap);
        EXPECT_FALSE(read.ok());
        EXPECT_TRUE(read.bytes.isEmpty());
        // QFileInfo looks at the path without opening it. A regular file in this list can only be
        // refused for its size, and then the error alone says it; whatever else is refused for its
        // kind and carries a reason.
        const bool oversized = QFileInfo(path).isFile();
        EXPECT_EQ(read.error, oversized ? FileReadError::TooLarge : FileReadError::NotRegular);
        EXPECT_EQ(read.reason.isEmpty(), oversized) << read.reason.toStdString();
    }
}

TEST(ReadRegularFile, MissingAndUnreadableFilesSayWhy)
{
    QTemporaryDir folder;
    const FileRead missing = readRegularFile(folder.filePath(QStringLiteral("none.json")), kCap);
    // A file that is not there counts as not regular, not as unreadable, and so does an empty
    // path. The reason is the system's own text.
    EXPECT_EQ(missing.error, FileReadError::NotRegular);
    EXPECT_EQ(missing.reason, QStringLiteral("No such file or directory"));
    EXPECT_EQ(readRegularFile(QString(), kCap).error, FileReadError::NotRegular);

    const QString locked = folder.filePath(QStringLiteral("locked.json"));
    test::writeFile(locked, "{}");
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::Permissions()));
    // The probe has two uses. If it opens, permissions do not bind this process, as for root, and
    // the case cannot be set up. If it fails, its error text is the reason that readRegularFile()
    // must give.
    QFile probe(locked);
    if (probe.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "running with rights that read any file";
    const FileRead unreadable = readRegularFile(locked, kCap);
    EXPECT_EQ(unreadable.error, FileReadError::Unreadable);
    EXPECT_EQ(unreadable.reason, probe.errorString());
}

} // namespace

TEST(FileStatus, AgreesWithWhatQtSaysOfTheSameFile)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("新建工程 素材/片段.mp4"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::WriteOnly));
    written.write("x");
    written.close();
    const QString link = folder.filePath(QStringLiteral("link.mp4"));
    ASSERT_TRUE(QFile::link(file, link));
    const QString dangling = folder.filePath(QStringLiteral("dangling.mp4"));
    ASSERT_TRUE(QFile::link(folder.filePath(QStringLiteral("gone.mp4")), dangling));

    // QFileInfo follows links, so a link must report what its target is, and a link to nothing
    // must report that nothing exists.
    const struct {
        const char* name;
        QString path;
    } rows[] = {
        {"a regular file in a folder with a Chinese name", file},
        {"a link to it", link},
        {"a folder", folder.path()},
        {"a missing file", folder.filePath(QStringLiteral("missing.mp4"))},
        {"a link to nothing", dangling},
        {"no path", QString()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QFileInfo info(row.path);
        const FileStatus status = fileStatus(row.path);
        // The check for an empty path fixes the expected answer to false there, without leaning on
        // what Qt makes of an empty name.
        EXPECT_EQ(status.exists, !row.path.isEmpty() && info.exists());
        EXPECT_EQ(status.regularFile, !row.path.isEmpty() && info.isFile());
        // Not every file system records a birth time. Where it is missing, or the file is,
        // createdMs must be 0.
        const QDateTime born = QFile(row.path).fileTime(QFileDevice::FileBirthTime);
        EXPECT_EQ(status.createdMs, status.exists && born.isValid() ? born.toMSecsSinceEpoch() : 0);
    }
}

TEST(RoomFor, AsksTheFileSystemOfTheFolderItself)
{
    QTemporaryDir dir;
    const QString unmade = dir.filePath(QStringLiteral("not/made/yet"));
    struct statvfs facts { };
    ASSERT_EQ(statvfs(QFile::encodeName(dir.path()).constData(), &facts), 0);
    // f_bavail counts the blocks open to ordinary users, in units of f_frsize. The product is
    // taken in double so that it cannot overflow an integer.
    const double free = double(facts.f_bavail) * double(facts.f_frsize);
    // 1e21 is beyond a 64-bit integer, so the size has to be compared as a double. Twice the free
    // space leaves slack for files that other programs delete meanwhile, and the added 1e9 keeps
    // the request above zero on a full disk, where 2 * 0 would fit.
    const struct {
        const char* name;
        QString folder;
        double bytes;
        bool room;
    } rows[] = {
        {"nothing", dir.path(), 0, true},
        {"a byte", dir.path(), 1, true},
        {"more than any disk holds", dir.path(), 1e21, false},
        {"twice the free space", dir.path(), 2 * free + 1e9, false},
        {"a folder not made yet answers for its parent", unmade, 1e21, false},
        {"a folder not made yet has room for a byte", unmade, 1, true},
    };
    for (const auto& row : rows)
        EXPECT_EQ(platform::roomFor(row.folder, row.bytes), row.room) << row.name;
    EXPECT_FALSE(QFileInfo::exists(unmade)) << "asking makes no folder";
}

TEST(RoomFor, ASmallDiskHasRoomOnlyForWhatFits)
{
    // On a disk of 256 KiB, 64 KiB fit and 1 MiB cannot, however large the disk around it is.
    test::SmallDisk disk(256 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << "no right to mount a disk of our own here";
    EXPECT_TRUE(platform::roomFor(disk.path(), 64 * 1024));
    EXPECT_FALSE(platform::roomFor(disk.path(), 1024 * 1024));
    EXPECT_FALSE(platform::roomFor(disk.filePath(QStringLiteral("Media/LUT")), 1024 * 1024)) << "through its parent";
}
