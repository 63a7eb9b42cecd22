// TeskCodeHost: renders code-animation pages offscreen for the editor and hands their frames
// over through a shared frame block.
#include "codehost/HostRun.h"

namespace {

// The host's browser on a machine that has none: it never starts, so the host ends with the
// browser's exit code after making and removing its frame block.
class NoBrowser final : public tesk::codehost::HostBrowser {
public:
    int helperProcessExit(int, char**) override { return -1; }
    bool start(QSize, const QString&) override { return false; }
    void post(std::function<void()> task) override { task(); }
    bool open(const QByteArray&, tesk::codehost::HostBrowserEvents*) override { return false; }
    void beginFrame() override { }
    void runScript(const QByteArray&) override { }
    void close() override { }
    void shutdown() override { }
};

} // namespace

int main(int argc, char** argv)
{
    NoBrowser browser;
    return tesk::codehost::runHost(argc, argv, browser, 0, 1);
}
