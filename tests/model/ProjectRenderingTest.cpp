/*
 * Checks how rendering flattens a project: compound clips are replaced by the items of their inner
 * timelines, and seams by plain clips. The helpers build a project with one compound or a chain of
 * them, and the tests compare the result of rendered() with hand-computed times, volumes,
 * geometry, fades, lanes and ids. The argument of rendered() limits how many levels of nesting are
 * opened. Rendering returns a new project, so the source keeps its compounds and can be rendered
 * again after a change. Inner items get ids derived from the compound clip's id and their own,
 * which is how the tests find them.
 */
#include "model/ProjectRendering.h"
#include "RenderingTestSupport.h"
#include "model/Project.h"

#include <QJsonObject>

#include <gtest/gtest.h>

using namespace tesk;
using namespace tesk::renderingtest;

namespace {

// The same string serves as the asset id, as the key of the library entry that holds the inner
// timeline, and as the asset that the compound clip refers to. The three must agree for the
// compound to open.
const QString kCompound = QStringLiteral("compound");

// One compound clip "C1" showing 1000..3000 of a timeline "inner", placed at
// 10000 on the main track.
Project compoundProject(const QList<Clip>& clips, const QList<MusicClip>& music = {}, const QList<TextClip>& texts = {})
{
    Project project = mediaProject();
    addCompound(project, kCompound, timelineOf(project, QStringLiteral("inner"), clips, music, texts));
    // The numbers after the id are lane, start, in and out, so the window is 2000 ms long and ends
    // at 12000 on the outer timeline.
    project.clips = {clipOn(QStringLiteral("C1"), 0, 10000, 1000, 3000, kCompound)};
    return project;
}

const Clip* clipById(const Project& project, const QString& id)
{
    // The result points into the project's own list, so it is good only while that project lives
    // and its clips stay unchanged. It is null when no clip has the id, and callers check that
    // before they read through it.
    for (const Clip& clip : project.clips) {
        if (clip.id == id) {
            return &clip;
        }
    }
    return nullptr;
}

TEST(ProjectRendering, ProjectWithoutCompoundsOrSeamsComesBackEqual)
{
    Project project = mediaProject(3);
    Clip main = clipOn(QStringLiteral("a"), 0, 0, 0, 4000);
    main.volume = 0.7;
    Clip upper = clipOn(QStringLiteral("b"), 2, 1000, 0, 2000);
    Clip off = clipOn(QStringLiteral("c"), 1, 0, 0, 1000);
    off.enabled = false;
    project.clips = {main, upper, off};
    project.music = {musicOn(QStringLiteral("m"), 1, 0, 0, 3000)};
    project.audioLaneCount = 2;
    // The first argument picks the kind of lane, false for video and true for audio, and the
    // second its index. The entries of trackOrder below follow the same scheme.
    project.track(false, 2).muted = true;
    project.track(true, 1).solo = true;
    project.trackOrder = {{false, 2}, {false, 1}, {false, 0}, {true, 0}, {true, 1}};
    project.originalVolume = 0.5;
    project.primaryVideoLane = 0;

    // With nothing to expand, the project must come back untouched: the switched-off clip stays,
    // the mute and solo flags stay on their lanes, and the 0.5 original volume is not multiplied
    // into the clips. The separate checks after the whole comparison show which part differs when
    // it fails.
    const Project rendered = project.rendered(8);
    EXPECT_TRUE(rendered == project);
    EXPECT_EQ(rendered.clips, project.clips);
    EXPECT_EQ(rendered.music, project.music);
    EXPECT_EQ(rendered.trackOrder, project.trackOrder);
    EXPECT_EQ(rendered.videoLaneStates, project.videoLaneStates);
    EXPECT_EQ(rendered.audioLaneStates, project.audioLaneStates);
    EXPECT_EQ(rendered.originalVolume, 0.5);
    EXPECT_EQ(rendered.videoLaneCount, 3);
}

TEST(ProjectRendering, CompoundShowsItsWindowOfTheInnerTimeline)
{
    const Project project = compoundProject({clipOn(QStringLiteral("x"), 0, 0, 500, 5500)});
    const Project rendered = project.rendered(8);

    ASSERT_EQ(rendered.clips.size(), 1);
    const Clip& clip = rendered.clips.at(0);
    // The literal pins the derived id itself. The next check computes both sides with the same
    // function, so it alone would still pass if the way of deriving ids changed.
    EXPECT_EQ(clip.id, QStringLiteral("3b515b0b979e01e0010b36e2d6ebe03a9f3003956c9a76d8ca98d915e4ac7a1f"));
    EXPECT_EQ(clip.id, compoundItemId(QStringLiteral("C1"), QStringLiteral("x")));
    EXPECT_EQ(clip.assetId, QStringLiteral("video"));
    EXPECT_EQ(clip.startMs, 10000);
    // The inner clip starts at 0 with media from 500, so the window 1000..3000 shows media 500 +
    // 1000 = 1500 up to 500 + 3000 = 3500.
    EXPECT_EQ(clip.inMs, 1500);
    EXPECT_EQ(clip.outMs, 3500);
    EXPECT_EQ(clip.lane, 0);
    EXPECT_FALSE(clip.reversed);
    EXPECT_TRUE(rendered.positioned);
    EXPECT_EQ(rendered.videoLaneCount, 1);
    // The compound's end is kept as the minimum length: 10000 + 2000 = 12000. The project
    // therefore keeps its length even where the inner items end earlier.
    EXPECT_EQ(rendered.minimumLength, 12000);
    EXPECT_FALSE(rendered.hasVirtualAssets());
    // The project keeps its compound clip.
    EXPECT_EQ(project.clips.at(0).assetId, kCompound);
}

TEST(ProjectRendering, ReversedCompoundMirrorsPlacementAndDirection)
{
    // The second clip is built in a lambda that is called on the spot, because its reversed flag
    // has to be set before it enters the list.
    Project project = compoundProject({clipOn(QStringLiteral("x"), 0, 2500, 0, 1500), [] {
                                           Clip y = clipOn(QStringLiteral("y"), 1, 0, 0, 2000);
                                           y.reversed = true;
                                           return y;
                                       }()});
    project.clips[0].reversed = true;

    const Project rendered = project.rendered(8);
    ASSERT_EQ(rendered.clips.size(), 2);
    const Clip* x = clipById(rendered, compoundItemId(QStringLiteral("C1"), QStringLiteral("x")));
    const Clip* y = clipById(rendered, compoundItemId(QStringLiteral("C1"), QStringLiteral("y")));
    ASSERT_NE(x, nullptr);
    ASSERT_NE(y, nullptr);
    // Inner clip x runs 2500..4000, so the window shows 2500..3000, its media 0..500. That is
    // 1500..2000 within the window, which mirrors to 0..500, hence the start at 10000.
    EXPECT_EQ(x->startMs, 10000);
    EXPECT_EQ(x->inMs, 0);
    EXPECT_EQ(x->outMs, 500);
    EXPECT_TRUE(x->reversed);
    // Visible 1000..2000 of a reversed clip: the first half of its media.
    EXPECT_EQ(y->startMs, 11000);
    EXPECT_EQ(y->inMs, 0);
    EXPECT_EQ(y->outMs, 1000);
    // The clip was reversed already, and reversing the compound turns it forward again. The two
    // flags cancel rather than add up.
    EXPECT_FALSE(y->reversed);
    // Lanes follow the inner lane order, one per clip.
    EXPECT_EQ(x->lane, 0);
    EXPECT_EQ(y->lane, 1);
    EXPECT_EQ(rendered.videoLaneCount, 2);
}

TEST(ProjectRendering, CompoundGainAndTrackStatesFoldIntoVolumes)
{
    Clip inner = clipOn(QStringLiteral("x"), 0, 0, 0, 5000);
    inner.volume = 0.8;
    MusicClip song = musicOn(QStringLiteral("s"), 0, 0, 0, 5000);
    song.volume = 0.6;
    Project project = compoundProject({inner}, {song});
    project.clips[0].volume = 0.5;
    project.originalVolume = 0.5;
    project.music = {musicOn(QStringLiteral("top"), 0, 0, 0, 1000)};

    Project rendered = project.rendered(8);
    ASSERT_EQ(rendered.clips.size(), 1);
    ASSERT_EQ(rendered.music.size(), 2);
    // The clip's own gain, the compound's gain and the project's original volume multiply: 0.8 *
    // 0.5 * 0.5 = 0.2.
    EXPECT_DOUBLE_EQ(rendered.clips.at(0).volume, 0.8 * 0.5 * 0.5);
    EXPECT_EQ(rendered.music.at(0).id, QStringLiteral("top"));
    EXPECT_EQ(rendered.music.at(0).lane, 0);
    // Music placed directly on the timeline is not scaled by the original volume, while the song
    // inside the compound is, because it sounds as part of a main clip.
    EXPECT_DOUBLE_EQ(rendered.music.at(0).volume, 1.0);
    EXPECT_EQ(rendered.music.at(1).id, compoundItemId(QStringLiteral("C1"), QStringLiteral("s")));
    EXPECT_EQ(rendered.music.at(1).lane, 1);
    EXPECT_DOUBLE_EQ(rendered.music.at(1).volume, 0.6 * 0.5 * 0.5);
    EXPECT_EQ(rendered.music.at(1).startMs, 10000);
    EXPECT_EQ(rendered.music.at(1).inMs, 1000);
    EXPECT_EQ(rendered.music.at(1).outMs, 3000);
    EXPECT_EQ(rendered.audioLaneCount, 2);
    // The original volume is already inside the clip volumes, so it goes back to 1.0. Left at 0.5,
    // it would be applied twice.
    EXPECT_EQ(rendered.originalVolume, 1.0);

    // Muting is folded in the same way: the volumes become 0 and the flags on the result are
    // cleared. The clip itself stays, since its picture is still needed.
    project.videoTrack.muted = true;
    project.audioTrack.muted = true;
    rendered = project.rendered(8);
    ASSERT_EQ(rendered.clips.size(), 1);
    EXPECT_EQ(rendered.clips.at(0).volume, 0.0);
    ASSERT_EQ(rendered.music.size(), 2);
    EXPECT_EQ(rendered.music.at(0).volume, 0.0);
    EXPECT_EQ(rendered.music.at(1).volume, 0.0);
    EXPECT_FALSE(rendered.videoTrack.muted);
    EXPECT_FALSE(rendered.audioTrack.muted);
}

TEST(ProjectRendering, CompoundGeometryWrapsInnerGeometry)
{
    Clip inner = clipOn(QStringLiteral("x"), 0, 0, 0, 5000);
    inner.transform.x = 100;
    inner.transform.y = -20;
    inner.transform.rotation = 10;
    inner.transform.radius = 12;
    inner.transform.mirror = true;
    TextClip title = textOn(QStringLiteral("t"), 0, 500, 4000);
    title.transform.x = 10;
    Project project = compoundProject({inner}, {}, {title});
    ClipTransform& outer = project.clips[0].transform;
    outer.x = 50;
    outer.y = 5;
    outer.scaleX = 2;
    outer.scaleY = 3;
    outer.rotation = 5;
    outer.radius = 40;
    outer.mirror = true;
    project.textTracks = {TrackState{}};
    project.texts = {textOn(QStringLiteral("own"), 0, 0, 1000)};

    const Project rendered = project.rendered(8);
    ASSERT_EQ(rendered.clips.size(), 1);
    const ClipTransform& t = rendered.clips.at(0).transform;
    // The compound's scale stretches the inner offset before its own offset is added: x is 50 + 2
    // * 100 = 250 and y is 5 + 3 * -20 = -55.
    EXPECT_DOUBLE_EQ(t.x, 250);
    EXPECT_DOUBLE_EQ(t.y, -55);
    EXPECT_DOUBLE_EQ(t.scaleX, 2);
    EXPECT_DOUBLE_EQ(t.scaleY, 3);
    // Rotations add up, 10 + 5 = 15. The corner radius is the inner clip's 12, not the compound's
    // 40, and two mirrorings cancel.
    EXPECT_DOUBLE_EQ(t.rotation, 15);
    EXPECT_DOUBLE_EQ(t.radius, 12);
    EXPECT_FALSE(t.mirror);

    // Texts get their own new lane, clipped to the window.
    ASSERT_EQ(rendered.texts.size(), 2);
    // The project's own text stays first and on lane 0. The title covers the whole window, so it
    // starts at 10000 and lasts 2000, and its x is 50 + 2 * 10 = 70.
    const TextClip& text = rendered.texts.at(1);
    EXPECT_EQ(text.id, compoundItemId(QStringLiteral("C1"), QStringLiteral("t")));
    EXPECT_EQ(text.startMs, 10000);
    EXPECT_EQ(text.durationMs, 2000);
    EXPECT_DOUBLE_EQ(text.transform.x, 70);
    EXPECT_EQ(text.lane, 1);
    EXPECT_EQ(rendered.textTracks.size(), 2);
}

TEST(ProjectRendering, InheritedFadesFollowTheCut)
{
    Clip source = clipOn(QStringLiteral("C"), 0, 10000, 1000, 3000);
    Clip target = clipOn(QStringLiteral("x"), 0, 10000, 1000, 3000);
    target.fadeInMs = 500;
    // The last two arguments are how much was cut from the front of the target and how long it was
    // before the cut. Its 500 ms fade-in becomes an envelope that starts 1000 ms before the clip
    // and lasts 5000, so half a second of fade is already over at the cut. The plain fade fields
    // are cleared so that the fade does not count twice.
    inheritAudioFades(target, source, 1000, 5000);
    EXPECT_EQ(target.fadeInMs, 0);
    EXPECT_EQ(target.fadeOutMs, 0);
    ASSERT_EQ(target.audioFades.size(), 1);
    EXPECT_EQ(target.audioFades.at(0), (AudioFadeEnvelope{-1000, 5000, 500, 0}));

    // A reversed source turns the envelope around within the target.
    Clip reversedTarget = clipOn(QStringLiteral("x"), 0, 10000, 1000, 3000);
    reversedTarget.fadeInMs = 500;
    reversedTarget.fadeOutMs = 100;
    source.reversed = true;
    inheritAudioFades(reversedTarget, source, 1000, 5000);
    ASSERT_EQ(reversedTarget.audioFades.size(), 1);
    // Before the turn the envelope spans -1000..4000 relative to the target. Mirrored within the
    // target's 2000 ms it spans -2000..3000, so the offset is 2000 + 1000 - 5000 = -2000, and
    // fade-in and fade-out change places.
    EXPECT_EQ(reversedTarget.audioFades.at(0), (AudioFadeEnvelope{2000 + 1000 - 5000, 5000, 100, 500}));

    // The source's own fades and envelopes cover its span.
    Clip fading = clipOn(QStringLiteral("C"), 0, 10000, 1000, 3000);
    fading.fadeOutMs = 300;
    fading.audioFades = {AudioFadeEnvelope{200, 100, 10, 20}};
    MusicClip song = musicOn(QStringLiteral("s"), 0, 10500, 0, 1000);
    inheritAudioFades(song, fading, 0, 1000);
    ASSERT_EQ(song.audioFades.size(), 2);
    // The source starts at 10000 and the song at 10500, so the source's 2000 ms span begins at
    // -500 seen from the song. Its own envelope at 200 moves by the same amount, to -300. The song
    // has no fades, so it adds no envelope.
    EXPECT_EQ(song.audioFades.at(0), (AudioFadeEnvelope{-500, 2000, 0, 300}));
    EXPECT_EQ(song.audioFades.at(1), (AudioFadeEnvelope{-300, 100, 10, 20}));
}

TEST(ProjectRendering, CompoundFadesReachEveryInnerItem)
{
    Project project = compoundProject(
        {clipOn(QStringLiteral("x"), 0, 0, 0, 5000)}, {musicOn(QStringLiteral("s"), 0, 2000, 0, 3000)});
    project.clips[0].fadeOutMs = 300;

    const Project rendered = project.rendered(8);
    ASSERT_EQ(rendered.clips.size(), 1);
    ASSERT_EQ(rendered.music.size(), 1);
    // This clip starts together with the compound, so the envelope's offset is 0 and its fade-out
    // ends where the compound does.
    EXPECT_EQ(rendered.clips.at(0).audioFades, (QList<AudioFadeEnvelope>{{0, 2000, 0, 300}}));
    // The song starts 1000 ms into the window, at 11000.
    EXPECT_EQ(rendered.music.at(0).startMs, 11000);
    // An offset of -1000 with a length of 2000 ends 1000 ms into the song, at 12000, so song and
    // picture fade out together.
    EXPECT_EQ(rendered.music.at(0).audioFades, (QList<AudioFadeEnvelope>{{-1000, 2000, 0, 300}}));
}

TEST(ProjectRendering, TwoUsesOfOneCompoundGetDistinctIdsAndGroups)
{
    Project project = compoundProject({clipOn(QStringLiteral("x"), 0, 0, 0, 5000)});
    Clip second = clipOn(QStringLiteral("C2"), 0, 20000, 0, 1000, kCompound);
    // Only the second use has a group. Its inner clip must inherit it, and the first use's clip
    // must stay without one.
    second.groupId = QStringLiteral("g");
    project.clips.append(second);

    const Project rendered = project.rendered(8);
    ASSERT_EQ(rendered.clips.size(), 2);
    EXPECT_EQ(rendered.clips.at(0).id, compoundItemId(QStringLiteral("C1"), QStringLiteral("x")));
    EXPECT_EQ(rendered.clips.at(1).id, compoundItemId(QStringLiteral("C2"), QStringLiteral("x")));
    EXPECT_NE(rendered.clips.at(0).id, rendered.clips.at(1).id);
    EXPECT_TRUE(rendered.clips.at(0).groupId.isEmpty());
    EXPECT_EQ(rendered.clips.at(1).groupId, QStringLiteral("g"));
    // Both compounds sit on lane 0 and do not overlap, yet the second one's clip gets a lane of
    // its own.
    EXPECT_EQ(rendered.clips.at(1).lane, 1);
}

// A chain of `levels` compounds c1 > c2 > … each holding the next; the last
// holds the video "leaf".
Project nestedProject(int levels)
{
    Project project = mediaProject();
    // Building from the innermost level outwards means that each compound exists before the
    // timeline that refers to it is made. With three levels, c3 holds the leaf, c2 holds k3
    // showing c3, c1 holds k2 showing c2, and the project itself holds k1 showing c1.
    for (int level = levels; level >= 1; --level) {
        const QString asset = QStringLiteral("c%1").arg(level);
        const Clip inner = level == levels
            ? clipOn(QStringLiteral("leaf"), 0, 0, 0, 1000)
            : clipOn(QStringLiteral("k%1").arg(level + 1), 0, 0, 0, 1000, QStringLiteral("c%1").arg(level + 1));
        addCompound(project, asset, timelineOf(project, QStringLiteral("t%1").arg(level), {inner}));
    }
    project.clips = {clipOn(QStringLiteral("k1"), 0, 0, 0, 1000, QStringLiteral("c1"))};
    return project;
}

TEST(ProjectRendering, NestingExpandsUpToTheDepth)
{
    const Project eight = nestedProject(8).rendered(8);
    ASSERT_EQ(eight.clips.size(), 1);
    EXPECT_EQ(eight.clips.at(0).assetId, QStringLiteral("video"));
    EXPECT_FALSE(eight.hasVirtualAssets());

    // One level too deep: the innermost compound stays as it is.
    const Project nine = nestedProject(9).rendered(8);
    ASSERT_EQ(nine.clips.size(), 1);
    EXPECT_EQ(nine.clips.at(0).assetId, QStringLiteral("c9"));
    EXPECT_TRUE(nine.virtualAsset(nine.clips.at(0).assetId));

    const Project shallow = nestedProject(3).rendered(1);
    ASSERT_EQ(shallow.clips.size(), 1);
    EXPECT_EQ(shallow.clips.at(0).assetId, QStringLiteral("c2"));
    // With a depth of 1 only k1 is opened, which brings out the clip k2 still showing c2. Its id
    // already carries the step from k1 to k2.
    EXPECT_EQ(shallow.clips.at(0).id, compoundItemId(QStringLiteral("k1"), QStringLiteral("k2")));

    // At depth 0 the compound on the outer timeline is not opened, and here it is left out instead
    // of being kept as an unopened clip.
    EXPECT_TRUE(nestedProject(1).rendered(0).clips.isEmpty());
}

TEST(ProjectRendering, CompoundsThatCannotExpandContributeNothing)
{
    // No content at all.
    Project empty = mediaProject();
    Asset asset = mediaAsset(kCompound, 5000);
    empty.assets.append(asset);
    // The entry marks the asset as a compound but holds no inner timeline, so there is nothing to
    // open.
    empty.library.insert(kCompound, QJsonObject{{QStringLiteral("virtualCompound"), true}});
    empty.clips = {clipOn(QStringLiteral("C1"), 0, 0, 0, 1000, kCompound)};
    Project rendered = empty.rendered(8);
    EXPECT_TRUE(rendered.clips.isEmpty());
    EXPECT_EQ(rendered.videoLaneCount, 1);
    // The compound shows nothing, but its 1000 ms on the timeline still count towards the length.
    EXPECT_EQ(rendered.minimumLength, 1000);

    // A compound whose draft is the timeline being rendered.
    Project self = compoundProject({clipOn(QStringLiteral("x"), 0, 0, 0, 5000)});
    // Giving the project the inner timeline's id makes the compound contain the timeline it sits
    // on. Opening it would lead back to the same timeline, so it is left out.
    self.timelineId = QStringLiteral("inner");
    EXPECT_TRUE(self.rendered(8).clips.isEmpty());

    // Content the reader refuses.
    Project refused = compoundProject({clipOn(QStringLiteral("x"), 0, 0, 0, 5000)});
    // JSON objects are values, so the entry and the snapshot are copies. Both have to be put back,
    // the inner one first, for the changed version to reach the project.
    QJsonObject entry = refused.library.value(kCompound).toObject();
    QJsonObject snapshot = entry.value(QStringLiteral("compoundSnapshot")).toObject();
    snapshot.insert(QStringLiteral("version"), 9);
    entry.insert(QStringLiteral("compoundSnapshot"), snapshot);
    refused.library.insert(kCompound, entry);
    // The ordinary clip shows that a compound which cannot be opened does not spoil the rest of
    // the render.
    refused.clips.append(clipOn(QStringLiteral("plain"), 0, 0, 0, 1000));
    rendered = refused.rendered(8);
    ASSERT_EQ(rendered.clips.size(), 1);
    EXPECT_EQ(rendered.clips.at(0).id, QStringLiteral("plain"));
}

TEST(ProjectRendering, SwitchedOffItems)
{
    MusicClip innerOff = musicOn(QStringLiteral("s"), 0, 0, 0, 5000);
    innerOff.enabled = false;
    Clip hiddenLane = clipOn(QStringLiteral("h"), 1, 0, 0, 5000);
    Project project = compoundProject({clipOn(QStringLiteral("x"), 0, 0, 0, 5000), hiddenLane}, {innerOff});
    QJsonObject entry = project.library.value(kCompound).toObject();
    Project inner = timelineOf(
        project, QStringLiteral("inner"), {clipOn(QStringLiteral("x"), 0, 0, 0, 5000), hiddenLane}, {innerOff});
    // Visibility belongs to the inner timeline, so it has to be set before captureTimeline takes
    // the snapshot that replaces the one in the library entry.
    inner.track(false, 1).visible = false;
    entry.insert(QStringLiteral("compoundSnapshot"), inner.captureTimeline());
    project.library.insert(kCompound, entry);
    MusicClip topOff = musicOn(QStringLiteral("top"), 0, 0, 0, 1000);
    topOff.enabled = false;
    project.music = {topOff};
    Clip disabled = clipOn(QStringLiteral("d"), 0, 0, 0, 1000);
    disabled.enabled = false;
    project.clips.append(disabled);

    const Project rendered = project.rendered(8);
    // The song switched off inside the compound is gone, while the one on the outer timeline is
    // kept with its switch off.
    ASSERT_EQ(rendered.music.size(), 1);
    EXPECT_EQ(rendered.music.at(0).id, QStringLiteral("top"));
    EXPECT_FALSE(rendered.music.at(0).enabled);
    // Neither the inner clip on the hidden lane nor the outer disabled clip is left. The first
    // test of this group keeps a disabled clip, but there nothing had to be expanded.
    ASSERT_EQ(rendered.clips.size(), 1);
    EXPECT_EQ(rendered.clips.at(0).id, compoundItemId(QStringLiteral("C1"), QStringLiteral("x")));
}

TEST(ProjectRendering, SeamsInsideACompoundAreRenderedWithIt)
{
    Clip left = clipOn(QStringLiteral("L"), 0, 0, 1000, 5000);
    Clip target = clipOn(QStringLiteral("T"), 0, 4000, 2000, 6000);
    target.transform.visual.insert(QStringLiteral("seamTransition"),
        QJsonObject{{QStringLiteral("id"), QStringLiteral("s")}, {QStringLiteral("left"), QStringLiteral("L")},
            {QStringLiteral("duration"), 1000}, {QStringLiteral("style"), QStringLiteral("fade")}});
    Project project = compoundProject({left, target});
    // The two inner clips meet at 4000, which lies outside the usual window of 1000..3000.
    // Widening it to 0..8000 brings the seam and both clips into view.
    project.clips[0].inMs = 0;
    project.clips[0].outMs = 8000;

    const Project rendered = project.rendered(8);
    // Two clips and one seam give four rendered clips. One of them has an inner id made from the
    // seam's id with "-over" appended, wrapped like the id of any other inner item.
    EXPECT_EQ(rendered.clips.size(), 4);
    EXPECT_NE(clipById(rendered, compoundItemId(QStringLiteral("C1"), QStringLiteral("s-over"))), nullptr);
    for (const Clip& clip : rendered.clips) {
        EXPECT_FALSE(clip.transform.visual.contains(QStringLiteral("seamTransition")));
    }
}

} // namespace
