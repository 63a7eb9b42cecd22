/*
 * Takes mask tracking apart into its stages and calls each by hand, without decoding a video.
 * trackingStart refuses a clip or shape that cannot be tracked and otherwise fixes the start time
 * and position; trackedRange, frameSize, frameRate and trackedSpan settle which frames to decode
 * and how; followPoint searches raw grey frames; applyTracking writes the curves into the clip.
 * The start value links the stages, since applying needs its base position and refuses a clip that
 * was trimmed in the meantime.
 */
#include "editor/People/MaskTracking.h"
#include "EditorTestSupport.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace tesk {
namespace {

using namespace masktracking;

QJsonObject shape(const QString& id, const QString& type)
{
    return QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("type"), type}};
}

// One 10 s 1080p video clip [1000, 5000) at the timeline's start, its mask on with a rectangle
// "r" at x = 20.
Project trackingProject()
{
    Project project = projectWithClips(1);
    Clip& clip = project.clips[0];
    clip.inMs = 1000;
    clip.outMs = 5000;
    QJsonObject& visual = clip.transform.visual;
    visual.insert(QStringLiteral("maskEnabled"), true);
    visual.insert(QStringLiteral("maskShapes"), QJsonArray{shape(QStringLiteral("r"), QStringLiteral("rect"))});
    visual.insert(QStringLiteral("mask:r:x"), 20);
    return project;
}

TEST(MaskTracking, StartRefusals)
{
    struct Case {
        const char* name;
        // Left empty for a row that keeps the fixture as it is; calling an empty std::function
        // throws, hence the check before the call.
        std::function<void(Project&)> change;
        const char* id;
        int direction;
    };
    const auto type = [](const char* name) {
        return [name](Project& p) {
            p.clips[0].transform.visual.insert(
                QStringLiteral("maskShapes"), QJsonArray{shape(QStringLiteral("r"), QString::fromLatin1(name))});
        };
    };
    const Case cases[] = {
        {"AStillPicture", [](Project& p) { p.assets[0].stillImage = true; }, "r", 0},
        {"SoundAlone", [](Project& p) { p.assets[0].audioOnly = true; }, "r", 0},
        {"AMissingAsset", [](Project& p) { p.assets.clear(); }, "r", 0},
        {"AMirror", type("mirror"), "r", 0},
        {"ACutout", type("cutout"), "r", 0},
        {"Text", type("text"), "r", 0},
        {"AMissingShape", {}, "q", 0},
        {"APenOfTwoPoints",
            [](Project& p) {
                QJsonObject pen = shape(QStringLiteral("r"), QStringLiteral("pen"));
                pen.insert(QStringLiteral("points"), QJsonArray{QJsonArray{0.1, 0.1}, QJsonArray{0.2, 0.2}});
                p.clips[0].transform.visual.insert(QStringLiteral("maskShapes"), QJsonArray{pen});
            },
            "r", 0},
        {"TheMaskOff", [](Project& p) { p.clips[0].transform.visual.insert(QStringLiteral("maskEnabled"), false); },
            "r", 0},
        {"ANegativeDirection", {}, "r", -1},
        {"AnUnknownDirection", {}, "r", 3},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        Project project = trackingProject();
        if (row.change)
            row.change(project);
        EXPECT_FALSE(trackingStart(project, 0, QString::fromLatin1(row.id), row.direction, false, 1000));
    }
    // The counterpart: the unchanged fixture starts, so the refusals come from what the rows
    // change.
    EXPECT_TRUE(trackingStart(trackingProject(), 0, QStringLiteral("r"), 2, false, 1000));
}

TEST(MaskTracking, TheStartIsMeasuredAtThePlayheadInsideTheClip)
{
    Project project = trackingProject();
    // The playhead is held inside the clip: -500 gives the in point 1000, and 99999 gives 4999,
    // one millisecond before the out point.
    EXPECT_EQ(trackingStart(project, 0, QStringLiteral("r"), 0, false, -500)->time, 1000);
    EXPECT_EQ(trackingStart(project, 0, QStringLiteral("r"), 0, false, 99999)->time, 4999);
    const TrackStart start = *trackingStart(project, 0, QStringLiteral("r"), 0, false, 1500);
    EXPECT_EQ(start.time, 2500);
    EXPECT_EQ(start.prefix, QStringLiteral("mask:r:"));
    EXPECT_EQ(start.shapeId(), QStringLiteral("r"));
    // Positions in the project are percent from the frame's middle, points are fractions of the
    // frame: x = 20 becomes 0.5 + 0.20 = 0.7, and the unset y counts as 0 and becomes 0.5.
    EXPECT_DOUBLE_EQ(start.point.x(), 0.7);
    EXPECT_DOUBLE_EQ(start.point.y(), 0.5);

    // Old tracking is part of the start value, not of the base.
    QJsonObject& visual = project.clips[0].transform.visual;
    visual.insert(QStringLiteral("maskTracking"),
        QJsonObject{{QStringLiteral("r"),
            QJsonObject{{QStringLiteral("x"), test::keyframeTrack({{0, 5}})},
                {QStringLiteral("y"), test::keyframeTrack({{0, -3}})}}}});
    const TrackStart tracked = *trackingStart(project, 0, QStringLiteral("r"), 0, false, 1500);
    // 20 + 5 = 25 and 0 - 3 = -3; the base keeps 20 and 0 so that a new result can replace the old
    // offsets instead of adding to them.
    EXPECT_DOUBLE_EQ(tracked.value.x(), 25);
    EXPECT_DOUBLE_EQ(tracked.value.y(), -3);
    EXPECT_DOUBLE_EQ(tracked.base.x(), 20);
    EXPECT_DOUBLE_EQ(tracked.base.y(), 0);

    // A pen starts from the mean of its points; the grade's mask from its own keys.
    QJsonObject pen = shape(QStringLiteral("p"), QStringLiteral("pen"));
    pen.insert(QStringLiteral("points"), QJsonArray{QJsonArray{0.1, 0.2}, QJsonArray{0.3, 0.2}, QJsonArray{0.2, 0.5}});
    visual.insert(QStringLiteral("gradeMaskEnabled"), true);
    visual.insert(QStringLiteral("gradeMaskShapes"), QJsonArray{pen});
    const TrackStart graded = *trackingStart(project, 0, QStringLiteral("p"), 0, true, 1500);
    EXPECT_EQ(graded.prefix, QStringLiteral("gradeMask:p:"));
    EXPECT_EQ(graded.trackingKey(), QStringLiteral("gradeMaskTracking"));
    // (0.1 + 0.3 + 0.2) / 3 = 0.2 and (0.2 + 0.2 + 0.5) / 3 = 0.3, compared with a tolerance
    // because the fractions are not exact in binary.
    EXPECT_NEAR(graded.point.x(), 0.2, 1e-9);
    EXPECT_NEAR(graded.point.y(), 0.3, 1e-9);
}

TEST(MaskTracking, RangeFramesAndDecoder)
{
    Clip clip = makeClip(QStringLiteral("a"), 1000, 5000);
    const Range both = trackedRange(clip, 2500, 0);
    EXPECT_EQ(both.start, 1000);
    EXPECT_EQ(both.span, 4000);
    // Backwards from 2500 the start itself belongs to the range: 2500 - 1000 + 1 = 1501. At the in
    // point 1 ms remains, so the span is not zero.
    EXPECT_EQ(trackedRange(clip, 2500, 1).span, 1501);
    EXPECT_EQ(trackedRange(clip, 1000, 1).span, 1);
    clip.reversed = true;
    const Range later = trackedRange(clip, 4999, 2);
    EXPECT_EQ(later.span, 1);
    // Times count in playing order, so a reversed clip is decoded from the mirrored stretch: 2000
    // to 5000 lies at 1000 to 4000 in the source.
    EXPECT_EQ(trackedRange(clip, 2000, 2).decodeStart, 1000);

    Asset asset = test::TestAsset(QStringLiteral("a"), QStringLiteral("/m.mp4")).picture(1920, 1080).rate(60);
    // The longer side becomes 176 and the other follows: 176 * 1080 / 1920 = 99. The 10 x 1000
    // picture would give under 2 pixels and is raised to 24; a width of 0 gives a square.
    EXPECT_EQ(frameSize(asset), QSize(176, 99));
    asset.width = 10;
    asset.height = 1000;
    EXPECT_EQ(frameSize(asset), QSize(24, 176));
    asset.width = 0;
    EXPECT_EQ(frameSize(asset), QSize(176, 176));
    EXPECT_DOUBLE_EQ(frameRate(asset, 4000), 30);
    EXPECT_DOUBLE_EQ(frameRate(asset, 50000), 10);

    const platform::FrameSpan span = trackedSpan(QStringLiteral("/m.mp4"), both, 30, QSize(176, 99));
    EXPECT_EQ(span.frameBytes(), 176 * 99);
    EXPECT_EQ(span.arguments(),
        (QStringList{"-v", "error", "-nostdin", "-threads", "1", "-filter_threads", "1", "-ss", "1.000",
            "-protocol_whitelist", "file", "-i", "/m.mp4", "-t", "4.000", "-map", "0:v:0", "-an", "-vf",
            "fps=30.00000000,scale=176:99:flags=area,format=gray", "-pix_fmt", "gray", "-c:v", "rawvideo", "-f",
            "rawvideo", "pipe:1"}));
}

// `count` frames of a textured picture moving right by `step` pixels a frame.
QByteArray movingFrames(QSize size, int count, int step, bool flat = false)
{
    QByteArray frames;
    for (int f = 0; f < count; ++f) {
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                // The texture column seen at x in frame f; column 0 sits at x = f * step, which is
                // what makes the picture move right.
                const int u = x - f * step;
                // Depends on u and y alone, so a texture point keeps its byte from frame to frame
                // even where u is negative.
                const int value = flat ? 90 : (u * 37 + y * 61 + (u * u) % 23 + (y * y * 7) % 31) % 200;
                frames.append(char(value));
            }
        }
    }
    return frames;
}

TEST(MaskTracking, BlockMatchingFollowsTextureAndLeavesFlatPartsStill)
{
    const QSize size(80, 60);
    const auto never = [] { return false; };
    const auto ignore = [](double) {};
    const std::optional<QList<QPoint>> moved
        = followPoint(movingFrames(size, 9, 2), size, 9, 4, QPoint(40, 30), never, ignore);
    ASSERT_TRUE(moved.has_value());
    // Frame 4 is where the point is given, so the search runs both ways from it: x is 32 in frame
    // 0 and 48 in frame 8.
    for (int f = 0; f < 9; ++f)
        EXPECT_EQ(moved->at(f), QPoint(40 + (f - 4) * 2, 30)) << f;

    // Without texture every offset matches equally well, and the point must then stay where it is.
    const std::optional<QList<QPoint>> still
        = followPoint(movingFrames(size, 5, 2, true), size, 5, 0, QPoint(40, 30), never, ignore);
    ASSERT_TRUE(still.has_value());
    for (const QPoint& p : *still)
        EXPECT_EQ(p, QPoint(40, 30));

    EXPECT_FALSE(followPoint(
        movingFrames(size, 5, 2), size, 5, 0, QPoint(40, 30), [] { return true; }, ignore));
}

TEST(MaskTracking, TheResultGoesInAsOffsetsFromTheUntrackedPosition)
{
    Project project = trackingProject();
    project.clips[0].transform.visual.insert(QStringLiteral("maskTracking"),
        QJsonObject{{QStringLiteral("other"),
            QJsonObject{{QStringLiteral("x"), QJsonArray()}, {QStringLiteral("y"), QJsonArray()}}}});
    const TrackStart start = *trackingStart(project, 0, QStringLiteral("r"), 0, false, 1500);
    // Positions, not offsets: with the base at x = 20 the values 18, 20 and 31 become -2, 0 and
    // 11.
    const QJsonArray xs = test::keyframeTrack({{1000, 18}, {2500, 20}, {4000, 31}});
    const QJsonArray ys = test::keyframeTrack({{1000, -1}, {2500, 0}, {4000, 4}});
    Project target = project;
    ASSERT_EQ(applyTracking(target, project.clips[0].id, start, xs, ys), QString());
    const QJsonObject tracking = target.clips[0].transform.visual.value(QLatin1String("maskTracking")).toObject();
    EXPECT_TRUE(tracking.contains(QLatin1String("other")));
    EXPECT_EQ(tracking.value(QLatin1String("r")).toObject().value(QLatin1String("x")).toArray(),
        test::keyframeTrack({{1000, -2}, {2500, 0}, {4000, 11}}));
    EXPECT_TRUE(target.valid());

    Project gone = project;
    gone.clips.clear();
    EXPECT_EQ(applyTracking(gone, project.clips[0].id, start, xs, ys), QStringLiteral("原片段已不存在"));
    // The start was taken with the out point at 5000, so a trimmed clip no longer fits it although
    // its id is still found.
    Project trimmed = project;
    trimmed.clips[0].outMs = 4500;
    EXPECT_EQ(
        applyTracking(trimmed, project.clips[0].id, start, xs, ys), QStringLiteral("工程发生变更，跟踪结果未应用"));
}

} // namespace
} // namespace tesk
