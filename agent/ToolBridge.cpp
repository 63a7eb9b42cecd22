/*
 * Turns a tool name and its JSON arguments into one call on the host, the interface registry or
 * the session. A table shared by every bridge maps the names to small functions, and invoke looks
 * the name up and runs the match with itself as the bridge. The references taken by the
 * constructor are kept, not copied, so host, registry, session and flag must all outlive the
 * bridge. The flag belongs to the caller and is changed for the length of a call.
 */
#include "agent/ToolBridge.h"

#include "agent/AgentTools.h"

#include <QHash>
#include <QScopeGuard>
#include <functional>

namespace tesk {

ToolBridge::ToolBridge(AgentHost& host, UiRegistry& ui, ToolSession& session, bool& applying)
    : m_host(host)
    , m_ui(ui)
    , m_session(session)
    , m_applying(applying)
{
}

QJsonObject ToolBridge::invoke(const QString& name, const QJsonObject& arguments)
{
    const bool before = m_applying;
    m_applying = true;
    // The earlier value is put back rather than plain false, so a call made while another is
    // running leaves the flag set for the outer one.
    const auto restore = qScopeGuard([this, before] { m_applying = before; });

    using Tool = std::function<QJsonObject(ToolBridge&, const QJsonObject&)>;
    // Built on the first call and kept for the program's life. The functions capture nothing and
    // get the bridge as a parameter, so the table holds no reference to the bridge that happened
    // to build it.
    static const QHash<QString, Tool> tools = {
        {QStringLiteral("tesk_get_project"),
            [](ToolBridge& bridge, const QJsonObject&) { return bridge.m_host.automationSnapshot(); }},
        {QStringLiteral("tesk_apply_edits"),
            [](ToolBridge& bridge, const QJsonObject& args) { return bridge.m_host.automationApply(args); }},
        {QStringLiteral("tesk_list_commands"),
            [](ToolBridge& bridge, const QJsonObject&) { return bridge.m_host.automationCommands(); }},
        {QStringLiteral("tesk_capabilities"),
            [](ToolBridge& bridge, const QJsonObject&) {
                // Starts from the same answer as tesk_list_commands and adds three keys; insert
                // replaces a value already present under one of those names.
                QJsonObject result = bridge.m_host.automationCommands();
                result.insert(QStringLiteral("provider"), bridge.m_session.providerName());
                result.insert(QStringLiteral("usageAvailable"), bridge.m_session.usageAvailable());
                result.insert(QStringLiteral("authentication"),
                    QStringLiteral("User completes sign-in manually. Model jobs require the TESK account and its "
                                   "quota. Discover resource/preset/drop/export commands from this live catalog."));
                return result;
            }},
        {QStringLiteral("tesk_command"),
            [](ToolBridge& bridge, const QJsonObject& args) {
                // The arguments go through redirectExport together with the session folder first.
                // A refusal is answered as it stands and the host is not called; otherwise the
                // host gets the redirected request, not the original arguments.
                const agenttools::Redirected redirected
                    = agenttools::redirectExport(args, bridge.m_session.sessionDirectory());
                return redirected.refusal ? *redirected.refusal : bridge.m_host.automationCommand(redirected.request);
            }},
        {QStringLiteral("tesk_ui_snapshot"),
            [](ToolBridge& bridge, const QJsonObject&) { return tesk::uiSnapshot(bridge.m_ui); }},
        {QStringLiteral("tesk_ui_action"),
            [](ToolBridge& bridge, const QJsonObject& args) { return tesk::uiAction(bridge.m_ui, args); }},
        {QStringLiteral("tesk_download_resource"),
            [](ToolBridge& bridge, const QJsonObject& args) {
                // An empty or missing id and a host without an editing object give the same
                // failure, so the caller can't tell the two apart from the answer.
                if (args.value(QStringLiteral("id")).toString().isEmpty() || !bridge.m_host.agentEditing())
                    return agenttools::failure(QStringLiteral("missing_resource_or_project"));
                return agenttools::downloadResource(bridge.m_host.agentResources(), args);
            }},
        {QStringLiteral("tesk_find_resources"),
            [](ToolBridge& bridge, const QJsonObject& args) {
                return agenttools::findResources(bridge.m_host.agentResources(), args);
            }},
        {QStringLiteral("tesk_read_file"),
            [](ToolBridge& bridge, const QJsonObject& args) { return bridge.m_session.sessionFile(args, false); }},
        {QStringLiteral("tesk_write_file"),
            [](ToolBridge& bridge, const QJsonObject& args) { return bridge.m_session.sessionFile(args, true); }},
    };
    const auto tool = tools.constFind(name);
    // The guard is already in place here, so an unknown name also leaves through it and the flag
    // returns to its earlier value.
    if (tool == tools.cend())
        return agenttools::failure(QStringLiteral("unknown_tool"));
    return (*tool)(*this, arguments);
}

} // namespace tesk
