#pragma once

#include <QAudioBuffer>
#include <QObject>
#include <QTimer>

namespace tesk {

// Peak level per channel of what is being heard, in dBFS from -60 (silence) to 0: rises at
// once with a louder buffer and falls back by 2.5 dB every 50 ms.
class AudioLevelMeter : public QObject {
    Q_OBJECT

public:
    static constexpr double kSilenceDb = -60.0;

    explicit AudioLevelMeter(QObject* parent = nullptr);
    ~AudioLevelMeter() override;

    double left() const { return m_left; }
    double right() const { return m_right; }

    // Takes the buffer's peaks (channels 0 and 1; a mono buffer counts for both).
    void accept(const QAudioBuffer& buffer);
    void reset();

signals:
    void levelChanged();

private:
    void decay();

    QTimer m_decayTimer;
    double m_left = kSilenceDb;
    double m_right = kSilenceDb;
};

} // namespace tesk
