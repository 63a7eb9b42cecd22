#pragma once

#include <QHash>
#include <QJsonObject>
#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QString>
#include <QVariant>

#include <array>

// What the outside agent sees of the interface and how it operates it: a listing of the visible
// windows and their named, labelled or clickable items with element ids, and input delivered to
// one window as a user would give it. GUI thread only.
namespace tesk {

// One item of the last listing: what it showed and the entry it was listed with, reused by the
// next listing while the item shows the same.
struct UiListedItem {
    QPointer<QQuickItem> item;
    const QMetaObject* type = nullptr;
    QString window;
    QString name;
    QString text;
    QRectF rect;
    bool enabled = false;
    std::array<QVariant, 5> values;
    QJsonObject entry;
    quint64 listing = 0;
};

// Where the properties a listing reads sit on one class (-1: the class has none). Instances of
// one QML type each carry their own meta-object, all of the type's class name, so classes are
// told apart by name.
struct UiListedClass {
    int text = -1;
    std::array<int, 5> values{};
};

// The items of the last listing, keyed by address, and the classes met so far.
struct UiRegistry {
    QHash<quintptr, UiListedItem> listed;
    QHash<QByteArray, UiListedClass> classes;
    quint64 listings = 0;

    // The item listed under element id `id`; null for an id the last listing did not give, or
    // once its item is gone.
    QQuickItem* item(const QString& id) const;
    bool contains(const QString& id) const { return item(id) != nullptr; }
};

// The opaque id of a window or item: its address in lowercase hexadecimal, no prefix.
QString uiObjectId(const QObject* object);

// Lists the visible Quick windows and their items, refilling `registry` with what it reports;
// a visible sign-in or account dialog refuses the listing. `withImage` adds the first window's
// picture as a PNG data URL.
QJsonObject uiSnapshot(UiRegistry& registry, bool withImage = true);

// Delivers one click, double click, drag, wheel turn, key or text input to the window of an
// element of the last listing, or of a window id, and answers whether it was delivered.
QJsonObject uiAction(const UiRegistry& registry, const QJsonObject& request);

} // namespace tesk
