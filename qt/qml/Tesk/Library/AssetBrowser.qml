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
    id: assetBrowser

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
    readonly property bool contextDialogOpen: subtitlePage.page !== null
                                              && (subtitlePage.page as SubtitlePanel).editingText === true
                                              || nameDialog.visible || importFileDialog.visible || linkDialog.visible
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
        searchField.focus = false
        forceActiveFocus()
    }

    function clearSearchFocus() {
        searchField.deselect()
        searchField.focus = false
    }

    function releaseSearchFocus(item, x, y) {
        if (!searchField.activeFocus)
            return
        var point = item.mapToItem(searchField, x, y)
        if (!searchField.contains(point))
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
        return selectedCount > 1 ? name + qsTr(" 等 ") + selectedCount + qsTr(" 项") : name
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
        var point = item.mapToItem(assetBrowser, x, y)
        menu.popup(assetBrowser, point.x, point.y)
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
            var kept = AssetLibrary.prunedIndices(assetBrowser.selectedIndices, (Program.editor.assets || []).length)
            if (kept.length !== assetBrowser.selectedIndices.length)
                assetBrowser.selectedIndices = kept
            if (assetBrowser.pendingImports.length > 0 && !Program.editor.busy)
                Qt.callLater(assetBrowser.finishImports)
        }

        function onChanged() {
            var folders = Program.editor.libraryFolders || []
            var kept = AssetLibrary.prunedFolders(assetBrowser.selectedFolderIds, folders, assetBrowser.folderId)
            if (kept.length !== assetBrowser.selectedFolderIds.length)
                assetBrowser.selectedFolderIds = kept
            if (assetBrowser.folderId !== "" && !AssetLibrary.folderExists(folders, assetBrowser.folderId))
                assetBrowser.enterFolder("")
            // The batch may announce its assets before it stops being busy.
            if (assetBrowser.pendingImports.length > 0 && !Program.editor.busy)
                Qt.callLater(assetBrowser.finishImports)
        }
    }

    Timer {
        id: previewTimer

        property int index: -1

        interval: 0
        onTriggered: Program.editor.previewAsset(index)
    }

    Keys.onPressed: event => {
        var deleting = event.key === Qt.Key_Delete || (event.key === Qt.Key_Backspace && !searchField.activeFocus)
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
        implicitWidth: buttonLabel.implicitWidth + 16
        focusPolicy: Qt.NoFocus
        font.pixelSize: Tone.px(11)

        contentItem: Text {
            id: buttonLabel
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

    // A page, made the first time it shows and kept afterwards: a repeater of at most one, whose
    // page is declared (and bound) in this file.
    component Page: Repeater {
        property bool shown: false
        property bool visited: false
        property Item page: null

        // Draws nothing itself: among the pages' items only the shown page is visible.
        visible: false
        model: shown || visited ? 1 : 0
        onShownChanged: if (shown) visited = true
        onItemAdded: (index, made) => page = made
        onItemRemoved: page = null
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
            currentIndex: assetBrowser.categoryIds.indexOf(assetBrowser.categoryIndex)
            onActivated: index => assetBrowser.categoryIndex = assetBrowser.categoryIds[index]
        }

        TabBar {
            id: materialTabs
            objectName: "materialTabs"
            visible: assetBrowser.categoryIndex === 0
            Layout.fillWidth: true
            Layout.preferredHeight: 28
            spacing: 0
            background: null
            currentIndex: assetBrowser.materialPage
            onCurrentIndexChanged: assetBrowser.materialPage = currentIndex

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
            visible: assetBrowser.categoryIndex === 1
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
                shown: assetBrowser.categoryIndex === 0 && assetBrowser.materialPage === 1

                MediaLibraryPanel {
                    anchors.fill: parent
                    visible: videoLibraryPage.shown
                    kind: "video"
                }
            }

            Page {
                id: audioLibraryPage
                shown: assetBrowser.categoryIndex === 1 && audioTabs.currentIndex === 0

                MediaLibraryPanel {
                    anchors.fill: parent
                    visible: audioLibraryPage.shown
                    kind: "audio"
                }
            }

            Page {
                id: textLibraryPage
                shown: assetBrowser.categoryIndex === 2

                ResourceLibraryPanel {
                    anchors.fill: parent
                    visible: textLibraryPage.shown
                    mode: "text"
                }
            }

            Page {
                id: stickerLibraryPage
                shown: assetBrowser.categoryIndex === 3

                ResourceLibraryPanel {
                    anchors.fill: parent
                    visible: stickerLibraryPage.shown
                    mode: "sticker"
                }
            }

            Page {
                id: transitionPage
                shown: assetBrowser.categoryIndex === 5

                ResourceLibraryPanel {
                    anchors.fill: parent
                    visible: transitionPage.shown
                    mode: "transition"
                }
            }

            Page {
                id: filterPage
                shown: assetBrowser.categoryIndex === 7

                ScrollView {
                    id: filterScroll
                    objectName: "filterLibraryScroll"
                    anchors.fill: parent
                    visible: filterPage.shown
                    contentWidth: availableWidth
                    // Never scrolls sideways: an idle bar would take the presses along the bottom edge.
                    ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
                    clip: true

                    ResourceSections {
                        objectName: "filterLibrary"
                        width: filterScroll.availableWidth
                        kind: "adjustment"
                        actionKind: "filter"
                        libraryActions: true
                    }
                }
            }

            Page {
                id: codeAnimationPage
                shown: assetBrowser.categoryIndex === 9

                CodeAnimationLibrary {
                    anchors.fill: parent
                    visible: codeAnimationPage.shown
                }
            }

            Page {
                id: musicPage
                shown: assetBrowser.categoryIndex === 1 && audioTabs.currentIndex === 1

                MusicGenerationPanel {
                    anchors.fill: parent
                    visible: musicPage.shown
                }
            }

            Page {
                id: subtitlePage
                shown: assetBrowser.categoryIndex === 6

                SubtitlePanel {
                    anchors.fill: parent
                    anchors.leftMargin: -8
                    anchors.rightMargin: -8
                    anchors.bottomMargin: -8
                    visible: subtitlePage.shown
                }
            }

            Page {
                id: adjustmentPage
                shown: assetBrowser.categoryIndex === 8

                AdjustmentLibraryPanel {
                    anchors.fill: parent
                    visible: adjustmentPage.shown
                }
            }

            ColumnLayout {
                id: mediaPane
                objectName: "assetMediaPane"
                anchors.fill: parent
                visible: assetBrowser.mediaShown || !assetBrowser.knownCategory
                spacing: 8

                RowLayout {
                    id: libraryToolbar
                    objectName: "libraryToolbar"
                    visible: assetBrowser.categoryIndex === 0
                    Layout.fillWidth: true
                    spacing: 4

                    SidebarToggle {
                        objectName: "toggleAssetTree"
                        ToolTip.visible: hovered
                        ToolTip.text: qsTr("展开 / 收起目录")
                        onClicked: assetBrowser.treeVisible = !assetBrowser.treeVisible
                    }

                    TextField {
                        id: searchField
                        objectName: "assetSearch"
                        Layout.fillWidth: true
                        Layout.minimumWidth: 0
                        implicitHeight: 26
                        text: assetBrowser.searchText
                        placeholderText: qsTr("搜索素材")
                        selectByMouse: true
                        color: Tone.label
                        placeholderTextColor: Tone.mutedDark
                        font.pixelSize: Tone.px(11)
                        onTextEdited: assetBrowser.searchText = text
                        background: Rectangle {
                            radius: 6
                            color: Tone.color("#1e2833")
                            border.color: searchField.activeFocus ? Tone.accent : Tone.color("#536171")
                        }
                    }

                    RoundedButton {
                        objectName: "importLibraryMedia"
                        text: qsTr("导入")
                        onClicked: importFileDialog.open()
                    }

                    RoundedButton {
                        id: sortButton
                        objectName: "assetSortButton"
                        text: qsTr("排序") + " ⌄"
                        onClicked: toolbarSortMenu.toggleFrom(sortButton)
                    }

                    RoundedButton {
                        id: typesButton
                        objectName: "assetTypesButton"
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
                        visible: assetBrowser.categoryIndex === 0 && assetBrowser.treeVisible
                        Layout.preferredWidth: AssetLibrary.treeWidth(assetBrowser.treeWidth, assetBrowser.width)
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
                            model: assetBrowser.treeRows.length
                            ScrollBar.vertical: ScrollBar {}

                            delegate: SidebarEntry {
                                id: treeRow

                                required property int index
                                readonly property var modelData: assetBrowser.treeRows[index] || ({})
                                readonly property string folder: String(modelData.id)
                                readonly property real indent: modelData.depth * 10

                                objectName: "folderTreeRow-" + folder
                                width: directory.width
                                selected: assetBrowser.folderId === folder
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
                                              : assetBrowser.expandedFolders[treeRow.folder] === true ? "▾" : "▸"
                                        color: Tone.color("#d2ddd8")
                                        font.pixelSize: Tone.px(10)
                                    }

                                    MouseArea {
                                        anchors.fill: parent
                                        enabled: treeRow.modelData.children === true
                                        onClicked: assetBrowser.toggleExpanded(treeRow.folder)
                                    }
                                }

                                Text {
                                    x: treeRow.indent + 18
                                    width: Math.max(0, treeRow.width - x - 2)
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: String(treeRow.modelData.name)
                                    textFormat: Text.PlainText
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
                                    acceptedButtons: Qt.LeftButton | Qt.RightButton
                                    preventStealing: true

                                    onPressed: mouse => {
                                        dragged = false
                                        pressPoint = Qt.point(mouse.x, mouse.y)
                                        assetBrowser.takeFocus()
                                        if (mouse.button !== Qt.LeftButton || treeRow.folder === "")
                                            return
                                        assetBrowser.chooseFolder(treeRow.folder, false)
                                        assetBrowser.prepareDrag(rowPointer, mouse.x, mouse.y, false, String(treeRow.modelData.name))
                                    }
                                    onPositionChanged: mouse => {
                                        if (!(pressedButtons & Qt.LeftButton) || treeRow.folder === "")
                                            return
                                        if (!dragged && Math.abs(mouse.x - pressPoint.x) + Math.abs(mouse.y - pressPoint.y) < 6)
                                            return
                                        dragged = true
                                        assetBrowser.moveDrag(rowPointer, mouse.x, mouse.y)
                                    }
                                    onReleased: mouse => {
                                        if (dragged) {
                                            dragged = false
                                            assetBrowser.dropDrag()
                                            return
                                        }
                                        assetBrowser.endDrag()
                                        if (mouse.button === Qt.LeftButton)
                                            assetBrowser.enterFolder(treeRow.folder)
                                        else if (treeRow.folder !== "")
                                            assetBrowser.openFolderMenu(treeRow.folder, rowPointer, mouse.x, mouse.y)
                                    }
                                    onCanceled: {
                                        dragged = false
                                        assetBrowser.endDrag()
                                    }
                                }

                                DropArea {
                                    id: rowDrop

                                    property bool acceptable: false

                                    objectName: "folderTreeDrop-" + treeRow.folder
                                    anchors.fill: parent
                                    keys: ["tesk-asset", "tesk-folder"]
                                    onEntered: drag => {
                                        acceptable = assetBrowser.canDropFolder(drag.source, treeRow.folder)
                                        drag.accepted = acceptable
                                    }
                                    onExited: acceptable = false
                                    onDropped: drop => {
                                        acceptable = false
                                        assetBrowser.dropIntoFolder(drop, treeRow.folder)
                                    }
                                }
                            }
                        }
                    }

                    SidebarDivider {
                        objectName: "assetTreeResizeHandle"
                        visible: tree.visible
                        coordinateItem: assetBrowser
                        value: tree.width
                        minimum: 72
                        maximum: assetBrowser.width - 110
                        onResized: value => assetBrowser.treeWidth = value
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
                        model: Math.ceil(assetBrowser.rows.length / columns)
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
                                    required property int index
                                    readonly property int position: line.first + index

                                    x: index * grid.cellWidth
                                    visible: position < assetBrowser.rows.length
                                    modelData: position < assetBrowser.rows.length ? assetBrowser.rows[position] : ({})
                                    owner: assetBrowser
                                    cellWidth: grid.cellWidth
                                    cellHeight: grid.cellHeight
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
                                    assetBrowser.popupAt(assetBrowser.selectedFolderIds.length > 0 ? assetMenu : blankMenu,
                                                    marqueeArea, mouse.x, mouse.y)
                                    return
                                }
                                assetBrowser.takeFocus()
                                Program.editor.endAssetPreview()
                                pressPoint = Qt.point(mouse.x, mouse.y)
                                corner = pressPoint
                                drawing = false
                                var additive = (mouse.modifiers & Qt.ControlModifier) !== 0
                                keptIndices = additive ? assetBrowser.selectedIndices.slice() : []
                                keptFolders = additive ? assetBrowser.selectedFolderIds.slice() : []
                            }
                            onPositionChanged: mouse => {
                                if (!(pressedButtons & Qt.LeftButton))
                                    return
                                corner = Qt.point(mouse.x, mouse.y)
                                if (!drawing && Math.abs(corner.x - pressPoint.x) + Math.abs(corner.y - pressPoint.y) < 5)
                                    return
                                drawing = true
                                var chosen = AssetLibrary.marqueeSelection(assetBrowser.rows, grid.columns, grid.cellWidth,
                                                                           grid.cellHeight,
                                                                           { left: box.x, top: box.y, right: box.x + box.width,
                                                                             bottom: box.y + box.height },
                                                                           keptIndices, keptFolders)
                                // Most moves cover the same cards: the cards re-read only real changes.
                                if (!AssetLibrary.sameList(chosen.indices, assetBrowser.selectedIndices))
                                    assetBrowser.selectedIndices = chosen.indices
                                if (!AssetLibrary.sameList(chosen.folderIds, assetBrowser.selectedFolderIds))
                                    assetBrowser.selectedFolderIds = chosen.folderIds
                            }
                            onReleased: mouse => {
                                if (mouse.button !== Qt.LeftButton)
                                    return
                                if (!drawing) {
                                    assetBrowser.selectedIndices = keptIndices
                                    assetBrowser.selectedFolderIds = keptFolders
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
                            color: Tone.color("#2087edc4")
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
                            text: assetBrowser.categoryIndex === 0 ? qsTr("将图片、视频或音频文件拖到这里")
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
        parent: assetBrowser.dragLayer ? assetBrowser.dragLayer : assetBrowser
        assetIndices: assetBrowser.selectedIndices
        timeScale: assetBrowser.timelineScale
    }

    AssetSortMenu {
        id: toolbarSortMenu
        objectName: "assetToolbarSortMenu"
        browser: assetBrowser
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
                shown: AssetLibrary.showsAll(assetBrowser.mediaTypes)
                onChosen: assetBrowser.mediaTypes = AssetLibrary.toggledAll(assetBrowser.mediaTypes)
            }
            FilterCheck {
                objectName: "assetTypeFilter-video"
                text: qsTr("视频")
                shown: assetBrowser.mediaTypes.indexOf("video") >= 0
                onChosen: assetBrowser.mediaTypes = AssetLibrary.toggled(assetBrowser.mediaTypes, "video")
            }
            FilterCheck {
                objectName: "assetTypeFilter-audio"
                text: qsTr("音频")
                shown: assetBrowser.mediaTypes.indexOf("audio") >= 0
                onChosen: assetBrowser.mediaTypes = AssetLibrary.toggled(assetBrowser.mediaTypes, "audio")
            }
            FilterCheck {
                objectName: "assetTypeFilter-image"
                text: qsTr("图片")
                shown: assetBrowser.mediaTypes.indexOf("image") >= 0
                onChosen: assetBrowser.mediaTypes = AssetLibrary.toggled(assetBrowser.mediaTypes, "image")
            }
            FilterCheck {
                objectName: "assetTypeFilter-folder"
                text: qsTr("文件夹")
                shown: assetBrowser.mediaTypes.indexOf("folder") >= 0
                onChosen: assetBrowser.mediaTypes = AssetLibrary.toggled(assetBrowser.mediaTypes, "folder")
            }
        }
    }

    DarkMenu {
        id: blankMenu
        objectName: "assetBlankContextMenu"

        DarkMenuItem {
            objectName: "newLibraryFolder"
            text: qsTr("新建文件夹")
            onTriggered: Program.editor.libraryAction("folder", [], "", assetBrowser.folderId)
        }

        AssetSortMenu {
            objectName: "assetSortMenu"
            title: qsTr("排序")
            browser: assetBrowser
        }

        DarkMenu {
            objectName: "assetFilterMenu"
            title: qsTr("筛选")

            AssetCheckEntry {
                objectName: "assetFilterMenu-all"
                text: qsTr("全部")
                shown: AssetLibrary.showsAll(assetBrowser.mediaTypes)
                onChosen: assetBrowser.mediaTypes = AssetLibrary.toggledAll(assetBrowser.mediaTypes)
            }
            AssetCheckEntry {
                objectName: "assetFilterMenu-video"
                text: qsTr("视频")
                shown: assetBrowser.mediaTypes.indexOf("video") >= 0
                onChosen: assetBrowser.mediaTypes = AssetLibrary.toggled(assetBrowser.mediaTypes, "video")
            }
            AssetCheckEntry {
                objectName: "assetFilterMenu-audio"
                text: qsTr("音频")
                shown: assetBrowser.mediaTypes.indexOf("audio") >= 0
                onChosen: assetBrowser.mediaTypes = AssetLibrary.toggled(assetBrowser.mediaTypes, "audio")
            }
            AssetCheckEntry {
                objectName: "assetFilterMenu-image"
                text: qsTr("图片")
                shown: assetBrowser.mediaTypes.indexOf("image") >= 0
                onChosen: assetBrowser.mediaTypes = AssetLibrary.toggled(assetBrowser.mediaTypes, "image")
            }
            AssetCheckEntry {
                objectName: "assetFilterMenu-folder"
                text: qsTr("文件夹")
                shown: assetBrowser.mediaTypes.indexOf("folder") >= 0
                onChosen: assetBrowser.mediaTypes = AssetLibrary.toggled(assetBrowser.mediaTypes, "folder")
            }
        }

        DarkMenuItem {
            objectName: "clearUnusedAssets"
            text: qsTr("清除未添加的素材")
            enabled: !Program.editor.busy
            onTriggered: {
                Program.editor.libraryAction("clearUnused", [])
                assetBrowser.selectedIndices = []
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
                if (AssetLibrary.folderExists(Program.editor.libraryFolders, assetBrowser.contextFolder))
                    assetBrowser.showInput("renameFolder", qsTr("重命名文件夹"), assetBrowser.folderName(assetBrowser.contextFolder))
            }
        }

        DarkMenuItem {
            objectName: "deleteLibraryFolder"
            text: qsTr("删除")
            onTriggered: assetBrowser.removeSelection()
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
                var parentFolder = AssetLibrary.parentOf(Program.editor.libraryFolders || [], assetBrowser.contextFolder)
                Program.editor.createFolderFromItems([], assetBrowser.selectedFolderIds,
                                             parentFolder === null ? assetBrowser.folderId : parentFolder)
            }
        }
    }

    DarkMenu {
        id: assetMenu

        property bool targetMissing: false

        objectName: "assetContextMenu"
        onAboutToShow: targetMissing = assetBrowser.assetOnlySingle && assetBrowser.selectedAsset.missing === true

        DarkMenuItem {
            objectName: "mentionLibraryAsset"
            text: qsTr("在剪辑助手中提及")
            layoutVisible: assetBrowser.assetOnlySingle
            onTriggered: Program.editor.agent.mention("asset", String(assetBrowser.selectedAsset.id || ""),
                                              String(assetBrowser.selectedAsset.name || ""))
        }

        DarkMenuItem {
            objectName: "revealLibraryAsset"
            text: qsTr("打开文件所在位置")
            layoutVisible: assetBrowser.assetOnlySingle
            enabled: assetBrowser.assetOnlySingle
            onTriggered: Program.editor.libraryAction("reveal", assetBrowser.selectedIndices)
        }

        DarkMenu {
            objectName: "libraryAssetLutMenu"
            title: qsTr("LUT")
            layoutVisible: assetBrowser.assetOnlySingle

            AssetCheckEntry {
                objectName: "libraryAssetLutNone"
                text: qsTr("无")
                shown: !assetBrowser.selectedAsset.lut
                onChosen: Program.editor.applyLut(assetBrowser.selectedIndices, "", false)
            }
            AssetCheckEntry {
                objectName: "libraryAssetLutImport"
                text: qsTr("导入…")
                shown: !!assetBrowser.selectedAsset.lut
                onChosen: {
                    assetBrowser.contextIndices = assetBrowser.selectedIndices.slice()
                    lutDialog.open()
                }
            }
        }

        DarkMenuItem {
            objectName: "renameLibraryAsset"
            text: qsTr("重命名")
            layoutVisible: assetBrowser.assetOnlySingle
            enabled: assetBrowser.assetOnlySingle
            onTriggered: assetBrowser.showInput("rename", qsTr("重命名素材"), String(assetBrowser.selectedAsset.name || ""))
        }

        DarkMenuItem {
            objectName: "deleteLibraryAssets"
            text: qsTr("删除")
            enabled: assetBrowser.selectedCount > 0 && !Program.editor.busy
            onTriggered: assetBrowser.removeSelection()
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
            onTriggered: Program.editor.createFolderFromItems(assetBrowser.selectedIndices, assetBrowser.selectedFolderIds, assetBrowser.folderId)
        }

        DarkMenuItem {
            objectName: "timelineFromLibrarySelection"
            text: qsTr("根据选中素材新建时间线")
            layoutVisible: assetBrowser.selectedFolderIds.length === 0
            enabled: assetBrowser.selectedFolderIds.length === 0 && assetBrowser.selectedIndices.length > 0
            onTriggered: Program.editor.libraryAction("newTimeline", assetBrowser.selectedIndices)
        }

        MenuSeparator {
            readonly property bool layoutVisible: assetBrowser.assetOnlySingle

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
            layoutVisible: assetBrowser.assetOnlySingle
            enabled: assetBrowser.assetOnlySingle && assetMenu.targetMissing
            onTriggered: {
                assetBrowser.contextIndices = assetBrowser.selectedIndices.slice()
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
        onAccepted: assetBrowser.acceptInput()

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
        id: importFileDialog
        objectName: "assetImportDialog"
        parent: Overlay.overlay
        title: qsTr("导入素材")
        nameFilters: [qsTr("媒体文件 (*.mp4 *.mov *.mkv *.webm *.avi *.png *.jpg *.jpeg *.bmp *.webp *.mp3 *.wav *.m4a *.aac *.flac *.ogg)"),
                      qsTr("所有文件 (*)")]
        onAccepted: assetBrowser.importFiles(selectedFiles)
    }

    DarkFileDialog {
        id: linkDialog
        objectName: "linkDialog"
        title: qsTr("重新链接媒体")
        fileMode: FileDialog.OpenFile
        onAccepted: Program.editor.libraryAction("relink", assetBrowser.contextIndices, String(selectedFile))
    }

    DarkFileDialog {
        id: lutDialog
        objectName: "lutDialog"
        title: qsTr("导入 LUT")
        fileMode: FileDialog.OpenFile
        nameFilters: [qsTr("3D LUT (*.cube)")]
        onAccepted: Program.editor.applyLut(assetBrowser.contextIndices, selectedFile, false)
    }

    DropArea {
        id: fileDrop

        property bool acceptable: false

        objectName: "assetFileDropArea"
        anchors.fill: parent
        z: 100
        keys: ["text/uri-list"]
        onEntered: drag => {
            acceptable = assetBrowser.filesAcceptable(drag)
            drag.accepted = acceptable
        }
        onExited: acceptable = false
        onDropped: drop => {
            acceptable = false
            assetBrowser.dropFilesOnPanel(drop)
        }

        Rectangle {
            anchors.fill: parent
            visible: fileDrop.acceptable && fileDrop.containsDrag
            radius: 8
            color: Tone.color("#2087edc4")
            border.color: Tone.accent
        }
    }
}
