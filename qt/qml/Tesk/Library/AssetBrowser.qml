pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Tesk
import "AssetLibrary.js" as AssetLibrary

// The library panel: nine categories, and in the first one the project's own media with search,
// sort, type filter, folder tree, grid, selection, drag to the timeline, menus and imports. It
// holds only view state; every change goes through the editor.
FocusScope {
    id: browser

    objectName: "assetBrowser"

    property int categoryIndex: 0
    property int materialPage: 0
    property string folderId: ""
    property int sortKey: 0
    property bool descending: false
    property var mediaTypes: AssetLibrary.allKinds.slice()
    // The older single-choice form of the type filter.
    property string mediaFilter: "all"
    property string searchText: ""
    property bool treeVisible: true
    property real treeWidth: 108
    property var selectedIndices: []
    property var selectedFolderIds: []
    readonly property bool assetOnlySingle: selectedIndices.length === 1 && selectedFolderIds.length === 0
    readonly property int selectedCount: selectedIndices.length + selectedFolderIds.length
    required property Item dragLayer
    property real timelineScale: 80
    readonly property bool contextDialogOpen: (subtitlePage.item !== null && (subtitlePage.item as SubtitlePanel).editingText === true)
                                              || nameDialog.visible || importDialog.visible || linkDialog.visible
                                              || lutDialog.visible
    readonly property bool deletionMenuOpen: assetMenu.visible || folderMenu.visible

    // Folders, menus, dialogs and imports.
    property var expandedFolders: ({ "": true })
    property string contextFolder: ""
    property string contextOperation: ""
    property var contextIndices: []
    property string inputParent: ""
    property var pendingImports: []
    property string importFolder: ""

    readonly property var categoryIds: [0, 1, 2, 3, 5, 6, 7, 8, 9]
    readonly property bool knownCategory: categoryIds.indexOf(categoryIndex) >= 0
    readonly property bool mediaShown: categoryIndex === 0 && materialPage === 0
    readonly property var rows: categoryIndex === 0
                                ? AssetLibrary.rows(Program.editor.assets, Program.editor.libraryFolders, folderId, mediaTypes,
                                                    searchText, sortKey, descending)
                                : []
    readonly property var treeRows: AssetLibrary.treeRows(Program.editor.libraryFolders, expandedFolders, qsTr("素材根目录"))
    readonly property var selectedAsset: assetOnlySingle ? (Program.editor.assets || [])[selectedIndices[0]] || ({}) : ({})

    onMediaFilterChanged: mediaTypes = mediaFilter === "all" ? AssetLibrary.allKinds.slice() : [mediaFilter]

    // A press on the grid or the tree moves the keys to the browser, away from the search field.
    function takeFocus() {
        search.focus = false
        forceActiveFocus()
    }

    function clearSearchFocus() {
        search.deselect()
        search.focus = false
    }

    function releaseSearchFocus(item, x, y) {
        if (!search.activeFocus)
            return
        var point = item.mapToItem(search, x, y)
        if (!search.contains(point))
            clearSearchFocus()
    }

    // On the thumbnail of an asset card, where a press keeps the running asset preview.
    function isAssetAt(item, point) {
        if (!grid.visible || !item)
            return false
        var inGrid = item.mapToItem(grid, point.x, point.y)
        if (inGrid.x < 0 || inGrid.y < 0 || inGrid.x >= grid.width || inGrid.y >= grid.height)
            return false
        var inContent = item.mapToItem(grid.contentItem, point.x, point.y)
        return AssetLibrary.assetAt(rows, grid.columns, grid.cellWidth, inContent.x, inContent.y, grid.cellHeight) !== null
    }

    function choose(index, additive) {
        if (additive) {
            selectedIndices = AssetLibrary.toggled(selectedIndices, index)
        } else {
            selectedFolderIds = []
            selectedIndices = [index]
        }
        Program.editor.selectAsset(index)
    }

    function chooseFolder(id, additive) {
        if (additive) {
            selectedFolderIds = AssetLibrary.toggled(selectedFolderIds, id)
        } else {
            selectedIndices = []
            selectedFolderIds = [id]
        }
    }

    // After the click and its focus change are handled, never inside the release.
    function previewLater(index) {
        previewTimer.index = index
        previewTimer.restart()
    }

    function enterFolder(id) {
        folderId = id
        selectedIndices = []
        selectedFolderIds = []
        grid.contentY = grid.originY
    }

    function removeSelection() {
        if (Program.editor.deleteLibraryItems(selectedIndices, selectedFolderIds)) {
            selectedIndices = []
            selectedFolderIds = []
        }
    }

    function dragLabel(name) {
        if (selectedCount <= 1)
            return name
        // The name goes in by a function, so a "$&" in it stays as written.
        return qsTr("%1 等 %n 项", "", selectedCount).replace("%1", function() { return name })
    }

    function proxyPoint(item, x, y) {
        var point = item.mapToItem(proxy.parent, x, y)
        return Qt.point(point.x - 12, point.y - 12)
    }

    // Loaded on the press, so a drag that starts carries what the press selected.
    function prepareDrag(item, x, y, audio, label) {
        proxy.assetIndices = selectedIndices.slice()
        proxy.folderIds = selectedFolderIds.slice()
        proxy.moving = false
        proxy.timelinePreview = {}
        proxy.audioSource = audio
        proxy.label = label
        var point = proxyPoint(item, x, y)
        proxy.x = point.x
        proxy.y = point.y
    }

    function moveDrag(item, x, y) {
        var point = proxyPoint(item, x, y)
        proxy.x = point.x
        proxy.y = point.y
        proxy.dragging = true
    }

    function dropDrag() {
        proxy.Drag.drop()
        endDrag()
    }

    function endDrag() {
        proxy.dragging = false
        proxy.timelinePreview = {}
    }

    function popupAt(menu, item, x, y) {
        var point = item.mapToItem(browser, x, y)
        menu.popup(browser, point.x, point.y)
    }

    function openAssetMenu(index, item, x, y) {
        if (selectedIndices.indexOf(index) < 0)
            choose(index, false)
        popupAt(assetMenu, item, x, y)
    }

    function openFolderMenu(id, item, x, y) {
        if (selectedFolderIds.indexOf(id) < 0)
            chooseFolder(id, false)
        contextFolder = id
        popupAt(selectedCount > 1 ? assetMenu : folderMenu, item, x, y)
    }

    function toggleExpanded(id) {
        var map = Object.assign({}, expandedFolders)
        map[id] = map[id] !== true
        expandedFolders = map
    }

    function canDropFolder(source, target) {
        return AssetLibrary.canDropFolder(source, target, Program.editor.libraryFolders)
    }

    // The move waits until the drop has finished, so the targets are not rebuilt under it.
    function dropIntoFolder(drop, target) {
        if (!canDropFolder(drop.source, target))
            return
        var indices = (drop.source.assetIndices || []).slice()
        var folders = (drop.source.folderIds || []).slice()
        drop.acceptProposedAction()
        Qt.callLater(function() { Program.editor.moveLibraryItems(indices, folders, target) })
    }

    function importFiles(urls) {
        pendingImports = Array.prototype.map.call(urls, function(url) { return String(url) })
        importFolder = folderId
        var accepted = Program.editor.dropFiles(urls, false)
        if (accepted)
            Qt.callLater(finishImports)
        else
            pendingImports = []
        return accepted
    }

    // Runs once the import batch is over: the new assets go to the folder that was open.
    function finishImports() {
        if (Program.editor.busy || pendingImports.length === 0)
            return
        var urls = pendingImports
        pendingImports = []
        var indices = AssetLibrary.importedIndices(Program.editor.assets, urls)
        if (indices.length > 0 && importFolder !== "")
            Program.editor.libraryAction("moveToFolder", indices, importFolder)
    }

    function filesAcceptable(drag) {
        return drag.hasUrls === true && (drag.supportedActions & Qt.CopyAction) !== 0 && !Program.editor.busy
            && Program.editor.canDropFiles(drag.urls)
    }

    function dropFilesOnPanel(drop) {
        if (drop.hasUrls === true && (drop.supportedActions & Qt.CopyAction) !== 0 && importFiles(drop.urls)) {
            categoryIndex = 0
            drop.accept(Qt.CopyAction)
        } else {
            drop.accepted = false
        }
    }

    function showInput(operation, title, text) {
        contextOperation = operation
        contextIndices = selectedIndices.slice()
        inputParent = folderId
        nameDialog.title = title
        nameInput.text = text
        nameDialog.open()
    }

    function acceptInput() {
        if (contextOperation === "renameFolder")
            Program.editor.libraryAction("renameFolder", [], contextFolder, nameInput.text)
        else
            Program.editor.libraryAction(contextOperation, contextIndices, nameInput.text, inputParent)
    }

    function folderName(id) {
        var folders = Program.editor.libraryFolders || []
        for (var i = 0; i < folders.length; ++i) {
            if (String(folders[i].id) === id)
                return String(folders[i].name || "")
        }
        return ""
    }

    Connections {
        target: Program.editor

        function onAssetsChanged() {
            var kept = AssetLibrary.prunedIndices(browser.selectedIndices, (Program.editor.assets || []).length)
            if (kept.length !== browser.selectedIndices.length)
                browser.selectedIndices = kept
            if (browser.pendingImports.length > 0 && !Program.editor.busy)
                Qt.callLater(browser.finishImports)
        }

        function onChanged() {
            var folders = Program.editor.libraryFolders || []
            var kept = AssetLibrary.prunedFolders(browser.selectedFolderIds, folders, browser.folderId)
            if (kept.length !== browser.selectedFolderIds.length)
                browser.selectedFolderIds = kept
            if (browser.folderId !== "" && !AssetLibrary.folderExists(folders, browser.folderId))
                browser.enterFolder("")
            // The batch may announce its assets before it stops being busy.
            if (browser.pendingImports.length > 0 && !Program.editor.busy)
                Qt.callLater(browser.finishImports)
        }
    }

    Timer {
        id: previewTimer

        property int index: -1

        interval: 0
        onTriggered: Program.editor.previewAsset(index)
    }

    Keys.onPressed: event => {
        var deleting = event.key === Qt.Key_Delete || (event.key === Qt.Key_Backspace && !search.activeFocus)
        if (deleting && selectedCount > 0 && !Program.editor.busy) {
            removeSelection()
            event.accepted = true
        } else {
            event.accepted = false
        }
    }

    component RoundedButton: Button {
        id: button

        implicitHeight: 26
        padding: 8
        topPadding: 0
        bottomPadding: 0
        implicitWidth: implicitContentWidth + 16
        focusPolicy: Qt.NoFocus
        font.pixelSize: Tone.px(11)

        contentItem: Text {
            text: button.text
            font: button.font
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            color: Tone.text
        }

        background: Rectangle {
            radius: 6
            color: button.down ? Tone.color("#435566") : Tone.color("#303c48")
            border.color: Tone.color("#516173")
        }
    }

    component FilterCheck: OptionCheck {
        id: check

        property bool shown: false
        signal chosen

        implicitHeight: 28
        checked: shown
        onClicked: {
            chosen()
            checked = Qt.binding(function() { return check.shown })
        }
    }

    component Page: FileLoader {
        property bool shown: false
        property bool visited: false

        anchors.fill: parent
        visible: shown
        active: shown || visited
        onShownChanged: if (shown) visited = true
        Component.onCompleted: if (shown) visited = true
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        anchors.bottomMargin: 8
        spacing: 8

        HeaderNavigation {
            objectName: "assetHeader"
            Layout.fillWidth: true
            Layout.leftMargin: -8
            Layout.rightMargin: -8
            namePrefix: "assetCategory"
            fitLabels: true
            labels: [qsTr("素材"), qsTr("音频"), qsTr("文本"), qsTr("贴纸"), qsTr("转场"), qsTr("字幕"), qsTr("滤镜"),
                     qsTr("调整"), qsTr("代码动画")]
            icons: ["◫", "♫", "T", "◇", "⇄", "▤", "◐", "☷", "▷"]
            currentIndex: browser.categoryIds.indexOf(browser.categoryIndex)
            onActivated: index => browser.categoryIndex = browser.categoryIds[index]
        }

        TabBar {
            id: materialTabs
            objectName: "materialTabs"
            visible: browser.categoryIndex === 0
            Layout.fillWidth: true
            Layout.preferredHeight: 28
            spacing: 0
            background: null
            currentIndex: browser.materialPage
            onCurrentIndexChanged: browser.materialPage = currentIndex

            InspectorTabButton {
                objectName: "materialTab-0"
                text: qsTr("导入")
                width: materialTabs.width / 2
                firstTab: true
            }
            InspectorTabButton {
                objectName: "materialTab-1"
                text: qsTr("视频素材")
                width: materialTabs.width / 2
                lastTab: true
            }
        }

        TabBar {
            id: audioTabs
            objectName: "audioLibraryTabs"
            visible: browser.categoryIndex === 1
            Layout.fillWidth: true
            Layout.preferredHeight: 28
            spacing: 0
            background: null

            InspectorTabButton {
                objectName: "audioLibraryTab-0"
                text: qsTr("音频库")
                width: audioTabs.width / 2
                firstTab: true
            }
            InspectorTabButton {
                objectName: "audioLibraryTab-1"
                text: qsTr("生成音频")
                width: audioTabs.width / 2
                lastTab: true
            }
        }

        Item {
            id: pages
            objectName: "assetPages"
            Layout.fillWidth: true
            Layout.fillHeight: true

            Page {
                id: videoLibraryPage
                shown: browser.categoryIndex === 0 && browser.materialPage === 1
                page: Qt.resolvedUrl("MediaLibraryPanel.qml")
                pageProperties: ({ kind: "video" })
            }

            Page {
                id: audioLibraryPage
                shown: browser.categoryIndex === 1 && audioTabs.currentIndex === 0
                page: Qt.resolvedUrl("MediaLibraryPanel.qml")
                pageProperties: ({ kind: "audio" })
            }

            Page {
                id: textPage
                shown: browser.categoryIndex === 2
                page: Qt.resolvedUrl("ResourceLibraryPanel.qml")
                pageProperties: ({ mode: "text" })
            }

            Page {
                id: stickerPage
                shown: browser.categoryIndex === 3
                page: Qt.resolvedUrl("ResourceLibraryPanel.qml")
                pageProperties: ({ mode: "sticker" })
            }

            Page {
                id: transitionPage
                shown: browser.categoryIndex === 5
                page: Qt.resolvedUrl("ResourceLibraryPanel.qml")
                pageProperties: ({ mode: "transition" })
            }

            Page {
                id: filterPage
                shown: browser.categoryIndex === 7
                page: Qt.resolvedUrl("FilterLibraryPage.qml")
            }

            Page {
                id: codeAnimationPage
                shown: browser.categoryIndex === 9
                page: Qt.resolvedUrl("CodeAnimationLibrary.qml")
            }

            Page {
                id: musicPage
                shown: browser.categoryIndex === 1 && audioTabs.currentIndex === 1
                page: Qt.resolvedUrl("MusicGenerationPanel.qml")
            }

            Page {
                id: subtitlePage
                anchors.leftMargin: -8
                anchors.rightMargin: -8
                anchors.bottomMargin: -8
                shown: browser.categoryIndex === 6
                page: Qt.resolvedUrl("SubtitlePanel.qml")
            }

            Page {
                id: adjustmentPage
                shown: browser.categoryIndex === 8
                page: Qt.resolvedUrl("AdjustmentLibraryPanel.qml")
            }

            ColumnLayout {
                id: mediaPane
                objectName: "assetMediaPane"
                anchors.fill: parent
                visible: browser.mediaShown || !browser.knownCategory
                spacing: 8

                // The search field keeps a width that shows its hint; where the buttons'
                // labels leave it too little (long words in some languages), it takes a row of
                // its own below them and the buttons share theirs.
                GridLayout {
                    id: libraryToolbar

                    readonly property real searchRoom: 110
                    readonly property bool oneRow: width >= treeToggle.implicitWidth + importButton.implicitWidth
                                                   + sortButton.implicitWidth + typesButton.implicitWidth
                                                   + 4 * columnSpacing + searchRoom

                    objectName: "libraryToolbar"
                    visible: browser.categoryIndex === 0
                    Layout.fillWidth: true
                    columns: oneRow ? 5 : 4
                    columnSpacing: 4
                    rowSpacing: 4

                    SidebarToggle {
                        id: treeToggle
                        objectName: "toggleAssetTree"
                        Layout.row: 0
                        Layout.column: 0
                        ToolTip.visible: hovered
                        ToolTip.text: qsTr("展开 / 收起目录")
                        onClicked: browser.treeVisible = !browser.treeVisible
                    }

                    TextField {
                        id: search
                        objectName: "assetSearch"
                        Layout.row: libraryToolbar.oneRow ? 0 : 1
                        Layout.column: libraryToolbar.oneRow ? 1 : 0
                        Layout.columnSpan: libraryToolbar.oneRow ? 1 : 4
                        Layout.fillWidth: true
                        Layout.minimumWidth: 0
                        implicitHeight: 26
                        text: browser.searchText
                        placeholderText: qsTr("搜索素材")
                        selectByMouse: true
                        color: Tone.label
                        placeholderTextColor: Tone.mutedDark
                        font.pixelSize: Tone.px(11)
                        onTextEdited: browser.searchText = text
                        background: Rectangle {
                            radius: 6
                            color: Tone.color("#1e2833")
                            border.color: search.activeFocus ? Tone.accent : Tone.color("#536171")
                        }
                    }

                    RoundedButton {
                        id: importButton
                        objectName: "importLibraryMedia"
                        Layout.row: 0
                        Layout.column: libraryToolbar.oneRow ? 2 : 1
                        Layout.fillWidth: !libraryToolbar.oneRow
                        text: qsTr("导入")
                        onClicked: importDialog.open()
                    }

                    RoundedButton {
                        id: sortButton
                        objectName: "assetSortButton"
                        Layout.row: 0
                        Layout.column: libraryToolbar.oneRow ? 3 : 2
                        Layout.fillWidth: !libraryToolbar.oneRow
                        text: qsTr("排序") + " ⌄"
                        onClicked: toolbarSortMenu.toggleFrom(sortButton)
                    }

                    RoundedButton {
                        id: typesButton
                        objectName: "assetTypesButton"
                        Layout.row: 0
                        Layout.column: libraryToolbar.oneRow ? 4 : 3
                        Layout.fillWidth: !libraryToolbar.oneRow
                        text: qsTr("分类") + " ⌄"
                        onClicked: {
                            if (filterPopup.visible) {
                                filterPopup.close()
                                return
                            }
                            filterPopup.parent = typesButton
                            filterPopup.closePolicy = Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
                            filterPopup.x = typesButton.width - filterPopup.width
                            filterPopup.y = typesButton.height
                            filterPopup.open()
                        }
                    }
                }

                RowLayout {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    spacing: 0

                    SidebarSurface {
                        id: tree
                        objectName: "assetFolderTree"
                        visible: browser.categoryIndex === 0 && browser.treeVisible
                        Layout.preferredWidth: AssetLibrary.treeWidth(browser.treeWidth, browser.width)
                        Layout.fillHeight: true

                        ListView {
                            id: directory
                            objectName: "assetFolderList"
                            anchors.fill: parent
                            anchors.margins: 4
                            clip: true
                            boundsBehavior: Flickable.StopAtBounds
                            // By index, so a change of language renames the root row instead of
                            // making every row anew.
                            model: browser.treeRows.length
                            ScrollBar.vertical: ScrollBar {}

                            delegate: SidebarEntry {
                                id: treeRow

                                required property int index
                                readonly property var modelData: browser.treeRows[index] || ({})
                                readonly property string folder: String(modelData.id)
                                readonly property real indent: modelData.depth * 10

                                objectName: "folderTreeRow-" + folder
                                width: directory.width
                                selected: browser.folderId === folder
                                hovered: rowPointer.containsMouse || (rowDrop.acceptable && rowDrop.containsDrag)

                                Item {
                                    objectName: "folderExpander-" + treeRow.folder
                                    x: treeRow.indent
                                    y: 1
                                    width: 18
                                    height: 28

                                    Text {
                                        anchors.centerIn: parent
                                        text: !treeRow.modelData.children ? ""
                                              : browser.expandedFolders[treeRow.folder] === true ? "▾" : "▸"
                                        color: Tone.color("#d2ddd8")
                                        font.pixelSize: Tone.px(10)
                                    }

                                    MouseArea {
                                        anchors.fill: parent
                                        enabled: treeRow.modelData.children === true
                                        onClicked: browser.toggleExpanded(treeRow.folder)
                                    }
                                }

                                Text {
                                    id: treeLabel
                                    objectName: "folderTreeName-" + treeRow.folder
                                    x: treeRow.indent + 18
                                    width: Math.max(0, treeRow.width - x - 2)
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: String(treeRow.modelData.name)
                                    textFormat: Text.PlainText
                                    // A row holds two lines of this type: a name longer than the
                                    // narrow tree takes the second before it is cut.
                                    wrapMode: Text.WordWrap
                                    maximumLineCount: 2
                                    elide: Text.ElideRight
                                    color: Tone.color("#d2ddd8")
                                    font.pixelSize: Tone.px(10)
                                }

                                MouseArea {
                                    id: rowPointer

                                    property point pressPoint
                                    property bool dragged: false

                                    objectName: "folderTreeLabel-" + treeRow.folder
                                    x: treeRow.indent + 18
                                    width: Math.max(0, treeRow.width - x)
                                    height: parent.height
                                    hoverEnabled: true
                                    // The narrow tree cuts long names short; the whole name on a rest.
                                    ToolTip.visible: containsMouse && !dragged && treeLabel.truncated
                                    ToolTip.text: treeLabel.text
                                    ToolTip.delay: 500
                                    acceptedButtons: Qt.LeftButton | Qt.RightButton
                                    preventStealing: true

                                    onPressed: mouse => {
                                        dragged = false
                                        pressPoint = Qt.point(mouse.x, mouse.y)
                                        browser.takeFocus()
                                        if (mouse.button !== Qt.LeftButton || treeRow.folder === "")
                                            return
                                        browser.chooseFolder(treeRow.folder, false)
                                        browser.prepareDrag(rowPointer, mouse.x, mouse.y, false, String(treeRow.modelData.name))
                                    }
                                    onPositionChanged: mouse => {
                                        if (!(pressedButtons & Qt.LeftButton) || treeRow.folder === "")
                                            return
                                        if (!dragged && Math.abs(mouse.x - pressPoint.x) + Math.abs(mouse.y - pressPoint.y) < 6)
                                            return
                                        dragged = true
                                        browser.moveDrag(rowPointer, mouse.x, mouse.y)
                                    }
                                    onReleased: mouse => {
                                        if (dragged) {
                                            dragged = false
                                            browser.dropDrag()
                                            return
                                        }
                                        browser.endDrag()
                                        if (mouse.button === Qt.LeftButton)
                                            browser.enterFolder(treeRow.folder)
                                        else if (treeRow.folder !== "")
                                            browser.openFolderMenu(treeRow.folder, rowPointer, mouse.x, mouse.y)
                                    }
                                    onCanceled: {
                                        dragged = false
                                        browser.endDrag()
                                    }
                                }

                                DropArea {
                                    id: rowDrop

                                    property bool acceptable: false

                                    objectName: "folderTreeDrop-" + treeRow.folder
                                    anchors.fill: parent
                                    keys: ["tesk-asset", "tesk-folder"]
                                    onEntered: drag => {
                                        acceptable = browser.canDropFolder(drag.source, treeRow.folder)
                                        drag.accepted = acceptable
                                    }
                                    onExited: acceptable = false
                                    onDropped: drop => {
                                        acceptable = false
                                        browser.dropIntoFolder(drop, treeRow.folder)
                                    }
                                }
                            }
                        }
                    }

                    SidebarDivider {
                        objectName: "assetTreeResizeHandle"
                        visible: tree.visible
                        coordinateItem: browser
                        value: tree.width
                        minimum: 72
                        maximum: browser.width - 110
                        onResized: value => browser.treeWidth = value
                    }

                    // A grid of cards laid out as lines of a list: a line scrolled out is kept
                    // and shows the next line that scrolls in, where a grid view would make
                    // every card anew.
                    ListView {
                        id: grid

                        readonly property real cellWidth: Math.max(1, Math.min(136, width))
                        readonly property real cellHeight: Math.max(1, (cellWidth - 8) * 9 / 16 + 8)
                        readonly property int columns: Math.max(1, Math.floor(width / cellWidth))

                        objectName: "assetGrid"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        clip: true
                        boundsBehavior: Flickable.StopAtBounds
                        model: Math.ceil(browser.rows.length / columns)
                        reuseItems: true
                        ScrollBar.vertical: ScrollBar {}

                        delegate: Item {
                            id: line

                            required property int index
                            readonly property int first: index * grid.columns

                            width: grid.width
                            height: grid.cellHeight

                            Repeater {
                                model: grid.columns

                                delegate: AssetCard {
                                    id: gridCard

                                    required property int index
                                    readonly property int position: line.first + index

                                    // The row is handed over, not bound: a binding of the card's own on the
                                    // rows could be run again by a change of rows after the view had let the
                                    // card's context go while it settled its lines, and the engine crashed
                                    // writing it (test_cardsFollowRowsAsTheGridSettles).
                                    function showRow() {
                                        modelData = position < browser.rows.length ? browser.rows[position] : ({})
                                    }

                                    x: index * grid.cellWidth
                                    visible: position < browser.rows.length
                                    owner: browser
                                    cellWidth: grid.cellWidth
                                    cellHeight: grid.cellHeight
                                    onPositionChanged: showRow()
                                    Component.onCompleted: showRow()

                                    Connections {
                                        target: browser
                                        function onRowsChanged() {
                                            gridCard.showRow()
                                        }
                                    }
                                }
                            }
                        }

                        MouseArea {
                            id: marqueeArea

                            property point pressPoint
                            property point corner
                            property bool drawing: false
                            property var keptIndices: []
                            property var keptFolders: []
                            readonly property rect box: Qt.rect(Math.min(pressPoint.x, corner.x), Math.min(pressPoint.y, corner.y),
                                                                Math.abs(corner.x - pressPoint.x),
                                                                Math.abs(corner.y - pressPoint.y))

                            objectName: "assetMarqueeArea"
                            parent: grid.contentItem
                            z: -1
                            width: grid.width
                            height: Math.max(grid.height, grid.contentHeight)
                            acceptedButtons: Qt.LeftButton | Qt.RightButton
                            preventStealing: true

                            onPressed: mouse => {
                                if (mouse.button === Qt.RightButton) {
                                    browser.popupAt(browser.selectedFolderIds.length > 0 ? assetMenu : blankMenu,
                                                    marqueeArea, mouse.x, mouse.y)
                                    return
                                }
                                browser.takeFocus()
                                Program.editor.endAssetPreview()
                                pressPoint = Qt.point(mouse.x, mouse.y)
                                corner = pressPoint
                                drawing = false
                                var additive = (mouse.modifiers & Qt.ControlModifier) !== 0
                                keptIndices = additive ? browser.selectedIndices.slice() : []
                                keptFolders = additive ? browser.selectedFolderIds.slice() : []
                            }
                            onPositionChanged: mouse => {
                                if (!(pressedButtons & Qt.LeftButton))
                                    return
                                corner = Qt.point(mouse.x, mouse.y)
                                if (!drawing && Math.abs(corner.x - pressPoint.x) + Math.abs(corner.y - pressPoint.y) < 5)
                                    return
                                drawing = true
                                var chosen = AssetLibrary.marqueeSelection(browser.rows, grid.columns, grid.cellWidth,
                                                                           grid.cellHeight,
                                                                           { left: box.x, top: box.y, right: box.x + box.width,
                                                                             bottom: box.y + box.height },
                                                                           keptIndices, keptFolders)
                                // Most moves cover the same cards: the cards re-read only real changes.
                                if (!AssetLibrary.sameList(chosen.indices, browser.selectedIndices))
                                    browser.selectedIndices = chosen.indices
                                if (!AssetLibrary.sameList(chosen.folderIds, browser.selectedFolderIds))
                                    browser.selectedFolderIds = chosen.folderIds
                            }
                            onReleased: mouse => {
                                if (mouse.button !== Qt.LeftButton)
                                    return
                                if (!drawing) {
                                    browser.selectedIndices = keptIndices
                                    browser.selectedFolderIds = keptFolders
                                }
                                drawing = false
                            }
                            onCanceled: drawing = false
                        }

                        Rectangle {
                            objectName: "assetSelectionRectangle"
                            parent: grid.contentItem
                            z: 10
                            visible: marqueeArea.drawing
                            x: marqueeArea.box.x
                            y: marqueeArea.box.y
                            width: marqueeArea.box.width
                            height: marqueeArea.box.height
                            color: Tone.accentWash
                            border.color: Tone.accent
                        }

                        Text {
                            objectName: "assetGridEmpty"
                            parent: grid
                            anchors.centerIn: parent
                            width: grid.width - 20
                            visible: grid.count === 0
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                            text: browser.categoryIndex === 0 ? qsTr("将图片、视频或音频文件拖到这里")
                                                              : qsTr("此分类暂未提供素材")
                            color: Tone.muted
                            font.pixelSize: Tone.px(12)
                        }
                    }
                }
            }
        }
    }

    DragPreview {
        id: proxy
        objectName: "assetDragPreview"
        parent: browser.dragLayer ? browser.dragLayer : browser
        assetIndices: browser.selectedIndices
        timeScale: browser.timelineScale
    }

    AssetSortMenu {
        id: toolbarSortMenu
        objectName: "assetToolbarSortMenu"
        browser: browser
    }

    Popup {
        id: filterPopup
        objectName: "assetToolbarFilterPopup"
        padding: 8
        enter: Transition {}
        exit: Transition {}

        PopupHoverGuard {
            popup: filterPopup
        }

        background: Rectangle {
            radius: 8
            color: Tone.panel
            border.color: Tone.lineSoft
        }

        Column {
            FilterCheck {
                objectName: "assetTypeFilter-all"
                text: qsTr("全部")
                shown: AssetLibrary.showsAll(browser.mediaTypes)
                onChosen: browser.mediaTypes = AssetLibrary.toggledAll(browser.mediaTypes)
            }
            FilterCheck {
                objectName: "assetTypeFilter-video"
                text: qsTr("视频")
                shown: browser.mediaTypes.indexOf("video") >= 0
                onChosen: browser.mediaTypes = AssetLibrary.toggled(browser.mediaTypes, "video")
            }
            FilterCheck {
                objectName: "assetTypeFilter-audio"
                text: qsTr("音频")
                shown: browser.mediaTypes.indexOf("audio") >= 0
                onChosen: browser.mediaTypes = AssetLibrary.toggled(browser.mediaTypes, "audio")
            }
            FilterCheck {
                objectName: "assetTypeFilter-image"
                text: qsTr("图片")
                shown: browser.mediaTypes.indexOf("image") >= 0
                onChosen: browser.mediaTypes = AssetLibrary.toggled(browser.mediaTypes, "image")
            }
            FilterCheck {
                objectName: "assetTypeFilter-folder"
                text: qsTr("文件夹")
                shown: browser.mediaTypes.indexOf("folder") >= 0
                onChosen: browser.mediaTypes = AssetLibrary.toggled(browser.mediaTypes, "folder")
            }
        }
    }

    DarkMenu {
        id: blankMenu
        objectName: "assetBlankContextMenu"

        DarkMenuItem {
            objectName: "newLibraryFolder"
            text: qsTr("新建文件夹")
            onTriggered: Program.editor.libraryAction("folder", [], "", browser.folderId)
        }

        AssetSortMenu {
            objectName: "assetSortMenu"
            title: qsTr("排序")
            browser: browser
        }

        DarkMenu {
            objectName: "assetFilterMenu"
            title: qsTr("筛选")

            AssetCheckEntry {
                objectName: "assetFilterMenu-all"
                text: qsTr("全部")
                shown: AssetLibrary.showsAll(browser.mediaTypes)
                onChosen: browser.mediaTypes = AssetLibrary.toggledAll(browser.mediaTypes)
            }
            AssetCheckEntry {
                objectName: "assetFilterMenu-video"
                text: qsTr("视频")
                shown: browser.mediaTypes.indexOf("video") >= 0
                onChosen: browser.mediaTypes = AssetLibrary.toggled(browser.mediaTypes, "video")
            }
            AssetCheckEntry {
                objectName: "assetFilterMenu-audio"
                text: qsTr("音频")
                shown: browser.mediaTypes.indexOf("audio") >= 0
                onChosen: browser.mediaTypes = AssetLibrary.toggled(browser.mediaTypes, "audio")
            }
            AssetCheckEntry {
                objectName: "assetFilterMenu-image"
                text: qsTr("图片")
                shown: browser.mediaTypes.indexOf("image") >= 0
                onChosen: browser.mediaTypes = AssetLibrary.toggled(browser.mediaTypes, "image")
            }
            AssetCheckEntry {
                objectName: "assetFilterMenu-folder"
                text: qsTr("文件夹")
                shown: browser.mediaTypes.indexOf("folder") >= 0
                onChosen: browser.mediaTypes = AssetLibrary.toggled(browser.mediaTypes, "folder")
            }
        }

        DarkMenuItem {
            objectName: "clearUnusedAssets"
            text: qsTr("清除未添加的素材")
            enabled: !Program.editor.busy
            onTriggered: {
                Program.editor.libraryAction("clearUnused", [])
                browser.selectedIndices = []
            }
        }
    }

    DarkMenu {
        id: folderMenu
        objectName: "folderContextMenu"

        DarkMenuItem {
            objectName: "renameLibraryFolder"
            text: qsTr("重命名文件夹")
            onTriggered: {
                if (AssetLibrary.folderExists(Program.editor.libraryFolders, browser.contextFolder))
                    browser.showInput("renameFolder", qsTr("重命名文件夹"), browser.folderName(browser.contextFolder))
            }
        }

        DarkMenuItem {
            objectName: "deleteLibraryFolder"
            text: qsTr("删除")
            onTriggered: browser.removeSelection()
        }

        MenuSeparator {
            contentItem: Rectangle {
                implicitHeight: 1
                color: Tone.controlHover
            }
        }

        DarkMenuItem {
            objectName: "folderFromFolderSelection"
            text: qsTr("根据选中素材创建文件夹")
            onTriggered: {
                var parentFolder = AssetLibrary.parentOf(Program.editor.libraryFolders || [], browser.contextFolder)
                Program.editor.createFolderFromItems([], browser.selectedFolderIds,
                                             parentFolder === null ? browser.folderId : parentFolder)
            }
        }
    }

    DarkMenu {
        id: assetMenu

        property bool targetMissing: false

        objectName: "assetContextMenu"
        onAboutToShow: targetMissing = browser.assetOnlySingle && browser.selectedAsset.missing === true

        DarkMenuItem {
            objectName: "mentionLibraryAsset"
            text: qsTr("在剪辑助手中提及")
            layoutVisible: browser.assetOnlySingle
            onTriggered: Program.editor.agent.mention("asset", String(browser.selectedAsset.id || ""),
                                              String(browser.selectedAsset.name || ""))
        }

        DarkMenuItem {
            objectName: "revealLibraryAsset"
            text: qsTr("打开文件所在位置")
            layoutVisible: browser.assetOnlySingle
            enabled: browser.assetOnlySingle
            onTriggered: Program.editor.libraryAction("reveal", browser.selectedIndices)
        }

        DarkMenu {
            objectName: "libraryAssetLutMenu"
            title: qsTr("LUT")
            layoutVisible: browser.assetOnlySingle

            AssetCheckEntry {
                objectName: "libraryAssetLutNone"
                text: qsTr("无")
                shown: !browser.selectedAsset.lut
                onChosen: Program.editor.applyLut(browser.selectedIndices, "", false)
            }
            AssetCheckEntry {
                objectName: "libraryAssetLutImport"
                text: qsTr("导入…")
                shown: !!browser.selectedAsset.lut
                onChosen: {
                    browser.contextIndices = browser.selectedIndices.slice()
                    lutDialog.open()
                }
            }
        }

        DarkMenuItem {
            objectName: "renameLibraryAsset"
            text: qsTr("重命名")
            layoutVisible: browser.assetOnlySingle
            enabled: browser.assetOnlySingle
            onTriggered: browser.showInput("rename", qsTr("重命名素材"), String(browser.selectedAsset.name || ""))
        }

        DarkMenuItem {
            objectName: "deleteLibraryAssets"
            text: qsTr("删除")
            enabled: browser.selectedCount > 0 && !Program.editor.busy
            onTriggered: browser.removeSelection()
        }

        MenuSeparator {
            contentItem: Rectangle {
                implicitHeight: 1
                color: Tone.controlHover
            }
        }

        DarkMenuItem {
            objectName: "folderFromAssetSelection"
            text: qsTr("根据选中素材创建文件夹")
            onTriggered: Program.editor.createFolderFromItems(browser.selectedIndices, browser.selectedFolderIds, browser.folderId)
        }

        DarkMenuItem {
            objectName: "timelineFromLibrarySelection"
            text: qsTr("根据选中素材新建时间线")
            layoutVisible: browser.selectedFolderIds.length === 0
            enabled: browser.selectedFolderIds.length === 0 && browser.selectedIndices.length > 0
            onTriggered: Program.editor.libraryAction("newTimeline", browser.selectedIndices)
        }

        MenuSeparator {
            readonly property bool layoutVisible: browser.assetOnlySingle

            objectName: "relinkSeparator"
            visible: layoutVisible
            implicitHeight: layoutVisible ? 9 : 0
            contentItem: Rectangle {
                implicitHeight: 1
                color: Tone.controlHover
            }
        }

        DarkMenuItem {
            objectName: "relinkLibraryAsset"
            text: qsTr("链接媒体…")
            layoutVisible: browser.assetOnlySingle
            enabled: browser.assetOnlySingle && assetMenu.targetMissing
            onTriggered: {
                browser.contextIndices = browser.selectedIndices.slice()
                linkDialog.open()
            }
        }
    }

    DarkDialog {
        id: nameDialog
        objectName: "nameDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        standardButtons: Dialog.Ok | Dialog.Cancel
        onOpened: {
            nameInput.forceActiveFocus()
            nameInput.selectAll()
        }
        onAccepted: browser.acceptInput()

        TextField {
            id: nameInput
            objectName: "nameInput"
            implicitWidth: 260
            implicitHeight: 30
            maximumLength: 120
            selectByMouse: true
            color: Tone.label
            font.pixelSize: Tone.px(12)
            onAccepted: nameDialog.accept()
            background: Rectangle {
                radius: 6
                color: Tone.color("#1e2833")
                border.color: nameInput.activeFocus ? Tone.accent : Tone.color("#536171")
            }
        }
    }

    // The same picker as the editor's import: Qt's dialog picks a single file where no native
    // dialog stands behind it.
    FilePickerDialog {
        id: importDialog
        objectName: "assetImportDialog"
        parent: Overlay.overlay
        title: qsTr("导入素材")
        nameFilters: [qsTr("媒体文件 (*.mp4 *.mov *.mkv *.webm *.avi *.png *.jpg *.jpeg *.bmp *.webp *.mp3 *.wav *.m4a *.aac *.flac *.ogg)"),
                      qsTr("所有文件 (*)")]
        onAccepted: browser.importFiles(selectedFiles)
    }

    DarkFileDialog {
        id: linkDialog
        objectName: "linkDialog"
        title: qsTr("重新链接媒体")
        fileMode: FileDialog.OpenFile
        onAccepted: Program.editor.libraryAction("relink", browser.contextIndices, String(selectedFile))
    }

    DarkFileDialog {
        id: lutDialog
        objectName: "lutDialog"
        title: qsTr("导入 LUT")
        fileMode: FileDialog.OpenFile
        nameFilters: [qsTr("3D LUT (*.cube)")]
        onAccepted: Program.editor.applyLut(browser.contextIndices, selectedFile, false)
    }

    DropArea {
        id: fileDrop

        property bool acceptable: false

        objectName: "assetFileDropArea"
        anchors.fill: parent
        z: 100
        keys: ["text/uri-list"]
        onEntered: drag => {
            acceptable = browser.filesAcceptable(drag)
            drag.accepted = acceptable
        }
        onExited: acceptable = false
        onDropped: drop => {
            acceptable = false
            browser.dropFilesOnPanel(drop)
        }

        Rectangle {
            anchors.fill: parent
            visible: fileDrop.acceptable && fileDrop.containsDrag
            radius: 8
            color: Tone.accentWash
            border.color: Tone.accent
        }
    }
}
