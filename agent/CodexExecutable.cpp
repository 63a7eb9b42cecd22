/*
 * Finds the command-line programs of the two agent providers on this machine and works out how to
 * start Codex. Each search builds a list of candidates in order of preference and returns the
 * first that passes its checks, or an empty string when none does. A Codex result may be a native
 * program or a JavaScript file, so it has to go through codexCommand, which puts Node in front of
 * a script.
 */
#include "agent/CodexExecutable.h"

#include "platform/AppPackages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace tesk {
namespace {

// Existence alone is not enough: directories can carry the execute permission too, hence the
// isFile test.
bool isExecutableFile(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

QString environment(const char* name)
{
    return qEnvironmentVariable(name);
}

// A usable absolute path for one candidate, or empty.
QString normalizeCandidate(QString path)
{
    path = path.trimmed();
    if (path.isEmpty())
        return {};
    // Paths copied from a Windows shell often come in quotes, which would make the file lookup
    // fail. The size check keeps a lone quote character from counting as a pair.
    if (path.size() >= 2 && path.startsWith(QLatin1Char('"')) && path.endsWith(QLatin1Char('"')))
        path = path.mid(1, path.size() - 2);
    // A bare name such as "codex" is looked up on PATH, not in the current directory. If it is not
    // found there, path becomes empty and the next check rejects it.
    if (QFileInfo(path).isRelative())
        path = QStandardPaths::findExecutable(path);
    if (path.isEmpty())
        return {};
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return {};
    // A shim is a shell script and not a program to start directly, so it is replaced by what it
    // would launch: first a native build in one of the known package layouts, then the package's
    // codex.js.
    const QString suffix = info.suffix().toLower();
    if (suffix == QLatin1String("cmd") || suffix == QLatin1String("bat") || suffix == QLatin1String("ps1")) {
        // An npm launcher shim: the real program lies in the package beside it.
        const QString dir = info.absolutePath();
        static const char* const natives[] = {
            "node_modules/@openai/codex/vendor/x86_64-pc-windows-msvc/codex/codex.exe",
            "node_modules/@openai/codex/node_modules/@openai/codex-win32-x64/vendor/x86_64-pc-windows-msvc/codex/"
            "codex.exe",
            "node_modules/@openai/codex-win32-x64/vendor/x86_64-pc-windows-msvc/codex/codex.exe",
            "node_modules/@openai/codex/vendor/aarch64-pc-windows-msvc/codex/codex.exe",
        };
        for (const char* native : natives) {
            const QString candidate = dir + QLatin1Char('/') + QLatin1String(native);
            if (isExecutableFile(candidate))
                return QFileInfo(candidate).absoluteFilePath();
        }
        const QString script = dir + QStringLiteral("/node_modules/@openai/codex/bin/codex.js");
        if (QFileInfo(script).isFile())
            return QFileInfo(script).absoluteFilePath();
        // A shim with no package beside it counts as not found, so the search moves on to the next
        // candidate.
        return {};
    }
    // Accepted without an execute permission, because Node only has to read the script.
    if (suffix == QLatin1String("js"))
        return info.absoluteFilePath();
    return info.isExecutable() ? info.absoluteFilePath() : QString();
}

} // namespace

QString locateCodexExecutable(const QString& configured)
{
    // Folders under WindowsApps carry the package version in their name, so a configured path into
    // one goes stale with an update. Such a path loses its first place to the packages installed
    // now. Separators are unified first so that backslash paths match as well.
    const bool inPackageFolder = QDir::fromNativeSeparators(configured)
                                     .contains(QLatin1String("/WindowsApps/OpenAI.Codex_"), Qt::CaseInsensitive);
    QStringList candidates;
    if (!inPackageFolder)
        candidates.append(configured);
    for (const QString& folder : platform::appPackageFolders(QStringLiteral("OpenAI.Codex_2p2nqsd0c76g0"))) {
        candidates.append(folder + QStringLiteral("/app/resources/codex.exe"));
        candidates.append(folder + QStringLiteral("/resources/codex.exe"));
    }
    // This is the second chance for a configured package path. Any other configured path was
    // already tried first, so repeating it changes nothing.
    candidates.append(configured);
    candidates.append(QStandardPaths::findExecutable(QStringLiteral("codex")));
    const QString home = QDir::homePath();
    candidates.append({
        home + QStringLiteral("/.cargo/bin/codex.exe"),
        home + QStringLiteral("/.local/bin/codex.exe"),
        environment("LOCALAPPDATA") + QStringLiteral("/Microsoft/WinGet/Links/codex.exe"),
        environment("APPDATA") + QStringLiteral("/npm/codex.cmd"),
        home + QStringLiteral("/.local/bin/codex"),
        home + QStringLiteral("/.cargo/bin/codex"),
        QStringLiteral("/usr/local/bin/codex"),
        QStringLiteral("/opt/homebrew/bin/codex"),
        QStringLiteral("/usr/bin/codex"),
    });
    // Order decides: a configured path outside the package folder beats an installed package,
    // which beats PATH, which beats the usual install folders.
    for (const QString& candidate : candidates) {
        const QString found = normalizeCandidate(candidate);
        if (!found.isEmpty())
            return found;
    }
    return {};
}

CodexCommand codexCommand(const QString& path)
{
    // On Unix, npm links bin/codex to codex.js, so the name alone does not show that it is a
    // script. Both the path and the link's target are checked for the suffix.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    const bool script = QFileInfo(path).suffix().compare(QLatin1String("js"), Qt::CaseInsensitive) == 0
        || QFileInfo(canonical).suffix().compare(QLatin1String("js"), Qt::CaseInsensitive) == 0;
    if (!script)
        return {path, {}};
    QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    const auto absoluteIfExecutable = [](const QString& candidate) {
        return isExecutableFile(candidate) ? QFileInfo(candidate).absoluteFilePath() : QString();
    };
    if (node.isEmpty())
        node = absoluteIfExecutable(environment("ProgramFiles") + QStringLiteral("/nodejs/node.exe"));
    if (node.isEmpty())
        node = absoluteIfExecutable(QFileInfo(path).absolutePath() + QStringLiteral("/node.exe"));
    // Programs started from a desktop often get a shorter PATH than a terminal does, so the usual
    // Node folders are tried last. The loop stops as soon as node is set.
    for (const char* fixed : {"/opt/homebrew/bin/node", "/usr/local/bin/node", "/usr/bin/node"}) {
        if (!node.isEmpty())
            break;
        node = absoluteIfExecutable(QString::fromLatin1(fixed));
    }
    // The node part stays empty when no Node was found, so a caller has to check it before
    // starting anything. The canonical path is empty for a file that does not exist, and then the
    // given path is passed on.
    return {node, {canonical.isEmpty() ? path : canonical}};
}

QString locateWorkBuddyExecutable(const QString& configured)
{
    const QString package = QStringLiteral("/node_modules/@tencent-ai/codebuddy-code/bin/codebuddy");
    QString onPath = QStandardPaths::findExecutable(QStringLiteral("codebuddy"));
    // On Windows the PATH search can return npm's .cmd shim. It is dropped here, and the script it
    // stands for can still be found through the APPDATA candidate below.
    if (onPath.endsWith(QLatin1String(".cmd"), Qt::CaseInsensitive))
        onPath.clear();
    const QStringList candidates = {
        configured,
        environment("TESK_WORKBUDDY_CLI"),
        QCoreApplication::applicationDirPath() + QStringLiteral("/../../../.tools/workbuddy") + package,
        QDir::currentPath() + QStringLiteral("/.tools/workbuddy") + package,
        onPath,
        environment("APPDATA") + QStringLiteral("/npm") + package,
        QDir::homePath() + QStringLiteral("/.local/bin/codebuddy"),
        QStringLiteral("/usr/local/bin/codebuddy"),
        QStringLiteral("/opt/homebrew/bin/codebuddy"),
    };
    for (const QString& candidate : candidates) {
        if (candidate.isEmpty())
            continue;
        const QFileInfo info(candidate);
        // These rules hold for the configured path too: a .cmd shim or a file named WorkBuddy.exe
        // is passed over wherever it lies. Being a file is otherwise enough, so the package's
        // script without a suffix is accepted.
        if (!info.isFile() || candidate.endsWith(QLatin1String(".cmd"), Qt::CaseInsensitive)
            || info.fileName().compare(QLatin1String("WorkBuddy.exe"), Qt::CaseInsensitive) == 0)
            continue;
        return info.absoluteFilePath();
    }
    return {};
}

} // namespace tesk
