/*
 * Tests the edits of canvas, timeline and tracks on two levels. The first tests call the plain
 * functions on a Project value and compare the returned or changed project with a table. The later
 * ones go through an opened editor and check what a user would notice: error messages, status
 * text, undo points and signals. Refused or repeated edits are checked along with accepted ones,
 * since they must leave no undo point.
 */
#include "editor/Project/ProjectEdits.h"
#include "EditorTestSupport.h"
#include "editor/Project/ProjectSettings.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace tesk;

namespace {

// Builds a project with one clip and sets the canvas directly, without any limit check. That lets
// a test start from values the timeline functions refuse, such as 240 fps.
Project canvas(int width, int height, double fps = 30)
{
    Project project = projectWithClips(1);
    project.canvasWidth = width;
    project.canvasHeight = height;
    project.canvasFrameRate = fps;
    return project;
}

TEST(ProjectEdits, CanvasLimits)
{
    struct Row {
        const char* name;
        int width, height;
        double fps;
        CanvasRefusal expected;
    };
    // Each side must be even and from 2 to 8192, and the rate above 0 and at most 1000. The
    // accepted rows sit on the edges, 8192 by 2 and rate 1000. NaN has its own row because every
    // ordered comparison with it is false, so a plain range test can let it through.
    const Row rows[] = {
        {"odd width", 1921, 1080, 30, CanvasRefusal::Size},
        {"too small", 0, 1080, 30, CanvasRefusal::Size},
        {"too large", 8194, 1080, 30, CanvasRefusal::Size},
        {"largest", 8192, 2, 30, CanvasRefusal::None},
        {"rate 0", 1920, 1080, 0, CanvasRefusal::FrameRate},
        {"rate 1001", 1920, 1080, 1001, CanvasRefusal::FrameRate},
        {"rate 1000", 1920, 1080, 1000, CanvasRefusal::None},
        {"rate NaN", 1920, 1080, std::nan(""), CanvasRefusal::FrameRate},
    };
    for (const Row& row : rows)
        EXPECT_EQ(canvasRefusal(row.width, row.height, row.fps), row.expected) << row.name;
}

// A ratio keeps the longer side of the old canvas and derives the other, whichever way the canvas
// was turned: 1080 by 1920 at 16:9 becomes 1920 by 1080. A given width and height are taken as
// they are.
TEST(ProjectEdits, TimelineRatiosKeepTheLongSide)
{
    struct Row {
        const char* name;
        int width, height;
        QVariantMap options;
        int newWidth, newHeight;
        const char* label;
    };
    const QVariant label = QStringLiteral("16:9");
    // The derived side goes to the nearest even number. 1920 / 2.35 is about 817.02 and gives 818;
    // the fit row has 1080 / (16 / 9) = 607.5 and gives 608. Options without a ratioLabel store
    // the label for a custom ratio.
    const Row rows[] = {
        {"16:9 on portrait", 1080, 1920, {{"ratio", 16.0 / 9}, {"ratioLabel", label}}, 1920, 1080, "16:9"},
        {"9:16 on landscape", 1920, 1080, {{"ratio", 9.0 / 16}}, 1080, 1920, "自定义"},
        {"2.35 rounds to even", 1920, 1080, {{"ratio", 2.35}}, 1920, 818, "自定义"},
        {"square", 1920, 1080, {{"ratio", 1.0}}, 1920, 1920, "自定义"},
        {"fit takes the media ratio", 1080, 1080, {{"ratio", 0.0}, {"ratioLabel", QStringLiteral("适应")}}, 1080, 608,
            "适应"},
        {"custom size", 1920, 1080, {{"width", 1280}, {"height", 720}}, 1280, 720, "自定义"},
        {"custom size keeps a given label", 1920, 1080, {{"width", 1280}, {"height", 720}, {"ratioLabel", label}}, 1280,
            720, "16:9"},
    };
    for (const Row& row : rows) {
        const Project project = canvas(row.width, row.height);
        // The last argument is the media ratio. It counts only in the row with ratio 0, which asks
        // for a fit.
        const TimelineConfiguration result = configureTimelineCopy(project, row.options, 16.0 / 9);
        ASSERT_TRUE(result.project.has_value()) << row.name;
        EXPECT_EQ(result.project->canvasWidth, row.newWidth) << row.name;
        EXPECT_EQ(result.project->canvasHeight, row.newHeight) << row.name;
        EXPECT_EQ(readProjectSettings(*result.project).ratioLabel, QString::fromUtf8(row.label)) << row.name;
    }
}

TEST(ProjectEdits, TimelineRefusals)
{
    struct Row {
        const char* name;
        double fps;
        QVariantMap options;
        // Whether the refusal carries a message. Malformed options fail with an empty error, while
        // sizes and rates out of range come with text for the user.
        bool shown;
    };
    // The whole resulting canvas is checked, not just the options passed in. That is why the last
    // row fails: its option is valid, but the stored 240 fps is above the timeline's limit of 120.
    const Row rows[] = {
        {"unknown resolution mode", 30, {{"resolutionMode", QStringLiteral("manual")}}, false},
        {"negative ratio", 30, {{"ratio", -1.0}}, false},
        {"odd width", 30, {{"width", 1279}}, true},
        {"frame rate above 120", 30, {{"frameRate", 121.0}}, true},
        {"a stored 240 fps fails any change", 240, {{"resolutionMode", QStringLiteral("custom")}}, true},
    };
    for (const Row& row : rows) {
        const TimelineConfiguration result = configureTimelineCopy(canvas(1920, 1080, row.fps), row.options, 1.0);
        EXPECT_FALSE(result.project.has_value()) << row.name;
        EXPECT_EQ(result.error.isEmpty(), !row.shown) << row.name;
        if (row.shown) {
            EXPECT_EQ(result.error, QStringLiteral("宽高须为 2–8192 的偶数，帧率不能超过 120。")) << row.name;
        }
    }
    // The same 240 fps canvas is accepted once the change itself brings the rate down to 60.
    const TimelineConfiguration mended = configureTimelineCopy(canvas(1920, 1080, 240), {{"frameRate", 60.0}}, 1.0);
    ASSERT_TRUE(mended.project.has_value());
    EXPECT_EQ(mended.project->canvasFrameRate, 60.0);
}

// Walks down the fallbacks one at a time. A valid monitor size wins over the 1000 by 1000 canvas,
// and a default QSize is invalid and hands over to the first asset. With that asset's height at 0
// no ratio can be formed from it, and the result is 1.0.
TEST(ProjectEdits, FitRatioPrefersTheMonitorThenTheFirstAsset)
{
    Project project = canvas(1000, 1000);
    EXPECT_DOUBLE_EQ(fitRatio(project, QSize(1280, 720)), 1280.0 / 720);
    EXPECT_DOUBLE_EQ(fitRatio(project, QSize()), 1920.0 / 1080);
    project.assets[0].height = 0;
    EXPECT_DOUBLE_EQ(fitRatio(project, QSize()), 1.0);
}

TEST(ProjectEdits, ProjectOptionValues)
{
    struct Row {
        const char* key;
        QVariant value;
        bool accepted;
    };
    // Texts must match in exact case. The last row has a proper bool but is refused for its key,
    // so having a value of the right type is not enough.
    const Row rows[] = {
        {"colorSpace", QStringLiteral("Rec.2100 PQ"), true},
        {"colorSpace", QStringLiteral("rec.2100 pq"), false},
        {"importMode", QStringLiteral("copy"), true},
        {"importMode", QStringLiteral("Copy"), false},
        {"floatPipeline", true, true},
        {"freeLayers", false, true},
        {"proxyEnabled", true, false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(projectOptionValue(QString::fromLatin1(row.key), row.value).has_value(), row.accepted) << row.key;
}

TEST(ProjectEdits, FreeLayersStoresTheKeyOnceAndFixesTheOrderWhenOff)
{
    Project project = projectWithClips(1);
    project.trackOrder = {TrackRef{true, 0}, TrackRef{false, 0}};
    // An absent key already reads as true, so this changes no behavior, yet it counts as a change
    // because the key is written. The second call finds it there and reports false.
    EXPECT_TRUE(applyProjectOption(project, QStringLiteral("freeLayers"), true)) << "absent key is stored";
    EXPECT_FALSE(applyProjectOption(project, QStringLiteral("freeLayers"), true));
    EXPECT_EQ(project.trackOrder.size(), 2);
    EXPECT_TRUE(applyProjectOption(project, QStringLiteral("freeLayers"), false));
    // Switching the option off writes the ordered list back into the project, so the stored order
    // and the computed one agree afterwards.
    EXPECT_EQ(project.trackOrder, project.orderedTracks());
}

TEST(ProjectEdits, TrackFlags)
{
    // Two lanes of each kind, numbered 0 and 1. The second clip sits alone in video lane 1 and
    // carries the filter layer mark, which turns that lane into a filter lane.
    Project project = projectWithClips(2);
    project.positioned = true;
    project.makeExplicit();
    project.videoLaneCount = 2;
    project.audioLaneCount = 2;
    project.clips[1].lane = 1;
    project.clips[1].transform.visual.insert(QStringLiteral("gradeFilterLayer"), true);

    EXPECT_FALSE(toggleTrackFlag(project, true, QStringLiteral("visible"), 0)) << "audio has no visibility";
    EXPECT_FALSE(toggleTrackFlag(project, true, QStringLiteral("locked"), 2)) << "no such audio lane";
    EXPECT_FALSE(toggleTrackFlag(project, false, QStringLiteral("muted"), 1)) << "filter lane";
    EXPECT_FALSE(toggleTrackFlag(project, false, QStringLiteral("solo"), 1)) << "filter lane";
    EXPECT_FALSE(toggleTrackFlag(project, false, QStringLiteral("lock"), 0)) << "unknown control";
    // A filter lane can be locked even though it refuses mute and solo.
    EXPECT_TRUE(toggleTrackFlag(project, false, QStringLiteral("locked"), 1));
    EXPECT_TRUE(project.track(false, 1).locked);

    EXPECT_TRUE(toggleTrackFlag(project, false, QStringLiteral("visible"), 0));
    EXPECT_FALSE(toggleTrackFlag(project, false, QStringLiteral("muted"), 0)) << "hidden lane";
    // Shows the lane again, because a hidden lane refuses sound flags and the solo steps below
    // start on it.
    EXPECT_TRUE(toggleTrackFlag(project, false, QStringLiteral("visible"), 0));

    // One solo at a time.
    EXPECT_TRUE(toggleTrackFlag(project, false, QStringLiteral("solo"), 0));
    // Solo moves from video lane 0 to audio lane 0, then to audio lane 1, and each move clears the
    // one before. The last toggle hits the lane that holds it and leaves no solo at all.
    EXPECT_TRUE(toggleTrackFlag(project, true, QStringLiteral("solo"), 0));
    EXPECT_FALSE(project.videoTrack.solo);
    EXPECT_TRUE(toggleTrackFlag(project, true, QStringLiteral("solo"), 1));
    EXPECT_FALSE(project.audioTrack.solo);
    EXPECT_TRUE(project.track(true, 1).solo);
    EXPECT_TRUE(toggleTrackFlag(project, true, QStringLiteral("solo"), 1));
    EXPECT_FALSE(project.track(true, 1).solo);
}

// Opens an editor on a one-clip project and collects its signals and error texts. The editor must
// be declared before the recorder, because members are built in that order and the recorder needs
// the finished editor.
struct SettingsFixture {
    OpenedEditor editor{projectWithClips(1)};
    SignalRecorder recorder{editor.editor.get()};
    QStringList errors;

    SettingsFixture()
    {
        // The lambda keeps a pointer to this fixture, so a test must use the fixture where it was
        // built and not copy or move it.
        QObject::connect(
            editor.editor.get(), &EditorController::error, [this](const QString& message) { errors.append(message); });
    }
    int undoPoints() { return editor.undoDepth(); }
};

TEST(ProjectEditsController, SetCanvasMessagesAndOneUndoPoint)
{
    SettingsFixture f;
    // Three calls that must not reach the history: an odd width, a rate above 1000, and the canvas
    // the project already has. The first two report an error; the third is silent, so the list
    // holds two texts.
    f.editor->setCanvas(1921, 1080, 30);
    f.editor->setCanvas(1920, 1080, 1001);
    f.editor->setCanvas(1920, 1080, 30);
    EXPECT_EQ(
        f.errors, (QStringList{QStringLiteral("画布宽高须为 2–8192 之间的偶数。"), QStringLiteral("帧率无效。")}));
    EXPECT_EQ(f.undoPoints(), 0);
    // 1000 fps is the highest rate setCanvas takes, far above the 120 that configureTimeline
    // allows. The refusal further down depends on this gap.
    f.editor->setCanvas(1280, 720, 1000);
    EXPECT_EQ(f.undoPoints(), 1);
    EXPECT_EQ(f.editor->canvasWidth(), 1280);
    EXPECT_EQ(f.editor->frameRate(), 1000.0);
    EXPECT_EQ(f.editor->statusText(), QStringLiteral("画布设置已更新 · 视频等比适配并留黑边"));
    // A 1000 fps canvas fails every timeline change that does not mend the rate.
    EXPECT_FALSE(f.editor->configureTimeline({{QStringLiteral("resolutionMode"), QStringLiteral("custom")}}));
    EXPECT_EQ(f.errors.last(), QStringLiteral("宽高须为 2–8192 的偶数，帧率不能超过 120。"));
    EXPECT_EQ(f.undoPoints(), 1);
}

TEST(ProjectEditsController, ConfigureTimelineChangesOnceAndStoresTheEntry)
{
    SettingsFixture f;
    const QVariantMap options{{QStringLiteral("ratio"), 1.0}, {QStringLiteral("ratioLabel"), QStringLiteral("1:1")},
        {QStringLiteral("resolutionMode"), QStringLiteral("custom")}};
    EXPECT_TRUE(f.editor->configureTimeline(options));
    EXPECT_EQ(f.undoPoints(), 1);
    EXPECT_EQ(f.editor->projectInfo().value(QStringLiteral("ratioLabel")).toString(), QStringLiteral("1:1"));
    EXPECT_EQ(f.editor->projectInfo().value(QStringLiteral("resolutionMode")).toString(), QStringLiteral("custom"));
    EXPECT_FALSE(f.editor->configureTimeline(options)) << "nothing changes the second time";
    EXPECT_EQ(f.undoPoints(), 1);
    ASSERT_TRUE(f.editor->returnToProjects());
    // After returning to the project list no project is open, so even a valid ratio is refused.
    EXPECT_FALSE(f.editor->configureTimeline({{QStringLiteral("ratio"), 2.0}}));
}

// Only the change of color space and the change of import mode are recorded. The text in the wrong
// case and the repeated value return false, which leaves two undo points out of four calls.
TEST(ProjectEditsController, ProjectOptionsRecordWithoutStatus)
{
    SettingsFixture f;
    const QString status = f.editor->statusText();
    EXPECT_FALSE(f.editor->setProjectOption(QStringLiteral("colorSpace"), QStringLiteral("rec.709 sdr")));
    EXPECT_TRUE(f.editor->setProjectOption(QStringLiteral("colorSpace"), QStringLiteral("Rec.2020 SDR")));
    EXPECT_FALSE(f.editor->setProjectOption(QStringLiteral("colorSpace"), QStringLiteral("Rec.2020 SDR")));
    EXPECT_TRUE(f.editor->setProjectOption(QStringLiteral("importMode"), QStringLiteral("copy")));
    EXPECT_EQ(f.undoPoints(), 2);
    EXPECT_EQ(f.editor->statusText(), status);
    EXPECT_TRUE(f.editor->projectInfo().value(QStringLiteral("copyMedia")).toBool());
    EXPECT_EQ(f.editor->projectInfo().value(QStringLiteral("colorSpace")).toString(), QStringLiteral("Rec.2020 SDR"));
}

TEST(ProjectEditsController, OriginalVolumeAndTrackControls)
{
    SettingsFixture f;
    // None of these may record: 1.2 is above the range, 1.0 is the current volume, and NaN is no
    // volume.
    f.editor->setOriginalVolume(1.2);
    f.editor->setOriginalVolume(1.0);
    f.editor->setOriginalVolume(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(f.undoPoints(), 0);
    f.editor->setOriginalVolume(0.4);
    EXPECT_EQ(f.undoPoints(), 1);
    EXPECT_EQ(f.editor->originalVolume(), 0.4);
    f.editor->toggleTrackControl(false, QStringLiteral("locked"));
    ASSERT_EQ(f.undoPoints(), 2);
    // The video track is locked now, so the volume stays at 0.4.
    f.editor->setOriginalVolume(0.2);
    EXPECT_EQ(f.editor->originalVolume(), 0.4);

    // An audio track has no visibility to switch; muting it records one point without a `changed`.
    f.recorder.clear();
    f.editor->toggleTrackControl(true, QStringLiteral("visible"));
    f.editor->toggleTrackControl(true, QStringLiteral("muted"));
    EXPECT_TRUE(f.editor->audioTrack().value(QStringLiteral("muted")).toBool());
    EXPECT_EQ(f.editor->statusText(), QStringLiteral("轨道控制已更新"));
    EXPECT_EQ(f.recorder.count("changed"), 0);
    EXPECT_EQ(f.recorder.count("playbackStateChanged"), 1);
    EXPECT_EQ(f.recorder.count("selectionChanged"), 0) << "a sound flag is a playback change";

    // A lock changes neither sound nor picture: the playback follow-up then rereads the selection.
    f.recorder.clear();
    f.editor->toggleTrackControl(true, QStringLiteral("locked"));
    EXPECT_TRUE(f.editor->audioTrack().value(QStringLiteral("locked")).toBool());
    EXPECT_EQ(f.recorder.count("playbackStateChanged"), 1);
    EXPECT_EQ(f.recorder.count("selectionChanged"), 1);
    EXPECT_EQ(f.recorder.count("historyChanged"), 1);
    EXPECT_EQ(f.recorder.count("statusChanged"), 1);
    EXPECT_EQ(f.recorder.count("taskChanged"), 1);
    EXPECT_EQ(f.recorder.count("changed"), 0);
    // One point each for the volume, the video lock, the audio mute and the audio lock; the
    // refused calls added none.
    EXPECT_EQ(f.undoPoints(), 4);
}

} // namespace
