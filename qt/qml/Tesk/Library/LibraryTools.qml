import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tesk

// The tool row above a library tab: close or open every section, and the search text the page
// applies to its own lists.
RowLayout {
    id: tools

    property alias query: search.text
    readonly property alias searchField: search
    // The handles of the three controls; each page that shows the row names its own.
    property string collapseName: "collapseLibrary"
    property string expandName: "expandLibrary"
    property string searchName: "search"

    signal expandAll(bool value)

    Layout.fillWidth: true
    spacing: 4

    InspectorActionButton {
        objectName: tools.collapseName
        Layout.preferredWidth: 26
        text: "▴"
        ToolTip.visible: hovered
        ToolTip.text: qsTr("收起所有栏目")
        onClicked: tools.expandAll(false)
    }

    InspectorActionButton {
        objectName: tools.expandName
        Layout.preferredWidth: 26
        text: "▾"
        ToolTip.visible: hovered
        ToolTip.text: qsTr("展开所有栏目")
        onClicked: tools.expandAll(true)
    }

    TextField {
        id: search
        objectName: tools.searchName
        Layout.fillWidth: true
        Layout.minimumWidth: 0
        implicitHeight: 28
        placeholderText: qsTr("搜索")
        Accessible.name: placeholderText
        selectByMouse: true
        color: Tone.label
        placeholderTextColor: Tone.mutedDark
        font.pixelSize: Tone.px(11)
        background: Rectangle {
            radius: 6
            color: Tone.night
            border.color: Tone.slate
        }
    }
}
