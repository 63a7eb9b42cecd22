import QtQuick
import Tesk

// A ticked menu entry whose tick follows `shown`: a click would flip the tick by itself, so the
// binding is put back after the entry's action ran.
DarkMenuItem {
    id: entry

    property bool shown: false

    signal chosen

    checkable: true
    checked: shown
    onTriggered: {
        chosen()
        checked = Qt.binding(function() { return entry.shown })
    }
}
