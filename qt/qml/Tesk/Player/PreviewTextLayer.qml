import QtQuick
import Tesk
import "PlayerPicture.js" as PlayerPicture

// One text or graphic clip drawn at the shown time, from its pre-rendered raster. The frame is
// read again only when the controller announces new text frames. The previous raster stays on
// screen until the next one has loaded, so an edit never flashes an empty box.
Item {
    id: layer

    required property string textId
    required property Item canvasItem
    property var frameData: ({})
    // Height over width of the loaded raster; a thin strip until the first one has loaded.
    property real rasterRatio: 0.06
    readonly property var box: PlayerPicture.textLayerBox(frameData, rasterRatio, canvasItem.width, canvasItem.height,
                                                          canvasItem.factor)

    function reload() {
        frameData = editor.textFrame(textId)
    }

    function updateRasterRatio() {
        var image = raster.front
        if (image.implicitWidth > 0 && image.implicitHeight > 0)
            rasterRatio = image.implicitHeight / image.implicitWidth
    }

    objectName: "previewText-" + textId
    visible: !editor.assetPreviewActive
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
        target: editor
        function onTextPreviewChanged() {
            layer.reload()
        }
    }

    Item {
        id: raster

        // Two images take turns: the back one loads the new raster while the front one shows.
        property Image front: first
        readonly property Image back: front === first ? second : first
        readonly property url wanted: layer.frameData.image || ""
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
            layer.updateRasterRatio()
        }

        objectName: "textRaster-" + layer.textId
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
                    layer.updateRasterRatio()
                else
                    raster.take(first)
            }
            onSourceSizeChanged: {
                if (raster.front === first)
                    layer.updateRasterRatio()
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
                    layer.updateRasterRatio()
                else
                    raster.take(second)
            }
            onSourceSizeChanged: {
                if (raster.front === second)
                    layer.updateRasterRatio()
            }
        }
    }
}
