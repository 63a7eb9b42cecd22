import QtQuick
import QtQuick.Controls
import QtTest
import Tesk

Item {
    id: root
    width: 1200
    height: 800

    // A 30 × 28 button that opens a menu with a submenu to its side.
    Rectangle {
        id: smallButton
        x: 20
        y: 20
        width: 30
        height: 28

        Popup {
            id: menu
            x: 0
            y: 40
            padding: 10
            closePolicy: Popup.NoAutoClose
            background: Rectangle { implicitWidth: 220; implicitHeight: 160 }
            contentItem: Item { implicitWidth: 200; implicitHeight: 140 }

            Popup {
                id: submenu
                x: 240
                y: 0
                padding: 0
                closePolicy: Popup.NoAutoClose
                background: Rectangle { implicitWidth: 120; implicitHeight: 90 }
                contentItem: Item { implicitWidth: 120; implicitHeight: 90 }
            }
        }
    }

    // A bar too wide to keep a menu open.
    Rectangle {
        id: wideBar
        x: 20
        y: 400
        width: 700
        height: 28
    }

    QtObject {
        id: notAnItem
    }

    // A second small button whose popup the component under test guards.
    Rectangle {
        id: guardedButton
        x: 800
        y: 20
        width: 30
        height: 28

        Popup {
            id: guardedPopup
            x: 0
            y: 40
            padding: 10
            closePolicy: Popup.NoAutoClose
            background: Rectangle { implicitWidth: 220; implicitHeight: 160 }
            contentItem: Item { implicitWidth: 200; implicitHeight: 140 }
        }
    }

    PopupHoverGuard {
        id: guard
        popup: guardedPopup
        anchor: guardedButton
    }

    Component {
        id: transientPopup
        Popup {
            closePolicy: Popup.NoAutoClose
            background: Rectangle { implicitWidth: 50; implicitHeight: 50 }
            contentItem: Item { implicitWidth: 50; implicitHeight: 50 }
        }
    }

    TestCase {
        name: "PopupHoverGuard"
        when: windowShown

        function pointAt(item, x, y) {
            testCursor.moveTo(item.mapToGlobal(x, y))
        }

        function inside(popup, anchor) {
            return anchor === undefined ? editor.preferences.popupContainsPointer(popup)
                                        : editor.preferences.popupContainsPointer(popup, anchor)
        }

        function init() {
            menu.open()
            tryCompare(menu, "opened", true)
        }

        function cleanup() {
            submenu.close()
            menu.close()
            tryCompare(menu, "visible", false)
            tryCompare(submenu, "visible", false)
        }

        function test_cursorCanBeMoved() {
            testCursor.moveTo(Qt.point(321, 123))
            compare(testCursor.position(), Qt.point(321, 123))
        }

        function test_backgroundAndContent() {
            pointAt(menu.background, 3, 3) // in the padding, outside the content item
            verify(!menu.contentItem.contains(menu.contentItem.mapFromGlobal(testCursor.position())))
            verify(inside(menu))
            pointAt(menu.contentItem, 100, 70)
            verify(inside(menu))
            pointAt(root, 1100, 700)
            verify(!inside(menu))
        }

        function test_smallAnchorKeepsTheMenuOpen() {
            pointAt(smallButton, 15, 14)
            verify(inside(menu, smallButton))
            // Without an anchor the popup's parent item counts.
            verify(inside(menu))
            // An anchor that is not an item is ignored, and the parent is not used then.
            verify(!inside(menu, notAnItem))
        }

        function test_wideAnchorNeverCounts() {
            pointAt(wideBar, 300, 14)
            verify(!inside(menu, wideBar))
            pointAt(smallButton, 15, 14)
            verify(!inside(menu, wideBar))
        }

        function test_openSubmenuCountsOnceItsGuardHasAsked() {
            submenu.open()
            tryCompare(submenu, "opened", true)
            pointAt(submenu.contentItem, 60, 45)
            verify(!menu.contentItem.contains(menu.contentItem.mapFromGlobal(testCursor.position())))
            verify(inside(submenu))
            verify(inside(menu))
            // The parent menu is not inside the submenu.
            pointAt(menu.contentItem, 20, 20)
            verify(inside(menu))
            verify(!inside(submenu, notAnItem))
            // A closed submenu never counts.
            pointAt(submenu.contentItem, 60, 45)
            submenu.close()
            tryCompare(submenu, "visible", false)
            verify(!inside(menu))
        }

        function test_closedPopupIsNeverInside() {
            pointAt(menu.contentItem, 100, 70)
            verify(inside(menu))
            menu.close()
            tryCompare(menu, "visible", false)
            verify(!inside(menu, notAnItem))
        }

        function test_destroyedPopupsAreForgotten() {
            // Object child of the menu, drawn beside it.
            var nested = transientPopup.createObject(menu, { parent: menu.contentItem, x: 240, y: 0 })
            nested.open()
            tryCompare(nested, "opened", true)
            pointAt(nested.contentItem, 25, 25)
            verify(inside(nested))
            verify(inside(menu))
            nested.destroy()
            wait(0)
            tryVerify(function() { return !inside(menu) })
        }
    }

    TestCase {
        name: "PopupHoverGuardComponent"
        when: windowShown

        function pointAt(item, x, y) {
            testCursor.moveTo(item.mapToGlobal(x, y))
        }

        function init() {
            pointAt(guardedButton, 10, 10)
            guardedPopup.open()
            tryCompare(guardedPopup, "opened", true)
            pointAt(guardedPopup.contentItem, 20, 20)
        }

        function cleanup() {
            guardedPopup.close()
            tryCompare(guardedPopup, "visible", false)
        }

        // The ticks below run synchronously: the guard's own timer only fires while the
        // test waits, so each case decides every tick itself.
        function test_closesOnTheThirdOutsideTick() {
            verify(guard.running)
            pointAt(root, 1100, 700)
            guard.tick()
            guard.tick()
            compare(guard.outsideTicks, 2)
            verify(guardedPopup.visible)
            guard.tick()
            compare(guard.outsideTicks, 0)
            tryCompare(guardedPopup, "visible", false)
            verify(!guard.running)
        }

        function test_returnWithinTwoTicksKeepsItOpen() {
            pointAt(root, 1100, 700)
            guard.tick()
            guard.tick()
            pointAt(guardedPopup.contentItem, 50, 50)
            guard.tick()
            compare(guard.outsideTicks, 0)
            pointAt(root, 1100, 700)
            guard.tick()
            guard.tick()
            verify(guardedPopup.visible)
        }

        function test_smallAnchorCountsAsInside() {
            pointAt(guardedButton, 10, 10)
            for (var i = 0; i < 5; ++i)
                guard.tick()
            compare(guard.outsideTicks, 0)
            verify(guardedPopup.visible)
        }

        function test_countStartsAgainWhenTheGuardRestarts() {
            pointAt(root, 1100, 700)
            guard.tick()
            guard.tick()
            guardedPopup.close()
            tryCompare(guard, "running", false)
            compare(guard.outsideTicks, 0)
        }

        function test_timerClosesAPopupThePointerLeft() {
            pointAt(root, 1100, 700)
            tryCompare(guardedPopup, "visible", false)
        }
    }
}
