pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tesk
import Tesk.Media
import "TimelineTime.js" as Time
import "../Editor/EditorText.js" as EditorText

// The time ruler over the tracks: ticks and labels for the visible stretch, a click seeks, and
// the timeline markers as amber diamonds that drag to whole frames.
Item {
    id: ruler

    required property var canvas
    readonly property TimelineView timelineView: canvas.timelineView
    readonly property var view: canvas.view
    readonly property real timeScale: view.contentWidth * 1000 / timelineView.timelineExtent
    readonly property var tickSet: Time.ticks(timeScale, view.contentX, width)
    readonly property real majorStep: Time.majorStep(timeScale)
    readonly property alias markerMenu: markerActions

    objectName: "timelineRuler"
    clip: true

    Repeater {
        model: ruler.tickSet.count

        Item {
            required property int index
            readonly property int tick: ruler.tickSet.first + index
            readonly property bool major: tick % 5 === 0

            x: tick * ruler.tickSet.spacing - ruler.view.contentX
            width: 1
            height: ruler.height

            Rectangle {
                anchors.bottom: parent.bottom
                width: 1
                height: parent.major ? 10 : 5
                color: Tone.color("#687482")
            }

            Text {
                x: 3
                y: 1
                visible: parent.major
                text: parent.major ? EditorText.time(parent.tick / 5 * ruler.majorStep * 1000) : ""
                color: Tone.muted
                font.pixelSize: Tone.px(10)
            }
        }
    }

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Tone.color("#343c45")
    }

    MouseArea {
        objectName: "timelineRulerSeekArea"
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        enabled: Program.editor.editing && !Program.editor.busy
        onClicked: mouse => {
            if (mouse.button === Qt.RightButton)
                rulerMenu.popup()
            else
                ruler.canvas.seekAtX(mouse.x + ruler.canvas.trackOffset)
        }
    }

    Repeater {
        model: TimelineRowWindow {
            rows: Program.editor.markerRows
            fromMs: ruler.canvas.clipRangeFromMs
            toMs: ruler.canvas.clipRangeToMs
        }

        Item {
            id: marker

            required property real time
            required property int number
            property real temporaryTime: time

            objectName: "timelineMarker"
            x: (markerDrag.pressed ? temporaryTime : time) / 1000 * ruler.timelineView.pixelsPerSecond - ruler.view.contentX - 7
            y: 11
            z: 4
            width: 14
            height: 14

            Rectangle {
                anchors.centerIn: parent
                width: 8
                height: 8
                rotation: 45
                scale: markerDrag.containsMouse ? 1.3 : 1
                color: Tone.color("#e8b865")

                Behavior on scale {
                    NumberAnimation {
                        duration: 70
                    }
                }
            }

            MouseArea {
                id: markerDrag

                property real pressX: 0
                property real initialTime: 0

                objectName: "timelineMarkerDrag"
                anchors.fill: parent
                acceptedButtons: Qt.LeftButton | Qt.RightButton
                hoverEnabled: true
                preventStealing: true
                cursorShape: Qt.SizeHorCursor
                onPressed: mouse => {
                    initialTime = marker.time
                    marker.temporaryTime = initialTime
                    pressX = mapToItem(ruler, mouse.x, mouse.y).x
                    if (mouse.button === Qt.RightButton) {
                        markerActions.markerTime = marker.time
                        markerActions.popup()
                    }
                }
                onPositionChanged: mouse => {
                    if (!(mouse.buttons & Qt.LeftButton))
                        return
                    marker.temporaryTime = Time.markerTime(initialTime, mapToItem(ruler, mouse.x, mouse.y).x - pressX,
                                                           ruler.timelineView.pixelsPerSecond, Program.editor.frameRate,
                                                           Program.editor.timelineLimit)
                }
                onReleased: mouse => {
                    if (mouse.button === Qt.LeftButton)
                        Program.editor.moveMarker(initialTime, Math.round(marker.temporaryTime))
                }
            }

            // Marker descriptions come from project files: plain text.
            ToolTip {
                id: markerTip
                visible: markerDrag.containsMouse && !markerDrag.pressed
                delay: 350
                text: {
                    var description = Program.editor.markerDescription(marker.time)
                    return qsTr("标记 %1 · %2").arg(marker.number).arg(EditorText.time(marker.time))
                            + (description !== "" ? "\n" + description : "")
                }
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
        id: rulerMenu
        objectName: "rulerContextMenu"

        DarkMenuItem {
            objectName: "removeAllTimelineMarkers"
            text: qsTr("移除所有标记")
            enabled: Program.editor.markers.length > 0
            onTriggered: Program.editor.removeAllMarkers()
        }
    }

    DarkMenu {
        id: markerActions

        property real markerTime: 0

        objectName: "markerContextMenu"

        DarkMenuItem {
            objectName: "removeTimelineMarker"
            text: qsTr("移除标记")
            onTriggered: Program.editor.removeMarker(markerActions.markerTime)
        }

        DarkMenuItem {
            text: qsTr("移除所有标记")
            onTriggered: Program.editor.removeAllMarkers()
        }
    }
}
