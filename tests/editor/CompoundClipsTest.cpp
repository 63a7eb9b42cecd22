/*
 * Packs selections into compound clips with createdCompound, opens them with openedCompoundDraft
 * and takes them apart with dissolvedCompound, checking times, lanes, ids and limits. Timeline
 * builds the input projects. Packing and dissolving hand back a Project next to an outcome, while
 * opening changes the project it is given. A compound is a clip of a virtual asset whose library
 * entry names a timeline; tests read its content by restoring compoundState into a copy of the
 * project. Because indices shift and dissolved items get new ids, the helpers find clips by asset
 * or start time.
 */
#include "TimelineBuilder.h"

#include "editor/Timeline/CompoundClips.h"

#include <QJsonArray>

namespace tesk {
namespace {

const QString kSeam = QStringLiteral("seamTransition");

// Every clip, audio clip and text clip of `project` selected.
SelectionLists everything(const Project& project)
{
    // Clips and audio are selected by index, texts by id, so the lists fit only the project they
    // were made from.
    SelectionLists lists;
    for (int i = 0; i < project.clips.size(); ++i)
        lists.clips.append(i);
    for (int i = 0; i < project.music.size(); ++i)
        lists.audio.append(i);
    for (const TextClip& clip : project.texts)
        lists.texts.append(clip.id);
    return lists;
}

// `project` with the listed clips packed into a compound; fails the test when refused.
Project packed(const Project& project, const SelectionLists& lists, const QString& name = {})
{
    CreatedCompound created = createdCompound(project, lists, name);
    // EXPECT rather than ASSERT, since gtest's ASSERT macros return without a value and do not
    // compile in a function that returns one. A refused packing is recorded and the test goes on
    // with the project it got.
    EXPECT_EQ(created.outcome, CreatedCompound::Outcome::Created);
    return created.project;
}

int indexOf(const Project& project, const QString& assetId)
{
    // Gives the first match in list order, or -1. The builder's clips share the asset id "asset",
    // so a search for that finds whichever of them comes first.
    for (int i = 0; i < project.clips.size(); ++i) {
        if (project.clips.at(i).assetId == assetId)
            return i;
    }
    return -1;
}

// The compound clip a packing added: the clip of the last asset.
int compoundIndex(const Project& project)
{
    // Relies on packing to append its asset at the end, so call it before another asset is added.
    return indexOf(project, project.assets.last().id);
}

QJsonObject entryOf(const Project& project, const QString& assetId)
{
    return project.library.value(assetId).toObject();
}

Clip clipAt(const Project& project, qint64 start, int lane = -1)
{
    // A negative lane matches every lane. Without a match the failure is recorded and a default
    // clip returned, so later checks in the test still run.
    for (const Clip& clip : project.clips) {
        if (clip.startMs == start && (lane < 0 || clip.lane == lane))
            return clip;
    }
    ADD_FAILURE() << "no clip at " << start;
    return {};
}

QJsonObject seam(const QString& id, const QString& left)
{
    // The seam sits on the right-hand clip and names its left neighbour by clip id, which is why
    // dissolving has to rewrite it when ids change.
    return {{QStringLiteral("id"), id}, {QStringLiteral("left"), left},
        {QStringLiteral("style"), QStringLiteral("fade")}, {QStringLiteral("duration"), 500}};
}

TEST(CompoundClips, APackedSelectionBecomesOneClipOfAVirtualAssetOnANewTopLane)
{
    // "after" holds lane 0 where the compound would end: it cannot stay there.
    const Project project = Timeline()
                                .clip(QStringLiteral("keep"), 0, 0, 4000)
                                .clip(QStringLiteral("a"), 0, 4000, 3000)
                                .clip(QStringLiteral("after"), 0, 7000, 3000)
                                .clip(QStringLiteral("b"), 1, 6000, 3000)
                                .text(QStringLiteral("t"), 0, 5000, 1000)
                                .project;
    // Indices 1 and 3 are a, from 4000 to 7000, and b, from 6000 to 9000; the compound therefore
    // starts at 4000 and lasts 5000.
    const Project result = packed(project, {{1, 3}, {}, {QStringLiteral("t")}}, QStringLiteral("  旅行  "));

    ASSERT_EQ(result.clips.size(), 3);
    EXPECT_TRUE(result.texts.isEmpty());
    const Asset& asset = result.assets.last();
    const Clip& compound = result.clips.at(compoundIndex(result));
    EXPECT_EQ(compound.startMs, 4000);
    EXPECT_EQ(compound.length(), 5000);
    EXPECT_EQ(compound.inMs, 0);
    EXPECT_GT(compound.lane, result.clips.at(indexOf(result, QStringLiteral("asset"))).lane);
    EXPECT_EQ(compound.lane, result.videoLaneCount - 1);

    const QJsonObject entry = entryOf(result, asset.id);
    const QString timeline = entry.value(QStringLiteral("compoundTimeline")).toString();
    EXPECT_FALSE(timeline.isEmpty());
    EXPECT_NE(timeline, project.timelineId);
    EXPECT_EQ(asset.path, QStringLiteral("tesk-compound:") + timeline);
    EXPECT_EQ(asset.durationMs, 5000);
    EXPECT_TRUE(asset.hasAudio);
    EXPECT_TRUE(asset.internalGenerated);
    EXPECT_FALSE(asset.audioOnly);
    EXPECT_EQ(asset.width, project.canvasWidth);
    EXPECT_EQ(asset.height, project.canvasHeight);
    EXPECT_EQ(entry.value(QStringLiteral("name")).toString(), QStringLiteral("旅行"));
    EXPECT_TRUE(entry.value(QStringLiteral("virtualCompound")).toBool());
    // The default of true makes a missing key fail too: the entry has to say false.
    EXPECT_FALSE(entry.value(QStringLiteral("precomposed")).toBool(true));
    EXPECT_TRUE(result.virtualAsset(asset.id));

    // The content keeps the items' distances from the earliest of them.
    Project inner = result;
    QString error;
    // Restoring replaces the timeline of the project it is called on, so it runs on a copy and
    // result keeps the outer timeline.
    ASSERT_TRUE(inner.restoreTimeline(result.compoundState(asset.id), &error)) << error.toStdString();
    EXPECT_EQ(inner.timelineId, timeline);
    EXPECT_EQ(inner.timelineName, QStringLiteral("旅行"));
    ASSERT_EQ(inner.clips.size(), 2);
    EXPECT_EQ(inner.clips.at(0).startMs, 0);
    // b began at 6000 and the earliest item at 4000, which leaves 2000; the text's 5000 becomes
    // 1000 in the same way.
    EXPECT_EQ(inner.clips.at(1).startMs, 2000);
    ASSERT_EQ(inner.texts.size(), 1);
    EXPECT_EQ(inner.texts.at(0).startMs, 1000);
}

TEST(CompoundClips, OpeningACompoundPutsItsContentAmongTheTimelinesOnce)
{
    const Project project = Timeline()
                                .clip(QStringLiteral("a"), 0, 0, 3000)
                                .clip(QStringLiteral("b"), 0, 3000, 2000)
                                .clip(QStringLiteral("c"), 0, 5000, 1000)
                                .project;
    Project opened = packed(project, {{0, 1}, {}, {}});
    const int compound = compoundIndex(opened);
    const QString id = entryOf(opened, opened.assets.last().id).value(QStringLiteral("compoundTimeline")).toString();
    const qsizetype before = opened.otherTimelines.size();

    // No compound selected, or more than one clip: nothing opens.
    for (const SelectionLists& lists : {SelectionLists{},
             SelectionLists{{indexOf(opened, QStringLiteral("asset"))}, {}, {}}, SelectionLists{{0, 1}, {}, {}}}) {
        // A fresh copy for each list, since openedCompoundDraft works through the pointer. An
        // empty returned id means that nothing was opened.
        Project untouched = opened;
        EXPECT_EQ(openedCompoundDraft(&untouched, lists), QString());
        EXPECT_EQ(untouched.otherTimelines.size(), before);
    }

    ASSERT_EQ(openedCompoundDraft(&opened, {{compound}, {}, {}}), id);
    ASSERT_EQ(opened.otherTimelines.size(), before + 1);
    Project inner = opened;
    QString error;
    ASSERT_TRUE(inner.restoreTimeline(opened.otherTimelines.last(), &error)) << error.toStdString();
    EXPECT_EQ(inner.timelineId, id);
    ASSERT_EQ(inner.clips.size(), 2);
    EXPECT_EQ(inner.clips.at(1).startMs, 3000);

    // Opened again: the copy from the compound's content replaces the one left from before.
    opened.otherTimelines.last().insert(QStringLiteral("timelineName"), QStringLiteral("stale"));
    ASSERT_EQ(openedCompoundDraft(&opened, {{compound}, {}, {}}), id);
    // The count stays because the compound's timeline has the same id at each opening. A change
    // made only in the opened copy is lost, as the marker shows.
    EXPECT_EQ(opened.otherTimelines.size(), before + 1);
    EXPECT_NE(opened.otherTimelines.last().value(QStringLiteral("timelineName")).toString(), QStringLiteral("stale"));
}

TEST(CompoundClips, TheCompoundTakesTheLaneOfTheClipsItReplacesWhereItFits)
{
    // The compound covers the span from the earliest start to the latest end and needs that span
    // free on one lane. In the first row a and b cover 1000 to 3000, exactly the hole they leave.
    // In the second the span 500 to 2000 goes to the lower of the two lanes. In the third it is 0
    // to 1500, and b at 1000 blocks lane 0.
    const struct {
        const char* reason;
        Timeline timeline;
        QList<int> selected;
        int lane;
        qint64 start;
    } rows[] = {
        {"main-track clips between others leave no hole",
            Timeline()
                .clip(QStringLiteral("before"), 0, 0, 1000)
                .clip(QStringLiteral("a"), 0, 1000, 1000)
                .clip(QStringLiteral("b"), 0, 2000, 1000)
                .clip(QStringLiteral("after"), 0, 3000, 1000)
                .clip(QStringLiteral("over"), 1, 0, 4000),
            {1, 2}, 0, 1000},
        {"clips of lanes 1 and 2 go back to lane 1",
            Timeline()
                .clip(QStringLiteral("main"), 0, 0, 4000)
                .clip(QStringLiteral("a"), 1, 500, 1000)
                .clip(QStringLiteral("b"), 2, 1000, 1000),
            {1, 2}, 1, 500},
        // Lane 1 is left empty and goes: the new top lane is 1.
        {"a longer span than the lane's hole takes a new lane on top",
            Timeline()
                .clip(QStringLiteral("a"), 0, 0, 1000)
                .clip(QStringLiteral("b"), 0, 1000, 1000)
                .clip(QStringLiteral("c"), 1, 500, 1000),
            {0, 2}, 1, 0},
    };
    for (const auto& row : rows) {
        SelectionLists lists;
        lists.clips = row.selected;
        const CreatedCompound created = createdCompound(row.timeline.project, lists, {});
        ASSERT_EQ(created.outcome, CreatedCompound::Outcome::Created) << row.reason;
        const Project& result = created.project;
        const int index = compoundIndex(result);
        ASSERT_GE(index, 0) << row.reason;
        EXPECT_EQ(result.clips.at(index).id, created.clipId) << row.reason;
        EXPECT_EQ(result.clips.at(index).lane, row.lane) << row.reason;
        EXPECT_EQ(result.clips.size(), row.timeline.project.clips.size() - row.selected.size() + 1) << row.reason;
        EXPECT_EQ(result.clips.at(index).startMs, row.start) << row.reason;
        EXPECT_TRUE(result.valid()) << row.reason;
    }
}

TEST(CompoundClips, NamesOrdinalsAndLanes)
{
    Project project = Timeline().clip(QStringLiteral("a"), 0, 0, 1000).clip(QStringLiteral("b"), 2, 500, 1000).project;
    // With ordinals 2 and 6 the compound's timeline must get 7, one above the highest. Counting
    // the timelines, or looking only at the current one, would give 3.
    project.timelineOrdinal = 2;
    Project other;
    other.timelineId = QStringLiteral("other");
    other.timelineOrdinal = 6;
    project.otherTimelines = {other.captureTimeline()};
    ASSERT_TRUE(project.valid());

    struct Row {
        const char* reason;
        QString name;
        QString stored;
    };
    const Row rows[] = {
        {"trimmed", QStringLiteral(" 片头 "), QStringLiteral("片头")},
        {"cutTo120", QString(130, QLatin1Char('x')), QString(120, QLatin1Char('x'))},
        {"spacesGiveTheDefault", QStringLiteral("   "), QStringLiteral("复合片段")},
        {"emptyGivesTheDefault", QString(), QStringLiteral("复合片段")},
    };
    for (const Row& row : rows) {
        const Project result = packed(project, everything(project), row.name);
        Project inner = result;
        QString error;
        ASSERT_TRUE(inner.restoreTimeline(result.compoundState(result.assets.last().id), &error)) << row.reason;
        EXPECT_EQ(inner.timelineName, row.stored) << row.reason;
        EXPECT_EQ(entryOf(result, result.assets.last().id).value(QStringLiteral("name")).toString(), row.stored)
            << row.reason;
        EXPECT_EQ(inner.timelineOrdinal, 7) << row.reason << ": one above every timeline's";
        // Nothing else was left on the video lanes: the compound takes lane 0.
        ASSERT_EQ(result.clips.size(), 1) << row.reason;
        EXPECT_EQ(result.clips.at(0).lane, 0) << row.reason;
        // The input had clips on lanes 0 and 2; once both are packed, the lanes left empty are
        // gone.
        EXPECT_EQ(result.videoLaneCount, 1) << row.reason;
    }
}

TEST(CompoundClips, NestingDepthGrowsByOneAndStopsAtEight)
{
    Project project = Timeline().clip(QStringLiteral("a"), 0, 0, 1000).project;
    for (int level = 1; level <= CompoundDepths::kMaxDepth; ++level) {
        // The project holds one clip, so each pass packs the compound of the pass before and adds
        // one level around it.
        project = packed(project, {{0}, {}, {}});
        EXPECT_EQ(CompoundDepths(project).depth(project.clips.at(0).assetId), level);
    }
    EXPECT_EQ(CompoundDepths(project).depth(QStringLiteral("asset")), 0);
    // A ninth level is refused.
    EXPECT_EQ(createdCompound(project, {{0}, {}, {}}, {}).outcome, CreatedCompound::Outcome::TooDeep);
}

TEST(CompoundClips, ACycleOrAMissingTimelineCountsAsTooDeep)
{
    struct Row {
        const char* reason;
        QJsonObject entry;
    };
    // The content of asset "loop" shows asset "loop" again, so following it would never end
    // without a check for cycles.
    const QJsonObject looping{
        {QStringLiteral("clips"), QJsonArray{QJsonObject{{QStringLiteral("assetId"), QStringLiteral("loop")}}}}};
    const Row rows[] = {
        {"cycle",
            {{QStringLiteral("virtualCompound"), true}, {QStringLiteral("compoundTimeline"), QStringLiteral("x")},
                {QStringLiteral("compoundSnapshot"), looping}}},
        {"missingTimeline",
            {{QStringLiteral("virtualCompound"), true}, {QStringLiteral("compoundTimeline"), QStringLiteral("gone")}}},
    };
    for (const Row& row : rows) {
        Project project
            = Timeline().withAsset(QStringLiteral("loop"), 5000).clip(QStringLiteral("a"), 0, 0, 1000).project;
        project.clips[0].assetId = QStringLiteral("loop");
        project.library.insert(QStringLiteral("loop"), row.entry);
        // Both broken rows yield a depth above the limit rather than an error of their own, and
        // packing them gives the same outcome as a ninth level.
        EXPECT_GT(CompoundDepths(project).depth(QStringLiteral("loop")), CompoundDepths::kMaxDepth) << row.reason;
        EXPECT_EQ(createdCompound(project, {{0}, {}, {}}, {}).outcome, CreatedCompound::Outcome::TooDeep) << row.reason;
    }
}

TEST(CompoundClips, PackingIsRefusedWithoutLengthOrWithoutALaneLeft)
{
    const Project project = Timeline().clip(QStringLiteral("a"), 0, 0, 1000).project;
    EXPECT_EQ(createdCompound(project, {}, {}).outcome, CreatedCompound::Outcome::Refused);

    Timeline full;
    // Fills lanes 0 to 31 over the same second. The project is still valid with 32 lanes, but none
    // of them has a gap there.
    for (int lane = 0; lane < 32; ++lane)
        full.clip(QStringLiteral("c%1").arg(lane), lane, 0, 1000);
    full.text(QStringLiteral("t"), 0, 0, 1000);
    ASSERT_TRUE(full.project.valid());
    // A text clip's compound needs a video lane of its own, and none is left.
    EXPECT_EQ(
        createdCompound(full.project, {{}, {}, {QStringLiteral("t")}}, {}).outcome, CreatedCompound::Outcome::Refused);
    // A clip's compound takes the lane the clip leaves.
    const CreatedCompound back = createdCompound(full.project, {{31}, {}, {}}, {});
    ASSERT_EQ(back.outcome, CreatedCompound::Outcome::Created);
    EXPECT_EQ(back.project.videoLaneCount, 32);
}

TEST(CompoundClips, DissolvingWhatWasPackedGivesTheItemsBackWhereTheyWere)
{
    Project project = Timeline()
                          .clip(QStringLiteral("keep"), 0, 0, 4000)
                          .clip(QStringLiteral("a"), 0, 4000, 3000)
                          .clip(QStringLiteral("b"), 1, 6000, 3000)
                          .audio(QStringLiteral("m"), 0, 5000, 2000)
                          .text(QStringLiteral("t"), 0, 5000, 1000)
                          .project;
    project.clips[1].fadeInMs = 300;
    const Project result = packed(project, {{1, 2}, {0}, {QStringLiteral("t")}});
    const DissolvedCompound dissolved = dissolvedCompound(result, compoundIndex(result));
    ASSERT_EQ(dissolved.outcome, DissolvedCompound::Outcome::Dissolved);
    const Project& back = dissolved.project;

    ASSERT_EQ(back.clips.size(), 3);
    EXPECT_EQ(clipAt(back, 0).id, QStringLiteral("keep"));
    // Looked up by start time, because dissolving gives the items new ids and their place in the
    // list may differ.
    const Clip a = clipAt(back, 4000);
    const Clip b = clipAt(back, 6000);
    EXPECT_NE(a.id, QStringLiteral("a"));
    EXPECT_NE(b.id, QStringLiteral("b"));
    EXPECT_EQ(a.length(), 3000);
    EXPECT_EQ(b.length(), 3000);
    // Lane 0 is free from 4000 on, yet a does not return to it: the dissolved lanes are added
    // above as a block, with b still one above a.
    EXPECT_GT(a.lane, 0) << "above the lane that kept its clip";
    EXPECT_EQ(b.lane, a.lane + 1);
    EXPECT_DOUBLE_EQ(a.volume, 1.0);
    // The clip's own fade became an envelope over its length.
    ASSERT_EQ(a.audioFades.size(), 1);
    // The values are the envelope's start relative to the clip, its length, the fade-in and the
    // fade-out: here 300 ms in over the 3000 ms clip.
    EXPECT_EQ(a.audioFades.at(0), (AudioFadeEnvelope{0, 3000, 300, 0}));
    ASSERT_EQ(back.music.size(), 1);
    EXPECT_EQ(back.music.at(0).startMs, 5000);
    EXPECT_NE(back.music.at(0).id, QStringLiteral("m"));
    ASSERT_EQ(back.texts.size(), 1);
    EXPECT_EQ(back.texts.at(0).startMs, 5000);
    EXPECT_EQ(back.texts.at(0).durationMs, 1000);
    // The compound asset and its entry stay.
    EXPECT_TRUE(back.virtualAsset(result.assets.last().id));
    EXPECT_EQ(back.assets.size(), result.assets.size());
}

// Three inner clips over [0, 2000), [2000, 5000) and [5000, 8000), one more at [7000, 8000) on
// lane 1, and a compound clip at 10 s showing [1000, 6000) of them.
struct TrimmedCompound {
    Project project;
    int index = -1;

    explicit TrimmedCompound(bool reversed, bool alone = false)
    {
        Timeline inner;
        inner.clip(QStringLiteral("i1"), 0, 0, 2000).clip(QStringLiteral("i2"), 0, 2000, 3000);
        inner.clip(QStringLiteral("i3"), 0, 5000, 3000).clip(QStringLiteral("late"), 1, 7000, 1000);
        // Source times far from the timeline times let a test tell a cut of the source range from
        // a shift in position.
        inner.project.clips[1].inMs = 10000;
        inner.project.clips[1].outMs = 13000;
        inner.project.clips[1].transform.visual.insert(kSeam, seam(QStringLiteral("s2"), QStringLiteral("i1")));
        inner.project.clips[2].transform.visual.insert(kSeam, seam(QStringLiteral("s3"), QStringLiteral("i2")));
        if (!alone)
            inner.clip(QStringLiteral("outer"), 0, 20000, 1000);
        SelectionLists lists{{0, 1, 2, 3}, {}, {}};
        project = packed(inner.project, lists);
        index = compoundIndex(project);
        Clip& compound = project.clips[index];
        // Set after packing, so the stored content keeps its 8000 ms and only the clip's window is
        // narrower. An inner time t now shows at 10000 + (t - 1000): i2, at 2000, starts at 11000,
        // and i3, at 5000, starts at 14000.
        compound.inMs = 1000;
        compound.outMs = 6000;
        compound.startMs = 10000;
        compound.reversed = reversed;
        EXPECT_TRUE(project.valid());
    }
    Project dissolved() const
    {
        DissolvedCompound result = dissolvedCompound(project, index);
        EXPECT_EQ(result.outcome, DissolvedCompound::Outcome::Dissolved);
        return result.project;
    }
};

TEST(CompoundClips, DissolvingATrimmedCompoundKeepsOnlyWhatItsWindowShows)
{
    TrimmedCompound trimmed(false);
    trimmed.project.clips[trimmed.index].fadeInMs = 500;
    const Project result = trimmed.dissolved();
    // The window ends at 6000 and "late" starts at 7000, so it gives no clip.
    ASSERT_EQ(result.clips.size(), 4) << "the outer clip and three cut inner clips";
    const Clip i1 = clipAt(result, 10000);
    // i1 loses the 1000 ms before the window from its source, 0 to 2000 becoming 1000 to 2000, and
    // starts where the compound did.
    EXPECT_EQ(i1.inMs, 1000);
    EXPECT_EQ(i1.outMs, 2000);
    const Clip i2 = clipAt(result, 11000);
    EXPECT_EQ(i2.inMs, 10000);
    EXPECT_EQ(i2.outMs, 13000);
    // The compound's fade-in, where the compound started: a second before this clip.
    EXPECT_EQ(i2.audioFades, (QList<AudioFadeEnvelope>{{-1000, 5000, 500, 0}}));
    const Clip i3 = clipAt(result, 14000);
    EXPECT_EQ(i3.inMs, 0);
    EXPECT_EQ(i3.outMs, 1000);
    EXPECT_FALSE(i1.reversed);

    // Seams follow their neighbours to the new ids.
    const QJsonObject second = i2.transform.visual.value(kSeam).toObject();
    // i2 named i1 by its old id; both that reference and the seam's own id are renewed.
    EXPECT_EQ(second.value(QStringLiteral("left")).toString(), i1.id);
    EXPECT_NE(second.value(QStringLiteral("id")).toString(), QStringLiteral("s2"));
    EXPECT_EQ(i3.transform.visual.value(kSeam).toObject().value(QStringLiteral("left")).toString(), i2.id);
    EXPECT_TRUE(result.valid());
}

TEST(CompoundClips, ASeamWhoseNeighbourFellOutsideTheWindowIsDropped)
{
    TrimmedCompound trimmed(false);
    // Moves the window's start past the end of i1 at 2000. i2 starts at 2000, so it loses 500 ms
    // and begins its source at 10500. i3 moves to 10000 + (5000 - 2500) = 12500 and keeps its
    // seam, because i2 is still there.
    trimmed.project.clips[trimmed.index].inMs = 2500;
    const Project result = trimmed.dissolved();
    const Clip i2 = clipAt(result, 10000);
    EXPECT_EQ(i2.inMs, 10500);
    EXPECT_FALSE(i2.transform.visual.contains(kSeam)) << "its left neighbour was not dissolved";
    EXPECT_TRUE(clipAt(result, 12500).transform.visual.contains(kSeam));
}

TEST(CompoundClips, DissolvingAReversedCompoundMirrorsPositionsAndFlipsDirection)
{
    // Positions are measured from the window's end: a piece whose shown part ends at inner time e
    // starts at 10000 + (6000 - e). i2 ends at 5000 and starts at 11000. The source ranges stay as
    // in the forward case; only the direction flag changes.
    const Project result = TrimmedCompound(true).dissolved();
    // [1000, 2000) of i1 shows last, [5000, 6000) of i3 first.
    const Clip i1 = clipAt(result, 14000);
    EXPECT_EQ(i1.inMs, 1000);
    EXPECT_EQ(i1.outMs, 2000);
    EXPECT_TRUE(i1.reversed);
    const Clip i2 = clipAt(result, 11000);
    EXPECT_EQ(i2.inMs, 10000);
    EXPECT_TRUE(i2.reversed);
    const Clip i3 = clipAt(result, 10000);
    EXPECT_EQ(i3.inMs, 0);
    EXPECT_EQ(i3.outMs, 1000);
    EXPECT_TRUE(i3.reversed);
}

TEST(CompoundClips, DissolvedLanesGoAboveTheOuterOnesOrFromZero)
{
    const Project above = TrimmedCompound(false).dissolved();
    EXPECT_EQ(clipAt(above, 20000).lane, 0);
    // The outer clip starts at 20000 and overlaps nothing here, yet the dissolved clips still go
    // to the lane above it.
    EXPECT_EQ(clipAt(above, 10000).lane, 1);
    EXPECT_EQ(above.videoLaneCount, 2);

    const Project alone = TrimmedCompound(false, true).dissolved();
    EXPECT_EQ(clipAt(alone, 10000).lane, 0);
    EXPECT_EQ(alone.videoLaneCount, 1);
}

TEST(CompoundClips, DissolvedItemsTakeTheCompoundsGainSwitchAndTransform)
{
    Project project = Timeline()
                          .clip(QStringLiteral("c"), 0, 0, 2000)
                          .audio(QStringLiteral("m"), 0, 0, 2000)
                          .text(QStringLiteral("t"), 0, 0, 2000)
                          .project;
    // This level is packed into the compound's content, while the 0.8 set after packing belongs to
    // the outer timeline; the volumes below tell the two apart.
    project.originalVolume = 0.5;
    project.clips[0].volume = 0.8;
    project.clips[0].transform.x = 10;
    project.clips[0].transform.scaleX = 2;
    project.clips[0].transform.rotation = 30;
    project.music[0].volume = 0.8;
    project.texts[0].enabled = true;
    project.texts[0].transform.y = 4;
    Project result = packed(project, everything(project));
    result.originalVolume = 0.8;
    Clip& compound = result.clips[compoundIndex(result)];
    compound.volume = 0.5;
    compound.enabled = false;
    compound.transform.x = 100;
    compound.transform.y = 50;
    compound.transform.scaleX = 0.5;
    compound.transform.scaleY = 3;
    compound.transform.rotation = 15;
    compound.transform.mirror = true;
    compound.fadeOutMs = 400;

    const DissolvedCompound dissolved = dissolvedCompound(result, compoundIndex(result));
    ASSERT_EQ(dissolved.outcome, DissolvedCompound::Outcome::Dissolved);
    const Clip& clip = dissolved.project.clips.at(0);
    // 0.5 * 0.5 * 0.8 = 0.2. The outer 0.8 is not multiplied into the clip, but it is into the
    // music below: 0.5 * 0.8 * 0.8 = 0.32.
    EXPECT_DOUBLE_EQ(clip.volume, 0.2) << "compound, inner original sound and own volume";
    EXPECT_FALSE(clip.enabled);
    // The inner offset is scaled by the compound and added to its position: 100 + 10 * 0.5 = 105.
    // Scales multiply, 2 * 0.5 = 1, and rotations add, 30 + 15 = 45. The offset itself is neither
    // turned by the compound's rotation nor mirrored.
    EXPECT_DOUBLE_EQ(clip.transform.x, 105);
    EXPECT_DOUBLE_EQ(clip.transform.y, 50);
    EXPECT_DOUBLE_EQ(clip.transform.scaleX, 1);
    EXPECT_DOUBLE_EQ(clip.transform.scaleY, 3);
    EXPECT_DOUBLE_EQ(clip.transform.rotation, 45);
    EXPECT_TRUE(clip.transform.mirror);
    // The compound's fade-out lands where the compound ended, relative to the clip.
    ASSERT_EQ(clip.audioFades.size(), 1);
    EXPECT_EQ(clip.audioFades.at(0), (AudioFadeEnvelope{0, 2000, 0, 400}));
    const MusicClip& music = dissolved.project.music.at(0);
    EXPECT_DOUBLE_EQ(music.volume, 0.5 * 0.8 * 0.8) << "compound, outer original sound and own volume";
    EXPECT_FALSE(music.enabled);
    const TextClip& text = dissolved.project.texts.at(0);
    EXPECT_FALSE(text.enabled);
    // 50 + 4 * 3 = 62, by the same rule as for clips. The mirror switch, however, is passed on to
    // clips and not to texts.
    EXPECT_DOUBLE_EQ(text.transform.y, 62);
    EXPECT_FALSE(text.transform.mirror);
}

TEST(CompoundClips, DissolvingIsRefusedWithoutACompoundOrBeyondTheLaneLimits)
{
    const Project plain = Timeline().clip(QStringLiteral("c"), 0, 0, 2000).project;
    EXPECT_FALSE(compoundSelected(plain, {{0}, {}, {}}));
    EXPECT_EQ(dissolvedCompound(plain, 0).outcome, DissolvedCompound::Outcome::Refused);
    EXPECT_EQ(dissolvedCompound(plain, 3).outcome, DissolvedCompound::Outcome::Refused);

    // Each inner clip has its own lane and they share the same second, so packing gives one clip
    // on lane 0 whose content needs 20 lanes.
    Timeline wide;
    for (int lane = 0; lane < 20; ++lane)
        wide.clip(QStringLiteral("c%1").arg(lane), lane, 0, 1000);
    Project packedWide = packed(wide.project, everything(wide.project));
    // Twelve copies of the compound on lanes 1 to 12 bring the outer timeline to 13 lanes. They
    // are appended directly to the list, so the lane count has to be set by hand as well.
    for (int lane = 1; lane < 13; ++lane) {
        Clip copy = packedWide.clips.at(0);
        copy.id = newId();
        copy.lane = lane;
        packedWide.clips.append(copy);
    }
    packedWide.videoLaneCount = 13;
    ASSERT_TRUE(packedWide.valid());
    EXPECT_TRUE(compoundSelected(packedWide, {{0}, {}, {}}));
    // The compound's own lane counts among the 13; without it, 12 and 20 would make exactly 32.
    EXPECT_EQ(dissolvedCompound(packedWide, 0).outcome, DissolvedCompound::Outcome::Refused)
        << "13 outer and 20 inner lanes are more than 32";
}

} // namespace
} // namespace tesk
