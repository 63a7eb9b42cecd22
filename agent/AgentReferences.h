#pragma once

#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

// The references list of a conversation: local files the user attached and
// @-mentions of things inside the editor, and the search that proposes mentions.

namespace tesk {

class AgentHost;

namespace agentreferences {

// Both kinds share one list: files are attached while it holds fewer than this many entries...
inline constexpr qsizetype fileLimit = 20;
// ...and mentions are added while it holds fewer than this many.
inline constexpr qsizetype mentionLimit = 50;
// The most candidates one search proposes.
inline constexpr qsizetype candidateLimit = 32;
// A text clip is offered by the start of its text.
inline constexpr qsizetype textNameLength = 80;
// The part of an id a mention's token shows.
inline constexpr qsizetype tokenIdLength = 12;

// The kinds a mention names.
bool mentionKind(const QString& kind);

// The text a mention puts into the request: "@label [first 12 characters of the id]".
QString mentionToken(const QString& label, const QString& id);

// The file entry for an existing regular file, or an empty map for anything else
// (a folder, a missing path, a device).
QVariantMap fileEntry(const QString& localPath);
// The mention entry of a thing in the editor.
QVariantMap mentionEntry(const QString& kind, const QString& id, const QString& label, const QString& timelineId);

// The position of the file entry with this path, or of the mention with this token; -1 when none.
qsizetype indexOfPath(const QVariantList& references, const QString& path);
qsizetype indexOfToken(const QVariantList& references, const QString& token);

// The attached files' paths, in list order.
QStringList filePaths(const QVariantList& references);

// The search that proposes mentions. It runs on every keystroke of an @-query, so the editor's
// own lists are read and case-folded once per change of them (`rebuild`), not once per search.
class MentionIndex {
public:
    // Reads the editor's lists afresh: the timeline's video and music clips, the text clips, the
    // assets, the imported LUTs, the local text presets and the adjustment presets.
    void rebuild(const AgentHost& host);

    // At most 32 candidates {kind, id, name} whose name, or else id, holds `query` in any letter
    // case, from the editor's lists in their order as of the last rebuild and then, kind by
    // kind, the user's imports and the online catalogue until the result is all but full.
    QVariantList candidates(AgentHost& host, const QString& query) const;

private:
    struct Entry {
        QString kind;
        QString id;
        QString name;
        QString foldedName;
        QString foldedId;
    };
    void add(const QString& kind, const QString& id, const QString& name);
    void addRows(const QString& kind, const QVariantList& rows);

    QList<Entry> m_entries;
};

} // namespace agentreferences
} // namespace tesk
