/*
 * Checks which files the agent may read and write through sessionFile, whose second argument
 * chooses writing when true and reading when false. Reading covers the session folder and files
 * attached as references; writing stays inside the session folder and passes through no link. Each
 * test builds its own agent in a temporary folder, prepares files on disk or through the agent,
 * and compares the reply's error code, where "ok" means success. Many then look at the disk or the
 * message list as well, because a refusal must also leave nothing behind. Size limits are tried at
 * the exact limit and one byte above it.
 */
#include "agent/EditorAgent.h"

#include "HostileFiles.h"
#include "SessionAgent.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace tesk;
using test::errorOf;
using test::readFile;
using test::writeFile;

namespace {

// 16,777,216 bytes, the largest file that is read at all. The text returned from such a file is
// cut much shorter.
constexpr qint64 readCap = 16 * 1024 * 1024;
// 8,388,608 bytes, counted in UTF-8 and not in characters. Eight such files fill the session
// folder's 64 MiB.
constexpr qint64 writeCap = 8 * 1024 * 1024;

QJsonObject readArgs(const QString& path)
{
    return {{QStringLiteral("path"), path}};
}

QJsonObject writeArgs(const QString& path, const QString& content)
{
    return {{QStringLiteral("path"), path}, {QStringLiteral("content"), content}};
}

// Resolves links, including one in the path of the temporary folder itself, so it matches the path
// a read reports. For a file that does not exist the result is empty, so the file has to be there
// before the comparison means anything.
QString canonical(const QString& path)
{
    return QFileInfo(path).canonicalFilePath();
}

// Sets the length without writing the content, which keeps files of 16 MiB cheap to make; the
// bytes read back as zeros. A failed assertion ends this helper but not the calling test.
void makeSized(const QString& path, qint64 size)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(size));
}

} // namespace

TEST(SessionFileRead, AFileWrittenEarlierIsReadByItsRelativePath)
{
    test::SessionAgent f;
    ASSERT_EQ(errorOf(f.agent->sessionFile(writeArgs("notes/plan.txt", "cut the intro"), true)), "ok");
    const QJsonObject read = f.agent->sessionFile(readArgs("notes/plan.txt"), false);
    EXPECT_EQ(errorOf(read), "ok");
    EXPECT_EQ(read.value("text").toString(), QStringLiteral("cut the intro"));
    // The request named a relative path, but the reply gives the absolute one with links resolved.
    EXPECT_EQ(read.value("path").toString(), canonical(QDir(f.session()).filePath("notes/plan.txt")));
    EXPECT_TRUE(QFileInfo(read.value("path").toString()).isAbsolute());
}

// The same absolute path is refused, then read, then refused again, while the file itself never
// changes. Membership in the reference list at the moment of the call decides.
TEST(SessionFileRead, OutsideTheSessionOnlyAttachedFilesAreRead)
{
    test::SessionAgent f;
    const QUrl outside = f.file(QStringLiteral("brief.txt"), "the brief");
    const QString path = outside.toLocalFile();
    EXPECT_EQ(errorOf(f.agent->sessionFile(readArgs(path), false)), "file_not_attached");
    // Climbing out of the session folder by a relative path is no way around it.
    EXPECT_EQ(errorOf(f.agent->sessionFile(readArgs("../../../../brief.txt"), false)), "file_not_attached");
    // A name that does not exist gets the same code as a file that is not attached, so the reply
    // does not tell the two apart.
    EXPECT_EQ(errorOf(f.agent->sessionFile(readArgs("missing.txt"), false)), "file_not_attached");

    ASSERT_TRUE(f.agent->addReference(outside));
    const QJsonObject read = f.agent->sessionFile(readArgs(path), false);
    EXPECT_EQ(errorOf(read), "ok");
    EXPECT_EQ(read.value("text").toString(), QStringLiteral("the brief"));
    // Once removed from the list it is outside again.
    f.agent->removeReference(0);
    EXPECT_EQ(errorOf(f.agent->sessionFile(readArgs(path), false)), "file_not_attached");
}

TEST(SessionFileRead, ALinkOutOfTheSessionReadsOnlyWhenItsTargetIsAttached)
{
    test::SessionAgent f;
    const QUrl outside = f.file(QStringLiteral("secret.txt"), "secret");
    // The link itself lies in the session folder, yet what counts is where it leads. Once the
    // target is attached the same name can be read, and the reply reports the target's path and
    // not the link's.
    ASSERT_TRUE(QFile::link(outside.toLocalFile(), QDir(f.session()).filePath("link.txt")));
    EXPECT_EQ(errorOf(f.agent->sessionFile(readArgs("link.txt"), false)), "file_not_attached");
    ASSERT_TRUE(f.agent->addReference(outside));
    const QJsonObject read = f.agent->sessionFile(readArgs("link.txt"), false);
    EXPECT_EQ(errorOf(read), "ok");
    EXPECT_EQ(read.value("path").toString(), canonical(outside.toLocalFile()));
}

TEST(SessionFileRead, HostileFilesAreRefusedWithoutBlocking)
{
    for (const test::HostileFile& hostile : test::hostileFiles()) {
        SCOPED_TRACE(hostile.name);
        // A new agent and folder for each kind of file, so that neither a file nor a reference
        // carries over from the one before.
        test::SessionAgent f;
        // In the session folder.
        const QString inside = QDir(f.session()).filePath(QStringLiteral("hostile.txt"));
        ASSERT_TRUE(hostile.place(inside, readCap));
        // Inside the session the code may differ by kind of file, so the test asks only that the
        // read fails. The attached paths below have one fixed code.
        EXPECT_NE(errorOf(f.agent->sessionFile(readArgs("hostile.txt"), false)), "ok");
        // At a path attached while it was a plain file, and a media name that is never opened.
        for (const QString& name : {QStringLiteral("attached.txt"), QStringLiteral("attached.mp4")}) {
            const QUrl attached = f.file(name);
            ASSERT_TRUE(f.agent->addReference(attached));
            // The reference was accepted for a plain file, and something else now sits at the same
            // path. Having been attached is therefore not enough; the file must be examined again
            // when it is read.
            ASSERT_TRUE(QFile::remove(attached.toLocalFile()));
            ASSERT_TRUE(hostile.place(attached.toLocalFile(), readCap));
            // The media name gets the same refusal as the text name, so the check on the file
            // comes before the reply that merely names media.
            EXPECT_EQ(errorOf(f.agent->sessionFile(readArgs(attached.toLocalFile()), false)), "unreadable_or_over_16MB")
                << name.toStdString();
        }
    }
}

TEST(SessionFileRead, SixteenMebibytesAreReadAndOneByteMoreIsNot)
{
    test::SessionAgent f;
    makeSized(QDir(f.session()).filePath("exact.bin"), readCap);
    makeSized(QDir(f.session()).filePath("over.bin"), readCap + 1);
    makeSized(QDir(f.session()).filePath("over.mov"), readCap + 1);
    const QJsonObject exact = f.agent->sessionFile(readArgs("exact.bin"), false);
    EXPECT_EQ(errorOf(exact), "ok");
    // The whole file is within the limit, but the text stops at 262,144 characters; each zero byte
    // gives one character.
    EXPECT_EQ(exact.value("text").toString().size(), 256 * 1024);
    EXPECT_EQ(errorOf(f.agent->sessionFile(readArgs("over.bin"), false)), "unreadable_or_over_16MB");
    // A media file's content is not returned, yet the 16 MiB limit holds for it too.
    EXPECT_EQ(errorOf(f.agent->sessionFile(readArgs("over.mov"), false)), "unreadable_or_over_16MB");
}

TEST(SessionFileRead, MediaIsNamedNotRead)
{
    test::SessionAgent f;
    // The content is nothing but zeros, so the file counts as media by its ending, and upper case
    // is accepted there.
    writeFile(QDir(f.session()).filePath("Take1.MP4"), QByteArray(1234, '\0'));
    const QJsonObject read = f.agent->sessionFile(readArgs("Take1.MP4"), false);
    EXPECT_EQ(errorOf(read), "ok");
    EXPECT_EQ(read.value("kind").toString(), QStringLiteral("media"));
    EXPECT_EQ(read.value("size").toInteger(), 1234);
    EXPECT_TRUE(read.value("note").toString().startsWith("Import this referenced media with editor.dropFiles"));
    // Neither content key may be present: the caller gets the kind, the size and a note on how to
    // import the file.
    EXPECT_FALSE(read.contains("text"));
    EXPECT_FALSE(read.contains("imageUrl"));
}

TEST(SessionFileRead, ImagesComeAsDataUrls)
{
    test::SessionAgent f;
    // The length is given explicitly: four escaped bytes and the five characters of " jpeg" make
    // 9.
    const QByteArray bytes("\xff\xd8\xff\xe0 jpeg", 9);
    writeFile(QDir(f.session()).filePath("shot.JPG"), bytes);
    writeFile(QDir(f.session()).filePath("still.webp"), "RIFFwebp");
    const QJsonObject jpeg = f.agent->sessionFile(readArgs("shot.JPG"), false);
    // The ending "JPG" becomes the type image/jpeg, whatever its case, and the bytes are passed on
    // unchanged. The file holds no complete picture, so the image is evidently not decoded on the
    // way.
    EXPECT_EQ(jpeg.value("imageUrl").toString(),
        QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(bytes.toBase64()));
    EXPECT_FALSE(jpeg.contains("text"));
    EXPECT_EQ(f.agent->sessionFile(readArgs("still.webp"), false).value("imageUrl").toString(),
        QStringLiteral("data:image/webp;base64,UklGRndlYnA="));
}

TEST(SessionFileRead, TextPastTheCapIsCutAndACutSequenceIsReplaced)
{
    test::SessionAgent f;
    writeFile(QDir(f.session()).filePath("long.txt"), QByteArray(300000, 'a'));
    EXPECT_EQ(
        f.agent->sessionFile(readArgs("long.txt"), false).value("text").toString(), QString(262144, QLatin1Char('a')));
    // The text is cut at 262,144 bytes. The 262,143 letters leave room for one byte, so the cut
    // splits the two-byte character after them; the half that remains becomes one replacement
    // character, and the length is again 262,144.
    writeFile(QDir(f.session()).filePath("cut.txt"), QByteArray(262143, 'b') + "\xc3\xa9 more");
    const QString text = f.agent->sessionFile(readArgs("cut.txt"), false).value("text").toString();
    EXPECT_EQ(text.size(), 262144);
    EXPECT_EQ(text.back(), QChar(QChar::ReplacementCharacter));
}

// Being listed in a stored session does not open a file outside the project folder for reading; it
// has to be attached again in the running session. A listed file inside the project folder can be
// read at once.
TEST(SessionFileRead, ARestoredOutsideFileWaitsUntilItIsAttachedAgain)
{
    test::SessionAgent f;
    const QUrl outside = f.file(QStringLiteral("outside.txt"), "outside");
    const QString inProject = QDir(f.host.folder).filePath("media/inside.txt");
    writeFile(inProject, "inside");
    ASSERT_TRUE(f.agent->addReference(outside));
    ASSERT_TRUE(f.agent->addReference(QUrl::fromLocalFile(inProject)));
    EXPECT_EQ(errorOf(f.agent->sessionFile(readArgs(outside.toLocalFile()), false)), "ok");

    // The same project opened again: its session file lists both.
    f.agent = std::make_unique<EditorAgent>(f.host);
    // The new agent was built before the assignment destroyed the old one, but the old one is gone
    // by the time the session is loaded here.
    f.agent->projectEntered();
    // The session loads in the background; a file call waits for it.
    EXPECT_EQ(errorOf(f.agent->sessionFile(readArgs(outside.toLocalFile()), false)), "file_not_attached");
    // The list is looked at after the file call on purpose: that call waited for the loading, so
    // both entries are there by now.
    ASSERT_EQ(f.agent->referenceList().size(), 2);
    EXPECT_EQ(errorOf(f.agent->sessionFile(readArgs(inProject), false)), "ok");

    // Attaching a file that is already listed succeeds without adding a second entry, and makes it
    // readable again.
    EXPECT_TRUE(f.agent->addReference(outside));
    EXPECT_EQ(f.agent->referenceList().size(), 2);
    EXPECT_EQ(f.agent->sessionFile(readArgs(outside.toLocalFile()), false).value("text").toString(), "outside");
}

TEST(SessionFileRead, WithoutASessionOrAPathNothingIsRead)
{
    test::SessionAgent f;
    EXPECT_EQ(errorOf(f.agent->sessionFile(readArgs(QString()), false)), "missing_session_or_path");
    EXPECT_EQ(errorOf(f.agent->sessionFile(writeArgs(QString(), "x"), true)), "missing_session_or_path");
    // Without a project folder, entering the project leaves the agent with no session. The path is
    // valid this time, so the same code now comes from the missing session.
    f.host.folder.clear();
    f.agent->projectEntered();
    EXPECT_EQ(errorOf(f.agent->sessionFile(readArgs("notes.txt"), false)), "missing_session_or_path");
    EXPECT_EQ(errorOf(f.agent->sessionFile(writeArgs("notes.txt", "x"), true)), "missing_session_or_path");
}

TEST(SessionFileWrite, MissingFoldersAreMadeAndTheWriteIsAnnounced)
{
    test::SessionAgent f;
    const QJsonObject written = f.agent->sessionFile(writeArgs("subs/en/track.srt", "1\n"), true);
    ASSERT_EQ(errorOf(written), "ok");
    const QString target = QDir(f.session()).filePath("subs/en/track.srt");
    // A write reports the path below the session folder as it was composed, so it is compared
    // directly, while a read reports the path with links resolved.
    EXPECT_EQ(written.value("path").toString(), target);
    EXPECT_EQ(readFile(target), QByteArray("1\n"));
    // The write adds a message of its own to the conversation, with the role "file", the full path
    // as its text and no id.
    const QVariantMap last = f.agent->messageList().constLast().toMap();
    EXPECT_EQ(last.value("role").toString(), QStringLiteral("file"));
    EXPECT_EQ(last.value("text").toString(), target);
    EXPECT_EQ(last.value("id").toString(), QString());
}

// The path is cleaned first and judged afterwards: "x/../session.json" becomes "session.json" and
// is refused, while "a/../b/c.txt" becomes "b/c.txt" and is written. The reserved name counts at
// the top of the session folder alone, so "sub/session.json" is allowed. Backslashes separate
// folders like slashes, and the names with a colon are refused.
TEST(SessionFileWrite, PathsCleanToWhereTheyLead)
{
    // A null landsAt marks a path that must be refused. It also decides whether a message is
    // expected and whether session.json must be unchanged.
    struct Case {
        const char* path;
        const char* expected;
        const char* landsAt;
    };
    const Case cases[] = {
        {"a/../b/c.txt", "ok", "b/c.txt"},
        {"./d.txt", "ok", "d.txt"},
        {"win\\style\\e.txt", "ok", "win/style/e.txt"},
        {"sub/session.json", "ok", "sub/session.json"},
        {"session.json", "path_must_be_inside_session", nullptr},
        {"./session.json", "path_must_be_inside_session", nullptr},
        {"x/../session.json", "path_must_be_inside_session", nullptr},
        {"../escape.txt", "path_must_be_inside_session", nullptr},
        {"..", "path_must_be_inside_session", nullptr},
        {"a/../../escape.txt", "path_must_be_inside_session", nullptr},
        {"..\\escape.txt", "path_must_be_inside_session", nullptr},
        {"C:/Users/escape.txt", "path_must_be_inside_session", nullptr},
        {"notes:stream.txt", "path_must_be_inside_session", nullptr},
        {"/tmp/escape.txt", "path_must_be_inside_session", nullptr},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.path);
        test::SessionAgent f;
        const QByteArray before = readFile(QDir(f.session()).filePath("session.json"));
        EXPECT_EQ(errorOf(f.agent->sessionFile(writeArgs(row.path, "body"), true)), row.expected);
        if (row.landsAt) {
            EXPECT_EQ(readFile(QDir(f.session()).filePath(row.landsAt)), QByteArray("body"));
        }
        // The agent is new for each row, so the count is exact: one message for a write that
        // succeeded and none for a refusal.
        EXPECT_EQ(f.agent->messageList().size(), row.landsAt ? 1 : 0);
        // The session's own file is never what the agent wrote, wherever the path led.
        EXPECT_NE(readFile(QDir(f.session()).filePath("session.json")), QByteArray("body"));
        if (!row.landsAt) {
            EXPECT_EQ(readFile(QDir(f.session()).filePath("session.json")), before);
        }
        // These are the places one and two levels above the session folder, where a climbing path
        // such as "../escape.txt" would have put its file.
        EXPECT_FALSE(QFileInfo::exists(f.dir.filePath("project/sessions/escape.txt")));
        EXPECT_FALSE(QFileInfo::exists(f.dir.filePath("project/escape.txt")));
    }
}

TEST(SessionFileWrite, EightMebibytesAreWrittenAndOneByteMoreIsNot)
{
    test::SessionAgent f;
    EXPECT_EQ(errorOf(f.agent->sessionFile(writeArgs("big.txt", QString(writeCap, QLatin1Char('z'))), true)), "ok");
    EXPECT_EQ(QFileInfo(QDir(f.session()).filePath("big.txt")).size(), writeCap);
    // One two-byte character past the cap in UTF-8, though fewer characters.
    const QString over = QString(writeCap - 1, QLatin1Char('z')) + QChar(0xe9);
    // The text has 8,388,607 one-byte letters and one two-byte character, which makes 8,388,609
    // bytes. Its 8,388,608 characters would pass if characters were counted.
    EXPECT_EQ(errorOf(f.agent->sessionFile(writeArgs("big.txt", over), true)), "file_too_large");
    // The refused write must not have emptied or shortened the file already there, so the size is
    // still that of the first write.
    EXPECT_EQ(QFileInfo(QDir(f.session()).filePath("big.txt")).size(), writeCap);
}

// Stricter than reading, where a link is followed if its target is attached. A write is refused
// when the file itself is a link or when a folder on the way to it is one.
TEST(SessionFileWrite, LinksAreNeverWrittenThrough)
{
    test::SessionAgent f;
    const QUrl outside = f.file(QStringLiteral("victim.txt"), "original");
    QDir().mkpath(f.dir.filePath("elsewhere"));
    ASSERT_TRUE(QFile::link(outside.toLocalFile(), QDir(f.session()).filePath("link.txt")));
    ASSERT_TRUE(QFile::link(f.dir.filePath("elsewhere"), QDir(f.session()).filePath("out")));
    EXPECT_EQ(errorOf(f.agent->sessionFile(writeArgs("link.txt", "changed"), true)), "unsafe_path");
    EXPECT_EQ(errorOf(f.agent->sessionFile(writeArgs("out/x.txt", "changed"), true)), "unsafe_path");
    // The folders "new" and "deeper" do not exist yet. The link has to be noticed before missing
    // folders are made, or they would appear in the link's target, which the check for an empty
    // folder below would catch.
    EXPECT_EQ(errorOf(f.agent->sessionFile(writeArgs("out/new/deeper/x.txt", "changed"), true)), "unsafe_path");
    EXPECT_EQ(readFile(outside.toLocalFile()), QByteArray("original"));
    EXPECT_TRUE(QDir(f.dir.filePath("elsewhere")).isEmpty());
    // A folder where the file would go cannot be written.
    QDir().mkpath(QDir(f.session()).filePath("taken"));
    EXPECT_EQ(errorOf(f.agent->sessionFile(writeArgs("taken", "x"), true)), "write_failed");
}

TEST(SessionFileWrite, TheSessionFolderHoldsSixtyFourMebibytesInAll)
{
    test::SessionAgent f;
    const QString part(writeCap, QLatin1Char('z'));
    // Eight of the largest writes fill the folder exactly.
    for (int i = 0; i < 8; ++i)
        ASSERT_EQ(errorOf(f.agent->sessionFile(writeArgs(QStringLiteral("part-%1.txt").arg(i), part), true)), "ok");
    // The folder already holds 8 times 8 MiB, so even a single byte is too much. The small file is
    // well within its own limit, so this refusal comes from the total.
    const QJsonObject refused = f.agent->sessionFile(writeArgs("more/one.txt", "x"), true);
    EXPECT_EQ(errorOf(refused), "session_folder_full");
    EXPECT_TRUE(refused.value("message").toString().contains(QStringLiteral("64 MiB")));
    EXPECT_FALSE(QFileInfo::exists(QDir(f.session()).filePath("more/one.txt")));
    // A file written again counts once, with its new length.
    EXPECT_EQ(errorOf(f.agent->sessionFile(writeArgs("part-0.txt", "short"), true)), "ok");
    EXPECT_EQ(errorOf(f.agent->sessionFile(writeArgs("more/one.txt", "x"), true)), "ok");
}
