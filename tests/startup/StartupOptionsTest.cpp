/*
 * Pins down how startup reads its command line and how it finds the folder of the vision service.
 * The window size and option lookups work on plain strings and lists, while findVisionRoot runs
 * against a folder tree built under the test's temporary directory.
 */
#include "program/StartupOptions.h"
#include "app/VisionRoot.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace tesk {
namespace {

TEST(StartupOptions, WindowSizeNeedsTwoDecimalPartsOfAtLeast480By420)
{
    struct Case {
        const char* text;
        QSize expected;
    };
    // A default QSize() is invalid and stands for rejected input. Both limits are inclusive:
    // 480x420 passes, while 479 or 419 fails. The separator is a lower-case x, exactly one is
    // allowed, and 99999999999 does not fit a 32-bit int, whose largest value is 2147483647.
    const QList<Case> cases = {
        {"480x420", QSize(480, 420)},
        {"1920x1080", QSize(1920, 1080)},
        {"479x800", QSize()},
        {"800x419", QSize()},
        {"800X600", QSize()},
        {"800x600x2", QSize()},
        {"800x", QSize()},
        {"x600", QSize()},
        {"", QSize()},
        {"0x800", QSize()},
        {"0x10x800", QSize()},
        {"abcx800", QSize()},
        {"99999999999x800", QSize()},
        {"-800x600", QSize()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseWindowSize(QString::fromLatin1(c.text)), c.expected) << c.text;
}

TEST(StartupOptions, OnlyTheFirstWholeOccurrenceCounts)
{
    const QStringList arguments{QStringLiteral("/bin/tesk"), QStringLiteral("--window-size=900x700"),
        QStringLiteral("--project"), QStringLiteral("--smoke-test"), QStringLiteral("--window-size"),
        QStringLiteral("900x700"), QStringLiteral("--window-size"), QStringLiteral("1000x800"),
        QStringLiteral("--Smoke-Test"), QStringLiteral("--screenshot")};
    // An option matches only as a whole list element, and its value is the element after it. The
    // first exact --window-size thus gives 900x700, and the later 1000x800 is ignored.
    EXPECT_EQ(optionValue(arguments, QStringLiteral("--window-size")), QStringLiteral("900x700"));
    // An option's value may itself look like an option, which still counts on its own.
    EXPECT_EQ(optionValue(arguments, QStringLiteral("--project")), QStringLiteral("--smoke-test"));
    EXPECT_TRUE(hasOption(arguments, QStringLiteral("--smoke-test")));
    // A value-less last option is present but has no value.
    EXPECT_TRUE(hasOption(arguments, QStringLiteral("--screenshot")));
    EXPECT_EQ(optionValue(arguments, QStringLiteral("--screenshot")), std::nullopt);
    EXPECT_FALSE(hasOption(arguments, QStringLiteral("--smoke")));
    EXPECT_EQ(optionValue(arguments, QStringLiteral("--media")), std::nullopt);
}

TEST(StartupVisionRoot, TakesTheFirstFolderHoldingTheAnalyzer)
{
    const QString base = qEnvironmentVariable("TESK_TEST_TMP") + QStringLiteral("/vision");
    QDir(base).removeRecursively();
    // Creates the folder and, if asked, an empty analyze.py in it: opening for writing creates the
    // file, and the QFile destructor closes it.
    const auto service = [&base](const QString& folder, bool withScript) {
        const QString path = base + QLatin1Char('/') + folder;
        EXPECT_TRUE(QDir().mkpath(path));
        if (withScript) {
            QFile script(path + QStringLiteral("/analyze.py"));
            EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        }
        return path;
    };
    const QString stored = service(QStringLiteral("stored"), true);
    const QString stale = service(QStringLiteral("stale"), false);
    const QString work = base + QStringLiteral("/work");
    service(QStringLiteral("work/services/vision"), true);
    // The program sits three levels below install, so install/services/vision is found only by
    // climbing from c through b and a.
    const QString program = base + QStringLiteral("/install/a/b/c");
    service(QStringLiteral("install/a/b/c"), false);
    service(QStringLiteral("install/services/vision"), true);
    // A folder named analyze.py is no script.
    const QString fake = service(QStringLiteral("fake/analyze.py"), false);
    const QString empty = base + QStringLiteral("/empty");
    QDir().mkpath(empty);

    // The stored folder comes first, then services/vision under the working folder, then the same
    // under the program's parent folders. The stored one wins although work would match too; the
    // stale one has no analyze.py, so work is taken.
    EXPECT_EQ(findVisionRoot(stored, work, program), stored);
    EXPECT_EQ(findVisionRoot(stale, work, program), work + QStringLiteral("/services/vision"));
    EXPECT_EQ(findVisionRoot(QString(), empty, program), base + QStringLiteral("/install/services/vision"));
    EXPECT_EQ(findVisionRoot(base + QStringLiteral("/fake"), empty, empty), QString());
    EXPECT_EQ(findVisionRoot(QString(), empty, empty), QString());
}

} // namespace
} // namespace tesk
