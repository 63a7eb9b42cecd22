// The real program with the real headless browser, on small pages written here.
#include "RealCodeHost.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QTemporaryDir>
#include <QUuid>
#include <QtEndian>
#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <netinet/in.h>
#include <optional>
#include <set>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace tesk::codehost {
namespace {

using test::Frame;
using Clock = std::chrono::steady_clock;

// Upper bound for the two tests that kill a process; both go on as soon as the awaited change is
// seen, so a large value costs time only when they fail.
constexpr auto patience = test::codeHostPatience;

// The processes below `root`, from the process table.
std::set<pid_t> descendantsOf(pid_t root)
{
    // The process table names each process's parent, not its children, so the whole table is first
    // turned round into parent-to-child pairs and then walked. One parent may have many children,
    // hence the multimap.
    std::multimap<pid_t, pid_t> children;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        // Entries such as /proc/sys are no processes, and a process may end between the listing
        // and the open; both are passed over.
        if (!number || !stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // The command name stands in parentheses and may itself hold spaces or parentheses, so
        // fields are counted from behind the last one. For "12 (a b) S 7 ..." the rest is "S 7
        // ...", which makes fields[1] the parent, 7.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1)
            children.emplace(fields[1].toInt(), pid);
    }
    std::set<pid_t> found;
    std::vector<pid_t> open{root};
    while (!open.empty()) {
        const pid_t parent = open.back();
        open.pop_back();
        for (auto [it, end] = children.equal_range(parent); it != end; ++it)
            if (found.insert(it->second).second)
                open.push_back(it->second);
    }
    return found;
}

// Alive: not gone and not a zombie waiting to be reaped.
bool running(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    // A process that has been reaped has no stat file any more.
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const int close = line.lastIndexOf(')');
    // The state letter stands two characters behind the closing parenthesis: in "12 (x) Z 1" the
    // parenthesis is at index 5 and the Z at 7. The size check comes first so that a cut-off line
    // is not read past its end.
    return close > 0 && line.size() > close + 2 && line[close + 2] != 'Z';
}

// Works on a set taken earlier, because a process whose parent died gets a new parent and
// descendantsOf() would no longer find it below the host.
std::set<pid_t> stillRunning(const std::set<pid_t>& pids)
{
    std::set<pid_t> alive;
    for (pid_t pid : pids)
        if (running(pid))
            alive.insert(pid);
    return alive;
}

// Socket inodes in the listening state, from the kernel's TCP tables.
std::set<QByteArray> listeningSockets()
{
    std::set<QByteArray> inodes;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile file(QString::fromLatin1(table));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // The first line holds the column titles.
        file.readLine();
        while (!file.atEnd()) {
            const QList<QByteArray> fields = file.readLine().simplified().split(' ');
            // After simplified() has folded the padding, column 3 is the state, where 0A means
            // listening, and column 9 is the inode.
            if (fields.size() > 9 && fields[3] == "0A")
                inodes.insert(fields[9]);
        }
    }
    return inodes;
}

// Yields inodes in the same form as listeningSockets(), so the two sets can be compared. A process
// that is gone has no descriptor folder and gives an empty set.
std::set<QByteArray> socketsOf(pid_t pid)
{
    std::set<QByteArray> inodes;
    const QDir descriptors(QStringLiteral("/proc/%1/fd").arg(pid));
    // A socket's link text names no existing file, so Qt sees a broken link, and it lists those
    // only with QDir::System.
    for (const QFileInfo& link : descriptors.entryInfoList(QDir::System | QDir::NoDotAndDotDot)) {
        const QByteArray target = link.symLinkTarget().toUtf8();
        char buffer[128];
        // The raw link text is needed for the prefix test below, as symLinkTarget() makes an
        // absolute path of it. readlink() adds no terminating zero, so the returned length bounds
        // the copy.
        const ssize_t length = ::readlink(link.filePath().toUtf8().constData(), buffer, sizeof buffer);
        const QByteArray name = length > 0 ? QByteArray(buffer, int(length)) : target;
        // Cuts the inode out of the brackets: "socket:[123]" has 12 characters, 8 stand before the
        // number and 1 behind it, which leaves 12 - 9 = 3.
        if (name.startsWith("socket:["))
            inodes.insert(name.mid(8, name.size() - 9));
    }
    return inodes;
}

// The host under test on a page of the test's own.
class RealHost : public test::RealHost {
public:
    explicit RealHost(const QByteArray& page)
        : test::RealHost(QStringLiteral(TESK_CODE_HOST), page)
    {
        // A constructor cannot use gtest's ASSERT macros, since they return from the function; a
        // failed start is recorded and the test runs on into its own first wait.
        EXPECT_TRUE(started());
    }
};

// A page that paints what each update asks and then sends the paint events the update lists.
const QByteArray paintingPage = R"html(<!doctype html>
<html><body style="margin:0">
<script>
window.teskHost = {
  update(o) {
    if (o.color) document.body.style.background = o.color;
    for (const p of (o.paints || []))
      console.log("TESK:" + JSON.stringify(Object.assign({event: "paint"}, p)));
    if (o.reload) location.reload();
  }
};
</script></body></html>)html";

// One update is followed all the way: the line goes to the host, the host calls the page, the page
// logs a paint event, and the frame that answers it carries the event's request and time.
TEST(BrowserHost, AnUpdateReachesThePageAndItsPaintEventDeliversTheFrame)
{
    RealHost host(paintingPage);
    ASSERT_FALSE(host.waitForEvent("{\"event\":\"ready\"}").isEmpty());
    std::set<pid_t> browser = descendantsOf(host.pid());
    EXPECT_GE(browser.size(), 2u) << "the guard and the browser run below the host";

    host.send(R"({"request":1,"time":40,"color":"#ff000080","paints":[{"request":1,"time":40}]})");
    const std::optional<Frame> first = host.frameOf(1, false);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->time, 40);
    EXPECT_EQ(first->width, 64);
    EXPECT_EQ(first->height, 48);
    // The channels come as blue, green, red, alpha. #ff000080 has red 255 and alpha 0x80 = 128, so
    // premultiplied red is 255 * 128 / 255 = 128; the tolerance of 2 leaves room for rounding.
    const std::array<int, 4> pixel = first->at(30, 20);
    EXPECT_EQ(pixel[0], 0) << "blue";
    EXPECT_EQ(pixel[1], 0) << "green";
    EXPECT_NEAR(pixel[2], 128, 2) << "red, premultiplied by alpha";
    EXPECT_NEAR(pixel[3], 128, 2) << "alpha";

    // Nothing on the page changes, and the paint event still brings a frame.
    host.send(R"({"request":2,"time":80,"paints":[{"request":2,"time":80}]})");
    const std::optional<Frame> second = host.frameOf(2, false);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->time, 80);
    // The second update names no colour, so the background stays and the pixels must match to the
    // byte.
    EXPECT_EQ(second->pixels, first->pixels);

    // The browser opened no port: the DevTools pipe is the only way in.
    const std::set<QByteArray> listening = listeningSockets();
    for (pid_t pid : descendantsOf(host.pid()))
        for (const QByteArray& socket : socketsOf(pid))
            EXPECT_EQ(listening.count(socket), 0u) << "process " << pid << " listens on socket " << socket.constData();

    // Taken anew because the browser may have started more processes since the first look, and
    // taken before quit() because the tree below the host cannot be followed once the host is
    // gone.
    browser = descendantsOf(host.pid());
    EXPECT_EQ(host.quit(), 0);
    EXPECT_TRUE(stillRunning(browser).empty()) << "the browser ends with the host";
    EXPECT_TRUE(QDir(host.temporary()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty())
        << "the cache folder is removed";
}

// Frame sequence numbers serve as the counter here: a frame too many would not show in the request
// or time of the expected one, but it would push that frame's sequence up.
TEST(BrowserHost, StalePaintEventsAreIgnoredAndEachCaptureRequestTakesOneScreenshot)
{
    RealHost host(paintingPage);
    ASSERT_FALSE(host.waitForEvent("{\"event\":\"ready\"}").isEmpty());
    host.send(R"({"request":5,"time":1,"color":"#00ff00","paints":[{"request":5,"time":1}]})");
    const std::optional<Frame> start = host.frameOf(5, false);
    ASSERT_TRUE(start);

    // An older live paint and a capture below the newest request are stale: one frame comes.
    host.send(R"({"request":6,"paints":[{"request":4,"time":2},{"request":3,"capture":true,"time":3},)"
              R"({"request":6,"time":9}]})");
    const std::optional<Frame> afterStale = host.frameOf(6, false);
    ASSERT_TRUE(afterStale);
    EXPECT_EQ(afterStale->time, 9);
    // If the start frame has sequence n, this one must have n + 1. A frame made for request 4 or 3
    // would have used up n + 1 and left n + 2 for this one.
    EXPECT_EQ(afterStale->sequence, start->sequence + 1) << "no frame for the stale events";

    host.send(R"({"request":7,"time":70,"capture":true,"paints":[{"request":7,"capture":true,"time":70}]})");
    const std::optional<Frame> capture = host.frameOf(7, true);
    ASSERT_TRUE(capture);
    EXPECT_EQ(capture->time, 70);
    // Request 7 sets no colour, so the opaque green of request 5 is still there: blue 0, green
    // 255, red 0, alpha 255.
    EXPECT_EQ(capture->at(10, 10), (std::array<int, 4>{0, 255, 0, 255}));

    // Two capture events of one request take one screenshot; the live paint after them comes next.
    host.send(R"({"request":8,"capture":true,"paints":[{"request":8,"capture":true,"time":80},)"
              R"({"request":8,"capture":true,"time":81},{"request":8,"time":82}]})");
    // The capture of request 8 may be seen first, so the wait asks for the live frame by request,
    // capture flag and time together.
    const std::optional<Frame> live = host.waitForFrame(
        [](const Frame& frame) { return frame.request == 8 && frame.capture == 0 && frame.time == 82; });
    ASSERT_TRUE(live);
    // With the capture of request 7 at n, the one screenshot of request 8 is n + 1 and the live
    // frame n + 2; a second screenshot would make it n + 3.
    EXPECT_EQ(live->sequence, capture->sequence + 2) << "one screenshot, then the live paint";
    EXPECT_EQ(host.quit(), 0);
}

TEST(BrowserHost, ConsoleErrorsAndThrownErrorsBecomeErrorEventsAndOtherMessagesDoNot)
{
    RealHost host(R"html(<!doctype html><html><body><script>
console.error("boom");
console.warn("just a warning");
console.log("plain");
console.error('TESK:{"event":"bridged"}');
console.assert(true, "holds");
console.assert(false, "nope");
setTimeout(() => { throw new Error("thrown"); }, 0);
setTimeout(() => console.log('TESK:{"event":"done"}'), 50);
</script></body></html>)html");
    // The page logs this event from a 50 ms timer, behind the timer of 0 ms that throws, so every
    // message the test expects has been logged before it.
    ASSERT_FALSE(host.waitForEvent("{\"event\":\"done\"}").isEmpty());
    QList<QByteArray> lines = host.lines();
    // The ready event depends on the load and may fall anywhere between the others, so it is
    // counted and taken out before the order of the rest is compared.
    EXPECT_EQ(lines.removeAll("{\"event\":\"ready\"}"), 1);
    // The warning, the plain log and the assertion that holds leave no line. A console.error whose
    // text starts with the bridge prefix comes out as the event it carries, not as an error.
    EXPECT_EQ(lines,
        (QList<QByteArray>{
            R"({"event":"error","message":"boom"})",
            R"({"event":"bridged"})",
            R"({"event":"error","message":"Assertion failed: nope"})",
            R"({"event":"error","message":"Uncaught Error: thrown"})",
            R"({"event":"done"})",
        }));
    EXPECT_EQ(host.quit(), 0);
}

// A reload throws away the script's world together with its window.teskHost object. The update
// after the second ready event shows that the host reaches the object of the new page.
TEST(BrowserHost, AReloadSendsASecondReadyEvent)
{
    RealHost host(paintingPage);
    ASSERT_FALSE(host.waitForEvent("{\"event\":\"ready\"}").isEmpty());
    host.send(R"({"request":1,"reload":true})");
    ASSERT_FALSE(host.waitForEvent("{\"event\":\"ready\"}").isEmpty());
    // The reloaded page takes updates as the first did.
    host.send(R"({"request":2,"time":3,"paints":[{"request":2,"time":3}]})");
    EXPECT_TRUE(host.frameOf(2, false));
    EXPECT_EQ(host.quit(), 0);
}

// The page tries fetch, image, WebSocket and a sub-frame of its own URL, which must fail, and a
// data: image and a srcdoc frame, which need no network and must work. The latter show that a
// failure comes from the network being closed, not from a page that loads nothing at all.
TEST(BrowserHost, NothingThePageLoadsLeavesTheHost)
{
    // A loopback server of the test's own that no request of the page may reach.
    const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    ASSERT_GE(server, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is still 0 from the zeroed address, so the kernel picks a free one; getsockname()
    // below tells which.
    ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Without a listener the requests would be refused anyway and their failure would prove
    // nothing. The kernel also completes connections before accept() is called, so one made at any
    // time during the test is still queued at the end.
    ASSERT_EQ(::listen(server, 16), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(::getsockname(server, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const QByteArray port = QByteArray::number(ntohs(address.sin_port));

    // The port is spliced in between two raw strings. The closing tag inside srcdoc is written
    // with a backslash, since the HTML parser would otherwise end the outer script there.
    RealHost host(R"html(<!doctype html><html><body><script>
const report = (what) => console.log("TESK:" + JSON.stringify({event: "net", what}));
if (window !== window.top) report("framed");
const base = "127.0.0.1:)html"
        + port + R"html(";
window.teskHost = { update(o) {
  fetch("http://" + base + "/fetch").then(() => report("fetch loaded"), () => report("fetch failed"));
  const image = new Image();
  image.onload = () => report("image loaded");
  image.onerror = () => report("image failed");
  image.src = "http://" + base + "/image.png";
  const inline = new Image();
  inline.onload = () => report("inline image loaded");
  inline.onerror = () => report("inline image failed");
  inline.src = "data:image/gif;base64,R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7";
  const socket = new WebSocket("ws://" + base + "/socket");
  socket.onopen = () => report("socket opened");
  socket.onerror = () => report("socket failed");
  const frame = document.createElement("iframe");
  frame.src = location.href;
  document.body.appendChild(frame);
  const inlineFrame = document.createElement("iframe");
  inlineFrame.srcdoc = "<script>parent.postMessage('srcdoc', '*')<\/script>";
  window.addEventListener("message", (e) => report("srcdoc " + e.data));
  document.body.appendChild(inlineFrame);
} };
</script></body></html>)html");
    ASSERT_FALSE(host.waitForEvent("{\"event\":\"ready\"}").isEmpty());
    host.send(R"({"request":1})");
    std::set<QByteArray> reports;
    // The reports come in no fixed order, so they are gathered in a set until five different ones
    // are there. A report that never comes ends the loop through the empty line.
    while (reports.size() < 5) {
        const QByteArray line = host.waitForEvent("\"net\"");
        ASSERT_FALSE(line.isEmpty()) << "reports so far: " << reports.size();
        reports.insert(line);
    }
    const auto report = [](const char* what) { return "{\"event\":\"net\",\"what\":\"" + QByteArray(what) + "\"}"; };
    EXPECT_EQ(reports,
        (std::set<QByteArray>{report("fetch failed"), report("image failed"), report("inline image loaded"),
            report("socket failed"), report("srcdoc srcdoc")}));
    EXPECT_EQ(host.quit(), 0);
    // Looked up after the host has ended, so that a sub-frame that loads late is caught as well.
    EXPECT_FALSE(host.lines().contains(report("framed"))) << "the page URL does not load in a sub-frame";

    sockaddr_in peer{};
    socklen_t peerLength = sizeof peer;
    // The server socket is non-blocking, so this returns at once: with a connection if one was
    // ever made, else with EAGAIN for an empty queue. Any other error would mean that the check
    // itself failed.
    const int connection = ::accept(server, reinterpret_cast<sockaddr*>(&peer), &peerLength);
    // Copied at once, because the checks below may make calls that change errno.
    const int acceptError = errno;
    EXPECT_LT(connection, 0) << "the loopback server saw a connection";
    EXPECT_EQ(acceptError, EAGAIN);
    if (connection >= 0)
        ::close(connection);
    ::close(server);
}

// SIGKILL gives the host no chance to tidy up, so what ends the browser and removes the folder has
// to be a process other than the host.
TEST(BrowserHost, KillingTheHostLeavesNoBrowserProcessBehind)
{
    RealHost host(paintingPage);
    ASSERT_FALSE(host.waitForEvent("{\"event\":\"ready\"}").isEmpty());
    const std::set<pid_t> browser = descendantsOf(host.pid());
    ASSERT_GE(browser.size(), 2u);
    ::kill(host.pid(), SIGKILL);
    host.process().waitForFinished();
    std::set<pid_t> left = stillRunning(browser);
    const auto deadline = Clock::now() + patience;
    // The processes end some time after the host does, so they are polled until none is left or
    // the time is up.
    while (!left.empty() && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        left = stillRunning(browser);
    }
    EXPECT_TRUE(left.empty()) << left.size() << " browser processes outlived the host";
    // The guard removes the cache folder once the browser is gone.
    EXPECT_TRUE(QDir(host.temporary()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST(BrowserHost, ABrowserThatGoesAwayEndsTheHost)
{
    RealHost host(paintingPage);
    ASSERT_FALSE(host.waitForEvent("{\"event\":\"ready\"}").isEmpty());
    // The browser's main process is told from its helpers by its arguments, which /proc separates
    // by zero bytes: helpers carry a --type= argument. The program name in the first word keeps
    // out other processes below the host, such as the guard.
    pid_t browser = 0;
    for (pid_t pid : descendantsOf(host.pid())) {
        QFile command(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!command.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> words = command.readAll().split('\0');
        const bool helper = std::any_of(
            words.begin(), words.end(), [](const QByteArray& word) { return word.startsWith("--type="); });
        if (!helper && words.value(0).endsWith("chromium-headless-shell"))
            browser = pid;
    }
    ASSERT_GT(browser, 0) << "the browser's main process";
    ::kill(browser, SIGKILL);
    ASSERT_TRUE(host.process().waitForFinished(int(std::chrono::milliseconds(patience).count())))
        << "the host ends though its input stays open";
    // The browser died by a signal, but the host must leave by its own exit and not be torn down
    // with it.
    EXPECT_EQ(host.process().exitStatus(), QProcess::NormalExit);
    EXPECT_TRUE(QDir(host.temporary()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

} // namespace
} // namespace tesk::codehost
