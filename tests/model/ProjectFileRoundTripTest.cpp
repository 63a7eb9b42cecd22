/*
 * Saves a richly filled project and loads it again, comparing both the objects and the bytes on
 * disk. The tests work in scratch folders and follow the stored paths in particular: written
 * relative to the project file's folder, they are resolved on loading against the folder the file
 * is then in. One test skips the disk and passes JSON straight from the writer to the reader, to
 * show which fields are left behind.
 */
#include "ProjectFileTestSupport.h"

#include <QFile>
#include <QJsonArray>

using namespace tesk;
using namespace tesk::projectfiletest;

namespace {

// Other timelines are kept as JSON, so their paths have to be dug out by key. A missing step
// yields an empty value and finally an empty string, not a crash.
QString snapshotLutPath(const Project& project)
{
    return project.otherTimelines.value(0)
        .value(QStringLiteral("clips"))
        .toArray()
        .at(0)
        .toObject()
        .value(QStringLiteral("transform"))
        .toObject()
        .value(QStringLiteral("visual"))
        .toObject()
        .value(QStringLiteral("gradeLutPath"))
        .toString();
}

} // namespace

TEST(ProjectFileRoundTrip, RichProjectLoadsEqualAndSavesTheSameBytes)
{
    const QString folder = scratchFolder();
    const Project project = richProject(folder);
    ASSERT_TRUE(project.valid());

    const QString path = folder + QStringLiteral("/rich.tesk");
    QString error;
    ASSERT_TRUE(saveProject(path, project, &error)) << error.toStdString();
    const QByteArray first = readBytes(path);

    Project loaded;
    ASSERT_TRUE(loadProject(path, loaded, &error)) << error.toStdString();
    EXPECT_TRUE(loaded == project);

    // Paths outside the folder come back in the same, cleaned form.
    EXPECT_EQ(loaded.assets.at(2).path, project.assets.at(2).path);
    EXPECT_EQ(loaded.clips.at(0).transform.visual, project.clips.at(0).transform.visual);
    EXPECT_EQ(loaded.texts.at(1).subtitle, project.texts.at(1).subtitle);
    EXPECT_EQ(snapshotLutPath(loaded), snapshotLutPath(project));
    EXPECT_FALSE(snapshotLutPath(loaded).contains(QStringLiteral("..")));

    // Saving what was loaded must reproduce the file byte for byte, so neither path cleaning nor
    // key order may drift between saves.
    ASSERT_TRUE(saveProject(path, loaded, &error)) << error.toStdString();
    EXPECT_EQ(readBytes(path), first);
}

TEST(ProjectFileRoundTrip, StoredPathsAreRelativeInTheFile)
{
    const QString folder = scratchFolder();
    const Project project = richProject(folder);
    const QString path = folder + QStringLiteral("/rich.tesk");
    QString error;
    ASSERT_TRUE(saveProject(path, project, &error)) << error.toStdString();
    const QByteArray bytes = readBytes(path);
    EXPECT_FALSE(bytes.contains(folder.toUtf8()));
    EXPECT_TRUE(bytes.contains(R"("path":"Media/clip.mp4")"));
    EXPECT_TRUE(bytes.contains(R"("path":"../Shared/song.mp3")"));
    EXPECT_TRUE(bytes.contains(R"("gradeLutPath":"../Shared/shared-look.cube")"));
}

TEST(ProjectFileRoundTrip, CopiedProjectResolvesAgainstItsNewFolder)
{
    const QString folder = scratchFolder();
    const Project project = richProject(folder);
    QString error;
    ASSERT_TRUE(saveProject(folder + QStringLiteral("/rich.tesk"), project, &error)) << error.toStdString();

    // The test copies the project file alone, so the expected media paths follow purely from the
    // new folder.
    const QString moved = scratchFolder(QStringLiteral("moved"));
    ASSERT_TRUE(QFile::copy(folder + QStringLiteral("/rich.tesk"), moved + QStringLiteral("/rich.tesk")));
    Project loaded;
    ASSERT_TRUE(loadProject(moved + QStringLiteral("/rich.tesk"), loaded, &error)) << error.toStdString();
    EXPECT_EQ(loaded.assets.at(0).path, moved + QStringLiteral("/Media/clip.mp4"));
    EXPECT_EQ(loaded.clips.at(0).transform.visual.value(QStringLiteral("gradeLutPath")).toString(),
        moved + QStringLiteral("/Media/look.cube"));
    EXPECT_EQ(loaded.assets.at(2).path, QDir::cleanPath(moved + QStringLiteral("/../Shared/song.mp3")));
}

TEST(ProjectFileRoundTrip, RelativeFilePathUsesItsAbsoluteFolder)
{
    const QString folder = scratchFolder();
    const Project project = richProject(folder);
    QString error;
    ASSERT_TRUE(saveProject(folder + QStringLiteral("/rich.tesk"), project, &error)) << error.toStdString();

    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder));
    Project loaded;
    const bool ok = loadProject(QStringLiteral("rich.tesk"), loaded, &error);
    // Restored before the ASSERT below, which leaves the test on failure and would strand later
    // tests in the scratch folder.
    QDir::setCurrent(previous);
    ASSERT_TRUE(ok) << error.toStdString();
    EXPECT_TRUE(loaded == project);
}

TEST(ProjectFileRoundTrip, FileOnlyFlagsDoNotTravel)
{
    const QString folder = scratchFolder();
    Project project = richProject(folder);
    // Both fields are given values other than those expected after the read, so a field that did
    // travel would show. The writer puts video for the primary track even though the audio flag is
    // set.
    project.minimumLength = 99999;
    project.primaryTrackAudio = true;
    const QJsonObject json = projectJson(project, QDir(folder));
    EXPECT_EQ(json.value(QStringLiteral("primaryTrack")).toString(), QStringLiteral("video"));
    Project loaded;
    QString error;
    ASSERT_TRUE(readProjectJson(json, QDir(folder), loaded, &error)) << error.toStdString();
    EXPECT_EQ(loaded.minimumLength, 0);
    EXPECT_FALSE(loaded.primaryTrackAudio);
}
