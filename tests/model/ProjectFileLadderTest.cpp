/*
 * Loads one fixture per step of the project file format and checks which keys that version reads,
 * which later ones it leaves at their defaults, and how old data is migrated. Most steps go
 * through loadStep, which reads a file from the ladder folder. Tests that need variations take a
 * fixture as JSON, edit it in memory and pass it to readProjectJson with the same folder, so
 * relative paths resolve alike.
 */
#include "ProjectFileTestSupport.h"
#include "model/ProjectMigrations.h"

#include <QJsonArray>

using namespace tesk;
using namespace tesk::projectfiletest;

namespace {

// TESK_TEST_DATA has to be a plain string literal, because it is joined to the next literal at
// compile time.
const QString kLadder = QStringLiteral(TESK_TEST_DATA "/projects/ladder");

// Uses EXPECT_TRUE because the ASSERT macros return without a value and so do not compile in a
// function that returns a Project. After a failed load the caller continues with whatever project
// holds, which is why many tests assert list sizes before they index.
Project loadStep(const QString& name)
{
    Project project;
    QString error;
    EXPECT_TRUE(loadProject(kLadder + QLatin1Char('/') + name, project, &error))
        << name.toStdString() << ": " << error.toStdString();
    return project;
}

// Gives the absolute path the loader should produce for a path relative to the project file.
// cleanPath folds ".." segments as text, so "../Looks/b.cube" ends up in the folder beside ladder,
// and the target need not exist.
QString inLadder(const QString& relative)
{
    return QDir::cleanPath(kLadder + QLatin1Char('/') + relative);
}

} // namespace

TEST(ProjectFileLadder, Version1MakesOneAssetAndOneClip)
{
    const Project project = loadStep(QStringLiteral("v01-single-media.tesk"));
    ASSERT_EQ(project.assets.size(), 1);
    const Asset& asset = project.assets.at(0);
    // 36 characters is the length of a UUID written with hyphens and without braces: 32 hex digits
    // and 4 hyphens.
    EXPECT_EQ(asset.id.size(), 36);
    EXPECT_EQ(asset.path, inLadder(QStringLiteral("Media/clip.mp4")));
    EXPECT_EQ(asset.durationMs, 5000);
    EXPECT_TRUE(asset.hasAudio);
    EXPECT_EQ(asset.frameRate, 30.0);
    ASSERT_EQ(project.clips.size(), 1);
    EXPECT_EQ(project.clips.at(0).assetId, asset.id);
    EXPECT_EQ(project.clips.at(0).id.size(), 36);
    EXPECT_NE(project.clips.at(0).id, asset.id);
    EXPECT_EQ(project.clips.at(0).inMs, 0);
    // The single clip covers the whole asset, so its out point equals the asset's 5000 ms
    // duration.
    EXPECT_EQ(project.clips.at(0).outMs, 5000);
    EXPECT_EQ(project.canvasWidth, 1920);
    EXPECT_EQ(project.canvasHeight, 1080);
    EXPECT_EQ(project.canvasFrameRate, 30.0);
}

TEST(ProjectFileLadder, Version2ReadsItsClipListOnTheOneAsset)
{
    const Project project = loadStep(QStringLiteral("v02-clip-list.tesk"));
    ASSERT_EQ(project.assets.size(), 1);
    EXPECT_EQ(project.assets.at(0).frameRate, 25.0);
    // The canvas takes the same rate as the one asset, 25 here and 30 in the version 1 fixture.
    EXPECT_EQ(project.canvasFrameRate, 25.0);
    EXPECT_FALSE(project.assets.at(0).hasAudio);
    ASSERT_EQ(project.clips.size(), 2);
    EXPECT_EQ(project.clips.at(0).id, QStringLiteral("c1"));
    EXPECT_EQ(project.clips.at(1).assetId, project.assets.at(0).id);
    EXPECT_EQ(project.clips.at(0).markers, (QList<qint64>{0, 1000}));
    EXPECT_EQ(project.clips.at(0).volume, 1.0);
    // A start of -1 means the clip has no position of its own and follows the one before it in
    // sequence.
    EXPECT_EQ(project.clips.at(0).startMs, -1);
    // Visual settings already come through at version 2, with the relative LUT path made absolute,
    // while scale, offset and rotation are only read from version 6 on.
    EXPECT_EQ(project.clips.at(1).transform.visual.value(QStringLiteral("gradeLutPath")).toString(),
        inLadder(QStringLiteral("Looks/a.cube")));
}

// The defaults expected here mark keys that later steps open up: music, original volume and
// audioOnly at version 4, track states at 5, transforms and stillImage at 6, clip volume at 7 and
// lanes at 8. Reading one of them too early would change how an old project looks or sounds.
TEST(ProjectFileLadder, Version3IgnoresKeysOfLaterVersions)
{
    const Project project = loadStep(QStringLiteral("v03-assets-canvas.tesk"));
    EXPECT_EQ(project.canvasWidth, 1280);
    EXPECT_EQ(project.canvasFrameRate, 25.0);
    ASSERT_EQ(project.assets.size(), 1);
    EXPECT_EQ(project.assets.at(0).path, inLadder(QStringLiteral("Media/a.mp4")));
    EXPECT_FALSE(project.assets.at(0).audioOnly);
    EXPECT_FALSE(project.assets.at(0).stillImage);
    ASSERT_EQ(project.clips.size(), 1);
    EXPECT_EQ(project.clips.at(0).assetId, QStringLiteral("a"));
    EXPECT_EQ(project.clips.at(0).transform.scaleX, 1.0);
    EXPECT_EQ(project.clips.at(0).volume, 1.0);
    EXPECT_EQ(project.clips.at(0).lane, 0);
    EXPECT_TRUE(project.music.isEmpty());
    EXPECT_EQ(project.originalVolume, 1.0);
    EXPECT_EQ(project.videoTrack, TrackState{});
}

TEST(ProjectFileLadder, Version4ReadsMusicAndOriginalVolume)
{
    const Project project = loadStep(QStringLiteral("v04-music.tesk"));
    EXPECT_EQ(project.originalVolume, 0.5);
    EXPECT_TRUE(project.assets.at(1).audioOnly);
    ASSERT_EQ(project.music.size(), 1);
    const MusicClip& music = project.music.at(0);
    EXPECT_EQ(music.startMs, 500);
    EXPECT_EQ(music.inMs, 100);
    // In and out are source positions: 100 to 2100 gives 2000 ms of music, placed at 500 on the
    // timeline.
    EXPECT_EQ(music.outMs, 2100);
    EXPECT_EQ(music.volume, 0.8);
    EXPECT_EQ(music.fadeInMs, 200);
    EXPECT_EQ(music.fadeOutMs, 300);
    // Lanes are not read before version 8, so music and clips stay on lane 0.
    EXPECT_EQ(music.lane, 0);
    EXPECT_TRUE(music.enabled);
    EXPECT_EQ(project.clips.at(0).lane, 0);
    EXPECT_EQ(project.clips.at(0).transform.scaleX, 1.0);
    EXPECT_EQ(project.videoTrack, TrackState{});
}

TEST(ProjectFileLadder, Version5ReadsMainTrackStates)
{
    const Project project = loadStep(QStringLiteral("v05-tracks.tesk"));
    // The video and audio patterns differ in three of four flags, so a reader that swapped the two
    // tracks would fail.
    EXPECT_EQ(project.videoTrack, (TrackState{true, true, false, true}));
    EXPECT_EQ(project.audioTrack, (TrackState{false, true, true, false}));
    EXPECT_FALSE(project.assets.at(0).stillImage);
}

TEST(ProjectFileLadder, Version6ReadsTransformsButNotVolumeOrMirror)
{
    const Project project = loadStep(QStringLiteral("v06-transform.tesk"));
    EXPECT_TRUE(project.assets.at(0).stillImage);
    const Clip& clip = project.clips.at(0);
    EXPECT_EQ(clip.outMs, 20000); // a still image is not bounded by its duration
    EXPECT_EQ(clip.transform.scaleX, 1.5);
    EXPECT_EQ(clip.transform.scaleY, 0.5);
    EXPECT_EQ(clip.transform.x, 10.0);
    EXPECT_EQ(clip.transform.y, -20.0);
    EXPECT_EQ(clip.transform.rotation, 45.0);
    EXPECT_EQ(clip.transform.radius, 8.0);
    // The two scales differ, 1.5 and 0.5, so the transform must not be marked uniform.
    EXPECT_FALSE(clip.transform.uniform);
    // Mirror is read by version 10 and clip volume by version 7, so both keep their defaults here.
    EXPECT_FALSE(clip.transform.mirror);
    EXPECT_EQ(clip.volume, 1.0);
}

TEST(ProjectFileLadder, Version7ReadsClipVolume)
{
    const Project project = loadStep(QStringLiteral("v07-volume.tesk"));
    EXPECT_EQ(project.clips.at(0).volume, 0.5);
    // Free placement starts with version 8; until then clips are laid out one after another.
    EXPECT_FALSE(project.positioned);
}

TEST(ProjectFileLadder, Version8ReadsLayoutAndLanes)
{
    const Project project = loadStep(QStringLiteral("v08-lanes.tesk"));
    EXPECT_TRUE(project.positioned);
    EXPECT_EQ(project.videoLaneCount, 3);
    EXPECT_EQ(project.audioLaneCount, 2);
    EXPECT_EQ(project.videoLaneStates.size(), 1); // the visible-only lane 1 is not stored
    // value() returns a default state for a missing key. The expected states are not the default,
    // so these checks also prove that the entries exist.
    EXPECT_EQ(project.videoLaneStates.value(2), (TrackState{true, true, false, false}));
    EXPECT_EQ(project.audioLaneStates.value(1), (TrackState{false, true, true, false}));
    EXPECT_EQ(project.clips.at(1).startMs, 1000);
    EXPECT_EQ(project.clips.at(1).lane, 2);
    EXPECT_EQ(project.music.at(0).lane, 1);
    EXPECT_TRUE(project.trackOrder.isEmpty());
}

TEST(ProjectFileLadder, Version9ReadsTrackOrderButNoTimelineKeys)
{
    const Project project = loadStep(QStringLiteral("v09-track-order.tesk"));
    // The order is kept because audio lane 0 stands between two video lanes.
    EXPECT_EQ(project.trackOrder, (QList<TrackRef>{{false, 1}, {true, 0}, {false, 0}}));
    // The timeline keys are only read from version 10 on, so the id and name are the built-in ones
    // for the main timeline.
    EXPECT_EQ(project.timelineId, QStringLiteral("main"));
    EXPECT_EQ(project.timelineName, QStringLiteral("主时间线"));
    EXPECT_TRUE(project.markers.isEmpty());
    EXPECT_EQ(project.clips.at(1).startMs, -1); // sequential layout
}

TEST(ProjectFileLadder, Version10ReadsTheTimeline)
{
    const Project project = loadStep(QStringLiteral("v10-timeline.tesk"));
    EXPECT_EQ(project.timelineId, QStringLiteral("t1"));
    EXPECT_EQ(project.timelineName, QStringLiteral("时间线 3"));
    // Ordinals count from 0 while generated names count from 1, so ordinal 2 belongs to the name
    // ending in 3.
    EXPECT_EQ(project.timelineOrdinal, 2);
    EXPECT_TRUE(project.timelineNameDefault); // derived: the name of ordinal 2
    EXPECT_TRUE(project.timelinePinned);
    // Markers keep the order of the file and are not sorted.
    EXPECT_EQ(project.markers, (QList<qint64>{0, 2000, 1000}));
    EXPECT_TRUE(project.mainMagnet);
    EXPECT_FALSE(project.autoSnap);
    EXPECT_TRUE(project.linkage);
    EXPECT_TRUE(project.previewAxis);
    EXPECT_FALSE(project.previewAxisAudio); // a string reads as false
    EXPECT_TRUE(project.clips.at(0).transform.mirror);
    EXPECT_TRUE(project.clips.at(0).enabled); // "enabled" arrives with version 15
    ASSERT_EQ(project.otherTimelines.size(), 1);
    // Other timelines stay as raw JSON, yet the paths inside them must be resolved too. A missing
    // key or index along this chain yields an empty value, so a wrong structure shows up as a
    // failed path comparison and not as a crash.
    const QJsonObject visual = project.otherTimelines.at(0)
                                   .value(QStringLiteral("clips"))
                                   .toArray()
                                   .at(0)
                                   .toObject()
                                   .value(QStringLiteral("transform"))
                                   .toObject()
                                   .value(QStringLiteral("visual"))
                                   .toObject();
    EXPECT_EQ(visual.value(QStringLiteral("gradeLutPath")).toString(), inLadder(QStringLiteral("../Looks/b.cube")));
}

TEST(ProjectFileLadder, GeneratedTimelineNameFollowsTheOrdinal)
{
    QJsonObject json = fixtureJson(QStringLiteral("ladder/v10-timeline.tesk"));
    // Returns 1 or 0 for the flag that was read and -1 if the file is refused. It edits the shared
    // json by reference, so keys inserted between the calls below stay in effect for later ones.
    const auto nameDefault = [&](const QJsonValue& name, const QJsonValue& ordinal) {
        json.insert(QStringLiteral("timelineName"), name);
        if (ordinal.isUndefined()) {
            json.remove(QStringLiteral("timelineOrdinal"));
        } else {
            json.insert(QStringLiteral("timelineOrdinal"), ordinal);
        }
        Project project;
        QString error;
        const bool ok = readProjectJson(json, QDir(kLadder), project, &error);
        return ok ? int(project.timelineNameDefault) : -1;
    };
    EXPECT_EQ(nameDefault(QStringLiteral("时间线 3"), 2), 1);
    // Ordinal 5 would generate a name ending in 6, so a name ending in 3 counts as chosen by the
    // user.
    EXPECT_EQ(nameDefault(QStringLiteral("时间线 3"), 5), 0);
    // The main timeline's name counts as generated whatever the ordinal is.
    EXPECT_EQ(nameDefault(QStringLiteral("主时间线"), 5), 1);
    // An explicit flag in the file wins over the rule that derives it from the name.
    json.insert(QStringLiteral("timelineNameDefault"), false);
    EXPECT_EQ(nameDefault(QStringLiteral("主时间线"), 0), 0);
    // The flag has to be a JSON boolean; the number 1 is not converted but makes the whole read
    // fail.
    json.insert(QStringLiteral("timelineNameDefault"), 1);
    EXPECT_EQ(nameDefault(QStringLiteral("主时间线"), 0), -1);

    // A file without an ordinal is refused for it, but the name rule still
    // treats the missing ordinal (-1) as ordinal number 0.
    EXPECT_TRUE(projectmigrations::generatedTimelineName(QStringLiteral("时间线 0"), -1));
    EXPECT_FALSE(projectmigrations::generatedTimelineName(QStringLiteral("时间线 1"), -1));
}

TEST(ProjectFileLadder, Version15ReadsEnabledOnly)
{
    const Project project = loadStep(QStringLiteral("v15-enabled.tesk"));
    EXPECT_FALSE(project.clips.at(0).enabled);
    EXPECT_FALSE(project.music.at(0).enabled);
    // Reversal and groups are read from version 16 on, so only the enabled flags may differ from
    // the defaults.
    EXPECT_FALSE(project.clips.at(0).reversed);
    EXPECT_TRUE(project.clips.at(0).groupId.isEmpty());
    EXPECT_FALSE(project.music.at(0).reversed);
}

TEST(ProjectFileLadder, Version16ReadsReversalAndGroups)
{
    const Project project = loadStep(QStringLiteral("v16-groups.tesk"));
    EXPECT_TRUE(project.clips.at(0).reversed);
    EXPECT_EQ(project.clips.at(0).groupId, QStringLiteral("g"));
    EXPECT_TRUE(project.music.at(0).reversed);
    EXPECT_EQ(project.music.at(0).groupId, QStringLiteral("g"));
    EXPECT_EQ(project.clips.at(0).fadeInMs, 0); // clip fades arrive with version 18
    EXPECT_EQ(project.music.at(0).fadeInMs, 500); // music fades are older
    EXPECT_TRUE(project.music.at(0).audioFades.isEmpty());
}

TEST(ProjectFileLadder, Version18ReadsFades)
{
    const Project project = loadStep(QStringLiteral("v18-fades.tesk"));
    // The negative first value must survive loading unchanged, for clips and for music alike.
    const AudioFadeEnvelope envelope{-200, 1000, 100, 200};
    EXPECT_EQ(project.clips.at(0).fadeInMs, 500);
    EXPECT_EQ(project.clips.at(0).fadeOutMs, 100);
    EXPECT_EQ(project.clips.at(0).audioFades, QList<AudioFadeEnvelope>{envelope});
    EXPECT_EQ(project.music.at(0).fadeInMs, 300);
    EXPECT_EQ(project.music.at(0).fadeOutMs, 400);
    EXPECT_EQ(project.music.at(0).audioFades, QList<AudioFadeEnvelope>{envelope});
    // The primary lane arrives with version 19 and texts with version 20.
    EXPECT_EQ(project.primaryVideoLane, 0);
    EXPECT_TRUE(project.texts.isEmpty());
}

TEST(ProjectFileLadder, Version19ReadsThePrimaryVideoLane)
{
    const Project project = loadStep(QStringLiteral("v19-primary-lane.tesk"));
    EXPECT_EQ(project.primaryVideoLane, 1);
    EXPECT_TRUE(project.textTracks.isEmpty());
}

TEST(ProjectFileLadder, Version20ReadsTextsWithoutSubtitlesOrTransforms)
{
    const Project project = loadStep(QStringLiteral("v20-texts.tesk"));
    ASSERT_EQ(project.textTracks.size(), 2);
    EXPECT_EQ(project.textTracks.at(0), (TrackState{true, false, false, false}));
    ASSERT_EQ(project.texts.size(), 2);
    const TextClip& first = project.texts.at(0);
    EXPECT_EQ(first.text, QStringLiteral("字幕"));
    EXPECT_EQ(first.fontSize, 40.0);
    EXPECT_EQ(first.markers, QList<qint64>{10});
    // Subtitles and highlights are read from version 21, text transforms and groups from version
    // 22.
    EXPECT_TRUE(first.subtitle.isEmpty());
    EXPECT_TRUE(first.highlights.isEmpty());
    EXPECT_EQ(first.transform, ClipTransform{});
    EXPECT_TRUE(first.groupId.isEmpty());
    EXPECT_FALSE(project.texts.at(1).enabled);
    EXPECT_EQ(project.texts.at(1).lane, 1);
}

TEST(ProjectFileLadder, Version21ReadsSubtitlesAndResolvesGraphicPaths)
{
    const Project project = loadStep(QStringLiteral("v21-subtitle.tesk"));
    EXPECT_EQ(project.texts.at(0).subtitle.value(QStringLiteral("format")).toString(), QStringLiteral("srt"));
    EXPECT_EQ(project.texts.at(0).highlights, QStringList{QStringLiteral("字")});
    EXPECT_EQ(project.texts.at(0).transform, ClipTransform{});
    const QJsonObject graphic = project.texts.at(1).subtitle.value(QStringLiteral("graphic")).toObject();
    // A graphic's path is nested inside the free-form subtitle object, but it is resolved against
    // the project folder like a media path.
    EXPECT_EQ(graphic.value(QStringLiteral("path")).toString(), inLadder(QStringLiteral("Stickers/star.png")));
    EXPECT_EQ(graphic.value(QStringLiteral("kind")).toString(), QStringLiteral("sticker"));
}

TEST(ProjectFileLadder, Version22ReadsTextTransformsButNoClipSettings)
{
    const Project project = loadStep(QStringLiteral("v22-text-transform.tesk"));
    const ClipTransform& transform = project.texts.at(0).transform;
    EXPECT_EQ(transform.scaleX, 1.5);
    EXPECT_EQ(transform.x, 20.0);
    EXPECT_EQ(transform.y, -30.0);
    EXPECT_EQ(transform.rotation, 15.0);
    EXPECT_EQ(transform.visual.value(QStringLiteral("textColor")).toInt(), 255);
    EXPECT_EQ(project.texts.at(0).groupId, QStringLiteral("g"));
    // These three objects stay empty at version 22; timing is read in the version 30 step and code
    // animations in the version 34 step.
    EXPECT_TRUE(project.clips.at(0).audioSettings.isEmpty());
    EXPECT_TRUE(project.clips.at(0).timing.isEmpty());
    EXPECT_TRUE(project.clips.at(0).codeAnimation.isEmpty());
}

TEST(ProjectFileLadder, Version30ReadsAudioAndSpeedSettings)
{
    const Project project = loadStep(QStringLiteral("v30-settings.tesk"));
    EXPECT_EQ(project.clips.at(0).timing.value(QStringLiteral("rate")).toDouble(), 0.5);
    EXPECT_EQ(project.music.at(0).timing.value(QStringLiteral("rate")).toDouble(), 2.0);
    EXPECT_TRUE(project.clips.at(0).codeAnimation.isEmpty());
}

// The first clip ends up with the engine name tesk and its source as code. The second is turned
// from an HTML animation into a version 2 one: its markup is carried inside the generated source
// and the old html key is removed.
TEST(ProjectFileLadder, Version34MigratesCodeAnimations)
{
    const Project project = loadStep(QStringLiteral("v34-code-animation.tesk"));
    const QJsonObject renamed = project.clips.at(0).codeAnimation;
    EXPECT_EQ(renamed.value(QStringLiteral("engine")).toString(), QStringLiteral("tesk"));
    EXPECT_EQ(renamed.value(QStringLiteral("source")).toString(), QStringLiteral("export default () => null;"));
    const QJsonObject converted = project.clips.at(1).codeAnimation;
    EXPECT_EQ(converted.value(QStringLiteral("version")).toInt(), 2);
    EXPECT_EQ(converted.value(QStringLiteral("fps")).toDouble(), 25.0); // the canvas frame rate
    EXPECT_TRUE(converted.value(QStringLiteral("source")).toString().contains(QStringLiteral("<p>x</p>")));
    EXPECT_FALSE(converted.contains(QStringLiteral("html")));
}

TEST(ProjectFileLadder, OldAdjustmentCanvasesBecomeAdjustmentLayers)
{
    const Project project = loadStep(QStringLiteral("v37-adjustment-layers.tesk"));
    ASSERT_EQ(project.clips.size(), 3);
    // Comparing with a QJsonValue requires a real boolean true, where toBool() would hide a wrong
    // type.
    EXPECT_EQ(project.clips.at(0).transform.visual.value(QStringLiteral("gradeAdjustmentLayer")), QJsonValue(true));
    EXPECT_EQ(project.clips.at(0).trackKind(), QStringLiteral("adjustment"));
    // The key must be absent, not merely false, on clips that are not converted.
    EXPECT_FALSE(project.clips.at(1).transform.visual.contains(QStringLiteral("gradeAdjustmentLayer")));
    EXPECT_FALSE(project.clips.at(2).transform.visual.contains(QStringLiteral("gradeAdjustmentLayer")));
}

TEST(ProjectFileLadder, PrimaryTrackAndAnchorsAreReadEveryVersion)
{
    QJsonObject json = fixtureJson(QStringLiteral("ladder/v37-adjustment-layers.tesk"));
    QJsonArray anchors;
    // The leading number is not a string, so it is skipped without using up a place. The limit of
    // 4096 therefore covers anchor-0 to anchor-4095; had the number counted, the last one would be
    // anchor-4094.
    anchors.append(7);
    for (int i = 0; i < 5000; ++i) {
        anchors.append(QStringLiteral("anchor-%1").arg(i));
    }
    json.insert(QStringLiteral("primaryTrackAnchors"), anchors);
    // The value is matched with its exact case, so "Audio" does not select the audio track and
    // only the lowercase form below does.
    json.insert(QStringLiteral("primaryTrack"), QStringLiteral("Audio"));
    Project project;
    QString error;
    ASSERT_TRUE(readProjectJson(json, QDir(kLadder), project, &error)) << error.toStdString();
    ASSERT_EQ(project.primaryTrackAnchors.size(), 4096);
    EXPECT_EQ(project.primaryTrackAnchors.first(), QStringLiteral("anchor-0"));
    EXPECT_EQ(project.primaryTrackAnchors.last(), QStringLiteral("anchor-4095"));
    EXPECT_FALSE(project.primaryTrackAudio);

    json.insert(QStringLiteral("primaryTrack"), QStringLiteral("audio"));
    ASSERT_TRUE(readProjectJson(json, QDir(kLadder), project, &error)) << error.toStdString();
    EXPECT_TRUE(project.primaryTrackAudio);
}

TEST(ProjectFileLadder, UnknownKeysAreIgnoredAtEveryLevel)
{
    QJsonObject json = fixtureJson(QStringLiteral("ladder/v21-subtitle.tesk"));
    json.insert(QStringLiteral("futureKey"), QJsonObject{{QStringLiteral("x"), 1}});
    // toArray() and toObject() return copies, so the changed clip has to be put back into the
    // array and the array back into the document.
    QJsonArray clips = json.value(QStringLiteral("clips")).toArray();
    QJsonObject clip = clips.at(0).toObject();
    clip.insert(QStringLiteral("futureClipKey"), 5);
    clips.replace(0, clip);
    json.insert(QStringLiteral("clips"), clips);
    Project withKeys;
    Project without;
    QString error;
    ASSERT_TRUE(readProjectJson(json, QDir(kLadder), withKeys, &error)) << error.toStdString();
    ASSERT_TRUE(
        readProjectJson(fixtureJson(QStringLiteral("ladder/v21-subtitle.tesk")), QDir(kLadder), without, &error));
    // Equality covers clip ids, so this also needs both reads to produce the same ids from the
    // fixture.
    EXPECT_TRUE(withKeys == without);
}
