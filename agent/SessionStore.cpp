#include "agent/SessionStore.h"

#include "agent/AgentSessions.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <utility>

namespace tesk::agentsessions {
namespace {

QString idOf(const QVariant& entry)
{
    return entry.toMap().value(QStringLiteral("id")).toString();
}

} // namespace

QString SessionStore::folder() const
{
    if (m_root.isEmpty() || m_active.isEmpty())
        return {};
    return QDir(m_root).filePath(m_active);
}

void SessionStore::markSaved(bool stored)
{
    m_savedReferences = m_references;
    m_stored = stored;
}

bool SessionStore::open(const QString& root, QObject* context, std::function<void()> done)
{
    m_root = root;
    m_list.clear();
    m_active.clear();
    m_references.clear();
    m_conversation.clear();
    markSaved(true);
    // A project whose agent was never used has no sessions folder: there is nothing to read.
    const QFileInfo folder(root);
    if (root.isEmpty() || (!folder.exists() && !folder.isSymLink()))
        return false;
    m_loader.start([root] { return readProjectSessions(root); }, context, std::move(done));
    return true;
}

std::optional<bool> SessionStore::take()
{
    std::optional<LoadedSessions> loaded = m_loader.take();
    if (!loaded)
        return std::nullopt;
    m_list = std::move(loaded->listed);
    if (!loaded->opened.valid)
        return false;
    m_active = std::move(loaded->openedId);
    m_conversation.assign(std::move(loaded->opened.messages));
    m_references = std::move(loaded->opened.references);
    markSaved(true);
    return true;
}

void SessionStore::begin(const QString& id)
{
    m_active = id;
    m_conversation.clear();
    m_references.clear();
    markSaved(false);
    m_list.prepend(QVariantMap{{QStringLiteral("id"), id}, {QStringLiteral("title"), sessionTitle({})}});
}

bool SessionStore::unstored(const QString& id) const
{
    const QFileInfo folder(QDir(m_root).filePath(id));
    return !folder.exists() && !folder.isSymLink();
}

bool SessionStore::switchTo(const QString& id, QObject* context, std::function<void()> done)
{
    m_active.clear();
    m_conversation.clear();
    m_references.clear();
    // A new session not used yet is listed without a folder: it opens empty.
    if (unstored(id)) {
        m_active = id;
        markSaved(false);
        return false;
    }
    markSaved(true);
    m_loader.start(
        [root = m_root, id, listed = m_list] {
            LoadedSessions loaded;
            loaded.listed = listed;
            loaded.opened = readSession(root, id);
            if (loaded.opened.valid) {
                loaded.openedId = id;
                writeActiveSession(root, id);
            }
            return loaded;
        },
        context, std::move(done));
    return true;
}

bool SessionStore::store(bool waitForDisk)
{
    // A conversation is written only when it changed: one stored unchanged is not rewritten, and
    // a new empty one makes no folder until it is used.
    const bool unchanged = m_root.isEmpty() || m_active.isEmpty()
        || (!m_saveFailed && !m_conversation.unsaved() && m_references == m_savedReferences
            && (m_stored || (m_conversation.isEmpty() && m_references.isEmpty())));
    const bool wasStored = m_stored;
    if (!unchanged) {
        // The writer holds the session it was last handed; another one, or one whose last write
        // failed, goes whole.
        const bool whole = m_saveFailed || m_handedRoot != m_root || m_handedSession != m_active;
        ConversationChange change = m_conversation.takeUnsaved(whole);
        m_writer.save({m_root, m_active, std::move(change.after), m_references, change.kept});
        m_handedRoot = m_root;
        m_handedSession = m_active;
        m_saveFailed = false;
        markSaved(true);
    }
    // Whatever was handed over before is on disk once a store waits, changed or not.
    if (waitForDisk && !m_writer.flush()) {
        m_saveFailed = true;
        return false;
    }
    // The title changes only with the first request, which is stored waiting: a line a request
    // adds to a stored session leaves the list alone.
    if (unchanged || (!waitForDisk && wasStored))
        return true;
    const QString title = sessionTitle(m_conversation.messages());
    for (QVariant& entry : m_list) {
        if (idOf(entry) == m_active) {
            QVariantMap map = entry.toMap();
            map.insert(QStringLiteral("title"), title);
            entry = map;
            return true;
        }
    }
    m_list.prepend(QVariantMap{{QStringLiteral("id"), m_active}, {QStringLiteral("title"), title}});
    return true;
}

void SessionStore::release()
{
    m_active.clear();
    m_conversation.clear();
    m_references.clear();
}

bool SessionStore::listed(const QString& id) const
{
    return std::any_of(m_list.cbegin(), m_list.cend(), [&](const QVariant& entry) { return idOf(entry) == id; });
}

bool SessionStore::removable(const QString& id)
{
    // A write of the session still under way would make its folder anew.
    m_writer.flush();
    return listed(id) && (unstored(id) || removableSession(m_root, id));
}

bool SessionStore::remove(const QString& id)
{
    if (id == m_active) {
        m_active.clear();
        m_conversation.clear();
        m_references.clear();
    }
    if (!unstored(id) && !removeSession(m_root, id))
        return false;
    m_list.removeIf([&](const QVariant& entry) { return idOf(entry) == id; });
    return true;
}

} // namespace tesk::agentsessions
