pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tesk
import "ClipMarkers.js" as Markers

// The clip's own markers as small diamonds along its top edge: dragged along the clip, moved
// on release, and removed one or all from their menu. Offsets are ms from the clip's start.
Item {
    id: strip

    required property var clipData
    required property real timeScale
    property bool locked: false

    anchors.fill: parent
    z: 60

    Repeater {
        model: strip.clipData.markers || []

        Item {
            id: marker

            required property var modelData
            required property int index
            readonly property real offset: modelData
            property real liveOffset: offset
            property real pressX: 0

            objectName: "clipMarker-" + strip.clipData.id + "-" + offset
            x: Markers.markerX(liveOffset, strip.timeScale, strip.width)
            y: 0
            width: Markers.markerWidth
            height: 12

            function rebind() {
                liveOffset = Qt.binding(function() { return marker.offset })
            }

            Rectangle {
                readonly property real side: markerArea.containsMouse ? 9 : 7
                x: (marker.width - side) / 2
                y: 2
                width: side
                height: side
                rotation: 45
                radius: 1
                color: Tone.color("#efb44f")
                border.color: Tone.color("#fff0bb")
            }

            MouseArea {
                id: markerArea

                objectName: "clipMarkerArea"
                anchors.fill: parent
                acceptedButtons: Qt.LeftButton | Qt.RightButton
                hoverEnabled: true
                preventStealing: true
                cursorShape: strip.locked ? Qt.ArrowCursor : Qt.SizeHorCursor


                onPressed: mouse => {
                    marker.pressX = mapToItem(strip, mouse.x, mouse.y).x
                    if (mouse.button === Qt.RightButton) {
                        markerMenu.offset = marker.offset
                        markerMenu.popup()
                    }
                }
                onPositionChanged: mouse => {
                    if (!(mouse.buttons & Qt.LeftButton) || strip.locked)
                        return
                    marker.liveOffset = Markers.draggedOffset(marker.offset, marker.pressX, mapToItem(strip, mouse.x, mouse.y).x,
                                                              strip.timeScale, strip.clipData.length)
                }
                onReleased: mouse => {
                    if (mouse.button !== Qt.LeftButton || marker.liveOffset === marker.offset)
                        return
                    // A refused move puts the marker back; an accepted one rebuilds the markers.
                    if (!Program.editor.editClipMarker(strip.clipData.id, "move", marker.offset, marker.liveOffset))
                        marker.rebind()
                }
                onCanceled: marker.rebind()
            }

            // The clip's name comes from project files: plain text.
            ToolTip {
                id: markerTip
                objectName: "clipMarkerTip"
                visible: markerArea.containsMouse && !markerArea.pressed
                delay: 400
                text: qsTr("素材标记 %1  ·  %2  /  片段内 %3").arg(marker.index + 1)
                      .arg(Markers.stamp(strip.clipData.start + marker.offset)).arg(Markers.stamp(marker.offset)) + "\n"
                      + (strip.clipData.name || strip.clipData.text || "")
                contentItem: Text {
                    text: markerTip.text
                    textFormat: Text.PlainText
                    color: Tone.textLight
                    font.pixelSize: Tone.px(11)
                }
            }
        }
    }

    DarkMenu {
        id: markerMenu

        property real offset: 0

        objectName: "clipMarkerContextMenu"

        DarkMenuItem {
            objectName: "removeClipMarker"
            text: qsTr("移除标记")
            enabled: !strip.locked
            onTriggered: Program.editor.editClipMarker(strip.clipData.id, "remove", markerMenu.offset, markerMenu.offset)
        }

        DarkMenuItem {
            objectName: "removeAllClipMarkers"
            text: qsTr("移除该素材所有标记")
            enabled: !strip.locked
            onTriggered: Program.editor.editClipMarker(strip.clipData.id, "clear", markerMenu.offset, markerMenu.offset)
        }
    }
}
