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
    if (m_running || m_connecting || !m_history.available())
        return false;
    const QVariantList& messages = m_conversation.messages();
    const qsizetype last = requesthistory::lastRequest(messages);
    if (last < 0 || !messages.at(last).toMap().contains(QStringLiteral("finishedAt")) || !m_history.takeBack())
        return false;
    m_conversation.remove(last, messages.size() - last);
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
    const QVariantList& messages = m_conversation.messages();
    if (m_running || m_connecting || !m_controller.agentEditing() || text.trimmed().isEmpty() || index < 0
        || index >= messages.size())
        return unavailable;
    const QVariantMap revised = messages.at(index).toMap();
    if (revised.value(QStringLiteral("role")).toString() != QLatin1String("user")
        || !revised.contains(QStringLiteral("finishedAt"))
        || revised.value(QStringLiteral("at"), 0).toLongLong() != sentAt)
        return unavailable;
    const qsizetype next = requesthistory::exchangeEnd(messages, index);
    if (next == messages.size() && m_history.available()) {
        if (!m_history.takeBack())
            return unavailable;
    } else if (!keepProjectEdits) {
        return confirm;
    }
    m_history.forget();
    m_conversation.remove(index, next - index);
    restartConversationContext();
    send(text);
    return {};
}

QString EditorAgent::sessionDirectory() const
{
    if (m_sessionsRoot.isEmpty() || m_activeSession.isEmpty())
        return {};
    return QDir(m_sessionsRoot).filePath(m_activeSession);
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
    ensureSessionLoaded();
    // A conversation is written only when it changed: one stored unchanged is not rewritten, and
    // a new empty one makes no folder until it is used.
    const bool unchanged = m_sessionsRoot.isEmpty() || m_activeSession.isEmpty()
        || (!m_saveFailed && !m_conversation.unsaved() && m_references == m_savedReferences
            && (m_sessionStored || (m_conversation.isEmpty() && m_references.isEmpty())));
    const bool wasStored = m_sessionStored;
    if (!unchanged) {
        // The writer holds the session it was last handed; another one, or one whose last write
        // failed, goes whole.
        const bool whole = m_saveFailed || m_handedRoot != m_sessionsRoot || m_handedSession != m_activeSession;
        agentsessions::ConversationChange change = m_conversation.takeUnsaved(whole);
        m_sessionWriter.save({m_sessionsRoot, m_activeSession, std::move(change.after), m_references, change.kept});
        m_handedRoot = m_sessionsRoot;
        m_handedSession = m_activeSession;
        m_saveFailed = false;
        markSessionSaved(true);
    }
    // Whatever was handed over before is on disk once a save waits, changed or not.
    if (waitForDisk && !m_sessionWriter.flush()) {
        m_saveFailed = true;
        m_statusText = QStringLiteral("会话保存失败，请检查工程目录权限");
        return;
    }
    // The title changes only with the first request, which is saved waiting: a line a request
    // adds to a stored session leaves the list alone.
    if (unchanged || (!waitForDisk && wasStored))
        return;
    const QString title = agentsessions::sessionTitle(m_conversation.messages());
    for (QVariant& entry : m_sessions) {
        QVariantMap map = entry.toMap();
        if (map.value(QStringLiteral("id")).toString() == m_activeSession) {
            map.insert(QStringLiteral("title"), title);
            entry = map;
            return;
        }
    }
    m_sessions.prepend(QVariantMap{{QStringLiteral("id"), m_activeSession}, {QStringLiteral("title"), title}});
}

void EditorAgent::loadSessions()
{
    reset();
    m_sessions.clear();
    m_activeSession.clear();
    m_references.clear();
    const QString folder = m_controller.agentProjectFolder();
    // A project that has not been saved yet has no folder to keep sessions in.
    if (folder.isEmpty()) {
        m_sessionsRoot.clear();
        emit changed();
        return;
    }
    m_sessionsRoot = QDir(folder).filePath(QStringLiteral("sessions"));
    // A project whose agent was never used has no sessions folder: its new session needs no read.
    const QFileInfo root(m_sessionsRoot);
    if (!root.exists() && !root.isSymLink()) {
        newSession();
        emit changed();
        return;
    }
    // The conversation of the project before was saved with the reset.
    clearConversation();
    markSessionSaved(true);
    m_sessionLoader.start([root = m_sessionsRoot] { return agentsessions::readProjectSessions(root); }, this,
        [this] { ensureSessionLoaded(); });
    emit messagesChanged();
    emit changed();
}

void EditorAgent::ensureSessionLoaded()
{
    std::optional<agentsessions::LoadedSessions> loaded = m_sessionLoader.take();
    if (!loaded)
        return;
    m_sessions = std::move(loaded->listed);
    // A project with no session it can read gets a new one.
    if (!loaded->opened.valid) {
        if (m_sessions.isEmpty())
            newSession();
        emit changed();
        return;
    }
    m_activeSession = std::move(loaded->openedId);
    m_conversation.assign(std::move(loaded->opened.messages));
    m_references = std::move(loaded->opened.references);
    m_restartContext = !m_conversation.isEmpty();
    markSessionSaved(true);
    emit messagesChanged();
    emit changed();
}

void EditorAgent::markSessionSaved(bool stored)
{
    m_savedReferences = m_references;
    m_sessionStored = stored;
}

void EditorAgent::newSession()
{
    if (m_running || m_connecting || m_sessionsRoot.isEmpty())
        return;
    ensureSessionLoaded();
    saveSession();
    reset();
    m_activeSession = newId();
    clearConversation();
    m_references.clear();
    m_restartContext = false;
    markSessionSaved(false);
    m_sessions.prepend(QVariantMap{{QStringLiteral("id"), m_activeSession},
        {QStringLiteral("title"), agentsessions::sessionTitle(m_conversation.messages())}});
    emit messagesChanged();
    emit changed();
}

void EditorAgent::switchSession(const QString& id)
{
    ensureSessionLoaded();
    if (m_running || m_connecting || id == m_activeSession)
        return;
    const bool listed = std::any_of(m_sessions.cbegin(), m_sessions.cend(),
        [&](const QVariant& entry) { return entry.toMap().value(QStringLiteral("id")).toString() == id; });
    if (!listed)
        return;
    saveSession();
    reset();
    const QFileInfo folder(QDir(m_sessionsRoot).filePath(id));
    // A new session not used yet is listed without a folder: it opens empty.
    if (!folder.exists() && !folder.isSymLink()) {
        m_activeSession = id;
        m_restartContext = false;
        markSessionSaved(false);
        emit messagesChanged();
        emit changed();
        return;
    }
    const agentsessions::StoredSession stored = agentsessions::readSession(m_sessionsRoot, id);
    // A file damaged since the list was read leaves the agent without an active session.
    if (!stored.valid)
        return;
    m_activeSession = id;
    m_conversation.assign(stored.messages);
    m_references = stored.references;
    m_restartContext = !m_conversation.isEmpty();
    markSessionSaved(true);
    agentsessions::writeActiveSession(m_sessionsRoot, m_activeSession);
    emit messagesChanged();
    emit changed();
}

bool EditorAgent::deleteSession(const QString& id)
{
    if (m_running || m_connecting || id.isEmpty())
        return false;
    ensureSessionLoaded();
    // A write of the session still under way would make its folder anew.
    m_sessionWriter.flush();
    const bool listed = std::any_of(m_sessions.cbegin(), m_sessions.cend(),
        [&](const QVariant& entry) { return entry.toMap().value(QStringLiteral("id")).toString() == id; });
    // A new session never used has nothing on disk to remove.
    const QFileInfo folder(QDir(m_sessionsRoot).filePath(id));
    const bool unstored = listed && !folder.exists() && !folder.isSymLink();
    if (!listed || (!unstored && !agentsessions::removableSession(m_sessionsRoot, id)))
        return false;
    const bool active = id == m_activeSession;
    if (active) {
        reset();
        if (m_process.state() != QProcess::NotRunning)
            m_process.waitForFinished(1500);
        m_activeSession.clear();
        clearConversation();
        m_references.clear();
    }
    if (unstored || agentsessions::removeSession(m_sessionsRoot, id)) {
        m_sessions.removeIf(
            [&](const QVariant& entry) { return entry.toMap().value(QStringLiteral("id")).toString() == id; });
        if (active) {
            if (m_sessions.isEmpty())
                newSession();
            else
                switchSession(m_sessions.constFirst().toMap().value(QStringLiteral("id")).toString());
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
    const QString target = QDir(QFileInfo(projectFolder).absoluteFilePath()).filePath(QStringLiteral("sessions"));
    if (m_sessionsRoot.isEmpty() || QDir::cleanPath(target) == QDir::cleanPath(m_sessionsRoot))
        return true;
    saveSession();
    const bool wasConnected = isConnected();
    if (m_running) {
        m_pendingSessionsRoot = projectFolder;
        return true;
    }
    // Sessions never used have no folder yet: the new place is simply where it will be made.
    if (!QFileInfo::exists(m_sessionsRoot) && !QFileInfo(m_sessionsRoot).isSymLink()) {
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
            return false;
        m_sessionsRoot = target;
        return true;
    }
    if (m_process.state() != QProcess::NotRunning) {
        m_exitExpected = true;
        killProcess(1500);
    }
    m_threadId.clear();
    m_turnId.clear();
    m_restartContext = true;
    const QString moved = agentsessions::moveSessions(m_sessionsRoot, projectFolder);
    if (moved.isEmpty())
        return false;
    m_sessionsRoot = moved;
    saveSession();
    if (wasConnected)
        QTimer::singleShot(0, this, &EditorAgent::connectAgent);
    return true;
}

} // namespace tesk
