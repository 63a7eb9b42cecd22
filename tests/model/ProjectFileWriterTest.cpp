/*
 * Checks the JSON that a project turns into: which keys exist, how start times and lanes are
 * worked out, and how paths become relative. Most tests build a small project in memory, call
 * projectJson with an invented folder and look at single values; no disk is needed for that, since
 * the paths are only computed. A few go through saveProject, loadProject or readProjectJson to
 * show what comes back. Key counts and some texts are compared exactly, so adding a stored field
 * means updating the numbers and the default fixture.
 */
#include "ProjectFileTestSupport.h"
#include "TestProject.h"

#include <QJsonArray>
#include <QJsonObject>

#include <limits>

using namespace tesk;
using namespace tesk::projectfiletest;

namespace {

// Ten seconds long with sound, 1920 by 1080 at 30 frames per second. Tests vary only the id and
// the path, and the path need not exist.
Asset videoAsset(const QString& id, const QString& path)
{
    return test::TestAsset(id, path).lasting(10000).sound().picture(1920, 1080).rate(30);
}

} // namespace

TEST(ProjectFileWriter, DefaultProjectIsWrittenByteForByte)
{
    const QString folder = scratchFolder();
    const QString path = folder + QStringLiteral("/new.tesk");
    QString error;
    ASSERT_TRUE(saveProject(path, Project(), &error)) << error.toStdString();
    // Compares whole files, so a new key, another default or other white space makes this fail
    // until the fixture is renewed.
    EXPECT_EQ(readBytes(path), readBytes(fixturePath(QStringLiteral("default.tesk"))));

    const QJsonObject json = projectJson(Project(), QDir(folder));
    EXPECT_EQ(json.size(), 30);
    // Empty lists have to be written as empty arrays, not left out or set to null.
    for (const char* key : {"assets", "clips", "music", "texts", "textTracks", "videoLanes", "audioLanes", "trackOrder",
             "otherTimelines", "markers"}) {
        ASSERT_TRUE(json.value(QLatin1String(key)).isArray()) << key;
        EXPECT_TRUE(json.value(QLatin1String(key)).toArray().isEmpty()) << key;
    }
}

TEST(ProjectFileWriter, SequentialLayoutWritesComputedStarts)
{
    Project project;
    project.assets = {videoAsset(QStringLiteral("a"), QStringLiteral("/p/Media/a.mp4"))};
    // The clips last 1000, 2500 and 500 ms. Laid end to end they start at 0, 1000 and 3500, which
    // are the values expected below.
    project.clips = {makeClip(QStringLiteral("a"), 0, 1000), makeClip(QStringLiteral("a"), 2000, 4500),
        makeClip(QStringLiteral("a"), 9000, 9500)};
    project.clips[1].startMs = 77; // not used in sequential layout
    const QJsonArray clips = projectJson(project, QDir(QStringLiteral("/p"))).value(QStringLiteral("clips")).toArray();
    ASSERT_EQ(clips.size(), 3);
    EXPECT_EQ(clips.at(0).toObject().value(QStringLiteral("startMs")).toInteger(), 0);
    EXPECT_EQ(clips.at(1).toObject().value(QStringLiteral("startMs")).toInteger(), 1000);
    EXPECT_EQ(clips.at(2).toObject().value(QStringLiteral("startMs")).toInteger(), 3500);

    const QString folder = scratchFolder();
    const QString path = folder + QStringLiteral("/p.tesk");
    // The save needs a real folder, so the asset moves there from the invented one; the file
    // itself is not required.
    project.assets[0].path = folder + QStringLiteral("/Media/a.mp4");
    QString error;
    ASSERT_TRUE(saveProject(path, project, &error)) << error.toStdString();
    Project loaded;
    ASSERT_TRUE(loadProject(path, loaded, &error)) << error.toStdString();
    EXPECT_FALSE(loaded.positioned);
    ASSERT_EQ(loaded.clips.size(), 3);
    // In sequential layout the starts in the file are for its readers only. Loading does not take
    // them over and leaves -1, so the order of the clips alone decides where they lie.
    for (const Clip& clip : loaded.clips) {
        EXPECT_EQ(clip.startMs, -1);
    }
}

TEST(ProjectFileWriter, ComputedStartsSaturateOnDamagedRanges)
{
    Project project;
    // The first length, 1000 minus the smallest 64-bit value, does not fit into 64 bits. It has to
    // stop at the largest value, so the second clip starts there, and adding further lengths must
    // not wrap round to a negative start.
    project.clips = {makeClip(QStringLiteral("a"), std::numeric_limits<qint64>::min(), 1000),
        makeClip(QStringLiteral("a"), 0, std::numeric_limits<qint64>::max()), makeClip(QStringLiteral("a"), 0, 10)};
    const QJsonArray clips = projectJson(project, QDir(QStringLiteral("/p"))).value(QStringLiteral("clips")).toArray();
    ASSERT_EQ(clips.size(), 3);
    EXPECT_EQ(clips.at(0).toObject().value(QStringLiteral("startMs")).toInteger(), 0);
    // Read as an integer because a double cannot hold the largest 64-bit value exactly.
    EXPECT_EQ(clips.at(1).toObject().value(QStringLiteral("startMs")).toInteger(), std::numeric_limits<qint64>::max());
    EXPECT_EQ(clips.at(2).toObject().value(QStringLiteral("startMs")).toInteger(), std::numeric_limits<qint64>::max());
}

TEST(ProjectFileWriter, LaneArraysFillMissingStatesWithVisibleOnly)
{
    Project project;
    // Three lanes give two entries, since the array begins with lane 1: entry 0 is lane 1 and
    // entry 1 is lane 2. Lane 1 has no stored state and gets the default one.
    project.videoLaneCount = 3;
    project.videoLaneStates.insert(2, TrackState{true, false, true, true});
    const QJsonObject json = projectJson(project, QDir(QStringLiteral("/p")));
    const QJsonArray lanes = json.value(QStringLiteral("videoLanes")).toArray();
    ASSERT_EQ(lanes.size(), 2);
    EXPECT_EQ(lanes.at(0).toObject(), trackStateJson(TrackState{}));
    EXPECT_EQ(lanes.at(1).toObject(), trackStateJson(TrackState{true, false, true, true}));
    // The lane count of a default project leaves no extra audio lanes to write.
    EXPECT_TRUE(json.value(QStringLiteral("audioLanes")).toArray().isEmpty());

    // Fixes which value belongs to which key: the order in the braces is locked, visible, muted,
    // solo, while the text has its keys sorted.
    const QJsonObject state = trackStateJson(TrackState{true, false, true, false});
    EXPECT_EQ(compact(state), QByteArray(R"({"locked":true,"muted":true,"solo":false,"visible":false})"));
}

TEST(ProjectFileWriter, PathsBecomeRelativeToTheProjectFolder)
{
    Project project;
    project.assets = {videoAsset(QStringLiteral("a"), QStringLiteral("/work/p/Media/a.mp4")),
        videoAsset(QStringLiteral("b"), QStringLiteral("/elsewhere/b.mp4"))};
    Clip clip = makeClip(QStringLiteral("a"), 0, 1000);
    // One real path, one empty path and one value that is not text. Only the first may be
    // rewritten.
    clip.transform.visual = QJsonObject{{QStringLiteral("gradeLutPath"), QStringLiteral("/work/p/Media/look.cube")},
        {QStringLiteral("visionData"), QString()}, {QStringLiteral("portraitData"), 42}};
    project.clips = {clip};
    project.textTracks = {TrackState{}, TrackState{}, TrackState{}};
    TextClip plain;
    // Three kinds of graphic: without a path, with an empty path, and with a real one. The first
    // two must come out exactly as they went in.
    plain.subtitle
        = QJsonObject{{QStringLiteral("graphic"), QJsonObject{{QStringLiteral("kind"), QStringLiteral("circle")}}}};
    TextClip emptyPath;
    emptyPath.subtitle = QJsonObject{{QStringLiteral("graphic"), QJsonObject{{QStringLiteral("path"), QString()}}}};
    TextClip sticker;
    sticker.subtitle = QJsonObject{
        {QStringLiteral("graphic"), QJsonObject{{QStringLiteral("path"), QStringLiteral("/work/p/Media/s.png")}}}};
    // This lies inside the folder and would become "keep.cube" if text were treated like clips,
    // which is how the check below notices the difference.
    sticker.transform.visual = QJsonObject{{QStringLiteral("gradeLutPath"), QStringLiteral("/work/p/keep.cube")}};
    project.texts = {plain, emptyPath, sticker};

    const QJsonObject json = projectJson(project, QDir(QStringLiteral("/work/p")));
    const QJsonArray assets = json.value(QStringLiteral("assets")).toArray();
    EXPECT_EQ(assets.at(0).toObject().value(QStringLiteral("path")).toString(), QStringLiteral("Media/a.mp4"));
    // From /work/p it takes two steps up to reach the root before going down to the file.
    EXPECT_EQ(
        assets.at(1).toObject().value(QStringLiteral("path")).toString(), QStringLiteral("../../elsewhere/b.mp4"));

    const QJsonObject visual = json.value(QStringLiteral("clips"))
                                   .toArray()
                                   .at(0)
                                   .toObject()
                                   .value(QStringLiteral("transform"))
                                   .toObject()
                                   .value(QStringLiteral("visual"))
                                   .toObject();
    EXPECT_EQ(visual.value(QStringLiteral("gradeLutPath")).toString(), QStringLiteral("Media/look.cube"));
    EXPECT_EQ(visual.value(QStringLiteral("visionData")).toString(), QString());
    EXPECT_EQ(visual.value(QStringLiteral("portraitData")).toInt(), 42);

    const QJsonArray texts = json.value(QStringLiteral("texts")).toArray();
    EXPECT_EQ(texts.at(0).toObject().value(QStringLiteral("subtitle")).toObject(), plain.subtitle);
    EXPECT_EQ(texts.at(1).toObject().value(QStringLiteral("subtitle")).toObject(), emptyPath.subtitle);
    const QJsonObject stickerJson = texts.at(2).toObject();
    EXPECT_EQ(stickerJson.value(QStringLiteral("subtitle"))
                  .toObject()
                  .value(QStringLiteral("graphic"))
                  .toObject()
                  .value(QStringLiteral("path"))
                  .toString(),
        QStringLiteral("Media/s.png"));
    // Text visual documents are written unchanged, without radius or mirror.
    const QJsonObject textTransform = stickerJson.value(QStringLiteral("transform")).toObject();
    EXPECT_EQ(textTransform.value(QStringLiteral("visual")).toObject(), sticker.transform.visual);
    EXPECT_FALSE(textTransform.contains(QStringLiteral("radius")));
    EXPECT_FALSE(textTransform.contains(QStringLiteral("mirror")));
    // Clip transforms have nine keys; without radius and mirror, seven are left for text.
    EXPECT_EQ(textTransform.size(), 7);
}

TEST(ProjectFileWriter, FadesUseShortKeysAndKeepNegativeOffsets)
{
    // The values are offset, length, fade in and fade out. The first fade begins 200 ms before the
    // start, and that sign must survive.
    const QJsonArray fades = fadeJson({AudioFadeEnvelope{-200, 1000, 100, 300}, AudioFadeEnvelope{0, 5, 0, 0}});
    ASSERT_EQ(fades.size(), 2);
    EXPECT_EQ(compact(fades.at(0).toObject()), QByteArray(R"({"in":100,"length":1000,"offset":-200,"out":300})"));
    EXPECT_EQ(fades.at(1).toObject().value(QStringLiteral("length")).toInteger(), 5);
}

TEST(ProjectFileWriter, RecordObjectsCarryEveryKey)
{
    const QString folder = scratchFolder();
    const Project project = richProject(folder);
    const QJsonObject json = projectJson(project, QDir(folder));
    // The counts catch a key that was dropped or added by accident. After a deliberate change to a
    // record the matching number has to follow.
    EXPECT_EQ(json.value(QStringLiteral("assets")).toArray().at(0).toObject().size(), 10);
    const QJsonObject clip = json.value(QStringLiteral("clips")).toArray().at(0).toObject();
    EXPECT_EQ(clip.size(), 18);
    EXPECT_EQ(clip.value(QStringLiteral("transform")).toObject().size(), 9);
    EXPECT_EQ(json.value(QStringLiteral("music")).toArray().at(0).toObject().size(), 16);
    EXPECT_EQ(json.value(QStringLiteral("texts")).toArray().at(0).toObject().size(), 12);
    EXPECT_EQ(json.value(QStringLiteral("canvas")).toObject().size(), 3);
    EXPECT_EQ(json.value(QStringLiteral("primaryTrack")).toString(), QStringLiteral("video"));
    // The first entry of the track order in richProject is video lane 1.
    const QJsonObject order = json.value(QStringLiteral("trackOrder")).toArray().at(0).toObject();
    EXPECT_EQ(compact(order), QByteArray(R"({"audio":false,"lane":1})"));
}

TEST(ProjectFileWriter, PrimaryVideoLaneIsTheEffectiveLane)
{
    Project project;
    project.assets = {videoAsset(QStringLiteral("a"), QStringLiteral("/p/a.mp4"))};
    project.positioned = true;
    project.videoLaneCount = 3;
    Clip clip = makeClip(QStringLiteral("a"), 0, 1000);
    clip.startMs = 0;
    // The single clip lies on lane 1, so of the lanes 0 to 2 this is the one in use.
    clip.lane = 1;
    project.clips = {clip};
    project.primaryVideoLane = 2; // holds nothing, so lane 1 is the primary lane
    const QJsonObject json = projectJson(project, QDir(QStringLiteral("/p")));
    // The file gets the lane that is really in effect and not the stored field. The literal in the
    // next check keeps a wrong primaryLane() from agreeing with itself.
    EXPECT_EQ(json.value(QStringLiteral("primaryVideoLane")).toInt(), project.primaryLane());
    EXPECT_EQ(json.value(QStringLiteral("primaryVideoLane")).toInt(), 1);
}

TEST(ProjectFileWriter, TextTrackMuteAndSoloDoNotSurviveAReadBack)
{
    Project project;
    // Unlocked, visible, muted and solo.
    project.textTracks = {TrackState{false, true, true, true}};
    const QJsonObject json = projectJson(project, QDir(QStringLiteral("/p")));
    // The writer still puts all four values into the file; dropping two of them is done by the
    // reader.
    EXPECT_EQ(json.value(QStringLiteral("textTracks")).toArray().at(0).toObject(),
        trackStateJson(TrackState{false, true, true, true}));
    Project loaded;
    QString error;
    ASSERT_TRUE(readProjectJson(json, QDir(QStringLiteral("/p")), loaded, &error)) << error.toStdString();
    ASSERT_EQ(loaded.textTracks.size(), 1);
    // Visible and unlocked is the default state, so once mute and solo are gone the track equals a
    // new one.
    EXPECT_EQ(loaded.textTracks.at(0), TrackState{});
}
