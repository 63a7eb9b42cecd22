import QtQuick
import QtQuick.Layouts
import Tesk

// A labelled choice bound to one clip value: the menu below the button sends the code of the
// picked choice.
RowLayout {
    id: row

    required property InspectorHost host
    property string label: ""
    property string propertyKey: ""
    property var choices: []
    property var codes: []
    property bool animation: false
    readonly property int currentIndex: Math.max(0, codes.indexOf(host.clipValues[propertyKey]))

    Layout.fillWidth: true
    spacing: 6

    RowLabel {
        text: row.label
    }

    ChoiceButton {
        id: button
        objectName: "effectChoice-" + row.propertyKey
        Layout.fillWidth: true
        shown: row.choices.length > 0 ? row.choices[row.currentIndex] : ""
        onClicked: row.host.openBelow(menu, button)
    }

    ChoiceMenu {
        id: menu
        objectName: "effectChoiceMenu-" + row.propertyKey
        labels: row.choices
        checks: row.choices.map(function(choice, index) { return index === row.currentIndex })
        onChosen: index => row.host.setValue(row.propertyKey, row.codes[index])
    }

    KeyButton {
        host: row.host
        group: row.propertyKey
        visible: row.animation
    }

    HelpHint {
        helpKey: row.propertyKey
        label: row.label
    }
}
