/*
 * Drives the startup updater from release check to hand-off against a fake server, then tests the
 * functions that acknowledge a boot and forward to an installed release. A check fetches a
 * manifest, stages the listed files below the update root, and ends either with the current
 * program going on or with the staged one being started. Tests and code share TESK_UPDATE_URL, the
 * application version and the update root on disk, so SetUp sets these anew before each test. The
 * staged program is a shell script, and what it was told is read back from the files it writes.
 */
#include "services/StartupUpdater.h"
#include "FakeHttpServer.h"
#include "TestFiles.h"
#include "services/update/UpdateFiles.h"
#include "services/update/UpdateJob.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLockFile>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using tesk::StartupUpdater;
using tesk::test::FakeHttpServer;
namespace update = tesk::update;

namespace {

using tesk::test::readFile;
using tesk::test::writeFile;

// A stand-in for the new program: records its arguments and, when asked to, acknowledges the boot.
QByteArray childScript(bool acknowledge)
{
    // The arguments go to a temporary name first and are then moved into place, so a test that
    // waits for child-args.txt to exist never reads it half written. TESK_UPDATE_HOME must name
    // the same folder as updateRoot(), or the tests would look for the file in the wrong place.
    QByteArray script = "#!/bin/sh\n"
                        "out=\"$TESK_UPDATE_HOME/child-args.txt\"\n"
                        "printf '%s\\n' \"$@\" > \"$out.tmp\" && mv \"$out.tmp\" \"$out\"\n";
    // The loop walks the arguments until it meets the switch and takes the next one as the
    // identifier: "--update-child abc" writes "ready" to handoffs/abc.ack.
    if (acknowledge)
        script += "while [ $# -gt 0 ]; do\n"
                  "  if [ \"$1\" = --update-child ]; then printf ready > \"$TESK_UPDATE_HOME/handoffs/$2.ack\"; fi\n"
                  "  shift\n"
                  "done\n";
    return script;
}

QString sha256(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Points the updater at a fake server and offers helpers to publish a release and run one check.
// The server is new for each test, while the update root on disk outlives it.
class StartupUpdaterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The running version that releases are compared with. publish() offers 0.200.0 unless
        // told otherwise, which counts as newer.
        QCoreApplication::setApplicationVersion(QStringLiteral("0.163.0"));
        ASSERT_TRUE(server.start());
        qputenv("TESK_UPDATE_URL", server.url("/api/").toString().toUtf8());
        root = StartupUpdater::updateRoot();
        // This check has to come before the removal below: QDir takes an empty path as the current
        // directory, which would then be the folder to be deleted.
        ASSERT_FALSE(root.isEmpty());
        // Tests of one process share the update home: start each from an empty root.
        QDir(root).removeRecursively();
    }
    void TearDown() override { qunsetenv("TESK_UPDATE_URL"); }

    // Publishes a release of the given files; the entry point is "tesk.sh".
    QJsonObject publish(const QList<QPair<QString, QByteArray>>& files, const QString& version = "0.200.0")
    {
        QJsonArray entries;
        for (const auto& [path, bytes] : files) {
            // Size and hash are fixed from the bytes given here. A later serve() for the same path
            // changes what is sent but not what the manifest promises, which is how tests produce
            // a mismatch.
            entries.append(QJsonObject{
                {"path", path}, {"size", double(bytes.size())}, {"sha256", sha256(bytes)}, {"url", "/files/" + path}});
            serve(path, bytes);
        }
        QJsonObject manifest{{"schema", 1}, {"version", version}, {"platform", "linux"}, {"arch", update::arch()},
            {"channel", "stable"}, {"entrypoint", "tesk.sh"}, {"files", entries}};
        server.on("GET", "/api/v1/releases/latest",
            FakeHttpServer::Reply::json(QJsonDocument(manifest).toJson(QJsonDocument::Compact)));
        return manifest;
    }
    void serve(const QString& path, const QByteArray& bytes)
    {
        // The manifest lists "/files/" plus the path, and the updater looks for it beneath the
        // "/api/" base address, so the reply is registered under "/api/files/".
        server.on("GET", "/api/files/" + path, FakeHttpServer::Reply::bytes(bytes));
    }

    // Runs one update check to completion (or to a hand-off) and returns the worker's error.
    QString run(StartupUpdater& updater)
    {
        // An empty error means success, so a marker text is needed to tell "no result yet" from
        // "no error". On a timeout the marker is returned, and the caller's comparison fails as
        // well.
        QString error = "<no result>";
        QObject::connect(
            &updater, &StartupUpdater::result, [&](const QString&, const QString&, const QString& e) { error = e; });
        updater.begin();
        EXPECT_TRUE(QTest::qWaitFor([&] { return error != "<no result>"; }, 60000));
        return error;
    }

    StartupUpdater::Timing fast()
    {
        StartupUpdater::Timing timing;
        timing.finishDelayMs = 10;
        timing.handoffTickMs = 20;
        // 25 ticks of 20 ms make the updater wait about half a second for an acknowledgement
        // before it gives up.
        timing.handoffMaxTicks = 25;
        return timing;
    }

    FakeHttpServer server;
    QString root;
};

} // namespace

TEST_F(StartupUpdaterTest, AsksForTheLatestReleaseAndFinishesWhenNoneIsOffered)
{
    // An empty body in a successful reply means that no release is offered. That is a normal
    // outcome, so the run reports no error.
    server.on("GET", "/api/v1/releases/latest", FakeHttpServer::Reply::bytes(QByteArray()));
    StartupUpdater updater(nullptr, true);
    updater.setTiming(fast());
    updater.setArguments({"tesk"});
    QSignalSpy completed(&updater, &StartupUpdater::completed);
    EXPECT_EQ(run(updater), QString());
    // run() returns as soon as a result is reported, and completion may follow later, so it needs
    // a wait of its own.
    ASSERT_TRUE(QTest::qWaitFor([&] { return completed.count() == 1; }, 60000));
    EXPECT_TRUE(updater.ready());
    EXPECT_EQ(updater.progress(), 1.0);
    EXPECT_EQ(updater.status(), QStringLiteral("正在加载工程列表"));

    ASSERT_EQ(server.requests().size(), 1);
    const FakeHttpServer::Request& request = server.requests().first();
    EXPECT_EQ(request.path, "/api/v1/releases/latest");
    EXPECT_EQ(request.query.toString(), "platform=linux&arch=" + update::arch() + "&channel=stable&current=0.163.0");
    EXPECT_EQ(request.header("accept-encoding"), "identity");
    EXPECT_TRUE(request.header("authorization").isEmpty());

    updater.begin(); // a second begin starts nothing
    QCoreApplication::processEvents();
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(StartupUpdaterTest, RefusesUntrustedAddressesAndInvalidOrOldReleases)
{
    // Each case changes one thing through arrange, which runs just before the updater is built. An
    // empty error stands for a release that is passed over without complaint.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        QString error;
    };
    const Case cases[] = {
        {"plain http to another host", [&] { qputenv("TESK_UPDATE_URL", "http://127.0.0.2:9/"); },
            "更新地址必须使用 HTTPS 或本机回环地址"},
        {"user info", [&] { qputenv("TESK_UPDATE_URL", "https://user@127.0.0.1:9/"); },
            "更新地址必须使用 HTTPS 或本机回环地址"},
        {"redirect",
            [&] {
                FakeHttpServer::Reply reply = FakeHttpServer::Reply::bytes("", 302);
                // The target is on the same server, so the failure expected here does not come
                // from a change of host.
                reply.headers.append({"Location", server.url("/elsewhere").toEncoded()});
                server.on("GET", "/api/v1/releases/latest", reply);
            },
            "无法获取更新文件"},
        {"server error", [&] { server.on("GET", "/api/v1/releases/latest", FakeHttpServer::Reply::json("{}", 500)); },
            "无法获取更新文件"},
        {"not a manifest", [&] { server.on("GET", "/api/v1/releases/latest", FakeHttpServer::Reply::json("[1]")); },
            "无效的更新清单"},
        {"same version",
            [&] {
                publish({{"tesk.sh", "x"}}, "0.163.0");
            },
            QString()},
        {"older version",
            [&] {
                // Version parts compare as numbers: 9 is less than 163, although "0.9.0" would
                // sort after "0.163.0" as text.
                publish({{"tesk.sh", "x"}}, "0.9.0");
            },
            QString()},
    };
    for (const Case& c : cases) {
        server.clearRequests();
        c.arrange();
        StartupUpdater updater(nullptr, true);
        updater.setTiming(fast());
        updater.setArguments({"tesk"});
        EXPECT_EQ(run(updater), c.error) << c.name;
        EXPECT_TRUE(updater.preparedPath().isEmpty()) << c.name;
        EXPECT_TRUE(server.requestsTo("/api/files/tesk.sh").isEmpty()) << c.name;
        // Puts back the address that the first two cases replace, so that the next case reaches
        // the fake server again.
        qputenv("TESK_UPDATE_URL", server.url("/api/").toString().toUtf8());
    }
    EXPECT_FALSE(QFileInfo::exists(root + "/versions"));
}

TEST_F(StartupUpdaterTest, StagingReusesVerifiedFilesAndFetchesOnlyWhatIsWrong)
{
    const QByteArray library(3000, 'L');
    const QJsonObject manifest = publish({{"lib/core.so", library}, {"tesk.sh", childScript(true)}});
    // The manifest still holds the size and hash of the real script, so these nine bytes arrive
    // without a transfer error but fail verification.
    serve("tesk.sh", "tampered!"); // wrong bytes on the first run
    const QString folder = update::stagingFolder(root, manifest);

    {
        StartupUpdater updater(nullptr, false);
        updater.setTiming(fast());
        updater.setArguments({"tesk"});
        EXPECT_EQ(run(updater), QStringLiteral("更新文件校验失败"));
    }
    // A failed run keeps the files that passed. Both markers are missing, and that is what shows
    // the folder to be incomplete.
    EXPECT_EQ(readFile(folder + "/lib/core.so"), library);
    EXPECT_FALSE(QFileInfo::exists(folder + "/_tesk_complete"));
    EXPECT_FALSE(QFileInfo::exists(folder + "/_tesk_release.json"));

    // This empties only the request log. The manifest published above is still served, so the
    // second run meets the same release and the same staging folder, now with the right script on
    // offer.
    server.clearRequests();
    serve("tesk.sh", childScript(true));
    StartupUpdater updater(nullptr, false);
    updater.setTiming(fast());
    updater.setArguments({"tesk"});
    QSignalSpy completed(&updater, &StartupUpdater::completed);
    EXPECT_EQ(run(updater), QString());
    // The library staged by the first run still matches its hash and is not asked for again, while
    // the rejected script is fetched once.
    EXPECT_TRUE(server.requestsTo("/api/files/lib/core.so").isEmpty());
    EXPECT_EQ(server.requestsTo("/api/files/tesk.sh").size(), 1);
    EXPECT_EQ(readFile(folder + "/_tesk_complete"), "ready");
    EXPECT_EQ(update::readJson(folder + "/_tesk_release.json"), manifest);
    // The result reaches the updater's own thread after the staging worker reports it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return completed.count() == 1; }, 60000));
    EXPECT_EQ(updater.preparedPath(), folder + "/tesk.sh");
    // An HTTP download carries no file mode, so the updater has to set the executable bit itself.
    EXPECT_TRUE(QFileInfo(folder + "/tesk.sh").isExecutable());
    EXPECT_EQ(updater.status(), QStringLiteral("更新文件已准备完成"));
}

TEST_F(StartupUpdaterTest, SendsNoCookieSetByAnEarlierAnswer)
{
    const QJsonObject manifest = publish({{"tesk.sh", childScript(true)}});
    FakeHttpServer::Reply release = FakeHttpServer::Reply::json(QJsonDocument(manifest).toJson(QJsonDocument::Compact));
    // The cookie's path covers the whole server, so a client that kept cookies would send it with
    // the file download that follows.
    release.headers.append(qMakePair(QByteArray("Set-Cookie"), QByteArray("session=secret; Path=/")));
    server.on("GET", "/api/v1/releases/latest", release);
    StartupUpdater updater(nullptr, false);
    updater.setTiming(fast());
    updater.setArguments({"tesk"});
    EXPECT_EQ(run(updater), QString());
    const QList<FakeHttpServer::Request> downloads = server.requestsTo("/api/files/tesk.sh");
    ASSERT_EQ(downloads.size(), 1);
    EXPECT_TRUE(downloads.first().header("cookie").isEmpty());
    // "identity" asks for uncompressed bytes, so what arrives can be held against the size and
    // hash in the manifest.
    EXPECT_EQ(downloads.first().header("accept-encoding"), "identity");
}

TEST_F(StartupUpdaterTest, FileLengthMustMatchExactly)
{
    const QByteArray script = childScript(true);
    publish({{"tesk.sh", script}});
    // The two errors tell the stages apart. One byte more than the manifest states makes the
    // download itself fail, while one byte less gets through the transfer and is caught by
    // verification.
    const struct {
        QByteArray served;
        QString error;
    } cases[] = {{script + "x", "无法获取更新文件"}, {script.chopped(1), "更新文件校验失败"}};
    for (const auto& c : cases) {
        serve("tesk.sh", c.served);
        StartupUpdater updater(nullptr, false);
        updater.setTiming(fast());
        updater.setArguments({"tesk"});
        EXPECT_EQ(run(updater), c.error);
    }
}

TEST_F(StartupUpdaterTest, AnotherWindowHoldingTheLockMeansNoUpdate)
{
    publish({{"tesk.sh", childScript(true)}});
    // SetUp has removed the root, and QLockFile does not create missing folders, so the lock could
    // not be taken without this.
    QDir().mkpath(root);
    QLockFile held(root + "/update.lock");
    // A second QLockFile on the same path is refused even within one process, so this object can
    // play the other window.
    ASSERT_TRUE(held.tryLock(0));
    StartupUpdater updater(nullptr, true);
    updater.setTiming(fast());
    updater.setArguments({"tesk"});
    QSignalSpy completed(&updater, &StartupUpdater::completed);
    EXPECT_EQ(run(updater), QStringLiteral("其他窗口正在更新"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return completed.count() == 1; }, 60000));
    EXPECT_EQ(updater.status(), QStringLiteral("更新暂不可用，正在使用当前版本"));
    // The lock is taken before the first request, so a window that loses out does not even ask for
    // the manifest.
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(StartupUpdaterTest, CancelStopsADownloadInProgress)
{
    const QByteArray big(200000, 'B');
    publish({{"tesk.sh", big}});
    FakeHttpServer::Reply stalled = FakeHttpServer::Reply::bytes(big);
    // Sending stops after 1000 of the 200000 bytes, which keeps the transfer open until the cancel
    // arrives.
    stalled.stallAfterBytes = 1000;
    server.on("GET", "/api/files/tesk.sh", stalled);
    // Declared outside the block because the handler writes to it by reference and must not
    // outlive it.
    QString error;
    {
        StartupUpdater updater(nullptr, true);
        updater.setTiming(fast());
        updater.setArguments({"tesk"});
        QObject::connect(
            &updater, &StartupUpdater::result, [&](const QString&, const QString&, const QString& e) { error = e; });
        updater.begin();
        // The first request is for the manifest and the second for the file, so waiting for two
        // makes the cancel hit the download.
        ASSERT_TRUE(server.waitForRequests(2));
        updater.cancel();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !error.isEmpty(); }, 60000));
    } // the destructor waits for the worker
    EXPECT_EQ(error, QStringLiteral("启动已取消"));
}

TEST_F(StartupUpdaterTest, HandsOverToTheNewVersionAndQuitsOnAcknowledgement)
{
    publish({{"tesk.sh", childScript(true)}});
    StartupUpdater updater(nullptr, true);
    // A minute of patience: a busy machine may take long to start the stand-in that acknowledges.
    StartupUpdater::Timing patient = fast();
    patient.handoffMaxTicks = 3000;
    updater.setTiming(patient);
    updater.setArguments({"tesk", "--project", "/tmp/a.tesk"});
    bool quit = false;
    // Takes the place of really quitting, which would end the test process.
    updater.setQuitFunction([&] { quit = true; });
    EXPECT_EQ(run(updater), QString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return quit; }, 60000));
    EXPECT_EQ(updater.status(), QStringLiteral("更新完成，正在打开新版本"));
    // The old process hands over instead of loading its own project list, so it never becomes
    // ready.
    EXPECT_FALSE(updater.ready());
    const QStringList childArgs = QString::fromUtf8(readFile(root + "/child-args.txt")).split('\n', Qt::SkipEmptyParts);
    // The program name is dropped and the user's two arguments come first, followed by the switch
    // and a fresh identifier: four in all.
    ASSERT_EQ(childArgs.size(), 4);
    EXPECT_EQ(childArgs.mid(0, 3), QStringList({"--project", "/tmp/a.tesk", "--update-child"}));
    EXPECT_TRUE(QFileInfo::exists(root + "/handoffs/" + childArgs[3] + ".json"));
}

TEST_F(StartupUpdaterTest, GivesUpWhenTheNewVersionNeverAcknowledges)
{
    // This script records its arguments but writes no .ack file, so the updater runs through all
    // its ticks.
    publish({{"tesk.sh", childScript(false)}});
    StartupUpdater updater(nullptr, true);
    updater.setTiming(fast());
    updater.setArguments({"tesk"});
    bool quit = false;
    updater.setQuitFunction([&] { quit = true; });
    QSignalSpy completed(&updater, &StartupUpdater::completed);
    EXPECT_EQ(run(updater), QString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return completed.count() == 1; }, 60000));
    EXPECT_FALSE(quit);
    EXPECT_EQ(updater.status(), QStringLiteral("新版本启动未完成，使用当前版本"));
    // The hand-off record is withdrawn on giving up. A new version that starts late then finds
    // nothing to acknowledge, and the current one stays in use.
    EXPECT_TRUE(QDir(root + "/handoffs").entryList({"*.json"}, QDir::Files).isEmpty());
}

TEST_F(StartupUpdaterTest, UpdateChildFinishesWithoutNetwork)
{
    StartupUpdater updater(nullptr, true);
    updater.setTiming(fast());
    // The identifier has the usual 36 characters but no hand-off record behind it. The switch
    // alone is enough to skip the release check.
    updater.setArguments({"tesk", "--update-child", QString(36, 'a')});
    QSignalSpy completed(&updater, &StartupUpdater::completed);
    updater.begin();
    ASSERT_TRUE(QTest::qWaitFor([&] { return completed.count() == 1; }, 60000));
    EXPECT_EQ(updater.status(), QStringLiteral("正在完成更新并加载工程列表"));
    EXPECT_TRUE(server.requests().isEmpty());
}

// Installs a verified release by hand: the folder, its files and both markers.
class InstalledReleaseTest : public StartupUpdaterTest {
protected:
    void SetUp() override
    {
        // The base must run first: it empties the root and starts the server, and the installation
        // below would otherwise be wiped.
        StartupUpdaterTest::SetUp();
        manifest = publish({{"tesk.sh", childScript(true)}, {"lib/core.so", QByteArray(100, 'L')}});
        // The folder is derived from the manifest, so the release has to be published before
        // anything can be written.
        folder = update::stagingFolder(root, manifest);
        writeFile(folder + "/tesk.sh", childScript(true));
        // The forwarding test really starts this script, so it needs the executable bit.
        QFile::setPermissions(folder + "/tesk.sh", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        writeFile(folder + "/lib/core.so", QByteArray(100, 'L'));
        ASSERT_TRUE(update::saveJson(folder + "/_tesk_release.json", manifest));
        ASSERT_TRUE(update::writeReadyMarker(folder + "/_tesk_complete"));
        executable = folder + "/tesk.sh";
        // Confirms that the release verifies as installed. A later refusal then comes from what a
        // test changed, not from a faulty setup.
        ASSERT_EQ(update::verifiedExecutable(folder), executable);
    }

    bool writeHandoff(const QString& id, const QString& version = "0.200.0")
    {
        // The identifier becomes the file name, and the record names the program and version that
        // the booting process has to match.
        return update::saveJson(root + "/handoffs/" + id + ".json",
            QJsonObject{{"directory", folder}, {"executable", executable}, {"version", version}});
    }

    QJsonObject manifest;
    QString folder;
    QString executable;
};

TEST_F(InstalledReleaseTest, AcknowledgesOnlyAMatchingHandoff)
{
    const QString id = "0123abcd-0000-4000-8000-00000000abcd";
    ASSERT_TRUE(writeHandoff(id));
    const QString self = QCoreApplication::applicationFilePath();
    // The switch without an identifier after it must be refused, not read past the end of the
    // list.
    EXPECT_FALSE(update::acknowledgeBootAs({"tesk", "--update-child"}, executable, "0.200.0"));
    EXPECT_FALSE(update::acknowledgeBootAs({"tesk", "--update-child", id.toUpper()}, executable, "0.200.0"));
    // The 34 inner characters plus two braces make 36 again, so the length is right and only the
    // form gives it away.
    EXPECT_FALSE(
        update::acknowledgeBootAs({"tesk", "--update-child", "{" + id.mid(1, 34) + "}"}, executable, "0.200.0"));
    // Exactly 36 characters: a trailing line feed is not part of any identifier we hand out.
    ASSERT_TRUE(writeHandoff(id + "\n"));
    EXPECT_FALSE(update::acknowledgeBootAs({"tesk", "--update-child", id + "\n"}, executable, "0.200.0"));
    // The identifier is valid here, but the test binary is not the program named in the record.
    // The next call has the right program and the wrong version.
    EXPECT_FALSE(update::acknowledgeBootAs({"tesk", "--update-child", id}, self, "0.200.0"));
    EXPECT_FALSE(update::acknowledgeBootAs({"tesk", "--update-child", id}, executable, "0.201.0"));
    // Checked after all the refusals and before the first success: a refused boot must not change
    // which release counts as installed.
    EXPECT_FALSE(QFileInfo::exists(root + "/current.json"));

    EXPECT_TRUE(update::acknowledgeBootAs({"tesk", "--update-child", id}, executable, "0.200.0"));
    EXPECT_EQ(readFile(root + "/handoffs/" + id + ".ack"), "ready");
    // Acknowledging does two things: it answers the waiting process through the .ack file and
    // records the release in current.json, which forwarding reads later.
    EXPECT_EQ(update::readJson(root + "/current.json").value("version").toString(), "0.200.0");

    const QString gone = "0123abcd-0000-4000-8000-00000000ffff";
    EXPECT_FALSE(update::acknowledgeBootAs({"tesk", "--update-child", gone}, executable, "0.200.0"));
}

TEST_F(InstalledReleaseTest, ForwardsToAVerifiedNewerInstallOnly)
{
    ASSERT_TRUE(update::saveJson(root + "/current.json",
        QJsonObject{{"directory", folder}, {"executable", executable}, {"version", "0.200.0"}}));
    const QString self = QCoreApplication::applicationFilePath();
    // A process started as an update child does not forward, even though a newer release is
    // recorded. Otherwise a hand-off could lead to another start.
    EXPECT_FALSE(update::forwardInstalledAs({"tesk", "--update-child", "x"}, self, "0.163.0"));
    EXPECT_FALSE(update::forwardInstalledAs({"tesk"}, self, "0.200.0")); // same version
    // Here the recorded program is the one already running, and forwarding would make it start
    // itself again.
    EXPECT_FALSE(update::forwardInstalledAs({"tesk"}, executable, "0.163.0")); // already the installed one

    EXPECT_TRUE(update::forwardInstalledAs({"tesk", "--media", "/tmp/a.mp4"}, self, "0.163.0"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(root + "/child-args.txt"); }, 60000));
    // Forwarding passes on the user's arguments alone, without the program name and without the
    // child switch.
    EXPECT_EQ(readFile(root + "/child-args.txt"), "--media\n/tmp/a.mp4\n");

    // One changed byte in any staged file, not only the program, stops the forwarding.
    QFile library(folder + "/lib/core.so");
    ASSERT_TRUE(library.open(QIODevice::ReadWrite));
    // Overwriting one byte in the middle leaves the length at 100, so only the hash can reveal the
    // change.
    library.seek(50);
    library.write("X");
    // Closing flushes the buffered byte to disk. Without it, the check below could still read the
    // old content.
    library.close();
    EXPECT_TRUE(update::verifiedExecutable(folder).isEmpty());
    EXPECT_FALSE(update::forwardInstalledAs({"tesk"}, self, "0.163.0"));
}

TEST_F(InstalledReleaseTest, FolderOutsideTheRootIsNeverTrusted)
{
    const QString outside = qEnvironmentVariable("TESK_TEST_TMP") + "/elsewhere";
    ASSERT_TRUE(QDir().mkpath(outside));
    ASSERT_TRUE(update::saveJson(root + "/current.json", QJsonObject{{"directory", outside}, {"version", "0.200.0"}}));
    EXPECT_FALSE(update::forwardInstalledAs({"tesk"}, QCoreApplication::applicationFilePath(), "0.163.0"));
    // The root does not count as inside itself; only something below it does.
    EXPECT_FALSE(update::inside(root, root));
    EXPECT_TRUE(update::inside(folder, root));
    // A link inside the root that points outside it does not count as inside.
    ASSERT_TRUE(QFile::link(outside, root + "/link"));
    EXPECT_FALSE(update::inside(root + "/link", root));
    // plannedInside judges paths that need not exist yet, and neither of these has been created.
    // What decides is where the existing part leads: through the link it leaves the root, while
    // "versions/new/sub" stays below it.
    EXPECT_FALSE(update::plannedInside(root + "/link/sub", root));
    EXPECT_TRUE(update::plannedInside(root + "/versions/new/sub", root));
}
