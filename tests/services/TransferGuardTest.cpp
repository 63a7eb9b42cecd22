/*
 * Downloads from a local fake HTTP server under a TransferGuard and checks which transfers it
 * stops, for what reason, and how much data it lets pile up. Fetch ties a network manager, a reply
 * and its guard together, with TransferLimits saying what to enforce. The tests wait in Qt's event
 * loop, where the replies and reads make progress, and then look at the guard's stop reason and
 * the reply's error. The deadline arithmetic is tested alone, without a server.
 */
#include "services/TransferGuard.h"

#include "FakeHttpServer.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

namespace tesk {
namespace {

using test::FakeHttpServer;
using Reply = FakeHttpServer::Reply;
using Stop = TransferGuard::Stop;

constexpr qint64 gib = qint64(1) << 30;

// The destructor body deletes the reply before the members go, so the reply never outlives the
// manager that made it. The read handler captures this but has the reply as its context, so it
// ends with the reply.
struct Fetch {
    QNetworkAccessManager network;
    QNetworkReply* reply = nullptr;
    TransferGuard* guard = nullptr;
    qint64 read = 0;

    // Reads as the bytes arrive, as the clients do, unless told to hold back.
    Fetch(const QUrl& url, const TransferLimits& limits, bool reading = true)
    {
        reply = network.get(QNetworkRequest(url));
        guard = new TransferGuard(reply, limits);
        if (reading)
            QObject::connect(reply, &QNetworkReply::readyRead, reply, [this] { read += reply->readAll().size(); });
    }
    ~Fetch() { delete reply; }
    // True once the reply has ended, complete or aborted, so callers still check the error; false
    // on timeout.
    bool finish(int timeoutMs = 60000)
    {
        return QTest::qWaitFor([this] { return reply->isFinished(); }, timeoutMs);
    }
};

// A deadline grows with the bytes to come at the rate given, on top of its base.
TEST(TransferGuard, DeadlinesScaleWithTheBytesToCome)
{
    struct Row {
        const char* name;
        qint64 bytes;
        int baseMs;
        qint64 bytesPerSecond;
        int deadlineMs;
    };
    // Expected values are base plus bytes / rate in milliseconds: 1310720 / 131072 is 10 s, so
    // 60000 + 10000 = 70000. A rate of 0 gives 0, dropping even the base of 5000, and 2^50 bytes
    // at 1 a second are held to the int maximum.
    const Row rows[] = {
        {"nothingToCome", 0, 60000, 131072, 60000},
        {"tenSecondsOfBytes", 1310720, 60000, 131072, 70000},
        {"halfAGibibyte", qint64(512) << 20, 120000, 131072, 120000 + 4096000},
        {"aQuarterSecondMore", 1000, 0, 4000, 250},
        {"noRateNoDeadline", 1 << 20, 5000, 0, 0},
        {"heldToTheLongestTimer", qint64(1) << 50, 0, 1, std::numeric_limits<int>::max()},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(TransferLimits().scaledDeadline(row.baseMs, row.bytesPerSecond).forBytes(row.bytes).deadlineMs,
            row.deadlineMs)
            << row.name;
    }
}

TEST(TransferGuard, RepliesOutsideTheLimitsAreStopped)
{
    QTemporaryDir dir;
    FakeHttpServer server;
    ASSERT_TRUE(server.start());
    struct Row {
        const char* name;
        Reply reply;
        TransferLimits limits;
        Stop stop;
    };
    Reply small = Reply::bytes(QByteArray(100000, 'a'));
    Reply huge;
    huge.streamBytes = 3 * gib;
    Reply enormous;
    enormous.streamBytes = qint64(1) << 55;
    Reply drip;
    // At 40 ms a byte, a 300 ms window sees about 7 bytes, far below 64, while a 200 ms window
    // sees about 5 and passes a minimum of 1. All 1000 bytes need some 40 s, so that second row
    // can only end by its 700 ms deadline.
    drip.streamBytes = 1000;
    drip.dripMs = 40;
    Reply undeclared;
    undeclared.streamBytes = 3 * gib;
    // Without a declared length the cap can only be noticed from the bytes that arrive.
    undeclared.declareLength = false;
    // About a hundred bytes a second against five a second: a busy machine that holds the
    // sender back for a moment still keeps it within the rate.
    Reply slowButSteady;
    slowButSteady.streamBytes = 150;
    slowButSteady.dripMs = 10;
    const QList<Row> rows{
        {"a body within the cap", small, TransferLimits::upTo(200000), Stop::None},
        {"a declared length above the cap", huge, TransferLimits::upTo(gib), Stop::TooLarge},
        {"a declared length beyond the free space", enormous, TransferLimits::upTo(0).into(dir.path()), Stop::NoRoom},
        {"an undeclared body that passes the cap", undeclared, TransferLimits::upTo(4 * 1024 * 1024), Stop::TooLarge},
        {"a byte every 40 ms against 64 bytes a window", drip, TransferLimits::upTo(0).atLeast(64, 300), Stop::TooSlow},
        {"a sender fast enough per window but past the deadline", drip, TransferLimits::upTo(0).atLeast(1, 200, 700),
            Stop::TooSlow},
        {"a slow small reply within the rate", slowButSteady, TransferLimits::upTo(0).atLeast(5, 1000), Stop::None},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        server.on("GET", "/file", row.reply);
        QElapsedTimer clock;
        clock.start();
        Fetch fetch(server.url("/file"), row.limits);
        ASSERT_TRUE(fetch.finish());
        EXPECT_EQ(fetch.guard->stop(), row.stop);
        // A stop must also surface as an error on the reply, since clients that look only at the
        // reply would otherwise take a cut body for a whole one.
        EXPECT_EQ(fetch.reply->error() == QNetworkReply::NoError, row.stop == Stop::None);
        if (row.stop == Stop::TooLarge && row.reply.declareLength) {
            EXPECT_LT(fetch.read, 4 * 1024 * 1024) << "refused on the header, before the body";
        }
        if (row.stop == Stop::None && row.reply.streamBytes < 0) {
            EXPECT_EQ(fetch.read, row.reply.body.size());
        }
    }
}

TEST(TransferGuard, AReaderThatFallsBehindHoldsOnlyTheReadBuffer)
{
    FakeHttpServer server;
    ASSERT_TRUE(server.start());
    Reply endless;
    endless.streamBytes = 3 * gib;
    server.on("GET", "/file", endless);
    // The cap lies above the 3 GiB stream, so size cannot be what holds the transfer back here.
    TransferLimits limits = TransferLimits::upTo(4 * gib);
    limits.readBufferBytes = 1024 * 1024;
    Fetch fetch(server.url("/file"), limits, false);
    // The server would send gigabytes in this time; the reply takes only what the buffer holds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fetch.reply->bytesAvailable() > 0; }, 60000));
    QTest::qWait(1500);
    EXPECT_LE(fetch.reply->bytesAvailable(), 2 * limits.readBufferBytes);
    EXPECT_FALSE(fetch.reply->isFinished());
    // Reading on, the backlog stays bounded however much has passed.
    qint64 taken = 0;
    // 64 MiB is 32 times the 2 MiB bound, so the buffer has to fill and drain many times over.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            EXPECT_LE(fetch.reply->bytesAvailable(), 2 * limits.readBufferBytes);
            taken += fetch.reply->readAll().size();
            return taken > 64 * 1024 * 1024;
        },
        60000));
    fetch.reply->abort();
}

} // namespace
} // namespace tesk
