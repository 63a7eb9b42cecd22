/*
 * Drives speed changes of one clip through an open editor and reads the outcome back from the
 * project, the settings view, the signals and the undo depth. The fixture opens a three-clip
 * project and selects the middle clip, because speed calls act on the selection. Settings go in as
 * a map and either retime the clip at once, wait while an operation holds it, or are refused.
 * Project and view are therefore checked separately: while settings wait, the view shows them and
 * the clip keeps its old length. The last part fills a project file to its size cap through a
 * second editor that measures the padding.
 */
#include "TimelineBuilder.h"
#include "model/settings/Speed.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

namespace tesk {
namespace {

// "speed" shows 4 000 to 14 000 ms of a 20 000 ms asset from 30 000 ms on the main track, with
// a marker; "before" and "after" are its neighbours.
Project speedProject()
{
    Timeline timeline;
    timeline.withAsset(QStringLiteral("twenty"), 20000)
        .clip(QStringLiteral("before"), 0, 0, 30000)
        .clip(QStringLiteral("speed"), 0, 30000, 10000)
        .clip(QStringLiteral("after"), 0, 40000, 5000);
    Clip& clip = timeline.project.clips[1];
    clip.assetId = QStringLiteral("twenty");
    clip.inMs = 4000;
    clip.outMs = 14000;
    // Markers count in source time, not from the clip's start: 6 000 lies 2 000 ms after the in
    // point 4 000, so rate 2 puts it at 1 000.
    clip.markers = {6000};
    return timeline.project;
}

class SpeedEditing : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body, so the helpers below can index
        // clips 1 and 2 without a check of their own.
        ASSERT_TRUE(opened.current().clips.size() == 3);
        opened->selectClip(1);
    }

    // Looks the clip up again on each call, so it shows the project after the latest edit. It goes
    // by position and relies on the clips keeping their order.
    Clip speedClip() const { return opened.current().clips.at(1); }
    qint64 afterStart() const { return opened.current().clips.at(2).startMs; }
    QVariantMap view() { return opened->speedSettings(); }

    // GoogleTest builds a new fixture object for each test, so undo depths count from a newly
    // opened project.
    OpenedEditor opened{speedProject()};
};

QVariantList nodeList(const QJsonArray& nodes)
{
    return nodes.toVariantList();
}

TEST_F(SpeedEditing, AChangeRetimesTheClipAndMovesTheLaterClipsOfItsLane)
{
    // The 10 000 ms shown become 5 000, and "after" moves by the same difference, from 40 000 to
    // 35 000. Clip, marker and neighbour change together in one undo step.
    ASSERT_TRUE(opened->configureSpeed({{"rate", 2}}));
    EXPECT_EQ(speedClip().outMs - speedClip().inMs, 5000);
    EXPECT_EQ(speedClip().markers, QList<qint64>{1000});
    EXPECT_EQ(afterStart(), 35000);
    EXPECT_EQ(view().value("outputLength").toLongLong(), 5000);
    EXPECT_EQ(view().value("sourceLength").toLongLong(), 10000);
    EXPECT_EQ(opened.undoDepth(), 1);

    ASSERT_TRUE(opened->configureSpeed({{"preset", "hero"}}));
    EXPECT_EQ(speedClip().timing.value("nodes").toArray(), speedPreset("hero")) << "a preset alone brings its curve";
    // The retimed clip itself now starts at 0. Its first in point survives in the timing, and
    // later speed changes must start from there.
    EXPECT_EQ(speedClip().timing.value("sourceIn").toInteger(), 4000) << "the source stays the one first shown";

    // Nodes sent along with a preset win over the preset's own curve, yet the preset's name is
    // kept, which is what lets the reset below find the curve to go back to.
    const QJsonArray given{
        QJsonObject{{"time", 0}, {"left", 2}, {"right", 2}}, QJsonObject{{"time", 1}, {"left", 4}, {"right", 4}}};
    ASSERT_TRUE(opened->configureSpeed({{"preset", "hero"}, {"nodes", nodeList(given)}}));
    EXPECT_EQ(speedClip().timing.value("nodes").toArray(), given);
    EXPECT_EQ(view().value("nodes").toList(), nodeList(given));

    ASSERT_TRUE(opened->resetSpeedCurve());
    EXPECT_EQ(speedClip().timing.value("nodes").toArray(), speedPreset("hero"));
    EXPECT_EQ(opened.undoDepth(), 4);
}

TEST_F(SpeedEditing, RefusedChangesLeaveEverythingAsItWas)
{
    const Project before = opened.current();
    SignalRecorder spy(opened.editor.get());
    // One unknown key refuses the whole map: the valid rate beside it is not taken either, which
    // the view's rate of 1 confirms at the end.
    EXPECT_FALSE(opened->configureSpeed({{"rate", 2}, {"speedy", true}})) << "a key the settings do not have";
    EXPECT_FALSE(opened->configureSpeed({{"rate", 20}})) << "a rate out of range";
    EXPECT_FALSE(opened->editSpeedNode(5, 0.5, 1, 1)) << "a node the curve does not have";
    opened->selectIndices({0, 1}, {});
    EXPECT_FALSE(opened->configureSpeed({{"rate", 2}})) << "two clips";
    EXPECT_EQ(view(), speed::unavailableSpeedSettings());
    // Back to a single selected clip, so that the next refusal can come from the lock and not from
    // the selection.
    opened->selectClip(1);
    opened->toggleTrackControl(false, QStringLiteral("locked"));
    EXPECT_FALSE(opened->configureSpeed({{"rate", 2}})) << "a locked lane";
    // Toggling again undoes the lock, without which the comparison with the project taken at the
    // start would fail.
    opened->toggleTrackControl(false, QStringLiteral("locked"));
    EXPECT_TRUE(opened.current() == before);
    EXPECT_EQ(view().value("rate").toDouble(), 1) << "nothing waits";
    EXPECT_EQ(spy.count("changed"), 0);
}

TEST_F(SpeedEditing, ASecondEqualApplyRecordsNothing)
{
    ASSERT_TRUE(opened->configureSpeed({{"rate", 2}}));
    const Project retimed = opened.current();
    SignalRecorder spy(opened.editor.get());
    // An equal change still returns true, since the settings were accepted. The project, its
    // "changed" signal and the undo depth stay untouched, while the settings signal may still be
    // sent.
    ASSERT_TRUE(opened->configureSpeed({{"rate", 2}}));
    EXPECT_TRUE(opened.current() == retimed);
    EXPECT_EQ(spy.count("changed"), 0);
    EXPECT_GE(spy.count("speedSettingsChanged"), 1);
    EXPECT_EQ(opened.undoDepth(), 1);
    EXPECT_TRUE(opened->applySpeedSettings()) << "nothing waits and the clip can change speed";
}

TEST_F(SpeedEditing, SettingsWaitWhileTheClipIsHeldAndOnlyOnTheirTimeline)
{
    std::shared_ptr<ClipOperation> analysis = opened->beginClipOperation(
        QStringLiteral("speed"), false, QStringLiteral("beatAnalysis"), QStringLiteral("节拍识别"));
    ASSERT_TRUE(analysis);
    // True here means that the settings were taken, not that the clip was retimed: it keeps its
    // out point of 14 000 until the hold ends and they are applied.
    ASSERT_TRUE(opened->configureSpeed({{"rate", 2}}));
    EXPECT_EQ(speedClip().outMs, 14000) << "beat analysis holds the clip";
    EXPECT_EQ(view().value("rate").toDouble(), 2) << "the page shows what waits";

    // The lane is locked before the operation ends, so the waiting settings cannot reach the clip
    // at that point. They must outlive the refused apply and still be there after the unlock.
    opened->toggleTrackControl(false, QStringLiteral("locked"));
    opened->finishClipOperation(analysis, QString(), false);
    EXPECT_FALSE(opened->applySpeedSettings()) << "a locked lane";
    EXPECT_EQ(speedClip().outMs, 14000);
    opened->toggleTrackControl(false, QStringLiteral("locked"));
    ASSERT_TRUE(opened->applySpeedSettings());
    EXPECT_EQ(speedClip().outMs, 5000);
    EXPECT_EQ(afterStart(), 35000);

    analysis = opened->beginClipOperation(
        QStringLiteral("speed"), false, QStringLiteral("beatAnalysis"), QStringLiteral("节拍识别"));
    ASSERT_TRUE(opened->configureSpeed({{"rate", 4}}));
    // Keep the id now: after addTimeline another timeline is the active one, and the way back
    // needs it.
    const QString first = opened->activeTimelineId();
    opened->finishClipOperation(analysis, QString(), false);
    ASSERT_TRUE(opened->addTimeline());
    EXPECT_FALSE(opened->applySpeedSettings()) << "settings of another timeline";
    ASSERT_TRUE(opened->switchTimeline(first));
    opened->selectClip(1);
    EXPECT_EQ(view().value("rate").toDouble(), 4);
    ASSERT_TRUE(opened->applySpeedSettings());
    // Rate 4 counts from the 10 000 ms of source, giving 2 500. Counted from the clip's current 5
    // 000 ms it would give 1 250.
    EXPECT_EQ(speedClip().outMs, 2500);
}

TEST_F(SpeedEditing, ChoosingACurveEndsBeatAnalysisAndApplies)
{
    const std::shared_ptr<ClipOperation> analysis = opened->beginClipOperation(
        QStringLiteral("speed"), false, QStringLiteral("beatAnalysis"), QStringLiteral("节拍识别"));
    ASSERT_TRUE(analysis);
    ASSERT_TRUE(opened->configureSpeed({{"beatFrequency", 2}}));
    EXPECT_TRUE(opened->clipBusy(QStringLiteral("speed"))) << "a beat setting leaves the analysis running";
    // Unlike the beat setting, a curve ends the running analysis and is applied in the same call.
    // The beat frequency taken earlier must come along into the clip's timing.
    ASSERT_TRUE(opened->configureSpeed({{"preset", "flashIn"}}));
    EXPECT_FALSE(opened->clipBusy(QStringLiteral("speed")));
    EXPECT_EQ(speedClip().timing.value("preset").toString(), QStringLiteral("flashIn"));
    EXPECT_EQ(speedClip().timing.value("beatFrequency").toDouble(), 2);
}

TEST_F(SpeedEditing, TenNodeEditsOfOneDragAreOneUndoStep)
{
    const Project before = opened.current();
    ASSERT_TRUE(opened->configureSpeed({{"preset", "flashIn"}}));
    const Project curved = opened.current();
    // Recording starts after the preset was applied, so the one "changed" expected below belongs
    // to the drag alone.
    SignalRecorder spy(opened.editor.get());
    // Node edits between begin and end form one change. The view follows each of them, but the
    // project reports a change once and gains one undo step.
    opened->beginClipTransform();
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(opened->editSpeedNode(1, 0.3 + 0.01 * i, 2 + 0.1 * i, 2 + 0.1 * i));
        const QVariantMap shown = view().value("nodes").toList().at(1).toMap();
        EXPECT_DOUBLE_EQ(shown.value("time").toDouble(), 0.3 + 0.01 * i) << "the page shows each move";
        EXPECT_DOUBLE_EQ(shown.value("left").toDouble(), 2 + 0.1 * i);
    }
    opened->endClipTransform();
    EXPECT_EQ(spy.count("changed"), 1);
    // The last pass has i = 9: 0.3 + 0.09 = 0.39. Moving a node also turns the preset from
    // "flashIn" to "custom".
    const QJsonObject moved = speedClip().timing.value("nodes").toArray().at(1).toObject();
    EXPECT_DOUBLE_EQ(moved.value("time").toDouble(), 0.39);
    EXPECT_EQ(speedClip().timing.value("preset").toString(), QStringLiteral("custom"));
    EXPECT_NE(afterStart(), curved.clips.at(2).startMs);
    EXPECT_EQ(opened.undoDepth(), 2);

    // The first undo returns to the curve as it was before the drag, not to a position in the
    // middle of it; the second takes back the preset.
    opened->undo();
    EXPECT_TRUE(opened.current() == curved);
    opened->undo();
    EXPECT_EQ(opened.current().clips, before.clips) << "the clip, its neighbours and its marker";
}

// A curve stores its numbers far shorter than their widest: a node edit that fills the file to
// its cap is kept, and one that passes it by a byte is refused with nothing changed. A twin
// editor with the project's name left short gives the sizes each edit leads to.
TEST(SpeedCap, ANodeEditMayFillTheFileToItsCapAndNotOneByteMore)
{
    const auto node = [](double time) { return QJsonObject{{"time", time}, {"left", 1}, {"right", 1}}; };
    const QVariantMap curve{{"preset", "custom"}, {"nodes", nodeList(QJsonArray{node(0), node(0.5), node(1)})}};
    // Measures the compact JSON the project would have under the given name. An empty name gives
    // the size of everything else, from which the padding is worked out.
    const auto fileBytes = [](OpenedEditor& opened, const QString& name) {
        Project project = opened.current();
        project.name = name;
        const QDir folder(QFileInfo(opened->openProjectPath()).absolutePath());
        return qint64(QJsonDocument(projectJson(project, folder)).toJson(QJsonDocument::Compact).size());
    };

    OpenedEditor twin{speedProject()};
    twin->selectClip(1);
    ASSERT_TRUE(twin->configureSpeed(curve));
    ASSERT_TRUE(twin->editSpeedNode(1, 0.25, 1, 1));
    Project padded = speedProject();
    // An "n" takes one byte in the file and needs no escape, so a name this long brings the state
    // with the node at 0.25 exactly to the cap.
    padded.name = QString(kMaxProjectFileBytes - fileBytes(twin, QString()), QLatin1Char('n'));
    // "0.125" is one character longer than "0.25". The speeds are 1 throughout, so moving the node
    // does not change the clip's length.
    ASSERT_TRUE(twin->editSpeedNode(1, 0.125, 1, 1));
    ASSERT_GT(fileBytes(twin, padded.name), kMaxProjectFileBytes) << "the second edit lengthens the file";

    OpenedEditor opened{padded};
    opened->selectClip(1);
    ASSERT_TRUE(opened->configureSpeed(curve));
    ASSERT_TRUE(opened->editSpeedNode(1, 0.25, 1, 1));
    EXPECT_EQ(fileBytes(opened, padded.name), kMaxProjectFileBytes);

    const Project full = opened.current();
    const int undo = opened.undoDepth();
    // Listening starts after the edits that fit, so the single error counted is that of the edit
    // which does not.
    QSignalSpy errors(opened.editor.get(), &EditorController::error);
    // The node edit answers for the settings it took; the commit's refusal comes as an error.
    opened->editSpeedNode(1, 0.125, 1, 1);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.first().first().toString(), QStringLiteral("这项修改会使工程数据超过 8 MB 而无法保存，已取消。"));
    EXPECT_TRUE(opened.current() == full);
    EXPECT_EQ(opened.undoDepth(), undo);
    // The refused edit leaves a project that can still be written at exactly the cap.
    EXPECT_TRUE(opened->autoSave());
}

TEST_F(SpeedEditing, ANodeIsAddedOnlyInsideTheClipAwayFromOtherNodes)
{
    // The clip covers 30 000 to 40 000, so this position lies in "before". The next one, 30 000,
    // is time 0 of the curve, where its first node already stands.
    opened->seekTimeline(10000);
    EXPECT_FALSE(opened->addSpeedNode()) << "outside the clip";
    opened->seekTimeline(30000);
    EXPECT_FALSE(opened->addSpeedNode()) << "at the clip start";
    opened->seekTimeline(35000);
    ASSERT_TRUE(opened->addSpeedNode());
    const QJsonArray nodes = speedClip().timing.value("nodes").toArray();
    ASSERT_EQ(nodes.size(), 3);
    // A node's time is a fraction of the clip: (35 000 - 30 000) / 10 000 = 0.5. It lands between
    // the two end nodes.
    EXPECT_DOUBLE_EQ(nodes.at(1).toObject().value("time").toDouble(), 0.5);
    EXPECT_EQ(view().value("preset").toString(), QStringLiteral("custom"));
    EXPECT_FALSE(opened->addSpeedNode()) << "on the node just added";
}

} // namespace
} // namespace tesk
