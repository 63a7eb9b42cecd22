/*
 * Checks the project that the preview draws, the still coming up after the playhead, and the parts
 * listed for compound clips. previewProjectFor returns the edited project itself when there is
 * nothing to change, and otherwise an altered one kept in the PreviewCache, which is why the tests
 * compare addresses as well as values. The same cache must be passed to successive calls, since it
 * decides between reuse and rebuilding. The controller test at the end follows a trim drag through
 * an OpenedEditor, from its first preview until it is dropped.
 */
#include "editor/Preview/PreviewProject.h"
#include "../model/RenderingTestSupport.h"
#include "EditorTestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tesk;
using namespace tesk::renderingtest;

namespace {

// Looks up the proxy for an asset and counts the look-ups, which shows whether a preview project
// was rebuilt. The returned function points to this object, so proxies added later are seen and
// the object must outlive the function.
struct CountingPaths {
    int calls = 0;
    QHash<QString, QString> proxies;
    PreviewMediaPath function()
    {
        return [this](const Asset& asset) {
            ++calls;
            // An asset without a proxy keeps its own path.
            return proxies.value(asset.path, asset.path);
        };
    }
};

// Builds a plan as if it had been accepted. The length follows from the two points: in 1000 and
// out 3000 give 2000.
TrimPlan trimPlan(const QString& id, qint64 in, qint64 out, qint64 start, bool audio)
{
    TrimPlan plan;
    plan.valid = true;
    plan.id = id;
    plan.audio = audio;
    plan.inMs = in;
    plan.outMs = out;
    plan.start = start;
    plan.length = out - in;
    return plan;
}

Project sequentialThree()
{
    Project project = projectWithClips(3);
    return project;
}

TEST(PreviewProject, PlainProjectIsShownItself)
{
    PreviewCache cache;
    CountingPaths paths;
    const Project project = sequentialThree();
    // The addresses are compared, so an equal copy would not pass. No path is looked up and the
    // cache stays unfilled.
    EXPECT_EQ(&previewProjectFor(cache, project, std::nullopt, true, paths.function()), &project);
    EXPECT_EQ(paths.calls, 0);
    EXPECT_FALSE(cache.previewCacheValid);
}

TEST(PreviewProject, TrimPreviewMovesOnlyTheTrimmedMainClip)
{
    PreviewCache cache;
    CountingPaths paths;
    const Project project = sequentialThree();
    const auto trim = trimPreviewFrom(true, trimPlan(QStringLiteral("clip-1"), 1000, 3000, 4000, false));
    ASSERT_TRUE(trim.has_value());
    const Project& shown = previewProjectFor(cache, project, trim, true, paths.function());
    EXPECT_NE(&shown, &project);
    // Positioned clips keep explicit starts. If they simply followed one another, clip-1, now 2000
    // ms long from 4000, would pull clip-2 forward to 6000.
    EXPECT_TRUE(shown.positioned);
    ASSERT_EQ(shown.clips.size(), 3);
    EXPECT_EQ(shown.clips[1].inMs, 1000);
    EXPECT_EQ(shown.clips[1].outMs, 3000);
    EXPECT_EQ(shown.startOf(1), 4000);
    EXPECT_EQ(shown.startOf(2), 8000) << "later clips keep their place";

    // An audio trim plan changes nothing of the picture; nor does an inactive trim.
    EXPECT_FALSE(trimPreviewFrom(true, trimPlan(QStringLiteral("clip-1"), 1000, 3000, 4000, true)).has_value());
    EXPECT_FALSE(trimPreviewFrom(false, trimPlan(QStringLiteral("clip-1"), 1000, 3000, 4000, false)).has_value());
    // A default plan is not valid, so it gives no preview even while a trim is active.
    EXPECT_FALSE(trimPreviewFrom(true, TrimPlan()).has_value()) << "a refused plan";
}

TEST(PreviewProject, CacheRebuildsOnlyWhenTheProjectValueChanges)
{
    PreviewCache cache;
    CountingPaths paths;
    paths.proxies.insert(QStringLiteral("/media/clip-0.mp4"), QStringLiteral("/cache/proxies/p0.mp4"));
    Project project = sequentialThree();
    // The pointer is kept so that the next call can be shown to return the same object and not an
    // equal one.
    const Project* first = &previewProjectFor(cache, project, std::nullopt, false, paths.function());
    EXPECT_EQ(first->assets[0].path, QStringLiteral("/cache/proxies/p0.mp4"));
    EXPECT_EQ(first->assets[1].path, QStringLiteral("/media/clip-1.mp4"));
    EXPECT_EQ(project.assets[0].path, QStringLiteral("/media/clip-0.mp4")) << "the project keeps its sources";
    // How many look-ups one build takes does not matter here, only whether the number grows later.
    const int rebuildCalls = paths.calls;

    // A proxy that becomes ready while the project is unchanged waits for the next change.
    paths.proxies.insert(QStringLiteral("/media/clip-1.mp4"), QStringLiteral("/cache/proxies/p1.mp4"));
    EXPECT_EQ(&previewProjectFor(cache, project, std::nullopt, false, paths.function()), first);
    EXPECT_EQ(paths.calls, rebuildCalls);
    EXPECT_EQ(first->assets[1].path, QStringLiteral("/media/clip-1.mp4"));

    // The volume has nothing to do with media paths, yet any difference in the project's value is
    // enough to rebuild, and the rebuild picks up the second proxy.
    project.clips[0].volume = 0.5;
    // The rebuild may replace what the earlier pointer shows, so only the new reference is read
    // from here on.
    const Project& rebuilt = previewProjectFor(cache, project, std::nullopt, false, paths.function());
    EXPECT_EQ(rebuilt.assets[1].path, QStringLiteral("/cache/proxies/p1.mp4"));
    EXPECT_GT(paths.calls, rebuildCalls);
}

TEST(PreviewProject, UpcomingStillWindowAndVisibility)
{
    struct Row {
        const char* name;
        qint64 stillStart;
        bool covered;
        bool expected;
    };
    // With the playhead at 10000, a still counts when it starts after 10000 and no later than
    // 12000. The rows stand on both sides of each limit.
    const Row rows[] = {
        {"2000 ms after the playhead is reported", 12000, false, true},
        {"2001 ms after is not", 12001, false, false},
        {"at the playhead itself is not", 10000, false, false},
        {"hidden by a clip on a higher lane", 11000, true, false},
    };
    for (const Row& row : rows) {
        Project project = mediaProject(2);
        // The video runs from 0 up to the start of the still, so the two meet on lane 0 without a
        // gap or an overlap.
        project.clips = {clipOn(QStringLiteral("v"), 0, 0, 0, row.stillStart),
            clipOn(QStringLiteral("s"), 0, row.stillStart, 0, 3000, QStringLiteral("still"))};
        // The upper clip runs from 10500 to 12500, so it already covers the still when that starts
        // at 11000.
        if (row.covered)
            project.clips.append(clipOn(QStringLiteral("top"), 1, 10500, 0, 2000));
        const QUrl url = upcomingStill(project, 10000);
        EXPECT_EQ(!url.isEmpty(), row.expected) << row.name;
        if (row.expected) {
            EXPECT_EQ(url, QUrl::fromLocalFile(QStringLiteral("/media/still.mp4"))) << row.name;
        }
    }
}

TEST(PreviewProject, CompoundPartsListMissingInnerFilesAndSkipAbsentAssets)
{
    QTemporaryDir dir;
    Project project = mediaProject();
    const QString present = dir.filePath(QStringLiteral("video.mp4"));
    // Creates an empty file and closes it again at the end of the statement. Its existence is what
    // counts, not its content.
    QFile(present).open(QIODevice::WriteOnly);
    project.assets[0].path = present;
    // The still image's file does not exist.
    const Project inner = timelineOf(project, QStringLiteral("inner"),
        {clipOn(QStringLiteral("a"), 0, 0, 1000, 3000),
            clipOn(QStringLiteral("b"), 0, 2000, 0, 1000, QStringLiteral("still"))},
        {musicOn(QStringLiteral("m"), 0, 500, 0, 2000)});
    addCompound(project, QStringLiteral("compound"), inner);
    // The compound shows only 500 to 1500 of its inner timeline, but the parts are listed in full
    // and in inner time: the still at 2000 appears although it starts after that range.
    Clip compound = clipOn(QStringLiteral("k"), 0, 0, 500, 1500, QStringLiteral("compound"));
    compound.volume = 0.5;
    project.clips = {compound};
    // Neither this 0.8 nor the compound's 0.5 may enter the gain of a picture part, which stays at
    // 1.0.
    project.originalVolume = 0.8;

    PreviewCache cache;
    // The cache is first filled for a project without compounds, so the next call also shows that
    // another project does not get the old, empty map.
    EXPECT_TRUE(compoundPreviewsFor(cache, mediaProject()).isEmpty());
    const QVariantMap& map = compoundPreviewsFor(cache, project);
    ASSERT_TRUE(map.contains(QStringLiteral("k")));
    const QVariantList parts = map.value(QStringLiteral("k")).toList();
    // Two clips and one piece of music make three parts, although the compound is a single clip.
    ASSERT_EQ(parts.size(), 3);
    int video = 0;
    for (const QVariant& value : parts) {
        const QVariantMap part = value.toMap();
        // Pins the set of keys in a part: adding or dropping one has to be matched here.
        EXPECT_EQ(part.size(), 12);
        const QUrl source = part.value(QStringLiteral("source")).toUrl();
        if (part.value(QStringLiteral("video")).toBool()) {
            ++video;
            EXPECT_DOUBLE_EQ(part.value(QStringLiteral("gain")).toDouble(), 1.0)
                << "the compound's own volume is reset";
        }
        if (source == QUrl::fromLocalFile(present)) {
            EXPECT_FALSE(part.value(QStringLiteral("missing")).toBool());
            EXPECT_EQ(part.value(QStringLiteral("inPoint")).toLongLong(), 1000);
            // The length is out minus in, 3000 - 1000, not the out point.
            EXPECT_EQ(part.value(QStringLiteral("length")).toLongLong(), 2000);
        } else if (part.value(QStringLiteral("stillImage")).toBool()) {
            EXPECT_TRUE(part.value(QStringLiteral("missing")).toBool());
            EXPECT_EQ(part.value(QStringLiteral("start")).toLongLong(), 2000);
        } else {
            // What is neither the present file nor a still must be the music, which carries no
            // picture and starts at 500.
            EXPECT_FALSE(part.value(QStringLiteral("video")).toBool());
            EXPECT_EQ(part.value(QStringLiteral("priority")).toInt(), 0);
            EXPECT_EQ(part.value(QStringLiteral("start")).toLongLong(), 500);
        }
    }
    // The still counts as a picture part too. The total also makes sure that the gain check above
    // ran for both.
    EXPECT_EQ(video, 2);
    EXPECT_EQ(&compoundPreviewsFor(cache, project), &map) << "an unchanged project reads the cache";
}

TEST(PreviewProjectController, VisualProjectIsTheProjectUntilSomethingNeedsFlattening)
{
    OpenedEditor editor(projectWithClips(2));
    EXPECT_EQ(&editor->visualProject(), &editor->visualProject());
    EXPECT_EQ(editor->visualProject().clips.size(), 2);
    // Dragging the left edge of the first clip shows the trimmed frame before the trim lands.
    const QVariantMap plan = editor->previewClipTrim(QStringLiteral("clip-0"), false, true, 500);
    ASSERT_TRUE(plan.value(QStringLiteral("valid")).toBool());
    const qint64 in = plan.value(QStringLiteral("inPoint")).toLongLong();
    // The clip starts with an in point of 0, so a plan that left it at 0 would let the next check
    // pass without any trim being shown.
    ASSERT_GT(in, 0);
    editor->previewClipTrimFrame(plan);
    EXPECT_EQ(editor->visualProject().clips[0].inMs, in);
    // The trim is only previewed: the edited project keeps its in point until the trim is really
    // made.
    EXPECT_EQ(editor.current().clips[0].inMs, 0);
    // Ending the preview drops the trimmed copy, and the first clip is shown from 0 again.
    editor->endClipTrimFrame();
    EXPECT_EQ(editor->visualProject().clips[0].inMs, 0);
}

} // namespace
