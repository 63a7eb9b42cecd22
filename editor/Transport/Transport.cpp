#include "editor/Transport/Transport.h"

namespace tesk {

namespace {

class MonotonicClock : public TransportClock {
public:
    void restart() override { m_timer.start(); }
    qint64 elapsedMs() const override { return m_timer.isValid() ? m_timer.elapsed() : 0; }

private:
    QElapsedTimer m_timer;
};

} // namespace

Transport::Transport(std::unique_ptr<TransportClock> clock, QObject* parent)
    : QObject(parent)
    , m_clock(clock ? std::move(clock) : std::make_unique<MonotonicClock>())
{
    m_playbackTick.setInterval(16);
    m_playbackTick.setTimerType(Qt::PreciseTimer);
    m_auditionTimer.setSingleShot(true);
    m_auditionTimer.setInterval(32);
    m_auditionTimer.setTimerType(Qt::PreciseTimer);
    m_previewLoadTimeout.setSingleShot(true);
    m_previewLoadTimeout.setTimerType(Qt::CoarseTimer);
    m_seekSettleTimer.setSingleShot(true);
    m_seekSettleTimer.setTimerType(Qt::PreciseTimer);
    m_warmPlayer->setVideoSink(&m_warmSink);
}

Transport::~Transport() = default;

transport::Step Transport::handle(Event event)
{
    const transport::Step next = transport::step(m_mode, event);
    if (!next.accepted || next.mode == m_mode)
        return next;
    m_mode = next.mode;
    m_axisAudioPending = false;
    if (m_mode != Mode::Playing)
        m_playbackTick.stop();
    if (m_mode != Mode::AxisPreview)
        m_auditionTimer.stop();
    if (m_mode != Mode::TrimPreview)
        state.trimPreviewPlan.clear();
    emit modeChanged();
    return next;
}

void Transport::toggleSource()
{
    // Only the asset preview hands the play key to the source player.
    if (m_mode == Mode::AssetPreview && (handle(Event::Play).effects & transport::ToggleSource)) {
        state.assetPreviewPending = false;
        if (m_sourcePlayer.playbackState() == QMediaPlayer::PlayingState) {
            m_sourcePlayer.pause();
            return;
        }
        if (m_sourcePlayer.mediaStatus() == QMediaPlayer::EndOfMedia)
            m_sourcePlayer.setPosition(0);
        m_sourcePlayer.play();
    }
}

void Transport::seekSource(qint64 position)
{
    const qint64 duration = m_sourcePlayer.duration();
    if (m_mode != Mode::AssetPreview || !m_sourcePlayer.isSeekable() || duration <= 0)
        return;
    m_sourcePlayer.setPosition(qBound<qint64>(0, position, duration));
}

void Transport::startClock(qint64 baseMs)
{
    m_clockBaseMs = baseMs;
    m_clock->restart();
}

qint64 Transport::clockTime() const
{
    return m_clockBaseMs + m_clock->elapsedMs();
}

} // namespace tesk
