import QtQuick
import QtQuick.Layouts
import Tesk

// A labelled choice bound to one text style value, stored as the index of the choice.
RowLayout {
    id: row

    required property InspectorHost host
    property string label: ""
    property string propertyKey: ""
    property var choices: []
    readonly property int currentIndex: {
        var stored = Number(Program.editor.textStyle[propertyKey])
        return isFinite(stored) ? Math.round(stored) : 0
    }

    Layout.fillWidth: true
    spacing: 6

    RowLabel {
        text: row.label
    }

    ChoiceButton {
        id: button
        objectName: "textChoice-" + row.propertyKey
        Layout.fillWidth: true
        shown: row.choices[row.currentIndex] !== undefined ? row.choices[row.currentIndex] : ""
        onClicked: menu.toggleFrom(button)
    }

    ChoiceMenu {
        id: menu
        objectName: "textChoiceMenu-" + row.propertyKey
        labels: row.choices
        checks: row.choices.map(function(choice, index) { return index === row.currentIndex })
        onChosen: index => {
            var values = {}
            values[row.propertyKey] = index
            Program.editor.setTextProperties(values)
        }
    }

    HelpHint {
        helpKey: row.propertyKey
        label: row.label
    }
}
