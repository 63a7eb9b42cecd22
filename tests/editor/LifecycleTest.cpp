/*
 * Takes an EditorController through a project's life, from creating, saving and opening to
 * renaming, autosaving, closing and deleting, and checks the outcome against real files. The usual
 * pattern is to lay out a project in a temporary folder, call the controller, wait until it is no
 * longer busy, then load the project file again or compare its bytes. Signal spies are made before
 * the call they watch, since they record nothing from earlier. Tests that need a full or read-only
 * disk mount a small one and skip themselves where that is not possible. The autosave interval
 * lives in QSettings and outlasts a test, so the tests that depend on it set or remove it first.
 */
#include "../media/MediaFixtures.h"
#include "EditorTestSupport.h"
#include "FakeHttpServer.h"
#include "ScopedEnvironment.h"
#include "SmallDisk.h"
#include "TestFiles.h"
#include "TestProject.h"

#include "model/ProjectFile.h"
#include "services/MediaSidecar.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QStorageInfo>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace tesk {
namespace {

using tesk::test::writeFile;
using testing::MediaFixtures;
using LifecycleFixture = EditorFixture;

// Runs the event loop until the work ends and gives false after 60 seconds. An editor that is
// already idle passes at once, and so does one that refused its task, so callers check the outcome
// as well.
bool waitIdle(EditorController& editor)
{
    return QTest::qWaitFor([&editor] { return !editor.isBusy(); }, 60000);
}

QStringList recentPaths(EditorController& editor)
{
    QStringList paths;
    for (const QVariant& card : editor.recentProjectList())
        paths.append(card.toMap().value(QStringLiteral("path")).toString());
    return paths;
}

// The controller's periodic save, found as any child object is.
QTimer* autosaveTimer(EditorController& editor)
{
    return editor.findChild<QTimer*>(QStringLiteral("projectAutoSaveTimer"));
}

// A file that cannot be opened gives the same empty array as an empty file, so equal results alone
// do not show that the file exists.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The length, size and rate are stated, not read from the file. The path may therefore name
// something missing or unreadable, which some tests need.
Asset mediaAsset(const QString& path)
{
    return test::TestAsset(newId(), path).lasting(1000).picture(320, 240).rate(30);
}

// A project saved as "Trip/Trip.tesk" inside `place`, as a user would have left it.
QString savedProject(const QTemporaryDir& place, const Project& project)
{
    const QString path = place.filePath(QStringLiteral("Trip/Trip.tesk"));
    // EXPECT_ is used because ASSERT_ cannot stand in a function that returns a value. Checking
    // validity first shows a badly built project as such, before it turns up as a failed opening.
    EXPECT_TRUE(project.valid());
    EXPECT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    EXPECT_TRUE(saveProject(path, project));
    return path;
}

// Meant for an editor that shows the project list. A refused opening leaves it idle but not
// editing, so the wait runs to its limit and gives false; with a project already open, isEditing
// would say nothing about the new one.
bool openSaved(EditorController& editor, const QString& path)
{
    editor.openProject(QUrl::fromLocalFile(path));
    return QTest::qWaitFor([&editor] { return editor.isEditing() && !editor.isBusy(); }, 60000);
}

// A copy of the silent fixture video at `path`.
QString videoAt(const QString& path)
{
    EXPECT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    // QFile::copy does not replace a file, so the path has to be free.
    EXPECT_TRUE(QFile::copy(MediaFixtures::silentVideo(), path));
    return path;
}

TEST(LifecycleProjects, NewSaveLeaveAndOpenAgain)
{
    LifecycleFixture editor;
    QSignalSpy entered(editor.editor.get(), &EditorController::projectEntered);
    editor->newProject();
    ASSERT_TRUE(editor->isEditing());
    const QString path = editor->openProjectPath();
    EXPECT_TRUE(QFileInfo(path).isFile());
    EXPECT_TRUE(path.startsWith(editor.home.path()));
    EXPECT_TRUE(recentPaths(*editor).contains(path));
    EXPECT_EQ(entered.count(), 1);
    // The same timer is looked at through the whole test: running while a project is open, stopped
    // on leaving, running again after the second opening.
    QTimer* timer = autosaveTimer(*editor);
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(editor->statusText(), QStringLiteral("新建工程 · 将媒体文件拖到素材区或时间线"));

    editor->importVideos({QUrl::fromLocalFile(MediaFixtures::silentVideo())});
    ASSERT_TRUE(waitIdle(*editor));
    EXPECT_TRUE(editor->isDirty());
    ASSERT_TRUE(editor->autoSave());
    EXPECT_FALSE(editor->isDirty()) << "the saved state is the project";
    Project stored;
    ASSERT_TRUE(loadProject(path, stored));
    EXPECT_EQ(stored.assets.size(), 1);
    ASSERT_TRUE(editor->returnToProjects());
    EXPECT_FALSE(editor->isEditing());
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(editor->statusText(), QStringLiteral("工程已保存 · 可以随时继续创作"));

    // Checked straight after the call, without a wait: a path that is not on the recent list must
    // not even start a load.
    editor->openRecentProject(path + QStringLiteral("-not-listed"));
    EXPECT_FALSE(editor->isBusy());
    editor->openRecentProject(path);
    ASSERT_TRUE(waitIdle(*editor));
    ASSERT_TRUE(editor->isEditing());
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(editor->openProjectPath(), path);
    ASSERT_EQ(currentProject(*editor).assets.size(), 1);
    EXPECT_EQ(editor->statusText(), QStringLiteral("工程已打开"));
    EXPECT_EQ(editor->assetThumbnails().size(), 1);
    // One entry for the new project and one for opening it again; leaving does not count.
    EXPECT_EQ(entered.count(), 2);
}

TEST(LifecycleProjects, OpeningRefusesAProjectWhoseMediaCannotBeRead)
{
    LifecycleFixture editor;
    QTemporaryDir place;
    const QString broken = place.filePath(QStringLiteral("Trip/broken.mp4"));
    QDir().mkpath(QFileInfo(broken).absolutePath());
    // The project's record of this file claims a proper picture, so the trouble shows just when
    // the file itself is read.
    writeFile(broken, "not a video");
    Project project;
    project.assets.append(mediaAsset(broken));
    const QString path = savedProject(place, project);
    QSignalSpy errors(editor.editor.get(), &EditorController::error);
    editor->openProject(QUrl::fromLocalFile(path));
    // waitIdle and not openSaved, because this opening is meant to end without a project being
    // edited.
    ASSERT_TRUE(waitIdle(*editor));
    EXPECT_FALSE(editor->isEditing());
    EXPECT_EQ(editor->statusText(), QStringLiteral("素材读取失败，当前工程已保留。"));
    ASSERT_EQ(errors.count(), 1);
    EXPECT_TRUE(errors.at(0).at(0).toString().startsWith(QStringLiteral("无法读取素材：")));

    // An address that is not a local file is refused within the call, so the second error is
    // expected without a wait.
    editor->openProject(QUrl(QStringLiteral("https://example.com/x.tesk")));
    ASSERT_EQ(errors.count(), 2);
    EXPECT_EQ(errors.at(1).at(0).toString(), QStringLiteral("请选择本地工程。"));
}

TEST(LifecycleProjects, OpeningWithAMissingResourceDoesNotWaitForever)
{
    // The resource service lists the resource only once the catalogue is fetched.
    test::FakeHttpServer service;
    ASSERT_TRUE(service.start());
    // Set before the editor is made, so that its client finds the fake service. Locals are
    // destroyed in reverse order, so the editor also goes before the variable is restored and the
    // server ends.
    const test::ScopedEnvironment serviceUrl("TESK_SERVICE_URL", service.url().toString().toUtf8());
    service.on("GET", QStringLiteral("/v1/resources/catalog"),
        test::FakeHttpServer::Reply::json(
            R"({"items":[{"id":"r1","kind":"video","version":"1","name":{"zh":"r1"}}],"revision":1})"));
    // The detail text of this 404 is what the test later expects as the first error shown to the
    // user.
    service.on("GET", QStringLiteral("/v1/resources/r1/versions/1/manifest"),
        test::FakeHttpServer::Reply::json(R"({"detail":"资源已下架"})", 404));
    LifecycleFixture editor;
    QTemporaryDir place;
    Project project;
    const Asset asset = mediaAsset(place.filePath(QStringLiteral("Trip/gone.mp4")));
    project.assets.append(asset);
    // The library record is kept under the asset's id and ties the absent file to version 1 of r1,
    // the version whose manifest the service refuses.
    project.library.insert(asset.id,
        QJsonObject{{QStringLiteral("resourceId"), QStringLiteral("r1")},
            {QStringLiteral("resourceFile"), QStringLiteral("a.mp4")},
            {QStringLiteral("resourceVersion"), QStringLiteral("1")}});
    const QString path = savedProject(place, project);
    ResourceClient* resources = editor->resourcesObject();
    QStringList errors;
    bool knownWhenRefused = false;
    QObject::connect(editor.editor.get(), &EditorController::error, [&](const QString& message) {
        errors.append(message);
        // Looked up while the error is being delivered. Once the opening has ended the catalogue
        // would be there in either order, and the check would prove nothing.
        knownWhenRefused = !resources->entry(QStringLiteral("r1")).isEmpty();
    });
    editor->openProject(QUrl::fromLocalFile(path));
    // The batch waits for the catalogue, then asks for the download of the version the project
    // names, which the service refuses: it goes on past the asset.
    ASSERT_TRUE(waitIdle(*editor));
    // Exactly one request to each address: a refusal must not set off another round of fetching.
    EXPECT_EQ(service.requestsTo(QStringLiteral("/v1/resources/catalog")).size(), 1);
    EXPECT_EQ(service.requestsTo(QStringLiteral("/v1/resources/r1/versions/1/manifest")).size(), 1);
    // Further errors about the absent file may follow, so just the first is compared.
    ASSERT_GE(errors.size(), 1);
    EXPECT_EQ(errors.at(0), QStringLiteral("资源已下架"));
    EXPECT_TRUE(knownWhenRefused) << "the download was asked for before the catalogue arrived";
    EXPECT_FALSE(resources->syncing());
}

TEST(LifecycleProjects, OpeningTrustsAMatchingSidecar)
{
    LifecycleFixture editor;
    const QString video = MediaFixtures::silentVideo();
    editor->importVideos({QUrl::fromLocalFile(video)});
    ASSERT_TRUE(waitIdle(*editor));
    ASSERT_EQ(currentProject(*editor).assets.size(), 1);
    // A copy, because the project it comes from is closed before the record is used for the
    // sidecar.
    const Asset record = currentProject(*editor).assets.at(0);
    ASSERT_TRUE(editor->autoSave());
    const QString path = editor->openProjectPath();
    ASSERT_TRUE(editor->returnToProjects());

    // Only a resource's media is trusted by its sidecar; the project came from the catalogue.
    Project project;
    ASSERT_TRUE(loadProject(path, project));
    project.library.insert(record.id, QJsonObject{{QStringLiteral("resourceId"), QStringLiteral("r1")}});
    ASSERT_TRUE(saveProject(path, project));
    const QString thumbnail = MediaFixtures::folder() + QStringLiteral("/sidecar-thumb.png");
    // Not a real picture. The test needs a path that nothing but the sidecar names, so that
    // finding it later shows where the thumbnail came from.
    writeFile(thumbnail, "png");
    ASSERT_TRUE(writeMediaSidecar(video, mediaSidecarFor(video, record, thumbnail)));

    // The status for reading media would be replaced by the time the opening ends, so the text is
    // collected at each change signal.
    QStringList statuses;
    QObject::connect(editor.editor.get(), &EditorController::changed,
        [&statuses, &editor] { statuses.append(editor->statusText()); });
    editor->openProject(QUrl::fromLocalFile(path));
    ASSERT_TRUE(waitIdle(*editor));
    ASSERT_TRUE(editor->isEditing());
    for (const QString& status : std::as_const(statuses))
        EXPECT_FALSE(status.startsWith(QStringLiteral("正在读取素材"))) << status.toStdString();
    EXPECT_EQ(editor->assetThumbnails().value(record.id), thumbnail);
    // Other tests use this same fixture video; a sidecar left beside it would change what they
    // find.
    QFile::remove(mediaSidecarPath(video));
}

TEST(LifecycleSaveAs, NeverReplacesAnotherProject)
{
    LifecycleFixture editor;
    QTemporaryDir exports;
    editor->newProject();
    const QString first = editor->openProjectPath();
    const QString name = editor->projectName();
    ASSERT_FALSE(name.isEmpty());
    // The base name comes from the projects home, where the project's own folder is taken.
    const QString taken = QDir(editor.home.path()).exists(name) ? QStringLiteral("%1 (2)").arg(name) : name;
    QDir(exports.path()).mkpath(taken);
    // The text is no valid project. That something exists at the path has to be enough to protect
    // it.
    writeFile(exports.filePath(taken + QLatin1Char('/') + taken + QStringLiteral(".tesk")), "someone else's");
    editor->saveProject(QUrl::fromLocalFile(exports.path()));
    // The number is put after the whole name, even one that ends in a number. If the project is
    // called A, its folder A in the home makes the base name "A (2)"; that is taken in the export
    // folder too, so the result is "A (2) (2)".
    const QString expected = exports.filePath(QStringLiteral("%1 (2)/%1 (2).tesk").arg(taken));
    EXPECT_EQ(editor->openProjectPath(), expected);
    EXPECT_TRUE(QFileInfo(expected).isFile());
    QFile other(exports.filePath(taken + QLatin1Char('/') + taken + QStringLiteral(".tesk")));
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    EXPECT_EQ(other.readAll(), QByteArray("someone else's"));
    EXPECT_TRUE(recentPaths(*editor).contains(first));
    EXPECT_TRUE(recentPaths(*editor).contains(expected));

    // A file name: its own folder is inserted, its letter case kept.
    editor->saveProject(QUrl::fromLocalFile(exports.filePath(QStringLiteral("trip.TESK"))));
    EXPECT_EQ(editor->openProjectPath(), exports.filePath(QStringLiteral("trip/trip.TESK")));

    // An existing project at the target is refused.
    const QString occupied = exports.filePath(QStringLiteral("other/other.tesk"));
    writeFile(occupied, "keep me");
    QSignalSpy errors(editor.editor.get(), &EditorController::error);
    // The name other.tesk leads to other/other.tesk once its folder is inserted, which is the
    // occupied file. A name the user typed is refused, where a name chosen by the editor gets a
    // number.
    editor->saveProject(QUrl::fromLocalFile(exports.filePath(QStringLiteral("other.tesk"))));
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(0).toString(), QStringLiteral("目标位置已有同名工程，请换一个名称。"));
    QFile kept(occupied);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("keep me"));
}

TEST(LifecycleRename, TheFolderFollowsTheName)
{
    LifecycleFixture editor;
    // No newProject call comes first: the import alone ends with a project that has a path and one
    // undo step.
    editor->importVideos({QUrl::fromLocalFile(MediaFixtures::png())});
    ASSERT_TRUE(waitIdle(*editor));
    const QString old = editor->openProjectPath();
    ASSERT_EQ(undoDepth(*editor), 1);

    QSignalSpy errors(editor.editor.get(), &EditorController::error);
    // The name is judged after its outer spaces are removed, so blanks alone count as empty.
    EXPECT_FALSE(editor->renameProject(QStringLiteral("   ")));
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(0).toString(), QStringLiteral("工程名称不能为空。"));

    // The outer spaces are dropped and the inner name serves for both folder and file, giving
    // Holiday/Holiday.tesk.
    ASSERT_TRUE(editor->renameProject(QStringLiteral("  Holiday  ")));
    const QString renamed = QDir(editor.home.path()).filePath(QStringLiteral("Holiday/Holiday.tesk"));
    EXPECT_EQ(editor->openProjectPath(), renamed);
    EXPECT_TRUE(QFileInfo(renamed).isFile());
    EXPECT_FALSE(QFileInfo::exists(old));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(old).absolutePath())) << "the empty old folder goes";
    EXPECT_FALSE(recentPaths(*editor).contains(old));
    EXPECT_EQ(editor->projectName(), QStringLiteral("Holiday"));
    EXPECT_EQ(undoDepth(*editor), 1) << "a rename is no undo step";
    // Undo takes back the import, the one recorded step. The name is not part of that step, so it
    // has to outlast both undo and redo.
    editor->undo();
    ASSERT_TRUE(currentProject(*editor).assets.isEmpty());
    EXPECT_EQ(editor->projectName(), QStringLiteral("Holiday")) << "undo does not bring the old name back";
    editor->redo();
    // Renaming to the present name counts as success; its own folder must not be taken for another
    // project in the way.
    EXPECT_TRUE(editor->renameProject(QStringLiteral("Holiday")));

    // A name that is too long is cut and not refused: of 200 letters the first 120 remain.
    ASSERT_TRUE(editor->renameProject(QString(200, QLatin1Char('n'))));
    EXPECT_EQ(editor->projectName().size(), 120);
}

TEST(LifecycleDelete, OnlyFromTheProjectWindow)
{
    LifecycleFixture editor;
    editor->newProject();
    const QString path = editor->openProjectPath();
    // Judged by the file and not by an answer from the call. The same call works below, once the
    // editor has been left.
    editor->deleteProject(path);
    EXPECT_TRUE(QFileInfo(path).isFile()) << "nothing is deleted while the editor is open";
    ASSERT_TRUE(editor->returnToProjects());
    editor->deleteProject(path);
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(recentPaths(*editor).contains(path));
    EXPECT_EQ(editor->statusText(), QStringLiteral("工程已删除 · 原始素材已保留"));
}

TEST(LifecycleAutosave, TheTimerSavesOnlyChanges)
{
    // Start from the default interval, whatever an earlier test in this process chose.
    QSettings().remove(QStringLiteral("preferences/autosaveMinutes"));
    LifecycleFixture editor;
    editor->newProject();
    QTimer* timer = autosaveTimer(*editor);
    ASSERT_NE(timer, nullptr);
    ASSERT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 60000);
    const QString path = editor->openProjectPath();
    const QByteArray created = contents(path);
    // The time is kept along with the bytes, because writing the same content again would leave
    // the bytes equal.
    const QDateTime createdAt = QFileInfo(path).lastModified();
    QSignalSpy fired(timer, &QTimer::timeout);
    // 30 ms in place of a minute. Waiting for three timeouts gives the timer's save several
    // chances to write before the test says that it did not.
    timer->start(30);
    ASSERT_TRUE(QTest::qWaitFor([&fired] { return fired.count() >= 3; }, 60000));
    EXPECT_TRUE(editor->autoSaveTime().isEmpty()) << "an unchanged project is not written";
    EXPECT_EQ(contents(path), created);
    EXPECT_EQ(QFileInfo(path).lastModified(), createdAt);

    editor->toggleTrackControl(false, QStringLiteral("locked"));
    ASSERT_TRUE(editor->isDirty());
    // Nothing here calls a save, so a time that appears has to come from the timer.
    ASSERT_TRUE(QTest::qWaitFor([&editor] { return !editor->autoSaveTime().isEmpty(); }, 60000));
    EXPECT_FALSE(editor->isDirty());
    Project stored;
    ASSERT_TRUE(loadProject(path, stored));
    EXPECT_TRUE(stored.track(false, 0).locked);

    // Not while busy: the import holds the project until its probe ends.
    timer->stop();
    // The second toggle takes the lock off again. This leaves a change unsaved, which the 30 ms
    // timer could have written had it not been stopped.
    editor->toggleTrackControl(false, QStringLiteral("locked"));
    const QByteArray saved = contents(path);
    editor->importVideos({QUrl::fromLocalFile(MediaFixtures::wav())});
    // The import has to be still running when the call returns, otherwise the refusal expected
    // next would not be tested.
    ASSERT_TRUE(editor->isBusy());
    EXPECT_FALSE(editor->autoSaveIfChanged());
    EXPECT_EQ(contents(path), saved);
    ASSERT_TRUE(waitIdle(*editor));
    EXPECT_TRUE(editor->autoSaveIfChanged()) << "once idle the change is written";
    ASSERT_TRUE(loadProject(path, stored));
    EXPECT_FALSE(stored.track(false, 0).locked);
}

TEST(LifecycleAutosave, IntervalIsKeptWithinOneToThirtyMinutes)
{
    // Values that reach the settings store around the preference setter.
    for (const auto& [stored, minutes] : {std::pair{0, 1}, std::pair{-5, 1}, std::pair{45, 30}, std::pair{7, 7}}) {
        // Stored before the editor is made, which takes its interval from here. 0 and -5 are
        // raised to 1 minute, or 60000 ms, 45 is lowered to 30, or 1800000 ms, and 7 stays, giving
        // 420000 ms.
        QSettings().setValue(QStringLiteral("preferences/autosaveMinutes"), stored);
        LifecycleFixture editor;
        ASSERT_NE(autosaveTimer(*editor), nullptr);
        EXPECT_EQ(autosaveTimer(*editor)->interval(), minutes * 60000) << stored;
    }
    LifecycleFixture editor;
    // The setting reaches the timer of an editor that already exists: 5 minutes become 300000 ms
    // without a restart.
    ASSERT_TRUE(editor->preferencesObject()->setValue(QStringLiteral("autosaveMinutes"), 5));
    EXPECT_EQ(autosaveTimer(*editor)->interval(), 300000);
    // The store outlasts this test, so the value is removed for those that expect the default.
    QSettings().remove(QStringLiteral("preferences/autosaveMinutes"));
}

TEST(LifecycleFinalise, CopyModeCopiesPrunesAndKeepsUserFiles)
{
    LifecycleFixture editor;
    QTemporaryDir place;
    const QString folder = place.filePath(QStringLiteral("Trip"));
    const QString video = MediaFixtures::silentVideo();
    // A user's file beside the project file that the project uses, and a generated still that
    // nothing uses.
    const QString mine = videoAt(folder + QStringLiteral("/mine.mp4"));
    // The lower-case folder is apart from Media, where the copies go, if the file system tells
    // letter cases apart. This still then plays no part in the count of copies.
    const QString generated = folder + QStringLiteral("/media/gen.png");
    QDir().mkpath(QFileInfo(generated).absolutePath());
    QImage still(16, 16, QImage::Format_RGB32);
    still.fill(Qt::white);
    ASSERT_TRUE(still.save(generated));

    Project project;
    const Asset source = mediaAsset(video);
    const Asset own = mediaAsset(mine);
    Asset unused = mediaAsset(generated);
    unused.width = 16;
    unused.height = 16;
    unused.durationMs = 5000;
    unused.stillImage = true;
    // Marked as generated and named by no clip: the close is expected to drop the asset from the
    // project and delete its file. The other two assets have clips and lack the mark.
    unused.internalGenerated = true;
    project.assets = {source, own, unused};
    project.clips = {makeClip(source.id, 0, 500), makeClip(own.id, 0, 500)};
    ASSERT_TRUE(openSaved(*editor, savedProject(place, project)));
    ASSERT_EQ(currentProject(*editor).assets.size(), 3);
    ASSERT_TRUE(editor->setProjectOption(QStringLiteral("importMode"), QStringLiteral("copy")));

    QSignalSpy completed(editor.editor.get(), &EditorController::taskCompleted);
    ASSERT_TRUE(editor->returnToProjects());
    EXPECT_FALSE(editor->isEditing());
    Project closed;
    // The path can still be asked for after the close, and the file there holds the project as the
    // close wrote it.
    ASSERT_TRUE(loadProject(editor->openProjectPath(), closed));
    ASSERT_EQ(closed.assets.size(), 2) << "unused generated media leave the project";
    EXPECT_EQ(closed.asset(unused.id), nullptr);
    for (const auto& [id, name] :
        {std::pair{source.id, QStringLiteral("silent.mp4")}, std::pair{own.id, QStringLiteral("mine.mp4")}}) {
        SCOPED_TRACE(name.toStdString());
        const Asset* asset = closed.asset(id);
        ASSERT_NE(asset, nullptr);
        // Both sides are resolved, so a temporary folder reached through a link, or another
        // spelling of Media, does not make equal folders look different.
        EXPECT_EQ(
            QFileInfo(asset->path).canonicalPath(), QFileInfo(folder + QStringLiteral("/Media")).canonicalFilePath())
            << asset->path.toStdString();
        // A copy's name is a prefix, an underscore and the old name. The test leaves the prefix
        // open; the library record keeps the plain name.
        EXPECT_TRUE(asset->path.endsWith(QLatin1Char('_') + name));
        EXPECT_TRUE(QFileInfo(asset->path).isFile());
        // mine.mp4 is itself a copy of the fixture video, so one size serves for both rows.
        EXPECT_EQ(QFileInfo(asset->path).size(), QFileInfo(video).size());
        EXPECT_EQ(closed.library.value(id).toObject().value(QStringLiteral("name")).toString(), name);
    }
    // Hidden files are counted too, since a temporary file left by the copy could have a hidden
    // name.
    EXPECT_EQ(QDir(folder + QStringLiteral("/Media")).entryList(QDir::Files | QDir::Hidden).size(), 2)
        << "the copies under their own names, no temporary left";
    EXPECT_TRUE(QFileInfo(video).isFile()) << "the source stays";
    EXPECT_TRUE(QFileInfo(mine).isFile()) << "a user's file beside the project file stays, though the project named it";
    EXPECT_FALSE(QFileInfo::exists(generated)) << "unreferenced generated media go";
    EXPECT_TRUE(currentProject(*editor) == closed) << "the editor holds what it stored";
    // The message may come after returnToProjects has returned, so it is waited for.
    ASSERT_TRUE(QTest::qWaitFor([&completed] { return completed.count() > 0; }, 60000));
    EXPECT_EQ(completed.last().at(0).toString(), QStringLiteral("工程素材复制完成"));
}

TEST(LifecycleFinalise, ClosingWritesTheProjectOnlyWhenItChanged)
{
    // An unchanged project is not written on close, so one on a read-only or full disk closes.
    const struct {
        const char* name;
        bool edited;
    } rows[] = {{"unchanged", false}, {"edited", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        LifecycleFixture editor;
        editor->newProject();
        const QString path = editor->openProjectPath();
        // The file's inode number is compared before and after. It tells a replaced file from an
        // untouched one even where content and time are equal.
        struct stat before { };
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
        if (row.edited)
            editor->toggleTrackControl(false, QStringLiteral("locked"));
        ASSERT_TRUE(editor->returnToProjects());
        struct stat after { };
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &after), 0);
        // A save puts a new file in the place of the old one. Both exist for a moment, so their
        // numbers differ; a close that does not write keeps the number.
        EXPECT_EQ(after.st_ino != before.st_ino, row.edited) << "a save replaces the file";
        Project stored;
        ASSERT_TRUE(loadProject(path, stored));
        EXPECT_EQ(stored.track(false, 0).locked, row.edited);
    }
}

TEST(LifecycleFinalise, ACloseThatCannotSaveAsksAndCanCloseWithoutSaving)
{
    LifecycleFixture editor;
    editor->newProject();
    const QString folder = QFileInfo(editor->openProjectPath()).absolutePath();
    // Without a change the close would have nothing to write and would succeed even here.
    editor->toggleTrackControl(false, QStringLiteral("locked"));
    // A file takes the folder's place: no save can go there, as on a read-only disk.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    writeFile(folder, "not a folder");
    QSignalSpy failed(editor.editor.get(), &EditorController::closeSaveFailed);
    EXPECT_FALSE(editor->closeEditor());
    EXPECT_TRUE(editor->isEditing()) << "nothing is dropped without asking";
    EXPECT_EQ(failed.count(), 1);
    EXPECT_TRUE(editor->closeWithoutSaving());
    EXPECT_FALSE(editor->isEditing());
    EXPECT_EQ(tesk::test::readFile(folder), QByteArray("not a folder"));
    // Closing again with no project open counts as done and not as a failure, so a caller may
    // repeat it.
    EXPECT_TRUE(editor->closeWithoutSaving()) << "nothing left to close";
}

// An empty project saved as "Trip/Trip.tesk" on `disk`.
QString projectOn(const test::SmallDisk& disk)
{
    // The disk has to be still writable and have room, so callers make it read-only or fill it
    // afterwards.
    const QString path = disk.filePath(QStringLiteral("Trip/Trip.tesk"));
    EXPECT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    EXPECT_TRUE(saveProject(path, Project()));
    return path;
}

// An edited project that cannot be saved where it lies: the autosave and the close say
// `sentence`, not the system's own text; the close asks, then closes without saving, leaving the
// file as `stored`.
void expectUnsavableCloseAsks(EditorController& editor, QSignalSpy& errors, QSignalSpy& failed, const QString& sentence,
    const QString& path, const QByteArray& stored)
{
    // Needs an edited project, since an unchanged one is not written, and a `failed` spy that has
    // not fired yet, since exactly one signal is expected. Of `errors` the last entry counts, so
    // earlier messages do no harm.
    EXPECT_FALSE(editor.autoSaveIfChanged());
    // A failed ASSERT_ leaves just this helper; the calling test runs on with the failure
    // recorded.
    ASSERT_FALSE(errors.isEmpty());
    EXPECT_EQ(errors.last().first().toString(), sentence) << "not the system's own text";
    EXPECT_FALSE(editor.closeEditor());
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.first().first().toString(), sentence);
    EXPECT_TRUE(editor.isEditing()) << "nothing is dropped without asking";
    EXPECT_TRUE(editor.closeWithoutSaving());
    EXPECT_FALSE(editor.isEditing());
    EXPECT_EQ(contents(path), stored) << "the old file stays whole";
}

TEST(LifecycleFinalise, AProjectOnAReadOnlyDiskSaysSoAtOpenAndCanStillBeClosed)
{
    test::SmallDisk disk(64 * 1024 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << "no right to mount a disk of our own here";
    const QString path = projectOn(disk);
    const QByteArray stored = contents(path);
    // After the project was saved, so that the opening finds a whole file on a disk that takes no
    // changes.
    ASSERT_TRUE(disk.setReadOnly(true));
    const QString readOnly = QStringLiteral("工程所在位置是只读的，修改无法保存到这里。请让该位置可写后按 Ctrl+S "
                                            "保存；或用“导出”把成片存到其他位置，再不保存直接关闭。");

    LifecycleFixture editor;
    QSignalSpy errors(editor.editor.get(), &EditorController::error);
    QSignalSpy failed(editor.editor.get(), &EditorController::closeSaveFailed);
    ASSERT_TRUE(openSaved(*editor, path));
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.first().first().toString(), readOnly);
    // Nothing changed, so nothing has to be written and the read-only disk is no hindrance.
    EXPECT_TRUE(editor->returnToProjects()) << "an unchanged project closes";

    ASSERT_TRUE(openSaved(*editor, path));
    editor->toggleTrackControl(false, QStringLiteral("locked"));
    // The second opening reports the read-only disk again. Without clearing, that message could
    // pass for the one expected from the autosave.
    errors.clear();
    expectUnsavableCloseAsks(*editor, errors, failed, readOnly, path, stored);
    EXPECT_TRUE(disk.setReadOnly(false));
}

// Fills `disk` until only `left` bytes stay free, with one file the test can remove again.
bool fillDisk(const test::SmallDisk& disk, qint64 left, const QString& filler)
{
    // The room open to this user, which can be less than what is free on the disk.
    const qint64 free = QStorageInfo(disk.path()).bytesAvailable();
    // When so little is left already, nothing is written and no filler file is made.
    if (free <= left)
        return true;
    QFile file(filler);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray chunk(64 * 1024, 'x');
    qint64 remaining = free - left;
    while (remaining > 0) {
        // Full chunks of 65536 bytes, then the rest: to use up 150000 bytes it writes 65536, 65536
        // and 18928.
        const qint64 step = std::min<qint64>(remaining, chunk.size());
        if (file.write(chunk.constData(), step) != step)
            return false;
        remaining -= step;
    }
    // QFile holds data back in a buffer, so the last bytes reach the disk here, and a lack of room
    // for them shows here.
    return file.flush();
}

TEST(LifecycleFinalise, AFullDiskStopsTheCopyBeforeItsFirstByteAndSaysHowMuchIsNeeded)
{
    test::SmallDisk disk(24 * 1024 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << "no right to mount a disk of our own here";
    QTemporaryDir place;
    // The footage lies outside the small disk, so the copy into the project folder is what needs
    // the room.
    const QString video = videoAt(place.filePath(QStringLiteral("footage/trip.mp4")));
    const qint64 size = QFileInfo(video).size();
    ASSERT_LT(size, 1000000) << "the sentence below rounds up to one megabyte";
    Project project;
    const Asset asset = mediaAsset(video);
    project.assets = {asset};
    project.clips = {makeClip(asset.id, 0, 500)};
    const QString path = disk.filePath(QStringLiteral("Trip/Trip.tesk"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    ASSERT_TRUE(saveProject(path, project));
    LifecycleFixture editor;
    ASSERT_TRUE(openSaved(*editor, path));
    ASSERT_TRUE(editor->setProjectOption(QStringLiteral("importMode"), QStringLiteral("copy")));
    // The change of mode is saved while there is room. At the close the copy is then the step in
    // question, and `stored` already holds the copy mode.
    ASSERT_TRUE(editor->autoSave());
    const QByteArray stored = contents(path);
    const QString filler = disk.filePath(QStringLiteral("filler"));
    // Half the video's size stays free. For a video of 20000 bytes that is 10000, so the copy
    // cannot fit, and the close can tell this from the sizes before it writes.
    ASSERT_TRUE(fillDisk(disk, size / 2, filler));

    QSignalSpy errors(editor.editor.get(), &EditorController::error);
    EXPECT_FALSE(editor->returnToProjects());
    EXPECT_TRUE(editor->isEditing());
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(0).toString(),
        QStringLiteral("磁盘空间不足，无法把素材复制到工程目录（约需 1 MB）。请清理磁盘后再关闭。"));
    EXPECT_FALSE(editor->isBusy()) << "no copy was started";
    // A folder that does not exist also lists as empty, so this holds whether or not the close
    // made Media. Hidden names are included to catch a partial copy.
    EXPECT_TRUE(QDir(QFileInfo(path).dir().filePath(QStringLiteral("Media")))
                    .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)
                    .isEmpty());
    EXPECT_EQ(contents(path), stored);

    // With room again the same close copies and ends.
    ASSERT_TRUE(QFile::remove(filler));
    ASSERT_TRUE(editor->returnToProjects());
    Project closed;
    ASSERT_TRUE(loadProject(path, closed));
    ASSERT_NE(closed.asset(asset.id), nullptr);
    EXPECT_EQ(QFileInfo(closed.asset(asset.id)->path).size(), size);
}

TEST(LifecycleFinalise, AProjectOnAFullDiskSaysSoAndCanStillBeClosed)
{
    test::SmallDisk disk(24 * 1024 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << "no right to mount a disk of our own here";
    const QString path = projectOn(disk);
    const QByteArray stored = contents(path);
    const QString full = QStringLiteral("工程所在磁盘空间不足，修改无法保存。请清理磁盘后按 Ctrl+S "
                                        "保存；或用“导出”把成片存到其他磁盘，再不保存直接关闭。");

    LifecycleFixture editor;
    QSignalSpy errors(editor.editor.get(), &EditorController::error);
    QSignalSpy failed(editor.editor.get(), &EditorController::closeSaveFailed);
    ASSERT_TRUE(openSaved(*editor, path));
    EXPECT_TRUE(errors.isEmpty()) << "room enough at open";
    // Edited before the disk is filled, so the autosave and the close both have something they
    // cannot write.
    editor->toggleTrackControl(false, QStringLiteral("locked"));
    ASSERT_TRUE(fillDisk(disk, 0, disk.filePath(QStringLiteral("filler"))));
    expectUnsavableCloseAsks(*editor, errors, failed, full, path, stored);
    // The pattern starts with a dot, which makes such names hidden on Unix; without the Hidden
    // filter the list would be empty whatever lay there.
    EXPECT_TRUE(QDir(QFileInfo(path).absolutePath())
                    .entryList({QStringLiteral(".tesk-*")}, QDir::Files | QDir::Hidden)
                    .isEmpty())
        << "no temporary left beside it";

    // The filler is still in place. Opening needs no room, so it succeeds, but the user hears
    // before making edits that they cannot be saved here.
    errors.clear();
    ASSERT_TRUE(openSaved(*editor, path));
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.first().first().toString(), full) << "told at open";
}

TEST(LifecycleFinalise, MissingMediaStopsTheCopy)
{
    LifecycleFixture editor;
    QTemporaryDir place;
    // A real video at first, because an unreadable one would already stop the opening. It is
    // removed further down, between opening and closing.
    const QString gone = videoAt(place.filePath(QStringLiteral("footage/gone.mp4")));
    Project project;
    const Asset asset = mediaAsset(gone);
    project.assets = {asset};
    project.clips = {makeClip(asset.id, 0, 500)};
    ASSERT_TRUE(openSaved(*editor, savedProject(place, project)));
    ASSERT_TRUE(editor->setProjectOption(QStringLiteral("importMode"), QStringLiteral("copy")));
    ASSERT_TRUE(QFile::remove(gone));
    // Both the project and its undo depth are taken before the close: a copy that cannot be done
    // must leave neither half-changed paths nor an extra step.
    const Project before = currentProject(*editor);
    const int steps = undoDepth(*editor);
    QSignalSpy errors(editor.editor.get(), &EditorController::error);
    EXPECT_FALSE(editor->returnToProjects());
    EXPECT_TRUE(editor->isEditing());
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(0).toString(), QStringLiteral("素材不存在，无法复制：") + gone);
    EXPECT_TRUE(currentProject(*editor) == before);
    EXPECT_EQ(undoDepth(*editor), steps);
}

// A media file of the project's own Media folder that the project imported, saved and then
// lost through undo and a later edit: only the file on disk before the close still names it.
QString abandonedMedia(LifecycleFixture& editor, const QString& name)
{
    // Needs an open project. The video is put in its Media folder before the import, so the asset
    // names a file the project may clean up.
    const QString file
        = videoAt(QFileInfo(editor->openProjectPath()).absolutePath() + QStringLiteral("/Media/") + name);
    editor->importVideos({QUrl::fromLocalFile(file)});
    EXPECT_TRUE(waitIdle(*editor));
    EXPECT_EQ(currentProject(*editor).assets.size(), 1);
    EXPECT_TRUE(editor->autoSave());
    // Undo takes the asset out of the current state, but redo could still bring it back. The
    // option set next is a new edit, which drops that redo step.
    editor->undo();
    EXPECT_TRUE(currentProject(*editor).assets.isEmpty());
    EXPECT_TRUE(editor->setProjectOption(QStringLiteral("floatPipeline"), true));
    EXPECT_FALSE(editor->canRedo());
    return file;
}

TEST(LifecycleFinalise, ReferenceModeDeletesMediaNoStateUsesAnyMore)
{
    LifecycleFixture editor;
    editor->newProject();
    // Lies in the same Media folder but is not imported. A close that cleared the folder by its
    // contents, and not by what projects once named, would take it too.
    const QString stranger
        = videoAt(QFileInfo(editor->openProjectPath()).absolutePath() + QStringLiteral("/Media/stranger.mp4"));
    const QString file = abandonedMedia(editor, QStringLiteral("old.mp4"));
    ASSERT_TRUE(editor->returnToProjects());
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_TRUE(QFileInfo(stranger).isFile()) << "a file nothing ever named stays";
}

TEST(LifecycleFinalise, AnUnreadableListedProjectBlocksAllDeletion)
{
    LifecycleFixture editor;
    // Saved in the projects home in the usual folder layout, before the project is made, so that
    // it is among the listed projects at the close.
    const QString garbage = QDir(editor.home.path()).filePath(QStringLiteral("broken/broken.tesk"));
    QDir().mkpath(QFileInfo(garbage).absolutePath());
    writeFile(garbage, "{ not a project");
    editor->newProject();
    const QString file = abandonedMedia(editor, QStringLiteral("old.mp4"));
    ASSERT_TRUE(editor->returnToProjects());
    // The same steps delete the file in the test above. Here one listed project cannot be read, so
    // it might use the file, and the file stays.
    EXPECT_TRUE(QFileInfo(file).isFile());
}

TEST(LifecycleRename, TheAgentSessionsFollowTheProject)
{
    LifecycleFixture editor;
    editor->newProject();
    const QString first = QFileInfo(editor->openProjectPath()).absolutePath();
    EXPECT_FALSE(QFileInfo::exists(QDir(first).filePath(QStringLiteral("sessions"))))
        << "made on the agent's first use";
    // Sessions kept beside the project, as the agent leaves them once used.
    writeFile(QDir(first).filePath(QStringLiteral("sessions/active.json")), "{}");

    ASSERT_TRUE(editor->renameProject(QStringLiteral("Holiday")));
    const QString second = QDir(editor.home.path()).filePath(QStringLiteral("Holiday"));
    EXPECT_TRUE(QFileInfo(QDir(second).filePath(QStringLiteral("sessions"))).isDir());
    EXPECT_FALSE(QFileInfo::exists(first)) << "the old folder is empty once the sessions moved, and goes";

    // A sessions folder that is a link stays where it is; the rename is done all the same.
    QTemporaryDir elsewhere;
    const QString linked = elsewhere.filePath(QStringLiteral("sessions"));
    // The real folder is moved away and a link put in its place, so sessions still opens as a
    // folder but is not one of the project's own.
    ASSERT_TRUE(QDir().rename(QDir(second).filePath(QStringLiteral("sessions")), linked));
    ASSERT_TRUE(QFile::link(linked, QDir(second).filePath(QStringLiteral("sessions"))));
    QSignalSpy errors(editor.editor.get(), &EditorController::error);
    // The rename answers true although an error is reported: the project is stored under its new
    // name, and the message concerns just the sessions that stayed behind.
    ASSERT_TRUE(editor->renameProject(QStringLiteral("Trip")));
    EXPECT_EQ(editor->projectName(), QStringLiteral("Trip"));
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(
        errors.at(0).at(0).toString(), QStringLiteral("工程已保存，但会话目录暂时无法迁移，请结束助手任务后重试。"));
    EXPECT_TRUE(QFileInfo(linked).isDir());
}

} // namespace
} // namespace tesk
