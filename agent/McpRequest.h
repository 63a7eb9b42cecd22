#pragma once

#include <QByteArray>
#include <QJsonObject>

// The HTTP side of the agent's loopback MCP server: what a connection's received bytes make,
// and the bytes of every answer. Any local process may connect, so the reader takes nothing on
// trust: it waits only within the limits and answers every other case with a status.

namespace tesk::mcp {

// The most a connection may send, headers and body together, and the most headers without
// their blank line.
inline constexpr qsizetype receiveLimit = 16 * 1024 * 1024;
inline constexpr qsizetype headerLimit = 16 * 1024;

struct Request {
    enum class State {
        // The bytes so far are a request's beginning: wait for more.
        Incomplete,
        // Answer `status` with no body (405: the fixed answer) and close.
        Refused,
        // A whole JSON-RPC object for the endpoint.
        Complete,
    };
    State state = State::Incomplete;
    int status = 0;
    QJsonObject message;
};

// Reads the bytes a connection received so far against the endpoint path ("/<token>/mcp"); the
// path is compared in constant time, as it holds the server's only secret.
Request readRequest(const QByteArray& received, const QByteArray& endpointPath);

// Whether the request line has come in whole and names the endpoint path, so the connection
// holds the token; until then it may be anyone's.
bool presentsToken(const QByteArray& received, const QByteArray& endpointPath);

// An answer: the status line, the JSON type, "Connection: close", the length and the body (only
// a 200 has one). A 405 is the fixed text that names POST.
QByteArray response(int status, const QByteArray& body = {});

// Equal byte strings, in a time that does not tell where they differ.
bool sameSecret(const QByteArray& a, const QByteArray& b);

} // namespace tesk::mcp
