pragma ComponentBehavior: Bound
import QtQuick
import Tesk
import "WorkspaceCuts.js" as WorkspaceCuts

// The five custom layouts: four empty slots that the window fills with its panels, placed
// from three cut positions the user drags. The cuts of every mode last while the window lives.
// Right to left the layout is shown as in a mirror: the cuts keep the left-to-right fractions
// the user set, so switching the language back shows the very same layout.
Item {
    id: workspace

    required property int mode
    property real gap: 5
    property var cuts: [0.3, 0.8, 0.6]
    property var memories: ({})
    property int previousMode: 0

    readonly property Item assetsHost: assetsSlot
    readonly property Item playerHost: playerSlot
    readonly property Item inspectorHost: inspectorSlot
    readonly property Item timelineHost: timelineSlot

    readonly property var slotAreas: WorkspaceCuts.rectangles(mode, cuts)
    readonly property var handles: WorkspaceCuts.handles(mode, cuts)
    readonly property bool mirrored: LayoutMirroring.enabled

    function rectangles() {
        return WorkspaceCuts.rectangles(mode, cuts)
    }

    function configure(newMode, reset) {
        var state = WorkspaceCuts.configure({ cuts: cuts, memories: memories, previousMode: previousMode }, newMode, reset)
        memories = state.memories
        previousMode = state.previousMode
        cuts = state.cuts
    }

    component Slot: Item {
        required property int slotIndex
        readonly property var geometry: WorkspaceCuts.slotGeometry(workspace.slotAreas[slotIndex], workspace.width,
                                                                   workspace.height, workspace.gap)
        x: WorkspaceCuts.shownX(geometry, workspace.width, workspace.mirrored)
        y: geometry.y
        width: geometry.width
        height: geometry.height
    }

    Slot {
        id: assetsSlot
        objectName: "customAssetsSlot"
        slotIndex: 0
    }

    Slot {
        id: playerSlot
        objectName: "customPlayerSlot"
        slotIndex: 1
    }

    Slot {
        id: inspectorSlot
        objectName: "customInspectorSlot"
        slotIndex: 2
    }

    Slot {
        id: timelineSlot
        objectName: "customTimelineSlot"
        slotIndex: 3
    }

    Repeater {
        model: 3

        delegate: Rectangle {
            id: handleItem

            required property int index
            readonly property var handleData: workspace.handles[index]
            readonly property var geometry: WorkspaceCuts.handleGeometry(handleData, workspace.width, workspace.height,
                                                                         workspace.gap)

            objectName: "customLayoutHandle-" + handleData.cut
            x: WorkspaceCuts.shownX(geometry, workspace.width, workspace.mirrored)
            y: geometry.y
            width: geometry.width
            height: geometry.height
            z: 5
            radius: 2
            color: handleArea.pressed ? Tone.accentMuted : handleArea.containsMouse ? Tone.accentShade : "transparent"

            MouseArea {
                id: handleArea
                anchors.fill: parent
                hoverEnabled: true
                preventStealing: true
                cursorShape: WorkspaceCuts.vertical(handleItem.handleData) ? Qt.SizeHorCursor : Qt.SizeVerCursor
                onPositionChanged: mouse => {
                    if (!pressed || workspace.width <= 0 || workspace.height <= 0)
                        return
                    var point = mapToItem(workspace, mouse.x, mouse.y)
                    var across = workspace.mirrored ? workspace.width - point.x : point.x
                    var value = WorkspaceCuts.vertical(handleItem.handleData) ? across / workspace.width
                                                                              : point.y / workspace.height
                    workspace.cuts = WorkspaceCuts.dragged(workspace.cuts, handleItem.handleData.cut, value)
                }
            }
        }
    }
}
