/*
 * Drives a VisualMixer and its MonitorDecoderPool through a small test editor and checks which
 * decoders are held, which frames are shown and what is painted. A mixer test fills host.layers
 * with layer(), attaches the host with setEditor and, after later edits, emits a signal of
 * host.feed so that the mixer reads the list again. Pictures arrive asynchronously, so tests that
 * look at their pixels first wait for them, mostly through allShown. Painted results are compared
 * with expectedComposition or with known pixels. The last test starts this same program again as a
 * child process to reach the hardware scene graph.
 */
#include "media/monitor/VisualMixer.h"

#include "media/VideoFrameImage.h"
#include "media/monitor/MonitorDecoderPool.h"
#include "media/monitor/MonitorHost.h"
#include "media/scrub/ScrubPreview.h"
#include "render/RenderCaches.h"
#include "render/VisualBlend.h"
#include "render/VisualEffects.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QMap>
#include <QMediaPlayer>
#include <QPainter>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QVideoSink>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace tesk {

namespace {

// An editor for the monitor: a layer list, a player with a sink, a scrub preview and the
// playing and scrubbing flags, all set by the test.
class MonitorTestHost : public QObject, public MonitorHost {
    Q_OBJECT
    Q_INTERFACES(tesk::MonitorHost)

public:
    // Tests push frames into `sink` by hand, and the mixer finds that sink through the player.
    MonitorTestHost() { player.setVideoSink(&sink); }

    // Changing the list has no effect on the mixer by itself: a signal of `feed` must follow, or a
    // new setEditor call.
    MonitorLayers layers;
    // How often the monitor read the list: once per sync.
    mutable int reads = 0;
    bool playingNow = false;
    bool scrubbingNow = false;
    // The same size as the mixer item and the painted images in these tests, so one canvas unit is
    // one pixel.
    QSize canvas{320, 180};
    // Layer pictures handed over through keepLayerEffect, by key. A later picture with the same
    // key replaces the earlier one.
    QMap<QString, QImage> kept;
    // The code-animation frames the editor's renderers hold, by clip id.
    QMap<QString, QImage> codeFrames;
    QMediaPlayer player;
    QVideoSink sink;
    ScrubPreview scrub;
    MonitorSignals feed;

    MonitorLayers monitorLayers() const override
    {
        ++reads;
        return layers;
    }
    // The interface asks for a mutable player from a const method, while the host holds the player
    // by value, hence the cast.
    QMediaPlayer* monitorPlayer() const override { return const_cast<QMediaPlayer*>(&player); }
    ScrubPreview* monitorScrubPreview() override { return &scrub; }
    bool monitorPlaying() const override { return playingNow; }
    bool monitorScrubbing() const override { return scrubbingNow; }
    QSize monitorCanvas() const override { return canvas; }
    // An id without a frame gives a null image, which is how a renderer that has produced nothing
    // yet looks to the mixer.
    QImage monitorCodeAnimationFrame(const QString& clipId) const override { return codeFrames.value(clipId); }
    void keepLayerEffect(const QString& key, const QImage& image, const std::optional<CanvasReveal>&) override
    {
        kept.insert(key, image);
    }
    MonitorSignals& monitorSignals() override { return feed; }
};

// A layer as the editor's layer list makes it: a 64 x 36 source placed by `transform` (placement
// fields; other keys join the evaluated settings), with `extra` fields and its own settings `visual`.
MonitorLayer layer(const QString& id, const QString& path, const QVariantMap& transform = {},
    const QVariantMap& extra = {}, const QJsonObject& visual = {})
{
    // Built up completely before it is copied into the description, because the look is derived
    // from the finished transform.
    ClipTransform placed;
    // The evaluated transform carries the visual settings, as the editor's list does.
    placed.visual = visual;
    // Pointers into `placed`, so that one loop can set each number by name. A name that is not in
    // the map yields a null pointer and falls through to the other branches: {"scaleX", 0.5}
    // writes placed.scaleX, while {"opacity", 50.0} ends up in placed.visual.
    const QMap<QString, double*> fields{{"scaleX", &placed.scaleX}, {"scaleY", &placed.scaleY}, {"x", &placed.x},
        {"y", &placed.y}, {"rotation", &placed.rotation}, {"radius", &placed.radius}};
    for (auto it = transform.begin(); it != transform.end(); ++it) {
        if (double* field = fields.value(it.key()))
            *field = it.value().toDouble();
        else if (it.key() == "mirror")
            placed.mirror = it.value().toBool();
        else
            placed.visual.insert(it.key(), QJsonValue::fromVariant(it.value()));
    }
    MonitorLayer description;
    description.id = id;
    description.path = path;
    description.width = 64;
    description.height = 36;
    description.fps = 30.0;
    description.outPoint = 10000;
    // The raw settings hold `visual` alone. Keys that came in through `transform`, such as opacity
    // or blendMode, are found in the evaluated transform and in the look, but not here.
    description.rawVisual = visual;
    description.transform = placed;
    // Must follow the loop above, since settings added to `placed` afterwards would be missing
    // from the look.
    description.look = layerLook(placed);
    // A misspelt key fails the test instead of quietly leaving a default in place, so a new field
    // needs its own branch here.
    for (auto it = extra.begin(); it != extra.end(); ++it) {
        const QString& key = it.key();
        if (key == "position")
            description.position = it.value().toLongLong();
        else if (key == "still")
            description.still = it.value().toBool();
        else if (key == "primary")
            description.primary = it.value().toBool();
        else if (key == "reversed")
            description.reversed = it.value().toBool();
        else if (key == "sourceReversed")
            description.sourceReversed = it.value().toBool();
        else if (key == "liveSpeed")
            description.liveSpeed = it.value().toBool();
        else if (key == "codeAnimation")
            description.codeAnimation = it.value().toJsonObject();
        else
            ADD_FAILURE() << "unknown layer field " << key.toStdString();
    }
    return description;
}

// Still pictures made for the test: 64 x 36, each a gradient of its own colours.
QString picture(const QTemporaryDir& dir, const QString& name, QColor from, QColor to)
{
    // Red and green run from left to right and blue from top to bottom. Dividing by the size less
    // one lets the last column and row reach `to` exactly: from red to yellow, green is 0 at x = 0
    // and 255 at x = 63. Equal colours give a flat picture, which the grading and mask tests use.
    QImage image(64, 36, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const double t = double(x) / (image.width() - 1);
            image.setPixelColor(x, y,
                QColor(int(from.red() + (to.red() - from.red()) * t),
                    int(from.green() + (to.green() - from.green()) * t),
                    int(from.blue() + (to.blue() - from.blue()) * (double(y) / (image.height() - 1)))));
        }
    }
    const QString path = dir.path() + QLatin1Char('/') + name + QStringLiteral(".png");
    // A failed save marks the test as failed, but the path is still returned and the test goes on.
    EXPECT_TRUE(image.save(path));
    return path;
}

// Serves as the condition of the waits, so it has to accept layers that have no record or no
// picture yet. An empty id list counts as shown. Adjustment layers must be left out of `ids`,
// since they get no picture and the wait would run to its limit.
bool allShown(const VisualMixer& mixer, const QStringList& ids)
{
    for (const QString& id : ids) {
        const VisualMixer::Layer* record = mixer.layer(id);
        if (!record || mixer.shownImage(*record).isNull())
            return false;
    }
    return true;
}

QString decoderKey(const VisualMixer& mixer, const QString& id)
{
    const VisualMixer::Layer* record = mixer.layer(id);
    // The marker text tells a layer without a record from a layer whose record has an empty key,
    // which means that no decoder of its own serves it.
    return record ? record->decoderKey : QStringLiteral("<none>");
}

bool primaryIn(const VisualMixer& mixer, const QString& id)
{
    // Looks at the mixer's own descriptions rather than host.layers, because the mixer may mark a
    // layer as primary that the host did not. An unknown id also gives false, so a check for false
    // says nothing about whether the layer exists.
    for (const MonitorLayer& entry : mixer.layerDescriptions()) {
        if (entry.id == id)
            return entry.primary;
    }
    return false;
}

// The picture the painter path must give: the same frames through the layer painter and the
// blend, bottom first, on a black canvas of the item's size.
QImage expectedComposition(const VisualMixer& mixer, const MonitorLayers& layers, QSize canvas)
{
    // The layers must have records by now, as the record is dereferenced without a check. Callers
    // therefore wait on allShown first.
    RenderCaches caches;
    QImage composed(canvas, QImage::Format_ARGB32_Premultiplied);
    composed.fill(Qt::black);
    for (const MonitorLayer& description : layers) {
        const VisualMixer::Layer* record = mixer.layer(description.id);
        const ClipTransform& transform = description.transform;
        const QString mode = description.look.placement.blendMode;
        // Opacity is a percentage: 50 gives an alpha of 0.5.
        const double alpha = description.look.placement.opacity / 100.0;
        QImage own(canvas, QImage::Format_ARGB32_Premultiplied);
        own.fill(Qt::transparent);
        // Blend mode and opacity apply to the layer as a whole, so such a layer is first drawn
        // alone on a transparent canvas. An opaque layer in normal mode gives the same result when
        // drawn straight onto the composition.
        const bool separate = mode != u"normal" || alpha < 1.0;
        {
            // The block ends this painter before `own` is read and before another painter opens on
            // `composed`, because an image takes one active painter at a time.
            QPainter painter(separate ? &own : &composed);
            // The source size is fixed at 64 x 36, so this helper fits the layers from picture()
            // but not layers of another size.
            paintVisualLayer(
                &painter, mixer.shownImage(*record), transform, canvas, QSize(64, 36), nullptr, caches, true);
        }
        // With a blend mode the alpha goes into the blend itself. In normal mode the painter's
        // opacity does the same job.
        if (mode != u"normal") {
            compositeVisualLayer(composed, own, mode, alpha, caches.pixels());
        } else if (separate) {
            QPainter painter(&composed);
            painter.setOpacity(alpha);
            painter.drawImage(0, 0, own);
        }
    }
    return composed;
}

int differenceAt(const QImage& a, const QImage& b, int x, int y)
{
    const QColor p = a.pixelColor(x, y);
    const QColor q = b.pixelColor(x, y);
    // The largest of the three colour differences, with alpha left out: (255, 0, 0) against (250,
    // 3, 0) gives 5.
    return std::max({std::abs(p.red() - q.red()), std::abs(p.green() - q.green()), std::abs(p.blue() - q.blue())});
}

// The largest channel difference over a grid of pixels away from the layers' edges.
int gridDifference(const QImage& a, const QImage& b)
{
    int worst = 0;
    // Starts 6 pixels in and steps by 9, which on 320 x 180 makes 35 columns by 19 rows. Images of
    // 12 pixels or less in either direction have no grid points and give 0, and `b` must be at
    // least as large as `a`.
    for (int y = 6; y < a.height() - 6; y += 9) {
        for (int x = 6; x < a.width() - 6; x += 9)
            worst = std::max(worst, differenceAt(a, b, x, y));
    }
    return worst;
}

// The share of grid pixels whose channels differ by at most `tolerance`.
double closeShare(const QImage& a, const QImage& b, int tolerance)
{
    int close = 0;
    int all = 0;
    // Steps by 4 from 2, so 320 x 180 gives 79 x 44 = 3476 points, and a share of 0.95 allows 173
    // of them to differ. Both sides must be longer than 4 pixels, or there is no point to divide
    // by.
    for (int y = 2; y < a.height() - 2; y += 4) {
        for (int x = 2; x < a.width() - 2; x += 4) {
            ++all;
            close += differenceAt(a, b, x, y) <= tolerance ? 1 : 0;
        }
    }
    return double(close) / all;
}

} // namespace

TEST(MonitorDecoderPool, ReusesTheLeastRecentlyUsedIdleDecoderOnceThreeExist)
{
    MonitorDecoderPool pool;
    // The second argument of acquireDecoder lists the keys wanted at that moment. A decoder whose
    // key is in the set must not be taken over for another key.
    const QSet<QString> three{"a", "b", "c"};
    ScrubPreview* a = pool.acquireDecoder("a", three);
    pool.acquireDecoder("b", three);
    ScrubPreview* c = pool.acquireDecoder("c", three);
    // Asking again for a known key returns the same object. It also makes "a" more recently used
    // than "b".
    EXPECT_EQ(pool.acquireDecoder("a", three), a);
    // Leaving "c" out makes it idle. Trimming still keeps it, since three decoders may stay warm.
    pool.setDecodersInUse({"a", "b"});
    pool.trimDecoders();
    EXPECT_EQ(pool.size(), 3);
    EXPECT_TRUE(pool.idleCancelledKey("c"));
    // "c" is idle: the new key takes its object, no new decoder is made.
    EXPECT_EQ(pool.acquireDecoder("d", {"a", "b", "d"}), c);
    // Three keys again, and "c" is gone from the pool: its decoder now answers to "d".
    EXPECT_EQ(pool.keys(), (QStringList{"a", "b", "d"}));
    EXPECT_FALSE(pool.idleCancelledKey("c"));
    // All in use: a fourth key makes a fourth decoder; once it is idle again it retires.
    ScrubPreview* e = pool.acquireDecoder("e", {"a", "b", "d", "e"});
    EXPECT_NE(e, a);
    EXPECT_EQ(pool.size(), 4);
    pool.setDecodersInUse({"a", "b", "d"});
    pool.trimDecoders();
    EXPECT_EQ(pool.keys(), (QStringList{"a", "b", "d"}));
    // At most one rather than exactly one, because the retired decoder may already be gone by the
    // time of this check.
    EXPECT_LE(pool.retiredDecoderCount(), 1);
    // The wait runs the event loop, which the retired decoder needs to finish and be deleted.
    EXPECT_TRUE(QTest::qWaitFor([&] { return pool.retiredDecoderCount() == 0; }, 60000));
}

TEST(MonitorDecoderPool, ShrinksToThreeWarmDecodersWithAtMostTwoWindingDownBeyondTheThird)
{
    MonitorDecoderPool pool;
    QStringList order;
    for (int i = 0; i < 8; ++i)
        order.append(QStringLiteral("k%1").arg(i));
    // Acquired in reverse key order, so the least recently used are not the first keys.
    std::reverse(order.begin(), order.end());
    const QSet<QString> all(order.cbegin(), order.cend());
    for (const QString& key : order)
        pool.acquireDecoder(key, all);
    // Being wanted protects all eight, so three is a limit for idle decoders and not for decoders
    // in use.
    ASSERT_EQ(pool.size(), 8);
    pool.setDecodersInUse({});
    pool.trimDecoders();
    // Shrinking pauses once more than 2 retired decoders still exist.
    EXPECT_EQ(pool.size(), 5);
    EXPECT_LE(pool.retiredDecoderCount(), 3);
    // Each deletion restarts trimming on the next turn, down to the warm three.
    EXPECT_TRUE(QTest::qWaitFor([&] { return pool.size() == 3 && pool.retiredDecoderCount() == 0; }, 60000));
    for (const QString& key : pool.keys())
        EXPECT_TRUE(pool.idleCancelledKey(key)) << key.toStdString();
    // The least recently used went first: the last three acquired stay.
    EXPECT_EQ(pool.keys(), (QStringList{"k0", "k1", "k2"}));
}

// Two moving layers of one file need different frames at the same moment, so their keys carry the
// layer id. Two stills of one file show the same picture and can share the decoder under the plain
// path. The files need not exist, since the keys follow from the layer list alone.
TEST(VisualMixer, DecoderKeysSeparateLayersOfOneMovingFileOnly)
{
    MonitorTestHost host;
    host.layers = {layer("A", "/m/v.mp4"), layer("B", "/m/v.mp4", {}, {{"position", qint64(900)}}),
        layer("S1", "/m/p.png", {}, {{"still", true}}), layer("S2", "/m/p.png", {}, {{"still", true}})};
    VisualMixer mixer;
    mixer.setEditor(&host);
    EXPECT_EQ(decoderKey(mixer, "A"), "/m/v.mp4|A");
    EXPECT_EQ(decoderKey(mixer, "B"), "/m/v.mp4|B");
    EXPECT_EQ(decoderKey(mixer, "S1"), "/m/p.png");
    EXPECT_EQ(decoderKey(mixer, "S2"), "/m/p.png");
    EXPECT_EQ(mixer.decoderPool().inUse(), (QSet<QString>{"/m/v.mp4|A", "/m/v.mp4|B", "/m/p.png"}));

    // One layer of the file left: its key is the path alone, the keyed decoders go idle.
    host.layers = {layer("A", "/m/v.mp4")};
    // The sync happens inside the emit, so the checks that follow need no wait.
    emit host.feed.changed();
    EXPECT_EQ(decoderKey(mixer, "A"), "/m/v.mp4");
    EXPECT_EQ(mixer.decoderPool().inUse(), QSet<QString>{"/m/v.mp4"});
    EXPECT_EQ(mixer.layer("B"), nullptr);

    // Detaching drops every layer and leaves at most three idle decoders.
    QSignalSpy editorChanged(&mixer, &VisualMixer::editorChanged);
    mixer.setEditor(nullptr);
    EXPECT_EQ(editorChanged.count(), 1);
    EXPECT_TRUE(mixer.layerDescriptions().isEmpty());
    EXPECT_EQ(mixer.layer("A"), nullptr);
    EXPECT_LE(mixer.decoderPool().size(), 3);
    for (const QString& key : mixer.decoderPool().keys())
        EXPECT_TRUE(mixer.decoderPool().idleCancelledKey(key));
}

// The layer has a path and is marked as a still, yet the adjustment setting outweighs both: no
// decoder opens the file and the record is not a matte one.
TEST(VisualMixer, AnAdjustmentLayerHasARecordButNoPictureAndNoDecoder)
{
    MonitorTestHost host;
    host.layers = {layer("adj", "/m/canvas.png", {}, {{"still", true}}, {{"gradeAdjustmentLayer", true}})};
    VisualMixer mixer;
    mixer.setEditor(&host);
    const VisualMixer::Layer* record = mixer.layer("adj");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->path, "/m/canvas.png");
    EXPECT_TRUE(record->decoderKey.isEmpty());
    EXPECT_FALSE(record->matte);
    EXPECT_TRUE(mixer.decoderPool().inUse().isEmpty());
}

// One row describes how the main clip P differs from a plain one and whether its duplicate D
// should then turn into a primary as well.
struct PromotionCase {
    const char* name;
    QVariantMap primaryExtra;
    bool playing;
    bool promoted;
};

class VisualMixerPromotion : public ::testing::TestWithParam<PromotionCase> { };

TEST_P(VisualMixerPromotion, ADuplicateOfThePlayingMainClipShowsTheLiveFrames)
{
    const PromotionCase& row = GetParam();
    MonitorTestHost host;
    const QString path = QStringLiteral("/m/main.mp4");
    // The player has to hold the primary's own file, as its frames may stand for the duplicate
    // only when they come from that file. Nothing is decoded here.
    host.player.setSource(QUrl::fromLocalFile(path));
    host.playingNow = row.playing;
    QVariantMap primary{{"primary", true}, {"position", qint64(500)}};
    // Inserting replaces equal keys, so a row could override the position or the primary flag as
    // well as add fields.
    for (auto it = row.primaryExtra.begin(); it != row.primaryExtra.end(); ++it)
        primary.insert(it.key(), it.value());
    // D shares both path and position with P, so the same frame suits both. E shares the path but
    // starts at 900 instead of 500 and must fail the match in each row.
    host.layers = {layer("P", path, {}, primary), layer("D", path, {}, {{"position", qint64(500)}}),
        layer("E", path, {}, {{"position", qint64(900)}})};
    VisualMixer mixer;
    mixer.setEditor(&host);
    EXPECT_EQ(primaryIn(mixer, "D"), row.promoted);
    // A promoted layer gives up its decoder, so an empty key and the primary flag have to change
    // together.
    EXPECT_EQ(decoderKey(mixer, "D").isEmpty(), row.promoted);
    // A copy at another time keeps its own decoder.
    EXPECT_FALSE(primaryIn(mixer, "E"));
    EXPECT_EQ(decoderKey(mixer, "E"), path + "|E");
}

// The first row is the case that promotes, and each other row departs from it in one respect:
// playback is off, or P is a still, reversed, speed-curved or a code animation.
INSTANTIATE_TEST_SUITE_P(Primaries, VisualMixerPromotion,
    ::testing::Values(PromotionCase{"PlainPrimaryWhilePlaying", {}, true, true},
        PromotionCase{"NoneAtRest", {}, false, false}, PromotionCase{"NoneForAStill", {{"still", true}}, true, false},
        PromotionCase{"NoneForAReversedPrimary", {{"reversed", true}, {"sourceReversed", true}}, true, false},
        PromotionCase{"NoneForASpeedCurvedPrimary", {{"liveSpeed", true}}, true, false},
        PromotionCase{"NoneForACodeAnimation", {{"codeAnimation", QVariant::fromValue(QJsonObject{{"source", "x"}})}},
            true, false}),
    [](const ::testing::TestParamInfo<PromotionCase>& info) { return std::string(info.param.name); });

TEST(VisualMixer, LiveFramesReachEveryMatchingPrimaryFromOneConversionAndOnlyWhilePlaying)
{
    MonitorTestHost host;
    const QString path = QStringLiteral("/m/main.mp4");
    host.player.setSource(QUrl::fromLocalFile(path));
    host.playingNow = true;
    // D starts as an ordinary layer and has to be promoted to get frames. R matches it in path and
    // position but plays backwards, so the player's forward frames would be wrong for it.
    host.layers = {layer("P", path, {}, {{"primary", true}, {"position", qint64(500)}}),
        layer("D", path, {}, {{"position", qint64(500)}}),
        layer("R", path, {}, {{"position", qint64(500)}, {"reversed", true}, {"sourceReversed", true}})};
    VisualMixer mixer;
    mixer.setEditor(&host);
    QImage red(32, 18, QImage::Format_RGB32);
    red.fill(Qt::red);
    // The time stamp is in microseconds while framePosition is in milliseconds: 500000 must arrive
    // as 500.
    host.sink.setVideoFrame(videoFrameFromImage(red, 500000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return allShown(mixer, {"P", "D"}); }, 60000));
    // Equal cache keys mean that both records share the same pixel data, so the frame was
    // converted once and not once for each layer.
    EXPECT_EQ(mixer.layer("P")->image.cacheKey(), mixer.layer("D")->image.cacheKey());
    EXPECT_EQ(mixer.layer("P")->framePosition, 500);
    EXPECT_EQ(mixer.layer("P")->image.pixelColor(4, 4), QColor(Qt::red));
    // The reversed copy is never fed by the player.
    EXPECT_FALSE(decoderKey(mixer, "R").isEmpty());

    // After playback stops, sink frames are ignored.
    host.playingNow = false;
    // The copy shares its pixels with `red` until fill() detaches it, so `red` keeps its colour.
    QImage blue = red;
    blue.fill(Qt::blue);
    host.sink.setVideoFrame(videoFrameFromImage(blue, 540000));
    // A fixed pause, because there is no event to wait for when the right outcome is that nothing
    // happens.
    QTest::qWait(300);
    EXPECT_EQ(mixer.layer("P")->image.pixelColor(4, 4), QColor(Qt::red));
}

TEST(VisualMixer, ScrubFramesOfAnotherFileLeaveThePrimaryAlone)
{
    const QTemporaryDir dir;
    const QString main = picture(dir, "main", Qt::red, Qt::yellow);
    const QString other = picture(dir, "other", Qt::blue, Qt::cyan);
    MonitorTestHost host;
    // Set before the editor is attached, because the first sync already decides whether the
    // primary needs a decoder. While scrubbing it needs none, as the scrub preview supplies its
    // frames.
    host.scrubbingNow = true;
    host.layers = {layer("P", main, {}, {{"primary", true}, {"still", true}})};
    VisualMixer mixer;
    mixer.setEditor(&host);
    EXPECT_TRUE(decoderKey(mixer, "P").isEmpty());
    host.scrub.request(other, 0, 30, true, 1);
    // Waits until the foreign frame has really arrived. Without this the null check below would
    // pass merely because nothing had been decoded yet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.scrub.frameSource() == other; }, 60000));
    EXPECT_TRUE(mixer.layer("P")->image.isNull());
    host.scrub.request(main, 0, 30, true, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return allShown(mixer, {"P"}); }, 60000));
    // The same cache key shows that the layer holds the preview's own frame and not a second
    // decode of the file.
    EXPECT_EQ(mixer.layer("P")->image.cacheKey(), host.scrub.frameImage().cacheKey());
}

TEST(VisualMixer, PositionBurstsWhilePlayingCostOneSyncPerTurn)
{
    MonitorTestHost host;
    host.layers = {layer("A", "/m/a.png", {}, {{"still", true}})};
    VisualMixer mixer;
    mixer.setEditor(&host);
    // At rest each signal syncs at once.
    host.reads = 0;
    for (int i = 0; i < 5; ++i)
        emit host.feed.previewPositionChanged();
    EXPECT_EQ(host.reads, 5);
    // While playing or scrubbing a burst costs one sync on the next turn.
    for (bool* flag : {&host.playingNow, &host.scrubbingNow}) {
        host.playingNow = false;
        host.scrubbingNow = false;
        *flag = true;
        host.reads = 0;
        // Ten signals of two kinds are sent, and the mixer has to fold them into a single sync.
        for (int i = 0; i < 5; ++i) {
            emit host.feed.previewPositionChanged();
            emit host.feed.previewChanged();
        }
        EXPECT_EQ(host.reads, 0);
        // Runs the deferred sync. Until the event loop turns, the list must stay unread, as the
        // zero above checks.
        QCoreApplication::processEvents();
        EXPECT_EQ(host.reads, 1);
        // A project change syncs at once even then.
        emit host.feed.changed();
        EXPECT_EQ(host.reads, 2);
    }
}

// The list is empty on attachment, then holds one still, then is empty again. The first step must
// create no decoder, and the last must drop the record while its decoder stays in the pool as an
// idle one.
TEST(VisualMixer, AnEmptyListThatStaysEmptyDoesNothing)
{
    MonitorTestHost host;
    VisualMixer mixer;
    mixer.setEditor(&host);
    EXPECT_EQ(mixer.decoderPool().size(), 0);
    host.layers = {layer("A", "/m/a.png", {}, {{"still", true}})};
    emit host.feed.changed();
    ASSERT_NE(mixer.layer("A"), nullptr);
    host.layers.clear();
    emit host.feed.changed();
    EXPECT_EQ(mixer.layer("A"), nullptr);
    EXPECT_TRUE(mixer.decoderPool().inUse().isEmpty());
    EXPECT_TRUE(mixer.decoderPool().idleCancelledKey("/m/a.png"));
}

TEST(VisualMixer, AMatteLayerIsShownFromItsPreparedPictureAndKeptForTheEditor)
{
    const QTemporaryDir dir;
    const QString path = picture(dir, "graded", Qt::darkGreen, Qt::white);
    MonitorTestHost host;
    // The grade setting makes this a matte layer, so its picture is prepared as a whole before it
    // is shown, unlike that of a plain still.
    host.layers = {layer("M", path, {}, {{"still", true}}, {{"gradeLutEnabled", true}})};
    VisualMixer mixer;
    mixer.setEditor(&host);
    ASSERT_NE(mixer.layer("M"), nullptr);
    EXPECT_TRUE(mixer.layer("M")->matte);
    // The prepared picture reaches the host under the layer id and the path joined by a bar. Both
    // conditions are awaited, because the test relies on the picture being shown and handed over.
    ASSERT_TRUE(QTest::qWaitFor([&] { return allShown(mixer, {"M"}) && host.kept.contains("M|" + path); }, 60000));
    EXPECT_EQ(host.kept.value("M|" + path).size(), mixer.layer("M")->image.size());

    // A new path drops the picture at once and starts a fresh effect record.
    const std::shared_ptr<LayerEffectWork> before = mixer.layer("M")->work;
    host.layers = {layer("M", dir.path() + "/missing.png", {}, {{"still", true}}, {{"gradeLutEnabled", true}})};
    emit host.feed.changed();
    // Checked straight after the signal, without a wait: the picture of the old path must not stay
    // visible while the new one is loading. The new file does not exist, so no later picture can
    // blur the result.
    EXPECT_TRUE(mixer.layer("M")->image.isNull());
    EXPECT_NE(mixer.layer("M")->work, before);
    // The cleared flag marks the old record as abandoned, which matters for work that still holds
    // a reference to it.
    EXPECT_FALSE(before->alive);
}

// Checks how settings become a VisualLook and which looks count as simple. A look stays simple
// when its stroke is enabled but of type 0, or when it names a blend mode with blending switched
// off. A single rounded corner, a deformation, a shadow, a drawn stroke or an active blend mode is
// enough to end that.
TEST(VisualMixerGeometry, LookKeysAndSimpleLayers)
{
    ClipTransform transform;
    transform.x = 1;
    transform.visual = QJsonObject{{"maskShapes", QJsonArray{}}, {"strokeType", 1}, {"opacity", 50}};
    const VisualLook look = visualLook(transform);
    EXPECT_EQ(look.x, 1.0);
    EXPECT_EQ(look.stroke.type, 1);
    EXPECT_EQ(look.opacity, 50.0);
    // A default transform must map to a default look, so that absent settings and default settings
    // compare equal.
    EXPECT_EQ(visualLook(ClipTransform()), VisualLook());

    struct Row {
        const char* name;
        QJsonObject geometry;
        bool simple;
    };
    const Row rows[] = {
        {"plain", {}, true},
        {"undrawnStroke", {{"strokeEnabled", true}, {"strokeType", 0}}, true},
        {"drawnStroke", {{"strokeEnabled", true}, {"strokeType", 1}}, false},
        {"blendingOffWithAMode", {{"blendEnabled", false}, {"blendMode", "multiply"}}, true},
        {"blendMode", {{"blendMode", "multiply"}}, false},
        {"corner", {{"radiusBR", 0.5}}, false},
        {"deformation", {{"deformEnabled", true}}, false},
        {"shadow", {{"shadowEnabled", true}}, false},
        {"translucentIsStillSimple", {{"opacity", 40}}, true},
    };
    // Each row starts from a fresh transform, so no setting carries over from the row before, and
    // the row's name is printed when it fails.
    for (const Row& row : rows) {
        ClipTransform shaped;
        shaped.visual = row.geometry;
        EXPECT_EQ(visualLook(shaped).simple(), row.simple) << row.name;
    }
}

struct CompositionCase {
    const char* name;
    // The third layer's blend.
    QVariantMap blend;
};

class VisualMixerPainter : public ::testing::TestWithParam<CompositionCase> { };

TEST_P(VisualMixerPainter, ThreeLayersMatchTheLayerPainterAndTheBlend)
{
    const QTemporaryDir dir;
    const QString base = picture(dir, "base", Qt::red, Qt::green);
    const QString turned = picture(dir, "turned", Qt::blue, Qt::white);
    const QString top = picture(dir, "top", Qt::gray, Qt::magenta);
    MonitorTestHost host;
    // The three layers take different ways to the canvas: the bottom one through a matte picture,
    // the middle one scaled, moved and rotated, and the top one with the settings of the row.
    host.layers = {layer("base", base, {}, {{"still", true}}, {{"gradeLutEnabled", true}}),
        layer("turned", turned, {{"scaleX", 0.5}, {"scaleY", 0.5}, {"x", 60.0}, {"y", -20.0}, {"rotation", 20.0}},
            {{"still", true}}),
        layer("top", top, GetParam().blend, {{"still", true}})};
    VisualMixer mixer;
    mixer.setSize(QSizeF(320, 180));
    mixer.setEditor(&host);
    ASSERT_TRUE(QTest::qWaitFor([&] { return allShown(mixer, {"base", "turned", "top"}); }, 60000));

    QImage painted(320, 180, QImage::Format_ARGB32_Premultiplied);
    painted.fill(Qt::black);
    {
        // The block ends the painter before the pixels are read.
        QPainter painter(&painted);
        mixer.paint(&painter);
    }
    // Uses the mixer's own descriptions and frames, so the comparison tests the composing and not
    // the decoding. A difference of 1 leaves room for rounding.
    const QImage expected = expectedComposition(mixer, mixer.layerDescriptions(), host.canvas);
    EXPECT_LE(gridDifference(painted, expected), 1);
    // Known pixels: the turned layer covers the centre right, the base the far left.
    EXPECT_NE(painted.pixelColor(220, 70), painted.pixelColor(10, 90));
    EXPECT_NE(painted.pixelColor(10, 90), QColor(Qt::black));
}

// The rows reach the three branches of expectedComposition: drawn directly, through the blend, and
// through an own image with the painter's opacity.
INSTANTIATE_TEST_SUITE_P(Blends, VisualMixerPainter,
    ::testing::Values(CompositionCase{"Direct", {{"scaleX", 0.4}, {"scaleY", 0.4}, {"x", -90.0}}},
        CompositionCase{"Multiply", {{"blendMode", "multiply"}}},
        CompositionCase{"HalfOpacity", {{"opacity", 50.0}, {"scaleX", 0.6}, {"scaleY", 0.6}}}),
    [](const ::testing::TestParamInfo<CompositionCase>& info) { return std::string(info.param.name); });

TEST(VisualMixerPainter, NothingWithoutAnEditorAndAnAdjustmentAtTheBottomIsSkipped)
{
    const QTemporaryDir dir;
    const QString base = picture(dir, "base", Qt::red, Qt::green);
    VisualMixer mixer;
    mixer.setSize(QSizeF(320, 180));
    QImage painted(320, 180, QImage::Format_ARGB32_Premultiplied);
    painted.fill(Qt::darkBlue);
    {
        QPainter painter(&painted);
        mixer.paint(&painter);
    }
    // Without an editor paint() must not even fill the background, so the blue from before
    // survives.
    EXPECT_EQ(painted.pixelColor(5, 5), QColor(Qt::darkBlue));

    // The picture at half size covers x 80 to 240 and y 45 to 135, so (5, 5) lies in the border
    // and (160, 90) inside the layer.
    MonitorTestHost host;
    host.layers = {layer("adj", base, {}, {{"still", true}}, {{"gradeAdjustmentLayer", true}}),
        layer("base", base, {{"scaleX", 0.5}, {"scaleY", 0.5}}, {{"still", true}})};
    mixer.setEditor(&host);
    ASSERT_TRUE(QTest::qWaitFor([&] { return allShown(mixer, {"base"}); }, 60000));
    {
        // The image is not filled again first. The black found below must therefore come from the
        // mixer, painted over the dark blue.
        QPainter painter(&painted);
        mixer.paint(&painter);
    }
    // Offscreen (an adjustment layer is present), but nothing grades the black border alone.
    EXPECT_EQ(painted.pixelColor(5, 5), QColor(Qt::black));
    EXPECT_NE(painted.pixelColor(160, 90), QColor(Qt::black));
}

// The grade is set on the clip itself, without an adjustment layer. Inverting pure red (255, 0, 0)
// gives (0, 255, 255), which is unlikely to turn up by chance.
TEST(VisualMixerPainter, AClipShowsItsOwnGrade)
{
    const QTemporaryDir dir;
    MonitorTestHost host;
    host.layers = {layer("base", picture(dir, "base", Qt::red, Qt::red), {}, {{"still", true}},
        {{"gradeAdjustEnabled", true}, {"gradeLookMode", 5}})};
    VisualMixer mixer;
    mixer.setSize(QSizeF(320, 180));
    mixer.setEditor(&host);
    QImage painted(320, 180, QImage::Format_ARGB32_Premultiplied);
    // Paints afresh on each poll, because the matte work finishes in the background at an unknown
    // time. The painter is ended by hand since the pixel is read before the painter would go out
    // of scope.
    const auto centre = [&] {
        painted.fill(Qt::black);
        QPainter painter(&painted);
        mixer.paint(&painter);
        painter.end();
        return painted.pixelColor(160, 90);
    };
    // The picture shows once its matte work, the grade among it, is done: red turns cyan.
    EXPECT_TRUE(QTest::qWaitFor([&] { return centre() == QColor(0, 255, 255); }, 60000))
        << centre().name().toStdString();
}

TEST(VisualMixerPainter, ACodeAnimationShowsItsRenderersLatestFrame)
{
    MonitorTestHost host;
    // The path is empty, so the picture can come only from the host's frame map and not from a
    // file.
    MonitorLayer code = layer("code", "", {}, {{"codeAnimation", QVariant::fromValue(QJsonObject{{"source", "x"}})}});
    // The clip takes the size of its frames and of the canvas, so a frame covers the item and the
    // centre pixel shows its colour.
    code.width = 320;
    code.height = 180;
    host.layers = {code};
    VisualMixer mixer;
    mixer.setSize(QSizeF(320, 180));
    const auto centre = [&] {
        QImage painted(320, 180, QImage::Format_ARGB32_Premultiplied);
        // The dark blue start lets the first check tell a painted black background from a paint()
        // that did nothing.
        painted.fill(Qt::darkBlue);
        QPainter painter(&painted);
        mixer.paint(&painter);
        painter.end();
        return painted.pixelColor(160, 90);
    };
    mixer.setEditor(&host);
    EXPECT_EQ(centre(), QColor(Qt::black)) << "no frame yet, nothing drawn";
    EXPECT_TRUE(mixer.decoderPool().inUse().isEmpty()) << "no decoder opens the clip";

    const auto frameOf = [](QColor colour) {
        QImage frame(320, 180, QImage::Format_ARGB32_Premultiplied);
        frame.fill(colour);
        return frame;
    };
    // The map is filled before the signal, since the mixer fetches the frame from the host when it
    // is told of the change.
    host.codeFrames.insert("code", frameOf(Qt::red));
    emit host.feed.codeAnimationFrameChanged("code");
    EXPECT_EQ(centre(), QColor(Qt::red));
    host.codeFrames.insert("code", frameOf(Qt::green));
    // The host already holds the green frame for "code", yet red must stay: the mixer shows the
    // frame it fetched last and looks again when the signal names a clip of its own.
    emit host.feed.codeAnimationFrameChanged("other");
    EXPECT_EQ(centre(), QColor(Qt::red)) << "another clip's frame changes nothing here";
    emit host.feed.codeAnimationFrameChanged("code");
    EXPECT_EQ(centre(), QColor(Qt::green));
    emit host.feed.changed();
    EXPECT_EQ(centre(), QColor(Qt::green)) << "a sync keeps the latest frame";
}

TEST(VisualMixerPainter, AMaskedClipShowsOnlyInsideItsShape)
{
    const QTemporaryDir dir;
    MonitorTestHost host;
    // A rectangle of 18 × 13 source pixels around the centre of the 64 × 36 picture.
    host.layers = {layer("base", picture(dir, "base", Qt::red, Qt::red), {}, {{"still", true}},
        {{"maskEnabled", true}, {"maskShapes", QJsonArray{QJsonObject{{"id", "r"}, {"type", "rect"}}}}})};
    VisualMixer mixer;
    mixer.setSize(QSizeF(320, 180));
    mixer.setEditor(&host);
    QImage painted(320, 180, QImage::Format_ARGB32_Premultiplied);
    // Starts from black on every call, so a poll cannot see colour left over from an earlier one.
    // The painter ends with the lambda, before the pixel is read.
    const auto paint = [&] {
        painted.fill(Qt::black);
        QPainter painter(&painted);
        mixer.paint(&painter);
    };
    // The picture shows once its matte is drawn: red inside the shape, nothing beside it.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            paint();
            return painted.pixelColor(160, 90) == QColor(Qt::red);
        },
        60000));
    // The canvas is five times the picture, so the 18 x 13 shape covers 90 x 65 pixels: x from 115
    // to 205 and y from about 57 to 123. The three points lie far to the left, just to the left
    // and above, all outside the shape.
    EXPECT_EQ(painted.pixelColor(20, 90), QColor(Qt::black));
    EXPECT_EQ(painted.pixelColor(100, 90), QColor(Qt::black));
    EXPECT_EQ(painted.pixelColor(160, 40), QColor(Qt::black));
}

TEST(VisualMixerPainter, AnOrdinaryAdjustmentLayerGradesTheCompositeBeneathIt)
{
    const QTemporaryDir dir;
    const QString base = picture(dir, "base", Qt::red, Qt::red);
    MonitorTestHost host;
    // The inverting look turns the red picture beneath the layer cyan; at half opacity the
    // layer mixes the two.
    for (const auto& [opacity, expected] :
        {std::pair{100.0, QColor(0, 255, 255)}, std::pair{50.0, QColor(128, 128, 128)}}) {
        host.layers = {layer("base", base, {}, {{"still", true}}),
            layer("adj", base, {{"opacity", opacity}}, {{"still", true}},
                {{"gradeAdjustmentLayer", true}, {"gradeAdjustEnabled", true}, {"gradeLookMode", 5}})};
        VisualMixer mixer;
        mixer.setSize(QSizeF(320, 180));
        mixer.setEditor(&host);
        // Waits for the base alone, as the adjustment layer has no picture of its own to wait for.
        ASSERT_TRUE(QTest::qWaitFor([&] { return allShown(mixer, {"base"}); }, 60000));
        QImage painted(320, 180, QImage::Format_ARGB32_Premultiplied);
        painted.fill(Qt::black);
        {
            QPainter painter(&painted);
            mixer.paint(&painter);
        }
        const QColor centre = painted.pixelColor(160, 90);
        // The tolerance of 2 absorbs rounding in the grade and in the mix.
        EXPECT_NEAR(centre.red(), expected.red(), 2) << opacity;
        EXPECT_NEAR(centre.green(), expected.green(), 2) << opacity;
        EXPECT_NEAR(centre.blue(), expected.blue(), 2) << opacity;
    }
}

namespace {

// Kept outside the test because a Qt message handler is a plain function and cannot carry state of
// its own.
QStringList compositeLines;

void collectComposite(QtMsgType, const QMessageLogContext&, const QString& message)
{
    // Other messages are dropped while this handler is installed, so it should stay in place no
    // longer than the measured frames.
    if (message.startsWith(QLatin1String("COMPOSITE")))
        compositeLines.append(message);
}

} // namespace

TEST(VisualMixerPainter, TheSoftwareRendererPaintsOnceForUnchangedInputsAndProfilesOnRequest)
{
    const QTemporaryDir dir;
    MonitorTestHost host;
    host.layers = {layer("base", picture(dir, "base", Qt::red, Qt::green), {}, {{"still", true}})};
    QQuickWindow window;
    window.resize(320, 180);
    // The window's content item is the parent, so that grabWindow() renders the mixer as part of
    // the scene.
    VisualMixer mixer(window.contentItem());
    mixer.setSize(QSizeF(320, 180));
    mixer.setEditor(&host);
    ASSERT_TRUE(QTest::qWaitFor([&] { return allShown(mixer, {"base"}); }, 60000));
    // The once-only painting checked here belongs to the software renderer, so under another
    // interface the line count would mean nothing.
    ASSERT_EQ(window.rendererInterface()->graphicsApi(), QSGRendererInterface::Software);
    qputenv("TESK_PROFILE_COMPOSITE", "1");
    // The list outlives the test, so lines from an earlier run in the same process must go.
    compositeLines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectComposite);
    const QImage first = window.grabWindow();
    // Marks the item as changed so that the second grab asks it for its content again. Without
    // this the second frame could skip the item altogether, and a missing second line would prove
    // nothing.
    mixer.update();
    const QImage second = window.grabWindow();
    // Handler and variable are put back before the checks, so a failing assertion that leaves the
    // test cannot affect later tests.
    qInstallMessageHandler(previous);
    qunsetenv("TESK_PROFILE_COMPOSITE");
    // The second frame has the same signature: nothing is painted again.
    ASSERT_EQ(compositeLines.size(), 1);
    EXPECT_TRUE(compositeLines[0].startsWith("COMPOSITE paint ms ")) << compositeLines[0].toStdString();
    EXPECT_TRUE(compositeLines[0].contains(" texture creation ms "));
    EXPECT_TRUE(compositeLines[0].contains(" pixels QSize(320, 180)"));
    EXPECT_EQ(first.pixelColor(160, 90), second.pixelColor(160, 90));
    EXPECT_NE(first.pixelColor(160, 90), QColor(Qt::black));
}

// The scene-graph way needs a hardware graphics interface: the body runs in a child process of
// this test program under Xvfb with Mesa's OpenGL.
TEST(VisualMixerScene, SimpleLayersComposeInTheSceneGraphLikeThePainter)
{
    // The variable is set for the child alone. It selects the real body here, while the parent
    // goes on to start the child.
    if (qEnvironmentVariableIsSet("TESK_MONITOR_SCENE_CHILD")) {
        ASSERT_EQ(QQuickWindow::graphicsApi(), QSGRendererInterface::OpenGL);
        const QTemporaryDir dir;
        MonitorTestHost host;
        // None of the layers has an active blend mode, stroke, shadow or corner, so the scene
        // graph can compose them. Half opacity is allowed, as it leaves a look simple.
        host.layers = {
            layer("base", picture(dir, "base", Qt::red, Qt::green), {}, {{"still", true}}, {{"gradeLutEnabled", true}}),
            layer("turned", picture(dir, "turned", Qt::blue, Qt::white),
                {{"scaleX", 0.5}, {"scaleY", 0.5}, {"x", 60.0}, {"y", -20.0}, {"rotation", 20.0}}, {{"still", true}}),
            layer("top", picture(dir, "top", Qt::gray, Qt::magenta), {{"opacity", 50.0}, {"scaleX", 0.6}},
                {{"still", true}})};
        QQuickWindow window;
        window.resize(320, 180);
        VisualMixer mixer(window.contentItem());
        mixer.setSize(QSizeF(320, 180));
        mixer.setEditor(&host);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_TRUE(QTest::qWaitFor([&] { return allShown(mixer, {"base", "turned", "top"}); }, 60000));
        ASSERT_NE(window.rendererInterface()->graphicsApi(), QSGRendererInterface::Software);
        // Requests one more frame now that the pictures are there and leaves time for it to be
        // rendered before the grab.
        mixer.update();
        QTest::qWait(200);
        const QImage grabbed = window.grabWindow().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        ASSERT_EQ(grabbed.size(), QSize(320, 180));
        const QImage expected = expectedComposition(mixer, mixer.layerDescriptions(), host.canvas);
        // Texture filtering differs slightly from the painter's, and layer edges are not smoothed.
        EXPECT_GE(closeShare(grabbed, expected, 12), 0.95);
        // The top layer is 0.6 x 320 = 192 pixels wide and covers x 64 to 256. The first point
        // thus checks three layers on top of each other, and the second, at x = 10, the base
        // alone.
        EXPECT_LE(differenceAt(grabbed, expected, 220, 70), 12);
        EXPECT_LE(differenceAt(grabbed, expected, 10, 90), 12);
        // Ends the child here. Without it the child would go on to start a child of its own.
        return;
    }
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    // A machine without the virtual display reports the test as skipped, not as failed.
    if (xvfb.isEmpty())
        GTEST_SKIP() << "xvfb-run is not installed";
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TESK_MONITOR_SCENE_CHILD"), QStringLiteral("1"));
    // Xvfb is an X11 server, so the child needs the xcb platform whatever platform the parent runs
    // on.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("QSG_RHI_BACKEND"), QStringLiteral("opengl"));
    // Lets Mesa render OpenGL on the processor, so no graphics card is needed.
    environment.insert(QStringLiteral("LIBGL_ALWAYS_SOFTWARE"), QStringLiteral("1"));
    // An inherited value could force the software scene graph, which the child's own checks on the
    // graphics interface reject.
    environment.remove(QStringLiteral("QT_QUICK_BACKEND"));
    // Mesa keeps process-long allocations that the leak checker would report.
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    child.setProcessEnvironment(environment);
    // Joins the child's error stream to its output, so readAll() returns both for the failure
    // messages.
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The option -a picks a free display number, so parallel runs do not collide, and -s passes
    // the screen setup to the server. The filter names this very test, so renaming the test means
    // changing the filter too.
    child.start(xvfb,
        {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 640x480x24"),
            QCoreApplication::applicationFilePath(),
            QStringLiteral("--gtest_filter=VisualMixerScene.SimpleLayersComposeInTheSceneGraphLikeThePainter")});
    // Two minutes, twice the child's own limit for its pictures, so that a slow child can still
    // report its failure itself.
    ASSERT_TRUE(child.waitForFinished(120000));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitCode(), 0) << output.constData();
    // The exit code is not enough: a filter that matches no test also ends with 0, and this line
    // then shows that one test really ran and passed.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.constData();
}

} // namespace tesk

#include "VisualMixerTest.moc"
