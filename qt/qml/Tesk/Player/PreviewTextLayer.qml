pragma ComponentBehavior: Bound
import QtQuick
import Tesk
import "PlayerPicture.js" as PlayerPicture
import "CanvasGizmo.js" as CanvasGizmo

// One text or graphic clip drawn at the shown time, from its pre-rendered raster. The frame is
// read again only when the controller announces new text frames. The previous raster stays on
// screen until the next one has loaded, so an edit never flashes an empty box.
Item {
    id: textLayer

    required property string textId
    required property Item canvasItem
    // The canvas's scale and whether the export dialog grabs it, which hides the gizmo.
    required property real factor
    required property bool exportCapturing
    property var frameData: ({})
    // Height over width of the loaded raster; a thin strip until the first one has loaded.
    property real rasterRatio: 0.06
    readonly property var box: PlayerPicture.textLayerBox(frameData, rasterRatio, canvasItem.width, canvasItem.height,
                                                          factor)
    readonly property bool graphic: frameData.graphic === true
    readonly property bool selected: Program.editor.selectedTextIds.indexOf(textId) >= 0
    readonly property var graphicData: frameData.graphicData || ({})
    readonly property bool editingVertices: graphic && Program.editor.graphicEditing && selected && graphicData.kind === "custom"

    function reload() {
        frameData = Program.editor.textFrame(textId)
    }

    function updateRasterRatio() {
        var image = raster.front
        if (image.implicitWidth > 0 && image.implicitHeight > 0)
            rasterRatio = image.implicitHeight / image.implicitWidth
    }

    objectName: "previewText-" + textId
    visible: !Program.editor.assetPreviewActive
    opacity: frameData.opacity === undefined ? 1 : frameData.opacity
    z: PlayerPicture.textLayerZ(frameData.lane)
    x: box.x
    y: box.y
    width: box.width
    height: box.height
    rotation: box.rotation

    onTextIdChanged: reload()
    Component.onCompleted: reload()

    Connections {
        target: Program.editor
        function onTextPreviewChanged() {
            textLayer.reload()
        }
    }

    Item {
        id: raster

        // Two images take turns: the back one loads the new raster while the front one shows.
        property Image front: first
        readonly property Image back: front === first ? second : first
        readonly property url wanted: textLayer.frameData.image || ""
        readonly property url source: front.source
        readonly property int status: front.status

        function take(image) {
            if (image !== back || image.source !== wanted)
                return
            if (image.status !== Image.Ready)
                return
            var shown = front
            front = image
            shown.source = ""
            textLayer.updateRasterRatio()
        }

        objectName: "textRaster-" + textLayer.textId
        anchors.fill: parent

        onWantedChanged: {
            if (wanted === front.source)
                return
            if (String(wanted) === "") {
                front.source = ""
                back.source = ""
                return
            }
            back.source = wanted
            take(back)
        }

        Image {
            id: first
            anchors.fill: parent
            visible: raster.front === first
            asynchronous: true
            cache: true
            onStatusChanged: {
                if (raster.front === first)
                    textLayer.updateRasterRatio()
                else
                    raster.take(first)
            }
            onSourceSizeChanged: {
                if (raster.front === first)
                    textLayer.updateRasterRatio()
            }
        }

        Image {
            id: second
            anchors.fill: parent
            visible: raster.front === second
            asynchronous: true
            cache: true
            onStatusChanged: {
                if (raster.front === second)
                    textLayer.updateRasterRatio()
                else
                    raster.take(second)
            }
            onSourceSizeChanged: {
                if (raster.front === second)
                    textLayer.updateRasterRatio()
            }
        }
    }

    MouseArea {
        objectName: "previewTextSelect-" + textLayer.textId
        anchors.fill: parent
        enabled: !Program.editor.playing && !Program.editor.busy && !textLayer.selected
        cursorShape: Qt.SizeAllCursor
        onPressed: mouse => Program.editor.selectTextClip(textLayer.textId, (mouse.modifiers & Qt.ControlModifier) !== 0)
    }

    // The gizmo exists only while this layer alone is selected: a repeater of at most one.
    Repeater {
        model: !textLayer.exportCapturing && (Program.editor.selectionBounds.count || 0) <= 1
               && Program.editor.selectedTextIds.length === 1 && Program.editor.selectedTextIds[0] === textLayer.textId
               && !Program.editor.playing && !Program.editor.assetPreviewActive ? 1 : 0

        TransformGizmo {
            anchors.fill: parent
            z: 1
            objectName: "previewTextGizmo-" + textLayer.textId
            enabled: !Program.editor.busy && Program.editor.selectionInfo.locked !== true
            textClipId: textLayer.textId
            canvasItem: textLayer.canvasItem
            factor: textLayer.factor
            baseWidthPixels: textLayer.graphic ? (textLayer.frameData.rasterWidth || 0) : Program.editor.canvasWidth * 0.9
            baseHeightPixels: textLayer.graphic ? (textLayer.frameData.rasterHeight || 0)
                                            : Program.editor.canvasWidth * 0.9 * textLayer.rasterRatio
            values: PlayerPicture.transformOf(textLayer.frameData.transform)
        }
    }

    Repeater {
        model: textLayer.editingVertices ? (textLayer.graphicData.points || []) : []

        delegate: Rectangle {
            id: vertex

            required property int index
            required property var modelData
            readonly property real rw: textLayer.frameData.rasterWidth || 0
            readonly property real rh: textLayer.frameData.rasterHeight || 0
            readonly property real sw: textLayer.frameData.shapeWidth || 0
            readonly property real sh: textLayer.frameData.shapeHeight || 0
            readonly property var at: CanvasGizmo.vertexPosition(modelData[0], modelData[1], rw, rh, sw, sh, textLayer.width,
                                                                 textLayer.height)

            objectName: "graphicVertex-" + index
            z: 100
            width: 10
            height: 10
            radius: 5
            x: at.x - 5
            y: at.y - 5
            color: Tone.color("#a4f3d1")
            border.color: Tone.color("#18382b")

            MouseArea {
                id: vertexArea

                function send(mouse, finish) {
                    var p = vertexArea.mapToItem(textLayer, mouse.x, mouse.y)
                    var point = CanvasGizmo.vertexPoint(p.x, p.y, vertex.rw, vertex.rh, vertex.sw, vertex.sh, textLayer.width,
                                                        textLayer.height)
                    Program.editor.setGraphicPoint(vertex.index, point.x, point.y, finish)
                }

                anchors.fill: parent
                anchors.margins: -4
                cursorShape: Qt.CrossCursor
                preventStealing: true
                onPositionChanged: mouse => {
                    if (pressed)
                        send(mouse, false)
                }
                onReleased: mouse => send(mouse, true)
                // Ends the controller's drag where the vertex stands.
                onCanceled: Program.editor.setGraphicPoint(vertex.index, vertex.modelData[0], vertex.modelData[1], true)
            }
        }
    }
}
