/*
 * Runs real QML windows through uiSnapshot and uiAction and checks both the JSON answers and the
 * input events that reach the windows. The fixture opens a window, waits until it is exposed and
 * then puts the shared event log on it. Listing comes before acting on an element: a snapshot
 * fills the registry, and an element id is accepted only while the latest snapshot holds it. The
 * tests then send a request and compare the log, so they prove the order and content of the events
 * as well as the answer. Refusals are checked from both sides: the error text, and a log that
 * stayed empty.
 */
#include "agent/AgentUi.h"

#include <QByteArray>
#include <QImage>
#include <QJsonArray>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace tesk;

namespace {

// One input event as the window received it.
struct Delivered {
    QEvent::Type type;
    // In window coordinates, because the filter sits on the window itself. Key and input method
    // events leave it at (0, 0).
    QPointF point;
    // The button that caused this event, while held is the state after it: a left press has both
    // set to LeftButton, and its release has held back at NoButton.
    Qt::MouseButton button = Qt::NoButton;
    Qt::MouseButtons held;
    Qt::KeyboardModifiers modifiers;
    int key = 0;
    // The turn of a wheel event, zero for the other kinds.
    QPoint angle;
};

// Records input in the order of arrival. One log serves every window a test opens and does not
// note which window got an event, so tests clear it between steps.
class EventLog : public QObject {
public:
    std::vector<Delivered> events;

    // Reduces the log to its event types, so that a whole sequence can be compared at once,
    // including that nothing extra arrived.
    std::vector<QEvent::Type> types() const
    {
        std::vector<QEvent::Type> list;
        for (const Delivered& event : events)
            list.push_back(event.type);
        return list;
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: {
            // The event type decides the cast, so a new case label must go to the group whose
            // class Qt sends for that type.
            const auto* mouse = static_cast<QMouseEvent*>(event);
            events.push_back(
                {event->type(), mouse->position(), mouse->button(), mouse->buttons(), mouse->modifiers(), 0, {}});
            break;
        }
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            const auto* key = static_cast<QKeyEvent*>(event);
            events.push_back({event->type(), {}, Qt::NoButton, {}, key->modifiers(), key->key(), {}});
            break;
        }
        case QEvent::Wheel: {
            const auto* wheel = static_cast<QWheelEvent*>(event);
            events.push_back({event->type(), wheel->position(), Qt::NoButton, wheel->buttons(), wheel->modifiers(), 0,
                wheel->angleDelta()});
            break;
        }
        // Only the arrival is kept. What the text did is checked on the field that receives it.
        case QEvent::InputMethod:
            events.push_back({event->type(), {}, Qt::NoButton, {}, {}, 0, {}});
            break;
        // Exposure, focus, timer and similar events stay out, otherwise the exact counts and
        // sequences the tests expect would vary from run to run.
        default:
            break;
        }
        // Returning false lets the event go on to the window. With true the log would still fill,
        // but no control would react.
        return false;
    }
};

// The scene of most tests: a named button in an unnamed rectangle, a container placed outside
// the window with a child back inside it, a long label, controls with values, the assistant's
// own panel, a hidden item, a disabled button, a text field and a sign-in dialog (closed).
const char* const kScene = R"(
import QtQuick
import QtQuick.Controls
Window {
    width: 640; height: 480; visible: true; title: "Main"
    Rectangle {
        x: 10; y: 10; width: 200; height: 60; color: "grey"
        Button { objectName: "okButton"; x: 10; y: 10; width: 80; height: 40; text: "OK" }
    }
    Item {
        objectName: "farAway"; x: -2000; y: 100; width: 100; height: 100
        Rectangle { objectName: "backInView"; x: 2100; width: 50; height: 50 }
    }
    Text { objectName: "longLabel"; x: 300; y: 10; width: 100; height: 20; text: "x".repeat(300) }
    Slider { objectName: "slider"; x: 10; y: 200; width: 150; value: 0.25 }
    Button { objectName: "check"; x: 200; y: 200; checkable: true; checked: true; text: "Toggle" }
    ListView { objectName: "list"; x: 10; y: 260; width: 100; height: 60; model: 3; delegate: Item {} }
    Rectangle { objectName: "plain"; x: 400; y: 300; width: 40; height: 40 }
    Rectangle {
        objectName: "agentPanel"; x: 450; y: 100; width: 150; height: 150
        Button { objectName: "panelButton"; text: "Send" }
    }
    Rectangle { objectName: "hidden"; visible: false; x: 500; y: 400; width: 30; height: 30 }
    Button { objectName: "disabledButton"; x: 300; y: 400; width: 80; height: 40; enabled: false; text: "No" }
    TextField { objectName: "field"; x: 120; y: 400; width: 160; text: "hello world" }
    Popup { objectName: "accountLoginDialog"; x: 100; y: 100; width: 200; height: 100 }
}
)";

// Each test gets its own engine, registry and log, so neither ids nor events carry over from one
// test to the next.
class AgentUiTest : public ::testing::Test {
protected:
    // The windows go before the engine, and their scene graphs with them.
    void TearDown() override
    {
        for (const auto& window : windows)
            window->close();
        windows.clear();
        // Deleting the windows can leave objects queued for deferred deletion. They are flushed
        // here while the engine they may still use exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Builds a window from QML text and returns it ready for input, or null after recording a
    // failure. The fixture owns the window, so callers must not delete it. They assert the result
    // themselves, because a gtest ASSERT can only leave a function that returns void.
    QQuickWindow* open(const char* qml)
    {
        QQmlComponent component(&engine);
        component.setData(qml, QUrl());
        // Null both when the QML fails to compile, which errorString explains, and when its root
        // is not a window.
        auto* window = qobject_cast<QQuickWindow*>(component.create());
        EXPECT_NE(window, nullptr) << component.errorString().toStdString();
        if (!window)
            return nullptr;
        windows.emplace_back(window);
        // The filter goes on only after exposure, so input events that arrive while the window is
        // being shown are not counted as a result of an action.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        window->installEventFilter(&log);
        return window;
    }

    // Each call refreshes the registry as well as returning the listing, so it also changes which
    // element ids act() will accept.
    QJsonObject snapshot(bool image = false) { return uiSnapshot(registry, image); }

    // The listed item of that object name, or an empty object.
    QJsonObject listed(const QJsonObject& shot, const QString& name) const
    {
        // The first match wins, so object names in a scene should be unique. Since an empty object
        // means not listed, tests can use isEmpty() to prove that something was left out.
        for (const QJsonValue& item : shot.value(QStringLiteral("items")).toArray()) {
            if (item.toObject().value(QStringLiteral("name")).toString() == name)
                return item.toObject();
        }
        return {};
    }

    // Takes a fresh snapshot on each call and gives an empty string for an item that is not
    // listed. Ids fetched one after another stay usable together, because an item keeps its id
    // between listings.
    QString idOf(const QString& name) { return listed(snapshot(), name).value(QStringLiteral("id")).toString(); }

    QJsonObject act(QJsonObject request) { return uiAction(registry, request); }

    // Empty when the answer has no error, which lets the tables below use an empty string for an
    // expected success.
    static QString error(const QJsonObject& answer) { return answer.value(QStringLiteral("error")).toString(); }

    // Declared before the windows so that it is destroyed after them. QML objects must not outlive
    // their engine.
    QQmlEngine engine;
    std::vector<std::unique_ptr<QQuickWindow>> windows;
    // Shared by snapshots and actions, and the only link between the ids handed out and the items
    // they stand for.
    UiRegistry registry;
    EventLog log;
};

TEST_F(AgentUiTest, ListsWhatIsShownNamedLabelledOrClickable)
{
    QQuickWindow* window = open(kScene);
    ASSERT_TRUE(window);
    const QJsonObject shot = snapshot();
    ASSERT_TRUE(shot.value(QStringLiteral("ok")).toBool());
    const QJsonArray windowsListed = shot.value(QStringLiteral("windows")).toArray();
    ASSERT_EQ(windowsListed.size(), 1);
    // Compares the whole object, so an added or renamed member of the window entry fails here too.
    EXPECT_EQ(windowsListed.at(0).toObject(),
        (QJsonObject{{QStringLiteral("id"), uiObjectId(window)}, {QStringLiteral("title"), QStringLiteral("Main")},
            {QStringLiteral("width"), 640}, {QStringLiteral("height"), 480}}));

    const QJsonObject button = listed(shot, QStringLiteral("okButton"));
    EXPECT_EQ(button.value(QStringLiteral("text")).toString(), QStringLiteral("OK"));
    EXPECT_EQ(button.value(QStringLiteral("window")).toString(), uiObjectId(window));
    EXPECT_TRUE(button.value(QStringLiteral("enabled")).toBool());
    // Positions are given in window coordinates: 10 of the grey rectangle plus 10 of the button
    // make 20, on both axes.
    EXPECT_EQ(button.value(QStringLiteral("x")).toDouble(), 20);
    EXPECT_EQ(button.value(QStringLiteral("y")).toDouble(), 20);
    EXPECT_EQ(button.value(QStringLiteral("width")).toDouble(), 80);
    EXPECT_FALSE(button.value(QStringLiteral("type")).toString().isEmpty());
    EXPECT_TRUE(registry.contains(button.value(QStringLiteral("id")).toString()));

    // The unnamed grey rectangle carries nothing to act on.
    for (const QJsonValue& item : shot.value(QStringLiteral("items")).toArray()) {
        // An entry without a name can only be recognised by its place, here x 10 and width 200.
        const QJsonObject entry = item.toObject();
        EXPECT_FALSE(entry.value(QStringLiteral("name")).toString().isEmpty()
            && entry.value(QStringLiteral("text")).toString().isEmpty()
            && entry.value(QStringLiteral("x")).toDouble() == 10
            && entry.value(QStringLiteral("width")).toDouble() == 200);
    }
    // Off screen: the container is not listed, its child back inside the window is.
    EXPECT_TRUE(listed(shot, QStringLiteral("farAway")).isEmpty());
    // The container's -2000 plus the child's own 2100 gives 100. Being off screen must not cut a
    // container's whole subtree from the walk.
    EXPECT_EQ(listed(shot, QStringLiteral("backInView")).value(QStringLiteral("x")).toDouble(), 100);
    // The label holds 300 characters and the listing keeps the first 250.
    EXPECT_EQ(listed(shot, QStringLiteral("longLabel")).value(QStringLiteral("text")).toString(),
        QString(250, QLatin1Char('x')));
    // Four reasons to be left out: the assistant's own panel, a child inside that panel, an
    // invisible item and a closed popup.
    for (const char* name : {"agentPanel", "panelButton", "hidden", "accountLoginDialog"})
        EXPECT_TRUE(listed(shot, QLatin1String(name)).isEmpty()) << name;
    // A disabled control is still listed. The default of true makes the check fail if the item or
    // its member is missing, which would otherwise pass for disabled.
    EXPECT_FALSE(listed(shot, QStringLiteral("disabledButton")).value(QStringLiteral("enabled")).toBool(true));
}

TEST_F(AgentUiTest, ReportsValueMembersOnlyWhereTheItemHasThem)
{
    ASSERT_TRUE(open(kScene));
    const QJsonObject shot = snapshot();
    // Members that are written only for items having such a property. The test looks for each of
    // them on each item, so a stray member fails as well as a missing one.
    const QStringList optional{QStringLiteral("value"), QStringLiteral("checked"), QStringLiteral("currentIndex"),
        QStringLiteral("contentX"), QStringLiteral("contentY")};
    struct Case {
        const char* name;
        QStringList present;
    };
    const Case cases[] = {
        {"slider", {QStringLiteral("value")}},
        {"check", {QStringLiteral("checked")}},
        {"list", {QStringLiteral("currentIndex"), QStringLiteral("contentX"), QStringLiteral("contentY")}},
        {"plain", {}},
    };
    for (const Case& c : cases) {
        const QJsonObject item = listed(shot, QLatin1String(c.name));
        // Needed for the plain rectangle above all: it expects no optional member, and an item
        // that was not listed would meet that too.
        ASSERT_FALSE(item.isEmpty()) << c.name;
        for (const QString& member : optional)
            EXPECT_EQ(item.contains(member), c.present.contains(member)) << c.name << " " << member.toStdString();
    }
    EXPECT_DOUBLE_EQ(listed(shot, QStringLiteral("slider")).value(QStringLiteral("value")).toDouble(), 0.25);
    EXPECT_TRUE(listed(shot, QStringLiteral("check")).value(QStringLiteral("checked")).toBool());
    EXPECT_EQ(listed(shot, QStringLiteral("list")).value(QStringLiteral("currentIndex")).toInt(), 0);
}

TEST_F(AgentUiTest, AnOpenSignInDialogRefusesEverySnapshotAndAction)
{
    QQuickWindow* window = open(kScene);
    ASSERT_TRUE(window);
    // Fetched while the dialog is still closed. This also fills the registry, so the refusals
    // below cannot come from a missing listing.
    const QString button = idOf(QStringLiteral("okButton"));
    QObject* dialog = window->findChild<QObject*>(QStringLiteral("accountLoginDialog"));
    ASSERT_TRUE(dialog);
    dialog->setProperty("visible", true);
    // Asked twice, because the refusal must last as long as the dialog is open. The whole object
    // is compared, so it may carry no windows or items.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(snapshot(),
            (QJsonObject{{QStringLiteral("ok"), false},
                {QStringLiteral("error"), QStringLiteral("user_authentication_required")},
                {QStringLiteral("note"), QStringLiteral("The user must complete account authentication manually.")}}));
    }
    // The requests have a real window, a point inside it and a valid key, which leaves the dialog
    // as the cause of the refusal. The invented action gets the same error instead of
    // unknown_ui_action, so the dialog is checked before the action's name.
    for (const char* action : {"click", "key", "text", "wheel", "nonsense"}) {
        const QJsonObject request{{QStringLiteral("action"), QLatin1String(action)},
            {QStringLiteral("window"), uiObjectId(window)}, {QStringLiteral("x"), 5}, {QStringLiteral("y"), 5},
            {QStringLiteral("key"), QStringLiteral("A")}};
        EXPECT_EQ(error(act(request)), QStringLiteral("user_authentication_required")) << action;
    }
    EXPECT_TRUE(log.events.empty());
    dialog->setProperty("visible", false);
    EXPECT_TRUE(snapshot().value(QStringLiteral("ok")).toBool());
    // The item has the same id as before the dialog opened, so a refusal in between does not
    // renumber anything.
    EXPECT_TRUE(listed(snapshot(), QStringLiteral("okButton")).value(QStringLiteral("id")).toString() == button);
}

// The dialog here is a plain Rectangle instead of a Popup, and it sits in the panel whose content
// is normally skipped. The search for account dialogs must therefore enter the panel even though
// the listing does not.
TEST_F(AgentUiTest, AnAccountCentreShownAsAnItemRefusesTheListingEvenInsideTheAgentPanel)
{
    QQuickWindow* window = open(R"(
import QtQuick
Window { width: 300; height: 200; visible: true
    Rectangle { objectName: "named"; width: 50; height: 50 }
    Item { objectName: "agentPanel"; width: 200; height: 200
        Rectangle { objectName: "accountCenterDialog"; visible: false; width: 100; height: 100 } } }
)");
    ASSERT_TRUE(window);
    // While the dialog is invisible its mere presence does not block anything.
    EXPECT_FALSE(listed(snapshot(), QStringLiteral("named")).isEmpty());
    window->findChild<QObject*>(QStringLiteral("accountCenterDialog"))->setProperty("visible", true);
    EXPECT_EQ(error(snapshot()), QStringLiteral("user_authentication_required"));
    // A refused listing leaves nothing to act on.
    EXPECT_TRUE(registry.listed.isEmpty());
}

TEST_F(AgentUiTest, ARepeatedListingFollowsWhatEachItemNowShows)
{
    QQuickWindow* window = open(kScene);
    ASSERT_TRUE(window);
    // Kept for comparison: a listing that reused stored entries without reading the properties
    // again would return these old values below.
    const QJsonObject before = snapshot();
    QObject* label = window->findChild<QObject*>(QStringLiteral("longLabel"));
    QObject* slider = window->findChild<QObject*>(QStringLiteral("slider"));
    QObject* button = window->findChild<QObject*>(QStringLiteral("okButton"));
    label->setProperty("text", QStringLiteral("short"));
    slider->setProperty("value", 0.75);
    button->setProperty("x", 30);
    button->setProperty("enabled", false);
    const QJsonObject after = snapshot();
    EXPECT_EQ(
        listed(after, QStringLiteral("longLabel")).value(QStringLiteral("text")).toString(), QStringLiteral("short"));
    EXPECT_DOUBLE_EQ(listed(after, QStringLiteral("slider")).value(QStringLiteral("value")).toDouble(), 0.75);
    const QJsonObject moved = listed(after, QStringLiteral("okButton"));
    // The new x of 30 plus the rectangle's 10.
    EXPECT_EQ(moved.value(QStringLiteral("x")).toDouble(), 40);
    EXPECT_FALSE(moved.value(QStringLiteral("enabled")).toBool(true));
    // The id follows the object, not its place or state, so a caller may keep it across listings
    // while the item stays listed.
    EXPECT_EQ(
        moved.value(QStringLiteral("id")), listed(before, QStringLiteral("okButton")).value(QStringLiteral("id")));
    // What did not change is listed as before.
    EXPECT_EQ(listed(after, QStringLiteral("plain")), listed(before, QStringLiteral("plain")));
    // None of the four changes shows or hides an item, so the count must stay the same.
    EXPECT_EQ(
        after.value(QStringLiteral("items")).toArray().size(), before.value(QStringLiteral("items")).toArray().size());
}

TEST_F(AgentUiTest, TwoWindowsAreListedWithAPictureOfTheFirstOnly)
{
    QQuickWindow* first = open(kScene);
    QQuickWindow* second = open(R"(
import QtQuick
Window { width: 300; height: 200; visible: true; title: "Second"
    Rectangle { objectName: "secondItem"; width: 100; height: 100 } }
)");
    ASSERT_TRUE(first && second);
    const QJsonObject shot = snapshot(true);
    const QJsonArray listedWindows = shot.value(QStringLiteral("windows")).toArray();
    ASSERT_EQ(listedWindows.size(), 2);
    // Windows are listed in the order they were opened, which also decides whose picture is taken.
    EXPECT_EQ(listedWindows.at(0).toObject().value(QStringLiteral("id")).toString(), uiObjectId(first));
    EXPECT_EQ(listedWindows.at(1).toObject().value(QStringLiteral("id")).toString(), uiObjectId(second));
    EXPECT_EQ(
        listed(shot, QStringLiteral("secondItem")).value(QStringLiteral("window")).toString(), uiObjectId(second));

    const QString url = shot.value(QStringLiteral("imageUrl")).toString();
    const QString prefix = QStringLiteral("data:image/png;base64,");
    ASSERT_TRUE(url.startsWith(prefix));
    // The base64 data starts right after the prefix, and decoding it proves that the address holds
    // a real PNG.
    const QImage picture = QImage::fromData(QByteArray::fromBase64(url.mid(prefix.size()).toLatin1()), "PNG");
    // The picture is in device pixels: at a ratio of 2 the 640 by 480 window gives 1280 by 960.
    // The second window measures 300 by 200, so the size also tells which one was drawn.
    EXPECT_EQ(picture.size(), first->size() * first->devicePixelRatio());
}

TEST_F(AgentUiTest, RefusesStaleAndDisabledElementsWithoutAnEvent)
{
    QQuickWindow* window = open(kScene);
    ASSERT_TRUE(window);
    const QString label = idOf(QStringLiteral("longLabel"));
    const QString disabled = idOf(QStringLiteral("disabledButton"));
    // Hiding the label alone is not the point here. The snapshot that follows drops it from the
    // registry, which makes the id taken above stale.
    window->findChild<QObject*>(QStringLiteral("longLabel"))->setProperty("visible", false);
    snapshot();
    EXPECT_EQ(error(act({{QStringLiteral("action"), QStringLiteral("click")}, {QStringLiteral("id"), label}})),
        QStringLiteral("refresh_ui_snapshot_or_disabled"));
    // This button is in the latest listing, so here the refusal comes from its disabled state.
    // Both causes share one error text.
    EXPECT_EQ(error(act({{QStringLiteral("action"), QStringLiteral("click")}, {QStringLiteral("id"), disabled}})),
        QStringLiteral("refresh_ui_snapshot_or_disabled"));
    // A window id that matches no open window gets the same answer as a stale element.
    EXPECT_EQ(error(act({{QStringLiteral("action"), QStringLiteral("click")},
                  {QStringLiteral("window"), QStringLiteral("1")}})),
        QStringLiteral("refresh_ui_snapshot_or_disabled"));
    EXPECT_TRUE(log.events.empty());
    // Action names are case sensitive. The window is valid, so only the spelling can be at fault.
    EXPECT_EQ(error(act({{QStringLiteral("action"), QStringLiteral("Click")},
                  {QStringLiteral("window"), uiObjectId(window)}})),
        QStringLiteral("unknown_ui_action"));
}

TEST_F(AgentUiTest, ClickPointsAndTheWindowEdge)
{
    QQuickWindow* window = open(kScene);
    ASSERT_TRUE(window);
    const QString button = idOf(QStringLiteral("okButton"));
    const QString windowId = uiObjectId(window);
    struct Case {
        const char* what;
        QJsonObject request;
        QString error;
        QPointF point;
    };
    // The button starts at (20, 20) and measures 80 by 40, so its centre is 20 + 40 = 60 and 20 +
    // 20 = 40. One explicit coordinate is enough to give up the centre, and the missing one counts
    // as 0. The window's limits are inclusive: (640, 480) is accepted and 640.5 is not. A window
    // has no centre to fall back on, so a request without a point is refused.
    const Case cases[] = {
        {"the element's centre", {{QStringLiteral("id"), button}}, {}, {60, 40}},
        {"explicit coordinates win",
            {{QStringLiteral("id"), button}, {QStringLiteral("x"), 300}, {QStringLiteral("y"), 250}}, {}, {300, 250}},
        {"x without y", {{QStringLiteral("id"), button}, {QStringLiteral("x"), 300}}, {}, {300, 0}},
        {"the far corner is inside",
            {{QStringLiteral("window"), windowId}, {QStringLiteral("x"), 640}, {QStringLiteral("y"), 480}}, {},
            {640, 480}},
        {"half a pixel past it is not",
            {{QStringLiteral("window"), windowId}, {QStringLiteral("x"), 640.5}, {QStringLiteral("y"), 10}},
            QStringLiteral("outside_window"), {}},
        {"a window without a point", {{QStringLiteral("window"), windowId}}, QStringLiteral("outside_window"), {}},
    };
    for (const Case& c : cases) {
        log.events.clear();
        QJsonObject request = c.request;
        request.insert(QStringLiteral("action"), QStringLiteral("click"));
        const QJsonObject answer = act(request);
        EXPECT_EQ(error(answer), c.error) << c.what;
        // A refused click must send nothing at all, not even the move that would come first.
        if (!c.error.isEmpty()) {
            EXPECT_TRUE(log.events.empty()) << c.what;
            continue;
        }
        EXPECT_TRUE(answer.value(QStringLiteral("ok")).toBool()) << c.what;
        const std::vector<QEvent::Type> expected{
            QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease};
        // The move comes first so that the pointer is already at the point when the button goes
        // down. It is an ASSERT because the checks below index into the log.
        ASSERT_EQ(log.types(), expected) << c.what;
        for (const Delivered& event : log.events)
            EXPECT_EQ(event.point, c.point) << c.what;
        EXPECT_EQ(log.events[1].button, Qt::LeftButton);
        EXPECT_EQ(log.events[1].held, Qt::LeftButton);
        // On a release the button is no longer among those held.
        EXPECT_EQ(log.events[2].held, Qt::NoButton);
    }
}

TEST_F(AgentUiTest, MouseSequencesOfDragsDoubleClicksAndButtons)
{
    QQuickWindow* window = open(kScene);
    ASSERT_TRUE(window);
    const QString windowId = uiObjectId(window);
    // Sends one mouse action and leaves only its events in the log. The extra members arrive by
    // value, so adding to them does not touch the caller's object.
    auto mouse = [&](const char* action, double x, double y, QJsonObject more = {}) {
        log.events.clear();
        more.insert(QStringLiteral("action"), QLatin1String(action));
        more.insert(QStringLiteral("window"), windowId);
        more.insert(QStringLiteral("x"), x);
        more.insert(QStringLiteral("y"), y);
        return act(more);
    };

    EXPECT_TRUE(mouse("drag", 100, 100, {{QStringLiteral("toX"), 340}, {QStringLiteral("toY"), 100}})
                    .value(QStringLiteral("ok"))
                    .toBool());
    // One move to the start, one press, 24 moves with the button held and one release make 27.
    ASSERT_EQ(log.events.size(), 27u);
    for (int i = 1; i <= 24; ++i) {
        // Entries 0 and 1 are the first move and the press, so step i is at i + 1. The 240 pixels
        // split into 24 steps of 10: step 1 is at 110 and step 24 at 340.
        const Delivered& move = log.events[size_t(i) + 1];
        EXPECT_EQ(move.type, QEvent::MouseMove);
        EXPECT_DOUBLE_EQ(move.point.x(), 100 + 10 * i);
        EXPECT_EQ(move.held, Qt::LeftButton);
    }
    EXPECT_EQ(log.events.back().type, QEvent::MouseButtonRelease);
    EXPECT_EQ(log.events.back().point, QPointF(340, 100));

    // The start is valid but 700 lies beyond the width of 640. The press has been sent by the time
    // this is refused, so a release at the start point follows it and no button stays down.
    EXPECT_EQ(error(mouse("drag", 100, 100, {{QStringLiteral("toX"), 700}, {QStringLiteral("toY"), 100}})),
        QStringLiteral("outside_window"));
    EXPECT_EQ(log.types(),
        (std::vector<QEvent::Type>{QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease}));
    EXPECT_EQ(log.events.back().point, QPointF(100, 100));

    mouse("doubleClick", 50, 50);
    // The second press arrives as a double click event in place of a normal press, and each of the
    // two is followed by its own release.
    EXPECT_EQ(log.types(),
        (std::vector<QEvent::Type>{QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
            QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}));

    // Modifiers are passed as the number of the Qt flag, and 0x04000000 is Qt::ControlModifier.
    mouse("click", 50, 50,
        {{QStringLiteral("button"), QStringLiteral("right")}, {QStringLiteral("modifiers"), 0x04000000}});
    EXPECT_EQ(log.events[1].button, Qt::RightButton);
    EXPECT_EQ(log.events[1].modifiers, Qt::ControlModifier);
    // Unknown values fall back instead of failing: "Right" with a capital counts as the left
    // button, and 1.5, not being a whole number, as no modifier.
    mouse("click", 50, 50, {{QStringLiteral("button"), QStringLiteral("Right")}, {QStringLiteral("modifiers"), 1.5}});
    EXPECT_EQ(log.events[1].button, Qt::LeftButton);
    EXPECT_EQ(log.events[1].modifiers, Qt::NoModifier);

    // A wheel turn is not held to the window: without a point it goes to (-1, -1).
    log.events.clear();
    EXPECT_TRUE(act({{QStringLiteral("action"), QStringLiteral("wheel")}, {QStringLiteral("window"), windowId},
                        {QStringLiteral("deltaY"), -120}})
                    .value(QStringLiteral("ok"))
                    .toBool());
    ASSERT_EQ(log.events.size(), 1u);
    EXPECT_EQ(log.events[0].point, QPointF(-1, -1));
    // Only deltaY was given, so the horizontal part is 0.
    EXPECT_EQ(log.events[0].angle, QPoint(0, -120));
}

TEST_F(AgentUiTest, KeysAndTextGoToTheFocusedField)
{
    QQuickWindow* window = open(kScene);
    ASSERT_TRUE(window);
    const QString field = idOf(QStringLiteral("field"));
    const QString windowId = uiObjectId(window);

    // The number is Qt::ShiftModifier, yet the events below carry Control alone: for a key the
    // modifiers come from the key text, and the separate member has no effect.
    EXPECT_TRUE(act({{QStringLiteral("action"), QStringLiteral("key")}, {QStringLiteral("window"), windowId},
                        {QStringLiteral("key"), QStringLiteral("Ctrl+A")}, {QStringLiteral("modifiers"), 0x02000000}})
                    .value(QStringLiteral("ok"))
                    .toBool());
    ASSERT_EQ(log.types(), (std::vector<QEvent::Type>{QEvent::KeyPress, QEvent::KeyRelease}));
    for (const Delivered& event : log.events) {
        EXPECT_EQ(event.key, Qt::Key_A);
        EXPECT_EQ(event.modifiers, Qt::ControlModifier);
    }
    log.events.clear();
    // An empty text and an unknown key name are both refused before any press is sent.
    for (const char* key : {"", "NotAKey"}) {
        EXPECT_EQ(error(act({{QStringLiteral("action"), QStringLiteral("key")}, {QStringLiteral("window"), windowId},
                      {QStringLiteral("key"), QLatin1String(key)}})),
            QStringLiteral("invalid_key"))
            << key;
    }
    EXPECT_TRUE(log.events.empty());

    // The field gets the focus, and the committed text replaces its selection.
    QObject* input = window->findChild<QObject*>(QStringLiteral("field"));
    ASSERT_TRUE(input);
    // Selects "hello", the first five characters, so that the text sent next has something to
    // replace. The call goes by name because the field is known here only as a QObject.
    QMetaObject::invokeMethod(input, "select", Q_ARG(int, 0), Q_ARG(int, 5));
    // 12003 characters in all. The first 10000 are expected to arrive, all of them 'a', followed
    // by the " world" that was not selected.
    const QString typed = QString(11995, QLatin1Char('a')) + QStringLiteral("bcdefXYZ");
    EXPECT_TRUE(act({{QStringLiteral("action"), QStringLiteral("text")}, {QStringLiteral("id"), field},
                        {QStringLiteral("text"), typed}})
                    .value(QStringLiteral("ok"))
                    .toBool());
    EXPECT_TRUE(input->property("activeFocus").toBool());
    EXPECT_EQ(input->property("text").toString(), typed.left(10000) + QStringLiteral(" world"));
}

} // namespace
