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

class Candidates {
public:
    // The query's search table is made once: every name and id of the project is searched for
    // it on each keystroke.
    explicit Candidates(const QString& query)
        : m_matcher(query, Qt::CaseInsensitive)
        , m_any(query.isEmpty())
    {
    }

    // The name is looked at in place; only a candidate taken is copied.
    void offer(const QString& kind, const QString& id, QStringView name)
    {
        if (m_result.size() >= candidateLimit || id.isEmpty() || name.isEmpty())
            return;
        if (!m_any && m_matcher.indexIn(name) < 0 && m_matcher.indexIn(id) < 0)
            return;
        m_result.append(QVariantMap{{kindKey, kind}, {idKey, id}, {nameKey, name.toString()}});
    }

    void offerRows(const QString& kind, const QVariantList& rows, const QString& nameField)
    {
        for (const QVariant& row : rows) {
            // Once full, the editor's lists are still walked, but nothing more is read of them.
            if (m_result.size() >= candidateLimit)
                continue;
            const QVariantMap map = row.toMap();
            offer(kind, map.value(idKey).toString(), map.value(nameField).toString());
        }
    }

    qsizetype size() const { return m_result.size(); }
    QVariantList result() const { return m_result; }

private:
    const QStringMatcher m_matcher;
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
        if (entry.contains(pathKey) && platform::samePath(entry.value(pathKey).toString(), path))
            return i;
    }
    return -1;
}

qsizetype indexOfToken(const QVariantList& references, const QString& token)
{
    for (qsizetype i = 0; i < references.size(); ++i) {
        const QVariantMap entry = references.at(i).toMap();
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

QVariantList mentionCandidates(AgentHost& host, const QString& query)
{
    Candidates candidates(query);
    const QString clip = QStringLiteral("clip");
    const QString import = QStringLiteral("import");
    // The editor's own lists are read whole even once the result is full.
    candidates.offerRows(clip, host.agentClips(), nameKey);
    candidates.offerRows(clip, host.agentMusicClips(), nameKey);
    for (const TextClip& text : host.agentTextClips())
        candidates.offer(clip, text.id, QStringView(text.text).left(textNameLength));
    candidates.offerRows(QStringLiteral("asset"), host.agentAssets(), nameKey);
    candidates.offerRows(import, host.agentImportedLuts(), nameKey);
    candidates.offerRows(import, host.agentTextPresets(), nameKey);
    candidates.offerRows(import, host.agentAdjustmentPresets(), nameKey);

    const ResourceClient& resources = host.agentResources();
    const QString resource = QStringLiteral("resource");
    const QString all = QStringLiteral("all");
    const QString title = QStringLiteral("title");
    for (const char* kind : onlineKinds) {
        if (candidates.size() > candidateLimit - 1)
            break;
        const QString name = QLatin1String(kind);
        candidates.offerRows(import, resources.imports(name, query), nameKey);
        candidates.offerRows(resource, resources.entries(name, QString(), all, query, false), title);
    }
    return candidates.result();
}

} // namespace tesk::agentreferences
