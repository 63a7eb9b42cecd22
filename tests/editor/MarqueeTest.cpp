/*
 * Tests selecting with a band dragged across the timeline. The first part calls marqueeHits, which
 * turns a time span, the covered rows and a base selection into clip indices, audio indices and
 * text ids. The second part drives the editor's begin, update and end calls, where the band's
 * selection is shown during the gesture but committed only at its end, or dropped on cancel. Both
 * parts use one small project whose group "g" spans a clip, an audio clip and a text.
 */
#include "editor/Selection/Marquee.h"

#include "TimelineBuilder.h"

#include <gtest/gtest.h>

namespace tesk {
namespace {

// A row of the timeline as the band reports it. Text lanes have negative codes: -101 is text lane
// 1.
QVariantMap row(int lane, bool audio = false)
{
    return {{QStringLiteral("lane"), lane}, {QStringLiteral("audio"), audio}};
}

// Clips "v" 1000-3000 (lane 0) and "g1" 8000-9000 (lane 1, group "g"); audio "a" 1000-3000
// (lane 0) and "g2" 20000-21000 (group "g"); texts "t" 1000-3000 on text lane 1 and "g3" on
// text lane 0 far away (group "g").
Project marqueeProject()
{
    Timeline timeline = Timeline()
                            .clip("v", 0, 1000, 2000)
                            .clip("g1", 1, 8000, 1000)
                            .audio("a", 0, 1000, 2000)
                            .audio("g2", 0, 20000, 1000);
    timeline.text("g3", 0, 40000, 1000).text("t", 1, 1000, 2000);
    Project project = timeline.project;
    // The indices follow the order of the builder calls above: "g3" was added before "t" and so is
    // texts[0].
    project.clips[1].groupId = QStringLiteral("g");
    project.music[1].groupId = QStringLiteral("g");
    project.texts[0].groupId = QStringLiteral("g");
    return project;
}

TEST(Marquee, Hits)
{
    const Project project = marqueeProject();
    // Selections are written as clips, audio, texts. Both ends of the span are exclusive: "v" ends
    // at 3000, so a band from 2999 meets it and one from 3000 does not. In
    // aGroupMemberBringsTheWholeGroup the band meets only "g1"; "g2" at 20000 and "g3" at 40000
    // come in through the group. The base is widened in the same way, even when the band itself
    // meets nothing.
    const struct {
        const char* name;
        qint64 first;
        qint64 last;
        QVariantList rows;
        SelectionLists base;
        SelectionLists expected;
    } rows[] = {
        {"overlapIsAHit", 2999, 5000, {row(0)}, {}, {{0}, {}, {}}},
        {"touchingTheEndIsNoHit", 3000, 5000, {row(0)}, {}, {}},
        {"touchingTheStartIsNoHit", 0, 1000, {row(0)}, {}, {}},
        {"swappedTimes", 5000, 2999, {row(0)}, {}, {{0}, {}, {}}},
        {"audioRow", 0, 5000, {row(0, true)}, {}, {{}, {0}, {}}},
        {"textLaneCodeWinsOverAudio", 0, 5000, {row(-101, true)}, {}, {{}, {}, {"t"}}},
        {"missingLaneReadsAsZero", 0, 5000, {QVariantMap{}}, {}, {{0}, {}, {}}},
        {"uncoveredRowsAreNotHit", 0, 5000, {row(1)}, {}, {}},
        {"aGroupMemberBringsTheWholeGroup", 8500, 8600, {row(1)}, {}, {{1}, {1}, {"g3"}}},
        {"aBaseGroupMemberBringsItsGroup", 0, 10, {row(0)}, {{}, {1}, {}}, {{1}, {1}, {"g3"}}},
        {"theBaseStaysWhenTheBandLeavesIt", 50000, 60000, {row(0)}, {{0}, {}, {"t"}}, {{0}, {}, {"t"}}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(marqueeHits(project, r.base, r.first, r.last, r.rows), r.expected);
    }
}

TEST(Marquee, UnpositionedClipsLieEndToEnd)
{
    // Each clip is 4000 ms long; the second begins where the first ends, whatever its startMs.
    const Project project = projectWithClips(2);
    // The bands meet at 4000, the border between the clips, and each one hits a single clip.
    EXPECT_EQ(marqueeHits(project, {}, 4000, 4100, {row(0)}).clips, QList<int>{1});
    EXPECT_EQ(marqueeHits(project, {}, 3900, 4000, {row(0)}).clips, QList<int>{0});
}

struct MarqueeFixture : OpenedEditor {
    MarqueeFixture()
        : OpenedEditor(marqueeProject())
    {
    }
};

TEST(MarqueeCommands, NonAdditiveStartsEmptyAndCommits)
{
    MarqueeFixture editor;
    editor->selectIndices({0}, {}, {});
    // Created after the selection above, so the counts start with the gesture. They are running
    // totals, not counts per step.
    SignalRecorder recorder(editor.editor.get());
    editor->beginTimelineMarquee(false);
    EXPECT_EQ(recorder.count("timelineSelectionChanged"), 1);
    EXPECT_TRUE(editor->selectedClipVariants().isEmpty());

    editor->updateTimelineMarquee(0, 5000, {row(0, true)});
    EXPECT_EQ(editor->selectedAudioVariants(), QVariantList{0});
    EXPECT_EQ(recorder.count("timelineSelectionChanged"), 2);
    // The same band again says nothing.
    editor->updateTimelineMarquee(5000, 0, {row(0, true)});
    // Swapped ends describe the same span, so the hits are equal and no signal is due.
    EXPECT_EQ(recorder.count("timelineSelectionChanged"), 2);
    // Texts alone go through the text lane model.
    editor->updateTimelineMarquee(0, 5000, {row(0, true), row(-101)});
    EXPECT_EQ(editor->selectedTextIdList(), QStringList{"t"});
    EXPECT_EQ(recorder.count("timelineSelectionChanged"), 2);
    // The committed selection, which the next undo point records, has not moved yet.
    EXPECT_EQ(editor->captureHistory().clipIds, QStringList{"v"});

    // Once through the selection's own relay, once for the end of the gesture.
    editor->endTimelineMarquee(true);
    // The total was 2 before the end of the gesture, and the two signals of the commit make 4.
    EXPECT_EQ(recorder.count("timelineSelectionChanged"), 4);
    // "v" was selected before the gesture; a band that is not additive replaces that selection on
    // commit.
    EXPECT_TRUE(editor->selectedClipIndexList().isEmpty());
    EXPECT_EQ(editor->selectedAudioIndexList(), QList<int>{0});
    EXPECT_EQ(editor->selectedTextIdList(), QStringList{"t"});
    // Outside a gesture nothing happens.
    editor->updateTimelineMarquee(0, 50000, {row(0)});
    editor->endTimelineMarquee(true);
    EXPECT_EQ(editor->selectedAudioIndexList(), QList<int>{0});
}

TEST(MarqueeCommands, AdditiveKeepsTheSelectionAndCancelRestoresIt)
{
    MarqueeFixture editor;
    editor->selectIndices({0}, {}, {});
    SignalRecorder recorder(editor.editor.get());
    editor->beginTimelineMarquee(true);
    // An additive gesture starts from what is already selected, so beginning it changes nothing
    // and stays silent.
    EXPECT_EQ(recorder.count("timelineSelectionChanged"), 0);
    EXPECT_EQ(editor->selectedClipVariants(), QVariantList{0});
    editor->updateTimelineMarquee(8500, 8600, {row(1)});
    // The band meets "g1" alone. Clip 0 comes from the base, and "g3" through the group.
    EXPECT_EQ(editor->selectedClipVariants(), (QVariantList{0, 1}));
    EXPECT_EQ(editor->selectedTextIdList(), QStringList{"g3"});

    editor->endTimelineMarquee(false);
    EXPECT_EQ(editor->selectedClipVariants(), QVariantList{0});
    EXPECT_TRUE(editor->selectedTextIdList().isEmpty());
    // Cancelling has nothing to undo in the committed selection, which the updates never moved, so
    // its own signal is not sent.
    EXPECT_EQ(recorder.count("selectionChanged"), 0);
}

} // namespace
} // namespace tesk
