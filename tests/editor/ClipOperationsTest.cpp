/*
 * Drives an opened editor through the life of clip operations: begin registers a record under its
 * timeline and clip, updates change its stage and progress, and finish, complete or cancel takes
 * it off the register. The tests hold the same shared record as the controller, so they set
 * outputs, partial files, a process or a start function on it after begin and before the end.
 * Results are read back through clipOperations(), which shows the current timeline's running
 * operations and failure notes. The later tests cover the guard against edits of busy clips and
 * the scheduler, whose deferred runs need turns of the event loop before a check means anything.
 */
#include "EditorTestSupport.h"

#include "services/SeparationClient.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

using namespace tesk;

namespace {

using OperationPtr = std::shared_ptr<EditorController::ClipOperation>;

// Four 10 s assets with a 4 s clip each on the main track, and a music clip "song".
Project fourClips()
{
    // The tests rely on the ids clip-0 to clip-3, at the list indices of the same number, and on
    // clip-2 using the asset at index 2.
    Project project = projectWithClips(4);
    project.music = {musicClip(QStringLiteral("song"), QStringLiteral("asset-3"), 0, 8000)};
    project.music[0].lane = 0;
    return project;
}

// The controller with that project opened from its file, as a user opens it.
struct OperationEditor : OpenedEditor {
    // fourClips() builds the same project anew on each call, so the second copy can be checked in
    // place of the one handed to the base. It has to be an EXPECT, because the ASSERT macros
    // return from the function and do not compile in a constructor.
    OperationEditor()
        : OpenedEditor(fourClips())
    {
        EXPECT_TRUE(fourClips().valid());
    }

    // The false says that the id is looked up among the main clips; music clips such as "song"
    // need true and are begun directly on the controller. A refusal gives null, so a test asserts
    // the result before it reads the record.
    OperationPtr begin(const QString& clipId, const QString& kind = QStringLiteral("lut"))
    {
        return editor->beginClipOperation(clipId, false, kind, QStringLiteral("应用 LUT"));
    }

    // A file that an operation lists as its output.
    QString output(const QString& name)
    {
        // The same name gives the same path within one test, so a file that an ending deleted can
        // be made again. WriteOnly truncates, and the QFile closes at the end of the function, so
        // the content is on disk before the path is returned.
        const QString path = QDir(home.path()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("partial");
        return path;
    }

    // Empty until enterSecondTimeline() has run; kept so that a test that went back to "main" can
    // return to the second timeline.
    QString secondTimeline;

    // A clip without an operation or note gives an empty map, whose values are invalid variants,
    // so a missing entry fails a comparison instead of stopping the run.
    QVariantMap entry(const QString& clipId) const { return editor->clipOperations().value(clipId).toMap(); }

    // Makes a new timeline current with one clip of asset-0 on it; returns the clip's id.
    QString enterSecondTimeline()
    {
        // The order matters: the new timeline has to be current before its id is read and before
        // the clip is appended, and appendSource() takes the asset selected just before it.
        EXPECT_TRUE(editor->addTimeline());
        secondTimeline = editor->activeTimelineId();
        editor->selectAsset(0);
        editor->appendSource();
        EXPECT_EQ(current().clips.size(), 1);
        // value(0) gives a default clip if the list is empty, so a failed append shows up as a
        // failed check and not as an access out of range.
        return current().clips.value(0).id;
    }
};

// Lets the zero-delay scheduler runs happen.
void settle()
{
    // A run can queue a further zero-delay run, which a single pass may leave pending; three
    // passes cover such short chains.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

TEST(EditorClipOperations, BeginRegistersTheClipAndAnnouncesIt)
{
    OperationEditor editor;
    ASSERT_TRUE(editor->isEditing());
    SignalRecorder spy(editor.editor.get());
    const OperationPtr op = editor.begin(QStringLiteral("clip-2"));
    ASSERT_NE(op, nullptr);
    // The key joins the timeline's id and the clip's id with a colon, and the first timeline's id
    // is "main".
    EXPECT_EQ(op->key, QStringLiteral("main:clip-2"));
    EXPECT_EQ(op->timelineId, QStringLiteral("main"));
    EXPECT_EQ(op->projectPath, editor->openProjectPath());
    EXPECT_EQ(op->assetSnapshot, editor.current().assets.at(2));
    EXPECT_TRUE(editor->clipBusy(QStringLiteral("clip-2")));
    EXPECT_FALSE(editor->clipBusy(QStringLiteral("clip-1")));
    // The whole map is compared, so an additional field would fail here too. A progress of -1
    // stands for no known fraction yet, as nothing has reported any.
    EXPECT_EQ(editor.entry(QStringLiteral("clip-2")),
        (QVariantMap{{QStringLiteral("busy"), true}, {QStringLiteral("kind"), QStringLiteral("lut")},
            {QStringLiteral("operation"), QStringLiteral("应用 LUT")},
            {QStringLiteral("stage"), QStringLiteral("等待处理")}, {QStringLiteral("progress"), -1.0}}));
    // Once directly and once more through the selection notice.
    EXPECT_EQ(spy.count("clipOperationsChanged"), 2);
    EXPECT_EQ(spy.count("selectionChanged"), 1);
    // A busy clip can block undo steps, so beginning an operation also has to make listeners ask
    // again whether undo is possible.
    EXPECT_EQ(spy.count("historyChanged"), 1);

    // With true the id is found in the music list, and the record then carries a snapshot of the
    // music clip.
    const OperationPtr song = editor->beginClipOperation(QStringLiteral("song"), true, QStringLiteral("vocals"), {});
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(song->musicSnapshot, editor.current().music.at(0));
    EXPECT_TRUE(editor->clipBusy(QStringLiteral("song")));
}

TEST(EditorClipOperations, RefusalsAreSilent)
{
    OperationEditor editor;
    const OperationPtr first = editor.begin(QStringLiteral("clip-0"));
    ASSERT_NE(first, nullptr);
    // Created after the first begin, so the signals of that accepted call are not counted against
    // the refused ones.
    SignalRecorder spy(editor.editor.get());
    // Three reasons for refusal follow: the clip already has an operation, the id is unknown, and
    // clip-1 is asked for as music although it is a main clip.
    EXPECT_EQ(editor.begin(QStringLiteral("clip-0")), nullptr);
    EXPECT_EQ(editor.begin(QStringLiteral("no-such-clip")), nullptr);
    EXPECT_EQ(editor->beginClipOperation(QStringLiteral("clip-1"), true, QStringLiteral("vocals"), {}), nullptr);
    EXPECT_EQ(spy.count("clipOperationsChanged"), 0);
    EXPECT_EQ(spy.count("historyChanged"), 0);
    // The registered one is untouched.
    editor->updateClipOperation(first, QStringLiteral("下载结果"), 0.5);
    // The view shortens the reported text to a fixed stage name: "下载结果" is shown as "下载".
    EXPECT_EQ(editor.entry(QStringLiteral("clip-0")).value(QStringLiteral("stage")), QVariant(QStringLiteral("下载")));
}

TEST(EditorClipOperations, OperationsKeepTheirTimeline)
{
    OperationEditor editor;
    // Registered while "main" is current; the record keeps that timeline for good, whichever one
    // is shown later.
    const OperationPtr op = editor.begin(QStringLiteral("clip-0"));
    ASSERT_NE(op, nullptr);
    const QString added = editor.enterSecondTimeline();
    // Another timeline is current: the operation runs on but shows nowhere here.
    EXPECT_FALSE(editor->clipBusy(QStringLiteral("clip-0")));
    EXPECT_TRUE(editor->clipOperations().isEmpty());
    const OperationPtr there = editor.begin(added);
    ASSERT_NE(there, nullptr);
    // The timeline's id in the key keeps operations on different timelines apart, even if their
    // clips had equal ids.
    EXPECT_EQ(there->key, editor->activeTimelineId() + QStringLiteral(":") + added);

    ASSERT_TRUE(editor->switchTimeline(QStringLiteral("main")));
    EXPECT_TRUE(editor->clipBusy(QStringLiteral("clip-0")));
    // An exact list of keys, so the operation still running on the second timeline's clip must not
    // appear here.
    EXPECT_EQ(editor->clipOperations().keys(), QStringList{QStringLiteral("clip-0")});
}

TEST(EditorClipOperations, UpdatesAndEndsOfUnregisteredRecordsDoNothing)
{
    OperationEditor editor;
    const OperationPtr op = editor.begin(QStringLiteral("clip-0"));
    QSignalSpy changed(editor.editor.get(), &EditorController::clipOperationsChanged);
    // The text names a running model, and the view reduces it to "分离中", while the fraction 0.25 is
    // passed through unchanged.
    editor->updateClipOperation(op, QStringLiteral("模型 BS-RoFormer 运行中"), 0.25);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(
        editor.entry(QStringLiteral("clip-0")).value(QStringLiteral("stage")), QVariant(QStringLiteral("分离中")));
    EXPECT_EQ(editor.entry(QStringLiteral("clip-0")).value(QStringLiteral("progress")), QVariant(0.25));

    // An empty message ends the operation without a failure note, so the view is empty afterwards.
    editor->finishClipOperation(op, {}, false);
    SignalRecorder spy(editor.editor.get());
    editor->updateClipOperation(op, QStringLiteral("下载"), 0.5);
    editor->finishClipOperation(op, QStringLiteral("失败了"), false);
    editor->completeClipOperation(op, false);
    // The test's own pointer keeps the record alive after its end. Its stage is still that of the
    // first update, which shows that a late update leaves the record itself alone and does not
    // merely skip the signal.
    EXPECT_EQ(op->stage, QStringLiteral("分离中"));
    EXPECT_EQ(spy.count("clipOperationsChanged"), 0);
    EXPECT_EQ(spy.count("taskCompleted"), 0);
    EXPECT_TRUE(editor->clipOperations().isEmpty());
}

TEST(EditorClipOperations, FailuresLeaveANoteAndDeleteOutputs)
{
    OperationEditor editor;
    const OperationPtr op = editor.begin(QStringLiteral("clip-0"));
    const QString file = editor.output(QStringLiteral("lut.mp4"));
    op->outputs = {file};
    // A message that is not empty makes the ending a failure with a note, and the false lets the
    // listed outputs be deleted.
    editor->finishClipOperation(op, QStringLiteral("FFmpeg 出错"), false);
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_FALSE(editor->clipBusy(QStringLiteral("clip-0")));
    const QVariantMap note = editor.entry(QStringLiteral("clip-0"));
    // The note takes the place of the running entry under the same clip id: not busy, with the
    // message as its error and the operation's label kept.
    EXPECT_EQ(note.value(QStringLiteral("busy")), QVariant(false));
    EXPECT_EQ(note.value(QStringLiteral("stage")).toString(), QStringLiteral("失败"));
    EXPECT_EQ(note.value(QStringLiteral("progress")), QVariant(-1));
    EXPECT_EQ(note.value(QStringLiteral("error")).toString(), QStringLiteral("FFmpeg 出错"));
    EXPECT_EQ(note.value(QStringLiteral("operation")).toString(), QStringLiteral("应用 LUT"));

    // While a new attempt runs the view shows it; it cleared the note, so success leaves nothing.
    const OperationPtr retry = editor.begin(QStringLiteral("clip-0"));
    ASSERT_NE(retry, nullptr);
    EXPECT_EQ(editor.entry(QStringLiteral("clip-0")).value(QStringLiteral("busy")), QVariant(true));
    editor->finishClipOperation(retry, {}, false);
    EXPECT_TRUE(editor->clipOperations().isEmpty());

    // Whether the file stays is the job's to say, never its message's words: a note telling where
    // a file lies leaves the note, and the file goes unless the job keeps it.
    const OperationPtr third = editor.begin(QStringLiteral("clip-0"));
    const QString kept = editor.output(QStringLiteral("kept.mp4"));
    third->outputs = {kept};
    editor->finishClipOperation(third, QStringLiteral("结果保存在 ") + kept, false);
    EXPECT_FALSE(QFile::exists(kept));
    EXPECT_EQ(editor.entry(QStringLiteral("clip-0")).value(QStringLiteral("stage")), QVariant(QStringLiteral("失败")));
    // The previous ending deleted this file, so it is written again under the same path before the
    // next attempt lists it.
    ASSERT_EQ(editor.output(QStringLiteral("kept.mp4")), kept);
    const OperationPtr told = editor.begin(QStringLiteral("clip-0"));
    told->outputs = {kept};
    // The message and the flag act separately: this ending leaves both the failure note and the
    // file.
    editor->finishClipOperation(told, QStringLiteral("结果保存在 ") + kept, true);
    EXPECT_TRUE(QFile::exists(kept));
    EXPECT_EQ(editor.entry(QStringLiteral("clip-0")).value(QStringLiteral("stage")), QVariant(QStringLiteral("失败")));

    // keepOutputs keeps the files.
    const OperationPtr fourth = editor.begin(QStringLiteral("clip-0"));
    fourth->outputs = {kept};
    editor->finishClipOperation(fourth, {}, true);
    EXPECT_TRUE(QFile::exists(kept));
    EXPECT_TRUE(editor->clipOperations().isEmpty());
}

TEST(EditorClipOperations, FinishingStopsAChildProcessAndRemovesItsPartialFile)
{
    OperationEditor editor;
    const OperationPtr op = editor.begin(QStringLiteral("clip-0"));
    auto* process = new QProcess(editor.editor.get());
    const QString partial = editor.output(QStringLiteral("partial.mp4"));
    // Partial files are a list of their own beside the outputs, and an ending has to clear them as
    // well.
    op->partialFiles = {partial};
    // Thirty seconds is far longer than the test takes, so a process found not running was stopped
    // by the ending and did not run out by itself.
    process->start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(process->waitForStarted());
    op->process = process;
    editor->finishClipOperation(op, {}, false);
    // No event loop turn lies between the ending and this check, so finishing has to return with
    // the process already stopped; otherwise it could still be writing to the partial file being
    // removed.
    EXPECT_EQ(process->state(), QProcess::NotRunning);
    EXPECT_FALSE(QFile::exists(partial));
    // The process object is deleted later, through an event that needs a running loop; sending
    // that event by hand makes the deletion happen now, and the record's guarded pointer then
    // turns null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(op->process.isNull());
}

TEST(EditorClipOperations, CompletionIsAnnouncedOnlyForARegisteredOperation)
{
    OperationEditor editor;
    QSignalSpy completed(editor.editor.get(), &EditorController::taskCompleted);
    const OperationPtr op = editor.begin(QStringLiteral("clip-0"));
    editor->completeClipOperation(op, false);
    ASSERT_EQ(completed.count(), 1);
    // The announcement is the operation's label followed by "完成".
    EXPECT_EQ(completed.at(0).at(0).toString(), QStringLiteral("应用 LUT完成"));
    // The first completion took the record off the register, so the second call finds nothing to
    // complete and announces nothing.
    editor->completeClipOperation(op, false);
    EXPECT_EQ(completed.count(), 1);
}

// ---- The busy-clip guard ----

TEST(EditorBusyClips, GuardsTheBusyClipsOfTheEditedProject)
{
    OperationEditor editor;
    const OperationPtr op = editor.begin(QStringLiteral("clip-2"));
    ASSERT_NE(op, nullptr);
    // A copy stands in for the project an edit would commit; the guard compares its busy clips
    // with those of the current project.
    Project candidate = editor.current();
    EXPECT_TRUE(editor->preservesBusyClips(candidate, {}));
    // clip-3 has no operation, so changing it passes. The same change to clip-2, which is busy,
    // fails the guard.
    candidate.clips[3].volume = 0.5;
    EXPECT_TRUE(editor->preservesBusyClips(candidate, {}));
    candidate.clips[2].volume = 0.5;
    EXPECT_FALSE(editor->preservesBusyClips(candidate, {}));
    // The operation committing its own result is exempt.
    EXPECT_TRUE(editor->preservesBusyClips(candidate, op->key));
    editor->finishClipOperation(op, {}, false);
    // The candidate still differs at clip-2, but with the operation ended nothing protects that
    // clip any more.
    EXPECT_TRUE(editor->preservesBusyClips(candidate, {}));
}

TEST(EditorBusyClips, TheSelectionIsBusyWhileASelectedClipIs)
{
    OperationEditor editor;
    ASSERT_NE(editor->beginClipOperation(QStringLiteral("song"), true, QStringLiteral("vocals"), {}), nullptr);
    // The first list holds indices of main clips and the second those of music clips, so this
    // selects clip-1 alone, while "song" is the busy one.
    editor->selectIndices({1}, {});
    EXPECT_FALSE(editor->selectionBusy());
    editor->selectIndices({1}, {0});
    EXPECT_TRUE(editor->selectionBusy());
    // "song" is still busy here; an empty selection just has no busy clip in it.
    editor->clearClipSelection();
    EXPECT_FALSE(editor->selectionBusy());
}

TEST(EditorBusyClips, UndoThatWouldDropABusyClipIsRefused)
{
    OperationEditor editor;
    // The append makes an undo step whose undoing would remove the fifth clip, the one the
    // operation is then begun on.
    editor->selectAsset(0);
    editor->appendSource();
    ASSERT_EQ(editor.current().clips.size(), 5);
    ASSERT_TRUE(editor->canUndo());
    const QString added = editor.current().clips.last().id;

    QSignalSpy history(editor.editor.get(), &EditorController::historyChanged);
    const OperationPtr op = editor.begin(added);
    ASSERT_NE(op, nullptr);
    EXPECT_GE(history.count(), 1);
    EXPECT_FALSE(editor->canUndo());
    // Called although canUndo() is false, because undo() has to refuse by itself and leave the
    // five clips in place.
    editor->undo();
    EXPECT_EQ(editor.current().clips.size(), 5);

    // The step comes back when the operation ends.
    editor->finishClipOperation(op, {}, false);
    EXPECT_TRUE(editor->canUndo());
    editor->undo();
    EXPECT_EQ(editor.current().clips.size(), 4);
}

// ---- The scheduler ----

// Registers a waiting operation whose start counts its runs.
OperationPtr waitingOperation(OperationEditor& editor, const QString& clipId, const QString& kind, int* runs)
{
    // The kind also serves as the label. The start function is attached after begin has returned,
    // which works because the scheduler looks for it on a later turn of the event loop.
    const OperationPtr op = editor->beginClipOperation(clipId, false, kind, kind);
    // The function holds a bare pointer, so the counter has to outlive any run. A refused begin
    // gives null, which is passed on to the caller.
    if (op)
        op->start = [runs] { ++*runs; };
    return op;
}

TEST(EditorOperationScheduler, AnEndedOperationFreesItsSlotOnALaterTurn)
{
    OperationEditor editor;
    std::vector<OperationPtr> ops;
    // Begun with clip-2 first, on purpose: the pump below starts clip-0 and clip-1 before it, so
    // the turn follows the clips and not the order of registration.
    for (const char* id : {"clip-2", "clip-0", "clip-1"})
        ops.push_back(editor->beginClipOperation(QString::fromLatin1(id), false, QStringLiteral("vocals"), {}));
    const auto stage = [&editor](const char* id) {
        return editor.entry(QString::fromLatin1(id)).value(QStringLiteral("stage")).toString();
    };
    // The clips' media are missing, so each separation ends as soon as it starts, with its note.
    editor->pumpSeparationQueue();
    EXPECT_EQ(stage("clip-0"), QStringLiteral("失败"));
    EXPECT_EQ(stage("clip-1"), QStringLiteral("失败"));
    EXPECT_EQ(stage("clip-2"), QStringLiteral("等待处理")) << "the ended ones free their slots only later";
    // ops[0] belongs to clip-2, the first one begun. Two separations took the slots, so this one
    // has not been given a client yet.
    EXPECT_TRUE(ops[0]->separation.isNull());
    // Nobody pumps again: the freed slots have to lead to the next start by themselves.
    settle();
    EXPECT_EQ(stage("clip-2"), QStringLiteral("失败"));
    EXPECT_EQ(editor.entry(QStringLiteral("clip-2")).value(QStringLiteral("error")).toString(),
        QStringLiteral("素材文件不存在"));
}

TEST(EditorOperationScheduler, ABeatCurveWaitsForItsTimeline)
{
    OperationEditor editor;
    int runs = 0;
    const OperationPtr beat = waitingOperation(editor, QStringLiteral("clip-0"), QStringLiteral("beatAnalysis"), &runs);
    ASSERT_NE(beat, nullptr);
    // Stands for an analysis that has its result and waits to apply it. From here its start may
    // run only while the operation's own timeline is current.
    beat->kind = QStringLiteral("beatReady");
    editor.enterSecondTimeline();
    editor->pumpSeparationQueue();
    settle();
    EXPECT_EQ(runs, 0);
    // Back on its timeline the pending poll applies it, without another call.
    ASSERT_TRUE(editor->switchTimeline(QStringLiteral("main")));
    // The wait ends as soon as the count reaches 1; the 60000 ms are just the upper limit.
    EXPECT_TRUE(QTest::qWaitFor([&runs] { return runs == 1; }, 60000));
    // The function is cleared when it is taken to run, so a later poll cannot run it a second
    // time.
    EXPECT_FALSE(bool(beat->start));
}

TEST(EditorOperationScheduler, CancellingTheSelectionLeavesOtherClipsRunning)
{
    OperationEditor editor;
    // A failure note on another timeline's clip stays.
    const QString elsewhere = editor.enterSecondTimeline();
    // The message leaves a failure note on the second timeline's clip, which a cancel on "main"
    // must not clear.
    editor->finishClipOperation(editor.begin(elsewhere), QStringLiteral("y"), false);
    ASSERT_TRUE(editor->switchTimeline(QStringLiteral("main")));

    const OperationPtr selected = editor.begin(QStringLiteral("clip-0"));
    const QString file = editor.output(QStringLiteral("selected.mp4"));
    selected->outputs = {file};
    const OperationPtr other = editor.begin(QStringLiteral("clip-1"));
    ASSERT_NE(editor->beginClipOperation(QStringLiteral("song"), true, QStringLiteral("vocals"), {}), nullptr);
    editor->finishClipOperation(editor.begin(QStringLiteral("clip-2")), QStringLiteral("x"), false);
    // The selection takes in three cases: clip-0 with a running operation, clip-2 with just a
    // failure note, and "song" with a running one. clip-1 runs but is not selected.
    editor->selectIndices({0, 2}, {0});

    QSignalSpy changed(editor.editor.get(), &EditorController::clipOperationsChanged);
    editor->cancelSelectedOperations();
    EXPECT_FALSE(editor->clipBusy(QStringLiteral("clip-0")));
    EXPECT_FALSE(editor->clipBusy(QStringLiteral("song")));
    EXPECT_TRUE(editor->clipBusy(QStringLiteral("clip-1")));
    EXPECT_FALSE(QFile::exists(file));
    // Cancels are silent; the selected clip's old note goes.
    EXPECT_EQ(editor->clipOperations().keys(), QStringList{QStringLiteral("clip-1")});
    EXPECT_GE(changed.count(), 1);

    // Notes of another timeline are hidden from the view, so the check needs that timeline to be
    // current.
    ASSERT_TRUE(editor->switchTimeline(editor.secondTimeline));
    EXPECT_EQ(editor.entry(elsewhere).value(QStringLiteral("error")), QVariant(QStringLiteral("y")));
}

TEST(EditorOperationScheduler, CancellingTheSelectionEndsAnExportWithoutARunningJob)
{
    OperationEditor editor;
    ASSERT_NE(editor.begin(QStringLiteral("clip-0"), QStringLiteral("export")), nullptr);
    editor->selectClip(0);
    // With no export job running the operation itself ends.
    editor->cancelSelectedOperations();
    EXPECT_FALSE(editor->clipBusy(QStringLiteral("clip-0")));
}

TEST(EditorOperationScheduler, CancellingAllEndsEveryTimelinesOperations)
{
    OperationEditor editor;
    const OperationPtr here = editor.begin(QStringLiteral("clip-0"));
    const QString first = editor.output(QStringLiteral("first.wav"));
    here->outputs = {first};
    int runs = 0;
    // Still waiting when everything is cancelled, so it shows whether a start that was never
    // reached is dropped.
    const OperationPtr waiting = waitingOperation(editor, QStringLiteral("clip-1"), QStringLiteral("tts"), &runs);
    editor->finishClipOperation(editor.begin(QStringLiteral("clip-3")), QStringLiteral("x"), false);
    const QString added = editor.enterSecondTimeline();
    const OperationPtr there = editor.begin(added);
    ASSERT_NE(there, nullptr);
    const QString second = editor.output(QStringLiteral("second.wav"));
    there->outputs = {second};

    // Called from the second timeline, while two operations and a note belong to "main"; the
    // cancel must reach those as well.
    editor->cancelClipOperations();
    EXPECT_FALSE(editor->clipBusy(added));
    EXPECT_FALSE(QFile::exists(first));
    EXPECT_FALSE(QFile::exists(second));
    // A scheduler run queued before the cancel gets its turn here, so a count of zero means that
    // the start was really dropped and not just delayed.
    settle();
    // A cancelled operation's start never runs.
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(bool(waiting->start));
    ASSERT_TRUE(editor->switchTimeline(QStringLiteral("main")));
    // No operation and no note is left.
    EXPECT_TRUE(editor->clipOperations().isEmpty());
    EXPECT_FALSE(editor->clipBusy(QStringLiteral("clip-0")));
}

} // namespace
