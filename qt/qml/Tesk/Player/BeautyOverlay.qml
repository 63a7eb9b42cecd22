import QtQuick
import Tesk
import "CanvasOverlays.js" as Overlays

// The faces and bodies found at the playhead over the selected layer's picture, while the beauty
// page is open: a click selects them (Ctrl adds), and with a brush tool a drag on a selected one
// becomes a beauty stroke, sent at most once per 16 ms with its last sample always sent.
Item {
    id: overlay

    // Empty for selection; a face tool ("slim", "smooth", "blemish") or a body tool ("stretch",
    // "bodySlim", "scale").
    property string tool: ""
    property real brushSize: 25
    property real strength: 50
    property bool protect: true
    readonly property bool bodyTool: Overlays.bodyTool(tool)
    readonly property var targets: visible ? (Program.editor.beautyTargets || []) : []
    // The last stroke sample not yet sent: { x, y, dx, dy }.
    property var pending: null

    function contains(ring, x, y) {
        return Overlays.contains(ring, x, y)
    }

    function hitAt(x, y, kind) {
        return Overlays.hitAt(targets, x / Math.max(1, width), y / Math.max(1, height), kind)
    }

    function applyPending() {
        if (!pending)
            return
        var sample = pending
        pending = null
        Program.editor.appendBeautyStroke(tool, sample.x, sample.y, sample.dx, sample.dy, brushSize / 100, strength / 100, protect)
    }

    Timer {
        id: throttle
        interval: 16
        repeat: false
        onTriggered: overlay.applyPending()
    }

    Repeater {
        model: overlay.targets

        delegate: Canvas {
            id: outline

            required property var modelData
            readonly property var bounds: Overlays.outlineBounds(modelData)
            readonly property bool selected: modelData.selected === true

            objectName: "beautyTarget-" + modelData.kind + "-" + modelData.id
            z: modelData.kind === "faces" ? 2 : 1
            x: Math.floor(bounds.x * overlay.width) - 3
            y: Math.floor(bounds.y * overlay.height) - 3
            width: Math.ceil(bounds.width * overlay.width) + 7
            height: Math.ceil(bounds.height * overlay.height) + 7
            renderTarget: Canvas.Image

            onWidthChanged: requestPaint()
            onHeightChanged: requestPaint()
            onAvailableChanged: requestPaint()

            Connections {
                target: Program.editor.preferences
                function onChanged() {
                    outline.requestPaint()
                }
            }

            onPaint: {
                var context = getContext("2d")
                context.reset()
                context.strokeStyle = Tone.color(selected ? "#75edb0" : "#ee6975")
                context.lineJoin = "round"
                var regions = modelData.regions || {}
                var parts = selected ? ["outline", "eyes", "brows", "nose", "mouth"] : ["outline"]
                for (var p = 0; p < parts.length; ++p) {
                    var rings = regions[parts[p]] || []
                    context.lineWidth = parts[p] === "outline" ? 1.6 : 1.05
                    context.globalAlpha = parts[p] === "outline" ? 1 : 0.65
                    for (var r = 0; r < rings.length; ++r) {
                        var ring = rings[r]
                        if (ring.length < 3)
                            continue
                        context.beginPath()
                        for (var i = 0; i < ring.length; ++i) {
                            var px = ring[i][0] * overlay.width - x
                            var py = ring[i][1] * overlay.height - y
                            if (i === 0)
                                context.moveTo(px, py)
                            else
                                context.lineTo(px, py)
                        }
                        context.closePath()
                        context.stroke()
                    }
                }
            }
        }
    }

    MouseArea {
        objectName: "beautySelectionArea"
        anchors.fill: parent
        z: 4
        acceptedButtons: Qt.LeftButton
        preventStealing: true
        enabled: !Program.editor.playing && overlay.tool === ""
        onClicked: mouse => {
            var hit = overlay.hitAt(mouse.x, mouse.y, "")
            if (hit)
                Program.editor.selectBeautyObject(hit.id, (mouse.modifiers & Qt.ControlModifier) !== 0, hit.kind)
            else
                Program.editor.clearBeautySelection()
        }
    }

    MouseArea {
        id: brushArea

        // The target being stroked, or null.
        property var target: null
        property point origin

        objectName: "beautyBrushArea"
        anchors.fill: parent
        z: 5
        acceptedButtons: Qt.LeftButton
        hoverEnabled: true
        preventStealing: true
        cursorShape: Qt.CrossCursor
        enabled: !Program.editor.playing && overlay.tool !== ""

        onPressed: mouse => {
            target = null
            var hit = overlay.hitAt(mouse.x, mouse.y, "")
            if (!hit) {
                Program.editor.clearBeautySelection()
                return
            }
            Program.editor.selectBeautyObject(hit.id, (mouse.modifiers & Qt.ControlModifier) !== 0, hit.kind)
            if (hit.kind !== Overlays.toolKind(overlay.tool))
                return
            // A Ctrl press may just have taken the target out of the selection.
            var now = (Program.editor.beautyTargets || []).filter(function(entry) {
                return entry.id === hit.id && entry.kind === hit.kind && entry.selected === true
            })
            if (now.length === 0)
                return
            target = now[0]
            origin = Qt.point(mouse.x, mouse.y)
            Program.editor.beginBeautyStroke()
        }
        onPositionChanged: mouse => {
            if (!target || !pressed)
                return
            overlay.pending = Overlays.strokeSample(overlay.tool, mouse.x, mouse.y, origin.x, origin.y, target.bbox,
                                                    overlay.width, overlay.height)
            if (!throttle.running)
                throttle.start()
        }
        onReleased: finish()
        onCanceled: finish()

        function finish() {
            throttle.stop()
            overlay.applyPending()
            if (target)
                Program.editor.endBeautyStroke()
            target = null
        }
    }

    Rectangle {
        objectName: "beautyBrushCursor"
        readonly property real diameter: Math.max(8, overlay.width * overlay.brushSize / 200)
        z: 6
        visible: brushArea.enabled && brushArea.containsMouse
        width: diameter
        height: diameter
        radius: diameter / 2
        x: brushArea.mouseX - diameter / 2
        y: brushArea.mouseY - diameter / 2
        color: "transparent"
        border.color: Tone.color("#eafff3")
    }
}
