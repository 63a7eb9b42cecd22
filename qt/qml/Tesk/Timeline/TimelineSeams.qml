pragma ComponentBehavior: Bound
import QtQuick
import Tesk
import Tesk.Media
import "TimelineTime.js" as Time

// The transitions at the seams of main-track clips: labelled blocks centred on each cut that
// select on a click, offer removal on a right click, and resize from either edge.
Item {
    id: overlay

    required property var canvas
    readonly property TimelineView timelineView: canvas.timelineView
    readonly property var view: canvas.view

    objectName: "seamOverlay"
    x: canvas.trackOffset
    y: 32
    width: view.width
    height: view.height
    clip: true

    Repeater {
        model: TimelineRowWindow {
            rows: Program.editor.seamRows
            fromMs: overlay.canvas.clipRangeFromMs
            toMs: overlay.canvas.clipRangeToMs
        }

        Rectangle {
            id: seam

            required property string seamId
            required property real time
            required property int lane
            required property real duration
            required property real maximum
            required property string name
            property real dragLength: 0
            readonly property real scale: overlay.timelineView.pixelsPerSecond
            readonly property real shownLength: Time.seamShownLength(dragLength, overlay.timelineView.transitionDragDurationMs,
                                                                      overlay.timelineView.seamSelectionId === seamId,
                                                                      duration)
            readonly property bool selected: Program.editor.selectedTransition.id === seamId
            readonly property bool locked: overlay.canvas.trackState(false, lane).locked === true

            objectName: "timelineTransition-" + seamId
            width: Time.seamWidth(shownLength, scale)
            x: time / 1000 * scale - overlay.view.contentX - width / 2
            y: overlay.canvas.rowY(false, lane) - overlay.view.contentY + 5
            height: Math.max(16, overlay.canvas.rowHeight(false, lane) - 10)
            radius: 5
            color: "#b341796f"
            border.color: selected ? "#eafff8" : "#81cdc4"

            Text {
                anchors.fill: parent
                anchors.margins: 6
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: Tone.px(10)
                text: seam.name
            }

            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.LeftButton | Qt.RightButton
                onPressed: mouse => {
                    seam.forceActiveFocus()
                    Program.editor.selectTransition(seam.seamId)
                    if (mouse.button === Qt.RightButton)
                        seamMenu.popup()
                }
            }

            Repeater {
                model: [-1, 1]

                MouseArea {
                    required property var modelData
                    readonly property int side: modelData
                    property real pressX: 0
                    property real initial: 0

                    objectName: "timelineTransitionEdge-" + (side < 0 ? "left" : "right")
                    width: Math.min(8, seam.width / 2)
                    height: seam.height
                    x: side < 0 ? 0 : seam.width - width
                    cursorShape: Qt.SizeHorCursor
                    preventStealing: true
                    enabled: !seam.locked
                    onPressed: mouse => {
                        seam.forceActiveFocus()
                        pressX = mapToItem(overlay, mouse.x, mouse.y).x
                        initial = seam.shownLength
                        Program.editor.selectTransition(seam.seamId)
                    }
                    onPositionChanged: mouse => {
                        if (pressed)
                            seam.dragLength = Time.seamDragLength(initial, mapToItem(overlay, mouse.x, mouse.y).x - pressX,
                                                                  side, seam.scale, seam.maximum)
                    }
                    onReleased: {
                        var length = seam.shownLength
                        var id = seam.seamId
                        seam.dragLength = 0
                        if (length !== 0)
                            Program.editor.changeTransition(id, Math.round(length))
                    }
                    onCanceled: seam.dragLength = 0
                }
            }

            DarkMenu {
                id: seamMenu

                DarkMenuItem {
                    text: qsTr("删除转场")
                    onTriggered: Program.editor.removeTransition(seam.seamId)
                }
            }
        }
    }
}
