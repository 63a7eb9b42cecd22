import QtQuick
import Tesk

// The button of a choice row: the current choice and " ▾"; it opens its menu below itself.
InspectorButton {
    id: button

    property string shown: ""

    text: shown + " ▾"
}
