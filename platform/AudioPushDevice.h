#pragma once

#include <QIODevice>

namespace tesk::platform {

// The device a render stream hands to its writer: every write goes straight to the stream,
// which takes what fits now and says how much that was.
template <class Stream> class AudioPushDevice : public QIODevice {
public:
    explicit AudioPushDevice(Stream* stream)
        : m_stream(stream)
    {
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override { return m_stream->write(data, length); }

private:
    Stream* m_stream;
};

} // namespace tesk::platform
