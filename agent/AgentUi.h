#pragma once

#include <QHash>
#include <QJsonObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>

// What the outside agent sees of the interface and how it operates it: a listing of the visible
// windows and their named, labelled or clickable items with element ids, and input delivered to
// one window as a user would give it. GUI thread only.
namespace tesk {

// The items of the last listing by element id; an entry reads as empty once its item is gone.
using UiRegistry = QHash<QString, QPointer<QQuickItem>>;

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
