import QtQuick
import QtQuick.Controls
import Tesk

// A one-line name field as wide as its text. Escape brings back the text it had when it took
// focus; Enter leaves it. The owner writes the model when editing finishes and binds the text
// to the model again, so the field shows what the model kept.
TextField {
    id: field

    // The inspector's width, which the field never exceeds.
    property real availableWidth: 344
    property string focusText: ""

    implicitHeight: 30
    implicitWidth: Math.min(Math.max(metrics.advanceWidth + 24, 60), 320, Math.max(60, availableWidth - 24))
    maximumLength: 120
    enabled: !Program.editor.busy
    horizontalAlignment: TextInput.AlignHCenter
    verticalAlignment: TextInput.AlignVCenter
    selectByMouse: true
    color: Tone.textDim
    selectionColor: Tone.selection
    selectedTextColor: Tone.white
    font.pixelSize: Tone.px(12)
    padding: 4

    TextMetrics {
        id: metrics
        font: field.font
        text: field.text
    }

    background: Rectangle {
        radius: 4
        color: field.activeFocus ? Tone.fieldEditing : "transparent"
        border.color: field.activeFocus ? Tone.accent : "transparent"
    }

    onActiveFocusChanged: {
        if (activeFocus)
            focusText = text
    }
    Keys.onEscapePressed: {
        text = focusText
        focus = false
    }
    Keys.onReturnPressed: focus = false
    Keys.onEnterPressed: focus = false
}
