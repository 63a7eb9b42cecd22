pragma ComponentBehavior: Bound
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

    readonly property var size: PlayerView.canvasSize(viewport.width, viewport.height, Program.editor.canvasWidth,
                                                      Program.editor.canvasHeight, window.playerZoom)
    // Screen pixels per canvas pixel.
    readonly property real factor: PlayerView.factor(width, Program.editor.canvasWidth)
    readonly property var qualityRenderSize: PlayerView.qualityRenderSize(width, height, window.playerQuality)

    readonly property var media: Program.editor.previewMedia
    readonly property bool sourceMode: media.assetPreview === true
    readonly property bool composited: Program.editor.presentationActive
    // While one source is drawn it follows the transform keyframes during playback.
    readonly property var t: {
        if (!composited || sourceMode)
            Program.editor.picturePosition
        return PlayerPicture.transformOf(Program.editor.previewTransform)
    }
    readonly property real aspect: PlayerPicture.aspect(media, Program.editor.canvasWidth, Program.editor.canvasHeight)
    readonly property var fit: PlayerPicture.fitSize(width, height, aspect)
    readonly property real fitWidth: fit.width
    readonly property real fitHeight: fit.height
    readonly property alias visualFrame: visualFrameItem
    readonly property alias timelineVideo: pictureSource.timelineVideo
    readonly property alias assetVideo: pictureSource.assetVideo
    // The controller under a name the compositor's own `editor` property does not hide.
    readonly property var controller: Program.editor
    readonly property alias selectionFrame: selectionFrameItem

    // The selected clip's box on the canvas; none while an axis preview or playback runs or a
    // clip edge is trimmed. Read again at every shown time.
    readonly property var selectedMedia: {
        Program.editor.previewPosition
        if (Program.editor.axisPreviewActive || Program.editor.playing || window.clipTrimming)
            return {}
        return Program.editor.playerSelection || {}
    }
    readonly property var selectedTransform: {
        var t = selectedMedia.transform
        return {
            x: t && typeof t.x === "number" ? t.x : 0,
            y: t && typeof t.y === "number" ? t.y : 0,
            scaleX: t && typeof t.scaleX === "number" ? t.scaleX : 1,
            scaleY: t && typeof t.scaleY === "number" ? t.scaleY : 1,
            rotation: t && typeof t.rotation === "number" ? t.rotation : 0,
            mirror: t ? t.mirror === true : false,
            uniform: selectedMedia.uniform === true
        }
    }
    readonly property real selectedAspect: selectedMedia.height > 0 ? selectedMedia.width / selectedMedia.height : 1
    readonly property real selectedWidth: Math.min(width, height * selectedAspect)
    readonly property real selectedHeight: selectedWidth / selectedAspect
    readonly property int selectedIndex: selectedMedia.index === undefined ? -1 : selectedMedia.index
    readonly property bool selectedShown: selectedIndex >= 0 && Program.editor.selectedClipIndices.indexOf(selectedIndex) >= 0
    readonly property var selectionInfo: Program.editor.selectionInfo
    readonly property bool selectionLocked: selectionInfo.locked === true
    readonly property var codeAnimationState: Program.editor.codeAnimations.state || ({})
    readonly property bool beautyPageShown: window.inspector.beautyPage === true
    readonly property InspectorPanel inspector: window.inspector
    readonly property bool matteEditorShown: inspector.mattePage !== "" && selectedShown && !Program.editor.playing
                                             && !window.playerFullscreen && !Program.editor.axisPreviewActive
                                             && !window.clipTrimming
    readonly property bool beautyOverlayShown: beautyPageShown && !Program.editor.assetPreviewActive && !Program.editor.axisPreviewActive
                                               && !window.playerFullscreen && selectedIndex >= 0
    readonly property bool codeAnimationOverlayShown: !window.playerFullscreen && selectionInfo.codeAnimationOnly === true
                                                      && codeAnimationState.visualEditing === true && !Program.editor.playing
                                                      && !window.exportPreviewCapturing && !Program.editor.axisPreviewActive
                                                      && codeAnimationState.start <= Program.editor.timelinePosition
                                                      && Program.editor.timelinePosition < codeAnimationState.start
                                                                                   + codeAnimationState.duration
    readonly property bool transformGizmoShown: !(selectionInfo.codeAnimationOnly === true
                                                  && codeAnimationState.visualEditing === true)
                                                && selectionInfo.adjustmentOnly !== true
                                                && (Program.editor.selectionBounds.count || 0) <= 1 && !beautyPageShown
                                                && !matteEditorShown
                                                && !(Program.editor.deformationEditing && Program.editor.clipTransform.deformEnabled === true)
                                                && selectionInfo.transformSupported === true && selectedShown
                                                && !Program.editor.playing && !window.clipTrimming && !Program.editor.axisPreviewActive
                                                && Program.editor.previewReady && selectedIndex >= 0
    readonly property bool groupGizmoShown: selectionInfo.hasFilter !== true && (Program.editor.selectionBounds.count || 0) > 1
                                            && (Program.editor.selectionBounds.visibleCount || 0) > 0 && !Program.editor.playing
                                            && !Program.editor.assetPreviewActive && !Program.editor.axisPreviewActive
                                            && !window.clipTrimming && !beautyPageShown && !matteEditorShown

    objectName: "previewCanvas"
    width: size.width
    height: size.height
    x: (viewport.width - width) / 2 + window.playerPanX
    y: (viewport.height - height) / 2 + window.playerPanY
    color: "black"
    clip: true
    visible: Program.editor.libraryPreviewActive || Program.editor.assetPreviewActive || Program.editor.timelineDuration > 0 || Program.editor.graphicDrawing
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
        enabled: !Program.editor.busy && !Program.editor.assetPreviewActive
        onClicked: mouse => {
            if (canvas.window.inspector.beautyPage) {
                Program.editor.clearBeautySelection()
                return
            }
            Program.editor.selectPlayerLayer(mouse.x / canvas.factor, mouse.y / canvas.factor,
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
            id: visualFrameItem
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
        model: Program.editor.renderedTextIds

        delegate: PreviewTextLayer {
            required property string modelData

            textId: modelData
            canvasItem: canvas
            factor: canvas.factor
            exportCapturing: canvas.window.exportPreviewCapturing
        }
    }

    // The clip editors share the selected clip's position, size and rotation.
    Item {
        id: selectedFrameCenter
        objectName: "selectedFrameCenter"
        z: 20
        visible: !canvas.window.exportPreviewCapturing
        width: canvas.selectedWidth * canvas.selectedTransform.scaleX
        height: canvas.selectedHeight * canvas.selectedTransform.scaleY
        x: canvas.width / 2 + canvas.selectedTransform.x * canvas.factor - width / 2
        y: canvas.height / 2 + canvas.selectedTransform.y * canvas.factor - height / 2
        rotation: canvas.selectedTransform.rotation

        Item {
            id: selectionFrameItem
            objectName: "playerSelectionFrame"
            anchors.fill: parent

            TransformGizmo {
                objectName: "previewTransformGizmo"
                anchors.fill: parent
                visible: canvas.transformGizmoShown
                enabled: !Program.editor.busy && !canvas.selectionLocked
                canvasItem: canvas
                factor: Math.max(0.0001, canvas.factor)
                baseWidthPixels: canvas.selectedWidth / Math.max(0.0001, canvas.factor)
                baseHeightPixels: canvas.selectedHeight / Math.max(0.0001, canvas.factor)
                values: canvas.selectedTransform
            }

            // Editors of the clip's own picture, mirrored with it.
            MatteEditor {
                objectName: "previewMatteEditor"
                anchors.fill: parent
                z: 90
                visible: canvas.matteEditorShown
                enabled: !Program.editor.busy && !canvas.selectionLocked
                transform: Scale {
                    origin.x: selectionFrameItem.width / 2
                    xScale: canvas.selectedTransform.mirror ? -1 : 1
                }
                page: canvas.inspector.mattePage
                tool: canvas.inspector.matteTool
                values: canvas.inspector.clipValues
                shape: canvas.inspector.matteShape
                brushSize: canvas.inspector.matteBrushSize
                sourceWidth: canvas.selectedWidth
                sourceHeight: canvas.selectedHeight
                onDrawingFinished: canvas.inspector.matteTool = ""
            }

            BeautyOverlay {
                objectName: "previewBeautyOverlay"
                anchors.fill: parent
                z: 100
                visible: canvas.beautyOverlayShown
                enabled: !Program.editor.busy && !canvas.selectionLocked
                transform: Scale {
                    origin.x: selectionFrameItem.width / 2
                    xScale: canvas.selectedTransform.mirror ? -1 : 1
                }
                tool: canvas.inspector.beautyTool
                brushSize: canvas.inspector.beautyBrushSize
                strength: canvas.inspector.beautyStrength
                protect: canvas.inspector.beautyProtect
            }

            DeformHandles {
                anchors.fill: parent
                z: 80
                visible: !canvas.matteEditorShown && Program.editor.deformationEditing
                         && Program.editor.clipTransform.deformEnabled === true && canvas.selectedShown && !Program.editor.playing
                factor: canvas.factor
                shownTransform: canvas.selectedTransform
                locked: canvas.selectionLocked
            }
        }
    }

    SelectionTransformGizmo {
        parent: canvas.viewport
        z: 40
        visible: canvas.groupGizmoShown
        enabled: !Program.editor.busy && !canvas.selectionLocked
        canvasItem: canvas
        factor: Math.max(0.0001, canvas.factor)
    }

    CodeAnimationOverlay {
        anchors.fill: parent
        z: 145
        visible: canvas.codeAnimationOverlayShown
        studio: Program.editor.codeAnimations
    }

    TextTrackingOverlay {
        anchors.fill: parent
        z: 80
        inspector: canvas.inspector
        playerFullscreen: canvas.window.playerFullscreen
    }

    GraphicPenLayer {
        anchors.fill: parent
        z: 150
    }
}
