/*
 * Plays tones through the PulseAudio stream into null sinks of a sound server started for the
 * tests, and compares the stream's own account with what the daemon reports through pactl. Data
 * goes in through the push device that start() returns; bytesFree() then tells how much of it is
 * still queued, and from that follows what has been heard. The order is setBufferSize(), start(),
 * writes, and at the end stop(). Changes on the daemon's side arrive with a delay, so they are
 * mostly polled for and not read once.
 */
#include "platform/PulseAudioStream.h"
#include "PulseNullSink.h"
#include "ScopedEnvironment.h"

#include "TestAudioFormat.h"
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>
#include <pthread.h>
#include <pulse/volume.h>
#include <sched.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

using namespace tesk::platform;
using tesk::test::PulseNullSink;
using tesk::test::ScopedEnvironment;

using tesk::test::stereo16;

namespace {

// 48 kHz stereo 16-bit: 192 bytes per millisecond.
constexpr qint64 bytesPerMs = 192;
// An upper bound for each poll; a wait ends as soon as its condition holds.
constexpr int waitMs = 10000;

// A 440 Hz tone, so a stream that drops or repeats data would not go unnoticed by ear.
QByteArray tone(qint64 ms)
{
    // One millisecond is 48 frames of two 2-byte samples, 48 * 4 = 192 bytes, so a 5 ms tone is
    // 960 bytes.
    QByteArray pcm(ms * bytesPerMs, Qt::Uninitialized);
    auto* samples = reinterpret_cast<qint16*>(pcm.data());
    for (qint64 frame = 0; frame < ms * 48; ++frame) {
        const auto value = static_cast<qint16>(8000 * std::sin(2 * M_PI * 440 * double(frame) / 48000));
        samples[2 * frame] = value;
        samples[2 * frame + 1] = value;
    }
    return pcm;
}

class PulseAudioStreamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // If the server does not start, this fatal failure keeps the test body from running at
        // all.
        ASSERT_TRUE(sound.start()) << sound.errorText().toStdString();
        sound.useInThisProcess();
    }

    // The sink inputs the daemon has now, as pactl describes them.
    QJsonArray sinkInputs() const
    {
        bool ok = false;
        const QByteArray json = sound.pactl(
            {QStringLiteral("--format=json"), QStringLiteral("list"), QStringLiteral("sink-inputs")}, &ok);
        // Unreadable output would also parse to an empty array, so the command's success is
        // checked to tell that from having no streams.
        EXPECT_TRUE(ok);
        return QJsonDocument::fromJson(json).array();
    }

    QString sinkNameOf(int index) const
    {
        // A sink input names its sink by index only, so the name has to be looked up in the list
        // of sinks. An index that is not listed gives an empty name.
        bool ok = false;
        const QJsonArray sinks = QJsonDocument::fromJson(
            sound.pactl({QStringLiteral("--format=json"), QStringLiteral("list"), QStringLiteral("sinks")}, &ok))
                                     .array();
        for (const QJsonValue& sink : sinks) {
            if (sink[QStringLiteral("index")].toInt() == index)
                return sink[QStringLiteral("name")].toString();
        }
        return {};
    }

    // Where the one stream of this process plays.
    QString streamSink() const
    {
        // With no stream or with several the answer is empty, which matches none of the expected
        // sink names.
        const QJsonArray inputs = sinkInputs();
        return inputs.size() == 1 ? sinkNameOf(inputs.first()[QStringLiteral("sink")].toInt()) : QString();
    }

    // Keeps the stream full from `pcm` until it has all been written, `written` bytes of it
    // being in the stream already.
    // The stream has been able to play since `sinceStart` began, at most.
    static void playAll(AudioRenderStream& stream, QIODevice* push, const QByteArray& pcm, qint64 written,
        const QElapsedTimer& sinceStart)
    {
        qint64 heardBefore = 0;
        int heardRises = 0;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const qint64 free = stream.bytesFree();
                // The queued part is the buffer less its free bytes, and what was written less
                // that part has been heard. With 7680 bytes written and 17280 free in a buffer of
                // 23040, 5760 are queued and 1920, or 10 ms, were heard.
                const qint64 heard = written - (stream.bufferSize() - free);
                EXPECT_GE(heard, heardBefore) << "the clock went back";
                // Written is not heard: a sink plays in real time, never faster.
                EXPECT_LE(heard, (sinceStart.elapsed() + 5) * bytesPerMs);
                // Counts how often progress was seen. If all were reported heard in one jump, the
                // count would stay at 1.
                heardRises += heard > heardBefore ? 1 : 0;
                heardBefore = heard;
                // A full stream accepts 0 bytes and the next poll tries again. A negative answer
                // fails the check below and is kept out of `written`, so the offset cannot move
                // back.
                const qint64 accepted = push->write(pcm.constData() + written, pcm.size() - written);
                EXPECT_GE(accepted, 0);
                written += std::max<qint64>(0, accepted);
                return written == pcm.size();
            },
            waitMs));
        // Heard grew in steps while writing went on: the stream plays in real time, not at once.
        EXPECT_GT(heardRises, 2);
    }

    // Two sinks, so that playing on a named one can be told from falling back to the default,
    // which the tests expect to be the first.
    PulseNullSink sound{{QStringLiteral("tesk_null"), QStringLiteral("tesk_other")}};
};

TEST_F(PulseAudioStreamTest, PlaysIntoTheDefaultSinkAndCountsOnlyWhatWasHeard)
{
    const std::unique_ptr<AudioRenderStream> stream = createPulseAudioStream({}, stereo16());
    // The wish of 120 ms is 23040 bytes; it is set before start(), which opens the stream.
    stream->setBufferSize(120 * bytesPerMs);
    QIODevice* push = stream->start();
    ASSERT_NE(push, nullptr);
    EXPECT_EQ(stream->error(), QAudio::NoError);
    // Open but with nothing written yet, the stream counts as suspended and not as idle.
    EXPECT_EQ(stream->state(), QAudio::SuspendedState);
    EXPECT_EQ(streamSink(), QStringLiteral("tesk_null"));
    EXPECT_EQ(push->read(16).size(), 0);

    // 5 ms: taken, nothing heard yet (the stream waits for 40 ms before it starts).
    const QByteArray pcm = tone(600);
    // Started before the first write, so the elapsed time is never less than the time the stream
    // has had to play, and the bound in playAll() holds.
    QElapsedTimer sinceStart;
    sinceStart.start();
    // 5 ms are 960 bytes, too few to start playback, so after the wait below exactly these 960
    // bytes must still be queued.
    EXPECT_EQ(push->write(pcm.constData(), 5 * bytesPerMs), 5 * bytesPerMs);
    EXPECT_EQ(stream->state(), QAudio::ActiveState);
    QTest::qWait(60);
    EXPECT_EQ(stream->bytesFree(), stream->bufferSize() - 5 * bytesPerMs);

    // More than fits, with a torn frame: whole frames up to the buffer only.
    const qint64 room = stream->bytesFree();
    // The 3 extra bytes are less than a frame of 4, and they would not fit either; the answer must
    // be the room itself.
    EXPECT_EQ(push->write(pcm.constData() + 5 * bytesPerMs, room + 3), room);

    // Goes on at the offset already written. The tone is 600 ms long, well above the wished
    // buffer, so much of it is still to be fed.
    playAll(*stream, push, pcm, 5 * bytesPerMs + room, sinceStart);

    // Left alone the stream runs dry: everything heard, idle once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return stream->bytesFree() == stream->bufferSize(); }, waitMs));
    // Running dry is an ordinary end of data: the state becomes idle and no error is set.
    EXPECT_EQ(stream->state(), QAudio::IdleState);
    EXPECT_EQ(stream->error(), QAudio::NoError);

    // A write after running dry is heard again rather than swallowed by the server.
    EXPECT_EQ(push->write(pcm.constData(), 60 * bytesPerMs), 60 * bytesPerMs);
    // The 60 ms just written are more than the 40 ms the stream waits for, so it starts again
    // without a further write.
    EXPECT_EQ(stream->state(), QAudio::ActiveState);
    EXPECT_LT(stream->bytesFree(), stream->bufferSize());
    ASSERT_TRUE(QTest::qWaitFor([&] { return stream->bytesFree() == stream->bufferSize(); }, waitMs));

    stream->stop();
    EXPECT_EQ(stream->state(), QAudio::StoppedState);
    // A stopped stream reports no free room, so a caller that writes by bytesFree() writes
    // nothing.
    EXPECT_EQ(stream->bytesFree(), 0);
    // The daemon removes the sink input a little after the stream is closed, hence the poll.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sinkInputs().isEmpty(); }, waitMs));
}

TEST_F(PulseAudioStreamTest, TheBufferIsWhatWasWishedForOrMore)
{
    struct Case {
        const char* why;
        qint64 wish;
        qint64 atLeast;
    };
    // The lower bounds in bytes: a wish of 4 becomes at least 10 * 192 = 1920, and 23043 is cut to
    // 23040, the nearest whole frame below.
    const Case cases[] = {
        {"120 ms split between the stream and the sink", 120 * bytesPerMs, 120 * bytesPerMs},
        {"a wish below 10 ms asks for 10 ms", 4, 10 * bytesPerMs},
        {"a torn frame is rounded down", 120 * bytesPerMs + 3, 120 * bytesPerMs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const std::unique_ptr<AudioRenderStream> stream = createPulseAudioStream({}, stereo16());
        stream->setBufferSize(c.wish);
        ASSERT_NE(stream->start(), nullptr);
        // The server may grant more than was asked, so only a lower bound is checked, along with
        // whole frames of 4 bytes.
        EXPECT_GE(stream->bufferSize(), c.atLeast);
        EXPECT_EQ(stream->bufferSize() % 4, 0);
    }
}

TEST_F(PulseAudioStreamTest, OpensOnTheNamedSinkElseOnTheDefault)
{
    struct Case {
        const char* why;
        QByteArray sink;
        QString expected;
    };
    const Case cases[] = {
        {"a listed sink is used", "tesk_other", QStringLiteral("tesk_other")},
        {"the default sink is used when none is named", {}, QStringLiteral("tesk_null")},
        {"a sink gone since it was listed falls back to the default", "tesk_gone", QStringLiteral("tesk_null")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const std::unique_ptr<AudioRenderStream> stream = createPulseAudioStream(c.sink, stereo16());
        stream->setBufferSize(120 * bytesPerMs);
        ASSERT_NE(stream->start(), nullptr);
        EXPECT_EQ(streamSink(), c.expected);
        stream->stop();
        // The next case counts on being the only stream, since streamSink() gives no name when an
        // old one is still listed.
        ASSERT_TRUE(QTest::qWaitFor([&] { return sinkInputs().isEmpty(); }, waitMs));
    }
}

TEST_F(PulseAudioStreamTest, AWarmPauseCorksAndDropsWhatIsQueuedAndTheStreamPlaysOn)
{
    const std::unique_ptr<AudioRenderStream> stream = createPulseAudioStream({}, stereo16());
    stream->setBufferSize(120 * bytesPerMs);
    QIODevice* push = stream->start();
    ASSERT_NE(push, nullptr);
    // Cut to the buffer's size, so that a single write takes all of it.
    const QByteArray pcm = tone(100).left(stream->bufferSize());
    EXPECT_EQ(push->write(pcm), pcm.size());
    // Playback has to be under way before the pause; a stream still waiting to start is corked
    // already and would prove nothing.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !sinkInputs().isEmpty() && !sinkInputs().first()[QStringLiteral("corked")].toBool(); }, waitMs));

    stream->pauseAndFlush();
    EXPECT_EQ(stream->state(), QAudio::SuspendedState);
    // The queue is empty as soon as pauseAndFlush() returns, while the daemon's view of the cork
    // is polled for.
    EXPECT_EQ(stream->bytesFree(), stream->bufferSize());
    ASSERT_TRUE(QTest::qWaitFor([&] { return sinkInputs().first()[QStringLiteral("corked")].toBool(); }, waitMs));
    // Corked with nothing queued: nothing plays, nothing is owed.
    QTest::qWait(50);
    EXPECT_EQ(stream->bytesFree(), stream->bufferSize());

    // The same push device refills the stream and it starts again after 40 ms.
    EXPECT_EQ(push->write(pcm.constData(), 30 * bytesPerMs), 30 * bytesPerMs);
    QTest::qWait(50);
    // 30 ms are below the 40 ms start mark, so all 5760 bytes are still queued and the stream
    // stays corked.
    EXPECT_EQ(stream->bytesFree(), stream->bufferSize() - 30 * bytesPerMs);
    EXPECT_TRUE(sinkInputs().first()[QStringLiteral("corked")].toBool());
    // These 20 ms bring the queue to 50 ms, past the mark, and the stream plays until it is empty.
    EXPECT_EQ(push->write(pcm.constData(), 20 * bytesPerMs), 20 * bytesPerMs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return stream->bytesFree() == stream->bufferSize(); }, waitMs));
    EXPECT_EQ(stream->error(), QAudio::NoError);
}

TEST_F(PulseAudioStreamTest, TheWritingThreadRunsRaisedWhileTheStreamIsOpen)
{
    bool realtimeAllowed = false;
    // Whether real-time scheduling is allowed depends on the machine's limits. It is tried on a
    // thread of its own, because the policy belongs to a thread and ends with it, so the test
    // thread stays as it was.
    std::thread probe([&] {
        sched_param lowest{};
        lowest.sched_priority = sched_get_priority_min(SCHED_RR);
        realtimeAllowed = pthread_setschedparam(pthread_self(), SCHED_RR, &lowest) == 0;
    });
    probe.join();
    const auto policyNow = [] {
        int policy = -1;
        sched_param param{};
        pthread_getschedparam(pthread_self(), &policy, &param);
        return policy;
    };
    const int policyBefore = policyNow();
    // On Linux niceness belongs to the thread, so it is asked for by thread id.
    const int niceBefore = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    ASSERT_EQ(policyBefore, SCHED_OTHER);

    const std::unique_ptr<AudioRenderStream> stream = createPulseAudioStream({}, stereo16());
    stream->setBufferSize(120 * bytesPerMs);
    ASSERT_NE(stream->start(), nullptr);
    // With real-time rights the policy must change. Without them a better niceness may be refused
    // too, so it is only required not to get worse.
    if (realtimeAllowed)
        EXPECT_EQ(policyNow(), SCHED_RR);
    else
        EXPECT_LE(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())), niceBefore);
    stream->stop();
    // stop() has to undo the raise on the same thread, both policy and niceness.
    EXPECT_EQ(policyNow(), policyBefore);
    EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())), niceBefore);
}

TEST_F(PulseAudioStreamTest, TheStreamVolumeIsSetWithoutTouchingSamples)
{
    const std::unique_ptr<AudioRenderStream> stream = createPulseAudioStream({}, stereo16());
    // Gives -1 when there is not exactly one stream or it lists no volume, a value that no real
    // volume has. Otherwise the first channel listed stands for the stream.
    const auto volumeNow = [&] {
        const QJsonArray inputs = sinkInputs();
        if (inputs.size() != 1)
            return -1;
        const QJsonObject channels = inputs.first()[QStringLiteral("volume")].toObject();
        return channels.isEmpty() ? -1 : channels.begin().value()[QStringLiteral("value")].toInt();
    };
    // Set while closed: the stream opens at it.
    stream->setVolume(0.25);
    stream->setBufferSize(120 * bytesPerMs);
    ASSERT_NE(stream->start(), nullptr);
    // PulseAudio's volume scale is cubic: a linear 0.25 is about 0.63 of PA_VOLUME_NORM, not a
    // quarter. The value is read once without polling, so the stream must open at it and not be
    // adjusted later.
    EXPECT_EQ(volumeNow(), int(pa_sw_volume_from_linear(0.25)));
    stream->setVolume(0.0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return volumeNow() == int(PA_VOLUME_MUTED); }, waitMs));
    stream->setVolume(1.0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return volumeNow() == int(PA_VOLUME_NORM); }, waitMs));
}

TEST_F(PulseAudioStreamTest, ALostServerIsAnErrorOfTheOpenStream)
{
    const std::unique_ptr<AudioRenderStream> stream = createPulseAudioStream({}, stereo16());
    stream->setBufferSize(120 * bytesPerMs);
    QIODevice* push = stream->start();
    ASSERT_NE(push, nullptr);
    EXPECT_EQ(push->write(tone(50)), 50 * bytesPerMs);
    // The server is stopped with data still queued, so the stream loses it in the middle of
    // playing.
    sound.stop();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The result is dropped; the call is made as a player would make it, and error() is
            // then asked whether the loss was noticed.
            stream->bytesFree();
            return stream->error() == QAudio::IOError;
        },
        waitMs));
    // -1 and not 0, because 0 means a full buffer that is worth trying again.
    EXPECT_EQ(push->write(tone(5)), -1);
    stream->stop();
    EXPECT_EQ(stream->state(), QAudio::StoppedState);
}

// A plain test without the fixture, so no sound server is started for it.
TEST(PulseAudioStream, WithoutASoundServerNothingOpens)
{
    struct Case {
        const char* why;
        QByteArray server;
        QAudioFormat::SampleFormat sampleFormat;
    };
    const Case cases[] = {
        {"no server listens on the address", "unix:/nonexistent/tesk/native", QAudioFormat::Int16},
        {"a format without samples is refused before connecting", "unix:/nonexistent/tesk/native",
            QAudioFormat::Unknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Set before the stream is created, so that it looks for its server at an address where
        // none listens.
        const ScopedEnvironment server("PULSE_SERVER", c.server);
        QAudioFormat format = stereo16();
        format.setSampleFormat(c.sampleFormat);
        const std::unique_ptr<AudioRenderStream> stream = createPulseAudioStream({}, format);
        stream->setBufferSize(120 * bytesPerMs);
        // A failed start gives no device, and the stream must stay stopped with an open error and
        // no room to write.
        EXPECT_EQ(stream->start(), nullptr);
        EXPECT_EQ(stream->error(), QAudio::OpenError);
        EXPECT_EQ(stream->state(), QAudio::StoppedState);
        EXPECT_EQ(stream->bytesFree(), 0);
        // Both calls must also be harmless on a stream that never opened, so that callers need no
        // check of their own before closing.
        stream->pauseAndFlush();
        stream->stop();
    }
}

} // namespace
