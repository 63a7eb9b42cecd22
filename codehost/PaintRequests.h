#pragma once

#include <QtGlobal>
#include <deque>
#include <optional>

namespace tesk::codehost {

// One picture the frame block is to receive: a live paint or a capture, stamped with the
// request and time of the paint event that asked for it.
struct PaintDelivery {
    bool capture = false;
    qint64 request = 0;
    qint64 time = 0;
    // A capture of a queue of exact pictures: never stale, handed over in the order asked.
    bool inOrder = false;

    bool operator==(const PaintDelivery&) const = default;
};

// The page's paint events and the pictures they ask of the next frames. An accepted event
// makes the next frame bring a picture; a capture is asked for once per request. Lives on the
// browser's thread, like every caller of it.
class PaintRequests {
public:
    // A paint event of the page; false when it is stale (older than the last accepted one, or
    // a capture older than the newest request handed to the page) and changes nothing.
    // `inOrder` marks the capture of a queue of exact pictures.
    bool accept(qint64 request, bool capture, qint64 time, qint64 highestRequest, bool inOrder = false);

    // Whether the next frame must bring a picture.
    bool wantsPicture() const { return m_dueCapture || m_dueLive; }
    // A frame that brings a picture was asked for: it is for the due capture, else the due
    // live paint. The browser may take a second such frame while the first is still in flight;
    // their pictures come in the order the frames were asked for.
    void frameStarted();
    // The browser did not take the frame last asked for after all: its picture is due again.
    void frameRefused();
    // The picture of the oldest frame in flight came, or (`gotPicture` false) it brought none:
    // answers whom it was for. A live paint without a picture is asked for again with the next
    // frame.
    std::optional<PaintDelivery> frameFinished(bool gotPicture);
    // Whether the oldest frame in flight brings the picture of a capture in a queue.
    bool finishingInOrder() const { return !m_inFlight.empty() && m_inFlight.front() && m_inFlight.front()->inOrder; }
    // A live picture that could not reach the frame block: the next frame brings it again,
    // unless a newer paint is due by then.
    void liveDropped(const PaintDelivery& delivery);

private:
    qint64 m_paintRequest = 0;
    qint64 m_capturedRequest = -1;
    std::optional<PaintDelivery> m_dueCapture;
    std::optional<PaintDelivery> m_dueLive;
    // Oldest first, one entry per frame asked for with a picture.
    std::deque<std::optional<PaintDelivery>> m_inFlight;
};

} // namespace tesk::codehost
