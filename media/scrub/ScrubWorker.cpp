/*
 * Answers the request held in the shared mailbox with decoded pictures. A wake starts a poll that
 * reads the current target and either reads a still image or picks a decoder for the file and lets
 * bringUp choose between playing on and seeking. Frames arrive on the media framework's thread,
 * pass through the decoder's input queue and reach capture on the worker's own thread, where they
 * are checked against the target, converted and published. Path, quality, epoch and generation tie
 * a result to its request, so work for an outdated one can be dropped.
 */
#include "media/scrub/ScrubWorker.h"

#include "media/LocalMediaSource.h"
#include "media/VideoFrameColour.h"
#include "media/VideoRotation.h"
#include "media/scrub/FrameHandOff.h"
#include "media/scrub/ScrubPreview.h"
#include "platform/LocalFiles.h"

#include <QElapsedTimer>
#include <QImageReader>
#include <QMediaMetaData>
#include <QMediaPlayer>
#include <QTimer>
#include <QTransform>
#include <QVideoFrame>
#include <QVideoSink>

#include <algorithm>
#include <cmath>

namespace tesk {

using scrub::FrameResult;
using scrub::InputFrames;
using scrub::Target;

// One open file with its player, sink and seek state. It is a QObject so that queued calls can
// hold it by QPointer and find null once it has been removed.
struct ScrubWorker::Decoder : QObject {
    ~Decoder() override
    {
        // The player goes first: it stops the back end that feeds the sink.
        player.reset();
        sink.reset();
    }

    QString path;
    std::unique_ptr<QVideoSink> sink;
    std::unique_ptr<QMediaPlayer> player;
    bool ready = false;
    bool awaiting = false;
    bool failed = false;
    bool playing = false;
    // False while seek still tries the frame it already has. Only an issued seek is timed for
    // seekCostMs or may teach extraLeadMs.
    bool seekIssued = false;
    qint64 seekTargetMs = 0;
    // Look-ahead limit: when scrubbing or playing in reverse, capture pauses the player once a
    // frame ends at or after this time.
    qint64 playUntilMs = 0;
    qint64 lastFrameMs = -1;
    int quality = 0;
    double fps = 30.0;
    double seekCostMs = 0.0;
    quint64 generation = 0;
    quint64 lastUse = 0;
    quint64 epoch = 0;
    QElapsedTimer seekTimer;
    std::shared_ptr<InputFrames> input;
    // Clockwise degrees the stored picture turns for display; Qt 6.4's back end ignores it.
    int rotation = 0;
    // Learned on files whose frames are longer than their stated rate says (see seekPosition).
    qint64 extraLeadMs = 0;
    // How long a seek may stay silent before it is issued again; doubles with every retry,
    // since Qt 6.4's back end decodes from the key frame and a retry starts that over.
    qint64 stuckAfterMs = 100;
    // The time of the last request this decoder served: a jump back always seeks.
    qint64 servedMs = -1;
};

namespace {

constexpr int kPollMs = 2;
constexpr qint64 kStuckSeekMs = 100;
constexpr qint64 kStuckSeekCapMs = 3200;
constexpr int kPlayAheadFrames = 6;
constexpr qint64 kMaxExtraLeadMs = 2000;
// As the preview's rule for playback: a request this far behind the last one is a jump.
constexpr qint64 kJumpBackMs = 250;
// A newer request abandons a running seek only after 1.8 times the learned seek cost.
// Seeks of Qt 6.4's back end into a long group of pictures take several hundred
// milliseconds; with a window capped at 120 ms every seek of a continuous scrub or of
// playback would be abandoned before it lands, so the window follows the cost, and an
// abandoned seek raises the cost, until seeks land again.
constexpr double kSeekWindowCapMs = 1800.0;
constexpr double kAbandonedSeekCostCapMs = 1000.0;

// Rounds up, so a lead computed from it is not shorter than a frame: 30 fps gives 34 ms, 25 fps
// gives 40 ms. Rates of 1 or less count as one second.
qint64 frameDurationMs(double fps)
{
    return fps > 1.0 ? std::max<qint64>(1, static_cast<qint64>(std::ceil(1000.0 / fps))) : 1000;
}

struct FrameSpan {
    qint64 startMs = 0;
    qint64 endMs = 0;
};

FrameSpan frameSpan(const QVideoFrame& frame, const QMediaPlayer& player, double fps)
{
    FrameSpan span;
    const qint64 startUs = frame.startTime();
    span.startMs = startUs < 0 ? player.position() : startUs / 1000;
    const qint64 endUs = frame.endTime();
    span.endMs = endUs > startUs ? endUs / 1000 : span.startMs + frameDurationMs(fps);
    // Both ends are cut to whole milliseconds and can coincide: 33366 and 33900 µs both give 33.
    // The end is then pushed to 34, since an empty span could never cover a wanted time.
    span.endMs = std::max(span.startMs + 1, span.endMs);
    return span;
}

double streamFrameRate(const QMediaPlayer& player)
{
    bool ok = false;
    const double rate = player.metaData().value(QMediaMetaData::VideoFrameRate).toDouble(&ok);
    return ok && std::isfinite(rate) && rate > 0.0 ? rate : 0.0;
}

// Path, quality and epoch must match. Generation decides only when the target is neither active
// nor playback, so during a continuous scrub an answer to a slightly older request still gets
// shown.
bool wantedFor(const Target& target, const QString& path, int quality, quint64 epoch, quint64 generation)
{
    return target.path == path && target.quality == quality && target.epoch == epoch
        && (target.active || target.playback || target.generation == generation);
}

void raiseMax(std::atomic<qint64>& slot, qint64 value)
{
    qint64 seen = slot.load();
    while (value > seen && !slot.compare_exchange_weak(seen, value)) { }
}

} // namespace

ScrubWorker::ScrubWorker(ScrubPreview* preview, std::shared_ptr<scrub::Mailbox> shared)
    : m_owner(preview)
    , m_mailbox(std::move(shared))
    , m_pixels(this)
{
}

ScrubWorker::~ScrubWorker()
{
    const std::shared_ptr<scrub::CallbackGate> gate = m_mailbox->gate;
    // The order matters: close the gate so later frame callbacks turn back, disconnect, wait for
    // callbacks already inside, and only then destroy the decoders. A callback uses this worker to
    // post its drain, so it must be out before the worker goes.
    scrub::closeGate(*gate);
    for (const auto& decoder : m_decoders) {
        disconnect(decoder->player.get(), nullptr, this, nullptr);
        disconnect(decoder->sink.get(), nullptr, this, nullptr);
    }
    scrub::waitGateDrained(*gate);
    m_mailbox->openDecoders -= static_cast<int>(m_decoders.size());
    m_decoders.clear();
}

void ScrubWorker::wake()
{
    // Created on the first wake, since a QTimer has to be started on the thread it lives in, and
    // that is the one wake runs on.
    if (m_pollTimer == nullptr) {
        m_pollTimer = new QTimer(this);
        m_pollTimer->setInterval(kPollMs);
        m_pollTimer->setTimerType(Qt::PreciseTimer);
        connect(m_pollTimer, &QTimer::timeout, this, &ScrubWorker::poll);
    }
    m_pollTimer->start();
    poll();
}

void ScrubWorker::rest()
{
    if (m_decoders.empty() || m_mailbox->currentTarget().active)
        return;
    for (std::size_t index = m_decoders.size(); index-- > 0;)
        removeDecoder(index);
    ScrubPreview* preview = m_owner;
    QMetaObject::invokeMethod(
        preview, [preview] { preview->dropRestedFrames(); }, Qt::QueuedConnection);
}

void ScrubWorker::serveLiveFrame()
{
    QVideoFrame live;
    Target liveTarget;
    {
        const QMutexLocker lock(&m_mailbox->mutex);
        live = m_mailbox->liveFrame;
        m_mailbox->liveFrame = QVideoFrame();
        liveTarget = m_mailbox->liveTarget;
    }
    if (!live.isValid())
        return;
    const Target target = m_mailbox->currentTarget();
    if (target.path != liveTarget.path || target.quality != liveTarget.quality || target.epoch != liveTarget.epoch) {
        ++m_mailbox->staleDrops;
        return;
    }
    QImage image = convert(live, liveTarget.quality, 0);
    if (image.isNull())
        return;
    publish({liveTarget.path, liveTarget.timeMs, liveTarget.timeMs + 1, std::move(image), liveTarget.generation,
        liveTarget.quality, liveTarget.epoch});
}

void ScrubWorker::poll()
{
    serveLiveFrame();
    const Target target = m_mailbox->currentTarget();
    for (std::size_t index = m_decoders.size(); index-- > 0;) {
        if (m_decoders[index]->epoch != target.epoch)
            removeDecoder(index);
    }
    if (target.active && target.still) {
        readStill(target);
        return;
    }
    if (target.active) {
        if (Decoder* decoder = chooseDecoder(target))
            bringUp(*decoder, target);
        return;
    }
    bool kept = false;
    for (const auto& decoder : m_decoders) {
        if (!decoder->playing)
            continue;
        // With no active request, a decoder may finish its look-ahead. Taking over the generation
        // keeps its frames acceptable to wantedFor, and the timer stays on until the decoder
        // pauses.
        if (decoder->path == target.path && decoder->quality == target.quality) {
            decoder->generation = target.generation;
            kept = true;
        } else {
            pauseDecoder(*decoder);
        }
    }
    if (kept)
        return;
    m_pollTimer->stop();
    // Cleared before the mailbox is looked at again. A request stored before that look is found by
    // it, and one stored later finds the flag already down; the exchange lets just one side claim
    // the wake.
    m_mailbox->wakePosted = false;
    bool pending = false;
    {
        const QMutexLocker lock(&m_mailbox->mutex);
        pending = m_mailbox->target.active || m_mailbox->liveFrame.isValid();
    }
    // Work posted while going idle would otherwise wait for the next request.
    if (pending && !m_mailbox->wakePosted.exchange(true))
        wake();
}

// Returns null while the file is loading, after it failed, or if it has no video. A failed decoder
// stays listed under its path, so the next ticks find it instead of opening the file again.
ScrubWorker::Decoder* ScrubWorker::chooseDecoder(const Target& target)
{
    Decoder* decoder = nullptr;
    for (const auto& candidate : m_decoders) {
        if (candidate->path == target.path) {
            decoder = candidate.get();
            break;
        }
    }
    if (decoder == nullptr)
        decoder = createDecoder(target);
    decoder->lastUse = ++m_useCounter;
    decoder->fps = target.fps;
    if (!decoder->ready || decoder->failed || !decoder->player->hasVideo())
        return nullptr;
    return decoder;
}

ScrubWorker::Decoder* ScrubWorker::createDecoder(const Target& target)
{
    if (m_decoders.size() >= kMaxDecoders) {
        std::size_t oldest = 0;
        for (std::size_t index = 1; index < m_decoders.size(); ++index) {
            if (m_decoders[index]->lastUse < m_decoders[oldest]->lastUse)
                oldest = index;
        }
        removeDecoder(oldest);
    }
    auto owned = std::make_unique<Decoder>();
    Decoder* decoder = owned.get();
    decoder->path = target.path;
    decoder->epoch = target.epoch;
    decoder->input = std::make_shared<InputFrames>(m_mailbox, target.epoch);
    decoder->sink = std::make_unique<QVideoSink>();
    decoder->player = std::make_unique<QMediaPlayer>();
    decoder->player->setVideoSink(decoder->sink.get());

    const QPointer<Decoder> guarded(decoder);
    const std::shared_ptr<InputFrames> queue = decoder->input;
    const std::shared_ptr<scrub::Mailbox> shared = m_mailbox;
    const std::shared_ptr<scrub::CallbackGate> gate = m_mailbox->gate;
    // Runs on the media framework's thread: touches only the shared queue and mailbox.
    connect(
        decoder->sink.get(), &QVideoSink::videoFrameChanged, this,
        [this, guarded, queue, gate](const QVideoFrame& frame) {
            const scrub::GateVisit visit(*gate);
            if (!visit.admitted() || !frame.isValid())
                return;
            if (scrub::queueInputFrame(*queue, frame)) {
                QMetaObject::invokeMethod(
                    this, [this, guarded, queue] { drainInput(guarded, queue); }, Qt::QueuedConnection);
            }
        },
        Qt::DirectConnection);
    connect(decoder->player.get(), &QMediaPlayer::mediaStatusChanged, this,
        [this, guarded](QMediaPlayer::MediaStatus status) { onStatus(guarded, status); });
    connect(decoder->player.get(), &QMediaPlayer::errorOccurred, this,
        [this, guarded](QMediaPlayer::Error, const QString& text) { onError(guarded, text); });
    // Connected and stored before the file is opened, so a status or error raised during the
    // opening finds its decoder.
    m_decoders.push_back(std::move(owned));
    ++m_mailbox->decoderLoads;
    ++m_mailbox->openDecoders;
    decoder->rotation = videoDisplayRotation(target.path);
    const LocalMediaOpen opened = openLocalMedia(*decoder->player, target.path);
    if (!opened.opened && !decoder->failed)
        onError(guarded, opened.error);
    return decoder;
}

void ScrubWorker::removeDecoder(std::size_t index)
{
    Decoder* decoder = m_decoders[index].get();
    // Disconnected first, so nothing the player emits while it is destroyed comes back here.
    // Drains already queued find a null QPointer.
    disconnect(decoder->player.get(), nullptr, this, nullptr);
    disconnect(decoder->sink.get(), nullptr, this, nullptr);
    m_decoders.erase(m_decoders.begin() + static_cast<std::ptrdiff_t>(index));
    --m_mailbox->openDecoders;
}

void ScrubWorker::pauseDecoder(Decoder& decoder)
{
    decoder.playing = false;
    decoder.player->pause();
}

// Gets the wanted frame at the least cost: wait for a running seek, let the player run on, reuse
// the newest frame, or seek. Waiting is done by returning, as the next tick calls again.
void ScrubWorker::bringUp(Decoder& decoder, const Target& target)
{
    QMediaPlayer& player = *decoder.player;
    // How long a running seek is protected from a newer request. A learned cost of 100 ms at 30
    // fps gives 180 ms; before a cost is known it is 120 ms.
    const double window = target.fps > 1.0 && decoder.seekCostMs > 0.0
        ? std::clamp(std::max(1.8 * decoder.seekCostMs, 1000.0 / target.fps), 32.0, kSeekWindowCapMs)
        : 120.0;
    const qint64 duration = player.duration();
    if (decoder.awaiting) {
        const qint64 elapsed = decoder.seekTimer.elapsed();
        if (target.generation == decoder.generation) {
            // The wait doubles with each retry: 100, 200, 400 ms, up to 3200. It is also at least
            // four times the learned cost, so a seek that is merely slow is not restarted.
            if (elapsed < std::max(decoder.stuckAfterMs, static_cast<qint64>(4.0 * decoder.seekCostMs)))
                return;
            // The player stopped delivering after the seek: kick it again.
            decoder.stuckAfterMs = std::min(kStuckSeekCapMs, 2 * decoder.stuckAfterMs);
            player.pause();
            player.setPosition(seekPosition(decoder, decoder.seekTargetMs));
            player.play();
            decoder.seekTimer.restart();
            return;
        }
        if (static_cast<double>(elapsed) < window)
            return;
        ++m_mailbox->supersededSeeks;
        // Given up at 200 ms with a learned cost of 100, the cost becomes 240 and the next window
        // 432 ms, so the following seek gets more time to land.
        decoder.seekCostMs
            = std::min(kAbandonedSeekCostCapMs, std::max(1.2 * static_cast<double>(elapsed), decoder.seekCostMs));
    }
    const double rate = target.playback ? std::clamp(std::abs(target.rate), 0.1, 10.0) : 2.0;
    if (std::abs(player.playbackRate() - rate) > 0.01)
        player.setPlaybackRate(rate);
    const qint64 tolerance = scrub::playbackTolerance(target);
    // Forward playback seeks ahead by what a seek costs, or the clock would run away from
    // every landing; Qt 6.4's back end takes a few hundred milliseconds into a long group
    // of pictures. A player that runs that far ahead fills the cache for the coming times.
    const bool forward = target.playback && target.rate > 0.0;
    const qint64 lead = forward ? static_cast<qint64>(decoder.seekCostMs * std::abs(target.rate)) : 0;
    // After 5000 was served, a request for 4700 is a jump and one for 4800 is not. Without this
    // test, a player left ahead by a jump back could pass for one within its allowed lead.
    const bool jumpedBack = decoder.servedMs >= 0 && target.timeMs + kJumpBackMs < decoder.servedMs;
    decoder.servedMs = target.timeMs;
    if (forward && !jumpedBack && decoder.playing && decoder.quality == target.quality
        && decoder.lastFrameMs >= target.timeMs - tolerance
        && decoder.lastFrameMs <= target.timeMs + tolerance + lead) {
        decoder.generation = target.generation;
        if (player.playbackState() != QMediaPlayer::PlayingState)
            player.play();
        return;
    }
    const qint64 position = std::clamp<qint64>(target.timeMs + lead, 0, std::max<qint64>(0, duration - 1));
    if (decoder.playing) {
        if (decoder.quality == target.quality) {
            // A player already running towards the wanted time gets there without a seek if the
            // gap is small. At 30 fps the scrub limit is 80 ms: from a frame at 1000, a request
            // for 1070 is waited for, while 1100 is sought.
            const QVideoFrame current = scrub::newestInputFrame(*decoder.input);
            if (current.isValid() && target.rate > 0.0 && player.playbackState() == QMediaPlayer::PlayingState) {
                const qint64 shown = frameSpan(current, player, decoder.fps).startMs;
                const qint64 gap = position - shown;
                const qint64 scrubGap = std::max<qint64>(
                    80, static_cast<qint64>(std::trunc(2.0 * static_cast<double>(frameDurationMs(decoder.fps)) + 0.5)));
                const bool close
                    = target.playback ? gap <= tolerance : gap <= scrubGap && position < decoder.playUntilMs;
                if (shown <= position && close) {
                    decoder.generation = target.generation;
                    capture(decoder, current);
                    return;
                }
            }
        }
        pauseDecoder(decoder);
    }
    seek(decoder, target, position);
}

// First offers the newest frame already decoded, and moves the player only if that one does not
// cover the wanted time. The state is set before the offer because capture reads awaiting and
// seekTargetMs.
void ScrubWorker::seek(Decoder& decoder, const Target& target, qint64 positionMs)
{
    QMediaPlayer& player = *decoder.player;
    decoder.quality = target.quality;
    decoder.seekTargetMs = positionMs;
    decoder.awaiting = true;
    decoder.seekIssued = false;
    decoder.stuckAfterMs = kStuckSeekMs;
    decoder.generation = target.generation;
    decoder.seekTimer.restart();
    const QVideoFrame current = scrub::newestInputFrame(*decoder.input);
    if (current.isValid())
        capture(decoder, current);
    // Cleared by capture when the frame at hand was the answer, or when the request had gone
    // stale; neither needs a seek.
    if (!decoder.awaiting)
        return;
    ++m_mailbox->seeks;
    decoder.seekIssued = true;
    // Frames decoded before the jump must not be taken for its answer.
    m_mailbox->inputCoalescedFrames += scrub::clearInputFrames(*decoder.input);
    player.setPosition(seekPosition(decoder, positionMs));
    if (decoder.awaiting)
        player.play();
}

qint64 ScrubWorker::seekPosition(const Decoder& decoder, qint64 positionMs) const
{
    // Qt 6.4's back end drops every frame that starts before the position it is given, even
    // the one covering it, so the player goes a frame (by the stated and the stream's rate,
    // whichever is longer) before the wanted time and plays up to it.
    const double streamRate = streamFrameRate(*decoder.player);
    const qint64 frame
        = std::max(frameDurationMs(decoder.fps), streamRate > 0.0 ? frameDurationMs(streamRate) : qint64(1));
    // At 30 fps by both rates the lead is 34 + 1 = 35 ms, so a wanted 1000 is sought at 965;
    // extraLeadMs widens this for files that need more.
    const qint64 lead = frame + 1 + decoder.extraLeadMs;
    return std::clamp<qint64>(positionMs - lead, 0, std::max<qint64>(0, decoder.player->duration() - 1));
}

// Judges one frame. During a seek only a frame covering seekTargetMs gets through; afterwards each
// new frame of the run does. An accepted frame is converted and published, and the player is then
// paused or kept running.
void ScrubWorker::capture(Decoder& decoder, const QVideoFrame& frame)
{
    if ((!decoder.awaiting && !decoder.playing) || !frame.isValid())
        return;
    const FrameSpan span = frameSpan(frame, *decoder.player, decoder.fps);
    if (decoder.awaiting) {
        if (span.startMs > decoder.seekTargetMs && decoder.seekIssued) {
            // The covering frame was dropped: its frames are longer than the lead assumed.
            // Only a seek that starts earlier can help (not at 0, nor past the largest lead).
            const qint64 before = seekPosition(decoder, decoder.seekTargetMs);
            // Grows quickly from 0: at 30 fps to 34, 102, 238, 510, 1054 and then the cap of 2000
            // ms. The value stays with the decoder, so later seeks in the same file start early
            // enough.
            decoder.extraLeadMs = std::min(kMaxExtraLeadMs, 2 * decoder.extraLeadMs + frameDurationMs(decoder.fps));
            const qint64 earlier = seekPosition(decoder, decoder.seekTargetMs);
            if (earlier < before) {
                m_mailbox->inputCoalescedFrames += scrub::clearInputFrames(*decoder.input);
                decoder.player->setPosition(earlier);
                decoder.seekTimer.restart();
            }
            return;
        }
        // Frames before the wanted time are passed over while the player runs up to it. For 1000,
        // the span 967 to 1000 is refused and 1000 to 1033 accepted.
        if (span.startMs > decoder.seekTargetMs || decoder.seekTargetMs >= span.endMs)
            return;
    } else if (span.startMs == decoder.lastFrameMs) {
        return;
    }
    const Target target = m_mailbox->currentTarget();
    if (!wantedFor(target, decoder.path, decoder.quality, decoder.epoch, decoder.generation)) {
        decoder.awaiting = false;
        pauseDecoder(decoder);
        ++m_mailbox->staleDrops;
        return;
    }
    const qint64 duration = frameDurationMs(decoder.fps);
    if (decoder.awaiting) {
        if (decoder.seekIssued) {
            const double measured = static_cast<double>(decoder.seekTimer.nsecsElapsed()) / 1.0e6;
            // The first measurement is taken whole, later ones by a quarter: 200 learned and 400
            // measured give 250.
            decoder.seekCostMs = decoder.seekCostMs == 0.0 ? measured : 0.75 * decoder.seekCostMs + 0.25 * measured;
        }
        decoder.awaiting = false;
        decoder.seekIssued = false;
        decoder.stuckAfterMs = kStuckSeekMs;
        decoder.lastFrameMs = span.startMs;
        const bool reverse = target.playback && target.rate < 0.0;
        // At 30 fps a frame at 1000 sets the limit to 1204 ms, six times 34 further on. In reverse
        // the next wanted time lies behind, so the limit is one frame.
        decoder.playUntilMs = span.startMs + (reverse ? duration : kPlayAheadFrames * duration);
        decoder.playing = true;
    } else {
        decoder.awaiting = false;
        decoder.seekIssued = false;
        decoder.lastFrameMs = std::max(decoder.lastFrameMs, span.startMs);
    }
    QImage image = convert(frame, decoder.quality, decoder.rotation);
    if (image.isNull())
        return;
    publish(
        {decoder.path, span.startMs, span.endMs, std::move(image), decoder.generation, decoder.quality, decoder.epoch});
    // Forward playback is not paused here, as its clock keeps asking for later times. The other
    // branch starts a player that stood still when seek found its answer without moving it.
    if ((!target.playback || target.rate < 0.0) && span.endMs >= decoder.playUntilMs) {
        pauseDecoder(decoder);
    } else if (decoder.playing && decoder.player->playbackState() != QMediaPlayer::PlayingState) {
        decoder.player->play();
    }
}

// The limit applies to the height as shown, so for a quarter turn the stored width is what counts.
// With a limit of 480, a 1920x1080 frame turned by 90 is scaled to 480x270 and becomes 270x480.
// Scaling comes first, so fewer pixels are turned.
QImage ScrubWorker::convert(const QVideoFrame& frame, int quality, int rotation)
{
    QElapsedTimer timer;
    timer.start();
    QImage image = videoFrameImage(frame, m_pixels);
    const int limit = scrub::qualityMaxHeight(quality);
    if (!image.isNull()) {
        const bool turned = rotation == 90 || rotation == 270;
        const int shownHeight = turned ? image.width() : image.height();
        if (limit > 0 && shownHeight > limit) {
            image = turned ? image.scaledToWidth(limit, Qt::SmoothTransformation)
                           : image.scaledToHeight(limit, Qt::SmoothTransformation);
        }
        if (rotation != 0)
            image = image.transformed(QTransform().rotate(rotation));
    }
    ++m_mailbox->convertedFrames;
    const qint64 micros = timer.nsecsElapsed() / 1000;
    m_mailbox->lastConversionUs = micros;
    raiseMax(m_mailbox->maxConversionUs, micros);
    return image;
}

void ScrubWorker::publish(FrameResult result)
{
    if (scrub::publishResult(*m_mailbox, std::move(result))) {
        ScrubPreview* preview = m_owner;
        QMetaObject::invokeMethod(
            preview, [preview] { preview->drainFrames(); }, Qt::QueuedConnection);
    }
}

void ScrubWorker::drainInput(QPointer<Decoder> guarded, std::shared_ptr<InputFrames> queue)
{
    Decoder* decoder = guarded.data();
    if (decoder == nullptr) {
        scrub::clearInputFrames(*queue);
        return;
    }
    const Target target = m_mailbox->currentTarget();
    if (target.path != decoder->path || target.quality != decoder->quality || queue->epoch != target.epoch) {
        // Dropping awaiting lets the next request seek at once instead of sitting out the window
        // of a seek that is no longer wanted.
        decoder->awaiting = false;
        pauseDecoder(*decoder);
        m_mailbox->inputCoalescedFrames += scrub::clearInputFrames(*queue);
        return;
    }
    const QVideoFrame frame = scrub::takeInputFrame(*queue, decoder->awaiting ? decoder->seekTargetMs : target.timeMs);
    if (!frame.isValid()) {
        const QMutexLocker lock(&queue->mutex);
        queue->drainPosted = false;
        return;
    }
    capture(*decoder, frame);
    bool more = false;
    {
        const QMutexLocker lock(&queue->mutex);
        // Emptiness is read and drainPosted written under one lock, so a frame queued from the
        // other thread cannot slip in between.
        more = !queue->frames.isEmpty();
        queue->drainPosted = more;
    }
    // One frame per turn, so polls and new requests interleave with frame handling.
    if (more)
        QMetaObject::invokeMethod(
            this, [this, guarded, queue] { drainInput(guarded, queue); }, Qt::QueuedConnection);
}

// Decodes the image in one go on this thread. The result spans 0 to kStillEndMs, since a still
// looks the same at whatever time is asked for.
void ScrubWorker::readStill(const Target& target)
{
    QImage image;
    const QString file = platform::regularLocalFile(target.path);
    if (!file.isEmpty()) {
        QImageReader reader(file);
        reader.setAutoDetectImageFormat(true);
        reader.setAutoTransform(true);
        const int limit = scrub::qualityMaxHeight(target.quality);
        if (limit > 0) {
            const QSize stored = reader.size();
            // The reader gives the size before orientation. The 90 degree bit is also part of the
            // 270 degree and the mirrored quarter turns, so one test finds them all. Stored
            // 4000x3000 with a limit of 1000 is read at 1000x750 and shown as 750x1000.
            const bool transposed = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
            const int shownHeight = transposed ? stored.width() : stored.height();
            if (stored.isValid() && limit < shownHeight) {
                const double scale = static_cast<double>(limit) / shownHeight;
                reader.setScaledSize(QSize(std::max(1, static_cast<int>(stored.width() * scale)),
                    std::max(1, static_cast<int>(stored.height() * scale))));
            }
        }
        image = reader.read();
        if (limit > 0 && image.height() > limit)
            image = image.scaledToHeight(limit, Qt::SmoothTransformation);
    }
    {
        const QMutexLocker lock(&m_mailbox->mutex);
        // Cleared even if reading failed, or poll would read the file again at every tick. A newer
        // generation is left active for the next tick.
        if (m_mailbox->target.generation == target.generation)
            m_mailbox->target.active = false;
    }
    if (!image.isNull())
        publish(
            {target.path, 0, scrub::kStillEndMs, std::move(image), target.generation, target.quality, target.epoch});
}

// The first loaded or buffered status makes the decoder usable; chooseDecoder holds it back until
// then. Later ones are ignored, since pausing again would stop a running seek.
void ScrubWorker::onStatus(QPointer<Decoder> guarded, int status)
{
    Decoder* decoder = guarded.data();
    if (decoder == nullptr || decoder->ready)
        return;
    if (status != QMediaPlayer::LoadedMedia && status != QMediaPlayer::BufferedMedia)
        return;
    decoder->ready = true;
    // No setActiveAudioTrack(-1): Qt 6.4's ffmpeg back end can crash on it, and a player
    // without an audio output plays no sound anyway.
    decoder->player->pause();
}

void ScrubWorker::onError(QPointer<Decoder> guarded, const QString& text)
{
    Decoder* decoder = guarded.data();
    if (decoder == nullptr)
        return;
    // Set even when no request is waiting, so chooseDecoder passes over this decoder from now on.
    // The error is reported only if the active request is for this file.
    decoder->failed = true;
    const Target target = m_mailbox->currentTarget();
    if (!target.active || target.path != decoder->path)
        return;
    ScrubPreview* preview = m_owner;
    const QString path = decoder->path;
    const QString message = text.isEmpty() ? decoder->player->errorString() : text;
    const quint64 generation = target.generation;
    QMetaObject::invokeMethod(
        preview, [preview, path, message, generation] { preview->reportFailure(path, message, generation); },
        Qt::QueuedConnection);
}

} // namespace tesk
