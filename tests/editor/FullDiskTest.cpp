#include "TestFiles.h"
#include "editor/Export/SubtitleExport.h"
#include "model/ProjectFile.h"
#include "model/ProjectLibrary.h"

#include <QDir>
#include <QTemporaryDir>
#include <csignal>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>

using namespace tesk;

namespace {

// The largest file a write may grow: smaller than any file written below, so every write
// meets a full disk, as a user on a full partition does. The old files are larger.
constexpr rlim_t kFileSizeLimit = 8;

// In a child process: the file-size limit is lowered and SIGXFSZ ignored, so a write past it
// fails with EFBIG instead of killing the process. Exits 0 when `write` reported a failure
// starting with `expected`, 1 when it claimed success, 2 on another message.
[[noreturn]] void writeOnAFullDisk(const std::function<QString()>& write, const QString& expected)
{
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit normal{};
    getrlimit(RLIMIT_FSIZE, &normal);
    rlimit limit = normal;
    limit.rlim_cur = kFileSizeLimit;
    setrlimit(RLIMIT_FSIZE, &limit);
    const QString error = write();
    // The report goes to a file too.
    setrlimit(RLIMIT_FSIZE, &normal);
    std::fprintf(stderr, "reported: %s\n", error.toUtf8().constData());
    std::fflush(stderr);
    std::_Exit(error.isEmpty() ? 1 : error.startsWith(expected) ? 0 : 2);
}

TEST(FullDisk, AFailedWriteReportsItsErrorAndLeavesTheOldFileWhole)
{
    // The child is forked, so it writes to this test's own files.
    GTEST_FLAG_SET(death_test_style, "fast");
    QTemporaryDir scratch;
    const QString projectFile = scratch.filePath(QStringLiteral("trip/trip.tesk"));
    const QString listFile = scratch.filePath(QStringLiteral("home/history.json"));
    const QString subtitleFile = scratch.filePath(QStringLiteral("out/cues.srt"));
    const QByteArray oldText(4096, 'o');
    const QByteArray oldList = "[\"" + QByteArray(4096, 'p') + ".tesk\"]";

    struct Row {
        const char* reason;
        QString target;
        QByteArray old;
        std::function<QString()> write;
        QString expected;
    };
    const Row rows[] = {
        {"the project file on save", projectFile, oldText,
            [&] {
                QString error;
                return saveProject(projectFile, Project(), &error) ? QString() : error;
            },
            QString()},
        {"the project list", listFile, oldList,
            [&] {
                QString error;
                return ProjectLibrary(QFileInfo(listFile).absolutePath()).write({projectFile}, error) ? QString()
                                                                                                      : error;
            },
            QStringLiteral("无法保存工程列表：")},
        {"a subtitle over an existing file", subtitleFile, oldText,
            [&] {
                return saveSubtitleFile(subtitleFile, QByteArray("1\n00:00:00,500 --> 00:00:01,500\n你好\n\n"))
                    ? QString()
                    : QStringLiteral("failed");
            },
            QStringLiteral("failed")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reason);
        test::writeFile(row.target, row.old);
        EXPECT_EXIT(writeOnAFullDisk(row.write, row.expected), testing::ExitedWithCode(0), "reported: .+");
        EXPECT_EQ(test::readFile(row.target), row.old) << "the old file stays byte for byte";
        EXPECT_EQ(QDir(QFileInfo(row.target).absolutePath()).entryList(QDir::Files | QDir::Hidden).size(), 1)
            << "no temporary is left beside it";
    }
}

} // namespace
