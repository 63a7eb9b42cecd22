#pragma once

#include <QString>
#include <QStringList>
#include <sys/types.h>

namespace tesk::codehost {

// The browser's processes and their guard. The host starts a guard (this program again, in
// the guard's mode), which starts the browser in a process group of its own with a
// parent-death signal and holds it: when the host ends, however it ends, the guard kills the
// whole group, waits until every process of it is gone and removes the browser's cache folder.
// The browser talks to the host only over the two DevTools pipes, on its descriptors 3 and 4.
class BrowserProcess {
public:
    BrowserProcess() = default;
    ~BrowserProcess();
    BrowserProcess(const BrowserProcess&) = delete;
    BrowserProcess& operator=(const BrowserProcess&) = delete;

    // Starts `program` with `arguments`, its cache in `cacheFolder` directly inside
    // `temporary`. False when the guard cannot be started.
    bool start(
        const QString& program, const QStringList& arguments, const QString& temporary, const QString& cacheFolder);
    // The host's ends of the DevTools pipes; the caller takes them over.
    int takeToBrowser();
    int takeFromBrowser();
    // Ends the browser: the guard kills the group, cleans up and ends; waits for it.
    void stop();

private:
    pid_t m_guard = -1;
    int m_life = -1;
    int m_toBrowser = -1;
    int m_fromBrowser = -1;
};

// The switch that starts this program as the browser's guard.
extern const char* const browserGuardSwitch;

// When `argv` starts the guard: runs it and answers its exit code; otherwise -1.
int runBrowserGuard(int argc, char** argv);

} // namespace tesk::codehost
