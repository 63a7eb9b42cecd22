#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMetaMethod>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

// The agent's generic command pair: a catalogue of the methods and readable properties of the
// editor's scriptable objects, and a runner that writes one property or calls one method by its
// exact signature. The agent acts on text it cannot trust (media names, attached files), so only
// the methods on the allowlist beside the runner are offered or run, and every argument that names
// a file must lie in the session folder or be an attached file.

namespace tesk::automation {

// One scriptable object under the name the agent uses for it, with the names of the methods the
// agent may call on it (for the editor's objects: `allowedNames`).
struct CommandTarget {
    QString name;
    QObject* object = nullptr;
    QSet<QByteArray> allowed;
};
using CommandTargets = QList<CommandTarget>;

// What the runner reads of the editor and the agent for one request.
struct CommandContext {
    // A project is open.
    bool editing = false;
    // The agent's session folder; relative paths are taken from it. Empty: none.
    QString sessionFolder;
    // The attached files the agent may name.
    QStringList attachedFiles;
    // Whether the editor's online export check runs, and whether someone is signed in.
    std::function<bool()> exportVerifying;
    std::function<bool()> signedIn;
};

// The object of a target name (case-sensitive), or null.
QObject* targetFor(const CommandTargets& targets, const QString& name);

// A public method that is no signal, with at most 10 parameters and none a pointer.
bool callable(const QMetaMethod& method);

// The allowlist of the editor's objects: the names of the methods of a target the agent may call.
QSet<QByteArray> allowedNames(const QString& target);

// The catalogue: {ok, commands, state, note}.
QJsonObject commandCatalog(const CommandTargets& targets);

// The URL an agent's text names: a relative path is taken from the session folder (nullopt
// without one), a path with a drive letter becomes a file URL of it, anything else as parsed.
std::optional<QUrl> agentUrl(const QString& text, const QString& sessionFolder);

// Runs one request {target, property, value} or {target, method, args}.
QJsonObject runCommand(const CommandTargets& targets, const QJsonObject& request, const CommandContext& context);

} // namespace tesk::automation
