import QtQuick
import Tesk

// The inspector panel: the inspector in a panel rectangle that the window moves between its
// slot, the right drawer and the custom workspace.
Rectangle {
    id: inspectorSlot
    required property var window
    readonly property alias inspector: inspectorItem

    objectName: "settingsPanel"
    anchors.fill: parent
    color: window.panelBackground
    radius: window.panelRadius
    clip: true

    InspectorPanel {
        id: inspectorItem
        anchors.fill: parent
        workspaceWindow: inspectorSlot.window
        focusItem: inspectorSlot.window.activeFocusItem
    }
}
