import QtQuick
import QtQuick.Controls
import QtTest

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
            return anchor === undefined ? preferences.popupContainsPointer(popup)
                                        : preferences.popupContainsPointer(popup, anchor)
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
}
