#pragma once

#include "media/scrub/ScrubMailbox.h"

#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include <memory>
#include <vector>

class QMediaPlayer;
class QTimer;
class QVideoFrame;

namespace tesk {

class ScrubPreview;

namespace scrub {
struct InputFrames;
}

// Turns the requests of one ScrubPreview into decoded frames, on the preview's
// thread "timelineScrubDecoder". Never waits for work: queued wake-ups start a
// 2 ms poll that runs while there is work. Up to three media players stay open;
// a seek lands a millisecond past the wanted time and plays until the frame
// covering it arrives, then runs six frames ahead so a scrub finds them cached.
// Reads the mailbox, writes results and counters to it, and reaches the preview
// only through queued calls.
class ScrubWorker : public QObject {
    Q_OBJECT

public:
    static constexpr int kMaxDecoders = 3;

    ScrubWorker(ScrubPreview* m_owner, std::shared_ptr<scrub::Mailbox> m_mailbox);
    ~ScrubWorker() override;

    // Called through a queued call posted by the preview.
    void wake();
    // Closes every decoder unless a request waits; called like wake.
    void rest();

private:
    struct Decoder;

    void poll();
    void serveLiveFrame();
    Decoder* chooseDecoder(const scrub::Target& target);
    Decoder* createDecoder(const scrub::Target& target);
    void bringUp(Decoder& decoder, const scrub::Target& target);
    void seek(Decoder& decoder, const scrub::Target& target, qint64 positionMs);
    qint64 seekPosition(const Decoder& decoder, qint64 positionMs) const;
    void capture(Decoder& decoder, const QVideoFrame& frame);
    QImage convert(const QVideoFrame& frame, int quality, int rotation);
    void publish(scrub::FrameResult result);
    void drainInput(QPointer<Decoder> decoder, std::shared_ptr<scrub::InputFrames> queue);
    void readStill(const scrub::Target& target);
    void onStatus(QPointer<Decoder> decoder, int status);
    void onError(QPointer<Decoder> decoder, const QString& text);
    void removeDecoder(std::size_t index);
    void pauseDecoder(Decoder& decoder);

    ScrubPreview* m_owner;
    std::shared_ptr<scrub::Mailbox> m_mailbox;
    QTimer* m_pollTimer = nullptr;
    std::vector<std::unique_ptr<Decoder>> m_decoders;
    quint64 m_useCounter = 0;
    // The threads a frame's conversion to a picture spreads its rows over, beside this one: at
    // 1080p a conversion on one thread takes a third of a frame's time or more on a busy
    // machine, and playback that falls behind its clock seeks.
    QThreadPool m_pixels;
};

} // namespace tesk
