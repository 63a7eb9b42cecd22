#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// The paged catalogue as the resource service sends it, and its merge with what this machine
// has downloaded. Plain functions, so the reply handler's decisions are tested and fuzzed
// without a network.
namespace tesk::resources {

// Items gathered over one synchronisation at most; a service that pages on without end fails.
inline constexpr qsizetype maxCatalogItems = 200000;
// Items the client asks for per page.
inline constexpr int catalogPageSize = 200;
// Bytes one page reply may hold (a page is 200 items).
inline constexpr qint64 maxPageBytes = 32 * 1024 * 1024;
// Bytes of one catalogue item and of all the items of one synchronisation, as compact JSON. Each
// page passes the page cap alone, so only a total keeps the catalogue in memory and catalog.json
// on disk bounded; a 5,000-item catalogue is a few MiB, and the total also stays well below what
// the start-up load reads back of catalog.json.
inline constexpr qint64 maxCatalogItemBytes = 64 * 1024;
inline constexpr qint64 maxCatalogBytes = 32 * 1024 * 1024;

// How a synchronisation paces itself. A page that brings few items yet points to another is
// followed only after a pause, doubled for each such page in a row up to the longest, so a
// service that pages on by ones cannot make the client ask hundreds of times a minute; and one
// synchronisation asks for at most `maxPages` pages (the most items in full pages), so such a
// service fails rather than being asked on for ever. After a failed synchronisation no library
// page starts another before the retry pause.
struct CatalogPacing {
    int shortPageMs = 250;
    int longestPauseMs = 8000;
    int retryPauseMs = 3000;
    int maxPages = int(maxCatalogItems / catalogPageSize);
};

// A page that points on while bringing fewer than a quarter of the items asked for.
bool shortPage(qsizetype items);
// The pause before the next page after `shortRun` short pages in a row (0 after a page of many).
int pauseBeforeNextPage(int shortRun, const CatalogPacing& pacing);

struct CatalogPage {
    enum class Outcome {
        Failed, // not an object, no "items" array, or a next page that does not move on (its offset, or no items)
        TooLarge, // an item past maxCatalogItemBytes
        Next, // more pages follow
        Last,
    };
    Outcome outcome = Outcome::Failed;
    QJsonArray items;
    int nextOffset = 0;
    qint64 nextRevision = 0; // sent back with the next page request
    int revision = 0; // the catalogue revision when this is the last page
    qint64 bytes = 0; // the items' compact JSON, summed
};

// Reads the body of the page fetched at offset. A "nextOffset" that is not past offset, or a
// page without items that points to another, would request pages for ever, so such a page
// counts as failed; a page holding an item past its cap is too large.
CatalogPage readCatalogPage(const QByteArray& body, int offset);

// The catalogue after the last page: the service's items, plus the downloaded items it no longer
// lists (but animations, effects and music), with complete downloads shown as the version on
// disk (but animations, effects and voices, which show the service's row).
QJsonArray mergeCatalog(QJsonArray pages, const QJsonArray& current,
    const QHash<QString, QJsonObject>& selectedManifests, const QString& root);

} // namespace tesk::resources
