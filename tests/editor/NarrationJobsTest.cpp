/*
 * Drives narration and voice conversion through the editor against a scripted HTTP service, then
 * checks the requests sent, the clips and assets that result, and the errors shown. Both fixtures
 * open the same small project after scripting the jobs they need, so a test just selects clips,
 * starts a job and waits for a signal. A job runs in stages: the reference is decoded, a POST
 * submits the work, polls follow its status, and the finished audio lands as a new asset. Starting
 * calls return before that work is done, so their result tells whether the job was accepted, and
 * later failures arrive through the error signal or the clip's own entry.
 */
#include "LibraryResourceFixtures.h"
#include "SpeechJobs.h"
#include "app/UiLanguage.h"

#include <QSet>

namespace tesk {
namespace {

using test::FakeHttpServer;
using test::waitUntil;

// Texts "t1" over [0, 2000) on text lane 0 and "t2" over [500, 2500) on text lane 1; a 4 s tone "m" as audio
// clip "mc" at 10 s on lane 0; a video "v" as main clip "c".
Project narrationProject(const QString& tone, const QString& video)
{
    Project project = test::exportCanvas();
    project.assets << test::TestAsset(QStringLiteral("m"), tone).lasting(4000).rate(30).sound().audioOnly()
                   << test::TestAsset(QStringLiteral("v"), video).lasting(4000).picture(160, 120).rate(25).sound();
    Clip clip = test::mainClip(QStringLiteral("v"), 0, 2000, -1);
    clip.id = QStringLiteral("c");
    project.clips << clip;
    // The source range starts at 500, not 0, so a conversion that reset the clip's in point would
    // show up in the test that expects inMs to stay 500.
    MusicClip music = test::musicClip(QStringLiteral("m"), 500, 2500, 10000);
    music.id = QStringLiteral("mc");
    project.music << music;
    for (const auto& [id, start] : {std::pair{"t1", 0}, std::pair{"t2", 500}}) {
        TextClip text;
        text.id = QString::fromLatin1(id);
        // The id ends the text, so both narrations get library names that start with the same
        // prefix, up to the letter t.
        text.text = QStringLiteral("文字 ") + text.id;
        text.startMs = start;
        text.durationMs = 2000;
        text.enabled = true;
        text.fontSize = 48;
        // Read before the append, so t1 gets lane 0 and t2 gets lane 1. One track state is added
        // per text, which keeps lanes and tracks in step.
        text.lane = int(project.texts.size());
        project.texts << text;
        project.textTracks << TrackState{};
    }
    return project;
}

// Scripts one narration job and one conversion job, both answering with the same 2 s recording, so
// tests can tell them apart by endpoint and asset name but not by audio.
class NarrationJobs : public test::SpeechJobs {
protected:
    void SetUp() override
    {
        SpeechJobs::SetUp();
        tone = test::speechTone(4);
        video = test::speechVideo();
        speech = test::speechTone(2, 1);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with a
        // missing media file.
        ASSERT_FALSE(tone.isEmpty() || video.isEmpty() || speech.isEmpty());
        // The arguments are the submit path, the job id handed out, the path of the finished audio
        // and its bytes. Status is polled at /v1/jobs/ plus the id.
        scriptJob(QStringLiteral("/v1/tts"), QStringLiteral("tts-1"), QStringLiteral("/v1/jobs/tts-1/audio"),
            test::readFile(speech));
        scriptJob(QStringLiteral("/v1/tts/convert"), QStringLiteral("vc-1"), QStringLiteral("/v1/jobs/vc-1/audio"),
            test::readFile(speech));
        open(narrationProject(tone, video));
    }

    QUrl reference(double seconds) { return QUrl::fromLocalFile(test::speechTone(seconds, 1)); }

    // The decoded reference that went with each narration request.
    QList<qsizetype> narrationReferences() const
    {
        QList<qsizetype> sizes;
        for (const FakeHttpServer::Request& request : requestsWith("POST", QStringLiteral("/v1/tts"))) {
            const QJsonObject body = test::parsed(request.body);
            // EXPECT rather than ASSERT, because ASSERT returns without a value and would not
            // compile in a function that returns a list.
            EXPECT_TRUE(body.value(QStringLiteral("consent")).toBool());
            EXPECT_EQ(body.value(QStringLiteral("voiceId")).toString(), QStringLiteral("personal"));
            // Measured after decoding, since base64 grows the data by a third: 240000 bytes travel
            // as 320000 characters.
            sizes << QByteArray::fromBase64(body.value(QStringLiteral("referencePcm")).toString().toLatin1()).size();
        }
        return sizes;
    }

    QString tone;
    QString video;
    QString speech;
};

TEST_F(NarrationJobs, ACloneNarratesEachSelectedTextOntoAFreeLane)
{
    const int undo = undoDepth(editor());
    QSignalSpy done(&editor(), &EditorController::taskCompleted);
    // The three lists are main clip indices, audio clip indices and text ids.
    editor().selectIndices({}, {}, {QStringLiteral("t1"), QStringLiteral("t2")});
    // The last two arguments are audio mode, which converts a selected clip instead of narrating
    // texts, and the user's consent to use the voice.
    ASSERT_TRUE(editor().cloneVoice(reference(5), QStringLiteral("ja"), false, true));
    // One completion is signalled per text, not one for the whole batch.
    ASSERT_TRUE(waitUntil([&] { return done.count() == 2; }, 60000));
    EXPECT_EQ(done.at(0).at(0).toString(), QStringLiteral("文字朗读完成"));

    EXPECT_EQ(narrationReferences(), (QList<qsizetype>{240000, 240000})) << "5 s of 24 kHz 16-bit mono";
    const Project project = current();
    ASSERT_EQ(project.music.size(), 3);
    // Sets, so the check holds whichever of the two narrations is placed first.
    QSet<qint64> starts;
    QSet<int> lanes;
    // Skips the clip mc that the project started with, leaving the two narrations.
    for (const MusicClip& clip : project.music.mid(1)) {
        starts << clip.startMs;
        lanes << clip.lane;
        EXPECT_EQ(clip.outMs, 2000);
        const QJsonObject entry = project.library.value(clip.assetId).toObject();
        EXPECT_TRUE(entry.value(QStringLiteral("name")).toString().startsWith(QStringLiteral("朗读 · 文字 t")));
        EXPECT_EQ(entry.value(QStringLiteral("voiceId")).toString(), QStringLiteral("personal"));
        EXPECT_TRUE(project.asset(clip.assetId)->path.endsWith(QStringLiteral("_narration.wav")));
    }
    // Each narration starts where its text starts.
    EXPECT_EQ(starts, (QSet<qint64>{0, 500}));
    // The narrations cover 0 to 2000 and 500 to 2500, so they cannot share a lane. The existing
    // clip begins at 10000, so lane 0 is still free for one of them.
    EXPECT_EQ(lanes, (QSet<int>{0, 1})) << "the overlapping second narration gets a lane of its own";
    EXPECT_EQ(project.audioLaneCount, 2);
    // Each narration is an undo step of its own, so one can be taken back without the other.
    EXPECT_EQ(undoDepth(editor()), undo + 2);
}

TEST_F(NarrationJobs, TheReferenceMustDecodeToThreeToFifteenSeconds)
{
    QSignalSpy errors(&editor(), &EditorController::error);
    editor().selectIndices({}, {}, {QStringLiteral("t1")});
    // Accepted at first, because the length is known only once the file is decoded. The refusal
    // then comes as an error signal, not as a false result.
    ASSERT_TRUE(editor().cloneVoice(reference(2.9), QStringLiteral("zh"), false, true));
    ASSERT_TRUE(waitUntil([&] { return errors.count() == 1; }, 60000));
    EXPECT_EQ(errors.at(0).at(0).toString(), QStringLiteral("无法读取参考音频，请使用至少 3 秒的清晰人声"));
    EXPECT_TRUE(editor().clipOperations().isEmpty());

    // A long recording is cut to its first 15 seconds.
    ASSERT_TRUE(editor().cloneVoice(reference(40), QStringLiteral("zh"), false, true));
    ASSERT_TRUE(requested("POST", QStringLiteral("/v1/tts")));
    // 15 s at 24000 samples of 2 bytes is 720000 bytes; the whole 40 s would have been 1920000.
    EXPECT_EQ(narrationReferences(), QList<qsizetype>{720000});
    EXPECT_EQ(errors.count(), 1);
}

TEST_F(NarrationJobs, RefusalsBeforeDecodingSayWhy)
{
    QSignalSpy errors(&editor(), &EditorController::error);
    editor().selectIndices({}, {}, {QStringLiteral("t1")});
    // Refused for the missing consent, although the reference itself is good.
    EXPECT_FALSE(editor().cloneVoice(reference(5), QStringLiteral("zh"), false, false));
    // Refused for the reference, which must be a local file. It shares its message with the
    // missing consent.
    EXPECT_FALSE(
        editor().cloneVoice(QUrl(QStringLiteral("http://127.0.0.1/r.wav")), QStringLiteral("zh"), false, true));
    ASSERT_TRUE(editor().cloneVoice(reference(5), QStringLiteral("zh"), false, true));
    // No event has been handled since the call above, so its reference is still being read and a
    // second start is turned away.
    EXPECT_FALSE(editor().cloneVoice(reference(5), QStringLiteral("zh"), false, true));
    ASSERT_TRUE(requested("POST", QStringLiteral("/v1/tts")));
    // A main clip and an audio clip together: audio mode needs exactly one clip, so this selection
    // is refused.
    editor().selectIndices({0}, {0}, {});
    EXPECT_FALSE(editor().cloneVoice(reference(5), QStringLiteral("zh"), true, true));
    // Without a selected text nothing is narrated, silently.
    const qsizetype said = errors.count();
    // The unknown voice goes unreported too, which shows that the selection is checked before the
    // voice.
    EXPECT_FALSE(editor().narrateText(QStringLiteral("no-such-voice"), QStringLiteral("zh")));
    EXPECT_EQ(errors.count(), said);
    editor().selectIndices({}, {}, {QStringLiteral("t1")});
    EXPECT_FALSE(editor().narrateText(QStringLiteral("no-such-voice"), QStringLiteral("zh")));
    QStringList texts;
    for (const QList<QVariant>& signal : errors)
        texts << signal.at(0).toString();
    // The first three messages are matched in order. The fourth is just looked for, so other
    // errors reported around the request do not upset the test.
    EXPECT_EQ(texts.mid(0, 3),
        (QStringList{"请选择参考音频并确认声音使用授权", "请选择参考音频并确认声音使用授权", "正在读取参考音频"}));
    EXPECT_TRUE(texts.contains(QStringLiteral("请单独选择一个包含人声的音频或视频片段")));
    EXPECT_EQ(texts.last(), QStringLiteral("请先下载所选音色"));
}

TEST_F(NarrationJobs, ChangingTheTextsDuringDecodingQueuesNothing)
{
    QSignalSpy errors(&editor(), &EditorController::error);
    editor().selectIndices({}, {}, {QStringLiteral("t1"), QStringLiteral("t2")});
    ASSERT_TRUE(editor().cloneVoice(reference(5), QStringLiteral("zh"), false, true));
    // Changes the selection after the start was accepted but before the decoded reference is
    // delivered. That t2 is still selected does not save its narration: the whole batch is
    // dropped.
    editor().selectIndices({}, {}, {QStringLiteral("t2")});
    ASSERT_TRUE(waitUntil([&] { return errors.count() == 1; }, 60000));
    EXPECT_EQ(errors.at(0).at(0).toString(), QStringLiteral("选择已变化，请重新开始朗读"));
    EXPECT_TRUE(editor().clipOperations().isEmpty());
    EXPECT_TRUE(requestsWith("POST", QStringLiteral("/v1/tts")).isEmpty());
}

TEST_F(NarrationJobs, AudioModeConvertsTheVoiceOfTheOneSelectedClip)
{
    QSignalSpy done(&editor(), &EditorController::taskCompleted);
    editor().selectIndices({}, {0}, {});
    ASSERT_TRUE(editor().cloneVoice(reference(5), QStringLiteral("zh"), true, true));
    // On a timeout the message shows the error stored for the clip, which usually says more than
    // the missing signal.
    ASSERT_TRUE(waitUntil([&] { return done.count() == 1; }, 60000))
        << entry(QStringLiteral("mc")).value(QStringLiteral("error")).toString().toStdString();
    EXPECT_EQ(done.at(0).at(0).toString(), QStringLiteral("克隆音色完成"));

    const QList<FakeHttpServer::Request> submits = requestsWith("POST", QStringLiteral("/v1/tts/convert"));
    ASSERT_EQ(submits.size(), 1);
    const QList<test::FormPart> parts = test::formParts(submits.first());
    // Fatal, because the parts are read by position below: 1 is the mode, 2 the raw reference
    // audio, 3 the consent.
    ASSERT_EQ(parts.size(), 4);
    EXPECT_EQ(parts.at(1).body, QByteArray("personal"));
    // The same 5 s as in a narration request, but sent as plain bytes instead of base64.
    EXPECT_EQ(parts.at(2).body.size(), 240000);
    EXPECT_EQ(parts.at(3).body, QByteArray("true"));

    const Project project = current();
    const MusicClip& clip = project.music.at(0);
    ASSERT_NE(clip.assetId, QStringLiteral("m"));
    EXPECT_TRUE(project.asset(clip.assetId)->path.endsWith(QStringLiteral("_clone_source.wav")));
    EXPECT_TRUE(project.library.value(clip.assetId)
                    .toObject()
                    .value(QStringLiteral("name"))
                    .toString()
                    .endsWith(QStringLiteral(" · 克隆音色")));
    EXPECT_EQ(clip.audioSettings.value(QStringLiteral("voice")).toString(), QStringLiteral("none"));
    EXPECT_EQ(clip.inMs, 500) << "the merged copy keeps the clip's range";
}

TEST_F(NarrationJobs, APersonalConversionWithoutTheDecodedReferenceIsRefused)
{
    // Begins the operation by hand to reach startCloneSpeech without going through cloneVoice,
    // which would have supplied a reference.
    const std::shared_ptr<ClipOperation> op
        = editor().beginClipOperation(QStringLiteral("mc"), true, QStringLiteral("clone"), QStringLiteral("克隆音色"));
    ASSERT_NE(op, nullptr);
    editor().speech().startCloneSpeech(op, QStringLiteral("vc-personal"), {});
    // The refusal also ends the operation; otherwise the clip would stay busy with no job to
    // finish it.
    EXPECT_FALSE(editor().clipBusy(QStringLiteral("mc")));
    EXPECT_EQ(entry(QStringLiteral("mc")).value(QStringLiteral("error")).toString(),
        QStringLiteral("请选择参考音频并确认声音使用授权"));
    // Gives a request that was wrongly sent time to arrive, so that the empty list below means
    // something.
    test::settle();
    EXPECT_TRUE(requestsWith("POST", QStringLiteral("/v1/tts/convert")).isEmpty());
}

TEST_F(NarrationJobs, ANarrationForATimelineInTheBackgroundLandsInItsSnapshot)
{
    // Shared with the status callback, which keeps its own copy of the pointer and reads the flag
    // at each poll. The job therefore runs until the test sets it.
    auto release = std::make_shared<bool>(false);
    scriptJob(QStringLiteral("/v1/tts"), QStringLiteral("tts-1"), QStringLiteral("/v1/jobs/tts-1/audio"),
        test::readFile(speech), [release] {
            return *release ? QByteArray(R"({"status":"succeeded"})") : QByteArray(R"({"status":"running"})");
        });
    const QString source = current().timelineId;
    editor().selectIndices({}, {}, {QStringLiteral("t2")});
    ASSERT_TRUE(editor().cloneVoice(reference(5), QStringLiteral("zh"), false, true));
    // Waits for a poll, so the job is known to be under way before the timeline is changed.
    ASSERT_TRUE(requested("GET", QStringLiteral("/v1/jobs/tts-1")));
    ASSERT_TRUE(editor().addTimeline());
    const Project active = current();
    // Taken after the new timeline was added, so the step counted at the end is the narration's
    // alone.
    const int undo = undoDepth(editor());
    QSignalSpy done(&editor(), &EditorController::taskCompleted);
    *release = true;
    ASSERT_TRUE(waitUntil([&] { return done.count() == 1; }, 60000))
        << entry(QStringLiteral("t2")).value(QStringLiteral("error")).toString().toStdString();

    const Project after = current();
    EXPECT_EQ(after.timelineId, active.timelineId);
    EXPECT_TRUE(after.music == active.music) << "the active timeline is untouched";
    // Assets are shared by the timelines, so the new one shows here even though its clip is placed
    // elsewhere.
    EXPECT_EQ(after.assets.size(), active.assets.size() + 1);
    bool found = false;
    for (const QJsonObject& snapshot : after.otherTimelines) {
        if (snapshot.value(QStringLiteral("timelineId")).toString() != source)
            continue;
        found = true;
        const QJsonArray music = snapshot.value(QStringLiteral("music")).toArray();
        // The clip mc plus the narration, which is appended last.
        ASSERT_EQ(music.size(), 2);
        EXPECT_EQ(music.last().toObject().value(QStringLiteral("assetId")).toString(), after.assets.last().id);
        EXPECT_EQ(music.last().toObject().value(QStringLiteral("startMs")).toInteger(), 500);
    }
    // Without this the test would pass even if no snapshot matched and the loop checked nothing.
    EXPECT_TRUE(found);
    EXPECT_EQ(undoDepth(editor()), undo + 1);
}

// The queue's place a poll reports is kept in source form: a change of language rewords it on the
// clip at once, before the next poll.
TEST_F(NarrationJobs, TheQueuedStageFollowsAChangeOfLanguageBeforeTheNextPoll)
{
    UiLanguage* language = UiLanguage::instance();
    ASSERT_NE(language, nullptr);
    language->setLanguage(QStringLiteral("en"));
    scriptJob(QStringLiteral("/v1/tts"), QStringLiteral("tts-1"), QStringLiteral("/v1/jobs/tts-1/audio"),
        test::readFile(speech), [] { return QByteArray(R"({"status":"queued","ahead":2})"); });
    editor().selectIndices({}, {}, {QStringLiteral("t1")});
    ASSERT_TRUE(editor().cloneVoice(reference(5), QStringLiteral("zh"), false, true));
    ASSERT_TRUE(waitUntil(
        [&] { return stageOf(QStringLiteral("t1")) == QStringLiteral("Narration queued · 2 tasks ahead"); }, 60000))
        << stageOf(QStringLiteral("t1")).toStdString();

    // Read before any event is handled, so no poll can have come in between.
    QSignalSpy announced(&editor(), &EditorController::clipOperationsChanged);
    language->setLanguage(QStringLiteral("ja"));
    // The signal came during setLanguage itself, and once, so views can refresh without waiting
    // for a poll.
    EXPECT_EQ(announced.count(), 1);
    EXPECT_EQ(stageOf(QStringLiteral("t1")), QStringLiteral("ナレーションの順番待ち · 前に 2 件のタスク"));
    language->setLanguage(QStringLiteral("zh"));
    EXPECT_EQ(stageOf(QStringLiteral("t1")), QStringLiteral("朗读排队中 · 前方 2 个任务"));
}

// Catalogue voices applied as sound presets: the preset's value is the conversion mode sent to the
// service, and a second press of the same voice puts the clip back on the media it was made from.
class CatalogueVoices : public test::SpeechJobs {
protected:
    void SetUp() override
    {
        SpeechJobs::SetUp();
        const QString tone = test::speechTone(4);
        const QString video = test::speechVideo();
        const QString speech = test::speechTone(2, 1);
        ASSERT_FALSE(tone.isEmpty() || video.isEmpty() || speech.isEmpty());
        scriptJob(QStringLiteral("/v1/tts/convert"), QStringLiteral("vc-1"), QStringLiteral("/v1/jobs/vc-1/audio"),
            test::readFile(speech));
        QJsonArray items;
        // The first voice needs no reference, while the second maps to the personal mode, which
        // does.
        for (const auto& [id, mode] : {std::pair{"robot", "vc-robot"}, std::pair{"mine", "vc-personal"}}) {
            // Each voice is both stored as a resource and listed in the catalogue, under the same
            // id and version.
            resources.storeResource(QString::fromLatin1(id), QStringLiteral("audiopreset"),
                QJsonObject{{"properties", QJsonObject{{"voice", QString::fromLatin1(mode)}}}}, {},
                QStringLiteral("1.0"), QJsonObject{{"subtype", "voice"}});
            items.append(QJsonObject{{"id", id}, {"kind", "audiopreset"}, {"subtype", "voice"}, {"version", "1.0"}});
        }
        test::writeFile(test::ResourceService::cache() + QStringLiteral("/catalog.json"),
            test::compactJson(QJsonObject{{"revision", 1}, {"items", items}}));
        open(narrationProject(tone, video));
    }

    // The record of the voice applied to a clip, kept in the project library by clip id.
    QJsonObject voiceEntry(const QString& clipId) const
    {
        return current().library.value(QStringLiteral("audioResources")).toObject().value(clipId).toObject();
    }

    test::ResourceService resources;
};

TEST_F(CatalogueVoices, AVoiceConvertsTheClipAndASecondPressPutsItBack)
{
    QSignalSpy done(&editor(), &EditorController::taskCompleted);
    editor().applyResource(QStringLiteral("robot"), QStringLiteral("mc"), -1);
    ASSERT_TRUE(waitUntil([&] { return done.count() == 1; }, 60000))
        << entry(QStringLiteral("mc")).value(QStringLiteral("error")).toString().toStdString();
    const QList<FakeHttpServer::Request> submits = requestsWith("POST", QStringLiteral("/v1/tts/convert"));
    ASSERT_EQ(submits.size(), 1);
    const QList<test::FormPart> parts = test::formParts(submits.first());
    ASSERT_GE(parts.size(), 2);
    EXPECT_EQ(parts.at(1).body, QByteArray("vc-robot")) << "the preset's value is the mode";
    for (const test::FormPart& part : parts)
        EXPECT_FALSE(part.disposition.contains("consent")) << "a catalogue voice claims no consent";

    const QString converted = current().music.at(0).assetId;
    ASSERT_NE(converted, QStringLiteral("m"));
    EXPECT_EQ(voiceEntry(QStringLiteral("mc")).value("voice").toString(), QStringLiteral("robot"));
    EXPECT_EQ(voiceEntry(QStringLiteral("mc")).value("voiceBase").toString(), QStringLiteral("m"));
    // With both voiceBase and voiceResult recorded, the project knows which media to return to and
    // which media the voice produced.
    EXPECT_EQ(voiceEntry(QStringLiteral("mc")).value("voiceResult").toString(), converted);
    const int depth = undoDepth(editor());

    // The same call as before. It is checked without waiting, since going back needs no job.
    editor().applyResource(QStringLiteral("robot"), QStringLiteral("mc"), -1);
    EXPECT_EQ(current().music.at(0).assetId, QStringLiteral("m")) << "back on the media it was made from";
    EXPECT_FALSE(voiceEntry(QStringLiteral("mc")).contains("voiceBase"));
    EXPECT_EQ(undoDepth(editor()), depth + 1);
    EXPECT_EQ(requestsWith("POST", QStringLiteral("/v1/tts/convert")).size(), 1) << "nothing converted again";

    // One undo brings back the converted media and the voice record together, so the two cannot
    // disagree.
    editor().undo();
    EXPECT_EQ(current().music.at(0).assetId, converted);
    EXPECT_EQ(voiceEntry(QStringLiteral("mc")).value("voice").toString(), QStringLiteral("robot"));
}

TEST_F(CatalogueVoices, APersonalVoiceFromTheCatalogueSendsNothing)
{
    // A press on a preset carries no reference recording, so it ends in the same refusal as a
    // personal conversion started with an empty one.
    editor().applyResource(QStringLiteral("mine"), QStringLiteral("mc"), -1);
    EXPECT_FALSE(editor().clipBusy(QStringLiteral("mc")));
    EXPECT_EQ(entry(QStringLiteral("mc")).value(QStringLiteral("error")).toString(),
        QStringLiteral("请选择参考音频并确认声音使用授权"));
    test::settle();
    EXPECT_TRUE(requestsWith("POST", QStringLiteral("/v1/tts/convert")).isEmpty());
    // A refused voice leaves the clip on its own media.
    EXPECT_EQ(current().music.at(0).assetId, QStringLiteral("m"));
}

} // namespace
} // namespace tesk
