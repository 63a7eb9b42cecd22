import QtQuick
import Tesk

// A user-centre field that shows a value of the user record and follows it until the user
// types into it.
AccountField {
    id: field

    property var recordValue
    property bool typedInto: false

    function recordText() {
        return typeof recordValue === "string" ? recordValue : ""
    }

    // Shows the record again and follows it, dropping what was typed.
    function reload() {
        typedInto = false
        text = recordText()
    }

    centreLook: true
    // Assigned, not bound: a binding would overwrite what the user typed.
    Component.onCompleted: text = recordText()
    onTextEdited: typedInto = true
    onRecordValueChanged: {
        if (!typedInto)
            text = recordText()
    }
}
