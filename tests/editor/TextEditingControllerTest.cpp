/*
 * Drives an opened editor through its text calls and checks the project, the undo depth and the
 * signals that result. Edits come as previews followed by a finishing call, and the tests pin down
 * that such a run is one undo step, that it blocks autosave while open, and that a refused
 * finishing call still closes it. Other tests cover lane commands, the lists and hit tests built
 * from the project, and the frames shown at the playhead. Most start from textProject, whose clip
 * order they rely on when they read texts by index.
 */
#include "../model/RenderingTestSupport.h"
#include "EditorTestSupport.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointF>
#include <gtest/gtest.h>

#include <limits>

namespace tesk {
namespace {

using renderingtest::textOn;

// One main clip of 10 s; text "t" on lane 0 at 0-5000, cue "c" on lane 1 at 3000-4000, title "u" on
// lane 1 at 1000-2000.
Project textProject()
{
    Project project = projectWithClips(1);
    // The "imported" entry is what sets this clip apart from the two titles; subtitleCorrections
    // is expected to list it alone.
    TextClip cue = textOn(QStringLiteral("c"), 1, 3000, 1000);
    cue.subtitle.insert(QStringLiteral("imported"), true);
    // The order matters: t is index 0, u is 1 and c is 2 in the tests below, whatever their lanes
    // or start times.
    project.texts = {textOn(QStringLiteral("t"), 0, 0, 5000), textOn(QStringLiteral("u"), 1, 1000, 1000), cue};
    project.textTracks = {TrackState{}, TrackState{}};
    EXPECT_TRUE(project.valid());
    return project;
}

struct TextEditor : OpenedEditor {
    explicit TextEditor(const Project& project = textProject())
        : OpenedEditor(project)
    {
    }
    // Returns a copy of the clip as it is at the time of the call, so call it again after an edit.
    TextClip text(int index) const { return current().texts.at(index); }
};

// The third argument tells a preview (false) from a finishing call (true). Leaving it out
// finishes, as the font size edit at the end shows.
TEST(TextEditingController, ALiveEditIsOneUndoStepClosedByTheFinishingCall)
{
    TextEditor editor;
    SignalRecorder recorder(editor.editor.get());
    EXPECT_TRUE(editor->updateTextClip(QStringLiteral("t"), {{"text", "甲"}}, false));
    EXPECT_TRUE(editor->liveTextEdit());
    EXPECT_TRUE(editor->updateTextClip(QStringLiteral("t"), {{"text", "甲乙"}}, false));
    EXPECT_EQ(recorder.count("changed"), 2) << "text is shown in the lists";
    recorder.clear();
    // An empty change set with true is a plain close: it alters no value and so announces
    // textPreviewChanged but not changed.
    EXPECT_TRUE(editor->updateTextClip(QStringLiteral("t"), {}, true));
    EXPECT_FALSE(editor->liveTextEdit());
    EXPECT_EQ(recorder.count("textPreviewChanged"), 1);
    EXPECT_EQ(recorder.count("changed"), 0);
    EXPECT_EQ(editor.text(0).text, QStringLiteral("甲乙"));
    EXPECT_EQ(editor.undoDepth(), 1);
    editor->undo();
    // One undo passes over both previews and lands on the title from before the first, not on the
    // text in between.
    EXPECT_EQ(editor.text(0).text, QStringLiteral("标题"));

    // A finishing call with no live edit open records its own step.
    EXPECT_TRUE(editor->updateTextClip(QStringLiteral("t"), {{"fontSize", 60}}));
    EXPECT_FALSE(editor->liveTextEdit());
    EXPECT_EQ(editor.undoDepth(), 1) << "the undone step is gone, the new one counts";
}

TEST(TextEditingController, StyleAndPlacementTakeTheLightPath)
{
    TextEditor editor;
    // Held until the comparison below. While this copy lives its buffer can't be freed, so an
    // equal address there means the list is still shared and not a new one at a reused place.
    const QVariantList clips = editor->textClips();
    SignalRecorder recorder(editor.editor.get());
    EXPECT_TRUE(editor->updateTextClip(QStringLiteral("t"), {{"style", QVariantMap{{"textColor", 255}}}}, false));
    EXPECT_TRUE(editor->updateTextClip(QStringLiteral("t"), {{"x", 40}, {"frameEdit", false}}, false));
    // Uniform scaling makes scaleY follow, which is why it is read as 2 below though just scaleX
    // was sent.
    EXPECT_TRUE(editor->updateTextClip(QStringLiteral("t"), {{"scaleX", 2}, {"uniform", true}}, false));
    EXPECT_EQ(recorder.count("changed"), 0);
    for (const char* signal :
        {"selectionChanged", "historyChanged", "statusChanged", "textPreviewChanged", "textStyleChanged"})
        EXPECT_GE(recorder.count(signal), 3) << signal;
    // The lists were re-keyed, not rebuilt.
    EXPECT_EQ(editor->textClips().constData(), clips.constData());
    // Closes the live edit in place of a finishing updateTextClip. The three previews before it
    // count as one undo step.
    editor->endClipTransform();
    EXPECT_FALSE(editor->liveTextEdit());
    EXPECT_EQ(editor.text(0).transform.visual.value(QStringLiteral("textColor")).toInt(), 255);
    EXPECT_DOUBLE_EQ(editor.text(0).transform.x, 40);
    EXPECT_DOUBLE_EQ(editor.text(0).transform.scaleY, 2);
    EXPECT_EQ(editor.undoDepth(), 1);
}

TEST(TextEditingController, RefusalsChangeNothing)
{
    Project locked = textProject();
    // u and c lie on lane 1, so the lock refuses the edit of u while t on lane 0 stays editable.
    locked.textTracks[1].locked = true;
    TextEditor editor(locked);
    const Project before = editor.current();
    EXPECT_FALSE(editor->updateTextClip(QStringLiteral("u"), {{"text", "改"}}));
    EXPECT_FALSE(editor->updateTextClip(QStringLiteral("nope"), {{"text", "改"}}));
    // A good text, then a bad size: the whole call is refused.
    EXPECT_FALSE(editor->updateTextClip(QStringLiteral("t"), {{"text", "改"}, {"fontSize", "big"}}));
    // Values the project's limits refuse.
    EXPECT_FALSE(editor->updateTextClip(QStringLiteral("t"), {{"fontSize", 400}}));
    EXPECT_FALSE(editor->updateTextClip(QStringLiteral("t"), {{"length", 0}}, false));
    EXPECT_TRUE(editor.current() == before);
    EXPECT_EQ(editor.undoDepth(), 0);

    // A refused preview call leaves a live edit open; every refused finishing call closes it.
    ASSERT_TRUE(editor->updateTextClip(QStringLiteral("t"), {{"text", "开"}}, false));
    EXPECT_FALSE(editor->updateTextClip(QStringLiteral("t"), {{"x", "left"}}, false));
    EXPECT_TRUE(editor->liveTextEdit());
    EXPECT_FALSE(editor->updateTextClip(QStringLiteral("t"), {{"x", "left"}}, true));
    EXPECT_FALSE(editor->liveTextEdit());
    ASSERT_TRUE(editor->updateTextClip(QStringLiteral("t"), {{"text", "再"}}, false));
    // The id is unknown, yet the call still closes the edit that is open on t.
    EXPECT_FALSE(editor->updateTextClip(QStringLiteral("nope"), {}, true));
    EXPECT_FALSE(editor->liveTextEdit());
}

TEST(TextEditingController, ARefusedFinishingCallLeavesTheNextEditItsOwnUndoPointAndLetsAutosaveRun)
{
    TextEditor editor;
    ASSERT_TRUE(editor->updateTextClip(QStringLiteral("t"), {{"text", "甲"}}, false));
    EXPECT_FALSE(editor->autoSaveIfChanged()) << "no save in the middle of typing";
    EXPECT_FALSE(editor->updateTextClip(QStringLiteral("t"), {{"fontSize", "big"}}, true));
    EXPECT_FALSE(editor->liveTextEdit());
    // The preview that was accepted keeps its step and its text; the refused end adds nothing and
    // rolls nothing back.
    EXPECT_EQ(editor.undoDepth(), 1);
    EXPECT_TRUE(editor->autoSaveIfChanged()) << "the refused end closed the edit";
    ASSERT_TRUE(editor->updateTextClip(QStringLiteral("t"), {{"text", "乙"}}));
    EXPECT_EQ(editor.undoDepth(), 2) << "the next edit has its own step";
    editor->undo();
    // The undo returns to the first edit's text, not to the original title. If the two edits had
    // merged into one step, both would be lost here.
    EXPECT_EQ(editor.text(0).text, QStringLiteral("甲"));

    // The same for a vertex drag whose last point is refused.
    ASSERT_TRUE(editor->addGraphicClip("custom"));
    // Three corners of a triangle; the later call with true ends the draft, and then its points
    // can be dragged.
    for (const QPointF& point : {QPointF(0.0, 0.0), QPointF(1.0, 0.0), QPointF(1.0, 1.0)})
        ASSERT_TRUE(editor->addGraphicDraftPoint(point.x(), point.y()));
    ASSERT_TRUE(editor->addGraphicDraftPoint(0, 0, true));
    // Read after the drawing is done, so the difference checked below counts the two drags and not
    // the steps that drawing took.
    const int before = editor.undoDepth();
    ASSERT_TRUE(editor->setGraphicPoint(0, 0.3, 0.1, false));
    EXPECT_TRUE(editor->liveTextEdit());
    EXPECT_FALSE(editor->setGraphicPoint(0, std::numeric_limits<double>::infinity(), 0.1, true));
    EXPECT_FALSE(editor->liveTextEdit());
    ASSERT_TRUE(editor->setGraphicPoint(1, 0.8, 0.2, true));
    EXPECT_EQ(editor.undoDepth(), before + 2) << "the drag after the refused end is a step of its own";
}

TEST(TextEditingController, LaneCommandsAndTheirRefusals)
{
    Project project = textProject();
    TextEditor editor(project);
    // The new lane has index 2 and is empty, which makes it the free target for the move below.
    EXPECT_TRUE(editor->addTextTrack());
    EXPECT_EQ(editor.current().textTracks.size(), 3);
    EXPECT_EQ(editor.undoDepth(), 1);

    editor->selectIndices({}, {}, {QStringLiteral("u"), QStringLiteral("c")});
    EXPECT_TRUE(editor->selectedText().isEmpty()) << "two text clips";
    editor->selectIndices({}, {}, {QStringLiteral("u")});
    ASSERT_EQ(editor->selectedText().value(QStringLiteral("id")).toString(), QStringLiteral("u"));
    // Moving to where it is changes nothing and is refused; a clip selected beside it too.
    EXPECT_FALSE(editor->moveTextSelection(0, 1));
    // The main clip is selected beside u, so the selection is no longer text alone.
    editor->selectIndices({0}, {}, {QStringLiteral("u")});
    EXPECT_FALSE(editor->moveTextSelection(500, 2));
    editor->selectIndices({}, {}, {QStringLiteral("u")});
    // The first argument is a shift in time, the second the target lane. Unshifted, u covers
    // 1000-2000, inside t's 0-5000.
    EXPECT_FALSE(editor->moveTextSelection(0, 0)) << "overlaps t on lane 0";
    EXPECT_TRUE(editor->moveTextSelection(5000, 2));
    EXPECT_EQ(editor.text(1).lane, 2);
    // 1000 plus the shift of 5000.
    EXPECT_EQ(editor.text(1).startMs, 6000);

    // Lanes run from 0 to 2 here, so 3 is the first index out of range.
    EXPECT_FALSE(editor->removeTextTrack(3));
    EXPECT_TRUE(editor->removeTextTrack(0));
    EXPECT_TRUE(editor->selectedTextIdList().isEmpty()) << "removing a lane clears the selection";
    const Project removed = editor.current();
    EXPECT_EQ(removed.textTracks.size(), 2);
    ASSERT_EQ(removed.texts.size(), 2);
    // t went with lane 0. The lanes above it moved down by one: u from 2 to 1, c from 1 to 0.
    EXPECT_EQ(removed.texts[0].lane, 1);
    EXPECT_EQ(removed.texts[1].lane, 0);
    // Adding, moving and removing make three steps; the refused calls in between left none.
    EXPECT_EQ(editor.undoDepth(), 3);

    Project full = textProject();
    // Every lane holds a clip, so that none is tidied away on opening.
    while (full.textTracks.size() < 256) {
        // The current track count is the index of the lane about to be added, so the clip has to
        // be appended before its track.
        full.texts.append(textOn(QStringLiteral("fill-%1").arg(full.textTracks.size()), full.textTracks.size(), 0, 10));
        full.textTracks.append(TrackState{});
    }
    ASSERT_TRUE(full.valid());
    TextEditor crowded(full);
    ASSERT_EQ(crowded.current().textTracks.size(), 256);
    EXPECT_FALSE(crowded->addTextTrack());
    EXPECT_EQ(crowded.undoDepth(), 0);
}

TEST(TextEditingController, ListsAndHitsFollowTheProject)
{
    TextEditor editor;
    // The cue list is current even when read before the clip list.
    const QVariantList cues = editor->subtitleCorrections();
    ASSERT_EQ(cues.size(), 1);
    EXPECT_EQ(cues.first().toMap().value(QStringLiteral("id")).toString(), QStringLiteral("c"));
    EXPECT_EQ(editor->textClips().size(), 3);
    EXPECT_EQ(editor->textTrackRows().size(), 2);
    EXPECT_EQ(editor->textIdAt(3500, 1), QStringLiteral("c"));
    // u ends at 2000, so 2005 is found through the tolerance of 10.
    EXPECT_EQ(editor->textIdAt(2005, 1, 10), QStringLiteral("u"));
    // Row -101 is text lane 1. There u covers 1500, while 2500 falls in the gap between u and c.
    EXPECT_TRUE(editor->timelineClipHit(1500, false, -101));
    EXPECT_FALSE(editor->timelineClipHit(2500, true, -101));

    ASSERT_TRUE(editor->updateTextClip(QStringLiteral("c"), {{"start", 2500}, {"length", 1000}}));
    // The cue list is read again after the edit and must not be the one fetched above; after the
    // undo the clip list has to follow as well.
    EXPECT_EQ(editor->subtitleCorrections().first().toMap().value(QStringLiteral("start")).toLongLong(), 2500);
    editor->undo();
    EXPECT_EQ(editor->textClips().at(2).toMap().value(QStringLiteral("start")).toLongLong(), 3000);
}

TEST(TextEditingController, ShownTextsAndTheirFrames)
{
    Project project = textProject();
    // Key times count from the clip's start. u starts at 1000, so at 1500 it is 500 ms in, halfway
    // between the keys at 0 and 1000, and the rotation is half of 90.
    project.texts[1].transform.visual.insert(QStringLiteral("keys"),
        QJsonObject{{QStringLiteral("rotation"),
            QJsonArray{QJsonObject{{QStringLiteral("time"), 0}, {QStringLiteral("value"), 0}},
                QJsonObject{{QStringLiteral("time"), 1000}, {QStringLiteral("value"), 90}}}}});
    TextEditor editor(project);
    editor->seekTimeline(1500);
    EXPECT_EQ(editor->visibleTextIds(), (QStringList{"t", "u"}));
    const QVariantMap frame = editor->textFrame(QStringLiteral("u"));
    EXPECT_DOUBLE_EQ(frame.value(QStringLiteral("transform")).toMap().value(QStringLiteral("rotation")).toDouble(), 45);
    EXPECT_TRUE(frame.value(QStringLiteral("image")).toString().startsWith(QStringLiteral("image://captions/")));
    // u is turned by 45 degrees and t is not, yet the address is the same: rotation goes into the
    // transform and not into the picture.
    EXPECT_EQ(frame.value(QStringLiteral("image")).toString(), editor->textFrame(QStringLiteral("t")).value("image"))
        << "equal text, style and size draw one picture";
    EXPECT_TRUE(editor->textFrame(QStringLiteral("c")).isEmpty()) << "not shown at 1500";
    const QVariantList frames = editor->renderedTextClips();
    ASSERT_EQ(frames.size(), 2);
    EXPECT_EQ(frames.at(1).toMap().value(QStringLiteral("id")).toString(), QStringLiteral("u"));

    // While an asset preview is active the timeline's texts are not shown, and all three ways of
    // reading them must agree on that.
    editor->previewAsset(0);
    ASSERT_TRUE(editor->isAssetPreviewActive());
    EXPECT_TRUE(editor->visibleTextIds().isEmpty());
    EXPECT_TRUE(editor->renderedTextClips().isEmpty());
    EXPECT_TRUE(editor->textFrame(QStringLiteral("t")).isEmpty());
}

} // namespace
} // namespace tesk
