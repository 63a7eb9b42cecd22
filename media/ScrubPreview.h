#pragma once

#include <QObject>
#include <QString>

namespace tesk {

// Decoded frames for hover and scrub previews. Until its decoder is built it
// shows no frame.
class ScrubPreview : public QObject {
    Q_OBJECT

public:
    explicit ScrubPreview(QObject* parent = nullptr);
    ~ScrubPreview() override;

    void request(const QString& path, qint64 timeMs, double frameRate, bool stillImage, double rate);
    void cancel();
    void clearCache();
    QString frameSource() const { return m_frameSource; }

signals:
    void frameChanged();

private:
    QString m_frameSource;
};

} // namespace tesk
