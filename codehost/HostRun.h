#pragma once

#include "codehost/HostBrowser.h"
#include "codehost/HostCommands.h"
#include "codehost/HostEvents.h"
#include "codehost/OrderedPictures.h"
#include "codehost/PaintRequests.h"
#include "codehost/SharedFrameWriter.h"

#include <atomic>
#include <filesystem>
#include <memory>

namespace tesk::codehost {

// The host's exit codes.
enum HostExit : int {
    ExitNormal = 0,
    ExitUsage = 2,
    ExitFrameBlock = 3,
    ExitBrowser = 4,
    ExitPage = 7,
};

// The page URL the browser loads; the page is served to it from memory and nothing under this
// name leaves the host.
extern const char* const pageUrl;

// Where the browser keeps its cache for this process: the temporary folder joined with
// "TeskCodeHost-" and the process id.
std::filesystem::path hostCacheFolder(const std::filesystem::path& temporary);

// Removes `cache` only when it is a folder of its own name directly inside `temporary`, both
// in their weakly canonical form, so nothing else is ever removed. Answers whether it removed.
bool removeCacheFolder(const std::filesystem::path& temporary, const std::filesystem::path& cache);

// What the threads of one run share: written by the reader thread, the browser's thread and
// the main thread, each flag atomic, the queue with its own mutex.
struct HostShared {
    explicit HostShared(int output)
        : events(output)
    {
    }

    std::atomic<bool> quitRequested{false};
    std::atomic<bool> browserCreated{false};
    std::atomic<bool> pageReady{false};
    CommandQueue commands;
    EventWriter events;
    SharedFrameWriter frames;
    // The pictures of a queue of exact captures, on their way to the block.
    OrderedPictures ordered{frames, events};
    // The queued capture whose picture the browser has not taken yet: the lines behind it wait.
    std::atomic<qint64> orderedCapture{0};
    // Lines behind such a capture. Batches are taken under this mutex, by the loop or by the
    // browser's thread the moment the capture's picture is taken.
    std::mutex batchMutex;
    QList<QByteArray> waitingLines;
    // The page's paint events; touched only on the browser's thread.
    PaintRequests paints;
    // When the last frame's turn was taken, in nanoseconds of the monotonic clock; and when the
    // browser last took a frame asked of it (a frame without a picture asked while the last one
    // is still drawn is not taken).
    std::atomic<qint64> lastBeginFrame{0};
    std::atomic<qint64> lastFrameTaken{0};
    // Until when the loop asks for no frame the page does not need (one without a picture),
    // in the same clock; and whether the next frame must bring a picture (the paints' answer,
    // mirrored for the loop's thread).
    std::atomic<qint64> idleHeldUntil{0};
    std::atomic<bool> pictureDue{false};
};

// Nanoseconds of the monotonic clock the frame pacing uses.
qint64 pacingClock();

// A picture is on its way: a batch was handed to the page, which answers with a paint event,
// or a picture was delivered, which the editor may answer with its next request. For the next
// 24 ms the loop asks for no frame without a picture, so that the frame bringing the picture
// finds its 8 ms slot free rather than queueing behind a frame the page does not need.
void holdIdleFrames(HostShared& shared, qint64 now);

// Whether the loop's pass at `now` may take a frame's turn: always while a picture is due,
// otherwise once the hold has passed.
bool loopMayAskForFrame(const HostShared& shared, qint64 now);

// Takes the next frame's turn when at least 8 ms have passed since the last turn was taken;
// the loop's passes ask this way for frames without a picture.
bool claimFrameSlot(HostShared& shared);

// Takes the turn of a frame that brings a picture when at least 8 ms have passed since the
// browser last took a frame: a turn taken for a frame the browser did not take (it was still
// drawing the last) does not hold the picture back. The page's paint events and the loop's
// passes while a picture is due ask this way; either way the frames the browser takes stay
// 8 ms apart.
bool claimPictureSlot(HostShared& shared);

// Reads command lines from `input` until it ends or fails, queueing each line of at most
// maxCommandLine bytes and discarding longer ones; then sets quitRequested.
void readCommands(int input, const std::shared_ptr<HostShared>& shared);

// Turns a console message of the page into what it asks for: a bridge message ("TESK:" and a
// JSON object) is a paint request or an event passed through unchanged; any other message of
// the error level becomes an error event.
void handleConsoleMessage(HostShared& shared, const QByteArray& text, bool error);

// One frame on the browser's thread: with a picture when a paint event of the page is due.
// Answers whether the browser took it.
bool beginFrame(HostBrowser& browser, HostShared& shared);

// The picture of a frame that asked for one, delivered to the frame block as the paint or
// capture it was for; a capture that brought no picture is reported unless a newer request
// has reached the page.
void deliverPicture(HostShared& shared, const uchar* pixels, int width, int height);

// The browser's answer to a frame that asked for a picture (empty when none came), for a view
// of at most `maxSide` on a side. The capture of a queue of exact pictures goes to the ordered
// pictures, unparsed, and the next batch goes to the page at once, from the browser's thread;
// anything else is decoded into `picture` and delivered here.
void deliverScreenshot(HostBrowser& browser, HostShared& shared, QByteArray reply, int maxSide, BgraPicture& picture);

// The next batch of the lines queued, unless a queued capture still waits for its picture;
// `released` frees that capture in the same step.
CommandBatch takeBatch(HostShared& shared, bool released = false);
// Hands a batch to the page; on the browser's thread.
void runBatch(HostBrowser& browser, HostShared& shared, const CommandBatch& batch);

// Paces the browser and hands it the queued commands until a quit: a frame asked for at most
// every 8 ms once the browser exists (idle frames held as holdIdleFrames says), batches only
// once the page is ready, 2 ms between passes.
void frameLoop(HostBrowser& browser, HostShared& shared);

// The whole run of the host over the arguments of main, reading commands from `input` and
// writing events to `output`. Answers the exit code.
int runHost(int argc, char** argv, HostBrowser& browser, int input, int output);

} // namespace tesk::codehost
