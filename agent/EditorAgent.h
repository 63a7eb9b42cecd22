#pragma once

#include "agent/AgentHost.h"

#include <QObject>
#include <QString>

namespace tesk {

// The editing agent that lets an outside coding assistant work on the open
// project. Until its back end is built it runs no request.
class EditorAgent : public QObject {
    Q_OBJECT

public:
    EditorAgent(AgentHost& host, QObject* parent = nullptr);
    ~EditorAgent() override;

    // Moves the sessions root into the project folder; true when nothing
    // needs moving.
    bool relocateSessions(const QString& projectFolder);

signals:
    void requestCompleted();

private:
    AgentHost& m_host;
    QString m_sessionsRoot;
};

} // namespace tesk
