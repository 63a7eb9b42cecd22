/*
 * Runs DevToolsPipe over two plain pipes with the test in the browser's place: messages that end
 * in a zero byte are written to one end and next() hands them out one at a time. An answer comes
 * back as raw bytes only if its id was given to keepRaw() beforehand, the id opens the message,
 * and the caller passes a raw buffer.
 */
#include "codehost/DevToolsPipe.h"

#include <QJsonObject>
#include <gtest/gtest.h>
#include <unistd.h>

namespace tesk::codehost {
namespace {

// A channel whose browser side is the test: what it writes to `fromBrowser` the pipe reads.
class Channel {
public:
    Channel()
    {
        EXPECT_EQ(::pipe(m_toBrowser), 0);
        EXPECT_EQ(::pipe(m_fromBrowser), 0);
        // The pipe under test gets the write end towards the browser and the read end from it; the
        // opposite ends stay with the test.
        pipe.open(m_toBrowser[1], m_fromBrowser[0]);
    }
    ~Channel()
    {
        pipe.close();
        ::close(m_toBrowser[0]);
        ::close(m_fromBrowser[1]);
    }
    void browserWrites(const QByteArray& messages)
    {
        // The messages are far smaller than a pipe's buffer, so a single write takes them whole
        // with nobody reading yet.
        ASSERT_EQ(::write(m_fromBrowser[1], messages.constData(), size_t(messages.size())), messages.size());
    }

    DevToolsPipe pipe;

private:
    int m_toBrowser[2] = {-1, -1};
    int m_fromBrowser[2] = {-1, -1};
};

TEST(DevToolsPipe, AnAnswerKeptRawComesAsItsBytesAndEverythingElseParsed)
{
    Channel channel;
    channel.pipe.keepRaw(3);
    channel.pipe.keepRaw(5);
    const QByteArray kept = R"({"id":3,"result":{"screenshotData":"AAAA"},"sessionId":"S"})";
    // All five messages wait in the pipe before the first read, so next() has to split them at the
    // zero bytes.
    channel.browserWrites(kept + '\0' + R"({"id":4,"result":{}})" + '\0' + R"({"method":"Page.loadEventFired"})" + '\0'
        + R"({"result":{},"id":5})" + '\0' + R"({"id":3,"result":{}})" + '\0');
    QJsonObject message;
    QByteArray raw;
    ASSERT_EQ(channel.pipe.next(&message, 60000, -1, &raw), DevToolsPipe::Read::Raw);
    EXPECT_EQ(raw, kept);
    // For a raw answer the parsed object holds the id and nothing more.
    EXPECT_EQ(message, (QJsonObject{{QStringLiteral("id"), 3}}));
    ASSERT_EQ(channel.pipe.next(&message, 60000, -1, &raw), DevToolsPipe::Read::Message);
    EXPECT_EQ(message.value(QLatin1String("id")).toInt(), 4);
    ASSERT_EQ(channel.pipe.next(&message, 60000, -1, &raw), DevToolsPipe::Read::Message);
    EXPECT_EQ(message.value(QLatin1String("method")).toString(), QStringLiteral("Page.loadEventFired"));
    ASSERT_EQ(channel.pipe.next(&message, 60000, -1, &raw), DevToolsPipe::Read::Message)
        << "an answer whose id does not come first is parsed as usual";
    EXPECT_EQ(message.value(QLatin1String("id")).toInt(), 5);
    ASSERT_EQ(channel.pipe.next(&message, 60000, -1, &raw), DevToolsPipe::Read::Message)
        << "an id is kept raw for one answer only";
    EXPECT_EQ(message.value(QLatin1String("id")).toInt(), 3);
}

TEST(DevToolsPipe, WithoutARawBufferAKeptAnswerIsParsed)
{
    Channel channel;
    channel.pipe.keepRaw(8);
    channel.browserWrites(QByteArray(R"({"id":8,"result":{"a":1}})") + '\0');
    QJsonObject message;
    ASSERT_EQ(channel.pipe.next(&message, 60000), DevToolsPipe::Read::Message);
    EXPECT_EQ(message.value(QLatin1String("result")).toObject().value(QLatin1String("a")).toInt(), 1);
}

} // namespace
} // namespace tesk::codehost
