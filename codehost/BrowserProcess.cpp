#include "codehost/BrowserProcess.h"

#include "codehost/HostRun.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace tesk::codehost {

const char* const browserGuardSwitch = "--tesk-browser-guard";

namespace {

// Where the guard finds the life line: it reads end of input when the host is gone.
constexpr int lifeDescriptor = 5;
// Where the browser expects its DevTools pipes.
constexpr int commandDescriptor = 3;
constexpr int replyDescriptor = 4;

void closeQuietly(int& descriptor)
{
    if (descriptor >= 0)
        ::close(std::exchange(descriptor, -1));
}

// Every descriptor from `first` up is closed, so a child holds nothing of the host's.
void closeFrom(int first)
{
    const long last = ::sysconf(_SC_OPEN_MAX);
    for (int descriptor = first; descriptor < (last > 0 ? last : 1024); ++descriptor)
        ::close(descriptor);
}

pid_t waitQuietly(pid_t pid, int options)
{
    pid_t ended;
    do {
        ended = ::waitpid(pid, nullptr, options);
    } while (ended < 0 && errno == EINTR);
    return ended;
}

} // namespace

BrowserProcess::~BrowserProcess()
{
    stop();
}

bool BrowserProcess::start(
    const QString& program, const QStringList& arguments, const QString& temporary, const QString& cacheFolder)
{
    stop();
    char self[4096];
    const ssize_t selfLength = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (selfLength <= 0)
        return false;
    self[selfLength] = '\0';

    // Everything the child needs is made before the fork: between fork and exec only
    // descriptor calls run, as the host has threads.
    std::vector<QByteArray> words{QByteArray("tesk-code-host"), QByteArray(browserGuardSwitch), temporary.toLocal8Bit(),
        cacheFolder.toLocal8Bit(), program.toLocal8Bit()};
    for (const QString& argument : arguments)
        words.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    int commands[2] = {-1, -1};
    int replies[2] = {-1, -1};
    int life[2] = {-1, -1};
    const int nothing = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (nothing < 0 || ::pipe2(commands, O_CLOEXEC) != 0 || ::pipe2(replies, O_CLOEXEC) != 0
        || ::pipe2(life, O_CLOEXEC) != 0) {
        for (int descriptor : {nothing, commands[0], commands[1], replies[0], replies[1], life[0], life[1]})
            if (descriptor >= 0)
                ::close(descriptor);
        return false;
    }

    // Screenshots come as answers of several megabytes: a roomier pipe takes them in fewer
    // turns of the two sides. Where the system allows less, the pipe stays as it is.
    ::fcntl(replies[0], F_SETPIPE_SZ, 1 << 20);

    const pid_t guard = ::fork();
    if (guard == 0) {
        // Lift the child's ends above the places they go to, then put each in its place.
        const int from = ::fcntl(commands[0], F_DUPFD, 10);
        const int to = ::fcntl(replies[1], F_DUPFD, 10);
        const int alive = ::fcntl(life[0], F_DUPFD, 10);
        if (from < 0 || to < 0 || alive < 0 || ::dup2(nothing, 0) < 0 || ::dup2(nothing, 1) < 0
            || ::dup2(nothing, 2) < 0 || ::dup2(from, commandDescriptor) < 0 || ::dup2(to, replyDescriptor) < 0
            || ::dup2(alive, lifeDescriptor) < 0)
            ::_exit(127);
        closeFrom(lifeDescriptor + 1);
        ::execv(self, argv.data());
        ::_exit(127);
    }
    ::close(nothing);
    ::close(commands[0]);
    ::close(replies[1]);
    ::close(life[0]);
    if (guard < 0) {
        ::close(commands[1]);
        ::close(replies[0]);
        ::close(life[1]);
        return false;
    }
    m_guard = guard;
    m_life = life[1];
    m_toBrowser = commands[1];
    m_fromBrowser = replies[0];
    return true;
}

int BrowserProcess::takeToBrowser()
{
    return std::exchange(m_toBrowser, -1);
}

int BrowserProcess::takeFromBrowser()
{
    return std::exchange(m_fromBrowser, -1);
}

void BrowserProcess::stop()
{
    closeQuietly(m_toBrowser);
    closeQuietly(m_fromBrowser);
    closeQuietly(m_life);
    if (m_guard > 0)
        waitQuietly(std::exchange(m_guard, -1), 0);
}

int runBrowserGuard(int argc, char** argv)
{
    if (argc < 5 || std::strcmp(argv[1], browserGuardSwitch) != 0)
        return -1;
    // Orphans of the browser come to the guard, so it can wait for every one of them.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    const pid_t guard = ::getpid();
    const pid_t browser = ::fork();
    if (browser == 0) {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != guard)
            ::_exit(127);
        ::close(lifeDescriptor);
        // The host ignores broken pipes; the browser starts with the default.
        ::signal(SIGPIPE, SIG_DFL);
        ::execv(argv[4], argv + 4);
        ::_exit(127);
    }
    if (browser > 0)
        ::setpgid(browser, browser);
    // The guard keeps no end of the browser's pipes, so the host sees them close with it.
    ::close(commandDescriptor);
    ::close(replyDescriptor);

    // The host never writes: the read ends when the host's end closes.
    char byte;
    while (::read(lifeDescriptor, &byte, 1) < 0 && errno == EINTR) { }
    if (browser > 0) {
        ::kill(-browser, SIGKILL);
        while (waitQuietly(-browser, 0) > 0) { }
    }
    while (waitQuietly(-1, WNOHANG) > 0) { }
    removeCacheFolder(argv[2], argv[3]);
    return 0;
}

} // namespace tesk::codehost
