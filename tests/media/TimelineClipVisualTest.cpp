/*
 * Runs TimelineClipVisual against a real TimelineMedia and lets the Qt event loop turn until the
 * item has caught up with its properties. showClip() sets an item up so that each second of media
 * is one 96 px tile; the tests then change properties and poll the tiles, the ready counts or
 * media.busy(). Suspending the scheduler holds its wishes back, so refreshing and withdrawal can
 * be watched without samples arriving. A scheduler is declared before the items that use it and so
 * outlives them, except in the case that ends it first.
 */
#include "media/strip/TimelineClipVisual.h"
#include "TimelineFixtures.h"
#include "model/Project.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <limits>

namespace tesk {
namespace {

using testing::MediaFixtures;
using testing::TimelineFixtures;

constexpr int patienceMs = 60000;

// The width follows from the length, so 3000 ms gives 288 px and three tiles. Clip and source are
// equally long, so each tile has media under it.
void showClip(TimelineClipVisual& clip, TimelineMedia& media, const QString& path, qint64 length)
{
    clip.setSize(QSizeF(qreal(length) / 1000.0 * 96, 60));
    clip.setPixelsPerSecond(96);
    clip.setClipLength(length);
    clip.setSourceDuration(length);
    clip.setSource(QUrl::fromLocalFile(path));
    clip.setMedia(&media);
}

TEST(TimelineClipVisual, FillsItsTilesAsSamplesArrive)
{
    const QString ramp = TimelineFixtures::greyRamp();
    const QString sine = TimelineFixtures::halfScaleSine();
    ASSERT_FALSE(ramp.isEmpty());
    ASSERT_FALSE(sine.isEmpty());
    TimelineMedia media;
    TimelineClipVisual video;
    showClip(video, media, ramp, 3000);
    TimelineClipVisual sound;
    showClip(sound, media, sine, 2000);
    // Set after the scheduler but before the event loop turns again, so the first refresh already
    // sees an audio lane.
    sound.setAudioOnly(true);
    sound.setHasAudio(true);
    QTRY_COMPARE_WITH_TIMEOUT(video.readyFrames(), 3, patienceMs);
    QTRY_COMPARE_WITH_TIMEOUT(sound.readyWaveforms(), 2, patienceMs);
    EXPECT_EQ(sound.readyFrames(), 0) << "an audio lane asks for no thumbnails";
    EXPECT_EQ(video.readyWaveforms(), 0) << "no sound asked for";
    for (const TimelineClipVisual::Tile& tile : video.tiles()) {
        EXPECT_TRUE(tile.exact);
        EXPECT_EQ(tile.image.size(), QSize(192, 116));
    }
}

TEST(TimelineClipVisual, CoalescesChangesIntoOneRefresh)
{
    const QString ramp = TimelineFixtures::greyRamp();
    ASSERT_FALSE(ramp.isEmpty());
    TimelineMedia media;
    media.setSuspended(true);
    TimelineClipVisual clip;
    showClip(clip, media, ramp, 3000);
    QTRY_COMPARE_WITH_TIMEOUT(clip.tiles().size(), 3, patienceMs);
    QSignalSpy refreshed(&clip, &TimelineClipVisual::samplesChanged);
    // The last value is the one the item started with, and one refresh is still expected. No
    // samples arrive while suspended, so the count holds refreshes alone.
    for (qreal pixelsPerSecond : {90.0, 100.0, 110.0, 120.0, 96.0})
        clip.setPixelsPerSecond(pixelsPerSecond);
    QTest::qWait(200);
    EXPECT_EQ(refreshed.count(), 1);

    QSignalSpy style(&clip, &TimelineClipVisual::visualStyleChanged);
    // The gain is limited to 4 and is the one call here that changes a value. The NaN ratio is
    // dropped and the fade of -10 becomes the 0 it already was, hence a single style signal for
    // three calls.
    clip.setGain(9);
    EXPECT_EQ(clip.gain(), 4.0);
    clip.setWaveformRatio(std::numeric_limits<qreal>::quiet_NaN());
    EXPECT_EQ(clip.waveformRatio(), 0.4) << "non-finite ratios are ignored";
    clip.setFadeIn(-10);
    EXPECT_EQ(clip.fadeIn(), 0);
    EXPECT_EQ(style.count(), 1);

    EXPECT_TRUE(media.busy()) << "its wishes wait while suspended";
    clip.setSource(QUrl());
    QTRY_VERIFY_WITH_TIMEOUT(clip.tiles().isEmpty(), patienceMs);
    QCoreApplication::processEvents();
    EXPECT_FALSE(media.busy()) << "withdrawing the source withdraws the wishes";
}

TEST(TimelineClipVisual, ReleasesItsWishesWhenDestroyed)
{
    const QString ramp = TimelineFixtures::greyRamp();
    ASSERT_FALSE(ramp.isEmpty());
    TimelineMedia media;
    media.setSuspended(true);
    auto clip = std::make_unique<TimelineClipVisual>();
    showClip(*clip, media, ramp, 2000);
    QTRY_VERIFY_WITH_TIMEOUT(media.busy(), patienceMs);
    clip.reset();
    QCoreApplication::processEvents();
    EXPECT_FALSE(media.busy());

    // A scheduler destroyed first leaves the item without one.
    TimelineClipVisual orphan;
    {
        TimelineMedia gone;
        // The inner scope ends the scheduler while the item still refers to it; the item must
        // notice and report null instead of keeping a dangling pointer.
        orphan.setMedia(&gone);
    }
    EXPECT_EQ(orphan.media(), nullptr);
}

TEST(TimelineClipVisual, CodeAnimationStripsFollowTheirClipsIdentity)
{
    TimelineMedia media;
    media.setSuspended(true);
    Project project;
    Clip clip;
    clip.id = QStringLiteral("anim");
    clip.outMs = 2000;
    clip.codeAnimation = QJsonObject{{QStringLiteral("source"), QStringLiteral("<Scene/>")}};
    project.clips = {clip};
    media.setAnimations(&project);

    TimelineClipVisual strip;
    strip.setSize(QSizeF(192, 60));
    strip.setPixelsPerSecond(96);
    strip.setClipLength(2000);
    strip.setAnimationId(QStringLiteral("anim"));
    strip.setMedia(&media);
    QTRY_COMPARE_WITH_TIMEOUT(strip.tiles().size(), 2, patienceMs);
    // Copied before the animations are set again, so the old identity is still there to compare
    // with.
    const QString first = media.animations().value(QStringLiteral("anim")).sourceId;
    EXPECT_EQ(strip.tiles().first().sourceId, first);
    EXPECT_FALSE(strip.tiles().first().frameKey.isEmpty());

    // A new canvas gives the clip a new identity; the strip asks again on its own.
    project.canvasWidth = 1280;
    media.setAnimations(&project);
    // The list may be empty while the strip refreshes, and first() needs an element, so emptiness
    // is tested first.
    QTRY_VERIFY_WITH_TIMEOUT(!strip.tiles().isEmpty() && strip.tiles().first().sourceId != first, patienceMs);
    EXPECT_EQ(strip.tiles().first().sourceId, media.animations().value(QStringLiteral("anim")).sourceId);
}

// QML writes its numbers as doubles; the item keeps whole milliseconds.
TEST(TimelineClipVisual, TakesTimesFromQmlNumbersAsWholeMilliseconds)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double infinity = std::numeric_limits<double>::infinity();
    struct Row {
        const char* why;
        const char* property;
        double written;
        double kept;
    };
    // 9007199254740992 is 2 to the power of 53, up to which a double holds each whole number
    // exactly. An in point may be negative and keeps its sign, while a fade below zero becomes 0.
    const Row rows[] = {
        {"a whole time is kept", "inPoint", 1500, 1500},
        {"a fraction is cut off", "clipLength", 2999.9, 2999},
        {"a negative fraction is cut toward zero", "inPoint", -2.5, -2},
        {"the longest exact double stays exact", "sourceDuration", 9007199254740992.0, 9007199254740992.0},
        {"not a number is no time", "clipLength", nan, 0},
        {"an infinite time is no time", "sourceDuration", infinity, 0},
        {"a fade is cut like a time", "fadeIn", 250.75, 250},
        {"a negative fade is none", "fadeOut", -40, 0},
    };
    for (const Row& row : rows) {
        TimelineClipVisual clip;
        // Moves the property off its initial value first; otherwise the rows that expect 0 could
        // pass without the second write doing anything.
        clip.setProperty(row.property, 123.0);
        ASSERT_TRUE(clip.setProperty(row.property, row.written)) << row.why;
        EXPECT_EQ(clip.property(row.property).toDouble(), row.kept) << row.why;
    }
}

} // namespace
} // namespace tesk
