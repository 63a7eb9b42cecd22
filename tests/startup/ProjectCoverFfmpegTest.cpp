/*
 * Checks how a project cover turns a media path into an ffmpeg run, with a shell script taking
 * ffmpeg's place. SetUp writes the script and points TESK_FFMPEG at it; the tests then read its
 * log to see whether it ran and with which arguments. As the script exits with 1, the tests judge
 * the command line and the missing layer, not a decoded picture. Runs append to one log, so a test
 * that makes several grabs removes it in between.
 */
#include "model/ProjectFile.h"
#include "model/ProjectLibrary.h"
#include "program/ProjectCover.h"
#include "program/ProjectCoverProvider.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace tesk {
namespace {

// Covers run ffmpeg on media named by a project file; a stand-in ffmpeg records every
// argument it is given, one per line, and fails, so the layer is left out.
class ProjectCoverFfmpeg : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = qEnvironmentVariable("TESK_TEST_TMP") + QStringLiteral("/cover-ffmpeg");
        // Cleared first because mkfifo and QFile::link fail on a name left over from an earlier
        // run, and an old log would add its arguments to the new ones.
        QDir(m_folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(m_folder));
        // arg() replaces %1 with the log path and leaves %s for the shell's printf. The quoted
        // "$@" keeps an argument with spaces on one line.
        const QString script = QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '%1'\nexit 1\n").arg(log());
        QFile file(m_folder + QStringLiteral("/ffmpeg"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(script.toUtf8());
        file.close();
        // Without the owner's execute bit the script could not start, and the log would stay empty
        // for the wrong reason.
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("TESK_FFMPEG", file.fileName().toUtf8());
    }
    void TearDown() override
    {
        qunsetenv("TESK_FFMPEG");
        // The working directory belongs to the whole process, so a test that moved into the
        // scratch folder must not leave later tests there.
        QDir::setCurrent(m_previousDir);
    }

    QString path(const QString& name) const { return m_folder + QLatin1Char('/') + name; }
    QString log() const { return path(QStringLiteral("arguments.log")); }

    // The arguments of every run so far; empty when ffmpeg never ran.
    QStringList recorded() const
    {
        QFile file(log());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // SkipEmptyParts drops the empty piece after the last newline, which would make the list
        // one longer than the expected one.
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QString mediaFile(const QString& name) const
    {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not really a video");
        return file.fileName();
    }

    static Asset video(const QString& mediaPath)
    {
        Asset asset;
        asset.id = newId();
        asset.path = mediaPath;
        asset.durationMs = 5000;
        asset.width = 320;
        asset.height = 180;
        asset.frameRate = 25;
        return asset;
    }

    static QStringList expectedArguments(const QString& seconds, const QString& media)
    {
        // The order counts, as the lists are compared element by element. Placed before -i, both
        // -ss and -protocol_whitelist apply to the input: ffmpeg seeks in it, and opens nothing
        // through it but the file protocol.
        return {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-ss"), seconds,
            QStringLiteral("-protocol_whitelist"), QStringLiteral("file"), QStringLiteral("-i"), media,
            QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-vf"),
            QStringLiteral("scale=768:432:force_original_aspect_ratio=decrease"), QStringLiteral("-f"),
            QStringLiteral("image2pipe"), QStringLiteral("-c:v"), QStringLiteral("png"), QStringLiteral("pipe:1")};
    }

    QString m_folder;
    QString m_previousDir = QDir::currentPath();
};

TEST_F(ProjectCoverFfmpeg, GrabsTheFrameAtTheClipsSourcePosition)
{
    const QString media = mediaFile(QStringLiteral("clip.mp4"));
    struct Case {
        const char* name;
        bool reversed;
        QString seconds;
    };
    // The clip starts at 1 s and shows source 250..2000 ms; the cover time is its start.
    const QList<Case> cases = {
        {"forward: the in point", false, QStringLiteral("0.250")},
        {"reversed: the last source millisecond", true, QStringLiteral("1.999")},
    };
    for (const Case& c : cases) {
        QFile::remove(log());
        Project project;
        project.positioned = true;
        const Asset asset = video(media);
        project.assets.append(asset);
        Clip clip = makeClip(asset.id, 250, 2000);
        clip.startMs = 1000;
        clip.reversed = c.reversed;
        project.clips.append(clip);
        const QString file = path(QStringLiteral("project.tesk"));
        QString error;
        ASSERT_TRUE(saveProject(file, project, &error)) << error.toStdString();

        const QString id = projectCoverUrl(file, 1).mid(QStringLiteral("image://projectcovers/").size());
        const QImage cover = ProjectCoverProvider::cover(id);
        // The failed grab leaves the layer out of an otherwise black cover.
        ASSERT_EQ(cover.size(), QSize(384, 216)) << c.name;
        EXPECT_EQ(cover.pixelColor(192, 108), QColor(Qt::black)) << c.name;
        EXPECT_EQ(recorded(), expectedArguments(c.seconds, media)) << c.name;
    }
}

// Only an existing regular local file reaches ffmpeg, and always as an absolute path.
TEST_F(ProjectCoverFfmpeg, OnlyRegularLocalFilesReachFfmpeg)
{
    const QString media = mediaFile(QStringLiteral("relative.mp4"));
    // The relative name resolves against the working directory, so this must come before the grab;
    // the expected argument is the full path that mediaFile returned.
    ASSERT_TRUE(QDir::setCurrent(m_folder));
    EXPECT_TRUE(coverFrame(video(QStringLiteral("relative.mp4")), 1234).isNull());
    EXPECT_EQ(recorded(), expectedArguments(QStringLiteral("1.234"), media));

    // Drops the run above, so that an empty log after the loop proves that none of those paths
    // started ffmpeg.
    QFile::remove(log());
    // Opening a fifo for reading blocks until a writer appears, so a grab from one could hang.
    const QString fifo = path(QStringLiteral("pipe.mp4"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(path(QStringLiteral("missing.mp4")), path(QStringLiteral("dangling.mp4"))));
    for (const QString& outside :
        {fifo, m_folder, path(QStringLiteral("dangling.mp4")), path(QStringLiteral("none.mp4")),
            QStringLiteral("http://127.0.0.1:9/clip.mp4"), QStringLiteral("file:%1").arg(media),
            QStringLiteral("concat:%1|%1").arg(media), QStringLiteral("-i"), QString()}) {
        EXPECT_TRUE(coverFrame(video(outside), 0).isNull()) << outside.toStdString();
    }
    EXPECT_TRUE(recorded().isEmpty()) << recorded().join(QLatin1Char(' ')).toStdString();
}

} // namespace
} // namespace tesk
