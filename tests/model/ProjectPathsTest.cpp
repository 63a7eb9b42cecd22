/*
 * Checks that timelineVisionPaths rewrites the path strings nested in a timeline's JSON between a
 * form relative to the project folder and an absolute one. The last argument picks the direction:
 * true gives relative paths, false absolute ones. Each test builds a small timeline, passes it in
 * with the shared projectDir, then reads the result through visualOf and graphicPathOf or compares
 * whole JSON values. No test creates the folder on disk.
 */
#include "model/ProjectPaths.h"

#include "model/Project.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace tesk;

namespace {

// The x beside visual is a sibling key, so whole-object comparisons notice if a rewrite drops it.
QJsonObject clipWithVisual(const QJsonObject& visual)
{
    return {{"id", "c"}, {"transform", QJsonObject{{"x", 1}, {"visual", visual}}}};
}

QJsonObject visualOf(const QJsonObject& timeline, int index = 0)
{
    // A missing key or an index past the end gives an undefined value, which converts to an empty
    // object. The chain therefore can't fail midway, but it also can't tell an absent visual from
    // an empty one.
    return timeline.value("clips")
        .toArray()
        .at(index)
        .toObject()
        .value("transform")
        .toObject()
        .value("visual")
        .toObject();
}

QString graphicPathOf(const QJsonObject& timeline, int index = 0)
{
    return timeline.value("texts")
        .toArray()
        .at(index)
        .toObject()
        .value("subtitle")
        .toObject()
        .value("graphic")
        .toObject()
        .value("path")
        .toString();
}

const QDir projectDir(QStringLiteral("/projects/demo"));

TEST(ProjectPaths, MakesRelativeVisualPathsAbsolute)
{
    const QJsonObject timeline{{"clips",
        QJsonArray{clipWithVisual({{"gradeLutPath", "luts/warm.cube"}, {"visionData", "/elsewhere/vision"},
            {"portraitData", "Media/.vision/ab"}, {"gradeExposure", 5}})}}};
    const QJsonObject visual = visualOf(timelineVisionPaths(timeline, projectDir, false));
    EXPECT_EQ(visual.value("gradeLutPath").toString(), QStringLiteral("/projects/demo/luts/warm.cube"));
    // A path that is already absolute stays as it is, even outside the project folder.
    EXPECT_EQ(visual.value("visionData").toString(), QStringLiteral("/elsewhere/vision"));
    EXPECT_EQ(visual.value("portraitData").toString(), QStringLiteral("/projects/demo/Media/.vision/ab"));
    EXPECT_EQ(visual.value("gradeExposure").toInt(), 5);
}

TEST(ProjectPaths, AbsoluteFormIsCleaned)
{
    // Joined to the folder, the graphic path is /projects/demo/../shared/s.png, which cleans to
    // /projects/shared/s.png.
    const QJsonObject timeline{{"clips", QJsonArray{clipWithVisual({{"gradeLutPath", "./luts/../luts/warm.cube"}})}},
        {"texts",
            QJsonArray{QJsonObject{{"subtitle", QJsonObject{{"graphic", QJsonObject{{"path", "../shared/s.png"}}}}}}}}};
    const QJsonObject absolute = timelineVisionPaths(timeline, projectDir, false);
    EXPECT_EQ(visualOf(absolute).value("gradeLutPath").toString(), QStringLiteral("/projects/demo/luts/warm.cube"));
    EXPECT_EQ(graphicPathOf(absolute), QStringLiteral("/projects/shared/s.png"));
}

TEST(ProjectPaths, RelativeThenAbsoluteGivesTheSamePaths)
{
    const QJsonObject timeline{{"clips",
                                   QJsonArray{clipWithVisual({{"gradeLutPath", "/projects/demo/luts/warm.cube"},
                                       {"visionData", "/projects/other/vision"}})}},
        {"texts",
            QJsonArray{QJsonObject{
                {"subtitle", QJsonObject{{"graphic", QJsonObject{{"path", "/projects/demo/Media/s.png"}}}}}}}}};
    const QJsonObject relative = timelineVisionPaths(timeline, projectDir, true);
    EXPECT_EQ(visualOf(relative).value("gradeLutPath").toString(), QStringLiteral("luts/warm.cube"));
    // A path outside the folder is still made relative, by going one level up from /projects/demo.
    EXPECT_EQ(visualOf(relative).value("visionData").toString(), QStringLiteral("../other/vision"));
    EXPECT_EQ(graphicPathOf(relative), QStringLiteral("Media/s.png"));
    // Comparing the whole timeline needs both lists in the input, since an absent one would come
    // back as an empty array.
    EXPECT_EQ(timelineVisionPaths(relative, projectDir, false), timeline);
}

TEST(ProjectPaths, MissingObjectsReadAsEmpty)
{
    const QJsonObject texts[] = {
        QJsonObject{{"id", "no subtitle"}},
        QJsonObject{{"id", "no graphic"}, {"subtitle", QJsonObject{{"auto", true}}}},
        QJsonObject{{"id", "empty path"}, {"subtitle", QJsonObject{{"graphic", QJsonObject{{"path", ""}}}}}},
        QJsonObject{{"id", "mistyped"}, {"subtitle", "text"}},
    };
    QJsonArray textArray;
    for (const QJsonObject& text : texts) {
        textArray.append(text);
    }
    const QJsonObject music{
        {"path", "song.mp3"}, {"transform", QJsonObject{{"visual", QJsonObject{{"visionData", "v"}}}}}};
    const QJsonObject timeline{
        {"clips", QJsonArray{QJsonObject{{"id", "bare"}}, clipWithVisual({{"visionData", ""}})}},
        {"texts", textArray},
        {"music", QJsonArray{music}},
    };
    const QJsonObject result = timelineVisionPaths(timeline, projectDir, false);
    // Reads transform directly because visualOf would also return an empty object if no visual had
    // been added.
    const QJsonObject bare = result.value("clips").toArray().at(0).toObject();
    EXPECT_EQ(bare.value("transform").toObject(), (QJsonObject{{"visual", QJsonObject{}}}));
    // An empty path stays empty; joined to the folder it would become the folder's own path.
    EXPECT_EQ(visualOf(result, 1).value("visionData").toString(), QString());
    // Unlike the bare clip, text entries gain no objects, and the mistyped subtitle keeps its
    // string.
    EXPECT_EQ(result.value("texts").toArray(), textArray);
    // Music is left out of the rewrite: both of its paths stay relative although absolute ones
    // were asked for.
    EXPECT_EQ(result.value("music").toArray(), QJsonArray{music});
}

TEST(ProjectPaths, EmptyTimelineGainsEmptyLists)
{
    const QJsonObject result = timelineVisionPaths(QJsonObject{{"timelineId", "b"}}, projectDir, true);
    EXPECT_EQ(result, (QJsonObject{{"timelineId", "b"}, {"clips", QJsonArray{}}, {"texts", QJsonArray{}}}));
}

} // namespace
