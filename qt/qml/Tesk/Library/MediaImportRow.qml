import QtQuick
import QtQuick.Layouts
import Tesk

// The imports section's note and its import button.
RowLayout {
    id: row

    required property string kind
    required property DarkFileDialog dialog

    spacing: 6

    Text {
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        text: qsTr("所有工程均可使用")
        color: Tone.color("#9daebc")
        font.pixelSize: Tone.px(10)
    }

    InspectorActionButton {
        objectName: "importLibrary-" + row.kind
        text: qsTr("导入")
        onClicked: row.dialog.open()
    }
}
