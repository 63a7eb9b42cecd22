/*
 * Writes numbered commands to the browser and cuts the bytes that come back into messages at their
 * NUL bytes. send() returns the number that the caller later finds as the answer's id. next()
 * first serves what m_buffer already holds, through takeBuffered(), and polls for more only when
 * no whole message is there. The two ends close separately: after a failed write, answers already
 * on their way can still be read.
 */
#include "codehost/DevToolsPipe.h"

#include "codehost/HostEvents.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <unistd.h>
#include <utility>

namespace tesk::codehost {

namespace {

QByteArray quoted(const QString& text)
{
    // A one-element array is the shortest document the JSON writer takes; strip its brackets.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

} // namespace

DevToolsPipe::DevToolsPipe(int toBrowser, int fromBrowser)
    : m_toBrowser(toBrowser)
    , m_fromBrowser(fromBrowser)
{
}

DevToolsPipe::~DevToolsPipe()
{
    close();
}

void DevToolsPipe::open(int toBrowser, int fromBrowser)
{
    close();
    m_toBrowser = toBrowser;
    m_fromBrowser = fromBrowser;
}

void DevToolsPipe::close()
{
    if (m_toBrowser >= 0)
        ::close(m_toBrowser);
    if (m_fromBrowser >= 0)
        ::close(m_fromBrowser);
    // Bytes left from the old channel would be glued to the first message of a new one. m_lastId
    // runs on, so an id is not used again after a reopening.
    m_toBrowser = m_fromBrowser = -1;
    m_buffer.clear();
    m_scanned = 0;
    m_rawIds.clear();
}

int DevToolsPipe::send(const char* method, const QByteArray& params, const QString& session)
{
    if (m_toBrowser < 0)
        return 0;
    // Counted up before use, so the first id is 1 and 0 stays free to mean failure.
    const int id = ++m_lastId;
    QByteArray message = "{\"id\":" + QByteArray::number(id) + ",\"method\":" + quoted(QString::fromLatin1(method));
    if (!session.isEmpty())
        message += ",\"sessionId\":" + quoted(session);
    message += ",\"params\":" + params + '}' + '\0';
    // A failed write may have left part of a message in the pipe, and anything sent after it would
    // be read as its continuation. Closing this end makes later sends answer 0.
    if (!writeWhole(m_toBrowser, message)) {
        ::close(std::exchange(m_toBrowser, -1));
        return 0;
    }
    return id;
}

int DevToolsPipe::send(const char* method, const QJsonObject& params, const QString& session)
{
    return send(method, QJsonDocument(params).toJson(QJsonDocument::Compact), session);
}

void DevToolsPipe::keepRaw(int id)
{
    m_rawIds.insert(id);
}

int DevToolsPipe::keptId(const char* bytes, qsizetype size) const
{
    // The browser writes an answer's id first; an answer written otherwise is parsed as usual.
    static constexpr char lead[] = "{\"id\":";
    constexpr qsizetype leadSize = sizeof lead - 1;
    if (m_rawIds.empty() || size <= leadSize || std::memcmp(bytes, lead, leadSize) != 0)
        return 0;
    qint64 id = 0;
    qsizetype at = leadSize;
    // From {"id":42,"result" this reads 42 and stops at the comma; the id counts only if keepRaw()
    // was given 42. Ten digits at most keep the sum within 64 bits.
    for (; at < size && at < leadSize + 10 && bytes[at] >= '0' && bytes[at] <= '9'; ++at)
        id = id * 10 + (bytes[at] - '0');
    if (at == leadSize || at >= size || bytes[at] != ',' || !m_rawIds.count(int(id)))
        return 0;
    return int(id);
}

DevToolsPipe::Read DevToolsPipe::takeBuffered(QJsonObject* message, QByteArray* raw)
{
    for (;;) {
        const qsizetype end = m_buffer.indexOf('\0', m_scanned);
        if (end < 0) {
            // The next search starts where this one ended, so a large message arriving in many
            // chunks is not scanned from its beginning each time.
            m_scanned = m_buffer.size();
            return Read::Timeout;
        }
        if (const int id = raw ? keptId(m_buffer.constData(), end) : 0) {
            m_rawIds.erase(id);
            *raw = m_buffer.left(end);
            m_buffer.remove(0, end + 1);
            m_scanned = 0;
            *message = QJsonObject{{QStringLiteral("id"), id}};
            return Read::Raw;
        }
        QJsonParseError error{};
        const QJsonDocument document
            = QJsonDocument::fromJson(QByteArray::fromRawData(m_buffer.constData(), end), &error);
        // Removed only after parsing, because fromRawData() reads the bytes in m_buffer without
        // copying them.
        m_buffer.remove(0, end + 1);
        m_scanned = 0;
        if (error.error == QJsonParseError::NoError && document.isObject()) {
            *message = document.object();
            return Read::Message;
        }
    }
}

DevToolsPipe::Read DevToolsPipe::next(QJsonObject* message, int timeoutMs, int wake, QByteArray* raw)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        if (const Read taken = takeBuffered(message, raw); taken != Read::Timeout)
            return taken;
        if (m_fromBrowser < 0)
            return Read::Closed;
        int wait = -1;
        if (timeoutMs >= 0) {
            // Worked out anew on each pass, so that signals and half-received messages do not
            // stretch the wait.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            wait = int(std::max<qint64>(0, left));
        }
        pollfd watched[2] = {{m_fromBrowser, POLLIN, 0}, {wake, POLLIN, 0}};
        const int ready = ::poll(watched, wake >= 0 ? 2 : 1, wait);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0)
            return Read::Timeout;
        if (ready < 0) {
            close();
            return Read::Closed;
        }
        // The pipe goes before the wake, which stays readable for a later call. A hang-up also
        // shows here, and the read then gives 0.
        if (watched[0].revents) {
            char chunk[256 * 1024];
            const ssize_t count = ::read(m_fromBrowser, chunk, sizeof chunk);
            if (count < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            // takeBuffered() has just found no NUL, so m_buffer is a single unfinished message and
            // the limit applies to that one alone.
            if (count <= 0 || m_buffer.size() + count > maxMessage) {
                // What came complete before the end is still read; a message cut off is not.
                ::close(std::exchange(m_fromBrowser, -1));
                if (count > 0)
                    m_buffer.clear();
                continue;
            }
            m_buffer.append(chunk, count);
            continue;
        }
        if (wake >= 0 && watched[1].revents)
            return Read::Woken;
    }
}

} // namespace tesk::codehost
