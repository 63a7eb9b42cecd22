/*
 * Checks cutting and trimming at the playhead, first with splitIn and trimIn, which change a
 * Project in place and return whether anything was cut, then with the editor commands built around
 * them. The free functions take lists of main clip indices, audio indices and text ids, and pass
 * over entries that are locked, missing or too short to cut. The commands add what a bare Project
 * cannot show: the selection, undo steps, status texts, the magnet that closes gaps, and refusal
 * while a clip or the editor is busy.
 */
#include "editor/Timeline/ClipCuts.h"

#include "../media/MediaFixtures.h"
#include "TimelineBuilder.h"

#include <gtest/gtest.h>

namespace tesk {
namespace {

using testing::MediaFixtures;

TEST(ClipCuts, OneFrame)
{
    // A frame's length is rounded up to whole milliseconds: 1000 / 30 = 33.3 gives 34, and 1000 /
    // 60 = 16.7 gives 17. The result is at least 1, which also covers a rate of 0, where there is
    // nothing to divide by.
    EXPECT_EQ(oneFrameMs(30), 34);
    EXPECT_EQ(oneFrameMs(25), 40);
    EXPECT_EQ(oneFrameMs(60), 17);
    EXPECT_EQ(oneFrameMs(1000), 1);
    EXPECT_EQ(oneFrameMs(5000), 1);
    EXPECT_EQ(oneFrameMs(0), 1);
}

// One cut of the same 8000 ms clip. When cut is false the four source times are not read, because
// the project must then equal its earlier copy.
struct MainSplitRow {
    const char* name;
    double frameRate;
    bool reversed;
    qint64 at; // ms after the clip's start at 1000
    bool cut;
    // Source times in ms of the two pieces. In a reversed clip the left piece plays the end of the
    // source: a cut 3000 in gives it 9000 - 3000 = 6000 to 9000, and the right piece gets 1000 to
    // 6000.
    qint64 leftIn, leftOut, rightIn, rightOut;
};

TEST(ClipCuts, SplitMainClips)
{
    // Clip "v": start 1000, source 1000-9000, fades 500 / 600, one envelope at offset 4000.
    const QList<MainSplitRow> rows = {
        {"normal", 30, false, 3000, true, 1000, 4000, 4000, 9000},
        {"reversed", 30, true, 3000, true, 6000, 9000, 1000, 6000},
        {"oneFrameShortAt30", 30, false, 33, false, 0, 0, 0, 0},
        {"oneFrameAt30", 30, false, 34, true, 1000, 1034, 1034, 9000},
        {"oneFrameShortAt25", 25, false, 39, false, 0, 0, 0, 0},
        {"oneFrameAt25", 25, false, 40, true, 1000, 1040, 1040, 9000},
        {"oneFrameBeforeTheEnd", 30, false, 8000 - 34, true, 1000, 8966, 8966, 9000},
        {"lessThanOneFrameBeforeTheEnd", 30, false, 8000 - 33, false, 0, 0, 0, 0},
        {"beforeTheClip", 30, false, -10, false, 0, 0, 0, 0},
    };
    for (const MainSplitRow& row : rows) {
        SCOPED_TRACE(row.name);
        Timeline timeline = Timeline().clip("v", 0, 1000, 8000);
        Project& project = timeline.project;
        project.canvasFrameRate = row.frameRate;
        Clip& clip = project.clips[0];
        clip.inMs = 1000;
        clip.outMs = 9000;
        clip.reversed = row.reversed;
        clip.fadeInMs = 500;
        clip.fadeOutMs = 600;
        clip.audioFades = {{4000, 1000, 100, 100}};
        clip.markers = {1500, 7000};
        clip.timing = QJsonObject{{QStringLiteral("speed"), 2.0}};
        // Taken after the whole setup, so that a refused split can be compared field by field with
        // what went in.
        const Project before = project;

        ASSERT_EQ(splitIn(project, {{0}, {}, {}}, 1000 + row.at, true), row.cut);
        if (!row.cut) {
            EXPECT_EQ(project, before);
            continue;
        }
        ASSERT_EQ(project.clips.size(), 2);
        const Clip& left = project.clips[0];
        const Clip& right = project.clips[1];
        EXPECT_EQ(left.id, QStringLiteral("v"));
        EXPECT_NE(right.id, left.id);
        // 36 characters is the length of a UUID written with hyphens and without braces. The left
        // piece keeps the old id, so whatever refers to the clip by id now means the left piece.
        EXPECT_EQ(right.id.size(), 36);
        EXPECT_EQ((QList<qint64>{left.inMs, left.outMs, right.inMs, right.outMs}),
            (QList<qint64>{row.leftIn, row.leftOut, row.rightIn, row.rightOut}));
        EXPECT_EQ(left.startMs, 1000);
        EXPECT_EQ(right.startMs, 1000 + row.at);
        // The left piece loses its fade-out, the right one its fade-in; both then fit.
        EXPECT_EQ(left.fadeInMs, std::min<qint64>(500, row.at - 1));
        EXPECT_EQ(left.fadeOutMs, 0);
        EXPECT_EQ(right.fadeInMs, 0);
        // A fade may be at most one millisecond shorter than its piece. Cut 34 ms in, the left
        // piece keeps 33 of its 500 ms fade-in. Cut 34 ms before the end, the right piece keeps 33
        // of its 600 ms fade-out.
        EXPECT_EQ(right.fadeOutMs, std::min<qint64>(600, 8000 - row.at - 1));
        // Envelopes move with the right piece's start; nothing else changes.
        EXPECT_EQ(left.audioFades.first().offset, 4000);
        // Offsets count from the clip's start on the timeline, so the shift is the same for a
        // reversed clip. They may turn negative: a cut at 7966 leaves 4000 - 7966 = -3966.
        EXPECT_EQ(right.audioFades.first().offset, 4000 - row.at);
        // Main clip markers go to the right piece unshifted and unfiltered, unlike the markers of
        // text clips, which the next test expects to be divided.
        EXPECT_EQ(right.markers, clip.markers);
        EXPECT_EQ(right.timing, clip.timing);
        EXPECT_EQ(right.reversed, row.reversed);
    }
}

TEST(ClipCuts, SplitSeamsAudioAndTexts)
{
    Timeline timeline = Timeline().clip("v", 0, 0, 4000).clip("next", 0, 4000, 4000).audio("a", 0, 0, 4000);
    timeline.text("t", 0, 2000, 2000);
    Project& project = timeline.project;
    // The seam between "v" and "next" lives on "next"; "v" holds the seam of its own left neighbour.
    project.clips[1].transform.visual.insert(
        QStringLiteral("seamTransition"), QJsonObject{{QStringLiteral("left"), QStringLiteral("v")}});
    project.clips[0].transform.visual.insert(
        QStringLiteral("seamTransition"), QJsonObject{{QStringLiteral("left"), QStringLiteral("before")}});
    project.texts[0].markers = {500, 1500};
    project.music[0].fadeInMs = 2500;

    // One call cuts three kinds of item at 3000. The third list holds text ids, while the first
    // two hold indices.
    ASSERT_TRUE(splitIn(project, {{0}, {0}, {"t"}}, 3000, true));
    ASSERT_EQ(project.clips.size(), 3);
    // The new piece is appended, so "next" keeps index 1 and indices collected before the split
    // still point to the same clips.
    const Clip& right = project.clips[2];
    // "next" now touches the right piece, so its seam has to name the new id. Left as "v", it
    // would point to a clip that is no longer its neighbour.
    EXPECT_EQ(project.clips[1].transform.visual.value("seamTransition").toObject().value("left").toString(), right.id);
    EXPECT_FALSE(right.transform.visual.contains(QStringLiteral("seamTransition")));
    EXPECT_EQ(project.clips[0].transform.visual.value("seamTransition").toObject().value("left").toString(),
        QStringLiteral("before"));

    ASSERT_EQ(project.music.size(), 2);
    EXPECT_EQ(project.music[0].outMs, 3000);
    EXPECT_EQ(project.music[0].fadeInMs, 2500);
    EXPECT_EQ(project.music[1].startMs, 3000);
    EXPECT_EQ(project.music[1].inMs, 3000);

    ASSERT_EQ(project.texts.size(), 2);
    EXPECT_EQ(project.texts[0].durationMs, 1000);
    // The cut lies 1000 ms into the text. Marker 500 stays on the left, and marker 1500 goes to
    // the right piece as 1500 - 1000 = 500.
    EXPECT_EQ(project.texts[0].markers, QList<qint64>{500});
    EXPECT_EQ(project.texts[1].startMs, 3000);
    EXPECT_EQ(project.texts[1].durationMs, 1000);
    EXPECT_EQ(project.texts[1].markers, QList<qint64>{500});
}

TEST(ClipCuts, SplitOneMillisecondInAndSkippedRecords)
{
    const struct {
        const char* name;
        SelectionLists targets;
        // Passed on as the last argument of splitIn. When false, text clips stay whole even if the
        // target list names them, as the fourth row shows.
        bool texts;
        std::function<void(Project&)> setup;
        bool cut;
        int clips, music, textCount;
    } rows[] = {
        {"audioOneMillisecondIn", {{}, {0}, {}}, true, [](Project&) {}, true, 1, 2, 1},
        {"textOneMillisecondIn", {{}, {}, {"t"}}, true, [](Project&) {}, true, 1, 1, 2},
        {"mainClipNeedsAFrame", {{0}, {}, {}}, true, [](Project&) {}, false, 1, 1, 1},
        {"givenClipOnlyLeavesTexts", {{}, {0}, {"t"}}, false, [](Project&) {}, true, 1, 2, 1},
        {"lockedAudioLane", {{}, {0}, {}}, true, [](Project& p) { p.track(true, 0).locked = true; }, false, 1, 1, 1},
        {"lockedTextLane", {{}, {}, {"t"}}, true, [](Project& p) { p.textTracks[0].locked = true; }, false, 1, 1, 1},
        {"indexOutOfRange", {{5}, {5}, {"gone"}}, true, [](Project&) {}, false, 1, 1, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Timeline timeline = Timeline().clip("v", 0, 1000, 4000).audio("a", 0, 1000, 4000);
        timeline.text("t", 0, 1000, 4000);
        Project& project = timeline.project;
        row.setup(project);
        // The items start at 1000, so the cut is 1 ms in. That is enough for audio and text, while
        // a main clip needs a full frame on both sides.
        EXPECT_EQ(splitIn(project, row.targets, 1001, row.texts), row.cut);
        EXPECT_EQ(project.clips.size(), row.clips);
        EXPECT_EQ(project.music.size(), row.music);
        EXPECT_EQ(project.texts.size(), row.textCount);
    }
}

TEST(ClipCuts, TrimToThePlayhead)
{
    const struct {
        const char* name;
        bool left;
        qint64 playhead;
        bool reversed;
        bool trimmed;
        // Expected values after the call; the rows that trim nothing repeat the starting values
        // 1000, 0, 4000 and 500.
        qint64 start, in, out, envelope;
    } rows[] = {
        {"right", false, 2000, false, true, 1000, 0, 1000, 500},
        {"left", true, 2000, false, true, 2000, 1000, 4000, -500},
        {"reversedRight", false, 2000, true, true, 1000, 3000, 4000, 500},
        {"reversedLeft", true, 2000, true, true, 2000, 0, 3000, -500},
        {"onTheStart", true, 1000, false, false, 1000, 0, 4000, 500},
        {"onTheEnd", false, 5000, false, false, 1000, 0, 4000, 500},
        {"outside", false, 9000, false, false, 1000, 0, 4000, 500},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Timeline timeline = Timeline().clip("v", 0, 1000, 4000);
        Project& project = timeline.project;
        project.clips[0].reversed = row.reversed;
        project.clips[0].audioFades = {{500, 200, 50, 50}};
        project.clips[0].fadeOutMs = 3500;
        // The clip covers 1000 to 5000, so the playhead is 1000 ms in. A right trim keeps the
        // first 1000 ms, which for a reversed clip is source 3000 to 4000. A left trim moves the
        // start to 2000 and the envelope back by 1000, from 500 to -500. A playhead exactly on
        // either edge trims nothing.
        EXPECT_EQ(trimIn(project, {{0}, {}, {}}, row.playhead, row.left), row.trimmed);
        const Clip& clip = project.clips[0];
        EXPECT_EQ((QList<qint64>{clip.startMs, clip.inMs, clip.outMs, clip.audioFades.first().offset}),
            (QList<qint64>{row.start, row.in, row.out, row.envelope}));
        // The 3500 ms fade-out no longer fits after a right trim to 1000 ms, so it has to shrink
        // to 999 or less.
        EXPECT_LE(clip.fadeOutMs, clip.outMs - clip.inMs - 1);
    }
}

TEST(ClipCuts, TrimTextClips)
{
    Timeline timeline = Timeline().text("t", 0, 1000, 3000).text("locked", 1, 1000, 3000);
    Project& project = timeline.project;
    project.texts[0].markers = {500, 1500, 2500};
    project.textTracks[1].locked = true;
    Project rightTrim = project;
    // The result is true because "t" was trimmed; the locked text in the same list is skipped and
    // does not make the call fail.
    ASSERT_TRUE(trimIn(rightTrim, {{}, {}, {"t", "locked"}}, 2000, false));
    EXPECT_EQ(rightTrim.texts[0].durationMs, 1000);
    // A right trim leaves the markers as they were.
    EXPECT_EQ(rightTrim.texts[0].markers, (QList<qint64>{500, 1500, 2500}));
    EXPECT_EQ(rightTrim.texts[1], project.texts[1]);

    ASSERT_TRUE(trimIn(project, {{}, {}, {"t"}}, 2000, true));
    EXPECT_EQ(project.texts[0].startMs, 2000);
    EXPECT_EQ(project.texts[0].durationMs, 2000);
    // A left trim moves the markers with the new start: 500 falls before it and is dropped, while
    // 1500 and 2500 become 500 and 1500.
    EXPECT_EQ(project.texts[0].markers, (QList<qint64>{500, 1500}));
}

// An open project at 30 fps: clip "v" 0-4000 and "w" 4000-8000 on the magnetic main track,
// nothing selected.
struct CutFixture : OpenedEditor {
    CutFixture()
        : OpenedEditor(Timeline().clip("v", 0, 0, 4000).clip("w", 0, 4000, 4000).project)
    {
        editor->clearClipSelection();
    }
    Project project() const { return current(); }
};

TEST(ClipCutCommands, SplitCommitsOneStepAndRefusesBusyClips)
{
    CutFixture editor;
    ASSERT_TRUE(editor->selectedClipIndexList().isEmpty());
    EXPECT_FALSE(editor->splitSelection(2000, -1, false)) << "nothing selected, nothing given";
    editor->selectIndices({0}, {}, {});
    // The index -1 means that no clip is given, so the selection decides what is cut.
    ASSERT_TRUE(editor->splitSelection(2000, -1, false));
    EXPECT_EQ(editor.project().clips.size(), 3);
    EXPECT_EQ(editor.undoDepth(), 1);
    EXPECT_EQ(editor->statusText(), QStringLiteral("已分割素材"));
    // The left piece stays selected, the right one is not.
    EXPECT_EQ(editor->selectedClipIndexList(), QList<int>{0});

    // A given clip is cut whatever is selected; a busy one refuses.
    ASSERT_TRUE(editor->beginClipOperation(QStringLiteral("w"), false, "test", "test"));
    EXPECT_FALSE(editor->splitSelection(6000, 1, false));
    EXPECT_EQ(editor.project().clips.size(), 3);
    EXPECT_TRUE(editor->splitSelection(1000, 0, false));
    EXPECT_EQ(editor.project().clips.size(), 4);

    // While an import probes its file the editor is busy and cuts nothing.
    editor->importVideos({QUrl::fromLocalFile(MediaFixtures::wav())});
    ASSERT_TRUE(editor->isBusy());
    EXPECT_FALSE(editor->splitSelection(500, 0, false));
    EXPECT_EQ(editor.project().clips.size(), 4);
    // Lets the probe end before the editor is destroyed at the end of the test.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor->isBusy(); }, 60000));
}

TEST(ClipCutCommands, TrimRunsTheMagnetAndKeepsBusyClipsStill)
{
    CutFixture editor;
    editor->selectIndices({0}, {}, {});
    editor->seekTimeline(1000);
    ASSERT_TRUE(editor->trimSelection(false));
    // The gap the trim left is closed.
    EXPECT_EQ(editor.project().clips[0].outMs, 1000);
    // Trimming "v" to 1000 ms pulls "w" from 4000 to 1000 within the same undo step, so a single
    // undo restores both.
    EXPECT_EQ(editor.project().clips[1].startMs, 1000);
    EXPECT_EQ(editor->statusText(), QStringLiteral("已裁剪右侧"));
    EXPECT_EQ(editor.undoDepth(), 1);
    editor->undo();
    EXPECT_EQ(editor.project().clips[1].startMs, 4000);

    // A busy clip later on the packed main track would move: the trim is refused.
    editor->selectIndices({0}, {}, {});
    editor->seekTimeline(1000);
    ASSERT_TRUE(editor->beginClipOperation(QStringLiteral("w"), false, "test", "test"));
    const Project before = editor.project();
    EXPECT_FALSE(editor->trimSelection(false));
    EXPECT_EQ(editor.project(), before);
    // The earlier undo took back the one step there was, so 0 shows that the refused trim recorded
    // nothing.
    EXPECT_EQ(editor.undoDepth(), 0);
}

} // namespace
} // namespace tesk
