import QtQuick
import Tesk
import Tesk.Media
import "PlayerView.js" as PlayerView
import "PlayerPicture.js" as PlayerPicture

// The canvas of the project's resolution inside the picture viewport, and its picture: the
// composed frame, or one source placed by the transform of the clip under the shown time, with
// the text layers above. The editors of the canvas go here too, above the picture.
Rectangle {
    id: canvas

    required property var window
    required property Item viewport

    readonly property var size: PlayerView.canvasSize(viewport.width, viewport.height, editor.canvasWidth,
                                                      editor.canvasHeight, window.playerZoom)
    // Screen pixels per canvas pixel.
    readonly property real factor: PlayerView.factor(width, editor.canvasWidth)
    readonly property var qualityRenderSize: PlayerView.qualityRenderSize(width, height, window.playerQuality)

    readonly property var media: editor.previewMedia
    readonly property bool sourceMode: media.assetPreview === true
    readonly property bool composited: editor.presentationActive
    // While one source is drawn it follows the transform keyframes during playback.
    readonly property var t: {
        if (!composited || sourceMode)
            editor.picturePosition
        return PlayerPicture.transformOf(editor.previewTransform)
    }
    readonly property real aspect: PlayerPicture.aspect(media, editor.canvasWidth, editor.canvasHeight)
    readonly property var fit: PlayerPicture.fitSize(width, height, aspect)
    readonly property real fitWidth: fit.width
    readonly property real fitHeight: fit.height
    readonly property alias visualFrame: visualFrame
    readonly property alias timelineVideo: pictureSource.timelineVideo
    readonly property alias assetVideo: pictureSource.assetVideo
    // The controller under a name the compositor's own `editor` property does not hide.
    readonly property var controller: editor

    objectName: "previewCanvas"
    width: size.width
    height: size.height
    x: (viewport.width - width) / 2 + window.playerPanX
    y: (viewport.height - height) / 2 + window.playerPanY
    color: "black"
    clip: true
    visible: editor.libraryPreviewActive || editor.assetPreviewActive || editor.timelineDuration > 0
    layer.enabled: window.playerQuality > 0
    layer.smooth: true
    layer.textureSize: Qt.size(Math.round(qualityRenderSize.width), Math.round(qualityRenderSize.height))

    // A hidden compositor gets no controller, so it does no work while one source is shown.
    VisualMixer {
        objectName: "visualMixer"
        anchors.fill: parent
        z: 0
        visible: canvas.composited && !canvas.controller.assetPreviewActive
        editor: visible ? canvas.controller : null
    }

    MouseArea {
        objectName: "playerLayerPickArea"
        anchors.fill: parent
        z: 1
        enabled: !editor.busy && !editor.assetPreviewActive
        onClicked: mouse => {
            if (canvas.window.inspector.beautyPage) {
                editor.clearBeautySelection()
                return
            }
            editor.selectPlayerLayer(mouse.x / canvas.factor, mouse.y / canvas.factor,
                                     (mouse.modifiers & Qt.AltModifier) !== 0,
                                     (mouse.modifiers & Qt.ControlModifier) !== 0)
        }
    }

    // Placed at the clip's centre and turned about it.
    Item {
        objectName: "previewTransformedSource"
        x: canvas.width / 2 + canvas.t.x * canvas.factor
        y: canvas.height / 2 + canvas.t.y * canvas.factor
        z: 2
        rotation: canvas.t.rotation

        Item {
            id: visualFrame
            objectName: "previewVisualFrame"
            width: canvas.fitWidth * canvas.t.scaleX
            height: canvas.fitHeight * canvas.t.scaleY
            x: -width / 2
            y: -height / 2

            PlayerSources {
                id: pictureSource
                width: canvas.fitWidth
                height: canvas.fitHeight
                visible: !canvas.composited || canvas.sourceMode
                media: canvas.media
                t: canvas.t
            }

            PreviewCornerMask {
                objectName: "previewCornerMask"
                anchors.fill: parent
                radius: canvas.t.radius * canvas.factor
                visible: radius > 0
            }
        }
    }

    Text {
        objectName: "playerMissingMedia"
        anchors.centerIn: parent
        z: 30
        visible: canvas.media.missing === true
        text: qsTr("媒体丢失，请右键重新链接")
        color: Tone.color("#e9aaa4")
        font.pixelSize: Tone.px(14)
    }

    Repeater {
        model: editor.renderedTextIds

        delegate: PreviewTextLayer {
            required property string modelData

            textId: modelData
            canvasItem: canvas
        }
    }
}
