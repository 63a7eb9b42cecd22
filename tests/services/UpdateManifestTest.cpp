/*
 * Checks the rules of the updater that can be judged without a network: which file paths and
 * manifests are accepted, how versions compare, and how request and file addresses are built and
 * admitted. The manifest tests start from one valid manifest and change a single aspect through
 * small helpers, so a failing row points at one rule. The helpers work on copies, which lets all
 * rows share the same base.
 */
#include "services/StartupUpdater.h"
#include "services/update/UpdateFiles.h"
#include "services/update/UpdateJob.h"

#include <QJsonArray>
#include <QJsonObject>
#include <functional>
#include <gtest/gtest.h>

using tesk::StartupUpdater;
namespace update = tesk::update;

namespace {

// The smallest manifest that still covers the variants: the entry point is among the files, one
// file is empty, and one address is relative while the other is absolute. Platform is fixed to
// linux and the architecture is that of the running build, so the manifest suits a Linux build
// only.
QJsonObject validManifest()
{
    return QJsonObject{{"schema", 1}, {"version", "1.2.3"}, {"platform", "linux"}, {"arch", update::arch()},
        {"channel", "stable"}, {"entrypoint", "bin/tesk"},
        {"files",
            QJsonArray{QJsonObject{{"path", "bin/tesk"}, {"size", 10}, {"sha256", QString(64, QLatin1Char('a'))},
                           {"url", "/files/tesk"}},
                QJsonObject{{"path", "lib/a.so"}, {"size", 0}, {"sha256", QString(64, QLatin1Char('b'))},
                    {"url", "https://cdn.example/a.so"}}}}};
}

// Changes one key of one file entry; an undefined value removes the key, which is how the
// "missing" rows are made.
QJsonObject withFile(QJsonObject manifest, int index, const QString& key, const QJsonValue& value)
{
    QJsonArray files = manifest["files"].toArray();
    QJsonObject entry = files[index].toObject();
    if (value.isUndefined())
        entry.remove(key);
    else
        entry[key] = value;
    // Qt's JSON containers are values: the entry and the array taken out above are copies, so both
    // must be stored back for the change to reach the manifest.
    files[index] = entry;
    manifest["files"] = files;
    return manifest;
}

QJsonObject with(QJsonObject manifest, const QString& key, const QJsonValue& value)
{
    if (value.isUndefined())
        manifest.remove(key);
    else
        manifest[key] = value;
    return manifest;
}

// Paths run from f0 to f(count - 1), so they are distinct and none is the entry point; a caller
// has to add that file itself. A double holds whole numbers exactly up to 2^53, so a size of 1 GiB
// keeps its value.
QJsonArray manyFiles(int count, qint64 size)
{
    QJsonArray files;
    for (int i = 0; i < count; ++i)
        files.append(QJsonObject{{"path", QStringLiteral("f%1").arg(i)}, {"size", double(size)},
            {"sha256", QString(64, QLatin1Char('c'))}, {"url", "x"}});
    return files;
}

} // namespace

TEST(SafeRelativePath, AcceptsOnlyPathsThatStayInsideTheStagingFolder)
{
    // com0 is no reserved device name, unlike com1 in the list below, and a name starting with
    // _tesk_ is accepted inside a subfolder though _tesk_release.json at the top is refused.
    for (const char* good : {"a/b/c.dll", "com0.txt", "sub/_tesk_x", "x", "a b/c"})
        EXPECT_TRUE(StartupUpdater::safeRelativePath(QString::fromUtf8(good))) << good;
    // Several of these are legal on Linux but not on Windows, where a trailing dot or space is
    // dropped and device names stay reserved in any case and with any suffix. 601 characters is
    // one past the longest path accepted.
    for (const QString& bad : {QString(), QString(601, QLatin1Char('a')), QString("a\\b"), QString("/a"),
             QString("c:x"), QString("_tesk_release.json"), QString("a//b"), QString("a/"), QString("./a"),
             QString("a/../b"), QString("a/b."), QString("a/b "), QString("a/b?c"), QString("NUL"), QString("Lpt3.txt"),
             QString("com1.tar.gz"), QString("a/\x01b"), QString("a/<b>")})
        EXPECT_FALSE(StartupUpdater::safeRelativePath(bad)) << bad.toStdString();
    EXPECT_TRUE(StartupUpdater::safeRelativePath(QString(600, QLatin1Char('a'))));
}

TEST(ValidateManifest, JudgesEveryRuleOfTheManifest)
{
    struct Case {
        const char* name;
        QJsonObject manifest;
        bool valid;
    };
    // Row by row this stays untouched, since the helpers take the manifest by value.
    const QJsonObject base = validManifest();
    const Case cases[] = {
        {"base", base, true},
        {"schema 1.0", with(base, "schema", 1.0), true},
        {"schema string", with(base, "schema", "1"), false},
        {"schema missing", with(base, "schema", QJsonValue::Undefined), false},
        {"version 0.0.0", with(base, "version", "0.0.0"), true},
        {"version leading zero", with(base, "version", "01.2.3"), false},
        {"version two groups", with(base, "version", "1.2"), false},
        {"version four groups", with(base, "version", "1.2.3.4"), false},
        {"version suffix", with(base, "version", "1.2.3-beta"), false},
        {"version letter", with(base, "version", "v1.2.3"), false},
        {"version line feed", with(base, "version", "1.2.3\n"), false},
        {"other platform", with(base, "platform", "windows-x"), false},
        {"arch", with(base, "arch", "sparc"), false},
        {"channel beta", with(base, "channel", "beta"), true},
        {"channel capital", with(base, "channel", "Stable"), false},
        {"entrypoint unsafe", with(base, "entrypoint", "../tesk"), false},
        {"entrypoint case differs", with(base, "entrypoint", "bin/Tesk"), false},
        {"files object", with(base, "files", QJsonObject{}), false},
        {"files empty", with(base, "files", QJsonArray{}), false},
        {"duplicate by case", withFile(withFile(base, 1, "path", "BIN/TESK"), 1, "url", "y"), false},
        {"size max", withFile(base, 1, "size", double(qint64(1) << 30)), true},
        {"size over", withFile(base, 1, "size", double((qint64(1) << 30) + 1)), false},
        {"size fraction", withFile(base, 1, "size", 1.5), false},
        {"size negative", withFile(base, 1, "size", -1), false},
        {"size missing", withFile(base, 1, "size", QJsonValue::Undefined), false},
        {"sha upper", withFile(base, 1, "sha256", QString(64, QLatin1Char('B'))), false},
        {"sha short", withFile(base, 1, "sha256", QString(63, QLatin1Char('b'))), false},
        {"sha line feed", withFile(base, 1, "sha256", QString(64, QLatin1Char('b')) + "\n"), false},
        {"url missing", withFile(base, 1, "url", QJsonValue::Undefined), false},
        {"url empty", withFile(base, 1, "url", ""), false},
    };
    for (const Case& c : cases) {
        QString error;
        EXPECT_EQ(StartupUpdater::validateManifest(c.manifest, &error), c.valid) << c.name;
        // The error stays empty for a valid manifest, and every broken rule gives the same
        // message.
        EXPECT_EQ(error, c.valid ? QString() : QStringLiteral("无效的更新清单")) << c.name;
    }
}

TEST(ValidateManifest, LimitsFileCountAndTotalSize)
{
    QJsonObject manifest = validManifest();
    QJsonArray files = manyFiles(9999, 1);
    // The entry point has to be in the list, or the manifest would be refused for that reason
    // instead. It is also the 10000th file, the last one allowed.
    files.append(manifest["files"].toArray().first());
    manifest["files"] = files;
    EXPECT_TRUE(StartupUpdater::validateManifest(manifest));
    // A path of its own keeps this from being a duplicate, and the total is only about 10 kB, so
    // the count of 10001 is what gets it refused.
    files.append(QJsonObject{{"path", "extra"}, {"size", 1}, {"sha256", QString(64, 'c')}, {"url", "x"}});
    manifest["files"] = files;
    EXPECT_FALSE(StartupUpdater::validateManifest(manifest));

    // Four files of 1 GiB reach the 4 GiB total exactly; one more byte is too much.
    QJsonArray big = manyFiles(4, qint64(1) << 30);
    // The entry point starts with size 0, so it adds nothing to 4 x 2^30 = 4294967296 bytes. That
    // total no longer fits in 32 bits.
    QJsonObject entry{{"path", "bin/tesk"}, {"size", 0}, {"sha256", QString(64, 'a')}, {"url", "x"}};
    big.append(entry);
    manifest["files"] = big;
    EXPECT_TRUE(StartupUpdater::validateManifest(manifest));
    entry["size"] = 1;
    big[4] = entry;
    manifest["files"] = big;
    EXPECT_FALSE(StartupUpdater::validateManifest(manifest));
}

TEST(UpdateVersions, CompareNumericallyAndIgnoreSuffixes)
{
    EXPECT_TRUE(update::isNewerVersion("0.163.1", "0.163.0"));
    EXPECT_TRUE(update::isNewerVersion("0.200.0", "0.163.0"));
    EXPECT_TRUE(update::isNewerVersion("1.0.0.1", "1.0.0"));
    EXPECT_FALSE(update::isNewerVersion("0.163.0", "0.163.0"));
    // Compared as text, 99 would rank above 163.
    EXPECT_FALSE(update::isNewerVersion("0.99.0", "0.163.0"));
    EXPECT_EQ(update::compareVersions("1.2.3-beta", "1.2.3"), 0);
    // As numbers 10 is above 9, although the text "1.10" sorts before "1.9".
    EXPECT_EQ(update::compareVersions("1.10", "1.9"), 1);
}

TEST(UpdateUrls, BuildTheReleaseRequestAndFileAddresses)
{
    const QUrl withPath("https://updates.example/api/");
    const QUrl request = update::releaseRequestUrl(withPath, "0.163.0");
    EXPECT_EQ(request.path(), "/api/v1/releases/latest");
    EXPECT_EQ(request.query(), "platform=linux&arch=" + update::arch() + "&channel=stable&current=0.163.0");
    // A base without a path must still give exactly one slash before v1, just as the trailing
    // slash of /api/ is not doubled above.
    EXPECT_EQ(update::releaseRequestUrl(QUrl("https://updates.example"), "1").path(), "/v1/releases/latest");

    const QUrl base("https://updates.example/updates");
    // A leading slash means below the base path, unlike ordinary URL resolution, which would drop
    // /updates. Without the slash the usual rule applies and the last segment of the base is
    // replaced, so updates disappears. A complete address is taken as it is.
    EXPECT_EQ(update::fileUrl(base, "/files/app.exe").toString(), "https://updates.example/updates/files/app.exe");
    EXPECT_EQ(update::fileUrl(base, "files/app.exe").toString(), "https://updates.example/files/app.exe");
    EXPECT_EQ(update::fileUrl(base, "https://cdn.example/x").toString(), "https://cdn.example/x");
}

TEST(UpdateTransport, AllowsOnlyHttpsOrLoopbackWithoutUserInfo)
{
    EXPECT_TRUE(update::transportAllowed(QUrl("https://updates.example/")));
    EXPECT_TRUE(update::transportAllowed(QUrl("http://127.0.0.1:8766/")));
    EXPECT_TRUE(update::transportAllowed(QUrl("http://localhost/")));
    EXPECT_TRUE(update::transportAllowed(QUrl("http://[::1]:80/")));
    EXPECT_FALSE(update::transportAllowed(QUrl("http://updates.example/")));
    EXPECT_FALSE(update::transportAllowed(QUrl("http://127.0.0.2/")));
    EXPECT_FALSE(update::transportAllowed(QUrl("https://user@updates.example/")));
    EXPECT_FALSE(update::transportAllowed(QUrl("ftp://127.0.0.1/")));
    EXPECT_FALSE(update::transportAllowed(QUrl()));
}
