/*
 * Checks the rules that decide which dropped URLs are usable, which assets they match and where
 * new media lands in a project without explicit positions. Most tests call appendSequentially()
 * directly on a Project, with no editor involved; it changes the project in place and reports a
 * refusal through its reason argument. SequentialFixture supplies a fresh project with files that
 * exist on disk, so a test can alter its copy freely.
 */
#include "editor/Import/DropPlacement.h"

#include "EditorTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tesk {
namespace {

// Empty files are enough where nothing probes them.
QString touch(const QTemporaryDir& dir, const QString& name)
{
    // Missing parent folders are created first, since opening a file for writing does not create
    // them. The absolute path is returned so it can serve as an asset path.
    const QString path = dir.filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    return QFileInfo(path).absoluteFilePath();
}

struct AcceptRow {
    const char* name;
    QUrl url;
    bool accepted;
};

TEST(DropPlacement, AcceptsOnlyExistingLocalFilesOfListedKinds)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(QStringLiteral("folder.mp4")));
    // Letter case in the suffix does not matter, but only the last suffix counts: "clip.mp4.txt"
    // is refused, and a file named just "mp4" has no suffix. The name can also be right and the
    // URL still refused, as for a folder or a missing file.
    const QList<AcceptRow> rows = {
        {"video", QUrl::fromLocalFile(touch(dir, "clip.mp4")), true},
        {"capitalSuffix", QUrl::fromLocalFile(touch(dir, "CLIP2.MP4")), true},
        {"image", QUrl::fromLocalFile(touch(dir, "still.webp")), true},
        {"audio", QUrl::fromLocalFile(touch(dir, "voice.opus")), true},
        {"lastSuffixUnlisted", QUrl::fromLocalFile(touch(dir, "clip.mp4.txt")), false},
        {"noSuffix", QUrl::fromLocalFile(touch(dir, "mp4")), false},
        {"folder", QUrl::fromLocalFile(dir.filePath(QStringLiteral("folder.mp4"))), false},
        {"missingFile", QUrl::fromLocalFile(dir.filePath(QStringLiteral("gone.mp4"))), false},
        {"remote", QUrl(QStringLiteral("https://example.com/clip.mp4")), false},
        {"notAUrl", QUrl(), false},
    };
    for (const AcceptRow& row : rows)
        EXPECT_EQ(acceptedDropUrl(row.url), row.accepted) << row.name;
}

// An end-to-end project over real (empty) files: clips "c0" 0-10 s and "c1" 10-20 s of
// the 30 fps video "long.mp4"; assets "v.mp4" (3 s video) and "m.mp3" (2 s audio).
struct SequentialFixture {
    // Owns the files behind the asset paths and deletes them with the fixture, so the paths are
    // valid only during its lifetime.
    QTemporaryDir dir;
    Project project;
    QString video;
    QString audio;

    SequentialFixture()
    {
        const auto add = [this](const QString& id, const QString& file, qint64 duration, bool audioOnly) {
            Asset asset;
            asset.id = id;
            asset.path = touch(dir, file);
            asset.durationMs = duration;
            asset.hasAudio = true;
            asset.audioOnly = audioOnly;
            asset.frameRate = 30;
            asset.width = audioOnly ? 0 : 1920;
            asset.height = audioOnly ? 0 : 1080;
            project.assets.append(asset);
            return asset.path;
        };
        // The order fixes the asset indices: "long" is 0, "v" is 1 and "m" is 2. Tests below rely
        // on these numbers, so a new asset belongs at the end.
        add(QStringLiteral("long"), QStringLiteral("long.mp4"), 60000, false);
        video = add(QStringLiteral("v"), QStringLiteral("v.mp4"), 3000, false);
        audio = add(QStringLiteral("m"), QStringLiteral("m.mp3"), 2000, true);
        for (int i = 0; i < 2; ++i) {
            // In and out points are given but no start time: the clips' places follow from their
            // order and lengths.
            Clip clip = makeClip(QStringLiteral("long"), i * 10000, i * 10000 + 10000);
            clip.id = QStringLiteral("c%1").arg(i);
            project.clips.append(clip);
        }
    }
};

// A placed clip has an id the test cannot predict, so it is recognised by its asset "v" and listed
// as "new". Other clips keep their own ids.
QStringList clipOrder(const Project& project)
{
    QStringList order;
    for (const Clip& clip : project.clips)
        order.append(clip.assetId == QLatin1String("v") ? QStringLiteral("new") : clip.id);
    return order;
}

struct SplitRow {
    const char* name;
    qint64 position;
    QStringList order;
};

TEST(DropPlacement, SplitsTheMainClipOnlyWellInsideIt)
{
    // "c0" covers 0-10000 and "c1" 10000-20000; a frame at 30 fps lasts about 33 ms. At 5000 "c0"
    // is cut in two around the new clip. At 9980 and 10020 the time is only 20 ms from a cut, so
    // the new clip goes after the clip that contains it: after "c0" in the first case, after "c1"
    // in the second. Exactly 10000 puts it before "c1".
    const QList<SplitRow> rows = {
        {"noTimeGoesToTheEnd", -1, {"c0", "c1", "new"}},
        {"wellInsideSplits", 5000, {"c0", "new", "split", "c1"}},
        {"withinAFrameAfterTheStart", 10020, {"c0", "c1", "new"}},
        {"exactlyAtTheStartGoesBefore", 10000, {"c0", "new", "c1"}},
        {"withinAFrameBeforeTheEnd", 9980, {"c0", "new", "c1"}},
        {"pastTheClipsBeforeTheEndOfText", 25000, {"c0", "c1", "new"}},
    };
    for (const SplitRow& row : rows) {
        SequentialFixture fixture;
        // A caption runs past the clips.
        TextClip caption;
        caption.id = QStringLiteral("caption");
        caption.text = QStringLiteral("caption");
        caption.fontSize = 48;
        // Text lasts until 30000 while the clips end at 20000, so a drop at 25000 is inside the
        // project's time but beyond its last clip.
        caption.durationMs = 30000;
        fixture.project.texts = {caption};
        fixture.project.textTracks = {TrackState{}};
        fixture.project.clips[0].fadeInMs = 1000;
        fixture.project.clips[0].fadeOutMs = 1000;
        fixture.project.clips[0].audioFades = {AudioFadeEnvelope{6000, 2000, 100, 100}};
        QString reason;
        ASSERT_TRUE(appendSequentially(&fixture.project, {{fixture.video}, row.position, -1}, &reason))
            << row.name << " " << reason.toStdString();
        QStringList order = clipOrder(fixture.project);
        // An id that is none of the known ones belongs to the second half of a cut clip, which
        // gets a new id.
        for (QString& id : order) {
            if (id != QLatin1String("new") && id != QLatin1String("c0") && id != QLatin1String("c1"))
                id = QStringLiteral("split");
        }
        EXPECT_EQ(order, row.order) << row.name;
        EXPECT_FALSE(fixture.project.positioned) << row.name;
    }

    // The halves of a split: the first loses its fade-out, the second its fade-in
    // and has its audio fades moved with its new in point.
    SequentialFixture fixture;
    fixture.project.clips[0].fadeInMs = 1000;
    fixture.project.clips[0].fadeOutMs = 1000;
    // The envelope begins 6000 ms into the clip. After the cut at 5000 the second half starts at
    // source time 5000, so the offset becomes 6000 - 5000 = 1000 and the sound fades at the same
    // moment as before.
    fixture.project.clips[0].audioFades = {AudioFadeEnvelope{6000, 2000, 100, 100}};
    QString reason;
    ASSERT_TRUE(appendSequentially(&fixture.project, {{fixture.video}, 5000, -1}, &reason));
    const Clip& first = fixture.project.clips.at(0);
    const Clip& second = fixture.project.clips.at(2);
    EXPECT_EQ(first.id, QStringLiteral("c0"));
    EXPECT_EQ(first.outMs, 5000);
    EXPECT_EQ(first.fadeInMs, 1000);
    EXPECT_EQ(first.fadeOutMs, 0);
    EXPECT_NE(second.id, QStringLiteral("c0"));
    EXPECT_EQ(second.inMs, 5000);
    EXPECT_EQ(second.outMs, 10000);
    EXPECT_EQ(second.fadeInMs, 0);
    EXPECT_EQ(second.fadeOutMs, 1000);
    EXPECT_EQ(second.audioFades.at(0).offset, 1000);
}

struct MusicRow {
    const char* name;
    qint64 duration;
    qint64 position;
    qint64 start;
};

TEST(DropPlacement, AudioGoesToTheFirstGapThatHoldsIt)
{
    // The existing music leaves a gap of 1000 ms at 4000-5000 and free space from 9000 on. A 1000
    // ms file fills the gap exactly, while a 2000 ms file has to go to 9000. Without a drop time
    // the search begins at the start of the timeline. A drop at 6000 lands inside the second piece
    // and moves on to its end, 9000; one at 9500 is free and stays.
    const QList<MusicRow> rows = {
        {"tooLongForTheGap", 2000, -1, 9000},
        {"fitsTheGap", 1000, -1, 4000},
        {"fromTheDropTime", 1000, 9500, 9500},
        {"dropTimeInsideAClip", 1000, 6000, 9000},
    };
    for (const MusicRow& row : rows) {
        SequentialFixture fixture;
        Project& project = fixture.project;
        // Index 2 is the audio asset "m", the file dropped below.
        project.assets[2].durationMs = row.duration;
        // Music at [0, 4000) and [5000, 9000), cut from the long file.
        project.music = {musicClip(QStringLiteral("a"), QStringLiteral("long"), 0, 4000),
            musicClip(QStringLiteral("b"), QStringLiteral("long"), 5000, 4000)};
        project.music[0].lane = 0;
        project.music[1].lane = 0;
        QString reason;
        ASSERT_TRUE(appendSequentially(&project, {{fixture.audio}, row.position, -1}, &reason))
            << row.name << " " << reason.toStdString();
        ASSERT_EQ(project.music.size(), 3) << row.name;
        EXPECT_EQ(project.music.at(2).volume, 0.5) << row.name;
        EXPECT_EQ(project.music.at(2).lane, 0) << row.name;
        EXPECT_EQ(project.music.at(2).outMs, row.duration) << row.name;
        EXPECT_EQ(project.music.at(2).startMs, row.start) << row.name;
    }
}

TEST(DropPlacement, LockedTracksFailTheWholeDrop)
{
    const QString video = QStringLiteral("视频轨道已锁定，素材已保留在素材库。 ");
    const QString audio = QStringLiteral("音频轨道已锁定，素材已保留在素材库。 ");
    SequentialFixture lockedVideo;
    lockedVideo.project.videoTrack.locked = true;
    const Project before = lockedVideo.project;
    QString reason;
    // The audio file comes first, yet nothing is placed.
    EXPECT_FALSE(appendSequentially(&lockedVideo.project, {{lockedVideo.audio, lockedVideo.video}, -1, -1}, &reason));
    EXPECT_EQ(reason, video);

    SequentialFixture lockedAudio;
    lockedAudio.project.audioTrack.locked = true;
    EXPECT_FALSE(appendSequentially(&lockedAudio.project, {{lockedAudio.audio}, -1, -1}, &reason));
    EXPECT_EQ(reason, audio);
    // The audio lock stops only drops that contain audio; a video alone still goes in.
    EXPECT_TRUE(appendSequentially(&lockedAudio.project, {{lockedAudio.video}, -1, -1}, &reason));
}

TEST(DropPlacement, TheFirstFileOnAnEmptyTimelineChoosesThePrimaryTrack)
{
    for (const bool audioFirst : {true, false}) {
        SequentialFixture fixture;
        fixture.project.clips.clear();
        const QStringList paths
            = audioFirst ? QStringList{fixture.audio, fixture.video} : QStringList{fixture.video, fixture.audio};
        QString reason;
        ASSERT_TRUE(appendSequentially(&fixture.project, {paths, -1, -1}, &reason));
        // Only the choice of primary track depends on the order. Either way the video becomes a
        // clip and the audio a music item.
        EXPECT_EQ(fixture.project.primaryTrackAudio, audioFirst);
        EXPECT_EQ(fixture.project.clips.size(), 1);
        EXPECT_EQ(fixture.project.music.size(), 1);
    }
}

TEST(DropPlacement, FindsAssetsByTheirMedia)
{
    SequentialFixture fixture;
    const QString link = fixture.dir.filePath(QStringLiteral("link.mp4"));
    ASSERT_TRUE(QFile::link(fixture.video, link));
    // This file exists on disk but is not an asset of the project, so it adds no index below. The
    // result follows the order of the given paths and keeps repeats: the link and the video both
    // give 1.
    const QString other = touch(fixture.dir, QStringLiteral("V.mp4"));
    // A link reaches the same asset; another letter case is another file here.
    EXPECT_EQ(
        droppedAssetIndices(fixture.project, {fixture.audio, link, other, fixture.video}), (QVariantList{2, 1, 1}));
}

} // namespace
} // namespace tesk
