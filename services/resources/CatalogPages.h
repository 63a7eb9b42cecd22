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
// Bytes one page reply may hold (a page is 200 items).
inline constexpr qint64 maxPageBytes = 32 * 1024 * 1024;

struct CatalogPage {
    enum class Outcome {
        Failed, // not an object, no "items" array, or a next page that does not move on (its offset, or no items)
        Next, // more pages follow
        Last,
    };
    Outcome outcome = Outcome::Failed;
    QJsonArray items;
    int nextOffset = 0;
    qint64 nextRevision = 0; // sent back with the next page request
    int revision = 0; // the catalogue revision when this is the last page
};

// Reads the body of the page fetched at offset. A "nextOffset" that is not past offset, or a
// page without items that points to another, would request pages for ever, so such a page
// counts as failed.
CatalogPage readCatalogPage(const QByteArray& body, int offset);

// The catalogue after the last page: the service's items, plus the downloaded items it no longer
// lists (but animations, effects and music), with complete downloads shown as the version on
// disk (but animations, effects and voices, which show the service's row).
QJsonArray mergeCatalog(QJsonArray pages, const QJsonArray& current,
    const QHash<QString, QJsonObject>& selectedManifests, const QString& root);

} // namespace tesk::resources
