/*
 * Drives SpeechServices against a fake editor that holds the project and the operation registry in
 * plain fields. Separation and narration requests leave operations in that registry, but the
 * fake's pump only counts, so the tests play the service and hand over the finished file
 * themselves through applySpeechAudio, applySeparatedResult, placeNarration or musicGenerated.
 * What came of it is read from the recorded commits, completed keys, endings and statuses and from
 * the error signal. An operation has to be prepared before its clip or text is altered, because a
 * result is checked against the state the job began with.
 */
#include "editor/Speech/SpeechServices.h"
#include "TimelineBuilder.h"
#include "app/UiLanguage.h"
#include "editor/Operations/ClipOperationRegistry.h"
#include "editor/Selection/SelectionModel.h"
#include "editor/Speech/SpeechRules.h"

#include <QFile>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace tesk {

namespace {

// An editor that keeps its project and its operations in plain fields and records what the
// speech jobs ask of it.
class FakeSpeechHost : public SpeechHost {
public:
    // Tests change this directly to play an edit made while a job runs; such changes do not show
    // up in commits.
    Project project;
    QString path;
    bool editing = true;
    bool busy = false;
    bool recording = false;
    qint64 playhead = 0;
    SelectionLists selection;
    ClipOperationRegistry operations;
    bool signedIn = true;
    bool saveSucceeds = true;
    QJsonObject voice;
    bool voiceReady = false;

    // Holds accepted candidates in order; one that was refused leaves no trace here.
    QList<Project> commits;
    int signInsAsked = 0;
    int saves = 0;
    int savesIfChanged = 0;
    int pumps = 0;
    QStringList statuses;
    QStringList completed;
    struct Ending {
        QString key;
        QString message; // in the source language, every placeholder filled
        SourceText text;
        // Whether the job asked for its output file to be kept when it ended.
        bool keep = false;
    };
    QList<Ending> endings;

    const Project& speechProject() const override { return project; }
    QString speechProjectPath() const override { return path; }
    bool speechEditing() const override { return editing; }
    bool speechBusy() const override { return busy; }
    bool speechRecording() const override { return recording; }
    qint64 speechPlayhead() const override { return playhead; }
    const SelectionLists& speechSelection() const override { return selection; }
    ClipOperationRegistry& speechOperations() override { return operations; }
    const ClipOperationRegistry& speechOperations() const override { return operations; }
    std::shared_ptr<ClipOperation> speechBeginOperation(
        const QString& clipId, bool music, const QString& kind, const SourceText& name) override
    {
        // A clip carries one operation at a time, so a second request gets null. Null also comes
        // back when prepare yields nothing, and then nothing is registered.
        if (speechClipBusy(clipId))
            return nullptr;
        std::shared_ptr<ClipOperation> op = ClipOperationRegistry::prepare(project, path, clipId, music, kind, name);
        if (op)
            operations.add(op);
        return op;
    }
    void speechUpdateOperation(const std::shared_ptr<ClipOperation>& op, const QString& stage, double progress) override
    {
        operations.update(op, stage, progress);
    }
    void speechFinishOperation(const std::shared_ptr<ClipOperation>& op, const SourceText& message, bool keep) override
    {
        // The ending is recorded only if the operation was still registered, so ending the same
        // one twice leaves a single entry.
        if (operations.remove(op))
            endings.append({op->key, message.source(), message, keep});
    }
    void speechCompleteOperation(const std::shared_ptr<ClipOperation>& op, bool) override
    {
        if (operations.remove(op))
            completed.append(op->key);
    }
    // Busy is asked for the current timeline and the clip together, so changing project.timelineId
    // in a test also changes this answer.
    bool speechClipBusy(const QString& clipId) const override { return operations.busy(project.timelineId, clipId); }
    bool speechPreservesBusyClips(const Project& candidate, const QString& exemptKey) const override
    {
        return operations.preserves(candidate, exemptKey);
    }
    // Nothing is started from here; a queued operation stays as it is until the test finishes or
    // cancels it.
    void speechPumpOperations() override { ++pumps; }
    bool speechCommit(Project candidate, const EditCommit&) override
    {
        // An invalid candidate is turned down before anything changes, so a job that builds a
        // broken project fails its test by a missing commit.
        if (!candidate.valid())
            return false;
        // The copy has to come before the move below; the other way round the editor would be left
        // with an emptied project.
        project = candidate;
        commits.append(std::move(candidate));
        return true;
    }
    bool speechSave() override
    {
        // Counts attempts, so a save that is set to fail is counted as well.
        ++saves;
        return saveSucceeds;
    }
    void speechSaveIfChanged() override { ++savesIfChanged; }
    bool speechSignIn() override
    {
        // The answer comes at once from signedIn, and the count shows whether a job got as far as
        // asking.
        ++signInsAsked;
        return signedIn;
    }
    bool speechSignedIn() const override { return signedIn; }
    // The voice id is ignored: whichever id is asked for, the test's one voice comes back.
    QJsonObject speechVoice(const QString&) const override { return voice; }
    bool speechVoiceReady(const QString&) const override { return voiceReady; }
    void speechStatus(const QString& source) override { statuses.append(source); }
};

// A project of its own in a temporary folder: a video clip "clip" on lane 0, a music clip
// "song" on an audio-only asset, and a text "line".
class SpeechServicesTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        host.path = folder.filePath(QStringLiteral("trip.tesk"));
        Timeline timeline;
        timeline.withAsset(QStringLiteral("tune"), 20000, true)
            .clip(QStringLiteral("clip"), 0, 0, 8000)
            .audio(QStringLiteral("song"), 0, 1000, 6000)
            .text(QStringLiteral("line"), 0, 2000, 3000);
        // The song is moved onto the 20000 ms audio-only asset. It starts at 1000 and lasts 6000
        // ms, numbers that the stem tests count on.
        timeline.project.music.first().assetId = QStringLiteral("tune");
        host.project = timeline.project;
        ASSERT_TRUE(host.project.valid());
    }

    // A file the service "made", inside the project's folder.
    QString madeFile(const QString& name)
    {
        const QString file = folder.filePath(name);
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        // These bytes are not playable sound, so no test can depend on a length read from the
        // file; lengths come from the clip or from the call.
        out.write(QByteArray(4096, '\1'));
        return file;
    }

    // Gives the first clip on that asset, or null. The pointer leads into the given project and is
    // good only while that project lives unchanged.
    const MusicClip* music(const Project& project, const QString& assetId) const
    {
        for (const MusicClip& clip : project.music) {
            if (clip.assetId == assetId)
                return &clip;
        }
        return nullptr;
    }

    QTemporaryDir folder;
    // Must be declared before speech, which is built on it; members are destroyed in reverse
    // order, so the host outlives the services.
    FakeSpeechHost host;
    SpeechServices speech{host};
};

TEST_F(SpeechServicesTest, SeparationTakesOnlyFreeClipsTheEditorCanChange)
{
    host.selection.clips = {0};
    // The plain selection is accepted first, so each refusal below is due to the one thing its row
    // changes.
    EXPECT_TRUE(speech.canSeparateSelection());

    struct Row {
        const char* reason;
        std::function<void(FakeSpeechHost&)> arrange;
    };
    const Row rows[] = {
        {"no project is open", [](FakeSpeechHost& h) { h.editing = false; }},
        {"a long edit holds the project", [](FakeSpeechHost& h) { h.busy = true; }},
        {"a recording runs", [](FakeSpeechHost& h) { h.recording = true; }},
        {"the clip's lane is locked", [](FakeSpeechHost& h) { h.project.track(false, 0).locked = true; }},
        {"the clip is busy", [](FakeSpeechHost& h) { h.speechBeginOperation("clip", false, "freeze", "x"); }},
    };
    for (const Row& row : rows) {
        FakeSpeechHost arranged;
        // The project and path are set before arrange runs, because the busy-clip row prepares an
        // operation from them.
        arranged.project = host.project;
        arranged.path = host.path;
        arranged.selection.clips = {0};
        row.arrange(arranged);
        SpeechServices other(arranged);
        EXPECT_FALSE(other.canSeparateSelection()) << row.reason;
        EXPECT_FALSE(other.separateSelectedAudio(QStringLiteral("vocals"))) << row.reason;
        // The refusal has to come before the save, so a press that can do nothing does not write
        // the project either.
        EXPECT_EQ(arranged.saves, 0) << row.reason;
    }
}

TEST_F(SpeechServicesTest, ASeparationQueuesOneOperationPerClipAfterSignInAndSave)
{
    host.selection.clips = {0};
    host.selection.audio = {0};
    QSignalSpy tasks(&speech, &SpeechServices::taskChanged);

    // Drums is a valid stem id elsewhere but not a kind of separation here, so nothing is queued.
    EXPECT_FALSE(speech.separateSelectedAudio(QStringLiteral("drums")));
    EXPECT_TRUE(host.operations.isEmpty());

    host.signedIn = false;
    EXPECT_FALSE(speech.separateSelectedAudio(QStringLiteral("vocals")));
    // Sign-in comes before the save: without it the project is not written and no clip becomes
    // busy.
    EXPECT_EQ(host.saves, 0);
    EXPECT_TRUE(host.operations.isEmpty());

    host.signedIn = true;
    ASSERT_TRUE(speech.separateSelectedAudio(QStringLiteral("instrumental")));
    EXPECT_EQ(host.saves, 1);
    // One video clip and one music clip were selected, which makes two operations after a single
    // save.
    EXPECT_EQ(host.operations.size(), 2);
    for (const std::shared_ptr<ClipOperation>& op : host.operations.values())
        EXPECT_EQ(op->kind, QStringLiteral("instrumental"));
    EXPECT_TRUE(speech.separationActive());
    EXPECT_GE(host.pumps, 1);
    // The signal is sent once for the whole batch, not once per clip.
    EXPECT_EQ(tasks.count(), 1);
    // Both clips are busy now: a second press queues nothing more.
    EXPECT_FALSE(speech.separateSelectedAudio(QStringLiteral("vocals")));

    speech.cancelSeparation();
    EXPECT_TRUE(host.operations.isEmpty());
    EXPECT_FALSE(speech.separationActive());
}

TEST_F(SpeechServicesTest, AMusicStemReplacesTheClipsSoundInOneCommitOnceTheEditorIsFree)
{
    // The operation is prepared straight on the host, which skips the sign-in and save of a real
    // request.
    const std::shared_ptr<ClipOperation> op
        = host.speechBeginOperation(QStringLiteral("song"), true, QStringLiteral("vocals"), QStringLiteral("分离人声"));
    ASSERT_TRUE(op);
    const QString stem = madeFile(QStringLiteral("stem.wav"));

    // A result that arrives during a long edit is held back: the operation stays registered with a
    // waiting stage, and the project is not touched.
    host.busy = true;
    speech.applySpeechAudio(op, stem, 0);
    EXPECT_TRUE(host.commits.isEmpty());
    EXPECT_EQ(host.operations.value(op->key)->stage, QStringLiteral("等待应用"));

    host.busy = false;
    // Nobody tells the service that the editor is free. The wait runs the event loop, in which the
    // service tries again on its own; 60000 ms is just the upper limit, and the wait ends with the
    // first commit.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !host.commits.isEmpty(); }, 60000));
    ASSERT_EQ(host.commits.size(), 1);
    EXPECT_EQ(host.completed, QStringList{op->key});
    const Project& result = host.commits.first();
    // The stem's asset is added at the end, in the same commit that points the clip to it, so
    // there is no state in between with one but not the other.
    ASSERT_EQ(result.assets.size(), 3);
    const Asset& asset = result.assets.last();
    EXPECT_EQ(asset.path, stem);
    EXPECT_TRUE(asset.audioOnly);
    // The stem covers the clip's 6000 ms and not the tune's 20000, so the clip now reads it from 0
    // to 6000 while its id and its place at 1000 stay.
    EXPECT_EQ(asset.durationMs, 6000);
    const MusicClip* clip = music(result, asset.id);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->id, QStringLiteral("song"));
    EXPECT_EQ(clip->inMs, 0);
    EXPECT_EQ(clip->outMs, 6000);
    EXPECT_EQ(clip->startMs, 1000);
}

TEST_F(SpeechServicesTest, AStemForAClipThatChangedMeanwhileIsNotApplied)
{
    const std::shared_ptr<ClipOperation> op
        = host.speechBeginOperation(QStringLiteral("song"), true, QStringLiteral("vocals"), QStringLiteral("分离人声"));
    ASSERT_TRUE(op);
    // The clip is now 5000 ms long while the operation was prepared for 6000, so the stem would no
    // longer fit it.
    host.project.music.first().outMs -= 1000;

    speech.applySeparatedResult(op, madeFile(QStringLiteral("stem.wav")), false, false);
    EXPECT_TRUE(host.commits.isEmpty());
    ASSERT_EQ(host.endings.size(), 1);
    EXPECT_EQ(host.endings.first().message, translated(QStringLiteral("素材已变化，换声或分离结果未应用")));
    EXPECT_FALSE(host.endings.first().keep);
}

// The stem is the only copy of the result once its timeline is gone: the job ends keeping it and
// says where it lies (outputs are kept by the flag, never by what the message says).
TEST_F(SpeechServicesTest, AStemWhoseTimelineIsGoneIsKeptWhereItWasSaved)
{
    const std::shared_ptr<ClipOperation> op
        = host.speechBeginOperation(QStringLiteral("song"), true, QStringLiteral("vocals"), QStringLiteral("分离人声"));
    ASSERT_TRUE(op);
    const QString stem = madeFile(QStringLiteral("stem.wav"));
    host.project.timelineId = QStringLiteral("another");
    // The operation's timeline must be found neither as the current one nor among the others;
    // otherwise the result could still have a place to go.
    host.project.otherTimelines.clear();

    speech.applySeparatedResult(op, stem, false, false);
    EXPECT_TRUE(host.commits.isEmpty());
    ASSERT_EQ(host.endings.size(), 1);
    EXPECT_TRUE(host.endings.first().keep);
    EXPECT_TRUE(host.endings.first().message.contains(stem)) << host.endings.first().message.toStdString();
}

TEST_F(SpeechServicesTest, GeneratedMusicGoesOnANewLaneAtThePlayheadItWasAskedAt)
{
    QSignalSpy done(&speech, &SpeechServices::taskCompleted);
    const QString file = madeFile(QStringLiteral("rain.wav"));
    // The context freezes what was true when the music was asked for: project path, timeline,
    // playhead and description. The playhead moves to 9000 afterwards, and the clip must still
    // land at 4000.
    MusicContext context{host.path, host.project.timelineId, 4000, QStringLiteral("rain")};
    host.playhead = 9000;

    speech.musicGenerated(context, file, 5000);
    ASSERT_EQ(host.commits.size(), 1);
    const Project& result = host.commits.first();
    const Asset& asset = result.assets.last();
    EXPECT_EQ(asset.path, file);
    // The name is stored in the library under the asset's id, not in the asset itself.
    EXPECT_EQ(result.library.value(asset.id).toObject().value(QStringLiteral("name")).toString(),
        speech::generatedMusicName(QStringLiteral("rain")));
    const MusicClip* clip = music(result, asset.id);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->startMs, 4000);
    // The fixture has one audio lane, 0, so the new one is 1 and the count rises to 2.
    EXPECT_EQ(clip->lane, 1);
    EXPECT_EQ(result.audioLaneCount, 2);
    // The placed result is saved as a follow-up to the commit.
    EXPECT_EQ(host.savesIfChanged, 1);
    EXPECT_EQ(done.count(), 1);
    EXPECT_EQ(host.statuses.size(), 1);
}

TEST_F(SpeechServicesTest, GeneratedMusicForAnotherProjectIsKeptAndNamed)
{
    QSignalSpy errors(&speech, &SpeechServices::error);
    const QString file = madeFile(QStringLiteral("rain.wav"));
    // Only the path differs; the timeline id is that of the open project, so a matching timeline
    // alone is not enough.
    MusicContext context{folder.filePath(QStringLiteral("other.tesk")), host.project.timelineId, 0, {}};

    speech.musicGenerated(context, file, 5000);
    EXPECT_TRUE(host.commits.isEmpty());
    ASSERT_EQ(errors.count(), 1);
    // The message has to name the file, since nothing in the open project points to it.
    EXPECT_TRUE(errors.first().first().toString().contains(file));
}

TEST_F(SpeechServicesTest, MusicGenerationSaysWhyItDoesNotStart)
{
    const QVariantMap options{{QStringLiteral("mode"), QStringLiteral("simple")}, {QStringLiteral("caption"), "rain"}};
    QSignalSpy errors(&speech, &SpeechServices::error);

    // The cases follow the order of the checks: an open project, a valid request, sign-in, then
    // the save. Each one also shows that no later step was reached.
    host.editing = false;
    EXPECT_FALSE(speech.generateMusic(options, {}, {}));
    // Without an open project the refusal is silent; the later ones each send one error.
    EXPECT_EQ(errors.count(), 0);
    host.editing = true;

    EXPECT_FALSE(speech.generateMusic({{QStringLiteral("mode"), QStringLiteral("sing")}}, {}, {}));
    ASSERT_EQ(errors.count(), 1);
    // takeFirst also empties the spy, so the next case can again expect a count of 1.
    EXPECT_EQ(errors.takeFirst().first().toString(), translated(QStringLiteral("请选择有效的音乐生成方式")));
    EXPECT_EQ(host.signInsAsked, 0);

    host.signedIn = false;
    EXPECT_FALSE(speech.generateMusic(options, {}, {}));
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.takeFirst().first().toString(), translated(QStringLiteral("请先登录")));
    EXPECT_EQ(host.saves, 0);

    host.signedIn = true;
    host.saveSucceeds = false;
    EXPECT_FALSE(speech.generateMusic(options, {}, {}));
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.takeFirst().first().toString(), translated(QStringLiteral("请先保存工程")));
    // A start that failed at the save must not leave a generation behind that looks as if it were
    // running.
    EXPECT_TRUE(speech.musicGeneration().isEmpty());
}

TEST_F(SpeechServicesTest, NarrationNeedsADownloadedVoiceThatSpeaksTheLanguage)
{
    host.selection.texts = {QStringLiteral("line")};
    QSignalSpy errors(&speech, &SpeechServices::error);
    // The voice lists only English, and it does not count as downloaded until voiceReady is set
    // below.
    host.voice = QJsonObject{{QStringLiteral("kind"), QStringLiteral("voice")},
        {QStringLiteral("metadata"), QJsonObject{{QStringLiteral("languages"), QJsonArray{QStringLiteral("en")}}}}};

    EXPECT_FALSE(speech.submitNarration(QStringLiteral("v1"), QStringLiteral("en"), {}));
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.takeFirst().first().toString(), translated(QStringLiteral("请先下载所选音色")));

    host.voiceReady = true;
    EXPECT_FALSE(speech.submitNarration(QStringLiteral("v1"), QStringLiteral("fr"), {}));
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.takeFirst().first().toString(), translated(QStringLiteral("此音色不支持所选语种")));
    EXPECT_TRUE(host.operations.isEmpty());

    ASSERT_TRUE(speech.submitNarration(QStringLiteral("v1"), QStringLiteral("en"), {}));
    ASSERT_EQ(host.operations.size(), 1);
    const std::shared_ptr<ClipOperation> op = host.operations.values().first();
    EXPECT_EQ(op->kind, QStringLiteral("tts"));
    EXPECT_EQ(op->clipId, QStringLiteral("line"));
    // The operation carries its start step but has not run it; that is left to the pump, which is
    // inert here.
    EXPECT_TRUE(op->start);
    EXPECT_GE(host.pumps, 1);
}

TEST_F(SpeechServicesTest, ANarrationLandsUnderItsTextOrIsKeptWhenTheTextChanged)
{
    host.selection.texts = {QStringLiteral("line")};
    host.voiceReady = true;
    host.voice = QJsonObject{{QStringLiteral("kind"), QStringLiteral("voice")},
        {QStringLiteral("metadata"), QJsonObject{{QStringLiteral("languages"), QJsonArray{QStringLiteral("en")}}}}};

    ASSERT_TRUE(speech.submitNarration(QStringLiteral("v1"), QStringLiteral("en"), {}));
    std::shared_ptr<ClipOperation> op = host.operations.values().first();
    const QString spoken = madeFile(QStringLiteral("spoken.wav"));
    // The length is handed in with the file: 1500 ms becomes the clip's span, and the clip starts
    // where the text does, at 2000.
    speech.placeNarration(op, spoken, 1500);
    ASSERT_EQ(host.commits.size(), 1);
    EXPECT_EQ(host.completed, QStringList{op->key});
    const Project& result = host.commits.first();
    const MusicClip* clip = music(result, result.assets.last().id);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->startMs, 2000);
    EXPECT_EQ(clip->outMs - clip->inMs, 1500);
    // The song on lane 0 overlaps the text, so the narration takes a lane of its own.
    EXPECT_EQ(clip->lane, 1);

    // The same text can be spoken again because the first operation was completed and so left the
    // registry.
    ASSERT_TRUE(speech.submitNarration(QStringLiteral("v1"), QStringLiteral("en"), {}));
    op = host.operations.values().first();
    // By now the host's project is the committed one, so this edits the live text after the second
    // job took its copy. The count below must stay at 1.
    host.project.texts.first().text = QStringLiteral("changed");
    const QString again = madeFile(QStringLiteral("again.wav"));
    speech.placeNarration(op, again, 1500);
    EXPECT_EQ(host.commits.size(), 1);
    ASSERT_EQ(host.endings.size(), 1);
    EXPECT_TRUE(host.endings.first().keep);
    // The path is filled in for %1, so the user learns where the unused narration lies.
    EXPECT_EQ(host.endings.first().message, translated(QStringLiteral("来源文字已变化；朗读保存在 %1"), {again}));
}

TEST_F(SpeechServicesTest, VoiceCloningNeedsConsentAndALocalRecording)
{
    QSignalSpy errors(&speech, &SpeechServices::error);
    const QUrl recording = QUrl::fromLocalFile(madeFile(QStringLiteral("me.wav")));
    const QString refusal = translated(QStringLiteral("请选择参考音频并确认声音使用授权"));

    // A good recording, but the last argument, the consent, is false. The next two calls give
    // consent and fail on the recording: one is a web address, the other a file that does not
    // exist.
    EXPECT_FALSE(speech.cloneVoice(recording, QStringLiteral("en"), false, false));
    EXPECT_FALSE(speech.cloneVoice(QUrl(QStringLiteral("https://example.com/me.wav")), "en", false, true));
    EXPECT_FALSE(speech.cloneVoice(QUrl::fromLocalFile(folder.filePath("missing.wav")), "en", false, true));
    ASSERT_EQ(errors.count(), 3);
    for (const QList<QVariant>& error : std::as_const(errors))
        EXPECT_EQ(error.first().toString(), refusal);
    // All three are refused before sign-in is asked for.
    EXPECT_EQ(host.signInsAsked, 0);
}

} // namespace

} // namespace tesk
