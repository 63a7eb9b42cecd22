import QtQuick
import QtQuick.Controls
import Tesk
import "MenuLayout.js" as MenuLayout

// The menu of every title-bar menu, context menu and option list. It is as wide as its widest
// shown row, opens and closes without animation and closes itself once the pointer has left it.
Menu {
    id: menu

    // Counts as part of the menu for the hover guard; set by toggleFrom.
    property Item hoverAnchor: null
    // False hides this menu's entry in a parent menu.
    property bool layoutVisible: true
    readonly property PopupHoverGuard hoverGuard: PopupHoverGuard {
        popup: menu
        anchor: menu.hoverAnchor
    }

    readonly property var layoutSize: MenuLayout.size(shownRows(), leftPadding + rightPadding, topPadding + bottomPadding)

    overlap: 0
    padding: 6
    implicitWidth: layoutSize.width
    implicitHeight: layoutSize.height
    enter: Transition {}
    exit: Transition {}

    delegate: DarkMenuItem {
        layoutVisible: subMenu === null || (subMenu as DarkMenu)?.layoutVisible !== false
    }

    background: Rectangle {
        radius: 10
        color: Tone.panel
        border.color: Tone.lineSoft
    }

    // Opens the menu as a drop-down of a button, or closes it when it is open (whichever
    // button asks).
    function toggleFrom(button, offsetX, offsetY) {
        if (visible) {
            close()
            return
        }
        hoverAnchor = button
        parent = button
        modal = false
        closePolicy = Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
        x = offsetX === undefined ? 0 : offsetX
        y = offsetY === undefined ? button.height : offsetY
        open()
    }

    function shownRows() {
        var rows = []
        for (var i = 0; i < count; ++i)
            rows.push(itemAt(i))
        return rows
    }
}
