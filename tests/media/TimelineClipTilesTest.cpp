/*
 * Checks how timeline strips are planned: which tiles a clip shows, which picture and waveform
 * windows each tile wants, and which sample requests follow. Each test fills a TimelineClipInputs
 * through inputs(), hands it to the scale function or to the media, animation or composition
 * planner, and compares the result with expected numbers. Nothing is decoded, so sources are
 * made-up ids or tiny files. At 96 px/s a 96 px tile lasts 1000 ms, which puts the middles of full
 * tiles at 500, 1500 and so on.
 */
#include "media/strip/TimelineClipTiles.h"
#include "MediaFixtures.h"
#include "media/strip/TimelineMedia.h"
#include "model/settings/Speed.h"

#include <QFile>
#include <QUrl>
#include <gtest/gtest.h>

namespace tesk {
namespace {

using testing::MediaFixtures;

// Leaves offset, in point, reversal, speed map and sound untouched; tests add those afterwards.
// The default source of 10000 ms outlasts the clips that rely on it, so the end of the source
// matters just where a test shortens it.
TimelineClipInputs inputs(qint64 clipLength, qreal pixelsPerSecond, qreal width, qint64 sourceDuration = 10000)
{
    TimelineClipInputs in;
    in.clipLength = clipLength;
    in.pixelsPerSecond = pixelsPerSecond;
    in.width = width;
    in.sourceDuration = sourceDuration;
    return in;
}

// A fixed 64-character id lets the tests work out the expected keys themselves with
// timelineSampleKey(), and no file has to exist.
TimelineSampleRequest fakeSource()
{
    TimelineSampleRequest source;
    source.path = QStringLiteral("/media/clip.mp4");
    source.sourceId = QStringLiteral("a").repeated(64);
    return source;
}

QList<qint64> frameTimes(const TimelineClipPlan& plan)
{
    QList<qint64> times;
    for (const TimelineClipTile& tile : plan.tiles)
        times.append(tile.frameTime);
    return times;
}

TEST(TimelineStripScale, StepsFollowTheZoom)
{
    struct Row {
        const char* name;
        qreal pixelsPerSecond;
        qint64 frameStep;
        qint64 windowLength;
    };
    // A tile is 96 px wide, so it lasts 96 / pixelsPerSecond seconds: 96 / 80 = 1.2 s, 96 / 960 =
    // 0.1 s. The steps do not grow in proportion: tiles of 1200 and 1000 ms both use a frame step
    // of 250 ms, while their windows are 2000 and 1000 ms.
    const Row rows[] = {
        {"the default 80 px/s: tiles of 1200 ms", 80, 250, 2000},
        {"96 px/s: tiles of one second", 96, 250, 1000},
        {"9.6 px/s: tiles of ten seconds", 9.6, 2000, 16000},
        {"960 px/s: the smallest steps", 960, 125, 1000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const TimelineStripScale scale = timelineStripScale(inputs(1000, row.pixelsPerSecond, 96));
        EXPECT_EQ(scale.frameStep, row.frameStep);
        EXPECT_EQ(scale.windowLength, row.windowLength);
    }
}

TEST(TimelineStripScale, CoversTheItemWithAtMostSixtyFourTiles)
{
    struct Row {
        const char* name;
        qint64 clipLength;
        qreal offset;
        qreal width;
        QList<qreal> widths;
    };
    // 1500 ms ends at 144 px, so the second tile keeps 144 - 96 = 48 px although the item is 200
    // px wide. An offset and width of 100 px show 100 to 200 px, which touches the tiles at 96 and
    // 192; both come back at full width.
    const Row rows[] = {
        {"one second at 96 px/s is one tile", 1000, 0, 96, {96}},
        {"a second and a half leaves a half tile", 1500, 0, 200, {96, 48}},
        {"the item starts at its offset's tile", 4000, 100, 100, {96, 96}},
        {"nothing past the clip's end", 2000, 0, 960, {96, 96}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TimelineClipInputs in = inputs(row.clipLength, 96, row.width);
        in.offsetPixels = row.offset;
        QList<qreal> widths;
        for (const TimelineClipTile& tile : planMediaStrip(in, fakeSource(), false).tiles)
            widths.append(tile.width);
        EXPECT_EQ(widths, row.widths);
    }
    // 100000 ms at 96 px/s is 9600 px, or 100 tiles, so here the cap decides the count. Tiles are
    // numbered from 0, which puts the last of 64 at 96 * 63.
    const TimelineClipPlan wide = planMediaStrip(inputs(100000, 96, 10000, 200000), fakeSource(), false);
    EXPECT_EQ(wide.tiles.size(), TimelineStripScale::mostTiles);
    EXPECT_EQ(wide.tiles.last().x, 96 * 63);
}

// A live speed map that plays source 0 to 8000 at rate 2, so it fills exactly the 4000 ms clip it
// is used with.
QJsonObject doubleSpeed()
{
    QJsonObject timing = speedDefaults();
    timing.insert(QStringLiteral("live"), true);
    timing.insert(QStringLiteral("sourceIn"), 0);
    timing.insert(QStringLiteral("sourceOut"), 8000);
    timing.insert(QStringLiteral("rate"), 2);
    return timing;
}

TEST(TimelineMediaStrip, MapsTilesToSourceTimes)
{
    struct Row {
        const char* name;
        qint64 inPoint;
        bool reversed;
        QJsonObject timing;
        qint64 sourceDuration;
        QList<qint64> frames;
        bool mirrored;
    };
    QJsonObject reversedSource = doubleSpeed();
    reversedSource.insert(QStringLiteral("sourceReversed"), true);
    // The snap goes down: with an in point of 1200 the first middle is 1700, which becomes 1500
    // and not the nearer 1750. The limit near the end of the source is not snapped again, so 2500
    // in a 2000 ms source gives 1960. The last row feeds 3500 down to 500 into speedMediaTime(),
    // because the clip is reversed before its map is applied.
    const Row rows[] = {
        {"the middle of each tile, snapped to 250 ms", 0, false, {}, 10000, {500, 1500, 2500, 3500}, false},
        {"the in point shifts the source", 1200, false, {}, 10000, {1500, 2500, 3500, 4500}, false},
        {"reversed: the first tile near the end", 0, true, {}, 10000, {3500, 2500, 1500, 500}, true},
        {"never the last 40 ms of a short source", 0, false, {}, 2000, {500, 1500, 1960, 1960}, false},
        {"double speed: twice the source time", 0, false, doubleSpeed(), 10000, {1000, 3000, 5000, 7000}, false},
        {"a live map reversing its source undoes the clip's mirror", 0, true, reversedSource, 10000,
            {speedMediaTime(reversedSource, 3500) - speedMediaTime(reversedSource, 3500) % 250,
                speedMediaTime(reversedSource, 2500) - speedMediaTime(reversedSource, 2500) % 250,
                speedMediaTime(reversedSource, 1500) - speedMediaTime(reversedSource, 1500) % 250,
                speedMediaTime(reversedSource, 500) - speedMediaTime(reversedSource, 500) % 250},
            false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TimelineClipInputs in = inputs(4000, 96, 384, row.sourceDuration);
        in.inPoint = row.inPoint;
        in.reversed = row.reversed;
        in.timing = row.timing;
        in.hasAudio = true;
        const TimelineClipPlan plan = planMediaStrip(in, fakeSource(), false);
        EXPECT_EQ(frameTimes(plan), row.frames);
        for (const TimelineClipTile& tile : plan.tiles) {
            // The key uses the frame time after snapping and limiting, so the two tiles that end
            // up at 1960 share one key.
            EXPECT_EQ(tile.frameKey, timelineSampleKey(fakeSource().sourceId, tile.frameTime, 0, false));
            // The 2000 ms source ends before the last two tiles, so that row accepts tiles without
            // slices.
            if (row.sourceDuration > 4000) {
                EXPECT_FALSE(tile.waves.isEmpty());
            }
            // The flag follows the clip and its speed map together: reversing the clip sets it,
            // and reversing the source as well clears it.
            for (const TimelineWaveSlice& slice : tile.waves)
                EXPECT_EQ(slice.mirrored, row.mirrored);
        }
    }
}

TEST(TimelineMediaStrip, CutsWaveformWindowsPerTile)
{
    // The source is 500 ms shorter than the clip, so the fourth window, starting at 3000, is cut
    // to 500 ms.
    TimelineClipInputs in = inputs(4000, 96, 384, 3500);
    in.hasAudio = true;
    const TimelineClipPlan plan = planMediaStrip(in, fakeSource(), false);
    ASSERT_EQ(plan.tiles.size(), 4);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(plan.tiles[i].waves.size(), 1);
        const TimelineWaveSlice& slice = plan.tiles[i].waves.first();
        EXPECT_EQ(slice.start, 1000 * i);
        EXPECT_EQ(slice.length, 1000);
        EXPECT_EQ(slice.visibleStart, 1000 * i);
        EXPECT_EQ(slice.visibleEnd, 1000 * i + 1000);
        EXPECT_DOUBLE_EQ(slice.x, 96 * i);
        EXPECT_DOUBLE_EQ(slice.width, 96);
        EXPECT_EQ(slice.key, timelineSampleKey(fakeSource().sourceId, 1000 * i, 1000, true));
    }
    ASSERT_EQ(plan.tiles[3].waves.size(), 1);
    EXPECT_EQ(plan.tiles[3].waves.first().length, 500) << "the source ends inside the last window";
    // Four thumbnails and four waveform windows. The last tile's middle, 3500, is limited to 3460,
    // so no two tiles share a frame.
    EXPECT_EQ(plan.requests.size(), 8);

    // Zoomed out to 48 px/s the windows last 2000 ms and the half tiles share them.
    TimelineClipInputs out = inputs(4000, 48, 192, 10000);
    out.hasAudio = true;
    const TimelineClipPlan zoomed = planMediaStrip(out, fakeSource(), false);
    // 4000 ms at 48 px/s is 192 px: two tiles of 2000 ms, with a window starting under each.
    ASSERT_EQ(zoomed.tiles.size(), 2);
    EXPECT_EQ(zoomed.tiles[0].waves.first().length, 2000);
    EXPECT_EQ(zoomed.tiles[1].waves.first().start, 2000);
}

TEST(TimelineMediaStrip, AudioOnlyStripsAskForNoThumbnails)
{
    TimelineClipInputs in = inputs(2000, 96, 192);
    in.hasAudio = true;
    in.audioOnly = true;
    const TimelineClipPlan plan = planMediaStrip(in, fakeSource(), false);
    ASSERT_EQ(plan.tiles.size(), 2);
    for (const TimelineClipTile& tile : plan.tiles) {
        EXPECT_TRUE(tile.frameKey.isEmpty());
        EXPECT_EQ(tile.waves.size(), 1);
    }
    for (const TimelineSampleRequest& request : plan.requests)
        EXPECT_TRUE(request.wave);
}

TEST(TimelineMediaStrip, StillPicturesShareOneThumbnail)
{
    // The last argument marks a still. Its key is made for time 0 while frameTime keeps the tile's
    // own value, so the key can't be rebuilt from frameTime here.
    const TimelineClipPlan plan = planMediaStrip(inputs(3000, 96, 288), fakeSource(), true);
    ASSERT_EQ(plan.tiles.size(), 3);
    EXPECT_EQ(plan.tiles[0].frameKey, plan.tiles[2].frameKey);
    EXPECT_EQ(plan.tiles[0].frameKey, timelineSampleKey(fakeSource().sourceId, 0, 0, false));
    EXPECT_EQ(frameTimes(plan), (QList<qint64>{500, 1500, 2500})) << "the frame time still follows the tile";
}

TEST(TimelineAnimationStrip, AsksForTheTileCentres)
{
    TimelineSampleRequest animation;
    animation.sourceId = QStringLiteral("b").repeated(64);
    animation.animation = QJsonObject{{QStringLiteral("source"), QStringLiteral("<Scene/>")}};
    // The clip ends at 144 px, so the second tile spans 1000 to 1500 ms and its own middle counts,
    // not that of a full tile.
    TimelineClipInputs in = inputs(1500, 96, 192);
    // Centres at 500 and 1250 ms, snapped to 250.
    EXPECT_EQ(frameTimes(planAnimationStrip(in, animation)), (QList<qint64>{500, 1250}));
    in.reversed = true;
    // Plain mirroring gives 1500 - 500 = 1000 and 1500 - 1250 = 250, both exactly on a 250 ms
    // step. The expected 750 and 0 are one step lower, so the mirrored time lands below the step
    // before it is rounded down. Media strips differ: there 500 in a 4000 ms clip becomes 3500.
    EXPECT_EQ(frameTimes(planAnimationStrip(in, animation)), (QList<qint64>{750, 0}));
    const TimelineClipPlan plan = planAnimationStrip(in, animation);
    EXPECT_EQ(plan.tiles.first().sourceId, animation.sourceId);
    EXPECT_TRUE(planAnimationStrip(in, TimelineSampleRequest()).tiles.isEmpty()) << "no document, no tiles";
}

TimelineSampleRequest examine(const QString& path)
{
    return TimelineMedia::request(path, 0, 0, false);
}

// Returns a file URL, the form in which the composition parts carry their source. The content is
// no real media, which is enough for planning.
QString localSource(const QString& name)
{
    const QString path = MediaFixtures::folder() + QLatin1Char('/') + name;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write("media");
    return QUrl::fromLocalFile(path).toString();
}

QVariantMap part(const QString& source, qint64 start, qint64 length, QVariantMap extra)
{
    extra.insert(QStringLiteral("source"), source);
    extra.insert(QStringLiteral("start"), start);
    extra.insert(QStringLiteral("length"), length);
    // 60000 ms outlasts the parts used here. A test about the end of a source puts its own value
    // in extra, which is kept, whereas source, start and length replace what extra holds.
    if (!extra.contains(QStringLiteral("sourceDuration")))
        extra.insert(QStringLiteral("sourceDuration"), 60000);
    return extra;
}

TEST(TimelineCompositionStrip, ChoosesTheWinningPictureAtEachTileMiddle)
{
    const QString a = localSource(QStringLiteral("part-a.mp4"));
    const QString b = localSource(QStringLiteral("part-b.mp4"));
    const QString aId = TimelineMedia::request(QUrl(a).toLocalFile(), 0, 0, false).sourceId;
    const QString bId = TimelineMedia::request(QUrl(b).toLocalFile(), 0, 0, false).sourceId;
    const QVariantMap video{{QStringLiteral("video"), true}};
    struct Row {
        const char* name;
        QVariantList composition;
        QList<QString> sources;
        QList<qint64> frames;
    };
    // A part's source time is the tile's middle minus the part's start plus its in point: 1500 -
    // 1000 + 4000 = 4500. A missing part still competes: with priority 1 it beats part b, and the
    // tile stays empty instead of falling back. A 40 ms source leaves 40 - 40 = 0 as its latest
    // time. Empty tiles report time 0 too, so the source list is what tells them from real
    // requests for time 0.
    const Row rows[] = {
        {"equal priority: the later part wins", {part(a, 0, 2000, video), part(b, 0, 2000, video)}, {bId, bId},
            {500, 1500}},
        {"a higher priority earlier part wins",
            {part(a, 0, 2000, {{QStringLiteral("video"), true}, {QStringLiteral("priority"), 2}}),
                part(b, 0, 2000, video)},
            {aId, aId}, {500, 1500}},
        {"a missing winner leaves the tile without a frame",
            {part(b, 0, 2000, video),
                part(a, 0, 2000,
                    {{QStringLiteral("video"), true}, {QStringLiteral("priority"), 1},
                        {QStringLiteral("missing"), true}})},
            {QString(), QString()}, {0, 0}},
        {"each tile takes the part under its middle",
            {part(a, 0, 1000, video),
                part(b, 1000, 1000, {{QStringLiteral("video"), true}, {QStringLiteral("inPoint"), 4000}})},
            {aId, bId}, {500, 4500}},
        {"a still part always shows time 0",
            {part(a, 0, 2000, {{QStringLiteral("video"), true}, {QStringLiteral("stillImage"), true}})}, {aId, aId},
            {0, 0}},
        {"a short source asks for time 0",
            {part(a, 0, 2000, {{QStringLiteral("video"), true}, {QStringLiteral("sourceDuration"), 40}})}, {aId, aId},
            {0, 0}},
        {"no local sources: tiles without frames",
            {part(QStringLiteral("https://example.invalid/a.mp4"), 0, 2000, video)}, {QString(), QString()}, {0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const TimelineClipPlan plan = planCompositionStrip(inputs(2000, 96, 192), row.composition, examine);
        QList<QString> sources;
        for (const TimelineClipTile& tile : plan.tiles) {
            sources.append(tile.sourceId);
            EXPECT_EQ(tile.frameKey.isEmpty(), tile.sourceId.isEmpty());
        }
        EXPECT_EQ(sources, row.sources);
        EXPECT_EQ(frameTimes(plan), row.frames);
        if (row.sources.first().isEmpty()) {
            EXPECT_TRUE(plan.requests.isEmpty());
        }
    }
}

TEST(TimelineCompositionStrip, GivesEveryAudiblePartItsSlices)
{
    const QString a = localSource(QStringLiteral("sound-a.wav"));
    const QString b = localSource(QStringLiteral("sound-b.wav"));
    const QVariantMap loud{{QStringLiteral("audio"), true}, {QStringLiteral("gain"), 0.5}};
    // The third part sets no gain and counts as silent, and the fourth is missing, so two slices
    // per tile remain. The two audible parts have different gains so that a slice can be traced to
    // its part.
    const QVariantList composition{part(a, 0, 2000, loud),
        part(b, 500, 1500,
            {{QStringLiteral("audio"), true}, {QStringLiteral("gain"), 1.0}, {QStringLiteral("reversed"), true},
                {QStringLiteral("sourceDuration"), 1200}}),
        part(a, 0, 2000, {{QStringLiteral("audio"), true}}),
        part(a, 0, 2000,
            {{QStringLiteral("audio"), true}, {QStringLiteral("gain"), 1.0}, {QStringLiteral("missing"), true}})};
    TimelineClipInputs in = inputs(2000, 96, 192);
    const TimelineClipPlan plan = planCompositionStrip(in, composition, examine);
    ASSERT_EQ(plan.tiles.size(), 2);
    // Tile 0 (0-1000): part a's window 0-1000; part b covers 500-1000 of it, reversed, from the
    // end of its source: source 1000-1500 lies past its 1200 ms, so only 1000-1200 is shown.
    const QList<TimelineWaveSlice>& first = plan.tiles[0].waves;
    ASSERT_EQ(first.size(), 2) << "silent and missing parts have no slices";
    EXPECT_EQ(first[0].start, 0);
    EXPECT_EQ(first[0].length, 1000);
    EXPECT_DOUBLE_EQ(first[0].gain, 0.5);
    EXPECT_FALSE(first[0].mirrored);
    EXPECT_TRUE(first[1].mirrored);
    EXPECT_EQ(first[1].start, 1000);
    EXPECT_EQ(first[1].length, 200) << "the last window of a source is as long as what is left";
    EXPECT_EQ(first[1].visibleStart, 1000);
    EXPECT_EQ(first[1].visibleEnd, 1200);

    in.reversed = true;
    const TimelineClipPlan backwards = planCompositionStrip(in, composition, examine);
    ASSERT_EQ(backwards.tiles.size(), 2);
    // Seen backwards, tile 1 covers inner time 0 to 1000, which tile 0 showed before. Gain 0.5
    // picks out part a, now mirrored; part b was reversed already, so the second reversal turns it
    // forward again.
    for (const TimelineWaveSlice& slice : backwards.tiles[1].waves)
        EXPECT_EQ(slice.mirrored, slice.gain == 0.5) << "reversing the clip flips every slice";
    EXPECT_EQ(backwards.tiles[1].waves.size(), 2) << "the reversed clip's second tile shows the inner start";
}

} // namespace
} // namespace tesk
