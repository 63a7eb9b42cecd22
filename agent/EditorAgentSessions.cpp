/*
 * Keeps the conversation, its stored sessions and the way back from a request in step with each
 * other. Reading a session has two halves: the store reads on another thread, and
 * ensureSessionLoaded takes the result on the GUI thread, so methods here call it before they rely
 * on the list or the active session. A change of session saves the old one, resets the connection
 * and then begins or opens the next. m_restartContext marks a conversation the provider's next
 * thread has not seen, so that its first turn carries the history.
 */
#include "agent/EditorAgent.h"

#include "agent/AgentSessions.h"
#include "model/Project.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <algorithm>
#include <optional>

// The agent's sessions on disk and the history of its requests: listing, loading, saving, switching, deleting and
// moving sessions, and taking requests back.

namespace tesk {

bool EditorAgent::withdrawLastRequest()
{
    if (m_request.busy() || !m_history.available())
        return false;
    const QVariantList& messages = m_store.conversation().messages();
    const qsizetype last = requesthistory::lastRequest(messages);
    // takeBack stands last because it changes the project: it runs only once the latest request is
    // known to exist and to have finished, and when it declines, the conversation is still
    // untouched.
    if (last < 0 || !messages.at(last).toMap().contains(QStringLiteral("finishedAt")) || !m_history.takeBack())
        return false;
    // The count reaches to the end of the list: with 7 messages and the last request at index 4,
    // the 3 messages from there on go.
    m_store.conversation().remove(last, messages.size() - last);
    restartConversationContext();
    saveSession();
    emit messagesChanged();
    emit changed();
    return true;
}

QString EditorAgent::replaceRequest(int index, qlonglong sentAt, const QString& text, bool keepProjectEdits)
{
    const QString unavailable = QStringLiteral("unavailable");
    const QString confirm = QStringLiteral("confirm_keep_edits");
    ensureSessionLoaded();
    const QVariantList& messages = m_store.conversation().messages();
    if (m_request.busy() || !m_controller.agentEditing() || text.trimmed().isEmpty() || index < 0
        || index >= messages.size())
        return unavailable;
    const QVariantMap revised = messages.at(index).toMap();
    // An index alone may point at another message once the list has changed, so the role, the
    // finish mark and the send time must all agree with what the caller saw.
    if (revised.value(QStringLiteral("role")).toString() != QLatin1String("user")
        || !revised.contains(QStringLiteral("finishedAt"))
        || revised.value(QStringLiteral("at"), 0).toLongLong() != sentAt)
        return unavailable;
    const qsizetype next = requesthistory::exchangeEnd(messages, index);
    // Only the last exchange can be undone in the project. With 6 messages, an exchange from 4
    // that ends at 6 is taken back if the history allows it; one from 0 that ends at 2 needs
    // keepProjectEdits, and then only messages 0 and 1 leave.
    if (next == messages.size() && m_history.available()) {
        if (!m_history.takeBack())
            return unavailable;
    } else if (!keepProjectEdits) {
        return confirm;
    }
    // Whatever undo point is left belonged to the old exchanges; send records a new one for the
    // revised text.
    m_history.forget();
    m_store.conversation().remove(index, next - index);
    restartConversationContext();
    send(text);
    return {};
}

QString EditorAgent::sessionDirectory() const
{
    return m_store.folder();
}

void EditorAgent::saveSession()
{
    storeSession(true);
}

void EditorAgent::saveSessionSoon()
{
    storeSession(false);
}

void EditorAgent::storeSession(bool waitForDisk)
{
    // A read still to be taken is finished first, so that the session stored is the loaded one.
    ensureSessionLoaded();
    if (!m_store.store(waitForDisk))
        m_statusText = QStringLiteral("会话保存失败，请检查工程目录权限");
}

void EditorAgent::loadSessions()
{
    reset();
    const QString folder = m_controller.agentProjectFolder();
    // A project that has not been saved yet has no folder to keep sessions in.
    const QString root = folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("sessions"));
    // True means the stored sessions are being read; the signals go out now so that views drop the
    // previous project's content. Otherwise a project with a folder gets a session at once, and
    // one without a folder gets none.
    if (m_store.open(root, this, [this] { ensureSessionLoaded(); })) {
        emit messagesChanged();
        emit changed();
        return;
    }
    if (!root.isEmpty())
        newSession();
    emit messagesChanged();
    emit changed();
}

void EditorAgent::ensureSessionLoaded()
{
    // No value means there is nothing to take, so the store's callback does nothing when another
    // method has already taken the same read.
    const std::optional<bool> opened = m_store.take();
    if (!opened)
        return;
    // A project with no session it can read gets a new one.
    if (!*opened) {
        // With sessions still listed but the chosen one unreadable, none is made and the agent
        // stays without an active session.
        if (m_store.list().isEmpty())
            newSession();
        emit changed();
        return;
    }
    m_restartContext = !m_store.conversation().isEmpty();
    emit messagesChanged();
    emit changed();
}

void EditorAgent::newSession()
{
    if (m_request.busy() || m_store.root().isEmpty())
        return;
    ensureSessionLoaded();
    // The save must come before begin, which makes another session the active one.
    saveSession();
    reset();
    m_store.begin(newId());
    m_restartContext = false;
    emit messagesChanged();
    emit changed();
}

void EditorAgent::switchSession(const QString& id)
{
    ensureSessionLoaded();
    if (m_request.busy() || id == m_store.activeId() || !m_store.listed(id))
        return;
    saveSession();
    reset();
    // A stored session is read off the GUI thread and shown once it is back; a file damaged
    // since the list was read leaves the agent without an active session.
    if (m_store.switchTo(id, this, [this] { ensureSessionLoaded(); }))
        return;
    m_restartContext = false;
    emit messagesChanged();
    emit changed();
}

bool EditorAgent::deleteSession(const QString& id)
{
    if (m_request.busy() || id.isEmpty())
        return false;
    ensureSessionLoaded();
    if (!m_store.removable(id))
        return false;
    const bool active = id == m_store.activeId();
    // The CLI's working folder is the active session's, so the program gets up to 1.5 seconds to
    // exit before that folder is removed.
    if (active) {
        reset();
        if (m_process.state() != QProcess::NotRunning)
            m_process.waitForFinished(1500);
    }
    if (m_store.remove(id)) {
        if (active) {
            if (m_store.list().isEmpty())
                newSession();
            else
                switchSession(m_store.list().constFirst().toMap().value(QStringLiteral("id")).toString());
        }
        emit messagesChanged();
        emit changed();
        return true;
    }
    if (active)
        switchSession(id);
    m_statusText = QStringLiteral("会话文件夹暂时无法删除，请检查文件是否被占用");
    emit changed();
    return false;
}

bool EditorAgent::relocateSessions(const QString& projectFolder)
{
    const QString root = m_store.root();
    const QString target = QDir(QFileInfo(projectFolder).absoluteFilePath()).filePath(QStringLiteral("sessions"));
    if (root.isEmpty() || QDir::cleanPath(target) == QDir::cleanPath(root))
        return true;
    saveSession();
    // Read before the thread id is cleared below, after which isConnected would be false and the
    // reconnection at the end would be lost.
    const bool wasConnected = isConnected();
    if (m_request.running()) {
        m_pendingSessionsRoot = projectFolder;
        return true;
    }
    // Sessions never used have no folder yet: the new place is simply where it will be made.
    if (!QFileInfo::exists(root) && !QFileInfo(root).isSymLink()) {
        // exists follows links and is false for a dangling one, so isSymLink is asked as well;
        // otherwise a broken link would pass for a free place.
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
            return false;
        m_store.moved(target);
        return true;
    }
    if (m_process.state() != QProcess::NotRunning) {
        m_request.expectExit();
        killProcess(1500);
    }
    // The id belonged to the ended program; if it stayed, send would start a turn on it instead of
    // connecting.
    m_threadId.clear();
    m_request.clearTurn();
    m_restartContext = true;
    const QString moved = agentsessions::moveSessions(root, projectFolder);
    if (moved.isEmpty())
        return false;
    m_store.moved(moved);
    saveSession();
    // Connecting waits for the event loop, so the caller finishes its own work on the move first.
    if (wasConnected)
        QTimer::singleShot(0, this, &EditorAgent::connectAgent);
    return true;
}

} // namespace tesk
