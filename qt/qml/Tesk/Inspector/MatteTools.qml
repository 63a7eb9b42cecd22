pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tesk

// The painting tools of the on-canvas matte editor: each button takes the tool, or gives it
// back when it is already the current one.
GridLayout {
    id: tools

    required property InspectorHost host
    readonly property var options: [
        ["smartBrush", qsTr("✧\n智能画笔")], ["smartErase", qsTr("✧\n智能橡皮")],
        ["erase", qsTr("◇\n橡皮")], ["brush", qsTr("✎\n画笔")]
    ]

    Layout.fillWidth: true
    columns: 4
    columnSpacing: 4
    rowSpacing: 4

    Repeater {
        model: tools.options

        delegate: ChoiceToggle {
            required property var modelData

            objectName: "matteTool-" + modelData[0]
            Layout.fillWidth: true
            Layout.preferredWidth: 40
            implicitHeight: 38
            topPadding: 1
            bottomPadding: 1
            text: modelData[1]
            chosen: tools.host.matteTool === modelData[0]
            onClicked: tools.host.matteTool = chosen ? "" : modelData[0]
        }
    }
}
