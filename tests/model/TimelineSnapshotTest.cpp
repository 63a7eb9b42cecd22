/*
 * Captures a project's active timeline to JSON, restores it into changed copies and compares the
 * results. The tests start from one fixture project; most change a copy of it or its snapshot,
 * then call restoreTimeline or valid(). A successful restore replaces the active timeline and
 * leaves the list of other timelines alone. A refused restore must leave the project equal to what
 * it was before the call, so those tests keep a copy to compare with.
 */
#include "RenderingTestSupport.h"
#include "model/Project.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

#include <gtest/gtest.h>

using namespace tesk;
using namespace tesk::renderingtest;

namespace {

// The exact text given for a snapshot whose version, timeline id or key set is wrong. Tests
// compare against it to tell that refusal from one raised later while the contents are read, which
// must carry a different, non-empty message.
const QString kMalformed = QStringLiteral("时间线快照格式错误。");

// Two lanes of clips, music, a text lane and analysis paths in the clips.
Project busyProject()
{
    Project project = mediaProject(2);
    Clip first = clipOn(QStringLiteral("a"), 0, 0, 1000, 4000);
    // Outside the working directory, so the relative form climbs with "..".
    first.transform.visual.insert(QStringLiteral("visionData"), QDir::rootPath() + QStringLiteral("vision/a"));
    // The numbers after the id are lane, start, in and out, as the round trip test reads them
    // back: this clip lies on lane 1 at 2500 ms and uses 0 to 2000 of its source.
    Clip second = clipOn(QStringLiteral("b"), 1, 2500, 0, 2000, QStringLiteral("still"));
    second.volume = 0.5;
    project.clips = {first, second};
    project.music = {musicOn(QStringLiteral("m"), 0, 500, 0, 3000)};
    project.texts = {textOn(QStringLiteral("t"), 0, 100, 1500)};
    // One default track state, to go with the single text lane.
    project.textTracks = {TrackState{}};
    project.timelineId = QStringLiteral("main");
    project.markers = {1200};
    return project;
}

// Builds a separate timeline with one clip "o" at 0, using 0 to 1000 of its source, and captures
// it, so the result has the form in which otherTimelines stores its entries.
QJsonObject otherTimeline(const Project& project, const QString& id)
{
    Project other = timelineOf(project, id, {clipOn(QStringLiteral("o"), 0, 0, 0, 1000)});
    return other.captureTimeline();
}

// Compares the whole key set, so a key that is added to or dropped from the capture fails here
// until the list below is updated.
TEST(TimelineSnapshot, CaptureHoldsTheTimelineKeysOnly)
{
    Project project = busyProject();
    // Filled before the capture so that other timelines leaking into the snapshot would show up as
    // an extra key.
    project.otherTimelines = {otherTimeline(project, QStringLiteral("second"))};
    const QJsonObject snapshot = project.captureTimeline();

    const QSet<QString> expected{QStringLiteral("version"), QStringLiteral("clips"), QStringLiteral("music"),
        QStringLiteral("texts"), QStringLiteral("textTracks"), QStringLiteral("tracks"), QStringLiteral("videoLanes"),
        QStringLiteral("audioLanes"), QStringLiteral("positioned"), QStringLiteral("trackOrder"),
        QStringLiteral("primaryVideoLane"), QStringLiteral("primaryTrack"), QStringLiteral("primaryTrackAnchors"),
        QStringLiteral("timelineId"), QStringLiteral("timelineName"), QStringLiteral("timelineNameDefault"),
        QStringLiteral("timelineOrdinal"), QStringLiteral("timelinePinned"), QStringLiteral("markers"),
        QStringLiteral("mainMagnet"), QStringLiteral("autoSnap"), QStringLiteral("linkage"),
        QStringLiteral("previewAxis"), QStringLiteral("previewAxisAudio"), QStringLiteral("originalVolume"),
        QStringLiteral("canvas")};
    // Kept in a variable because keys() returns a new list on each call, and begin() and end()
    // must come from the same one.
    const QStringList keys = snapshot.keys();
    EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()), expected);
    EXPECT_EQ(snapshot.value(QStringLiteral("version")).toInt(), 37);
    EXPECT_EQ(snapshot.value(QStringLiteral("timelineId")).toString(), QStringLiteral("main"));

    // Analysis paths are absolute and clean in memory.
    const QJsonObject visual = snapshot.value(QStringLiteral("clips"))
                                   .toArray()
                                   .at(0)
                                   .toObject()
                                   .value(QStringLiteral("transform"))
                                   .toObject()
                                   .value(QStringLiteral("visual"))
                                   .toObject();
    EXPECT_EQ(visual.value(QStringLiteral("visionData")).toString(), QDir::rootPath() + QStringLiteral("vision/a"));
}

TEST(TimelineSnapshot, CaptureAndRestoreRoundTripEqual)
{
    Project project = busyProject();
    // Checked first, so that a failure further down points to capture or restore and not to the
    // fixture.
    ASSERT_TRUE(project.valid());
    const QJsonObject snapshot = project.captureTimeline();

    Project changed = project;
    changed.clips.removeLast();
    changed.music.clear();
    changed.texts.clear();
    changed.timelineId = QStringLiteral("elsewhere");
    // Only the changed copy gets another timeline; the snapshot knows nothing of it, so its
    // survival shows that restore leaves the list alone.
    changed.otherTimelines = {otherTimeline(project, QStringLiteral("second"))};

    QString error;
    ASSERT_TRUE(changed.restoreTimeline(snapshot, &error)) << error.toStdString();
    EXPECT_EQ(changed.otherTimelines.size(), 1);
    EXPECT_EQ(changed.otherTimelines.at(0).value(QStringLiteral("timelineId")).toString(), QStringLiteral("second"));
    // The original project has no other timelines, so the list must be emptied before the two can
    // compare equal.
    changed.otherTimelines.clear();
    EXPECT_TRUE(changed == project);
    // An ASSERT, since at(1) below needs two clips. The single fields are read as well, so the
    // test doesn't rest on operator== alone.
    ASSERT_EQ(changed.clips.size(), 2);
    EXPECT_EQ(changed.clips.at(1).id, QStringLiteral("b"));
    EXPECT_EQ(changed.clips.at(1).lane, 1);
    EXPECT_EQ(changed.clips.at(1).startMs, 2500);
    EXPECT_EQ(changed.clips.at(0).inMs, 1000);
    EXPECT_EQ(changed.clips.at(0).outMs, 4000);
    EXPECT_EQ(changed.music.at(0).id, QStringLiteral("m"));
    EXPECT_EQ(changed.texts.at(0).id, QStringLiteral("t"));
    // Capturing again gives the same snapshot.
    EXPECT_EQ(changed.captureTimeline(), snapshot);
}

TEST(TimelineSnapshot, RestoreKeepsOtherTimelinesEvenWithTheSameId)
{
    Project project = busyProject();
    const QJsonObject snapshot = project.captureTimeline();
    const QJsonObject sameId = otherTimeline(project, QStringLiteral("main"));
    // The active id moves away from "main" first, so the check after the restore proves that the
    // id came from the snapshot. Active and stored timelines then share an id, and neither is
    // dropped or renamed.
    project.timelineId = QStringLiteral("active");
    project.otherTimelines = {sameId};

    QString error;
    ASSERT_TRUE(project.restoreTimeline(snapshot, &error)) << error.toStdString();
    EXPECT_EQ(project.timelineId, QStringLiteral("main"));
    ASSERT_EQ(project.otherTimelines.size(), 1);
    EXPECT_EQ(project.otherTimelines.at(0), sameId);
}

// Changes one key of a good snapshot per case. Versions 10 and 37 are the accepted ends, so 9 and
// 38 fall just outside; 20.5 lies between them and is refused for not being whole.
TEST(TimelineSnapshot, MalformedSnapshotsAreRefusedWithoutChange)
{
    const Project project = busyProject();
    const QJsonObject good = project.captureTimeline();
    struct Case {
        const char* name;
        QString key;
        // Undefined marks a key to take out of the snapshot instead of one to set.
        QJsonValue value;
        // False only means that the malformed message must not appear; such a case does not check
        // that the restore succeeds.
        bool refused;
    };
    const Case cases[] = {
        {"version 9", QStringLiteral("version"), 9, true},
        {"version 38", QStringLiteral("version"), 38, true},
        {"fractional version", QStringLiteral("version"), 20.5, true},
        {"text version", QStringLiteral("version"), QStringLiteral("37"), true},
        {"missing version", QStringLiteral("version"), QJsonValue::Undefined, true},
        {"empty other timelines", QStringLiteral("otherTimelines"), QJsonArray(), true},
        {"numeric timeline id", QStringLiteral("timelineId"), 5, true},
        {"missing timeline id", QStringLiteral("timelineId"), QJsonValue::Undefined, true},
        {"version 10", QStringLiteral("version"), 10, false},
        {"version 37", QStringLiteral("version"), 37, false},
    };
    for (const Case& c : cases) {
        QJsonObject snapshot = good;
        if (c.value.isUndefined()) {
            snapshot.remove(c.key);
        } else {
            snapshot.insert(c.key, c.value);
        }
        Project target = project;
        // Makes the target differ from the snapshot by one clip. Without this, a restore that went
        // through before refusing could leave an equal project and pass unnoticed.
        target.clips.removeLast();
        const Project before = target;
        QString error;
        const bool restored = target.restoreTimeline(snapshot, &error);
        if (c.refused) {
            EXPECT_FALSE(restored) << c.name;
            EXPECT_EQ(error, kMalformed) << c.name;
            EXPECT_TRUE(target == before) << c.name;
        } else {
            EXPECT_NE(error, kMalformed) << c.name;
        }
    }
}

// The snapshot keeps its proper form here, but one clip names media the project lacks. The refusal
// therefore comes from reading the contents, with its own message, and must still undo or avoid
// every change.
TEST(TimelineSnapshot, ReaderRefusalLeavesProjectUnchanged)
{
    const Project project = busyProject();
    QJsonObject snapshot = project.captureTimeline();
    QJsonArray clips = snapshot.value(QStringLiteral("clips")).toArray();
    QJsonObject clip = clips.at(0).toObject();
    clip.insert(QStringLiteral("assetId"), QStringLiteral("missing"));
    // Qt's JSON getters return copies, so the edited clip has to go back into the array and the
    // array back into the snapshot.
    clips.replace(0, clip);
    snapshot.insert(QStringLiteral("clips"), clips);

    Project target = project;
    target.clips.removeLast();
    const Project before = target;
    QString error;
    EXPECT_FALSE(target.restoreTimeline(snapshot, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_NE(error, kMalformed);
    EXPECT_TRUE(target == before);
    EXPECT_EQ(target.clips.size(), 1);
}

TEST(TimelineSnapshot, StoredSnapshotsMustRestoreForTheProjectToBeValid)
{
    Project project = busyProject();
    QJsonObject other = otherTimeline(project, QStringLiteral("second"));
    project.otherTimelines = {other};
    EXPECT_TRUE(project.valid());

    // A clip naming media the project does not hold.
    QJsonArray clips = other.value(QStringLiteral("clips")).toArray();
    QJsonObject stranger = clips.at(0).toObject();
    stranger.insert(QStringLiteral("id"), QStringLiteral("stranger"));
    stranger.insert(QStringLiteral("assetId"), QStringLiteral("missing"));
    // The copied clip gets its own id and starts at 1000, where "o" ends, so the missing media is
    // the only thing wrong with it.
    stranger.insert(QStringLiteral("startMs"), 1000);
    clips.append(stranger);
    QJsonObject broken = other;
    broken.insert(QStringLiteral("clips"), clips);
    project.otherTimelines = {broken};
    EXPECT_FALSE(project.valid());

    // Taking the stranger out again makes the same document valid, which shows that this clip
    // alone caused the refusal.
    clips.removeLast();
    broken.insert(QStringLiteral("clips"), clips);
    project.otherTimelines = {broken};
    EXPECT_TRUE(project.valid());

    QJsonObject tooOld = other;
    // One below the lowest version that restore accepts, so valid() applies the version rule to
    // stored timelines too.
    tooOld.insert(QStringLiteral("version"), 9);
    project.otherTimelines = {tooOld};
    EXPECT_FALSE(project.valid());
}

} // namespace
