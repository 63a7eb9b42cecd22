#pragma once

#include <QAudioBuffer>
#include <QObject>

namespace tesk {

// Output level per channel in dBFS, from -60 (silence) to 0. Until metering
// is built it stays at silence.
class AudioLevelMeter : public QObject {
    Q_OBJECT

public:
    static constexpr double kSilenceDb = -60.0;

    explicit AudioLevelMeter(QObject* parent = nullptr);
    ~AudioLevelMeter() override;

    double left() const { return m_left; }
    double right() const { return m_right; }

    void accept(const QAudioBuffer& buffer);
    void reset();

signals:
    void levelChanged();

private:
    double m_left = kSilenceDb;
    double m_right = kSilenceDb;
};

} // namespace tesk
