#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <functional>

namespace tesk::platform {

// A child process's standard output as it arrives, cut into lines: each whole line that is a JSON object is
// handed on, any other line skipped, and a part line kept for the bytes that finish it. Since
// everything in it is outside input, what waits for its line end is bounded.
class JsonLineReader {
public:
    explicit JsonLineReader(qsizetype limit);

    // Takes `bytes` and hands each JSON object whose line they finish to `receive`, in order. False,
    // with nothing handed on and everything held dropped, when what is held would exceed the limit.
    // `receive` must not read into this reader again: a caller whose handling may come back here
    // gathers the objects and handles them after.
    bool read(const QByteArray& bytes, const std::function<void(const QJsonObject&)>& receive);
    // Drops a part line, for output that starts afresh.
    void clear() { m_buffer.clear(); }

private:
    QByteArray m_buffer;
    qsizetype m_limit;
};

} // namespace tesk::platform
