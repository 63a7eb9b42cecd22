/*
 * Table-driven checks of the free functions that build and interpret an editor selection. A
 * request arrives as loose QVariant lists, becomes sorted clip and audio indices plus text ids,
 * and grows by group membership; from those lists come the toggles and the single-item focus, and
 * from the focus the source asset. The functions share no state: each gets the project and the
 * present selection as arguments, so a test builds a project, adjusts a few fields and compares
 * results.
 */
#include "editor/Selection/SelectionModel.h"

#include "EditorTestSupport.h"

#include <gtest/gtest.h>

namespace tesk {
namespace {

// The id doubles as the text, and an empty group means the clip belongs to no group.
TextClip textClip(const QString& id, const QString& group = {})
{
    TextClip clip;
    clip.id = id;
    clip.text = id;
    clip.durationMs = 1000;
    clip.groupId = group;
    return clip;
}

// Clips 0..3 (clip-1 and clip-3 in group "g"), audio a0..a2 (a1 in "g"),
// texts t0..t2 (t2 in "g", t1 in "h" with clip-2).
Project groupedProject()
{
    Project project = projectWithClips(4);
    project.clips[1].groupId = QStringLiteral("g");
    project.clips[3].groupId = QStringLiteral("g");
    project.clips[2].groupId = QStringLiteral("h");
    // Audio starts 5000 ms apart and lasts 3000 ms: a0 0-3000, a1 5000-8000, a2 10000-13000.
    for (int i = 0; i < 3; ++i)
        project.music.append(musicClip(QStringLiteral("a%1").arg(i), QStringLiteral("asset-0"), i * 5000, 3000));
    project.music[1].groupId = QStringLiteral("g");
    project.texts = {textClip(QStringLiteral("t0")), textClip(QStringLiteral("t1"), QStringLiteral("h")),
        textClip(QStringLiteral("t2"), QStringLiteral("g"))};
    project.textTracks = {TrackState{}};
    return project;
}

struct ResolveRow {
    const char* name;
    QVariantList videos;
    QVariantList audio;
    QVariantList texts;
    SelectionLists expected;
};

TEST(SelectionModel, ResolvesRequestsAgainstTheProject)
{
    const Project project = groupedProject();
    // Group members join after the request is filtered. In the first row 9, -1 and the second 2
    // drop out, then clip 2 pulls in t1 through "h". In the second row audio 1.0 counts as index 1
    // and brings clips 1 and 3 and t2 through "g"; 0.5 or an empty QVariant read as 0 would
    // wrongly add clip 0, and the string "2" would add a2.
    const QList<ResolveRow> rows = {
        {"duplicatesAndOutOfRangeDropped", {2, 0, 2, 9, -1}, {}, {}, {{0, 2}, {}, {QStringLiteral("t1")}}},
        {"nonIntegerEntriesDropped", {0.5, QStringLiteral("x"), true, QVariant()}, {1.0, QStringLiteral("2")}, {},
            {{1, 3}, {1, 2}, {QStringLiteral("t2")}}},
        {"wholeDoublesCount", {0.0}, {}, {}, {{0}, {}, {}}},
        {"unknownAndRepeatedTextIdsDropped", {}, {},
            {QStringLiteral("t0"), QStringLiteral("nope"), QStringLiteral("t0")}, {{}, {}, {QStringLiteral("t0")}}},
        {"clipGroupReachesAudioAndText", {3}, {}, {}, {{1, 3}, {1}, {QStringLiteral("t2")}}},
        {"audioGroupReachesClipsAndText", {}, {1}, {}, {{1, 3}, {1}, {QStringLiteral("t2")}}},
        {"textGroupReachesClipsAndAudio", {}, {}, {QStringLiteral("t2")}, {{1, 3}, {1}, {QStringLiteral("t2")}}},
        {"requestedTextsFirstThenGroupMembers", {2}, {}, {QStringLiteral("t0")},
            {{2}, {}, {QStringLiteral("t0"), QStringLiteral("t1")}}},
        {"twoGroupsAtOnce", {2}, {1}, {}, {{1, 2, 3}, {1}, {QStringLiteral("t1"), QStringLiteral("t2")}}},
        {"indexListsSorted", {3, 0}, {2, 0}, {}, {{0, 1, 3}, {0, 1, 2}, {QStringLiteral("t2")}}},
        {"emptyRequestSelectsNothing", {}, {}, {}, {}},
    };
    for (const ResolveRow& row : rows) {
        const SelectionLists lists = resolvedSelection(project, row.videos, row.audio, row.texts);
        EXPECT_EQ(lists.clips, row.expected.clips) << row.name;
        EXPECT_EQ(lists.audio, row.expected.audio) << row.name;
        EXPECT_EQ(lists.texts, row.expected.texts) << row.name;
    }
}

struct EqualityRow {
    const char* name;
    QVariantList videos;
    QVariantList audio;
    QVariantList texts;
    bool same;
};

TEST(SelectionModel, TellsWhenARequestNamesThePresentSelection)
{
    // The texts are deliberately not in alphabetical order, because text lists keep their order
    // while index lists are sorted.
    const SelectionLists present{{0, 2}, {1}, {QStringLiteral("b"), QStringLiteral("a")}};
    // Order is ignored but the count is not: {0, 2, 2} has three entries against two and is a
    // different request, even though resolving it would drop the repeat. An unusable entry
    // likewise makes the answer false instead of being skipped.
    const QList<EqualityRow> rows = {
        {"asSent", {0, 2}, {1}, {QStringLiteral("b"), QStringLiteral("a")}, true},
        {"otherOrder", {2, 0}, {1}, {QStringLiteral("a"), QStringLiteral("b")}, true},
        {"wholeDoubles", {2.0, 0.0}, {1.0}, {QStringLiteral("b"), QStringLiteral("a")}, true},
        {"anotherClip", {0, 1}, {1}, {QStringLiteral("b"), QStringLiteral("a")}, false},
        {"aDuplicate", {0, 2, 2}, {1}, {QStringLiteral("b"), QStringLiteral("a")}, false},
        {"anUnusableEntry", {0, 2, QStringLiteral("x")}, {1}, {QStringLiteral("b"), QStringLiteral("a")}, false},
        {"fewerTexts", {0, 2}, {1}, {QStringLiteral("a")}, false},
        {"textCaseMatters", {0, 2}, {1}, {QStringLiteral("B"), QStringLiteral("a")}, false},
        {"noAudio", {0, 2}, {}, {QStringLiteral("b"), QStringLiteral("a")}, false},
    };
    for (const EqualityRow& row : rows)
        EXPECT_EQ(requestsPresentSelection(row.videos, row.audio, row.texts, present), row.same) << row.name;
}

struct FocusRow {
    const char* name;
    SelectionLists lists;
    SelectionFocus expected;
};

TEST(SelectionModel, SingleIndicesFollowTheSelection)
{
    Project project = groupedProject();
    // Asset indices now differ from item indices, so clip 2 must report asset 3 and audio 2 asset
    // 1; a result that copied the item's own index would fail.
    project.clips[2].assetId = QStringLiteral("asset-3");
    project.music[2].assetId = QStringLiteral("asset-1");
    project.music[1].assetId = QStringLiteral("missing");
    // The four values differ from each other, so a kept field can be told from a recomputed one.
    // In order they are the selected clip, the current clip, the selected audio and the selected
    // asset.
    const SelectionFocus before{5, 6, 7, 2};
    // A clip takes precedence over audio: with clips 2 and 3 and audio 0 selected, the first clip
    // sets both clip fields and the audio field stays -1. A missing asset gives -1 and does not
    // fall back to the earlier 2, while text or an empty selection keeps that 2.
    const QList<FocusRow> rows = {
        {"firstClipIsCurrentAndInspected", {{2, 3}, {0}, {}}, {2, 2, -1, 3}},
        {"audioOnlyKeepsTheCurrentClip", {{}, {2}, {}}, {-1, 6, 2, 1}},
        {"audioWithAMissingAsset", {{}, {1}, {}}, {-1, 6, 1, -1}},
        {"textOnlyClearsTheCurrentClip", {{}, {}, {QStringLiteral("t0")}}, {-1, -1, -1, 2}},
        {"nothingKeepsCurrentClipAndAsset", {}, {-1, 6, -1, 2}},
    };
    for (const FocusRow& row : rows)
        EXPECT_EQ(focusFor(project, row.lists, before), row.expected) << row.name;
}

TEST(SelectionModel, AdditiveClicksToggleWholeGroups)
{
    const Project project = groupedProject();
    // Clip 2 is listed without t1, its partner in "h". Removing the "g" items must not expand the
    // remaining ones again, so t1 stays out.
    const SelectionLists grouped{{1, 2, 3}, {0, 1}, {QStringLiteral("t0"), QStringLiteral("t2")}};
    // A selected member leaves with every item of its group, other items stay.
    EXPECT_EQ(toggledClip(project, grouped, 3), (SelectionLists{{2}, {0}, {QStringLiteral("t0")}}));
    // Clicking the audio member gives the same result as clicking the clip, since the shared group
    // decides what leaves.
    EXPECT_EQ(toggledMusic(project, grouped, 1), (SelectionLists{{2}, {0}, {QStringLiteral("t0")}}));
    // An ungrouped selected item leaves alone.
    EXPECT_EQ(toggledMusic(project, grouped, 0), (SelectionLists{{1, 2, 3}, {1}, grouped.texts}));
    // An unselected item is appended to the present lists, texts included.
    const SelectionLists texts{{}, {}, {QStringLiteral("t0")}};
    EXPECT_EQ(toggledClip(project, texts, 0), (SelectionLists{{0}, {}, {QStringLiteral("t0")}}));
    EXPECT_EQ(toggledMusic(project, texts, 2), (SelectionLists{{}, {2}, {QStringLiteral("t0")}}));
}

TEST(SelectionModel, ContentDurationCountsAudioBeyondTheClips)
{
    Project project = projectWithClips(2); // 8000 ms end to end
    EXPECT_EQ(contentDuration(project), 8000);
    project.music = {musicClip(QStringLiteral("m"), QStringLiteral("asset-0"), 7000, 5000)};
    // The later end wins: the audio ends at 7000 + 5000 = 12000, past the clips' 8000. Started at
    // 1000 it ends at 6000, and the clips decide again.
    EXPECT_EQ(contentDuration(project), 12000);
    project.music[0].startMs = 1000;
    EXPECT_EQ(contentDuration(project), 8000);
}

struct SourceTimeRow {
    const char* name;
    qint64 time;
    qint64 expected;
};

TEST(SelectionModel, SourceTimeIsClampedToTheClip)
{
    Project project = projectWithClips(2);
    project.clips[1].inMs = 1000; // clip 1: media 1000-4000 at 4000-7000
    // Inside the clip the time is the in point plus the distance from the start: 5500 - 4000 +
    // 1000 = 2500. At 9000 the same sum would be 6000, so it is held at the out point, 4000.
    const QList<SourceTimeRow> rows = {
        {"beforeTheClipGivesInPoint", 0, 1000},
        {"atTheStart", 4000, 1000},
        {"inside", 5500, 2500},
        {"pastTheEndGivesOutPoint", 9000, 4000},
    };
    for (const SourceTimeRow& row : rows)
        EXPECT_EQ(tSourceTime(project, 1, row.time), row.expected) << row.name;
}

struct SourceRow {
    const char* name;
    int clip;
    int asset;
    QString expected;
};

TEST(SelectionModel, TheSourceIsTheSelectedClipsAssetElseTheLibraryAsset)
{
    Project project = projectWithClips(2);
    project.clips[1].assetId = QStringLiteral("missing");
    const QList<SourceRow> rows = {
        {"nothing selected shows nothing", -1, -1, {}},
        {"a library asset alone", -1, 1, QStringLiteral("asset-1")},
        {"the clip wins over the library asset", 0, 1, QStringLiteral("asset-0")},
        {"a clip whose asset is gone shows nothing, not the library asset", 1, 0, {}},
        {"indices past the lists show nothing", 5, 7, {}},
    };
    for (const SourceRow& row : rows) {
        SelectionFocus focus;
        focus.selectedClip = row.clip;
        focus.selectedAsset = row.asset;
        const Asset* source = selectedSourceOf(project, focus);
        // No source comes back as a null pointer, which must be tested before the id is read; it
        // is compared as an empty string, as the rows with {} expect.
        EXPECT_EQ(source ? source->id : QString(), row.expected) << row.name;
    }
}

} // namespace
} // namespace tesk
