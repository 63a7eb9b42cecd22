/*
 * Builds small projects in memory and checks the two clipboards of the editor against them. For
 * clips, selectionProject turns a selection into a project of its own, and pastedClips merges that
 * project into a target at a given millisecond, returning a new project with the indices and ids
 * of what was added. For properties, copyProperties fills a CopiedProperties from a selection, and
 * pasteProperties writes it into a project in place and returns false when it refuses. Checks run
 * on returned values, so a test asserts the outcome first and then reads the lists by position.
 */
#include "editor/Selection/Clipboard.h"
#include "LibraryFixtures.h"
#include "TimelineBuilder.h"

#include <QJsonArray>

#include <vector>

namespace tesk {

namespace {

// The result follows the order of the indices, not the order on the timeline, so a test can
// compare it with a literal list. Each index must exist in the project, since QList::at does not
// accept one out of range.
QList<qint64> clipStarts(const Project& project, const QList<int>& indices)
{
    QList<qint64> starts;
    for (int index : indices)
        starts.append(project.clips.at(index).startMs);
    return starts;
}

QList<int> clipLanes(const Project& project, const QList<int>& indices)
{
    QList<int> lanes;
    for (int index : indices)
        lanes.append(project.clips.at(index).lane);
    return lanes;
}

// Hands back a reference into the given project, so that project has to outlive the result. An
// unknown id records a failure without stopping the test and falls back to the first text clip,
// which means the project needs at least one.
const TextClip& textOf(const Project& project, const QString& id)
{
    for (const TextClip& clip : project.texts) {
        if (clip.id == id)
            return clip;
    }
    ADD_FAILURE() << "no text clip " << id.toStdString();
    return project.texts.constFirst();
}

// The seam belongs to the right-hand clip and names its neighbour through "left", the id of the
// clip before it. Style and duration are fixed, so two seams built with equal arguments compare
// equal as whole objects.
QJsonObject seam(const QString& id, const QString& left)
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("left"), left},
        {QStringLiteral("style"), QStringLiteral("fade")}, {QStringLiteral("duration"), 500}};
}

} // namespace

TEST(Clipboard, TheSelectionStartsAtZeroOnCompactedLanesAndPastesAtThePlayhead)
{
    Project project = Timeline()
                          .clip(QStringLiteral("early"), 0, 0, 3000)
                          .clip(QStringLiteral("a"), 2, 5000, 1000)
                          .clip(QStringLiteral("b"), 2, 7000, 1000)
                          .text(QStringLiteral("t"), 3, 4000, 1000)
                          .project;
    // The source needs markers of its own, or the check below that the copy has none would pass
    // without proving anything.
    project.markers = {100, 200};
    ASSERT_TRUE(project.valid());

    // A selection has three parts in this order: indices of video clips, indices of audio clips,
    // and ids of text clips. Here 1 and 2 pick "a" and "b", and "early" stays out.
    const Project copied = selectionProject(project, {{1, 2}, {}, {QStringLiteral("t")}});
    ASSERT_EQ(copied.clips.size(), 2);
    // The earliest selected item is the text at 4000, so 4000 is taken off everything: "a" goes
    // from 5000 to 1000, "b" from 7000 to 3000 and the text to 0. The gaps between the items
    // survive.
    EXPECT_EQ(clipStarts(copied, {0, 1}), (QList<qint64>{1000, 3000}));
    EXPECT_EQ(clipLanes(copied, {0, 1}), (QList<int>{0, 0})) << "lane 2 compacted to the only lane";
    ASSERT_EQ(copied.texts.size(), 1);
    EXPECT_EQ(copied.texts[0].startMs, 0);
    EXPECT_EQ(copied.texts[0].lane, 0);
    EXPECT_TRUE(copied.markers.isEmpty());
    EXPECT_EQ(copied.assets, project.assets);

    const PastedClips pasted = pastedClips(project, copied, 10000);
    ASSERT_EQ(pasted.outcome, PastedClips::Outcome::Pasted);
    EXPECT_TRUE(pasted.project.valid());
    // Pasted clips come after the three that were there, so the existing indices 0 to 2 still name
    // the same clips.
    EXPECT_EQ(pasted.clips, (QList<int>{3, 4}));
    // The paste time is added to the start inside the copy: 10000 + 1000 = 11000 and 10000 + 3000
    // = 13000. The text, at 0 in the copy, lands on the playhead itself.
    EXPECT_EQ(clipStarts(pasted.project, pasted.clips), (QList<qint64>{11000, 13000}));
    EXPECT_EQ(clipLanes(pasted.project, pasted.clips), (QList<int>{0, 0})) << "lane 0 is free from 3 s";
    ASSERT_EQ(pasted.texts.size(), 1);
    EXPECT_EQ(textOf(pasted.project, pasted.texts[0]).startMs, 10000);
    // The originals are still in this project, so a copy that kept its old id would leave two
    // items under one id.
    EXPECT_NE(pasted.texts[0], QStringLiteral("t"));
    EXPECT_NE(pasted.project.clips[3].id, QStringLiteral("a"));
}

TEST(Clipboard, EachPasteGetsNewIdsAndGroupsAndMovesUpPastWhatIsThere)
{
    Project project = Timeline()
                          .clip(QStringLiteral("a"), 0, 0, 1000)
                          .clip(QStringLiteral("b"), 0, 1000, 1000)
                          .clip(QStringLiteral("loose"), 0, 2000, 1000)
                          .project;
    project.clips[0].groupId = QStringLiteral("g");
    project.clips[1].groupId = QStringLiteral("g");
    const Project copied = selectionProject(project, {{0, 1, 2}, {}, {}});

    const PastedClips first = pastedClips(project, copied, 0);
    ASSERT_EQ(first.outcome, PastedClips::Outcome::Pasted);
    // Pastes into the result of the first paste, not into the original, so the second set meets
    // both the originals and the first copies at time 0.
    const PastedClips second = pastedClips(first.project, copied, 0);
    ASSERT_EQ(second.outcome, PastedClips::Outcome::Pasted);
    EXPECT_TRUE(second.project.valid());
    // The originals fill lane 0 from 0 to 3000, so the first copies go to lane 1 and the second to
    // lane 2. That makes three lanes, which the lane count has to follow.
    EXPECT_EQ(clipLanes(first.project, first.clips), (QList<int>{1, 1, 1}));
    EXPECT_EQ(clipLanes(second.project, second.clips), (QList<int>{2, 2, 2})) << "over the first copies";
    EXPECT_EQ(second.project.videoLaneCount, 3);

    const auto groups = [](const Project& p, const QList<int>& indices) {
        QStringList ids;
        for (int index : indices)
            ids.append(p.clips.at(index).groupId);
        return ids;
    };
    const QStringList once = groups(first.project, first.clips);
    const QStringList twice = groups(second.project, second.clips);
    // Two things must hold at once: clips that shared a group share one again after the paste, and
    // that group is neither the source's "g" nor the one from the other paste. Otherwise selecting
    // one copy's group would reach into another's.
    EXPECT_EQ(once[0], once[1]);
    EXPECT_EQ(twice[0], twice[1]);
    EXPECT_FALSE(once[0].isEmpty());
    EXPECT_NE(once[0], QStringLiteral("g"));
    EXPECT_NE(once[0], twice[0]);
    EXPECT_TRUE(once[2].isEmpty() && twice[2].isEmpty()) << "an ungrouped clip stays ungrouped";
    QSet<QString> ids;
    for (const Clip& clip : second.project.clips)
        ids.insert(clip.id);
    // Three originals and two pastes of three make nine. The set drops duplicates, so a size of 9
    // shows that no id was used twice.
    EXPECT_EQ(ids.size(), 9);
}

TEST(Clipboard, FirstFreeLaneSkipsLockedAndOccupiedLanes)
{
    Project project = Timeline().clip(QStringLiteral("c0"), 0, 0, 5000).clip(QStringLiteral("c1"), 1, 0, 5000).project;
    project.videoLaneCount = 4;
    project.track(false, 2).locked = true;
    // This locks the first audio lane, which is why the audio row below expects lane 1 although
    // the project has no audio clip.
    project.audioTrack.locked = true;
    struct Row {
        const char* name;
        bool audio;
        int first;
        qint64 start;
        int lane;
    };
    // Each search starts at the row's first lane and goes up, for a clip of 1000 ms. Lanes 0 and 1
    // are taken from 0 to 5000 and lane 2 is locked. A clip's end is exclusive: a start at 5000
    // fits lane 0, while 4999 still overlaps lane 1 by a millisecond, passes locked lane 2 and
    // gets 3.
    const std::vector<Row> rows{
        {"past two occupied lanes and a locked one", false, 0, 0, 3},
        {"touching the end of a clip is free", false, 0, 5000, 0},
        {"a lane above the lane count is open", false, 4, 0, 4},
        {"overlapping by one millisecond", false, 1, 4999, 3},
        {"no audio clip at all: the first unlocked audio lane", true, 0, 0, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(firstFreeLane(project, row.audio, row.first, row.start, 1000), row.lane);
    }

    // Every lane from 1 to 30 occupied at that time and lane 31 locked: no lane is left.
    Timeline full;
    for (int lane = 0; lane <= 30; ++lane)
        full.clip(QStringLiteral("c%1").arg(lane), lane, 0, 5000);
    full.project.videoLaneCount = 32;
    full.project.track(false, 31).locked = true;
    // The search does not open a lane 32 here, though the row above could open lane 4 in a project
    // with four lanes. Lane 31 is thus the highest it offers, and -1 means there is none.
    EXPECT_EQ(firstFreeLane(full.project, false, 1, 2000, 1000), -1);
    // The same full project has room once the clips end at 5000, so the -1 above comes from the
    // time asked for and not from the number of lanes.
    EXPECT_EQ(firstFreeLane(full.project, false, 1, 5000, 1000), 1);
    Project clipboard = selectionProject(full.project, {{0}, {}, {}});
    // The copied clip lasts 5000 ms, so at 2000 it would cover 2000 to 7000 and overlaps the clips
    // on lanes 0 to 30. The paste reports this as an outcome of its own instead of placing the
    // clip on an overlap.
    const PastedClips pasted = pastedClips(full.project, clipboard, 2000);
    EXPECT_EQ(pasted.outcome, PastedClips::Outcome::NoLane);
}

TEST(Clipboard, ASeamIsKeptOnlyWithItsCopiedLeftNeighbour)
{
    Project project = Timeline().clip(QStringLiteral("a"), 0, 0, 2000).clip(QStringLiteral("b"), 0, 2000, 2000).project;
    // The seam sits on "b" and points left to "a", so it makes sense only while "a" comes along.
    project.clips[1].transform.visual.insert(QStringLiteral("seamTransition"), seam(QStringLiteral("s"), "a"));

    const PastedClips both = pastedClips(project, selectionProject(project, {{0, 1}, {}, {}}), 10000);
    ASSERT_EQ(both.outcome, PastedClips::Outcome::Pasted);
    const Clip& left = both.project.clips.at(both.clips[0]);
    const QJsonObject kept
        = both.project.clips.at(both.clips[1]).transform.visual.value(QStringLiteral("seamTransition")).toObject();
    // Since "a" gets a new id in the paste, the link has to be rewritten to that id. A seam still
    // naming "a" would point at the original clip instead of the copy beside it. The seam's own id
    // is renewed too, while its style carries over.
    EXPECT_EQ(kept.value(QStringLiteral("left")).toString(), left.id);
    EXPECT_NE(kept.value(QStringLiteral("id")).toString(), QStringLiteral("s"));
    EXPECT_FALSE(kept.value(QStringLiteral("id")).toString().isEmpty());
    EXPECT_EQ(kept.value(QStringLiteral("style")).toString(), QStringLiteral("fade"));

    // Without "a" in the selection the seam has no left neighbour to refer to, so it is dropped
    // and the clip itself is still pasted.
    const PastedClips alone = pastedClips(project, selectionProject(project, {{1}, {}, {}}), 10000);
    ASSERT_EQ(alone.outcome, PastedClips::Outcome::Pasted);
    EXPECT_FALSE(alone.project.clips.at(alone.clips[0]).transform.visual.contains(QStringLiteral("seamTransition")));
    EXPECT_TRUE(alone.project.valid());
}

TEST(Clipboard, TextClipsOpenDefaultTracksUpToTheirOwnAndSkipLockedOnes)
{
    // The clipboard is put together by hand because selectionProject compacts lanes: the text on
    // lane 7 would come out on lane 0, and the paste would have no tracks to open.
    Project clipboard;
    clipboard.assets = Timeline().project.assets;
    Timeline source;
    source.text(QStringLiteral("far"), 7, 0, 1000);
    clipboard.texts = source.project.texts;
    clipboard.textTracks = source.project.textTracks;

    Project target = Timeline().text(QStringLiteral("x"), 1, 0, 1000).project;
    ASSERT_EQ(target.textTracks.size(), 2);
    PastedClips pasted = pastedClips(target, clipboard, 0);
    ASSERT_EQ(pasted.outcome, PastedClips::Outcome::Pasted);
    // The target has tracks 0 and 1, and lane 7 needs tracks 0 to 7, so six are added to make
    // eight. The added ones carry default state.
    EXPECT_EQ(pasted.project.textTracks.size(), 8);
    EXPECT_EQ(pasted.project.textTracks.last(), TrackState{});
    EXPECT_EQ(textOf(pasted.project, pasted.texts[0]).lane, 7);
    EXPECT_TRUE(pasted.project.valid());

    // Locked at 7 and taken at 8 at that time: the clip goes on to 9.
    Project taken = pasted.project;
    taken.textTracks[7].locked = true;
    taken.texts.last().lane = 8;
    // There are eight tracks so far, the last being 7. The text moved to lane 8 needs a ninth
    // track under it before the next paste.
    taken.textTracks.append(TrackState{});
    // At 500 the clip covers 500 to 1500 and overlaps the text on lane 8, which runs from 0 to
    // 1000. With 7 locked the next free lane is 9, one past the existing tracks, so a further
    // track is opened.
    pasted = pastedClips(taken, clipboard, 500);
    ASSERT_EQ(pasted.outcome, PastedClips::Outcome::Pasted);
    EXPECT_EQ(textOf(pasted.project, pasted.texts[0]).lane, 9);
}

TEST(Clipboard, PastingIntoAnotherProjectMergesEveryAssetItLacksUpToTheLimit)
{
    // The limit is 128 assets. The target has 100 and the source's clip uses one, so 27 extra give
    // exactly 128 and pass, while 28 give 129 and are refused.
    for (const auto& [extra, pastes] : std::vector<std::pair<int, bool>>{{27, true}, {28, false}}) {
        SCOPED_TRACE(extra);
        Project source = Timeline().clip(QStringLiteral("a"), 0, 0, 1000).project;
        for (int i = 0; i < extra; ++i)
            source.assets.append(Timeline::asset(QStringLiteral("unused-%1").arg(i), 1000));
        // A stored timeline of the source has to travel with its assets, so one is added here
        // under an id that can be looked for in the target.
        source.otherTimelines = {test::timelineSnapshot(source, QStringLiteral("elsewhere"), 1, {})};
        Project target;
        for (int i = 0; i < 100; ++i)
            target.assets.append(Timeline::asset(QStringLiteral("own-%1").arg(i), 1000));
        const PastedClips pasted = pastedClips(target, selectionProject(source, {{0}, {}, {}}), 0);
        if (!pastes) {
            EXPECT_EQ(pasted.outcome, PastedClips::Outcome::TooMany) << "129 assets";
            continue;
        }
        ASSERT_EQ(pasted.outcome, PastedClips::Outcome::Pasted);
        EXPECT_EQ(pasted.project.assets.size(), 128) << "unused ones too";
        ASSERT_EQ(pasted.project.otherTimelines.size(), 1);
        EXPECT_EQ(pasted.project.otherTimelines[0].value(QStringLiteral("timelineId")).toString(),
            QStringLiteral("elsewhere"));
        EXPECT_TRUE(pasted.project.valid());
        // Pasting back where the assets are merges nothing again.
        const PastedClips again = pastedClips(pasted.project, selectionProject(source, {{0}, {}, {}}), 5000);
        ASSERT_EQ(again.outcome, PastedClips::Outcome::Pasted);
        EXPECT_EQ(again.project.assets.size(), 128);
        EXPECT_EQ(again.project.otherTimelines.size(), 1);
    }
}

TEST(Clipboard, AnAssetIdTheTargetGivesToOtherMediaComesUnderANewId)
{
    struct Row {
        const char* name;
        QString targetPath;
        bool sameAsset;
    };
    // An id alone does not decide whether two assets are the same; the path counts too. It is
    // compared by what it points to rather than as text, so the "/./" spelling still matches.
    const QList<Row> rows{
        {"the same file", QStringLiteral("/media/asset.mp4"), true},
        {"the same file spelt apart", QStringLiteral("/media/./asset.mp4"), true},
        {"another file under the same id", QStringLiteral("/media/other.mp4"), false},
    };
    const Project source
        = Timeline().clip(QStringLiteral("a"), 0, 0, 1000).audio(QStringLiteral("m"), 0, 0, 800).project;
    ASSERT_EQ(source.assets.size(), 1);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Project target;
        Asset theirs = Timeline::asset(QStringLiteral("asset"), 60000);
        theirs.path = row.targetPath;
        target.assets = {theirs};
        // The target has a clip that uses the disputed id, so a paste that renamed the target's
        // asset or replaced its path would be noticed.
        target.clips = {test::clipOf(QStringLiteral("o"), QStringLiteral("asset"))};
        const PastedClips pasted = pastedClips(target, selectionProject(source, {{0}, {0}, {}}), 0);
        ASSERT_EQ(pasted.outcome, PastedClips::Outcome::Pasted);
        ASSERT_TRUE(pasted.project.valid());
        const Clip& clip = pasted.project.clips.at(pasted.clips.constFirst());
        const MusicClip& music = pasted.project.music.at(pasted.audio.constFirst());
        // The source's video and audio clips share one asset. The new id has to be chosen per
        // asset and not per clip, or the same file would be added twice.
        EXPECT_EQ(music.assetId, clip.assetId) << "both pasted clips follow one asset";
        EXPECT_EQ(pasted.project.clips.constFirst().assetId, QStringLiteral("asset")) << "the target's own clip stays";
        if (row.sameAsset) {
            EXPECT_EQ(pasted.project.assets.size(), 1);
            EXPECT_EQ(clip.assetId, QStringLiteral("asset"));
            continue;
        }
        ASSERT_EQ(pasted.project.assets.size(), 2);
        EXPECT_NE(clip.assetId, QStringLiteral("asset"));
        const Asset* pastedAsset = pasted.project.asset(clip.assetId);
        ASSERT_NE(pastedAsset, nullptr);
        EXPECT_EQ(pastedAsset->path, QStringLiteral("/media/asset.mp4")) << "the copied clip plays its own file";
        EXPECT_EQ(pasted.project.asset(QStringLiteral("asset"))->path, row.targetPath);
    }
}

TEST(Clipboard, ACompoundClipPastedIntoAnotherProjectKeepsItsContent)
{
    test::Spread spread;
    Project source = spread.project;
    QJsonObject entry = source.library.value(QStringLiteral("nest")).toObject();
    entry.insert(QStringLiteral("folder"), QStringLiteral("folder-of-the-source"));
    entry.insert(QStringLiteral("name"), QStringLiteral("嵌套"));
    // QJsonObject is a value, so the entry changed above is a copy and the library sees the change
    // only after this insert.
    source.library.insert(QStringLiteral("nest"), entry);
    // Index 3 is the clip that shows the compound "nest". Its content is not among the selected
    // clips, so the copy has to bring it through the library.
    const Project copied = selectionProject(source, {{3}, {}, {}});

    Project target;
    target.assets = {test::libraryAsset(QStringLiteral("own"))};
    target.clips = {test::clipOf(QStringLiteral("o"), QStringLiteral("own"))};
    const PastedClips pasted = pastedClips(target, copied, 0);
    ASSERT_EQ(pasted.outcome, PastedClips::Outcome::Pasted);
    ASSERT_TRUE(pasted.project.valid());
    EXPECT_TRUE(pasted.project.virtualAsset(QStringLiteral("nest")));
    EXPECT_EQ(pasted.project.compoundState(QStringLiteral("nest")), source.compoundState(QStringLiteral("nest")));
    // Two empty states would also be equal, so the comparison above needs this check to mean that
    // content arrived.
    EXPECT_FALSE(pasted.project.compoundState(QStringLiteral("nest")).isEmpty());
    const QJsonObject copiedEntry = pasted.project.library.value(QStringLiteral("nest")).toObject();
    EXPECT_FALSE(copiedEntry.contains(QStringLiteral("folder"))) << "the target's folders differ";
    EXPECT_EQ(copiedEntry.value(QStringLiteral("name")).toString(), QStringLiteral("嵌套"));
    // The content plays: the flattened project shows the first nested clip's media.
    const Project flat = pasted.project.rendered(8);
    QStringList shown;
    for (const Clip& clip : flat.clips)
        shown.append(clip.assetId);
    // The target's own clip comes first and is followed by "b", the media inside the compound, so
    // flattening has resolved "nest" in the target's library.
    EXPECT_EQ(shown, (QStringList{"own", "b"}));
}

// Inside a pasted compound, and in what a pasted asset was made from, a clip follows its asset to
// the new id that asset took because the target gives the old one to another file.
TEST(Clipboard, APastedCompoundsClipsFollowAnAssetThatCameUnderANewId)
{
    test::Spread spread;
    Project source = spread.project;
    QJsonObject nest = source.library.value(QStringLiteral("nest")).toObject();
    // Adds a second kind of reference to an asset, held in the library entry and not in a clip,
    // which also has to follow the new id.
    nest.insert(QStringLiteral("lutOriginalAsset"), QStringLiteral("c"));
    source.library.insert(QStringLiteral("nest"), nest);
    const Project copied = selectionProject(source, {{3}, {}, {}});

    Project target;
    Asset theirs = test::libraryAsset(QStringLiteral("b"));
    theirs.path = QStringLiteral("/elsewhere/b.mp4");
    Asset theirC = test::libraryAsset(QStringLiteral("c"));
    theirC.path = QStringLiteral("/elsewhere/c.mp4");
    // The target uses the ids "b" and "c" for files of its own, so both assets that the compound
    // needs collide and have to be renamed.
    target.assets = {theirs, theirC};
    target.clips = {test::clipOf(QStringLiteral("o"), QStringLiteral("b"))};
    const PastedClips pasted = pastedClips(target, copied, 0);
    ASSERT_EQ(pasted.outcome, PastedClips::Outcome::Pasted);
    ASSERT_TRUE(pasted.project.valid());

    const QJsonArray inner
        = pasted.project.compoundState(QStringLiteral("nest")).value(QStringLiteral("clips")).toArray();
    ASSERT_EQ(inner.size(), 2);
    QStringList innerPaths;
    for (const QJsonValue& clip : inner) {
        // New ids are not known beforehand, so each inner clip is resolved through its asset and
        // the paths are compared. A clip that kept the old id would resolve too, but to the file
        // under "/elsewhere".
        const Asset* asset = pasted.project.asset(clip.toObject().value(QStringLiteral("assetId")).toString());
        ASSERT_NE(asset, nullptr);
        innerPaths << asset->path;
    }
    EXPECT_EQ(innerPaths, (QStringList{"/media/b.mp4", "/media/c.mp4"})) << "the compound plays its own files";
    const QString origin = pasted.project.library.value(QStringLiteral("nest"))
                               .toObject()
                               .value(QStringLiteral("lutOriginalAsset"))
                               .toString();
    ASSERT_NE(pasted.project.asset(origin), nullptr);
    EXPECT_EQ(pasted.project.asset(origin)->path, QStringLiteral("/media/c.mp4"));
    EXPECT_EQ(pasted.project.asset(QStringLiteral("b"))->path, QStringLiteral("/elsewhere/b.mp4"))
        << "the target's own stays";
    // What plays: the target's clip, then the compound's first clip (the compound shows 4 s of it).
    const Project flat = pasted.project.rendered(8);
    QStringList shown;
    for (const Clip& clip : flat.clips)
        shown << pasted.project.asset(clip.assetId)->path;
    EXPECT_EQ(shown, (QStringList{"/elsewhere/b.mp4", "/media/b.mp4"}));
}

// ---- The property clipboard ----

TEST(PropertyClipboard, AnAudioClipGivesItsSoundAndLeavesTheTransformAlone)
{
    Project project = Timeline().clip(QStringLiteral("v"), 0, 0, 1000).audio(QStringLiteral("m"), 0, 0, 1000).project;
    project.music[0].volume = 0.3;
    project.music[0].audioSettings = {{QStringLiteral("voice"), QStringLiteral("robot")}};
    project.clips[0].transform.x = 40;
    CopiedProperties copied;
    // Puts in a value that no clip of the project has, to show that copying from an audio clip
    // leaves the transform part of the target struct as it was.
    copied.transform.x = 99;
    ASSERT_TRUE(copyProperties(project, {{}, {0}, {}}, &copied));
    EXPECT_FALSE(copied.fromClip);
    EXPECT_FALSE(copied.fromText);
    EXPECT_EQ(copied.transform.x, 99) << "what was copied before stays";

    ASSERT_TRUE(pasteProperties(&project, {{0}, {}, {}}, copied, false));
    EXPECT_DOUBLE_EQ(project.clips[0].volume, 0.3);
    EXPECT_EQ(project.clips[0].audioSettings.value(QStringLiteral("voice")).toString(), QStringLiteral("robot"));
    // Neither the 99 held in the copied properties nor a default reaches the clip: with fromClip
    // false, pasting changes the sound and skips the transform.
    EXPECT_EQ(project.clips[0].transform.x, 40);
}

TEST(PropertyClipboard, FilterLayersTradeOnlyTheirOpacity)
{
    Project project = Timeline()
                          .clip(QStringLiteral("filter"), 1, 0, 1000)
                          .clip(QStringLiteral("other filter"), 2, 0, 1000)
                          .clip(QStringLiteral("plain"), 0, 0, 1000)
                          .project;
    const QJsonArray keyed{QJsonObject{{QStringLiteral("time"), 0}, {QStringLiteral("value"), 20}}};
    for (int index : {0, 1}) {
        QJsonObject& visual = project.clips[index].transform.visual;
        visual.insert(QStringLiteral("gradeFilterLayer"), true);
        visual.insert(QStringLiteral("gradeAdjustmentLayer"), true);
    }
    project.clips[0].transform.visual.insert(QStringLiteral("opacity"), 40);
    // The source has keyframes for opacity and for x, and a changed x position as well. Of these,
    // just the opacity value and its keyframes may reach the other filter layer.
    project.clips[0].transform.visual.insert(
        QStringLiteral("keys"), QJsonObject{{QStringLiteral("opacity"), keyed}, {QStringLiteral("x"), keyed}});
    project.clips[0].transform.x = 12;
    project.clips[1].transform.visual.insert(QStringLiteral("keys"), QJsonObject{{QStringLiteral("scale"), keyed}});
    CopiedProperties copied;
    ASSERT_TRUE(copyProperties(project, {{0}, {}, {}}, &copied));

    // A refusal has to leave the project as it was, so a full copy is kept to compare with.
    const Project before = project;
    EXPECT_FALSE(pasteProperties(&project, {{2}, {}, {}}, copied, false)) << "onto a normal clip";
    EXPECT_TRUE(project == before);
    ASSERT_TRUE(pasteProperties(&project, {{1}, {}, {}}, copied, true));
    const QJsonObject& visual = project.clips[1].transform.visual;
    EXPECT_EQ(visual.value(QStringLiteral("opacity")).toDouble(), 40);
    // Keyframes are merged by property: the target's own "scale" stays, "opacity" comes from the
    // source, and the source's "x" is left behind.
    EXPECT_EQ(visual.value(QStringLiteral("keys")).toObject(),
        (QJsonObject{{QStringLiteral("scale"), keyed}, {QStringLiteral("opacity"), keyed}}));
    EXPECT_EQ(project.clips[1].transform.x, 0) << "nothing but the opacity";

    // Properties without an opacity give full opacity and take the keyframes away.
    CopiedProperties bare = copied;
    bare.transform.visual = {{QStringLiteral("gradeFilterLayer"), true}};
    // Opacity is now the sole keyed property. Once it is taken away nothing remains, and the whole
    // "keys" object is expected to go rather than stay behind empty.
    project.clips[1].transform.visual.insert(QStringLiteral("keys"), QJsonObject{{QStringLiteral("opacity"), keyed}});
    ASSERT_TRUE(pasteProperties(&project, {{1}, {}, {}}, bare, true));
    EXPECT_EQ(project.clips[1].transform.visual.value(QStringLiteral("opacity")).toDouble(), 100);
    EXPECT_FALSE(project.clips[1].transform.visual.contains(QStringLiteral("keys")));

    // Normal properties are refused on filter layers.
    CopiedProperties normal;
    ASSERT_TRUE(copyProperties(project, {{2}, {}, {}}, &normal));
    EXPECT_FALSE(pasteProperties(&project, {{0, 1}, {}, {}}, normal, true));
}

TEST(PropertyClipboard, TextAndClipPropertiesStayWithTheirKind)
{
    Project project = Timeline()
                          .clip(QStringLiteral("v"), 0, 0, 1000)
                          .text(QStringLiteral("t"), 0, 0, 1000)
                          .text(QStringLiteral("u"), 1, 0, 1000)
                          .project;
    project.texts[0].fontSize = 72;
    project.texts[0].highlights = {QStringLiteral("海")};
    project.texts[0].transform.rotation = 15;
    CopiedProperties text;
    ASSERT_TRUE(copyProperties(project, {{}, {}, {QStringLiteral("t")}}, &text));
    EXPECT_TRUE(text.fromText);
    CopiedProperties missing;
    // An id that matches no text clip makes the copy return false.
    EXPECT_FALSE(copyProperties(project, {{}, {}, {QStringLiteral("gone")}}, &missing));

    const Project before = project;
    EXPECT_FALSE(pasteProperties(&project, {{0}, {}, {}}, text, false)) << "text onto a clip";
    // One clip of the wrong kind makes the whole paste fail. The text "u" could take these
    // properties, but it is not changed either, as the comparison with the earlier project shows.
    EXPECT_FALSE(pasteProperties(&project, {{0}, {}, {QStringLiteral("u")}}, text, false)) << "with a clip";
    CopiedProperties clip;
    ASSERT_TRUE(copyProperties(project, {{0}, {}, {}}, &clip));
    EXPECT_FALSE(pasteProperties(&project, {{}, {}, {QStringLiteral("u")}}, clip, false)) << "a clip's onto text";
    EXPECT_TRUE(project == before);

    ASSERT_TRUE(pasteProperties(&project, {{}, {}, {QStringLiteral("u")}}, text, false));
    EXPECT_EQ(project.texts[1].fontSize, 72);
    EXPECT_EQ(project.texts[1].highlights, QStringList{QStringLiteral("海")});
    EXPECT_EQ(project.texts[1].transform.rotation, 15);
}

TEST(PropertyClipboard, EveryClipKeepsItsOwnSeparationDetachedSoundSeamAndLayerKind)
{
    Project project = Timeline()
                          .clip(QStringLiteral("source"), 0, 0, 1000)
                          .clip(QStringLiteral("target"), 0, 1000, 1000)
                          .clip(QStringLiteral("adjust"), 1, 0, 1000)
                          .project;
    // Settings whose key starts with "separation" or "detached" belong to the clip's own sound and
    // do not travel. "Separation" with a capital is an ordinary setting and does, so two of these
    // four are copied.
    project.clips[0].audioSettings
        = {{QStringLiteral("gainDb"), 3}, {QStringLiteral("separationStem"), QStringLiteral("vocals")},
            {QStringLiteral("detached"), true}, {QStringLiteral("Separation"), 1}};
    project.clips[0].transform.visual.insert(QStringLiteral("seamTransition"), seam(QStringLiteral("s0"), "x"));
    project.clips[0].transform.scaleX = 2;
    project.clips[1].audioSettings = {{QStringLiteral("gainDb"), -4},
        {QStringLiteral("separationSource"), QStringLiteral("own")}, {QStringLiteral("detachedVolume"), 0.5}};
    project.clips[1].transform.visual.insert(QStringLiteral("seamTransition"), seam(QStringLiteral("s1"), "source"));
    project.clips[2].transform.visual.insert(QStringLiteral("gradeAdjustmentLayer"), true);

    CopiedProperties copied;
    ASSERT_TRUE(copyProperties(project, {{0}, {}, {}}, &copied));
    EXPECT_EQ(copied.audioSettings, (QJsonObject{{QStringLiteral("gainDb"), 3}, {QStringLiteral("Separation"), 1}}))
        << "the prefixes are case-sensitive";
    EXPECT_FALSE(copied.transform.visual.contains(QStringLiteral("seamTransition")));

    ASSERT_TRUE(pasteProperties(&project, {{1, 2}, {}, {}}, copied, false));
    // The target's gain of -4 is replaced by 3 and "Separation" is added, while its own
    // "separationSource" and "detachedVolume" stay. Replacing the whole object would lose those
    // two.
    EXPECT_EQ(project.clips[1].audioSettings,
        (QJsonObject{{QStringLiteral("gainDb"), 3}, {QStringLiteral("Separation"), 1},
            {QStringLiteral("separationSource"), QStringLiteral("own")}, {QStringLiteral("detachedVolume"), 0.5}}));
    EXPECT_EQ(project.clips[1].transform.scaleX, 2);
    // The source's seam was left out when copying, and the target's must survive the new visual
    // settings, as it describes this clip's link to its neighbour.
    EXPECT_EQ(project.clips[1].transform.visual.value(QStringLiteral("seamTransition")).toObject(),
        seam(QStringLiteral("s1"), "source"));
    // The layer flag is decided by the target. The copied properties come from a normal clip
    // without the flag, so overwriting the visual settings as a whole would turn this layer into a
    // normal clip.
    EXPECT_TRUE(project.clips[2].adjustmentLayer()) << "an adjustment layer stays one";
    EXPECT_FALSE(project.clips[1].adjustmentLayer());
}

} // namespace tesk
