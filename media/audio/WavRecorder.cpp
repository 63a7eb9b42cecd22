#include "media/audio/WavRecorder.h"

#include "media/audio/PcmFile.h"
#include "media/audio/PcmFormat.h"

#include "platform/LocalFiles.h"

#include <QAudioSource>
#include <QFileInfo>
#include <QMetaObject>
#include <algorithm>

namespace tesk {

namespace {

constexpr qint64 kHeaderBytes = 44;
// A RIFF file counts its size in 32 bits: a take ends before it would outgrow that.
constexpr quint64 kMostDataBytes = 0xFFFFFFFFull - 36;
// Less free space than this where the take goes counts as a full disk.
constexpr double kRoomForMoreBytes = 1024.0 * 1024;

// Why the take's file took no more: a full disk said as such, anything else with the system's text.
QString writeFailureText(const QFile& file, const QString& path)
{
    if (!platform::roomFor(QFileInfo(path).absolutePath(), kRoomForMoreBytes))
        return QStringLiteral("磁盘空间不足，录音已停止，已录下的部分已保存。");
    return QStringLiteral("无法写入录音文件：%1").arg(file.errorString());
}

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
    // Unbuffered: what a write answers is what reached the file, so after a failed write the
    // header can still be put right and count exactly the samples there.
    const bool opened = m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered);
    if (!opened || m_file.write(wavHeader(m_format, 0)) != kHeaderBytes) {
        m_error = writeFailureText(m_file, path);
        m_file.close();
        if (opened)
            QFile::remove(path);
        return false;
    }
    m_source = new QAudioSource(device, m_format, this);
    connect(m_source, &QAudioSource::stateChanged, this, &WavRecorder::onSourceStateChanged);
    m_input = m_source->start();
    if (!m_input || m_source->error() != QAudio::NoError) {
        m_error = sourceErrorText(m_source->error());
        finish();
        // A take that never began leaves no empty file behind.
        QFile::remove(path);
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
    // Written through as it comes, so that the file on disk shows how far the take has got.
    const qint64 written = m_file.write(data.constData(), size);
    if (written != size) {
        m_error = writeFailureText(m_file, m_file.fileName());
        // The whole frames that reached the file stay the take; a cut frame goes.
        m_bytes += quint64(std::max<qint64>(0, written) / frame * frame);
        m_file.resize(kHeaderBytes + qint64(m_bytes));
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
    // A take that broke off before its first sample is no take.
    if (m_bytes == 0)
        QFile::remove(m_file.fileName());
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
