#include "media/audio/AudioOutputRoute.h"

#include "app/Preferences.h"
#include "media/audio/PcmFormat.h"
#include "platform/NullAudioStream.h"

namespace tesk {

namespace {

class SystemAudioRoute : public AudioOutputRoute {
public:
    QAudioFormat preferredFormat() const override
    {
        // The preference is looked up on each call and not stored, so a newly chosen device shows
        // up as a different id the next time the worker warms up.
        const QAudioDevice device = Preferences::outputDevice();
        return device.isNull() ? QAudioFormat() : device.preferredFormat();
    }
    QByteArray outputId() const override { return Preferences::outputDevice().id(); }
    bool supports(const QAudioFormat& format) const override
    {
        const QAudioDevice device = Preferences::outputDevice();
        return !device.isNull() && device.isFormatSupported(format);
    }
    std::unique_ptr<platform::AudioRenderStream> open(const QAudioFormat& format) override
    {
        return platform::createAudioRenderStream(Preferences::outputDevice(), format);
    }
};

class NullAudioRoute : public AudioOutputRoute {
public:
    NullAudioRoute(std::shared_ptr<platform::NullAudioRecord> record, const QAudioFormat& preferred)
        : m_record(std::move(record))
        , m_preferred(preferred)
    {
        if (!m_preferred.isValid()) {
            m_preferred.setSampleFormat(QAudioFormat::Int16);
            m_preferred.setChannelCount(2);
            m_preferred.setSampleRate(48000);
        }
    }
    QAudioFormat preferredFormat() const override { return m_preferred; }
    // A constant, non-empty id: the worker treats an empty one as no output and would refuse to
    // open.
    QByteArray outputId() const override { return QByteArrayLiteral("null"); }
    bool supports(const QAudioFormat& format) const override
    {
        // A format without a usable frame size or rate is refused, so the worker reports a failure
        // before a stream is opened.
        return pcmBytesPerFrame(format) > 0 && format.sampleRate() > 0;
    }
    std::unique_ptr<platform::AudioRenderStream> open(const QAudioFormat& format) override
    {
        return std::make_unique<platform::NullAudioStream>(format, m_record);
    }

private:
    // Shared with whoever created the route, and handed to each stream it opens.
    std::shared_ptr<platform::NullAudioRecord> m_record;
    QAudioFormat m_preferred;
};

} // namespace

std::shared_ptr<AudioOutputRoute> systemAudioRoute()
{
    return std::make_shared<SystemAudioRoute>();
}

std::shared_ptr<AudioOutputRoute> nullAudioRoute(
    std::shared_ptr<platform::NullAudioRecord> record, const QAudioFormat& preferred)
{
    return std::make_shared<NullAudioRoute>(std::move(record), preferred);
}

} // namespace tesk
