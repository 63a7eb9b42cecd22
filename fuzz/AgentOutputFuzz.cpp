// Feeds arbitrary bytes to the agent's output reader as a coding-assistant CLI's standard output,
// once whole and once in pieces of a size the bytes choose, to agents over a stand-in editor.
// Whatever the lines hold, the reader and the protocol must answer without touching a file or a
// program, and the pieces must leave the same conversation as the whole.
#include "agent/EditorAgent.h"
#include "tests/agent/StandInHost.h"

#include <QCoreApplication>
#include <QVariantList>

#include <cstdint>
#include <cstdlib>

namespace {

// The conversation without its times, which differ between two runs.
QVariantList withoutTimes(QVariantList messages)
{
    for (QVariant& message : messages) {
        QVariantMap map = message.toMap();
        map.remove(QStringLiteral("at"));
        map.remove(QStringLiteral("finishedAt"));
        message = map;
    }
    return messages;
}

QVariantList conversationAfter(const QByteArray& bytes, qsizetype piece)
{
    tesk::test::StandInHost host;
    tesk::EditorAgent agent(host);
    for (qsizetype at = 0; at < bytes.size(); at += piece)
        agent.readOutputBytes(bytes.mid(at, piece));
    return withoutTimes(agent.messageList());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static int argc = 1;
    static char name[] = "tesk_agent_output_fuzz";
    static char* argv[] = {name, nullptr};
    // Kept for the whole run: the agent's process and timers need it.
    static const auto* app = new QCoreApplication(argc, argv);
    Q_UNUSED(app);
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (bytes.isEmpty())
        return 0;
    const qsizetype piece = 1 + static_cast<unsigned char>(bytes.at(0)) % 97;
    if (conversationAfter(bytes, bytes.size()) != conversationAfter(bytes, piece))
        std::abort();
    return 0;
}
