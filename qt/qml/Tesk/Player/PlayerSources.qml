import QtQuick
import QtMultimedia
import Tesk
import Tesk.Media
import "PlayerPicture.js" as PlayerPicture

// The single source of the player drawn without composition: the timeline player's frames, the
// scrub frame, the asset player's frames, an audio asset's cover or its glyph, or a still image.
// It is laid out at the fitted size and scaled by the clip's transform; `mirrorFrame` flips it.
Item {
    id: single

    required property var media
    required property var t
    // The shown time and the controller's preview state, read once here for every source.
    readonly property var shown: PlayerPicture.sources({
        media: media,
        position: Program.editor.picturePosition,
        scrubbing: Program.editor.scrubPreviewActive,
        ready: Program.editor.previewReady
    })
    readonly property alias timelineVideo: video
    readonly property alias assetVideo: sourceVideo

    objectName: "previewPictureSource"
    transform: Scale {
        xScale: single.t.scaleX
        yScale: single.t.scaleY
    }

    Item {
        id: mirrorFrame
        objectName: "previewMirrorFrame"
        anchors.fill: parent
        transform: Scale {
            origin.x: mirrorFrame.width / 2
            xScale: single.t.mirror ? -1 : 1
        }

        VideoOutput {
            id: video
            objectName: "timelinePreviewVideo"
            anchors.fill: parent
            visible: single.shown.timelineVideo
        }

        ScrubPreviewVisual {
            objectName: "axisPreviewVideo"
            anchors.fill: parent
            visible: single.shown.scrubFrame
            preview: Program.editor.scrubPreview
        }

        VideoOutput {
            id: sourceVideo
            objectName: "sourcePreviewVideo"
            anchors.fill: parent
            visible: single.shown.assetVideo
        }

        Image {
            id: audioCover
            objectName: "audioCoverPreview"
            anchors.fill: parent
            visible: single.shown.audioCover && status === Image.Ready
            source: single.media.assetPreview === true && single.media.audioOnly === true && single.media.cover
                    ? single.media.cover : ""
            asynchronous: true
            sourceSize.width: 1024
            sourceSize.height: 1024
            autoTransform: false
            fillMode: Image.PreserveAspectFit
        }

        Text {
            objectName: "audioGlyphPreview"
            anchors.centerIn: parent
            visible: single.shown.audioGlyph
            text: "♫"
            color: Tone.color("#b8a3da")
            font.pixelSize: 60
        }

        Image {
            objectName: "stillImagePreview"
            anchors.fill: parent
            visible: single.shown.stillImage
            source: single.media.stillImage === true && !Program.editor.scrubPreviewActive && single.media.source
                    ? single.media.source : ""
            asynchronous: true
            cache: true
            sourceSize.width: 2048
            sourceSize.height: 2048
            autoTransform: true
            fillMode: Image.PreserveAspectFit
        }
    }
}
