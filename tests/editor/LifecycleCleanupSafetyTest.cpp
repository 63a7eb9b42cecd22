#include "LifecycleTestAccess.h"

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

using L = LifecycleTestAccess;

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
    QString guarded;
    QString deletedPath;
};

struct SafetyCase {
    const char* name;
    Layout (*prepare)(const QString& folder, const QString& outside, const QString& projectFile);
};

const SafetyCase kCases[] = {
    {"media folder linked to the user's footage",
        [](const QString& folder, const QString& outside, const QString&) {
            const QString footage = outside + QStringLiteral("/clip.mp4");
            writeBytes(footage, "footage");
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
            QFile::link(footage, folder + QStringLiteral("/Media/clip.mp4"));
            return Layout{footage, folder + QStringLiteral("/Media/clip.mp4")};
        }},
    {"sub-folder link inside Media pointing outside",
        [](const QString& folder, const QString& outside, const QString&) {
            const QString footage = outside + QStringLiteral("/clip.mp4");
            writeBytes(footage, "footage");
            QDir().mkpath(folder + QStringLiteral("/Media"));
            QFile::link(outside, folder + QStringLiteral("/Media/shared"));
            return Layout{footage, folder + QStringLiteral("/Media/shared/clip.mp4")};
        }},
    {"dot-dot path leaving Media",
        [](const QString& folder, const QString&, const QString&) {
            const QString mine = folder + QStringLiteral("/mine.mp4");
            writeBytes(mine, "mine");
            QDir().mkpath(folder + QStringLiteral("/Media"));
            return Layout{mine, folder + QStringLiteral("/Media/../mine.mp4")};
        }},
    {"dot-dot path leaving the project folder",
        [](const QString& folder, const QString& outside, const QString&) {
            const QString footage = outside + QStringLiteral("/clip.mp4");
            writeBytes(footage, "footage");
            QDir().mkpath(folder + QStringLiteral("/Media"));
            const QString relative = QDir(folder + QStringLiteral("/Media")).relativeFilePath(footage);
            return Layout{footage, folder + QStringLiteral("/Media/") + relative};
        }},
    {"letter-case variant of the media folder",
        [](const QString& folder, const QString&, const QString&) {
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
            const QString other = folder + QStringLiteral("/Media/Other.TESK");
            writeBytes(other, "{}");
            return Layout{other, other};
        }},
};

TEST(LifecycleCleanupSafety, NothingOutsideTheOwnMediaFoldersIsDeleted)
{
    for (const SafetyCase& safety : kCases) {
        SCOPED_TRACE(safety.name);
        LifecycleFixture editor;
        QTemporaryDir outside;
        editor->newProject();
        const QString projectFile = editor->openProjectPath();
        const Layout layout = safety.prepare(projectFolder(*editor), outside.path(), projectFile);
        ASSERT_TRUE(QFileInfo::exists(layout.guarded));
        L::deletedMediaPaths(*editor).append(layout.deletedPath);
        ASSERT_TRUE(editor->returnToProjects());
        EXPECT_TRUE(QFileInfo(layout.guarded).isFile());
        Project stored;
        EXPECT_TRUE(loadProject(projectFile, stored)) << "the project file stays readable";
    }
}

TEST(LifecycleCleanupSafety, AProjectBesideItAtACaseVariantPathKeepsItsMedia)
{
    LifecycleFixture editor;
    editor->newProject();
    const QString folder = projectFolder(*editor);
    const QString shared = folder + QStringLiteral("/Media/shared.mp4");
    ASSERT_TRUE(writeBytes(shared, "shared"));

    // Another project in the same folder whose path differs only in letter case.
    const QFileInfo own(editor->openProjectPath());
    const QString otherPath = folder + QLatin1Char('/') + own.completeBaseName() + QStringLiteral(".TESK");
    Project other;
    Asset asset;
    asset.id = newId();
    asset.path = shared;
    asset.durationMs = 1000;
    asset.frameRate = 30.0;
    other.assets.append(asset);
    QString message;
    ASSERT_TRUE(saveProject(otherPath, other, &message)) << message.toStdString();

    L::deletedMediaPaths(*editor).append(shared);
    ASSERT_TRUE(editor->returnToProjects());
    EXPECT_TRUE(QFileInfo(shared).isFile());
    EXPECT_TRUE(QFileInfo(otherPath).isFile());
}

TEST(LifecycleCleanupSafety, MediaOfADeletedAssetInsideMediaStillGoes)
{
    LifecycleFixture editor;
    editor->newProject();
    const QString folder = projectFolder(*editor);
    const QString stale = folder + QStringLiteral("/recordings/recording-1.wav");
    ASSERT_TRUE(writeBytes(stale, "wave"));
    L::deletedMediaPaths(*editor).append(stale);
    ASSERT_TRUE(editor->returnToProjects());
    EXPECT_FALSE(QFileInfo::exists(stale));
}

TEST(LifecycleClose, TheWindowLearnsWhetherTheEditorWasLeft)
{
    LifecycleFixture editor;
    editor->newProject();
    bool left = false;
    ASSERT_TRUE(QMetaObject::invokeMethod(editor.editor.get(), "closeEditor", Q_RETURN_ARG(bool, left)));
    EXPECT_TRUE(left);
    EXPECT_FALSE(editor->isEditing());
}

TEST(LifecycleAutosave, ThePeriodicSaveTellsWhetherItWrote)
{
    LifecycleFixture editor;
    editor->newProject();
    bool wrote = true;
    ASSERT_TRUE(QMetaObject::invokeMethod(editor.editor.get(), "autoSaveIfChanged", Q_RETURN_ARG(bool, wrote)));
    EXPECT_FALSE(wrote) << "nothing changed since the last save";
    L::project(*editor).name = QStringLiteral("Changed");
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
    EditorController editor(nullptr, root);
    const QString loose = variant + QStringLiteral("/loose.tesk");
    const QString trip = variant + QStringLiteral("/Trip/Trip.tesk");
    ASSERT_TRUE(saveProject(loose, Project()));
    ASSERT_TRUE(saveProject(trip, Project()));

    editor.openProject(QUrl::fromLocalFile(loose));
    ASSERT_TRUE(QTest::qWaitFor([&editor] { return editor.isEditing() && !editor.isBusy(); }, 20000));
    ASSERT_TRUE(editor.autoSave());
    EXPECT_EQ(editor.openProjectPath().toStdString(), loose.toStdString());
    EXPECT_TRUE(QFileInfo(loose).isFile());

    editor.openProject(QUrl::fromLocalFile(trip));
    ASSERT_TRUE(
        QTest::qWaitFor([&editor, &trip] { return editor.openProjectPath() == trip && !editor.isBusy(); }, 20000));
    ASSERT_TRUE(editor.renameProject(QStringLiteral("Holiday")));
    EXPECT_EQ(editor.openProjectPath().toStdString(), trip.toStdString())
        << "a project outside the root is saved in place";
    EXPECT_TRUE(QFileInfo(trip).isFile());
}

} // namespace
} // namespace tesk
