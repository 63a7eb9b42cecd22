#pragma once

#include "StandInHost.h"
#include "TestFiles.h"
#include "agent/EditorAgent.h"

#include <QDir>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>

namespace tesk::test {

// An agent with an active session in a project folder of its own.
struct SessionAgent {
    QTemporaryDir dir;
    StandInHost host;
    std::unique_ptr<EditorAgent> agent;

    SessionAgent()
    {
        host.folder = dir.filePath(QStringLiteral("project"));
        QDir().mkpath(host.folder);
        agent = std::make_unique<EditorAgent>(host);
        agent->projectEntered();
        // A session's folder is made on first use; these tests place files in it first.
        QDir().mkpath(agent->sessionDirectory());
    }

    // A file written outside the project folder, as a URL to attach.
    QUrl file(const QString& name, const QByteArray& bytes = "x")
    {
        const QString path = dir.filePath(name);
        writeFile(path, bytes);
        return QUrl::fromLocalFile(path);
    }
    QVariantMap entry(qsizetype index) const { return agent->referenceList().at(index).toMap(); }
    QString session() const { return agent->sessionDirectory(); }
};

} // namespace tesk::test
