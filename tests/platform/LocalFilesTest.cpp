#include "platform/LocalFiles.h"
#include "HostileFiles.h"
#include "TestFiles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tesk;
using namespace tesk::platform;

namespace {

constexpr qint64 kCap = 64;

TEST(ReadRegularFile, ReadsARegularFileUpToItsCap)
{
    QTemporaryDir folder;
    struct Case {
        const char* name;
        QByteArray bytes;
    };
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
        const bool oversized = QFileInfo(path).isFile();
        EXPECT_EQ(read.error, oversized ? FileReadError::TooLarge : FileReadError::NotRegular);
        EXPECT_EQ(read.reason.isEmpty(), oversized) << read.reason.toStdString();
    }
}

TEST(ReadRegularFile, MissingAndUnreadableFilesSayWhy)
{
    QTemporaryDir folder;
    const FileRead missing = readRegularFile(folder.filePath(QStringLiteral("none.json")), kCap);
    EXPECT_EQ(missing.error, FileReadError::NotRegular);
    EXPECT_EQ(missing.reason, QStringLiteral("No such file or directory"));
    EXPECT_EQ(readRegularFile(QString(), kCap).error, FileReadError::NotRegular);

    const QString locked = folder.filePath(QStringLiteral("locked.json"));
    test::writeFile(locked, "{}");
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::Permissions()));
    QFile probe(locked);
    if (probe.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "running with rights that read any file";
    const FileRead unreadable = readRegularFile(locked, kCap);
    EXPECT_EQ(unreadable.error, FileReadError::Unreadable);
    EXPECT_EQ(unreadable.reason, probe.errorString());
}

} // namespace
