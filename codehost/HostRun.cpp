#include "codehost/HostRun.h"

#include "platform/LocalFiles.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>

namespace tesk::codehost {

const char* const pageUrl = "https://code-host.tesk.localhost/animation";

namespace {

// Pages are self-contained documents with their scripts inline; this bounds what one may hold.
constexpr qint64 maxPageBytes = 512LL * 1024 * 1024;

class BrowserEvents final : public HostBrowserEvents {
public:
    BrowserEvents(HostBrowser& browser, std::shared_ptr<HostShared> shared, int maxSide)
        : m_browser(browser)
        , m_shared(std::move(shared))
        , m_maxSide(maxSide)
    {
    }

    void loadEnd() override
    {
        m_shared->pageReady = true;
        m_shared->events.emitReady();
    }
    void loadError(const QString& text) override { m_shared->events.emitError(text); }
    void consoleMessage(const QByteArray& text, bool error) override
    {
        handleConsoleMessage(*m_shared, text, error);
        // A picture the page asked for goes with the next frame; when the pacing allows one now,
        // that frame need not wait for the next pass of the loop.
        if (m_shared->paints.wantsPicture() && claimPictureSlot(*m_shared))
            beginFrame(m_browser, *m_shared);
    }
    void screenshot(QByteArray reply) override
    {
        deliverScreenshot(m_browser, *m_shared, std::move(reply), m_maxSide, m_picture);
    }
    void ended() override { m_shared->quitRequested = true; }

private:
    HostBrowser& m_browser;
    std::shared_ptr<HostShared> m_shared;
    int m_maxSide;
    // The last picture decoded here, its buffer kept for the next.
    BgraPicture m_picture;
};

} // namespace

std::filesystem::path hostCacheFolder(const std::filesystem::path& temporary)
{
    return temporary / ("TeskCodeHost-" + std::to_string(::getpid()));
}

bool removeCacheFolder(const std::filesystem::path& temporary, const std::filesystem::path& cache)
{
    std::error_code error;
    const std::filesystem::path canonicalTemporary = std::filesystem::weakly_canonical(temporary, error);
    if (error)
        return false;
    const std::filesystem::path canonicalCache = std::filesystem::weakly_canonical(cache, error);
    if (error || canonicalCache.parent_path() != canonicalTemporary)
        return false;
    if (cache.filename() != canonicalCache.filename() || canonicalCache.filename().empty())
        return false;
    // A link of that name is not the folder the browser made: leave it and what it points to.
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(canonicalCache, error)) || error)
        return false;
    return std::filesystem::remove_all(canonicalCache, error) > 0 && !error;
}

void readCommands(int input, const std::shared_ptr<HostShared>& shared)
{
    QByteArray line;
    bool discarding = false;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t count = ::read(input, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        const char* cursor = buffer;
        const char* end = buffer + count;
        bool appended = false;
        while (cursor < end) {
            const char* newline = static_cast<const char*>(std::memchr(cursor, '\n', size_t(end - cursor)));
            const char* stop = newline ? newline : end;
            if (!discarding) {
                if (line.size() + (stop - cursor) > maxCommandLine) {
                    discarding = true;
                    line.clear();
                } else {
                    line.append(cursor, stop - cursor);
                }
            }
            cursor = stop;
            if (newline) {
                if (!discarding) {
                    if (const std::optional<qint64> taken = takenRequest(line)) {
                        shared->ordered.taken(*taken);
                        line.clear();
                    } else {
                        shared->commands.append(std::exchange(line, QByteArray()));
                        appended = true;
                    }
                }
                discarding = false;
                ++cursor;
            }
        }
        if (appended)
            shared->commands.announce();
    }
    // A last line without its line feed still counts.
    if (!discarding && !line.isEmpty())
        shared->commands.append(line);
    shared->quitRequested = true;
}

void handleConsoleMessage(HostShared& shared, const QByteArray& text, bool error)
{
    static const QByteArray prefix = QByteArrayLiteral("TESK:");
    if (!text.startsWith(prefix)) {
        if (error)
            shared.events.emitError(QString::fromUtf8(text));
        return;
    }
    const QByteArray rest = text.mid(prefix.size());
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(rest, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return;
    const QJsonObject message = document.object();
    if (message.value(QLatin1String("event")).toString() != QLatin1String("paint")) {
        // An event is one line: a message that spans lines (its reader took raw line breaks
        // inside strings) goes out in its compact form, which means the same.
        const bool spansLines = rest.contains('\n') || rest.contains('\r');
        shared.events.emitEvent(spansLines ? document.toJson(QJsonDocument::Compact) : rest);
        return;
    }
    const QJsonValue capture = message.value(QLatin1String("capture"));
    const qint64 request = requestNumber(message.value(QLatin1String("request")));
    const bool isCapture = capture.isBool() && capture.toBool();
    shared.paints.accept(request, isCapture, pageTime(message.value(QLatin1String("time"))),
        shared.frames.highestRequest(), isCapture && request != 0 && request == shared.orderedCapture.load());
    shared.pictureDue = shared.paints.wantsPicture();
}

bool beginFrame(HostBrowser& browser, HostShared& shared)
{
    // The delivery is in flight, and the time noted, before the browser is asked, which may
    // answer at once.
    const bool picture = shared.paints.wantsPicture();
    if (picture)
        shared.paints.frameStarted();
    const qint64 asked = pacingClock();
    const bool taken = browser.beginFrame(picture);
    if (taken)
        shared.lastFrameTaken = asked;
    else if (picture)
        shared.paints.frameRefused();
    shared.pictureDue = shared.paints.wantsPicture();
    return taken;
}

void deliverPicture(HostShared& shared, const uchar* pixels, int width, int height)
{
    const std::optional<PaintDelivery> delivery = shared.paints.frameFinished(pixels != nullptr);
    if (!delivery)
        return;
    bool lockBusy = false;
    if (pixels) {
        // The editor's reader held the block: the live paint comes again with the next frame
        // rather than being lost, as no further paint of the page may follow.
        if (!shared.frames.writeFrame(
                pixels, width, height, delivery->capture, delivery->request, delivery->time, &lockBusy)
            && lockBusy)
            shared.paints.liveDropped(*delivery);
    } else if (delivery->capture && delivery->request >= shared.frames.highestRequest())
        shared.events.emitCaptureFailed();
    shared.pictureDue = shared.paints.wantsPicture();
    if (pixels)
        holdIdleFrames(shared, pacingClock());
}

void deliverScreenshot(HostBrowser& browser, HostShared& shared, QByteArray reply, int maxSide, BgraPicture& picture)
{
    if (shared.paints.finishingInOrder()) {
        const std::optional<PaintDelivery> delivery = shared.paints.frameFinished(!reply.isEmpty());
        // The page's state of this request is in the picture: the next request reaches it now,
        // while this picture is decoded and handed over.
        holdIdleFrames(shared, pacingClock());
        const CommandBatch next = takeBatch(shared, true);
        if (!next.script.isEmpty())
            runBatch(browser, shared, next);
        if (next.quit)
            shared.quitRequested = true;
        if (reply.isEmpty())
            shared.events.emitCaptureFailed();
        else
            shared.ordered.deliver(std::move(reply), *delivery, maxSide);
        shared.pictureDue = shared.paints.wantsPicture();
        return;
    }
    const QByteArray png = screenshotPng(reply);
    if (png.isEmpty() || !decodePngInto(png, maxSide, picture))
        deliverPicture(shared, nullptr, 0, 0);
    else
        deliverPicture(
            shared, reinterpret_cast<const uchar*>(picture.pixels.constData()), picture.width, picture.height);
}

CommandBatch takeBatch(HostShared& shared, bool released)
{
    std::lock_guard lock(shared.batchMutex);
    if (released)
        shared.orderedCapture = 0;
    shared.waitingLines += shared.commands.takeAll();
    if (shared.waitingLines.isEmpty() || shared.orderedCapture.load() != 0)
        return {};
    const CommandBatch batch = coalesceCommands(shared.waitingLines);
    shared.waitingLines.remove(0, batch.lines);
    // Set before the page can answer.
    if (batch.inOrder && !batch.script.isEmpty())
        shared.orderedCapture = batch.request;
    return batch;
}

void runBatch(HostBrowser& browser, HostShared& shared, const CommandBatch& batch)
{
    shared.frames.raiseHighestRequest(batch.request);
    browser.runScript(batch.script);
}

qint64 pacingClock()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void holdIdleFrames(HostShared& shared, qint64 now)
{
    constexpr qint64 idleHold = 24'000'000;
    qint64 until = shared.idleHeldUntil.load();
    while (until < now + idleHold && !shared.idleHeldUntil.compare_exchange_weak(until, now + idleHold)) { }
}

bool loopMayAskForFrame(const HostShared& shared, qint64 now)
{
    return shared.pictureDue || now >= shared.idleHeldUntil.load();
}

namespace {

constexpr qint64 framePeriod = 8'000'000;

} // namespace

bool claimFrameSlot(HostShared& shared)
{
    const qint64 now = pacingClock();
    qint64 last = shared.lastBeginFrame.load();
    while (now - last >= framePeriod) {
        if (shared.lastBeginFrame.compare_exchange_weak(last, now))
            return true;
    }
    return false;
}

bool claimPictureSlot(HostShared& shared)
{
    const qint64 now = pacingClock();
    if (now - shared.lastFrameTaken.load() < framePeriod)
        return false;
    // The loop's next frame without a picture waits its 8 ms from this one.
    qint64 last = shared.lastBeginFrame.load();
    while (last < now && !shared.lastBeginFrame.compare_exchange_weak(last, now)) { }
    return true;
}

void frameLoop(HostBrowser& browser, HostShared& shared)
{
    using Clock = std::chrono::steady_clock;
    constexpr auto passPeriod = std::chrono::milliseconds(2);
    shared.lastBeginFrame = pacingClock();
    Clock::time_point lastBatch;
    while (!shared.quitRequested) {
        const Clock::time_point passStart = Clock::now();
        if (shared.browserCreated && loopMayAskForFrame(shared, pacingClock())
            && (shared.pictureDue ? claimPictureSlot(shared) : claimFrameSlot(shared))) {
            // Asked again when it runs: a picture delivered meanwhile holds idle frames, and a
            // frame the page does not need must not delay the one that brings the next picture.
            browser.post([&browser, &shared] {
                if (loopMayAskForFrame(shared, pacingClock()))
                    beginFrame(browser, shared);
            });
        }
        if (shared.pageReady) {
            const CommandBatch batch = takeBatch(shared);
            if (!batch.script.isEmpty()) {
                lastBatch = passStart;
                holdIdleFrames(shared, pacingClock());
                browser.post([&browser, &shared, batch] { runBatch(browser, shared, batch); });
            }
            if (batch.quit)
                shared.quitRequested = true;
        }
        // The next pass comes 2 ms later, or as soon as lines arrive for a ready page, but
        // never sooner than 2 ms after the last batch: the page takes at most one update per
        // 2 ms, and the editor's lines need not wait for the rest of a pass.
        const Clock::time_point nextBatch = lastBatch + passPeriod;
        if (nextBatch > passStart)
            std::this_thread::sleep_until(nextBatch);
        shared.commands.waitUntil(passStart + passPeriod, shared.pageReady);
    }
}

int runHost(int argc, char** argv, HostBrowser& browser, int input, int output)
{
    const int helper = browser.helperProcessExit(argc, argv);
    if (helper >= 0)
        return helper;
    if (argc < 5)
        return ExitUsage;
    // A reader that went away (the browser's end of its pipe, the editor's of the events) is
    // an error of that write, not the end of the host.
    std::signal(SIGPIPE, SIG_IGN);
    const QSize view(viewDimension(argv[2]), viewDimension(argv[3]));
    auto shared = std::make_shared<HostShared>(output);
    if (!shared->frames.open(QString::fromUtf8(argv[1]), view.width(), view.height()))
        return ExitFrameBlock;

    const std::filesystem::path temporary = QDir::tempPath().toStdString();
    const std::filesystem::path cache = hostCacheFolder(temporary);
    if (!browser.start(view, QString::fromStdString(cache.string())))
        return ExitBrowser;
    const platform::FileRead page = platform::readRegularFile(QString::fromUtf8(argv[4]), maxPageBytes);
    if (!page.ok() || page.bytes.isEmpty()) {
        browser.shutdown();
        removeCacheFolder(temporary, cache);
        return ExitPage;
    }

    auto events = std::make_shared<BrowserEvents>(browser, shared, std::max(view.width(), view.height()));
    browser.post([&browser, shared, events, document = page.bytes] {
        if (browser.open(document, events.get()))
            shared->browserCreated = true;
        else
            shared->quitRequested = true;
    });
    std::thread(readCommands, input, shared).detach();
    frameLoop(browser, *shared);

    browser.post([&browser] { browser.close(); });
    browser.waitForClose(500);
    browser.shutdown();
    shared->ordered.stop();
    shared->frames.close();
    removeCacheFolder(temporary, cache);
    return ExitNormal;
}

} // namespace tesk::codehost
