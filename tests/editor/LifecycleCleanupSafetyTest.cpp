/*
 * Checks which media files a closing project may delete, first by calling mediaFilesToDelete on
 * hand-built MediaCleanup values, then through a whole editor. CleanupFolder supplies a fresh
 * project on disk, the two tables add one layout or one piece of knowledge to it, and the loops
 * expect either an empty list or the canonical path of the named file. The project reader is
 * passed in as an argument, so a test can fail on an unwanted read or record which projects were
 * read. The last tests cover what closing and periodic saving report, and where a project outside
 * the projects root is saved.
 */
#include "../media/MediaFixtures.h"
#include "EditorTestSupport.h"
#include "HostileFiles.h"

#include "editor/Lifecycle/MediaCleanup.h"
#include "model/ProjectFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

namespace tesk {
namespace {

// Makes the parent folders first, so a case can name a nested path in one call. An existing file
// is truncated and a short write counts as failure. The layout lambdas ignore the result; the loop
// that runs them checks that the guarded file exists.
bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    return file.write(bytes) == bytes.size();
}

QString projectFolder(EditorController& editor)
{
    return QFileInfo(editor.openProjectPath()).absolutePath();
}

// Each case lays out files around a fresh project and names one path as
// the media of a deleted asset; the close must leave `guarded` in place.
struct Layout {
    // The real file that has to survive. With a link or a dot-dot path it is spelled differently
    // from deletedPath, though both lead to the same data.
    QString guarded;
    QString deletedPath;
};

// `prepare` is a plain function pointer, so the lambdas in the table cannot capture: whatever a
// case needs has to come in through the three paths.
struct SafetyCase {
    const char* name;
    Layout (*prepare)(const QString& folder, const QString& outside, const QString& projectFile);
};

const SafetyCase kCases[] = {
    {"media folder linked to the user's footage",
        [](const QString& folder, const QString& outside, const QString&) {
            const QString footage = outside + QStringLiteral("/clip.mp4");
            writeBytes(footage, "footage");
            // QFile::link takes the target first, so Media becomes a link to the outside folder.
            // The path returned below starts with the project's Media folder as text, yet the file
            // lies elsewhere.
            QFile::link(outside, folder + QStringLiteral("/Media"));
            return Layout{footage, folder + QStringLiteral("/Media/clip.mp4")};
        }},
    {"recordings folder linked to the user's footage",
        [](const QString& folder, const QString& outside, const QString&) {
            const QString footage = outside + QStringLiteral("/take.wav");
            writeBytes(footage, "footage");
            QFile::link(outside, folder + QStringLiteral("/recordings"));
            return Layout{footage, folder + QStringLiteral("/recordings/take.wav")};
        }},
    {"file link inside Media pointing outside",
        [](const QString& folder, const QString& outside, const QString&) {
            const QString footage = outside + QStringLiteral("/clip.mp4");
            writeBytes(footage, "footage");
            QDir().mkpath(folder + QStringLiteral("/Media"));
            // Media is a real folder here and the last component is the link, so looking at the
            // parent folder alone would not show that the path leads outside.
            QFile::link(footage, folder + QStringLiteral("/Media/clip.mp4"));
            return Layout{footage, folder + QStringLiteral("/Media/clip.mp4")};
        }},
    {"sub-folder link inside Media pointing outside",
        [](const QString& folder, const QString& outside, const QString&) {
            const QString footage = outside + QStringLiteral("/clip.mp4");
            writeBytes(footage, "footage");
            QDir().mkpath(folder + QStringLiteral("/Media"));
            // The link sits in the middle of the path: both Media and clip.mp4 are real, and the
            // step between them leaves the project.
            QFile::link(outside, folder + QStringLiteral("/Media/shared"));
            return Layout{footage, folder + QStringLiteral("/Media/shared/clip.mp4")};
        }},
    {"dot-dot path leaving Media",
        [](const QString& folder, const QString&, const QString&) {
            const QString mine = folder + QStringLiteral("/mine.mp4");
            writeBytes(mine, "mine");
            // The folder has to exist, because the system resolves Media/../mine.mp4 by walking
            // through it.
            QDir().mkpath(folder + QStringLiteral("/Media"));
            return Layout{mine, folder + QStringLiteral("/Media/../mine.mp4")};
        }},
    {"dot-dot path leaving the project folder",
        [](const QString& folder, const QString& outside, const QString&) {
            const QString footage = outside + QStringLiteral("/clip.mp4");
            writeBytes(footage, "footage");
            QDir().mkpath(folder + QStringLiteral("/Media"));
            // Gives a run of ../ steps up from Media and then the way down to clip.mp4, so the
            // joined path again begins with the Media folder as text.
            const QString relative = QDir(folder + QStringLiteral("/Media")).relativeFilePath(footage);
            return Layout{footage, folder + QStringLiteral("/Media/") + relative};
        }},
    {"letter-case variant of the media folder",
        [](const QString& folder, const QString&, const QString&) {
            // Where the file system tells letter cases apart, MEDIA is a different folder from
            // Media, and what lies in it belongs to the user.
            const QString mine = folder + QStringLiteral("/MEDIA/clip.mp4");
            writeBytes(mine, "mine");
            return Layout{mine, mine};
        }},
    {"user's file beside the project file",
        [](const QString& folder, const QString&, const QString&) {
            const QString mine = folder + QStringLiteral("/clip.mp4");
            writeBytes(mine, "mine");
            return Layout{mine, mine};
        }},
    {"asset path naming the project file",
        [](const QString&, const QString&, const QString& projectFile) {
            return Layout{projectFile, projectFile};
        }},
    {"link in Media naming the project file",
        [](const QString& folder, const QString&, const QString& projectFile) {
            QDir().mkpath(folder + QStringLiteral("/Media"));
            QFile::link(projectFile, folder + QStringLiteral("/Media/clip.mp4"));
            return Layout{projectFile, folder + QStringLiteral("/Media/clip.mp4")};
        }},
    {"project file inside Media",
        [](const QString& folder, const QString&, const QString&) {
            // The suffix is in capitals, so a comparison with .tesk that heeds letter case would
            // not recognise this as a project file.
            const QString other = folder + QStringLiteral("/Media/Other.TESK");
            writeBytes(other, "{}");
            return Layout{other, other};
        }},
};

// A project folder of its own with a saved, empty project file in it.
struct CleanupFolder {
    QTemporaryDir root;
    // Stands for a place of the user's own. It is a separate directory, so nothing in it lies
    // under the project folder.
    QTemporaryDir outside;
    // Members are initialised in the order they are declared: root has to come before folder, and
    // folder before projectFile, as each is built from the one above.
    QString folder = root.filePath(QStringLiteral("Trip"));
    QString projectFile = folder + QStringLiteral("/Trip.tesk");

    CleanupFolder()
    {
        QDir().mkpath(folder);
        EXPECT_TRUE(saveProject(projectFile, Project()));
    }

    // The least a close knows: the project being closed, the deleted paths, and a project list
    // holding just that project. The kept and earlier states stay empty, so no project uses the
    // file until a case adds one.
    MediaCleanup cleanup(const QStringList& deleted) const
    {
        MediaCleanup cleanup;
        cleanup.projectFile = projectFile;
        cleanup.deletedMediaPaths = deleted;
        cleanup.listedProjects = {projectFile};
        return cleanup;
    }
};

// The path is stored exactly as given, which lets a case record an odd spelling of the same file.
Project projectUsing(const QString& path)
{
    Project project;
    Asset asset;
    asset.id = newId();
    asset.path = path;
    asset.durationMs = 1000;
    asset.frameRate = 30.0;
    project.assets.append(asset);
    return project;
}

// The reader for places where reading would be a mistake. ADD_FAILURE marks the test as failed but
// lets it run on, and false tells the caller that the read did not succeed.
bool readNothing(const QString&, Project&)
{
    ADD_FAILURE() << "no listed project needs reading";
    return false;
}

bool readFile(const QString& path, Project& project)
{
    return loadProject(path, project);
}

TEST(LifecycleCleanupSafety, NothingOutsideTheOwnMediaFoldersIsChosen)
{
    for (const SafetyCase& safety : kCases) {
        SCOPED_TRACE(safety.name);
        const CleanupFolder place;
        const Layout layout = safety.prepare(place.folder, place.outside.path(), place.projectFile);
        // A file that was never made would also lead to an empty list and prove nothing, so the
        // layout is checked before the choice.
        ASSERT_TRUE(QFileInfo::exists(layout.guarded));
        EXPECT_EQ(mediaFilesToDelete(place.cleanup({layout.deletedPath}), readNothing), QStringList());
    }
}

// Each case names one file inside the project's Media folder as the media of a deleted asset,
// then says what else the close knows; the file goes only where `goes` says so.
struct ChoiceCase {
    const char* name;
    // Changes a cleanup that already names `file` as deleted; `place` is for cases that put
    // further projects on disk.
    void (*arrange)(MediaCleanup& cleanup, const QString& file, const CleanupFolder& place);
    bool goes;
};

const ChoiceCase kChoices[] = {
    {"nothing uses it any more", [](MediaCleanup&, const QString&, const CleanupFolder&) {}, true},
    {"an earlier state used it, none does now",
        [](MediaCleanup& cleanup, const QString& file, const CleanupFolder&) {
            // With the deleted list empty, the earlier state is the one remaining lead to the
            // file, so this shows that earlier states supply candidates too.
            cleanup.deletedMediaPaths.clear();
            cleanup.earlier.append(projectUsing(file));
        },
        true},
    {"the kept project still uses it",
        [](MediaCleanup& cleanup, const QString& file, const CleanupFolder&) {
            cleanup.kept.append(projectUsing(file));
        },
        false},
    {"the kept project reaches it through another spelling",
        [](MediaCleanup& cleanup, const QString& file, const CleanupFolder&) {
            // Media/../Media/clip.mp4 and Media/clip.mp4 are one file, so use has to be judged by
            // the file reached and not by equal text.
            cleanup.kept.append(projectUsing(QFileInfo(file).absolutePath() + QStringLiteral("/../Media/clip.mp4")));
        },
        false},
    {"another listed project uses it",
        [](MediaCleanup& cleanup, const QString& file, const CleanupFolder& place) {
            const QString other = place.root.filePath(QStringLiteral("Other/Other.tesk"));
            QDir().mkpath(QFileInfo(other).absolutePath());
            // A failed ASSERT_ leaves just this lambda. The loop then goes on with the cleanup as
            // it stands, the failure already recorded.
            ASSERT_TRUE(saveProject(other, projectUsing(file)));
            cleanup.listedProjects.append(other);
        },
        false},
    {"a project beside it at a letter-case variant path uses it",
        [](MediaCleanup& cleanup, const QString& file, const CleanupFolder& place) {
            // Trip.TESK and Trip.tesk are two files where letter case counts. Taking this one for
            // the open project would skip reading it, and its use of the clip would go unnoticed.
            const QString other = place.folder + QStringLiteral("/Trip.TESK");
            ASSERT_TRUE(saveProject(other, projectUsing(file)));
            cleanup.listedProjects.append(other);
        },
        false},
    {"a listed project is missing",
        [](MediaCleanup& cleanup, const QString&, const CleanupFolder& place) {
            // Nothing is saved at this path. What the lost project used cannot be known, so the
            // clip has to stay.
            cleanup.listedProjects.append(place.root.filePath(QStringLiteral("Gone/Gone.tesk")));
        },
        false},
    {"a listed project is a named pipe",
        [](MediaCleanup& cleanup, const QString&, const CleanupFolder& place) {
            const QString pipe = place.root.filePath(QStringLiteral("Pipe.tesk"));
            // Relies on the pipe being the first entry of hostileFiles(). An ordinary open for
            // reading waits on a pipe that has no writer, so a listed project of this kind could
            // hang a close.
            ASSERT_TRUE(test::hostileFiles().first().place(pipe, kMaxProjectFileBytes));
            cleanup.listedProjects.append(pipe);
        },
        false},
};

TEST(LifecycleCleanupSafety, MediaGoOnlyWhereNoProjectUsesThem)
{
    for (const ChoiceCase& choice : kChoices) {
        SCOPED_TRACE(choice.name);
        const CleanupFolder place;
        const QString file = place.folder + QStringLiteral("/Media/clip.mp4");
        ASSERT_TRUE(writeBytes(file, "clip"));
        MediaCleanup cleanup = place.cleanup({file});
        choice.arrange(cleanup, file, place);
        const QStringList chosen = mediaFilesToDelete(cleanup, readFile);
        // The expected entry has its links resolved: the temporary folder may itself be reached
        // through a link, and the plain path would then not match.
        EXPECT_EQ(chosen, choice.goes ? QStringList{QFileInfo(file).canonicalFilePath()} : QStringList());
    }
}

TEST(LifecycleCleanupSafety, ListedProjectsAreReadOnlyWhenAFileCouldGo)
{
    const CleanupFolder place;
    const QString other = place.root.filePath(QStringLiteral("Other/Other.tesk"));
    QDir().mkpath(QFileInfo(other).absolutePath());
    ASSERT_TRUE(saveProject(other, Project()));
    MediaCleanup cleanup = place.cleanup({});
    cleanup.listedProjects.append(other);
    EXPECT_TRUE(mediaFilesToDelete(cleanup, readNothing).isEmpty()) << "nothing to delete, nothing read";

    const QString file = place.folder + QStringLiteral("/recordings/take.wav");
    ASSERT_TRUE(writeBytes(file, "wave"));
    // The same cleanup now has one candidate, so Other.tesk has to be read to rule out that it
    // uses the take.
    cleanup.deletedMediaPaths = {file};
    QStringList read;
    const QStringList chosen = mediaFilesToDelete(cleanup, [&read](const QString& path, Project& project) {
        read.append(path);
        return loadProject(path, project);
    });
    EXPECT_EQ(chosen, QStringList{QFileInfo(file).canonicalFilePath()});
    EXPECT_EQ(read, QStringList{other}) << "the open project is not read back";
}

TEST(LifecycleCleanupSafety, MediaOfAnUndoneImportInsideRecordingsStillGoes)
{
    EditorFixture editor;
    // Goes through a real close. The recording is imported and the import undone, so at the close
    // no current asset names the file, but an undone state does.
    editor->newProject();
    const QString folder = projectFolder(*editor);
    const QString stale = folder + QStringLiteral("/recordings/recording-1.wav");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(stale).absolutePath()));
    // QFile::copy neither makes folders nor replaces a file, hence the mkpath before it.
    ASSERT_TRUE(QFile::copy(testing::MediaFixtures::wav(), stale));
    editor->importVideos({QUrl::fromLocalFile(stale)});
    ASSERT_TRUE(QTest::qWaitFor([&editor] { return !editor->isBusy(); }, 60000));
    ASSERT_EQ(currentProject(*editor).assets.size(), 1);
    editor->undo();
    ASSERT_TRUE(currentProject(*editor).assets.isEmpty());
    ASSERT_TRUE(editor->returnToProjects());
    EXPECT_FALSE(QFileInfo::exists(stale)) << "only the undone state named it";
}

TEST(LifecycleClose, TheWindowLearnsWhetherTheEditorWasLeft)
{
    EditorFixture editor;
    editor->newProject();
    bool left = false;
    // invokeMethod fails when no invokable method has this name and return type, so the test
    // covers the call by name as well as its answer. `left` starts as false, so true can come just
    // from the call.
    ASSERT_TRUE(QMetaObject::invokeMethod(editor.editor.get(), "closeEditor", Q_RETURN_ARG(bool, left)));
    EXPECT_TRUE(left);
    EXPECT_FALSE(editor->isEditing());
}

TEST(LifecycleAutosave, ThePeriodicSaveTellsWhetherItWrote)
{
    EditorFixture editor;
    editor->newProject();
    // Starts as true, so that the false expected below has to come from the call.
    bool wrote = true;
    ASSERT_TRUE(QMetaObject::invokeMethod(editor.editor.get(), "autoSaveIfChanged", Q_RETURN_ARG(bool, wrote)));
    EXPECT_FALSE(wrote) << "nothing changed since the last save";
    editor->toggleTrackControl(false, QStringLiteral("locked"));
    ASSERT_TRUE(QMetaObject::invokeMethod(editor.editor.get(), "autoSaveIfChanged", Q_RETURN_ARG(bool, wrote)));
    EXPECT_TRUE(wrote);
}

TEST(LifecycleSave, AProjectInACaseVariantOfTheProjectsRootStaysInPlace)
{
    QTemporaryDir base;
    const QString root = base.filePath(QStringLiteral("Projects"));
    const QString variant = base.filePath(QStringLiteral("projects"));
    ASSERT_TRUE(QDir().mkpath(root));
    ASSERT_TRUE(QDir().mkpath(variant + QStringLiteral("/Trip")));
    // The root is Projects while both saved files lie under projects. A comparison that ignores
    // letter case would take them for projects inside the root.
    EditorController editor(nullptr, root);
    const QString loose = variant + QStringLiteral("/loose.tesk");
    const QString trip = variant + QStringLiteral("/Trip/Trip.tesk");
    ASSERT_TRUE(saveProject(loose, Project()));
    ASSERT_TRUE(saveProject(trip, Project()));

    editor.openProject(QUrl::fromLocalFile(loose));
    ASSERT_TRUE(QTest::qWaitFor([&editor] { return editor.isEditing() && !editor.isBusy(); }, 60000));
    ASSERT_TRUE(editor.autoSave());
    EXPECT_EQ(editor.openProjectPath().toStdString(), loose.toStdString());
    EXPECT_TRUE(QFileInfo(loose).isFile());

    editor.openProject(QUrl::fromLocalFile(trip));
    // isEditing is already true from the first project, so the wait looks at the path to know that
    // the second one has opened.
    ASSERT_TRUE(
        QTest::qWaitFor([&editor, &trip] { return editor.openProjectPath() == trip && !editor.isBusy(); }, 60000));
    ASSERT_TRUE(editor.renameProject(QStringLiteral("Holiday")));
    EXPECT_EQ(editor.openProjectPath().toStdString(), trip.toStdString())
        << "a project outside the root is saved in place";
    EXPECT_TRUE(QFileInfo(trip).isFile());
}

} // namespace
} // namespace tesk
