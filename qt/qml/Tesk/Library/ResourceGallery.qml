pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tesk
import Tesk.Media
import "../Controls/FoldLayout.js" as FoldLayout

// One list of catalogue resources, or of the user's imported media, as a grid of small cards
// with hover previews and favourite, download and add buttons. It never applies anything: a
// click or an add raises `activated` and `addRequested`, and a drag carries what the timeline
// needs to know. Rows are read only while the gallery shows and replaced only when they changed.
Item {
    id: gallery

    property string kind: "animation"
    property string actionKind: kind
    property string subtype: ""
    property string category: "all"
    property string query: ""
    property var metadataFilters: ({})
    property bool localImports: false
    readonly property bool mediaLibrary: kind === "video" || kind === "audio"
    property bool favorites: false
    property bool allowDrag: true
    property bool addButton: true
    property bool separateAddAction: false
    property bool libraryActions: false
    property string selectedId: ""
    property var host: null
    property var rows: []
    property bool pageReady: false
    property bool dirty: true
    readonly property int cardWidth: 90
    readonly property int rowHeight: 103
    // A page of sections sets one entry per section, top to bottom:
    // { sectionId, title, favorites, category, open, modified }. The gallery then shows each
    // section as a header row followed by the lines of its cards, all in its one list, so that
    // the lines scrolled out of any section are reused by the lines of the next.
    property var sections: null
    readonly property bool sectioned: sections !== null
    // The object name of a section's header row is this followed by the section id.
    property string sectionName: "resourceSection-"
    // The rows of each section opened so far, by section id: made on first opening and kept.
    property var sectionEntries: ({})
    property real sectionsHeight: 0
    // Inside a section the cards sit 10 px from the section's sides, as in every fold panel.
    readonly property real cardsInset: sectioned ? 10 : 0
    readonly property int columns: Math.max(1, Math.floor((width - 2 * cardsInset) / cardWidth))
    readonly property QtObject client: Program.editor.resources
    readonly property alias grid: grid
    readonly property alias ghost: ghost
    readonly property alias cardMenu: resourceMenu

    signal activated(string resourceId)
    signal addRequested(string resourceId)
    signal sectionClicked(string sectionId)

    implicitHeight: sectioned ? sectionsHeight : Math.max(mediaLibrary ? 52 : 100, Math.ceil(rows.length / columns) * rowHeight)

    function invalidate() {
        dirty = true
        for (var id in sectionEntries)
            sectionEntries[id].dirty = true
        if (pageReady && visible)
            Qt.callLater(refresh)
    }

    function refresh() {
        if (!pageReady || !visible)
            return
        client.ensurePageSynced(kind)
        if (!sectioned) {
            refreshEntries(gallery)
            return
        }
        var changed = false
        sections.forEach(function(section) {
            var entries = sectionEntries[section.sectionId]
            if (section.open && entries && refreshEntries(entries))
                changed = true
        })
        if (changed)
            relayout()
    }

    // Reads the rows of one list (the gallery's own or a section's) when they may have changed,
    // replacing them only when their text changed; true when they were replaced.
    function refreshEntries(entries) {
        if (!entries.dirty)
            return false
        entries.dirty = false
        var list
        if (localImports) {
            list = (client.imports(kind, query) || []).map(function(row) {
                var copy = Object.assign({}, row)
                copy.title = row.name
                return copy
            })
        } else {
            list = client.entries(kind, subtype, entries.category, query, entries.favorites) || []
        }
        list = filtered(list)
        if (JSON.stringify(list) === JSON.stringify(entries.rows))
            return false
        entries.rows = list
        return true
    }

    // A section's rows, made when the section first opens and kept while the section exists.
    Component {
        id: sectionEntriesComponent

        QtObject {
            property string category: "all"
            property bool favorites: false
            property var rows: []
            property bool dirty: true
        }
    }

    function syncSectionEntries() {
        var next = {}
        var changed = false
        var kept = {}
        var list = sections || []
        list.forEach(function(section) {
            var id = section.sectionId
            var entries = sectionEntries[id]
            if (!entries && section.open) {
                entries = sectionEntriesComponent.createObject(gallery, { category: section.category,
                                                                          favorites: section.favorites })
                changed = true
            }
            if (entries) {
                next[id] = entries
                kept[id] = true
            }
        })
        for (var id in sectionEntries) {
            if (!kept[id]) {
                sectionEntries[id].destroy()
                changed = true
            }
        }
        if (changed)
            sectionEntries = next
    }

    // The rows of the one list: per section its header, then its lines of cards (or a line
    // saying it is empty) while it is open; without sections, the lines of the gallery's rows.
    function layoutRows() {
        var out = []
        function add(key, sectionId, part, lineIndex, last, gap, section, height) {
            out.push({ key: key, sectionId: sectionId, part: part, lineIndex: lineIndex, last: last, gap: gap,
                       open: section ? section.open === true : false, title: section ? String(section.title) : "",
                       modified: section ? section.modified === true : false,
                       favoritesRow: section ? section.favorites === true : false, rowHeight: height })
        }
        if (!sectioned) {
            var count = Math.ceil(rows.length / columns)
            for (var i = 0; i < count; ++i)
                add("line:" + i, "", "cards", i, false, false, null, rowHeight)
            return out
        }
        sections.forEach(function(section, index) {
            var id = String(section.sectionId)
            var gap = index > 0
            add("head:" + id, id, "header", 0, !section.open, gap, section,
                (gap ? 8 : 0) + FoldLayout.headerHeight + (section.open ? 10 : 0))
            if (!section.open)
                return
            var entries = sectionEntries[id]
            var lines = Math.ceil((entries ? entries.rows.length : 0) / columns)
            if (lines === 0)
                add("empty:" + id, id, "empty", 0, true, false, section, 110)
            for (var l = 0; l < lines; ++l)
                add("line:" + id + ":" + l, id, "cards", l, l === lines - 1, false, section,
                    rowHeight + (l === lines - 1 ? 10 : 0))
        })
        return out
    }

    // Brings the list's rows in line with the layout, keeping every row whose key stays (and
    // its delegate) and announcing only the rows that changed.
    function relayout() {
        var next = layoutRows()
        var tops = []
        var height = 0
        next.forEach(function(row) {
            tops.push(height)
            height += row.rowHeight
        })
        layoutTops = tops
        layoutList = next
        sectionsHeight = height
        // The sections show through their slots; the grid holds the lines of a single list.
        if (sectioned)
            next = []
        var wanted = {}
        next.forEach(function(row, index) { wanted[row.key] = index })
        var keys = layoutKeys
        var changed = false
        var at = 0
        for (var j = 0; j < next.length; ++j) {
            var row = next[j]
            // Rows that went away, or moved before this one, leave.
            while (at < keys.length && keys[at] !== row.key && !(wanted[keys[at]] > j)) {
                lineRows.remove(at, 1)
                keys.splice(at, 1)
                changed = true
            }
            if (at < keys.length && keys[at] === row.key) {
                var known = lineRows.get(at)
                for (var key in row) {
                    if (known[key] !== row[key])
                        lineRows.setProperty(at, key, row[key])
                }
            } else {
                lineRows.insert(at, row)
                keys.splice(at, 0, row.key)
                changed = true
            }
            ++at
        }
        if (at < keys.length) {
            lineRows.remove(at, keys.length - at)
            keys.splice(at, keys.length - at)
            changed = true
        }
        // Rows made at once, so a section opened shows its cards in the same turn.
        if (changed && pageReady)
            grid.forceLayout()
    }

    // The keys of the grid's rows, in order.
    property var layoutKeys: []
    // The rows of the list, top to bottom, and where each starts.
    property var layoutList: []
    property var layoutTops: []

    onSectionsChanged: {
        syncSectionEntries()
        relayout()
        if (pageReady && visible)
            Qt.callLater(refresh)
    }
    onRowsChanged: {
        if (!sectioned)
            relayout()
    }
    onColumnsChanged: relayout()

    ListModel {
        id: lineRows
    }

    // The cards' title pictures, shared by every card of the gallery.
    CardTitleImages {
        id: titleImages
    }

    // Rows whose metadata matches every active filter, exactly or as a member of a list.
    function filtered(list) {
        var filters = metadataFilters || {}
        var keys = Object.keys(filters).filter(function(key) {
            var value = filters[key]
            return value !== undefined && value !== null && value !== "" && value !== "all"
        })
        if (keys.length === 0)
            return list
        return list.filter(function(row) {
            var metadata = row.metadata || {}
            return keys.every(function(key) {
                var value = metadata[key]
                if (Array.isArray(value))
                    return value.indexOf(filters[key]) >= 0
                return value === filters[key]
            })
        })
    }

    // The provider sample of a transition id: "fx-" with three digits below 250, else the
    // position of one of the four basic transitions, else -1.
    function motionIndexOf(id) {
        var name = String(id)
        if (name.indexOf("transition-") === 0)
            name = name.substring(11)
        var fx = /^fx-(\d{3})$/.exec(name)
        if (fx)
            return Number(fx[1]) < 250 ? Number(fx[1]) : -1
        return ["crossfade", "wipe", "slide", "zoom"].indexOf(name)
    }

    function captionSource(style) {
        var json = JSON.stringify({ text: "Tesk", font: 94, style: style, w: 960, h: 320, swatch: true })
        return "image://captions/" + Qt.btoa(json).replace(/\+/g, "-").replace(/\//g, "_")
    }

    // The two colours of a music card without a picture, from a hash of its name.
    function musicHue(row) {
        var text = row.name && row.name.zh ? String(row.name.zh) : row.title ? String(row.title) : ""
        var h = 0
        for (var i = 0; i < text.length; ++i)
            h = (Math.imul(h, 31) + text.charCodeAt(i)) >>> 0
        return (h % 360) / 360
    }

    function dragKey(effectType) {
        if (libraryActions)
            return "tesk-library-item"
        if (mediaLibrary)
            return "tesk-library-media"
        return effectType >= 0 ? "tesk-effect" : "tesk-resource"
    }

    onLocalImportsChanged: invalidate()
    onKindChanged: invalidate()
    onSubtypeChanged: invalidate()
    onCategoryChanged: invalidate()
    onQueryChanged: invalidate()
    onFavoritesChanged: invalidate()
    onMetadataFiltersChanged: invalidate()
    onVisibleChanged: {
        if (visible && dirty)
            Qt.callLater(refresh)
    }
    Component.onCompleted: {
        pageReady = true
        if (visible)
            Qt.callLater(refresh)
    }

    // Every card made re-reads its state on these, each only on its own id's signal; the
    // gallery takes the signals once instead of every card listening to every signal.
    function eachCard(act) {
        var line
        for (var i = 0; i < lineRows.count; ++i) {
            line = grid.itemAtIndex(i)
            if (line)
                line.eachCard(act)
        }
        for (var k = 0; k < slots.count; ++k) {
            line = slots.itemAt(k)
            if (line && line.rowData !== null)
                line.eachCard(act)
        }
    }

    function invalidateCards(prepare) {
        eachCard(function(card) { card.invalidateState(prepare) })
    }

    Connections {
        target: gallery.client

        function onCatalogChanged() {
            gallery.invalidate()
            gallery.invalidateCards(false)
        }
        function onResourceStateChanged(id) {
            gallery.eachCard(function(card) {
                if (card.resourceId === id)
                    card.invalidateState(false)
            })
        }
    }

    Connections {
        target: Program.editor.preferences

        function onCacheCleared() {
            gallery.invalidateCards(true)
        }
        function onCacheDirectoryChanged() {
            gallery.invalidateCards(true)
        }
    }

    // The scrolling view that holds the gallery, so that only the cards it shows are made.
    readonly property Flickable outerView: {
        for (var item = parent; item; item = item.parent) {
            if (item instanceof Flickable)
                return item
        }
        return null
    }
    readonly property real shownTop: {
        if (!outerView)
            return 0
        var contentY = outerView.contentY
        // Read so that the window follows the gallery when the page above it grows or shrinks.
        var moved = gallery.y
        var top = gallery.mapToItem(outerView.contentItem, 0, 0).y
        return Math.max(0, Math.min(height, contentY - top))
    }
    readonly property real shownBottom: {
        if (!outerView)
            return height
        var contentY = outerView.contentY
        var top = gallery.mapToItem(outerView.contentItem, 0, 0).y
        return Math.max(shownTop, Math.min(height, contentY + outerView.height - top))
    }

    // What an empty list says.
    function emptyText(favouritesList) {
        return client.syncing ? qsTr("同步资源目录…") : favouritesList ? qsTr("暂无收藏") : qsTr("暂无匹配资源")
    }

    Text {
        objectName: "resourceGalleryEmpty"
        visible: !gallery.sectioned && gallery.rows.length === 0
        anchors.centerIn: parent
        width: gallery.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        text: gallery.emptyText(gallery.favorites)
        color: Tone.emptyNote
        font.pixelSize: Tone.px(11)
    }

    ListView {
        id: grid

        // A card's cell.
        readonly property real cellWidth: {
            var room = gallery.width - 2 * gallery.cardsInset
            return room < gallery.cardWidth ? Math.max(1, room) : gallery.cardWidth
        }
        readonly property bool contained: gallery.outerView !== null && gallery.implicitHeight <= gallery.height + 1
        // Inside a scrolling page the grid is a window of the page's height over the gallery,
        // moved with the page, so cards far out of view are never made. Its height stays while
        // the page scrolls: a window that shrank and grew again on every step would let go of
        // the lines it keeps for reuse.
        readonly property real windowHeight: Math.max(1, Math.min(gallery.height, gallery.outerView ? gallery.outerView.height : 0))
        readonly property real windowTop: Math.max(0, Math.min(gallery.shownTop, gallery.height - windowHeight))

        objectName: "resourceGalleryGrid"
        x: 0
        y: contained ? windowTop : 0
        width: gallery.width
        height: contained ? windowHeight : gallery.height
        // Scrolled wholly out of its page, the grid draws nothing.
        visible: !gallery.sectioned && (!contained || gallery.shownBottom > gallery.shownTop)
        interactive: !contained && contentHeight > height
        clip: true
        cacheBuffer: 120
        model: lineRows
        boundsBehavior: Flickable.StopAtBounds
        // Lines scrolled out are kept and take the next line that scrolls in, of any section.
        reuseItems: true

        Binding on contentY {
            when: grid.contained
            value: grid.windowTop
        }

        delegate: lineComponent
    }

    // Sections show through a fixed set of slots over the part of the page on screen: row r
    // takes slot r modulo their number, so a scroll step gives new rows only to the slots whose
    // rows left, and a slot is never made again while the page scrolls.
    readonly property real slotsTop: outerView ? Math.max(0, shownTop - 120) : 0
    readonly property real slotsBottom: outerView ? shownBottom + 120 : height
    readonly property int slotCount: !sectioned ? 0
        : outerView ? Math.ceil((outerView.height + 240) / FoldLayout.headerHeight) + 2 : layoutList.length
    // The first row reaching into the slots' range.
    readonly property int firstRow: {
        var tops = layoutTops
        var top = slotsTop
        var low = 0
        var high = tops.length - 1
        var found = 0
        while (low <= high) {
            var middle = (low + high) >> 1
            if (tops[middle] <= top) {
                found = middle
                low = middle + 1
            } else {
                high = middle - 1
            }
        }
        return found
    }

    // The row slot `slot` shows, or -1.
    function slotRow(slot) {
        var count = slotCount
        var first = firstRow
        var row = first + (((slot - first) % count) + count) % count
        return row < layoutList.length && layoutTops[row] < slotsBottom ? row : -1
    }

    Item {
        id: slotLayer
        width: gallery.width
        height: gallery.height
        // Scrolled wholly out of its page, the sections draw nothing.
        visible: gallery.sectioned && (!gallery.outerView || gallery.shownBottom > gallery.shownTop)

        Repeater {
            id: slots
            model: gallery.slotCount
            delegate: lineComponent
        }
    }

    // A row of the list: a section's header, a line of cards, or the line saying a section is
    // empty. The grid's rows and the section slots are made from it.
    Component {
        id: lineComponent

        Item {
            id: line

            required property int index
            // The position in `layoutList` this row shows, or -1.
            readonly property int rowIndex: gallery.sectioned ? gallery.slotRow(index) : index
            readonly property var rowData: rowIndex >= 0 && rowIndex < gallery.layoutList.length
                                           ? gallery.layoutList[rowIndex] : null
            readonly property string sectionId: rowData ? rowData.sectionId : ""
            // "header", "cards" or "empty".
            readonly property string part: rowData ? rowData.part : ""
            readonly property int lineIndex: rowData ? rowData.lineIndex : 0
            // The section's last row, which closes its frame.
            readonly property bool last: rowData ? rowData.last : false
            // 8 px between a section and the one above.
            readonly property bool gap: rowData ? rowData.gap : false
            readonly property bool open: rowData ? rowData.open : false
            readonly property string title: rowData ? rowData.title : ""
            readonly property bool modified: rowData ? rowData.modified : false
            readonly property bool favoritesRow: rowData ? rowData.favoritesRow : false
            property bool pooled: false
            readonly property bool header: part === "header"
            readonly property bool expanded: open
            readonly property var entries: !gallery.sectioned ? gallery : gallery.sectionEntries[sectionId] || null
            readonly property var source: part === "cards" && entries ? entries.rows : []
            readonly property int first: lineIndex * gallery.columns

            function eachCard(act) {
                for (var i = 0; i < cards.count; ++i) {
                    var card = cards.itemAt(i)
                    if (card)
                        act(card)
                }
            }

            // Only a shown header row carries its section's name, so a kept row waiting for
            // reuse is never taken for a section.
            objectName: header && !pooled ? gallery.sectionName + sectionId : ""
            visible: !pooled && rowData !== null
            // The last row's rounded bottom reaches under the row above it.
            z: last ? -1 : 0
            width: gallery.width
            height: rowData ? rowData.rowHeight : 0

            Binding on y {
                when: gallery.sectioned && line.rowData !== null
                value: line.rowIndex >= 0 ? gallery.layoutTops[line.rowIndex] : 0
            }

            ListView.onPooled: {
                pooled = true
                eachCard(function(card) { card.stopAudition() })
            }
            ListView.onReused: pooled = false

            // A section's parts: made only in a page of sections, so that the lines of a single
            // list carry no hidden header, frame or empty line.
            Loader {
                width: line.width
                height: line.height
                active: gallery.sectioned
                Component.onCompleted: setSource(Qt.resolvedUrl("GallerySectionParts.qml"), {
                    gallery: gallery, row: Qt.binding(() => line.rowData),
                    rowName: Qt.binding(() => line.objectName) })
            }

            Repeater {
                id: cards

                model: gallery.columns

                delegate: Item {
                    id: cell

                    required property int index
                    readonly property int position: line.first + index
                    readonly property var row: position < line.source.length ? line.source[position] : ({})
                    readonly property string resourceId: String(row.id)
                    readonly property bool importCard: gallery.localImports
                    property var resourceState: ({})
                    property bool needsState: true
                    property bool needsPreparation: true
                    readonly property bool shown: visible && gallery.visible
                    readonly property bool hovered: hover.hovered
                    readonly property var metadata: row.metadata || ({})
                    readonly property int motionIndex: gallery.kind === "transition" ? gallery.motionIndexOf(resourceId) : -1
                    readonly property int effectIndex: {
                        if (gallery.kind !== "animation" && gallery.kind !== "effect")
                            return -1
                        var value = Number(metadata.effectType)
                        return metadata.effectType !== undefined && metadata.effectType !== null && isFinite(value) ? value : -1
                    }
                    readonly property var sampleStyle: metadata.sampleStyle !== undefined ? metadata.sampleStyle : null
                    readonly property int studioType: {
                        var value = Number(metadata.motion)
                        return metadata.motion !== undefined && isFinite(value) ? value : 0
                    }
                    readonly property bool playingMotion: shown && hovered && (motionIndex >= 0 || effectIndex >= 0 || studioType > 0)
                    property int motionFrame: 14
                    readonly property var pose: playingMotion && studioType > 0 ? gallery.client.studioMotion(studioType, motionFrame) : null
                    readonly property real previewSide: Math.max(0, Math.min(70, cardFace.width - 10))
                    readonly property string thumbnail: resourceState.thumbnail ? String(resourceState.thumbnail) : ""
                    readonly property bool ready: resourceState.ready === true
                    readonly property bool busy: resourceState.busy === true
                    readonly property bool favourite: resourceState.favorite === true
                    readonly property bool music: row.subtype === "music"
                    readonly property string previewPath: row.previewFile && row.previewFile.path ? String(row.previewFile.path) : ""
                    readonly property string previewMime: row.previewFile && row.previewFile.mime ? String(row.previewFile.mime) : ""
                    property bool auditionDismissed: false
                    readonly property bool audition: !auditionDismissed && !importCard && shown && hovered
                        && (gallery.kind === "audio" ? (ready || previewPath !== "")
                                                     : (gallery.kind === "voice" || previewMime.indexOf("audio/") === 0))
                    property bool auditioning: false
                    // The resource the running audition plays, which the card may no longer show.
                    property string auditionId: ""
                    readonly property string artworkSource: {
                        if (sampleStyle !== null)
                            return gallery.captionSource(sampleStyle)
                        if (effectIndex >= 0)
                            return "image://effectsamples/" + effectIndex + "/" + motionFrame
                        if (motionIndex >= 0)
                            return "image://transitions/" + motionIndex + "/" + motionFrame
                        return thumbnail
                    }

                    // The last line's cells past the end of the rows stay empty.
                    visible: position < line.source.length
                    // Under a right-to-left language the line fills from the right, as the window mirrors.
                    x: LayoutMirroring.enabled ? line.width - gallery.cardsInset - (index + 1) * grid.cellWidth
                                               : gallery.cardsInset + index * grid.cellWidth
                    width: grid.cellWidth
                    height: gallery.rowHeight

                    function invalidateState(prepare) {
                        needsState = true
                        if (prepare)
                            needsPreparation = true
                        if (shown)
                            Qt.callLater(prepareVisible)
                    }

                    function prepareVisible() {
                        // A call scheduled before the card went away finds no gallery any more.
                        if (typeof gallery === "undefined" || gallery === null || !shown || !needsState)
                            return
                        needsState = false
                        var wasReady = ready
                        resourceState = importCard ? gallery.client.media(resourceId, true) : gallery.client.state(resourceId)
                        var nowReady = resourceState.ready === true
                        if (!needsPreparation && (wasReady || !nowReady))
                            return
                        needsPreparation = false
                        if (!importCard && sampleStyle === null && motionIndex < 0 && effectIndex < 0 && !resourceState.thumbnail)
                            gallery.client.thumbnail(resourceId)
                        if (gallery.mediaLibrary && (importCard || nowReady))
                            gallery.client.prepareMedia(resourceId, gallery.localImports)
                    }

                    function stopAudition() {
                        if (!auditioning)
                            return
                        auditioning = false
                        if (Program.editor != null && Program.editor && Program.editor.resources)
                            Program.editor.resources.previewVoice(auditionId, false)
                    }

                    onShownChanged: {
                        if (shown && needsState)
                            Qt.callLater(prepareVisible)
                    }
                    onAuditionChanged: {
                        if (!audition)
                            stopAudition()
                    }
                    onHoveredChanged: {
                        if (hovered && !importCard && gallery.kind === "audio")
                            resourceState = gallery.client.state(resourceId)
                        if (!hovered)
                            auditionDismissed = false
                        if (hovered)
                            gallery.tipCard = cell
                        else if (gallery.tipCard === cell)
                            gallery.tipCard = null
                    }
                    Component.onCompleted: {
                        // The card's rarer parts are files, made only while shown: a card that
                        // never shows one carries no more than its Loader.
                        musicArtwork.setSource(Qt.resolvedUrl("CardMusicArtwork.qml"), {
                            hue: Qt.binding(() => gallery.musicHue(cell.row)),
                            title: Qt.binding(() => String(cell.row.title || "")) })
                        favouriteStar.setSource(Qt.resolvedUrl("CardFavoriteStar.qml"), {
                            gallery: gallery, resourceId: Qt.binding(() => cell.resourceId) })
                        if (shown)
                            Qt.callLater(prepareVisible)
                    }
                    Component.onDestruction: stopAudition()
                    // A kept card showing another row keeps nothing of the last row's state.
                    onResourceIdChanged: {
                        stopAudition()
                        resourceState = {}
                        auditionDismissed = false
                        motionFrame = 14
                        area.dragged = false
                        invalidateState(true)
                    }

                    onPlayingMotionChanged: motionFrame = playingMotion ? 0 : 14

                    // Where the hovered card's buttons and its animated picture go.
                    readonly property Item face: cardFace
                    readonly property Item viewport: previewViewport
                    // A picture that moves while the card is hovered.
                    readonly property bool animatedThumbnail: thumbnail !== "" && row.thumbnailFile !== undefined
                                                              && row.thumbnailFile !== null
                                                              && row.thumbnailFile.mime === "image/gif"

                    Rectangle {
                        id: cardFace
                        objectName: "resourceCard-" + cell.resourceId
                        anchors.fill: parent
                        anchors.margins: 3
                        radius: 6
                        color: cell.hovered ? Tone.cardHover : Tone.card
                        border.color: gallery.selectedId === cell.resourceId ? Tone.accent : Tone.cardLine

                        HoverHandler {
                            id: hover
                        }

                        Item {
                            id: previewViewport
                            anchors.horizontalCenter: parent.horizontalCenter
                            y: 5
                            width: cell.previewSide
                            height: cell.previewSide
                            // Only a picture needs cutting to the square; a glyph card draws no clip.
                            clip: cell.artworkSource !== ""

                            Image {
                                id: artwork

                                readonly property real aspect: sourceSize.width > 0 && sourceSize.height > 0
                                                               ? sourceSize.width / sourceSize.height : 1
                                readonly property bool caption: cell.sampleStyle !== null

                                objectName: "resourceThumbnail-" + cell.resourceId
                                width: caption ? parent.width : cell.previewSide * Math.max(1, aspect)
                                height: caption ? parent.height : cell.previewSide * Math.max(1, 1 / aspect)
                                x: (parent.width - width) / 2 + (cell.pose ? Number(cell.pose.x || 0) : 0)
                                y: (parent.height - height) / 2 + (cell.pose ? Number(cell.pose.y || 0) : 0)
                                fillMode: Image.PreserveAspectFit
                                asynchronous: true
                                cache: true
                                source: cell.artworkSource
                                opacity: cell.pose ? Number(cell.pose.opacity === undefined ? 1 : cell.pose.opacity) : 1
                                rotation: cell.pose ? Number(cell.pose.angle || 0) : 0
                                transform: Scale {
                                    origin.x: artwork.width / 2
                                    origin.y: artwork.height / 2
                                    xScale: cell.pose ? Number(cell.pose.sx === undefined ? 1 : cell.pose.sx) : 1
                                    yScale: cell.pose ? Number(cell.pose.sy === undefined ? 1 : cell.pose.sy) : 1
                                }
                            }
                        }

                        Loader {
                            id: musicArtwork
                            active: cell.music && cell.thumbnail === ""
                            anchors.horizontalCenter: parent.horizontalCenter
                            y: 5
                            width: cell.previewSide
                            height: cell.previewSide
                        }


                        Text {
                            visible: cell.motionIndex < 0 && cell.thumbnail === "" && !cell.music && cell.effectIndex < 0
                                     && cell.sampleStyle === null
                            anchors.centerIn: previewViewport
                            textFormat: Text.PlainText
                            text: gallery.kind === "audio" ? "♫" : gallery.kind === "voice" ? "♬" : "◇"
                            color: Tone.color("#91b5aa")
                            font.pixelSize: 24
                        }

                        // Drawn from the gallery's title pictures: a card taking another row
                        // while the grid scrolls looks its title up instead of laying it out.
                        CardTitle {
                            objectName: "resourceTitle-" + cell.resourceId
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.bottom: parent.bottom
                            anchors.leftMargin: 3
                            anchors.rightMargin: 3
                            anchors.bottomMargin: 7
                            images: titleImages
                            text: String(cell.row.title || "")
                            color: Tone.color("#d8e1eb")
                            font.pixelSize: Tone.px(10)
                        }

                        Rectangle {
                            objectName: "downloadedIndicator-" + cell.resourceId
                            visible: !cell.importCard && cell.ready
                            x: 5
                            y: 5
                            z: 2
                            width: 9
                            height: 9
                            radius: 4.5
                            color: "#41e88d"
                            border.width: 1
                            border.color: "#16452f"
                        }

                        MouseArea {
                            id: area

                            property point pressPoint: Qt.point(0, 0)
                            property bool dragged: false

                            objectName: "resourceCardArea-" + cell.resourceId
                            anchors.fill: parent
                            acceptedButtons: Qt.LeftButton | Qt.RightButton
                            preventStealing: true

                            function overlayPoint(mouse) {
                                var layer = ghost.parent
                                return layer ? area.mapToItem(layer, mouse.x, mouse.y) : Qt.point(mouse.x, mouse.y)
                            }

                            onPressed: mouse => {
                                if (cell.audition || gallery.kind === "audio") {
                                    cell.auditionDismissed = true
                                    cell.stopAudition()
                                }
                                if (mouse.button !== Qt.LeftButton)
                                    return
                                pressPoint = overlayPoint(mouse)
                                dragged = false
                                ghost.load(cell)
                                if (gallery.mediaLibrary)
                                    gallery.client.prepareMedia(cell.resourceId, gallery.localImports)
                            }
                            onPositionChanged: mouse => {
                                if (!(mouse.buttons & Qt.LeftButton) || !gallery.allowDrag)
                                    return
                                var point = overlayPoint(mouse)
                                if (!dragged) {
                                    if (Math.abs(point.x - pressPoint.x) + Math.abs(point.y - pressPoint.y) < 6)
                                        return
                                    if (gallery.mediaLibrary && gallery.client.media(cell.resourceId, gallery.localImports).ready !== true)
                                        return
                                }
                                dragged = true
                                ghost.x = point.x - 40
                                ghost.y = point.y - 15
                                ghost.dragging = true
                            }
                            onReleased: mouse => {
                                if (mouse.button === Qt.RightButton) {
                                    resourceMenu.card = cell
                                    resourceMenu.popup()
                                    return
                                }
                                if (dragged)
                                    ghost.Drag.drop()
                                else if (!(gallery.kind === "transition" && cell.busy))
                                    gallery.activated(cell.resourceId)
                                dragged = false
                                ghost.dragging = false
                            }
                            onCanceled: {
                                dragged = false
                                ghost.dragging = false
                            }
                        }

                        // A favourite card not under the pointer keeps its star; the hovered card
                        // shows the gallery's one set of buttons instead.
                        Loader {
                            id: favouriteStar
                            active: !cell.hovered && !cell.importCard && cell.favourite
                            anchors.fill: parent
                        }
                    }
                }
            }
        }
    }

    // The hovered card, which the one tool tip describes and the hover's two timers serve.
    property Item tipCard: null
    // The card hovered last, whose texts the tool tip and the buttons keep while the pointer
    // passes between cards, so that they are laid out again only for another card.
    property Item lastTipCard: null

    // A timer kept running from card to card starts over for the next card.
    onTipCardChanged: {
        if (tipCard)
            lastTipCard = tipCard
        if (motionTimer.running)
            motionTimer.restart()
        if (auditionTimer.running)
            auditionTimer.restart()
    }

    // The hovered card's favourite and add buttons: one set for the gallery, laid on the card
    // under the pointer, so that a card taking the pointer while the grid scrolls makes none.
    Item {
        id: cardButtons

        readonly property Item card: gallery.tipCard

        parent: card ? card.face : gallery
        visible: card !== null
        anchors.fill: parent

        InspectorActionButton {
            objectName: cardButtons.card ? "resourceFavorite-" + cardButtons.card.resourceId : ""
            visible: cardButtons.card !== null && !cardButtons.card.importCard
            anchors.right: parent.right
            anchors.top: parent.top
            width: 22
            height: 22
            padding: 0
            text: gallery.lastTipCard && gallery.lastTipCard.favourite ? "★" : "☆"
            onClicked: gallery.client.favorite(cardButtons.card.resourceId)
        }

        // While its resource downloads, the button shows the progress and a press stops the
        // download.
        InspectorActionButton {
            id: addButton

            readonly property Item card: cardButtons.card
            readonly property Item shown: gallery.lastTipCard

            objectName: card && gallery.addButton ? "resourceAdd-" + card.resourceId : ""
            visible: gallery.addButton
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.rightMargin: 3
            anchors.bottomMargin: 23
            width: 22
            height: 22
            padding: 0
            text: !shown ? ""
                  : !shown.busy ? (shown.importCard || shown.ready ? "+" : "↓")
                  : addButton.hovered ? "×"
                  : Math.round(Number(shown.resourceState.progress || 0) * 100) + "%"
            onClicked: {
                var id = card.resourceId
                if (card.busy) {
                    Program.editor.cancelResourceDownload(id)
                    return
                }
                if (gallery.mediaLibrary && !card.importCard && !card.ready) {
                    gallery.client.download(id)
                    return
                }
                gallery.addRequested(id)
                if (!gallery.separateAddAction)
                    gallery.activated(id)
            }
        }
    }

    // The hovered card's moving picture: one player for the gallery, laid on the card under the
    // pointer, so that a scrolled grid makes none.
    AnimatedImage {
        objectName: "resourceAnimatedThumbnail"
        readonly property Item card: gallery.tipCard

        parent: card ? card.viewport : gallery
        visible: card !== null && card.shown && card.animatedThumbnail
        anchors.fill: parent
        source: visible ? card.thumbnail : ""
        fillMode: Image.PreserveAspectFit
        asynchronous: true
    }

    // The hovered card's motion loop.
    Timer {
        id: motionTimer
        interval: 33
        repeat: true
        running: gallery.tipCard !== null && gallery.tipCard.playingMotion
        onTriggered: gallery.tipCard.motionFrame = (gallery.tipCard.motionFrame + 1) % 42
    }

    // The hovered card's audition starts after a short rest on the card.
    Timer {
        id: auditionTimer
        interval: gallery.kind === "audio" && gallery.tipCard !== null && gallery.tipCard.ready ? 35 : 160
        running: gallery.tipCard !== null && gallery.tipCard.audition && !gallery.tipCard.auditioning
        onTriggered: {
            var card = gallery.tipCard
            if (!card || !card.audition)
                return
            card.auditioning = true
            card.auditionId = card.resourceId
            gallery.client.previewVoice(card.resourceId, true)
        }
    }

    // One tool tip for every card. Titles and errors come from the catalogue and the service:
    // shown as plain text, never as markup.
    ToolTip {
        id: cardTip

        objectName: "resourceCardTip"
        parent: gallery.tipCard ? gallery.tipCard : gallery
        visible: gallery.tipCard !== null
        delay: 650
        text: !gallery.lastTipCard ? ""
              : String(gallery.lastTipCard.row.title || "") + " · "
                + (gallery.lastTipCard.ready ? qsTr("已缓存") : qsTr("按需下载"))
                + (gallery.lastTipCard.resourceState.error ? "\n" + gallery.lastTipCard.resourceState.error : "")
        contentItem: Text {
            text: cardTip.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: cardTip.font
            color: cardTip.palette.toolTipText
        }
    }

    // One context menu for every card, on the card it was opened for.
    DarkMenu {
        id: resourceMenu

        property Item card: null
        readonly property string resourceId: card ? card.resourceId : ""
        readonly property bool importCard: card !== null && card.importCard

        objectName: "resourceMenu-" + resourceId
        onClosed: card = null

        DarkMenuItem {
            objectName: "resourceMention-" + resourceMenu.resourceId
            text: qsTr("在剪辑助手中提及")
            onTriggered: Program.editor.agent.mention(resourceMenu.importCard ? "import" : "resource", resourceMenu.resourceId,
                                              String(resourceMenu.card ? resourceMenu.card.row.title || "" : ""))
        }

        DarkMenuItem {
            objectName: "resourceCancelDownload-" + resourceMenu.resourceId
            readonly property bool downloading: resourceMenu.card !== null && resourceMenu.card.busy
            visible: downloading
            height: visible ? implicitHeight : 0
            layoutVisible: downloading
            text: qsTr("取消下载")
            onTriggered: Program.editor.cancelResourceDownload(resourceMenu.resourceId)
        }

        DarkMenuItem {
            objectName: "resourceRemove-" + resourceMenu.resourceId
            visible: resourceMenu.importCard
            height: visible ? implicitHeight : 0
            layoutVisible: resourceMenu.importCard
            text: qsTr("从面板删除")
            onTriggered: gallery.client.removeImport(resourceMenu.resourceId)
        }
    }

    // The one drag ghost; the drop targets read what is dragged from its properties.
    Rectangle {
        id: ghost

        property string resourceId: ""
        property string label: ""
        readonly property string kind: gallery.actionKind
        readonly property bool mediaLibrary: gallery.mediaLibrary
        readonly property bool localResource: gallery.localImports
        readonly property bool audioSource: gallery.kind === "audio"
        property int effectType: -1
        readonly property bool libraryItem: gallery.libraryActions
        readonly property var libraryRequest: ({ kind: gallery.actionKind, id: resourceId, name: label })
        property bool dragging: false
        property var timelinePreview: ({})
        property bool insideTimeline: false

        function load(cell) {
            resourceId = cell.resourceId
            label = String(cell.row.title || "")
            var value = Number(cell.metadata.effectType)
            effectType = gallery.libraryActions || cell.metadata.effectType === undefined || !isFinite(value) ? -1 : value
        }

        objectName: "resourceDragGhost-" + resourceId
        parent: gallery.Overlay.overlay ? gallery.Overlay.overlay : gallery
        z: 999
        width: 120
        height: 32
        radius: 6
        color: Tone.dragGhost
        border.color: Tone.dragGhostLine
        visible: dragging
        opacity: timelinePreview && timelinePreview.valid === true ? 0 : 1

        Drag.active: dragging
        Drag.source: ghost
        Drag.keys: [gallery.dragKey(effectType)]
        Drag.hotSpot.x: 40
        Drag.hotSpot.y: 15
        Drag.supportedActions: Qt.CopyAction
        Drag.proposedAction: Qt.CopyAction

        onDraggingChanged: {
            if (gallery.host)
                gallery.host.effectDragging = dragging
            if (!dragging) {
                timelinePreview = {}
                insideTimeline = false
            }
        }

        Text {
            anchors.centerIn: parent
            width: parent.width - 12
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            textFormat: Text.PlainText
            text: ghost.label
            color: Tone.color("#e5f5f0")
            font.pixelSize: Tone.px(11)
        }
    }
}
