/*
 * Runs beat detection through the whole editor: a generated pulse track lies under a clip, ffmpeg
 * decodes the overlap, a worker finds the beats and the curve is applied to the clip as one undo
 * step. Since this happens asynchronously, the tests spin the event loop and follow the operation
 * by its stage, its busy flag and the taskCompleted signal. Some step in at a chosen stage to
 * cancel, replace or switch timelines. The last two tests call the decode arguments and the choice
 * of music directly, without an editor.
 */
#include "../support/ScopedEnvironment.h"
#include "../support/ToolRun.h"
#include "TimelineBuilder.h"
#include "editor/Speed/BeatSource.h"
#include "model/settings/Speed.h"

#include <QDir>
#include <QJsonArray>
#include <QTimer>

namespace tesk {
namespace {

// A tone burst every 500 ms for `seconds`, as a WAV file in `folder`.
QString pulseTrack(const QTemporaryDir& folder, int seconds)
{
    const QString path = folder.filePath(QStringLiteral("pulse.wav"));
    const test::ToolRun run = test::runTool(platform::ffmpegExecutable(),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
            QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("aevalsrc=exprs='if(lt(mod(t\\,0.5)\\,0.02)\\,0.8*sin(2*PI*1000*t)\\,0)':s=8000:d=%1")
                .arg(seconds),
            QStringLiteral("-c:a"), QStringLiteral("pcm_s16le"), path});
    // A non-fatal check, because ASSERT macros need a function that returns void; on failure the
    // path is still returned and the caller fails later.
    EXPECT_TRUE(run.succeeded()) << run.errors.toStdString();
    return path;
}

// A flat-looking curve of 512 nodes whose speeds alternate a little.
QJsonObject longCurve(qint64 sourceOut)
{
    QJsonArray nodes;
    for (int i = 0; i < 512; ++i) {
        const double speed = i % 2 ? 1.1 : 0.9;
        // Dividing by 511 rather than 512 puts the last node exactly at 1.0, so the curve covers
        // the whole source.
        nodes.append(QJsonObject{{"time", i / 511.0}, {"left", speed}, {"right", speed}});
    }
    QJsonObject timing = speedDefaults();
    timing.insert("preset", "custom");
    timing.insert("nodes", nodes);
    timing.insert("sourceAsset", "pulse");
    timing.insert("sourceIn", 0);
    timing.insert("sourceOut", sourceOut);
    timing.insert("live", true);
    return timing;
}

// A 4 s clip "clip" from 1 s over the pulse music "music" on audio lane 0 from 0.
Project beatProject(const QString& pulsePath, qint64 musicStart = 0, bool speedMapped = false)
{
    Timeline timeline;
    // The clip under test has index 1, which is why the tests select and read clip 1. It covers
    // 1000 to 5000 ms of the timeline.
    timeline.clip(QStringLiteral("before"), 0, 0, 1000).clip(QStringLiteral("clip"), 0, 1000, 4000);
    Asset pulse = test::TestAsset(QStringLiteral("pulse"), pulsePath).lasting(6000).sound().audioOnly().rate(30);
    timeline.project.assets.append(pulse);
    timeline.audio(QStringLiteral("music"), 0, musicStart, 6000);
    MusicClip& music = timeline.project.music.last();
    music.assetId = QStringLiteral("pulse");
    if (speedMapped) {
        music.timing = longCurve(5900);
        music.inMs = 0;
        // With a curve the length on the timeline is no longer the source length, so the out point
        // is taken from the curve over its 5900 ms of source.
        music.outMs = speedDuration(5900, music.timing);
    }
    return timeline.project;
}

bool waitForSettled(EditorController& editor)
{
    // Not busy means finished, failed or cancelled alike, so callers must still check which one it
    // was. The limit of 60 s is for slow machines; the wait ends as soon as the clip is free.
    return QTest::qWaitFor([&editor] { return !editor.clipBusy(QStringLiteral("clip")); }, 60000);
}

QString stageOf(const EditorController& editor)
{
    // Gives an empty string when the clip has no operation, which matches none of the stages
    // waited for.
    return editor.clipOperations().value(QStringLiteral("clip")).toMap().value(QStringLiteral("stage")).toString();
}

// Runs `action` on the next turn of the event loop once the detection of "clip" reaches `stage`.
// Whatever that stage queues itself (the worker's hand-over, the curve's apply) comes after it.
QMetaObject::Connection onStage(EditorController& editor, const QString& stage, std::function<void()> action)
{
    // The signal can come several times within one stage, and a replacing detection reaches the
    // same stage again. The shared flag keeps the action to a single run.
    auto fired = std::make_shared<bool>(false);
    return QObject::connect(
        &editor, &EditorController::clipOperationsChanged, &editor, [&editor, stage, action, fired] {
            if (*fired || stageOf(editor) != stage)
                return;
            *fired = true;
            // Running the action inside the signal would let it cancel or replace the operation
            // while the editor is still in the middle of reporting it.
            QTimer::singleShot(0, &editor, action);
        });
}

class BeatDetection : public testing::Test {
protected:
    // Belongs to the fixture, so the folder outlives the editor that a test body opens on the
    // files in it.
    QTemporaryDir media;
};

TEST_F(BeatDetection, TheMusicUnderAClipGivesItABeatCurveOfTheSameLength)
{
    for (const bool speedMapped : {false, true}) {
        SCOPED_TRACE(speedMapped ? "over a speed-mapped music clip" : "over a plain music clip");
        // The filter of a speed-mapped clip goes to ffmpeg in a file of a temporary folder.
        QTemporaryDir temporary;
        // Set before the detection starts, so that script folders land in this otherwise empty
        // directory and can be counted without meeting those of other processes.
        test::ScopedEnvironment temporaryHome("TMPDIR", temporary.path().toUtf8());
        OpenedEditor opened(beatProject(pulseTrack(media, 6), 0, speedMapped));
        opened->selectClip(1);
        QSignalSpy completed(opened.editor.get(), &EditorController::taskCompleted);
        const auto scriptFolders = [&temporary] {
            return QDir(temporary.path()).entryList({QStringLiteral("tesk-beats-*")}, QDir::Dirs | QDir::Hidden);
        };
        qsizetype scripts = 0;
        // The script folder exists only while the decoding runs, so it is looked for at each
        // change of the operation and the highest count is kept.
        const QMetaObject::Connection looking = QObject::connect(opened.editor.get(),
            &EditorController::clipOperationsChanged, [&] { scripts = std::max(scripts, scriptFolders().size()); });
        ASSERT_TRUE(opened->detectSpeedBeats());
        EXPECT_EQ(
            opened->clipOperations().value("clip").toMap().value("operation").toString(), QStringLiteral("节拍识别"));
        ASSERT_TRUE(waitForSettled(*opened));
        EXPECT_EQ(opened->clipOperations().value("clip").toMap().value("error").toString(), QString());
        ASSERT_EQ(completed.count(), 1);
        EXPECT_EQ(completed.at(0).at(0).toString(), QStringLiteral("节拍识别完成"));
        const Clip clip = opened.current().clips.at(1);
        EXPECT_EQ(clip.timing.value("preset").toString(), QStringLiteral("custom"));
        // The clip covers 1000 to 5000 ms, so bursts fall at 0, 500, ... 4000 ms from its start.
        // Without the two on the ends, seven remain, 500 to 3500. A speed-mapped track shifts the
        // bursts a little, which may move one across an end.
        EXPECT_NEAR(double(clip.timing.value("beats").toArray().size()), 7, speedMapped ? 1 : 0)
            << "a burst every 500 ms inside the clip, none on its ends";
        // The curve in place before the detection is kept beside the new one, so that the beats
        // can be taken away again.
        EXPECT_EQ(clip.timing.value("beatBase").toObject().value("preset").toString(), QStringLiteral("none"));
        EXPECT_NEAR(double(clip.outMs - clip.inMs), 4000, 1);
        EXPECT_EQ(opened.undoDepth(), 1);
        // The connected lambda refers to locals that are destroyed before the editor, so it must
        // be cut off before this round ends.
        QObject::disconnect(looking);
        // One turn of the event loop lets pending clean-up run before the folders are counted.
        QTest::qWait(0);
        EXPECT_EQ(scripts, speedMapped ? 1 : 0);
        EXPECT_EQ(scriptFolders(), QStringList()) << "the filter's folder goes with its process";
        opened->undo();
        EXPECT_EQ(opened.current().clips.at(1).timing.value("beats").toArray().size(), 0) << "one undo step";
    }
}

TEST_F(BeatDetection, BeatSettingsStartADetectionWhileTheyHaveAnEffectToDrive)
{
    OpenedEditor opened(beatProject(pulseTrack(media, 6)));
    opened->selectClip(1);
    QSignalSpy completed(opened.editor.get(), &EditorController::taskCompleted);
    const auto beats = [&opened] { return opened.current().clips.at(1).timing.value("beats").toArray().size(); };

    ASSERT_TRUE(opened->configureSpeed({{"beatFrequency", 2}}));
    EXPECT_FALSE(opened->clipBusy(QStringLiteral("clip"))) << "without a beat effect nothing starts";
    ASSERT_TRUE(opened->configureSpeed({{"beatEffect", "flash"}}));
    EXPECT_TRUE(opened->clipBusy(QStringLiteral("clip")));
    ASSERT_TRUE(waitForSettled(*opened));
    ASSERT_EQ(completed.count(), 1);
    // The eight onsets lie at 0, 500, ... 3500 ms. Every second one gives 0, 1000, 2000 and 3000,
    // and the beat at 0 is too close to the end of the curve to be kept.
    EXPECT_EQ(beats(), 3) << "every second of the eight onsets; the first, on the clip's start, falls off the curve";

    ASSERT_TRUE(opened->configureSpeed({{"beatEffect", "swing"}}));
    EXPECT_FALSE(opened->clipBusy(QStringLiteral("clip"))) << "the stored beats drive the new effect";
    // This setting changes which onsets count, so the stored beats no longer fit and a new
    // detection runs, unlike for the change of effect above.
    ASSERT_TRUE(opened->configureSpeed({{"beatFrequency", 1}}));
    ASSERT_TRUE(waitForSettled(*opened));
    ASSERT_EQ(completed.count(), 2);
    EXPECT_EQ(beats(), 7);
    // The second detection starts on a clip that already carries a beat curve. Storing that one as
    // the base would make the original curve unreachable.
    EXPECT_EQ(opened.current().clips.at(1).timing.value("beatBase").toObject().value("preset").toString(),
        QStringLiteral("none"))
        << "the curve from before the first detection stays restorable";

    ASSERT_TRUE(opened->configureSpeed({{"beatEffect", "none"}}));
    const Clip restored = opened.current().clips.at(1);
    EXPECT_EQ(beats(), 0);
    EXPECT_EQ(restored.timing.value("preset").toString(), QStringLiteral("none"));
    // Exact here, where the detected curve was allowed 1 ms: going back restores the old timing
    // instead of computing a new one.
    EXPECT_EQ(restored.outMs - restored.inMs, 4000);
}

TEST_F(BeatDetection, ADetectionEndedWhileItsMusicIsAnalysedLeavesNoCurve)
{
    OpenedEditor opened(beatProject(pulseTrack(media, 6)));
    opened->selectClip(1);
    QSignalSpy completed(opened.editor.get(), &EditorController::taskCompleted);
    struct Row {
        const char* reason;
        std::function<void()> end;
    };
    const QList<Row> rows{
        {"cancelled", [&opened] { opened->cancelSelectedOperations(); }},
        {"replaced", [&opened] { EXPECT_TRUE(opened->detectSpeedBeats()); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reason);
        completed.clear();
        const Project before = opened.current();
        const int depth = opened.undoDepth();
        bool ended = false;
        // At this stage the decoding is over and the analysis is under way, so ending the
        // detection here leaves a worker whose result must not arrive.
        const QMetaObject::Connection watch = onStage(*opened, QStringLiteral("识别强拍"), [&] {
            ended = true;
            row.end();
        });
        ASSERT_TRUE(opened->detectSpeedBeats());
        ASSERT_TRUE(QTest::qWaitFor([&ended] { return ended; }, 60000));
        QObject::disconnect(watch);
        ASSERT_TRUE(waitForSettled(*opened));
        // Only a cancelled run has no completion at this point; a replaced one was completed by
        // its successor. After this block both rows have seen exactly one completion and one new
        // undo step.
        if (completed.isEmpty()) {
            EXPECT_TRUE(opened.current() == before);
            // A later detection runs alone: the ended one's worker hands nothing over.
            ASSERT_TRUE(opened->detectSpeedBeats());
            ASSERT_TRUE(waitForSettled(*opened));
        }
        EXPECT_EQ(completed.count(), 1);
        EXPECT_EQ(opened.undoDepth(), depth + 1);
        // Takes the curve away so that the next row starts from the same project.
        opened->undo();
    }
}

TEST_F(BeatDetection, ACurveReadyWhileAnotherTimelineIsShownWaitsForItsTimeline)
{
    OpenedEditor opened(beatProject(pulseTrack(media, 6)));
    // Noted now, because adding a timeline makes the new one current.
    const QString first = opened.current().timelineId;
    opened->selectClip(1);
    QSignalSpy completed(opened.editor.get(), &EditorController::taskCompleted);
    bool away = false;
    // Storing what addTimeline returns means a failed switch shows up as a timeout of the wait
    // below.
    const QMetaObject::Connection watch
        = onStage(*opened, QStringLiteral("等待应用节拍曲线"), [&] { away = opened->addTimeline(); });
    ASSERT_TRUE(opened->detectSpeedBeats());
    ASSERT_TRUE(QTest::qWaitFor([&away] { return away; }, 60000));
    QObject::disconnect(watch);
    // Two polls of the waiting curve pass on the other timeline.
    QTest::qWait(600);
    // The curve was computed but must not be applied to the timeline shown now, where it would
    // edit the wrong project state.
    EXPECT_EQ(completed.count(), 0);
    ASSERT_TRUE(opened->switchTimeline(first));
    ASSERT_TRUE(QTest::qWaitFor([&completed] { return completed.count() == 1; }, 60000));
    EXPECT_EQ(opened.current().clips.at(1).timing.value("beats").toArray().size(), 7);
    EXPECT_FALSE(opened->clipBusy(QStringLiteral("clip")));
}

TEST_F(BeatDetection, RefusesWithoutUsableMusic)
{
    const QString pulse = pulseTrack(media, 6);
    struct Row {
        const char* reason;
        std::function<void(Project&)> setup;
        QString error;
    };
    // An empty error text stands for a refusal without an error signal. The clip ends at 5000 ms,
    // so music from 4801 overlaps it by 199 ms, one short of the 200 that the next test shows to
    // be enough.
    const QList<Row> rows{
        {"no music", [](Project& p) { p.music.clear(); }, QStringLiteral("请先在时间线上添加可用音乐")},
        {"music on a muted lane", [](Project& p) { p.audioTrack.muted = true; },
            QStringLiteral("请先在时间线上添加可用音乐")},
        {"music overlapping by 199 ms", [](Project& p) { p.music[0].startMs = 4801; },
            QStringLiteral("音乐与当前片段没有足够的重叠区间")},
        {"music whose file is gone", [](Project& p) { p.assets.last().path = QStringLiteral("/nowhere/pulse.wav"); },
            QString()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reason);
        Project project = beatProject(pulse);
        row.setup(project);
        OpenedEditor opened(project);
        opened->selectClip(1);
        QSignalSpy errors(opened.editor.get(), &EditorController::error);
        // The refusal comes straight from the call, before any operation exists, so there is
        // nothing to wait for.
        EXPECT_FALSE(opened->detectSpeedBeats());
        EXPECT_FALSE(opened->clipBusy(QStringLiteral("clip")));
        ASSERT_EQ(errors.count(), row.error.isEmpty() ? 0 : 1);
        if (!row.error.isEmpty()) {
            EXPECT_EQ(errors.at(0).at(0).toString(), row.error);
        }
    }
}

TEST_F(BeatDetection, FailuresEndTheOperationWithTheirMessage)
{
    const QString pulse = pulseTrack(media, 6);
    {
        SCOPED_TRACE("an overlap of exactly 200 ms is enough; a file that is not music cannot be read");
        const QString music = media.filePath(QStringLiteral("notes.wav"));
        // A copy is spoiled rather than the pulse track itself, which the second block still
        // needs.
        ASSERT_TRUE(QFile::copy(pulse, music));
        Project project = beatProject(pulse, 4800);
        project.assets.last().path = music;
        OpenedEditor opened(project);
        opened->selectClip(1);
        // Overwritten only after the project is open. The file still exists, so the detection
        // starts, unlike with a missing file, and the failure comes from the decoding.
        QFile text(music);
        ASSERT_TRUE(text.open(QIODevice::WriteOnly | QIODevice::Truncate));
        text.write("not a sound file");
        text.close();
        ASSERT_TRUE(opened->detectSpeedBeats());
        ASSERT_TRUE(waitForSettled(*opened));
        EXPECT_TRUE(opened->clipOperations().value("clip").toMap().value("error").toString().startsWith(
            QStringLiteral("无法读取音乐：")));
        EXPECT_EQ(opened.undoDepth(), 0);
    }
    {
        SCOPED_TRACE("ffmpeg missing");
        OpenedEditor opened(beatProject(pulse));
        opened->selectClip(1);
        // Set after the pulse track was made, which needs a working ffmpeg. The detection still
        // starts and reports the failure through the operation, not through its return value.
        test::ScopedEnvironment missing("TESK_FFMPEG", media.filePath(QStringLiteral("no-ffmpeg")).toUtf8());
        ASSERT_TRUE(opened->detectSpeedBeats());
        ASSERT_TRUE(waitForSettled(*opened));
        EXPECT_EQ(opened->clipOperations().value("clip").toMap().value("error").toString(),
            QStringLiteral("无法启动音乐分析"));
    }
}

TEST_F(BeatDetection, ANewDetectionReplacesTheRunningOneAndACancelledOneLeavesNoCurve)
{
    OpenedEditor opened(beatProject(pulseTrack(media, 6)));
    opened->selectClip(1);
    QSignalSpy completed(opened.editor.get(), &EditorController::taskCompleted);
    ASSERT_TRUE(opened->detectSpeedBeats());
    // The first run is still going, as the event loop has not turned since. One completion and one
    // undo step prove that only the second run was applied.
    ASSERT_TRUE(opened->detectSpeedBeats());
    ASSERT_TRUE(waitForSettled(*opened));
    EXPECT_EQ(completed.count(), 1);
    EXPECT_EQ(opened.undoDepth(), 1);

    ASSERT_TRUE(opened->configureSpeed({{"beatStrength", 80}}));
    // Taken after the settings change, so that the comparison below sees only what the cancelled
    // detection might have done.
    const Project before = opened.current();
    ASSERT_TRUE(opened->detectSpeedBeats());
    opened->cancelSelectedOperations();
    EXPECT_FALSE(opened->clipBusy(QStringLiteral("clip")));
    // Anything the cancelled run had already queued gets its chance to arrive before the project
    // is compared.
    QTest::qWait(0);
    EXPECT_TRUE(opened.current() == before);
    EXPECT_EQ(completed.count(), 1);
}

TEST(BeatDecodeArguments, ReadTheOverlapInTimelineOrderThroughAFilterScript)
{
    MusicClip music;
    music.startMs = 1000;
    music.inMs = 2000;
    music.outMs = 12000;
    // The overlap begins at 3000 on the timeline, 2000 ms into the music, and the source is
    // entered at 2000, so reading starts at 4000.
    speed::BeatDecode plain = speed::beatDecode(music, 3000, 1234);
    EXPECT_EQ(plain.startMs, 4000);
    EXPECT_EQ(plain.durationMs, 1234);
    EXPECT_TRUE(plain.filter.isEmpty());
    // The times stand before -i and so limit what is read, not what is written. The output is mono
    // 32-bit float at 8000 Hz, the form the onset analysis takes.
    const QStringList arguments = speed::beatDecodeArguments(plain, QStringLiteral("/m/a.wav"), QString());
    EXPECT_EQ(arguments,
        (QStringList{"-v", "error", "-threads", "2", "-ss", "4.000", "-t", "1.234", "-protocol_whitelist", "file", "-i",
            "/m/a.wav", "-vn", "-ac", "1", "-ar", "8000", "-f", "f32le", "pipe:1"}));

    music.reversed = true;
    const speed::BeatDecode reversed = speed::beatDecode(music, 3000, 1234);
    // Played backwards, the music starts at its out point, so the stretch ends 2000 ms before
    // 12000 and starts 1234 ms earlier, at 8766. Only that stretch is read, and areverse turns it
    // round.
    EXPECT_EQ(reversed.startMs, 12000 - 2000 - 1234);
    EXPECT_EQ(reversed.filter, QStringLiteral("areverse"));
    const QStringList scripted
        = speed::beatDecodeArguments(reversed, QStringLiteral("/m/a.wav"), QStringLiteral("/t/f"));
    // Position 17 follows "-ar 8000": the script comes after the input, among the output options
    // and ahead of the format.
    EXPECT_EQ(scripted.mid(17, 2), (QStringList{"-filter_script:a", "/t/f"}));
}

TEST(BeatMusicChoice, TakesTheNamedMusicOrTheFirstHeardOneUnderTheClip)
{
    Timeline timeline;
    timeline.clip(QStringLiteral("clip"), 0, 1000, 4000)
        .audio(QStringLiteral("early"), 0, 0, 900)
        .audio(QStringLiteral("off"), 0, 1000, 4000)
        .audio(QStringLiteral("muted"), 1, 1000, 4000)
        .audio(QStringLiteral("heard"), 2, 4000, 4000);
    Project& p = timeline.project;
    p.music[1].enabled = false;
    p.audioLaneStates[1].muted = true;
    // The clip covers 1000 to 5000 ms. Index 0 ends at 900, index 1 is disabled and index 2 is on
    // a muted lane, so index 3 is the first one heard, although it starts only at 4000.
    EXPECT_EQ(speed::beatMusicIndex(p, {}, 1000, 4000), 3);
    EXPECT_EQ(speed::beatMusicIndex(p, QStringLiteral("early"), 1000, 4000), 0) << "a named clip is taken as it is";
    // A name that matches nothing gives no music; there is no fallback to the one that would be
    // heard.
    EXPECT_EQ(speed::beatMusicIndex(p, QStringLiteral("gone"), 1000, 4000), std::nullopt);
    // The last music ends at 8000, so nothing lies under a clip from 9000.
    EXPECT_EQ(speed::beatMusicIndex(p, {}, 9000, 1000), std::nullopt);
}

} // namespace
} // namespace tesk
