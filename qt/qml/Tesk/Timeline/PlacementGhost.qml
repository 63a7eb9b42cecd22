import QtQuick
import Tesk

// One planned clip of a drop, drawn in the row its plan names.
Rectangle {
    id: ghost

    required property var canvas
    property var segment: ({})
    // False draws the ghost without height at the top (an effect plan without a placed row).
    property bool placed: true
    readonly property var view: canvas.view
    readonly property real scale: canvas.timelineView.pixelsPerSecond

    x: (segment.start || 0) / 1000 * scale - view.contentX
    y: placed ? canvas.previewY(segment) - view.contentY : 0
    width: Math.max(2, (segment.length || 0) / 1000 * scale)
    height: placed ? canvas.previewHeight(segment) : 0
    radius: 4
    color: Tone.color("#80949aa2")
    border.color: Tone.color("#d1d6dc")
    border.width: 1

    Text {
        anchors.fill: parent
        anchors.margins: 6
        elide: Text.ElideRight
        textFormat: Text.PlainText
        font.pixelSize: Tone.px(11)
        color: Tone.color("#f3f5f7")
        text: ghost.segment.name || ""
    }
}
