import QtQuick
import Tesk
import "CanvasGizmo.js" as CanvasGizmo

// The target rectangle of a text's motion tracking over the whole canvas. While the inspector
// is picking, a drag spans a new target; each release or cancel ends the picking.
Item {
    id: overlay

    required property InspectorPanel inspector
    required property bool playerFullscreen
    readonly property var tracking: Program.editor.textTracking || ({})
    readonly property var region: CanvasGizmo.trackingRegion(tracking.rect)
    property point first: Qt.point(0, 0)
    property point last: Qt.point(0, 0)

    objectName: "textTrackingTargetOverlay"
    visible: inspector.textTrackingPageActive && tracking.enabled === true && tracking.mode === 1
             && !playerFullscreen && !Program.editor.assetPreviewActive

    Rectangle {
        objectName: "textTrackingTargetRect"
        x: trackerArea.pressed ? Math.min(overlay.first.x, overlay.last.x) : overlay.region.x * overlay.width
        y: trackerArea.pressed ? Math.min(overlay.first.y, overlay.last.y) : overlay.region.y * overlay.height
        width: trackerArea.pressed ? Math.abs(overlay.last.x - overlay.first.x) : overlay.region.width * overlay.width
        height: trackerArea.pressed ? Math.abs(overlay.last.y - overlay.first.y) : overlay.region.height * overlay.height
        radius: 3
        color: Tone.color("#1487edc4")
        border.width: 2
        border.color: Tone.accent
    }

    MouseArea {
        id: trackerArea

        function clamped(mouse) {
            var p = CanvasGizmo.clampPoint(mouse.x, mouse.y, overlay.width, overlay.height)
            return Qt.point(p.x, p.y)
        }

        objectName: "textTrackingPickArea"
        anchors.fill: parent
        enabled: overlay.inspector.textTrackingPicking && overlay.tracking.busy !== true
        cursorShape: Qt.CrossCursor
        preventStealing: true
        onPressed: mouse => {
            overlay.first = clamped(mouse)
            overlay.last = overlay.first
        }
        onPositionChanged: mouse => {
            overlay.last = clamped(mouse)
        }
        onReleased: mouse => {
            overlay.last = clamped(mouse)
            var rect = CanvasGizmo.trackingRect(overlay.first, overlay.last, overlay.width, overlay.height)
            if (rect)
                Program.editor.setTextTracking({ rect: rect })
            overlay.inspector.textTrackingPicking = false
        }
        onCanceled: overlay.inspector.textTrackingPicking = false
    }
}
