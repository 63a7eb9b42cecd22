import QtQuick
import QtQuick.Controls
import QtTest
import Tesk
import "Find.js" as Find

Item {
    id: root
    width: 1200
    height: 800

    Rectangle {
        id: firstButton
        x: 20
        y: 20
        width: 60
        height: 28
    }

    Rectangle {
        id: secondButton
        x: 400
        y: 20
        width: 60
        height: 28
    }

    DarkMenu {
        id: menu

        DarkMenuItem {
            id: shortItem
            text: "短"
        }
        DarkMenuItem {
            id: longItem
            text: "一个相当长的菜单项文字"
        }
        DarkMenuItem {
            id: checkItem
            text: "短"
            checkable: true
        }
        DarkMenu {
            id: subMenu
            title: "更多"
            DarkMenuItem {
                text: "子项"
            }
        }
    }

    Component {
        id: hiddenSubMenu
        DarkMenu {
            title: "隐藏的子菜单"
            layoutVisible: false
            DarkMenuItem {
                text: "x"
            }
        }
    }

    Component {
        id: plainItem
        DarkMenuItem {}
    }

    TestCase {
        name: "DarkMenu"
        when: windowShown

        function pointAt(item, x, y) {
            testCursor.moveTo(item.mapToGlobal(x, y))
        }

        // Rows measure their texts while their menu is open, as a user sees it.
        function openMenu() {
            menu.toggleFrom(firstButton)
            tryCompare(menu, "opened", true)
        }

        function rowsHeight() {
            var height = 0
            for (var i = 0; i < menu.count; ++i)
                height += menu.itemAt(i).layoutVisible ? menu.itemAt(i).implicitHeight : 0
            return height
        }

        function cleanup() {
            subMenu.close()
            menu.close()
            tryCompare(menu, "visible", false)
            shortItem.layoutVisible = true
            longItem.layoutVisible = true
            longItem.text = "一个相当长的菜单项文字"
            checkItem.layoutVisible = true
            subMenu.layoutVisible = true
            pointAt(root, 1100, 700)
        }

        function test_toggleFromOpensBelowTheButton() {
            menu.toggleFrom(firstButton)
            tryCompare(menu, "opened", true)
            compare(menu.parent, firstButton)
            compare(menu.hoverAnchor, firstButton)
            compare(menu.x, 0)
            compare(menu.y, firstButton.height)
            verify(!menu.modal)
            compare(menu.closePolicy, Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent)
        }

        function test_toggleFromUsesTheOffsets() {
            menu.toggleFrom(firstButton, 12, 40)
            tryCompare(menu, "opened", true)
            compare(menu.x, 12)
            compare(menu.y, 40)
        }

        function test_toggleFromAnotherButtonCloses() {
            pointAt(firstButton, 10, 10)
            menu.toggleFrom(firstButton)
            tryCompare(menu, "opened", true)
            menu.toggleFrom(secondButton)
            tryCompare(menu, "visible", false)
            compare(menu.parent, firstButton)
            pointAt(secondButton, 10, 10)
            menu.toggleFrom(secondButton)
            tryCompare(menu, "opened", true)
            compare(menu.parent, secondButton)
            compare(menu.hoverAnchor, secondButton)
        }

        function test_sizeFollowsTheShownRows() {
            openMenu()
            compare(menu.implicitHeight, 12 + 4 * 30)
            compare(menu.implicitHeight, 12 + rowsHeight())
            var widest = Math.max(shortItem.implicitWidth, longItem.implicitWidth, checkItem.implicitWidth,
                                  menu.itemAt(3).implicitWidth)
            compare(menu.implicitWidth, Math.ceil(widest) + 12)

            longItem.layoutVisible = false
            compare(longItem.height, 0)
            verify(!longItem.visible)
            compare(menu.implicitHeight, 12 + 3 * 30)
            widest = Math.max(shortItem.implicitWidth, checkItem.implicitWidth, menu.itemAt(3).implicitWidth)
            compare(menu.implicitWidth, Math.ceil(widest) + 12)
        }

        function test_allRowsHiddenLeavesThePadding() {
            shortItem.layoutVisible = false
            longItem.layoutVisible = false
            checkItem.layoutVisible = false
            subMenu.layoutVisible = false
            compare(menu.implicitHeight, 12)
            compare(menu.implicitWidth, 12)
        }

        function test_hiddenSubMenuRemovesItsEntry() {
            var entry = menu.itemAt(3)
            compare(entry.subMenu, subMenu)
            verify(entry.layoutVisible)
            subMenu.layoutVisible = false
            verify(!entry.layoutVisible)
            compare(menu.implicitHeight, 12 + 3 * 30)
        }

        function test_insertedAndRemovedSubMenus() {
            var extra = hiddenSubMenu.createObject(menu)
            menu.insertMenu(1, extra)
            compare(menu.count, 5)
            compare(menu.itemAt(1).subMenu, extra)
            verify(!menu.itemAt(1).layoutVisible)
            compare(menu.implicitHeight, 12 + 4 * 30)
            extra.layoutVisible = true
            compare(menu.implicitHeight, 12 + 5 * 30)
            menu.removeMenu(extra)
            compare(menu.count, 4)
            compare(menu.implicitHeight, 12 + 4 * 30)
            extra.destroy()
        }

        function test_checkableAndSwatchWidths() {
            openMenu()
            compare(checkItem.implicitWidth - shortItem.implicitWidth, 16)
            var swatchItem = plainItem.createObject(root, { text: "短", swatch: "#ff0000" })
            compare(swatchItem.implicitWidth - shortItem.implicitWidth, 20)
            var clearSwatch = plainItem.createObject(root, { text: "短", swatch: "#00ff0000" })
            compare(clearSwatch.implicitWidth, shortItem.implicitWidth)
            compare(menu.itemAt(3).implicitWidth - plainItem.createObject(root, { text: "更多" }).implicitWidth, 16)
        }

        // A closed menu neither lays out nor measures its rows' texts (a change of language
        // would otherwise measure every row of every closed menu); open, it is as wide as its
        // widest row and follows a change of text.
        function test_closedRowsMeasureAndDrawTheirTextOnlyWhileOpen() {
            var label = Find.children(longItem.contentItem, function(object) {
                return object.elide === Text.ElideRight
            })[0]
            compare(label.text, "")
            var closedWidth = menu.implicitWidth
            compare(longItem.implicitWidth, shortItem.implicitWidth, "no text measured while closed")
            openMenu()
            compare(label.text, "一个相当长的菜单项文字")
            verify(longItem.implicitWidth > checkItem.implicitWidth)
            verify(menu.implicitWidth > closedWidth)
            compare(menu.width, menu.implicitWidth)
            var openWidth = menu.implicitWidth
            longItem.text = "更长的一个相当长的菜单项文字"
            compare(label.text, "更长的一个相当长的菜单项文字")
            verify(menu.implicitWidth > openWidth)
            compare(menu.width, menu.implicitWidth)
            menu.close()
            tryCompare(menu, "visible", false)
            compare(label.text, "")
            compare(menu.implicitWidth, closedWidth)
        }

        function test_swatchSquareBeforeTheText() {
            var swatchItem = plainItem.createObject(root, { text: "红", swatch: "#ff0000", width: 160 })
            var square = Find.children(swatchItem.contentItem, function(object) { return object.radius === 3 })[0]
            verify(square.visible)
            compare(square.x, 6)
            compare(square.width, 13)
            verify(Qt.colorEqual(square.color, "#ff0000"))
            var label = Find.children(swatchItem.contentItem, function(object) { return object.text === "红" })[0]
            compare(label.leftPadding, 26)
            swatchItem.checkable = true
            compare(square.x, 22)
            compare(label.leftPadding, 42)
        }

        function test_checkedLook() {
            checkItem.checked = true
            menu.toggleFrom(firstButton)
            tryCompare(menu, "opened", true)
            compare(checkItem.indicator.text, "✓")
            verify(Qt.colorEqual(checkItem.background.color, "#304b40"))
            checkItem.checked = false
            compare(checkItem.indicator.text, "")
            verify(Qt.colorEqual(checkItem.background.color, "transparent"))
        }

        function test_hoverGuardWatchesTheMenu() {
            compare(menu.hoverGuard.popup, menu)
            menu.toggleFrom(firstButton)
            tryCompare(menu, "opened", true)
            compare(menu.hoverGuard.anchor, firstButton)
            verify(menu.hoverGuard.running)
            pointAt(root, 1100, 700)
            tryCompare(menu, "visible", false)
        }

        function test_openSubMenuKeepsBothOpen() {
            pointAt(firstButton, 10, 10)
            menu.toggleFrom(firstButton)
            tryCompare(menu, "opened", true)
            mouseClick(menu.itemAt(3))
            tryCompare(subMenu, "opened", true)
            pointAt(subMenu.contentItem, 10, 10)
            verify(!menu.contentItem.contains(menu.contentItem.mapFromGlobal(testCursor.position())))
            // Far more than three ticks of both guards.
            wait(400)
            verify(menu.visible)
            verify(subMenu.visible)
            pointAt(root, 1100, 700)
            tryCompare(menu, "visible", false)
        }

        function test_findsRowsByName() {
            longItem.objectName = "longRow"
            compare(Find.child(menu, "longRow"), longItem)
            compare(Find.child(menu, "noSuchRow"), null)
        }
    }
}
