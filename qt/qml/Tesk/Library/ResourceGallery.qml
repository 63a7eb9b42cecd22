import QtQuick
import QtQuick.Controls
import Tesk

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
    readonly property int columns: Math.max(1, Math.floor(width / cardWidth))
    readonly property QtObject client: editor.resources
    readonly property alias grid: grid
    readonly property alias ghost: ghost
    readonly property alias cardMenu: resourceMenu

    signal activated(string resourceId)
    signal addRequested(string resourceId)

    implicitHeight: Math.max(mediaLibrary ? 52 : 100, Math.ceil(rows.length / columns) * rowHeight)

    function invalidate() {
        dirty = true
        if (pageReady && visible)
            Qt.callLater(refresh)
    }

    function refresh() {
        if (!pageReady || !visible)
            return
        client.ensurePageSynced(kind)
        if (!dirty)
            return
        dirty = false
        var list
        if (localImports) {
            list = (client.imports(kind, query) || []).map(function(row) {
                var copy = Object.assign({}, row)
                copy.title = row.name
                return copy
            })
        } else {
            list = client.entries(kind, subtype, category, query, favorites) || []
        }
        list = filtered(list)
        if (JSON.stringify(list) !== JSON.stringify(rows))
            rows = list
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
    function invalidateCards(prepare) {
        for (var i = 0; i < rows.length; ++i) {
            var card = grid.cardAt(i)
            if (card)
                card.invalidateState(prepare)
        }
    }

    Connections {
        target: gallery.client

        function onCatalogChanged() {
            gallery.invalidate()
            gallery.invalidateCards(false)
        }
        function onResourceStateChanged(id) {
            for (var i = 0; i < gallery.rows.length; ++i) {
                if (String(gallery.rows[i].id) !== id)
                    continue
                var card = grid.cardAt(i)
                if (card)
                    card.invalidateState(false)
            }
        }
    }

    Connections {
        target: editor.preferences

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

    Text {
        objectName: "resourceGalleryEmpty"
        visible: gallery.rows.length === 0
        anchors.centerIn: parent
        width: gallery.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        text: gallery.client.syncing ? qsTr("同步资源目录…") : gallery.favorites ? qsTr("暂无收藏") : qsTr("暂无匹配资源")
        color: Tone.color("#8c9cab")
        font.pixelSize: Tone.px(11)
    }

    ListView {
        id: grid

        // A card's cell and a line's height.
        readonly property real cellWidth: gallery.width < gallery.cardWidth ? Math.max(1, gallery.width) : gallery.cardWidth
        readonly property real cellHeight: gallery.rowHeight
        readonly property int lines: Math.ceil(gallery.rows.length / gallery.columns)
        readonly property bool contained: gallery.outerView !== null && gallery.implicitHeight <= gallery.height + 1

        // The card showing a position of `rows`, when it is made.
        function cardAt(position) {
            var line = itemAtIndex(Math.floor(position / gallery.columns))
            return line ? line.cardAt(position % gallery.columns) : null
        }

        objectName: "resourceGalleryGrid"
        x: 0
        // Inside a scrolling page the grid covers only the part of the gallery on screen and
        // follows it, so cards far out of view are never made.
        y: contained ? gallery.shownTop : 0
        width: gallery.width
        height: contained ? Math.max(1, gallery.shownBottom - gallery.shownTop) : gallery.height
        // Scrolled wholly out of its page, the grid draws nothing.
        visible: !contained || gallery.shownBottom > gallery.shownTop
        interactive: !contained && contentHeight > height
        clip: true
        cacheBuffer: 120
        model: lines
        boundsBehavior: Flickable.StopAtBounds
        // Lines of cards scrolled out are kept and take the next line that scrolls in.
        reuseItems: true

        Binding on contentY {
            when: grid.contained
            value: gallery.shownTop
        }

        delegate: Item {
            id: line

            required property int index
            readonly property int first: index * gallery.columns

            function cardAt(column) {
                return cards.itemAt(column)
            }

            width: grid.width
            height: grid.cellHeight

            ListView.onPooled: {
                for (var i = 0; i < cards.count; ++i) {
                    var card = cards.itemAt(i)
                    if (card)
                        card.stopAudition()
                }
            }

            Repeater {
                id: cards

                model: gallery.columns

                delegate: Item {
                    id: cell

                    required property int index
                    readonly property int position: line.first + index
                    readonly property var row: position < gallery.rows.length ? gallery.rows[position] : ({})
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
                    readonly property real previewSide: Math.max(0, Math.min(70, card.width - 10))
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
                    visible: position < gallery.rows.length
                    x: index * grid.cellWidth
                    width: grid.cellWidth
                    height: grid.cellHeight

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
                        if (typeof editor !== "undefined" && editor && editor.resources)
                            editor.resources.previewVoice(auditionId, false)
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

                    // The hover's timers exist while the pointer is on the card.
                    onPlayingMotionChanged: motionFrame = playingMotion ? 0 : 14
                    Loader {
                        active: cell.playingMotion
                        sourceComponent: Timer {
                            interval: 33
                            repeat: true
                            running: true
                            onTriggered: cell.motionFrame = (cell.motionFrame + 1) % 42
                        }
                    }

                    Loader {
                        active: cell.audition && !cell.auditioning
                        sourceComponent: Timer {
                            interval: gallery.kind === "audio" && cell.ready ? 35 : 160
                            running: true
                            onTriggered: {
                                if (!cell.audition)
                                    return
                                cell.auditioning = true
                                cell.auditionId = cell.resourceId
                                gallery.client.previewVoice(cell.resourceId, true)
                            }
                        }
                    }

                    Rectangle {
                        id: card
                        objectName: "resourceCard-" + cell.resourceId
                        anchors.fill: parent
                        anchors.margins: 3
                        radius: 6
                        color: cell.hovered ? Tone.color("#35424d") : Tone.color("#28323c")
                        border.color: gallery.selectedId === cell.resourceId ? Tone.accent : Tone.color("#465260")

                        HoverHandler {
                            id: hover
                        }

                        Item {
                            id: previewViewport
                            anchors.horizontalCenter: parent.horizontalCenter
                            y: 5
                            width: cell.previewSide
                            height: cell.previewSide
                            clip: true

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

                            // Made only while a GIF card is hovered, so a scrolled grid makes no players.
                            Loader {
                                anchors.fill: parent
                                active: cell.hovered && cell.shown && cell.thumbnail !== ""
                                        && cell.row.thumbnailFile !== undefined && cell.row.thumbnailFile !== null
                                        && cell.row.thumbnailFile.mime === "image/gif"
                                sourceComponent: AnimatedImage {
                                    source: cell.thumbnail
                                    fillMode: Image.PreserveAspectFit
                                    asynchronous: true
                                }
                            }
                        }

                        Loader {
                            active: cell.music && cell.thumbnail === ""
                            anchors.horizontalCenter: parent.horizontalCenter
                            y: 5
                            width: cell.previewSide
                            height: cell.previewSide
                            sourceComponent: musicArtworkComponent
                        }

                        Component {
                            id: musicArtworkComponent

                            Rectangle {
                                id: musicArtwork
                                radius: 5
                                readonly property real hue: gallery.musicHue(cell.row)
                                gradient: Gradient {
                                    GradientStop { position: 0; color: Qt.hsla(musicArtwork.hue, 0.55, 0.54, 1) }
                                    GradientStop { position: 1; color: Qt.hsla((musicArtwork.hue + 0.13) % 1, 0.62, 0.20, 1) }
                                }

                                Text {
                                    anchors.centerIn: parent
                                    text: {
                                        var title = String(cell.row.title || "")
                                        return title === "" ? "♫" : String.fromCodePoint(title.codePointAt(0))
                                    }
                                    color: "#ffffff"
                                    font.bold: true
                                    font.pixelSize: 24
                                }
                            }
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

                        Text {
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.bottom: parent.bottom
                            anchors.leftMargin: 3
                            anchors.rightMargin: 3
                            anchors.bottomMargin: 7
                            horizontalAlignment: Text.AlignHCenter
                            elide: Text.ElideRight
                            textFormat: Text.PlainText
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

                        // The card's buttons are made while they show, so cards scrolled past make none.
                        Loader {
                            active: !cell.importCard && (cell.hovered || cell.favourite)
                            anchors.right: parent.right
                            anchors.top: parent.top
                            width: 22
                            height: 22
                            sourceComponent: InspectorActionButton {
                                objectName: "resourceFavorite-" + cell.resourceId
                                padding: 0
                                text: cell.favourite ? "★" : "☆"
                                onClicked: gallery.client.favorite(cell.resourceId)
                            }
                        }

                        Loader {
                            active: cell.hovered && gallery.addButton
                            anchors.right: parent.right
                            anchors.bottom: parent.bottom
                            anchors.rightMargin: 3
                            anchors.bottomMargin: 23
                            width: 22
                            height: 22
                            // While its resource downloads, the button shows the progress and
                            // a press stops the download.
                            sourceComponent: InspectorActionButton {
                                id: addButton
                                objectName: "resourceAdd-" + cell.resourceId
                                padding: 0
                                text: !cell.busy ? (cell.importCard || cell.ready ? "+" : "↓")
                                      : addButton.hovered ? "×"
                                      : Math.round(Number(cell.resourceState.progress || 0) * 100) + "%"
                                onClicked: {
                                    if (cell.busy) {
                                        editor.cancelResourceDownload(cell.resourceId)
                                        return
                                    }
                                    if (gallery.mediaLibrary && !cell.importCard && !cell.ready) {
                                        gallery.client.download(cell.resourceId)
                                        return
                                    }
                                    gallery.addRequested(cell.resourceId)
                                    if (!gallery.separateAddAction)
                                        gallery.activated(cell.resourceId)
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    // The hovered card, which the one tool tip describes.
    property Item tipCard: null

    // One tool tip for every card. Titles and errors come from the catalogue and the service:
    // shown as plain text, never as markup.
    ToolTip {
        id: cardTip

        objectName: "resourceCardTip"
        parent: gallery.tipCard ? gallery.tipCard : gallery
        visible: gallery.tipCard !== null
        delay: 650
        text: !gallery.tipCard ? ""
              : String(gallery.tipCard.row.title || "") + " · "
                + (gallery.tipCard.ready ? qsTr("已缓存") : qsTr("按需下载"))
                + (gallery.tipCard.resourceState.error ? "\n" + gallery.tipCard.resourceState.error : "")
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
            enabled: editor.clipActionAvailable("mention")
            onTriggered: editor.agent.mention(resourceMenu.importCard ? "import" : "resource", resourceMenu.resourceId,
                                              String(resourceMenu.card ? resourceMenu.card.row.title || "" : ""))
        }

        DarkMenuItem {
            objectName: "resourceCancelDownload-" + resourceMenu.resourceId
            readonly property bool downloading: resourceMenu.card !== null && resourceMenu.card.busy
            visible: downloading
            height: visible ? implicitHeight : 0
            layoutVisible: downloading
            text: qsTr("取消下载")
            onTriggered: editor.cancelResourceDownload(resourceMenu.resourceId)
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
        color: Tone.color("#375e67")
        border.color: Tone.color("#84cee0")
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
