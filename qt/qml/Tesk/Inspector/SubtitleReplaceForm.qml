pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tesk

// The inside of the subtitle editor's find-and-replace popup: what to find (the list's search
// until edited here), what to put instead, and the two ways to apply it. A file of its own, so
// that the popup's contentItem stays deferred while the buttons read the fields by id.
ColumnLayout {
    id: form

    // The list's search text, which the find field follows until it is edited.
    required property string searchText
    property bool findEdited: false

    signal replaceAsked(string action, string query, string value)

    spacing: 6

    TextField {
        id: findField
        objectName: "subtitleFindField"
        Layout.fillWidth: true
        placeholderText: qsTr("查找文本")
        Binding on text {
            when: !form.findEdited
            value: form.searchText
            restoreMode: Binding.RestoreNone
        }
        selectByMouse: true
        color: Tone.label
        font.pixelSize: Tone.px(11)
        onTextEdited: form.findEdited = true
        background: Rectangle {
            radius: 5
            color: Tone.color("#18212b")
            border.color: Tone.color("#526174")
        }
    }

    TextField {
        id: replaceField
        objectName: "subtitleReplaceField"
        Layout.fillWidth: true
        placeholderText: qsTr("替换为")
        selectByMouse: true
        color: Tone.label
        font.pixelSize: Tone.px(11)
        background: Rectangle {
            radius: 5
            color: Tone.color("#18212b")
            border.color: Tone.color("#526174")
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 6

        InspectorActionButton {
            objectName: "subtitleReplaceSelected"
            Layout.fillWidth: true
            enabled: findField.text !== ""
            text: qsTr("替换所选")
            onClicked: form.replaceAsked("replaceSelected", findField.text, replaceField.text)
        }

        InspectorActionButton {
            objectName: "subtitleReplaceAll"
            Layout.fillWidth: true
            enabled: findField.text !== ""
            text: qsTr("全部替换")
            onClicked: form.replaceAsked("replace", findField.text, replaceField.text)
        }
    }
}
