/*
 * Gathers arriving bytes in one buffer, parses each finished line in place and cuts the handled
 * lines off together at the end.
 */
#include "platform/JsonLineReader.h"

#include <QJsonDocument>

namespace tesk::platform {

JsonLineReader::JsonLineReader(qsizetype limit)
    : m_limit(limit)
{
}

bool JsonLineReader::read(const QByteArray& bytes, const std::function<void(const QJsonObject&)>& receive)
{
    m_buffer.append(bytes);
    // Checked before any line is cut, so finished lines count too: with a limit of 10, 6 bytes
    // held and 5 arriving drop all 11.
    if (m_buffer.size() > m_limit) {
        m_buffer.clear();
        return false;
    }
    qsizetype start = 0;
    for (qsizetype end = m_buffer.indexOf('\n'); end >= 0; end = m_buffer.indexOf('\n', start)) {
        QJsonParseError error;
        // Parsed where it lies: the buffer is not touched until the line is handled.
        const QJsonDocument line
            = QJsonDocument::fromJson(QByteArray::fromRawData(m_buffer.constData() + start, end - start), &error);
        start = end + 1;
        if (error.error == QJsonParseError::NoError && line.isObject())
            receive(line.object());
    }
    m_buffer.remove(0, start);
    return true;
}

} // namespace tesk::platform
