#pragma once

#include <QAudioFormat>
#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>

class QAudioSink;
class QIODevice;

namespace tesk::resources {

// Bytes of decoder output that may wait unread before an audition gives up (1 MiB).
inline constexpr qint64 auditionBacklogCap = 1048576;
// The sink's buffer in microseconds, and the feed timer's interval.
inline constexpr qint64 auditionBufferUs = 160000;
inline constexpr int auditionFeedMs = 12;

// The format an audition asks of the device: signed 16-bit stereo at 48 kHz.
QAudioFormat auditionFormat();
// True when the output of "ffmpeg -version" names a release of 6.1 or later, the first to know
// -readrate_initial_burst. Builds that name no release are not trusted with it.
bool knowsInitialBurst(const QByteArray& versionOutput);
// The decoder's command line: input read in real time (a local absolute path, or an http(s)
// URL), its first audio stream converted to the format and written raw to standard output.
// Only the protocols the input needs are allowed.
QStringList auditionArguments(const QString& input, bool remote, const QAudioFormat& format, bool initialBurst);

// A music track played while the pointer rests on its library card: ffmpeg decodes it in real
// time and the PCM is pushed into an audio sink of its own on the preferred output device. Lives
// on the GUI thread as a child of the resource client.
class MusicAudition : public QObject {
public:
    // Starts decoding and playback at once; stays silent when the device does not start.
    MusicAudition(QObject* parent, const QString& program, const QString& input, bool remote, bool initialBurst);
    ~MusicAudition() override;

    // Moves decoded PCM into the sink, as much as it has room for.
    void feed();
    // Stops playing and decoding; the object deletes itself once the decoder has ended.
    void release();
    // True while the sink plays.
    bool sounding() const;

private:
    void decoderOutput();
    void silence();
    void detectSignal(const char* bytes, qint64 size);

    QProcess m_decoder;
    QAudioSink* m_sink = nullptr;
    QIODevice* m_output = nullptr;
    QTimer m_feedTimer;
    QByteArray m_pendingPcm;
    QAudioFormat m_format;
    bool m_decoderFinished = false;
    bool m_signalSeen = false;
};

} // namespace tesk::resources
