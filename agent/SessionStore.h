#pragma once

#include "agent/Conversation.h"
#include "agent/SessionLoader.h"
#include "agent/SessionWriter.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <functional>
#include <optional>

namespace tesk::agentsessions {

// The agent's conversations of one project as it keeps them: the sessions folder, the list of
// its sessions, the active one with its conversation and references, and whether those are on
// disk. Files are read on the loader's thread and written on the writer's; everything else runs
// on the caller's thread. What the agent does around a change (ending a request, announcing) is
// the caller's.
class SessionStore {
public:
    const QString& root() const { return m_root; }
    // The sessions listed, as {id, title} maps.
    const QVariantList& list() const { return m_list; }
    const QString& activeId() const { return m_active; }
    // The active session's folder; empty while there is none.
    QString folder() const;
    Conversation& conversation() { return m_conversation; }
    const Conversation& conversation() const { return m_conversation; }
    QVariantList& references() { return m_references; }
    const QVariantList& references() const { return m_references; }

    // Puts the sessions folder `root` of a project in place (empty for a project without a folder
    // yet): the list, the active session and its conversation go. True when the folder's files
    // are now read on the loader's thread, after which `done` runs on `context`'s thread unless
    // the read was taken before; false when there is nothing to read.
    bool open(const QString& root, QObject* context, std::function<void()> done);
    // Puts a read in place once it ended, waiting for it if need be: nothing when none was
    // pending, else whether it opened a session (false when none could be read).
    std::optional<bool> take();
    // A new session `id`, active and in front of the list, stored once it is used.
    void begin(const QString& id);
    // Opens the listed session `id`. A new one not used yet opens empty at once (false: there is
    // nothing to read). A stored one is read on the loader's thread, nothing active meanwhile,
    // after which `done` runs on `context`'s thread unless the read was taken before (true);
    // `take` then finds nothing opened when its file no longer reads.
    bool switchTo(const QString& id, QObject* context, std::function<void()> done);
    // Hands the session to the writer when it changed and, with `waitForDisk`, waits until
    // everything handed over is on disk; false when that wait found a failed write (the next
    // store then hands the session over whole).
    bool store(bool waitForDisk);
    // The active session let go, with its conversation and references.
    void release();
    bool listed(const QString& id) const;
    // Whether `id` is listed and may be removed: never stored, or a folder of its own in the root.
    bool removable(const QString& id);
    // Removes a removable session from the disk and the list; the active one leaves its
    // conversation and references behind. False when its folder stayed.
    bool remove(const QString& id);
    // The sessions folder now at `root` (moved with its project).
    void moved(const QString& root) { m_root = root; }

private:
    // The references as they are on disk, and whether the active session is stored.
    void markSaved(bool stored);
    bool unstored(const QString& id) const;

    QString m_root;
    QVariantList m_list;
    QString m_active;
    Conversation m_conversation;
    QVariantList m_references;
    QVariantList m_savedReferences;
    bool m_stored = false;
    // The last write failed: the next store writes even what looks unchanged.
    bool m_saveFailed = false;
    // The session the conversation was last handed to the writer for: another one gets it whole.
    QString m_handedRoot;
    QString m_handedSession;
    SessionLoader m_loader;
    SessionWriter m_writer;
};

} // namespace tesk::agentsessions
