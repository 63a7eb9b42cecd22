/*
 * Pins the values that freshly built records start with and how they compare and copy. The default
 * and factory tests read fields straight after construction, so a changed default shows up here by
 * field. The later tests cover behaviour that other code relies on: ids are random lower-case
 * UUIDs, the lane kind comes from two JSON flags, and equality looks at exact field values. No
 * test shares state with another, so they can run in any order.
 */
#include "model/Project.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <limits>

using namespace tesk;

namespace {

TEST(ProjectRecords, DefaultProjectHoldsTheDocumentedDefaults)
{
    const Project project;
    EXPECT_TRUE(project.name.isEmpty());
    EXPECT_TRUE(project.library.isEmpty());
    EXPECT_EQ(project.minimumLength, 0);
    EXPECT_FALSE(project.primaryTrackAudio);
    EXPECT_TRUE(project.assets.isEmpty());
    EXPECT_TRUE(project.clips.isEmpty());
    EXPECT_TRUE(project.music.isEmpty());
    EXPECT_TRUE(project.texts.isEmpty());
    EXPECT_TRUE(project.textTracks.isEmpty());
    EXPECT_EQ(project.videoTrack, TrackState{});
    EXPECT_EQ(project.audioTrack, TrackState{});
    EXPECT_TRUE(project.videoTrack.visible);
    // One check stands for three switches: the expression is true as soon as locked, muted or solo
    // is set, so all three must start out false.
    EXPECT_FALSE(project.videoTrack.locked || project.videoTrack.muted || project.videoTrack.solo);
    EXPECT_FALSE(project.positioned);
    EXPECT_EQ(project.videoLaneCount, 1);
    EXPECT_EQ(project.audioLaneCount, 1);
    EXPECT_EQ(project.primaryVideoLane, 0);
    EXPECT_TRUE(project.primaryTrackAnchors.isEmpty());
    EXPECT_TRUE(project.videoLaneStates.isEmpty());
    EXPECT_TRUE(project.audioLaneStates.isEmpty());
    EXPECT_TRUE(project.trackOrder.isEmpty());
    EXPECT_EQ(project.timelineId, QStringLiteral("main"));
    EXPECT_EQ(project.timelineName, QStringLiteral("主时间线"));
    EXPECT_TRUE(project.timelineNameDefault);
    EXPECT_EQ(project.timelineOrdinal, 0);
    EXPECT_FALSE(project.timelinePinned);
    EXPECT_TRUE(project.otherTimelines.isEmpty());
    EXPECT_TRUE(project.markers.isEmpty());
    EXPECT_FALSE(project.mainMagnet);
    EXPECT_TRUE(project.autoSnap);
    EXPECT_FALSE(project.linkage);
    EXPECT_FALSE(project.previewAxis);
    EXPECT_FALSE(project.previewAxisAudio);
    EXPECT_EQ(project.originalVolume, 1.0);
    EXPECT_EQ(project.canvasWidth, 1920);
    EXPECT_EQ(project.canvasHeight, 1080);
    EXPECT_EQ(project.canvasFrameRate, 30.0);
}

TEST(ProjectRecords, NewIdIsALowerCaseUuidWithoutBraces)
{
    // The fixed 4 opens the third group and 8, 9, a or b opens the fourth, which are the version
    // and variant digits of a random UUID. Upper-case digits or surrounding braces would not
    // match.
    static const QRegularExpression form(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    const QString first = newId();
    const QString second = newId();
    // 36 characters are 32 hexadecimal digits plus 4 hyphens.
    EXPECT_EQ(first.size(), 36);
    EXPECT_TRUE(form.match(first).hasMatch()) << first.toStdString();
    EXPECT_TRUE(form.match(second).hasMatch()) << second.toStdString();
    EXPECT_NE(first, second);
}

TEST(ProjectRecords, MakeClipFillsTheClipDefaults)
{
    const Clip clip = makeClip(QStringLiteral("a"), 100, 900);
    EXPECT_EQ(clip.id.size(), 36);
    EXPECT_EQ(clip.assetId, QStringLiteral("a"));
    EXPECT_EQ(clip.inMs, 100);
    EXPECT_EQ(clip.outMs, 900);
    EXPECT_EQ(clip.transform, ClipTransform{});
    EXPECT_EQ(clip.transform.scaleX, 1.0);
    EXPECT_EQ(clip.transform.scaleY, 1.0);
    EXPECT_TRUE(clip.transform.uniform);
    EXPECT_FALSE(clip.transform.mirror);
    EXPECT_TRUE(clip.transform.visual.isEmpty());
    EXPECT_EQ(clip.volume, 1.0);
    // A start of -1 means the clip has no place of its own yet. Validation accepts it in a
    // sequential project and refuses it once the project is positioned, so code that positions
    // clips must replace it.
    EXPECT_EQ(clip.startMs, -1);
    EXPECT_EQ(clip.lane, 0);
    EXPECT_TRUE(clip.enabled);
    EXPECT_FALSE(clip.reversed);
    EXPECT_TRUE(clip.groupId.isEmpty());
    EXPECT_EQ(clip.fadeInMs, 0);
    EXPECT_EQ(clip.fadeOutMs, 0);
    EXPECT_TRUE(clip.audioFades.isEmpty());
    EXPECT_TRUE(clip.markers.isEmpty());
    EXPECT_TRUE(clip.audioSettings.isEmpty());
    EXPECT_TRUE(clip.timing.isEmpty());
    EXPECT_TRUE(clip.codeAnimation.isEmpty());
    // Equal arguments must still give a new id, because two clips cut from the same range would
    // otherwise collide in one project.
    EXPECT_NE(makeClip(QStringLiteral("a"), 100, 900).id, clip.id);
}

TEST(ProjectRecords, NewMusicAndTextClipsAreZeroExceptTheirSwitches)
{
    const MusicClip music;
    EXPECT_TRUE(music.enabled);
    // Unlike a main clip, which starts at 1.0, a default music clip is silent. Code that builds
    // one by hand has to set the volume itself.
    EXPECT_EQ(music.volume, 0.0);
    EXPECT_EQ(music.startMs, 0);
    EXPECT_EQ(music.lane, 0);

    const TextClip text;
    EXPECT_FALSE(text.enabled);
    EXPECT_EQ(text.fontSize, 0.0);
    EXPECT_EQ(text.transform.scaleX, 1.0);
    EXPECT_EQ(text.transform.scaleY, 1.0);
    EXPECT_TRUE(text.transform.uniform);
}

TEST(ProjectRecords, TrackKindReadsOnlyBooleanLayerFlags)
{
    struct Case {
        const char* name;
        QJsonObject visual;
        const char* kind;
    };
    const Case cases[] = {
        {"both flags", {{"gradeFilterLayer", true}, {"gradeAdjustmentLayer", true}}, "filter"},
        {"filter flag alone", {{"gradeFilterLayer", true}}, "filter"},
        {"filter flag a string", {{"gradeFilterLayer", "yes"}, {"gradeAdjustmentLayer", true}}, "adjustment"},
        {"adjustment flag a number", {{"gradeAdjustmentLayer", 1}}, "video"},
        {"flags false", {{"gradeFilterLayer", false}, {"gradeAdjustmentLayer", false}}, "video"},
        {"neither", {}, "video"},
    };
    for (const Case& c : cases) {
        Clip clip = makeClip(QStringLiteral("a"), 0, 10);
        // The kind is read from the visual settings on each call, so replacing them after makeClip
        // is enough to change it. A string or a number counts as not set: "yes" beside a true
        // adjustment flag gives "adjustment", and 1 alone gives "video".
        clip.transform.visual = c.visual;
        EXPECT_EQ(clip.trackKind(), QString::fromLatin1(c.kind)) << c.name;
    }
}

TEST(ProjectRecords, TransformEqualityIsExactAndNanNeverEqual)
{
    ClipTransform a;
    ClipTransform b;
    EXPECT_EQ(a, b);
    b.radius = 1;
    EXPECT_NE(a, b);
    // Starting again from a leaves one differing field per check, so a comparison that skipped
    // that field would be noticed.
    b = a;
    b.visual.insert(QStringLiteral("gradeExposure"), 1);
    EXPECT_NE(a, b);
    b = a;
    b.mirror = true;
    EXPECT_NE(a, b);
    // NaN differs from itself, so a record holding one is unequal even to its own copy. Code that
    // compares records to detect a change would see one every time.
    a.rotation = std::numeric_limits<double>::quiet_NaN();
    EXPECT_NE(a, a);
}

TEST(ProjectRecords, CopiesAreIndependentValues)
{
    Project project;
    project.clips.append(makeClip(QStringLiteral("a"), 0, 1000));
    Project copy = project;
    EXPECT_TRUE(copy == project);
    // The non-const index operator detaches the shared list before the write, so only the copy's
    // clip becomes louder. Reading the original through at() avoids a detach there.
    copy.clips[0].volume = 2.0;
    EXPECT_EQ(project.clips.at(0).volume, 1.0);
    EXPECT_FALSE(copy == project);
}

} // namespace
