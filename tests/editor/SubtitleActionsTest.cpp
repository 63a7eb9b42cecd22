/*
 * Checks the edits on subtitle cues at two levels. The SubtitleCueEdits tests call the free
 * functions on a Project and look at what they changed, while the SubtitleCueCommands tests drive
 * the same edits through an opened editor and also follow its undo depth, selection and playhead.
 * Both start from cueProject, whose gaps between cues decide how much room an insertion finds. A
 * refused edit has to leave the project, or the undo depth, just as it was.
 */
#include "editor/Text/SubtitleActions.h"
#include "../model/RenderingTestSupport.h"
#include "EditorTestSupport.h"

#include <QJsonObject>
#include <gtest/gtest.h>

namespace tesk {
namespace {

using renderingtest::textOn;

// The imported key in the subtitle object is what sets a cue apart from a plain text here; textOn
// alone gives a title that the cue edits must pass over.
TextClip cueOn(const QString& id, int lane, qint64 start, qint64 duration, const QString& text = "字幕")
{
    TextClip clip = textOn(id, lane, start, duration);
    clip.text = text;
    clip.subtitle.insert(QStringLiteral("imported"), true);
    return clip;
}

// One main clip and text lanes 0 and 1: cues a (0-1000), b (2200-3000) and c (5000-6000) on lane
// 0, and a plain title on lane 1.
Project cueProject()
{
    // The gaps matter to the tests: 1200 ms between a and b, 2000 ms between b and c, and nothing
    // after c. The texts are found by position later, with the title at index 3.
    Project project = projectWithClips(1);
    project.texts = {cueOn("a", 0, 0, 1000, "第一句 hello"), cueOn("b", 0, 2200, 800, "嗯 第二句"),
        cueOn("c", 0, 5000, 1000, "um, third"), textOn("title", 1, 0, 4000)};
    project.textTracks = {TrackState{}, TrackState{}};
    // Insertions are checked with valid() afterwards, which says something only if the starting
    // project passes it too.
    EXPECT_TRUE(project.valid());
    return project;
}

// Gives the ids in list order, not in time order, so a test can also see where a clip stands in
// the list.
QStringList ids(const Project& project)
{
    QStringList list;
    for (const TextClip& clip : project.texts)
        list.append(clip.id);
    return list;
}

TEST(SubtitleCueEdits, RemovingDropsEmptyLanesAndFindsTheNearestCue)
{
    Project project = cueProject();
    // The returned id is the cue nearest to the removed one. The gap from b to a is 1200 ms and to
    // c 2000 ms, so a is named.
    EXPECT_EQ(removeSubtitleCue(project, "b"), std::optional<QString>("a"));
    EXPECT_EQ(ids(project), (QStringList{"a", "c", "title"}));

    // Two cues as far before as after: the first in list order is the nearest.
    for (const bool laterFirst : {false, true}) {
        Project tie = cueProject();
        // Between y and each of the others lie 1000 ms. Swapping the first and last entries
        // changes the list order but no times, so the answer has to change from x to z.
        tie.texts = {cueOn("x", 0, 0, 1000), cueOn("y", 0, 2000, 1000), cueOn("z", 0, 4000, 1000)};
        if (laterFirst)
            tie.texts.swapItemsAt(0, 2);
        EXPECT_EQ(removeSubtitleCue(tie, "y"), std::optional<QString>(laterFirst ? "z" : "x"));
    }

    // The only cue on the last lane goes with that lane and every other empty one; the clips
    // above a removed lane move down.
    Project lanes = cueProject();
    // With the cue gone only lane 1 of the four is in use. Lanes 0, 2 and 3 are dropped and the
    // title moves from lane 1 to lane 0.
    lanes.texts = {textOn("title", 1, 0, 4000), cueOn("only", 3, 0, 1000)};
    lanes.textTracks = {TrackState{}, TrackState{}, TrackState{}, TrackState{}};
    // An empty string inside the optional means that the removal worked and no cue is left to
    // name. A refusal is the empty optional, so callers must not treat the two alike.
    EXPECT_EQ(removeSubtitleCue(lanes, "only"), std::optional<QString>(QString()));
    EXPECT_EQ(lanes.textTracks.size(), 1);
    EXPECT_EQ(lanes.texts.first().lane, 0);

    const struct {
        const char* name;
        QString id;
        bool lockLane;
    } refused[] = {{"notACue", "title", false}, {"unknown", "nothing", false}, {"lockedLane", "a", true}};
    for (const auto& row : refused) {
        Project untouched = cueProject();
        untouched.textTracks[0].locked = row.lockLane;
        // Compares the whole project, so a refusal that had already dropped a lane or moved a clip
        // would be caught.
        const Project before = untouched;
        EXPECT_FALSE(removeSubtitleCue(untouched, row.id)) << row.name;
        EXPECT_EQ(untouched, before) << row.name;
    }
}

TEST(SubtitleCueEdits, InsertingTakesTheRoomOnTheLaneOrANewLane)
{
    const struct {
        const char* name;
        QString after;
        int lane;
        qint64 start;
        // The new cue starts where the one before it ends and takes 3000 ms, or less if the next
        // clip on the lane comes sooner: a ends at 1000 and b starts at 2200, which leaves 1200.
        qint64 length;
    } rows[] = {
        {"theFollowerLeavesTwelveHundred", "a", 0, 1000, 1200},
        {"roomForTheWholeLength", "c", 0, 6000, 3000},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Project project = cueProject();
        ASSERT_TRUE(insertSubtitleCueAfter(project, row.after, "new", "新建字幕"));
        // The new cue is appended to the list even when it lies before other cues in time.
        const TextClip& cue = project.texts.last();
        EXPECT_EQ(cue.id, QStringLiteral("new"));
        EXPECT_EQ(cue.lane, row.lane);
        EXPECT_EQ(cue.startMs, row.start);
        EXPECT_EQ(cue.durationMs, row.length);
        EXPECT_EQ(project.textTracks.size(), 2);
        EXPECT_TRUE(project.valid());
    }

    // Directly followed by another clip: a new lane at the end, with the full length.
    Project touching = cueProject();
    // The added cue starts at 6000, exactly where c ends, so there is no room at all on lane 0.
    // The two existing lanes are 0 and 1, which makes the new one lane 2.
    touching.texts.append(cueOn("d", 0, 6000, 500));
    ASSERT_TRUE(insertSubtitleCueAfter(touching, "c", "new", "新建字幕"));
    EXPECT_EQ(touching.textTracks.size(), 3);
    EXPECT_EQ(touching.textTracks.last(), TrackState{});
    EXPECT_EQ(touching.texts.last().lane, 2);
    EXPECT_EQ(touching.texts.last().durationMs, 3000);

    // The style, position and size stay; the cue's own data does not.
    Project styled = cueProject();
    // A reference into the list, for use before the insertion only: appending the new cue may move
    // the elements and leave it dangling.
    TextClip& source = styled.texts[0];
    source.fontSize = 72;
    source.highlights = {"hello"};
    source.groupId = "g";
    source.markers = {100};
    // None of these four keys may reach the new cue, whose subtitle object is reduced to the
    // imported mark. A copied sourceText would pair the new text with a foreign original.
    source.subtitle = QJsonObject{{"auto", true}, {"sourceText", "first"}, {"bilingual", true}, {"tracking", 1}};
    source.transform.x = 0.25;
    // Colour is style and is kept; the tracking data and the animations are tied to the source cue
    // and are left out.
    source.transform.visual = QJsonObject{
        {"textColor", 255}, {"textTrackData", QJsonObject{}}, {"textAnimations", QJsonObject{{"in", QJsonObject{}}}}};
    ASSERT_TRUE(insertSubtitleCueAfter(styled, "a", "new", "新建字幕"));
    const TextClip& made = styled.texts.last();
    EXPECT_EQ(made.text, QStringLiteral("新建字幕"));
    EXPECT_DOUBLE_EQ(made.fontSize, 72);
    EXPECT_DOUBLE_EQ(made.transform.x, 0.25);
    EXPECT_TRUE(made.highlights.isEmpty());
    EXPECT_TRUE(made.groupId.isEmpty());
    EXPECT_TRUE(made.markers.isEmpty());
    EXPECT_EQ(made.subtitle, (QJsonObject{{"imported", true}}));
    EXPECT_EQ(made.transform.visual, (QJsonObject{{"textColor", 255}}));

    // Refused: no lane left, a locked lane, not a cue.
    Project full = cueProject();
    // Makes c need a lane of its own, as in the case above. Without this cue the insertion would
    // fit on lane 0 and the limit of 256 lanes would not come into play.
    full.texts.append(cueOn("d", 0, 6000, 500));
    while (full.textTracks.size() < 256)
        full.textTracks.append(TrackState{});
    Project locked = cueProject();
    locked.textTracks[0].locked = true;
    Project plain = cueProject();
    // Holds pointers so that the insertion runs on the projects themselves, and a stray change is
    // seen against the copy taken in the loop.
    const std::pair<Project*, QString> refusals[] = {{&full, "c"}, {&locked, "a"}, {&plain, "title"}};
    for (const auto& [project, id] : refusals) {
        const Project before = *project;
        EXPECT_FALSE(insertSubtitleCueAfter(*project, id, "new", "新建字幕")) << id.toStdString();
        EXPECT_EQ(*project, before);
    }
}

TEST(SubtitleCueEdits, BatchActionsOverTheCues)
{
    const struct {
        const char* name;
        SubtitleBatch action;
        QStringList texts;
        // Has two meanings: for a replacement it is the text looked for, ignoring case, while for
        // fillers it picks the cues that contain it, so "二" leaves the first of two cues alone.
        QString query;
        QString value;
        // A result is dropped when it would leave a cue blank or too long. Replacing "abc" by a
        // space keeps a cue that is only "abc", yet turns "abc d" into two spaces and d; 2001
        // letters doubled would make 4002 units.
        QStringList expectedTexts;
        // Counts cues, not occurrences: "abc Abc" becomes "x x" and counts once.
        int changed;
    } rows[] = {
        {"fillersAtTheStart", SubtitleBatch::Fillers, {"嗯 我们开始吧"}, "", "", {"我们开始吧"}, 1},
        {"fillersBeforeAComma", SubtitleBatch::Fillers, {"um, hello"}, "", "", {", hello"}, 1},
        {"repeatedFillersAndCase", SubtitleBatch::Fillers, {"UMMM 嗯嗯 好的 uh"}, "", "", {"好的"}, 1},
        {"noWholeTokenFiller", SubtitleBatch::Fillers, {"summary", "嗯哼"}, "", "", {"summary", "嗯哼"}, 0},
        {"aFillerAloneStays", SubtitleBatch::Fillers, {"嗯"}, "", "", {"嗯"}, 0},
        {"textWithoutFillersKeepsItsSpaces", SubtitleBatch::Fillers, {" hi "}, "", "", {" hi "}, 0},
        {"replaceIgnoresCase", SubtitleBatch::Replace, {"abc Abc", "none"}, "ABC", "x", {"x x", "none"}, 1},
        {"replaceToNothingIsKept", SubtitleBatch::Replace, {"abc", "abc d"}, "abc", " ", {"abc", "  d"}, 1},
        {"replaceTooLongIsKept", SubtitleBatch::Replace, {QString(2001, u'a')}, "a", "bb", {QString(2001, u'a')}, 0},
        {"theQueryChoosesTheCues", SubtitleBatch::Fillers, {"嗯 一", "嗯 二"}, "二", "", {"嗯 一", "二"}, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Project project = projectWithClips(1);
        project.textTracks = {TrackState{}};
        for (qsizetype i = 0; i < row.texts.size(); ++i)
            project.texts.append(cueOn(QString::number(i), 0, i * 1000, 1000, row.texts.at(i)));
        SubtitleBatchRequest request;
        request.action = row.action;
        request.query = row.query;
        request.value = row.value;
        EXPECT_EQ(applySubtitleBatch(project, request), row.changed);
        QStringList texts;
        for (const TextClip& clip : project.texts)
            texts.append(clip.text);
        EXPECT_EQ(texts, row.expectedTexts);
    }
}

TEST(SubtitleCueEdits, HighlightsBilingualAndWhoTakesPart)
{
    Project project = cueProject();
    project.texts[0].text = "这是重点";
    project.texts[1].text = "没有";
    project.texts[1].highlights = {"old"};
    project.texts[2].text = "关键 and 结尾, 重点";

    // Listed words replace the highlights; only words in the cue, each once.
    SubtitleBatchRequest listed;
    // Words are split at the comma, the full-width comma and the newline. The repeated word is
    // stored once, and the third cue gets its words in the order listed here, not in the order of
    // its text.
    listed.value = "重点, 关键，结尾\n重点";
    listed.automaticHighlights.insert("a", {"ignored"});
    Project words = project;
    // The action is not set, so the request's default is the highlighting. The second cue counts
    // as changed because it loses "old", although it gains nothing.
    EXPECT_EQ(applySubtitleBatch(words, listed), 3);
    EXPECT_EQ(words.texts[0].highlights, QStringList{"重点"});
    EXPECT_TRUE(words.texts[1].highlights.isEmpty());
    EXPECT_EQ(words.texts[2].highlights, (QStringList{"重点", "关键", "结尾"}));
    EXPECT_TRUE(words.texts[3].highlights.isEmpty()) << "a plain title takes no part";

    // Without words the automatic ones are taken, empty for a cue without an entry.
    SubtitleBatchRequest automatic;
    automatic.automaticHighlights.insert("a", {"重点"});
    Project picked = project;
    // The first cue gains a word and the second loses its old one. The third had no highlights and
    // gets none, so it is not counted.
    EXPECT_EQ(applySubtitleBatch(picked, automatic), 2);
    EXPECT_EQ(picked.texts[0].highlights, QStringList{"重点"});
    EXPECT_TRUE(picked.texts[1].highlights.isEmpty());

    SubtitleBatchRequest clear;
    clear.action = SubtitleBatch::ClearHighlights;
    Project cleared = project;
    EXPECT_EQ(applySubtitleBatch(cleared, clear), 1);
    EXPECT_EQ(applySubtitleBatch(cleared, clear), 0);

    // The bilingual flag goes to the cues with a distinct source text only.
    Project bilingual = project;
    bilingual.texts[0].subtitle.insert("sourceText", "This is the point");
    bilingual.texts[0].subtitle.insert("bilingual", true);
    bilingual.texts[1].subtitle.insert("sourceText", "没有");
    bilingual.texts[2].subtitle.insert("sourceText", "key");
    SubtitleBatchRequest off;
    off.action = SubtitleBatch::Bilingual;
    off.bilingual = false;
    EXPECT_EQ(applySubtitleBatch(bilingual, off), 2);
    EXPECT_EQ(bilingual.texts[0].subtitle.value("bilingual"), QJsonValue(false));
    EXPECT_EQ(bilingual.texts[2].subtitle.value("bilingual"), QJsonValue(false));
    EXPECT_FALSE(bilingual.texts[1].subtitle.contains("bilingual"));

    // Locked lanes, the tracked cue and, for the selected replace, unselected cues stay.
    Project skipped = cueProject();
    skipped.texts.append(cueOn("d", 1, 5000, 500, "hello d"));
    skipped.texts[0].text = "hello a";
    skipped.texts[1].text = "hello b";
    skipped.texts[2].text = "hello c";
    SubtitleBatchRequest replace;
    replace.action = SubtitleBatch::Replace;
    replace.query = "hello";
    replace.value = "bye";
    replace.trackedTextId = "b";
    skipped.textTracks[1].locked = true;
    // A copy, so that the second request starts from the same texts. Here the first and third cues
    // change: the second is tracked and the fifth sits on the locked lane.
    Project all = skipped;
    EXPECT_EQ(applySubtitleBatch(all, replace), 2);
    EXPECT_EQ(all.texts[1].text, QStringLiteral("hello b"));
    EXPECT_EQ(all.texts[4].text, QStringLiteral("hello d"));
    replace.action = SubtitleBatch::ReplaceSelected;
    // Being selected does not override the lock: d is listed but stays, and c is the one cue that
    // changes.
    replace.selectedTextIds = {"c", "d"};
    EXPECT_EQ(applySubtitleBatch(skipped, replace), 1);
    EXPECT_EQ(skipped.texts[2].text, QStringLiteral("bye c"));
    EXPECT_EQ(skipped.texts[0].text, QStringLiteral("hello a"));
}

TEST(SubtitleCueCommands, EachEditIsOneUndoStepWithItsSelection)
{
    OpenedEditor editor(cueProject());
    // Selects a cue other than the one deleted, to show that deleting leaves an unrelated
    // selection alone.
    editor->selectTextClip("a");
    ASSERT_TRUE(editor->deleteSubtitle("b"));
    EXPECT_EQ(ids(editor.current()), (QStringList{"a", "c", "title"}));
    EXPECT_EQ(editor->selectedTextIdList(), QStringList{"a"});
    EXPECT_EQ(editor.undoDepth(), 1);

    ASSERT_TRUE(editor->insertSubtitleAfter("a"));
    const TextClip made = editor.current().texts.last();
    EXPECT_EQ(made.startMs, 1000);
    // With b deleted the next cue starts at 5000, which leaves 4000 ms after a, so the new cue
    // gets the full 3000 rather than the 1200 it would have had before.
    EXPECT_EQ(made.durationMs, 3000);
    EXPECT_EQ(editor->selectedTextIdList(), QStringList{made.id});
    EXPECT_EQ(editor->playhead(), 1000);
    EXPECT_EQ(editor.undoDepth(), 2);

    // After the deletion, index 1 is the cue c, "um, third". Its comma is no part of the filler
    // and remains.
    EXPECT_EQ(editor->subtitleAction("fillers"), 1);
    EXPECT_EQ(editor.current().texts[1].text, QStringLiteral(", third"));
    EXPECT_EQ(editor.undoDepth(), 3);
    EXPECT_EQ(editor->subtitleAction("highlight", "", "hello"), 1);
    EXPECT_EQ(editor.current().texts[0].highlights, QStringList{"hello"});
    // The first argument chooses the cue that contains "hello", and without listed words the
    // automatic ones are used. They have to differ from the stored highlight, or the call would
    // return 0 and add no undo step.
    EXPECT_EQ(editor->subtitleAction("highlight", "hello"), 1) << "automatic words replace the listed ones";
    EXPECT_EQ(editor.undoDepth(), 5);

    // Five steps were made, so five undos follow. The first brings back the listed highlight, and
    // the rest return to the texts the editor was opened with.
    editor->undo();
    EXPECT_EQ(editor.current().texts[0].highlights, QStringList{"hello"});
    editor->undo();
    editor->undo();
    editor->undo();
    editor->undo();
    EXPECT_EQ(editor.current().texts, cueProject().texts);

    // The bilingual flag follows the selected cue: switched on when it has none.
    Project bilingual = cueProject();
    // Only a cue with a source text of its own can take the flag, so it is added before the editor
    // opens the project.
    bilingual.texts[0].subtitle.insert("sourceText", "one");
    OpenedEditor second(bilingual);
    second->selectTextClip("a");
    EXPECT_EQ(second->subtitleAction("bilingual"), 1);
    EXPECT_EQ(second.current().texts[0].subtitle.value("bilingual"), QJsonValue(true));
    EXPECT_EQ(second->subtitleAction("bilingual"), 1);
    EXPECT_EQ(second.current().texts[0].subtitle.value("bilingual"), QJsonValue(false));
}

TEST(SubtitleCueCommands, Refusals)
{
    // Opened without waiting, so the editor is still busy and has to turn down each kind of edit.
    OpenedEditor opening(cueProject(), false);
    ASSERT_TRUE(opening->isBusy());
    EXPECT_FALSE(opening->deleteSubtitle("a"));
    EXPECT_FALSE(opening->insertSubtitleAfter("a"));
    EXPECT_EQ(opening->subtitleAction("fillers"), 0);
    // From here on the editor is ready, and the rows below are refused for their own reasons
    // rather than for being busy.
    opening.waitUntilOpen();

    const QString tooLong(4001, u'a');
    const struct {
        const char* name;
        // The name is matched exactly, with its case: "Fillers" is unknown while "fillers" works.
        QString action;
        QString query;
        QString value;
    } actions[] = {
        {"unknownAction", "Fillers", "", ""},
        {"queryTooLong", "fillers", tooLong, ""},
        {"valueTooLong", "highlight", "", tooLong},
        {"emptyReplaceQuery", "replace", "", "x"},
        {"emptySelectedReplaceQuery", "replaceSelected", "", "x"},
        {"nothingChanges", "clearHighlights", "", ""},
    };
    for (const auto& row : actions)
        EXPECT_EQ(opening->subtitleAction(row.action, row.query, row.value), 0) << row.name;

    Project locked = cueProject();
    locked.textTracks[0].locked = true;
    OpenedEditor lockedEditor(locked);
    EXPECT_FALSE(lockedEditor->deleteSubtitle("a"));
    EXPECT_FALSE(lockedEditor->insertSubtitleAfter("a"));
    EXPECT_EQ(lockedEditor->subtitleAction("fillers"), 0);

    Project full = cueProject();
    full.texts.append(cueOn("d", 0, 6000, 500));
    while (full.textTracks.size() < 256) {
        // The clip is added before its lane because the lane count, read before the append, is the
        // index of the coming lane. This gives t2 to t255, so none of the 256 lanes is empty.
        full.texts.append(
            textOn(QStringLiteral("t%1").arg(full.textTracks.size()), int(full.textTracks.size()), 0, 100));
        full.textTracks.append(TrackState{});
    }
    OpenedEditor fullEditor(full);
    // The cue c is directly followed by d and would need a 257th lane, whereas a still has its
    // 1200 ms gap.
    EXPECT_FALSE(fullEditor->insertSubtitleAfter("c"));
    EXPECT_TRUE(fullEditor->insertSubtitleAfter("a")) << "room on its own lane needs no new one";
    // A refused command must not leave an undo step, not even one without effect.
    EXPECT_EQ(opening.undoDepth() + lockedEditor.undoDepth(), 0);
}

} // namespace
} // namespace tesk
