/*
 * Imports files of the user's into the data folder through ResourceClient and checks the copies,
 * the stored import list and the signals. An import is asynchronous: the tests start it, wait for
 * catalogChanged and then compare the client's list with the one from before. Retaining and
 * removing are checked right after the call, without a wait. Some tests write the stored list
 * themselves and only then create the client that is to read it. The last one calls the copying
 * function directly on a thread of its own.
 */
#include "services/resources/UserImports.h"
#include "AccountTestSupport.h"
#include "ResourceTestSupport.h"
#include "TestFiles.h"
#include "services/MediaSidecar.h"
#include "services/ResourceClient.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <unistd.h>

namespace tesk {
namespace {

using test::readFile;
using test::waitUntil;
using test::writeFile;

// The first bytes of a PNG file: enough for the type to be told by content alone.
const QByteArray pngBytes = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452");

// Source files live in a temporary folder that goes with the fixture, while copies and the import
// list go under the application's data root. Keeping the two apart lets a test tell an original
// from its copy.
class UserImportsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without its
        // source folder.
        ASSERT_TRUE(sources.isValid());
        root = resources::dataRoot();
    }

    // The default bytes begin with ID3, the tag that opens many MP3 files.
    QString source(const QString& relative, const QByteArray& bytes = QByteArrayLiteral("ID3 not really music"))
    {
        const QString path = sources.filePath(relative);
        writeFile(path, bytes);
        return path;
    }

    // Imports the files and waits for their batch; the entries that arrived.
    static QJsonArray importAndWait(ResourceClient& client, const QStringList& paths, const QString& kind)
    {
        // The spy has to exist before the import starts, or a signal sent early would be missed
        // and the wait below would run out.
        QSignalSpy changed(&client, &ResourceClient::catalogChanged);
        const QList<QJsonObject> before = entries(client, kind);
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls.append(QUrl::fromLocalFile(path));
        client.importFiles(urls, kind);
        // Holds for a batch in which every file is skipped too, since catalogChanged is expected
        // even then. A kind the client does not know sends nothing, so such calls must not go
        // through this helper.
        EXPECT_TRUE(waitUntil([&] { return !changed.isEmpty(); }));
        QJsonArray arrived;
        const QList<QJsonObject> after = entries(client, kind);
        // New entries are found by position: what lies past the old length has just arrived. This
        // relies on imports being appended and listed in order.
        for (qsizetype i = before.size(); i < after.size(); ++i)
            arrived.append(after.at(i));
        return arrived;
    }

    // Turns the client's variant rows into JSON objects, so that they can be compared directly
    // with the stored list.
    static QList<QJsonObject> entries(const ResourceClient& client, const QString& kind)
    {
        QList<QJsonObject> list;
        for (const QVariant& row : client.imports(kind))
            list.append(QJsonObject::fromVariantMap(row.toMap()));
        return list;
    }

    // Writes an import list before a client reads it.
    void storeImports(const QJsonArray& list) const
    {
        writeFile(resources::importsFile(root), QJsonDocument(list).toJson(QJsonDocument::Compact));
    }

    // Text that cannot be parsed gives an empty array as well, so a test that expects an empty
    // list must also check that the file exists.
    QJsonArray storedImports() const { return QJsonDocument::fromJson(readFile(resources::importsFile(root))).array(); }

    QTemporaryDir sources;
    QString root;
};

TEST_F(UserImportsTest, OnlyTheThreeKindsSpelledExactlyStartAnImport)
{
    ResourceClient client;
    QSignalSpy changed(&client, &ResourceClient::catalogChanged);
    const QString music = source(QStringLiteral("song.mp3"));
    client.importFiles({QUrl::fromLocalFile(music)}, QStringLiteral("Audio"));
    client.importFiles({QUrl::fromLocalFile(music)}, QStringLiteral("image"));
    // Nothing is waited for here. The count of exactly one further down also rules out a late
    // signal from these two calls.
    EXPECT_TRUE(changed.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(resources::importsFile(root)));

    QSignalSpy completed(&client, &ResourceClient::importsCompleted);
    const QJsonArray arrived = importAndWait(client, {music}, QStringLiteral("audio"));
    ASSERT_EQ(arrived.size(), 1);
    EXPECT_EQ(changed.count(), 1);
    ASSERT_EQ(completed.count(), 1);
    // The signal's first argument is the number of files imported.
    EXPECT_EQ(completed.at(0).at(0).toInt(), 1);
    EXPECT_TRUE(client.imports(QStringLiteral("Audio")).isEmpty());
}

TEST_F(UserImportsTest, AFileOfAnotherFamilyIsSkippedAndTheListStillWritten)
{
    ResourceClient client;
    QSignalSpy completed(&client, &ResourceClient::importsCompleted);
    QSignalSpy changed(&client, &ResourceClient::changed);
    // Three ways to be skipped: audio offered as video, a path with no file behind it, and a
    // folder.
    EXPECT_TRUE(importAndWait(client,
        {source(QStringLiteral("song.mp3")), source(QStringLiteral("gone.mp4")) + QStringLiteral(".missing"),
            sources.path()},
        QStringLiteral("video"))
                    .isEmpty());
    EXPECT_GE(changed.count(), 1);
    // A batch that brought nothing in is not announced as completed, although the list is still
    // saved.
    EXPECT_TRUE(completed.isEmpty());
    ASSERT_TRUE(QFileInfo::exists(resources::importsFile(root)));
    EXPECT_EQ(storedImports(), QJsonArray());
    // Hidden files are listed too, so a leftover under a dotted name would show up.
    EXPECT_TRUE(QDir(root + QStringLiteral("/video")).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(UserImportsTest, EqualSourceNamesGiveTwoEntriesWithCopiesOfTheirOwn)
{
    const QString first = source(QStringLiteral("a/beat.final.mp3"), QByteArrayLiteral("first"));
    const QString second = source(QStringLiteral("b/beat.final.mp3"), QByteArrayLiteral("second"));
    QJsonArray arrived;
    {
        // The client is gone at the end of this block, so what is read afterwards can only come
        // from disk.
        ResourceClient client;
        arrived = importAndWait(client, {first, second}, QStringLiteral("audio"));
    }
    ASSERT_EQ(arrived.size(), 2);
    const QJsonObject a = arrived.at(0).toObject();
    const QJsonObject b = arrived.at(1).toObject();
    EXPECT_NE(a.value("id"), b.value("id"));
    EXPECT_NE(a.value("path"), b.value("path"));
    for (const QJsonObject& entry : {a, b}) {
        // QJsonObject returns its keys sorted, hence the alphabetical list; an additional key
        // would fail the test.
        EXPECT_EQ(entry.keys(), (QStringList{"id", "kind", "name", "path", "unusedCopy"}));
        // Only the last suffix is cut: beat.final.mp3 becomes beat.final.
        EXPECT_EQ(entry.value("name").toString(), QStringLiteral("beat.final"));
        EXPECT_EQ(entry.value("kind").toString(), QStringLiteral("audio"));
        EXPECT_EQ(entry.value("unusedCopy"), QJsonValue(true));
        // 36 characters is the length of a UUID written with hyphens and without braces. The copy
        // is named after it, so equal source names cannot collide.
        EXPECT_EQ(entry.value("id").toString().size(), 36);
        EXPECT_EQ(entry.value("path").toString(),
            root + QStringLiteral("/audio/") + entry.value("id").toString() + QStringLiteral(".mp3"));
    }
    EXPECT_EQ(readFile(a.value("path").toString()), QByteArrayLiteral("first"));
    EXPECT_EQ(readFile(b.value("path").toString()), QByteArrayLiteral("second"));
    EXPECT_EQ(readFile(first), QByteArrayLiteral("first"));
    // The list outlives the client.
    EXPECT_EQ(storedImports(), arrived);
    ResourceClient later;
    EXPECT_EQ(later.importEntry(b.value("id").toString()), b);
    EXPECT_TRUE(later.importEntry(QStringLiteral("nobody")).isEmpty());
}

TEST_F(UserImportsTest, AStickerIsToldByContentAndAFileWithoutSuffixKeepsNone)
{
    ResourceClient client;
    // With no suffix to go by, the PNG signature alone must make this a sticker. The copy's path
    // is then the bare id, without a trailing dot.
    const QJsonArray arrived = importAndWait(client, {source(QStringLiteral("drawing"), pngBytes)}, "sticker");
    ASSERT_EQ(arrived.size(), 1);
    const QJsonObject entry = arrived.at(0).toObject();
    EXPECT_EQ(entry.value("name").toString(), QStringLiteral("drawing"));
    EXPECT_EQ(entry.value("path").toString(), root + QStringLiteral("/sticker/") + entry.value("id").toString());
    EXPECT_EQ(readFile(entry.value("path").toString()), pngBytes);
}

TEST_F(UserImportsTest, SearchIgnoresCaseAndKeepsImportOrder)
{
    ResourceClient client;
    importAndWait(client,
        {source(QStringLiteral("beat drop.mp3")), source(QStringLiteral("calm.mp3")),
            source(QStringLiteral("Upbeat.wav"), QByteArrayLiteral("RIFF"))},
        QStringLiteral("audio"));
    const auto names = [&](const QString& search) {
        QStringList list;
        for (const QVariant& row : client.imports(QStringLiteral("audio"), search))
            list.append(row.toMap().value(QStringLiteral("name")).toString());
        return list;
    };
    // The search finds its text anywhere in the name, so "Upbeat" matches as well, and an empty
    // search returns everything.
    EXPECT_EQ(names(QStringLiteral("BEAT")), (QStringList{"beat drop", "Upbeat"}));
    EXPECT_EQ(names({}), (QStringList{"beat drop", "calm", "Upbeat"}));
    EXPECT_TRUE(client.imports(QStringLiteral("video")).isEmpty());
}

TEST_F(UserImportsTest, RetainingRemovesTheMarkOnceAndWritesOnlyThen)
{
    // The additional key stands for data the client does not use itself; it must survive when the
    // list is rewritten.
    storeImports({QJsonObject{{"id", "i1"}, {"kind", "audio"}, {"name", "x"}, {"path", root + "/audio/i1.mp3"},
        {"unusedCopy", true}, {"extra", 7}}});
    ResourceClient client;
    client.retainImport(QStringLiteral("i1"));
    const QJsonObject retained{
        {"id", "i1"}, {"kind", "audio"}, {"name", "x"}, {"path", root + "/audio/i1.mp3"}, {"extra", 7}};
    EXPECT_EQ(client.importEntry(QStringLiteral("i1")), retained);
    EXPECT_EQ(storedImports(), QJsonArray{retained});
    // A second retain finds no mark and leaves the file alone.
    QFile::remove(resources::importsFile(root));
    // With the list file deleted, any write would bring it back, so its absence shows that nothing
    // was saved.
    client.retainImport(QStringLiteral("i1"));
    EXPECT_FALSE(QFileInfo::exists(resources::importsFile(root)));
}

// Which removals delete the copy: only an unused one that really lies in the user media folder.
TEST_F(UserImportsTest, RemovalDeletesOnlyAnUnusedCopyInsideTheFolder)
{
    struct Case {
        const char* name;
        bool unused;
        // ThroughLink gives a path that starts with the data root but passes through a linked
        // folder to a file elsewhere. LinkItself is a link lying in the audio folder whose target
        // is elsewhere.
        enum { Inside, Outside, ThroughLink, LinkItself } where;
        bool deleted;
    };
    const Case cases[] = {
        {"retained copy is kept", false, Case::Inside, false},
        {"unused copy goes with its sidecar", true, Case::Inside, true},
        {"file outside the folder is kept", true, Case::Outside, false},
        {"file reached through a linked folder is kept", true, Case::ThroughLink, false},
        {"a link in the folder is not followed", true, Case::LinkItself, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString outside = source(QStringLiteral("elsewhere/keep.mp3"), QByteArrayLiteral("keep"));
        QString path;
        switch (c.where) {
        case Case::Inside:
            path = root + QStringLiteral("/audio/copy.mp3");
            writeFile(path, QByteArrayLiteral("copy"));
            break;
        case Case::Outside:
            path = outside;
            break;
        case Case::ThroughLink:
            // Creating a link fails if the name is already taken, so one left from before is
            // removed first.
            QFile::remove(root + QStringLiteral("/linked"));
            ASSERT_TRUE(QFile::link(QFileInfo(outside).absolutePath(), root + QStringLiteral("/linked")));
            path = root + QStringLiteral("/linked/keep.mp3");
            break;
        case Case::LinkItself:
            QFile::remove(root + QStringLiteral("/audio/link.mp3"));
            QDir().mkpath(root + QStringLiteral("/audio"));
            ASSERT_TRUE(QFile::link(outside, root + QStringLiteral("/audio/link.mp3")));
            path = root + QStringLiteral("/audio/link.mp3");
            break;
        }
        writeFile(mediaSidecarPath(path), QByteArrayLiteral("{}"));
        QJsonObject entry{{"id", "i1"}, {"kind", "audio"}, {"name", "x"}, {"path", path}};
        // A retained entry has no mark at all rather than a false one, as it is after
        // retainImport.
        if (c.unused)
            entry.insert(QStringLiteral("unusedCopy"), true);
        // The second entry shows that just the chosen one is removed: one must remain.
        storeImports({entry, QJsonObject{{"id", "i2"}, {"kind", "audio"}, {"name", "y"}, {"path", "/none"}}});
        ResourceClient client;
        QSignalSpy catalog(&client, &ResourceClient::catalogChanged);
        QSignalSpy changed(&client, &ResourceClient::changed);
        client.removeImport(QStringLiteral("i1"));
        // The entry goes in every case; only the deletion of the file depends on the row.
        EXPECT_TRUE(client.importEntry(QStringLiteral("i1")).isEmpty());
        EXPECT_EQ(storedImports().size(), 1);
        EXPECT_EQ(catalog.count(), 1);
        EXPECT_EQ(changed.count(), 1);
        // For a link, exists() looks at the target, so this fails if either the link or the file
        // it points to is gone.
        EXPECT_EQ(QFileInfo::exists(path), !c.deleted);
        EXPECT_EQ(QFileInfo::exists(mediaSidecarPath(path)), !c.deleted);
        EXPECT_EQ(readFile(outside), QByteArrayLiteral("keep"));
        // An unknown id changes nothing and says nothing.
        client.removeImport(QStringLiteral("nobody"));
        EXPECT_EQ(catalog.count(), 1);
        EXPECT_EQ(changed.count(), 1);
    }
}

TEST_F(UserImportsTest, ACopyThatCannotBeDeletedIsReportedAndStaysListed)
{
    // Root may delete from a folder without write permission, so the failure could not be
    // provoked.
    if (::geteuid() == 0)
        GTEST_SKIP() << "a read-only folder does not stop root";
    const QString folder = root + QStringLiteral("/audio");
    const QString path = folder + QStringLiteral("/held.mp3");
    writeFile(path, QByteArrayLiteral("held"));
    storeImports({QJsonObject{{"id", "i1"}, {"kind", "audio"}, {"name", "x"}, {"path", path}, {"unusedCopy", true}}});
    ResourceClient client;
    // On Unix, deleting a file needs write permission on its folder, not on the file itself.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QSignalSpy failed(&client, &ResourceClient::failed);
    client.removeImport(QStringLiteral("i1"));
    // Restored before the first assertion that can leave the test, so the folder does not stay
    // locked for later work.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.at(0).at(1).toString(), QStringLiteral("无法删除本地副本，请关闭占用该素材的程序后重试"));
    // Keeping the entry lets the removal be tried again; dropping it would leave a copy that no
    // list mentions.
    EXPECT_FALSE(client.importEntry(QStringLiteral("i1")).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(path));
}

// The client's end interrupts a copy under way instead of waiting for the whole file.
TEST_F(UserImportsTest, AnInterruptedCopyLeavesNoFileBehind)
{
    const QString big = source(QStringLiteral("big.mp3"), QByteArray(8 * 1024 * 1024, 'x'));
    QJsonArray batch;
    QThread* thread = QThread::create([&] {
        // Asked for from inside the thread, because Qt ignores the request on a thread that is not
        // running yet. The copy therefore meets it from the start.
        QThread::currentThread()->requestInterruption();
        batch = resources::copyImports({QUrl::fromLocalFile(big)}, QStringLiteral("audio"), root);
    });
    thread->start();
    // The wait must come first: a running QThread may not be deleted, and batch is written by that
    // thread and read here only after it has ended.
    thread->wait();
    delete thread;
    EXPECT_TRUE(batch.isEmpty());
    EXPECT_TRUE(QDir(root + QStringLiteral("/audio")).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

} // namespace
} // namespace tesk
