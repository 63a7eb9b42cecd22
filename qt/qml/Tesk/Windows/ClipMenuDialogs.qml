pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import Tesk

// The dialogs the clip menu opens: relinking a missing file, a LUT for the clip, the two exports
// of the selection and the replacement of the selected clips by another asset.
Item {
    id: dialogs

    readonly property alias link: clipLinkDialog
    readonly property alias lut: clipLutDialog
    readonly property alias selectionExport: selectionExportDialog
    readonly property alias selectionAudioExport: selectionAudioExportDialog
    readonly property alias replacement: replacementDialog
    // While one shows, the window's shortcuts stay off.
    readonly property bool anyVisible: clipLinkDialog.visible || clipLutDialog.visible || selectionExportDialog.visible
                                       || selectionAudioExportDialog.visible || replacementDialog.visible
    // The assets a clip may switch to: those the user brought in, not ones made internally.
    readonly property var replacementAssets: (Program.editor.assets || []).filter(function(asset) {
        return asset.internalGenerated !== true
    })

    DarkFileDialog {
        id: clipLinkDialog
        objectName: "clipLinkDialog"
        title: qsTr("重新链接媒体")
        fileMode: FileDialog.OpenFile
        onAccepted: Program.editor.selectionAction("relink", String(selectedFile))
    }

    DarkFileDialog {
        id: clipLutDialog
        objectName: "clipLutDialog"
        title: qsTr("导入 LUT")
        fileMode: FileDialog.OpenFile
        nameFilters: ["3D LUT (*.cube)"]
        onAccepted: Program.editor.applyLut([], selectedFile, true)
    }

    DarkFileDialog {
        id: selectionExportDialog
        objectName: "selectionExportDialog"
        title: qsTr("导出所选片段")
        fileMode: FileDialog.SaveFile
        nameFilters: [qsTr("MP4 视频 (*.mp4)")]
        defaultSuffix: "mp4"
        onAccepted: Program.editor.exportSelection(selectedFile)
    }

    DarkFileDialog {
        id: selectionAudioExportDialog
        objectName: "selectionAudioExportDialog"
        title: qsTr("导出所选音频")
        fileMode: FileDialog.SaveFile
        nameFilters: [qsTr("WAV 音频 (*.wav)"), qsTr("MP3 音频 (*.mp3)")]
        // A name typed without an extension takes the chosen filter's.
        defaultSuffix: selectedNameFilter.index === 1 ? "mp3" : "wav"
        onAccepted: Program.editor.exportSelectedAudio(selectedFile)
    }

    DarkDialog {
        id: replacementDialog
        objectName: "replacementDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        title: qsTr("替换片段")
        standardButtons: Dialog.Ok | Dialog.Cancel
        onAboutToShow: assetChoice.currentIndex = dialogs.replacementAssets.length > 0 ? 0 : -1
        onAccepted: {
            var asset = dialogs.replacementAssets[assetChoice.currentIndex]
            if (asset)
                Program.editor.selectionAction("replace", String(asset.index))
        }

        ComboBox {
            id: assetChoice
            objectName: "replacementAssetChoice"
            width: 280
            model: dialogs.replacementAssets
            textRole: "name"
            font.pixelSize: Tone.px(12)

            // Asset names come from project files: shown as plain text only.
            contentItem: Text {
                leftPadding: 8
                rightPadding: assetChoice.indicator ? assetChoice.indicator.width + 8 : 8
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                textFormat: Text.PlainText
                text: assetChoice.displayText
                font: assetChoice.font
                color: Tone.text
            }

            delegate: ItemDelegate {
                id: assetRow

                required property var modelData
                required property int index

                objectName: "replacementAsset-" + index
                width: assetChoice.width
                highlighted: assetChoice.highlightedIndex === index
                contentItem: Text {
                    text: assetRow.modelData.name || ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    verticalAlignment: Text.AlignVCenter
                    font: assetChoice.font
                    color: Tone.text
                }
            }

            PopupHoverGuard {
                popup: assetChoice.popup
                anchor: assetChoice
            }
        }
    }
}
