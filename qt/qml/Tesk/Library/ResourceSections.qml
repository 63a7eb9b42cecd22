import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tesk
import "SectionRows.js" as SectionRows

// Every category of one catalogue kind as a collapsible section of cards, with the user's
// favourites first and the client's notice last. All sections are rows of one gallery, so the
// lines of cards scrolled out of one section are reused by the next, whichever section it is. A
// section's rows are read the first time it opens and then kept, so closed sections cost nothing
// and a reopened one shows its cards at once. The category list is read only while the sections
// show and replaced only when it changed, so a catalogue sync that changes nothing leaves every
// section alone.
ColumnLayout {
    id: panel

    property string kind: "animation"
    property string actionKind: kind
    property string subtype: ""
    property bool showToolbar: true
    property alias query: tools.query
    property string suppliedQuery: ""
    property bool includeFavorites: true
    property var metadataFilters: ({})
    property bool libraryActions: false
    property var host: null
    property string selectedResourceId: ""
    property string appliedCategory: ""
    property var opened: ({})
    property var categories: []
    property bool dirty: true
    readonly property bool cloneSection: kind === "audiopreset" && subtype === "voice"
    readonly property string galleryQuery: showToolbar ? tools.query : suppliedQuery
    readonly property alias search: tools.searchField
    readonly property alias gallery: gallery
    // The sections top to bottom, as { sectionId, sectionName, favoritesRow }.
    property var sectionRows: []
    // What the gallery shows of each section.
    readonly property var sectionList: sectionRows.map(function(row) {
        return {
            sectionId: row.sectionId,
            title: row.favoritesRow ? qsTr("我的收藏") : row.sectionName,
            favorites: row.favoritesRow,
            category: row.favoritesRow ? "all" : row.sectionId,
            open: panel.isOpen(row.sectionId),
            modified: !row.favoritesRow && panel.appliedCategory !== "" && panel.appliedCategory === row.sectionId
        }
    })

    signal activated(string resourceId)

    spacing: 8

    // The key of a section's open flag in the host's map.
    function sectionKey(id) {
        return "library:" + kind + ":" + subtype + ":" + id
    }

    function isOpen(id) {
        return host ? host.sectionStates[sectionKey(id)] === true : opened[id] === true
    }

    function setOpen(id, value) {
        if (host && id !== "clone") {
            host.setSectionOpen(sectionKey(id), value)
            return
        }
        var next = Object.assign({}, opened)
        next[id] = value
        opened = next
    }

    function expandAll(value) {
        var keys = ["favorites", "clone"].concat(categories.map(function(row) { return String(row.id) }))
        var next = {}
        keys.forEach(function(key) { next[key] = value })
        opened = next
        if (host)
            keys.forEach(function(key) { host.setSectionOpen(sectionKey(key), value) })
    }

    function refresh() {
        if (!dirty || !visible)
            return
        dirty = false
        var list = Program.editor.resources.categories(kind, subtype) || []
        if (JSON.stringify(list) !== JSON.stringify(categories))
            categories = list
    }

    function ensure() {
        // A call scheduled before the sections went away finds nothing to do.
        if (typeof panel === "undefined" || panel === null || !visible)
            return
        refresh()
        Program.editor.resources.ensurePageSynced(kind)
    }

    function updateAppliedCategory() {
        var marked = kind === "audiopreset" || kind === "bubble" || kind === "wordart"
        if (!marked || selectedResourceId === "") {
            appliedCategory = ""
            return
        }
        var category = (Program.editor.resources.state(selectedResourceId) || {}).category
        appliedCategory = category === undefined || category === null ? "" : String(category)
    }

    function syncRows() {
        var rows = SectionRows.fromCategories(categories).map(function(row) {
            row.favoritesRow = false
            return row
        })
        if (includeFavorites)
            rows.unshift({ sectionId: "favorites", sectionName: "", favoritesRow: true })
        sectionRows = rows
    }

    // The rows a section read since it first opened, or null while it never opened.
    function entriesOf(id) {
        return gallery.sectionEntries[id] || null
    }

    function galleryActivated(id) {
        if (libraryActions)
            Program.editor.libraryAction({ action: "preview", kind: actionKind, id: id })
        else
            activated(id)
    }

    function galleryAddRequested(id) {
        if (libraryActions)
            Program.editor.libraryAction({ action: "commit", kind: actionKind, id: id, time: Program.editor.timelineDuration })
    }

    onCategoriesChanged: syncRows()
    onIncludeFavoritesChanged: syncRows()
    onSelectedResourceIdChanged: updateAppliedCategory()
    onVisibleChanged: Qt.callLater(ensure)
    onKindChanged: {
        updateAppliedCategory()
        dirty = true
        refresh()
        Qt.callLater(ensure)
    }
    onSubtypeChanged: {
        dirty = true
        refresh()
    }
    Component.onCompleted: {
        syncRows()
        updateAppliedCategory()
        refresh()
        Qt.callLater(ensure)
    }

    Connections {
        target: Program.editor.resources

        function onCatalogChanged() {
            panel.updateAppliedCategory()
            panel.dirty = true
            panel.refresh()
        }
    }

    LibraryTools {
        id: tools
        visible: panel.showToolbar
        collapseName: "collapseResources"
        expandName: "expandResources"
        searchName: panel.kind === "audiopreset" ? "soundPresetSearch" : "resourceSearch-" + panel.kind
        onExpandAll: value => panel.expandAll(value)
    }

    FoldPanel {
        id: cloneSection

        property bool made: false

        objectName: "resourceCloneSection"
        visible: panel.cloneSection
        title: qsTr("克隆音色")
        expanded: panel.opened.clone === true
        onHeaderClicked: panel.setOpen("clone", !expanded)
        onExpandedChanged: made = made || expanded

        Loader {
            Layout.fillWidth: true
            active: cloneSection.made && panel.cloneSection
            sourceComponent: Component {
                VoiceReference {
                    audioMode: true
                }
            }
        }
    }

    ResourceGallery {
        id: gallery
        objectName: "resourceSectionsGallery"
        Layout.fillWidth: true
        sections: panel.sectionList
        sectionName: "resourceCategory-" + panel.kind + "-" + panel.subtype + "-"
        kind: panel.kind
        actionKind: panel.actionKind
        subtype: panel.subtype
        query: panel.galleryQuery
        selectedId: panel.selectedResourceId
        metadataFilters: panel.metadataFilters
        host: panel.host
        allowDrag: panel.libraryActions
        addButton: panel.kind !== "transition"
        libraryActions: panel.libraryActions
        separateAddAction: panel.libraryActions
        onActivated: id => panel.galleryActivated(id)
        onAddRequested: id => panel.galleryAddRequested(id)
        onSectionClicked: id => panel.setOpen(id, !panel.isOpen(id))
    }

    Text {
        objectName: "resourceNotice"
        visible: Program.editor.resources.notice !== ""
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        text: Program.editor.resources.notice
        color: Tone.resourceNotice
        font.pixelSize: Tone.px(10)
    }
}
