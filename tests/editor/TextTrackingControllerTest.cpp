/*
 * Drives text tracking through the editor's own calls: options go in by setTextTracking, runs
 * begin with startTextTracking, and outcomes are read from the project, the view map and the undo
 * depth. The suite encodes one moving video, the tests build projects around it, and
 * TrackingEditor opens a project with the title selected and the playhead at 1500 ms. A run
 * finishes on the event loop, so a test that needs its outcome must let that loop spin before it
 * looks.
 */
#include "../model/RenderingTestSupport.h"
#include "../support/ScopedEnvironment.h"
#include "../support/ToolRun.h"
#include "EditorTestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace tesk {
namespace {

using renderingtest::textOn;

const QString kTitle = QStringLiteral("title");
const QString kVideo = QStringLiteral("video");
const QString kDiscarded = QStringLiteral("文字已更改，跟踪结果未应用");

// Three seconds of a test pattern moving right over flat grey, 320 × 240.
QString movingPatch(const QTemporaryDir& folder)
{
    const QString path = folder.filePath(QStringLiteral("patch.mp4"));
    // The overlay's x is 100 + 40 t, so at 1.5 s the patch starts at 160, which is where
    // trackingProject puts its region.
    const test::ToolRun run = test::runTool(platform::ffmpegExecutable(),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
            QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("color=c=0x505050:s=320x240:r=30:d=3"),
            QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("testsrc2=s=64x64:r=30:d=3"), QStringLiteral("-filter_complex"),
            QStringLiteral("[0][1]overlay=x='100+40*t':y=88:shortest=1"), QStringLiteral("-c:v"),
            QStringLiteral("libx264"), QStringLiteral("-crf"), QStringLiteral("12"), QStringLiteral("-pix_fmt"),
            QStringLiteral("yuv420p"), path});
    EXPECT_TRUE(run.succeeded()) << run.errors.toStdString();
    return path;
}

// A result as a clip stores it, made up rather than tracked. A sample is time in ms, x shift, y
// shift and size: the second one says that by 500 ms the target went 12.5 right and 3 up and grew
// to 1.1.
QJsonObject storedTrack()
{
    return {{"samples", QJsonArray{QJsonArray{0, 0, 0, 1}, QJsonArray{500, 12.5, -3, 1.1}}}, {"scale", false},
        {"distance", false}, {"offsetX", 10}, {"offsetY", 20}};
}

// The patch video as one clip of 3 s on a canvas of its size, and text "title" over it on lane 0,
// its tracking switched on in motion mode with the region around the patch at 1.5 s.
Project trackingProject(const QString& patch)
{
    Project project = test::exportCanvas();
    project.assets << test::TestAsset(QStringLiteral("patch"), patch).lasting(3000).picture(320, 240).rate(30);
    Clip clip = test::mainClip(QStringLiteral("patch"), 0, 3000, -1);
    clip.id = kVideo;
    project.clips << clip;
    TextClip text = textOn(kTitle, 0, 0, 3000);
    // The switch lives in the visual map and the options under the subtitle's tracking key, so a
    // test has to look in both places.
    text.transform.visual.insert(QStringLiteral("textTrackingEnabled"), true);
    // The region is in fractions of the canvas: 160 / 320 is the patch's left edge at 1.5 s, and a
    // width of 0.2 spans its 64 pixels.
    text.subtitle.insert(QStringLiteral("tracking"),
        QJsonObject{{"mode", 1},
            {"rect", QJsonObject{{"x", 160 / 320.0}, {"y", 88 / 240.0}, {"width", 0.2}, {"height", 64 / 240.0}}}});
    project.texts << text;
    project.textTracks << TrackState{};
    EXPECT_TRUE(project.valid());
    return project;
}

// Holds media that the tests share, so a test must leave the files as they are. The folder is
// created before the encode and has to outlive the tests, because its destructor removes the
// files.
class TextTrackingController : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        media = new QTemporaryDir;
        patch = movingPatch(*media);
        picture = media->filePath(QStringLiteral("patch.png"));
        const test::ToolRun run = test::runTool(platform::ffmpegExecutable(),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), patch, QStringLiteral("-frames:v"),
                QStringLiteral("1"), picture});
        EXPECT_TRUE(run.succeeded()) << run.errors.toStdString();
    }
    static void TearDownTestSuite()
    {
        delete media;
        media = nullptr;
    }
    static inline QTemporaryDir* media = nullptr;
    static inline QString patch;
    static inline QString picture;
};

// The accessors read the project afresh on each call, so a value taken before an edit does not
// follow it.
struct TrackingEditor : OpenedEditor {
    explicit TrackingEditor(const Project& project)
        : OpenedEditor(project)
    {
        editor->selectIndices({}, {}, {kTitle});
        editor->seekTimeline(1500);
    }
    TextClip text() const { return current().texts.value(0); }
    QJsonObject visual() const { return text().transform.visual; }
    QJsonObject tracking() const { return text().subtitle.value(QStringLiteral("tracking")).toObject(); }
    QVariantMap view() const { return editor->textTracking(); }
    // Keeps the event loop turning until busy clears, or gives up with false after 120 s. With no
    // run active it is true at once, so callers assert the start first.
    bool waitForTheRun()
    {
        return QTest::qWaitFor([this] { return !view().value(QStringLiteral("busy")).toBool(); }, 120000);
    }
};

// Runs each row on a fresh editor: an accepted call makes one undo step, a refused one leaves the
// project equal to its copy.
TEST_F(TextTrackingController, OptionEditsFollowTheirRules)
{
    Project plain = trackingProject(patch);
    plain.texts[0].subtitle = {};
    plain.texts[0].transform.visual = {};
    Project tracked = trackingProject(patch);
    tracked.texts[0].transform.visual.insert(QStringLiteral("textTrackData"), storedTrack());
    // This insert replaces the whole options object, so the region from trackingProject is gone
    // and a stored rect seen later comes from the call under test.
    tracked.texts[0].subtitle.insert(
        QStringLiteral("tracking"), QJsonObject{{"mode", 1}, {"scale", false}, {"direction", 1}});
    Project locked = tracked;
    locked.textTracks[0].locked = true;
    const QVariantMap rect{{"x", 0.1}, {"y", 0.2}, {"width", 0.3}, {"height", 0.4}};
    // A map is taken whole or not at all: mode 1 is valid by itself, yet beside an unknown key it
    // is not stored. The region at the right edge fails because 0.9 + 0.2 = 1.1 reaches past 1.
    const struct {
        const char* why;
        Project project;
        QVariantMap values;
        bool committed;
        // Checks of the clip after the call.
        std::function<void(const TrackingEditor&)> check;
    } rows[] = {
        {"an integer is not a switch", plain, {{"enabled", 1}}, false, {}},
        {"no third mode", plain, {{"mode", 2}}, false, {}},
        {"no fourth direction", plain, {{"direction", 3}}, false, {}},
        {"a region past the right edge", plain,
            {{"rect", QVariantMap{{"x", 0.9}, {"y", 0}, {"width", 0.2}, {"height", 0.5}}}}, false, {}},
        {"a region without its height", plain, {{"rect", QVariantMap{{"x", 0.1}, {"y", 0}, {"width", 0.2}}}}, false,
            {}},
        {"an unknown key", plain, {{"mode", 1}, {"colour", 3}}, false, {}},
        {"a reset of nothing", plain, {{"reset", true}}, false, {}},
        {"switched on in motion mode", plain, {{"enabled", true}, {"mode", 1}}, true,
            [](const TrackingEditor& e) {
                EXPECT_EQ(e.visual().value("textTrackingEnabled"), QJsonValue(true));
                // The stored options hold just what was passed; the direction and region in the
                // view below are defaults filled in on reading.
                EXPECT_EQ(e.tracking(), (QJsonObject{{"mode", 1}}));
                const QVariantMap view = e.view();
                EXPECT_EQ(view.value("enabled"), QVariant(true));
                EXPECT_EQ(view.value("mode").toInt(), 1);
                EXPECT_EQ(view.value("direction").toInt(), 0);
                EXPECT_EQ(view.value("available"), QVariant(true));
                EXPECT_EQ(view.value("busy"), QVariant(false));
                EXPECT_EQ(view.value("rect").toMap().value("width").toDouble(), 0.3);
            }},
        {"the same options again", tracked, {{"mode", 1}}, false, {}},
        {"scale follows into the stored result", tracked, {{"scale", true}}, true,
            [](const TrackingEditor& e) {
                EXPECT_EQ(e.tracking().value("scale"), QJsonValue(true));
                // A change of scale keeps the samples and has to be written in both places, the
                // options and the result.
                QJsonObject want = storedTrack();
                want.insert("scale", true);
                EXPECT_EQ(e.visual().value("textTrackData").toObject(), want);
            }},
        {"a new region drops the stored result", tracked, {{"rect", rect}}, true,
            [&rect](const TrackingEditor& e) {
                EXPECT_FALSE(e.visual().contains("textTrackData"));
                EXPECT_EQ(e.tracking().value("rect").toObject(), QJsonObject::fromVariantMap(rect));
                EXPECT_EQ(e.view().value("rect").toMap().value("height").toDouble(), 0.4);
                EXPECT_EQ(e.view().value("direction").toInt(), 1);
            }},
        {"mode none drops the stored result", tracked, {{"mode", 0}}, true,
            [](const TrackingEditor& e) {
                EXPECT_FALSE(e.visual().contains("textTrackData"));
                EXPECT_EQ(e.tracking().value("mode"), QJsonValue(0));
            }},
        {"a reset clears options and result", tracked, {{"reset", true}, {"direction", 2}}, true,
            [](const TrackingEditor& e) {
                EXPECT_FALSE(e.visual().contains("textTrackData"));
                // The reset comes before the other keys of the same call: the old mode and scale
                // are gone, and direction 2 remains.
                EXPECT_EQ(e.tracking(), (QJsonObject{{"direction", 2}}));
            }},
        {"a locked lane", locked, {{"mode", 0}}, false,
            [](const TrackingEditor& e) { EXPECT_EQ(e.view().value("available"), QVariant(false)); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        TrackingEditor e(row.project);
        const Project before = e.current();
        EXPECT_EQ(e.editor->setTextTracking(row.values), row.committed);
        EXPECT_EQ(e.undoDepth(), row.committed ? 1 : 0);
        if (!row.committed) {
            EXPECT_TRUE(e.current() == before);
        }
        // Rows without a check hold an empty function, and calling one throws.
        if (row.check)
            row.check(e);
    }
}

TEST_F(TextTrackingController, NothingStartsWithoutMovingVideoUnderTheRegion)
{
    Project still = trackingProject(picture);
    still.assets[0].stillImage = true;
    Project beyond = trackingProject(patch);
    // The video now ends at 1000 ms, so the playhead at 1500 is on the text but over no picture.
    beyond.clips[0].outMs = 1000;
    Project off = trackingProject(patch);
    // The shift is in canvas pixels, so the 320 wide picture lies wholly to the right of the
    // canvas and the region covers none of it.
    off.clips[0].transform.x = 1000;
    const QString notice = QStringLiteral("请将时间轴放在视频与文字重叠的位置，并选择视频内的跟踪区域");
    const struct {
        const char* why;
        Project project;
        qint64 playhead;
        // Empty where the start is refused silently: the text's end is excluded, so a playhead at
        // 3000 is no longer on it.
        QString notice;
    } rows[] = {
        {"a still picture", still, 1500, notice},
        {"past the end of the video", beyond, 1500, notice},
        {"the picture moved off the region", off, 1500, notice},
        {"the playhead past the text", trackingProject(patch), 3000, QString()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        TrackingEditor e(row.project);
        e.editor->seekTimeline(row.playhead);
        EXPECT_FALSE(e.editor->startTextTracking());
        EXPECT_EQ(e.view().value("notice").toString(), row.notice);
        EXPECT_EQ(e.view().value("busy"), QVariant(false));
    }
}

TEST_F(TextTrackingController, ARunStoresItsSamplesAsOneStep)
{
    TrackingEditor e(trackingProject(patch));
    SignalRecorder recorder(e.editor.get());
    QSignalSpy completed(e.editor.get(), &EditorController::taskCompleted);
    ASSERT_TRUE(e.editor->startTextTracking());
    // No event loop has run since the start, so busy must be set within the call itself.
    EXPECT_EQ(e.view().value("busy"), QVariant(true));
    EXPECT_FALSE(e.editor->startTextTracking()) << "one run at a time";
    EXPECT_FALSE(e.editor->setTextTracking({{"mode", 0}})) << "options wait for the run";
    EXPECT_EQ(
        e.editor->clipOperations().value(kTitle).toMap().value("operation").toString(), QStringLiteral("文字跟踪"));
    // The tracked text holds its timeline: leaving it would drop a busy clip.
    const QString first = e.current().timelineId;
    ASSERT_TRUE(e.editor->manageTimeline(first, QStringLiteral("duplicate")));
    EXPECT_FALSE(e.editor->switchTimeline(e.current().otherTimelines.last().value("timelineId").toString()));
    ASSERT_TRUE(e.waitForTheRun());
    EXPECT_EQ(e.view().value("notice").toString(), QStringLiteral("跟踪完成"));
    EXPECT_EQ(e.view().value("progress").toDouble(), 1.0);
    ASSERT_EQ(completed.count(), 1);
    EXPECT_EQ(completed.first().first().toString(), QStringLiteral("文字跟踪完成"));
    EXPECT_GT(recorder.count("textTrackingChanged"), 1);
    const QJsonObject data = e.visual().value("textTrackData").toObject();
    const QJsonArray samples = data.value("samples").toArray();
    // Three seconds at 30 frames a second make about 45 frames on either side of the playhead, so
    // more than 50 samples need both sides.
    ASSERT_GT(samples.size(), 50);
    EXPECT_LE(samples.last().toArray().at(0).toInteger(), 2999);
    // The patch moves 40 source pixels a second to the right; the canvas is the source's size.
    for (const QJsonValue& sample : samples) {
        const QJsonArray s = sample.toArray();
        // Shifts count from the playhead at 1500: a sample at 2500 ms should be near 40, one at
        // 500 ms near -40.
        EXPECT_NEAR(s.at(1).toDouble(), 40 * (s.at(0).toDouble() - 1500) / 1000, 2.5);
        EXPECT_NEAR(s.at(2).toDouble(), 0, 2.5);
    }
    EXPECT_EQ(data.value("scale"), QJsonValue(false));
    EXPECT_EQ(e.undoDepth(), 2) << "the duplicated timeline, then the samples";
    EXPECT_TRUE(e.current().valid());
}

TEST_F(TextTrackingController, AResultIsDroppedWhenItsClipsOrTimelineChanged)
{
    // Neither edit alters the picture or the text's own content, and still each costs the result.
    const struct {
        const char* why;
        std::function<void(EditorController&)> during;
        QString notice;
    } rows[] = {
        {"the video clip's gain changed", [](EditorController& e) { EXPECT_TRUE(e.setClipGain(kVideo, false, -6)); },
            kDiscarded},
        {"the text lane was locked", [](EditorController& e) { EXPECT_TRUE(e.toggleTextTrack(0, "locked")); },
            kDiscarded},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        TrackingEditor e(trackingProject(patch));
        QSignalSpy completed(e.editor.get(), &EditorController::taskCompleted);
        ASSERT_TRUE(e.editor->startTextTracking());
        // The completion runs on the event loop, so this edit lands before it.
        row.during(*e.editor);
        ASSERT_TRUE(e.waitForTheRun());
        EXPECT_EQ(e.view().value("notice").toString(), row.notice);
        // The run itself ended, so progress is full although nothing was stored, and the
        // completion signal stays silent.
        EXPECT_EQ(e.view().value("progress").toDouble(), 1.0);
        EXPECT_EQ(completed.count(), 0);
        const Project now = e.current();
        for (const TextClip& text : now.texts)
            EXPECT_FALSE(text.transform.visual.contains("textTrackData"));
        // Searching the serialized text finds the key at any depth, so a result written into
        // another timeline would show too.
        for (const QJsonObject& other : now.otherTimelines)
            EXPECT_FALSE(QJsonDocument(other).toJson().contains("textTrackData"));
    }
}

TEST_F(TextTrackingController, AMissingDecoderIsTheRunsNotice)
{
    // The suite's setup has already encoded the video with the real ffmpeg, so the bad path set
    // here cannot spoil it.
    const test::ScopedEnvironment missing("TESK_FFMPEG", "/nonexistent/ffmpeg");
    TrackingEditor e(trackingProject(patch));
    // The start still succeeds; the missing program shows up later, as the notice of a run that
    // ends without an undo step.
    ASSERT_TRUE(e.editor->startTextTracking());
    ASSERT_TRUE(e.waitForTheRun());
    EXPECT_EQ(e.view().value("notice").toString(), QStringLiteral("无法启动跟踪解码器"));
    EXPECT_FALSE(e.visual().contains("textTrackData"));
    EXPECT_EQ(e.undoDepth(), 0);
}

TEST_F(TextTrackingController, SwitchingTrackingOffCancelsTheRunFirst)
{
    TrackingEditor e(trackingProject(patch));
    const Project before = e.current();
    ASSERT_TRUE(e.editor->startTextTracking());
    SignalRecorder recorder(e.editor.get());
    // Mode 5 makes the call fail, yet the run is gone: switching off cancels before the values are
    // checked. Without that switch, a call during a run is refused and the run goes on.
    EXPECT_FALSE(e.editor->setTextTracking({{"enabled", false}, {"mode", 5}}));
    EXPECT_EQ(e.view().value("busy"), QVariant(false));
    EXPECT_EQ(e.view().value("progress").toDouble(), 0.0);
    EXPECT_GE(recorder.count("textTrackingChanged"), 1);
    // Gives a late completion of the cancelled run the chance to arrive; the project must still
    // equal its copy.
    QTest::qWait(50);
    EXPECT_TRUE(e.current() == before);
    EXPECT_EQ(e.undoDepth(), 0);
    // A cancel with nothing running still announces itself.
    recorder.clear();
    e.editor->cancelTextTracking();
    EXPECT_EQ(recorder.count("textTrackingChanged"), 1);
    // The refused call left the switch on, so this one has something to change and is committed.
    EXPECT_TRUE(e.editor->setTextTracking({{"enabled", false}}));
}

} // namespace
} // namespace tesk
