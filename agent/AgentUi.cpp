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

const QString kLoginDialog = QStringLiteral("accountLoginDialog");
const QString kAccountDialog = QStringLiteral("accountCenterDialog");
const QString kAgentPanel = QStringLiteral("agentPanel");
constexpr int kTextLimit = 250;
constexpr int kInputLimit = 10000;
constexpr int kDragSteps = 24;

QJsonObject failure(const char* error)
{
    return QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("error"), QLatin1String(error)}};
}

// One pass over every object under `root` (items, pop-ups and anything else the scene holds).
bool visibleDialogUnder(const QObject* root)
{
    const QObjectList& children = root->children();
    for (const QObject* child : children) {
        const QString name = child->objectName();
        if ((name == kLoginDialog || name == kAccountDialog) && child->property("visible").toBool())
            return true;
        if (visibleDialogUnder(child))
            return true;
    }
    return false;
}

// A visible sign-in or account-centre dialog anywhere under the window: authentication is the
// user's to finish, never the agent's.
bool authenticationOpen(const QQuickWindow* window)
{
    const QQuickItem* content = window->contentItem();
    // The content item is normally one of the window's own objects; search it apart otherwise.
    return visibleDialogUnder(window) || (content && content->parent() != window && visibleDialogUnder(content));
}

// Where the properties the listing reads sit on one class: looked up once per class and
// listing instead of by name on every item.
struct ListedProperties {
    int text = -1;
    std::array<int, 5> values{};
};

constexpr std::array<const char*, 5> kValueProperties{"value", "checked", "currentIndex", "contentX", "contentY"};

struct Walk {
    UiRegistry& registry;
    QJsonArray& items;
    QString windowId;
    QRectF windowRect;
    QHash<const QMetaObject*, ListedProperties> classes;

    const ListedProperties& propertiesOf(const QMetaObject* type)
    {
        auto found = classes.find(type);
        if (found == classes.end()) {
            ListedProperties properties;
            properties.text = type->indexOfProperty("text");
            for (size_t i = 0; i < kValueProperties.size(); ++i)
                properties.values[i] = type->indexOfProperty(kValueProperties[i]);
            found = classes.insert(type, properties);
        }
        return *found;
    }
};

void walkItem(Walk& walk, QQuickItem* item)
{
    if (!item || !item->isVisible())
        return;
    const QString name = item->objectName();
    if (name == kAgentPanel || name == kLoginDialog)
        return;
    const QMetaObject* type = item->metaObject();
    const ListedProperties& properties = walk.propertiesOf(type);
    const QRectF rect = item->mapRectToScene(item->boundingRect());
    const QString text = properties.text >= 0 ? type->property(properties.text).read(item).toString() : QString();
    const QRectF shown = rect.intersected(walk.windowRect);
    const bool onScreen = shown.width() > 0 && shown.height() > 0;
    if (onScreen && (!name.isEmpty() || !text.isEmpty() || item->acceptedMouseButtons() != Qt::NoButton)) {
        const QString id = uiObjectId(item);
        walk.registry.insert(id, item);
        QJsonObject entry{{QStringLiteral("id"), id}, {QStringLiteral("window"), walk.windowId},
            {QStringLiteral("name"), name}, {QStringLiteral("type"), QLatin1String(type->className())},
            {QStringLiteral("text"), text.left(kTextLimit)}, {QStringLiteral("enabled"), item->isEnabled()},
            {QStringLiteral("x"), rect.x()}, {QStringLiteral("y"), rect.y()}, {QStringLiteral("width"), rect.width()},
            {QStringLiteral("height"), rect.height()}};
        for (size_t i = 0; i < kValueProperties.size(); ++i) {
            if (properties.values[i] < 0)
                continue;
            const QVariant value = type->property(properties.values[i]).read(item);
            if (value.isValid())
                entry.insert(QLatin1String(kValueProperties[i]), QJsonValue::fromVariant(value));
        }
        walk.items.append(entry);
    }
    // Children of a container outside the window can still be inside it.
    const QList<QQuickItem*> children = item->childItems();
    for (QQuickItem* child : children)
        walkItem(walk, child);
}

QString pngDataUrl(QQuickWindow* window)
{
    const QImage image = window->grabWindow();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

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

    void mouse(QEvent::Type type, QPointF point, Qt::MouseButton button, Qt::MouseButtons held)
    {
        if (!m_window)
            return;
        const QPointF global = m_window->mapToGlobal(point.toPoint());
        QMouseEvent event(
            type, point, point, global, button, held, m_modifiers, QPointingDevice::primaryPointingDevice());
        QCoreApplication::sendEvent(m_window, &event);
    }

    void wheel(QPointF point, QPoint angle)
    {
        if (!m_window)
            return;
        QWheelEvent event(point, m_window->mapToGlobal(point.toPoint()), QPoint(), angle, Qt::NoButton, m_modifiers,
            Qt::NoScrollPhase, false, Qt::MouseEventNotSynthesized, QPointingDevice::primaryPointingDevice());
        QCoreApplication::sendEvent(m_window, &event);
    }

    void key(QEvent::Type type, const QKeyCombination& combination)
    {
        if (!m_window)
            return;
        QKeyEvent event(type, combination.key(), combination.keyboardModifiers(), QString(), false, 1);
        QCoreApplication::sendEvent(m_window, &event);
    }

    void commit(const QString& text)
    {
        if (!m_window)
            return;
        QInputMethodEvent event;
        event.setCommitString(text, 0, 0);
        QCoreApplication::sendEvent(m_window, &event);
    }

private:
    QPointer<QQuickWindow> m_window;
    Qt::KeyboardModifiers m_modifiers;
};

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
    const QKeySequence sequence = QKeySequence::fromString(text, QKeySequence::PortableText);
    if (sequence.isEmpty() || sequence[0].key() == Qt::Key_unknown)
        return std::nullopt;
    return sequence[0];
}

} // namespace

QString uiObjectId(const QObject* object)
{
    return QString::number(reinterpret_cast<quintptr>(object), 16);
}

QJsonObject uiSnapshot(UiRegistry& registry, bool withImage)
{
    registry.clear();
    QJsonArray windows;
    QJsonArray items;
    QString imageUrl;
    const QWindowList topLevel = QGuiApplication::topLevelWindows();
    for (QWindow* candidate : topLevel) {
        auto* window = qobject_cast<QQuickWindow*>(candidate);
        if (!window || !window->contentItem() || !window->isVisible())
            continue;
        if (authenticationOpen(window)) {
            return QJsonObject{{QStringLiteral("ok"), false},
                {QStringLiteral("error"), QStringLiteral("user_authentication_required")},
                {QStringLiteral("note"), QStringLiteral("The user must complete account authentication manually.")}};
        }
        const QString windowId = uiObjectId(window);
        windows.append(QJsonObject{{QStringLiteral("id"), windowId}, {QStringLiteral("title"), window->title()},
            {QStringLiteral("width"), window->width()}, {QStringLiteral("height"), window->height()}});
        Walk walk{registry, items, windowId, QRectF(0, 0, window->width(), window->height()), {}};
        walkItem(walk, window->contentItem());
        if (withImage && imageUrl.isEmpty())
            imageUrl = pngDataUrl(window);
    }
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
    QQuickItem* element = registry.value(request.value(QStringLiteral("id")).toString()).data();
    const QPointer<QQuickWindow> window = element && element->window()
        ? element->window()
        : windowWithId(request.value(QStringLiteral("window")).toString());
    if (!window || !window->isVisible() || (element && (!element->isVisible() || !element->isEnabled())))
        return failure("refresh_ui_snapshot_or_disabled");
    if (authenticationOpen(window))
        return failure("user_authentication_required");

    QPointF point = element
        ? element->mapToScene(QPointF(element->width() / 2, element->height() / 2))
        : QPointF(request.value(QStringLiteral("x")).toDouble(-1), request.value(QStringLiteral("y")).toDouble(-1));
    if (request.contains(QStringLiteral("x")))
        point = QPointF(request.value(QStringLiteral("x")).toDouble(0), request.value(QStringLiteral("y")).toDouble(0));
    const Qt::KeyboardModifiers modifiers(QFlag(request.value(QStringLiteral("modifiers")).toInt(0)));
    Delivery deliver(window, modifiers);

    if (action == QLatin1String("key") || action == QLatin1String("text")) {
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
        deliver.mouse(QEvent::MouseMove, point, Qt::NoButton, Qt::NoButton);
        deliver.mouse(QEvent::MouseButtonPress, point, button, button);
        if (action == QLatin1String("drag")) {
            const QPointF to(
                request.value(QStringLiteral("toX")).toDouble(0), request.value(QStringLiteral("toY")).toDouble(0));
            // The window may have closed under the press; then there is nothing left to send to.
            if (window && !insideWindow(window, to)) {
                deliver.mouse(QEvent::MouseButtonRelease, point, button, Qt::NoButton);
                return failure("outside_window");
            }
            const QPointF from = point;
            for (int i = 1; i <= kDragSteps; ++i) {
                point = i == kDragSteps ? to : from + (to - from) * i / kDragSteps;
                deliver.mouse(QEvent::MouseMove, point, Qt::NoButton, button);
            }
        }
        deliver.mouse(QEvent::MouseButtonRelease, point, button, Qt::NoButton);
        if (action == QLatin1String("doubleClick")) {
            deliver.mouse(QEvent::MouseButtonDblClick, point, button, button);
            deliver.mouse(QEvent::MouseButtonRelease, point, button, Qt::NoButton);
        }
    } else if (action == QLatin1String("wheel")) {
        deliver.wheel(point,
            QPoint(request.value(QStringLiteral("deltaX")).toInt(0), request.value(QStringLiteral("deltaY")).toInt(0)));
    } else {
        return failure("unknown_ui_action");
    }
    return QJsonObject{{QStringLiteral("ok"), true},
        {QStringLiteral("note"),
            QStringLiteral("UI input delivered. Refresh UI/project state to verify the result; asynchronous processing "
                           "may still be running.")}};
}

} // namespace tesk
