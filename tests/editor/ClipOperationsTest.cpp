#include "EditorTestSupport.h"

#include "editor/Speech/SpeechClients.h"
#include "model/settings/Speed.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

using namespace tesk;

namespace {

using OperationPtr = std::shared_ptr<EditorController::ClipOperation>;

struct OperationFixture : EditorFixture {
    OperationFixture()
    {
        Project project = projectWithClips(4);
        project.music = {musicClip(QStringLiteral("song"), QStringLiteral("asset-3"), 0, 8000)};
        Access::project(**this) = project;
        Access::editing(**this) = true;
    }

    Project& project() { return Access::project(**this); }

    OperationPtr begin(const QString& clipId, const QString& kind = QStringLiteral("lut"))
    {
        return editor->beginClipOperation(clipId, false, kind, QStringLiteral("应用 LUT"));
    }

    // A file that the operation lists as its output.
    QString output(const QString& name)
    {
        const QString path = QDir(home.path()).filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("partial");
        return path;
    }
};

// Lets the zero-delay scheduler runs happen.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

TEST(ClipOperationRegistry, BeginRecordsTheClipAsItWas)
{
    OperationFixture editor;
    editor.project().positioned = false;
    SignalRecorder spy(editor.editor.get());
    const OperationPtr op = editor.begin(QStringLiteral("clip-2"));
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->key, QStringLiteral("main:clip-2"));
    EXPECT_EQ(op->timelineId, QStringLiteral("main"));
    EXPECT_EQ(op->stage, QStringLiteral("等待处理"));
    EXPECT_EQ(op->progress, -1.0);
    EXPECT_EQ(op->assetId, QStringLiteral("asset-2"));
    EXPECT_EQ(op->assetSnapshot, editor.project().assets.at(2));
    // The snapshot carries the computed start of the sequential layout.
    EXPECT_EQ(op->clipSnapshot.startMs, 8000);
    EXPECT_EQ(op->sourceIn, 0);
    EXPECT_EQ(op->sourceOut, 4000);
    EXPECT_EQ(op->clipJson.value(QStringLiteral("id")).toString(), QStringLiteral("clip-2"));
    EXPECT_EQ(op->token.size(), 36);
    EXPECT_TRUE(editor->clipBusy(QStringLiteral("clip-2")));
    EXPECT_FALSE(editor->clipBusy(QStringLiteral("clip-1")));
    // Once directly and once more through the selection notice.
    EXPECT_EQ(spy.count("clipOperationsChanged"), 2);
    EXPECT_EQ(spy.count("selectionChanged"), 1);
    EXPECT_EQ(spy.count("historyChanged"), 1);

    const OperationPtr song = editor->beginClipOperation(QStringLiteral("song"), true, QStringLiteral("vocals"), {});
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(song->musicSnapshot, editor.project().music.at(0));
    EXPECT_EQ(song->outMs, 8000);
}

TEST(ClipOperationRegistry, RefusesBusyClipsAndMissingAssets)
{
    OperationFixture editor;
    const OperationPtr first = editor.begin(QStringLiteral("clip-0"));
    ASSERT_NE(first, nullptr);
    SignalRecorder spy(editor.editor.get());
    EXPECT_EQ(editor.begin(QStringLiteral("clip-0")), nullptr);
    EXPECT_EQ(Access::operations(*editor).value(QStringLiteral("main:clip-0")), first);

    editor.project().assets.removeAt(1);
    EXPECT_EQ(editor.begin(QStringLiteral("clip-1")), nullptr);
    EXPECT_EQ(editor.begin(QStringLiteral("no-such-clip")), nullptr);
    EXPECT_EQ(spy.count("clipOperationsChanged"), 0);
    EXPECT_EQ(spy.count("historyChanged"), 0);

    // The same clip id on another timeline holds an operation of its own.
    Access::timelineId(*editor) = QStringLiteral("second");
    EXPECT_FALSE(editor->clipBusy(QStringLiteral("clip-0")));
    const OperationPtr other = editor.begin(QStringLiteral("clip-0"));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->key, QStringLiteral("second:clip-0"));
    EXPECT_EQ(Access::operations(*editor).size(), 2);
}

TEST(ClipOperationRegistry, ReadsTheSourceRangeThroughALiveSpeedCurve)
{
    for (const bool reversedRange : {false, true}) {
        OperationFixture editor;
        QJsonObject timing = speedDefaults();
        timing.insert(QStringLiteral("live"), true);
        timing.insert(QStringLiteral("sourceIn"), 10000);
        timing.insert(QStringLiteral("sourceOut"), 20000);
        timing.insert(QStringLiteral("sourceReversed"), reversedRange);
        ASSERT_TRUE(liveSpeed(timing));
        // A flat curve maps output time to source time one to one.
        ASSERT_DOUBLE_EQ(speedSourceTime(10000, timing, 2000), 2000);
        editor.project().assets[0].durationMs = 30000;
        Clip& clip = editor.project().clips[0];
        clip.inMs = 2000;
        clip.outMs = 5000;
        clip.timing = timing;
        const OperationPtr op = editor.begin(QStringLiteral("clip-0"));
        ASSERT_NE(op, nullptr);
        EXPECT_EQ(op->sourceIn, reversedRange ? 15000 : 12000);
        EXPECT_EQ(op->sourceOut, reversedRange ? 18000 : 15000);
        EXPECT_EQ(op->sourceReversed, reversedRange);
    }
}

TEST(ClipOperationRegistry, ClampsTheSourceRangeIntoTheAsset)
{
    OperationFixture editor;
    QJsonObject timing = speedDefaults();
    timing.insert(QStringLiteral("live"), true);
    timing.insert(QStringLiteral("sourceIn"), 9000);
    timing.insert(QStringLiteral("sourceOut"), 19000);
    Clip& clip = editor.project().clips[0];
    clip.inMs = 2000;
    clip.outMs = 5000;
    clip.timing = timing;
    // The asset is 10 s long: the range would start beyond its last millisecond.
    const OperationPtr op = editor.begin(QStringLiteral("clip-0"));
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->sourceIn, 9999);
    EXPECT_EQ(op->sourceOut, 10000);
}

struct StageCase {
    const char* given;
    const char* shown;
};

std::ostream& operator<<(std::ostream& out, const StageCase& c)
{
    return out << c.given;
}

class StageLabels : public ::testing::TestWithParam<StageCase> { };

TEST_P(StageLabels, ShortenKnownStages)
{
    OperationFixture editor;
    const OperationPtr op = editor.begin(QStringLiteral("clip-0"));
    ASSERT_NE(op, nullptr);
    QSignalSpy changed(editor.editor.get(), &EditorController::clipOperationsChanged);
    editor->updateClipOperation(op, QString::fromUtf8(GetParam().given), 0.25);
    EXPECT_EQ(op->stage, QString::fromUtf8(GetParam().shown));
    EXPECT_EQ(op->progress, 0.25);
    EXPECT_EQ(changed.count(), 1);
}

INSTANTIATE_TEST_SUITE_P(Markers, StageLabels,
    ::testing::Values(StageCase{"正在提取伴奏轨", "提取音频"}, StageCase{"模型 BS-RoFormer 运行中", "分离中"},
        StageCase{"先上传再下载", "上传"}, StageCase{"下载结果", "下载"}, StageCase{"渲染画面", "渲染画面"}));

TEST(ClipOperationRegistry, IgnoresRecordsThatAreNoLongerRegistered)
{
    OperationFixture editor;
    const OperationPtr op = editor.begin(QStringLiteral("clip-0"));
    editor->finishClipOperation(op, {}, false);
    SignalRecorder spy(editor.editor.get());
    editor->updateClipOperation(op, QStringLiteral("下载"), 0.5);
    editor->finishClipOperation(op, QStringLiteral("失败了"), false);
    editor->completeClipOperation(op, false);
    EXPECT_EQ(op->stage, QStringLiteral("等待处理"));
    EXPECT_EQ(spy.count("clipOperationsChanged"), 0);
    EXPECT_EQ(spy.count("taskCompleted"), 0);
    EXPECT_TRUE(Access::failedOperations(*editor).isEmpty());
}

TEST(ClipOperationRegistry, FailuresLeaveANoteAndDeleteOutputs)
{
    OperationFixture editor;
    const OperationPtr op = editor.begin(QStringLiteral("clip-0"));
    const QString file = editor.output(QStringLiteral("lut.mp4"));
    op->outputs = {file};
    editor->finishClipOperation(op, QStringLiteral("FFmpeg 出错"), false);
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_FALSE(editor->clipBusy(QStringLiteral("clip-0")));
    const QVariantMap note = editor->clipOperations().value(QStringLiteral("clip-0")).toMap();
    EXPECT_EQ(note.value(QStringLiteral("busy")), QVariant(false));
    EXPECT_EQ(note.value(QStringLiteral("stage")).toString(), QStringLiteral("失败"));
    EXPECT_EQ(note.value(QStringLiteral("progress")), QVariant(-1));
    EXPECT_EQ(note.value(QStringLiteral("error")).toString(), QStringLiteral("FFmpeg 出错"));
    EXPECT_EQ(note.value(QStringLiteral("operation")).toString(), QStringLiteral("应用 LUT"));

    // A new attempt clears the note; while it runs the view shows it instead.
    const OperationPtr retry = editor.begin(QStringLiteral("clip-0"));
    ASSERT_NE(retry, nullptr);
    EXPECT_TRUE(Access::failedOperations(*editor).isEmpty());
    EXPECT_EQ(
        editor->clipOperations().value(QStringLiteral("clip-0")).toMap().value(QStringLiteral("busy")), QVariant(true));

    // A message that says where the file was kept keeps it.
    const QString kept = editor.output(QStringLiteral("kept.mp4"));
    retry->outputs = {kept};
    editor->finishClipOperation(retry, QStringLiteral("结果保存在 ") + kept, false);
    EXPECT_TRUE(QFile::exists(kept));
    EXPECT_TRUE(Access::failedOperations(*editor).contains(QStringLiteral("main:clip-0")));

    // Success leaves no note; keepOutputs keeps the files.
    const OperationPtr third = editor.begin(QStringLiteral("clip-0"));
    third->outputs = {kept};
    editor->finishClipOperation(third, {}, true);
    EXPECT_TRUE(QFile::exists(kept));
    EXPECT_TRUE(editor->clipOperations().isEmpty());
}

TEST(ClipOperationRegistry, FinishingStopsAChildProcessAndRemovesItsPartialFile)
{
    OperationFixture editor;
    const OperationPtr op = editor.begin(QStringLiteral("clip-0"));
    auto* process = new QProcess(editor.editor.get());
    const QString partial = editor.output(QStringLiteral("partial.mp4"));
    op->partialFiles = {partial};
    process->start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(process->waitForStarted());
    op->process = process;
    editor->finishClipOperation(op, {}, false);
    EXPECT_EQ(process->state(), QProcess::NotRunning);
    EXPECT_FALSE(QFile::exists(partial));
    QTest::qWait(1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(op->process.isNull());
}

TEST(ClipOperationRegistry, CompletionIsAnnouncedOnlyForARegisteredOperation)
{
    OperationFixture editor;
    QSignalSpy completed(editor.editor.get(), &EditorController::taskCompleted);
    const OperationPtr op = editor.begin(QStringLiteral("clip-0"));
    editor->completeClipOperation(op, false);
    ASSERT_EQ(completed.count(), 1);
    EXPECT_EQ(completed.at(0).at(0).toString(), QStringLiteral("应用 LUT完成"));
    editor->completeClipOperation(op, false);
    EXPECT_EQ(completed.count(), 1);
}

TEST(ClipOperationRegistry, TheTrackedTextClipIsBusy)
{
    OperationFixture editor;
    TextClip title;
    title.id = QStringLiteral("title");
    title.durationMs = 1000;
    title.lane = 1;
    editor.project().texts = {title};
    // Cancelling the tracking deletes its thread later.
    Access::textTrackingThread(*editor) = new QThread;
    Access::trackedTextId(*editor) = QStringLiteral("title");
    EXPECT_TRUE(editor->clipBusy(QStringLiteral("title")));
    EXPECT_EQ(editor->beginClipOperation(QStringLiteral("title"), false, QStringLiteral("tts"), {}), nullptr);
    EXPECT_EQ(editor->clipOperations().value(QStringLiteral("title")).toMap().value(QStringLiteral("operation")),
        QVariant(QStringLiteral("文字跟踪")));

    // Any candidate that changes the tracked clip is refused.
    Project candidate = editor.project();
    EXPECT_TRUE(editor->preservesBusyClips(candidate, {}));
    candidate.texts[0].text = QStringLiteral("changed");
    EXPECT_FALSE(editor->preservesBusyClips(candidate, {}));
    candidate.texts.clear();
    EXPECT_FALSE(editor->preservesBusyClips(candidate, {}));
    // Without the clip in the current project nothing passes.
    editor.project().texts.clear();
    EXPECT_FALSE(editor->preservesBusyClips(editor.project(), {}));

    Access::selectedTextIds(*editor) = {QStringLiteral("title")};
    EXPECT_TRUE(editor->selectionBusy());
    editor->cancelSelectedOperations();
    EXPECT_TRUE(Access::textTrackingThread(*editor).isNull());
    EXPECT_FALSE(editor->clipBusy(QStringLiteral("title")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// ---- The busy-clip guard ----

struct EditCase {
    const char* name;
    void (*edit)(Project&);
    bool accepted;
};

std::ostream& operator<<(std::ostream& out, const EditCase& c)
{
    return out << c.name;
}

class BusyClipGuard : public ::testing::TestWithParam<EditCase> { };

TEST_P(BusyClipGuard, RefusesEditsOfTheBusyClipOnly)
{
    OperationFixture editor;
    // clip-2 is busy; clip-3 is the one after it, music "song" is busy too.
    ASSERT_NE(editor.begin(QStringLiteral("clip-2")), nullptr);
    ASSERT_NE(editor->beginClipOperation(QStringLiteral("song"), true, QStringLiteral("vocals"), {}), nullptr);
    Project candidate = editor.project();
    GetParam().edit(candidate);
    EXPECT_EQ(editor->preservesBusyClips(candidate, {}), GetParam().accepted);
}

INSTANTIATE_TEST_SUITE_P(Edits, BusyClipGuard,
    ::testing::Values(EditCase{"unchanged", [](Project&) {}, true},
        EditCase{"volume of another clip", [](Project& p) { p.clips[3].volume = 0.5; }, true},
        EditCase{"moving a later clip", [](Project& p) { p.clips[3].outMs = 3000; }, true},
        EditCase{"lane of the busy clip", [](Project& p) { p.clips[2].lane = 2; }, false},
        EditCase{"volume of the busy clip", [](Project& p) { p.clips[2].volume = 0.5; }, false},
        EditCase{"trimming a clip before it", [](Project& p) { p.clips[0].outMs = 3000; }, false},
        EditCase{"deleting the busy clip", [](Project& p) { p.clips.removeAt(2); }, false},
        EditCase{"deleting its asset", [](Project& p) { p.assets.removeAt(2); }, false},
        EditCase{"changing its asset", [](Project& p) { p.assets[2].durationMs = 9000; }, false},
        EditCase{"moving the busy music", [](Project& p) { p.music[0].startMs = 100; }, false},
        EditCase{"deleting the busy music", [](Project& p) { p.music.clear(); }, false}));

TEST(BusyClipGuard, ExemptsTheOperationCommittingItsOwnResult)
{
    OperationFixture editor;
    const OperationPtr op = editor.begin(QStringLiteral("clip-2"));
    Project candidate = editor.project();
    candidate.clips[2].volume = 0.5;
    EXPECT_FALSE(editor->preservesBusyClips(candidate, {}));
    EXPECT_TRUE(editor->preservesBusyClips(candidate, op->key));
}

TEST(BusyClipGuard, ChecksOtherTimelinesThroughTheirSnapshots)
{
    OperationFixture editor;
    const OperationPtr op = editor.begin(QStringLiteral("clip-1"));
    ASSERT_NE(op, nullptr);

    // A candidate on another timeline keeps "main" only as a snapshot.
    Project candidate = editor.project();
    QJsonObject snapshot = candidate.captureTimeline();
    candidate.timelineId = QStringLiteral("second");
    candidate.clips.clear();
    candidate.otherTimelines = {snapshot};
    EXPECT_TRUE(editor->preservesBusyClips(candidate, {}));

    QJsonArray clips = snapshot.value(QStringLiteral("clips")).toArray();
    QJsonObject changed = clips.at(1).toObject();
    changed.insert(QStringLiteral("volume"), 0.25);
    clips.replace(1, changed);
    snapshot.insert(QStringLiteral("clips"), clips);
    candidate.otherTimelines = {snapshot};
    EXPECT_FALSE(editor->preservesBusyClips(candidate, {}));

    candidate.otherTimelines.clear();
    EXPECT_FALSE(editor->preservesBusyClips(candidate, {}));
}

TEST(BusyClipGuard, UndoThatWouldDropABusyClipIsRefused)
{
    OperationFixture editor;
    editor->remember();
    Clip added = makeClip(QStringLiteral("asset-0"), 0, 1000);
    added.id = QStringLiteral("added");
    editor.project().clips.append(added);
    emit editor->changed();
    ASSERT_TRUE(editor->canUndo());

    QSignalSpy history(editor.editor.get(), &EditorController::historyChanged);
    const OperationPtr op = editor.begin(QStringLiteral("added"));
    ASSERT_NE(op, nullptr);
    EXPECT_GE(history.count(), 1);
    EXPECT_FALSE(editor->canUndo());
    editor->undo();
    EXPECT_EQ(editor.project().clips.size(), 5);

    // The step comes back when the operation ends.
    editor->finishClipOperation(op, {}, false);
    EXPECT_TRUE(editor->canUndo());
    editor->undo();
    EXPECT_EQ(editor.project().clips.size(), 4);
}

// ---- The scheduler ----

// Registers a waiting operation whose start counts its runs.
OperationPtr waitingOperation(
    OperationFixture& editor, const QString& clipId, const QString& kind, int* runs, bool music = false)
{
    const OperationPtr op = editor->beginClipOperation(clipId, music, kind, kind);
    if (op)
        op->start = [runs] { ++*runs; };
    return op;
}

TEST(OperationScheduler, StartsTwoSeparationsAtATime)
{
    OperationFixture editor;
    std::vector<OperationPtr> ops;
    for (const char* id : {"clip-2", "clip-0", "clip-1"})
        ops.push_back(editor->beginClipOperation(QString::fromLatin1(id), false, QStringLiteral("vocals"), {}));
    editor->pumpSeparationQueue();
    // Keys sort, not registration order, decide who goes first.
    EXPECT_FALSE(ops[1]->separation.isNull());
    EXPECT_FALSE(ops[2]->separation.isNull());
    EXPECT_TRUE(ops[0]->separation.isNull());
    EXPECT_EQ(ops[0]->stage, QStringLiteral("等待处理"));
    EXPECT_EQ(editor->clipOperations().size(), 3);

    editor->finishClipOperation(ops[1], {}, false);
    EXPECT_TRUE(ops[0]->separation.isNull());
    settle();
    EXPECT_FALSE(ops[0]->separation.isNull());
}

TEST(OperationScheduler, AVoiceConversionTakesASeparationSlot)
{
    OperationFixture editor;
    const OperationPtr clone = editor.begin(QStringLiteral("clip-3"), QStringLiteral("clone"));
    clone->separation = new SeparationClient(editor.editor.get());
    const OperationPtr a = editor->beginClipOperation(QStringLiteral("clip-0"), false, QStringLiteral("vocals"), {});
    const OperationPtr b
        = editor->beginClipOperation(QStringLiteral("clip-1"), false, QStringLiteral("instrumental"), {});
    editor->pumpSeparationQueue();
    EXPECT_FALSE(a->separation.isNull());
    EXPECT_TRUE(b->separation.isNull());
}

TEST(OperationScheduler, NarrationIsLimitedByTheNarrationClientsHeld)
{
    OperationFixture editor;
    const OperationPtr holder = editor.begin(QStringLiteral("clip-3"), QStringLiteral("extractStem"));
    holder->narration = new NarrationClient(editor.editor.get());
    int runs = 0;
    waitingOperation(editor, QStringLiteral("clip-0"), QStringLiteral("tts"), &runs);
    const OperationPtr second = waitingOperation(editor, QStringLiteral("clip-1"), QStringLiteral("tts"), &runs);
    editor->pumpSeparationQueue();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(bool(second->start));
    // A start runs once and is gone before it runs.
    editor->pumpSeparationQueue();
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(bool(second->start));
}

TEST(OperationScheduler, TheVisionWorkersShareOneSlot)
{
    OperationFixture editor;
    const OperationPtr analysis = editor.begin(QStringLiteral("clip-3"), QStringLiteral("peopleAnalysis"));
    Access::people(*editor).peopleOperation = analysis;
    int tracking = 0;
    int cutout = 0;
    const OperationPtr mask
        = waitingOperation(editor, QStringLiteral("clip-1"), QStringLiteral("maskTracking"), &tracking);
    waitingOperation(editor, QStringLiteral("clip-0"), QStringLiteral("smartCutout"), &cutout);
    editor->pumpSeparationQueue();
    EXPECT_EQ(tracking + cutout, 0);

    editor->finishClipOperation(analysis, {}, false);
    EXPECT_EQ(Access::people(*editor).peopleOperation, nullptr);
    settle();
    // clip-0 sorts first; the mask tracking still waits.
    EXPECT_EQ(cutout, 1);
    EXPECT_EQ(tracking, 0);
    EXPECT_TRUE(bool(mask->start));
}

TEST(OperationScheduler, OneVisualProcessingPassAtATime)
{
    OperationFixture editor;
    std::vector<OperationPtr> ops;
    for (const char* id : {"clip-0", "clip-1"}) {
        const OperationPtr op
            = editor->beginClipOperation(QString::fromLatin1(id), false, QStringLiteral("visualProcessing"), {});
        EditorController* controller = editor.editor.get();
        op->start = [op, controller] { op->process = new QProcess(controller); };
        ops.push_back(op);
    }
    editor->pumpSeparationQueue();
    EXPECT_FALSE(ops[0]->process.isNull());
    EXPECT_TRUE(ops[1]->process.isNull());
    editor->pumpSeparationQueue();
    EXPECT_TRUE(ops[1]->process.isNull());
    editor->finishClipOperation(ops[0], {}, false);
    settle();
    EXPECT_FALSE(ops[1]->process.isNull());
}

TEST(OperationScheduler, ABeatCurveWaitsForItsTimeline)
{
    OperationFixture editor;
    int runs = 0;
    const OperationPtr beat = waitingOperation(editor, QStringLiteral("clip-0"), QStringLiteral("beatAnalysis"), &runs);
    beat->kind = QStringLiteral("beatReady");
    Access::timelineId(*editor) = QStringLiteral("second");
    editor->pumpSeparationQueue();
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(Access::beatApplyPoll(*editor));
    QTest::qWait(300);
    EXPECT_EQ(runs, 0);
    // The poll is renewed while the operation waits.
    EXPECT_TRUE(Access::beatApplyPoll(*editor));

    Access::timelineId(*editor) = QStringLiteral("main");
    QTest::qWait(300);
    EXPECT_EQ(runs, 1);
    QTest::qWait(300);
    EXPECT_FALSE(Access::beatApplyPoll(*editor));
    EXPECT_EQ(runs, 1);
}

TEST(OperationScheduler, CancellingTheSelectionLeavesOtherClipsRunning)
{
    OperationFixture editor;
    const OperationPtr selected = editor.begin(QStringLiteral("clip-0"));
    const QString file = editor.output(QStringLiteral("selected.mp4"));
    selected->outputs = {file};
    const OperationPtr other = editor.begin(QStringLiteral("clip-1"));
    const OperationPtr song = editor->beginClipOperation(QStringLiteral("song"), true, QStringLiteral("vocals"), {});
    Access::failedOperations(*editor).insert(QStringLiteral("main:clip-2"), {{QStringLiteral("error"), "x"}});
    Access::failedOperations(*editor).insert(QStringLiteral("second:clip-2"), {{QStringLiteral("error"), "y"}});
    Access::selectedClipIndices(*editor) = {0, 2, 17};
    Access::selectedAudioIndices(*editor) = {0};

    QSignalSpy changed(editor.editor.get(), &EditorController::clipOperationsChanged);
    editor->cancelSelectedOperations();
    EXPECT_FALSE(editor->clipBusy(QStringLiteral("clip-0")));
    EXPECT_FALSE(editor->clipBusy(QStringLiteral("song")));
    EXPECT_TRUE(editor->clipBusy(QStringLiteral("clip-1")));
    EXPECT_FALSE(QFile::exists(file));
    // Cancels are silent; the selected clip's old note goes, other timelines keep theirs.
    EXPECT_EQ(Access::failedOperations(*editor).keys(), QStringList{QStringLiteral("second:clip-2")});
    EXPECT_GE(changed.count(), 1);
}

TEST(OperationScheduler, CancellingTheSelectionEndsAnExportWithoutARunningJob)
{
    OperationFixture editor;
    ASSERT_NE(editor.begin(QStringLiteral("clip-0"), QStringLiteral("export")), nullptr);
    Access::selectedClipIndices(*editor) = {0};
    // With no export job running the operation itself ends.
    editor->cancelSelectedOperations();
    EXPECT_FALSE(editor->clipBusy(QStringLiteral("clip-0")));
}

TEST(OperationScheduler, CancellingAllEndsEveryTimelinesOperations)
{
    OperationFixture editor;
    const OperationPtr here = editor.begin(QStringLiteral("clip-0"));
    const QString first = editor.output(QStringLiteral("first.wav"));
    here->outputs = {first};
    int runs = 0;
    const OperationPtr waiting = waitingOperation(editor, QStringLiteral("clip-1"), QStringLiteral("tts"), &runs);
    Access::timelineId(*editor) = QStringLiteral("second");
    const OperationPtr there = editor.begin(QStringLiteral("clip-0"));
    const QString second = editor.output(QStringLiteral("second.wav"));
    there->outputs = {second};
    Access::failedOperations(*editor).insert(QStringLiteral("main:clip-3"), {{QStringLiteral("error"), "x"}});

    editor->cancelClipOperations();
    EXPECT_TRUE(Access::operations(*editor).isEmpty());
    EXPECT_TRUE(Access::failedOperations(*editor).isEmpty());
    EXPECT_FALSE(QFile::exists(first));
    EXPECT_FALSE(QFile::exists(second));
    settle();
    // A cancelled operation's start never runs.
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(bool(waiting->start));
}

} // namespace
