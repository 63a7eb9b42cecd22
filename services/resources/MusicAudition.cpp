/*
 * Plays one track by running ffmpeg as a child process and pushing its raw PCM into an audio sink.
 * The constructor fixes the format with the device first and then starts the decoder with that
 * same format. Decoder output starts a timer, and each tick or new output calls feed(), which
 * fills whatever room the sink has. A null m_output means stopped: it is set when the device does
 * not start and by silence(), and the playing methods check it first. To end an audition while its
 * decoder may still run, call release(), which defers deletion until the process is gone.
 */
#include "services/resources/MusicAudition.h"

#include "app/AudioDevices.h"
#include "app/Preferences.h"
#include "platform/FfmpegArgs.h"
#include "platform/ProcessPriority.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QMediaDevices>
#include <QRegularExpression>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace tesk::resources {

QAudioFormat auditionFormat()
{
    QAudioFormat format;
    format.setSampleFormat(QAudioFormat::Int16);
    format.setChannelCount(2);
    format.setSampleRate(48000);
    return format;
}

bool knowsInitialBurst(const QByteArray& versionOutput)
{
    // "ffmpeg version 6.1.1" and "ffmpeg version n7.0" match and pass, "ffmpeg version 5.1"
    // matches and fails, and a name such as "N-109000-g0a1b2c3" has no release number and does not
    // match.
    static const QRegularExpression release(QStringLiteral("^ffmpeg version n?(\\d+)\\.(\\d+)"));
    const QRegularExpressionMatch match = release.match(QString::fromUtf8(versionOutput));
    if (!match.hasMatch())
        return false;
    const int major = match.captured(1).toInt();
    const int minor = match.captured(2).toInt();
    return major > 6 || (major == 6 && minor >= 1);
}

QStringList auditionArguments(const QString& input, bool remote, const QAudioFormat& format, bool initialBurst)
{
    // ffmpeg applies options to the next file named after them, so the read rate, the burst and
    // the protocol list must all stand before the input.
    QStringList arguments{QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"),
        QStringLiteral("-readrate"), QStringLiteral("1")};
    // An ffmpeg that does not know the option ends with an error instead of ignoring it.
    if (initialBurst)
        arguments << QStringLiteral("-readrate_initial_burst") << QStringLiteral("0.2");
    // A catalogue preview streams over the web protocols only; a downloaded copy opens as a local file.
    if (remote)
        arguments << QStringLiteral("-protocol_whitelist") << QStringLiteral("http,https,tcp,tls")
                  << QStringLiteral("-i") << input;
    else
        arguments << platform::ffmpeg::input(input);
    arguments << QStringLiteral("-map") << QStringLiteral("0:a:0") << QStringLiteral("-vn") << QStringLiteral("-sn")
              << QStringLiteral("-dn") << QStringLiteral("-ar") << QString::number(format.sampleRate())
              << QStringLiteral("-ac") << QString::number(format.channelCount()) << QStringLiteral("-f")
              << rawPcmFormat(format) << QStringLiteral("pipe:1");
    return arguments;
}

MusicAudition::MusicAudition(
    QObject* parent, const QString& program, const QString& input, bool remote, bool initialBurst)
    : QObject(parent)
    , m_decoder(this)
    , m_feedTimer(this)
{
    QAudioDevice device = Preferences::outputDevice();
    if (device.isNull())
        device = QMediaDevices::defaultAudioOutput();
    m_format = auditionFormat();
    // The device may refuse the format asked for; its preferred one is then used throughout, and
    // ffmpeg does the conversion.
    if (!device.isFormatSupported(m_format))
        m_format = device.preferredFormat();
    m_sink = new QAudioSink(device, m_format, this);
    m_sink->setObjectName(QStringLiteral("musicAuditionSink"));
    // At 48 kHz 16-bit stereo, 160 ms is 7680 frames or 30720 bytes, about 13 feed intervals. The
    // size has to be set before start().
    m_sink->setBufferSize(int(m_format.bytesForDuration(auditionBufferUs)));
    m_output = m_sink->start();
    // Without a working sink the decoder is never started, and the object stays idle until it is
    // released or destroyed.
    if (!m_output || m_format.bytesPerFrame() <= 0) {
        m_output = nullptr;
        return;
    }
    m_feedTimer.setInterval(auditionFeedMs);
    m_feedTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_feedTimer, &QTimer::timeout, this, [this] { feed(); });
    connect(&m_decoder, &QProcess::readyReadStandardOutput, this, [this] { decoderOutput(); });
    // Output can still wait unread when the process ends, so the end is noted and the sink fed
    // once more; the timer carries on with the rest.
    connect(&m_decoder, &QProcess::finished, this, [this] {
        m_decoderFinished = true;
        if (m_output)
            feed();
    });
    m_decoder.setObjectName(QStringLiteral("musicAuditionDecoder"));
    m_decoder.setStandardErrorFile(QProcess::nullDevice());
    m_decoder.setProgram(program);
    m_decoder.setArguments(auditionArguments(input, remote, m_format, initialBurst));
    platform::endWithEditor(m_decoder);
    m_decoder.start(QIODevice::ReadWrite);
}

MusicAudition::~MusicAudition()
{
    // Clearing m_output first means the finished handler, which can run during the wait below, no
    // longer feeds the sink.
    silence();
    if (m_decoder.state() != QProcess::NotRunning) {
        m_decoder.kill();
        m_decoder.waitForFinished(2000);
    }
}

void MusicAudition::silence()
{
    // Can be called repeatedly. The device behind m_output belongs to the sink, so the pointer is
    // dropped before reset() ends playback and discards the buffered sound.
    m_feedTimer.stop();
    if (m_output) {
        m_output = nullptr;
        m_sink->reset();
    }
}

void MusicAudition::decoderOutput()
{
    if (!m_output)
        return;
    // A decoder that runs ahead of playback this far is not paced: stop rather than hoard.
    if (m_decoder.bytesAvailable() > auditionBacklogCap) {
        // At 48 kHz 16-bit stereo, 192000 bytes a second, the cap is about 5.5 seconds of sound.
        silence();
        if (m_decoder.state() != QProcess::NotRunning)
            m_decoder.kill();
        return;
    }
    // The timer first runs when PCM arrives, so a slow source costs no ticks while it connects.
    if (!m_feedTimer.isActive())
        m_feedTimer.start();
    feed();
}

void MusicAudition::feed()
{
    if (!m_output)
        return;
    const qint64 frame = m_format.bytesPerFrame();
    const qint64 free = m_sink->bytesFree();
    if (free < frame)
        return;
    // What an earlier write left over goes out before anything new is read, which keeps the sound
    // in order.
    if (m_pendingPcm.isEmpty()) {
        // Asks for whole frames only: with 1001 bytes free and 4-byte frames, at most 1000.
        m_pendingPcm = m_decoder.read(free / frame * frame);
        if (m_pendingPcm.isEmpty()) {
            // An empty read alone may just mean the decoder is behind. Only when it has ended and
            // the sink has played out is there nothing left to wait for.
            if (m_decoderFinished && m_sink->state() == QAudio::IdleState)
                m_feedTimer.stop();
            return;
        }
    }
    const qint64 written = m_output->write(m_pendingPcm.constData(), std::min<qint64>(free, m_pendingPcm.size()));
    if (written <= 0)
        return;
    if (!m_signalSeen)
        detectSignal(m_pendingPcm.constData(), written);
    m_pendingPcm.remove(0, written);
}

void MusicAudition::detectSignal(const char* bytes, qint64 size)
{
    const int sampleBytes = m_format.bytesPerSample();
    if (sampleBytes <= 0)
        return;
    // Looks at every 13th sample. The step is odd, so in stereo the samples tested alternate
    // between channels: 0 left, 13 right, 26 left.
    const qint64 step = 13 * qint64(sampleBytes);
    for (qint64 at = 0; at + sampleBytes <= size; at += step) {
        const char* sample = bytes + at;
        double value = 0.0;
        switch (m_format.sampleFormat()) {
        case QAudioFormat::UInt8:
            value = (double(quint8(*sample)) - 128.0) / 128.0;
            break;
        case QAudioFormat::Int32:
            value = double(qFromLittleEndian<qint32>(sample)) / 2147483648.0;
            break;
        case QAudioFormat::Float: {
            float number = 0.0f;
            // The bytes may not be aligned for a float, so they are copied rather than cast.
            std::memcpy(&number, sample, sizeof number);
            value = number;
            break;
        }
        default:
            value = double(qFromLittleEndian<qint16>(sample)) / 32768.0;
            break;
        }
        // In 16-bit terms a sample of 33 counts as signal and 32 does not. The first hit ends the
        // search for good, since feed() stops calling once m_signalSeen is set.
        if (std::abs(value) > 0.001) {
            m_signalSeen = true;
            m_sink->setProperty("signalDetected", true);
            return;
        }
    }
}

void MusicAudition::release()
{
    const bool running = m_decoder.state() != QProcess::NotRunning;
    if (running) {
        // Connected before the kill, so the end of the process cannot be missed.
        connect(&m_decoder, &QProcess::finished, this, &QObject::deleteLater);
        // A process that fails to start reports this error but never finished, so without this
        // handler the object would stay alive.
        connect(&m_decoder, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                deleteLater();
        });
    }
    silence();
    if (running)
        m_decoder.kill();
    // Covers a decoder that was never started or has already ended; a second deleteLater() does no
    // harm.
    if (m_decoder.state() == QProcess::NotRunning)
        deleteLater();
}

bool MusicAudition::sounding() const
{
    return m_output && m_sink->state() == QAudio::ActiveState;
}

} // namespace tesk::resources
