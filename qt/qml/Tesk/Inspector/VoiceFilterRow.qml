pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tesk

// One row of the narration panel's voice filter: its caption, a button with the chosen option
// and the menu of options. A file of its own, so that the filter popup's contentItem stays
// deferred while the button opens its menu by id.
RowLayout {
    id: filterRow

    // { caption, key, options: [{ id, name }] }
    required property var modelData
    // The id of the option in force, and its name as the button shows it.
    property string chosen: ""
    property string shown: ""

    signal optionChosen(string option)

    spacing: 6

    Text {
        text: filterRow.modelData.caption
        textFormat: Text.PlainText
        color: Tone.color("#afbdcd")
        font.pixelSize: Tone.px(11)
        Layout.preferredWidth: 64
    }

    ChoiceButton {
        id: optionButton
        objectName: "voiceFilter-" + filterRow.modelData.key
        Layout.fillWidth: true
        shown: filterRow.shown
        onClicked: optionMenu.toggleFrom(optionButton)
    }

    ChoiceMenu {
        id: optionMenu
        objectName: "voiceFilterMenu-" + filterRow.modelData.key
        labels: filterRow.modelData.options.map(function(option) { return option.name })
        checks: filterRow.modelData.options.map(function(option) { return option.id === filterRow.chosen })
        onChosen: index => filterRow.optionChosen(filterRow.modelData.options[index].id)
    }
}
