/*
 * Lets an agent see and operate the running Qt Quick interface. uiSnapshot walks the visible
 * windows, describes their items as JSON and records them in a UiRegistry; uiAction finds an item
 * through that registry, or a window by its id, and sends it synthetic input events. Item ids
 * therefore work only after a snapshot listed them, and each successful snapshot drops those it
 * did not meet again. The registry also carries unchanged entries and property indexes from one
 * snapshot to the next, to save work. Both entry points refuse while a sign-in or account dialog
 * is showing.
 */
#include "agent/AgentUi.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QJsonArray>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMetaProperty>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QQuickWindow>
#include <QWheelEvent>

#include <array>
#include <optional>

namespace tesk {

namespace {

// These are compared with objectName, so they have to change together with the names set in the
// interface; a renamed dialog or panel would no longer be recognised here.
const QString kLoginDialog = QStringLiteral("accountLoginDialog");
const QString kAccountDialog = QStringLiteral("accountCenterDialog");
const QString kAgentPanel = QStringLiteral("agentPanel");
// The first limit cuts the text listed for an item, the second the text one action may insert;
// both count UTF-16 units.
constexpr int kTextLimit = 250;
constexpr int kInputLimit = 10000;
constexpr int kDragSteps = 24;

QJsonObject failure(const char* error)
{
    return QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("error"), QLatin1String(error)}};
}

bool isAuthenticationName(const QString& name)
{
    return name == kLoginDialog || name == kAccountDialog;
}

// A shown item of a sign-in or account-centre dialog: the dialog itself, or an item a pop-up of
// that name owns (an open pop-up's items sit in the window's overlay, owned by the pop-up).
bool showsAuthentication(const QQuickItem* item, const QString& name)
{
    if (isAuthenticationName(name))
        return true;
    // An ordinary item's QObject parent is usually another item, while a pop-up is an object that
    // is not an item. These cheap tests leave just such owners to have their names compared.
    const QObject* owner = item->parent();
    return owner && owner != item->parentItem() && !owner->isQuickItemType()
        && isAuthenticationName(owner->objectName());
}

// Whether any shown item under `item` (itself included) belongs to such a dialog.
bool authenticationUnder(const QQuickItem* item)
{
    // Item visibility in Qt Quick includes that of the ancestors, so a hidden item ends the search
    // for its whole subtree.
    if (!item || !item->isVisible())
        return false;
    if (showsAuthentication(item, item->objectName()))
        return true;
    const QList<QQuickItem*> children = item->childItems();
    for (const QQuickItem* child : children) {
        if (authenticationUnder(child))
            return true;
    }
    return false;
}

// A shown sign-in or account-centre dialog in the window, or the window being one:
// authentication is the user's to finish, never the agent's.
bool authenticationOpen(const QQuickWindow* window)
{
    return isAuthenticationName(window->objectName()) || authenticationUnder(window->contentItem());
}

// The position in this array is also the index into the values of UiListedClass and UiListedItem,
// so the order and the length have to agree among all three.
constexpr std::array<const char*, 5> kValueProperties{"value", "checked", "currentIndex", "contentX", "contentY"};

// What the recursion over one window carries along. The references lead to data shared by all
// windows of a snapshot, while the window's id, its rectangle and the authentication flag belong
// to this window alone.
struct Walk {
    QHash<quintptr, UiListedItem>& listed;
    quint64 listing;
    QJsonArray& items;
    QString windowId;
    QRectF windowRect;
    QHash<QByteArray, UiListedClass>& classes;
    // Once set it is not reset during the walk: walkItem returns at once for the remaining items,
    // and uiSnapshot throws the listing away.
    bool authentication = false;

    // Looking properties up by name for each item would be slow, so their indexes are kept per
    // class name, with -1 for a property the class lacks. The returned reference points into the
    // hash, where a later insertion can move it; walkItem is done with it before it descends into
    // children.
    const UiListedClass& propertiesOf(const QMetaObject* type)
    {
        // Wraps the class name without copying it, so that the frequent case, a class already
        // known, allocates nothing for its key.
        const QByteArray name = QByteArray::fromRawData(type->className(), qstrlen(type->className()));
        auto found = classes.find(name);
        if (found == classes.end()) {
            UiListedClass properties;
            properties.text = type->indexOfProperty("text");
            for (size_t i = 0; i < kValueProperties.size(); ++i)
                properties.values[i] = type->indexOfProperty(kValueProperties[i]);
            // Kept beyond this walk: a key of its own rather than the class's bytes.
            found = classes.insert(QByteArray(name.constData(), name.size()), properties);
        }
        return *found;
    }
};

// Covers the fields that go into the JSON entry. A new field shown by entryOf has to be compared
// here too, or the old entry would be reused after that field changed.
bool showsTheSame(const UiListedItem& was, const UiListedItem& now)
{
    return was.type == now.type && was.rect == now.rect && was.enabled == now.enabled && was.name == now.name
        && was.text == now.text && was.window == now.window && was.values == now.values;
}

QJsonObject entryOf(const UiListedItem& shown, const QQuickItem* item)
{
    QJsonObject entry{{QStringLiteral("id"), uiObjectId(item)}, {QStringLiteral("window"), shown.window},
        {QStringLiteral("name"), shown.name}, {QStringLiteral("type"), QLatin1String(shown.type->className())},
        {QStringLiteral("text"), shown.text}, {QStringLiteral("enabled"), shown.enabled},
        {QStringLiteral("x"), shown.rect.x()}, {QStringLiteral("y"), shown.rect.y()},
        {QStringLiteral("width"), shown.rect.width()}, {QStringLiteral("height"), shown.rect.height()}};
    // A property the class lacks was left as an invalid QVariant and gets no key: a slider may
    // show "value" but no "checked".
    for (size_t i = 0; i < kValueProperties.size(); ++i) {
        if (shown.values[i].isValid())
            entry.insert(QLatin1String(kValueProperties[i]), QJsonValue::fromVariant(shown.values[i]));
    }
    return entry;
}

// Visits parents before their children, so an item's entry stands ahead of those of its
// descendants.
void walkItem(Walk& walk, QQuickItem* item)
{
    if (walk.authentication || !item || !item->isVisible())
        return;
    const QString name = item->objectName();
    // Tested before anything is read from the item, so no text of such a dialog enters the
    // listing.
    if (showsAuthentication(item, name)) {
        walk.authentication = true;
        return;
    }
    if (name == kAgentPanel) {
        // Never listed, but a dialog inside it still stops the listing.
        walk.authentication = authenticationUnder(item);
        return;
    }
    const QMetaObject* type = item->metaObject();
    const UiListedClass& properties = walk.propertiesOf(type);
    const QRectF rect = item->mapRectToScene(item->boundingRect());
    const QString text = properties.text >= 0 ? type->property(properties.text).read(item).toString() : QString();
    // The overlap only decides whether the item is listed; the entry keeps the full rectangle. An
    // item at x -20 that is 50 wide shows 30 pixels and is listed with x -20, while one starting
    // at x 800 in a window 800 wide has no overlap.
    const QRectF shown = rect.intersected(walk.windowRect);
    const bool onScreen = shown.width() > 0 && shown.height() > 0;
    // An item needs a name, a text or an interest in mouse buttons to be worth listing. Plain
    // layout containers fail this but their children are still visited.
    if (onScreen && (!name.isEmpty() || !text.isEmpty() || item->acceptedMouseButtons() != Qt::NoButton)) {
        const auto address = reinterpret_cast<quintptr>(item);
        UiListedItem now;
        now.type = type;
        now.window = walk.windowId;
        now.name = name;
        // Cut before the comparison below, so a change beyond the first 250 units does not rebuild
        // the entry.
        now.text = text.left(kTextLimit);
        now.rect = rect;
        now.enabled = item->isEnabled();
        for (size_t i = 0; i < kValueProperties.size(); ++i) {
            if (properties.values[i] >= 0)
                now.values[i] = type->property(properties.values[i]).read(item);
        }
        // An item that shows what it showed last time keeps its entry. The guarded pointer tells
        // an item from a later one at the address of a deleted one.
        auto was = walk.listed.find(address);
        if (was == walk.listed.end()) {
            now.item = item;
            now.entry = entryOf(now, item);
            was = walk.listed.emplace(address, std::move(now));
        } else if (was->item != item || !showsTheSame(*was, now)) {
            now.item = item;
            now.entry = entryOf(now, item);
            *was = std::move(now);
        }
        // Stamped on reused entries as well as new ones: uiSnapshot finally removes whatever lacks
        // the current number.
        was->listing = walk.listing;
        walk.items.append(was->entry);
    }
    // Children of a container outside the window can still be inside it.
    const QList<QQuickItem*> children = item->childItems();
    for (QQuickItem* child : children)
        walkItem(walk, child);
}

// Renders the window and packs it as a data URL, with the media type before the semicolon and the
// base64 data after the comma, which is the layout mcpToolResult takes apart.
QString pngDataUrl(QQuickWindow* window)
{
    const QImage image = window->grabWindow();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

// The far edges count as inside: in a window 800 wide, x 800 is accepted and 800.5 is not.
bool insideWindow(const QQuickWindow* window, QPointF point)
{
    return point.x() >= 0 && point.y() >= 0 && point.x() <= window->width() && point.y() <= window->height();
}

// Sends events to one window for as long as it lives: what the interface does with an event may
// close the window before the next one.
class Delivery {
public:
    Delivery(QQuickWindow* window, Qt::KeyboardModifiers modifiers)
        : m_window(window)
        , m_modifiers(modifiers)
    {
    }

    // `button` is the one that caused the event and `held` those down after it, as Qt expects: a
    // press names the button in both, a release has none held, and a drag move has no cause but
    // the button held.
    void mouse(QEvent::Type type, QPointF point, Qt::MouseButton button, Qt::MouseButtons held)
    {
        if (!m_window)
            return;
        const QPointF global = m_window->mapToGlobal(point.toPoint());
        QMouseEvent event(
            type, point, point, global, button, held, m_modifiers, QPointingDevice::primaryPointingDevice());
        // sendEvent returns after the event was handled, so the event can live on the stack and
        // the caller sees its effects, a closed window included, before the next one.
        QCoreApplication::sendEvent(m_window, &event);
    }

    void wheel(QPointF point, QPoint angle)
    {
        if (!m_window)
            return;
        // The pixel delta stays empty and only the angle is given, in eighths of a degree: one
        // notch of a common mouse wheel is 120.
        QWheelEvent event(point, m_window->mapToGlobal(point.toPoint()), QPoint(), angle, Qt::NoButton, m_modifiers,
            Qt::NoScrollPhase, false, Qt::MouseEventNotSynthesized, QPointingDevice::primaryPointingDevice());
        QCoreApplication::sendEvent(m_window, &event);
    }

    void key(QEvent::Type type, const QKeyCombination& combination)
    {
        if (!m_window)
            return;
        // The modifiers come from the key text, as in "Ctrl+A", and not from the request's
        // modifiers. The event carries no text, so characters are typed through commit instead.
        QKeyEvent event(type, combination.key(), combination.keyboardModifiers(), QString(), false, 1);
        QCoreApplication::sendEvent(m_window, &event);
    }

    void commit(const QString& text)
    {
        if (!m_window)
            return;
        // An input method commit inserts any script in one piece, without a key code for each
        // character. The two zeros say that no text around the cursor is replaced by offset.
        QInputMethodEvent event;
        event.setCommitString(text, 0, 0);
        QCoreApplication::sendEvent(m_window, &event);
    }

private:
    // A guarded pointer turns null when the window is deleted, which is what the checks in the
    // methods above rely on.
    QPointer<QQuickWindow> m_window;
    Qt::KeyboardModifiers m_modifiers;
};

// The id is compared with the addresses of the existing windows and is not turned back into a
// pointer, so the id of a closed window finds nothing instead of reaching freed memory.
QQuickWindow* windowWithId(const QString& id)
{
    QWindow* match = nullptr;
    const QWindowList windows = QGuiApplication::topLevelWindows();
    for (QWindow* window : windows) {
        if (uiObjectId(window) == id)
            match = window;
    }
    return qobject_cast<QQuickWindow*>(match);
}

// The first key combination of a portable key text; none for an empty or unknown text.
std::optional<QKeyCombination> firstCombination(const QString& text)
{
    // A chord such as "Ctrl+K, Ctrl+C" parses into two combinations, of which only the first is
    // used.
    const QKeySequence sequence = QKeySequence::fromString(text, QKeySequence::PortableText);
    if (sequence.isEmpty() || sequence[0].key() == Qt::Key_unknown)
        return std::nullopt;
    return sequence[0];
}

} // namespace

// The address in hexadecimal: an object at 8000 gets "1f40". It stays the same while the object
// lives, but a later object can receive it again.
QString uiObjectId(const QObject* object)
{
    return QString::number(reinterpret_cast<quintptr>(object), 16);
}

QQuickItem* UiRegistry::item(const QString& id) const
{
    // The number serves only as a key into the listing. A text that is not hexadecimal, an address
    // not listed and an item deleted since all answer null.
    bool ok = false;
    const quintptr address = id.toULongLong(&ok, 16);
    if (!ok)
        return nullptr;
    const auto found = listed.constFind(address);
    return found == listed.constEnd() ? nullptr : found->item.data();
}

QJsonObject uiSnapshot(UiRegistry& registry, bool withImage)
{
    // Each snapshot has its own number, by which entries met this time are told from those left
    // over.
    const quint64 listing = ++registry.listings;
    QJsonArray windows;
    QJsonArray items;
    QString imageUrl;
    const QWindowList topLevel = QGuiApplication::topLevelWindows();
    for (QWindow* candidate : topLevel) {
        auto* window = qobject_cast<QQuickWindow*>(candidate);
        if (!window || !window->contentItem() || !window->isVisible())
            continue;
        const QString windowId = uiObjectId(window);
        Walk walk{registry.listed, listing, items, windowId, QRectF(0, 0, window->width(), window->height()),
            registry.classes};
        // A window that is itself such a dialog sets the flag up front, and walkItem then returns
        // without listing anything.
        walk.authentication = isAuthenticationName(window->objectName());
        walkItem(walk, window->contentItem());
        if (walk.authentication) {
            // Forgets the items of earlier snapshots too, so their ids find nothing until a
            // snapshot succeeds again.
            registry.listed.clear();
            return QJsonObject{{QStringLiteral("ok"), false},
                {QStringLiteral("error"), QStringLiteral("user_authentication_required")},
                {QStringLiteral("note"), QStringLiteral("The user must complete account authentication manually.")}};
        }
        windows.append(QJsonObject{{QStringLiteral("id"), windowId}, {QStringLiteral("title"), window->title()},
            {QStringLiteral("width"), window->width()}, {QStringLiteral("height"), window->height()}});
        // At most one picture is taken, that of the first window listed; the other windows are
        // described by their items alone.
        if (withImage && imageUrl.isEmpty())
            imageUrl = pngDataUrl(window);
    }
    // What this listing did not show is no longer there to act on.
    registry.listed.removeIf([listing](const auto& entry) { return entry.value().listing != listing; });
    return QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("windows"), windows},
        {QStringLiteral("items"), items}, {QStringLiteral("imageUrl"), imageUrl},
        {QStringLiteral("note"),
            QStringLiteral(
                "Coordinates are window logical pixels. Use item id or window id and coordinates. Refresh "
                "after layout/tab changes. The assistant panel is excluded to prevent recursive requests.")}};
}

QJsonObject uiAction(const UiRegistry& registry, const QJsonObject& request)
{
    const QString action = request.value(QStringLiteral("action")).toString();
    QQuickItem* element = registry.item(request.value(QStringLiteral("id")).toString());
    // A listed item decides the window itself, and the "window" argument counts only when the id
    // found no item. The pointer is guarded because the events sent below can close the window.
    const QPointer<QQuickWindow> window = element && element->window()
        ? element->window()
        : windowWithId(request.value(QStringLiteral("window")).toString());
    if (!window || !window->isVisible() || (element && (!element->isVisible() || !element->isEnabled())))
        return failure("refresh_ui_snapshot_or_disabled");
    // Checked again for each action, since a dialog may have opened after the snapshot the agent
    // is working from.
    if (authenticationOpen(window))
        return failure("user_authentication_required");

    // Aims at the middle of the item, in window coordinates. Without an item the default of -1
    // lies outside the window, so a click that gives no position is refused instead of landing in
    // the corner.
    QPointF point = element
        ? element->mapToScene(QPointF(element->width() / 2, element->height() / 2))
        : QPointF(request.value(QStringLiteral("x")).toDouble(-1), request.value(QStringLiteral("y")).toDouble(-1));
    // A given x replaces the item's middle, and the pair is measured from the window's corner, not
    // the item's. A y left out then counts as 0.
    if (request.contains(QStringLiteral("x")))
        point = QPointF(request.value(QStringLiteral("x")).toDouble(0), request.value(QStringLiteral("y")).toDouble(0));
    const Qt::KeyboardModifiers modifiers(QFlag(request.value(QStringLiteral("modifiers")).toInt(0)));
    Delivery deliver(window, modifiers);

    if (action == QLatin1String("key") || action == QLatin1String("text")) {
        // Key and text events go to whatever has the focus, so a named item has to take it first;
        // without one the current focus is used.
        if (element && !element->hasActiveFocus())
            element->forceActiveFocus();
        if (action == QLatin1String("key")) {
            const auto combination = firstCombination(request.value(QStringLiteral("key")).toString());
            if (!combination)
                return failure("invalid_key");
            deliver.key(QEvent::KeyPress, *combination);
            deliver.key(QEvent::KeyRelease, *combination);
        } else {
            deliver.commit(request.value(QStringLiteral("text")).toString().left(kInputLimit));
        }
    } else if (action == QLatin1String("click") || action == QLatin1String("doubleClick")
        || action == QLatin1String("drag")) {
        if (!insideWindow(window, point))
            return failure("outside_window");
        const Qt::MouseButton button = request.value(QStringLiteral("button")).toString() == QLatin1String("right")
            ? Qt::RightButton
            : Qt::LeftButton;
        // The pointer arrives before the press, so items that react to hovering are in the state a
        // real mouse would have brought about.
        deliver.mouse(QEvent::MouseMove, point, Qt::NoButton, Qt::NoButton);
        deliver.mouse(QEvent::MouseButtonPress, point, button, button);
        if (action == QLatin1String("drag")) {
            const QPointF to(
                request.value(QStringLiteral("toX")).toDouble(0), request.value(QStringLiteral("toY")).toDouble(0));
            // The window may have closed under the press; then there is nothing left to send to.
            if (window && !insideWindow(window, to)) {
                // The press was already delivered, so the button is let go where it went down;
                // otherwise the interface would be left in the middle of a press.
                deliver.mouse(QEvent::MouseButtonRelease, point, button, Qt::NoButton);
                return failure("outside_window");
            }
            const QPointF from = point;
            for (int i = 1; i <= kDragSteps; ++i) {
                // The way is split into 24 equal moves, so that handlers see a gradual drag. From
                // (0,0) to (240,120) the first goes to (10,5) and the twelfth to (120,60); the
                // last uses the target itself, free of rounding.
                point = i == kDragSteps ? to : from + (to - from) * i / kDragSteps;
                deliver.mouse(QEvent::MouseMove, point, Qt::NoButton, button);
            }
        }
        // After a drag `point` holds the target, so one release serves clicks and drags alike.
        deliver.mouse(QEvent::MouseButtonRelease, point, button, Qt::NoButton);
        if (action == QLatin1String("doubleClick")) {
            // Follows the order Qt gives for a real double click: press, release, double-click in
            // place of the second press, and release.
            deliver.mouse(QEvent::MouseButtonDblClick, point, button, button);
            deliver.mouse(QEvent::MouseButtonRelease, point, button, Qt::NoButton);
        }
    } else if (action == QLatin1String("wheel")) {
        deliver.wheel(point,
            QPoint(request.value(QStringLiteral("deltaX")).toInt(0), request.value(QStringLiteral("deltaY")).toInt(0)));
    } else {
        return failure("unknown_ui_action");
    }
    // Success means the events were sent, not that the interface did anything with them, hence the
    // advice to look again.
    return QJsonObject{{QStringLiteral("ok"), true},
        {QStringLiteral("note"),
            QStringLiteral("UI input delivered. Refresh UI/project state to verify the result; asynchronous processing "
                           "may still be running.")}};
}

} // namespace tesk
