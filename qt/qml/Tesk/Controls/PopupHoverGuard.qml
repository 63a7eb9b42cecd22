import QtQuick
import QtQuick.Templates as T
import "HoverGuardTicks.js" as HoverGuardTicks
import Tesk

// Closes a popup once the pointer has stayed away from it (and from its anchor) for three
// ticks in a row, so a pointer that only slips out for a moment keeps it open.
Timer {
    id: guard

    property T.Popup popup: null
    property Item anchor: null
    property int outsideTicks: 0

    interval: 50
    repeat: true
    running: popup !== null && popup.visible
    onRunningChanged: outsideTicks = 0
    onTriggered: tick()

    function tick() {
        if (!popup)
            return
        var step = HoverGuardTicks.next(outsideTicks, Program.editor.preferences.popupContainsPointer(popup, anchor))
        outsideTicks = step.ticks
        if (step.close)
            popup.close()
    }
}
