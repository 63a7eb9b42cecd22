import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tesk

// A text setting of a mask shape: one line or a wrapping area. A commit sends the text cut to
// 1024 characters, and only when it differs from what the field showed (the stored text, or the
// fallback the renderer draws for a missing one); the field then shows what the clip kept.
ColumnLayout {
    id: matteText

    required property InspectorHost host
    property string title: ""
    property string propertyKey: ""
    property string fallback: ""
    property bool multiline: false
    readonly property var stored: host.clipValues[propertyKey]
    readonly property string shown: stored === undefined || stored === null ? fallback : String(stored)
    readonly property int maximumLength: 1024

    Layout.fillWidth: true
    spacing: 4

    function commit(text) {
        var next = String(text).substring(0, maximumLength)
        if (next !== shown)
            host.setValue(propertyKey, next)
        rebind()
    }

    function rebind() {
        line.text = Qt.binding(function() { return matteText.shown })
        area.text = Qt.binding(function() { return matteText.shown })
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 6

        RowLabel {
            text: matteText.title
            Layout.fillWidth: true
            Layout.maximumWidth: 10000
        }

        KeyButton {
            host: matteText.host
            group: matteText.propertyKey
        }
    }

    InlineField {
        id: line
        objectName: "matteTextLine-" + matteText.propertyKey
        visible: !matteText.multiline
        Layout.fillWidth: true
        horizontalAlignment: TextInput.AlignLeft
        maximumLength: 32767
        text: matteText.shown
        onEditingFinished: matteText.commit(text)
    }

    Rectangle {
        visible: matteText.multiline
        Layout.fillWidth: true
        Layout.preferredHeight: 62
        radius: 4
        color: Tone.panelDeep
        border.color: area.activeFocus ? Tone.accent : Tone.line

        ScrollView {
            anchors.fill: parent
            anchors.margins: 3

            TextArea {
                id: area
                objectName: "matteTextArea-" + matteText.propertyKey
                text: matteText.shown
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                selectByMouse: true
                color: Tone.textDim
                selectionColor: Tone.selection
                selectedTextColor: Tone.white
                font.pixelSize: Tone.px(12)
                padding: 2
                background: null
                onActiveFocusChanged: {
                    if (!activeFocus)
                        matteText.commit(text)
                }
                Keys.onPressed: event => {
                    if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
                            && (event.modifiers & Qt.ControlModifier)) {
                        event.accepted = true
                        area.focus = false
                    }
                }
            }
        }
    }
}
