/*
 * Builds the entries of a conversation's reference list, finds them again, and searches the editor
 * for things to mention. File entries carry a path and mentions carry a token, and the lookups
 * tell the two apart by which key is present. MentionIndex keeps a case-folded copy of the
 * editor's lists, which rebuild() must refresh after they change. A search goes through that copy
 * first and asks the online resources only while there is room left.
 */
#include "agent/AgentReferences.h"

#include "agent/AgentHost.h"
#include "model/Project.h"
#include "platform/PathIdentity.h"
#include "services/ResourceClient.h"

#include <QFileInfo>
#include <QStringMatcher>
#include <array>

namespace tesk::agentreferences {

namespace {

const QString kindKey = QStringLiteral("kind");
const QString idKey = QStringLiteral("id");
const QString nameKey = QStringLiteral("name");
const QString pathKey = QStringLiteral("path");
const QString tokenKey = QStringLiteral("token");

// The online kinds, in the order their imports and catalogue entries are offered.
constexpr std::array onlineKinds = {"video", "audio", "sticker", "transition", "adjustment", "animation", "effect"};

// Collects the results of one search. take() does not check the limit itself, so whoever calls it
// asks full() first.
class Candidates {
public:
    // The query is folded once; the editor's names and ids come folded from the index.
    explicit Candidates(const QString& query)
        : m_folded(query.toCaseFolded())
        , m_matcher(m_folded, Qt::CaseSensitive)
        , m_matcherInsensitive(query, Qt::CaseInsensitive)
        , m_any(query.isEmpty())
    {
    }

    bool full() const { return m_result.size() >= candidateLimit; }

    // A folded name or id is searched for the folded query as it is.
    bool matchesFolded(QStringView foldedName, QStringView foldedId) const
    {
        // Both sides are already case-folded, so a case-sensitive search finds matches in any
        // letter case without folding on every search. An empty query matches everything.
        return m_any || m_matcher.indexIn(foldedName) >= 0 || m_matcher.indexIn(foldedId) >= 0;
    }

    void take(const QString& kind, const QString& id, const QString& name)
    {
        m_result.append(QVariantMap{{kindKey, kind}, {idKey, id}, {nameKey, name}});
    }

    // The online rows, which come per query, are compared in place.
    void offerRows(const QString& kind, const QVariantList& rows, const QString& nameField)
    {
        for (const QVariant& row : rows) {
            // Checked before each row, so a long list cannot push the result past the limit: with
            // 30 held, two more matching rows are taken and the third pass returns.
            if (full())
                return;
            const QVariantMap map = row.toMap();
            const QString id = map.value(idKey).toString();
            const QString name = map.value(nameField).toString();
            if (id.isEmpty() || name.isEmpty())
                continue;
            if (m_any || m_matcherInsensitive.indexIn(name) >= 0 || m_matcherInsensitive.indexIn(id) >= 0)
                take(kind, id, name);
        }
    }

    qsizetype size() const { return m_result.size(); }
    QVariantList result() const { return m_result; }

private:
    // Must stay declared before m_matcher, which is built from it: members are initialised in the
    // order of declaration, not in that of the initialiser list.
    const QString m_folded;
    const QStringMatcher m_matcher;
    const QStringMatcher m_matcherInsensitive;
    const bool m_any;
    QVariantList m_result;
};

} // namespace

bool mentionKind(const QString& kind)
{
    return kind == QLatin1String("resource") || kind == QLatin1String("import") || kind == QLatin1String("clip")
        || kind == QLatin1String("asset");
}

QString mentionToken(const QString& label, const QString& id)
{
    // Label "Intro" with id "0123456789abcdef" gives "@Intro [0123456789ab]"; an id of 12
    // characters or fewer is shown whole. Two ids that share their first 12 characters and their
    // label give the same token.
    return QLatin1Char('@') + label + QLatin1String(" [") + id.left(tokenIdLength) + QLatin1Char(']');
}

QVariantMap fileEntry(const QString& localPath)
{
    const QFileInfo info(localPath);
    if (localPath.isEmpty() || !info.isFile())
        return {};
    return {
        {nameKey, info.fileName()},
        {pathKey, info.absoluteFilePath()},
        {QStringLiteral("size"), info.size()},
    };
}

QVariantMap mentionEntry(const QString& kind, const QString& id, const QString& label, const QString& timelineId)
{
    return {
        {kindKey, kind},
        {idKey, id},
        {nameKey, label},
        {tokenKey, mentionToken(label, id)},
        {QStringLiteral("timelineId"), timelineId},
    };
}

qsizetype indexOfPath(const QVariantList& references, const QString& path)
{
    for (qsizetype i = 0; i < references.size(); ++i) {
        const QVariantMap entry = references.at(i).toMap();
        // A mention has no path, so it is skipped rather than compared as an empty one.
        if (entry.contains(pathKey) && platform::samePath(entry.value(pathKey).toString(), path))
            return i;
    }
    return -1;
}

qsizetype indexOfToken(const QVariantList& references, const QString& token)
{
    for (qsizetype i = 0; i < references.size(); ++i) {
        const QVariantMap entry = references.at(i).toMap();
        // Without the check for the key, an empty token would match the first file entry, whose
        // missing value also reads as an empty string.
        if (entry.contains(tokenKey) && entry.value(tokenKey).toString() == token)
            return i;
    }
    return -1;
}

QStringList filePaths(const QVariantList& references)
{
    QStringList paths;
    for (const QVariant& reference : references) {
        const QVariantMap entry = reference.toMap();
        if (entry.contains(pathKey))
            paths.append(entry.value(pathKey).toString());
    }
    return paths;
}

void MentionIndex::add(const QString& kind, const QString& id, const QString& name)
{
    // Rows without an id or a name are never offered.
    if (id.isEmpty() || name.isEmpty())
        return;
    // The name is kept as written for the result, and the folded copies serve the search alone.
    m_entries.append(Entry{kind, id, name, name.toCaseFolded(), id.toCaseFolded()});
}

void MentionIndex::addRows(const QString& kind, const QVariantList& rows)
{
    for (const QVariant& row : rows) {
        const QVariantMap map = row.toMap();
        add(kind, map.value(idKey).toString(), map.value(nameKey).toString());
    }
}

void MentionIndex::rebuild(const AgentHost& host)
{
    // The lists are read whole each time, and the order of the calls below is the order in which
    // candidates are offered.
    m_entries.clear();
    const QString clip = QStringLiteral("clip");
    const QString import = QStringLiteral("import");
    addRows(clip, host.agentClips());
    addRows(clip, host.agentMusicClips());
    // Only the first 80 characters are indexed, so a word further into the text does not find the
    // clip. A clip with empty text is dropped by add().
    for (const TextClip& text : host.agentTextClips())
        add(clip, text.id, text.text.left(textNameLength));
    addRows(QStringLiteral("asset"), host.agentAssets());
    addRows(import, host.agentImportedLuts());
    addRows(import, host.agentTextPresets());
    addRows(import, host.agentAdjustmentPresets());
}

QVariantList MentionIndex::candidates(AgentHost& host, const QString& query) const
{
    Candidates candidates(query);
    for (const Entry& entry : m_entries) {
        // When the editor's lists alone give 32 matches, the online resources are not asked at
        // all.
        if (candidates.full())
            break;
        if (candidates.matchesFolded(entry.foldedName, entry.foldedId))
            candidates.take(entry.kind, entry.id, entry.name);
    }

    const ResourceClient& resources = host.agentResources();
    const QString import = QStringLiteral("import");
    const QString resource = QStringLiteral("resource");
    const QString all = QStringLiteral("all");
    const QString title = QStringLiteral("title");
    for (const char* kind : onlineKinds) {
        // True from 32 results on. With 31 held, one more kind is still asked, and offerRows()
        // takes at most one row from it.
        if (candidates.size() > candidateLimit - 1)
            break;
        const QString name = QLatin1String(kind);
        // Imports come before catalogue entries of the same kind. The two differ in where the
        // display name is read: "name" for imports, "title" for the catalogue. offerRows() matches
        // the rows against the query again, whatever the client returned.
        candidates.offerRows(import, resources.imports(name, query), nameKey);
        candidates.offerRows(resource, resources.entries(name, QString(), all, query, false), title);
    }
    return candidates.result();
}

} // namespace tesk::agentreferences
