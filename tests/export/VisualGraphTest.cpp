/*
 * Builds small projects in memory and checks what the exporter makes of them, in two ways. One
 * group of tests reads the text of the ffmpeg arguments and filter statements that come back from
 * buildVisualGraph and buildVideoFilterScript. The other runs a real ExportJob, decodes frames of
 * the result and counts the pixels that differ from a frame drawn by the render code. The graph
 * tests share a fixture whose project starts with two assets and no clips, and they add clips
 * before building. Expected strings rest on the fixture's 320 x 240 canvas and 30 frames per
 * second.
 */
#include "export/VisualGraph.h"
#include "ExportJobSpy.h"
#include "VideoTestSupport.h"
#include "export/ExportJob.h"
#include "export/VideoFilterScript.h"
#include "render/Compose.h"
#include "render/RenderCaches.h"
#include "render/VisualEffects.h"

#include <QJsonArray>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace tesk;
using namespace tesk::test;

namespace {

// Times are in milliseconds; the graph divides them down to seconds, so a key at 1000 turns up as
// 1 in the expected expressions.
QJsonArray track(std::initializer_list<std::pair<double, double>> keys)
{
    QJsonArray array;
    for (const auto& [time, value] : keys)
        array.append(QJsonObject{{QStringLiteral("time"), time}, {QStringLiteral("value"), value}});
    return array;
}

// The pixels of two pictures of the canvas size whose channels differ by more than a quarter.
int wrongPixels(const QImage& actual, const QImage& expected)
{
    // The bounds come from expected, so actual has to be at least as large or the count would
    // include pixels it doesn't have.
    int wrong = 0;
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            const QColor a = actual.pixelColor(x, y);
            const QColor e = expected.pixelColor(x, y);
            // A difference of exactly 64 still passes and alpha is not compared. The wide margin
            // lets codec rounding through, while a swapped primary colour differs by about 255.
            if (std::abs(a.red() - e.red()) > 64 || std::abs(a.green() - e.green()) > 64
                || std::abs(a.blue() - e.blue()) > 64)
                ++wrong;
        }
    }
    return wrong;
}

// A 160 x 120 picture whose halves and quarters differ, so a turn or a mirror shows.
QImage quarteredPicture()
{
    QImage image(160, 120, QImage::Format_ARGB32_Premultiplied);
    // The fill stays visible only in the top-left quarter; the three rectangles below cover the
    // rest with green, blue and white. With four different corners a mirror, a half turn and a
    // quarter turn give four distinguishable pictures.
    image.fill(Qt::red);
    QPainter painter(&image);
    painter.fillRect(80, 0, 80, 60, Qt::green);
    painter.fillRect(0, 60, 80, 60, Qt::blue);
    painter.fillRect(80, 60, 80, 60, Qt::white);
    return image;
}

// Holds the media files and the project that a test edits. GoogleTest creates a new fixture object
// for each test, so edits to project don't leak from one test into the next.
class VisualGraphTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        picture = colourPicture(QStringLiteral("red"), 160, 120);
        video = colourVideo(QStringLiteral("blue"), 2);
        // A fatal failure in SetUp keeps the test body from running, so a machine that can't
        // produce the media reports it here instead of through puzzling graph mismatches.
        ASSERT_TRUE(QFileInfo(picture).size() > 0 && QFileInfo(video).size() > 0);
        project = exportCanvas();
        project.positioned = true;
        // The order matters: the video is the last asset, and the keyed turn test reaches it
        // through assets.last() to lengthen it.
        project.assets << videoAsset(QStringLiteral("still"), picture, 5000, true)
                       << videoAsset(QStringLiteral("video"), video, 2000);
    }

    // Returns a reference into project.clips so that the caller can go on setting fields. Another
    // add may reallocate the list, so finish with the reference before adding the next clip. The
    // lane is set after the append and defaults to 0.
    Clip& add(const QString& asset, qint64 inMs, qint64 outMs, qint64 startMs, int lane = 0)
    {
        project.clips << mainClip(asset, inMs, outMs, startMs);
        project.clips.last().lane = lane;
        return project.clips.last();
    }

    static qsizetype inputsIn(const QStringList& args) { return args.count(QStringLiteral("-i")); }

    QString picture;
    QString video;
    Project project;
};

TEST_F(VisualGraphTest, AnEmptyProjectIsTheBlackCanvas)
{
    // With no clips the graph reads no file: the generated base with duration 0 passes straight
    // from pbase0 to the final format statement, which names the output vout.
    const VisualGraph graph = buildVisualGraph(project);
    EXPECT_TRUE(graph.args.isEmpty());
    EXPECT_EQ(graph.inputs, 0);
    EXPECT_EQ(graph.filters,
        (QStringList{QStringLiteral("color=c=black:s=320x240:r=30:d=0,format=yuv420p[pbase0]"),
            QStringLiteral("[pbase0]format=yuv420p[vout]")}));
}

TEST_F(VisualGraphTest, ACompositeBakeIsTheWholePicture)
{
    add(QStringLiteral("video"), 0, 1000, 0);
    // The colour video plays the part of the baked composite, since only its path is looked at.
    // The project's own clip must add neither an input nor an overlay, because the composite
    // already holds the finished picture.
    BakedFiles baked;
    baked.composite = video;
    const VisualGraph graph = buildVisualGraph(project, baked);
    EXPECT_EQ(graph.args,
        (QStringList{QStringLiteral("-protocol_whitelist"), QStringLiteral("file"), QStringLiteral("-i"), video}));
    EXPECT_EQ(graph.filters, QStringList{QStringLiteral("[0:v]setpts=PTS-STARTPTS,format=yuv420p[vout]")});
    EXPECT_EQ(graph.inputs, 1);
}

TEST_F(VisualGraphTest, SkippedClipsTakeNoInputAndLayersGoByLane)
{
    // Added first but on lane 2, so it has to come second in the graph; a graph that followed list
    // order would fail the argument checks below.
    add(QStringLiteral("video"), 0, 1000, 0, 2).id = QStringLiteral("top");
    // This clip and the next two must drop out for different reasons: this one is disabled, the
    // next names an asset the project doesn't have, and the third sits on lane 3, which is hidden
    // below.
    add(QStringLiteral("video"), 0, 1000, 0, 0).enabled = false;
    add(QStringLiteral("missing"), 0, 1000, 0, 0);
    add(QStringLiteral("video"), 0, 1000, 0, 3);
    project.videoLaneCount = 4;
    project.track(false, 3).visible = false;
    add(QStringLiteral("still"), 0, 1500, 1017, 0);
    const VisualGraph graph = buildVisualGraph(project);
    // Five clips went in and two are left, the still and the clip called top. This is an ASSERT
    // because the indexes below rely on it.
    ASSERT_EQ(graph.inputs, 2);
    EXPECT_EQ(inputsIn(graph.args), 2);
    // Lane 0 first: the still, looped at the rate for its length.
    EXPECT_EQ(graph.args.mid(0, 10),
        (QStringList{QStringLiteral("-loop"), QStringLiteral("1"), QStringLiteral("-framerate"), QStringLiteral("30"),
            QStringLiteral("-t"), QStringLiteral("1.5"), QStringLiteral("-protocol_whitelist"), QStringLiteral("file"),
            QStringLiteral("-i"), picture}));
    // The still's input took the first ten arguments, so the second input starts at index 10. It
    // seeks to the in point and reads 1 s, the length from 0 to 1000 ms.
    EXPECT_EQ(graph.args.mid(10, 6),
        (QStringList{QStringLiteral("-threads"), QStringLiteral("2"), QStringLiteral("-ss"), QStringLiteral("0"),
            QStringLiteral("-t"), QStringLiteral("1")}));
    // One base, two statements for each of the two layers and the final format: 1 + 2 * 2 + 1 = 6.
    // Odd indexes 1 and 3 hold the layer chains, even indexes 2 and 4 the overlays that lay them
    // on the base so far.
    ASSERT_EQ(graph.filters.size(), 6);
    EXPECT_TRUE(graph.filters.at(1).startsWith(QStringLiteral("[0:v]setpts=PTS-STARTPTS,tpad=")));
    // 1017 ms at 30 fps starts at frame 31 (30.51 rounds up).
    EXPECT_TRUE(graph.filters.at(1).endsWith(QStringLiteral(",setpts=PTS-STARTPTS+1.03333333333/TB[pv0]")))
        << graph.filters.at(1).toStdString();
    // Each overlay takes the previous base and leaves the next one, pbase0 to pbase1 to pbase2,
    // which is how the lower lane ends up beneath the higher.
    EXPECT_TRUE(graph.filters.at(2).startsWith(QStringLiteral("[pbase0][pv0]overlay=")));
    EXPECT_TRUE(graph.filters.at(4).startsWith(QStringLiteral("[pbase1][pv1]overlay=")));
    EXPECT_EQ(graph.filters.last(), QStringLiteral("[pbase2]format=yuv420p[vout]"));
}

TEST_F(VisualGraphTest, NeutralLayersUseNoPerPixelPassAndTransformsUseNativeFilters)
{
    // An untouched layer below the edited one, so the search for geq covers a neutral chain as
    // well as a transformed one.
    add(QStringLiteral("video"), 0, 1000, 0);
    Clip& moved = add(QStringLiteral("video"), 0, 1000, 0, 1);
    moved.transform.scaleX = 0.5;
    moved.transform.rotation = 90;
    moved.transform.mirror = true;
    // An opacity of 40 becomes the factor 0.4 in the chain. The x keys run from -10 to 10 over one
    // second, and their movement shows up in the overlay statement, not in the chain.
    moved.transform.visual = QJsonObject{{QStringLiteral("opacity"), 40},
        {QStringLiteral("keys"), QJsonObject{{QStringLiteral("x"), track({{0, -10}, {1000, 10}})}}}};
    const VisualGraph graph = buildVisualGraph(project);
    ASSERT_EQ(graph.filters.size(), 6);
    for (const QString& statement : graph.filters)
        EXPECT_FALSE(statement.contains(QStringLiteral("geq"))) << statement.toStdString();
    // Index 3 is the chain of the second layer, the moved clip on lane 1.
    const QString chain = graph.filters.at(3);
    // The opacity goes into the alpha before the picture is sized and turned.
    EXPECT_TRUE(chain.contains(
        QStringLiteral(",hflip,lut=a='val*0.4',scale=w='max(2,trunc(iw*0.5/2)*2)':h='max(2,trunc(ih*1/2)*2)'")))
        << chain.toStdString();
    // 90 degrees in radians, pi / 2. The next check covers the keyed x: (W-w)/2 centres the layer
    // and the keys add an offset, so at t = 0.75 it is -10 + 20 * 0.75 = 5. Halving, rounding and
    // doubling keeps the result on even pixels, which fits the half-width chroma of yuv420p.
    EXPECT_TRUE(chain.contains(QStringLiteral("rotate=1.57079632679:")));
    EXPECT_TRUE(
        graph.filters.at(4).contains(QStringLiteral("x='2*round(((W-w)/2+(-10+(20)*clip(((t-0+0)-(0))/(1),0,1)))/2)'")))
        << graph.filters.at(4).toStdString();
    // The position depends on t, so the overlay has to work it out again for each frame; evaluated
    // once, the layer would stand still.
    EXPECT_TRUE(graph.filters.at(4).contains(QStringLiteral(":eval=frame")));
}

// A keyed turn is turned in ranges of about a second, each on a frame that holds only what the
// keys reach in it, and laid by an overlay of its own; a blended turn keeps one range.
TEST_F(VisualGraphTest, AKeyedTurnIsTurnedOnAFrameSizedPerRange)
{
    // The clip runs to 2500 ms, past the asset's declared 2000. Only the declared length changes
    // here, which is enough because the test reads filter text and decodes nothing.
    project.assets.last().durationMs = 3000;
    Clip& turned = add(QStringLiteral("video"), 0, 2500, 0);
    turned.transform.visual = QJsonObject{{QStringLiteral("keys"),
        QJsonObject{{QStringLiteral("scaleX"), track({{0, 0.2}, {2500, 1}})},
            {QStringLiteral("scaleY"), track({{0, 0.2}, {2500, 1}})},
            {QStringLiteral("rotation"), track({{0, 0}, {2500, 45}})}}}};
    // Collects the output frame sizes written as ow and oh, in statement order. There is one per
    // turned range, so the length of the list also tells how many ranges the graph cut.
    const auto frames = [](const VisualGraph& graph) {
        QList<QSize> sizes;
        const QRegularExpression box(QStringLiteral(":ow=(\\d+):oh=(\\d+):"));
        for (const QString& statement : graph.filters) {
            for (auto it = box.globalMatch(statement); it.hasNext();) {
                const QRegularExpressionMatch match = it.next();
                sizes << QSize(match.captured(1).toInt(), match.captured(2).toInt());
            }
        }
        return sizes;
    };
    const VisualGraph graph = buildVisualGraph(project);
    const QList<QSize> ranges = frames(graph);
    // 75 frames at 30 per second: 0–30, 30–60, 60–75.
    ASSERT_EQ(ranges.size(), 3);
    // The middle range. ffmpeg's end_frame is the first frame dropped, so 30 to 60 and the
    // neighbouring ranges meet without a gap or a doubled frame.
    EXPECT_TRUE(graph.filters.join(QLatin1Char(';')).contains(QStringLiteral("trim=start_frame=30:end_frame=60")));
    EXPECT_EQ(graph.filters.join(QLatin1Char(';')).count(QStringLiteral("overlay=")), 3);
    // The whole picture at 45 degrees: (320 + 240) / sqrt(2) ≈ 396 on each side.
    EXPECT_GE(ranges.last().width(), 396);
    // The first frame has to be under a third of the last one's area. At 1 s the keys reach a
    // scale of 0.2 + 0.8 * 0.4 = 0.52 and a turn of 18 degrees, about 197 x 170 pixels, against
    // about 396 x 396 at the end.
    EXPECT_LT(ranges.first().width() * ranges.first().height() * 3, ranges.last().width() * ranges.last().height());
    for (qsizetype i = 1; i < ranges.size(); ++i)
        EXPECT_GT(ranges.at(i).width(), ranges.at(i - 1).width()) << i;

    // The reference is still good, since no clip was added after it. The single frame of a blended
    // turn must hold the widest moment, hence the comparison with the last range's size.
    turned.transform.visual.insert(QStringLiteral("blendMode"), QStringLiteral("multiply"));
    const QList<QSize> blended = frames(buildVisualGraph(project));
    ASSERT_EQ(blended.size(), 1);
    EXPECT_EQ(blended.first(), ranges.last());
}

TEST_F(VisualGraphTest, BlendModesCompositeThroughTheBlendFilterUnlessBlendingIsOff)
{
    // With a single clip the statements are the base, this layer's chain at index 1, the statement
    // that composites it at index 2 and the final format.
    Clip& clip = add(QStringLiteral("video"), 0, 1000, 0);
    clip.transform.visual
        = QJsonObject{{QStringLiteral("blendMode"), QStringLiteral("multiply")}, {QStringLiteral("opacity"), 40}};
    VisualGraph graph = buildVisualGraph(project);
    EXPECT_TRUE(graph.filters.at(2).contains(QStringLiteral("blend=all_expr=")));
    EXPECT_TRUE(graph.filters.at(1).contains(QStringLiteral("lut=a='val*0.4'")));
    // Switching blending off must drop the opacity along with the mode: the lut that carried the
    // 40 % disappears too, although the opacity setting is still in the document.
    project.clips[0].transform.visual.insert(QStringLiteral("blendEnabled"), false);
    graph = buildVisualGraph(project);
    EXPECT_FALSE(graph.filters.at(2).contains(QStringLiteral("blend=")));
    EXPECT_FALSE(graph.filters.at(1).contains(QStringLiteral("lut=")));
}

TEST_F(VisualGraphTest, ABakedClipIsReadFromItsStartWithANeutralTransform)
{
    // The in point of 500 is the trap here: a baked file begins with the clip's first frame, so
    // the input must seek to 0 and not to 500 ms.
    Clip& clip = add(QStringLiteral("video"), 500, 1500, 0);
    clip.id = QStringLiteral("baked");
    // The reversal, the turn, the radius and the stroke must leave no filter behind, as applying
    // them to a baked picture would apply them twice. Opacity is the exception and stays with the
    // graph as the factor 0.5.
    clip.reversed = true;
    clip.transform.rotation = 30;
    clip.transform.radius = 12;
    clip.transform.visual = QJsonObject{{QStringLiteral("opacity"), 50}, {QStringLiteral("strokeEnabled"), true}};
    BakedFiles baked;
    // Bakes are looked up by clip id, which is why the clip was given one above. The still picture
    // serves as the baked file because only its path is compared.
    baked.clips.insert(QStringLiteral("baked"), picture);
    const VisualGraph graph = buildVisualGraph(project, baked);
    EXPECT_EQ(graph.args.mid(0, 4),
        (QStringList{QStringLiteral("-threads"), QStringLiteral("2"), QStringLiteral("-ss"), QStringLiteral("0")}));
    EXPECT_EQ(graph.args.last(), picture);
    const QString chain = graph.filters.at(1);
    EXPECT_FALSE(chain.contains(QStringLiteral("reverse")));
    EXPECT_FALSE(chain.contains(QStringLiteral("rotate")));
    EXPECT_FALSE(chain.contains(QStringLiteral("geq")));
    EXPECT_TRUE(chain.contains(QStringLiteral("lut=a='val*0.5'")));
}

// A baked picture holds the clip's place, size and corners already: of its keys only the fade
// is left for the graph to draw.
TEST_F(VisualGraphTest, ABakedClipKeepsItsKeyedFadeAndNoOtherKey)
{
    Clip& clip = add(QStringLiteral("video"), 0, 1000, 0);
    clip.id = QStringLiteral("baked");
    clip.transform.visual = QJsonObject{{QStringLiteral("strokeEnabled"), true},
        {QStringLiteral("keys"),
            QJsonObject{{QStringLiteral("opacity"), track({{0, 100}, {1000, 0}})},
                {QStringLiteral("x"), track({{0, -40}, {1000, 40}})},
                {QStringLiteral("scaleX"), track({{0, 0.5}, {1000, 1}})},
                {QStringLiteral("radius"), track({{0, 0}, {1000, 30}})}}}};
    BakedFiles baked;
    baked.clips.insert(QStringLiteral("baked"), picture);
    const VisualGraph graph = buildVisualGraph(project, baked);
    const QString statements = graph.filters.join(QLatin1Char(';'));
    // The fade works on the extracted alpha. Its expression goes from 100 to 0 over one second, so
    // at t = 0.25 it gives (100 - 25) / 100 = 0.75.
    EXPECT_TRUE(statements.contains(
        QStringLiteral("alphaextract,eq=contrast='clip((100+(-100)*clip(((t+0)-(0))/(1),0,1))/100,0,1)'")))
        << statements.toStdString();
    // These fragments belong to the keyed size and the keyed position. The same strings are looked
    // for in the graph without the bake at the end of the test, which proves that they do occur
    // when the keys are drawn.
    EXPECT_FALSE(statements.contains(QStringLiteral("eval=frame:threads=1"))) << statements.toStdString();
    EXPECT_FALSE(statements.contains(QStringLiteral("geq"))) << statements.toStdString();
    EXPECT_FALSE(statements.contains(QStringLiteral(":eval=frame:eof_action"))) << statements.toStdString();
    // The x keys are replaced by a constant offset of 0, so the baked picture is simply centred on
    // the canvas.
    EXPECT_TRUE(statements.contains(QStringLiteral("overlay=x='2*round(((W-w)/2+(0))/2)'")))
        << statements.toStdString();

    // Without the bake the same clip is drawn by its keys.
    const QString drawn = buildVisualGraph(project).filters.join(QLatin1Char(';'));
    EXPECT_TRUE(drawn.contains(QStringLiteral("eval=frame:threads=1"))) << drawn.toStdString();
    EXPECT_TRUE(drawn.contains(QStringLiteral(":eval=frame:eof_action"))) << drawn.toStdString();
}

// The exported picture of a moving, rounded layer matches the layer painter at two frames.
TEST_F(VisualGraphTest, KeyframedPositionAndRoundedCornersMatchTheLayerPainter)
{
    RenderCaches caches;
    Clip& clip = add(QStringLiteral("still"), 0, 2000, 0);
    clip.transform.scaleX = 0.5;
    clip.transform.scaleY = 0.5;
    clip.transform.radius = 40;
    clip.transform.visual
        = QJsonObject{{QStringLiteral("keys"), QJsonObject{{QStringLiteral("x"), track({{0, -60}, {2000, 60}})}}}};
    // The comparison is meant for the filter graph, so the look has to be one that the graph can
    // draw without a baked file.
    ASSERT_FALSE(needsVisualBake(clip.transform));
    QTemporaryDir out;
    const QString target = QDir(out.path()).filePath(QStringLiteral("moving.mkv"));
    ExportJob job;
    // The spy is attached before the job starts, so a failure during start is recorded as well.
    // The message reads value(0) because the list may be empty even when start returns false;
    // value then gives an empty string, where first would be out of range.
    ExportJobSpy spy(job);
    ASSERT_TRUE(job.start(project, target, {})) << spy.failures.value(0).toStdString();
    ASSERT_TRUE(spy.waitForEnd(120000));
    ASSERT_TRUE(spy.failures.isEmpty()) << spy.failures.first().toStdString();

    QImage source(160, 120, QImage::Format_ARGB32_Premultiplied);
    source.fill(Qt::red);
    // Frame 0 is at the first key with x = -60. Frame 45 is 1.5 s in, between the keys, with x =
    // -60 + 120 * 1.5 / 2 = 30.
    for (const int frame : {0, 45}) {
        ClipTransform evaluated = clip.transform;
        // The keys are removed and x is set to the value worked out by hand, so the expectation
        // doesn't lean on the key evaluation that is being tested.
        evaluated.visual = {};
        evaluated.x = -60 + 120 * (frame / 30.0) / 2.0;
        QImage expected(320, 240, QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::black);
        {
            // The inner scope ends the painter before expected is compared.
            QPainter painter(&expected);
            paintVisualLayer(&painter, source, evaluated, QSize(320, 240), QSize(160, 120), nullptr, caches, false);
        }
        const QImage actual = videoFrame(target, frame, 320, 240);
        ASSERT_FALSE(actual.isNull()) << frame;
        // Edges differ by antialiasing and chroma subsampling only.
        EXPECT_LT(wrongPixels(actual, expected), 320 * 240 / 100) << "frame " << frame;
        // The corner is cut: the layer's top-left pixel is black, a pixel inside it red.
        const int left = 160 + int(std::lround(evaluated.x)) - 80;
        // The half-size layer is 160 x 120 and spans rows 60 to 180. Its left edge is at 160 - 60
        // - 80 = 20 for frame 0 and at 110 for frame 45. One pixel in from the corner lies within
        // the cut of the 40 pixel radius.
        EXPECT_LT(actual.pixelColor(left + 1, 61).red(), 60) << frame;
        EXPECT_GT(actual.pixelColor(left + 20, 100).red(), 200) << frame;
    }
}

// One row of the look table: a change to a fresh clip's transform and what the clip lies on.
struct LookCase {
    // Also used as the name of the exported file, so it should be unique among the rows and valid
    // in a path.
    const char* name;
    // The look of the quartered picture's clip.
    std::function<void(ClipTransform&)> look;
    // The clip lies on lane 1 over a grey full-canvas still on lane 0, else alone on black.
    bool overGrey;
};

// Each look exported and drawn by the monitor's painter and blend, bottom lane first: the frames
// match but for antialiased edges and chroma subsampling.
TEST_F(VisualGraphTest, LooksMatchTheMonitorPainterAndBlend)
{
    RenderCaches caches;
    const LookCase rows[] = {
        {"MovedAndScaled",
            [](ClipTransform& t) {
                // Unequal scales together with x and y of opposite sign catch swapped axes and a
                // flipped vertical direction.
                t.scaleX = 0.5;
                t.scaleY = 0.75;
                t.x = 50;
                t.y = -30;
            },
            false},
        {"HalfOpacity",
            [](ClipTransform& t) {
                t.scaleX = t.scaleY = 0.6;
                t.visual.insert(QStringLiteral("opacity"), 50);
            },
            true},
        {"MultiplyBlend",
            [](ClipTransform& t) { t.visual.insert(QStringLiteral("blendMode"), QStringLiteral("multiply")); }, true},
        {"ScreenBlendAtHalfOpacity",
            [](ClipTransform& t) {
                // Mode and opacity together check that the blended result is mixed with the
                // backdrop by the opacity, which neither setting shows alone.
                t.visual.insert(QStringLiteral("blendMode"), QStringLiteral("screen"));
                t.visual.insert(QStringLiteral("opacity"), 50);
            },
            true},
        {"Mirrored",
            [](ClipTransform& t) {
                t.scaleX = t.scaleY = 0.75;
                t.x = -20;
                t.mirror = true;
            },
            false},
        {"Rotated",
            [](ClipTransform& t) {
                t.scaleX = t.scaleY = 0.5;
                t.rotation = 30;
            },
            false},
        {"RotatedMirroredAndMoved",
            [](ClipTransform& t) {
                t.scaleX = t.scaleY = 0.5;
                t.rotation = -45;
                // Mirroring and turning don't commute: turning first and mirroring afterwards
                // looks like a turn of 45 instead of -45 degrees, so this row fixes the order.
                t.mirror = true;
                t.x = 40;
                t.y = 20;
            },
            false},
        // Placement alone leaves the settings document empty; the lane beneath still shows.
        {"ScaledOverGreyWithoutSettings",
            [](ClipTransform& t) {
                t.scaleX = t.scaleY = 0.5;
                t.x = -40;
            },
            true},
        {"MirroredOverGreyWithoutSettings",
            [](ClipTransform& t) {
                // Only the horizontal scale is reduced, which leaves grey strips at the left and
                // right.
                t.scaleX = 0.75;
                t.mirror = true;
            },
            true},
        {"RotatedOverGreyWithoutSettings", [](ClipTransform& t) { t.rotation = 20; }, true},
    };
    QTemporaryDir dir;
    const QImage top = quarteredPicture();
    const QString topPath = dir.filePath(QStringLiteral("quartered.png"));
    ASSERT_TRUE(top.save(topPath));
    QImage base(320, 240, QImage::Format_ARGB32_Premultiplied);
    // Mid grey lets both blend modes show. Multiplying with black would give black whatever the
    // layer holds, and screening over white would give white.
    base.fill(QColor(128, 128, 128));
    const QString basePath = dir.filePath(QStringLiteral("grey.png"));
    ASSERT_TRUE(base.save(basePath));
    project.assets << videoAsset(QStringLiteral("quartered"), topPath, 5000, true)
                   << videoAsset(QStringLiteral("grey"), basePath, 5000, true);
    // Two assets were just appended, so size - 2 is the quartered one. Its declared size is set to
    // the real 160 x 120 of the picture.
    project.assets[project.assets.size() - 2].width = top.width();
    project.assets[project.assets.size() - 2].height = top.height();
    project.videoLaneCount = 2;
    for (const LookCase& row : rows) {
        SCOPED_TRACE(row.name);
        // The project is reused from row to row, so the clips of the previous row have to go
        // first; the assets stay.
        project.clips.clear();
        // The grey clip is added before the look, so list order equals lane order. The expected
        // frame relies on that, because it takes its layers in list order, bottom first.
        if (row.overGrey)
            add(QStringLiteral("grey"), 0, 500, 0);
        row.look(add(QStringLiteral("quartered"), 0, 500, 0, row.overGrey ? 1 : 0).transform);
        const QString target = dir.filePath(QString::fromLatin1(row.name) + QStringLiteral(".mkv"));
        ExportJob job;
        ExportJobSpy spy(job);
        ASSERT_TRUE(job.start(project, target, {})) << spy.failures.value(0).toStdString();
        ASSERT_TRUE(spy.waitForEnd(120000));
        ASSERT_TRUE(spy.failures.isEmpty()) << spy.failures.first().toStdString();

        // The frame the compositor makes of the same pictures and looks.
        QImage expected(320, 240, QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::black);
        // The layers keep pointers into this list, so it is filled completely before the first
        // pointer is taken; a later append could move the elements.
        QList<LayerLook> looks;
        for (const Clip& clip : std::as_const(project.clips))
            looks << layerLook(clip.transform);
        QList<PreparedLayer> layers;
        for (qsizetype i = 0; i < project.clips.size(); ++i) {
            const Clip& clip = project.clips.at(i);
            PreparedLayer layer;
            layer.picture = clip.assetId == u"grey" ? base : top;
            layer.look = &looks.at(i);
            layer.canvasSize = QSize(320, 240);
            layer.sourceSize = layer.picture.size();
            layers << layer;
        }
        composeFrame(expected, layers, caches);
        // The clips last 500 ms, 15 frames at 30 per second, so frame 5 lies well inside. Nothing
        // is keyed, so one frame is enough.
        const QImage actual = videoFrame(target, 5, 320, 240);
        ASSERT_FALSE(actual.isNull());
        // The quartered picture's inner edges count with its outline: 2 % of the frame, where a
        // wrong placement, turn, mirror or blend changes a quarter of it or more.
        EXPECT_LT(wrongPixels(actual, expected), 320 * 240 / 50);
    }
}

TEST(VideoFilterScript, PositionedOverlapsBecomeSegmentsAndGapsBlack)
{
    Project project;
    project.positioned = true;
    project.canvasWidth = 1920;
    project.canvasHeight = 1080;
    project.assets << videoAsset(QStringLiteral("v"), colourVideo(QStringLiteral("red"), 2), 2000);
    project.clips << mainClip(QStringLiteral("v"), 0, 2000, 0) << mainClip(QStringLiteral("v"), 0, 1000, 1000)
                  << mainClip(QStringLiteral("v"), 0, 500, 4000);
    // The second clip overlaps the last second of the first one from a higher lane, so it wins
    // there and cuts the first clip short.
    project.clips[1].lane = 1;
    project.videoLaneCount = 2;
    QStringList arguments;
    const VideoFilterScript script = buildVideoFilterScript(project, false, false, 720, arguments);
    // 0–1 first clip, 1–2 the higher clip, 2–4 a gap, 4–4.5 the last clip.
    EXPECT_EQ(arguments.count(QStringLiteral("-i")), 4 + 3);
    // Input 2 is the gap. It is generated instead of read from a file, and its length of 2 s is
    // checked below as d=2.000.
    EXPECT_EQ(script.filters.at(2), QStringLiteral("[2:v]settb=AVTB,setpts=PTS-STARTPTS,format=yuv420p[v2]"));
    EXPECT_TRUE(script.filters.at(1).contains(QStringLiteral("[1:v:0]setpts=PTS-STARTPTS,tpad")));
    EXPECT_TRUE(script.audible);
    EXPECT_TRUE(arguments.contains(QStringLiteral("color=c=black:s=1920x1080:r=30:d=2.000")));
    EXPECT_TRUE(script.filters.contains(
        QStringLiteral("[v0][v1][v2][v3]concat=n=4:v=1:a=0,sidedata=mode=delete:type=DISPLAYMATRIX[vout]")));
    // For an input that isn't generated by lavfi, the argument just before -i must be file, the
    // value of the protocol whitelist. value(i - 1) keeps the look-back within bounds even for i =
    // 0.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments.at(i) == QLatin1String("-i") && arguments.value(i - 1) != QLatin1String("lavfi")) {
            EXPECT_EQ(arguments.value(i - 1), QStringLiteral("file")) << i;
        }
    }
    // The requested height of 720 scales 1920 x 1080 by two thirds to 1280 x 720. The scaling is
    // the last statement, so videoLabel has to name its output.
    EXPECT_EQ(script.filters.last(), QStringLiteral("[vout]scale=1280:720:flags=lanczos[scaledout]"));
    EXPECT_EQ(script.videoLabel, QStringLiteral("[scaledout]"));
}

TEST(VideoFilterScript, PlainTitlesBecomeCaptionsAfterBakedOnes)
{
    Project project;
    project.canvasWidth = 1080;
    project.canvasHeight = 1920;
    project.assets << videoAsset(QStringLiteral("v"), colourVideo(QStringLiteral("red"), 2), 2000);
    // This project isn't positioned, and the start of -1 leaves the clip without a place of its
    // own.
    project.clips << mainClip(QStringLiteral("v"), 0, 2000, -1);
    TextClip title;
    title.id = QStringLiteral("t");
    title.text = QStringLiteral("hi");
    title.enabled = true;
    title.durationMs = 1000;
    project.texts << title;
    QStringList arguments;
    const VideoFilterScript script = buildVideoFilterScript(project, false, true, 720, arguments);
    EXPECT_FALSE(script.audible);
    // The closing brace ends the ASS override block, so the title's text follows it directly and
    // the event ends with the line.
    EXPECT_TRUE(script.captions.contains(QStringLiteral("}hi\n")));
    // The order counts: captions are burned in at canvas size, then the picture is scaled, and the
    // palette is made from the scaled frames. The width is 1080 * 720 / 1920 = 405, taken to the
    // even 406. The split is needed because palettegen and paletteuse both consume the frames.
    EXPECT_EQ(script.filters.mid(script.filters.size() - 3),
        (QStringList{QStringLiteral("[vout]ass=filename=captions.ass[textout]"),
            QStringLiteral("[textout]scale=406:720:flags=lanczos[scaledout]"),
            QStringLiteral("[scaledout]split[gifbase][gifpalette];[gifpalette]palettegen=stats_mode=diff[palette];"
                           "[gifbase][palette]paletteuse=dither=sierra2_4a[gifout]")}));
    EXPECT_EQ(script.videoLabel, QStringLiteral("[gifout]"));
}

} // namespace
