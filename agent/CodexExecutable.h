#pragma once

#include <QString>
#include <QStringList>

namespace tesk {

// How to start a found agent program: the program itself, or Node.js with the
// script as the first argument. The caller appends its own arguments.
struct CodexCommand {
    // Empty when the path is a script and no Node.js was found.
    QString program;
    QStringList arguments;
};

// The absolute path of the first usable Codex program: the configured path, the
// desktop app's package, the PATH, then the usual install places; empty when
// none is found. Searches afresh on every call.
QString locateCodexExecutable(const QString& configured);

// The program and leading arguments for a path that locateCodexExecutable
// answered; a JavaScript entry point (also through a link) runs through Node.js.
CodexCommand codexCommand(const QString& path);

// The absolute path of the first usable WorkBuddy-compatible CLI, or empty.
QString locateWorkBuddyExecutable(const QString& configured);

} // namespace tesk
