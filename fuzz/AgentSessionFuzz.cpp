// Feeds arbitrary bytes to the agent's session readers as a sessions folder: the bytes before
// the first NUL are one session file, the rest active.json. Whatever they hold, listing and
// reading must answer (a session or none), and a listed session must name its own folder.
#include "agent/AgentSessions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QVariantMap>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir root;
    static int run = 0;
    const QString folder = root.filePath(QString::number(++run));
    const QString id = QStringLiteral("00000000-0000-4000-8000-000000000000");
    QDir().mkpath(folder + QLatin1Char('/') + id);
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype split = bytes.indexOf('\0');
    const auto write = [&folder](const QString& name, const QByteArray& content) {
        QFile file(folder + QLatin1Char('/') + name);
        if (!file.open(QIODevice::WriteOnly))
            std::abort();
        file.write(content);
    };
    write(id + QStringLiteral("/session.json"), split < 0 ? bytes : bytes.left(split));
    write(QStringLiteral("active.json"), split < 0 ? QByteArray() : bytes.mid(split + 1));
    const QVariantList listed = tesk::agentsessions::listSessions(folder);
    for (const QVariant& entry : listed) {
        if (entry.toMap().value(QStringLiteral("id")).toString() != id)
            std::abort();
    }
    const tesk::agentsessions::StoredSession session = tesk::agentsessions::readSession(folder, id);
    if (session.valid != !listed.isEmpty())
        std::abort();
    tesk::agentsessions::sessionTitle(session.messages);
    tesk::agentsessions::readActiveSession(folder);
    QDir(folder).removeRecursively();
    return 0;
}
