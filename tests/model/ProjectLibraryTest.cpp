/*
 * Checks the list of known projects: where it is kept, how new projects get their paths, which
 * projects are found, and what a card shows for each. A ProjectLibrary works on a home folder and
 * combines the entries of history.json with a scan for project files; changes go through remember,
 * forget, remove and write. Every fixture test has a temporary home of its own. Library objects
 * are often made anew within a test, which shows that the result comes from disk and not from
 * state held in the object.
 */
#include "model/ProjectLibrary.h"
#include "HostileFiles.h"
#include "model/Project.h"
#include "model/ProjectFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVariantMap>
#include <gtest/gtest.h>
#include <ostream>
#include <tuple>

using namespace tesk;

namespace {

// The one message for a list that cannot be used, whether it is read for remember and forget or
// about to be replaced by write. It is stored as UTF-8 bytes, so comparisons convert it first.
const char damaged[] = "工程列表无法读取或已经损坏，请保留 history.json 后检查存储目录。";

// Gives each test an empty home inside a temporary folder that is deleted with the fixture. The
// home is a subfolder, which leaves room beside it for projects that the scan must not find.
class ProjectLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must come first, because home is built from this folder and every helper builds on home.
        ASSERT_TRUE(scratch.isValid());
        home = QDir(scratch.path()).filePath("home");
        ASSERT_TRUE(QDir().mkpath(home));
    }

    // Only joins the path; nothing is created or checked.
    QString at(const QString& relative) const { return QDir(home).filePath(relative); }
    // A path outside the projects home.
    QString outside(const QString& relative) const { return QDir(scratch.path()).filePath(relative); }

    // Writes a file (and its folders) below the projects home; returns its absolute path.
    QString put(const QString& relative, const QByteArray& content = "{}") const
    {
        // Uses EXPECT and not ASSERT below because an ASSERT cannot be used in a function that
        // returns a value. On a failed step the test goes on and the failure is still reported.
        const QString path = at(relative);
        EXPECT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return QFileInfo(path).absoluteFilePath();
    }

    // Writes the object as it is and does not use saveProject, so tests can leave out fields or
    // give them wrong types.
    QString project(const QString& relative, const QJsonObject& json) const
    {
        return put(relative, QJsonDocument(json).toJson(QJsonDocument::Compact));
    }

    // Empty both for a list that is missing and for one without content.
    QByteArray listBytes() const
    {
        QFile file(at("history.json"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Sets the change time into the past, so the order of cards does not depend on how quickly a
    // test writes its files. An ASSERT that fails here leaves this function but not the calling
    // test.
    static void touch(const QString& path, qint64 secondsAgo)
    {
        // Opened for reading and writing because write access alone would empty the file, and the
        // time can only be set on an open file.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(
            file.setFileTime(QDateTime::currentDateTime().addSecs(-secondsAgo), QFileDevice::FileModificationTime));
    }

    // The X characters are replaced by a unique ending. The folder and its content go away when
    // the fixture is destroyed.
    QTemporaryDir scratch{QDir(qEnvironmentVariable("TESK_TEST_TMP", QDir::tempPath())).filePath("library-XXXXXX")};
    QString home;
};

TEST_F(ProjectLibraryTest, RootComesFromArgumentEnvironmentOrAppData)
{
    // A path given by the caller is kept as it is, even a relative one.
    EXPECT_EQ(ProjectLibrary("relative/root").root(), "relative/root");
    // The environment belongs to the whole process, so the old value is put back at the end for
    // the tests that follow.
    const QByteArray saved = qgetenv("TESK_PROJECT_HOME");
    qputenv("TESK_PROJECT_HOME", home.toUtf8());
    EXPECT_EQ(ProjectLibrary().root(), home);
    // An empty value counts as no value and leads to the application's data folder.
    qputenv("TESK_PROJECT_HOME", "");
    EXPECT_EQ(ProjectLibrary().root(), QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/Projects");
    qputenv("TESK_PROJECT_HOME", saved);
}

// One row of the table: the name as typed and the cleaned name, which serves for the folder and
// for the file in it.
struct NameCase {
    const char* given;
    const char* folder;
};

// GoogleTest picks this function up by the type of its argument when it prints a parameter.
// Without it a row would appear as raw bytes.
void PrintTo(const NameCase& c, std::ostream* os)
{
    *os << c.folder << " from " << QString::fromUtf8(c.given).size() << " characters";
}

// Joins the home folder of the fixture with the table of names, so each row runs against an empty
// home and no number is added for a collision.
class ProjectLibraryNames : public ProjectLibraryTest, public ::testing::WithParamInterface<NameCase> { };

TEST_P(ProjectLibraryNames, CleansTheName)
{
    const QString folder = QString::fromUtf8(GetParam().folder);
    const QString expected = QFileInfo(at(folder + "/" + folder + ".tesk")).absoluteFilePath();
    EXPECT_EQ(ProjectLibrary(home).newPath(QString::fromUtf8(GetParam().given)), expected) << GetParam().given;
}

// Each forbidden or control character becomes one underscore, and dots and spaces at the end go
// away. Device names get an underscore in front, whatever their case; the part before the first
// dot decides, so "nul.tar.gz" is changed while "com10" and "console" are not. When nothing usable
// is left, a fixed name is used. The literal with \x01 is split because a following "c" would be
// read as another hex digit.
INSTANTIATE_TEST_SUITE_P(Table, ProjectLibraryNames,
    ::testing::Values(NameCase{"a:b?c", "a_b_c"}, NameCase{"report. ", "report"}, NameCase{"  trip  ", "trip"},
        NameCase{"con", "_con"}, NameCase{"Lpt3.old", "_Lpt3.old"}, NameCase{"COM0", "COM0"},
        NameCase{"nul.tar.gz", "_nul.tar.gz"}, NameCase{"AUX", "_AUX"}, NameCase{"com10", "com10"},
        NameCase{"console", "console"}, NameCase{". . ..", "未命名工程"}, NameCase{"<>:\"/\\|?*", "_________"},
        NameCase{"../../etc/passwd", ".._.._etc_passwd"}, NameCase{"..", "未命名工程"},
        NameCase{"a\tb\x01"
                 "c\x1f",
            "a_b_c_"},
        NameCase{"旅行 vlog", "旅行 vlog"}));

TEST_F(ProjectLibraryTest, ALongNameIsCutToWhatTheFileSystemTakesInBytes)
{
    const ProjectLibrary library(home);
    const QString chinese = QString(120, QChar(0x65C5)); // 360 bytes of UTF-8
    const QString emoji = QString::fromUtf8("\xF0\x9F\x8E\xAC").repeated(80); // 320 bytes, two units each
    for (const QString& given : {chinese, emoji}) {
        // The ending ".tesk" takes 5 of the 255 bytes, which leaves 250 for the name: at most 83
        // of the three-byte characters or 62 of the four-byte ones.
        const QFileInfo path(library.newPath(given));
        EXPECT_LE(path.fileName().toUtf8().size(), 255);
        EXPECT_TRUE(given.startsWith(path.completeBaseName())) << "cut whole characters only";
        // Each emoji is a pair of UTF-16 units. A cut through the middle would still be a prefix
        // of the input, so the check above cannot notice it and this one has to.
        EXPECT_FALSE(path.completeBaseName().back().isHighSurrogate());
        EXPECT_GT(path.completeBaseName().toUtf8().size(), 200) << "not cut more than needed";
        EXPECT_EQ(path.dir().dirName(), path.completeBaseName());
    }
    EXPECT_EQ(QDir(home).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 0) << "creates nothing";
}

TEST_F(ProjectLibraryTest, EmptyNameGetsADatedDefault)
{
    const ProjectLibrary library(home);
    // Eight digits for the date, six for the time and six hex digits to tell names apart.
    static const QRegularExpression pattern(QString::fromUtf8("^新建工程 \\d{8}-\\d{6}-[0-9a-f]{6}$"));
    // White space alone counts as empty. A name made of dots, as in the table above, is not empty
    // and gets the fixed name instead.
    for (const QString& given : {QString(), QString(" \t ")}) {
        const QFileInfo path(library.newPath(given));
        EXPECT_TRUE(pattern.match(path.completeBaseName()).hasMatch()) << path.fileName().toStdString();
        EXPECT_EQ(path.dir().dirName(), path.completeBaseName());
    }
    EXPECT_FALSE(QFileInfo::exists(at("history.json"))); // creates nothing
}

// The editor names a new project in the interface language by handing the translated pattern.
TEST_F(ProjectLibraryTest, ADefaultNameFollowsTheGivenPattern)
{
    static const QRegularExpression english(QStringLiteral("^New project \\d{8}-\\d{6}-[0-9a-f]{6}$"));
    const QString first = defaultProjectName(QStringLiteral("New project %1-%2"));
    EXPECT_TRUE(english.match(first).hasMatch()) << first.toStdString();
    // Two calls within the same second share date and time, so the hex digits have to make the
    // difference.
    EXPECT_NE(first, defaultProjectName(QStringLiteral("New project %1-%2"))) << "names made together still differ";
    // Cleaning must leave a generated name alone, or the project would be called something else
    // than its file.
    const QFileInfo path(ProjectLibrary(home).newPath(first));
    EXPECT_EQ(path.completeBaseName(), first);
}

TEST_F(ProjectLibraryTest, CollisionsGetANumber)
{
    const ProjectLibrary library(home);
    ASSERT_TRUE(QDir(home).mkdir("x"));
    // Numbering starts at 2, and the number goes into both the folder and the file name.
    EXPECT_EQ(library.newPath("x"), at("x (2)/x (2).tesk"));
    ASSERT_TRUE(QDir(home).mkdir("x (2)"));
    EXPECT_EQ(library.newPath("x"), at("x (3)/x (3).tesk"));
    put("plain"); // a file counts as much as a folder
    EXPECT_EQ(library.newPath("plain"), at("plain (2)/plain (2).tesk"));

    // Without a collision all 130 characters stay. Once a number is needed, the name is first cut
    // to 120 characters, so the number is added whole and not cut off.
    const QString longName(130, QChar('n'));
    EXPECT_EQ(library.newPath(longName), at(longName + "/" + longName + ".tesk"));
    ASSERT_TRUE(QDir(home).mkdir(longName));
    const QString shortened = longName.left(120) + " (2)";
    EXPECT_EQ(library.newPath(longName), at(shortened + "/" + shortened + ".tesk"));
}

TEST_F(ProjectLibraryTest, PathsListThenDiscoverWithoutDuplicates)
{
    // The scan covers the home itself and the folders directly in it. Names starting with a dot
    // are skipped, and so is the project two levels down.
    const QString top = put("top.tesk");
    const QString nested = put("trip/trip.tesk");
    put("trip/notes.txt");
    put(".hidden.tesk");
    put(".hiddenFolder/inside.tesk");
    put("deep/er/deeper.tesk");
    const QString away = outside("elsewhere/outside.tesk");
    // The number, the text file and the second mention of the nested project all have to disappear
    // from the result, while the order of the rest is kept.
    QJsonArray listed{away, nested, 42, "notes.txt", nested};
    put("history.json", QJsonDocument(listed).toJson());

    const QStringList paths = ProjectLibrary(home).paths();
    ASSERT_EQ(paths.size(), 3) << paths.join(", ").toStdString();
    EXPECT_EQ(paths[0], away); // listed, kept although missing
    EXPECT_EQ(paths[1], nested);
    // Listed projects come first; this one is not in the list and is added by the scan.
    EXPECT_EQ(paths[2], top);

    // A home that does not exist gives an empty list and is no error.
    EXPECT_TRUE(ProjectLibrary(at("missing")).paths().isEmpty());
}

TEST_F(ProjectLibraryTest, RememberWritesAnIndentedList)
{
    ProjectLibrary library(home);
    const QString discovered = put("a/a.tesk");
    QString error;
    // Made absolute against the current folder before it is stored. The file does not have to
    // exist.
    const QString relative = "outside.tesk";
    ASSERT_TRUE(library.remember(relative, error)) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    const QString absolute = QFileInfo(relative).absoluteFilePath();
    const QJsonDocument document = QJsonDocument::fromJson(listBytes());
    ASSERT_TRUE(document.isArray());
    // The first write also records the project that so far was known from the scan alone, and the
    // new path goes behind it.
    EXPECT_EQ(document.array(), (QJsonArray{discovered, absolute}));
    EXPECT_EQ(listBytes(), QJsonDocument(QJsonArray{discovered, absolute}).toJson(QJsonDocument::Indented));

    ASSERT_TRUE(library.remember(absolute, error)); // no duplicate
    EXPECT_EQ(library.paths(), (QStringList{discovered, absolute}));

    // Nothing exists at this path, so after it leaves the list no scan brings it back.
    ASSERT_TRUE(library.forget(absolute, error));
    EXPECT_EQ(library.paths(), QStringList{discovered});
    ASSERT_TRUE(library.forget(discovered, error));
    EXPECT_EQ(library.paths(), QStringList{discovered}); // found again by the scan
}

// Runs the same checks for each damaged content; the parameter is the exact byte content of the
// list file.
class ProjectLibraryDamage : public ProjectLibraryTest, public ::testing::WithParamInterface<QByteArray> { };

TEST_P(ProjectLibraryDamage, DamagedListIsNeverOverwritten)
{
    const QString project = put("p/p.tesk");
    put("history.json", GetParam());
    ProjectLibrary library(home);
    // Reading gets by without the list and still shows what the scan finds.
    EXPECT_EQ(library.paths(), QStringList{project});

    QString error;
    EXPECT_FALSE(library.remember(project, error));
    EXPECT_EQ(error, QString::fromUtf8(damaged));
    // Cleared before each call, so every refusal has to set the message itself.
    error.clear();
    EXPECT_FALSE(library.forget(project, error));
    EXPECT_EQ(error, QString::fromUtf8(damaged));
    error.clear();
    EXPECT_FALSE(library.write({project}, error));
    EXPECT_EQ(error, QString::fromUtf8(damaged));
    // The damaged file may still hold paths that can be rescued by hand, so all three refusals
    // leave its bytes alone.
    EXPECT_EQ(listBytes(), GetParam());
}

// An object, plain text, an empty file, a cut-off array and a bare string. An empty file counts as
// damaged, unlike a missing one, which is the normal start.
INSTANTIATE_TEST_SUITE_P(Contents, ProjectLibraryDamage,
    ::testing::Values(
        QByteArray("{}"), QByteArray("not json ["), QByteArray(), QByteArray("[\"a.tesk\""), QByteArray("\"text\"")));

TEST_F(ProjectLibraryTest, ListThatIsAFolderIsLeftAlone)
{
    // A folder with the name of the list must be reported as damage, neither deleted nor replaced.
    ASSERT_TRUE(QDir(home).mkdir("history.json"));
    QString error;
    EXPECT_FALSE(ProjectLibrary(home).write({}, error));
    EXPECT_EQ(error, QString::fromUtf8(damaged));
    EXPECT_TRUE(QFileInfo(at("history.json")).isDir());
}

TEST_F(ProjectLibraryTest, AnyArrayMayBeReplaced)
{
    // It is enough that the top level is an array. Entries of other types do not make the list
    // damaged, and writing drops them.
    put("history.json", "[1, {\"x\": 2}]");
    QString error;
    ASSERT_TRUE(ProjectLibrary(home).write({"/p/a.tesk"}, error)) << error.toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(listBytes()).array(), QJsonArray{"/p/a.tesk"});
}

TEST_F(ProjectLibraryTest, HomeThatCannotBeCreated)
{
    // A plain file stands where a folder would be needed, so the home below it cannot be made.
    put("blocker");
    const QString root = at("blocker/projects");
    // Filled beforehand to show that the failure replaces the text. The message ends with the
    // folder in question.
    QString error = "untouched";
    EXPECT_FALSE(ProjectLibrary(root).write({}, error));
    EXPECT_EQ(error, QString::fromUtf8("无法创建工程库目录：") + root);
}

TEST_F(ProjectLibraryTest, RemoveDeletesTheFileAndAnEmptyProjectFolder)
{
    ProjectLibrary library(home);
    const QString lone = put("lone/lone.tesk");
    const QString kept = put("kept/kept.tesk");
    // A file next to the project keeps its folder from being removed; the folder of the other
    // project is empty after the deletion and goes too.
    put("kept/Media/clip.mp4", "data");
    QString error;

    ASSERT_TRUE(library.remove(lone, error)) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(lone));
    EXPECT_FALSE(QFileInfo::exists(at("lone")));

    ASSERT_TRUE(library.remove(kept, error)) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(kept));
    EXPECT_TRUE(QFileInfo::exists(at("kept/Media/clip.mp4")));
    EXPECT_TRUE(library.paths().isEmpty());
}

TEST_F(ProjectLibraryTest, RemoveRefusals)
{
    ProjectLibrary library(home);
    QString error;
    const QString gone = outside("gone/gone.tesk");
    // A path can be remembered although no file is there, which is how a list comes to name lost
    // projects.
    ASSERT_TRUE(library.remember(gone, error));
    ASSERT_TRUE(library.remove(gone, error)) << error.toStdString(); // already gone: just dropped
    EXPECT_TRUE(library.paths().isEmpty());

    // A file that is not in the list must not be deleted, even when it lies inside the home.
    const QString unlisted = put("elsewhere.txt");
    EXPECT_FALSE(library.remove(unlisted, error));
    EXPECT_EQ(error, QString::fromUtf8("工程不在列表中。"));
    EXPECT_TRUE(QFileInfo::exists(unlisted));

    // A listed path that names a folder cannot be deleted as a project file.
    const QString folder = at("folder.tesk");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(library.remember(folder, error));
    error.clear();
    EXPECT_FALSE(library.remove(folder, error));
    EXPECT_EQ(error, QString::fromUtf8("无法删除工程文件，请检查文件权限。"));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // When the deletion fails the entry stays, so the list still shows what is on disk.
    EXPECT_TRUE(library.paths().contains(folder));
}

TEST_F(ProjectLibraryTest, CardsNewestFirstWithTheirFields)
{
    // The clips count 999, 0, 1000 and 0 ms. The fraction is dropped, an end before the start
    // gives nothing, a missing start is taken as 0, and the bare number has no length. It still
    // counts as a clip, so there are four.
    const QString older = project("older/older.tesk",
        {{"name", "  旧工程  "}, {"canvas", QJsonObject{{"width", 1280}, {"height", 720}}},
            {"clips",
                QJsonArray{QJsonObject{{"inMs", 0}, {"outMs", 999.9}}, QJsonObject{{"inMs", 700}, {"outMs", 500}},
                    QJsonObject{{"outMs", 1000}}, 5}}});
    // A name of blanks falls back to the file name. A width that is not a whole number and a
    // missing height fall back to 1920 and 1080.
    const QString newer = project("newer.tesk", {{"name", "   "}, {"canvas", QJsonObject{{"width", 1280.5}}}});
    // One hour against one minute ago settles the order of the two cards.
    touch(older, 3600);
    touch(newer, 60);
    const QString missing = outside("missing.tesk");
    QString error;
    ASSERT_TRUE(ProjectLibrary(home).remember(missing, error));

    const QVariantList cards = ProjectLibrary(home).entries();
    ASSERT_EQ(cards.size(), 3);
    const QVariantMap first = cards[0].toMap();
    const QVariantMap second = cards[1].toMap();
    const QVariantMap last = cards[2].toMap();
    // The ninth field is the cover address, which has a test of its own.
    EXPECT_EQ(first.size(), 9);

    EXPECT_EQ(first["path"].toString(), newer);
    EXPECT_EQ(first["name"].toString(), "newer");
    EXPECT_EQ(first["width"].toInt(), 1920);
    EXPECT_EQ(first["height"].toInt(), 1080);
    EXPECT_EQ(first["clipCount"].toLongLong(), 0);

    EXPECT_EQ(second["path"].toString(), older);
    EXPECT_EQ(second["name"].toString(), QString::fromUtf8("旧工程"));
    EXPECT_TRUE(second["exists"].toBool());
    EXPECT_EQ(second["modified"].toString(), QFileInfo(older).lastModified().toString("yyyy/MM/dd HH:mm"));
    EXPECT_EQ(second["duration"].toLongLong(), 999 + 0 + 1000);
    EXPECT_EQ(second["width"].toInt(), 1280);
    EXPECT_EQ(second["height"].toInt(), 720);
    EXPECT_EQ(second["clipCount"].toLongLong(), 4);

    // A project without a file goes to the end and shows the defaults and an empty time.
    EXPECT_EQ(last["path"].toString(), missing);
    EXPECT_FALSE(last["exists"].toBool());
    EXPECT_EQ(last["modified"].toString(), "");
    EXPECT_EQ(last["name"].toString(), "missing");
    EXPECT_EQ(last["duration"].toLongLong(), 0);
    EXPECT_EQ(last["width"].toInt(), 1920);
    EXPECT_EQ(last["height"].toInt(), 1080);
    EXPECT_EQ(last["clipCount"].toLongLong(), 0);
}

// The card's length is the film's: the timeline's end, not the sum of what the clips cut.
TEST_F(ProjectLibraryTest, ACardShowsTheTimelinesEnd)
{
    Project film;
    // With free placement the gap between the clips counts: the second one begins at 10000 and
    // lasts 2000, so the film ends at 12000.
    film.positioned = true;
    Asset asset;
    asset.id = QStringLiteral("a");
    asset.path = QStringLiteral("/media/a.mp4");
    asset.durationMs = 60000;
    asset.frameRate = 25;
    asset.width = 320;
    asset.height = 240;
    film.assets = {asset};
    Clip first = makeClip(QStringLiteral("a"), 0, 4000);
    first.startMs = 0;
    // Above the main track and later: the film runs until it ends at 12 s.
    Clip late = makeClip(QStringLiteral("a"), 0, 2000);
    late.startMs = 10000;
    late.lane = 1;
    film.clips = {first, late};
    film.videoLaneCount = 2;
    // Checked first because an invalid project would be refused by the save, and the failure would
    // then point to the wrong place.
    ASSERT_TRUE(film.valid());
    ASSERT_EQ(film.length(), 12000);
    const QString path = at("film/film.tesk");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    ASSERT_TRUE(saveProject(path, film));
    QString error;
    ProjectLibrary library(home);
    ASSERT_TRUE(library.remember(path, error)) << error.toStdString();
    const QVariantMap card = library.entries().value(0).toMap();
    EXPECT_EQ(card["duration"].toLongLong(), 12000) << "the sum of the clips would be 6000";
    // Comparing cards also compares the types of their values, so another integer type would
    // already be a difference.
    EXPECT_EQ(card["duration"].typeId(), QMetaType::LongLong) << "the stored field keeps its type";
}

TEST_F(ProjectLibraryTest, ListedFolderSortsAfterEveryProjectFile)
{
    const QString file = put("file/file.tesk");
    // The file is an hour old and the folder brand new, so sorting by the raw time would put the
    // folder first.
    touch(file, 3600);
    // Newer than the file, but a folder is no project file and has no time.
    const QString folder = outside("folder.tesk");
    ASSERT_TRUE(QDir().mkpath(folder));
    QString error;
    ASSERT_TRUE(ProjectLibrary(home).remember(folder, error));

    const QVariantList cards = ProjectLibrary(home).entries();
    ASSERT_EQ(cards.size(), 2);
    EXPECT_EQ(cards[0].toMap()["path"].toString(), file);
    const QVariantMap last = cards[1].toMap();
    EXPECT_EQ(last["path"].toString(), QFileInfo(folder).absoluteFilePath());
    EXPECT_FALSE(last["exists"].toBool());
    EXPECT_EQ(last["modified"].toString(), "");
}

TEST_F(ProjectLibraryTest, CoverUrlCarriesThePathAndTime)
{
    // A path with letters outside ASCII shows that its UTF-8 bytes are what gets encoded.
    const QString path = project("封面/封面.tesk", {{"name", "x"}});
    const QVariantMap card = ProjectLibrary(home).entries().value(0).toMap();
    const QString url = card["thumbnail"].toString();
    const QString prefix = "image://projectcovers/";
    ASSERT_TRUE(url.startsWith(prefix));
    const QString id = url.mid(prefix.size());
    // The address holds the encoded path, a slash and the change time in milliseconds. Saving the
    // project changes the time and with it the address, so an image cached under the old one is
    // not shown again.
    const QString encoded = id.section('/', 0, 0);
    EXPECT_FALSE(encoded.contains('=') || encoded.contains('+'));
    EXPECT_EQ(QString::fromUtf8(QByteArray::fromBase64(encoded.toLatin1(), QByteArray::Base64UrlEncoding)), path);
    EXPECT_EQ(id.section('/', 1).toLongLong(), QFileInfo(path).lastModified().toMSecsSinceEpoch());
    // Plain Base64 of these five bytes is "L2E/Yj4=". The slash becomes an underscore, since it
    // would otherwise look like the separator, and the padding is left out.
    EXPECT_EQ(projectCoverUrl("/a?b>", 12), "image://projectcovers/L2E_Yj4/12");
}

// A project file padded with white space to exactly `size` bytes.
QByteArray paddedProject(qsizetype size)
{
    QByteArray text = QJsonDocument(QJsonObject{{"name", "inside"}, {"clips", QJsonArray{QJsonObject{{"outMs", 5}}}}})
                          .toJson(QJsonDocument::Compact);
    // The blanks go in front of the closing brace, where JSON allows them, so the text stays
    // valid. The size must be at least that of the unpadded text.
    text.insert(text.size() - 1, QByteArray(size - text.size(), ' '));
    return text;
}

TEST_F(ProjectLibraryTest, ProjectFilesAboveEightMebibytesAreNotRead)
{
    // 8 times 1024 times 1024 bytes is the largest size that is read; the next file has one byte
    // more.
    const QString atLimit = put("limit/limit.tesk", paddedProject(8388608));
    const QString above = put("big/big.tesk", paddedProject(8388609));
    ASSERT_EQ(QFileInfo(above).size(), 8388609);
    touch(above, 10);
    touch(atLimit, 20);
    const QVariantList cards = ProjectLibrary(home).entries();
    ASSERT_EQ(cards.size(), 2);

    const QVariantMap big = cards[0].toMap();
    // The file is still listed with its time, but its content is not looked at: the name comes
    // from the file, and count and length stay 0.
    EXPECT_EQ(big["path"].toString(), above);
    EXPECT_TRUE(big["exists"].toBool());
    EXPECT_FALSE(big["modified"].toString().isEmpty());
    EXPECT_EQ(big["name"].toString(), "big");
    EXPECT_EQ(big["clipCount"].toLongLong(), 0);
    EXPECT_EQ(big["duration"].toLongLong(), 0);

    const QVariantMap limit = cards[1].toMap();
    EXPECT_EQ(limit["name"].toString(), "inside");
    EXPECT_EQ(limit["clipCount"].toLongLong(), 1);
    EXPECT_EQ(limit["duration"].toLongLong(), 5);
}

TEST_F(ProjectLibraryTest, ACardIsReadAgainOnlyWhenItsFileChanged)
{
    const QString first = project("first/first.tesk", {{"name", "一"}});
    const QString second = project("second/second.tesk", {{"name", "二"}});
    touch(first, 60);
    touch(second, 120);
    ProjectLibrary library(home);
    const QVariantList fresh = library.entries();
    ASSERT_EQ(fresh.size(), 2);
    // The counter tells how many project files were opened for their cards, here one read for each
    // project.
    EXPECT_EQ(library.cardReads(), 2);

    EXPECT_EQ(library.entries(), fresh);
    EXPECT_EQ(library.cardReads(), 2) << "unchanged files are not read again";

    struct Change {
        const char* name;
        void (*apply)(const QString& path);
    };
    // The first change writes other content of another length. The second leaves the content alone
    // and moves the time, so comparing sizes would not be enough to notice it.
    const Change changes[] = {
        {"new content of another size",
            [](const QString& path) {
                QFile file(path);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write(QJsonDocument(QJsonObject{{"name", "改过的名字"}}).toJson(QJsonDocument::Compact));
            }},
        {"same size, another time", [](const QString& path) { touch(path, 30); }},
    };
    qint64 reads = library.cardReads();
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        change.apply(first);
        const QVariantList cards = library.entries();
        EXPECT_EQ(library.cardReads(), reads + 1) << "only the changed file is read";
        // A new library has nothing cached, so it serves as the reference for what the cards
        // should be.
        EXPECT_EQ(cards, ProjectLibrary(home).entries()) << "the cached cards are those of a fresh read";
        reads = library.cardReads();
    }
    EXPECT_EQ(library.entries().value(0).toMap()["name"].toString(), QString::fromUtf8("改过的名字"));

    // A file that goes and comes back is read again.
    ASSERT_TRUE(QFile::rename(second, second + ".away"));
    EXPECT_FALSE(library.entries().value(1).toMap()["exists"].toBool());
    EXPECT_EQ(library.cardReads(), reads) << "a missing file is not read";
    // Renaming keeps size and time. The additional read below therefore shows that the card was
    // dropped while the file was away.
    ASSERT_TRUE(QFile::rename(second + ".away", second));
    EXPECT_EQ(library.entries(), ProjectLibrary(home).entries());
    EXPECT_EQ(library.cardReads(), reads + 1);
}

TEST_F(ProjectLibraryTest, AJustWrittenProjectIsNotReadBack)
{
    const QString path = at("saved/saved.tesk");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    Project saved;
    saved.name = QStringLiteral("刚保存");
    saved.canvasWidth = 1280;
    saved.canvasHeight = 720;
    QJsonObject written;
    ASSERT_TRUE(saveProject(path, saved, nullptr, &written));
    ProjectLibrary library(home);
    // Called after the save with the object that was written, so the library can build the card
    // without opening the file. The length is passed along because it belongs to the project in
    // memory.
    library.noteWritten(path, written, saved.length());
    const QVariantList cards = library.entries();
    EXPECT_EQ(library.cardReads(), 0);
    // The card made from memory must equal the one that a new library reads from disk, or it would
    // change at the next start.
    EXPECT_EQ(cards, ProjectLibrary(home).entries());
    EXPECT_EQ(cards.value(0).toMap()["width"].toInt(), 1280);
}

TEST_F(ProjectLibraryTest, AListFileThatIsNoFileIsNeitherReadNorReplaced)
{
    for (const tesk::test::HostileFile& hostile : tesk::test::hostileFiles()) {
        SCOPED_TRACE(hostile.name);
        // A separate folder for each kind, deleted at the end of the round.
        QTemporaryDir own;
        const QString root = QDir(own.path()).filePath("home");
        ASSERT_TRUE(QDir().mkpath(root));
        const QString listFile = QDir(root).filePath("history.json");
        ASSERT_TRUE(hostile.place(listFile, 4 * 1024 * 1024));
        const QString discovered = QDir(root).filePath("found.tesk");
        QFile file(discovered);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();

        // Describes the list file by its attributes alone. Opening it for a comparison could block
        // or fail for something that is not a regular file.
        const auto shape = [&listFile] {
            const QFileInfo info(listFile);
            return std::make_tuple(info.isSymLink(), info.isDir(), info.isFile(), info.size());
        };
        const auto before = shape();

        ProjectLibrary library(root);
        // The scan still finds the project, so an unusable list does not hide what lies in the
        // home.
        EXPECT_EQ(library.paths(), QStringList{QFileInfo(discovered).absoluteFilePath()});
        QString error;
        EXPECT_FALSE(library.remember(discovered, error));
        EXPECT_EQ(error, QString::fromUtf8(damaged));
        EXPECT_EQ(shape(), before) << "the list file stays as it was";
    }
}

TEST_F(ProjectLibraryTest, AListedProjectThatIsNoFileKeepsTheDefaults)
{
    for (const tesk::test::HostileFile& hostile : tesk::test::hostileFiles()) {
        SCOPED_TRACE(hostile.name);
        QTemporaryDir own;
        // This folder is not created here; remembering a project makes it.
        const QString root = QDir(own.path()).filePath("home");
        const QString listed = QDir(own.path()).filePath("odd/odd.tesk");
        ASSERT_TRUE(QDir().mkpath(QFileInfo(listed).absolutePath()));
        ASSERT_TRUE(hostile.place(listed, 8 * 1024 * 1024));
        ProjectLibrary library(root);
        QString error;
        ASSERT_TRUE(library.remember(listed, error)) << error.toStdString();
        const QVariantMap card = library.entries().value(0).toMap();
        EXPECT_EQ(card["path"].toString(), listed);
        // Kinds that count as a regular file are shown as existing, the others as missing. In both
        // cases the content is left out, so the name comes from the path and the numbers stay 0.
        EXPECT_EQ(card["exists"].toBool(), QFileInfo(listed).isFile());
        EXPECT_EQ(card["name"].toString(), "odd");
        EXPECT_EQ(card["clipCount"].toLongLong(), 0);
        EXPECT_EQ(card["duration"].toLongLong(), 0);
    }
}

} // namespace
