pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tesk

// A menu of one choice among labelled entries, the ones `checks` marks shown ticked. Entries
// are named after the menu's object name, "-" and their index.
DarkMenu {
    id: choiceMenu

    property var labels: []
    property var checks: []

    signal chosen(int index)

    // One entry per label, kept while the count holds: a change of language or of the ticked
    // entry rewrites the entries' texts and ticks instead of making every entry anew.
    Instantiator {
        model: choiceMenu.labels.length

        delegate: DarkMenuItem {
            required property int index

            objectName: choiceMenu.objectName + "-" + index
            text: String(choiceMenu.labels[index])
            checkable: true
            checked: choiceMenu.checks[index] === true
            // The ticks follow the model, not the press.
            onTriggered: {
                var chosenIndex = index
                checked = Qt.binding(function() { return choiceMenu.checks[index] === true })
                choiceMenu.chosen(chosenIndex)
            }
        }

        onObjectAdded: (index, object) => choiceMenu.insertItem(index, object)
        onObjectRemoved: (index, object) => choiceMenu.removeItem(object)
    }
}
