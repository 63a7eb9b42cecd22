#pragma once

#include <QByteArray>
#include <QString>
#include <mutex>

namespace tesk::codehost {

// Writes all of `bytes` to the descriptor, going on after interrupted writes; false when the
// descriptor takes no more.
bool writeWhole(int descriptor, const QByteArray& bytes);

// Event lines on the host's standard output: one compact JSON object per line, each written
// whole under one mutex so lines from different threads never interleave, and never held
// back in a buffer.
class EventWriter {
public:
    explicit EventWriter(int descriptor)
        : m_descriptor(descriptor)
    {
    }

    void emitEvent(const QByteArray& line);
    // {"event":"error","message":text}
    void emitError(const QString& message);
    void emitReady();
    // A screenshot the page asked for could not be taken.
    void emitCaptureFailed();

private:
    int m_descriptor;
    std::mutex m_outputMutex;
};

} // namespace tesk::codehost
