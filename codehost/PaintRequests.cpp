/*
 * Tracks which picture the next frame is for and matches finished frames to their requests. A due
 * picture moves from its slot to the back of the in-flight queue when a frame starts, comes back
 * from there when that frame is refused, and leaves from the front when it finishes.
 */
#include "codehost/PaintRequests.h"

#include <utility>

namespace tesk::codehost {

bool PaintRequests::accept(qint64 request, bool capture, qint64 time, qint64 highestRequest, bool inOrder)
{
    // Equal numbers pass: after request 5 another paint of 5 is accepted, one of 4 is not.
    if (request < m_paintRequest || (capture && request < highestRequest))
        return false;
    m_paintRequest = request;
    if (!capture) {
        m_dueLive = PaintDelivery{false, request, time};
        return true;
    }
    // A capture replaces the live pictures still due: the page now waits for its screenshot.
    m_dueLive.reset();
    if (request != m_capturedRequest) {
        m_capturedRequest = request;
        m_dueCapture = PaintDelivery{true, request, time, inOrder};
    }
    return true;
}

void PaintRequests::frameStarted()
{
    // With nothing due an empty entry is queued, so entries and started frames stay in step.
    if (m_dueCapture)
        m_inFlight.push_back(std::exchange(m_dueCapture, std::nullopt));
    else
        m_inFlight.push_back(std::exchange(m_dueLive, std::nullopt));
}

void PaintRequests::frameRefused()
{
    if (m_inFlight.empty())
        return;
    const std::optional<PaintDelivery> delivery = m_inFlight.back();
    m_inFlight.pop_back();
    if (!delivery)
        return;
    std::optional<PaintDelivery>& due = delivery->capture ? m_dueCapture : m_dueLive;
    // A newer event may have filled the slot meanwhile; it is kept.
    if (!due)
        due = delivery;
}

std::optional<PaintDelivery> PaintRequests::frameFinished(bool gotPicture)
{
    if (m_inFlight.empty())
        return std::nullopt;
    std::optional<PaintDelivery> delivery = m_inFlight.front();
    m_inFlight.pop_front();
    if (delivery && !gotPicture)
        liveDropped(*delivery);
    return delivery;
}

void PaintRequests::liveDropped(const PaintDelivery& delivery)
{
    if (!delivery.capture && !m_dueLive && !m_dueCapture)
        m_dueLive = delivery;
}

} // namespace tesk::codehost
