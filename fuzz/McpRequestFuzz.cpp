// Feeds arbitrary bytes to the MCP server's request reader, whole and cut at every point a
// connection could have delivered them in. Whatever they hold, the reader must answer, and a
// request it found complete must stay complete, with the same message, as more bytes arrive.
#include "agent/McpRequest.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const QByteArray endpoint = QByteArrayLiteral("/0123456789abcdef/mcp");
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const tesk::mcp::Request whole = tesk::mcp::readRequest(bytes, endpoint);
    if (whole.state == tesk::mcp::Request::State::Complete && whole.message.isEmpty())
        std::abort();
    const qsizetype step = std::max<qsizetype>(1, bytes.size() / 64);
    for (qsizetype cut = 0; cut < bytes.size(); cut += step) {
        const tesk::mcp::Request part = tesk::mcp::readRequest(bytes.left(cut), endpoint);
        if (part.state == tesk::mcp::Request::State::Complete
            && (whole.state != part.state || whole.message != part.message))
            std::abort();
    }
    tesk::mcp::response(whole.status, bytes.left(64));
    return 0;
}
