/*
 * Turns one reply of the paged catalogue into a CatalogPage, sets the wait before the next page,
 * and merges the gathered pages with what is on disk. The caller feeds each page's next offset
 * back as the next request, and its run of short pages into the pause. After the last page,
 * mergeCatalog adds the local downloads, judging them with complete() and catalogRow() of the
 * resource cache. Nothing here keeps state between calls.
 */
#include "services/resources/CatalogPages.h"

#include "services/resources/ResourceCache.h"

#include <QJsonDocument>
#include <QSet>
#include <algorithm>

namespace tesk::resources {

namespace {

// The compact JSON length of one array element (its text inside "[" and "]").
qint64 compactBytes(const QJsonValue& value)
{
    // QJsonDocument takes only an object or an array as its root, so a bare value is measured
    // inside an array.
    return QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).size() - 2;
}

} // namespace

// With 200 items asked for, 49 is short and 50 is not.
bool shortPage(qsizetype items)
{
    return items < catalogPageSize / 4;
}

int pauseBeforeNextPage(int shortRun, const CatalogPacing& pacing)
{
    if (shortRun <= 0)
        return 0;
    qint64 pause = pacing.shortPageMs;
    // The doubling ends once the longest pause is reached, so a very long run cannot overflow.
    // With the default pacing, runs of 1, 2 and 3 wait 250, 500 and 1000 ms, and from 6 on 8000
    // ms.
    for (int doubling = 1; doubling < shortRun && pause < pacing.longestPauseMs; ++doubling)
        pause *= 2;
    return int(std::min<qint64>(pause, pacing.longestPauseMs));
}

CatalogPage readCatalogPage(const QByteArray& body, int offset)
{
    // The outcome starts as Failed, so every early return below reports failure unless it sets
    // another. A failed page can still carry items; go by the outcome.
    CatalogPage page;
    // A body that does not parse gives an empty object, which then fails the "items" check.
    const QJsonObject object = QJsonDocument::fromJson(body).object();
    const QJsonValue items = object.value(QLatin1String("items"));
    if (!items.isArray())
        return page;
    page.items = items.toArray();
    for (const QJsonValue& item : std::as_const(page.items)) {
        const qint64 bytes = compactBytes(item);
        if (bytes > maxCatalogItemBytes) {
            page.outcome = CatalogPage::Outcome::TooLarge;
            page.items = QJsonArray();
            return page;
        }
        page.bytes += bytes;
    }
    const QJsonValue next = object.value(QLatin1String("nextOffset"));
    const QJsonValue revision = object.value(QLatin1String("revision"));
    if (!next.isUndefined() && !next.isNull()) {
        // A value that is not a number reads as 0, which is not past any offset from 0 up, so it
        // fails too.
        page.nextOffset = next.toInt(0);
        // A page that brings no items and points further on could page for ever by ones.
        if (page.nextOffset <= offset || page.items.isEmpty())
            return page;
        page.nextRevision = revision.toInteger(0);
        page.outcome = CatalogPage::Outcome::Next;
        return page;
    }
    page.revision = revision.toInt(0);
    page.outcome = CatalogPage::Outcome::Last;
    return page;
}

QJsonArray mergeCatalog(QJsonArray pages, const QJsonArray& current,
    const QHash<QString, QJsonObject>& selectedManifests, const QString& root)
{
    // Completeness looks at files on disk, and both loops below can ask about the same id, so each
    // answer is kept for the call.
    QHash<QString, bool> completeness;
    const auto completeSelection = [&](const QString& id) {
        const auto known = completeness.constFind(id);
        if (known != completeness.cend())
            return known.value();
        const auto manifest = selectedManifests.constFind(id);
        const bool done = manifest != selectedManifests.cend() && complete(root, manifest.value());
        completeness.insert(id, done);
        return done;
    };
    const auto kindOf = [](const QJsonObject& record) { return record.value(QLatin1String("kind")).toString(); };
    const auto idOf = [](const QJsonObject& record) { return record.value(QLatin1String("id")).toString(); };

    QSet<QString> listed;
    listed.reserve(pages.size());
    for (const QJsonValue& element : std::as_const(pages))
        listed.insert(idOf(element.toObject()));
    for (const QJsonValue& element : current) {
        const QJsonObject item = element.toObject();
        const QString id = idOf(item);
        if (listed.contains(id))
            continue;
        const QString kind = kindOf(item);
        if (kind == QLatin1String("animation") || kind == QLatin1String("effect")
            || item.value(QLatin1String("subtype")).toString() == QLatin1String("music") || !completeSelection(id))
            continue;
        pages.append(element);
    }
    // This runs over the rows appended above as well as the service's own.
    for (qsizetype i = 0; i < pages.size(); ++i) {
        const QString id = idOf(pages.at(i).toObject());
        const auto manifest = selectedManifests.constFind(id);
        if (manifest == selectedManifests.cend())
            continue;
        const QString kind = kindOf(manifest.value());
        if (kind == QLatin1String("animation") || kind == QLatin1String("effect") || kind == QLatin1String("voice")
            || !completeSelection(id))
            continue;
        pages.replace(i, catalogRow(manifest.value()));
    }
    return pages;
}

} // namespace tesk::resources
