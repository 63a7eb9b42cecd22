import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Tesk

// The page of the "调整" category: a card that adds an adjustment layer, the user's adjustment
// presets and the imported 3D LUTs. Presets and LUTs belong to the user, not to the project.
ColumnLayout {
    id: panel

    objectName: "adjustmentLibraryPanel"

    property var opened: ({})
    property var presets: Program.editor.adjustmentPresets()
    readonly property string query: tools.query.toLowerCase()
    readonly property var shownPresets: (presets || []).filter(function(preset) {
        return query === "" || String(preset.name || "").toLowerCase().indexOf(query) >= 0
    })
    readonly property var info: Program.editor.selectionInfo
    readonly property bool canSavePreset: (Program.editor.selectedClipIndices || []).length === 1
                                          && Number(info.audioCount || 0) === 0 && Number(info.textCount || 0) === 0
    readonly property bool lutModified: Number(info.videoCount || 0) > 0
                                        && Program.editor.preferences.sectionModified("grade:Lut", Program.editor.clipTransform)

    spacing: 7

    function setOpen(key, value) {
        var next = Object.assign({}, opened)
        next[key] = value
        opened = next
    }

    Connections {
        target: Program.editor

        function onTextCatalogFavoritesChanged() {
            panel.presets = Program.editor.adjustmentPresets()
        }
    }

    LibraryTools {
        id: tools
        objectName: "adjustmentLibraryTools"
        onExpandAll: value => panel.opened = { "new": value, presets: value, lut: value }
    }

    ScrollView {
        id: scroll
        Layout.fillWidth: true
        Layout.fillHeight: true
        contentWidth: availableWidth
        // Never scrolls sideways: an idle bar would take the presses along the bottom edge.
        ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
        clip: true

        ColumnLayout {
            width: scroll.availableWidth
            spacing: 8

            FoldPanel {
                objectName: "newAdjustmentSection"
                title: qsTr("新增调整")
                expanded: panel.opened["new"] === true
                onHeaderClicked: panel.setOpen("new", !expanded)

                LibraryCard {
                    objectName: "addAdjustment"
                    kind: "new-adjustment"
                    title: qsTr("新增调整")
                }
            }

            FoldPanel {
                objectName: "adjustmentPresetsSection"
                title: qsTr("我的预设")
                expanded: panel.opened.presets === true
                onHeaderClicked: panel.setOpen("presets", !expanded)

                Flow {
                    Layout.fillWidth: true
                    spacing: 6

                    LibraryCard {
                        objectName: "saveAdjustmentPreset"
                        saveCard: true
                        title: qsTr("保存预设")
                        enabled: panel.canSavePreset
                        onSaveRequested: Program.editor.saveAdjustmentPreset()
                    }

                    Repeater {
                        model: panel.shownPresets

                        delegate: LibraryCard {
                            required property var modelData

                            kind: "local-adjustment"
                            entryId: String(modelData.id)
                            title: String(modelData.name || "")
                            removable: true
                            onDeleteRequested: Program.editor.deleteAdjustmentPreset(entryId)
                        }
                    }
                }
            }

            FoldPanel {
                objectName: "libraryLutSection"
                title: qsTr("LUT")
                expanded: panel.opened.lut === true
                modified: panel.lutModified
                onHeaderClicked: panel.setOpen("lut", !expanded)

                Flow {
                    Layout.fillWidth: true
                    spacing: 6

                    LibraryCard {
                        objectName: "importLibraryLut"
                        saveCard: true
                        title: qsTr("导入 LUT…")
                        onSaveRequested: lutDialog.open()
                    }

                    Repeater {
                        model: Program.editor.importedLuts

                        delegate: LibraryCard {
                            required property var modelData

                            kind: "local-lut"
                            entryId: String(modelData.id)
                            title: String(modelData.name || "")
                            removable: true
                            onDeleteRequested: Program.editor.deleteLibraryLut(entryId)
                        }
                    }
                }
            }
        }
    }

    DarkFileDialog {
        id: lutDialog
        objectName: "libraryLutDialog"
        title: qsTr("导入 3D LUT")
        nameFilters: [qsTr("3D LUT (*.cube)")]
        fileMode: FileDialog.OpenFile
        onAccepted: Program.editor.importLibraryLut(selectedFile)
    }
}
