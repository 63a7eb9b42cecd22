import QtQuick
import Tesk

// The inspector at rest: the members the editor window and the player read, with no page
// open and no tool chosen, until the inspector itself is built.
Item {
    property var workspaceWindow: null
    property Item focusItem: null

    property bool effectDragging: false
    readonly property bool effectPageActive: false
    readonly property bool editingText: false
    readonly property bool beautyPage: false
    readonly property string beautyTool: ""
    readonly property real beautyBrushSize: 25
    readonly property real beautyStrength: 50
    readonly property bool beautyProtect: true
    readonly property string mattePage: ""
    property string matteTool: ""
    readonly property var clipValues: ({})
    readonly property var matteShape: null
    readonly property real matteBrushSize: 12
    readonly property bool textTrackingPageActive: false
    property bool textTrackingPicking: false
    readonly property var seamSelection: ({})
    readonly property real transitionDragDurationMs: 0

    function effectSelectionContains(item, x, y) {
        return false
    }

    PanelHeader {
        width: parent.width

        Text {
            x: 14
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("属性")
            color: Tone.color("#bac4cf")
            font.pixelSize: Tone.px(12)
        }
    }
}
