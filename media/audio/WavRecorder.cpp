#include "media/audio/WavRecorder.h"

#include "media/audio/PcmFile.h"
#include "media/audio/PcmFormat.h"

#include <QAudioSource>
#include <QMetaObject>
#include <algorithm>

namespace tesk {

namespace {

constexpr qint64 kHeaderBytes = 44;
// A RIFF file counts its size in 32 bits: a take ends before it would outgrow that.
constexpr quint64 kMostDataBytes = 0xFFFFFFFFull - 36;

QString sourceErrorText(QAudio::Error error)
{
    switch (error) {
    case QAudio::OpenError:
        return QStringLiteral("无法打开麦克风。");
    case QAudio::IOError:
        return QStringLiteral("麦克风读取失败。");
    default:
        return QStringLiteral("麦克风已不可用。");
    }
}

} // namespace

WavRecorder::WavRecorder(QObject* parent)
    : QObject(parent)
{
}

WavRecorder::~WavRecorder()
{
    if (m_source)
        finish();
}

bool WavRecorder::start(const QAudioDevice& device, const QString& path, const QAudioFormat& format)
{
    if (m_source) {
        m_error = QStringLiteral("录音已在进行。");
        return false;
    }
    if (device.isNull()) {
        m_error = QStringLiteral("没有可用的麦克风。");
        return false;
    }
    m_format = device.isFormatSupported(format) ? format : device.preferredFormat();
    m_bytes = 0;
    m_partialFrame.clear();
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || m_file.write(wavHeader(m_format, 0)) != kHeaderBytes) {
        m_error = m_file.errorString();
        m_file.close();
        return false;
    }
    m_source = new QAudioSource(device, m_format, this);
    connect(m_source, &QAudioSource::stateChanged, this, &WavRecorder::onSourceStateChanged);
    m_input = m_source->start();
    if (!m_input || m_source->error() != QAudio::NoError) {
        m_error = sourceErrorText(m_source->error());
        finish();
        return false;
    }
    connect(m_input.data(), &QIODevice::readyRead, this, &WavRecorder::readAvailable);
    m_error.clear();
    return true;
}

void WavRecorder::stop()
{
    if (!m_source)
        return;
    readAvailable();
    finish();
    QMetaObject::invokeMethod(this, &WavRecorder::stopped, Qt::QueuedConnection);
}

void WavRecorder::readAvailable()
{
    if (!m_input)
        return;
    // Whole frames only, so that the file never ends inside a sample: a frame cut by the read
    // waits for its rest.
    const QByteArray data = m_partialFrame + m_input->readAll();
    const qint64 frame = std::max(1, pcmBytesPerFrame(m_format));
    const qint64 whole = data.size() / frame * frame;
    m_partialFrame = data.mid(whole);
    if (whole == 0)
        return;
    const qint64 room = qint64((kMostDataBytes - m_bytes) / frame * frame);
    const qint64 size = std::min<qint64>(whole, room);
    // Flushed as it comes, so that the file on disk shows how far the take has got.
    if (m_file.write(data.constData(), size) != size || !m_file.flush()) {
        m_error = m_file.errorString();
        finish();
        QMetaObject::invokeMethod(
            this, [this, message = m_error] { emit failed(message); }, Qt::QueuedConnection);
        return;
    }
    m_bytes += quint64(size);
    if (size < whole)
        stop();
}

void WavRecorder::onSourceStateChanged()
{
    if (!m_source || m_source->state() != QAudio::StoppedState || m_source->error() == QAudio::NoError)
        return;
    m_error = sourceErrorText(m_source->error());
    // The stream is gone: its device is never read or touched again, the header counts what
    // reached the file.
    m_input = nullptr;
    finish();
    QMetaObject::invokeMethod(
        this, [this, message = m_error] { emit failed(message); }, Qt::QueuedConnection);
}

void WavRecorder::finish()
{
    if (m_source) {
        disconnect(m_source, nullptr, this, nullptr);
        if (QIODevice* input = m_input.data())
            disconnect(input, nullptr, this, nullptr);
        m_source->stop();
        // The source may be reporting its state right now: it goes from the event loop.
        m_source->deleteLater();
        m_source = nullptr;
        m_input = nullptr;
    }
    if (m_file.isOpen()) {
        if (m_file.seek(0))
            m_file.write(wavHeader(m_format, quint32(m_bytes)));
        m_file.close();
    }
}

} // namespace tesk
