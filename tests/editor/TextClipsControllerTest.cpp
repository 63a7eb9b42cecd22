/*
 * Covers where a new text clip lands and how an open editor adds, selects, cuts and shows text
 * clips. The lane choice is tested on bare projects; the controller tests go through an
 * OpenedEditor, act on the editor and then read the project back with current() and the number of
 * undo steps with undoDepth(). A lane is an index into textTracks, and clips point to it by that
 * number, so the two lists have to agree. Selection covers text clips and main clips together,
 * since a group can hold both.
 */
#include "../model/RenderingTestSupport.h"
#include "EditorTestSupport.h"
#include "editor/Text/TextClipPlacement.h"

#include <QJsonObject>
#include <gtest/gtest.h>

namespace tesk {
namespace {

using renderingtest::textOn;

// One main clip of 4 s and text lane 0 holding a clip from 0 to 1000.
Project clipsProject()
{
    Project project = projectWithClips(1);
    project.texts = {textOn(QStringLiteral("first"), 0, 0, 1000)};
    project.textTracks = {TrackState{}};
    // Guards the fixture itself. It is EXPECT and not ASSERT because GoogleTest's fatal assertions
    // work only in functions that return void.
    EXPECT_TRUE(project.valid());
    return project;
}

TEST(TextClipPlacement, LaneChoice)
{
    // Far away at 50000, so when lane 1 is turned down in the rows below, the reason is its
    // graphic and not an overlap.
    TextClip shape = textOn(QStringLiteral("shape"), 1, 50000, 100);
    shape.subtitle.insert(QStringLiteral("graphic"), QJsonObject{{QStringLiteral("kind"), "rect"}});
    // Lane -1 asks for a search, and a chosen lane of -1 means that none was found. The new clip
    // is 3000 ms long and spans are half-open: from -3000 it ends at 0 and only touches the first
    // clip, from -2999 it ends at 1 and overlaps it.
    const struct {
        const char* name;
        qint64 start;
        int lane;
        bool lockFirst;
        int chosen;
        int lanes;
    } rows[] = {
        {"overlapsTheClipOnLaneZero", 500, -1, false, 2, 3},
        {"whereTheClipEnds", 1000, -1, false, 0, 2},
        {"aClipStartingAtTheNewEndDoesNotBlock", -3000, -1, false, 0, 2},
        {"aClipStartingOneMsBeforeTheNewEndBlocks", -2999, -1, false, 2, 3},
        {"aLockedLaneIsSkipped", 1000, -1, true, 2, 3},
        {"anExplicitFreeLane", 1000, 0, false, 0, 2},
        {"anExplicitLockedLane", 1000, 0, true, -1, 2},
        {"anExplicitGraphicLane", 0, 1, false, -1, 2},
        {"anExplicitLaneBeyondTheLast", 1000, 2, false, -1, 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Project project;
        project.texts = {textOn(QStringLiteral("first"), 0, 0, 1000), shape};
        project.textTracks = {TrackState{}, TrackState{}};
        // With lane 0 locked and lane 1 holding a graphic, a search finds no usable lane and has
        // to append lane 2.
        project.textTracks[0].locked = row.lockFirst;
        EXPECT_EQ(laneForNewTextClip(project, row.start, row.lane), row.chosen);
        // The call itself appends the lane to the project, and only in a search: an explicit lane
        // that cannot be used gives -1 and leaves the count at 2.
        EXPECT_EQ(project.textTracks.size(), row.lanes);
    }

    // 256 lanes without room: none; 255: the 256th is appended.
    for (int lanes : {255, 256}) {
        Project project;
        for (int lane = 0; lane < lanes; ++lane) {
            // Each lane is taken from 0 to 5000, so a clip starting at 0 fits in none of them.
            project.texts.append(textOn(QStringLiteral("t%1").arg(lane), lane, 0, 5000));
            project.textTracks.append(TrackState{});
        }
        // With 255 lanes the last index is 254 and the appended lane gets 255. With 256 the limit
        // is reached and the search gives up.
        EXPECT_EQ(laneForNewTextClip(project, 0, -1), lanes == 255 ? 255 : -1) << lanes;
    }
}

TEST(TextClipsController, AddingTakesTheTextAsGivenAndSelectsTheNewClip)
{
    // The longest text accepted, counted in QString's UTF-16 units. One more is refused, not cut
    // off.
    const QString longest(4000, QLatin1Char('a'));
    const struct {
        const char* name;
        QString text;
        qlonglong start;
        bool added;
    } rows[] = {
        {"blank", QStringLiteral("   "), 2000, false},
        {"spacesKept", QStringLiteral(" a "), 2000, true},
        {"fourThousandUnits", longest, 2000, true},
        {"oneUnitTooMany", longest + QLatin1Char('a'), 2000, false},
        {"pastTheLastTime", QStringLiteral("end"), kMaxProjectTimeMs + 1, false},
        {"atThePlayhead", QStringLiteral("now"), -1, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        OpenedEditor editor(clipsProject());
        // The playhead is set away from the other start times, so a clip at 1500 can only have
        // come from it.
        editor->seekTimeline(1500);
        EXPECT_EQ(editor->addTextClip(row.text, row.start), row.added);
        const Project project = editor.current();
        if (!row.added) {
            // A refused add must leave the project as it was, which includes the lane it might
            // have needed.
            EXPECT_EQ(project.texts.size(), 1);
            EXPECT_EQ(project.textTracks.size(), 1) << "no lane is left behind";
            continue;
        }
        ASSERT_EQ(project.texts.size(), 2);
        const TextClip& clip = project.texts.last();
        EXPECT_EQ(clip.text, row.text);
        // A negative start stands for the playhead, here 1500.
        EXPECT_EQ(clip.startMs, row.start < 0 ? 1500 : row.start);
        EXPECT_EQ(clip.durationMs, 3000);
        EXPECT_DOUBLE_EQ(clip.fontSize, 56);
        EXPECT_TRUE(clip.enabled);
        // The existing clip ends at 1000, before either start used here, so lane 0 has room and no
        // lane is added.
        EXPECT_EQ(clip.lane, 0);
        // The new clip replaces the selection.
        EXPECT_EQ(editor->selectedTextIdList(), QStringList{clip.id});
        EXPECT_EQ(editor.undoDepth(), 1);
    }

    // With no text lane the first add makes lane 0, under the default text.
    Project bare = projectWithClips(1);
    OpenedEditor empty(bare);
    ASSERT_TRUE(empty->addTextClip());
    const Project made = empty.current();
    ASSERT_EQ(made.textTracks.size(), 1);
    EXPECT_EQ(made.textTracks[0], TrackState{});
    EXPECT_EQ(made.texts.first().text, QStringLiteral("新建文字"));
}

TEST(TextClipsController, AManualCueIsOneUndoStep)
{
    OpenedEditor editor(clipsProject());
    editor->seekTimeline(2000);
    ASSERT_TRUE(editor->newManualSubtitle());
    const TextClip cue = editor.current().texts.last();
    // The whole object is compared, so a manual cue carries this one entry and nothing else.
    EXPECT_EQ(cue.subtitle, (QJsonObject{{QStringLiteral("imported"), true}}));
    // Only the cue is listed; the plain text clip of the fixture is not.
    EXPECT_EQ(editor->subtitleCorrections().size(), 1);
    // Moving the playhead adds no step, so the one step is the cue.
    EXPECT_EQ(editor.undoDepth(), 1);
    editor->undo();
    EXPECT_EQ(editor.current().texts.size(), 1);
}

TEST(TextClipsController, SelectingAndTheTextTools)
{
    // The text clips cover 0 to 1000, 2000 to 3000 and 3500 to 5500. The second shares a group
    // with main clip 0, so selecting one can bring the other.
    Project project = clipsProject();
    project.texts.append(textOn(QStringLiteral("second"), 0, 2000, 1000));
    project.texts.append(textOn(QStringLiteral("third"), 0, 3500, 2000));
    project.texts[1].groupId = QStringLiteral("g");
    project.clips[0].groupId = QStringLiteral("g");
    OpenedEditor editor(project);

    editor->selectTextClip(QStringLiteral("first"));
    EXPECT_EQ(editor->selectedTextIdList(), QStringList{"first"});
    // An additive press on an unselected grouped clip brings its group; another one takes it away.
    editor->selectTextClip(QStringLiteral("second"), true);
    EXPECT_EQ(editor->selectedTextIdList(), (QStringList{"first", "second"}));
    EXPECT_EQ(editor->selectedClipIndexList(), QList<int>{0});
    editor->selectTextClip(QStringLiteral("second"), true);
    EXPECT_EQ(editor->selectedTextIdList(), QStringList{"first"});
    EXPECT_TRUE(editor->selectedClipIndexList().isEmpty());

    editor->setToolMode(QStringLiteral("right"));
    // The time decides, not the pressed clip: from 3000 on only "third" qualifies, although the id
    // passed is "first". The earlier selection is replaced.
    editor->useTextTool(QStringLiteral("first"), 3000);
    EXPECT_EQ(editor->selectedTextIdList(), QStringList{"third"});
    EXPECT_TRUE(editor->selectedClipIndexList().isEmpty());
    editor->setToolMode(QStringLiteral("left"));
    editor->useTextTool(QStringLiteral("third"), 2000);
    // "second" starts exactly at 2000 and is still taken. Main clip 0, a member of its group, is
    // selected as well.
    EXPECT_EQ(editor->selectedTextIdList(), (QStringList{"first", "second"}));
    EXPECT_EQ(editor->selectedClipIndexList(), QList<int>{0});

    editor->setToolMode(QStringLiteral("split"));
    // 4500 is the middle of "third", so both halves come out 1000 ms long.
    editor->useTextTool(QStringLiteral("third"), 4500);
    QList<std::pair<qint64, qint64>> spans;
    for (const TextClip& clip : editor.current().texts) {
        // Leaves out the first two clips, which start before 3500.
        if (clip.startMs >= 3500)
            spans.append({clip.startMs, clip.durationMs});
    }
    // Ordered by start, so the check does not depend on where the new half is placed in the list.
    std::sort(spans.begin(), spans.end());
    EXPECT_EQ(spans, (QList<std::pair<qint64, qint64>>{{3500, 1000}, {4500, 1000}}));
}

TEST(TextClipsController, LaneFlagsToggleWithoutTheChangeSignal)
{
    OpenedEditor editor(clipsProject());
    // Created after the project is open, so signals sent while opening are not counted.
    SignalRecorder recorder(editor.editor.get());
    // Refused are a lane below zero, a lane past the last one and a flag that text lanes do not
    // have. None of them sends the signals counted below or adds an undo step.
    EXPECT_FALSE(editor->toggleTextTrack(-1, QStringLiteral("visible")));
    EXPECT_FALSE(editor->toggleTextTrack(1, QStringLiteral("visible")));
    EXPECT_FALSE(editor->toggleTextTrack(0, QStringLiteral("muted")));
    EXPECT_TRUE(editor->toggleTextTrack(0, QStringLiteral("visible")));
    EXPECT_FALSE(editor.current().textTracks[0].visible);
    EXPECT_EQ(recorder.count("changed"), 0);
    EXPECT_EQ(recorder.count("playbackStateChanged"), 1);
    EXPECT_EQ(recorder.count("previewChanged"), 1);
    EXPECT_FALSE(editor->playbackStates().isEmpty());
    EXPECT_TRUE(editor->toggleTextTrack(0, QStringLiteral("visible")));
    EXPECT_TRUE(editor.current().textTracks[0].visible);
    EXPECT_TRUE(editor->toggleTextTrack(0, QStringLiteral("locked")));
    EXPECT_TRUE(editor.current().textTracks[0].locked);
    // One step for each of the three toggles that succeeded.
    EXPECT_EQ(editor.undoDepth(), 3);
    editor->undo();
    // The last step was the lock, so a single undo releases it.
    EXPECT_FALSE(editor.current().textTracks[0].locked);
}

TEST(TextClipsController, ADraggedClipKeepsItsRowInTheTimelineModel)
{
    Project project = clipsProject();
    project.texts.append(textOn(QStringLiteral("far"), 0, 200000, 1000));
    OpenedEditor editor(project);
    TimelineTextModel* model = editor->timelineTextModelObject();
    // Reads the model anew on each call, so the same lambda serves after every viewport change.
    const auto keys = [model] {
        QStringList ids;
        for (const TimelineTextModel::Visible& row : model->rows())
            ids.append(row.ids.first());
        return ids;
    };
    editor->setTextViewport(0, 5000, 100);
    EXPECT_EQ(keys(), QStringList{"first"});
    // From here on the clip keeps its row even when the viewport leaves it, as happens when a drag
    // scrolls the timeline.
    editor->setTextDragHold(QStringLiteral("first"));
    editor->setTextViewport(199000, 204000, 100);
    // "far" at 200000 is inside the new range, while "first" ends at 1000 and stays only because
    // of the hold.
    EXPECT_EQ(keys(), (QStringList{"first", "far"}));
    editor->setTextDragHold({});
    // The range is sent again after the hold is released, and the row outside it is then gone.
    editor->setTextViewport(199000, 204000, 100);
    EXPECT_EQ(keys(), QStringList{"far"});

    // The timeline's rows follow the selection.
    editor->selectTextClip(QStringLiteral("far"));
    // "far" is the only row left at this point, so the first row is the selected clip.
    EXPECT_TRUE(model->rows().first().selected);
}

} // namespace
} // namespace tesk
