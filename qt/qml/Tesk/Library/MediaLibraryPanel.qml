pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Tesk
import "SectionRows.js" as SectionRows

// The stock video or audio of the asset browser: the user's own imports, which every project can
// use, the favourites and the online catalogue by category (video) or by group and style (audio).
// A click previews an item in the source player, "+" puts it on the timeline (a catalogue item
// not downloaded yet is fetched first) and a drag places it where it is dropped. Nothing is read
// before the panel is complete and shown; each section makes its gallery when first shown.
ColumnLayout {
    id: panel

    property string kind: "video"
    property bool initialized: false
    property var opened: ({})
    property var categories: []
    property var musicCategories: []
    property var soundCategories: []
    property bool dirty: true
    readonly property string query: tools.query
    readonly property bool audio: kind === "audio"
    readonly property var groups: [{ id: "music", title: qsTr("音乐") }, { id: "sfx", title: qsTr("音效") }]
    readonly property alias search: tools.searchField
    readonly property alias importDialog: importDialog

    objectName: "mediaLibrary-" + kind
    spacing: 7

    function isOpen(key) {
        return opened[key] === true
    }

    function toggle(key) {
        var next = Object.assign({}, opened)
        next[key] = !isOpen(key)
        opened = next
    }

    function expandAll(value) {
        var next = { imports: value, favorites: value, music: value, sfx: value }
        categories.forEach(function(row) { next[String(row.id)] = value })
        musicCategories.forEach(function(row) { next["music:" + row.id] = value })
        soundCategories.forEach(function(row) { next["sfx:" + row.id] = value })
        opened = next
    }

    function replaced(current, list) {
        return JSON.stringify(list) !== JSON.stringify(current) ? list : current
    }

    function refresh() {
        if (!initialized || !visible || !dirty)
            return
        dirty = false
        var client = Program.editor.resources
        if (kind === "audio") {
            musicCategories = replaced(musicCategories, client.categories("audio", "music") || [])
            soundCategories = replaced(soundCategories, client.categories("audio", "sfx") || [])
            categories = replaced(categories, [])
        } else {
            categories = replaced(categories, client.categories(kind) || [])
            musicCategories = replaced(musicCategories, [])
            soundCategories = replaced(soundCategories, [])
        }
    }

    function ensure() {
        // A call scheduled before the panel went away finds nothing to do.
        if (typeof panel === "undefined" || panel === null || !initialized || !visible)
            return
        refresh()
        Program.editor.resources.ensurePageSynced(kind)
    }

    function preview(id, local) {
        Program.editor.previewLibraryMedia(id, local)
    }

    function add(id, local) {
        Program.editor.addLibraryMedia(id, local, -1, -1)
    }

    onCategoriesChanged: SectionRows.sync(categoryRows, SectionRows.fromCategories(categories))
    onMusicCategoriesChanged: SectionRows.sync(musicRows, SectionRows.fromCategories(musicCategories))
    onSoundCategoriesChanged: SectionRows.sync(soundRows, SectionRows.fromCategories(soundCategories))
    onVisibleChanged: Qt.callLater(ensure)
    onKindChanged: {
        dirty = true
        refresh()
        Qt.callLater(ensure)
    }
    Component.onCompleted: {
        initialized = true
        refresh()
        Qt.callLater(ensure)
    }

    Connections {
        target: Program.editor.resources

        function onCatalogChanged() {
            panel.dirty = true
            panel.refresh()
        }
    }

    ListModel {
        id: categoryRows
    }

    ListModel {
        id: musicRows
    }

    ListModel {
        id: soundRows
    }

    LibraryTools {
        id: tools
        collapseName: "collapseMedia-" + panel.kind
        expandName: "expandMedia-" + panel.kind
        searchName: "mediaSearch-" + panel.kind
        onExpandAll: value => panel.expandAll(value)
    }

    ScrollView {
        id: scroll
        objectName: "mediaScroll-" + panel.kind
        Layout.fillWidth: true
        Layout.fillHeight: true
        contentWidth: availableWidth
        clip: true

        ColumnLayout {
            width: scroll.availableWidth
            spacing: 7

            MediaSection {
                objectName: "mediaImports-" + panel.kind
                library: panel
                key: "imports"
                title: qsTr("我的导入")
                localImports: true
                dialog: importDialog
            }

            MediaSection {
                objectName: "mediaFavorites-" + panel.kind
                library: panel
                key: "favorites"
                title: qsTr("我的收藏")
                favorites: true
            }

            Repeater {
                model: categoryRows

                delegate: MediaSection {
                    required property string sectionId
                    required property string sectionName

                    objectName: "mediaCategory-" + sectionId
                    visible: !panel.audio
                    library: panel
                    key: sectionId
                    title: sectionName
                    category: sectionId
                }
            }

            Repeater {
                model: panel.groups

                delegate: FoldPanel {
                    id: audioGroup

                    required property var modelData

                    objectName: "audioGroup-" + modelData.id
                    visible: panel.audio
                    title: modelData.title
                    expanded: panel.isOpen(modelData.id)
                    onHeaderClicked: panel.toggle(modelData.id)

                    Repeater {
                        model: audioGroup.modelData.id === "music" ? musicRows : soundRows

                        delegate: MediaSection {
                            required property string sectionId
                            required property string sectionName

                            objectName: "mediaCategory-" + key
                            library: panel
                            key: audioGroup.modelData.id + ":" + sectionId
                            title: sectionName
                            galleryKind: "audio"
                            subtype: audioGroup.modelData.id
                            category: sectionId
                        }
                    }
                }
            }

            Text {
                objectName: "mediaNotice-" + panel.kind
                visible: Program.editor.resources.notice !== ""
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: Program.editor.resources.notice
                color: Tone.resourceNotice
                font.pixelSize: Tone.px(10)
            }
        }
    }

    DarkFileDialog {
        id: importDialog
        objectName: "mediaImportDialog-" + panel.kind
        title: panel.audio ? qsTr("导入音频素材") : qsTr("导入视频素材")
        fileMode: FileDialog.OpenFiles
        nameFilters: [panel.audio ? qsTr("音频") + " (*.mp3 *.wav *.flac *.aac *.m4a *.ogg *.opus *.wma)"
                                  : qsTr("视频") + " (*.mp4 *.mov *.mkv *.webm *.avi *.m4v *.mpg *.mpeg *.ts *.mts *.m2ts *.wmv *.3gp)"]
        // The client copies what it accepts of these and skips the rest.
        onAccepted: Program.editor.resources.importFiles(selectedFiles, panel.kind)
    }

    // One section with its gallery, made the first time the section shows open and then kept.
    component MediaSection: FoldPanel {
        id: section

        property MediaLibraryPanel library: null
        property string key: ""
        property string galleryKind: library ? library.kind : "video"
        property string subtype: ""
        property string category: "all"
        property bool favorites: false
        property bool localImports: false
        // The imports section's dialog, for its import row; null elsewhere.
        property DarkFileDialog dialog: null
        property bool made: false
        readonly property bool shown: expanded && library !== null && library.visible

        expanded: library !== null && library.opened[key] === true
        onHeaderClicked: library.toggle(key)
        onShownChanged: made = made || shown
        Component.onCompleted: made = made || shown

        FileLoader {
            Layout.fillWidth: true
            active: section.dialog !== null
            visible: active
            page: Qt.resolvedUrl("MediaImportRow.qml")
            pageProperties: ({ kind: Qt.binding(() => section.galleryKind), dialog: Qt.binding(() => section.dialog) })
        }

        FileLoader {
            id: gallery
            Layout.fillWidth: true
            active: section.made
            page: Qt.resolvedUrl("ResourceGallery.qml")
            pageProperties: ({
                objectName: Qt.binding(() => "mediaGallery-" + section.key),
                kind: Qt.binding(() => section.galleryKind),
                subtype: Qt.binding(() => section.subtype),
                category: Qt.binding(() => section.category),
                favorites: Qt.binding(() => section.favorites),
                localImports: Qt.binding(() => section.localImports),
                query: Qt.binding(() => section.library.query),
                separateAddAction: true
            })

            Connections {
                target: gallery.item as ResourceGallery
                function onActivated(resourceId) {
                    section.library.preview(resourceId, section.localImports)
                }
                function onAddRequested(resourceId) {
                    section.library.add(resourceId, section.localImports)
                }
            }
        }
    }
}
