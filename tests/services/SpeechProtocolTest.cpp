/*
 * Runs the speech protocol helpers against a local fake HTTP server and hand-made JSON objects.
 * The tests check how a failed reply is worded, how a status string maps to a job phase, and that
 * overlapping polls lead to one request. The network tests register their replies first, then send
 * real requests through a QNetworkAccessManager and turn the event loop until an answer or a time
 * limit arrives. Each test builds its own objects, so nothing carries over from one to the next.
 */
#include "services/speech/SpeechProtocol.h"

#include "FakeHttpServer.h"
#include "SpeechTestSupport.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace tesk {
namespace {

using test::FakeHttpServer;
using Reply = FakeHttpServer::Reply;

// A failed reply is told in the interface's words: its HTTP status, else the kind of failure.
TEST(SpeechProtocol, NetworkReasonsAreWordedByKind)
{
    FakeHttpServer server;
    ASSERT_TRUE(server.start());
    Reply closing = Reply::bytes(QByteArray(1000, 'a'));
    // Cutting a 1000-byte body after 10 bytes gives the closedHalfWay row a connection that ends
    // in the middle of its reply.
    closing.closeAfterBytes = 10;
    Reply hanging;
    hanging.hang = true;
    server.on("GET", "/unavailable", Reply::json(R"({"detail":"busy"})", 503));
    server.on("GET", "/missing", Reply::json("{}", 404));
    server.on("GET", "/hanging", hanging);
    server.on("GET", "/closing", closing);
    struct Row {
        const char* name;
        QUrl url;
        QString reason;
    };
    const Row rows[] = {
        {"refused", QUrl(test::refusingUrl() + QStringLiteral("/v1/jobs")), QStringLiteral("无法连接服务")},
        {"serverError", server.url(QStringLiteral("/unavailable")), QStringLiteral("服务暂时不可用（HTTP 503）")},
        {"refusedByTheService", server.url(QStringLiteral("/missing")), QStringLiteral("服务拒绝了请求（HTTP 404）")},
        {"noAnswerInTime", server.url(QStringLiteral("/hanging")), QStringLiteral("服务响应超时")},
        {"closedHalfWay", server.url(QStringLiteral("/closing")), QStringLiteral("与服务的连接中断")},
    };
    QNetworkAccessManager network;
    for (const Row& row : rows) {
        QNetworkRequest request(row.url);
        // This limit is what ends the hanging row, since its server never answers. The 60 seconds
        // below are only an outer bound for a slow machine.
        request.setTransferTimeout(300);
        std::unique_ptr<QNetworkReply> reply(network.get(request));
        ASSERT_TRUE(QTest::qWaitFor([&reply] { return reply->isFinished(); }, 60000)) << row.name;
        ASSERT_NE(reply->error(), QNetworkReply::NoError) << row.name;
        EXPECT_EQ(speech::networkReason(reply.get()), row.reason) << row.name;
        // readAll() drains the reply, so the parsed body has to be handed to replyFailure along
        // with the reply itself.
        const QJsonObject body = speech::jsonObject(reply->readAll());
        // A detail sent by the service replaces the whole message: the 503 body yields just
        // "busy", without the prefix. The 404 body is an empty object, so the reason fills %1 in
        // the template instead.
        EXPECT_EQ(speech::replyFailure(body, reply.get(), QStringLiteral("提交任务失败：%1")),
            row.url.path() == QLatin1String("/unavailable") ? QStringLiteral("busy")
                                                            : QStringLiteral("提交任务失败：") + row.reason)
            << row.name;
    }
}

// A status reply says where the job stands, as both job clients act on it; a status they do not
// know is neither an outcome nor the queue.
TEST(SpeechProtocol, AStatusNamesTheJobsPhase)
{
    using speech::JobPhase;
    const std::pair<const char*, JobPhase> rows[] = {{"succeeded", JobPhase::Succeeded}, {"failed", JobPhase::Ended},
        {"cancelled", JobPhase::Ended}, {"queued", JobPhase::Queued}, {"running", JobPhase::Running},
        {"paused", JobPhase::Unknown}, {"", JobPhase::Unknown}};
    for (const auto& [status, phase] : rows) {
        const speech::JobStatus job = speech::jobStatus(QJsonObject{{"status", QLatin1String(status)}});
        EXPECT_EQ(job.phase, phase) << status;
    }
    // A status that is not a string at all must read as unknown too.
    EXPECT_EQ(speech::jobStatus(QJsonObject{{"status", 3}}).phase, JobPhase::Unknown);
}

// One poll at a time: a poll while the client's last reply is out asks nothing, and the answer
// comes with the job's status read.
TEST(SpeechProtocol, APollAsksOnceAndReadsTheStatus)
{
    FakeHttpServer server;
    ASSERT_TRUE(server.start());
    server.on("GET", "/v1/jobs/job-1", Reply::json(R"({"status":"queued","ahead":2})"));
    QObject context;
    QNetworkAccessManager network;
    const speech::JobAddress address{server.url().toString(), QStringLiteral("token"), 5000};
    quint64 generation = 1;
    // Both polls get this same pointer, which is how the second one can tell that a reply is still
    // out.
    QPointer<QNetworkReply> tracked;
    int answers = 0;
    speech::JobStatus seen;
    const auto poll = [&] {
        speech::pollJob(&context, network, address, QStringLiteral("request-1"), QStringLiteral("job-1"), &generation,
            &tracked, [&](QNetworkReply*, const QJsonObject&, const speech::JobStatus& job) {
                ++answers;
                seen = job;
            });
    };
    poll();
    // No event has been processed since the first call, so its reply cannot have finished and this
    // poll must be dropped.
    poll();
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers > 0; }, 60000));
    // The extra 50 ms give a wrongly sent second request time to show up. Without them, a count of
    // one could merely mean that the second answer was still on its way.
    QTest::qWait(50);
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(seen.phase, speech::JobPhase::Queued);
    EXPECT_EQ(seen.ahead, 2);
    const QList<FakeHttpServer::Request> asked = server.requestsTo(QStringLiteral("/v1/jobs/job-1"));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first().headers.value("x-request-id"), "request-1");
}

} // namespace
} // namespace tesk
