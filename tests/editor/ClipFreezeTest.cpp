/*
 * Checks the parts of a freeze without an editor or a job. insertFreeze() edits a project in
 * place: it cuts the source around a still, moves later items and returns the new clip's id, or an
 * empty one if the source is not found. freezeSourceTime() turns a playhead into a media time, and
 * freezeArguments() turns that time into an ffmpeg command line. The two are tested together by
 * running ffmpeg on a ramp whose grey level tells the frame number.
 */
#include "editor/Timeline/ClipFreeze.h"

#include "../media/MediaFixtures.h"
#include "TimelineBuilder.h"
#include "model/settings/Speed.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tesk {
namespace {

using testing::MediaFixtures;

// Lasts 5000 ms, longer than the freeze, so a clip cut to the asset's length instead of
// kFreezeLengthMs would be noticed.
Asset stillAsset()
{
    return test::TestAsset(QStringLiteral("still"), QStringLiteral("/media/still_freeze.png"))
        .lasting(5000)
        .picture(1920, 1080)
        .rate(30)
        .still();
}

// The pointer leads into the project's own clip list, so it is good only until that list is
// changed; look the clip up again after an insert.
const Clip* clipWithId(const Project& project, const QString& id)
{
    for (const Clip& clip : project.clips) {
        if (clip.id == id)
            return &clip;
    }
    return nullptr;
}

// Gives -1 for an unknown id. The expected starts are all 0 or later, so a clip that has
// disappeared fails the comparison.
qint64 startOfClip(const Project& project, const QString& id)
{
    const Clip* clip = clipWithId(project, id);
    return clip ? clip->startMs : -1;
}

qint64 startOfMusic(const Project& project, const QString& id)
{
    for (const MusicClip& clip : project.music) {
        if (clip.id == id)
            return clip.startMs;
    }
    return -1;
}

// One cut and its expected outcome. leftIn and leftOut mean something only with hasLeft; a cut at
// the very start leaves no left part, and they stay 0 unread.
struct FreezeRow {
    const char* name;
    bool reversed;
    qint64 playhead;
    bool linkage;
    bool hasLeft;
    qint64 leftIn, leftOut;
    qint64 rightIn, rightOut;
    // Where the other items start afterwards.
    qint64 next, upper, locked, song, early, title;
};

TEST(ClipFreeze, TheClipIsCutAroundTheStillAndLaterItemsMakeRoom)
{
    // "src" starts at 2000 on lane 0 and shows 1000-11000: it ends at 12000, where "next" starts.
    // Lane 1 holds "upper" at 7000, locked lane 2 "locked" at 7000; audio "song" at 8000 and
    // "early" at 1000; a title at 8000.
    const QList<FreezeRow> rows = {
        {"plain", false, 6000, false, true, 1000, 5000, 5000, 11000, 15000, 7000, 7000, 8000, 1000, 8000},
        {"reversed", true, 6000, false, true, 7000, 11000, 1000, 7000, 15000, 7000, 7000, 8000, 1000, 8000},
        {"atTheStart", false, 2000, false, false, 0, 0, 1000, 11000, 15000, 7000, 7000, 8000, 1000, 8000},
        {"reversedAtTheStart", true, 2000, false, false, 0, 0, 1000, 11000, 15000, 7000, 7000, 8000, 1000, 8000},
        {"oneMsBeforeTheEnd", false, 11999, false, true, 1000, 10999, 10999, 11000, 15000, 7000, 7000, 8000, 1000,
            8000},
        {"linkedLanesMoveUnlessLocked", false, 6000, true, true, 1000, 5000, 5000, 11000, 15000, 10000, 7000, 11000,
            1000, 8000},
    };
    // In "plain" the cut is 6000 - 2000 = 4000 ms into the clip, so the left part shows 1000-5000
    // and the right 5000-11000. Reversed, the clip plays from 11000 downwards, so the left part
    // shows 7000-11000 and the right 1000-7000. "next" moves by the still's 3000 ms to 15000.
    for (const FreezeRow& row : rows) {
        SCOPED_TRACE(row.name);
        Timeline timeline = Timeline()
                                .magnetOff()
                                .clip(QStringLiteral("before"), 0, 0, 2000)
                                .clip(QStringLiteral("src"), 0, 2000, 10000)
                                .clip(QStringLiteral("next"), 0, 12000, 2000)
                                .clip(QStringLiteral("upper"), 1, 7000, 1000)
                                .clip(QStringLiteral("locked"), 2, 7000, 1000)
                                .audio(QStringLiteral("song"), 0, 8000, 1000)
                                .audio(QStringLiteral("early"), 0, 1000, 1000)
                                .text(QStringLiteral("title"), 0, 8000, 1000);
        Project& project = timeline.project;
        // With linkage, "upper" goes from 7000 to 10000 and "song" from 8000 to 11000, as both
        // start after the playhead. "early" starts before it and stays, and so do the locked lane
        // and the title.
        project.linkage = row.linkage;
        project.track(false, 2).locked = true;
        // "src" was added second, hence index 1. The range set here is 10000 ms long like the clip
        // the builder made, so it still ends exactly where "next" begins.
        Clip& src = project.clips[1];
        src.inMs = 1000;
        src.outMs = 11000;
        src.reversed = row.reversed;
        src.fadeInMs = 400;
        src.fadeOutMs = 600;
        src.audioFades = {{5000, 1000, 100, 100}};
        src.transform.scaleX = 1.5;
        src.transform.mirror = true;
        ASSERT_TRUE(project.valid());
        // A copy, because the source clip is cut or replaced by the insert; the still must look
        // the same, scale and mirroring included.
        const ClipTransform look = src.transform;

        const QString freezeId = insertFreeze(project, QStringLiteral("src"), stillAsset(), row.playhead);
        ASSERT_FALSE(freezeId.isEmpty());
        EXPECT_TRUE(project.valid());
        EXPECT_EQ(project.assets.last(), Asset(stillAsset()));

        const Clip* freeze = clipWithId(project, freezeId);
        ASSERT_NE(freeze, nullptr);
        EXPECT_EQ(freeze->assetId, QStringLiteral("still"));
        EXPECT_EQ(freeze->inMs, 0);
        EXPECT_EQ(freeze->outMs, kFreezeLengthMs);
        EXPECT_EQ(freeze->startMs, row.playhead);
        EXPECT_EQ(freeze->lane, 0);
        EXPECT_EQ(freeze->transform, look);
        // The still is not reversed even if its source is.
        EXPECT_FALSE(freeze->reversed);

        const Clip* left = clipWithId(project, QStringLiteral("src"));
        ASSERT_EQ(left != nullptr, row.hasLeft);
        if (left) {
            EXPECT_EQ(left->inMs, row.leftIn);
            EXPECT_EQ(left->outMs, row.leftOut);
            EXPECT_EQ(left->startMs, 2000);
            EXPECT_EQ(left->fadeInMs, 400);
            // The outer fades stay at the outer ends: the left part keeps the fade-in and loses
            // the fade-out, and the right part starts without a fade-in. The picture therefore
            // does not fade at the cuts.
            EXPECT_EQ(left->fadeOutMs, 0);
        }
        // The right part is the clip after the freeze, under a new id.
        const Clip& right = project.clips.last();
        EXPECT_NE(right.id, QStringLiteral("src"));
        EXPECT_NE(right.id, freezeId);
        EXPECT_EQ(right.inMs, row.rightIn);
        EXPECT_EQ(right.outMs, row.rightOut);
        EXPECT_EQ(right.startMs, row.playhead + kFreezeLengthMs);
        EXPECT_EQ(right.reversed, row.reversed);
        EXPECT_EQ(right.fadeInMs, 0);
        // Fade offsets count from the start of the clip, so the right part's is reduced by what
        // was cut off: 5000 - 4000 = 1000 in "plain". If the cut lies behind the fade the offset
        // turns negative, -4999 for the cut at 11999.
        EXPECT_EQ(right.audioFades.value(0).offset, 5000 - (row.playhead - 2000));
        // With the cut 1 ms before the end the right part is 1 ms long, so the 600 ms fade-out has
        // to shrink to 0.
        EXPECT_LE(right.fadeOutMs, right.length() - 1);

        EXPECT_EQ(startOfClip(project, QStringLiteral("before")), 0);
        EXPECT_EQ(startOfClip(project, QStringLiteral("next")), row.next);
        EXPECT_EQ(startOfClip(project, QStringLiteral("upper")), row.upper);
        EXPECT_EQ(startOfClip(project, QStringLiteral("locked")), row.locked);
        EXPECT_EQ(startOfMusic(project, QStringLiteral("song")), row.song);
        EXPECT_EQ(startOfMusic(project, QStringLiteral("early")), row.early);
        EXPECT_EQ(project.texts.value(0).startMs, row.title);
    }
}

TEST(ClipFreeze, AMissingSourceChangesNothingButTheLayout)
{
    Timeline timeline = Timeline().clip(QStringLiteral("a"), 0, 0, 2000);
    // A copy is edited, so timeline.project remains as the state to compare with. Clips and assets
    // are compared, not the whole project.
    Project project = timeline.project;
    EXPECT_TRUE(insertFreeze(project, QStringLiteral("gone"), stillAsset(), 500).isEmpty());
    EXPECT_EQ(project.clips, timeline.project.clips);
    EXPECT_EQ(project.assets, timeline.project.assets);
}

TEST(ClipFreeze, SeamsFollowTheirNeighbours)
{
    const auto seamLeft = [](const Clip* clip) {
        return clip ? clip->transform.visual.value(QStringLiteral("seamTransition")).toObject().value("left").toString()
                    : QStringLiteral("<none>");
    };
    const auto hasSeam
        = [](const Clip* clip) { return clip && clip->transform.visual.contains(QStringLiteral("seamTransition")); };
    // 3000 cuts inside "src" and leaves a left part; 2000 is its first moment and leaves none.
    for (const qint64 playhead : {qint64(3000), qint64(2000)}) {
        SCOPED_TRACE(playhead);
        Timeline timeline = Timeline()
                                .clip(QStringLiteral("before"), 0, 0, 2000)
                                .clip(QStringLiteral("src"), 0, 2000, 4000)
                                .clip(QStringLiteral("next"), 0, 6000, 2000);
        Project& project = timeline.project;
        const auto seam = [](const char* left) {
            return QJsonObject{{QStringLiteral("id"), newId()}, {QStringLiteral("left"), QString::fromLatin1(left)},
                {QStringLiteral("duration"), 500}};
        };
        // A seam is stored on the later of two clips and names the earlier one by id, so replacing
        // a clip means that the clip after it may have to name a new neighbour.
        project.clips[1].transform.visual.insert(QStringLiteral("seamTransition"), seam("before"));
        project.clips[2].transform.visual.insert(QStringLiteral("seamTransition"), seam("src"));
        ASSERT_TRUE(project.valid());

        const QString freezeId = insertFreeze(project, QStringLiteral("src"), stillAsset(), playhead);
        ASSERT_FALSE(freezeId.isEmpty());
        const Clip& right = project.clips.last();
        // "next" named "src" before the insert. The clip that now ends where "next" begins is the
        // right part, so the seam must carry its new id.
        EXPECT_EQ(seamLeft(clipWithId(project, QStringLiteral("next"))), right.id);
        // The cuts themselves get no seam: the right part must not inherit the one "src" had with
        // "before".
        EXPECT_FALSE(hasSeam(&right));
        if (playhead == 2000) {
            // No left part: the still starts where the source did and takes its seam.
            EXPECT_EQ(clipWithId(project, QStringLiteral("src")), nullptr);
            EXPECT_EQ(seamLeft(clipWithId(project, freezeId)), QStringLiteral("before"));
        } else {
            EXPECT_EQ(seamLeft(clipWithId(project, QStringLiteral("src"))), QStringLiteral("before"));
            EXPECT_FALSE(hasSeam(clipWithId(project, freezeId)));
        }
        EXPECT_TRUE(project.valid());
    }
}

// Positions 3 and 4 of the argument list hold the seek option and its value. The milliseconds are
// padded, so 7 becomes 0.007 and not 0.7, and a negative time is raised to zero.
TEST(ClipFreeze, TheSeekHasExactlyThreeDecimalsAndNeverPrecedesTheSource)
{
    const auto seek
        = [](qint64 ms) { return freezeArguments(QStringLiteral("/a.mp4"), ms, QStringLiteral("/o.png")).mid(3, 2); };
    EXPECT_EQ(seek(12345), (QStringList{QStringLiteral("-ss"), QStringLiteral("12.345")}));
    EXPECT_EQ(seek(7), (QStringList{QStringLiteral("-ss"), QStringLiteral("0.007")}));
    EXPECT_EQ(seek(-5), (QStringList{QStringLiteral("-ss"), QStringLiteral("0.000")}));
}

// inMs and outMs are in the clip's own time. For a retimed clip that is the time after the speed
// change: 0-1000 at rate 2 covers 0-2000 of the media.
struct SeekRow {
    const char* name;
    qint64 inMs, outMs;
    bool reversed;
    double rate; // 0: not retimed
    qint64 offset; // playhead - start
    int frame; // of the 30 fps ramp
};

TEST(ClipFreeze, TheStillIsTheFrameTheClipShowsAtThePlayhead)
{
    const QString ramp = MediaFixtures::greyRamp();
    ASSERT_FALSE(ramp.isEmpty());
    QTemporaryDir folder;
    // At 30 fps, "plain" gives 300 + 200 = 500 ms, frame 15. "reversed" counts back from 2000 by
    // 499, which falls in frame 45 (1500 to 1533 ms). In the last row the in point is scaled too:
    // (200 + 100) * 2 = 600 ms, frame 18; scaling just the offset would give 400 ms, frame 12.
    const QList<SeekRow> rows = {
        {"plain", 300, 2000, false, 0, 200, 15},
        {"reversed", 0, 2000, true, 0, 499, 45},
        // Shown 250 ms in at twice the speed: media time 500.
        {"retimedAtRateTwo", 0, 1000, false, 2.0, 250, 15},
        {"retimedFromALaterIn", 200, 1000, false, 2.0, 100, 18},
    };
    for (const SeekRow& row : rows) {
        SCOPED_TRACE(row.name);
        Clip clip = makeClip(QStringLiteral("ramp"), row.inMs, row.outMs);
        clip.reversed = row.reversed;
        if (row.rate > 0) {
            clip.timing = speedDefaults();
            clip.timing.insert(QStringLiteral("rate"), row.rate);
            clip.timing.insert(QStringLiteral("live"), true);
            clip.timing.insert(QStringLiteral("sourceIn"), 0);
            clip.timing.insert(QStringLiteral("sourceOut"), 2000);
            clip.timing.insert(QStringLiteral("sourceAsset"), QStringLiteral("ramp"));
        }
        // Not 0, so that a playhead mistaken for an offset into the clip would give a different
        // frame.
        const qint64 start = 4000;
        // One file per row, so a picture written for an earlier row cannot be taken for this
        // one's.
        const QString output = folder.filePath(QString::fromLatin1(row.name) + QStringLiteral(".png"));
        const test::ToolRun run
            = test::runFfmpeg(freezeArguments(ramp, freezeSourceTime(clip, start, start + row.offset), output));
        ASSERT_TRUE(run.succeeded()) << run.errors.toStdString();
        EXPECT_EQ(MediaFixtures::greyFrameNumber(QImage(output)), row.frame);
    }
}

TEST(ClipFreeze, OnlyLocalFilesAreRead)
{
    const QStringList arguments = freezeArguments(QStringLiteral("/media/a.mp4"), 1500, QStringLiteral("/out.png"));
    const qsizetype input = arguments.indexOf(QStringLiteral("-i"));
    // Ensures that the two positions before the input exist, and also stops the test if there is
    // no "-i", when the index is -1.
    ASSERT_GT(input, 1);
    // ffmpeg applies an input option to the next input named after it, so the whitelist has to
    // stand before "-i"; behind it, the option would no longer apply to this input.
    EXPECT_EQ(arguments.at(input - 2), QStringLiteral("-protocol_whitelist"));
    EXPECT_EQ(arguments.at(input - 1), QStringLiteral("file"));
    EXPECT_EQ(arguments.at(input + 1), QStringLiteral("/media/a.mp4"));
    EXPECT_EQ(arguments.at(arguments.indexOf(QStringLiteral("-ss")) + 1), QStringLiteral("1.500"));
    // ffmpeg reads a bare trailing argument as the output file, so the path comes after the
    // options.
    EXPECT_EQ(arguments.last(), QStringLiteral("/out.png"));
}

} // namespace
} // namespace tesk
