/*
 * Checks where the Codex and WorkBuddy programs are found and how a Codex command is put together,
 * using real files in a temporary folder that PATH and HOME point into. The tests add files step
 * by step and search again after each, so the order of the writes is part of what is checked: a
 * file added later wins over, or loses to, those already there. Moving a write changes which rule
 * an expectation proves.
 */
#include "agent/CodexExecutable.h"

#include "ScopedEnvironment.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tesk;
using tesk::test::ScopedEnvironment;
using tesk::test::writeFile;

namespace {

// The callers name folders that do not exist yet, so writeFile() has to create them. The execute
// bit is what sets these files apart from those written with writeFile() alone.
void writeExecutable(const QString& path, const QByteArray& text = "#!/bin/sh\n")
{
    writeFile(path, text);
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A home and a PATH of their own, so nothing installed on the machine is found.
struct SearchPlaces {
    // Must stay the first member: the others derive their paths from it while being built, and in
    // reverse order they are destroyed before the folder is removed.
    QTemporaryDir dir;
    QString bin = dir.filePath(QStringLiteral("bin"));
    ScopedEnvironment path{"PATH", bin.toUtf8()};
    ScopedEnvironment home{"HOME", dir.filePath(QStringLiteral("home")).toUtf8()};
    // Creates just the PATH folder; the home folder stays missing until a test writes into it, so
    // a search has to cope with that.
    SearchPlaces() { QDir().mkpath(bin); }
    QString at(const QString& name) const { return dir.filePath(name); }
};

} // namespace

// One set of files serves all rows, since searching changes nothing on disk.
TEST(CodexLocation, ConfiguredPaths)
{
    SearchPlaces places;
    // The space in the name matters for the row that wraps the path in quotes and blanks.
    const QString codex = places.at(QStringLiteral("tools/my codex"));
    writeExecutable(codex);
    writeExecutable(QDir(places.bin).filePath(QStringLiteral("codex-beta")));
    writeFile(places.at(QStringLiteral("notes.txt")), "text");
    const QString script = places.at(QStringLiteral("pkg/cli.js"));
    writeFile(script, "// not executable\n");

    struct Case {
        QString configured;
        QString found;
    };
    // Blanks and quotes around a path are removed, and a bare name is looked up on the PATH. A
    // folder, a file without the execute bit and a missing file give an empty result. A .js file
    // needs no execute bit because it is run through node.
    const Case cases[] = {
        {codex, codex},
        {QStringLiteral("  \"") + codex + QStringLiteral("\"  "), codex},
        {QStringLiteral("codex-beta"), QDir(places.bin).filePath(QStringLiteral("codex-beta"))},
        {places.at(QStringLiteral("tools")), QString()},
        {places.at(QStringLiteral("notes.txt")), QString()},
        {places.at(QStringLiteral("missing")), QString()},
        {script, script},
        {QString(), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(locateCodexExecutable(c.configured), c.found) << c.configured.toStdString();
}

TEST(CodexLocation, LaterPlacesAndLaunchers)
{
    SearchPlaces places;
    // An npm launcher shim leads into its package: the native program first, else the script.
    const QString shim = places.at(QStringLiteral("npm/codex.cmd"));
    // The shim has no execute bit and is followed all the same; what is returned lies in the
    // node_modules folder beside it.
    writeFile(shim, "@echo off\n");
    const QString launcher = places.at(QStringLiteral("npm/node_modules/@openai/codex/bin/codex.js"));
    writeFile(launcher, "// launcher\n");
    EXPECT_EQ(locateCodexExecutable(shim), launcher);
    const QString native = places.at(
        QStringLiteral("npm/node_modules/@openai/codex-win32-x64/vendor/x86_64-pc-windows-msvc/codex/codex.exe"));
    // The script is still there, so this result shows the native program winning over it.
    writeExecutable(native);
    EXPECT_EQ(locateCodexExecutable(shim), native);

    // A path inside the desktop app's package folder waits for the package candidates, then counts.
    const QString store = places.at(QStringLiteral("WindowsApps/OpenAI.Codex_1.0/app/resources/codex.exe"));
    writeExecutable(store);
    EXPECT_EQ(locateCodexExecutable(store), store);

    // Nothing configured: the PATH, then the home folder's install places.
    const QString home = places.at(QStringLiteral("home/.local/bin/codex"));
    writeExecutable(home);
    EXPECT_EQ(locateCodexExecutable(QString()), home);
    // The copy in the home folder still exists, which proves the PATH is searched before it.
    const QString onPath = QDir(places.bin).filePath(QStringLiteral("codex"));
    writeExecutable(onPath);
    EXPECT_EQ(locateCodexExecutable(QString()), onPath);
}

// A native program is started directly, while a script becomes node's first argument.
TEST(CodexCommand, ScriptsRunThroughNode)
{
    SearchPlaces places;
    const QString program = places.at(QStringLiteral("codex"));
    writeExecutable(program);
    const CodexCommand direct = codexCommand(program);
    EXPECT_EQ(direct.program, program);
    EXPECT_TRUE(direct.arguments.isEmpty());

    const QString script = places.at(QStringLiteral("lib/node_modules/@openai/codex/bin/codex.js"));
    writeFile(script, "// launcher\n");
    // Without a node on the PATH only the fixed install places are left.
    const CodexCommand fallback = codexCommand(script);
    // No node is in the test's PATH folder yet, so the expected value depends on the machine:
    // /usr/bin/node, else /usr/local/bin/node, else empty.
    EXPECT_EQ(fallback.program,
        QFileInfo(QStringLiteral("/usr/bin/node")).isExecutable()             ? QStringLiteral("/usr/bin/node")
            : QFileInfo(QStringLiteral("/usr/local/bin/node")).isExecutable() ? QStringLiteral("/usr/local/bin/node")
                                                                              : QString());

    // From here a node on the PATH is expected to win, even on machines that have one in a fixed
    // place.
    const QString node = QDir(places.bin).filePath(QStringLiteral("node"));
    writeExecutable(node);
    // The suffix counts in capitals too.
    const QString upper = places.at(QStringLiteral("CODEX.JS"));
    writeFile(upper, "// launcher\n");
    const CodexCommand capitals = codexCommand(upper);
    EXPECT_EQ(capitals.program, node);
    // The argument is the canonical path, so the expectation must resolve links as well; the
    // temporary folder may itself lie behind one.
    EXPECT_EQ(capitals.arguments, QStringList({QFileInfo(upper).canonicalFilePath()}));

    // An npm link named without a suffix resolves to the script and is run the same way.
    const QString link = QDir(places.bin).filePath(QStringLiteral("codex-link"));
    ASSERT_TRUE(QFile::link(script, link));
    // The choice rests on the file the link leads to: "codex-link" has no suffix, but its target
    // ends in .js.
    const CodexCommand linked = codexCommand(link);
    EXPECT_EQ(linked.program, node);
    EXPECT_EQ(linked.arguments, QStringList({QFileInfo(script).canonicalFilePath()}));
}

// Walks down the candidates: the configured path, the environment variable, the PATH, then the
// home folder.
TEST(WorkBuddyLocation, CandidatesInOrder)
{
    SearchPlaces places;
    // Set to empty, the variable offers no candidate, and a value set on the machine cannot reach
    // the search.
    ScopedEnvironment variable("TESK_WORKBUDDY_CLI", QByteArray());
    const QString configured = places.at(QStringLiteral("mine/codebuddy"));
    // Written without the execute bit, and still accepted as a configured path.
    writeFile(configured, "cli");
    EXPECT_EQ(locateWorkBuddyExecutable(configured), configured);

    // Files ending in .cmd, in either case, or .exe exist but are passed over, so the search goes
    // on to the variable.
    const QString cmd = places.at(QStringLiteral("mine/codebuddy.CMD"));
    writeFile(cmd, "cli");
    const QString exe = places.at(QStringLiteral("mine/workbuddy.exe"));
    writeFile(exe, "cli");
    const QString fromVariable = places.at(QStringLiteral("variable/codebuddy"));
    writeFile(fromVariable, "cli");
    qputenv("TESK_WORKBUDDY_CLI", fromVariable.toUtf8());
    EXPECT_EQ(locateWorkBuddyExecutable(cmd), fromVariable);
    EXPECT_EQ(locateWorkBuddyExecutable(exe), fromVariable);
    EXPECT_EQ(locateWorkBuddyExecutable(places.at(QStringLiteral("mine"))), fromVariable) << "a folder is no CLI";

    qputenv("TESK_WORKBUDDY_CLI", QByteArray());
    // Comes before the home folder in the search and is executable, so finding the home copy shows
    // that .cmd is refused on the PATH too.
    writeExecutable(QDir(places.bin).filePath(QStringLiteral("codebuddy.cmd")));
    const QString home = places.at(QStringLiteral("home/.local/bin/codebuddy"));
    writeFile(home, "cli");
    EXPECT_EQ(locateWorkBuddyExecutable(QString()), home);
    const QString onPath = QDir(places.bin).filePath(QStringLiteral("codebuddy"));
    writeExecutable(onPath);
    EXPECT_EQ(locateWorkBuddyExecutable(QString()), onPath);
}
