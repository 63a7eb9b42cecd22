#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariantList>

namespace tesk::resources {

// The label tables of voices (id to language to label) and transitions (language to id to
// label); the program's own are compiled in and read once.
struct LabelTables {
    QJsonObject voices;
    QJsonObject transitions;

    static const LabelTables& compiled();
};

// One item of a library list, with what the queries compare prepared once per catalogue change.
struct CatalogEntry {
    QJsonObject item;
    QString id;
    QString title; // the display name in the language of the index
};

// The two indexes the library asks through: every catalogue item by id (but a fixed set of
// retired built-in ids), and per kind the items the lists show, in catalogue order (animations
// sorted by their effect type). Rebuilt whole on every change of the catalogue; a change of
// language only renames.
class CatalogIndex {
public:
    void rebuild(const QJsonArray& items, const QString& language, const LabelTables& labels = LabelTables::compiled());
    // Gives every listed item and category its name in `language`, keeping the items and their
    // order: what a rebuild in that language would list, without reading the catalogue again.
    void retitle(const QString& language, const LabelTables& labels = LabelTables::compiled());

    // True when the catalogue holds voice records of the first generation (version "1" in a
    // "voices-" category): a catalogue stored with them must be fetched whole again.
    bool holdsRetiredVoices() const { return m_retiredVoices; }
    // The item of an id; empty when it is not indexed.
    QJsonObject entry(const QString& id) const { return m_byId.value(id); }
    // The listed items of a kind; empty for a kind without items.
    const QList<CatalogEntry>& list(const QString& kind) const;

    // The rows of one kind's list that pass every filter given (an empty text or "all" filters
    // nothing); each row is the item as a map plus "title" and "favorite".
    QVariantList entries(const QString& kind, const QString& subtype, const QString& category, const QString& search,
        const QSet<QString>& favorites, bool favoritesOnly) const;
    // The categories (for audio the styles) of one kind's list, once each, in the order they
    // first occur; music starts with its ten moods.
    QVariantList categories(const QString& kind, const QString& subtype) const;

private:
    QJsonObject m_transitionNames; // the transition labels of the index's language
    QHash<QString, QJsonObject> m_byId;
    QHash<QString, QList<CatalogEntry>> m_byKind;
    QString m_language;
    bool m_retiredVoices = false;
};

// The label of a transition or transition category id in a language; empty when there is none.
QString transitionLabel(
    const QString& id, const QString& language, const LabelTables& labels = LabelTables::compiled());
// The display name of an item: its transition label, else its name in the language (else in
// Chinese for a Chinese language, in English for the others), else its id.
QString displayName(
    const QJsonObject& item, const QString& language, const LabelTables& labels = LabelTables::compiled());

} // namespace tesk::resources
