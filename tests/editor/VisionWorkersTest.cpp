/*
 * Checks the plain data side of the people and portrait analysis, without starting a worker. The
 * tests follow a job through its life: the times and objects chosen for it, the request lines
 * written, the folder its result is keyed to, the replies read back, and the live previews put
 * into the monitor layers. Most helpers take a job, a key or a reply and return a value;
 * addLiveVisionSources() instead changes the layers it is given.
 */
#include "editor/People/VisionWorkers.h"
#include "editor/Operations/ClipOperationRegistry.h"
#include "editor/People/PeopleAnalysis.h"
#include "model/settings/Speed.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <optional>

namespace tesk {
namespace {

// The frame rate lies above the tracking ceiling of 12 and the focus differs from the range start,
// so a request that mixes up either pair shows in the expected lines.
vision::VisionJob sampleJob()
{
    vision::VisionJob job;
    job.source = QStringLiteral("/media/clip.mp4");
    job.output = QStringLiteral("/p/Media/.vision/k");
    job.focus = 1500;
    job.rangeStart = 1000;
    job.rangeEnd = 4000;
    job.fps = 29.97;
    job.width = 1920;
    job.height = 1080;
    job.ffmpeg = QStringLiteral("/usr/bin/ffmpeg");
    job.fine = true;
    job.objects = QStringLiteral("both");
    return job;
}

// QJsonObject writes its keys sorted, which is why the exact bytes can be compared. Each request
// ends in a newline. In a people request "start" is the focus frame, 1500, and the range sits
// inside "tracking", where 29.97 fps has become 12.
TEST(VisionRequests, LinesAreCompactWithTheirKeysInOrder)
{
    const vision::VisionJob job = sampleJob();
    EXPECT_EQ(vision::peopleRunLine(job, QStringLiteral("t-1")),
        QByteArray(R"({"action":"run","ffmpeg":"/usr/bin/ffmpeg","fine":true,"fps":29.97,"height":1080,)"
                   R"("objects":"both","output":"/p/Media/.vision/k","source":"/media/clip.mp4","start":1500,)"
                   R"("still":false,"token":"t-1","tracking":{"end":4000,"fps":12,"start":1000},"width":1920})"
                   "\n"));
    // The portrait request names the same times differently: "focus" is 1500, while "start" and
    // "end" are the range 1000 to 4000. It has no "objects" and no "tracking".
    EXPECT_EQ(vision::portraitRunLine(job, QStringLiteral("t-2")),
        QByteArray(R"({"action":"run","clockMap":{},"end":4000,"ffmpeg":"/usr/bin/ffmpeg","fine":true,"focus":1500,)"
                   R"("fps":29.97,"height":1080,"output":"/p/Media/.vision/k","source":"/media/clip.mp4","start":1000,)"
                   R"("still":false,"token":"t-2","width":1920})"
                   "\n"));
    // The stored tracking goes back member for member; a track request belongs to no job.
    const QJsonObject stored{{"fps", 6}, {"start", 0}, {"end", 900}, {"extra", QJsonArray{1, 2}}};
    EXPECT_EQ(vision::peopleTrackLine(job, stored),
        QByteArray(R"({"action":"track","ffmpeg":"/usr/bin/ffmpeg","fine":true,"fps":29.97,"height":1080,)"
                   R"("objects":"both","output":"/p/Media/.vision/k","source":"/media/clip.mp4","start":1500,)"
                   R"("still":false,"tracking":{"end":900,"extra":[1,2],"fps":6,"start":0},"width":1920})"
                   "\n"));
    EXPECT_EQ(vision::cancelLine(QStringLiteral("t-3")), QByteArray("{\"action\":\"cancel\",\"token\":\"t-3\"}\n"));
}

// Values inside the range pass through unrounded, such as 6.5. A rate that is not a number counts
// as the lowest, 1, so it cannot reach the request.
TEST(VisionRequests, TheTrackingRateStaysWithinOneToTwelve)
{
    const std::pair<double, double> rows[] = {{0.0, 1.0}, {0.5, 1.0}, {1.0, 1.0}, {6.5, 6.5}, {12.0, 12.0},
        {25.0, 12.0}, {120.0, 12.0}, {std::numeric_limits<double>::quiet_NaN(), 1.0}};
    for (const auto& [fps, expected] : rows)
        EXPECT_EQ(vision::trackingFps(fps), expected) << fps;
}

// Bodies and portrait are left at their defaults. In the expected key object the first is then
// missing altogether, while the second is written as false.
vision::ResultKeyInputs sampleKey()
{
    vision::ResultKeyInputs key;
    key.clock = QJsonObject{{"speed", 2}};
    key.frame = 1500;
    key.faces = true;
    key.source = QStringLiteral("/media/clip.mp4");
    key.size = 1234;
    key.mtime = 1700000000000;
    key.inMs = 1000;
    key.outMs = 4000;
    key.fine = true;
    return key;
}

// The object is spelled out here byte for byte, because a changed key name, member or version
// number gives another digest, and results stored under the old name are then no longer found.
TEST(VisionResultFolder, TheKeyIsTheDigestOfTheCompactKeyObject)
{
    const QByteArray compact = R"({"clock":{"speed":2},"faces":true,"fine":true,"frame":1500,"in":1000,)"
                               R"("mtime":1700000000000,"out":4000,"portrait":false,"size":1234,)"
                               R"("source":"/media/clip.mp4","version":6})";
    const QString digest = QString::fromLatin1(QCryptographicHash::hash(compact, QCryptographicHash::Sha256).toHex());
    EXPECT_EQ(vision::resultFolderKey(sampleKey()), digest);
    // The folder hangs off the directory of the project file; the file's own name does not enter
    // the path.
    EXPECT_EQ(vision::resultFolder(QStringLiteral("/projects/trip/trip.tesk"), digest),
        QStringLiteral("/projects/trip/Media/.vision/") + digest);
}

TEST(VisionResultFolder, EveryInputThatChangesTheResultNamesAnotherFolder)
{
    const QString base = vision::resultFolderKey(sampleKey());
    // A SHA-256 digest has 32 bytes, written as two hex digits each.
    EXPECT_EQ(base.size(), 64);
    EXPECT_EQ(vision::resultFolderKey(sampleKey()), base) << "the same inputs, the same folder";

    using Change = std::function<void(vision::ResultKeyInputs&)>;
    // Each change starts from a fresh sample and touches one input, so a failure points at that
    // input alone. The smallest steps count too: a trim of 1 or a file time later by 1 names
    // another folder.
    const std::pair<const char*, Change> changes[] = {
        {"playhead", [](auto& k) { k.frame = 1600; }},
        {"fine", [](auto& k) { k.fine = false; }},
        {"body on", [](auto& k) { k.bodies = true; }},
        {"faces stored false", [](auto& k) { k.faces = false; }},
        {"faces absent", [](auto& k) { k.faces = QJsonValue::Undefined; }},
        {"trim", [](auto& k) { k.outMs = 3999; }},
        {"speed", [](auto& k) { k.clock = QJsonObject(); }},
        {"file changed", [](auto& k) { k.mtime += 1; }},
        {"file size", [](auto& k) { k.size += 1; }},
        {"portrait", [](auto& k) { k.portrait = true; }},
    };
    for (const auto& [name, change] : changes) {
        vision::ResultKeyInputs changed = sampleKey();
        change(changed);
        EXPECT_NE(vision::resultFolderKey(changed), base) << name;
    }

    // A portrait matting has no focus frame: the playhead does not move its folder.
    vision::ResultKeyInputs portrait = sampleKey();
    portrait.portrait = true;
    vision::ResultKeyInputs moved = portrait;
    moved.frame = 2500;
    EXPECT_EQ(vision::resultFolderKey(moved), vision::resultFolderKey(portrait));
}

// One reply may carry several marks, so their precedence matters: tracking comes before done for
// people, preview before done for portraits, and done before failed. A reply without a mark that
// applies is progress.
TEST(VisionReplies, EachReplyReadsAsOneKind)
{
    using Kind = vision::WorkerReply::Kind;
    struct Row {
        const char* name;
        QJsonObject reply;
        bool portrait;
        Kind kind;
        QString stage;
        double progress;
    };
    // The third value tells whether the portrait worker sent the reply. It selects the default
    // stage text and also which marks count: trackingUpdated means nothing from a portrait,
    // previewReady nothing from the people analysis. A failed member holding null is still a
    // failure, since its presence decides.
    const Row rows[] = {
        {"people defaults", {{"token", "t"}}, false, Kind::Progress, QStringLiteral("分析人脸 / 人体"), 0.0},
        {"portrait defaults", {{"token", "t"}}, true, Kind::Progress, QStringLiteral("智能抠像"), 0.0},
        {"stage and progress", {{"stage", "s"}, {"progress", 0.25}}, false, Kind::Progress, QStringLiteral("s"), 0.25},
        {"not an object", {}, false, Kind::Progress, QStringLiteral("分析人脸 / 人体"), 0.0},
        {"tracking wins over done", {{"trackingUpdated", true}, {"done", true}, {"token", "t"}}, false, Kind::Tracking,
            {}, 0.0},
        {"tracking ready", {{"trackingReady", true}}, false, Kind::Tracking, {}, 0.0},
        {"portraits do not track", {{"trackingUpdated", true}, {"done", true}}, true, Kind::Done, {}, 0.0},
        {"preview wins over done", {{"previewReady", true}, {"done", true}}, true, Kind::Preview, {}, 0.0},
        {"people have no preview", {{"previewReady", true}, {"done", true}}, false, Kind::Done, {}, 0.0},
        {"done wins over failed", {{"done", true}, {"failed", "x"}}, false, Kind::Done, {}, 0.0},
        {"failed without a reason", {{"failed", QJsonValue::Null}}, false, Kind::Failed, {}, 0.0},
    };
    for (const Row& row : rows) {
        const vision::WorkerReply read = vision::readReply(row.reply, row.portrait);
        EXPECT_EQ(read.kind, row.kind) << row.name;
        // Stage and progress are compared for progress replies only; the other rows carry empty
        // fillers there.
        if (row.kind == Kind::Progress) {
            EXPECT_EQ(read.stage, row.stage) << row.name;
            EXPECT_EQ(read.progress, row.progress) << row.name;
        }
    }
}

TEST(VisionReplies, AFailureShowsAtMost1200CharactersOfItsReason)
{
    // The two letters show which end is kept: the 1200 a's stay and the b's go. The prefix is not
    // counted against the 1200.
    const QString reason = QString(1200, QLatin1Char('a')) + QString(300, QLatin1Char('b'));
    EXPECT_EQ(vision::readReply({{"failed", reason}}, false).message,
        QStringLiteral("人物分析失败：") + QString(1200, QLatin1Char('a')));
    EXPECT_EQ(vision::readReply({{"failed", "短"}}, true).message, QStringLiteral("智能抠像失败：短"));
    // A reason that is not a string leaves the prefix standing alone.
    EXPECT_EQ(vision::readReply({{"failed", 3}}, true).message, QStringLiteral("智能抠像失败："));
}

TEST(VisionReplies, AStoppedWorkerShowsTheEndOfItsErrors)
{
    // The character 0x9519 takes three bytes in UTF-8, so a cut by bytes and a cut by characters
    // give different results here.
    const QByteArray errors = QByteArray(1000, 'x') + QString(10, QChar(0x9519)).toUtf8() + "end";
    const QString people = vision::workerStoppedMessage(false, errors);
    // The last 400 characters are kept, counted after decoding: 387 + 10 + 3. A cut at 400 bytes
    // would leave only 367 x's, since the ten wide characters fill 30 bytes.
    EXPECT_EQ(people,
        QStringLiteral("人物识别进程已停止：") + QString(387, QLatin1Char('x')) + QString(10, QChar(0x9519))
            + QStringLiteral("end"));
    const QString portrait = vision::workerStoppedMessage(true, "Traceback\n");
    EXPECT_EQ(portrait, QStringLiteral("抠像进程已停止：Traceback\n"));
}

// Clip [1000, 3000) of a 10 s asset starting at 5000 on the timeline.
Clip timedClip(bool reversed)
{
    Clip clip;
    clip.inMs = 1000;
    clip.outMs = 3000;
    clip.reversed = reversed;
    return clip;
}

// The playhead is on the timeline and the focus in the media. At 5400 the clip has run for 400,
// which gives 1000 + 400 = 1400, or 2999 - 400 = 2599 when it is reversed. The out point is
// exclusive, so the last frame time is 2999, and a playhead outside the clip is held at the nearer
// end.
TEST(VisionJobTimes, ThePlayheadStandsInsideTheClipAndTheMedia)
{
    Asset asset;
    asset.durationMs = 10000;
    struct Row {
        const char* name;
        bool reversed;
        qint64 playhead;
        qint64 focus;
    };
    const Row rows[] = {
        {"before the clip", false, 0, 1000},
        {"at its start", false, 5000, 1000},
        {"inside", false, 5400, 1400},
        {"after the clip", false, 9000, 2999},
        {"reversed, before", true, 0, 2999},
        {"reversed, inside", true, 5400, 2599},
        {"reversed, after", true, 9000, 1000},
    };
    for (const Row& row : rows) {
        const vision::JobTimes times = vision::jobTimes(timedClip(row.reversed), asset, 5000, row.playhead);
        EXPECT_EQ(times.focus, row.focus) << row.name;
        // The range covers the whole clip wherever the playhead stands and is not turned round for
        // a reversed clip.
        EXPECT_EQ(times.rangeStart, 1000) << row.name;
        EXPECT_EQ(times.rangeEnd, 3000) << row.name;
    }

    // A clip reaching past the media's end is cut at it, and so is the focus.
    Asset shorter;
    shorter.durationMs = 2500;
    // Unlimited, the focus would be 2999; the media ends at 2500, so the last time inside it is
    // 2499.
    const vision::JobTimes cut = vision::jobTimes(timedClip(false), shorter, 5000, 9000);
    EXPECT_EQ(cut.focus, 2499);
    EXPECT_EQ(cut.rangeEnd, 2500);
}

TEST(VisionJobTimes, ALiveSpeedCurveMapsBothOntoTheMedia)
{
    Asset asset;
    asset.durationMs = 10000;
    Clip clip = timedClip(false);
    clip.timing = QJsonObject{{"live", true}, {"rate", 2}, {"sourceIn", 0}, {"sourceOut", 10000}};
    // Without a live curve the times would stay unmapped and the expectations below would test
    // nothing.
    ASSERT_TRUE(liveSpeed(clip.timing));
    const vision::JobTimes times = vision::jobTimes(clip, asset, 0, 250);
    // The clip starts at 0 on this timeline, so the playhead 250 stands at 1000 + 250 = 1250
    // before the curve is applied. The result stays below the media length of 10000.
    EXPECT_EQ(times.focus, std::min<qint64>(speedMediaTime(clip.timing, 1250), 9999));
    // Guards the line above: if the curve mapped 1250 to itself, a focus that ignored the curve
    // would pass as well.
    EXPECT_NE(times.focus, 1250) << "the curve moved the focus";
    // The ends are the first and the last time inside the clip, 1000 and 2999. Taking the smaller
    // and the larger keeps the range in order whichever way the curve runs, and the added 1 makes
    // the end exclusive again.
    const qint64 a = speedMediaTime(clip.timing, 1000);
    const qint64 b = speedMediaTime(clip.timing, 2999);
    EXPECT_EQ(times.rangeStart, std::min(a, b));
    EXPECT_EQ(times.rangeEnd, std::min<qint64>(std::max(a, b) + 1, 10000));
}

// Faces are looked for when nothing is enabled, so the answer is never empty. Body alone leaves
// faces out.
TEST(VisionJobObjects, TheEnabledKindsChooseWhatIsLookedFor)
{
    EXPECT_EQ(vision::analysisObjects({}), QStringLiteral("face"));
    EXPECT_EQ(vision::analysisObjects({{"beautyEnabled", true}}), QStringLiteral("face"));
    EXPECT_EQ(vision::analysisObjects({{"bodyEnabled", true}}), QStringLiteral("body"));
    EXPECT_EQ(vision::analysisObjects({{"beautyEnabled", true}, {"bodyEnabled", true}}), QStringLiteral("both"));
}

// The three layers separate the conditions: one without analysis data, one with visionData, which
// takes the tracking revision, and one with portraitData, which takes the preview.
TEST(VisionLayers, RunningJobsShowTheirPreviewsAndTrackingRevision)
{
    MonitorLayer plain;
    plain.id = QStringLiteral("plain");
    MonitorLayer analysed;
    analysed.id = QStringLiteral("analysed");
    analysed.rawVisual = QJsonObject{{"visionData", "/v/a"}};
    analysed.transform.visual = analysed.rawVisual;
    MonitorLayer matting;
    matting.id = QStringLiteral("matting");
    matting.rawVisual = QJsonObject{{"portraitData", "/v/old"}};
    matting.transform.visual = matting.rawVisual;
    MonitorLayers layers{plain, analysed, matting};

    // Previews are keyed by timeline id and layer id. The second entry carries the id of the plain
    // layer but another timeline, so it must not match.
    vision::addLiveVisionSources(layers, QStringLiteral("tl"),
        {{QStringLiteral("tl:matting"), QStringLiteral("/v/preview")}, {QStringLiteral("other:plain"), "/v/x"}}, {}, 3);
    EXPECT_EQ(layers.at(0), plain) << "nothing of another timeline's previews";
    EXPECT_EQ(layers.at(1).transform.visual.value("beautyTrackingRevision").toInt(), 3);
    // Both the raw settings and the transform's copy have to be updated, or the two would disagree
    // about the same layer.
    EXPECT_EQ(layers.at(1).rawVisual.value("beautyTrackingRevision").toInt(), 3);
    EXPECT_EQ(layers.at(2).transform.visual.value("portraitData").toString(), QStringLiteral("/v/preview"));
    EXPECT_EQ(layers.at(2).rawVisual.value("portraitData").toString(), QStringLiteral("/v/preview"));
    // The revision belongs to layers with visionData; a matting alone does not get it.
    EXPECT_FALSE(layers.at(2).transform.visual.contains("beautyTrackingRevision"));
}

// A live portrait preview carries the progress of the operation registered under its key, times
// 100000 and rounded half away from zero, so that the matte read from it is read again as the
// job goes on; an empty preview writes nothing.
TEST(VisionLayers, APortraitPreviewCarriesItsOperationsProgressAsCacheRevision)
{
    struct Row {
        const char* name;
        QString preview;
        std::optional<double> progress;
        // Without a value the layer must stay exactly as it was, which is different from carrying
        // revision 0.
        std::optional<int> revision;
    };
    // The products behind the rounding rows are 33333.3, 2.5 and -1.5, giving 33333, 3 and -2. A
    // preview without a registered operation still writes a revision, namely 0.
    const Row rows[] = {
        {"a third of the way", QStringLiteral("/v/p"), 0.333333, 33333},
        {"a half rounds away from zero", QStringLiteral("/v/p"), 0.000025, 3},
        {"below zero too", QStringLiteral("/v/p"), -0.000015, -2},
        {"done", QStringLiteral("/v/p"), 1.0, 100000},
        {"no operation registered", QStringLiteral("/v/p"), std::nullopt, 0},
        {"an empty preview path", QString(), 0.5, std::nullopt},
    };
    for (const Row& row : rows) {
        MonitorLayer matting;
        matting.id = QStringLiteral("matting");
        matting.rawVisual = QJsonObject{{"portraitData", "/v/old"}};
        matting.transform.visual = matting.rawVisual;
        MonitorLayers layers{matting};
        ClipOperationRegistry operations;
        if (row.progress) {
            auto op = std::make_shared<ClipOperation>();
            // The key has to name the same timeline and layer as the preview entry below,
            // otherwise the progress is not found and the revision would be 0.
            op->key = ClipOperationRegistry::keyOf(QStringLiteral("tl"), QStringLiteral("matting"));
            op->progress = *row.progress;
            operations.add(op);
        }
        vision::addLiveVisionSources(
            layers, QStringLiteral("tl"), {{QStringLiteral("tl:matting"), row.preview}}, operations, 0);
        const MonitorLayer& shown = layers.at(0);
        if (row.revision) {
            // Compared as a QJsonValue because toInt() also gives 0 for a missing key, which would
            // hide an unwritten revision in the row that expects 0.
            EXPECT_EQ(shown.rawVisual.value("portraitCacheRevision"), QJsonValue(*row.revision)) << row.name;
            EXPECT_EQ(shown.transform.visual.value("portraitCacheRevision"), QJsonValue(*row.revision)) << row.name;
            EXPECT_EQ(shown.rawVisual.value("portraitData").toString(), row.preview) << row.name;
        } else {
            EXPECT_EQ(shown, matting) << row.name;
        }
    }
}

// The portrait matte the effect pool draws is read from the layer's look: a running job's preview
// reaches it, for a layer of steady settings and for one moved by its keys, whose keyed matte
// values stay those of its time.
TEST(VisionLayers, APreviewReachesTheLayersMatteLook)
{
    // The feather runs from 0 at time 0 to 80 at time 1000, so halfway, at 500, it is 40.
    const QJsonObject visual{{"portraitEnabled", true}, {"portraitData", "/v/old"},
        {"keys",
            QJsonObject{{"portraitFeather",
                QJsonArray{QJsonObject{{"time", 0}, {"value", 0}}, QJsonObject{{"time", 1000}, {"value", 80}}}}}}};
    ClipTransform stored;
    stored.visual = visual;
    const std::shared_ptr<const LayerMotion> motion = layerMotion(stored, QSize(1920, 1080));
    ASSERT_TRUE(motion);
    MonitorLayer steady;
    steady.id = QStringLiteral("steady");
    steady.rawVisual = QJsonObject{{"portraitEnabled", true}, {"portraitData", "/v/old"}};
    steady.transform.visual = steady.rawVisual;
    // The look is worked out while the old folder is still in the settings. The call under test
    // must therefore refresh it, not only the JSON.
    steady.look = layerLook(steady.transform);
    MonitorLayer moving;
    moving.id = QStringLiteral("moving");
    moving.rawVisual = visual;
    moving.transform = stored;
    moving.motion = motion;
    moving.keyTime = 500;
    moving.look = motion->look;
    // The moving layer is set up as for drawing at its key time: it takes the motion's base look,
    // then the keyed values for time 500 are laid over it.
    motion->keyframes.apply(moving.look, moving.transform, moving.keyTime, 1920, 1080);
    // Makes sure the keyed value is in place beforehand, so that the same check after the call
    // proves it was kept.
    ASSERT_EQ(moving.look.matte.portraitFeather, 40);
    MonitorLayers layers{steady, moving};

    vision::addLiveVisionSources(layers, QStringLiteral("tl"),
        {{QStringLiteral("tl:steady"), QStringLiteral("/v/a")}, {QStringLiteral("tl:moving"), QStringLiteral("/v/b")}},
        {}, 0);
    EXPECT_EQ(layers.at(0).look.matte.portraitFolder, QStringLiteral("/v/a"));
    EXPECT_EQ(layers.at(1).look.matte.portraitFolder, QStringLiteral("/v/b"));
    // Changing the folder must not reset the keyed part of the look: the feather still has its
    // value for time 500.
    EXPECT_EQ(layers.at(1).look.matte.portraitFeather, 40);
}

} // namespace
} // namespace tesk
