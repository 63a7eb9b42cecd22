/*
 * Checks timeline markers on two levels, and the task state shown beside them. The first tests
 * call free functions that edit a plain list of times or read a Project; the command tests then
 * send the same edits through an open editor, where undo points, signals, the ruler's model and
 * the saved file come into play. TaskState is a plain set of fields from which taskActive and
 * taskProgress each draw their own answer, so one can say idle while the other still has a
 * fraction.
 */
#include "editor/Timeline/TimelineMarkers.h"
#include "editor/Timeline/TaskState.h"

#include "SilentMicrophone.h"
#include "TimelineBuilder.h"

#include <gtest/gtest.h>

namespace tesk {
namespace {

// A move needs a marker at the old time and a free new time from 0 up to and including the limit.
// With a limit of 10000, 3000 may go to 10000 but not to 10001. A refused move leaves the list
// alone, and an accepted one keeps it sorted.
TEST(TimelineMarkers, MoveRules)
{
    const QList<qint64> markers{1000, 3000, 5000};
    const struct {
        const char* name;
        qint64 from;
        qint64 to;
        bool accepted;
        QList<qint64> expected;
    } rows[] = {
        {"laterKeepsTheListSorted", 1000, 4000, true, {3000, 4000, 5000}},
        {"toZero", 5000, 0, true, {0, 1000, 3000}},
        {"toExactlyTheLimit", 3000, 10000, true, {1000, 5000, 10000}},
        {"onePastTheLimit", 3000, 10001, false, markers},
        {"ontoAnotherMarker", 1000, 3000, false, markers},
        {"ontoItself", 1000, 1000, false, markers},
        {"negative", 1000, -1, false, markers},
        {"noMarkerThere", 2000, 2500, false, markers},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QList<qint64> list = markers;
        EXPECT_EQ(moveMarkerTime(list, row.from, row.to, 10000), row.accepted);
        EXPECT_EQ(list, row.expected);
    }
    // Both times are in range here, so the refusal comes from the empty list alone.
    QList<qint64> empty;
    EXPECT_FALSE(moveMarkerTime(empty, 0, 10, 10000));
}

TEST(TimelineMarkers, RemoveTakesEveryCopy)
{
    QList<qint64> markers{1000, 2000, 2000, 3000};
    // Both copies go in one call, which leaves nothing for the second call to remove.
    EXPECT_TRUE(removeMarkerTimes(markers, 2000));
    EXPECT_EQ(markers, (QList<qint64>{1000, 3000}));
    EXPECT_FALSE(removeMarkerTimes(markers, 2000));
}

TEST(TimelineMarkers, DescriptionNamesTheMediaUnderTheTime)
{
    // On the timeline v covers 1000 to 3000, w covers 2000 to 4000, and the audio clip added next
    // covers 0 to 2500.
    Timeline timeline = Timeline().withAsset("song", 60000, true).clip("v", 0, 1000, 2000).clip("w", 1, 2000, 2000);
    timeline.project.music.append(musicClip(QStringLiteral("a"), QStringLiteral("song"), 0, 2500));
    // The asset "gone" does not exist. This clip lies under every time in the table, so each row
    // also shows that it adds no name.
    timeline.project.music.append(musicClip(QStringLiteral("lost"), QStringLiteral("gone"), 0, 9000));
    // A name in the library goes before the file name: the result is 歌, not song.mp3.
    timeline.project.library.insert(
        QStringLiteral("song"), QJsonObject{{QStringLiteral("name"), QStringLiteral("歌")}});
    // A name that is no string falls back to the file name.
    timeline.project.library.insert(QStringLiteral("asset"), QJsonObject{{QStringLiteral("name"), 7}});
    const Project& project = timeline.project;

    // A clip holds its start but not its end: at 3000 v is over and only w is named. Equal names
    // are not merged, so 2200 lists asset.mp4 twice.
    const struct {
        const char* name;
        qint64 time;
        QString expected;
    } rows[] = {
        {"mainClipsFirstThenAudio", 1500, QStringLiteral("asset.mp4、歌")},
        {"everyClipInIndexOrder", 2200, QStringLiteral("asset.mp4、asset.mp4、歌")},
        {"aClipsEndIsNotInIt", 3000, QStringLiteral("asset.mp4")},
        {"audioEndIsNotInIt", 2500, QStringLiteral("asset.mp4、asset.mp4")},
        {"nothingBeforeTheClipsButAudio", 500, QStringLiteral("歌")},
        {"nothingAtAll", 4000, QString()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(markerDescriptionAt(project, row.time), row.expected);
    }
}

TEST(TimelineMarkers, DescriptionOfASequentialProject)
{
    Project project = projectWithClips(2);
    // Clip 1 starts where clip 0 ends, whatever its stored start.
    EXPECT_EQ(markerDescriptionAt(project, 4500), QStringLiteral("clip-1.mp4"));
    // One millisecond before 4000 is still clip 0, so the start of clip 1 has to come from the
    // length before it.
    EXPECT_EQ(markerDescriptionAt(project, 3999), QStringLiteral("clip-0.mp4"));
}

TEST(TaskState, ActiveAndProgress)
{
    // Starts from a default state, so a row spells out only the fields that differ from idle.
    const auto state = [](auto change) {
        TaskState s;
        change(s);
        return s;
    };
    const struct {
        const char* name;
        TaskState state;
        bool active;
        // -1 means that there is no fraction to show, which is not the same as 0.
        double progress;
    } rows[] = {
        {"idle", {}, false, -1},
        {"busyWithoutABatch", state([](TaskState& s) { s.busy = true; }), true, -1},
        {"recording", state([](TaskState& s) { s.recording = true; }), true, -1},
        {"mediaCopyGoesFirst", state([](TaskState& s) {
             s.busy = true;
             // Copy and export both have a fraction here; the copy's 0.25 wins over 0.9.
             s.copyingMedia = true;
             s.copyProgress = 0.25;
             s.exportRunning = true;
             s.exportProgress = 0.9;
         }),
            true, 0.25},
        {"timelineExport", state([](TaskState& s) {
             s.exportRunning = true;
             s.exportProgress = 0.4;
         }),
            true, 0.4},
        {"batchExportHalfwayThroughTheSecondOfThree", state([](TaskState& s) {
             s.exportRunning = true;
             s.exportProgress = 0.5;
             s.exportBatch = true;
             // One output done and half of the next, out of three: (1 + 0.5) / 3 = 0.5.
             s.exportFinishedOutputs = 1;
             s.exportTotalOutputs = 3;
         }),
            true, 0.5},
        {"batchWithoutACountCountsOne", state([](TaskState& s) {
             s.exportRunning = true;
             s.exportProgress = 0.3;
             s.exportBatch = true;
             // A total of zero counts as one, which avoids a division by zero: (0 + 0.3) / 1 =
             // 0.3.
             s.exportTotalOutputs = 0;
         }),
            true, 0.3},
        {"clipExportShowsOnTheClips", state([](TaskState& s) {
             s.exportRunning = true;
             s.exportProgress = 0.3;
             // A clip export alone does not make the editor active, yet its fraction is still
             // reported.
             s.clipExportActive = true;
         }),
            false, 0.3},
        {"clipExportWhileBusy", state([](TaskState& s) {
             s.busy = true;
             s.exportRunning = true;
             // The export fraction was not set, and a running export then reports 0, not -1.
             s.clipExportActive = true;
         }),
            true, 0.0},
        {"importBatch", state([](TaskState& s) {
             s.busy = true;
             // One of four files probed gives 1 / 4 = 0.25.
             s.importBatchSize = 4;
             s.importBatchProbed = 1;
         }),
            true, 0.25},
        {"mediaGenerationHasNoFraction", state([](TaskState& s) {
             s.busy = true;
             // The same counts as in the row above, but an attached media process hides them.
             s.mediaProcessAttached = true;
             s.importBatchSize = 4;
             s.importBatchProbed = 1;
         }),
            true, -1},
        {"aFinishedBatchWithoutBusyIsIdle", state([](TaskState& s) {
             // Counts left over from a finished batch must not read as full progress once busy is
             // off.
             s.importBatchSize = 4;
             s.importBatchProbed = 4;
         }),
            false, -1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(taskActive(row.state), row.active);
        EXPECT_DOUBLE_EQ(taskProgress(row.state), row.progress);
    }
}

// One clip of 10 s at 0, markers at 1 s, 2 s and 2 s again.
Project markerProject()
{
    Project project = Timeline().clip("v", 0, 0, 10000).project;
    project.markers = {1000, 2000, 2000};
    return project;
}

// That project, opened.
struct MarkerFixture : OpenedEditor {
    // With wait false the editor is still opening the project when the constructor returns; such a
    // test must call waitUntilOpen before it relies on the content.
    explicit MarkerFixture(bool wait = true)
        : OpenedEditor(markerProject(), wait)
    {
    }
    QList<qint64> markers() const { return current().markers; }
};

TEST(TimelineMarkerCommands, RemoveMoveAndClear)
{
    MarkerFixture editor;
    SignalRecorder recorder(editor.editor.get());
    EXPECT_EQ(editor->markers(), (QVariantList{qlonglong(1000), qlonglong(2000), qlonglong(2000)}));

    // A time stored twice goes with one undo point.
    ASSERT_TRUE(editor->removeMarker(2000));
    EXPECT_EQ(editor.markers(), QList<qint64>{1000});
    EXPECT_EQ(recorder.count("changed"), 1);
    EXPECT_EQ(editor.undoDepth(), 1);
    // A refusal records nothing: the undo depth below is 2 after the next accepted edit.
    EXPECT_FALSE(editor->removeMarker(2000));

    // Markers may stand past the last clip, but only within the slack after the end at 10000; the
    // limit itself is still allowed.
    const qint64 limit = editor->timelineLimit();
    EXPECT_EQ(limit, 10000 + EditorController::kTimelineSlackMs);
    EXPECT_FALSE(editor->moveMarker(1000, limit + 1));
    ASSERT_TRUE(editor->moveMarker(1000, limit));
    EXPECT_EQ(editor.markers(), QList<qint64>{limit});
    EXPECT_EQ(editor.undoDepth(), 2);
    // The ruler's model follows the markers.
    QAbstractListModel* rows = editor->markerRows();
    ASSERT_EQ(rows->rowCount(), 1);
    // The role number is looked up by its name, as a view would do, so the order of the roles does
    // not matter here.
    EXPECT_EQ(rows->index(0).data(rows->roleNames().key("time")).toLongLong(), limit);

    ASSERT_TRUE(editor->removeAllMarkers());
    EXPECT_TRUE(editor.markers().isEmpty());
    EXPECT_FALSE(editor->removeAllMarkers());
    // Remove, move and clear make three undo points; the refused second clear adds none.
    EXPECT_EQ(editor.undoDepth(), 3);

    editor->undo();
    EXPECT_EQ(editor.markers(), QList<qint64>{limit});
}

TEST(TimelineMarkerCommands, HeldEditorsRefuse)
{
    // Not waiting leaves the editor busy, which is the first of the two states that hold it.
    MarkerFixture opening(false);
    ASSERT_TRUE(opening->isBusy());
    EXPECT_FALSE(opening->moveMarker(1000, 1600));
    EXPECT_FALSE(opening->removeMarker(1000));
    EXPECT_FALSE(opening->removeAllMarkers());
    opening.waitUntilOpen();
    // The three refused edits must not show up once the project is there.
    EXPECT_EQ(opening.markers(), (QList<qint64>{1000, 2000, 2000}));

    MarkerFixture editor;
    ASSERT_TRUE(editor->moveMarker(1000, 1500));
    // Taken while the project is open, since the file is read again after the editor has left it.
    const QString path = editor->openProjectPath();
    ASSERT_TRUE(editor->returnToProjects());
    EXPECT_FALSE(editor->removeMarker(1500));
    EXPECT_FALSE(editor->removeAllMarkers());
    EXPECT_FALSE(editor->canUndo());
    Project stored;
    // The file must hold the move made before leaving, with 1500 in it, and neither of the two
    // removals tried afterwards.
    ASSERT_TRUE(loadProject(path, stored));
    EXPECT_EQ(stored.markers, (QList<qint64>{1500, 2000, 2000}));
}

TEST(TimelineMarkerCommands, TaskStateFollowsTheEditor)
{
    // Gives the recording below an input that needs no real device.
    test::SilentMicrophone microphone;
    ASSERT_TRUE(microphone.start()) << microphone.errorText().toStdString();
    // Opening a project counts as a task of its own, until waitUntilOpen returns.
    MarkerFixture opening(false);
    ASSERT_TRUE(opening->isBusy());
    EXPECT_TRUE(opening->taskActive());
    opening.waitUntilOpen();
    EXPECT_FALSE(opening->taskActive());
    EXPECT_DOUBLE_EQ(opening->taskProgress(), -1);
    ASSERT_TRUE(test::startRecording(*opening));
    EXPECT_TRUE(opening->taskActive()) << "a recording is a task";
    ASSERT_TRUE(test::stopRecording(*opening));
    EXPECT_FALSE(opening->taskActive());
}

} // namespace
} // namespace tesk
