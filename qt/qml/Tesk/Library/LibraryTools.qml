import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tesk

// The tool row above a library tab: close or open every section, and the search text the page
// applies to its own lists.
RowLayout {
    id: tools

    property alias query: search.text

    signal expandAll(bool value)

    Layout.fillWidth: true
    spacing: 4

    InspectorActionButton {
        objectName: "collapseLibrary"
        Layout.preferredWidth: 26
        text: "▴"
        ToolTip.visible: hovered
        ToolTip.text: qsTr("收起所有栏目")
        onClicked: tools.expandAll(false)
    }

    InspectorActionButton {
        objectName: "expandLibrary"
        Layout.preferredWidth: 26
        text: "▾"
        ToolTip.visible: hovered
        ToolTip.text: qsTr("展开所有栏目")
        onClicked: tools.expandAll(true)
    }

    TextField {
        id: search
        objectName: "search"
        Layout.fillWidth: true
        Layout.minimumWidth: 0
        implicitHeight: 28
        placeholderText: qsTr("搜索")
        selectByMouse: true
        color: Tone.color("#d7e2eb")
        placeholderTextColor: Tone.color("#6f7f8d")
        font.pixelSize: Tone.px(11)
        background: Rectangle {
            radius: 6
            color: Tone.color("#17212b")
            border.color: Tone.color("#465a69")
        }
    }
}
