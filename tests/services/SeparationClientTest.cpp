/*
 * Drives SeparationClient against a fake HTTP service, with real ffmpeg extraction in most cases,
 * and checks what the client emits, what it sends and what it leaves on disk. The fixture makes a
 * source clip and gathers the client's signals in one Outcome. A typical test scripts the server's
 * replies, starts a job, waits for an ending or for a request to arrive, and then compares the
 * Outcome, the request log and the folders. Outcome accumulates over a test, so the tests that run
 * several jobs in a loop reset it before each start.
 */
#include "services/SeparationClient.h"
#include "SpeechTestSupport.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <optional>

namespace tesk {
namespace {

using test::FakeHttpServer;
using test::waitUntil;
using Reply = FakeHttpServer::Reply;

// Must match the id job-1 that scriptJob and the inline submission replies hand out, since the
// client builds its poll, download and DELETE paths from that id.
const QString jobPath = QStringLiteral("/v1/jobs/job-1");

// What one job ended with, and what it said on the way.
struct Outcome {
    QString completedPath;
    // Optional, so that no transcript at all differs from an empty JSON object.
    std::optional<QJsonObject> transcript;
    QStringList failures;
    QStringList messages;
    QList<double> progress; // at every `changed`
    // Zero means the job is still running or was cancelled. Each failure counts, while a repeated
    // completion overwrites the earlier one and counts once: a stored path plus one failure gives
    // 2.
    int endings() const { return int(!completedPath.isEmpty()) + int(transcript.has_value()) + failures.size(); }
};

// The signal handlers write into outcome through this, so the client must not outlive the fixture.
class SeparationClientTest : public test::SpeechServiceTest {
protected:
    void SetUp() override
    {
        test::SpeechServiceTest::SetUp();
        source = path(QStringLiteral("source.wav"));
        // Five seconds of stereo tone at 48000 Hz. No mode asks for that rate, so an upload at
        // 16000, 22050 or 44100 Hz shows that a conversion took place. The usual stretch, 1500 ms
        // plus 2250 ms, ends at 3750 ms and fits inside the clip.
        const test::ToolRun made = test::runFfmpeg({"-v", "error", "-f", "lavfi", "-i",
            "sine=frequency=440:duration=5:sample_rate=48000", "-ac", "2", "-y", source});
        // A fatal failure here skips the test body but not TearDown, which then resets a client
        // that is still null.
        ASSERT_TRUE(made.succeeded()) << made.errors.toStdString();
        output = path(QStringLiteral("out/vocals.wav"));
        client = std::make_unique<SeparationClient>();
        client->setTiming({20, 60000});
        QObject::connect(
            client.get(), &SeparationClient::completed, [this](const QString& p) { outcome.completedPath = p; });
        QObject::connect(client.get(), &SeparationClient::transcriptCompleted,
            [this](const QJsonObject& result) { outcome.transcript = result; });
        QObject::connect(client.get(), &SeparationClient::failed, [this](const QString& t) { outcome.failures << t; });
        QObject::connect(client.get(), &SeparationClient::message, [this](const QString& t) { outcome.messages << t; });
        // The handler reads progress() at the moment of each signal, so a repeated value is
        // recorded again. The connection ends with the client, so raw does not dangle.
        SeparationClient* raw = client.get();
        QObject::connect(raw, &SeparationClient::changed, [this, raw] { outcome.progress << raw->progress(); });
    }

    void TearDown() override
    {
        // The client goes before the base fixture is torn down, which also cuts the connections
        // that write to outcome.
        client.reset();
        test::SpeechServiceTest::TearDown();
    }

    // Accepts the submission as job-1 and answers every poll with the given statuses in
    // turn, the last one for good.
    void scriptJob(const QString& submitPath, const QList<QByteArray>& statuses)
    {
        // The reply also carries a user. ASeparationIsPolledDownloadedAndStored later looks for
        // that name in the account.
        server.on("POST", submitPath, Reply::json(R"({"id":"job-1","user":{"id":"u-1","name":"Ada B."}})"));
        // The counter is shared because the handler runs after this function has returned, and
        // copies of the handler must count together.
        auto served = std::make_shared<int>(0);
        server.on("GET", jobPath, [statuses, served](const FakeHttpServer::Request&) {
            // With four statuses the polls read index 0, 1, 2, 3, 3 and so on. The list needs at
            // least one entry: an empty one would give index -1.
            const int at = std::min<int>((*served)++, int(statuses.size()) - 1);
            return Reply::json(statuses.at(at));
        });
    }

    void startSeparation(const QString& mode = QStringLiteral("vocals"))
    {
        // Start and duration are in milliseconds, so this asks for the stretch from 1.5 s to 3.75
        // s, and false leaves it unreversed.
        client->start(source, 1500, 2250, false, mode, output);
    }

    bool waitForEnding()
    {
        // A cancelled job emits no ending, so after cancel this would wait until it times out;
        // such tests wait for the DELETE request instead.
        return waitUntil([this] { return outcome.endings() > 0; });
    }

    QString source;
    QString output;
    std::unique_ptr<SeparationClient> client;
    Outcome outcome;
};

// ---- Refusals at start ----

struct StartCase {
    const char* name;
    qint64 durationMs;
    bool accepted;
};

// GoogleTest finds this overload through the namespace of the argument and prints the row's name
// in failure messages in place of the struct's raw bytes.
void PrintTo(const StartCase& row, std::ostream* out)
{
    *out << row.name;
}

class SeparationStart : public SeparationClientTest, public ::testing::WithParamInterface<StartCase> { };

// The range runs from 1 ms to 30 * 60 * 1000 = 1800000 ms, both ends included. Too short and too
// long give the same text.
TEST_P(SeparationStart, TheDurationMustLieWithinHalfAnHour)
{
    // The submission gets no answer, so an accepted job stays busy for the checks below.
    server.on("POST", "/v1/jobs", test::hanging());
    client->start(source, 0, GetParam().durationMs, false, QStringLiteral("vocals"), output);
    if (!GetParam().accepted) {
        // There is no waiting here: the refusal must have been emitted by the time start returns,
        // with neither a nonce nor an extraction folder left behind.
        EXPECT_EQ(outcome.failures, QStringList{QStringLiteral("分离片段须在 30 分钟以内。")});
        EXPECT_FALSE(client->busy());
        EXPECT_TRUE(client->requestNonce().isEmpty());
        EXPECT_TRUE(extractionFolders().isEmpty());
        return;
    }
    // These are checked straight after start as well. The upload follows only once ffmpeg has
    // finished, so that one needs a wait.
    EXPECT_TRUE(outcome.failures.isEmpty());
    EXPECT_TRUE(client->busy());
    EXPECT_EQ(client->requestNonce().size(), 36);
    EXPECT_EQ(outcome.messages, QStringList{QStringLiteral("提取音频")});
    ASSERT_TRUE(waitForRequest("POST", "/v1/jobs"));
}

// These names become part of the test names, where GoogleTest accepts letters, digits and
// underscores. The looped tests only print theirs and may use spaces.
INSTANTIATE_TEST_SUITE_P(Durations, SeparationStart,
    ::testing::Values(StartCase{"Zero", 0, false}, StartCase{"Negative", -1, false},
        StartCase{"OneOverHalfAnHour", 1800001, false}, StartCase{"OneMillisecond", 1, true},
        StartCase{"HalfAnHour", 1800000, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A second start of either kind is ignored without a signal while a job runs. The nonce has to
// stay the same because it is the handle by which the first submission can be dropped.
TEST_F(SeparationClientTest, StartWhileAJobRunsChangesNothing)
{
    server.on("POST", "/v1/jobs", test::hanging());
    startSeparation();
    const QString nonce = client->requestNonce();
    // A copy, so the comparisons below catch even a single message or progress signal caused by
    // the two ignored calls.
    const Outcome before = outcome;
    client->start(source, 0, 1000, true, QStringLiteral("instrumental"), path(QStringLiteral("other.wav")));
    client->startTranscript(source, 0, 1000, false, {{QStringLiteral("sourceLanguage"), QStringLiteral("ja")}});
    EXPECT_EQ(client->requestNonce(), nonce);
    EXPECT_EQ(outcome.messages, before.messages);
    EXPECT_EQ(outcome.progress, before.progress);
    EXPECT_EQ(outcome.endings(), 0);
    // The running job goes on as a separation of the first stretch.
    ASSERT_TRUE(waitForRequest("POST", "/v1/jobs"));
    // Checked after the job's own upload has arrived, when a transcription started by mistake has
    // had time to show as well.
    EXPECT_TRUE(requestsWith("POST", "/v1/transcriptions").isEmpty());
}

TEST_F(SeparationClientTest, SignedOutStartAsksForASignInAndRunsNothing)
{
    Account::instance()->logout();
    // Created after the logout, so that it counts only the requests for a login that the start
    // causes.
    QSignalSpy loginRequested(Account::instance(), &Account::loginRequested);
    startSeparation();
    EXPECT_EQ(outcome.failures, QStringList{QStringLiteral("请先登录")});
    EXPECT_EQ(loginRequested.size(), 1);
    EXPECT_FALSE(client->busy());
    EXPECT_TRUE(outcome.messages.isEmpty());
    // A request would reach the server some time after start returns, so its absence is checked
    // only after settling.
    test::settle();
    EXPECT_TRUE(serviceRequests().isEmpty());
    EXPECT_TRUE(extractionFolders().isEmpty());
}

// ---- Extraction and submission per mode ----

struct ModeCase {
    const char* name;
    const char* mode; // empty: a transcription
    const char* submitPath;
    int channels;
    int sampleRate;
    // Listed in the order of the request body. The test compares the whole list, so an extra,
    // missing or reordered part fails.
    QList<QByteArray> dispositions;
};

void PrintTo(const ModeCase& row, std::ostream* out)
{
    *out << row.name;
}

class SeparationModes : public SeparationClientTest, public ::testing::WithParamInterface<ModeCase> { };

TEST_P(SeparationModes, TheStretchIsExtractedAndUploadedAsTheModeAsks)
{
    const ModeCase& row = GetParam();
    // With no reply the client never learns an id. The job stays in its upload phase, which keeps
    // the extraction folder in place for inspection and leaves the nonce as the only handle for
    // the cancel at the end.
    server.on("POST", row.submitPath, test::hanging());
    const QJsonObject options{{QStringLiteral("sourceLanguage"), QStringLiteral("auto")},
        {QStringLiteral("vocabulary"), QJsonArray{QStringLiteral("Tesk")}}};
    // The length is given because the second byte is zero and a plain C string would end there
    // after one byte. Four raw bytes plus 14 characters of text make 18.
    const QByteArray reference("\x01\x00\xff\x7f reference pcm", 18);
    // Set for every mode, although only the vc-personal row expects a reference part. If it leaked
    // into another mode, the comparison of dispositions would fail.
    client->setReference(reference);
    if (QByteArray(row.mode).isEmpty())
        client->startTranscript(source, 1500, 2250, false, options);
    else
        client->start(source, 1500, 2250, false, QString::fromLatin1(row.mode), output);
    ASSERT_TRUE(waitForRequest("POST", row.submitPath));

    // The extraction folder is private to the user while the job runs, and named by the editor's
    // process id, so that a later start-up sweep knows it when the editor was killed.
    const QStringList folders = extractionFolders();
    ASSERT_EQ(folders.size(), 1);
    EXPECT_TRUE(
        folders.first().startsWith(QStringLiteral("tesk-separation-%1-").arg(QCoreApplication::applicationPid())))
        << folders.first().toStdString();
    const QFileInfo folder(QDir(temp.path()).filePath(folders.first()));
    // Qt reports the current user's rights in the User bits next to the Owner bits. With the
    // former masked out, exactly the owner's three rights must remain, and none for group or
    // others.
    EXPECT_EQ(folder.permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(QDir(folder.filePath()).entryList(QDir::Files), QStringList{QStringLiteral("input.wav")});

    const FakeHttpServer::Request submitted = requestsWith("POST", row.submitPath).first();
    EXPECT_EQ(submitted.header("authorization"), QByteArray("Bearer ") + test::testServiceToken);
    // The nonce sent here as the request id is the one the later DELETE names.
    EXPECT_EQ(submitted.header("x-request-id"), client->requestNonce().toLatin1());
    const QList<test::FormPart> parts = test::formParts(submitted);
    EXPECT_EQ(test::dispositions(parts), row.dispositions);
    ASSERT_FALSE(parts.isEmpty());
    EXPECT_EQ(parts.first().contentType, QByteArray("audio/wav"));
    // The checks in this loop apply only to parts that are present. That the right parts are
    // present was settled by the comparison of dispositions above.
    for (const test::FormPart& part : parts.mid(1)) {
        EXPECT_TRUE(part.contentType.isEmpty()) << part.disposition.toStdString();
        if (part.disposition == "form-data; name=\"options\"") {
            EXPECT_EQ(part.body, QJsonDocument(options).toJson(QJsonDocument::Compact));
        }
        if (part.disposition == "form-data; name=target") {
            // Only vc-personal is renamed, to personal. A catalogue voice is sent as it stands:
            // vc-narrator stays vc-narrator.
            EXPECT_EQ(part.body, QByteArray(row.mode) == "vc-personal" ? QByteArray("personal") : QByteArray(row.mode));
        }
        if (part.disposition.startsWith("form-data; name=reference")) {
            EXPECT_EQ(part.body, reference);
        }
        if (part.disposition == "form-data; name=consent") {
            EXPECT_EQ(part.body, QByteArray("true"));
        }
    }

    // The uploaded file is the 2.25 s stretch in the mode's format.
    const QString uploaded = path(QStringLiteral("uploaded.wav"));
    test::writeFile(uploaded, parts.first().body);
    const test::ToolRun probe = test::runFfprobe({"-v", "error", "-show_entries",
        "stream=codec_name,channels,sample_rate:format=duration", "-of", "json", uploaded});
    ASSERT_TRUE(probe.succeeded()) << probe.errors.toStdString();
    const QJsonObject probed = QJsonDocument::fromJson(probe.output).object();
    const QJsonObject stream = probed.value("streams").toArray().first().toObject();
    EXPECT_EQ(stream.value("codec_name").toString(), QStringLiteral("pcm_s16le"));
    EXPECT_EQ(stream.value("channels").toInt(), row.channels);
    // ffprobe writes the sample rate and the duration as JSON strings but the channel count as a
    // number, hence the detour through toString.
    EXPECT_EQ(stream.value("sample_rate").toString().toInt(), row.sampleRate);
    // The tolerance is needed because a stretch need not be a whole number of samples: 2.25 s at
    // 22050 Hz is 49612.5.
    EXPECT_NEAR(probed.value("format").toObject().value("duration").toString().toDouble(), 2.25, 0.01);

    // Cancelled before an id came back: the submission is dropped by its nonce, the folder goes.
    const QString nonce = client->requestNonce();
    client->cancel();
    ASSERT_TRUE(waitForRequest("DELETE", QStringLiteral("/v1/requests/") + nonce));
    // The nonce goes out twice, in the path and in the header.
    EXPECT_EQ(requestsWith("DELETE", QStringLiteral("/v1/requests/") + nonce).first().header("x-request-id"),
        nonce.toLatin1());
    EXPECT_TRUE(extractionFolders().isEmpty());
    EXPECT_EQ(outcome.endings(), 0);
}

// Compared byte for byte, so the quotes around the name matter: file and options are quoted, while
// target, reference and consent are not.
const QByteArray filePart = "form-data; name=\"file\"; filename=\"audio.wav\"";

// Both vc- rows share one endpoint and one format, and differ in that the personal voice adds a
// reference and a consent part. Separation alone keeps two channels.
INSTANTIATE_TEST_SUITE_P(Modes, SeparationModes,
    ::testing::Values(
        ModeCase{"Transcription", "", "/v1/transcriptions", 1, 16000, {filePart, "form-data; name=\"options\""}},
        ModeCase{"PersonalVoice", "vc-personal", "/v1/tts/convert", 1, 22050,
            {filePart, "form-data; name=target", "form-data; name=reference; filename=reference.pcm",
                "form-data; name=consent"}},
        ModeCase{"CatalogueVoice", "vc-narrator", "/v1/tts/convert", 1, 22050, {filePart, "form-data; name=target"}},
        ModeCase{"Separation", "vocals", "/v1/jobs", 2, 44100, {filePart}}),
    [](const auto& info) { return std::string(info.param.name); });

struct ArgumentCase {
    const char* name;
    const char* mode;
    bool transcript;
    bool reversed;
    QStringList tail; // from "-ac" on
};

// Checks the argument list by itself, without a fixture or a run of ffmpeg. The upper-case
// VC-personal row gets the stereo 44100 Hz format of a separation.
TEST(SeparationArguments, SeekFormatAndReversalFollowTheMode)
{
    const QList<ArgumentCase> rows{
        {"stereo separation", "vocals", false, false,
            {"-ac", "2", "-ar", "44100", "-c:a", "pcm_s16le", "/t/input.wav"}},
        {"reversed clip", "instrumental", false, true,
            {"-ac", "2", "-ar", "44100", "-af", "areverse", "-c:a", "pcm_s16le", "/t/input.wav"}},
        {"transcription", "transcript", true, false, {"-ac", "1", "-ar", "16000", "-c:a", "pcm_s16le", "/t/input.wav"}},
        {"voice conversion", "vc-personal", false, false,
            {"-ac", "1", "-ar", "22050", "-c:a", "pcm_s16le", "/t/input.wav"}},
        {"only a lower-case prefix converts", "VC-personal", false, false,
            {"-ac", "2", "-ar", "44100", "-c:a", "pcm_s16le", "/t/input.wav"}},
    };
    for (const ArgumentCase& row : rows) {
        const QStringList arguments = separation::extractionArguments(QStringLiteral("/m/clip.mp4"), 1500, 2250,
            row.reversed, QString::fromLatin1(row.mode), row.transcript, QStringLiteral("/t/input.wav"));
        // Milliseconds become seconds with three decimals: 1500 gives 1.500 and 2250 gives 2.250.
        // The seek and the protocol whitelist stand before -i because ffmpeg applies options there
        // to the input that follows.
        const QStringList head{"-v", "error", "-y", "-ss", "1.500", "-protocol_whitelist", "file", "-i", "/m/clip.mp4",
            "-t", "2.250", "-vn"};
        EXPECT_EQ(arguments, head + row.tail) << row.name;
    }
}

// ---- Extraction failures ----

TEST_F(SeparationClientTest, ExtractionFailuresEndTheJobBeforeAnyUpload)
{
    const QString script = path(QStringLiteral("failing-ffmpeg"));
    // The complaint is 1000 characters long, and the expected text holds 300 times b, so the
    // client must keep the last 300 characters, not the first. Letters alone need no escaping
    // inside the script's single quotes.
    const QByteArray complaint = QByteArray(700, 'a') + QByteArray(300, 'b');
    test::writeFile(script, "#!/bin/sh\nprintf '%s' '" + complaint + "' >&2\nexit 1\n");
    // Without the execute right the script could not be started, and the first row would report
    // the wrong failure.
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    struct Row {
        const char* name;
        QString program;
        QString source;
        QString text;
    };
    // The folder row uses the failing script too. Its text speaks of the source and not of the
    // script's complaint, so the source is checked before the program's output counts.
    const QList<Row> rows{
        {"ffmpeg complains", script, source, QStringLiteral("提取片段音频失败：") + QString(300, QLatin1Char('b'))},
        {"ffmpeg is missing", path(QStringLiteral("no-such-ffmpeg")), source, QStringLiteral("无法启动音频提取程序。")},
        {"the source is a folder", script, temp.path(),
            QStringLiteral("提取片段音频失败：源文件不存在或不是普通文件。")},
    };
    for (const Row& row : rows) {
        // The override lives for one pass of the loop, so each row runs with its own program.
        test::ScopedEnvironment ffmpeg("TESK_FFMPEG", row.program.toUtf8());
        outcome = {};
        client->start(row.source, 0, 1000, false, QStringLiteral("vocals"), output);
        ASSERT_TRUE(waitForEnding()) << row.name;
        EXPECT_EQ(outcome.failures, QStringList{row.text}) << row.name;
        EXPECT_FALSE(client->busy()) << row.name;
        EXPECT_TRUE(extractionFolders().isEmpty()) << row.name;
    }
    test::settle();
    EXPECT_TRUE(requestsWith("POST", "/v1/jobs").isEmpty());
}

// ---- Whole jobs ----

TEST_F(SeparationClientTest, ASeparationIsPolledDownloadedAndStored)
{
    scriptJob(QStringLiteral("/v1/jobs"),
        {R"({"status":"queued","ahead":2,"progress":0.9})", R"({"status":"running","progress":0.5})",
            R"({"status":"running"})", R"({"status":"succeeded"})"});
    // These 5004 bytes are not a playable file. The download must reach the output path byte for
    // byte, without being decoded.
    const QByteArray audio = QByteArray("RIFF") + QByteArray(5000, '\x11');
    server.on("GET", jobPath + QStringLiteral("/results/vocals"), Reply::bytes(audio));
    // The profile the submission handed over is not overtaken by the closing refresh.
    server.on("GET", "/auth/me", test::hanging());
    startSeparation();
    ASSERT_TRUE(waitForEnding());
    EXPECT_TRUE(outcome.failures.isEmpty()) << outcome.failures.join(' ').toStdString();
    EXPECT_EQ(outcome.completedPath, output);
    EXPECT_EQ(test::readFile(output), audio);
    // Extraction and upload give one message each, then each of the four polls gives one, the last
    // announcing the download. Equal texts in a row are not merged: both running polls report the
    // separation.
    EXPECT_EQ(outcome.messages,
        (QStringList{"提取音频", "正在上传音频…", "音频分离排队中 · 前方 2 个任务", "正在分离人声与伴奏…",
            "正在分离人声与伴奏…", "正在下载分离结果…"}));
    // A queued poll leaves the progress alone; a running one without a number makes it indeterminate.
    EXPECT_FALSE(outcome.progress.contains(0.9));
    const qsizetype half = outcome.progress.indexOf(0.5);
    ASSERT_GE(half, 0);
    // value() returns 0.0 beyond the end of the list, so a missing entry fails the comparison
    // instead of reading out of range.
    EXPECT_EQ(outcome.progress.value(half + 1), -1.0);
    EXPECT_EQ(Account::instance()->user().value(QStringLiteral("name")).toString(), QStringLiteral("Ada B."));
    EXPECT_FALSE(client->busy());
    EXPECT_TRUE(client->requestNonce().isEmpty());
    EXPECT_TRUE(extractionFolders().isEmpty());

    // The ids were dropped before the closing cancel: the service hears no DELETE, then or later.
    const qsizetype changes = outcome.progress.size();
    client->cancel();
    // Even with no job left, cancel emits changed exactly once.
    EXPECT_EQ(outcome.progress.size(), changes + 1);
    test::settle();
    for (const FakeHttpServer::Request& request : serviceRequests())
        EXPECT_NE(request.method, QByteArray("DELETE")) << request.path.toStdString();
}

TEST_F(SeparationClientTest, ATranscriptionPassesOnTheTranscriptWithItsJobId)
{
    scriptJob(QStringLiteral("/v1/transcriptions"),
        {R"({"status":"queued","ahead":3})", R"({"status":"running","stage":"对齐时间"})",
            R"({"status":"running","progress":0.25})", R"({"status":"succeeded"})"});
    // The reply brings a jobId of its own. The client has to replace it with the id from the
    // submission, so job-1 is expected below and not stale.
    server.on("GET", jobPath + QStringLiteral("/transcript"),
        Reply::json(R"({"language":"zh","jobId":"stale","cues":[{"startMs":0,"endMs":900,"text":"你好"}]})"));
    client->startTranscript(source, 0, 2000, false, {});
    ASSERT_TRUE(waitForEnding());
    ASSERT_TRUE(outcome.transcript.has_value()) << outcome.failures.join(' ').toStdString();
    EXPECT_EQ(outcome.transcript->value("jobId").toString(), QStringLiteral("job-1"));
    EXPECT_EQ(outcome.transcript->value("cues").toArray().size(), 1);
    // A stage named by the service is shown as it is, and a running poll without one falls back to
    // the standard text.
    EXPECT_EQ(outcome.messages,
        (QStringList{
            "提取音频", "正在上传音频…", "字幕识别排队中 · 前方 3 个任务", "对齐时间", "识别字幕", "下载字幕"}));
    EXPECT_TRUE(requestsWith("GET", jobPath + QStringLiteral("/results/transcript")).isEmpty());
    test::settle();
    for (const FakeHttpServer::Request& request : serviceRequests())
        EXPECT_NE(request.method, QByteArray("DELETE")) << request.path.toStdString();
}

struct EndingCase {
    const char* name;
    bool transcript;
    QByteArray finalStatus;
    // Registered for every row, but for a failed or cancelled status the expected text comes from
    // the status alone.
    Reply result;
    QString text;
};

void PrintTo(const EndingCase& row, std::ostream* out)
{
    *out << row.name;
}

class SeparationEndings : public SeparationClientTest, public ::testing::WithParamInterface<EndingCase> { };

// Every failed ending after the id came back names the job in its DELETE and leaves no output.
TEST_P(SeparationEndings, AFailedEndingDropsTheJobAndLeavesTheOutputAlone)
{
    const EndingCase& row = GetParam();
    // A file already in place shows that a failed job neither overwrites nor removes it.
    test::writeFile(output, "earlier result");
    scriptJob(row.transcript ? QStringLiteral("/v1/transcriptions") : QStringLiteral("/v1/jobs"), {row.finalStatus});
    server.on("GET", jobPath + (row.transcript ? QStringLiteral("/transcript") : QStringLiteral("/results/vocals")),
        row.result);
    if (row.transcript)
        client->startTranscript(source, 0, 1000, false, {});
    else
        startSeparation();
    ASSERT_TRUE(waitForEnding());
    EXPECT_EQ(outcome.failures, QStringList{row.text});
    EXPECT_TRUE(outcome.completedPath.isEmpty());
    EXPECT_FALSE(outcome.transcript.has_value());
    ASSERT_TRUE(waitForRequest("DELETE", jobPath));
    // Once the id is known, the DELETE goes to the job's own path and carries no x-request-id,
    // unlike a drop by nonce.
    EXPECT_TRUE(requestsWith("DELETE", jobPath).first().header("x-request-id").isEmpty());
    EXPECT_EQ(test::readFile(output), QByteArray("earlier result"));
    // Listing the folder also catches a partial download left beside the output.
    EXPECT_EQ(QDir(QFileInfo(output).path()).entryList(QDir::Files), QStringList{QStringLiteral("vocals.wav")});
    EXPECT_TRUE(extractionFolders().isEmpty());
    EXPECT_TRUE(Account::instance()->loggedIn());
}

Reply redirect()
{
    // The body is not empty, so a client that took the 302 for a success would have something to
    // store and would fail the test.
    Reply reply = Reply::bytes("moved elsewhere, not the result", 302);
    reply.headers.append({QByteArrayLiteral("Location"), QByteArrayLiteral("http://127.0.0.1:9/elsewhere")});
    return reply;
}

const QByteArray succeeded = R"({"status":"succeeded"})";

// The service's reason is appended to the prefix, and without one the prefix stands alone. A 204
// is a success status yet still counts as a failed download, and [1,2] is valid JSON but not the
// object a transcript has to be.
INSTANTIATE_TEST_SUITE_P(Endings, SeparationEndings,
    ::testing::Values(EndingCase{"ServiceFailure", false, R"({"status":"failed","error":"模型超时"})",
                          Reply::bytes("x"), QStringLiteral("处理失败：模型超时")},
        EndingCase{"CancelledWithoutReason", false, R"({"status":"cancelled"})", Reply::bytes("x"),
            QStringLiteral("处理失败：")},
        EndingCase{"AudioRedirect", false, succeeded, redirect(), QStringLiteral("下载分离结果失败。")},
        EndingCase{"AudioNoContent", false, succeeded, Reply::bytes("", 204), QStringLiteral("下载分离结果失败。")},
        EndingCase{"AudioMissing", false, succeeded, Reply::json(R"({"detail":"gone"})", 404),
            QStringLiteral("下载分离结果失败。")},
        EndingCase{"TranscriptRedirect", true, succeeded, redirect(), QStringLiteral("下载字幕结果失败。")},
        EndingCase{"TranscriptNoContent", true, succeeded, Reply::bytes("", 204), QStringLiteral("下载字幕结果失败。")},
        EndingCase{
            "TranscriptNotAnObject", true, succeeded, Reply::json("[1,2]"), QStringLiteral("下载字幕结果失败。")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SeparationClientTest, FailedRepliesSayWhatTheServiceSaid)
{
    struct Row {
        const char* name;
        Reply submit;
        Reply poll;
        QString text; // a prefix when the text ends in a network error
        bool prefixOnly;
    };
    // The rows show where the text comes from: a detail string, detail.message, or the sign-in
    // request for the code login_required. When the body offers none of these, the HTTP status is
    // put into words after a prefix that names the failed step.
    const QList<Row> rows{
        {"submit refused with a reason", Reply::json(R"({"detail":"额度已用完"})", 429), Reply::json("{}"),
            QStringLiteral("额度已用完"), false},
        {"submit refused with a sign-in code", Reply::json(R"({"detail":{"code":"login_required"}})", 403),
            Reply::json("{}"), QStringLiteral("请先登录"), false},
        {"submit refused without a reason", Reply::json("oops", 500), Reply::json("{}"),
            QStringLiteral("提交任务失败："), true},
        {"one failed poll ends the job", Reply::json(R"({"id":"job-1"})"),
            Reply::json(R"({"detail":{"message":"维护中"}})", 503), QStringLiteral("维护中"), false},
        {"a failed poll without a reason", Reply::json(R"({"id":"job-1"})"), Reply::json("[]", 500),
            QStringLiteral("查询任务失败："), true},
        {"submit refused, told by its status", Reply::json("oops", 503), Reply::json("{}"),
            QStringLiteral("提交任务失败：服务暂时不可用（HTTP 503）"), false},
        {"a poll refused, told by its status", Reply::json(R"({"id":"job-1"})"), Reply::json("[]", 404),
            QStringLiteral("查询任务失败：服务拒绝了请求（HTTP 404）"), false},
    };
    for (const Row& row : rows) {
        server.on("POST", "/v1/jobs", row.submit);
        server.on("GET", jobPath, row.poll);
        outcome = {};
        startSeparation();
        ASSERT_TRUE(waitForEnding()) << row.name;
        ASSERT_EQ(outcome.failures.size(), 1) << row.name;
        // Such rows only ask that something follows the prefix; the rows with 503 and 404 pin down
        // full texts of that kind.
        if (row.prefixOnly) {
            EXPECT_TRUE(outcome.failures.first().startsWith(row.text)) << row.name;
            EXPECT_GT(outcome.failures.first().size(), row.text.size()) << row.name;
        } else {
            EXPECT_EQ(outcome.failures.first(), row.text) << row.name;
        }
    }
    // The 403 with a sign-in code asks for a login in its text but does not end the current one.
    EXPECT_TRUE(Account::instance()->loggedIn());
}

// A service out of reach is said so in the interface's words, not in the network layer's.
TEST_F(SeparationClientTest, AServiceOutOfReachIsSaidInTheInterfaceWords)
{
    // The new login names a service address that refuses connections. Extraction still succeeds,
    // so the failure comes from the submission and carries its prefix.
    signIn(test::loginReply(test::inOneHour(), test::refusingUrl()));
    startSeparation();
    ASSERT_TRUE(waitForEnding());
    EXPECT_EQ(outcome.failures, QStringList{QStringLiteral("提交任务失败：无法连接服务")});
}

TEST_F(SeparationClientTest, OnlyIdsOfTheIdRuleAreFollowed)
{
    struct Row {
        const char* name;
        QJsonValue id;
        bool accepted;
    };
    // Accepted ids have at most 120 characters drawn from letters, digits, underscore and hyphen.
    // The id becomes part of request paths, where a slash would change which resource is
    // addressed. The last row sits exactly on the limit: 6 + 114 = 120.
    const QList<Row> rows{
        {"a slash", QStringLiteral("job/../../v1/admin"), false},
        {"a space", QStringLiteral("job 1"), false},
        {"empty", QStringLiteral(""), false},
        {"121 characters", QString(121, QLatin1Char('a')), false},
        {"a number", 7, false},
        {"missing", QJsonValue::Undefined, false},
        {"120 characters of the rule", QStringLiteral("aZ09_-") + QString(114, QLatin1Char('x')), true},
    };
    for (const Row& row : rows) {
        QJsonObject reply;
        // For the missing row the key is left out, so the reply is an empty object.
        if (!row.id.isUndefined())
            reply.insert(QStringLiteral("id"), row.id);
        server.on("POST", "/v1/jobs", Reply::json(test::compact(reply)));
        // toString gives an empty string for the number and for the missing id, so those rows
        // register just the bare prefix.
        server.on("GET", QStringLiteral("/v1/jobs/") + row.id.toString(), test::hanging());
        server.clearRequests();
        outcome = {};
        startSeparation();
        // Read while the job runs, because the refused rows need it for the DELETE after the job
        // has ended.
        const QString nonce = client->requestNonce();
        if (row.accepted) {
            // Polling under the id shows that it was accepted. The hanging poll then holds the job
            // there until it is cancelled.
            ASSERT_TRUE(waitForRequest("GET", QStringLiteral("/v1/jobs/") + row.id.toString())) << row.name;
            client->cancel();
            ASSERT_TRUE(waitForRequest("DELETE", QStringLiteral("/v1/jobs/") + row.id.toString())) << row.name;
            EXPECT_TRUE(outcome.failures.isEmpty()) << row.name;
            continue;
        }
        ASSERT_TRUE(waitForEnding()) << row.name;
        EXPECT_EQ(outcome.failures, QStringList{QStringLiteral("服务未返回任务编号。")}) << row.name;
        // The service may have created a job although its id is unusable, so the submission is
        // dropped by nonce.
        ASSERT_TRUE(waitForRequest("DELETE", QStringLiteral("/v1/requests/") + nonce)) << row.name;
        const QList<FakeHttpServer::Request> sent = serviceRequests();
        EXPECT_EQ(sent.size(), 2) << row.name; // the submission and its DELETE, nothing with the id
    }
}

struct ExpiryCase {
    const char* name;
    bool signedInAgain;
    bool stillSignedIn;
};

void PrintTo(const ExpiryCase& row, std::ostream* out)
{
    *out << row.name;
}

class SeparationExpiry : public SeparationClientTest, public ::testing::WithParamInterface<ExpiryCase> { };

// A 401 ends the login only while the account still holds the token the job started with.
TEST_P(SeparationExpiry, AnUnauthorisedPollExpiresTheJobsOwnToken)
{
    server.on("POST", "/v1/jobs", Reply::json(R"({"id":"job-1"})"));
    const bool again = GetParam().signedInAgain;
    server.on("GET", jobPath, [again](const FakeHttpServer::Request&) {
        // Held back as queued until the second login holds its own token.
        if (again && Account::instance()->serviceToken() == QLatin1String(test::testServiceToken))
            return Reply::json(R"({"status":"queued"})");
        return Reply::json(R"({"detail":"令牌无效"})", 401);
    });
    startSeparation();
    if (again) {
        // The first poll proves that the job was submitted under the first login, before
        // signInAgain replaces the token.
        ASSERT_TRUE(waitForRequest("GET", jobPath));
        signInAgain();
    }
    ASSERT_TRUE(waitForEnding());
    EXPECT_EQ(outcome.failures, QStringList{QStringLiteral("令牌无效")});
    // Both rows end with the same failure text; only the state of the account tells them apart.
    EXPECT_EQ(Account::instance()->loggedIn(), GetParam().stillSignedIn);
}

INSTANTIATE_TEST_SUITE_P(Logins, SeparationExpiry,
    ::testing::Values(ExpiryCase{"SameLogin", false, false}, ExpiryCase{"LaterLogin", true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SeparationClientTest, AnUnauthorisedDownloadAsksForASignIn)
{
    scriptJob(QStringLiteral("/v1/jobs"), {succeeded});
    // This 401 has no detail, so the standard sign-in text appears where the polling test shows
    // the service's own words. The login ends here too.
    server.on("GET", jobPath + QStringLiteral("/results/vocals"), Reply::json("{}", 401));
    startSeparation();
    ASSERT_TRUE(waitForEnding());
    EXPECT_EQ(outcome.failures, QStringList{QStringLiteral("请先登录")});
    EXPECT_FALSE(Account::instance()->loggedIn());
    EXPECT_FALSE(QFile::exists(output));
}

TEST_F(SeparationClientTest, TheTranscriptIsCappedAtSixteenMebibytes)
{
    // The cap is inclusive: 16777216 bytes must be accepted, and one more must fail.
    constexpr qsizetype cap = 16 * 1024 * 1024;
    const QByteArray head = R"({"language":"zh","pad":")";
    const QByteArray tail = R"("})";
    for (const qsizetype size : {cap, cap + 1}) {
        server.clearRequests();
        outcome = {};
        // The fixed parts take 24 and 2 bytes, so the padding is 16777190 characters at the cap.
        // Both bodies are valid JSON, which leaves the size as the only difference.
        QByteArray body = head + QByteArray(size - head.size() - tail.size(), 'x') + tail;
        ASSERT_EQ(body.size(), size);
        scriptJob(QStringLiteral("/v1/transcriptions"), {succeeded});
        server.on("GET", jobPath + QStringLiteral("/transcript"), Reply::json(body));
        client->startTranscript(source, 0, 1000, false, {});
        // The limit is given explicitly because each pass moves a body of about 16 MiB.
        ASSERT_TRUE(waitUntil([this] { return outcome.endings() > 0; }, 60000)) << size;
        if (size == cap) {
            ASSERT_TRUE(outcome.transcript.has_value()) << outcome.failures.join(' ').toStdString();
            EXPECT_EQ(outcome.transcript->value("language").toString(), QStringLiteral("zh"));
            continue;
        }
        ASSERT_EQ(outcome.failures.size(), 1);
        // Either text passes. The test fixes that one byte over the cap fails the job, not which
        // of the two messages reports it.
        EXPECT_TRUE(outcome.failures.first() == QStringLiteral("下载字幕结果失败。")
            || outcome.failures.first() == QStringLiteral("字幕结果超过容量上限。"))
            << outcome.failures.first().toStdString();
    }
}

// ---- Cancellation ----

TEST_F(SeparationClientTest, NothingIsEmittedAfterCancelInAnyPhase)
{
    struct Row {
        const char* name;
        const char* hangingMethod;
        QString hangingPath;
        QString deletePath; // empty: the nonce
    };
    const QList<Row> rows{
        {"uploading", "POST", QStringLiteral("/v1/jobs"), {}},
        {"polling", "GET", jobPath, jobPath},
        {"downloading", "GET", jobPath + QStringLiteral("/results/vocals"), jobPath},
    };
    Reply stalled = Reply::bytes(QByteArray(100000, 'a'));
    stalled.stallAfterBytes = 1000;
    for (const Row& row : rows) {
        scriptJob(QStringLiteral("/v1/jobs"), {succeeded});
        server.on("GET", jobPath + QStringLiteral("/results/vocals"), stalled);
        // Has to come after the scripted replies, since it takes the place of the one at which the
        // row's job should stand still.
        server.on(row.hangingMethod, row.hangingPath, test::hanging());
        server.clearRequests();
        outcome = {};
        startSeparation();
        ASSERT_TRUE(waitForRequest(row.hangingMethod, row.hangingPath)) << row.name;
        const QString nonce = client->requestNonce();
        const Outcome before = outcome;
        client->cancel();
        // While uploading, no id has come back, so the DELETE names the nonce. In the other two
        // phases the id is known and the job path is used.
        const QString deletePath = row.deletePath.isEmpty() ? QStringLiteral("/v1/requests/") + nonce : row.deletePath;
        ASSERT_TRUE(waitForRequest("DELETE", deletePath)) << row.name;
        test::settle();
        EXPECT_EQ(outcome.messages, before.messages) << row.name;
        EXPECT_EQ(outcome.endings(), 0) << row.name;
        // The one extra entry is the changed signal of cancel itself; the messages and the endings
        // stay as they were.
        EXPECT_EQ(outcome.progress.size(), before.progress.size() + 1) << row.name;
        EXPECT_FALSE(client->busy()) << row.name;
        EXPECT_FALSE(QFile::exists(output)) << row.name;
        EXPECT_TRUE(extractionFolders().isEmpty()) << row.name;
    }
}

TEST_F(SeparationClientTest, CancelWhenIdleOnlyAnnouncesItself)
{
    client->cancel();
    // The signal comes even though nothing was running, with progress at -1. There is neither an
    // id nor a nonce to drop, so no DELETE is sent.
    EXPECT_EQ(outcome.progress, QList<double>{-1.0});
    test::settle();
    EXPECT_TRUE(serviceRequests().isEmpty());
}

} // namespace
} // namespace tesk
