#pragma once

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QPointer>
#include <QString>

class QIODevice;

namespace tesk {

// Records a microphone into a WAV file. Qt 6.4's own recorder is no use here: it crashes
// on an output path with characters beyond ASCII (every new project folder is named in
// Chinese), and once a take has ended its capture thread spins for ever, so deleting the
// input hangs. The header's sizes are written when a take ends, also when it broke off,
// so what reached the disk stays a readable file.
class WavRecorder : public QObject {
    Q_OBJECT
public:
    explicit WavRecorder(QObject* parent = nullptr);
    ~WavRecorder() override;

    // Starts a take from `device` into `path` (created, or emptied) in `format`, or in the
    // device's own format when it cannot deliver that one; false with errorString() when
    // nothing started.
    bool start(const QAudioDevice& device, const QString& path, const QAudioFormat& format);
    // Ends the take; `stopped` follows from the event loop. Nothing while idle.
    void stop();
    bool recording() const { return m_source != nullptr; }
    // The file of the last take and the format it holds.
    QString path() const { return m_file.fileName(); }
    QAudioFormat format() const { return m_format; }
    QString errorString() const { return m_error; }

signals:
    // The take ended and its file is complete.
    void stopped();
    // The take broke off with `message`; what reached the file stays there.
    void failed(const QString& message);

private:
    void readAvailable();
    void onSourceStateChanged();
    // Writes the header's sizes and lets go of the source and the file.
    void finish();

    QPointer<QAudioSource> m_source;
    // The source's device: a source whose stream failed may have destroyed it already.
    QPointer<QIODevice> m_input;
    QFile m_file;
    QAudioFormat m_format;
    quint64 m_bytes = 0;
    QByteArray m_partialFrame;
    QString m_error;
};

} // namespace tesk
