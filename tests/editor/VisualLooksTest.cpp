/*
 * Checks how a clip's stabilising and motion blur settings turn into a rendered file that the clip
 * then plays. The first half calls the plain functions on hand-built projects: the signature
 * decides whether a file still fits its settings, the scan picks an action from it, the filter
 * script feeds the render, and the result is written into the project. The second half drives a
 * whole editor with small generated media, using either the real ffmpeg or a shell script in its
 * place. Those tests share one rhythm: wait for the clip to become busy, release or await the job,
 * then look at the clip, the library entry, the Media folder and the undo steps. A job changes the
 * project only when its result is applied, so several tests compare the state before and after
 * that moment.
 */
#include "editor/Canvas/VisualLooks.h"

#include "../export/FakeFfmpeg.h"
#include "../media/MediaFixtures.h"
#include "EditorTestSupport.h"
#include "LutFixtures.h"
#include "TestFiles.h"
#include "editor/Timeline/ClipLutBake.h"
#include "model/settings/VisualSettings.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tesk {
namespace {

using testing::MediaFixtures;

// ---- Rules ----

QString sha256(const QByteArray& text)
{
    // Hex text in lower case, the form in which the signatures are compared. Hashing a literal
    // here keeps the expected value independent of the code that builds the signature.
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex());
}

// Lays the given values over the full set of defaults. Insertion replaces a whole value, so a
// "keys" object passed in takes the place of the default one and is not merged with it.
QJsonObject withDefaults(const QJsonObject& values)
{
    QJsonObject visual = visualEffectDefaults();
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        visual.insert(it.key(), it.value());
    return visual;
}

TEST(LookSignature, HashesTheLookSettingsTheirMotionKeyframesAndTheSource)
{
    const QJsonObject on = withDefaults({{QStringLiteral("stabilizeEnabled"), true}});
    // Pins the exact bytes that get hashed: names in alphabetical order, no spaces, whole numbers
    // without a decimal point, and the source id as one more field among the settings. A changed
    // default, such as 50 for motionAmount, fails here too, as would any change of format that
    // made the signatures already stored in projects stop matching.
    EXPECT_EQ(lookSignature(on, QStringLiteral("src")),
        sha256("{\"keys\":{},\"motionAmount\":50,\"motionDirection\":0,\"motionEnabled\":false,\"motionFusion\":50,"
               "\"motionSamples\":4,\"source\":\"src\",\"stabilizeEnabled\":true,\"stabilizeMode\":0}"));
    const QString base = lookSignature(on, QStringLiteral("src"));
    // A setting the document lacks stays out of the signature.
    EXPECT_EQ(lookSignature(QJsonObject{{QStringLiteral("motionEnabled"), true}}, QStringLiteral("s")),
        sha256("{\"keys\":{},\"motionEnabled\":true,\"source\":\"s\"}"));

    // One change laid over the same settings, and whether it must give another signature than the
    // base.
    struct Row {
        const char* name;
        QJsonObject change;
        bool differs;
    };
    // Both tracks hold the same points and differ only in the setting they drive. So the rows that
    // use them show that a track counts because of its setting: motionAmount changes the
    // signature, gradeExposure does not.
    const QJsonObject motionKeys{{QStringLiteral("motionAmount"), test::keyframeTrack({{0, 0}, {2000, 100}})}};
    const QJsonObject otherKeys{{QStringLiteral("gradeExposure"), test::keyframeTrack({{0, 0}, {2000, 100}})}};
    // The two rows that expect no difference guard against needless renders, the others against
    // playing an outdated file. The step from 50 to 50.5 is there because a signature that rounded
    // its numbers would miss it.
    const QList<Row> rows = {
        {"positionElsewhere", {{QStringLiteral("gradeExposure"), 30}, {QStringLiteral("strokeEnabled"), true}}, false},
        {"otherKeyframes", {{QStringLiteral("keys"), otherKeys}}, false},
        {"mode", {{QStringLiteral("stabilizeMode"), 2}}, true},
        {"amount", {{QStringLiteral("motionAmount"), 51}}, true},
        {"motionKeyframes", {{QStringLiteral("keys"), motionKeys}}, true},
        {"fractionalAmount", {{QStringLiteral("motionAmount"), 50.5}}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QJsonObject visual = on;
        for (auto it = row.change.constBegin(); it != row.change.constEnd(); ++it)
            visual.insert(it.key(), it.value());
        EXPECT_EQ(lookSignature(visual, QStringLiteral("src")) != base, row.differs);
    }
    // Equal settings on another source need another file, so the source id has to be part of the
    // hash.
    EXPECT_NE(lookSignature(on, QStringLiteral("other")), base);
}

TEST(LookFilterScript, EachCombinationOfLooksWritesItsGraph)
{
    // %1 takes the smoothing and %2 the optzoom value. Chained arg calls fill the lowest number
    // first, so smoothing must be given before optzoom.
    const QString stable
        = QStringLiteral("[0:v]vidstabtransform=input=a.trf:smoothing=%1:optzoom=%2:interpol=bicubic[stable]");
    // With the default amount of 50 and fusion of 50 the blurred picture B weighs 50*50/10000 =
    // 0.25 and the sharp picture A keeps 0.75. The product is left unreduced in the text, so the
    // comparison is on the exact string.
    const QString blend = QStringLiteral(
        "[sharp][temporal]blend=all_expr='A*(1-((50)*(50)/10000))+B*((50)*(50)/10000)':shortest=1[out]");
    // The two flags choose the branches of the graph, not the enabled settings: motionEnabled is
    // false in the defaults, yet the rows with motion set expect the blur.
    struct Row {
        const char* name;
        QJsonObject visual;
        bool stabilize;
        bool motion;
        double rate;
        QString script;
    };
    // Modes 0, 1 and 2 map to smoothing and optzoom pairs 15/1, 10/0 and 50/2, and an unknown mode
    // such as 7 falls back to the pair of mode 0. Without blur the stabilised stream still passes
    // through null, so that each graph ends in [out]. With both looks the blur takes [stable] as
    // its input, which means it mixes frames that are already steadied.
    const QList<Row> rows = {
        {"recommended", {}, true, false, 25, stable.arg(15).arg(1) + QStringLiteral(";[stable]null[out]")},
        {"leastCropping", {{QStringLiteral("stabilizeMode"), 1}}, true, false, 25,
            stable.arg(10).arg(0) + QStringLiteral(";[stable]null[out]")},
        {"mostStable", {{QStringLiteral("stabilizeMode"), 2}}, true, false, 25,
            stable.arg(50).arg(2) + QStringLiteral(";[stable]null[out]")},
        {"unknownModeIsRecommended", {{QStringLiteral("stabilizeMode"), 7}}, true, false, 25,
            stable.arg(15).arg(1) + QStringLiteral(";[stable]null[out]")},
        {"blurAlone", {}, false, true, 25,
            QStringLiteral("[0:v]split[sharp][blurinput];[blurinput]tmix=frames=4,setpts=PTS-0.08/TB,trim=start=0,"
                           "setpts=PTS-STARTPTS,tpad=stop_mode=clone:stop_duration=0.08[temporal];")
                + blend},
        {"both", {}, true, true, 25,
            stable.arg(15).arg(1)
                + QStringLiteral(";[stable]split[sharp][blurinput];[blurinput]tmix=frames=4,setpts=PTS-0.08/TB,"
                                 "trim=start=0,setpts=PTS-STARTPTS,tpad=stop_mode=clone:stop_duration=0.08[temporal];")
                + blend},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(
            lookFilterScript(withDefaults(row.visual), row.stabilize, row.motion, row.rate, QStringLiteral("a.trf")),
            row.script);
    }

    // The shift in frames by samples and direction, in full precision.
    struct Shift {
        int samples;
        int direction;
        double rate;
        const char* frames;
        const char* seconds;
    };
    // The rows fit a shift of half the samples, rounded down, for direction 0, of samples minus
    // one for direction 1, and of none for direction 2. Five samples at 25 fps give 2 frames or
    // 0.08 s in direction 0 and 4 frames or 0.16 s in direction 1. Four samples at 30 fps give
    // 2/30 s, which must not be cut to a few digits.
    for (const Shift& shift : {Shift{1, 0, 25, "1", "0"}, Shift{5, 0, 25, "5", "0.08"}, Shift{5, 1, 25, "5", "0.16"},
             Shift{6, 2, 25, "6", "0"}, Shift{4, 0, 30, "4", "0.06666666666666667"}}) {
        // Joins both numbers into one trace label: 5 samples in direction 1 show as 51.
        SCOPED_TRACE(shift.samples * 10 + shift.direction);
        const QString script = lookFilterScript(withDefaults({{QStringLiteral("motionSamples"), shift.samples},
                                                    {QStringLiteral("motionDirection"), shift.direction}}),
            false, true, shift.rate, QStringLiteral("a.trf"));
        // The trailing comma and the /TB belong to the searched text, so a number that merely
        // begins with the expected digits does not match.
        EXPECT_TRUE(script.contains(QStringLiteral("tmix=frames=%1,setpts=PTS-%2/TB,")
                                        .arg(QString::fromLatin1(shift.frames), QString::fromLatin1(shift.seconds))))
            << script.toStdString();
        EXPECT_TRUE(
            script.contains(QStringLiteral("stop_duration=%1[temporal]").arg(QString::fromLatin1(shift.seconds))));
    }

    // Keyframed strength becomes an expression of the blend time.
    QJsonObject keyed = withDefaults({});
    keyed.insert(QStringLiteral("keys"),
        QJsonObject{{QStringLiteral("motionAmount"), test::keyframeTrack({{0, 0}, {2000, 100}})}});
    // Track times are in milliseconds while the blend's T is in seconds, hence the division by 2
    // for a key at 2000. At T = 1 the amount is 0+100*0.5 = 50, which with a fusion of 50 gives a
    // weight of 0.25. The clip holds the end values outside the two keys.
    EXPECT_TRUE(lookFilterScript(keyed, false, true, 25, QStringLiteral("a.trf"))
                    .contains(QStringLiteral("((0+(100)*clip((T-(0))/(2),0,1))*(50)/10000)")));
}

// Input fractions outside 0 to 1 are clamped. The analysis covers 0 to 0.34, and a render after it
// 0.35 to 0.99: half way is 0.35+0.64*0.5 = 0.67. A render without analysis spreads over 0 to
// 0.99, so half way is 0.495. Neither reaches 1 by itself.
TEST(LookProgress, TheAnalysisFillsAThirdAndTheRenderTheRest)
{
    EXPECT_DOUBLE_EQ(lookAnalysisProgress(-0.5), 0);
    EXPECT_DOUBLE_EQ(lookAnalysisProgress(0.5), 0.17);
    EXPECT_DOUBLE_EQ(lookAnalysisProgress(3), 0.34);
    EXPECT_DOUBLE_EQ(lookRenderProgress(-1, true), 0.35);
    EXPECT_DOUBLE_EQ(lookRenderProgress(0.5, true), 0.35 + 0.32);
    EXPECT_DOUBLE_EQ(lookRenderProgress(2, true), 0.99);
    EXPECT_DOUBLE_EQ(lookRenderProgress(0, false), 0);
    EXPECT_DOUBLE_EQ(lookRenderProgress(0.5, false), 0.495);
    EXPECT_DOUBLE_EQ(lookRenderProgress(1.5, false), 0.99);
    // A line cut between two reads is read whole, never as the smaller number of its first half.
    QByteArray pending;
    // The unfinished line yields no value and stays in `pending`, so the same buffer has to be
    // passed to the next call. Joined with the rest it reads 1500000 microseconds, which is 1.5 s
    // of a 2000 ms clip and so 0.75. Read too early, the first half would have counted as 15
    // microseconds.
    EXPECT_FALSE(progressFraction(pending, "out_time_us=15", 2000).has_value());
    EXPECT_DOUBLE_EQ(*progressFraction(pending, "00000\n", 2000), 0.75);
}

// A project of one main clip "c" on `asset`, with `visual` over the clip's settings.
Project lookProject(const Asset& asset, const QJsonObject& visual = {})
{
    // The id "c" is fixed because the editor helpers further down ask for that clip by default.
    // The end of the clip is capped at 2000 ms, so a longer asset does not lengthen the job. An
    // empty `visual` leaves both looks off.
    Project project = test::exportCanvas();
    project.assets << asset;
    Clip clip = test::mainClip(asset.id, 0, std::min<qint64>(asset.durationMs, 2000), -1);
    clip.id = QStringLiteral("c");
    clip.transform.visual = visual;
    project.clips << clip;
    return project;
}

// Length, size and rate equal those of the generated shaky clip below, but this asset has no sound
// and its path is only a name.
Asset plainVideo(const QString& id = QStringLiteral("src"), const QString& path = QStringLiteral("/m/src.mp4"))
{
    return test::TestAsset(id, path).lasting(2000).picture(160, 120).rate(25);
}

// Each row starts from a clip that plays "src" directly with both looks off, then changes the
// project before it is scanned. Queue needs a look that is on and no file with a fitting
// signature; Restore needs the looks off while the clip still plays a generated file.
TEST(LookScan, OnlyAChangedLookOfAMovingPictureQueuesOrRestores)
{
    const QJsonObject stabilize{{QStringLiteral("stabilizeEnabled"), true}};
    struct Row {
        const char* name;
        std::function<void(Project&)> change;
        LookAction action;
    };
    const auto lookOn = [stabilize](Project& project) { project.clips[0].transform.visual = stabilize; };
    // The clip plays a generated file of `source` whose entry holds `signature`.
    const auto generated = [](Project& project, const QString& signature) {
        project.assets << test::TestAsset(QStringLiteral("gen"), QStringLiteral("/m/gen.mkv"))
                              .lasting(2000)
                              .picture(160, 120)
                              .rate(25)
                              .generated();
        project.library.insert(QStringLiteral("gen"),
            QJsonObject{{QStringLiteral("effectSourceAsset"), QStringLiteral("src")},
                {QStringLiteral("effectSignature"), signature}});
        project.clips[0].assetId = QStringLiteral("gen");
    };
    const QList<Row> rows = {
        {"looksOffNeverTouched", [](Project&) {}, LookAction::Skip},
        {"lookOn", lookOn, LookAction::Queue},
        {"fileMatches",
            [&](Project& project) {
                // The look has to be switched on before the signature is taken, since the
                // signature covers the clip's settings. In the other order the file would not
                // match and the row would expect Queue.
                lookOn(project);
                generated(project, lookSignature(transformJson(project.clips[0].transform), QStringLiteral("src")));
            },
            LookAction::Skip},
        {"settingsChanged",
            [&](Project& project) {
                // Here the signature is taken first, from the old settings, so the change that
                // follows leaves the file outdated.
                generated(project, lookSignature(transformJson(project.clips[0].transform), QStringLiteral("src")));
                project.clips[0].transform.visual
                    = QJsonObject{{QStringLiteral("motionEnabled"), true}, {QStringLiteral("motionSamples"), 6}};
            },
            LookAction::Queue},
        {"looksOffOnAGeneratedFile", [&](Project& project) { generated(project, QStringLiteral("old")); },
            LookAction::Restore},
        {"stillImage",
            [&](Project& project) {
                lookOn(project);
                project.assets[0].stillImage = true;
            },
            LookAction::Skip},
        {"audioOnly",
            [&](Project& project) {
                lookOn(project);
                project.assets[0].audioOnly = true;
            },
            LookAction::Skip},
        {"compound",
            [&](Project& project) {
                lookOn(project);
                project.library.insert(QStringLiteral("src"), QJsonObject{{QStringLiteral("virtualCompound"), true}});
            },
            LookAction::Skip},
        {"sourceGone",
            [&](Project& project) {
                generated(project, QStringLiteral("old"));
                lookOn(project);
                // Removes "src", which lookProject added before "gen" was appended. The look is on
                // and the signature does not fit, yet there is nothing left to render from, so no
                // job is queued.
                project.assets.removeFirst();
            },
            LookAction::Skip},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Project project = lookProject(plainVideo());
        row.change(project);
        const LookScan scan = scanClipLook(project, project.clips[0]);
        EXPECT_EQ(scan.action, row.action);
        if (row.action != LookAction::Skip) {
            // For Queue and Restore the id must be that of the original, even while the clip plays
            // "gen". Rendering from the generated file would apply the looks twice.
            EXPECT_EQ(scan.sourceId, QStringLiteral("src"));
        }
    }
    EXPECT_EQ(lookJobName(true, true), QStringLiteral("防抖 / 运动模糊"));
    EXPECT_EQ(lookJobName(true, false), QStringLiteral("视频防抖"));
    EXPECT_EQ(lookJobName(false, true), QStringLiteral("运动模糊"));
}

// The file that the clip played before may leave the project only if no other place can refer to
// it. Another clip, a stored timeline or the presence of a compound clip is enough to keep it.
TEST(LookResult, TheReplacedGeneratedFileGoesOnlyWhenNothingCanStillPlayIt)
{
    struct Row {
        const char* name;
        std::function<void(Project&)> change;
        bool retired;
    };
    const QList<Row> rows = {
        {"unused", [](Project&) {}, true},
        {"anotherClipPlaysIt",
            [](Project& project) {
                Clip other = test::mainClip(QStringLiteral("old"), 0, 1000, 5000);
                project.clips << other;
            },
            false},
        {"otherTimeline", [](Project& project) { project.otherTimelines << project.captureTimeline(); }, false},
        {"compoundClips",
            [](Project& project) {
                // The compound's entry says nothing about "old". Its mere presence keeps the file,
                // as its contents are not looked through for uses.
                project.assets << plainVideo(QStringLiteral("box"));
                project.library.insert(QStringLiteral("box"), QJsonObject{{QStringLiteral("virtualCompound"), true}});
                project.clips << test::mainClip(QStringLiteral("box"), 0, 1000, 5000);
            },
            false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Project project = lookProject(plainVideo());
        project.assets << test::TestAsset(QStringLiteral("old"), QStringLiteral("/m/old.mkv"))
                              .lasting(2000)
                              .picture(160, 120)
                              .rate(25)
                              .generated();
        // The clip plays the file that is to be replaced, and the name sits on the source's
        // library entry so that the checks below can show where the new entry takes its name from.
        project.clips[0].assetId = QStringLiteral("old");
        project.library.insert(QStringLiteral("src"), QJsonObject{{QStringLiteral("name"), QStringLiteral("旅行")}});
        row.change(project);
        auto op = std::make_shared<ClipOperation>();
        op->token = QStringLiteral("op");
        op->clipId = QStringLiteral("c");
        op->assetId = QStringLiteral("old");
        LookScan scan = scanClipLook(project, project.clips[0]);
        // The library entry for "old" that would name a source is not set up here, so the scan
        // cannot supply these fields. They are filled in by hand as the inputs from which lookJob
        // builds the job.
        scan.sourceId = QStringLiteral("src");
        scan.stabilize = true;
        scan.entry = QJsonObject{{QStringLiteral("kept"), 1}};
        const LookJob job = lookJob(
            op, *project.asset(QStringLiteral("src")), QStringLiteral("/m/src.mp4"), QStringLiteral("/p/Media"), scan);
        // Both file names come from the operation's token, not from the clip or the asset, so two
        // jobs on one clip write to different files as long as their tokens differ.
        EXPECT_EQ(job.output, QStringLiteral("/p/Media/op-effects.mkv"));
        EXPECT_EQ(job.analysisName, QStringLiteral("op.trf"));
        Asset made = plainVideo(QStringLiteral("new"), job.output);
        made.internalGenerated = true;
        // Applying the result moves the clip to the new asset, writes the library entry and drops
        // the old asset if nothing else needs it, all in one call. The name is taken over from the
        // source, and fields already in the scanned entry, such as "kept", survive.
        ASSERT_TRUE(applyLookResult(project, job, made));
        EXPECT_EQ(project.clips[0].assetId, QStringLiteral("new"));
        EXPECT_EQ(project.asset(QStringLiteral("old")) == nullptr, row.retired);
        const QJsonObject entry = project.library.value(QStringLiteral("new")).toObject();
        EXPECT_EQ(entry.value(QStringLiteral("effectSourceAsset")).toString(), QStringLiteral("src"));
        EXPECT_EQ(entry.value(QStringLiteral("lutOriginalAsset")).toString(), QStringLiteral("src"));
        EXPECT_EQ(entry.value(QStringLiteral("name")).toString(), QStringLiteral("旅行"));
        EXPECT_TRUE(entry.value(QStringLiteral("effectReady")).toBool());
        EXPECT_TRUE(entry.value(QStringLiteral("effectStabilized")).toBool());
        EXPECT_FALSE(entry.value(QStringLiteral("effectMotion")).toBool());
        EXPECT_EQ(entry.value(QStringLiteral("kept")).toInt(), 1);
    }
}

// ---- Jobs ----

// 160×120 at 25 fps, 2 s with sound: a test picture seen through a crop that jumps around.
QString shakyMedia()
{
    // The 160x120 window moves inside a 200x150 picture, which leaves room for 40 pixels sideways
    // and 30 downwards. The offsets run from 5 to 35 and from 5 to 25, so the window never touches
    // the border while it jumps with each frame number n.
    const QString name = QStringLiteral("looks/shaky.mp4");
    const bool made = MediaFixtures::make(name,
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("testsrc2=size=200x150:rate=25:duration=2"), QStringLiteral("-f"), QStringLiteral("lavfi"),
            QStringLiteral("-i"), QStringLiteral("sine=frequency=440:duration=2"), QStringLiteral("-vf"),
            QStringLiteral("crop=160:120:'20+15*sin(n)':'15+10*cos(n*1.3)'"), QStringLiteral("-c:v"),
            QStringLiteral("libx264"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-c:a"),
            QStringLiteral("aac"), QStringLiteral("-shortest")});
    // An empty path stands for a fixture that could not be made. The callers assert on it before
    // they open an editor.
    return made ? MediaFixtures::folder() + QLatin1Char('/') + name : QString();
}

// Describes the file that shakyMedia makes. The numbers are stated by hand, so they have to change
// together with the fixture's arguments.
Asset shakyAsset(const QString& path)
{
    return test::TestAsset(QStringLiteral("src"), path).lasting(2000).picture(160, 120).rate(25).sound();
}

struct LookEditor : OpenedEditor {
    explicit LookEditor(const Project& project)
        : OpenedEditor(project)
    {
        // Selects the first clip from the start, because the tests change and cancel through calls
        // that name no clip.
        editor->selectIndices({0}, {}, {});
    }
    QString mediaFolder() const
    {
        // The Media folder lies beside the project file. Job files and results both land there,
        // which is why the tests can judge the clean-up from its listing.
        return QDir::cleanPath(QFileInfo(editor->openProjectPath()).dir().filePath(QStringLiteral("Media")));
    }
    QStringList mediaFiles() const { return QDir(mediaFolder()).entryList(QDir::Files | QDir::NoDotAndDotDot); }
    QVariantMap operation(const QString& clip = QStringLiteral("c")) const
    {
        // Gives an empty map when the clip has no operation, so the fields read from it are empty
        // strings or zero and need no check first.
        return editor->clipOperations().value(clip).toMap();
    }
    // Waits for the clip's job to end, whatever its end.
    bool jobEnded(const QString& clip = QStringLiteral("c"))
    {
        // Also true at once for a clip that was not busy to begin with, so jobStarted has to come
        // first. It does not tell success from failure; the callers look at the clip's asset or
        // the operation's error for that.
        return QTest::qWaitFor([&] { return !editor->clipBusy(clip); }, 120000);
    }
    bool jobStarted(const QString& clip = QStringLiteral("c"))
    {
        return QTest::qWaitFor([&] { return editor->clipBusy(clip); }, 60000);
    }
    // value(0) gives a default clip when the timeline is empty, so this returns an empty id
    // instead of reading past the end.
    QString clipAsset() const { return current().clips.value(0).assetId; }
};

// The mean difference of the two pictures' channels.
double pictureDistance(const QColor& a, const QColor& b)
{
    // Ranges from 0 for equal colours to 255. Differences of 10, 0 and 2 give 4.
    return (std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue())) / 3.0;
}

// One line per stream in file order, so "ffv1\naac" proves both the lossless picture and that the
// sound came along.
QString codecOf(const QString& media)
{
    const test::ToolRun run
        = test::runFfprobe({QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
            QStringLiteral("stream=codec_name"), QStringLiteral("-of"), QStringLiteral("csv=p=0"), media});
    return QString::fromUtf8(run.output).trimmed();
}

TEST(VisualLookJobs, AShakyClipIsStabilisedIntoALosslessFileAndUndoDoesNotRunItAgain)
{
    const QString media = shakyMedia();
    ASSERT_FALSE(media.isEmpty());
    // Outlives the editor, which still announces as it ends.
    QList<QPair<QString, double>> seen;
    LookEditor editor(lookProject(shakyAsset(media)));
    const int undo = editor.undoDepth();
    // Connected before the look is switched on, so that the waiting stage is caught as well.
    // Announcements that come when the clip has no entry carry no progress and are skipped.
    QObject::connect(editor.editor.get(), &EditorController::clipOperationsChanged, editor.editor.get(), [&] {
        const QVariantMap entry = editor.operation();
        if (!entry.isEmpty())
            seen.append(
                {entry.value(QStringLiteral("stage")).toString(), entry.value(QStringLiteral("progress")).toDouble()});
    });
    QSignalSpy done(editor.editor.get(), &EditorController::taskCompleted);
    ASSERT_TRUE(editor->setClipTransform({{QStringLiteral("stabilizeEnabled"), true}}));
    // The change queues the job by itself; asking again finds the clip busy.
    ASSERT_TRUE(editor.jobStarted());
    // False means that no job was started by this call. Without this refusal the clip could get
    // two renders of the same settings.
    EXPECT_FALSE(editor->processVisualEffects());
    EXPECT_EQ(editor.operation().value(QStringLiteral("operation")).toString(), QStringLiteral("视频防抖"));
    ASSERT_TRUE(editor.jobEnded());
    ASSERT_EQ(done.count(), 1) << editor.operation().value(QStringLiteral("error")).toString().toStdString();
    EXPECT_EQ(done.at(0).at(0).toString(), QStringLiteral("视频防抖完成"));

    const Project project = editor.current();
    const QString made = editor.clipAsset();
    ASSERT_NE(made, QStringLiteral("src"));
    const Asset* asset = project.asset(made);
    ASSERT_NE(asset, nullptr);
    EXPECT_TRUE(asset->internalGenerated);
    EXPECT_TRUE(asset->path.endsWith(QStringLiteral("-effects.mkv")));
    EXPECT_EQ(codecOf(asset->path), QStringLiteral("ffv1\naac"));
    // The result is the only file left, so the analysis file was removed once the render had used
    // it.
    EXPECT_EQ(editor.mediaFiles(), QStringList{QFileInfo(asset->path).fileName()});
    const QJsonObject entry = project.library.value(made).toObject();
    EXPECT_EQ(entry.value(QStringLiteral("effectSourceAsset")).toString(), QStringLiteral("src"));
    // The stored signature must equal the one computed from the clip as it stands. If it did not,
    // each later edit would find the file outdated and render it again.
    EXPECT_EQ(entry.value(QStringLiteral("effectSignature")).toString(),
        lookSignature(transformJson(project.clips[0].transform), QStringLiteral("src")));
    EXPECT_TRUE(entry.value(QStringLiteral("effectStabilized")).toBool());
    EXPECT_EQ(entry.value(QStringLiteral("name")).toString(), QFileInfo(media).fileName());
    EXPECT_EQ(project.clips[0].inMs, 0);
    EXPECT_EQ(project.clips[0].outMs, 2000);

    // The analysis reports its share, then the render the rest, never backwards within a stage.
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.first().first, QStringLiteral("等待处理"));
    // Starts below zero so that a first report of 0 passes, while the check after the loop still
    // fails if the stage was never seen.
    double analysis = -1;
    double render = -1;
    for (const auto& [stage, progress] : seen) {
        if (stage == QStringLiteral("分析运动")) {
            EXPECT_GE(progress, analysis);
            EXPECT_LE(progress, 0.34);
            analysis = progress;
        } else if (stage == QStringLiteral("处理画面")) {
            // The lower bound is 0.35 at first and the last value afterwards. Equal values in a
            // row are allowed, a step back is not.
            EXPECT_GE(progress, std::max(render, 0.35));
            EXPECT_LE(progress, 0.99);
            render = progress;
        }
    }
    EXPECT_GE(analysis, 0);
    EXPECT_GT(render, 0.35);

    // A change outside the looks queues nothing.
    ASSERT_TRUE(editor->setClipTransform({{QStringLiteral("x"), 12}}));
    EXPECT_FALSE(editor->processVisualEffects());
    // Three steps: switching the look on, putting in the result, and moving the clip. The job's
    // result is a step of its own, which the undo calls below rely on.
    EXPECT_EQ(editor.undoDepth(), undo + 3);

    // Stepping back over the result puts the source back and leaves it there: the earlier steps
    // stay in reach.
    editor->undo();
    editor->undo();
    EXPECT_EQ(editor.clipAsset(), QStringLiteral("src"));
    // At this point the look is on and the clip plays its source, which is just what the scan
    // would queue. The wait gives an automatic start time to show up, since its absence cannot be
    // awaited as an event.
    QTest::qWait(600);
    EXPECT_FALSE(editor->clipBusy(QStringLiteral("c")));
    EXPECT_TRUE(editor->canUndo());
    // The third step back takes off the look itself, which shows that the undone result did not
    // cut off the history below it.
    editor->undo();
    EXPECT_FALSE(transformJson(editor.current().clips[0].transform).value(QStringLiteral("stabilizeEnabled")).toBool());
    // Redo queues nothing either; the next edit does.
    editor->redo();
    QTest::qWait(600);
    EXPECT_FALSE(editor->clipBusy(QStringLiteral("c")));
    // Moving the clip does not change its signature, but it is a fresh edit, so the look that
    // still lacks its file is taken up again.
    ASSERT_TRUE(editor->setClipTransform({{QStringLiteral("x"), 30}}));
    EXPECT_TRUE(editor->processVisualEffects());
    EXPECT_TRUE(editor->clipBusy(QStringLiteral("c")));
}

// The project opens with the look already on, so the job starts without any edit. Amount and
// fusion multiply: the blurred share is 0*100/10000 = 0 at the start and 100*100/10000 = 1 from
// the second key on.
TEST(VisualLookJobs, MotionBlurFollowsItsKeyframedAmount)
{
    const QString media = shakyMedia();
    ASSERT_FALSE(media.isEmpty());
    // No blur at the start, all of it from 1 s on.
    QJsonObject visual{{QStringLiteral("motionEnabled"), true}, {QStringLiteral("motionFusion"), 100},
        {QStringLiteral("keys"),
            QJsonObject{{QStringLiteral("motionAmount"), test::keyframeTrack({{0, 0}, {1000, 100}})}}}};
    LookEditor editor(lookProject(shakyAsset(media), visual));
    ASSERT_TRUE(editor.jobStarted());
    EXPECT_EQ(editor.operation().value(QStringLiteral("operation")).toString(), QStringLiteral("运动模糊"));
    ASSERT_TRUE(editor.jobEnded());
    const Asset* made = editor.current().asset(editor.clipAsset());
    ASSERT_NE(made, nullptr);
    ASSERT_NE(made->id, QStringLiteral("src"));
    EXPECT_EQ(codecOf(made->path), QStringLiteral("ffv1\naac"));
    const QJsonObject entry = editor.current().library.value(made->id).toObject();
    EXPECT_TRUE(entry.value(QStringLiteral("effectMotion")).toBool());
    EXPECT_FALSE(entry.value(QStringLiteral("effectStabilized")).toBool());
    // Frame 0 is the sharp picture; late frames are the mixed ones.
    const QString scratch = editor.folder.path();
    EXPECT_LT(pictureDistance(test::frameColour(made->path, scratch, 0), test::frameColour(media, scratch, 0)), 4);
    double moved = 0;
    // The largest of three moments counts, because a mixed frame may happen to come close to the
    // sharp one at a single moment. The bound of 8 lies well above the 4 allowed for the unblurred
    // frame.
    for (const qint64 at : {1200, 1400, 1600})
        moved = std::max(
            moved, pictureDistance(test::frameColour(made->path, scratch, at), test::frameColour(media, scratch, at)));
    EXPECT_GT(moved, 8);
}

// A fake ffmpeg whose render writes part of its output, then waits for the file `gate` before it
// copies `media` there; its bakes wait for `bakeGate`.
QByteArray gatedRender(const QString& gate, const QString& media, const QString& bakeGate = {})
{
    // Polls for the gate file every 0.05 s, so a test decides when the step goes on by creating
    // that file. It has to be deleted before the next run that is meant to wait.
    const QByteArray wait = "while [ ! -e '" + gate.toLocal8Bit() + "' ]; do sleep 0.05; done; ";
    const QByteArray bakeWait
        = bakeGate.isEmpty() ? QByteArray() : "while [ ! -e '" + bakeGate.toLocal8Bit() + "' ]; do sleep 0.05; done; ";
    // The branch is picked from the joined arguments: the analysis succeeds at once, a render or
    // bake ends by copying `media`, and any other call fails. The partial write before the wait
    // leaves an unfinished output on disk for as long as the gate is closed. An empty `bakeGate`
    // lets bakes run straight through.
    return "case \"$*\" in *vidstabdetect*) exit 0;; *ffv1*) echo partial > \"$out\"; " + wait + "cp '"
        + media.toLocal8Bit() + "' \"$out\"; exit 0;; *lut3d*) " + bakeWait + "cp '" + media.toLocal8Bit()
        + "' \"$out\"; exit 0;; esac; exit 1";
}

// A finished render may not be applied at any moment. While another task holds the editor it has
// to wait, and if the user has moved to another timeline it must still land on the one it started
// from.
TEST(VisualLookJobs, AResultWaitsWhileTheEditorIsBusyAndGoesToItsOwnTimeline)
{
    const QString media = shakyMedia();
    ASSERT_FALSE(media.isEmpty());
    QTemporaryDir gates;
    const QString render = gates.filePath(QStringLiteral("render"));
    const QString bake = gates.filePath(QStringLiteral("bake"));
    test::FakeFfmpeg fake(gatedRender(render, media, bake));
    Project project = lookProject(shakyAsset(media), {{QStringLiteral("motionEnabled"), true}});
    Asset other = shakyAsset(media);
    other.id = QStringLiteral("other");
    project.assets << other;
    Clip second = test::mainClip(QStringLiteral("other"), 0, 2000, -1);
    second.id = QStringLiteral("d");
    project.clips << second;
    {
        SCOPED_TRACE("busy");
        LookEditor editor(project);
        ASSERT_TRUE(editor.jobStarted());
        // Waits until the render has really started and stands at its gate. Only then is the bake
        // begun, so that the result is sure to become ready while the editor is busy.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return QFileInfo::exists(editor.mediaFolder()) && fake.startCount() == 1; }, 60000));
        // A library bake of the other asset holds the editor.
        test::writeFile(gates.filePath(QStringLiteral("look.cube")), test::cubeTable(true));
        // Index 1 is clip "d", whose asset is "other", so the bake and the render work on
        // different clips and only the editor's busy state links them.
        ASSERT_TRUE(editor->applyLut({1}, QUrl::fromLocalFile(gates.filePath(QStringLiteral("look.cube"))), false));
        test::writeFile(render, "go");
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return editor.operation().value(QStringLiteral("stage")).toString() == QStringLiteral("等待应用"); },
            60000));
        // The render is finished here, but the clip must keep its source until the bake lets go of
        // the editor.
        EXPECT_EQ(editor.clipAsset(), QStringLiteral("src"));
        test::writeFile(bake, "go");
        ASSERT_TRUE(editor.jobEnded());
        EXPECT_FALSE(editor->isBusy());
        EXPECT_NE(editor.clipAsset(), QStringLiteral("src"));
        // Both gates are closed again, otherwise the render in the next block would finish before
        // the second timeline is opened.
        QFile::remove(render);
        QFile::remove(bake);
    }
    {
        SCOPED_TRACE("another timeline");
        LookEditor editor(project);
        ASSERT_TRUE(editor.jobStarted());
        const QString main = editor->activeTimelineId();
        ASSERT_TRUE(editor->addTimeline());
        ASSERT_NE(editor->activeTimelineId(), main);
        test::writeFile(render, "go");
        // Three assets are "src", "other" and the new file. Both conditions are needed, since an
        // empty operation list alone could also mean a job that ended without a result.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return editor->clipOperations().isEmpty() && editor.current().assets.size() == 3; }, 60000));
        // The new timeline is the active one and must stay empty. The result shows only after
        // switching back to the first.
        EXPECT_TRUE(editor.current().clips.isEmpty());
        ASSERT_TRUE(editor->switchTimeline(main));
        const QString made = editor.clipAsset();
        EXPECT_NE(made, QStringLiteral("src"));
        EXPECT_TRUE(editor.current().library.value(made).toObject().value(QStringLiteral("effectReady")).toBool());
        QFile::remove(render);
    }
}

TEST(VisualLookJobs, CancellingOrFailingDeletesTheJobsFilesAndChangesNothing)
{
    const QString media = shakyMedia();
    ASSERT_FALSE(media.isEmpty());
    QTemporaryDir gates;
    const QString render = gates.filePath(QStringLiteral("render"));
    {
        SCOPED_TRACE("cancel");
        test::FakeFfmpeg fake(gatedRender(render, media));
        LookEditor editor(lookProject(
            shakyAsset(media), {{QStringLiteral("motionEnabled"), true}, {QStringLiteral("stabilizeEnabled"), true}}));
        ASSERT_TRUE(editor.jobStarted());
        EXPECT_EQ(editor.operation().value(QStringLiteral("operation")).toString(), QStringLiteral("防抖 / 运动模糊"));
        const Project before = editor.current();
        // Waits until both files of the job are on disk. Cancelling earlier would let the check
        // for an empty folder pass without anything having been deleted.
        ASSERT_TRUE(QTest::qWaitFor([&] { return editor.mediaFiles().size() == 2; }, 60000));
        editor->cancelSelectedOperations();
        EXPECT_FALSE(editor->clipBusy(QStringLiteral("c")));
        EXPECT_TRUE(editor.mediaFiles().isEmpty()) << editor.mediaFiles().join(' ').toStdString();
        // Opens the gate only after the cancel and then waits a little, so that a render still
        // alive would have the chance to write its file or change the project.
        test::writeFile(render, "go");
        QTest::qWait(400);
        EXPECT_TRUE(editor.current() == before);
        QFile::remove(render);
    }
    {
        SCOPED_TRACE("ffmpeg fails");
        // Writes a partial output and a message to stderr before it fails. The message must come
        // back as the operation's error and the partial file must be gone.
        test::FakeFfmpeg fake("echo 'No such filter' >&2; echo partial > \"$out\"; exit 1");
        LookEditor editor(lookProject(shakyAsset(media), {{QStringLiteral("motionEnabled"), true}}));
        ASSERT_TRUE(editor.jobStarted());
        const Project before = editor.current();
        ASSERT_TRUE(editor.jobEnded());
        EXPECT_EQ(editor.operation().value(QStringLiteral("error")).toString(), QStringLiteral("No such filter"));
        EXPECT_TRUE(editor.mediaFiles().isEmpty());
        EXPECT_TRUE(editor.current() == before);
        // The next change tries again.
        ASSERT_TRUE(editor->setClipTransform({{QStringLiteral("x"), 5}}));
        // The moved position is not part of the signature, so this shows that a failure does not
        // block the clip: the next edit starts the same look again.
        EXPECT_TRUE(editor->processVisualEffects());
    }
}

TEST(VisualLookJobs, SwitchingTheLooksOffRestoresTheSourceAndOnAgainMakesANewFile)
{
    const QString media = shakyMedia();
    ASSERT_FALSE(media.isEmpty());
    // Only the render writes a file. The analysis call gets exit code 0 and no output, which is
    // enough for the job to move on to the render.
    test::FakeFfmpeg fake("case \"$*\" in *ffv1*) cp '" + media.toLocal8Bit() + "' \"$out\";; esac; exit 0");
    Project project = lookProject(shakyAsset(media));
    project.assets
        << test::TestAsset(QStringLiteral("gen"), media).lasting(2000).picture(160, 120).rate(25).sound().generated();
    // The signature is no hash at all, so it cannot match any settings. With the looks off and the
    // clip on "gen", opening the project must lead to a restore without an edit.
    project.library.insert(QStringLiteral("gen"),
        QJsonObject{{QStringLiteral("effectSourceAsset"), QStringLiteral("src")},
            {QStringLiteral("effectSignature"), QStringLiteral("made-with-looks-on")},
            {QStringLiteral("effectReady"), true}, {QStringLiteral("effectStabilized"), true}});
    project.clips[0].assetId = QStringLiteral("gen");
    LookEditor editor(project);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor.clipAsset() == QStringLiteral("src"); }, 60000));
    const QJsonObject entry = editor.current().library.value(QStringLiteral("gen")).toObject();
    // The fallback of true makes the check fail if the field is absent, so effectReady must really
    // have been set to false.
    EXPECT_FALSE(entry.value(QStringLiteral("effectReady")).toBool(true));
    EXPECT_EQ(entry.value(QStringLiteral("effectSignature")).toString(),
        lookSignature(transformJson(editor.current().clips[0].transform), QStringLiteral("src")));
    // The asset stays in the project after the restore, because undo has to be able to put the
    // clip back on it.
    EXPECT_NE(editor.current().asset(QStringLiteral("gen")), nullptr);
    // One step, which undo takes back for good.
    ASSERT_TRUE(editor->canUndo());
    editor->undo();
    EXPECT_EQ(editor.clipAsset(), QStringLiteral("gen"));
    // The clip is again in the state that led to the restore on opening. If undo set that off
    // anew, the step could never be taken back, so the wait checks that the clip stays on "gen".
    QTest::qWait(600);
    EXPECT_EQ(editor.clipAsset(), QStringLiteral("gen"));
    EXPECT_FALSE(editor->canUndo());
    editor->redo();
    EXPECT_EQ(editor.clipAsset(), QStringLiteral("src"));

    // Both looks on again: a new job from the source, not the old file.
    ASSERT_TRUE(editor->setClipTransform(
        {{QStringLiteral("stabilizeEnabled"), true}, {QStringLiteral("motionEnabled"), true}}));
    EXPECT_TRUE(editor->processVisualEffects());
    EXPECT_EQ(editor.operation().value(QStringLiteral("operation")).toString(), QStringLiteral("防抖 / 运动模糊"));
    ASSERT_TRUE(editor.jobEnded());
    const QString made = editor.clipAsset();
    EXPECT_NE(made, QStringLiteral("src"));
    // The old file is not picked up again although it came from the same source, since its
    // signature does not fit the settings with both looks on.
    EXPECT_NE(made, QStringLiteral("gen"));
    const QJsonObject both = editor.current().library.value(made).toObject();
    EXPECT_TRUE(both.value(QStringLiteral("effectStabilized")).toBool());
    EXPECT_TRUE(both.value(QStringLiteral("effectMotion")).toBool());
    EXPECT_EQ(both.value(QStringLiteral("effectSourceAsset")).toString(), QStringLiteral("src"));
}

} // namespace
} // namespace tesk
