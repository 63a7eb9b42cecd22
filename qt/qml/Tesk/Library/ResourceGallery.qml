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
    readonly property alias cardMenu: cardMenu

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

    // What changed for the cards, told to all of them at once through `stateSerial`: the id whose
    // state changed (empty for every card) and whether their media must be prepared again. One
    // listener per gallery instead of one per card keeps the cards cheap to make.
    property int stateSerial: 0
    property string changedId: ""
    property bool changedPreparation: false

    function announceState(id, prepare) {
        changedId = id
        changedPreparation = prepare
        ++stateSerial
    }

    Connections {
        target: gallery.client

        function onCatalogChanged() {
            gallery.invalidate()
            gallery.announceState("", false)
        }
        function onResourceStateChanged(id) {
            gallery.announceState(id, false)
        }
    }

    Connections {
        target: editor.preferences

        function onCacheCleared() {
            gallery.announceState("", true)
        }
        function onCacheDirectoryChanged() {
            gallery.announceState("", true)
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

    GridView {
        id: grid

        readonly property bool contained: gallery.outerView !== null && gallery.implicitHeight <= gallery.height + 1

        objectName: "resourceGalleryGrid"
        x: 0
        // Inside a scrolling page the grid covers only the part of the gallery on screen and
        // follows it, so cards far out of view are never made.
        y: contained ? gallery.shownTop : 0
        width: gallery.width
        height: contained ? Math.max(1, gallery.shownBottom - gallery.shownTop) : gallery.height
        interactive: !contained && contentHeight > height
        clip: true
        cacheBuffer: 120
        cellWidth: gallery.width < gallery.cardWidth ? Math.max(1, gallery.width) : gallery.cardWidth
        cellHeight: gallery.rowHeight
        model: gallery.rows
        boundsBehavior: Flickable.StopAtBounds

        Binding on contentY {
            when: grid.contained
            value: gallery.shownTop
        }

        delegate: Item {
            id: cell

            required property var modelData
            required property int index
            readonly property var row: modelData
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
            readonly property string artworkSource: {
                if (sampleStyle !== null)
                    return gallery.captionSource(sampleStyle)
                if (effectIndex >= 0)
                    return "image://effectsamples/" + effectIndex + "/" + motionFrame
                if (motionIndex >= 0)
                    return "image://transitions/" + motionIndex + "/" + motionFrame
                return thumbnail
            }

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
                    editor.resources.previewVoice(resourceId, false)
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
            }
            Component.onCompleted: {
                if (shown)
                    Qt.callLater(prepareVisible)
            }
            Component.onDestruction: stopAudition()

            readonly property int stateSerial: gallery.stateSerial
            onStateSerialChanged: {
                if (gallery.changedId === "" || gallery.changedId === resourceId)
                    invalidateState(gallery.changedPreparation)
            }
            onPlayingMotionChanged: {
                if (!playingMotion)
                    motionFrame = 14
            }

            Rectangle {
                id: card
                objectName: "resourceCard-" + cell.resourceId
                anchors.fill: parent
                anchors.margins: 3
                radius: 6
                color: cell.hovered ? Tone.color("#35424d") : Tone.color("#28323c")
                border.color: gallery.selectedId === cell.resourceId ? Tone.color("#87edc4") : Tone.color("#465260")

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

                }

                Loader {
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 5
                    width: cell.previewSide
                    height: cell.previewSide
                    active: cell.music && cell.thumbnail === ""
                    sourceComponent: Component {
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
                }

                Text {
                    visible: cell.motionIndex < 0 && cell.thumbnail === "" && !cell.music && cell.effectIndex < 0
                             && cell.sampleStyle === null
                    anchors.centerIn: previewViewport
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
                            cardMenu.openFor(cell)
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

                Text {
                    visible: !cell.importCard && cell.favourite && !cell.hovered
                    anchors.right: parent.right
                    anchors.top: parent.top
                    width: 22
                    height: 22
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    text: "★"
                    color: Tone.color("#d2dbe6")
                    font.pixelSize: Tone.px(11)
                }

                // What only a pointer over the card uses (its buttons, its tool tip, its motion and
                // audition timers, an animated picture) is made while the pointer is there, so
                // that scrolling past hundreds of cards makes only their pictures and titles.
                Loader {
                    anchors.fill: parent
                    z: 3
                    active: cell.hovered
                    sourceComponent: Component {
                        Item {
                            ToolTip.visible: true
                            ToolTip.delay: 650
                            ToolTip.text: cell.row.title + " · " + (cell.ready ? qsTr("已缓存") : qsTr("按需下载"))
                                          + (cell.resourceState.error ? "\n" + cell.resourceState.error : "")

                            Timer {
                                interval: 33
                                repeat: true
                                running: cell.playingMotion
                                onRunningChanged: {
                                    if (running)
                                        cell.motionFrame = 0
                                }
                                onTriggered: cell.motionFrame = (cell.motionFrame + 1) % 42
                            }

                            Timer {
                                interval: gallery.kind === "audio" && cell.ready ? 35 : 160
                                running: cell.audition && !cell.auditioning
                                onTriggered: {
                                    if (!cell.audition)
                                        return
                                    cell.auditioning = true
                                    gallery.client.previewVoice(cell.resourceId, true)
                                }
                            }

                            Item {
                                x: (parent.width - width) / 2
                                y: 5
                                width: cell.previewSide
                                height: cell.previewSide
                                clip: true

                                AnimatedImage {
                                    anchors.fill: parent
                                    visible: cell.shown && cell.thumbnail !== "" && cell.row.thumbnailFile !== undefined
                                             && cell.row.thumbnailFile !== null && cell.row.thumbnailFile.mime === "image/gif"
                                    source: visible ? cell.thumbnail : ""
                                    fillMode: Image.PreserveAspectFit
                                    asynchronous: true
                                }
                            }

                            InspectorActionButton {
                                objectName: "resourceFavorite-" + cell.resourceId
                                visible: !cell.importCard
                                anchors.right: parent.right
                                anchors.top: parent.top
                                width: 22
                                height: 22
                                padding: 0
                                text: cell.favourite ? "★" : "☆"
                                onClicked: gallery.client.favorite(cell.resourceId)
                            }

                            InspectorActionButton {
                                objectName: "resourceAdd-" + cell.resourceId
                                visible: gallery.addButton
                                enabled: !cell.busy
                                anchors.right: parent.right
                                anchors.bottom: parent.bottom
                                anchors.rightMargin: 3
                                anchors.bottomMargin: 23
                                width: 22
                                height: 22
                                padding: 0
                                text: cell.busy ? Math.round(Number(cell.resourceState.progress || 0) * 100) + "%"
                                                : cell.importCard || cell.ready ? "+" : "↓"
                                onClicked: {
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

    // The one card menu of the gallery, filled in for the card it opens on.
    DarkMenu {
        id: cardMenu

        property string resourceId: ""
        property string cardTitle: ""
        property bool importCard: false

        objectName: "resourceMenu-" + resourceId

        function openFor(cell) {
            resourceId = cell.resourceId
            cardTitle = String(cell.row.title || "")
            importCard = cell.importCard
            popup()
        }

        DarkMenuItem {
            objectName: "resourceMention-" + cardMenu.resourceId
            text: qsTr("在剪辑助手中提及")
            enabled: editor.clipActionAvailable("mention")
            onTriggered: editor.agent.mention(cardMenu.importCard ? "import" : "resource", cardMenu.resourceId,
                                              cardMenu.cardTitle)
        }

        DarkMenuItem {
            objectName: "resourceRemove-" + cardMenu.resourceId
            visible: cardMenu.importCard
            height: visible ? implicitHeight : 0
            layoutVisible: cardMenu.importCard
            text: qsTr("从面板删除")
            onTriggered: gallery.client.removeImport(cardMenu.resourceId)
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
