// The exported picture against the painters the monitor uses: seam transitions, rotation, rounded
// corners and text. Frames are read back with ffmpeg and the painted pictures go through the same
// yuv420p round trip; the tolerance comes from an untransformed control stretch of the same export.
#include "ExportJobSpy.h"
#include "VideoTestSupport.h"
#include "export/ExportJob.h"
#include "export/VideoFilterScript.h"
#include "export/VisualGraph.h"
#include "media/VideoFrameColour.h"
#include "model/settings/Keyframes.h"
#include "model/settings/VisualSettings.h"
#include "render/RenderCaches.h"
#include "render/TextRenderer.h"
#include "render/TransitionRenderer.h"
#include "render/VisualEffects.h"

#include <QJsonArray>
#include <QMediaPlayer>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QVideoSink>
#include <gtest/gtest.h>

using namespace tesk;
using namespace tesk::test;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

// A 320×240 video of four coloured quarters, so a turn, a flip or a shift shows.
QString quarters(const QString& name, const QString& a, const QString& b, const QString& c)
{
    return QFileInfo(tesk::testing::fixtures_detail::made(name,
                         {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                             QStringLiteral("color=c=%1:s=320x240:r=30:d=4,drawbox=x=160:y=0:w=160:h=120:color=%2:t="
                                            "fill,drawbox=x=0:y=120:w=160:h=120:color=%3:t=fill")
                                 .arg(a, b, c),
                             QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-qp"),
                             QStringLiteral("0"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")}))
        .absoluteFilePath();
}

QJsonArray track(std::initializer_list<std::pair<double, double>> keys)
{
    QJsonArray array;
    for (const auto& [time, value] : keys)
        array.append(QJsonObject{{QStringLiteral("time"), time}, {QStringLiteral("value"), value}});
    return array;
}

// The picture as the export stores it: through yuv420p and back with ffmpeg's own conversion.
QImage throughYuv420(const QImage& picture, const QString& folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("expected.png"));
    if (!picture.convertToFormat(QImage::Format_RGB888).save(path))
        return {};
    const ToolRun run = runFfmpeg({QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
        QStringLiteral("-i"), path, QStringLiteral("-vf"), QStringLiteral("format=yuv420p"), QStringLiteral("-f"),
        QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"), QStringLiteral("rgb24"), QStringLiteral("pipe:1")});
    const QByteArray& output = run.output;
    if (!run.succeeded() || output.size() != qsizetype(picture.width()) * picture.height() * 3)
        return {};
    QImage image(picture.width(), picture.height(), QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(
            image.scanLine(y), output.constData() + qsizetype(y) * image.width() * 3, size_t(image.width()) * 3);
    return image;
}

int channelError(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// Both pictures as rows of opaque pixels of one size.
struct Pair {
    QImage actual;
    QImage expected;
    QRgb a(int x, int y) const { return reinterpret_cast<const QRgb*>(actual.constScanLine(y))[x]; }
    QRgb e(int x, int y) const { return reinterpret_cast<const QRgb*>(expected.constScanLine(y))[x]; }
};

Pair pair(const QImage& actual, const QImage& expected)
{
    return {actual.convertToFormat(QImage::Format_RGB32), expected.convertToFormat(QImage::Format_RGB32)};
}

// Largest error over the whole picture: what the encoder alone loses on plain areas.
int largestError(const QImage& actual, const QImage& expected)
{
    const Pair p = pair(actual, expected);
    int worst = 0;
    for (int y = 0; y < p.expected.height(); ++y) {
        for (int x = 0; x < p.expected.width(); ++x)
            worst = std::max(worst, channelError(p.a(x, y), p.e(x, y)));
    }
    return worst;
}

// Pixels off by more than the tolerance, away from the expected picture's edges: an edge pixel
// (one with a neighbour within two pixels more than a quarter of full scale away) may blend
// differently in yuv420 and under another filter kernel.
int wrongPixels(const QImage& actual, const QImage& expected, int tolerance)
{
    const Pair p = pair(actual, expected);
    const int w = p.expected.width();
    const int h = p.expected.height();
    int wrong = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const QRgb e = p.e(x, y);
            if (channelError(p.a(x, y), e) <= tolerance)
                continue;
            bool edge = false;
            for (int ny = std::max(0, y - 2); ny <= std::min(h - 1, y + 2) && !edge; ++ny) {
                for (int nx = std::max(0, x - 2); nx <= std::min(w - 1, x + 2) && !edge; ++nx)
                    edge = channelError(p.e(nx, ny), e) > 64;
            }
            if (!edge)
                ++wrong;
        }
    }
    return wrong;
}

// The box of the pixels brighter than `threshold`: a layer or white type on black (type's black
// outline vanishes on black).
QRect inkBox(const QImage& image, int threshold = 128)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) > threshold)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

class ExportParity : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        project.canvasWidth = kWidth;
        project.canvasHeight = kHeight;
        project.canvasFrameRate = 30;
        project.positioned = true;
    }

    Clip& add(const QString& assetId, qint64 inMs, qint64 outMs, qint64 startMs)
    {
        project.clips << mainClip(assetId, inMs, outMs, startMs);
        return project.clips.last();
    }

    void addAsset(const QString& id, const QString& path)
    {
        ASSERT_FALSE(path.isEmpty());
        // The fixtures are silent.
        project.assets << videoAsset(id, path, 4000);
        project.assets.last().hasAudio = false;
    }

    // Exports the project and answers the file, or an empty path after a failure.
    QString exported(const QString& name)
    {
        const QString target = QDir(folder.path()).filePath(name + QStringLiteral(".mkv"));
        ExportJob job;
        ExportJobSpy spy(job);
        if (!job.start(project, target, {}) || !spy.waitForEnd(240000) || !spy.failures.isEmpty()) {
            ADD_FAILURE() << spy.failures.value(0).toStdString();
            return {};
        }
        return target;
    }

    // A source frame as the layer painter receives it.
    static QImage sourceFrame(const QString& path, int n)
    {
        return videoFrame(path, n, kWidth, kHeight).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }

    static QImage blackCanvas()
    {
        QImage canvas(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::black);
        return canvas;
    }

    // The opacity is the caller's part of the layer painter's job, as in the monitor.
    static void paintLayer(QImage& canvas, const QImage& picture, const ClipTransform& transform)
    {
        RenderCaches caches;
        QPainter painter(&canvas);
        painter.setOpacity(transformJson(transform).value(QStringLiteral("opacity")).toDouble(100) / 100.0);
        paintVisualLayer(&painter, picture, transform, canvas.size(), picture.size(), nullptr, caches, false);
    }

    // The encoder's loss on the export's untransformed control frame, the base of the tolerance.
    int controlError(const QString& target, int frame, const QImage& painted)
    {
        const QImage actual = videoFrame(target, frame, kWidth, kHeight);
        const QImage expected = throughYuv420(painted, folder.path());
        if (actual.isNull() || expected.isNull()) {
            ADD_FAILURE() << "control frame " << frame;
            return 0;
        }
        return largestError(actual, expected);
    }

    // Compares one exported frame with the painted one; `what` names the case in failures.
    void expectFrame(const QString& target, int frame, const QImage& painted, int tolerance, const std::string& what)
    {
        const QImage actual = videoFrame(target, frame, kWidth, kHeight);
        const QImage expected = throughYuv420(painted, folder.path());
        ASSERT_FALSE(actual.isNull()) << what;
        ASSERT_FALSE(expected.isNull()) << what;
        // Away from edges at most a few scattered pixels (interpolation of the layer's own edges).
        EXPECT_LE(wrongPixels(actual, expected, tolerance), kWidth * kHeight / 500)
            << what << " frame " << frame << " tolerance " << tolerance;
    }

    // A second of black of the canvas's size on a width x height canvas, under a text lane.
    void blackUnderTexts(int width, int height)
    {
        project.canvasWidth = width;
        project.canvasHeight = height;
        const QString size = QStringLiteral("%1x%2").arg(width).arg(height);
        const QString black
            = QFileInfo(tesk::testing::fixtures_detail::made(QStringLiteral("black-%1.mp4").arg(size),
                            {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                QStringLiteral("color=c=black:s=%1:r=30:d=1").arg(size), QStringLiteral("-c:v"),
                                QStringLiteral("libx264"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")}))
                  .absoluteFilePath();
        project.assets << videoAsset(QStringLiteral("black"), black, 1000);
        project.assets.last().width = width;
        project.assets.last().height = height;
        project.assets.last().hasAudio = false;
        add(QStringLiteral("black"), 0, 1000, 0);
        project.textTracks = {TrackState{}};
    }

    // Exports `text` alone and holds its ink, half a second in, within two pixels of the monitor
    // painter's on every side; `what` names the case in failures.
    void expectTextAsPainted(const TextClip& text, const std::string& what)
    {
        project.texts = {text};
        const QString target = exported(QStringLiteral("text"));
        ASSERT_FALSE(target.isEmpty()) << what;
        const QSize canvas(project.canvasWidth, project.canvasHeight);
        QImage expected(canvas, QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::black);
        {
            QPainter painter(&expected);
            paintTextLayer(painter, text, 500, expected.size());
        }
        const QRect want = inkBox(expected);
        const QRect got = inkBox(videoFrame(target, 15, canvas.width(), canvas.height()));
        ASSERT_FALSE(want.isEmpty()) << what;
        EXPECT_LE(std::abs(got.left() - want.left()), 2) << what << ": " << got.left() << " / " << want.left();
        EXPECT_LE(std::abs(got.right() - want.right()), 2) << what << ": " << got.right() << " / " << want.right();
        EXPECT_LE(std::abs(got.top() - want.top()), 2) << what << ": " << got.top() << " / " << want.top();
        EXPECT_LE(std::abs(got.bottom() - want.bottom()), 2) << what << ": " << got.bottom() << " / " << want.bottom();
        QFile::remove(target);
    }

    QTemporaryDir folder;
    Project project;
};

// Seam styles of the fixtures at the phases 0, 1/3 and 1/2: the incoming clip's transition layer
// over the outgoing picture, never a cut at the start of the overlap.
TEST_F(ExportParity, SeamTransitionsAreDrawnAsTheTransitionRendererDrawsThem)
{
    const QString a = quarters(
        QStringLiteral("seam-a.mp4"), QStringLiteral("red"), QStringLiteral("yellow"), QStringLiteral("white"));
    const QString b = quarters(
        QStringLiteral("seam-b.mp4"), QStringLiteral("blue"), QStringLiteral("cyan"), QStringLiteral("navy"));
    const QString c = quarters(
        QStringLiteral("seam-c.mp4"), QStringLiteral("lime"), QStringLiteral("green"), QStringLiteral("magenta"));
    addAsset(QStringLiteral("a"), a);
    addAsset(QStringLiteral("b"), b);
    addAsset(QStringLiteral("c"), c);
    project.videoLaneCount = 1;
    // Every clip has 500 ms of media beyond both ends, so both seams become overlaps.
    Clip& l1 = add(QStringLiteral("a"), 500, 1500, 0);
    l1.id = QStringLiteral("L1");
    Clip& t1 = add(QStringLiteral("b"), 500, 1500, 1000);
    t1.id = QStringLiteral("T1");
    t1.transform.visual = QJsonObject{{QStringLiteral("seamTransition"),
        QJsonObject{{QStringLiteral("id"), QStringLiteral("s1")}, {QStringLiteral("left"), QStringLiteral("L1")},
            {QStringLiteral("duration"), 600}, {QStringLiteral("style"), QStringLiteral("fx-10")}}}};
    Clip& t2 = add(QStringLiteral("c"), 500, 1500, 2000);
    t2.id = QStringLiteral("T2");
    t2.transform.visual = QJsonObject{{QStringLiteral("seamTransition"),
        QJsonObject{{QStringLiteral("id"), QStringLiteral("s2")}, {QStringLiteral("left"), QStringLiteral("T1")},
            {QStringLiteral("duration"), 600}, {QStringLiteral("style"), QStringLiteral("fx-4")}}}};
    const QString target = exported(QStringLiteral("seams"));
    ASSERT_FALSE(target.isEmpty());

    const QImage pictureA = sourceFrame(a, 0);
    const QImage pictureB = sourceFrame(b, 0);
    const QImage pictureC = sourceFrame(c, 0);
    const int tolerance = controlError(target, 10, pictureA) + 24;

    struct Row {
        const char* name;
        int frame;
        const QImage* under;
        const QImage* over;
        int index;
        double phase;
    };
    // Overlaps of 600 ms centred on the seams at 1000 and 2000 ms, at 30 frames per second.
    const Row rows[] = {
        {"wipe seam at its start", 21, &pictureA, &pictureB, 10, 0.0},
        {"wipe seam a third in", 27, &pictureA, &pictureB, 10, 1.0 / 3.0},
        {"wipe seam half way, on the cut", 30, &pictureA, &pictureB, 10, 0.5},
        {"washed fade seam at its start", 51, &pictureB, &pictureC, 4, 0.0},
        {"washed fade seam a third in", 57, &pictureB, &pictureC, 4, 1.0 / 3.0},
        {"washed fade seam half way, on the cut", 60, &pictureB, &pictureC, 4, 0.5},
    };
    for (const Row& row : rows) {
        QImage expected = blackCanvas();
        {
            QPainter painter(&expected);
            painter.drawImage(0, 0, *row.under);
            painter.drawImage(0, 0, transitionLayer(*row.over, row.index, row.phase, false));
        }
        if (row.phase > 0) {
            // The case tells a transition from a cut to the incoming clip.
            EXPECT_GT(wrongPixels(expected, *row.over, tolerance), kWidth * kHeight / 10) << row.name;
        }
        expectFrame(target, row.frame, expected, tolerance, row.name);
    }
}

// A layer keyed in position, turn and size, at three times, a turned layer without keys, a keyed
// fade and keyed corners, against the layer painter at the evaluated transform. Where the keyed
// move ends with the layer past the canvas's right edge, the layer's box lies within a pixel of
// the painter's on every side.
TEST_F(ExportParity, RotatedLayersMatchTheLayerPainter)
{
    const QString source = quarters(
        QStringLiteral("turned.mp4"), QStringLiteral("red"), QStringLiteral("yellow"), QStringLiteral("white"));
    addAsset(QStringLiteral("v"), source);
    const QImage picture = sourceFrame(source, 0);

    struct Row {
        const char* name;
        ClipTransform transform;
        QList<int> frames;
    };
    ClipTransform keyedTurn;
    keyedTurn.visual = QJsonObject{{QStringLiteral("keys"),
        QJsonObject{{QStringLiteral("x"), track({{0, -50}, {2000, 50}})},
            {QStringLiteral("y"), track({{0, 17}, {2000, -17}})},
            {QStringLiteral("rotation"), track({{0, 0}, {2000, 40}})},
            {QStringLiteral("scaleX"), track({{0, 0.5}, {2000, 0.8}})},
            {QStringLiteral("scaleY"), track({{0, 0.5}, {2000, 0.8}})}}}};
    ClipTransform keyedSizeStaticTurn;
    keyedSizeStaticTurn.rotation = -25;
    keyedSizeStaticTurn.visual = QJsonObject{{QStringLiteral("keys"),
        QJsonObject{{QStringLiteral("scaleX"), track({{0, 0.4}, {2000, 0.9}})},
            {QStringLiteral("scaleY"), track({{0, 0.4}, {2000, 0.9}})}}}};
    ClipTransform staticTurn;
    staticTurn.rotation = 30;
    staticTurn.scaleX = 0.7;
    staticTurn.scaleY = 0.7;
    staticTurn.x = 20;
    staticTurn.y = -10;
    ClipTransform keyedFade;
    keyedFade.scaleX = 0.7;
    keyedFade.scaleY = 0.7;
    keyedFade.visual = QJsonObject{
        {QStringLiteral("keys"), QJsonObject{{QStringLiteral("opacity"), track({{0, 100}, {2000, 10}})}}}};
    ClipTransform keyedPill;
    keyedPill.scaleX = 0.6;
    keyedPill.scaleY = 0.6;
    keyedPill.visual
        = QJsonObject{{QStringLiteral("keys"), QJsonObject{{QStringLiteral("radius"), track({{0, 0}, {2000, 120}})}}}};
    ClipTransform keyedCorner;
    keyedCorner.scaleX = 0.6;
    keyedCorner.scaleY = 0.6;
    keyedCorner.radius = 20;
    keyedCorner.visual = QJsonObject{{QStringLiteral("radiusTR"), 50},
        {QStringLiteral("keys"), QJsonObject{{QStringLiteral("radiusTL"), track({{0, 10}, {2000, 100}})}}}};
    // The shared radius grows by its keys; the top right corner holds a square radius of its own.
    ClipTransform keyedSharedRadius;
    keyedSharedRadius.scaleX = 0.6;
    keyedSharedRadius.scaleY = 0.6;
    keyedSharedRadius.visual = QJsonObject{{QStringLiteral("radiusTR"), 0},
        {QStringLiteral("keys"), QJsonObject{{QStringLiteral("radius"), track({{0, 10}, {2000, 90}})}}}};
    ClipTransform roundedCorners;
    roundedCorners.scaleX = 0.6;
    roundedCorners.scaleY = 0.6;
    roundedCorners.radius = 30;
    const Row rows[] = {
        {"keyed position, turn and size, across the turn's ranges to the last frame", keyedTurn,
            {15, 29, 30, 31, 45, 59}},
        {"keyed size under a fixed turn", keyedSizeStaticTurn, {15, 30, 45}},
        {"fixed turn, size and place without keys", staticTurn, {15}},
        {"keyed opacity", keyedFade, {15, 45}},
        {"rounded corners without keys", roundedCorners, {15}},
        {"keyed radius growing into a pill", keyedPill, {15, 45, 59}},
        {"keyed top left radius beside fixed corners", keyedCorner, {30}},
        {"keyed shared radius beside a square corner of its own", keyedSharedRadius, {45}},
    };
    for (const Row& row : rows) {
        project.clips.clear();
        add(QStringLiteral("v"), 0, 2000, 0).transform = row.transform;
        // The untransformed control: the same media after the layer.
        add(QStringLiteral("v"), 0, 500, 2000);
        const QString target = exported(QStringLiteral("turned"));
        ASSERT_FALSE(target.isEmpty()) << row.name;
        QImage control = blackCanvas();
        paintLayer(control, picture, ClipTransform{});
        const int tolerance = controlError(target, 70, control) + 24;
        for (const int frame : row.frames) {
            QImage expected = blackCanvas();
            paintLayer(expected, picture, evaluatedTransform(row.transform, frame * 1000 / 30, kWidth, kHeight));
            expectFrame(target, frame, expected, tolerance, row.name);
            if (&row == &rows[0] && frame == row.frames.last()) {
                const QRect want = inkBox(throughYuv420(expected, folder.path()), 64);
                const QRect got = inkBox(videoFrame(target, frame, kWidth, kHeight), 64);
                ASSERT_EQ(want.right(), kWidth - 1);
                EXPECT_LE(std::abs(got.left() - want.left()), 1) << got.left() << " " << want.left();
                EXPECT_LE(std::abs(got.top() - want.top()), 1) << got.top() << " " << want.top();
                EXPECT_LE(std::abs(got.bottom() - want.bottom()), 1) << got.bottom() << " " << want.bottom();
                EXPECT_EQ(got.right(), want.right());
            }
        }
        QFile::remove(target);
    }
}

// Plain text goes out as captions, styled text as a baked layer: both land where the monitor
// draws them, at its size.
TEST_F(ExportParity, TextIsExportedAtTheMonitorsSizeAndPlace)
{
    blackUnderTexts(640, 360);

    struct Row {
        const char* name;
        double fontSize;
        ClipTransform transform;
    };
    ClipTransform moved;
    moved.x = -60;
    moved.y = -120;
    ClipTransform turned;
    turned.rotation = 12;
    turned.scaleX = 1.2;
    turned.scaleY = 0.8;
    turned.y = -60;
    ClipTransform styled;
    styled.visual = QJsonObject{{QStringLiteral("textItalic"), true}};
    const Row rows[] = {
        {"plain text at its default place", 120, {}},
        {"plain text at size 64, on its baseline", 64, {}},
        {"plain text of two lines at size 64", 64, {}},
        {"plain text moved up and left, smaller", 80, moved},
        {"plain text turned and stretched", 100, turned},
        {"styled text, baked", 120, styled},
    };
    for (const Row& row : rows) {
        TextClip text;
        text.id = QStringLiteral("title");
        text.text = QString::fromLatin1(row.name).contains(QLatin1String("two lines"))
            ? QStringLiteral("Tesk gehört\nagency HELLO")
            : QStringLiteral("Tesk gehört");
        text.startMs = 0;
        text.durationMs = 1000;
        text.enabled = true;
        text.fontSize = row.fontSize;
        text.transform = row.transform;
        expectTextAsPainted(text, row.name);
    }
}

// An untransformed clip of the canvas's size passes the segment chain untouched: the frames
// the chain hands to the encoder are the decoded source frames, bit for bit.
TEST_F(ExportParity, TheSegmentChainPassesACanvasSizedClipThroughUnchanged)
{
    const QString source
        = QFileInfo(tesk::testing::fixtures_detail::made(QStringLiteral("moving-320.mp4"),
                        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                            QStringLiteral("testsrc2=s=320x240:r=30:d=2"), QStringLiteral("-c:v"),
                            QStringLiteral("libx264"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")}))
              .absoluteFilePath();
    addAsset(QStringLiteral("v"), source);
    add(QStringLiteral("v"), 0, 1000, 0);
    QStringList arguments{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error")};
    const VideoFilterScript script = buildVideoFilterScript(project, false, false, 0, arguments);
    const QString scriptPath = QDir(folder.path()).filePath(QStringLiteral("chain.filters"));
    {
        QFile file(scriptPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(script.filters.join(QStringLiteral(";\n")).toUtf8());
    }
    arguments << QStringLiteral("-filter_complex_script") << scriptPath << QStringLiteral("-map") << script.videoLabel;
    if (script.audible)
        arguments << QStringLiteral("-map") << QStringLiteral("[aout]");
    arguments << QStringLiteral("-f") << QStringLiteral("framemd5") << QStringLiteral("pipe:1");
    const ToolRun chainedRun = runFfmpeg(arguments);
    ASSERT_TRUE(chainedRun.succeeded()) << chainedRun.errors.toStdString();
    const QByteArray& chained = chainedRun.output;
    const ToolRun decodedRun = runFfmpeg({QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
        QStringLiteral("error"), QStringLiteral("-i"), source, QStringLiteral("-frames:v"), QStringLiteral("30"),
        QStringLiteral("-f"), QStringLiteral("framemd5"), QStringLiteral("pipe:1")});
    ASSERT_TRUE(decodedRun.succeeded());
    const QByteArray& decoded = decodedRun.output;
    const auto digests = [](const QByteArray& text) {
        QStringList list;
        for (const QByteArray& line : text.split('\n')) {
            // Stream 0 is the picture.
            if (line.startsWith("0,"))
                list << QString::fromLatin1(line.split(',').last().trimmed());
        }
        return list;
    };
    EXPECT_EQ(digests(chained).size(), 30);
    EXPECT_EQ(digests(chained), digests(decoded));
}

// The frame digests of a script's picture and sound, stream by stream ("0," picture, "1," sound).
QStringList digests(const Project& project, const QString& folder, bool layered = false)
{
    QStringList arguments{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error")};
    const VideoFilterScript script = buildVideoFilterScript(project, layered, false, 0, arguments);
    const QString scriptPath = QDir(folder).filePath(QStringLiteral("cut.filters"));
    QFile file(scriptPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    file.write(script.filters.join(QStringLiteral(";\n")).toUtf8());
    file.close();
    arguments << QStringLiteral("-filter_complex_script") << scriptPath << QStringLiteral("-map") << script.videoLabel;
    if (script.audible)
        arguments << QStringLiteral("-map") << QStringLiteral("[aout]");
    arguments << QStringLiteral("-f") << QStringLiteral("framemd5") << QStringLiteral("pipe:1");
    const ToolRun run = runFfmpeg(arguments);
    EXPECT_TRUE(run.succeeded()) << run.errors.toStdString();
    QStringList list;
    for (const QByteArray& line : run.output.split('\n')) {
        if (line.startsWith("0,") || line.startsWith("1,"))
            list << QString::fromLatin1(line.left(2) + line.split(',').last().trimmed());
    }
    return list;
}

// Clips that follow each other in their source share its input, one decoder for the run, and
// the export's frames and samples are those of one input per clip. A clip behind its source's
// last one, or far ahead of it, seeks with an input of its own.
// A moving picture with a key frame every 12 frames and a tone, so a wrong frame or seek shows.
// The tone is AAC, or `sound` (PCM where samples are compared: an AAC input seeked to a clip's
// start decodes its first block without the one before it).
QString moving(const QString& name, const QString& pattern, const QString& sound = QStringLiteral("aac"))
{
    return QFileInfo(
        tesk::testing::fixtures_detail::made(name,
            {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), pattern, QStringLiteral("-f"),
                QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=f=330:d=4:sample_rate=44100"),
                QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-g"), QStringLiteral("12"),
                QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-c:a"), sound,
                QStringLiteral("-shortest")}))
        .absoluteFilePath();
}

// The same project with every clip on an asset of its own: one input each.
Project everyClipApart(const Project& project)
{
    Project apart = project;
    for (qsizetype i = 0; i < apart.clips.size(); ++i) {
        Asset own = *project.asset(apart.clips.at(i).assetId);
        own.id = QStringLiteral("own%1").arg(i);
        apart.assets << own;
        apart.clips[i].assetId = own.id;
    }
    return apart;
}

TEST_F(ExportParity, ClipsInSourceOrderShareOneInputWithTheSamePictureAndSound)
{
    const QString a = moving(
        QStringLiteral("shared-a.mov"), QStringLiteral("testsrc2=s=320x240:r=30:d=4"), QStringLiteral("pcm_s16le"));
    const QString b = moving(
        QStringLiteral("shared-b.mov"), QStringLiteral("testsrc=s=320x240:r=25:d=4"), QStringLiteral("pcm_s16le"));
    addAsset(QStringLiteral("a"), a);
    addAsset(QStringLiteral("b"), b);
    project.assets[0].hasAudio = true;
    project.assets[1].hasAudio = true;
    struct Piece {
        const char* asset;
        qint64 inMs;
        qint64 outMs;
    };
    // a: 0–500, then 100 ms on and straight after (shared); b: 0–400, then 1600 ms on (its
    // own); a: back to 200 ms (its own).
    const Piece pieces[]
        = {{"a", 0, 500}, {"b", 0, 400}, {"a", 600, 1100}, {"a", 1100, 1500}, {"b", 2000, 2300}, {"a", 200, 400}};
    for (const bool positioned : {false, true}) {
        project.positioned = positioned;
        project.clips.clear();
        qint64 start = 0;
        for (const Piece& piece : pieces) {
            add(QString::fromLatin1(piece.asset), piece.inMs, piece.outMs, positioned ? start : -1);
            start += piece.outMs - piece.inMs;
        }
        QStringList arguments;
        buildVideoFilterScript(project, false, false, 0, arguments);
        // The sound cuts its clips out of shared inputs as the picture does.
        EXPECT_EQ(arguments.count(QStringLiteral("-i")), 4 + 4) << "positioned " << positioned;
        const QStringList shared = digests(project, folder.path());

        const Project apart = everyClipApart(project);
        QStringList separate;
        buildVideoFilterScript(apart, false, false, 0, separate);
        EXPECT_EQ(separate.count(QStringLiteral("-i")), 6 + (positioned ? 6 : 0)) << "positioned " << positioned;
        const QStringList own = digests(apart, folder.path());
        // 2.3 s at 30 frames per second, and the sound.
        EXPECT_EQ(shared.filter(QRegularExpression(QStringLiteral("^0,"))).size(), 69) << "positioned " << positioned;
        EXPECT_GT(shared.filter(QRegularExpression(QStringLiteral("^1,"))).size(), 0);
        EXPECT_EQ(shared, own) << "positioned " << positioned;
    }
}

// In the layered graph, clips of one asset that follow each other on the timeline and in the
// source share its input across lanes, under turns, blends and fades, and the picture is the one
// of an input per clip, frame for frame. A clip behind the source's last one, and one that starts
// on the timeline before the previous one ends, read inputs of their own.
// One clip of a layered project: its stretch of an asset, its place and its look.
struct LayerPiece {
    const char* asset;
    qint64 inMs;
    qint64 outMs;
    qint64 startMs;
    int lane;
    ClipTransform transform = {};
};

TEST_F(ExportParity, LayersInSourceOrderShareOneInputWithTheSamePicture)
{
    const QString a = moving(QStringLiteral("shared-a.mp4"), QStringLiteral("testsrc2=s=320x240:r=30:d=4"));
    const QString b = moving(QStringLiteral("shared-b.mp4"), QStringLiteral("testsrc=s=320x240:r=25:d=4"));
    addAsset(QStringLiteral("a"), a);
    addAsset(QStringLiteral("b"), b);
    project.videoLaneCount = 2;
    const auto shaped = [](double scale, double x, double y, const QJsonObject& visual) {
        ClipTransform transform;
        transform.scaleX = transform.scaleY = scale;
        transform.x = x;
        transform.y = y;
        transform.visual = visual;
        return transform;
    };
    const QJsonObject turning{{QStringLiteral("keys"),
        QJsonObject{{QStringLiteral("rotation"), track({{1100, 0}, {2300, 90}})},
            {QStringLiteral("x"), track({{1100, -40}, {2300, 40}})}}}};
    const LayerPiece pieces[] = {
        // Shared: the first four pieces of a, over both lanes, in timeline and source order.
        {"a", 0, 500, 0, 0, shaped(0.5, 0, 0, {})},
        {"a", 600, 1100, 500, 0, shaped(1, 0, 0, {{QStringLiteral("opacity"), 60}})},
        {"a", 1100, 2300, 1000, 1, shaped(1, 0, 0, turning)},
        {"a", 2300, 2700, 2300, 0, shaped(0.8, 30, 0, {{QStringLiteral("blendMode"), QStringLiteral("screen")}})},
        // Own inputs: b alone; a behind the source's last piece; a starting on the timeline
        // inside the previous piece of a.
        {"b", 0, 400, 200, 1, shaped(0.5, 60, 0, {})},
        {"a", 200, 400, 1000, 0, {}},
        {"a", 2700, 3000, 2500, 1, shaped(0.6, 0, 50, {})},
    };
    project.clips.clear();
    for (const LayerPiece& piece : pieces) {
        Clip& clip = add(QString::fromLatin1(piece.asset), piece.inMs, piece.outMs, piece.startMs);
        clip.lane = piece.lane;
        clip.transform = piece.transform;
    }
    EXPECT_EQ(buildVisualGraph(project).inputs, 4);
    const Project apart = everyClipApart(project);
    EXPECT_EQ(buildVisualGraph(apart).inputs, 7);
    const QStringList shared = digests(project, folder.path(), true);
    // 2.8 s at 30 frames per second.
    EXPECT_EQ(shared.filter(QRegularExpression(QStringLiteral("^0,"))).size(), 84);
    EXPECT_EQ(shared, digests(apart, folder.path(), true));
}

// Layers that follow each other frame for frame on one lane with one look are laid as one
// stream of their joined pieces: the picture is that of one overlay per clip.
TEST_F(ExportParity, TouchingLayersOfOneLookAreLaidAsOneRunWithTheSamePicture)
{
    const QString a = moving(QStringLiteral("shared-a.mp4"), QStringLiteral("testsrc2=s=320x240:r=30:d=4"));
    const QString b = moving(QStringLiteral("shared-b.mp4"), QStringLiteral("testsrc=s=320x240:r=25:d=4"));
    const QString wide = moving(QStringLiteral("run-wide.mp4"), QStringLiteral("testsrc2=s=320x180:r=30:d=4"));
    addAsset(QStringLiteral("a"), a);
    addAsset(QStringLiteral("b"), b);
    addAsset(QStringLiteral("c"), a);
    addAsset(QStringLiteral("wide"), wide);
    project.assets.last().height = 180;
    project.videoLaneCount = 2;
    ClipTransform look;
    look.scaleX = look.scaleY = 0.8;
    look.x = 20;
    look.rotation = 10;
    look.visual = QJsonObject{{QStringLiteral("opacity"), 70}};
    const LayerPiece pieces[] = {
        // A run of four over two sources taken in turn, a's pieces sharing its input.
        {"a", 0, 500, 0, 0},
        {"b", 0, 500, 500, 0},
        {"a", 600, 1100, 1000, 0},
        {"b", 500, 1000, 1500, 0},
        // After a gap, a run of two over one source; then a source of another fitted size lies
        // on its own.
        {"c", 2000, 2500, 2100, 0},
        {"c", 2500, 3000, 2600, 0},
        {"wide", 0, 400, 3100, 0},
        // Over the runs, on the lane above.
        {"b", 1000, 1600, 300, 1},
    };
    project.clips.clear();
    for (const LayerPiece& piece : pieces) {
        Clip& clip = add(QString::fromLatin1(piece.asset), piece.inMs, piece.outMs, piece.startMs);
        clip.lane = piece.lane;
        clip.transform = look;
    }
    const QString statements = buildVisualGraph(project).filters.join(QLatin1Char(';'));
    EXPECT_EQ(statements.count(QStringLiteral("concat=")), 2) << statements.toStdString();
    EXPECT_TRUE(statements.contains(QStringLiteral("concat=n=4:v=1:a=0,")));
    EXPECT_TRUE(statements.contains(QStringLiteral("concat=n=2:v=1:a=0,")));
    // Only the inputs of the run over two sources are held to the planned size.
    EXPECT_EQ(statements.count(QStringLiteral("scale=w=320:h=240,format=yuva420p,split=")), 2);

    // Every other clip's look written apart (the same look, spelt otherwise) ends every run.
    Project apart = project;
    for (qsizetype i = 1; i < apart.clips.size(); i += 2)
        apart.clips[i].transform.visual.insert(QStringLiteral("blendEnabled"), true);
    EXPECT_FALSE(buildVisualGraph(apart).filters.join(QLatin1Char(';')).contains(QStringLiteral("concat=")));
    const QStringList joined = digests(project, folder.path(), true);
    // 3.5 s at 30 frames per second.
    EXPECT_EQ(joined.filter(QRegularExpression(QStringLiteral("^0,"))).size(), 105);
    EXPECT_EQ(joined, digests(apart, folder.path(), true));
}

} // namespace

// The first frame a player hands the monitor's screen for `path`, through the guard the editor
// puts on the screen of the player it shows, once its colours are stated; invalid when that never
// comes.
QVideoFrame screenFrame(const QString& path)
{
    QVideoSink screen;
    QMediaPlayer player;
    player.setVideoOutput(&screen);
    FrameColourGuard::guard(player.videoSink());
    player.setSource(QUrl::fromLocalFile(path));
    player.pause();
    // The guard replaces an open frame on the delivering thread a moment after it lands.
    if (!QTest::qWaitFor(
            [&] {
                const QVideoFrame frame = screen.videoFrame();
                return frame.isValid() && coloursStated(frame.surfaceFormat());
            },
            20000))
        return {};
    const QVideoFrame frame = screen.videoFrame();
    player.stop();
    return frame;
}

// An ungraded clip as the monitor shows it and as the export stores it: a red and a cyan half,
// untagged at the sizes where a reader might guess either matrix, and tagged. The frame reaching
// the monitor's screen names the matrix and range it is read by, the file's or, untagged, the one
// ffmpeg reads the source and the export with; its picture is the exported frame's.
TEST_F(ExportParity, AnUngradedClipShowsTheExportsColours)
{
    struct Row {
        const char* name;
        int width;
        int height;
        QStringList tags;
        QVideoFrameFormat::ColorSpace space;
    };
    const QStringList bt709{QStringLiteral("-vf"), QStringLiteral("scale=out_color_matrix=bt709:out_range=tv"),
        QStringLiteral("-colorspace"), QStringLiteral("bt709"), QStringLiteral("-color_range"), QStringLiteral("tv")};
    const Row rows[] = {
        {"untagged 1080p", 1920, 1080, {}, QVideoFrameFormat::ColorSpace_BT601},
        {"untagged 720p", 1280, 720, {}, QVideoFrameFormat::ColorSpace_BT601},
        {"tagged BT.709 1080p", 1920, 1080, bt709, QVideoFrameFormat::ColorSpace_BT709},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString name = QStringLiteral("halves-%1x%2-%3.mp4").arg(row.width).arg(row.height).arg(row.tags.size());
        const QString source
            = QFileInfo(tesk::testing::fixtures_detail::made(name,
                            QStringList{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                QStringLiteral("color=c=red:s=%1x%2:r=30:d=1,drawbox=x=0:y=0:w=iw/"
                                               "2:h=ih:color=cyan:t=fill")
                                    .arg(row.width)
                                    .arg(row.height)}
                                + row.tags
                                + QStringList{QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-qp"),
                                    QStringLiteral("0"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")}))
                  .absoluteFilePath();
        project = Project();
        SetUp();
        project.canvasWidth = row.width;
        project.canvasHeight = row.height;
        addAsset(QStringLiteral("v"), source);
        project.assets.last().width = row.width;
        project.assets.last().height = row.height;
        add(QStringLiteral("v"), 0, 1000, 0);
        const QString target = exported(QStringLiteral("ungraded"));
        ASSERT_FALSE(target.isEmpty());
        const QImage file = videoFrame(target, 0, row.width, row.height);
        ASSERT_FALSE(file.isNull());

        const QVideoFrame shown = screenFrame(source);
        ASSERT_TRUE(shown.isValid());
        EXPECT_EQ(shown.surfaceFormat().colorSpace(), row.space);
        EXPECT_EQ(shown.surfaceFormat().colorRange(), QVideoFrameFormat::ColorRange_Video);
        const QImage monitor = videoFrameImage(shown);
        ASSERT_EQ(monitor.size(), file.size());
        for (const QPoint at : {QPoint(row.width / 4, row.height / 2), QPoint(3 * row.width / 4, row.height / 2)}) {
            const QRgb want = file.pixel(at);
            const QRgb got = monitor.pixel(at);
            EXPECT_LE(channelError(got, want), 3)
                << "at " << at.x() << " screen " << qRed(got) << "," << qGreen(got) << "," << qBlue(got) << " file "
                << qRed(want) << "," << qGreen(want) << "," << qBlue(want);
        }
        QFile::remove(target);
    }
}

// Plain text whose characters the application font lacks, drawn by the export in the fallback font
// the monitor's layout takes for them, at the monitor's size and place on a full-size canvas.
TEST_F(ExportParity, PlainTextInAFallbackFontIsExportedAtTheMonitorsSizeAndPlace)
{
    blackUnderTexts(1920, 1080);
    for (const char* row : {"Plain 文字 Ag", "文字", "两行文字\nPlain Ag"}) {
        TextClip text;
        text.id = QStringLiteral("title");
        text.text = QString::fromUtf8(row);
        text.startMs = 0;
        text.durationMs = 1000;
        text.enabled = true;
        text.fontSize = 64;
        expectTextAsPainted(text, row);
    }
}
