/*
 * Checks saving and loading of project files on a real disk: the size limit, the refusals, the
 * error texts and what is left behind after a failure. Every test works in scratch folders of its
 * own and calls saveProject or loadProject there. Refused loads get a project with a known name,
 * and refused saves often get a file with known bytes, so an unwanted change to either shows up.
 * Many error texts are compared word for word, so a new wording in the model needs the same change
 * here.
 */
#include "HostileFiles.h"
#include "ProjectFileTestSupport.h"
#include "platform/PathIdentity.h"

#include <QFile>
#include <QFileInfo>

using namespace tesk;
using namespace tesk::projectfiletest;

namespace {

// A valid project whose compact file is exactly `size` bytes; the name pads it.
Project projectOfSize(const QString& folder, qint64 size)
{
    Project project = richProject(folder);
    project.name.clear();
    // Measured with an empty name, so the difference to the wanted size is what the name has to
    // fill. With a bare size of 9000 and a wanted size of 10000 the name gets 1000 letters.
    const qint64 bare = compact(projectJson(project, QDir(folder))).size();
    // A plain ASCII letter needs no JSON escape and takes one byte in UTF-8, so each character
    // adds exactly one byte. The wanted size must not be smaller than the bare size.
    project.name = QString(size - bare, QLatin1Char('a'));
    return project;
}

// loadProject fills a project owned by the caller. Tests of refused loads pass this one in and
// look for the same name afterwards, which shows that a failed load did not replace it.
Project sentinelProject()
{
    Project project;
    project.name = QStringLiteral("调用方的工程");
    return project;
}

} // namespace

TEST(ProjectFileStorage, SaveAcceptsExactlyTheSizeLimitAndKeepsTheOldFileAboveIt)
{
    const QString folder = scratchFolder();
    const QString path = folder + QStringLiteral("/big.tesk");
    QString error;
    // Puts a small project on disk first, so the refused save below has an old file it could
    // damage.
    ASSERT_TRUE(saveProject(path, Project(), &error)) << error.toStdString();
    const QByteArray old = readBytes(path);

    // One byte too many must be refused, and the bytes already in the file must stay.
    const Project over = projectOfSize(folder, kMaxProjectFileBytes + 1);
    error.clear();
    EXPECT_FALSE(saveProject(path, over, &error));
    EXPECT_EQ(error, QStringLiteral("工程数据过大，无法保存。"));
    EXPECT_EQ(readBytes(path), old);

    // The limit itself is still allowed, and this time the old file is replaced.
    const Project exact = projectOfSize(folder, kMaxProjectFileBytes);
    ASSERT_TRUE(saveProject(path, exact, &error)) << error.toStdString();
    EXPECT_EQ(QFileInfo(path).size(), kMaxProjectFileBytes);

    Project loaded;
    // Loading has to accept the same largest size as saving, or a project could be saved and then
    // not be opened again.
    ASSERT_TRUE(loadProject(path, loaded, &error)) << error.toStdString();
    EXPECT_TRUE(loaded == exact);
}

TEST(ProjectFileStorage, LoadRefusesFilesAboveTheLimitWithoutParsing)
{
    const QString folder = scratchFolder();
    const QString path = folder + QStringLiteral("/big.tesk");
    // Not JSON at all: the size alone decides.
    ASSERT_TRUE(writeBytes(path, QByteArray(kMaxProjectFileBytes + 1, ' ')));
    Project project = sentinelProject();
    QString error;
    EXPECT_FALSE(loadProject(path, project, &error));
    EXPECT_EQ(error, QStringLiteral("工程文件过大。"));
    EXPECT_EQ(project.name, QStringLiteral("调用方的工程"));
    EXPECT_EQ(QFileInfo(path).size(), kMaxProjectFileBytes + 1); // a refused file stays as it was

    // At the limit the file is parsed (and found not to be JSON).
    ASSERT_TRUE(writeBytes(path, QByteArray(kMaxProjectFileBytes, ' ')));
    EXPECT_FALSE(loadProject(path, project, &error));
    EXPECT_EQ(error, QStringLiteral("工程文件格式错误。"));
}

TEST(ProjectFileStorage, LoadRefusesWhatIsNotAProjectObject)
{
    const QString folder = scratchFolder();
    const QString path = folder + QStringLiteral("/bad.tesk");
    const QByteArray valid = readBytes(fixturePath(QStringLiteral("default.tesk")));
    // In turn: an array, a valid file cut in half, an empty file, a bare string, and a complete
    // object with text after it. All five give the same message, and the file on disk is not
    // altered by the attempt.
    for (const QByteArray& bytes : {QByteArray("[1,2,3]"), valid.left(valid.size() / 2), QByteArray(),
             QByteArray("\"text\""), QByteArray("{\"version\":37} trailing")}) {
        ASSERT_TRUE(writeBytes(path, bytes));
        Project project = sentinelProject();
        QString error;
        EXPECT_FALSE(loadProject(path, project, &error)) << bytes.constData();
        EXPECT_EQ(error, QStringLiteral("工程文件格式错误。")) << bytes.constData();
        EXPECT_EQ(project.name, QStringLiteral("调用方的工程"));
        EXPECT_EQ(readBytes(path), bytes);
    }
}

TEST(ProjectFileStorage, LoadPassesTheReaderRefusalThrough)
{
    const QString folder = scratchFolder();
    const QString path = folder + QStringLiteral("/old.tesk");
    // This is a proper JSON object, so it passes the format check and is refused by the reader,
    // whose own message has to reach the caller.
    ASSERT_TRUE(writeBytes(path, R"({"version":38})"));
    Project project = sentinelProject();
    QString error;
    EXPECT_FALSE(loadProject(path, project, &error));
    EXPECT_EQ(error, QStringLiteral("不支持的工程格式或版本。"));
    EXPECT_EQ(project.name, QStringLiteral("调用方的工程"));

    // A check without a message leaves the caller's text alone.
    QJsonObject json = fixtureJson(QStringLiteral("base.tesk"));
    // A negative marker makes an otherwise readable fixture invalid. The reader refuses it without
    // setting a message, so the text put into the variable beforehand must still be there.
    json.insert(QStringLiteral("markers"), QJsonArray{-5});
    ASSERT_TRUE(writeBytes(path, compact(json)));
    error = QStringLiteral("原文");
    EXPECT_FALSE(loadProject(path, project, &error));
    EXPECT_EQ(error, QStringLiteral("原文"));
}

TEST(ProjectFileStorage, MissingFileReportsTheFileError)
{
    const QString path = scratchFolder() + QStringLiteral("/none.tesk");
    Project project = sentinelProject();
    QString error;
    EXPECT_FALSE(loadProject(path, project, &error));
    // Opening the same missing path directly yields the system's wording, so the expected text is
    // not tied to one platform or language.
    QFile probe(path);
    probe.open(QIODevice::ReadOnly);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(error, probe.errorString());
    EXPECT_EQ(project.name, QStringLiteral("调用方的工程"));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(loadProject(path, project)); // the error text is optional
}

TEST(ProjectFileStorage, LoadRefusesWhatIsNotARegularFileWithoutWaiting)
{
    for (const test::HostileFile& hostile : test::hostileFiles()) {
        SCOPED_TRACE(hostile.name);
        const QString path = scratchFolder() + QStringLiteral("/sent.tesk");
        // Each kind gets a fresh folder, so nothing placed for one case is in the way of the next.
        ASSERT_TRUE(hostile.place(path, kMaxProjectFileBytes));
        Project project = sentinelProject();
        QString error;
        EXPECT_FALSE(loadProject(path, project, &error));
        // QFileInfo follows symbolic links, so whatever ends at a regular file is expected to fail
        // by its size. For the other kinds the text depends on the system, and it only has to be
        // there.
        if (QFileInfo(path).isFile())
            EXPECT_EQ(error, QStringLiteral("工程文件过大。"));
        else
            EXPECT_FALSE(error.isEmpty()) << "the file's own error description";
        EXPECT_EQ(project.name, QStringLiteral("调用方的工程"));
    }
}

TEST(ProjectFileStorage, SaveGivesTheObjectTheFileHolds)
{
    const QString folder = scratchFolder();
    const QString path = folder + QStringLiteral("/p.tesk");
    const Project project = richProject(folder);
    // The fourth argument hands back the JSON that was written, which spares the caller from
    // reading the file again. It must equal what parsing the file gives.
    QJsonObject written;
    ASSERT_TRUE(saveProject(path, project, nullptr, &written));
    EXPECT_EQ(written, QJsonDocument::fromJson(readBytes(path)).object());

    // A refused save leaves the caller's object alone.
    Project invalid = project;
    // A canvas without width makes the project invalid, so the save stops before it has an object
    // to hand out.
    invalid.canvasWidth = 0;
    written = QJsonObject{{QStringLiteral("kept"), true}};
    EXPECT_FALSE(saveProject(path, invalid, nullptr, &written));
    EXPECT_EQ(written, (QJsonObject{{QStringLiteral("kept"), true}}));
}

TEST(ProjectFileStorage, SaveRefusesInvalidProjectsBeforeWriting)
{
    const QString folder = scratchFolder();
    const QString path = folder + QStringLiteral("/p.tesk");
    ASSERT_TRUE(saveProject(path, Project()));
    const QByteArray old = readBytes(path);
    Project invalid;
    // A default project was saved just above, so the width alone causes the refusal.
    invalid.canvasWidth = 1921;
    QString error;
    EXPECT_FALSE(saveProject(path, invalid, &error));
    EXPECT_EQ(error, QStringLiteral("工程素材、片段或画布设置无效。"));
    EXPECT_EQ(readBytes(path), old);
    // The same refusal with no file at the target must not create one either.
    EXPECT_FALSE(saveProject(folder + QStringLiteral("/new.tesk"), invalid, &error));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/new.tesk")));
}

TEST(ProjectFileStorage, SaveNeverReplacesOneOfTheProjectsMediaFiles)
{
    const QString folder = scratchFolder();
    Project project = richProject(folder);
    const QString media = project.assets.at(0).path;
    // richProject only builds path strings, so the media folder and file have to be made here.
    QDir().mkpath(QFileInfo(media).absolutePath());
    ASSERT_TRUE(writeBytes(media, "media bytes"));

    QString error;
    // Names the media file by a detour through its parent folder. Comparing the texts alone would
    // miss that both paths lead to the same file.
    const QString sameFile = folder + QStringLiteral("/Media/../Media/clip.mp4");
    EXPECT_FALSE(saveProject(sameFile, project, &error));
    EXPECT_EQ(error, QStringLiteral("工程文件不能覆盖素材。"));
    EXPECT_EQ(readBytes(media), QByteArray("media bytes"));

    // Letter case counts only where the platform's file names ignore it.
    const QString otherCase = folder + QStringLiteral("/Media/CLIP.mp4");
    error.clear();
    // Where case matters this creates a second file next to the clip; elsewhere it is the clip
    // itself and must be refused. The media bytes survive in both cases.
    const bool saved = saveProject(otherCase, project, &error);
    EXPECT_EQ(saved, platform::pathCaseSensitivity() == Qt::CaseSensitive) << error.toStdString();
    EXPECT_EQ(readBytes(media), QByteArray("media bytes"));
}

TEST(ProjectFileStorage, SaveReportsTheFileLayerError)
{
    const QString folder = scratchFolder();
    // The parent folder does not exist, and saving reports that instead of creating it.
    const QString path = folder + QStringLiteral("/missing-folder/p.tesk");
    QString error;
    EXPECT_FALSE(saveProject(path, Project(), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path));

    // A folder in the way of the file is not replaced.
    const QString blocked = folder + QStringLiteral("/blocked.tesk");
    QDir().mkpath(blocked);
    error.clear();
    EXPECT_FALSE(saveProject(blocked, Project(), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo(blocked).isDir());
}

TEST(ProjectFileStorage, SaveLeavesNoTemporaryFilesBehind)
{
    const QString folder = scratchFolder();
    ASSERT_TRUE(saveProject(folder + QStringLiteral("/p.tesk"), richProject(folder)));
    // The first save creates the file and the second replaces it, so both ways of writing are
    // covered. Hidden files are listed too, because a temporary file may have a name starting with
    // a dot.
    ASSERT_TRUE(saveProject(folder + QStringLiteral("/p.tesk"), Project()));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("p.tesk")});
}

TEST(ProjectFileStorage, LoadOfAFolderFailsWithoutTouchingIt)
{
    const QString folder = scratchFolder();
    Project project = sentinelProject();
    QString error;
    EXPECT_FALSE(loadProject(folder, project, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(project.name, QStringLiteral("调用方的工程"));
    EXPECT_TRUE(QFileInfo(folder).isDir());
}
