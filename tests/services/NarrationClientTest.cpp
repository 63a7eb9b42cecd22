/*
 * Runs NarrationClient against a fake HTTP server and checks the requests it sends and the signals
 * it emits, for speech and for music. A job is a POST answered with an id, GET polls until a
 * status ends them, then a GET of the audio, which is stored at the output path. The fixture
 * copies the client's signals into its own fields; tests wait for a request or an ending and then
 * compare them. Cancelling or deleting the client in mid-job leads to a DELETE, which uses the job
 * id once known and the request id before.
 */
#include "services/NarrationClient.h"
#include "SpeechTestSupport.h"
#include "app/UiLanguage.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <optional>

namespace tesk {
namespace {

using test::FakeHttpServer;
using test::waitUntil;
using Reply = FakeHttpServer::Reply;

const QString jobPath = QStringLiteral("/v1/jobs/job-7");

// A null duration leaves the header out altogether; an empty but non-null one would still send it,
// with no value. The body is filler, since the tests look at its length and at its unchanged
// arrival.
Reply audioResult(qsizetype bytes, const QByteArray& duration)
{
    Reply reply = Reply::bytes(QByteArray(bytes, 'w'));
    if (!duration.isNull())
        reply.headers.append({QByteArrayLiteral("X-Tesk-Duration-Ms"), duration});
    return reply;
}

// One progress signal. The client gives -1 when there is no number to show, so comparisons use it
// as it stands; the defaulted equality compares the doubles exactly.
struct Stage {
    QString text;
    double progress;
    bool operator==(const Stage&) const = default;
};

class NarrationClientTest : public test::SpeechServiceTest {
protected:
    void SetUp() override
    {
        test::SpeechServiceTest::SetUp();
        output = path(QStringLiteral("Media/narration.wav"));
        client = makeClient();
    }

    void TearDown() override
    {
        // Goes before the base teardown: deleting a client in mid-job sends a DELETE, which still
        // needs the server to answer it.
        client.reset();
        // Cancellation requests run on managers of the application's; each goes once answered.
        EXPECT_TRUE(waitUntil([] {
            return QCoreApplication::instance()
                ->findChildren<QNetworkAccessManager*>(Qt::FindDirectChildrenOnly)
                .isEmpty();
        }));
        test::SpeechServiceTest::TearDown();
    }

    std::unique_ptr<NarrationClient> makeClient()
    {
        auto made = std::make_unique<NarrationClient>();
        made->setTiming({20, 30000});
        // The lambdas capture the fixture without a context object, so these connections last as
        // long as the client. That works because the client is a member and goes before the
        // fixture does.
        QObject::connect(made.get(), &NarrationClient::completed, [this](const QString& p, qint64 duration) {
            completedPath = p;
            completedDuration = duration;
        });
        QObject::connect(made.get(), &NarrationClient::failed, [this](const QString& t) { failures << t; });
        QObject::connect(made.get(), &NarrationClient::progress, [this](const QString& stage, double progress) {
            stages << Stage{stage, progress};
        });
        return made;
    }

    // Accepts the submission as job-7, answers the polls with the statuses in turn (the last
    // for good) and serves the result.
    void scriptJob(const QString& submitPath, const QList<QByteArray>& statuses, const Reply& result)
    {
        server.on("POST", submitPath, Reply::json(R"({"id":"job-7"})"));
        // Shared because the server keeps the handler after scriptJob has returned.
        auto served = std::make_shared<int>(0);
        server.on("GET", jobPath, [statuses, served](const FakeHttpServer::Request&) {
            // With two statuses, polls 0, 1, 2 and 3 get entries 0, 1, 1 and 1. The list must not
            // be empty, since the index would then be -1.
            const int at = std::min<int>((*served)++, int(statuses.size()) - 1);
            return Reply::json(statuses.at(at));
        });
        server.on("GET", jobPath + QStringLiteral("/audio"), result);
    }

    void speak(const QByteArray& reference = {})
    {
        client->start(QStringLiteral("你好"), QStringLiteral("voice-3"), QStringLiteral("2"), QStringLiteral("zh"),
            output, reference);
    }

    // Returns on success as well as on failure, so a test still has to check which came. Anything
    // left over from an earlier row would end the wait at once, hence reset() first.
    bool waitForEnding()
    {
        return waitUntil([this] { return !completedPath.isEmpty() || !failures.isEmpty(); });
    }

    // Clears what was recorded but touches neither the client, its job nor the output file. Rows
    // therefore wait for the old job's DELETE or ending before they come round to this, or its
    // late signals and requests would count for the next row.
    void reset()
    {
        server.clearRequests();
        completedPath.clear();
        completedDuration = 0;
        failures.clear();
        stages.clear();
    }

    // Sees just what has arrived so far, so callers settle first to give a stray DELETE time.
    bool noDeleteSent() const
    {
        for (const FakeHttpServer::Request& request : serviceRequests())
            if (request.method == "DELETE")
                return false;
        return true;
    }

    QString output;
    std::unique_ptr<NarrationClient> client;
    QString completedPath;
    qint64 completedDuration = 0;
    // A list, so that a second failed signal breaks the comparison instead of overwriting the
    // first.
    QStringList failures;
    QList<Stage> stages;
};

TEST_F(NarrationClientTest, TheSpeechRequestCarriesTheReferenceOnlyWhenGiven)
{
    // With the POST left hanging no job id arrives, which forces the later DELETE to use the
    // request id.
    server.on("POST", "/v1/tts", test::hanging());
    // The explicit length is needed because the first byte is zero: measured as a C string the
    // recording would be empty. Four raw bytes plus the four of " pcm" make 8.
    const QByteArray pcm("\x00\x01\x02\xfe pcm", 8);
    for (const QByteArray& reference : {QByteArray(), pcm}) {
        reset();
        client = makeClient();
        speak(reference);
        EXPECT_EQ(stages, (QList<Stage>{Stage{translated(QStringLiteral("提交朗读")), -1}}));
        ASSERT_TRUE(waitForRequest("POST", "/v1/tts"));
        const FakeHttpServer::Request sent = requestsWith("POST", "/v1/tts").first();
        EXPECT_EQ(sent.header("content-type"), QByteArray("application/json"));
        EXPECT_EQ(sent.header("authorization"), QByteArray("Bearer ") + test::testServiceToken);
        EXPECT_EQ(sent.header("x-request-id"), client->requestId().toLatin1());
        QJsonObject expected{{"text", "你好"}, {"voiceId", "voice-3"}, {"voiceVersion", "2"}, {"language", "zh"}};
        // consent and referencePcm appear together or not at all; comparing whole objects also
        // catches an unexpected key.
        if (!reference.isEmpty()) {
            expected.insert("consent", true);
            expected.insert("referencePcm", QString::fromLatin1(pcm.toBase64()));
        }
        EXPECT_EQ(test::parsed(sent.body), expected);
        // Deleted while the submission is out: the request is named by its id.
        const QString requestId = client->requestId();
        client.reset();
        ASSERT_TRUE(waitForRequest("DELETE", QStringLiteral("/v1/requests/") + requestId));
        // Speech gives no value for the service query, unlike music, which sends service=music.
        EXPECT_TRUE(requestsWith("DELETE", QStringLiteral("/v1/requests/") + requestId)
                        .first()
                        .query.queryItemValue(QStringLiteral("service"))
                        .isEmpty());
        EXPECT_TRUE(failures.isEmpty());
    }
}

TEST_F(NarrationClientTest, TheMusicFormStreamsTheGivenRecordings)
{
    server.on("POST", "/v1/music", test::hanging());
    const QString source = path(QStringLiteral("source.wav"));
    const QString reference = path(QStringLiteral("reference.mp3"));
    test::writeFile(source, "source bytes");
    test::writeFile(reference, "reference bytes");
    const QVariantMap options{
        {QStringLiteral("prompt"), QStringLiteral("轻快的钢琴")}, {QStringLiteral("seconds"), 30}};
    struct Row {
        const char* name;
        QString source;
        QString reference;
        QList<QByteArray> dispositions;
        QList<QByteArray> bodies;
    };
    // QJsonObject keeps its keys sorted, so these bytes do not depend on the order in which the
    // options were inserted.
    const QByteArray optionsBody = QJsonDocument(QJsonObject::fromVariantMap(options)).toJson(QJsonDocument::Compact);
    const QList<Row> rows{
        {"options alone", {}, {}, {"form-data; name=\"options\""}, {optionsBody}},
        {"a source", source, {}, {"form-data; name=\"options\"", "form-data; name=\"source\"; filename=\"audio\""},
            {optionsBody, "source bytes"}},
        {"source and reference", source, reference,
            {"form-data; name=\"options\"", "form-data; name=\"source\"; filename=\"audio\"",
                "form-data; name=\"reference\"; filename=\"audio\""},
            {optionsBody, "source bytes", "reference bytes"}},
    };
    for (const Row& row : rows) {
        reset();
        client = makeClient();
        ASSERT_TRUE(client->startMusic(options, row.source, row.reference, output)) << row.name;
        EXPECT_EQ(stages, (QList<Stage>{Stage{translated(QStringLiteral("提交音乐生成")), -1}})) << row.name;
        ASSERT_TRUE(waitForRequest("POST", "/v1/music")) << row.name;
        const QList<test::FormPart> parts = test::formParts(requestsWith("POST", "/v1/music").first());
        EXPECT_EQ(test::dispositions(parts), row.dispositions) << row.name;
        // value(i) yields an empty body past the end, so a surplus part shows as a mismatch and
        // not as an out-of-range access.
        for (qsizetype i = 0; i < parts.size(); ++i) {
            EXPECT_EQ(parts[i].body, row.bodies.value(i)) << row.name;
            // The options part carries no content type, while recordings are sent as plain bytes
            // whatever their extension; the dispositions likewise say "audio" and not source.wav
            // or reference.mp3.
            EXPECT_EQ(parts[i].contentType, i == 0 ? QByteArray() : QByteArray("application/octet-stream")) << row.name;
        }
        const QString requestId = client->requestId();
        client->cancel();
        ASSERT_TRUE(waitForRequest("DELETE", QStringLiteral("/v1/requests/") + requestId)) << row.name;
        EXPECT_EQ(requestsWith("DELETE", QStringLiteral("/v1/requests/") + requestId)
                      .first()
                      .query.queryItemValue(QStringLiteral("service")),
            QStringLiteral("music"))
            << row.name;
    }
}

TEST_F(NarrationClientTest, RefusalsLeaveARunningJobAlone)
{
    server.on("POST", "/v1/tts", test::hanging());
    speak();
    ASSERT_TRUE(waitForRequest("POST", "/v1/tts"));
    const QString requestId = client->requestId();
    // The unreadable recording is found first, even while busy.
    EXPECT_FALSE(client->startMusic({}, path(QStringLiteral("missing.wav")), {}, output));
    EXPECT_EQ(failures, QStringList{translated(QStringLiteral("无法读取所选音频文件"))});
    EXPECT_FALSE(client->startMusic({}, temp.path(), {}, output)); // a folder is no recording
    EXPECT_EQ(failures.size(), 2);
    // From here on the requests are refused for being busy, and silently: no stage and no failure.
    // The counts taken before show that the running job's listeners notice nothing.
    const qsizetype before = stages.size();
    EXPECT_FALSE(client->startMusic({}, {}, {}, output));
    speak();
    EXPECT_EQ(stages.size(), before);
    EXPECT_EQ(failures.size(), 2);
    EXPECT_TRUE(client->busy());
    EXPECT_EQ(client->requestId(), requestId);
    // Absence can be checked only after a pause, or a request still on its way would be missed.
    test::settle();
    EXPECT_TRUE(requestsWith("POST", "/v1/music").isEmpty());
    EXPECT_EQ(requestsWith("POST", "/v1/tts").size(), 1);
    EXPECT_TRUE(noDeleteSent());
}

TEST_F(NarrationClientTest, SignedOutTheJobIsRefused)
{
    Account::instance()->logout();
    speak();
    // Emitted within the call, so there is no wait; the refusal comes before any network request,
    // as the empty request list shows further down.
    EXPECT_EQ(failures, QStringList{translated(QStringLiteral("请先登录"))});
    EXPECT_FALSE(client->startMusic({}, {}, {}, output));
    EXPECT_EQ(failures.size(), 2);
    EXPECT_FALSE(client->busy());
    test::settle();
    EXPECT_TRUE(serviceRequests().isEmpty());
}

TEST_F(NarrationClientTest, OnlyIdsOfTheIdRuleAreFollowed)
{
    struct Row {
        const char* name;
        QJsonValue id;
        bool music;
        bool accepted;
    };
    // An id has 1 to 120 characters from letters, digits, underscore and hyphen: 120 pass, 121 do
    // not. The id becomes part of the poll's path, where job/7 would name another resource.
    const QList<Row> rows{
        {"a slash", QStringLiteral("job/7"), false, false},
        {"a space", QStringLiteral("job 7"), true, false},
        {"empty", QStringLiteral(""), false, false},
        {"121 characters", QString(121, QLatin1Char('b')), true, false},
        {"a number", 7, false, false},
        {"missing", QJsonValue::Undefined, true, false},
        {"letters, digits, underscores and hyphens", QStringLiteral("Job_7-a"), false, true},
        {"120 characters", QString(120, QLatin1Char('c')), true, true},
    };
    for (const Row& row : rows) {
        reset();
        QJsonObject reply;
        if (!row.id.isUndefined())
            reply.insert(QStringLiteral("id"), row.id);
        const QString submitPath = row.music ? QStringLiteral("/v1/music") : QStringLiteral("/v1/tts");
        server.on("POST", submitPath, Reply::json(test::compact(reply)));
        const QString polled = QStringLiteral("/v1/jobs/") + row.id.toString();
        server.on("GET", polled, test::hanging());
        if (row.music)
            ASSERT_TRUE(client->startMusic({}, {}, {}, output)) << row.name;
        else
            speak();
        const QString requestId = client->requestId();
        if (row.accepted) {
            ASSERT_TRUE(waitForRequest("GET", polled)) << row.name;
            client->cancel();
            ASSERT_TRUE(waitForRequest("DELETE", polled)) << row.name;
            EXPECT_TRUE(failures.isEmpty()) << row.name;
            continue;
        }
        ASSERT_TRUE(waitForEnding()) << row.name;
        EXPECT_EQ(failures,
            QStringList{translated(
                row.music ? QStringLiteral("服务未返回音乐任务编号") : QStringLiteral("服务未返回朗读任务编号"))})
            << row.name;
        // Without a usable job id the job is dropped under the request id; the service may have
        // accepted it although its reply could not be used.
        const QString deletePath = QStringLiteral("/v1/requests/") + requestId;
        ASSERT_TRUE(waitForRequest("DELETE", deletePath)) << row.name;
        EXPECT_EQ(requestsWith("DELETE", deletePath).first().query.queryItemValue(QStringLiteral("service")),
            row.music ? QStringLiteral("music") : QString())
            << row.name;
        EXPECT_EQ(requestsWith("DELETE", deletePath).first().header("x-request-id"), requestId.toLatin1());
        // The POST and the DELETE: the refused id was never polled.
        EXPECT_EQ(serviceRequests().size(), 2) << row.name;
    }
}

TEST_F(NarrationClientTest, ThreeFailedPollsInARowAreTolerated)
{
    struct Row {
        const char* name;
        int failing;
        int status;
        bool completes;
    };
    const QList<Row> rows{
        {"three failures, then good polls", 3, 503, true},
        {"four failures end the job", 4, 503, false},
        {"four unauthorised polls end the job, not the login", 4, 401, false},
    };
    for (const Row& row : rows) {
        reset();
        auto served = std::make_shared<int>(0);
        server.on("POST", "/v1/tts", Reply::json(R"({"id":"job-7"})"));
        server.on("GET", jobPath, [row, served](const FakeHttpServer::Request&) {
            // For failing = 3, polls 0 to 2 fail and poll 3 succeeds; for failing = 4, polls 0 to
            // 3 fail and there is no fifth. Either way four polls are counted, and just the ending
            // differs.
            if ((*served)++ < row.failing)
                return Reply::json("{}", row.status);
            return Reply::json(R"({"status":"succeeded"})");
        });
        server.on("GET", jobPath + QStringLiteral("/audio"), audioResult(100, "2000"));
        speak();
        ASSERT_TRUE(waitForEnding()) << row.name;
        if (row.completes) {
            EXPECT_TRUE(failures.isEmpty()) << row.name;
            EXPECT_EQ(completedPath, output) << row.name;
            EXPECT_EQ(requestsWith("GET", jobPath).size(), 4) << row.name;
        } else {
            EXPECT_EQ(failures, QStringList{translated(QStringLiteral("朗读状态查询失败"))}) << row.name;
            EXPECT_EQ(requestsWith("GET", jobPath).size(), 4) << row.name;
            ASSERT_TRUE(waitForRequest("DELETE", jobPath)) << row.name;
        }
        // A 401 on a poll ends the job but keeps the login, unlike a 401 on the submission.
        EXPECT_TRUE(Account::instance()->loggedIn()) << row.name;
    }
}

TEST_F(NarrationClientTest, StatusRepliesBecomeStagesAndEndings)
{
    struct Row {
        const char* name;
        bool music;
        QByteArray status;
        std::optional<Stage> stage;
        QString failure;
    };
    // A missing "ahead" counts as 0, and a progress that is no number, such as "half", becomes -1.
    // An unknown status is treated as running. The service's error text is used as given, even
    // when empty; the default wording steps in when the key is absent.
    const QList<Row> rows{
        {"queued without a progress", false, R"({"status":"queued","ahead":2})",
            Stage{translated(QStringLiteral("朗读排队中 · 前方 %n 个任务"), 2), -1}, {}},
        {"queued music with a progress", true, R"({"status":"queued","progress":0.1})",
            Stage{translated(QStringLiteral("音乐排队中 · 前方 %n 个任务"), 0), 0.1}, {}},
        {"running with the service's stage", false, R"({"status":"running","stage":"Warming up","progress":0.4})",
            Stage{QStringLiteral("Warming up"), 0.4}, {}},
        {"running music without a stage", true, R"({"status":"running","progress":"half"})",
            Stage{translated(QStringLiteral("生成音乐")), -1}, {}},
        {"an unknown status", false, R"({"status":"warming"})", Stage{translated(QStringLiteral("合成语音")), -1}, {}},
        {"failed with the service's reason", false, R"({"status":"failed","error":"声音不可用"})", std::nullopt,
            QStringLiteral("声音不可用")},
        {"failed with an empty reason", true, R"({"status":"failed","error":""})", std::nullopt, QString("")},
        {"cancelled without a reason", false, R"({"status":"cancelled"})", std::nullopt,
            translated(QStringLiteral("朗读失败"))},
        {"failed music without a reason", true, R"({"status":"failed"})", std::nullopt,
            translated(QStringLiteral("音乐生成失败"))},
    };
    for (const Row& row : rows) {
        reset();
        scriptJob(row.music ? QStringLiteral("/v1/music") : QStringLiteral("/v1/tts"), {row.status}, Reply::bytes(""));
        if (row.music)
            ASSERT_TRUE(client->startMusic({}, {}, {}, output));
        else
            speak();
        if (row.stage) {
            // Stage 0 is the submission and stage 1 the first poll. The scripted status repeats,
            // so more may follow before the cancel.
            ASSERT_TRUE(waitUntil([this] { return stages.size() >= 2; })) << row.name;
            EXPECT_EQ(stages.at(1), *row.stage) << row.name;
            EXPECT_TRUE(failures.isEmpty()) << row.name;
            client->cancel();
            ASSERT_TRUE(waitForRequest("DELETE", jobPath)) << row.name;
            continue;
        }
        ASSERT_TRUE(waitForEnding()) << row.name;
        EXPECT_EQ(failures, QStringList{row.failure}) << row.name;
        // A job the service itself calls failed or cancelled is dropped with a DELETE too.
        ASSERT_TRUE(waitForRequest("DELETE", jobPath)) << row.name;
    }
}

TEST_F(NarrationClientTest, TheResultNeedsADurationAndMoreThanAHeader)
{
    struct Row {
        const char* name;
        Reply result;
        qint64 duration; // 0: the download fails
    };
    Reply redirect = audioResult(100, "2000");
    // Body and duration would pass, which makes the status alone the reason for the failure: the
    // redirect is not followed.
    redirect.status = 302;
    redirect.headers.append({QByteArrayLiteral("Location"), QByteArrayLiteral("http://127.0.0.1:9/elsewhere")});
    // Refused on its declared length, before a byte of it is stored.
    Reply huge = audioResult(0, "1500");
    // 3 × 1,073,741,824 = 3,221,225,472 bytes, more than a 32-bit int holds, hence the cast before
    // the shift.
    huge.streamBytes = qint64(3) << 30;
    // 44 bytes are the least accepted and 43 fall short. The entire duration header has to parse
    // to a positive number: "0" and "12ms" fail although 5000 bytes came with them.
    const QList<Row> rows{
        {"44 bytes and a duration", audioResult(44, "1500"), 1500},
        {"a declared 3 GiB", huge, 0},
        {"43 bytes", audioResult(43, "1500"), 0},
        {"a zero duration", audioResult(5000, "0"), 0},
        {"a malformed duration", audioResult(5000, "12ms"), 0},
        {"no duration header", audioResult(5000, QByteArray()), 0},
        {"a redirect", redirect, 0},
        {"no content", Reply::bytes("", 204), 0},
    };
    // An earlier file at the destination shows whether a failed download touches it.
    test::writeFile(output, "earlier narration");
    for (const Row& row : rows) {
        reset();
        scriptJob(QStringLiteral("/v1/tts"), {R"({"status":"succeeded"})"}, row.result);
        speak();
        ASSERT_TRUE(waitForEnding()) << row.name;
        if (row.duration > 0) {
            EXPECT_TRUE(failures.isEmpty()) << row.name;
            EXPECT_EQ(completedPath, output) << row.name;
            EXPECT_EQ(completedDuration, row.duration) << row.name;
            EXPECT_EQ(test::readFile(output), row.result.body) << row.name;
            EXPECT_FALSE(client->busy());
            // Done: a later cancel has nothing to tell the service.
            client->cancel();
            test::settle();
            EXPECT_TRUE(noDeleteSent()) << row.name;
            test::writeFile(output, "earlier narration");
            continue;
        }
        EXPECT_EQ(failures, QStringList{translated(QStringLiteral("朗读音频下载失败"))}) << row.name;
        EXPECT_EQ(test::readFile(output), QByteArray("earlier narration")) << row.name;
        // The folder listing would reveal a partial or temporary file left next to the result.
        EXPECT_EQ(QDir(QFileInfo(output).path()).entryList(QDir::Files), QStringList{QStringLiteral("narration.wav")})
            << row.name;
        ASSERT_TRUE(waitForRequest("DELETE", jobPath)) << row.name;
    }
}

TEST_F(NarrationClientTest, TheDownloadReportsItsProgressAndStoresTheWholeFile)
{
    const QByteArray body = QByteArray("RIFF") + QByteArray(300000, '\x22');
    Reply result = Reply::bytes(body);
    result.headers.append({QByteArrayLiteral("X-Tesk-Duration-Ms"), QByteArrayLiteral("61000")});
    scriptJob(QStringLiteral("/v1/music"), {R"({"status":"succeeded"})"}, result);
    const QString music = path(QStringLiteral("Media/GeneratedMusic/new/song.wav"));
    ASSERT_TRUE(client->startMusic({{QStringLiteral("prompt"), QStringLiteral("rain")}}, {}, {}, music));
    ASSERT_TRUE(waitForEnding());
    EXPECT_TRUE(failures.isEmpty()) << failures.join(' ').toStdString();
    EXPECT_EQ(completedPath, music);
    EXPECT_EQ(completedDuration, 61000);
    EXPECT_EQ(test::readFile(music), body);
    ASSERT_FALSE(stages.isEmpty());
    // Just the last stage is compared, because the number of progress steps in between depends on
    // how the data arrives.
    EXPECT_EQ(stages.last(), (Stage{translated(QStringLiteral("下载音乐")), 1.0}));
}

// A failed submission without the service's own words gives the network's reason.
TEST_F(NarrationClientTest, AFailedSubmissionGivesItsReason)
{
    struct Row {
        const char* name;
        bool music;
        Reply submit;
        bool outOfReach;
        QString failure;
    };
    // When the reply holds a detail text, that text is the whole failure. Otherwise the message
    // joins the kind of job with the network's reason: "oops" with status 500 gives the HTTP 500
    // wording.
    const Row rows[] = {
        {"musicRefusedByStatus", true, Reply::json("oops", 500), false,
            QStringLiteral("音乐提交失败：服务暂时不可用（HTTP 500）")},
        {"musicOutOfReach", true, Reply::json("{}"), true, QStringLiteral("音乐提交失败：无法连接服务")},
        {"narrationRefusedByStatus", false, Reply::json("[]", 404), false,
            QStringLiteral("朗读提交失败：服务拒绝了请求（HTTP 404）")},
        {"theServiceSaysWhy", true, Reply::json(R"({"detail":"额度已用完"})", 429), false,
            QStringLiteral("额度已用完")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        reset();
        if (row.outOfReach)
            signIn(test::loginReply(test::inOneHour(), test::refusingUrl()));
        server.on("POST", "/v1/music", row.submit);
        server.on("POST", "/v1/tts", row.submit);
        if (row.music)
            ASSERT_TRUE(client->startMusic({}, {}, {}, output));
        else
            speak();
        ASSERT_TRUE(waitForEnding());
        EXPECT_EQ(failures, QStringList{row.failure});
        // Points the login back at the fake server; with the refusing address still in place the
        // later rows could not reach it.
        if (row.outOfReach)
            signIn(test::loginReply(test::inOneHour(), server.url().toString()));
    }
}

TEST_F(NarrationClientTest, AnUnauthorisedSubmissionEndsTheLogin)
{
    server.on("POST", "/v1/music", Reply::json(R"({"detail":"令牌已失效"})", 401));
    ASSERT_TRUE(client->startMusic({}, {}, {}, output));
    ASSERT_TRUE(waitForEnding());
    // The failure carries the service's detail, while the account's notice has a wording of its
    // own.
    EXPECT_EQ(failures, QStringList{QStringLiteral("令牌已失效")});
    EXPECT_FALSE(Account::instance()->loggedIn());
    EXPECT_EQ(Account::instance()->notice(), QStringLiteral("登录已过期，请先登录"));
}

TEST_F(NarrationClientTest, AClientDeletedDuringAPollStillDropsItsJob)
{
    server.on("POST", "/v1/tts", Reply::json(R"({"id":"job-7"})"));
    server.on("GET", jobPath, test::hanging());
    speak();
    ASSERT_TRUE(waitForRequest("GET", jobPath));
    // Both values are taken before the client goes: the id cannot be asked for afterwards, and the
    // count shows that deletion emits nothing.
    const QString requestId = client->requestId();
    const qsizetype before = stages.size();
    client.reset();
    ASSERT_TRUE(waitForRequest("DELETE", jobPath));
    const FakeHttpServer::Request dropped = requestsWith("DELETE", jobPath).first();
    EXPECT_EQ(dropped.header("x-request-id"), requestId.toLatin1());
    EXPECT_EQ(dropped.header("authorization"), QByteArray("Bearer ") + test::testServiceToken);
    EXPECT_EQ(stages.size(), before);
    EXPECT_TRUE(failures.isEmpty());
}

TEST_F(NarrationClientTest, NothingIsEmittedAfterCancel)
{
    struct Row {
        const char* name;
        QString hangingPath;
    };
    Reply stalled = audioResult(100000, "3000");
    // The reply promises 100000 bytes and stops after 1000, which keeps the download open until
    // the cancel.
    stalled.stallAfterBytes = 1000;
    for (const Row& row : {Row{"polling", jobPath}, Row{"downloading", jobPath + QStringLiteral("/audio")}}) {
        reset();
        scriptJob(QStringLiteral("/v1/tts"), {R"({"status":"succeeded"})"}, stalled);
        // Registered after scriptJob so that it replaces the poll handler; the next row's
        // scriptJob puts the status back.
        if (row.hangingPath == jobPath)
            server.on("GET", jobPath, test::hanging());
        speak();
        ASSERT_TRUE(waitForRequest("GET", row.hangingPath)) << row.name;
        test::settle(); // the first bytes of a download arrive
        // Counted after settling, so stages from the first bytes of the download are not mistaken
        // for ones emitted after the cancel.
        const qsizetype before = stages.size();
        client->cancel();
        ASSERT_TRUE(waitForRequest("DELETE", jobPath)) << row.name;
        test::settle();
        EXPECT_EQ(stages.size(), before) << row.name;
        EXPECT_TRUE(failures.isEmpty()) << row.name;
        EXPECT_TRUE(completedPath.isEmpty()) << row.name;
        // A partial download must not show up at the destination.
        EXPECT_FALSE(QFile::exists(output)) << row.name;
    }
}

} // namespace
} // namespace tesk
