/*
 * Tests the agent's batch operations directly on a Project, without an editor. smallProject()
 * supplies one clip of each kind, run() turns JSON into operations and applies them, and the
 * returned code is empty on success or names the first error met. Around that, the tests cover the
 * helpers for reading numbers, for recognising repeated requests and for describing a project to
 * the agent. Many expected numbers rest on the project's 25 frames a second, which makes one frame
 * 40 ms.
 */
#include "editor/Agent/AutomationBatch.h"
#include "editor/Agent/AutomationSnapshot.h"

#include "TestFiles.h"
#include "TestProject.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tesk;
using namespace tesk::automation;
using tesk::test::TestAsset;

namespace {

// At 25 frames a second (40 ms a frame): a 10 s video "v", a silent video "mute", a song "song", a still
// "pic"; main clip "A" (1000..3000 on the timeline, source 0..2000), "B" on lane 1, song clip "S", text "T".
Project smallProject()
{
    Project project;
    project.canvasFrameRate = 25;
    project.positioned = true;
    project.assets = {
        TestAsset(QStringLiteral("v"), QStringLiteral("/media/v.mp4"))
            .lasting(10000)
            .picture(640, 360)
            .rate(25)
            .sound(),
        TestAsset(QStringLiteral("mute"), QStringLiteral("/media/mute.mp4")).lasting(10000).picture(640, 360).rate(25),
        TestAsset(QStringLiteral("song"), QStringLiteral("/media/song.mp3"))
            .lasting(60000)
            .rate(25)
            .sound()
            .audioOnly(),
        TestAsset(QStringLiteral("pic"), QStringLiteral("/media/pic.png"))
            .lasting(5000)
            .picture(640, 360)
            .rate(25)
            .still(),
    };
    Clip a = test::mainClip(QStringLiteral("v"), 0, 2000, 1000);
    a.id = QStringLiteral("A");
    Clip b = test::mainClip(QStringLiteral("pic"), 0, 5000, 0);
    b.id = QStringLiteral("B");
    b.lane = 1;
    project.clips = {a, b};
    // The count has to cover lane 1, on which B lies.
    project.videoLaneCount = 2;
    MusicClip s = test::musicClip(QStringLiteral("song"), 0, 8000, 0);
    s.id = QStringLiteral("S");
    s.lane = 0;
    project.music = {s};
    TextClip t;
    t.id = QStringLiteral("T");
    t.text = QStringLiteral("hello");
    t.startMs = 1000;
    t.durationMs = 4000;
    t.enabled = true;
    t.fontSize = 40;
    project.texts = {t};
    project.textTracks = {TrackState{}};
    return project;
}

// Unreadable JSON is reported as a failure and yields an empty array, so the caller goes on with
// no operations.
QJsonArray operationsOf(const char* json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray("[") + json + "]", &error);
    if (error.error != QJsonParseError::NoError)
        ADD_FAILURE() << "bad test JSON: " << json;
    return document.array();
}

// Changes the given project in place, so a test can look at the result afterwards. The frame
// length follows from the project's own rate.
QString run(Project& project, const char* json)
{
    return applyOperations(project, operationsOf(json), frameLength(project.canvasFrameRate));
}

const Clip& clipById(const Project& project, const QString& id)
{
    for (const Clip& clip : project.clips)
        if (clip.id == id)
            return clip;
    // Static, so that the reference returned on a miss stays valid after the call; the failure is
    // recorded and the test goes on.
    static const Clip none;
    ADD_FAILURE() << "no clip " << id.toStdString();
    return none;
}

} // namespace

TEST(AutomationNumbers, TheIntegerRuleAndTheFrameLength)
{
    // The limit is 86400000 ms, 24 hours, in both directions: -86400000 passes, 86400001 is one
    // too many, and 9e7 is a whole number but too large.
    const QJsonObject object = QJsonDocument::fromJson(R"({"whole": 100, "negative": -86400000, "fraction": 1.5,
        "text": "100", "none": null, "flag": true, "large": 86400001, "huge": 9e7})")
                                   .object();
    struct Case {
        const char* key;
        qint64 expected;
    };
    const Case cases[] = {{"whole", 100}, {"negative", -86400000}, {"fraction", -1}, {"text", -1}, {"none", -1},
        {"flag", -1}, {"large", -1}, {"huge", -1}, {"absent", 7}};
    // 7 is the fallback and is used only for an absent member. One that is present but not a whole
    // number in range gives -1, so null does not count as absent.
    for (const Case& c : cases)
        EXPECT_EQ(integerMember(object, QString::fromLatin1(c.key), 7), c.expected) << c.key;
    // Rounded up to whole milliseconds: 1000 / 30 = 33.3 gives 34 and 1000 / 24 = 41.7 gives 42.
    // Rounded down, a piece of that length would be shorter than a frame.
    EXPECT_EQ(frameLength(30), 34);
    EXPECT_EQ(frameLength(25), 40);
    EXPECT_EQ(frameLength(60), 17);
    EXPECT_EQ(frameLength(24), 42);
}

TEST(AutomationNumbers, FingerprintAndCache)
{
    const QJsonObject one = QJsonDocument::fromJson(R"({"requestId":"x","operations":[{"op":"delete"}]})").object();
    const QJsonObject same = QJsonDocument::fromJson(R"({"operations":[{"op":"delete"}],"requestId":"x"})").object();
    const QJsonObject other = QJsonDocument::fromJson(R"({"requestId":"x","operations":[{"op":"move"}]})").object();
    EXPECT_EQ(requestFingerprint(one).size(), 64);
    // QJsonObject keeps its members sorted, so requests that differ only in the order written
    // count as the same request.
    EXPECT_EQ(requestFingerprint(one), requestFingerprint(same)) << "members in key order";
    EXPECT_NE(requestFingerprint(one), requestFingerprint(other));

    RequestCache cache;
    // Stored from 64 down to 1, which makes a01 the newest entry and a64 the oldest. That a01 goes
    // can then only be due to its id.
    for (int i = 64; i >= 1; --i)
        cache.store(QStringLiteral("a%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("h"), {{"n", i}});
    ASSERT_EQ(cache.size(), 64);
    cache.store(QStringLiteral("b"), QStringLiteral("h"), {});
    EXPECT_EQ(cache.size(), 64);
    EXPECT_EQ(cache.find(QStringLiteral("a01")), nullptr) << "the smallest id goes, not the oldest";
    ASSERT_NE(cache.find(QStringLiteral("a64")), nullptr);
    // A cache entry is an object that holds the stored answer under "result".
    EXPECT_EQ(cache.find(QStringLiteral("a64"))->value("result").toObject().value("n").toInt(), 64);
    EXPECT_NE(cache.find(QStringLiteral("b")), nullptr);
}

// Where several checks could refuse, the code tells which comes first: an unknown asset gives
// asset_unavailable even for the kind "image", and that kind gives invalid_asset_kind once the
// asset is found.
TEST(AutomationOperations, CodesOfBadOperations)
{
    struct Case {
        const char* operations;
        const char* code;
    };
    // Many rows sit just outside a limit, such as volume 4.01, scaleX 0.009 or x -20001. With a
    // frame of 40 ms, the source range 100..139 and a text of 39 ms are too short. Clip A lies at
    // 1000..3000, so splits at 1039 and 2961 would each leave a piece of 39 ms. Asset "v" lasts
    // 10000 ms, which puts an out point of 10001 past its end.
    const Case cases[] = {
        {R"(5)", "operation_must_be_object"},
        {R"({"op":"move","id":"nobody","start":0})", "clip_not_found"},
        {R"({"op":"spin","id":"A"})", "unsupported_operation"},
        {R"({"op":"move","id":"A"})", "invalid_destination"},
        {R"({"op":"move","id":"A","start":1.5})", "invalid_destination"},
        {R"({"op":"move","id":"A","start":"100"})", "invalid_destination"},
        {R"({"op":"move","id":"A","start":null})", "invalid_destination"},
        {R"({"op":"move","id":"A","start":86400001})", "invalid_destination"},
        {R"({"op":"move","id":"A","start":0,"lane":64})", "invalid_destination"},
        {R"({"op":"enabled","id":"A","value":1})", "boolean_required"},
        {R"({"op":"text","id":"A","value":"x"})", "invalid_text"},
        {R"({"op":"text","id":"T","value":""})", "invalid_text"},
        {R"({"op":"text","id":"T","value":5})", "invalid_text"},
        {R"({"op":"volume","id":"T","value":1})", "invalid_volume"},
        {R"({"op":"volume","id":"A","value":4.01})", "invalid_volume"},
        {R"({"op":"volume","id":"A","value":"1"})", "invalid_volume"},
        {R"({"op":"transform","id":"S","properties":{"x":1}})", "audio_has_no_visual_transform"},
        {R"({"op":"transform","id":"A"})", "empty_transform"},
        {R"({"op":"transform","id":"A","properties":{"x":"1"}})", "number_required"},
        {R"({"op":"transform","id":"A","properties":{"scaleX":0.009}})", "invalid_scale"},
        {R"({"op":"transform","id":"A","properties":{"scaleY":10.01}})", "invalid_scale"},
        {R"({"op":"transform","id":"A","properties":{"x":-20001}})", "invalid_position"},
        {R"({"op":"transform","id":"T","properties":{"y":20001}})", "invalid_position"},
        {R"({"op":"transform","id":"A","properties":{"rotation":36001}})", "invalid_rotation"},
        {R"({"op":"transform","id":"A","properties":{"radius":-1}})", "invalid_radius"},
        {R"({"op":"transform","id":"A","properties":{"opacity":1}})", "unsupported_transform_property"},
        {R"({"op":"add","kind":"text","value":"hi","start":1.5})", "invalid_start_or_lane"},
        {R"({"op":"add","kind":"text","value":"hi","lane":64})", "invalid_start_or_lane"},
        {R"({"op":"add","kind":"text","value":""})", "invalid_text"},
        {R"({"op":"add","kind":"text","value":"hi","duration":39})", "invalid_text"},
        {R"({"op":"add","kind":"video","assetId":"nobody"})", "asset_unavailable"},
        {R"({"op":"add","kind":"image","assetId":"nobody"})", "asset_unavailable"},
        {R"({"op":"add","kind":"video","assetId":"song"})", "invalid_asset_kind"},
        {R"({"op":"add","kind":"audio","assetId":"mute"})", "invalid_asset_kind"},
        {R"({"op":"add","kind":"image","assetId":"pic"})", "invalid_asset_kind"},
        {R"({"op":"add","kind":"video","assetId":"v","in":-1})", "invalid_source_range"},
        {R"({"op":"add","kind":"video","assetId":"v","in":100,"out":139})", "invalid_source_range"},
        {R"({"op":"add","kind":"video","assetId":"v","out":10001})", "invalid_source_range"},
        {R"({"op":"trim","id":"A","out":10001})", "invalid_source_range"},
        {R"({"op":"trim","id":"A","in":500,"out":400})", "invalid_source_range"},
        {R"({"op":"trim","id":"T","duration":39})", "invalid_text_range"},
        {R"({"op":"trim","id":"T","start":-1})", "invalid_text_range"},
        {R"({"op":"split","id":"A"})", "split_outside_clip"},
        {R"({"op":"split","id":"A","time":1039})", "split_outside_clip"},
        {R"({"op":"split","id":"A","time":2961})", "split_outside_clip"},
        {R"({"op":"split","id":"T","time":1039})", "split_outside_clip"},
    };
    for (const Case& c : cases) {
        // Each row gets a fresh project, since operations work on the project they are given and
        // rows must not affect each other.
        Project project = smallProject();
        const Project before = project;
        EXPECT_EQ(run(project, c.operations), QString::fromLatin1(c.code)) << c.operations;
    }
    // Text of 10,001 characters.
    Project project = smallProject();
    // Adding a text and editing one are separate operations, so the length limit has to hold in
    // both.
    const QJsonArray longText{
        QJsonObject{{"op", "add"}, {"kind", "text"}, {"value", QString(10001, QLatin1Char('x'))}}};
    EXPECT_EQ(applyOperations(project, longText, 40), QStringLiteral("invalid_text"));
    const QJsonArray longEdit{QJsonObject{{"op", "text"}, {"id", "T"}, {"value", QString(10001, QLatin1Char('x'))}}};
    EXPECT_EQ(applyOperations(project, longEdit, 40), QStringLiteral("invalid_text"));
}

TEST(AutomationOperations, LockedTracksAndRetimedClips)
{
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*lock)(Project&);
        const char* operations;
        const char* code;
    };
    // A lock counts on the lane a clip leaves and on the one it goes to. "spin" is no operation,
    // yet the answer is locked_track, so the lock is checked before the name. The first argument
    // of track() is true for audio lanes; text lanes have their own list, where appending
    // TrackState{true} makes lane 1 a locked one.
    const Case cases[] = {
        {"source lane", [](Project& p) { p.track(false, 0).locked = true; },
            R"({"op":"enabled","id":"A","value":false})", "locked_track"},
        {"destination lane", [](Project& p) { p.track(false, 2).locked = true; },
            R"({"op":"move","id":"A","start":0,"lane":2})", "locked_track"},
        {"audio lane", [](Project& p) { p.track(true, 0).locked = true; }, R"({"op":"delete","id":"S"})",
            "locked_track"},
        {"text lane", [](Project& p) { p.textTracks[0].locked = true; }, R"({"op":"delete","id":"T"})", "locked_track"},
        {"text destination", [](Project& p) { p.textTracks.append(TrackState{true}); },
            R"({"op":"move","id":"T","start":0,"lane":1})", "locked_track"},
        {"added on a locked lane", [](Project& p) { p.track(true, 1).locked = true; },
            R"({"op":"add","kind":"audio","assetId":"song","lane":1})", "locked_track"},
        {"added text on a locked lane", [](Project& p) { p.textTracks[0].locked = true; },
            R"({"op":"add","kind":"text","value":"hi"})", "locked_track"},
        {"locked before the name is read", [](Project& p) { p.track(false, 0).locked = true; },
            R"({"op":"spin","id":"A"})", "locked_track"},
        {"retimed",
            [](Project& p) {
                // The range 0..1000 fits the source, so it is the timing that gets the trim
                // refused.
                p.clips[0].timing = QJsonObject{{"mode", "constant"}};
            },
            R"({"op":"trim","id":"A","in":0,"out":1000})", "trim_or_split_retimed_compound_unsupported"},
        {"retimed music",
            [](Project& p) {
                // 4000 lies well inside S, which runs 0..8000, so again only the timing stands in
                // the way.
                p.music[0].timing = QJsonObject{{"mode", "constant"}};
            },
            R"({"op":"split","id":"S","time":4000})", "trim_or_split_retimed_compound_unsupported"},
        {"missing asset", [](Project& p) { p.clips[0].assetId = QStringLiteral("gone"); },
            R"({"op":"split","id":"A","time":2000})", "trim_or_split_retimed_compound_unsupported"},
    };
    for (const Case& c : cases) {
        Project project = smallProject();
        c.lock(project);
        EXPECT_EQ(run(project, c.operations), QString::fromLatin1(c.code)) << c.name;
    }
}

TEST(AutomationOperations, AddMoveAndSmallEdits)
{
    Project project = smallProject();
    // The operations run in order on one project and name lanes that do not exist yet. Volume 4,
    // scaleX 0.01, x -20000 and rotation 36000 lie exactly on their limits and must be accepted;
    // the table of bad operations has values just outside them.
    ASSERT_EQ(run(project, R"({"op":"add","kind":"text","value":"title","start":500,"lane":2},
                             {"op":"add","kind":"audio","assetId":"song","start":9000,"lane":3,"in":1000,"out":3000},
                             {"op":"add","kind":"video","assetId":"pic","start":7000,"lane":1,"out":9000},
                             {"op":"move","id":"A","start":20000,"lane":4},
                             {"op":"move","id":"T","start":7000},
                             {"op":"enabled","id":"S","value":false},
                             {"op":"volume","id":"S","value":4},
                             {"op":"transform","id":"A","properties":{"scaleX":0.01,"x":-20000,"rotation":36000,"radius":2000}})"),
        QString());
    // New clips are appended, which is why the last entry of each list is the added one.
    const TextClip& text = project.texts.constLast();
    EXPECT_EQ(text.text, QStringLiteral("title"));
    // The operation gave neither duration nor size, so these are the defaults of an added text.
    EXPECT_EQ(text.durationMs, 3000);
    EXPECT_EQ(text.fontSize, 56);
    EXPECT_TRUE(text.enabled);
    EXPECT_EQ(text.transform, ClipTransform{});
    // Lane 2 was named while only one text track existed, so the tracks up to it had to be
    // created.
    EXPECT_EQ(project.textTracks.size(), 3);
    const MusicClip& song = project.music.constLast();
    // No volume was given, and added audio then starts at half.
    EXPECT_EQ(song.volume, 0.5);
    EXPECT_EQ(song.lane, 3);
    EXPECT_EQ(song.outMs - song.inMs, 2000);
    EXPECT_EQ(project.audioLaneCount, 4);
    EXPECT_EQ(project.clips.constLast().outMs, 9000) << "a still may run past its length";
    EXPECT_EQ(clipById(project, QStringLiteral("A")).startMs, 20000);
    EXPECT_EQ(clipById(project, QStringLiteral("A")).lane, 4);
    // Lane 4 was used, so the count becomes 5, one more than the highest index.
    EXPECT_EQ(project.videoLaneCount, 5);
    // Lane counts and track order have to grow together; TrackRef's first member is true for
    // audio.
    EXPECT_TRUE(project.trackOrder.contains(TrackRef{false, 4}));
    EXPECT_TRUE(project.trackOrder.contains(TrackRef{true, 3}));
    EXPECT_EQ(project.texts.constFirst().startMs, 7000);
    EXPECT_EQ(project.texts.constFirst().lane, 0) << "without a lane the clip keeps its own";
    EXPECT_FALSE(project.music.constFirst().enabled);
    EXPECT_EQ(project.music.constFirst().volume, 4);
    const ClipTransform& moved = clipById(project, QStringLiteral("A")).transform;
    EXPECT_EQ(moved.scaleX, 0.01);
    EXPECT_EQ(moved.x, -20000);
    EXPECT_EQ(moved.rotation, 36000);
    EXPECT_EQ(moved.radius, 2000);
}

TEST(AutomationOperations, TrimAndSplit)
{
    Project project = smallProject();
    Clip& a = project.clips[0];
    a.fadeInMs = 300;
    a.fadeOutMs = 300;
    a.audioFades = {AudioFadeEnvelope{100, 200, 0, 0}};
    ASSERT_EQ(run(project, R"({"op":"trim","id":"A","in":500})"), QString());
    EXPECT_EQ(project.clips[0].startMs, 1000) << "a head trim keeps the start";
    EXPECT_EQ(project.clips[0].inMs, 500);
    // The offset counts from the clip's in point. With that moved 500 later, 100 becomes -400 and
    // the envelope stays at the same place in the source, -400 + 500 = 100.
    EXPECT_EQ(project.clips[0].audioFades.constFirst().offset, -400);

    // 25 fps: a clip of 2000 ms at 1000 ms splits at 1040 and at 2960.
    for (const qint64 time : {1040, 2960}) {
        // Each of the two times leaves one piece of exactly one frame, 40 ms, the shortest a split
        // allows; one millisecond nearer the edge gives split_outside_clip.
        Project split = smallProject();
        split.clips[0].fadeInMs = 200;
        split.clips[0].fadeOutMs = 200;
        const QJsonArray op{QJsonObject{{"op", "split"}, {"id", "A"}, {"time", time}}};
        ASSERT_EQ(applyOperations(split, op, 40), QString()) << time;
        // The left piece keeps the clip's place in the list and the new right piece is appended.
        const Clip& left = split.clips[0];
        const Clip& right = split.clips.constLast();
        // A starts at 1000 with in point 0, so source time is timeline time less 1000: a split at
        // 1040 gives the source ranges 0..40 and 40..2000.
        EXPECT_EQ(left.outMs, time - 1000);
        EXPECT_EQ(right.inMs, time - 1000);
        EXPECT_EQ(right.startMs, time);
        EXPECT_NE(right.id, left.id);
        // The edges made by the cut carry no fade, or the sound would dip in the middle of what
        // was one clip.
        EXPECT_EQ(left.fadeOutMs, 0);
        EXPECT_EQ(right.fadeInMs, 0);
    }

    // Reversed: the left piece plays the end of the source range.
    Project reversed = smallProject();
    reversed.clips[0].reversed = true;
    ASSERT_EQ(run(reversed, R"({"op":"split","id":"A","time":1500})"), QString());
    // The cut comes 500 ms into the clip. Played backwards from 2000, the left piece covers 2000
    // down to 1500 and the right piece goes on down to 0.
    EXPECT_EQ(reversed.clips[0].inMs, 1500);
    EXPECT_EQ(reversed.clips[0].outMs, 2000);
    EXPECT_EQ(reversed.clips.constLast().inMs, 0);
    EXPECT_EQ(reversed.clips.constLast().outMs, 1500);

    Project text = smallProject();
    ASSERT_EQ(run(text, R"({"op":"split","id":"T","time":2000})"), QString());
    // T runs 1000..5000, so a cut at 2000 leaves pieces of 1000 ms and 3000 ms.
    EXPECT_EQ(text.texts[0].durationMs, 1000);
    EXPECT_EQ(text.texts[1].startMs, 2000);
    EXPECT_EQ(text.texts[1].durationMs, 3000);
}

// The move ahead of the failing trim is valid, so its success must not hide the later error. Only
// the code is checked here; AutomationApply checks through the editor that a refused batch leaves
// the project as it was.
TEST(AutomationOperations, ALaterFailureIsTheBatchsAnswer)
{
    Project project = smallProject();
    EXPECT_EQ(run(project, R"({"op":"move","id":"A","start":5000},{"op":"trim","id":"B","in":300,"out":200})"),
        QStringLiteral("invalid_source_range"));
}

TEST(AutomationSnapshot, WhatTheAgentReads)
{
    QTemporaryDir dir;
    Project project = smallProject();
    project.name = QStringLiteral("Trip");
    const QString present = dir.filePath(QStringLiteral("v.mp4"));
    // A real file, so that the first asset is found on disk while the second, whose path leads
    // nowhere, is reported missing.
    test::writeFile(present, "video");
    project.assets[0].path = present;
    project.library.insert(QStringLiteral("pic"), QJsonObject{{"virtualCompound", true}});
    // The lists hold clip indices, music indices and text ids, in that order. There are only two
    // main clips, so index 3 points at none.
    const SelectionLists selection{{1, 3}, {0}, {QStringLiteral("T"), QStringLiteral("gone")}};
    const QJsonObject snap = snapshot(project, selection, 12, 1500);
    EXPECT_EQ(snap.keys(),
        QStringList({"assets", "duration", "name", "ok", "playhead", "revision", "selection", "timeUnit", "timeline",
            "timelineId"}));
    EXPECT_EQ(snap.value("revision").toDouble(), 12);
    EXPECT_EQ(snap.value("playhead").toInteger(), 1500);
    EXPECT_EQ(snap.value("duration").toInteger(), project.length());
    EXPECT_EQ(snap.value("timeUnit").toString(), QStringLiteral("milliseconds"));
    EXPECT_EQ(snap.value("selection").toArray(), QJsonArray({"B", "S", "T", "gone"}))
        << "a stale index is left out, text ids are copied";
    // The name and the assets are members of the snapshot itself and must not be repeated inside
    // the timeline.
    const QJsonObject timeline = snap.value("timeline").toObject();
    for (const char* key : {"library", "assets", "name", "otherTimelines"})
        EXPECT_FALSE(timeline.contains(QLatin1String(key))) << key;
    const QJsonArray assets = snap.value("assets").toArray();
    ASSERT_EQ(assets.size(), 4);
    const QJsonObject first = assets.at(0).toObject();
    // Pins the shape of an asset's description: a member added or removed shows up here.
    EXPECT_EQ(first.keys().size(), 9);
    // The name is the last part of the asset's path.
    EXPECT_EQ(first.value("name").toString(), QStringLiteral("v.mp4"));
    EXPECT_FALSE(first.value("missing").toBool());
    EXPECT_TRUE(assets.at(1).toObject().value("missing").toBool()) << "no file";
    EXPECT_FALSE(assets.at(3).toObject().value("missing").toBool()) << "a compound clip's asset has no file";
    EXPECT_TRUE(assets.at(3).toObject().value("stillImage").toBool());
}

TEST(AutomationOperations, NewLanesKeepTheStoredTrackOrderValid)
{
    const Project project = smallProject();
    // If the starting project were invalid, the check at the end would say nothing about the
    // batch.
    ASSERT_TRUE(project.valid());
    // Lanes named from the bottom up, which appended in turn would break the order's rule.
    const BatchResult result = runBatch(project, operationsOf(R"({"op":"move","id":"A","start":0,"lane":2},
        {"op":"move","id":"B","start":0,"lane":3},{"op":"move","id":"S","start":0,"lane":2},
        {"op":"add","kind":"audio","assetId":"song","lane":1})"));
    EXPECT_EQ(result.code, QString());
    // runBatch takes the project as const and hands back the changed copy as working, so this is
    // the copy whose track order has to hold.
    EXPECT_TRUE(result.working.valid());
}
