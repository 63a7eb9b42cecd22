/*
 * Tells whether the mouse is over a popup, over its small anchor, or over another visible popup
 * nested below it. Each popup asked about is entered in a list shared by all calls, and the nested
 * ones are found there, so a child popup counts once it has been asked about itself. The list has
 * no lock, so calls belong on the GUI thread.
 */
#include "app/PopupHover.h"

#include <QCursor>
#include <QList>
#include <QPointer>
#include <QQuickItem>
#include <QVariant>

namespace tesk {

namespace {

// A wide or tall anchor (a panel, a list) never keeps a popup open.
constexpr double anchorMaxWidth = 650;
constexpr double anchorMaxHeight = 110;

// The weak pointers turn null when a popup is destroyed, so the list never keeps one alive or
// dangling.
QList<QPointer<QObject>>& knownPopups()
{
    static QList<QPointer<QObject>> popups;
    return popups;
}

QQuickItem* itemProperty(QObject* object, const char* name)
{
    // Null when the property is missing or holds no QQuickItem; itemContains accepts that.
    return qobject_cast<QQuickItem*>(object->property(name).value<QObject*>());
}

bool itemContains(QQuickItem* item, const QPointF& globalPos)
{
    // The window is checked because mapping from global coordinates needs one. The item's own
    // contains decides, so a custom shape is respected.
    return item && item->isVisible() && item->window() && item->contains(item->mapFromGlobal(globalPos));
}

bool popupItemsContain(QObject* popup, const QPointF& globalPos)
{
    return itemContains(itemProperty(popup, "background"), globalPos)
        || itemContains(itemProperty(popup, "contentItem"), globalPos);
}

bool hasAncestor(const QObject* object, const QObject* ancestor)
{
    // Starts at the parent, so an object is not its own ancestor.
    for (const QObject* parent = object->parent(); parent; parent = parent->parent()) {
        if (parent == ancestor)
            return true;
    }
    return false;
}

} // namespace

bool popupContainsPointer(QObject* popup, QObject* anchor)
{
    if (!popup)
        return false;
    QList<QPointer<QObject>>& popups = knownPopups();
    // Dead entries go before the new one is added, which keeps the list from growing with popups
    // that come and go.
    popups.removeIf([](const QPointer<QObject>& entry) { return entry.isNull(); });
    if (!popups.contains(popup))
        popups.append(popup);

    const QPointF cursor = QCursor::pos();
    if (popupItemsContain(popup, cursor))
        return true;

    // Without an anchor given, the popup's own "parent" item takes its place.
    QQuickItem* anchorItem = anchor ? qobject_cast<QQuickItem*>(anchor) : itemProperty(popup, "parent");
    if (anchorItem && anchorItem->width() < anchorMaxWidth && anchorItem->height() < anchorMaxHeight
        && itemContains(anchorItem, cursor))
        return true;

    // Iterate over a copy: nothing here may change the registry, but stay safe.
    const QList<QPointer<QObject>> snapshot = popups;
    for (const QPointer<QObject>& other : snapshot) {
        // Hidden popups are passed over, as their items could still cover the point, and unrelated
        // ones must not keep this popup open.
        if (!other || other == popup || !other->property("visible").toBool() || !hasAncestor(other, popup))
            continue;
        if (popupItemsContain(other, cursor))
            return true;
    }
    return false;
}

} // namespace tesk
