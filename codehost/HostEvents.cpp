/*
 * Sends event lines to the descriptor: the emit methods build a JSON object, and emitEvent adds
 * the line feed and writes it under the mutex.
 */
#include "codehost/HostEvents.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <cerrno>
#include <unistd.h>

namespace tesk::codehost {

bool writeWhole(int descriptor, const QByteArray& bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t part = ::write(descriptor, bytes.constData() + written, size_t(bytes.size() - written));
        if (part < 0 && errno == EINTR)
            continue;
        // A result of 0 counts as failure too, or the loop could spin without progress.
        if (part <= 0)
            return false;
        written += part;
    }
    return true;
}

void EventWriter::emitEvent(const QByteArray& line)
{
    const QByteArray bytes = line + '\n';
    std::lock_guard lock(m_outputMutex);
    // The answer is ignored: an event that can't be written is lost and the caller carries on.
    writeWhole(m_descriptor, bytes);
}

void EventWriter::emitError(const QString& message)
{
    const QJsonObject event{{QStringLiteral("event"), QStringLiteral("error")}, {QStringLiteral("message"), message}};
    emitEvent(QJsonDocument(event).toJson(QJsonDocument::Compact));
}

void EventWriter::emitReady()
{
    emitEvent(QByteArrayLiteral("{\"event\":\"ready\"}"));
}

void EventWriter::emitCaptureFailed()
{
    emitError(QStringLiteral("Browser frame capture failed"));
}

} // namespace tesk::codehost
