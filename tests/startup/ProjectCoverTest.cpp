/*
 * Exercises a project's cover from file to picture: the id that carries the path, the choice of
 * the first visible moment, the drawing of stills, video frames and texts, and the placeholder
 * when there is nothing to show. Most drawing tests build a Project in memory, write it with
 * saved(), turn its path into an id with coverId() and probe single pixels of what
 * ProjectCoverProvider::cover() returns. Media are generated into one scratch folder that is not
 * emptied between tests, so each test uses file names of its own.
 */
#include "program/ProjectCover.h"
#include "model/ProjectFile.h"
#include "model/ProjectLibrary.h"
#include "program/ProjectCoverProvider.h"

#include "FakeHttpServer.h"
#include "TestProject.h"
#include "ToolRun.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QPainter>
#include <QQuickTextureFactory>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace tesk {
namespace {

// Files from earlier runs stay in the folder. Names such as gone.png and missing.tesk must
// therefore never be written by a test, since their absence is what is being tested.
QString scratch(const QString& name)
{
    const QString folder = qEnvironmentVariable("TESK_TEST_TMP") + QStringLiteral("/covers");
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + name;
}

QString solidImage(const QString& name, const QColor& color, QSize size = QSize(320, 180))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    const QString path = scratch(name);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and do not
    // compile in a function that returns one. QImage picks the format from the name's suffix; PNG
    // keeps the colour exact.
    EXPECT_TRUE(image.save(path));
    return path;
}

// A one-second clip of one colour, made by ffmpeg.
QString solidVideo(const QString& name, const QString& color)
{
    const QString path = scratch(name);
    // The -y option overwrites the clip of an earlier run instead of asking. Storing as yuv420p
    // shifts colours slightly, so frames from it are compared with near() and not for equality.
    const test::ToolRun run
        = test::runFfmpeg({QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
            QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("color=c=%1:s=320x180:d=1").arg(color),
            QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), path});
    EXPECT_TRUE(run.succeeded()) << run.errors.constData();
    return path;
}

// The size and length are declared here, not read from the file, so a playlist, a folder or a URL
// can be passed just as well. The default size matches what solidImage and solidVideo produce.
Asset mediaAsset(const QString& path, bool still, QSize size = QSize(320, 180))
{
    return test::TestAsset(newId(), path).lasting(1000).picture(size.width(), size.height()).rate(25).still(still);
}

// The source range is 0..length, so placedClip(a, 4000, 2000) covers 4000..6000 ms of the project.
// The lane is the index into videoLaneStates.
Clip placedClip(const Asset& asset, qint64 start, qint64 length, int lane = 0)
{
    Clip clip = makeClip(asset.id, 0, length);
    clip.startMs = start;
    clip.lane = lane;
    return clip;
}

TextClip textClip(qint64 start, qint64 length, int lane = 0)
{
    TextClip text;
    text.id = newId();
    text.text = QStringLiteral("标题");
    text.startMs = start;
    text.durationMs = length;
    text.lane = lane;
    text.enabled = true;
    text.fontSize = 56;
    return text;
}

Project positionedProject()
{
    Project project;
    project.positioned = true;
    return project;
}

QString saved(const QString& name, const Project& project)
{
    const QString path = scratch(name + QStringLiteral(".tesk"));
    QString error;
    EXPECT_TRUE(saveProject(path, project, &error)) << error.toStdString();
    return path;
}

// Cuts off the scheme and provider name, which Qt Quick does not pass on to an image provider
// either. The stamp 1234 is arbitrary, as decoding the id ignores it.
QString coverId(const QString& path)
{
    return projectCoverUrl(path, 1234).mid(QStringLiteral("image://projectcovers/").size());
}

QColor centre(const QImage& image)
{
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// Allows a difference of up to 23 per channel, enough for video colour conversion and scaling. The
// plain colours used here stay well apart: red and blue differ by 255 in two channels.
bool near(const QColor& a, const QColor& b)
{
    return qAbs(a.red() - b.red()) < 24 && qAbs(a.green() - b.green()) < 24 && qAbs(a.blue() - b.blue()) < 24;
}

TEST(ProjectCoverPlaceholder, IsTheDarkCardWithTheInitial)
{
    const QImage image = ProjectCoverProvider::placeholder();
    ASSERT_EQ(image.size(), QSize(384, 216));
    EXPECT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(image.pixelColor(2, 2), QColor(QStringLiteral("#252e3a")));
    // The letter is drawn in the middle of the card.
    int lettered = 0;
    // The box of 84 x 96 pixels is centred on the card's middle, (192, 108). The colour must match
    // exactly, so blended edge pixels of the letter do not count; more than 100 of the 8064 pixels
    // must be solid letter.
    for (int y = 60; y < 156; ++y) {
        for (int x = 150; x < 234; ++x)
            lettered += image.pixelColor(x, y) == QColor(QStringLiteral("#8faac8")) ? 1 : 0;
    }
    EXPECT_GT(lettered, 100);
}

TEST(ProjectCoverId, DecodesThePathAndIgnoresTheStamp)
{
    // The space, plus sign, question mark, slashes and non-Latin letters would be changed or split
    // by a URL if the id did not encode them.
    const QString path = QStringLiteral("/tmp/项目 one/a+b?.tesk");
    EXPECT_EQ(coverPathFromId(coverId(path)), path);
    const QString id = coverId(path);
    // Section 0 ends at the first slash, so this holds only while the encoded path contains no
    // slash itself. Whatever follows it, here another stamp and an extra part, must not alter the
    // result.
    EXPECT_EQ(coverPathFromId(id.section(QLatin1Char('/'), 0, 0) + QStringLiteral("/999/extra")), path);
}

TEST(ProjectCoverTime, CountsOnlyVisibleContent)
{
    const QString red = solidImage(QStringLiteral("time-red.png"), Qt::red);
    // Each build function gets a project that already holds the asset and adds only what its case
    // needs. An expected nullopt means that nothing is visible, which keeps it apart from a cover
    // time of 0.
    struct Case {
        const char* name;
        std::function<void(Project&, const Asset&)> build;
        std::optional<qint64> expected;
    };
    const QList<Case> cases = {
        {"nothing", [](Project&, const Asset&) {}, std::nullopt},
        {"adjustment layer only",
            [](Project& p, const Asset& a) {
                // The clip is enabled and its media file exists, so the gradeAdjustmentLayer entry
                // alone must rule it out.
                Clip clip = placedClip(a, 1000, 2000);
                clip.transform.visual.insert(QStringLiteral("gradeAdjustmentLayer"), true);
                p.clips.append(clip);
            },
            std::nullopt},
        {"disabled clip",
            [](Project& p, const Asset& a) {
                Clip clip = placedClip(a, 1000, 2000);
                clip.enabled = false;
                p.clips.append(clip);
            },
            std::nullopt},
        {"hidden lane",
            [](Project& p, const Asset& a) {
                // Lane 1 exists only with a lane count of 2. Lane 0 stays visible but holds no
                // clip, so hiding lane 1 leaves nothing to show.
                p.clips.append(placedClip(a, 1000, 2000, 1));
                p.videoLaneCount = 2;
                p.videoLaneStates[1].visible = false;
            },
            std::nullopt},
        {"missing media file",
            [](Project& p, const Asset& a) {
                // The new id ties the clip to the asset whose file is missing; with the copied id
                // it could be matched to the readable picture already in the project.
                Asset gone = a;
                gone.id = newId();
                gone.path = scratch(QStringLiteral("gone.png"));
                p.assets.append(gone);
                p.clips.append(placedClip(gone, 500, 2000));
            },
            std::nullopt},
        {"hidden text lane",
            [](Project& p, const Asset&) {
                // textClip places the text on lane 0, and the single state appended next has index
                // 0, so that state decides.
                p.texts.append(textClip(300, 1000));
                p.textTracks.append(TrackState{false, false, false, false});
            },
            std::nullopt},
        {"text lane beyond the states is visible",
            [](Project& p, const Asset&) { p.texts.append(textClip(300, 1000, 2)); }, 300},
        {"earliest of clip and text",
            [](Project& p, const Asset& a) {
                p.clips.append(placedClip(a, 4000, 2000));
                p.texts.append(textClip(5000, 1000));
            },
            4000},
    };
    for (const Case& c : cases) {
        // A new project for each case keeps clips and lane states from adding up across cases.
        Project project = positionedProject();
        const Asset asset = mediaAsset(red, true);
        project.assets.append(asset);
        c.build(project, asset);
        EXPECT_EQ(coverTime(project), c.expected) << c.name;
    }
}

TEST(ProjectCover, UnreadableOrEmptyProjectsGiveThePlaceholder)
{
    QFile broken(scratch(QStringLiteral("broken.tesk")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("{ not json");
    broken.close();

    // Unlike the broken and the missing file, this project can be read, but its only clip is an
    // adjustment layer, for which coverTime has no value. Any green in the result would mean that
    // the layer was drawn.
    Project onlyAdjustment = positionedProject();
    const Asset asset = mediaAsset(solidImage(QStringLiteral("adjust.png"), Qt::green), true);
    onlyAdjustment.assets.append(asset);
    Clip clip = placedClip(asset, 0, 2000);
    clip.transform.visual.insert(QStringLiteral("gradeAdjustmentLayer"), true);
    onlyAdjustment.clips.append(clip);

    const QImage placeholder = ProjectCoverProvider::placeholder();
    for (const QString& path : {broken.fileName(), scratch(QStringLiteral("missing.tesk")),
             saved(QStringLiteral("adjustment"), onlyAdjustment)}) {
        EXPECT_EQ(ProjectCoverProvider::cover(coverId(path)), placeholder) << path.toStdString();
    }
}

TEST(ProjectCover, DrawsStillAndVideoFramesAtTheFirstVisibleMoment)
{
    Project project = positionedProject();
    const Asset picture = mediaAsset(solidImage(QStringLiteral("blue.png"), Qt::blue), true);
    const Asset video = mediaAsset(solidVideo(QStringLiteral("red.mp4"), QStringLiteral("red")), false);
    project.assets = {picture, video};
    // The picture starts later than the video and so stays out of the cover.
    project.clips.append(placedClip(video, 200, 800, 0));
    project.clips.append(placedClip(picture, 5000, 1000, 1));
    project.videoLaneCount = 2;
    QSize size;
    // The video covers 200..1000 ms and the picture 5000..6000 ms, so the cover shows 200 ms,
    // where only the red video is present. The optional second argument receives the size of the
    // returned image.
    const QImage cover = ProjectCoverProvider::cover(coverId(saved(QStringLiteral("video"), project)), &size);
    ASSERT_EQ(cover.size(), QSize(384, 216));
    EXPECT_EQ(size, cover.size());
    EXPECT_TRUE(near(centre(cover), Qt::red)) << centre(cover).name().toStdString();

    // A still picture over the video on a higher lane, both covering the first moment.
    project.clips[1].startMs = 200;
    // The picture, clips[1], now covers 200..1200 ms. It has the same size as the video and sits
    // on lane 1, so it must hide the red completely.
    const QImage layered = ProjectCoverProvider::cover(coverId(saved(QStringLiteral("layered"), project)));
    EXPECT_TRUE(near(centre(layered), Qt::blue)) << centre(layered).name().toStdString();
}

TEST(ProjectCover, StillsTakeTheLayerPainterWithTransformAndStroke)
{
    // Red on the left, blue on the right; mirrored at half size with a white outline.
    QImage halves(320, 180, QImage::Format_RGB32);
    halves.fill(Qt::red);
    // The temporary painter is destroyed at the end of this statement, so painting has finished
    // before the image is saved.
    QPainter(&halves).fillRect(160, 0, 160, 180, Qt::blue);
    const QString file = scratch(QStringLiteral("halves.png"));
    ASSERT_TRUE(halves.save(file));
    Project project = positionedProject();
    const Asset picture = mediaAsset(file, true);
    project.assets = {picture};
    Clip clip = placedClip(picture, 0, 1000);
    // Mirroring swaps the halves: blue is expected at x 120, left of the cover's middle at 192,
    // and red at x 260.
    clip.transform.mirror = true;
    // Half of 384 x 216 is 192 x 108; centred, that leaves 96 pixels free on the left and right
    // and 54 above and below.
    clip.transform.scaleX = clip.transform.scaleY = 0.5;
    clip.transform.visual = QJsonObject{{QStringLiteral("strokeEnabled"), true}, {QStringLiteral("strokeType"), 1},
        {QStringLiteral("strokeColor"), 0xffffff}, {QStringLiteral("strokeSize"), 40}};
    project.clips.append(clip);
    const QImage cover = ProjectCoverProvider::cover(coverId(saved(QStringLiteral("transformed"), project)));
    ASSERT_EQ(cover.size(), QSize(384, 216));
    // The layer covers x 96..288 and y 54..162 of the cover.
    EXPECT_TRUE(near(cover.pixelColor(120, 108), Qt::blue)) << cover.pixelColor(120, 108).name().toStdString();
    EXPECT_TRUE(near(cover.pixelColor(260, 108), Qt::red)) << cover.pixelColor(260, 108).name().toStdString();
    // x 96 is the layer's left edge, where the outline runs. x 60 lies beyond both layer and
    // outline and must show the black ground.
    EXPECT_TRUE(near(cover.pixelColor(96, 108), Qt::white)) << cover.pixelColor(96, 108).name().toStdString();
    EXPECT_TRUE(near(cover.pixelColor(60, 108), Qt::black)) << cover.pixelColor(60, 108).name().toStdString();
}

TEST(ProjectCover, ATextAtFiveSecondsDrawsOverTheVideoBeneathIt)
{
    Project project = positionedProject();
    const Asset early = mediaAsset(solidImage(QStringLiteral("early.png"), Qt::green), true);
    const Asset late = mediaAsset(solidImage(QStringLiteral("late.png"), Qt::yellow), true);
    project.assets = {early, late};
    // This clip starts first but is disabled, so it must neither pull the cover time to 0 nor put
    // its green into the picture.
    Clip hidden = placedClip(early, 0, 1000, 0);
    hidden.enabled = false;
    project.clips.append(hidden);
    project.clips.append(placedClip(late, 5000, 3000, 0));
    project.texts.append(textClip(5000, 1000));
    // Much larger than textClip's 56, so that the letters leave enough solid white pixels to
    // count.
    project.texts[0].fontSize = 200;
    project.textTracks.append(TrackState{});
    ASSERT_EQ(coverTime(project), 5000);
    const QImage cover = ProjectCoverProvider::cover(coverId(saved(QStringLiteral("text"), project)));
    ASSERT_EQ(cover.size(), QSize(384, 216));
    // The corner lies far from the text, so yellow here shows that the picture fills the cover
    // behind it.
    EXPECT_TRUE(near(cover.pixelColor(8, 8), Qt::yellow)) << cover.pixelColor(8, 8).name().toStdString();
    // Texts stand on the subtitle line, 88 % of the way down (y 190 of 216).
    int lettered = 0;
    // The box of 84 x 36 pixels surrounds x 192 and y 190, from 0.88 x 216 = 190.08. Asking for
    // just over 20 of its 3024 pixels keeps the test independent of the exact letter shapes of the
    // installed font.
    for (int y = 172; y < 208; ++y) {
        for (int x = 150; x < 234; ++x)
            lettered += near(cover.pixelColor(x, y), Qt::white) ? 1 : 0;
    }
    EXPECT_GT(lettered, 20);
}

// Paths inside a project file are outside input: a crafted playlist must not make ffmpeg
// fetch anything from the network.
TEST(ProjectCoverSafety, FramesNeverLeaveLocalFiles)
{
    test::FakeHttpServer server;
    ASSERT_TRUE(server.start());
    const QString playlist = scratch(QStringLiteral("crafted.m3u8"));
    QFile file(playlist);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The playlist itself is a regular local file; only its one segment points at the server.
    // Checking the media path is therefore not enough, and the input limits given to ffmpeg must
    // stop the fetch.
    file.write(QStringLiteral("#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1.0,\n%1\n#EXT-X-ENDLIST\n")
                   .arg(server.url(QStringLiteral("/segment.ts")).toString())
                   .toUtf8());
    file.close();

    EXPECT_TRUE(coverFrame(mediaAsset(playlist, false), 0).isNull());
    EXPECT_TRUE(coverFrame(mediaAsset(server.url(QStringLiteral("/clip.mp4")).toString(), false), 0).isNull());
    EXPECT_TRUE(coverFrame(mediaAsset(qEnvironmentVariable("TESK_TEST_TMP"), false), 0).isNull());
    // The server runs on this thread, so a connection is accepted and recorded only while the
    // event loop runs. Without this wait of up to 300 ms the list below would be empty even if
    // something had connected.
    EXPECT_FALSE(server.waitForRequests(1, 300));
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST(ProjectCoverProviderAsync, AnswersOffTheCallingThread)
{
    Project project = positionedProject();
    const Asset picture = mediaAsset(solidImage(QStringLiteral("async.png"), Qt::magenta), true);
    project.assets.append(picture);
    project.clips.append(placedClip(picture, 0, 1000));
    const QString path = saved(QStringLiteral("async"), project);

    auto provider = std::make_unique<ProjectCoverProvider>();
    // The requested size of 10 x 10 has no effect: the image checked below still measures 384 x
    // 216. The caller owns the response, and later its texture factory, as the QML engine would.
    std::unique_ptr<QQuickImageResponse> response(provider->requestImageResponse(coverId(path), QSize(10, 10)));
    QSignalSpy finished(response.get(), &QQuickImageResponse::finished);
    // Waiting runs the event loop, which lets the answer from the other thread be delivered here.
    ASSERT_TRUE(finished.wait(20000));
    std::unique_ptr<QQuickTextureFactory> factory(response->textureFactory());
    ASSERT_TRUE(factory);
    const QImage image = factory->image();
    ASSERT_EQ(image.size(), QSize(384, 216));
    EXPECT_TRUE(near(centre(image), Qt::magenta));

    // A response dropped before its job ends is never touched again.
    std::unique_ptr<QQuickImageResponse> dropped(provider->requestImageResponse(coverId(path), QSize()));
    // The response goes first and the provider right after it, while the job may still be running,
    // so its end must cope with the response being gone.
    dropped.reset();
    provider.reset();
}

} // namespace
} // namespace tesk
