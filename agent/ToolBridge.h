#pragma once

#include "agent/AgentHost.h"
#include "agent/AgentUi.h"

#include <QJsonObject>
#include <QString>

namespace tesk {

// What the tools need of the agent beyond the editor: the provider's name and usage, and the
// session folder with its file tool.
class ToolSession {
public:
    virtual ~ToolSession() = default;
    virtual QString providerName() const = 0;
    // Whether the provider told what is left of its usage.
    virtual bool usageAvailable() const = 0;
    // The active session's folder; empty while there is none.
    virtual QString sessionDirectory() const = 0;
    // Reads (`write` false) or writes a file of the session folder, or reads an attached file.
    virtual QJsonObject sessionFile(const QJsonObject& arguments, bool write) = 0;
};

// The tools the outside agent calls, by name, against the editor, the interface listing and the
// session: each call answers the tool's neutral result {ok, ...}, and while it runs `applying`
// is set, so that project changes meanwhile count as the agent's own.
class ToolBridge {
public:
    ToolBridge(AgentHost& host, UiRegistry& ui, ToolSession& session, bool& applying);

    // Runs the tool `name`; an unknown name answers "unknown_tool". The flag is put back on every
    // way out, also when a tool throws.
    QJsonObject invoke(const QString& name, const QJsonObject& arguments);

private:
    AgentHost& m_host;
    UiRegistry& m_ui;
    ToolSession& m_session;
    bool& m_applying;
};

} // namespace tesk
