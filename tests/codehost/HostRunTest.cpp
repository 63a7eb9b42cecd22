/*
 * Drives the host's run, its input reader, event writer, console handling and frame pacing against
 * a scripted browser; the real program is started only for its exit codes. HostUnderTest calls
 * runHost() on a thread, feeds it lines through one pipe and reads events from another, while
 * FakeBrowser runs the posted tasks and the load report on a thread of its own and records what it
 * was asked. A run ends by closed input, a quit line or a failed start, so one of these has to
 * come before a test waits for the exit code.
 */
#include "codehost/HostRun.h"
#include "platform/SharedFrameLayout.h"
#include "platform/SharedMemory.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QUuid>
#include <QtEndian>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace tesk::codehost {
namespace {

using Clock = std::chrono::steady_clock;

// A scripted browser: posted tasks run in order on a thread of its own, as a real browser's UI
// thread runs them; the page reports its load a set time after it was opened.
class FakeBrowser final : public HostBrowser {
public:
    // With `opens` false the browser starts but open() refuses the page.
    explicit FakeBrowser(std::chrono::milliseconds readyAfter, bool opens = true)
        : m_readyAfter(readyAfter)
        , m_opens(opens)
    {
        // Started in the body and not in the initializer list, because run() uses the mutex, the
        // queue and the flags, which are declared after m_thread and so are constructed after it.
        m_thread = std::thread([this] { run(); });
    }
    ~FakeBrowser() override
    {
        {
            // Set under the queue's mutex, so that run() cannot test the flag, miss the wake-up
            // and then go to sleep. Tasks still queued at this point are dropped, as run() looks
            // at the flag before the queue.
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        // The thread works on this object's members, so it has to be over before they are
        // destroyed.
        m_thread.join();
    }

    int helperProcessExit(int, char**) override { return -1; }
    bool start(QSize view, const QString& cacheFolder) override
    {
        m_view = view;
        m_cacheFolder = cacheFolder;
        // A folder with content on disk gives the host something to remove when the run ends.
        QDir().mkpath(cacheFolder + QStringLiteral("/Cache"));
        return true;
    }
    void post(std::function<void()> task) override
    {
        {
            // The time is noted before the task is queued, so it belongs to the caller's side and
            // no task can run ahead of its own record.
            std::lock_guard record(m_record);
            m_posted.push_back(Clock::now());
        }
        {
            std::lock_guard lock(m_mutex);
            m_tasks.push_back(std::move(task));
        }
        m_wake.notify_all();
    }
    // The host calls this from a posted task, so m_events and m_readyAt are set on the same thread
    // on which run() reads them and need no lock.
    bool open(const QByteArray& page, HostBrowserEvents* events) override
    {
        m_page = page;
        // A refused page leaves m_events null, so run() never reports a load for it.
        if (!m_opens)
            return false;
        m_events = events;
        m_readyAt = Clock::now() + m_readyAfter;
        return true;
    }
    // Frames bring no picture here: the real browser's tests look at pictures.
    bool beginFrame(bool picture) override
    {
        // Like the real browser, one still drawing its last frame takes no frame without a
        // picture.
        if (m_drawing && !picture)
            return false;
        {
            std::lock_guard lock(m_record);
            m_beginFrames.push_back(Clock::now());
        }
        // Without an opened page there is nobody to hand a picture to; tests that call
        // beginFrame() directly get here with m_events null.
        if (picture && m_events) {
            {
                // The entry is made before the picture is handed over, so a script that the host
                // runs in answer comes after it in the trace. The lock is let go before
                // screenshot(), because runScript() and post() take the same mutex, which is not
                // recursive.
                std::lock_guard lock(m_record);
                m_trace.push_back("picture");
            }
            ++m_pictureFrames;
            m_events->screenshot(m_screenshot);
        }
        return true;
    }
    void runScript(const QByteArray& script) override
    {
        std::lock_guard lock(m_record);
        m_scripts.push_back(script);
        m_trace.push_back("script");
    }
    void close() override { m_closed = true; }

    // A console message of the page, reported on the browser's thread.
    void console(const QByteArray& text)
    {
        // The task uses m_events unchecked, so the page must have been opened; tests wait for a
        // first script before they call this. The text is captured by value, as the task outlives
        // the call.
        post([this, text] { m_events->consoleMessage(text, false); });
    }
    void shutdown() override { m_shutDown = true; }

    // Returns a copy made under the lock, so a test can go through it while the browser thread
    // goes on recording.
    std::vector<Clock::time_point> beginFrames()
    {
        std::lock_guard lock(m_record);
        return m_beginFrames;
    }
    // When each task was handed over, on the host's side of the hand-off.
    std::vector<Clock::time_point> posted()
    {
        std::lock_guard lock(m_record);
        return m_posted;
    }
    std::vector<QByteArray> scripts()
    {
        std::lock_guard lock(m_record);
        return m_scripts;
    }
    // Scripts run and pictures delivered, in their order.
    std::vector<std::string> trace()
    {
        std::lock_guard lock(m_record);
        return m_trace;
    }

    // This size, the cache folder and the page have no lock; tests read them after exitCode() has
    // returned, when the host no longer touches the browser.
    QSize m_view;
    QString m_cacheFolder;
    QByteArray m_page;
    // The flags and the counter are atomic because tests read or set them while the host and the
    // browser thread are at work.
    std::atomic<bool> m_closed{false};
    std::atomic<int> m_pictureFrames{0};
    std::atomic<bool> m_drawing{false};
    std::atomic<bool> m_shutDown{false};
    // What frames with a picture bring: the browser's answer holding a PNG, or nothing.
    QByteArray m_screenshot;

private:
    void run()
    {
        std::unique_lock lock(m_mutex);
        while (!m_stop) {
            if (!m_tasks.empty()) {
                auto task = std::move(m_tasks.front());
                m_tasks.pop_front();
                // The task runs without the lock, since it may itself call post(), which takes
                // this mutex.
                lock.unlock();
                task();
                lock.lock();
                continue;
            }
            // Reached only with an empty queue, so tasks already posted go ahead of the load
            // report. Clearing the time first makes the page report its load once.
            if (m_events && m_readyAt && Clock::now() >= *m_readyAt) {
                m_readyAt.reset();
                lock.unlock();
                m_events->loadEnd();
                lock.lock();
                continue;
            }
            // Nobody signals the moment the page becomes ready, so the wait is cut to 1 ms and the
            // clock looked at again.
            m_wake.wait_for(lock, std::chrono::milliseconds(1));
        }
    }

    std::chrono::milliseconds m_readyAfter;
    bool m_opens;
    std::thread m_thread;
    // Guards the queue and the stop flag; m_record guards the lists of what happened. The two are
    // never held together, so there is no order of locking to keep.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    bool m_stop = false;
    HostBrowserEvents* m_events = nullptr;
    std::optional<Clock::time_point> m_readyAt;
    std::mutex m_record;
    std::vector<Clock::time_point> m_beginFrames;
    std::vector<Clock::time_point> m_posted;
    std::vector<QByteArray> m_scripts;
    std::vector<std::string> m_trace;
};

// The leading slash is part of a POSIX shared-memory name, and the random part keeps test runs
// that go on at the same time from meeting in one block.
QString freshName()
{
    return QStringLiteral("/TeskCode-") + QString::fromLatin1(QUuid::createUuid().toByteArray(QUuid::Id128));
}

// One run of the host on a thread, fed through a pipe, its events read from another.
class HostUnderTest {
public:
    // The default height lies above the largest side, so a run with the defaults also shows that
    // the size is held to 4096.
    HostUnderTest(
        FakeBrowser& browser, const QString& page, const QByteArray& width = "320", const QByteArray& height = "99999")
    {
        EXPECT_EQ(::pipe(m_input), 0);
        EXPECT_EQ(::pipe(m_output), 0);
        m_arguments = {"tesk-code-host", freshName().toUtf8(), width, height, page.toUtf8()};
        // The run goes on its own thread so that the test can write lines and look at the browser
        // meanwhile.
        m_exit = std::async(std::launch::async, [this, &browser] {
            std::vector<char*> argv;
            // Taken by reference: argv has to point into m_arguments itself, which lives as long
            // as the run, and not into a copy that ends with the loop.
            for (QByteArray& argument : m_arguments)
                argv.push_back(argument.data());
            const int code = runHost(int(argv.size()), argv.data(), browser, m_input[0], m_output[1]);
            ::close(m_output[1]);
            return code;
        });
    }
    ~HostUnderTest()
    {
        // Closing the input ends a run that a failed test has left open, else the wait below would
        // not return. The descriptors the host uses are closed only after its thread is done.
        closeInput();
        if (m_exit.valid())
            m_exit.wait();
        ::close(m_input[0]);
        ::close(m_output[0]);
    }

    void send(const QByteArray& line)
    {
        ASSERT_EQ(::write(m_input[1], line.constData(), size_t(line.size())), line.size());
    }
    void closeInput()
    {
        // The member is set to -1 as it is closed, so the second call from the destructor does not
        // close a descriptor that has since got the same number.
        if (m_input[1] >= 0)
            ::close(std::exchange(m_input[1], -1));
    }
    // Everything the host wrote until it ended.
    QByteArray events()
    {
        QByteArray all;
        char buffer[4096];
        ssize_t count;
        // read() returns 0 once the run's thread has closed its write end, so this blocks until
        // the run is over; call it after closeInput() or a quit.
        while ((count = ::read(m_output[0], buffer, sizeof buffer)) > 0)
            all.append(buffer, count);
        return all;
    }
    // A future gives its result once, so this may be called a single time per host; the destructor
    // asks valid() for that reason.
    int exitCode() { return m_exit.get(); }
    QString blockName() const { return QString::fromUtf8(m_arguments[1]); }

private:
    int m_input[2] = {-1, -1};
    int m_output[2] = {-1, -1};
    std::vector<QByteArray> m_arguments;
    std::future<int> m_exit;
};

class HostRun : public ::testing::Test {
protected:
    // Writes the same file name each time, so a second call within a test replaces the first page.
    // The file is closed on return, before a host can open it.
    QString page(const QByteArray& bytes)
    {
        const QString path = m_folder.filePath(QStringLiteral("host.html"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    QTemporaryDir m_folder;
};

// The page needs 150 ms to load and the three lines are sent at once, so all of them wait in the
// host. Folded together, time 40 replaces time 0 and the patch action ends up in the list.
TEST_F(HostRun, LinesSentBeforeThePageIsReadyArriveAsOneBatchAfterTheReadyEvent)
{
    FakeBrowser browser(std::chrono::milliseconds(150));
    HostUnderTest host(browser, page("<html>animation</html>"));
    host.send("{\"document\":{\"v\":1},\"request\":1,\"time\":0}\n");
    host.send("{\"action\":{\"type\":\"patch\"},\"request\":2}\n");
    host.send("{\"time\":40,\"request\":3}\r\n");
    // Leaves time for the load and the batch, as closing the input ends the run.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    host.closeInput();
    const QByteArray events = host.events();
    EXPECT_EQ(host.exitCode(), 0);
    // The page sent no paint event, so the ready event is the only line although frames were asked
    // for all along.
    EXPECT_EQ(events, QByteArray("{\"event\":\"ready\"}\n"));
    const auto scripts = browser.scripts();
    ASSERT_EQ(scripts.size(), 1u);
    EXPECT_TRUE(scripts[0].startsWith("window.teskHost.update({"));
    EXPECT_TRUE(scripts[0].contains("\"actions\":[{\"type\":\"patch\"}]"));
    EXPECT_TRUE(scripts[0].contains("\"time\":40"));
    EXPECT_EQ(browser.m_page, QByteArray("<html>animation</html>"));
    EXPECT_EQ(browser.m_view, QSize(320, 4096));
}

TEST_F(HostRun, BeginFramesFlowAtLeast8MsApartWhileThePageIsNotReady)
{
    FakeBrowser browser(std::chrono::hours(1));
    const Clock::time_point start = Clock::now();
    HostUnderTest host(browser, page("<html></html>"));
    host.send("{\"time\":1,\"request\":1}\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    host.closeInput();
    EXPECT_EQ(host.exitCode(), 0);
    ASSERT_GE(browser.beginFrames().size(), 5u) << "frames are asked for while the page loads";
    // The first task opens the page and the last closes it; every one between asks for a frame.
    // The host claims each frame's slot a little before it hands the task over, and a busy
    // machine can stall it between the two, so the hand-over times themselves may come closer
    // than 8 ms: what must hold is that every slot, claimed after the start and before the last
    // frame was handed over, is 8 ms from the next.
    const auto posted = browser.posted();
    // Five frames at least, plus the task that opens the page and the one that closes it.
    ASSERT_GE(posted.size(), 7u);
    const size_t frames = posted.size() - 2;
    const Clock::duration span = posted[posted.size() - 2] - start;
    // A slot may be claimed right at the start, hence the + 1: in 300 ms there fit 300 / 8 = 37
    // whole gaps, so at most 38 frames.
    EXPECT_LE(frames, static_cast<size_t>(span / std::chrono::milliseconds(8)) + 1)
        << frames << " frames in " << std::chrono::duration_cast<std::chrono::milliseconds>(span).count() << " ms";
    EXPECT_TRUE(browser.scripts().empty()) << "no batch before the page is ready";
}

TEST_F(HostRun, EndOfInputEndsTheRunLikeAQuitAndRemovesTheCacheFolder)
{
    FakeBrowser browser(std::chrono::milliseconds(0));
    {
        // The inner block destroys the host, and with it waits for its thread, before the
        // browser's record is looked at.
        HostUnderTest host(browser, page("<html></html>"));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        host.closeInput();
        EXPECT_EQ(host.exitCode(), 0);
    }
    EXPECT_TRUE(browser.m_closed);
    EXPECT_TRUE(browser.m_shutDown);
    ASSERT_FALSE(browser.m_cacheFolder.isEmpty());
    // runHost() runs inside the test's process, so the process id in the folder's name is the
    // test's own.
    EXPECT_TRUE(browser.m_cacheFolder.endsWith(QStringLiteral("/TeskCodeHost-") + QString::number(::getpid())));
    EXPECT_FALSE(QFileInfo::exists(browser.m_cacheFolder));
}

TEST_F(HostRun, AQuitLineEndsTheRunAfterTheLinesBeforeIt)
{
    FakeBrowser browser(std::chrono::milliseconds(0));
    HostUnderTest host(browser, page("<html></html>"));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Both lines arrive in one write, so the quit is already there when the line before it is
    // handled; that line must still reach the page.
    host.send("{\"time\":7,\"request\":4}\n{\"quit\":true}\n");
    EXPECT_EQ(host.exitCode(), 0) << "the run ends though the input stays open";
    ASSERT_EQ(browser.scripts().size(), 1u);
    EXPECT_TRUE(browser.scripts()[0].contains("\"time\":7"));
}

TEST_F(HostRun, ACaptureWhoseFrameBringsNoPictureIsReportedUnlessANewerRequestReachedThePage)
{
    FakeBrowser browser(std::chrono::milliseconds(0));
    HostUnderTest host(browser, page("<html></html>"));
    host.send("{\"request\":4,\"time\":1}\n");
    // Once this script has run, request 4 is the newest that the page has seen. Request 3 is then
    // stale and must pass without a picture or an error, while request 4 gets a frame that brings
    // nothing.
    while (browser.scripts().empty())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    browser.console(R"(TESK:{"event":"paint","request":3,"capture":true})");
    browser.console(R"(TESK:{"event":"paint","request":4,"capture":true})");
    // Frames of the fake bring no picture.
    while (browser.m_pictureFrames == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    host.closeInput();
    EXPECT_EQ(host.exitCode(), 0);
    EXPECT_EQ(host.events().toStdString(),
        "{\"event\":\"ready\"}\n{\"event\":\"error\",\"message\":\"Browser frame capture failed\"}\n")
        << "one failure, for the capture of the newest request only";
}

// Waits for `done`, a minute at most.
template <typename Done> bool waitFor(Done done)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// The test plays the page: it logs a paint event for each request when it wants the picture to be
// made. Two gates are followed, the second script waiting for the first picture and the second
// picture waiting for the first to be taken.
TEST_F(HostRun, QueuedCapturesReachThePageOneAfterTheOtherAndLeaveTheBlockOnlyWhenTaken)
{
    FakeBrowser browser(std::chrono::milliseconds(0));
    QImage red(4, 2, QImage::Format_ARGB32);
    red.fill(qRgba(255, 0, 0, 255));
    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    ASSERT_TRUE(red.save(&buffer, "PNG"));
    // Has the shape of a browser's answer, with the PNG as base64. It is set before the host
    // starts, as the browser thread reads it without a lock.
    browser.m_screenshot = "{\"id\":7,\"result\":{\"screenshotData\":\"" + png.toBase64() + "\"}}";
    // The canvas has the size of the picture, 4 by 2.
    HostUnderTest host(browser, page("<html></html>"), "4", "2");
    // Both requests go in with one write, so the host holds the second one while the first is
    // under way.
    host.send("{\"request\":1,\"time\":0,\"capture\":true,\"inOrder\":true}\n"
              "{\"request\":2,\"time\":33,\"capture\":true,\"inOrder\":true}\n");
    ASSERT_TRUE(waitFor([&] { return browser.scripts().size() == 1; }));
    // The comma closes the number, so 1 is not mistaken for the start of a longer one.
    EXPECT_TRUE(browser.scripts()[0].contains("\"request\":1,")) << browser.scripts()[0].constData();
    browser.console(R"(TESK:{"event":"paint","request":1,"capture":true,"time":0})");
    ASSERT_TRUE(waitFor([&] { return browser.scripts().size() == 2; }));
    EXPECT_EQ(browser.trace(), (std::vector<std::string>{"script", "picture", "script"}))
        << "the second request reaches the page only once the first one's picture is taken";
    EXPECT_TRUE(browser.scripts()[1].contains("\"time\":33")) << browser.scripts()[1].constData();

    auto block = platform::openSharedMemory(host.blockName());
    ASSERT_TRUE(block);
    // Reads the block afresh at each call, because the host changes it while the test waits.
    const auto request
        = [&] { return qFromLittleEndian<qint64>(block->constData() + platform::sharedframe::requestOffset); };
    ASSERT_TRUE(waitFor([&] { return request() == 1; })) << "the first picture is written, never stale";
    EXPECT_EQ(qFromLittleEndian<quint32>(block->constData() + platform::sharedframe::captureOffset), 1u);
    // Opaque red lies in memory as the bytes 00 00 FF FF for blue, green, red and alpha; read as a
    // little-endian number that is 0xFFFF0000. With alpha 255, premultiplying changes nothing.
    EXPECT_EQ(qFromLittleEndian<quint32>(block->constData() + platform::sharedframe::headerSize), 0xFFFF0000u)
        << "premultiplied BGRA";
    browser.console(R"(TESK:{"event":"paint","request":2,"capture":true,"time":33})");
    // The second picture is delivered while the block still holds the first, so the host has to
    // keep it until the acknowledgement arrives.
    ASSERT_TRUE(waitFor([&] { return browser.m_pictureFrames == 2; }));
    host.send("{\"taken\":1}\n");
    ASSERT_TRUE(waitFor([&] { return request() == 2; })) << "the second goes in once the first is taken";
    host.closeInput();
    EXPECT_EQ(host.exitCode(), 0);
    EXPECT_EQ(host.events().toStdString(),
        "{\"event\":\"ready\"}\n{\"event\":\"frame\",\"request\":1}\n{\"event\":\"frame\",\"request\":2}\n");
    EXPECT_EQ(browser.scripts().size(), 2u) << "the taken line is not the page's";
}

TEST_F(HostRun, AMissingOrEmptyPageEndsWith7)
{
    // The third path is a folder: it exists but cannot be read as a page.
    for (const QString& path : {m_folder.filePath(QStringLiteral("none.html")), page(QByteArray()), m_folder.path()}) {
        FakeBrowser browser(std::chrono::milliseconds(0));
        HostUnderTest host(browser, path);
        EXPECT_EQ(host.exitCode(), 7) << path.toStdString();
        // The browser is shut down on this early way out as well.
        EXPECT_TRUE(browser.m_shutDown);
    }
}

// open() refuses, so the run ends by itself with the input still open, and no ready event is
// written.
TEST_F(HostRun, ABrowserThatMakesNoViewEndsTheRunQuietly)
{
    FakeBrowser browser(std::chrono::milliseconds(0), false);
    HostUnderTest host(browser, page("<html></html>"));
    EXPECT_EQ(host.exitCode(), 0);
    EXPECT_EQ(host.events(), QByteArray());
}

TEST(HostCommandReader, KeepsLinesUpTo16MiBAndDropsLongerOnes)
{
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    auto shared = std::make_shared<HostShared>(-1);
    // The reader has its own thread because the test writes over 32 MiB, far more than a pipe
    // holds; without someone reading, the writes below would block for good.
    std::thread reader(readCommands, pipeEnds[0], shared);
    const QByteArray exact(maxCommandLine, 'a');
    const QByteArray over(maxCommandLine + 1, 'b');
    // Four lines in all: one at the limit, one a byte above it, one with a carriage return and one
    // that ends with the input. Only a line feed separates lines, so the carriage return stays in
    // the third.
    const QByteArray all = exact + '\n' + over + '\n' + "{\"x\":1}\r\n" + "last";
    qsizetype written = 0;
    while (written < all.size()) {
        // A write to a pipe may take only part of the data, so the rest is offered again.
        const ssize_t part = ::write(pipeEnds[1], all.constData() + written, size_t(all.size() - written));
        ASSERT_GT(part, 0);
        written += part;
    }
    ::close(pipeEnds[1]);
    reader.join();
    ::close(pipeEnds[0]);
    // The end of the input asks for a quit without any quit line.
    EXPECT_TRUE(shared->quitRequested);
    const QList<QByteArray> lines = shared->commands.takeAll();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].size(), maxCommandLine);
    EXPECT_EQ(lines[1], QByteArray("{\"x\":1}\r"));
    EXPECT_EQ(lines[2], QByteArray("last")) << "a last line without its line feed still counts";
}

TEST(HostEvents, LinesFromTwoThreadsNeverInterleave)
{
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    EventWriter events(pipeEnds[1]);
    // Reads while the writers write: 40 lines of about 100,000 bytes are some 4 MB, and the
    // writers would block on a full pipe.
    std::future<QByteArray> reading = std::async(std::launch::async, [&] {
        QByteArray all;
        char buffer[65536];
        ssize_t count;
        while ((count = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0)
            all.append(buffer, count);
        return all;
    });
    // A pipe keeps a write in one piece only up to PIPE_BUF, 4096 bytes on Linux. Lines this long
    // stay whole only if the EventWriter holds them together itself.
    const QByteArray a = "{\"event\":\"a\",\"pad\":\"" + QByteArray(100000, 'a') + "\"}";
    const QByteArray b = "{\"event\":\"b\",\"pad\":\"" + QByteArray(100000, 'b') + "\"}";
    auto writeMany = [&events](const QByteArray& line) {
        for (int i = 0; i < 20; ++i)
            events.emitEvent(line);
    };
    std::thread first(writeMany, a);
    std::thread second(writeMany, b);
    first.join();
    second.join();
    ::close(pipeEnds[1]);
    const QList<QByteArray> lines = reading.get().split('\n');
    // 40 line feeds split the text into 41 parts, the last of them empty.
    ASSERT_EQ(lines.size(), 41);
    EXPECT_TRUE(lines.last().isEmpty());
    for (int i = 0; i < 40; ++i)
        EXPECT_TRUE(lines[i] == a || lines[i] == b) << "line " << i;
}

TEST(HostConsole, BridgeMessagesBecomePaintRequestsOrEventsAndErrorsBecomeErrorEvents)
{
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    HostShared shared(pipeEnds[1]);
    std::vector<PaintDelivery> paints;
    // Goes through one frame as the browser would: a picture is wanted, the frame starts, and it
    // finishes with a picture. The delivery then names the paint event that the picture belongs
    // to.
    auto takeFrame = [&shared, &paints] {
        ASSERT_TRUE(shared.paints.wantsPicture());
        shared.paints.frameStarted();
        const std::optional<PaintDelivery> delivery = shared.paints.frameFinished(true);
        ASSERT_TRUE(delivery);
        paints.push_back(*delivery);
    };
    handleConsoleMessage(shared, R"(TESK:{"event":"paint","request":3,"time":1500.9})", false);
    takeFrame();
    // The prefix decides and not the level: logged as an error, this is still a paint event. It
    // has no time, which is read as 0.
    handleConsoleMessage(shared, R"(TESK:{"event":"paint","request":5,"capture":true})", true);
    takeFrame();
    handleConsoleMessage(shared, R"(TESK:{"event":"tree","nodes":[]})", false);
    // Events are separated by line feeds, so the ones inside this message must go: those between
    // the keys vanish and the one in the string becomes \n.
    handleConsoleMessage(shared, "TESK:{\"event\":\"tree\",\n\"name\":\"a\nb\"}", false);
    // Text with the prefix that is no JSON object is dropped, even at error level, and does not
    // turn into an error event.
    handleConsoleMessage(shared, "TESK:{nope", true);
    handleConsoleMessage(shared, "TESK:[1]", false);
    handleConsoleMessage(shared, "boom", true);
    handleConsoleMessage(shared, "just a warning", false);
    EXPECT_FALSE(shared.paints.wantsPicture()) << "only paint events ask for pictures";
    ::close(pipeEnds[1]);
    QByteArray all;
    char buffer[4096];
    ssize_t count;
    while ((count = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        all.append(buffer, count);
    ::close(pipeEnds[0]);
    EXPECT_EQ(all,
        QByteArray("{\"event\":\"tree\",\"nodes\":[]}\n{\"event\":\"tree\",\"name\":\"a\\nb\"}\n"
                   "{\"event\":\"error\",\"message\":\"boom\"}\n"))
        << "an event that spans lines goes out as one";
    ASSERT_EQ(paints.size(), 2u);
    EXPECT_EQ(paints[0], (PaintDelivery{false, 3, 1500}));
    EXPECT_EQ(paints[1], (PaintDelivery{true, 5, 0}));
}

TEST(HostPacing, IdleFramesWaitWhileAPictureIsOnItsWayButADuePictureNeverDoes)
{
    HostShared shared(-1);
    // The pacing clock counts nanoseconds, so this is one millisecond.
    constexpr qint64 ms = 1'000'000;
    const qint64 start = 1000 * ms;
    EXPECT_TRUE(loopMayAskForFrame(shared, start)) << "nothing held at first";
    holdIdleFrames(shared, start);
    // A hold lasts 24 ms. This one would end at start + 14 ms, ahead of the first one's start + 24
    // ms, so the row at start + 20 ms shows that the later end is kept.
    holdIdleFrames(shared, start - 10 * ms);
    const struct {
        const char* why;
        qint64 at;
        bool pictureDue;
        bool mayAsk;
    } rows[] = {
        {"an idle frame waits right after the hold", start + 1 * ms, false, false},
        {"an idle frame waits until the hold's end", start + 23 * ms, false, false},
        {"an earlier hold does not shorten a later one", start + 20 * ms, false, false},
        {"a due picture is asked for during the hold", start + 1 * ms, true, true},
        {"idle frames flow again after 24 ms", start + 24 * ms, false, true},
    };
    for (const auto& row : rows) {
        shared.pictureDue = row.pictureDue;
        EXPECT_EQ(loopMayAskForFrame(shared, row.at), row.mayAsk) << row.why;
    }
}

TEST(HostPacing, APaintEventMakesAPictureDueForTheLoopUntilItsFrameStarts)
{
    HostShared shared(-1);
    handleConsoleMessage(shared, R"(TESK:{"event":"paint","request":2,"time":40})", false);
    EXPECT_TRUE(shared.pictureDue);
    FakeBrowser browser(std::chrono::hours(1));
    // Called on the test's own thread with no page opened, so no picture comes back; starting the
    // frame is enough to clear the flag.
    beginFrame(browser, shared);
    EXPECT_FALSE(shared.pictureDue) << "the frame that brings it is asked for";
}

// Two clocks are kept apart: lastBeginFrame moves when a turn is claimed, lastFrameTaken when the
// browser accepts a frame. claimFrameSlot() goes by the first and claimPictureSlot() by the
// second, so a refused frame does not delay a picture.
TEST(HostPacing, APictureWaitsForTheLastFrameTakenNotForAFrameTheBrowserRefused)
{
    HostShared shared(-1);
    FakeBrowser browser(std::chrono::hours(1));
    constexpr qint64 second = 1'000'000'000;
    // The clock values are set a second away from now, so that no stall of the test outruns them.
    const qint64 now = pacingClock();
    shared.lastFrameTaken = now - second;
    shared.lastBeginFrame = now + second;
    EXPECT_FALSE(claimFrameSlot(shared)) << "a turn was just taken";
    EXPECT_TRUE(claimPictureSlot(shared)) << "but the browser took no frame for it";

    // A frame the browser refuses leaves the last frame taken as it was; one it takes moves it.
    browser.m_drawing = true;
    // The fake refuses a frame without a picture while it is drawing, and no paint event has asked
    // for one here.
    EXPECT_FALSE(beginFrame(browser, shared));
    EXPECT_EQ(shared.lastFrameTaken.load(), now - second);
    browser.m_drawing = false;
    const qint64 before = pacingClock();
    EXPECT_TRUE(beginFrame(browser, shared));
    EXPECT_GE(shared.lastFrameTaken.load(), before);
    shared.lastFrameTaken = now + second;
    EXPECT_FALSE(claimPictureSlot(shared)) << "a frame was just taken";

    // A picture's turn holds the next frame without a picture back as any turn does.
    shared.lastFrameTaken = now - second;
    shared.lastBeginFrame = now - second;
    const qint64 claimed = pacingClock();
    EXPECT_TRUE(claimPictureSlot(shared));
    EXPECT_GE(shared.lastBeginFrame.load(), claimed);
}

TEST(HostCacheFolder, OnlyAFolderOfItsOwnNameDirectlyInsideTheTemporaryFolderIsRemoved)
{
    QTemporaryDir root;
    // The temporary folder lies one level below the root, so that "elsewhere" is outside of it.
    const std::filesystem::path temporary = (root.path() + QStringLiteral("/tmp")).toStdString();
    std::filesystem::create_directories(temporary / "TeskCodeHost-1" / "Cache");
    std::filesystem::create_directories(temporary / "nested" / "TeskCodeHost-2");
    std::filesystem::create_directories(root.path().toStdString() + "/elsewhere/keep");
    // The link has a fitting name and the right place but leads outside; a removal that followed
    // it would delete the folder "keep".
    std::filesystem::create_symlink(root.path().toStdString() + "/elsewhere", temporary / "TeskCodeHost-3");

    EXPECT_FALSE(removeCacheFolder(temporary, temporary / "nested" / "TeskCodeHost-2")) << "not directly inside";
    EXPECT_FALSE(removeCacheFolder(temporary, temporary / "TeskCodeHost-3")) << "a link";
    EXPECT_TRUE(std::filesystem::exists(root.path().toStdString() + "/elsewhere/keep"));
    // This path leads to TeskCodeHost-1, which may be removed under its plain name; spelled with
    // ".." and "." it is refused, and the folder must still be there afterwards.
    EXPECT_FALSE(removeCacheFolder(temporary, temporary / "nested" / ".." / "TeskCodeHost-1" / "."))
        << "a name that is not its canonical name";
    EXPECT_FALSE(removeCacheFolder(temporary, temporary)) << "the temporary folder itself";
    EXPECT_TRUE(std::filesystem::exists(temporary / "TeskCodeHost-1"));
    EXPECT_TRUE(removeCacheFolder(temporary, temporary / "TeskCodeHost-1"));
    EXPECT_FALSE(std::filesystem::exists(temporary / "TeskCodeHost-1"));
    EXPECT_TRUE(std::filesystem::exists(temporary / "nested" / "TeskCodeHost-2"));
}

// The real program, for the exit codes that need no page.
TEST(HostProgram, EndsWithItsExitCodes)
{
    const struct {
        const char* why;
        QStringList arguments;
        // False replaces PATH by a folder that does not exist, so the host finds no browser to
        // start.
        bool browser;
        int code;
    } rows[] = {
        {"three arguments", {freshName(), QStringLiteral("10"), QStringLiteral("10")}, true, 2},
        {"a name that is no shared-memory name",
            {QStringLiteral("no-slash"), QStringLiteral("10"), QStringLiteral("10"), QStringLiteral("/nonexistent")},
            true, 3},
        {"no browser on the search path",
            {freshName(), QStringLiteral("10"), QStringLiteral("10"), QStringLiteral("/nonexistent")}, false, 4},
        {"a page that does not exist",
            {freshName(), QStringLiteral("10"), QStringLiteral("10"), QStringLiteral("/nonexistent")}, true, 7},
    };
    for (const auto& row : rows) {
        QProcess host;
        if (!row.browser) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("PATH"), QStringLiteral("/nonexistent"));
            host.setProcessEnvironment(environment);
        }
        host.start(QStringLiteral(TESK_CODE_HOST), row.arguments);
        ASSERT_TRUE(host.waitForFinished(20000)) << row.why;
        EXPECT_EQ(host.exitStatus(), QProcess::NormalExit) << row.why;
        EXPECT_EQ(host.exitCode(), row.code) << row.why;
        // Linux shows shared-memory blocks as files in /dev/shm. A name with its leading slash can
        // be appended to that path as it is; the row without a slash and the one with too few
        // arguments are left out of the check.
        const bool named = row.arguments.size() >= 4 && row.arguments[0].startsWith(QLatin1Char('/'));
        EXPECT_FALSE(named && QFileInfo::exists(QStringLiteral("/dev/shm") + row.arguments[0]))
            << "no name outlives the host";
    }
}

} // namespace
} // namespace tesk::codehost
