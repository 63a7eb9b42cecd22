#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <set>

namespace tesk::codehost {

// The browser's DevTools channel over a pair of pipes: one compact JSON message after
// another, each ended by a NUL byte. Used from one thread at a time.
class DevToolsPipe {
public:
    // The longest message taken from the browser; a longer one breaks the channel.
    static constexpr qint64 maxMessage = 512LL * 1024 * 1024;

    enum class Read { Message, Raw, Timeout, Woken, Closed };

    DevToolsPipe() = default;
    // Takes both descriptors.
    DevToolsPipe(int toBrowser, int fromBrowser);
    ~DevToolsPipe();
    DevToolsPipe(const DevToolsPipe&) = delete;
    DevToolsPipe& operator=(const DevToolsPipe&) = delete;

    // Sends one command with its parameters already written as a compact JSON object, to the
    // page session `session` or, when that is empty, to the browser. Answers the command's id,
    // 0 when the channel is closed.
    int send(const char* method, const QByteArray& params, const QString& session = {});
    int send(const char* method, const QJsonObject& params = {}, const QString& session = {});

    // The answer to command `id` is taken as it came, not parsed on the way: for answers too
    // large to parse where they are read (a screenshot), parsed later where it suits.
    void keepRaw(int id);

    // Waits at most `timeoutMs` (negative: without end) for the next message; also returns
    // when `wake` becomes readable. A message that is no JSON object is skipped. With `raw`, an
    // answer kept raw comes as Read::Raw: its bytes in `raw`, only its id in `message`.
    Read next(QJsonObject* message, int timeoutMs, int wake = -1, QByteArray* raw = nullptr);

    // Takes both descriptors, closing what it held before.
    void open(int toBrowser, int fromBrowser);
    bool isOpen() const { return m_fromBrowser >= 0; }
    void close();

private:
    Read takeBuffered(QJsonObject* message, QByteArray* raw);
    // The id of a kept answer that `bytes` begins with; 0 for anything else.
    int keptId(const char* bytes, qsizetype size) const;

    int m_toBrowser = -1;
    int m_fromBrowser = -1;
    int m_lastId = 0;
    QByteArray m_buffer;
    qsizetype m_scanned = 0;
    std::set<int> m_rawIds;
};

} // namespace tesk::codehost
