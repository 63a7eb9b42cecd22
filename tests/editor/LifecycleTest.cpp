#include "../media/MediaFixtures.h"
#include "LifecycleTestAccess.h"
#include "TestFiles.h"

#include "editor/Import/MediaSidecar.h"
#include "model/ProjectFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace tesk {
namespace {

using tesk::test::writeFile;

using L = LifecycleTestAccess;
using testing::MediaFixtures;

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
    EXPECT_TRUE(L::autosaveTimer(*editor).isActive());
    EXPECT_EQ(editor->statusText(), QStringLiteral("新建工程 · 将媒体文件拖到素材区或时间线"));

    editor->importVideos({QUrl::fromLocalFile(MediaFixtures::silentVideo())});
    ASSERT_TRUE(waitIdle(*editor));
    ASSERT_TRUE(editor->autoSave());
    EXPECT_TRUE(L::savedProject(*editor) == L::project(*editor));
    ASSERT_TRUE(editor->returnToProjects());
    EXPECT_FALSE(editor->isEditing());
    EXPECT_FALSE(L::autosaveTimer(*editor).isActive());
    EXPECT_EQ(editor->statusText(), QStringLiteral("工程已保存 · 可以随时继续创作"));

    editor->openRecentProject(path + QStringLiteral("-not-listed"));
    EXPECT_FALSE(editor->isBusy());
    editor->openRecentProject(path);
    ASSERT_TRUE(waitIdle(*editor));
    ASSERT_TRUE(editor->isEditing());
    EXPECT_EQ(editor->openProjectPath(), path);
    ASSERT_EQ(L::project(*editor).assets.size(), 1);
    EXPECT_EQ(editor->statusText(), QStringLiteral("工程已打开"));
    EXPECT_EQ(editor->assetThumbnails().size(), 1);
    EXPECT_EQ(entered.count(), 2);
}

TEST(LifecycleProjects, OpeningRefusesAProjectWhoseMediaCannotBeRead)
{
    LifecycleFixture editor;
    editor->newProject();
    const QString broken = QFileInfo(editor->openProjectPath()).absolutePath() + QStringLiteral("/broken.mp4");
    writeFile(broken, "not a video");
    Asset asset;
    asset.id = newId();
    asset.path = broken;
    asset.durationMs = 1000;
    asset.frameRate = 30.0;
    L::project(*editor).assets.append(asset);
    ASSERT_TRUE(editor->autoSave());
    const QString path = editor->openProjectPath();
    ASSERT_TRUE(editor->returnToProjects());
    QSignalSpy errors(editor.editor.get(), &EditorController::error);
    editor->openProject(QUrl::fromLocalFile(path));
    ASSERT_TRUE(waitIdle(*editor));
    EXPECT_FALSE(editor->isEditing());
    EXPECT_EQ(editor->statusText(), QStringLiteral("素材读取失败，当前工程已保留。"));
    ASSERT_EQ(errors.count(), 1);
    EXPECT_TRUE(errors.at(0).at(0).toString().startsWith(QStringLiteral("无法读取素材：")));

    editor->openProject(QUrl(QStringLiteral("https://example.com/x.tesk")));
    ASSERT_EQ(errors.count(), 2);
    EXPECT_EQ(errors.at(1).at(0).toString(), QStringLiteral("请选择本地工程。"));
}

TEST(LifecycleProjects, OpeningWithAMissingResourceDoesNotWaitForever)
{
    LifecycleFixture editor;
    editor->newProject();
    Asset asset;
    asset.id = newId();
    asset.path = QFileInfo(editor->openProjectPath()).absolutePath() + QStringLiteral("/gone.mp4");
    asset.durationMs = 1000;
    asset.frameRate = 30.0;
    L::project(*editor).assets.append(asset);
    L::project(*editor).library.insert(asset.id,
        QJsonObject{{QStringLiteral("resourceId"), QStringLiteral("r1")},
            {QStringLiteral("resourceFile"), QStringLiteral("a.mp4")},
            {QStringLiteral("resourceVersion"), QStringLiteral("1")}});
    ASSERT_TRUE(editor->autoSave());
    const QString path = editor->openProjectPath();
    ASSERT_TRUE(editor->returnToProjects());
    QSignalSpy errors(editor.editor.get(), &EditorController::error);
    editor->openProject(QUrl::fromLocalFile(path));
    // The catalogue knows no resource and the download fails: the batch goes on past the asset.
    ASSERT_TRUE(waitIdle(*editor));
    ASSERT_GE(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(0).toString(), QStringLiteral("在线资源暂不可用。"));
}

TEST(LifecycleProjects, OpeningTrustsAMatchingSidecar)
{
    LifecycleFixture editor;
    const QString video = MediaFixtures::silentVideo();
    editor->importVideos({QUrl::fromLocalFile(video)});
    ASSERT_TRUE(waitIdle(*editor));
    Project& project = L::project(*editor);
    ASSERT_EQ(project.assets.size(), 1);
    const Asset record = project.assets.at(0);
    project.library.insert(record.id, QJsonObject{{QStringLiteral("resourceId"), QStringLiteral("r1")}});
    const QString thumbnail = MediaFixtures::folder() + QStringLiteral("/sidecar-thumb.png");
    writeFile(thumbnail, "png");
    ASSERT_TRUE(writeMediaSidecar(video, mediaSidecarFor(video, record, thumbnail)));
    ASSERT_TRUE(editor->autoSave());
    const QString path = editor->openProjectPath();
    ASSERT_TRUE(editor->returnToProjects());

    QStringList statuses;
    QObject::connect(editor.editor.get(), &EditorController::changed,
        [&statuses, &editor] { statuses.append(editor->statusText()); });
    editor->openProject(QUrl::fromLocalFile(path));
    ASSERT_TRUE(waitIdle(*editor));
    ASSERT_TRUE(editor->isEditing());
    for (const QString& status : std::as_const(statuses))
        EXPECT_FALSE(status.startsWith(QStringLiteral("正在读取素材"))) << status.toStdString();
    EXPECT_EQ(editor->assetThumbnails().value(record.id), thumbnail);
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
    writeFile(exports.filePath(taken + QLatin1Char('/') + taken + QStringLiteral(".tesk")), "someone else's");
    editor->saveProject(QUrl::fromLocalFile(exports.path()));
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
    editor->importVideos({QUrl::fromLocalFile(MediaFixtures::png())});
    ASSERT_TRUE(waitIdle(*editor));
    const QString old = editor->openProjectPath();
    ASSERT_EQ(L::undoStack(*editor).size(), 1);

    QSignalSpy errors(editor.editor.get(), &EditorController::error);
    EXPECT_FALSE(editor->renameProject(QStringLiteral("   ")));
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(0).toString(), QStringLiteral("工程名称不能为空。"));

    ASSERT_TRUE(editor->renameProject(QStringLiteral("  Holiday  ")));
    const QString renamed = QDir(editor.home.path()).filePath(QStringLiteral("Holiday/Holiday.tesk"));
    EXPECT_EQ(editor->openProjectPath(), renamed);
    EXPECT_TRUE(QFileInfo(renamed).isFile());
    EXPECT_FALSE(QFileInfo::exists(old));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(old).absolutePath())) << "the empty old folder goes";
    EXPECT_FALSE(recentPaths(*editor).contains(old));
    EXPECT_EQ(editor->projectName(), QStringLiteral("Holiday"));
    EXPECT_EQ(L::undoStack(*editor).at(0).project.name, QStringLiteral("Holiday"));
    EXPECT_TRUE(editor->renameProject(QStringLiteral("Holiday")));

    ASSERT_TRUE(editor->renameProject(QString(200, QLatin1Char('n'))));
    EXPECT_EQ(editor->projectName().size(), 120);
}

TEST(LifecycleDelete, OnlyFromTheProjectWindow)
{
    LifecycleFixture editor;
    editor->newProject();
    const QString path = editor->openProjectPath();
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
    QTimer& timer = L::autosaveTimer(*editor);
    ASSERT_TRUE(timer.isActive());
    EXPECT_EQ(timer.interval(), 60000);
    timer.start(30);
    QTest::qWait(200);
    EXPECT_FALSE(L::lastAutoSave(*editor).isValid()) << "an unchanged project is not written";

    L::project(*editor).canvasWidth = 1280;
    ASSERT_TRUE(QTest::qWaitFor([&editor] { return L::lastAutoSave(*editor).isValid(); }, 5000));
    EXPECT_FALSE(editor->autoSaveTime().isEmpty());
    Project stored;
    ASSERT_TRUE(loadProject(editor->openProjectPath(), stored));
    EXPECT_EQ(stored.canvasWidth, 1280);

    // Not while busy.
    const QDateTime saved = L::lastAutoSave(*editor);
    L::project(*editor).canvasWidth = 1080;
    L::busy(*editor) = true;
    QTest::qWait(200);
    EXPECT_EQ(L::lastAutoSave(*editor), saved);
    L::busy(*editor) = false;
}

TEST(LifecycleAutosave, IntervalIsKeptWithinOneToThirtyMinutes)
{
    // Values that reach the settings store around the preference setter.
    for (const auto& [stored, minutes] : {std::pair{0, 1}, std::pair{-5, 1}, std::pair{45, 30}, std::pair{7, 7}}) {
        QSettings().setValue(QStringLiteral("preferences/autosaveMinutes"), stored);
        LifecycleFixture editor;
        EXPECT_EQ(L::autosaveTimer(*editor).interval(), minutes * 60000) << stored;
    }
    LifecycleFixture editor;
    ASSERT_TRUE(editor->preferencesObject()->setValue(QStringLiteral("autosaveMinutes"), 5));
    EXPECT_EQ(L::autosaveTimer(*editor).interval(), 300000);
}

TEST(LifecycleFinalise, CopyModeCopiesPrunesAndKeepsUserFiles)
{
    LifecycleFixture editor;
    const QString video = MediaFixtures::silentVideo();
    editor->importVideos({QUrl::fromLocalFile(video)});
    ASSERT_TRUE(waitIdle(*editor));
    const QString folder = QFileInfo(editor->openProjectPath()).absolutePath();
    Project& project = L::project(*editor);
    QJsonObject settings;
    settings.insert(QStringLiteral("importMode"), QStringLiteral("copy"));
    project.library.insert(QStringLiteral("projectSettings"), settings);

    // A generated still that nothing uses, and a user's file beside the project file.
    const QString generated = folder + QStringLiteral("/media/gen.png");
    QDir().mkpath(folder + QStringLiteral("/media"));
    QImage still(16, 16, QImage::Format_RGB32);
    still.fill(Qt::white);
    ASSERT_TRUE(still.save(generated));
    Asset unused;
    unused.id = newId();
    unused.path = generated;
    unused.durationMs = 5000;
    unused.width = 16;
    unused.height = 16;
    unused.frameRate = 30.0;
    unused.stillImage = true;
    unused.internalGenerated = true;
    project.assets.append(unused);
    const QString mine = folder + QStringLiteral("/mine.mp4");
    QFile::copy(video, mine);
    L::deletedMediaPaths(*editor).append(mine);
    const QString videoId = project.assets.at(0).id;

    QSignalSpy completed(editor.editor.get(), &EditorController::taskCompleted);
    ASSERT_TRUE(editor->returnToProjects());
    const Project& closed = L::project(*editor);
    ASSERT_EQ(closed.assets.size(), 1);
    const QString copy = closed.assets.at(0).path;
    EXPECT_TRUE(copy.startsWith(folder + QStringLiteral("/Media/")));
    EXPECT_TRUE(copy.endsWith(QStringLiteral("_silent.mp4")));
    EXPECT_TRUE(QFileInfo(copy).isFile());
    EXPECT_EQ(QFileInfo(copy).size(), QFileInfo(video).size());
    EXPECT_TRUE(QFileInfo(video).isFile()) << "the source stays";
    EXPECT_EQ(closed.library.value(videoId).toObject().value(QStringLiteral("name")).toString(),
        QStringLiteral("silent.mp4"));
    EXPECT_FALSE(QFileInfo::exists(generated)) << "unreferenced generated media go";
    EXPECT_TRUE(QFileInfo(mine).isFile()) << "a user's file beside the project file stays";

    Project stored;
    ASSERT_TRUE(loadProject(editor->openProjectPath(), stored));
    ASSERT_EQ(stored.assets.size(), 1);
    EXPECT_EQ(QFileInfo(stored.assets.at(0).path).canonicalFilePath(), QFileInfo(copy).canonicalFilePath());
    ASSERT_TRUE(QTest::qWaitFor([&completed] { return completed.count() > 0; }, 2000));
    EXPECT_EQ(completed.last().at(0).toString(), QStringLiteral("工程素材复制完成"));
}

TEST(LifecycleFinalise, MissingMediaStopsTheCopy)
{
    LifecycleFixture editor;
    editor->newProject();
    Project& project = L::project(*editor);
    Asset gone;
    gone.id = newId();
    gone.path = QDir(editor.home.path()).filePath(QStringLiteral("gone.mp4"));
    gone.durationMs = 1000;
    gone.frameRate = 30.0;
    project.assets.append(gone);
    project.library.insert(
        QStringLiteral("projectSettings"), QJsonObject{{QStringLiteral("importMode"), QStringLiteral("copy")}});
    const Project before = project;
    QSignalSpy errors(editor.editor.get(), &EditorController::error);
    EXPECT_FALSE(editor->returnToProjects());
    EXPECT_TRUE(editor->isEditing());
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(0).toString(), QStringLiteral("素材不存在，无法复制：") + gone.path);
    EXPECT_TRUE(L::project(*editor) == before);
}

} // namespace
} // namespace tesk

namespace tesk {
namespace {

// A media file of the project's own Media folder that a deleted asset named.
QString deletedMediaFile(LifecycleFixture& editor, const QString& name)
{
    const QString file = QFileInfo(editor->openProjectPath()).absolutePath() + QStringLiteral("/Media/") + name;
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile out(file);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("media");
    out.close();
    LifecycleTestAccess::deletedMediaPaths(*editor).append(file);
    return file;
}

TEST(LifecycleFinalise, ReferenceModeDeletesMediaOfDeletedAssets)
{
    LifecycleFixture editor;
    editor->newProject();
    const QString file = deletedMediaFile(editor, QStringLiteral("old.mp4"));
    ASSERT_TRUE(editor->returnToProjects());
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_TRUE(LifecycleTestAccess::deletedMediaPaths(*editor).isEmpty());
}

TEST(LifecycleFinalise, AnUnreadableListedProjectBlocksAllDeletion)
{
    LifecycleFixture editor;
    const QString garbage = QDir(editor.home.path()).filePath(QStringLiteral("broken/broken.tesk"));
    QDir().mkpath(QFileInfo(garbage).absolutePath());
    QFile out(garbage);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("{ not a project");
    out.close();
    editor->newProject();
    const QString file = deletedMediaFile(editor, QStringLiteral("old.mp4"));
    ASSERT_TRUE(editor->returnToProjects());
    EXPECT_TRUE(QFileInfo(file).isFile());
}

} // namespace
} // namespace tesk
