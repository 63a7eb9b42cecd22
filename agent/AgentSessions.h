#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

// The files of the agent's conversations: a "sessions" folder in the project
// folder, one folder per session named by its id holding "session.json", and
// "active.json" naming the session used last. Project folders travel between
// people, so every file here is outside input: read under a cap, never through
// a link, and written atomically.

namespace tesk::agentsessions {

// The biggest session file read back; a longer one is not listed.
inline constexpr qint64 sessionFileCap = 64 * 1024 * 1024;

// The stored session of one folder; `valid` when its file was read, parsed
// and names this folder's id.
struct StoredSession {
    bool valid = false;
    QString title;
    QVariantList messages;
    QVariantList references;
};

// The title of a conversation: its first user message, trimmed, else "新会话".
QString sessionTitle(const QVariantList& messages);

// The session file of folder `id` in `root`; invalid when the folder or file
// is missing, a link, too large, damaged, or names another id.
StoredSession readSession(const QString& root, const QString& id);

// The ids of the stored sessions in `root` in folder-name order with their
// titles ({id, title} maps); folders that are links, hidden or hold no
// matching session file are left out.
QVariantList listSessions(const QString& root);

// The listing read from the head and tail of each session file only: the sessions of the
// editor's own layout with their titles, and the folders whose files are laid out another way
// (by hand, by another program), which must be read whole to be listed: that is left to a
// thread of its own.
struct HeadListing {
    QVariantList listed;
    QStringList unread;
};
HeadListing listSessionHeads(const QString& root);
// The {id, title} maps of the folders `names` of `root` whose files, read whole, name them.
QVariantList listReadWhole(const QString& root, const QStringList& names);
// Two listings as one, in folder-name order.
QVariantList mergedListing(QVariantList listing, const QVariantList& more);

// What a project's session files tell when it opens: every session listed, as {id, title} maps
// in folder-name order, and the one to open (the one active.json names, else the first listed
// that reads) with its file; none to open when none reads.
struct LoadedSessions {
    QVariantList listed;
    QString openedId;
    StoredSession opened;
};
// Reads them all: heads of the files of the editor's own layout, the others whole, and the file
// of the session to open. Up to a few hundred files, so it runs off the GUI thread.
LoadedSessions readProjectSessions(const QString& root);

// The id in active.json; empty when missing or damaged.
QString readActiveSession(const QString& root);

// Writes session.json of `id` (creating its folder) and answers whether it
// reached the disk whole. Refused when the root or the session folder is a link.
bool writeSession(const QString& root, const QString& id, const QString& title, const QVariantList& messages,
    const QVariantList& references);
// Writes active.json; a failure is only answered.
bool writeActiveSession(const QString& root, const QString& id);

// Whether `id` names a session folder directly inside `root` once links are
// resolved, and the folder itself is no link.
bool removableSession(const QString& root, const QString& id);
// Removes that folder with its contents; false when anything stayed.
bool removeSession(const QString& root, const QString& id);

// Moves the sessions folder `root` into `projectFolder`; the new root, or
// empty when it may not or could not move (not named "sessions", a link, a
// target that exists, a refused rename).
QString moveSessions(const QString& root, const QString& projectFolder);

} // namespace tesk::agentsessions
