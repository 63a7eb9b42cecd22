import QtQuick
import QtQuick.Controls
import Tesk

// A menu of one choice among labelled entries, the ones `checks` marks shown ticked. Entries
// are named after the menu's object name, "-" and their index.
DarkMenu {
    id: menu

    property var labels: []
    property var checks: []
    readonly property var entries: labels.map(function(label, index) {
        return { name: objectName + "-" + index, text: String(label), checked: checks[index] === true, index: index }
    })

    signal chosen(int index)

    Instantiator {
        model: menu.entries

        delegate: DarkMenuItem {
            required property var modelData

            objectName: modelData.name
            text: modelData.text
            checkable: true
            checked: modelData.checked
            // The ticks follow the model, not the press.
            onTriggered: {
                var index = modelData.index
                checked = Qt.binding(function() { return modelData.checked })
                menu.chosen(index)
            }
        }

        onObjectAdded: (index, object) => menu.insertItem(index, object)
        onObjectRemoved: (index, object) => menu.removeItem(object)
    }
}
