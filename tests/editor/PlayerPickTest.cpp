/*
 * Checks which clips a click on the player canvas lands on, and what the editor then selects. Most
 * tests build a Project through Stack, ask PlayerPicker::hits for the clip indexes at a time and
 * canvas point, topmost first, and compare them with the indexes or ids expected. Others go a
 * level deeper: still pictures read by a worker or by the click itself, pictures and frames
 * supplied through PickPictures, and a kept picture whose reveal was left to the canvas. HeldReads
 * wraps the still reader so that a test can stop a read halfway and count the reads of each path.
 * The controller tests drive an OpenedEditor, where a hit changes selection and playback and a
 * miss leaves both alone.
 */
#include "editor/Canvas/PlayerPick.h"
#include "SilentOutput.h"
#include "TimelineBuilder.h"
#include "editor/Canvas/CanvasPicking.h"
#include "render/TransitionRenderer.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <gtest/gtest.h>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

namespace tesk {
namespace {

// A 160 x 90 picture, opaque but for a transparent band over its left quarter: on the default
// 1920 x 1080 canvas it fills the canvas, the band covering canvas x below 480.
QString holePicture(const QTemporaryDir& folder, const QString& name = QStringLiteral("hole.png"))
{
    QImage picture(160, 90, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    QPainter painter(&picture);
    // Source mode writes the transparent pixels over the red ones. With the default mode, painting
    // a transparent colour would leave the red as it was and there would be no hole.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(QRect(0, 0, 40, 90), Qt::transparent);
    painter.end();
    const QString path = folder.filePath(name);
    // A failed save is reported as a test failure, but the path is returned all the same.
    EXPECT_TRUE(picture.save(path));
    return path;
}

// Clips on lanes 0, 1, 2 …, one per asset id in `assets`, all from 0 to 4 s.
struct Stack {
    Project project;

    // All video clips share one asset, which is added with the first of them. A still gets an
    // asset of its own, so each can name a different file.
    Stack& video(const QString& id, int lane)
    {
        if (!project.asset(QStringLiteral("video")))
            project.assets.append(Timeline::asset(QStringLiteral("video"), 600000));
        return add(id, QStringLiteral("video"), lane);
    }
    // The asset's 160 x 90 size is given here and not read from the file, so a path that does not
    // exist still makes a clip with a box on the canvas.
    Stack& still(const QString& id, int lane, const QString& path)
    {
        const QString assetId = QStringLiteral("still-") + id;
        project.assets.append(test::TestAsset(assetId, path).lasting(86400000).picture(160, 90).still().rate(30));
        return add(id, assetId, lane);
    }
    // A clip's index is the order in which it was added, not its lane. The indexes expected by the
    // tests count on that.
    Stack& add(const QString& id, const QString& assetId, int lane)
    {
        Clip clip = test::mainClip(assetId, 0, 4000, 0);
        clip.id = id;
        clip.lane = lane;
        project.clips.append(clip);
        project.positioned = true;
        // Lanes count from 0, so a clip on lane 2 needs three of them. The maximum keeps the count
        // from shrinking when a lower lane is filled later.
        project.videoLaneCount = std::max(project.videoLaneCount, lane + 1);
        return *this;
    }
    // The reference points into project.clips, and adding another clip may move that list, so
    // finish using it before the next add.
    Clip& clip(const QString& id)
    {
        for (Clip& clip : project.clips) {
            if (clip.id == id)
                return clip;
        }
        // An unknown id fails the test but still has to return some clip, so the first one stands
        // in. The list must therefore not be empty.
        ADD_FAILURE() << id.toStdString();
        return project.clips.first();
    }
};

// Gives the ids of the clips hit, still topmost first, so that a test need not count indexes. The
// default time of 1000 ms lies inside the 0 to 4000 ms that the stacked clips last.
QStringList hitIds(PlayerPicker& picker, const Project& project, QPointF point, qint64 time = 1000)
{
    QStringList ids;
    for (const int index : picker.hits(project, time, point, {}, false))
        ids.append(project.clips.at(index).id);
    return ids;
}

TEST(PlayerPick, TheTopLaneIsHitFirstAndCyclingStepsDownAndBack)
{
    Stack stack;
    stack.video(QStringLiteral("low"), 1).video(QStringLiteral("high"), 2);
    PlayerPicker picker;
    const QList<int> hits = picker.hits(stack.project, 1000, {960, 540}, {}, false);
    // Index 1 is "high" on lane 2 and index 0 is "low" on lane 1. The later lines feed this list
    // to chosenHit, so a wrong list ends the test here.
    ASSERT_EQ(hits, (QList<int>{1, 0}));
    EXPECT_EQ(chosenHit(hits, {}, false), 1);
    EXPECT_EQ(chosenHit(hits, {1}, true), 0) << "cycling from the top clip selects the one beneath";
    EXPECT_EQ(chosenHit(hits, {0}, true), 1) << "and from the bottom one back to the top";
    EXPECT_EQ(chosenHit(hits, {0, 1}, true), 1) << "with two selected a cycling click is a plain click";
    EXPECT_EQ(chosenHit(hits, {5}, true), 1) << "a selected clip that is not hit starts from the top";
    // With nothing hit there is nothing to cycle to, whatever is selected.
    EXPECT_EQ(chosenHit({}, {1}, true), -1);
    // With the last argument true the search ends at the topmost hit: {1} instead of {1, 0}.
    EXPECT_EQ(picker.hits(stack.project, 1000, {960, 540}, {}, true), QList<int>{1});
    // The end of a clip is exclusive: a clip from 0 to 4000 ms is no longer hit at 4000.
    EXPECT_TRUE(picker.hits(stack.project, 4000, {960, 540}, {}, false).isEmpty()) << "both clips end at 4 s";
}

TEST(PlayerPick, TransparentPixelsLetTheClickThroughToTheLayerBeneath)
{
    QTemporaryDir folder;
    Stack stack;
    stack.video(QStringLiteral("below"), 0).still(QStringLiteral("png"), 1, holePicture(folder));
    PlayerPicker picker;
    // The picture is enlarged 12 times (1920 / 160), so canvas x 100 falls on picture column 8,
    // inside the 40 transparent ones, while x 1800 falls on column 150, which is opaque.
    EXPECT_EQ(hitIds(picker, stack.project, {100, 540}), QStringList{QStringLiteral("below")});
    EXPECT_EQ(
        hitIds(picker, stack.project, {1800, 540}), (QStringList{QStringLiteral("png"), QStringLiteral("below")}));
}

TEST(PlayerPick, MirroredAndRotatedClipsAreTestedInTheirOwnPixels)
{
    QTemporaryDir folder;
    const QString path = holePicture(folder);
    struct Row {
        const char* name;
        bool mirror;
        double rotation;
        double scale;
        QPointF point;
        bool hit;
    };
    // Each expected hit follows from taking the click back into the picture. Mirrored, x 100
    // becomes 1820, column 151, opaque; x 1800 becomes 120, column 10, in the hole, and a half
    // turn does the same. At half size the box is 960 x 540 and no corner is more than about 551
    // from the centre, while (20, 20) is about 1074 away. The point (1100, 540) lies 140 right of
    // the centre, which turned back by 45 degrees is about 99 along each axis, so it meets column
    // 96, right of the hole.
    const std::vector<Row> rows = {
        {"plain, left edge over the hole", false, 0, 1, {100, 540}, false},
        {"mirrored, left edge shows the opaque right edge", true, 0, 1, {100, 540}, true},
        {"mirrored, right edge shows the hole", true, 0, 1, {1800, 540}, false},
        {"rotated half-size clip, canvas corner outside its box", false, 45, 0.5, {20, 20}, false},
        {"rotated half-size clip, its centre", false, 45, 0.5, {1100, 540}, true},
        {"turned upside down, the hole is on the right", false, 180, 1, {1800, 540}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Stack stack;
        stack.still(QStringLiteral("png"), 0, path);
        ClipTransform& transform = stack.clip(QStringLiteral("png")).transform;
        transform.mirror = row.mirror;
        transform.rotation = row.rotation;
        transform.scaleX = transform.scaleY = row.scale;
        // A new picker for each row keeps a still cached by one row from answering for the next.
        PlayerPicker picker;
        EXPECT_EQ(!picker.hits(stack.project, 1000, row.point, {}, false).isEmpty(), row.hit);
    }
}

TEST(PlayerPick, LayersThatShowNothingOrMayNotBePickedAreSkipped)
{
    struct Row {
        const char* name;
        std::function<void(Project&, Clip&)> change;
        bool hit;
    };
    // The first row is the control: the same clip, unchanged, is hit at the same point, so a miss
    // in another row comes from that row's change alone.
    const std::vector<Row> rows = {
        {"a plain clip", [](Project&, Clip&) {}, true},
        {"opacity 0 with blending on",
            [](Project&, Clip& clip) { clip.transform.visual.insert(QStringLiteral("opacity"), 0); }, false},
        {"opacity 0 with blending off",
            [](Project&, Clip& clip) {
                clip.transform.visual.insert(QStringLiteral("opacity"), 0);
                // Opacity counts only while blending is on, so this clip is fully visible and is
                // hit. The row before leaves the key out and is missed, which shows that a missing
                // blendEnabled means on.
                clip.transform.visual.insert(QStringLiteral("blendEnabled"), false);
            },
            true},
        {"a locked lane", [](Project& project, Clip& clip) { project.track(false, clip.lane).locked = true; }, false},
        {"a hidden lane", [](Project& project, Clip& clip) { project.track(false, clip.lane).visible = false; }, false},
        {"a disabled clip", [](Project&, Clip& clip) { clip.enabled = false; }, false},
        {"a filter layer",
            [](Project&, Clip& clip) { clip.transform.visual.insert(QStringLiteral("gradeFilterLayer"), true); },
            false},
        {"an adjustment layer",
            [](Project&, Clip& clip) { clip.transform.visual.insert(QStringLiteral("gradeAdjustmentLayer"), true); },
            true},
        {"an audio-only asset",
            [](Project& project, Clip&) {
                project.assets.first().audioOnly = true;
                project.assets.first().width = project.assets.first().height = 0;
            },
            false},
        {"a deformation that folds the box onto a line",
            [](Project&, Clip& clip) {
                // The clip spans canvas x 0 to 1920. Moving both right corners left by 1920 puts
                // them on the left ones, so the box has no area and no point lies inside it.
                clip.transform.visual.insert(QStringLiteral("deformEnabled"), true);
                clip.transform.visual.insert(QStringLiteral("deformTRX"), -1920);
                clip.transform.visual.insert(QStringLiteral("deformBRX"), -1920);
            },
            false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Stack stack;
        stack.video(QStringLiteral("top"), 1);
        // The clip passed here is the one inside the project, not a copy, so either argument can
        // be used to change what the picker sees.
        row.change(stack.project, stack.clip(QStringLiteral("top")));
        PlayerPicker picker;
        EXPECT_EQ(!picker.hits(stack.project, 1000, {300, 300}, {}, false).isEmpty(), row.hit);
    }
}

TEST(PlayerPick, ADeformedBoxIsHitWhereItsCornersWereMoved)
{
    Stack stack;
    stack.video(QStringLiteral("clip"), 0);
    QJsonObject& visual = stack.clip(QStringLiteral("clip")).transform.visual;
    visual.insert(QStringLiteral("deformEnabled"), true);
    // The right edge pulled in to the canvas centre: the right half shows nothing.
    visual.insert(QStringLiteral("deformTRX"), -960);
    // Both right corners move from x 1920 to 960, so the box now covers x 0 to 960: 400 is inside
    // and 1400, which the undeformed box would contain, is outside.
    visual.insert(QStringLiteral("deformBRX"), -960);
    PlayerPicker picker;
    EXPECT_FALSE(picker.hits(stack.project, 1000, {400, 540}, {}, false).isEmpty());
    EXPECT_TRUE(picker.hits(stack.project, 1000, {1400, 540}, {}, false).isEmpty());
}

TEST(PlayerPick, PointsThatAreNotFiniteHitNothing)
{
    Stack stack;
    stack.video(QStringLiteral("clip"), 0);
    PlayerPicker picker;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // One bad coordinate is enough for a miss. NaN needs this check because every ordered
    // comparison with it is false, so a test such as x < 0 would not turn it away.
    for (const QPointF point : {QPointF(nan, 10), QPointF(10, inf), QPointF(-inf, -inf)})
        EXPECT_TRUE(picker.hits(stack.project, 1000, point, {}, false).isEmpty());
}

TEST(PlayerPick, AStillIsReadOnceAndAnUnreadableOneIsHitWhole)
{
    QTemporaryDir folder;
    const QString path = holePicture(folder);
    Stack stack;
    stack.still(QStringLiteral("png"), 0, path).still(QStringLiteral("gone"), 1, folder.filePath("missing.png"));
    PlayerPicker picker;
    // The point lies over the hole in "png", so the only hit is the clip above it whose file does
    // not exist.
    EXPECT_EQ(hitIds(picker, stack.project, {100, 540}), QStringList{QStringLiteral("gone")})
        << "a picture that cannot be read is hit wherever its box is";
    ASSERT_TRUE(picker.stills().contains(path));
    // A read that failed leaves nothing in the cache.
    EXPECT_FALSE(picker.stills().contains(folder.filePath("missing.png")));
    // 160 x 90 is enlarged to 384 x 216, the largest size of that shape in the square. At 4 bytes
    // a pixel that is 331776 bytes, or 324 KiB, and the extra 1 makes the cost 325. The total also
    // shows that no other picture is kept.
    EXPECT_EQ(picker.stills().totalCost(), 384 * 216 * 4 / 1024 + 1) << "read at the largest size within 384 x 384";
    // Replaced on disk by a fully opaque picture: the cached one still answers.
    test::savedPicture(folder, QStringLiteral("hole.png"), {160, 90}, Qt::blue);
    // The unreadable clip would be hit at this point again, so it is switched off to leave only
    // "png" to answer.
    stack.clip(QStringLiteral("gone")).enabled = false;
    // The blue picture now on disk has no hole and would be hit here. An empty result proves that
    // the picture read earlier was used.
    EXPECT_TRUE(hitIds(picker, stack.project, {100, 540}).isEmpty());
}

TEST(PlayerPick, LargeStillsAreReadWithinTheTestBox)
{
    QTemporaryDir folder;
    const QString path = test::savedPicture(folder, QStringLiteral("large.png"), {1600, 400}, Qt::green);
    PlayerPicker picker;
    // The longer side sets the scale: 384 / 1600 is 0.24, and 400 times 0.24 is 96.
    EXPECT_EQ(picker.stillPicture(path).size(), QSize(384, 96));
    EXPECT_TRUE(picker.stillPicture(folder.path()).isNull()) << "a folder never reaches the reader";
    // Its format decodes only whole, and whole it would take more than 64 MiB.
    const QString huge = test::savedPicture(folder, QStringLiteral("huge.png"), {4200, 4100}, Qt::green);
    // 4200 x 4100 pixels at 4 bytes each are 68880000 bytes, just over the 67108864 of 64 MiB.
    EXPECT_TRUE(picker.stillPicture(huge).isNull());
    // JPEG decodes at a fraction of the size, so the same picture is read.
    const QString photo = test::savedPicture(folder, QStringLiteral("huge.jpg"), {4200, 4100}, Qt::green);
    // 4100 x 384 / 4200 is about 374.9, and the height is cut down to 374, not rounded up.
    EXPECT_EQ(picker.stillPicture(photo).size(), QSize(384, 374));
}

// A reader that counts its reads and holds the read of `held` until released.
struct HeldReads {
    // Set this before the reader is put to use: tests write it without the mutex, while the reader
    // may run on another thread.
    QString held;
    // Guards the two flags and the counts, which the worker's thread and the test's thread both
    // touch.
    std::mutex mutex;
    // Serves both directions: the reader announces that the held read has begun, and the test
    // announces the release. Each side waits on its own flag, so a wake-up meant for the other
    // does no harm.
    std::condition_variable wake;
    bool heldStarted = false;
    bool released = false;
    QHash<QString, int> reads;

    // The returned function keeps a pointer to this object, so the object must outlive whatever
    // holds the reader. The tests declare it before the StillPictures or PlayerPicker that uses
    // it, so it is destroyed after them.
    StillPictures::Reader reader()
    {
        return [this](const QString& path) {
            std::unique_lock lock(mutex);
            // Counted before any waiting, so a read that is still held already shows in readsOf.
            ++reads[path];
            if (path == held) {
                heldStarted = true;
                wake.notify_all();
                // Waiting gives up the mutex, so release and readsOf can run meanwhile. If the
                // release came first, the flag is already set and the wait ends at once.
                wake.wait(lock, [this] { return released; });
            }
            // The file is read without the mutex, so a slow read holds up neither a read on
            // another thread nor the counts.
            lock.unlock();
            return StillPictures::readStill(path);
        };
    }
    // Returns once the held read has begun, and blocks until then, so that read must have been
    // asked for on another thread beforehand.
    void waitUntilHeld()
    {
        std::unique_lock lock(mutex);
        wake.wait(lock, [this] { return heldStarted; });
    }
    void release()
    {
        const std::lock_guard lock(mutex);
        // The flag changes under the mutex. Otherwise the change could fall between the reader's
        // look at the flag and its going to sleep, and the wake-up would be lost.
        released = true;
        wake.notify_all();
    }
    int readsOf(const QString& path)
    {
        const std::lock_guard lock(mutex);
        // A path that was never read gives 0 and is not added to the table.
        return reads.value(path);
    }
};

TEST(PlayerPick, AClickBeforeAStillIsReadGetsItsPictureAllTheSame)
{
    QTemporaryDir folder;
    const QString first = holePicture(folder, QStringLiteral("first.png"));
    const QString second = holePicture(folder, QStringLiteral("second.png"));
    HeldReads held;
    held.held = first;
    StillPictures stills(held.reader(), 1);
    stills.prepare({first, second});
    // Without this wait the worker might not have taken up the first still yet, and the state the
    // next lines count on would be left to chance.
    held.waitUntilHeld();
    // The one worker is busy with the first still, so the second is only queued: the click reads it.
    EXPECT_EQ(stills.picture(second).size(), QSize(384, 216));
    EXPECT_EQ(held.readsOf(second), 1);
    // The first is being read: the click waits for that read rather than reading again.
    std::thread releaser([&held] {
        // The release comes from another thread because picture(first) blocks this one. The pause
        // gives that call time to start waiting. Should it start later, it gets the same picture
        // and the count of reads is still 1.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        held.release();
    });
    const QImage picture = stills.picture(first);
    // Joined before the next ASSERT, which may leave the function: destroying a thread that was
    // not joined ends the whole program.
    releaser.join();
    ASSERT_EQ(picture.size(), QSize(384, 216));
    // At 384 pixels wide the hole takes the left quarter, columns 0 to 95. Column 10 is inside it
    // and column 300 well outside.
    EXPECT_EQ(qAlpha(picture.pixel(10, 100)), 0) << "the hole";
    EXPECT_EQ(qAlpha(picture.pixel(300, 100)), 255);
    // The worker may still have the second still in its queue. Only when it has finished are the
    // counts below final.
    stills.waitForReads();
    EXPECT_EQ(held.readsOf(first), 1);
    EXPECT_EQ(held.readsOf(second), 1) << "the worker skips a still a click already read";
    EXPECT_TRUE(stills.kept().contains(first));
    EXPECT_TRUE(stills.kept().contains(second));
}

TEST(PlayerPick, StillsAreReadAheadOnceAndClicksOnlyLookThemUp)
{
    QTemporaryDir folder;
    const QString path = holePicture(folder);
    Stack stack;
    stack.video(QStringLiteral("below"), 0).still(QStringLiteral("png"), 1, path);
    HeldReads counted;
    PlayerPicker picker(counted.reader());
    picker.prepareStills(stack.project);
    // A click at once, whether the read ended or not, answers as a click after it would.
    EXPECT_EQ(hitIds(picker, stack.project, {100, 540}), QStringList{QStringLiteral("below")});
    picker.waitForStills();
    EXPECT_TRUE(picker.stills().contains(path));
    // The change makes the project differ from the one prepared before, so the second call is made
    // for a new project value whose still is already cached.
    stack.clip(QStringLiteral("below")).transform.x = 10;
    picker.prepareStills(stack.project);
    EXPECT_EQ(
        hitIds(picker, stack.project, {1800, 540}), (QStringList{QStringLiteral("png"), QStringLiteral("below")}));
    picker.waitForStills();
    EXPECT_EQ(counted.readsOf(path), 1) << "one read, whoever made it";
    // This is the path of the shared video asset, which lies beneath the still and is hit in both
    // clicks.
    EXPECT_EQ(counted.readsOf(QStringLiteral("/media/video.mp4")), 0) << "only stills are read";
}

TEST(PlayerPick, TheMonitorsPreparedPictureDecidesForMattedLayers)
{
    Stack stack;
    stack.video(QStringLiteral("keyed"), 0);
    Clip& clip = stack.clip(QStringLiteral("keyed"));
    // With keying on, what is transparent depends on the processed picture, so the picker asks for
    // the monitor's prepared one.
    clip.transform.visual.insert(QStringLiteral("chromaEnabled"), true);
    QImage prepared(64, 36, QImage::Format_ARGB32_Premultiplied);
    prepared.fill(Qt::transparent);
    QString asked;
    PickPictures pictures;
    // The callback lends a picture that the test owns, and it notes the key it was asked for. Here
    // the key is the clip id and the asset's path with a bar between them.
    pictures.prepared = [&](const QString& key) -> const QImage* {
        asked = key;
        return &prepared;
    };
    PlayerPicker picker;
    EXPECT_TRUE(picker.hits(stack.project, 1000, {960, 540}, pictures, false).isEmpty());
    EXPECT_EQ(asked, QStringLiteral("keyed|/media/video.mp4"));
    // The picture is refilled in place, so the same picker with the same callback must now find an
    // opaque pixel. An answer remembered from the call before would fail here.
    prepared.fill(Qt::white);
    EXPECT_EQ(picker.hits(stack.project, 1000, {960, 540}, pictures, false), QList<int>{0});
}

TEST(PlayerPick, ACodeAnimationIsTestedOnItsLastFrame)
{
    Stack stack;
    stack.video(QStringLiteral("code"), 0);
    stack.clip(QStringLiteral("code")).codeAnimation = QJsonObject{{QStringLiteral("source"), QStringLiteral("x")}};
    QImage frame(192, 108, QImage::Format_ARGB32);
    frame.fill(Qt::transparent);
    PickPictures pictures;
    // Only the clip's own id gets the frame. For another id the null image stands for having none.
    pictures.codeAnimationFrame = [&](const QString& id) { return id == QLatin1String("code") ? frame : QImage(); };
    PlayerPicker picker;
    EXPECT_TRUE(picker.hits(stack.project, 1000, {960, 540}, pictures, false).isEmpty());
    EXPECT_FALSE(picker.hits(stack.project, 1000, {960, 540}, {}, false).isEmpty())
        << "without a frame the whole box is hit";
}

TEST(PlayerPick, TheSelectionBoxDescribesTheFirstSelectedClipAtTheTime)
{
    Stack stack;
    stack.video(QStringLiteral("a"), 0).video(QStringLiteral("b"), 1);
    stack.clip(QStringLiteral("b")).transform.x = 120;
    stack.clip(QStringLiteral("b")).transform.mirror = true;
    stack.project.track(false, 1).locked = true;
    // The order of the list decides, not the index: 1 comes first, so clip "b" is described
    // although 0 is selected too.
    const QVariantMap box = playerSelectionOf(stack.project, {1, 0}, 1000);
    // This differs from hits, which skips a locked lane. Hiding the lane, as at the end of this
    // test, does remove the box.
    EXPECT_EQ(box.value("index").toInt(), 1) << "a locked lane still shows the box";
    EXPECT_EQ(box.value("width").toInt(), 1920);
    EXPECT_EQ(box.value("height").toInt(), 1080);
    EXPECT_EQ(box.value("start").toLongLong(), 0);
    EXPECT_EQ(box.value("end").toLongLong(), 4000);
    const QVariantMap transform = box.value("transform").toMap();
    EXPECT_DOUBLE_EQ(transform.value("x").toDouble(), 120);
    EXPECT_TRUE(transform.value("mirror").toBool());
    EXPECT_TRUE(transform.value("uniform").toBool());
    EXPECT_TRUE(playerSelectionOf(stack.project, {1}, 4000).isEmpty()) << "past the clip's end";
    EXPECT_TRUE(playerSelectionOf(stack.project, {}, 1000).isEmpty());
    // An index past the end of the clips gives an empty box, as an empty selection does.
    EXPECT_TRUE(playerSelectionOf(stack.project, {7}, 1000).isEmpty());
    stack.project.track(false, 1).visible = false;
    EXPECT_TRUE(playerSelectionOf(stack.project, {1}, 1000).isEmpty());
}

// The controller: a click selects, stops playback only on a hit, and refuses while previews run.
TEST(PlayerPickController, AClickSelectsAndCyclesAndAMissLeavesEverythingAlone)
{
    Stack stack;
    stack.video(QStringLiteral("low"), 0).video(QStringLiteral("high"), 1);
    stack.project.clips[0].transform.scaleX = stack.project.clips[0].transform.scaleY = 0.5;
    stack.project.clips[1].transform.scaleX = stack.project.clips[1].transform.scaleY = 0.5;
    // Both boxes are 960 wide. "low" covers x 480 to 1440, and "high", moved right by 300, covers
    // 780 to 1740. So x 900 meets both, 600 only "low", and 10 neither.
    stack.project.clips[1].transform.x = 300;
    OpenedEditor editor(stack.project);
    editor->seekTimeline(1000);
    EXPECT_EQ(editor->selectPlayerLayer(900, 540), 1);
    EXPECT_EQ(editor->selectedClipIndexList(), QList<int>{1});
    EXPECT_EQ(editor->playerSelection().value("index").toInt(), 1);
    // The third argument cycles. With the top clip selected the click goes to the one beneath, and
    // the same click again returns to the top.
    EXPECT_EQ(editor->selectPlayerLayer(900, 540, true), 0);
    EXPECT_EQ(editor->selectPlayerLayer(900, 540, true), 1);
    // The fourth argument adds the clip to the selection instead of replacing it. Clip 1 was left
    // selected by the cycling, so both are selected now, listed in ascending order.
    EXPECT_EQ(editor->selectPlayerLayer(600, 540, false, true), 0) << "only the low clip lies here";
    EXPECT_EQ(editor->selectedClipIndexList(), (QList<int>{0, 1}));
    EXPECT_EQ(editor->selectPlayerLayer(10, 10), -1);
    EXPECT_EQ(editor->selectedClipIndexList(), (QList<int>{0, 1})) << "a miss keeps the selection";
    EXPECT_EQ(editor->selectPlayerLayer(std::nan(""), 10), -1);
}

TEST(PlayerPickController, OnlyAHitStopsPlayback)
{
    Stack stack;
    stack.video(QStringLiteral("clip"), 0);
    // Playback runs in real time during this test, so the clip is made a minute long to be still
    // under the playhead when the second click comes.
    stack.project.clips[0].outMs = 60000;
    OpenedEditor editor(stack.project, true, test::silentOutput());
    ASSERT_TRUE(test::playTimeline(*editor));
    // A negative x lies left of the canvas, outside the clip that fills it.
    EXPECT_EQ(editor->selectPlayerLayer(-50, 540), -1);
    EXPECT_TRUE(editor->isPlaying()) << "a miss leaves playback running";
    EXPECT_EQ(editor->selectPlayerLayer(960, 540), 0);
    EXPECT_FALSE(editor->isPlaying());
    EXPECT_EQ(editor->selectedClipIndexList(), QList<int>{0});
}

// The monitor may switch a reveal straight into its canvas and keep the picture from before it:
// a click on a part the reveal has not reached yet must still go through to the layer beneath.
TEST(PlayerPick, AKeptPictureWhoseRevealWasLeftToTheCanvasIsTestedRevealed)
{
    QImage picture(160, 90, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    KeptLayerEffect kept(picture, CanvasReveal{242, 0.4});
    const QImage tested = kept.picture();
    // The expected picture comes straight from the transition renderer with the same two values,
    // so the kept effect must match what that renderer draws.
    const QImage revealed = transitionLayer(picture, 242, 0.4, false);
    ASSERT_EQ(tested.size(), revealed.size());
    // QImage counts pictures of different formats as unequal, so both sides are brought to one
    // format first.
    EXPECT_EQ(tested.convertToFormat(QImage::Format_ARGB32), revealed.convertToFormat(QImage::Format_ARGB32));
    // The source is opaque white all over, so each fully transparent pixel comes from the reveal.
    // Both bounds matter: a picture wholly hidden or wholly shown would not prove a reveal partway
    // through.
    int hidden = 0;
    for (int y = 0; y < tested.height(); ++y) {
        for (int x = 0; x < tested.width(); ++x)
            hidden += qAlpha(tested.pixel(x, y)) == 0;
    }
    EXPECT_GT(hidden, 0) << "part of the picture is not revealed yet";
    EXPECT_LT(hidden, tested.width() * tested.height()) << "part of it is";
    // Read again, it is not revealed a second time.
    EXPECT_EQ(kept.picture().convertToFormat(QImage::Format_ARGB32), tested.convertToFormat(QImage::Format_ARGB32));

    KeptLayerEffect plain(picture, std::nullopt);
    // Equal cache keys mean the very same pixels: with no reveal to apply, the picture is handed
    // back without a copy.
    EXPECT_EQ(plain.picture().cacheKey(), picture.cacheKey());
}

} // namespace
} // namespace tesk
