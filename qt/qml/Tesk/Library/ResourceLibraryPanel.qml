pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Tesk

// The text, sticker and transition pages of the asset browser: a new text and the user's own
// text presets; sticker imports, favourite and online stickers and the built-in shapes; the
// online transitions. The panel's own lists (imports, presets) are read only while it shows and
// replaced only when they changed; the galleries read theirs.
ColumnLayout {
    id: panel

    property string mode: "text"
    property int page: 0
    property var opened: ({})
    property var imports: []
    property var presets: []
    property bool dirty: true
    readonly property string kind: mode === "sticker" ? "sticker" : mode === "text" ? "textpreset" : "transition"
    readonly property var tabLabels: mode === "text" ? [qsTr("新建文本"), qsTr("我的")]
                                                     : mode === "sticker" ? [qsTr("贴纸库"), qsTr("图形库")] : []
    readonly property bool textPage: mode === "text" && page === 1
    readonly property bool stickerPage: mode === "sticker" && page === 0
    readonly property string query: tools.query
    readonly property bool canSavePreset: (Program.editor.selectedTextIds || []).length === 1
                                          && !(Program.editor.selectionInfo && Program.editor.selectionInfo.graphicOnly === true)
    // The built-in shapes, as the editor names them.
    readonly property var shapes: [
        { id: "rectangle", title: qsTr("矩形") }, { id: "circle", title: qsTr("圆形") },
        { id: "triangle", title: qsTr("三角形") }, { id: "diamond", title: qsTr("菱形") },
        { id: "trapezoid", title: qsTr("梯形") }, { id: "line", title: qsTr("直线") },
        { id: "arrow", title: qsTr("箭头") }, { id: "custom", title: qsTr("自定义图形") }
    ]
    readonly property alias favoritesSection: favoritesSection
    readonly property alias onlineLibrary: onlineLibrary
    readonly property alias importDialog: importDialog

    objectName: "resourceLibrary-" + mode
    spacing: 7

    // A local path as a file URL, on either kind of file system.
    function fileUrl(path) {
        var text = String(path || "").replace(/\\/g, "/")
        return text === "" ? "" : text.charAt(0) === "/" ? "file://" + text : "file:///" + text
    }

    function refresh() {
        dirty = true
        if (!visible || mode === "transition")
            return
        dirty = false
        var search = tools.query
        if (mode === "sticker") {
            var list = Program.editor.resources.imports("sticker", search) || []
            if (JSON.stringify(list) !== JSON.stringify(imports))
                imports = list
            return
        }
        var needle = search.toLowerCase()
        var kept = (Program.editor.localTextPresets() || []).filter(function(preset) {
            return needle === "" || String(preset.name || "").toLowerCase().indexOf(needle) >= 0
        })
        if (JSON.stringify(kept) !== JSON.stringify(presets))
            presets = kept
    }

    function ensure() {
        // A call scheduled before the panel went away finds nothing to do.
        if (typeof panel === "undefined" || panel === null || !visible)
            return
        if (dirty)
            refresh()
        Program.editor.resources.ensurePageSynced(kind)
    }

    function toggle(key) {
        var next = Object.assign({}, opened)
        next[key] = !(opened[key] === true)
        opened = next
    }

    function expand(value) {
        opened = { imports: value, favorites: value, presets: value }
        if (mode === "sticker")
            onlineLibrary.expandAll(value)
    }

    onPageChanged: tabs.currentIndex = page
    onVisibleChanged: Qt.callLater(ensure)
    onModeChanged: {
        dirty = true
        page = 0
        Qt.callLater(ensure)
    }
    Component.onCompleted: {
        refresh()
        Qt.callLater(ensure)
    }

    Connections {
        target: Program.editor.resources

        function onCatalogChanged() {
            panel.refresh()
        }
    }

    Connections {
        target: Program.editor

        function onTextCatalogFavoritesChanged() {
            panel.refresh()
        }
    }

    TabBar {
        id: tabs
        objectName: "libraryTabs-" + panel.mode
        visible: panel.mode !== "transition"
        Layout.fillWidth: true
        Layout.preferredHeight: 28
        spacing: 0
        background: null
        // The bar gives every tab an equal share of its width.
        onCurrentIndexChanged: {
            if (currentIndex >= 0)
                panel.page = currentIndex
        }

        Repeater {
            model: panel.tabLabels

            delegate: InspectorTabButton {
                required property string modelData
                required property int index

                objectName: "libraryTab-" + panel.mode + "-" + index
                text: modelData
                firstTab: index === 0
                lastTab: index === panel.tabLabels.length - 1
            }
        }
    }

    LibraryTools {
        id: tools
        visible: panel.textPage || panel.stickerPage
        collapseName: "collapseLibrary-" + panel.mode
        expandName: "expandLibrary-" + panel.mode
        searchName: "librarySearch-" + panel.mode
        onExpandAll: value => panel.expand(value)
        onQueryChanged: panel.refresh()
    }

    ScrollView {
        id: scroll
        objectName: "libraryScroll-" + panel.mode
        Layout.fillWidth: true
        Layout.fillHeight: true
        contentWidth: availableWidth
        clip: true

        ColumnLayout {
            width: scroll.availableWidth
            spacing: 8

            Button {
                id: createText
                objectName: "createLibraryText"
                visible: panel.mode === "text" && panel.page === 0
                Layout.fillWidth: true
                Layout.preferredHeight: 65
                text: qsTr("新建文本")
                font.pixelSize: Tone.px(13)
                contentItem: Text {
                    text: createText.text
                    font: createText.font
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    color: Tone.color("#d6e2eb")
                }
                background: Rectangle {
                    radius: 7
                    color: createText.down ? Tone.controlPressed : createText.hovered ? Tone.cardHover
                                                                                         : Tone.card
                    border.color: createText.hovered ? Tone.accent : Tone.cardLine
                }
                onClicked: Program.editor.addTextClip(qsTr("新建文本"), -1, -1)
            }

            FoldPanel {
                objectName: "stickerImportSection"
                visible: panel.stickerPage
                title: qsTr("导入")
                expanded: panel.opened.imports === true
                onHeaderClicked: panel.toggle("imports")

                InspectorActionButton {
                    objectName: "openStickerImport"
                    text: qsTr("我的导入")
                    onClicked: importDialog.open()
                }

                Flow {
                    Layout.fillWidth: true
                    spacing: 6

                    Repeater {
                        model: panel.imports

                        delegate: LibraryCard {
                            required property var modelData

                            kind: "local-sticker"
                            entryId: String(modelData.id)
                            title: String(modelData.name || "")
                            filePath: String(modelData.path || "")
                            thumbnail: panel.fileUrl(modelData.path)
                            removable: true
                            onDeleteRequested: Program.editor.resources.removeImport(entryId)
                        }
                    }
                }
            }

            FoldPanel {
                id: favoritesSection

                property bool made: false
                readonly property bool shown: expanded && visible

                objectName: panel.mode === "sticker" ? "stickerFavoritesSection" : ""
                visible: panel.textPage || panel.stickerPage
                title: qsTr("我的收藏")
                expanded: panel.opened.favorites === true
                onHeaderClicked: panel.toggle("favorites")
                onShownChanged: made = made || shown

                FileLoader {
                    id: favoritesGallery
                    Layout.fillWidth: true
                    active: favoritesSection.made
                    page: Qt.resolvedUrl("ResourceGallery.qml")
                    pageProperties: ({
                        objectName: Qt.binding(() => "libraryFavorites-" + panel.mode),
                        kind: Qt.binding(() => panel.kind),
                        favorites: true,
                        query: Qt.binding(() => panel.query),
                        allowDrag: true,
                        libraryActions: true,
                        separateAddAction: true
                    })

                    Connections {
                        target: favoritesGallery.item as ResourceGallery
                        function onActivated(resourceId) {
                            Program.editor.libraryAction({ action: "preview", kind: panel.kind, id: resourceId })
                        }
                        function onAddRequested(resourceId) {
                            Program.editor.libraryAction({ action: "commit", kind: panel.kind, id: resourceId,
                                                           time: Program.editor.timelineDuration })
                        }
                    }
                }
            }

            FoldPanel {
                objectName: "textPresetsSection"
                visible: panel.textPage
                title: qsTr("我的预设")
                expanded: panel.opened.presets === true
                onHeaderClicked: panel.toggle("presets")

                Flow {
                    Layout.fillWidth: true
                    spacing: 6

                    LibraryCard {
                        objectName: "saveTextPreset"
                        saveCard: true
                        title: qsTr("保存预设")
                        enabled: panel.canSavePreset
                        onSaveRequested: Program.editor.saveTextPreset("")
                    }

                    Repeater {
                        model: panel.presets

                        delegate: LibraryCard {
                            required property var modelData

                            kind: "local-text"
                            entryId: String(modelData.id)
                            title: String(modelData.name || "")
                            removable: true
                            onDeleteRequested: Program.editor.deleteTextPreset(entryId)
                        }
                    }
                }
            }

            ResourceSections {
                id: onlineLibrary
                objectName: "onlineResourceSections-" + panel.mode
                visible: panel.mode === "transition" || panel.stickerPage
                Layout.fillWidth: true
                kind: panel.kind
                showToolbar: panel.mode !== "sticker"
                suppliedQuery: panel.query
                includeFavorites: panel.mode === "transition"
                libraryActions: true
            }

            Flow {
                objectName: "shapeCards"
                visible: panel.mode === "sticker" && panel.page === 1
                Layout.fillWidth: true
                spacing: 6

                Repeater {
                    model: panel.shapes

                    delegate: LibraryCard {
                        required property var modelData

                        kind: "graphic"
                        entryId: modelData.id
                        title: modelData.title
                    }
                }
            }
        }
    }

    DarkFileDialog {
        id: importDialog
        objectName: "stickerImportDialog"
        title: qsTr("导入本地资源")
        fileMode: FileDialog.OpenFiles
        nameFilters: [qsTr("贴纸 (*.png *.webp *.jpg *.jpeg *.svg *.gif)")]
        // The client takes what it accepts of these and skips the rest.
        onAccepted: Program.editor.resources.importFiles(selectedFiles, "sticker")
    }
}
