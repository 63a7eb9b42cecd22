/*
 * Turns the bytes of one HTTP connection into a request to answer, refuse or wait for, and builds
 * the bytes of the answer. readRequest() keeps no state and parses from the first byte at each
 * call, so the caller gathers the bytes and calls again as more arrive. It shares its path check
 * with presentsToken(), so both judge the token alike.
 */
#include "agent/McpRequest.h"

#include <QJsonDocument>
#include <QList>

namespace tesk::mcp {

namespace {

Request refused(int status)
{
    return {Request::State::Refused, status, {}};
}

} // namespace

bool sameSecret(const QByteArray& a, const QByteArray& b)
{
    // Every byte of the longer one is looked at whatever the others hold.
    const qsizetype length = std::max(a.size(), b.size());
    // Unequal sizes count as a difference from the start: "a" and "a" followed by a zero byte
    // would otherwise match, as the shorter one is padded with zeros.
    unsigned difference = a.size() == b.size() ? 0u : 1u;
    for (qsizetype i = 0; i < length; ++i) {
        const unsigned char x = i < a.size() ? static_cast<unsigned char>(a.at(i)) : 0u;
        const unsigned char y = i < b.size() ? static_cast<unsigned char>(b.at(i)) : 0u;
        difference |= static_cast<unsigned>(x ^ y);
    }
    return difference == 0;
}

namespace {

// A request line of three words whose second is the endpoint path.
bool namesEndpoint(const QList<QByteArray>& parts, const QByteArray& endpointPath)
{
    return parts.size() == 3 && sameSecret(parts.at(1), endpointPath);
}

} // namespace

bool presentsToken(const QByteArray& received, const QByteArray& endpointPath)
{
    // A line feed is enough, so the token can be recognised before the headers are complete;
    // trimmed() drops the carriage return.
    const qsizetype end = received.indexOf('\n');
    return end >= 0 && namesEndpoint(received.left(end).trimmed().split(' '), endpointPath);
}

Request readRequest(const QByteArray& received, const QByteArray& endpointPath)
{
    if (received.size() > receiveLimit)
        return refused(413);
    const qsizetype end = received.indexOf("\r\n\r\n");
    if (end < 0)
        return received.size() <= headerLimit ? Request{} : refused(413);

    const QList<QByteArray> lines = received.left(end).split('\n');
    const QList<QByteArray> parts = lines.constFirst().trimmed().split(' ');
    // The path is checked before the method, so a 405 goes only to a sender that knows the path.
    if (!namesEndpoint(parts, endpointPath))
        return refused(404);
    if (parts.at(0) != "POST")
        return refused(405);

    qint64 length = -1;
    for (const QByteArray& line : lines) {
        const QByteArray header = line.trimmed().toLower();
        if (header.startsWith("content-length:")) {
            bool number = false;
            const QByteArray digits = header.mid(15).trimmed();
            // Decimal digits only: no sign, no blanks inside, no other base.
            const bool decimal = !digits.isEmpty()
                && std::all_of(digits.cbegin(), digits.cend(), [](char c) { return c >= '0' && c <= '9'; });
            // "12" gives 12; "+12", an empty value or a number too large for 64 bits gives -1 and
            // ends in a 400.
            const qint64 value = decimal ? digits.toLongLong(&number, 10) : -1;
            length = number ? value : -1;
        } else if (header.startsWith("origin:")) {
            // Browsers add Origin to a page's POST, so requests from web pages end here.
            return refused(403);
        }
    }
    if (length < 0 || length > receiveLimit)
        return refused(400);
    // With the blank line at 100 and a length of 20, the request is whole at 124 bytes.
    if (received.size() - (end + 4) < length)
        return {};
    // Broken JSON, an array and {} all give an empty object, hence a 400.
    const QJsonObject message = QJsonDocument::fromJson(received.mid(end + 4, static_cast<qsizetype>(length))).object();
    if (message.isEmpty())
        return refused(400);
    return {Request::State::Complete, 200, message};
}

QByteArray response(int status, const QByteArray& body)
{
    if (status == 405)
        return QByteArrayLiteral(
            "HTTP/1.1 405 Method Not Allowed\r\nAllow: POST\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    const QByteArray sent = status == 200 ? body : QByteArray();
    return "HTTP/1.1 " + QByteArray::number(status)
        + " Response\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: "
        + QByteArray::number(sent.size()) + "\r\n\r\n" + sent;
}

} // namespace tesk::mcp
