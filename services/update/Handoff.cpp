/*
 * Passes control from the running program to a freshly staged version, and at later starts to the
 * version installed last. The two processes talk through files under the update root: the old one
 * writes handoffs/<id>.json and starts the new one with that id, then polls for <id>.ack. The new
 * one checks that it is the program described, records itself in current.json and writes the
 * marker. The old program quits when it sees the marker, otherwise it gives up and carries on.
 */
#include "services/StartupUpdater.h"
#include "services/update/UpdateFiles.h"
#include "services/update/UpdateJob.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <QUuid>

namespace tesk {

namespace {

QString handoffPath(const QString& id, const QString& extension)
{
    return StartupUpdater::updateRoot() + QStringLiteral("/handoffs/") + id + extension;
}

QString canonical(const QString& path)
{
    // Empty for a path that does not exist, since Qt resolves links on the real file.
    return QFileInfo(path).canonicalFilePath();
}

} // namespace

void StartupUpdater::handoff(const QString& directory, const QString& executable)
{
    m_handoffId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The child compares this text with its own version and refuses the hand-off when they differ.
    const QString version = update::readJson(directory + QStringLiteral("/_tesk_release.json"))
                                .value(QLatin1String("version"))
                                .toString();
    QJsonObject handoff{{QStringLiteral("directory"), directory}, {QStringLiteral("executable"), executable},
        {QStringLiteral("version"), version}};
    const QString failed = QStringLiteral("更新未能启动，使用当前版本");
    // The staged files were verified when the worker finished; check them once more right before
    // they are run, so nothing changed in between is ever started.
    if (canonical(update::verifiedExecutable(directory)) != canonical(executable)) {
        finish(failed);
        return;
    }
    // Has to be on disk before the child starts, because the child reads it while booting.
    if (!update::saveJson(handoffPath(m_handoffId, QStringLiteral(".json")), handoff)) {
        finish(failed);
        return;
    }
    // The first argument is the program's own path, which startDetached supplies itself. The
    // user's other arguments are passed on, and the id must directly follow the flag.
    QStringList childArguments = arguments().mid(1);
    childArguments << QStringLiteral("--update-child") << m_handoffId;
    if (!QProcess::startDetached(executable, childArguments, QDir::currentPath())) {
        finish(failed);
        return;
    }
    m_statusSource = QStringLiteral("更新完成，正在打开新版本");
    m_progress = 1;
    emit changed();

    auto* timer = new QTimer(this);
    // Held by pointer because the lambda's captures are constant, while the count has to grow from
    // tick to tick.
    auto ticks = std::make_shared<int>(0);
    const QString ack = handoffPath(m_handoffId, QStringLiteral(".ack"));
    const QString file = handoffPath(m_handoffId, QStringLiteral(".json"));
    connect(timer, &QTimer::timeout, this, [this, timer, ticks, ack, file] {
        // The marker is looked for before the tick is counted, so one that appears by the last
        // tick still wins. With handoffMaxTicks 3, the third tick without a marker gives up.
        if (QFileInfo::exists(ack)) {
            timer->stop();
            m_quit();
            return;
        }
        if (++*ticks >= m_timing.handoffMaxTicks) {
            timer->stop();
            // A child that comes up after this finds no record of its hand-off.
            QFile::remove(file);
            finish(QStringLiteral("新版本启动未完成，使用当前版本"));
        }
    });
    timer->start(m_timing.handoffTickMs);
}

namespace update {

// The running program's identity is passed in so the checks can be exercised without a real hand-off.
bool acknowledgeBootAs(const QStringList& arguments, const QString& runningExecutable, const QString& runningVersion)
{
    // A flag in last place has no id: in a list of two, flag is 1 and 2 >= 2 refuses it.
    const qsizetype flag = arguments.indexOf(QStringLiteral("--update-child"));
    if (flag < 0 || flag + 1 >= arguments.size())
        return false;
    const QString id = arguments.at(flag + 1);
    // The id becomes part of a file name, so the whole text must be 36 characters of lower-case
    // hexadecimal and hyphens, the form handoff() creates.
    static const QRegularExpression idPattern(QRegularExpression::anchoredPattern(QStringLiteral("[a-f0-9-]{36}")));
    if (!idPattern.match(id).hasMatch())
        return false;
    const QString root = StartupUpdater::updateRoot();
    const QJsonObject handoff = readJson(handoffPath(id, QStringLiteral(".json")));
    const QString directory = handoff.value(QLatin1String("directory")).toString();
    if (!inside(directory, root))
        return false;
    const QString verified = canonical(verifiedExecutable(directory));
    // The empty test matters because two missing files would both resolve to empty text and
    // compare equal.
    if (verified.isEmpty() || canonical(runningExecutable) != verified)
        return false;
    if (handoff.value(QLatin1String("version")).toString() != runningVersion)
        return false;
    // Saved before the marker: once the old program quits, the next start can already find this
    // version. If saving fails, no marker is written and the old program stays.
    if (!saveJson(root + QStringLiteral("/current.json"), handoff))
        return false;
    return writeReadyMarker(handoffPath(id, QStringLiteral(".ack")));
}

bool forwardInstalledAs(const QStringList& arguments, const QString& runningExecutable, const QString& runningVersion)
{
    // A child has to answer its hand-off itself, not start yet another process.
    if (arguments.contains(QStringLiteral("--update-child")))
        return false;
    const QString root = StartupUpdater::updateRoot();
    const QJsonObject current = readJson(root + QStringLiteral("/current.json"));
    const QString directory = current.value(QLatin1String("directory")).toString();
    if (!inside(directory, root))
        return false;
    if (!isNewerVersion(current.value(QLatin1String("version")).toString(), runningVersion))
        return false;
    const QString executable = verifiedExecutable(directory);
    // Comparing resolved paths keeps the program from starting itself again through another
    // spelling or a link.
    if (executable.isEmpty() || canonical(executable) == canonical(runningExecutable))
        return false;
    // True means a newer copy is now running, while every refusal above returns false.
    return QProcess::startDetached(executable, arguments.mid(1), QDir::currentPath());
}

} // namespace update

bool StartupUpdater::acknowledgeBoot(const QStringList& arguments)
{
    return update::acknowledgeBootAs(
        arguments, QCoreApplication::applicationFilePath(), QCoreApplication::applicationVersion());
}

bool StartupUpdater::forwardInstalled(const QStringList& arguments)
{
    return update::forwardInstalledAs(
        arguments, QCoreApplication::applicationFilePath(), QCoreApplication::applicationVersion());
}

} // namespace tesk
